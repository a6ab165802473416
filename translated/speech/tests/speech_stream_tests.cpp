// A stream's decoder set-up and the state changes of its decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "speech/speech.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/queues.h"

namespace {

using translated::records::GsmDecoderState;
using translated::records::SpeechStream;

// Where the tests that pass a stream's address build their record. The voice report test works on
// SpeechStream::base instead, because that routine takes a stream index and not an address.
constexpr std::uint32_t stream = 0x80200000;

// The tests share one record in emulated RDRAM: they write its fields, call a routine with MIPS
// arguments and read the fields back.
class SpeechStreamSetUp : public vantor::testing::RdramTest {
protected:
    // A stream as a finished clip leaves it: every byte set.
    void dirty() {
        // The fill is not zero, so a field that the set-up leaves unwritten shows up as A5 bytes,
        // and a field it must leave alone can be recognised by them.
        for (std::uint32_t i = 0; i < SpeechStream::size; i += 4) write_u32(stream + i, 0xA5A5A5A5u);
    }
};

TEST_F(SpeechStreamSetUp, ClearsTheDecoderAndPrimesOnlyWithASourceAndAReader) {
    struct Case {
        std::uint32_t source, reader, state;
    };
    // Of the four combinations only the last, with source and reader both nonzero, gives state 1.
    // Either one missing leaves state 0, though the rest of the record is set up just the same.
    for (const Case& c : {Case{0, 0, 0}, Case{0x80300000u, 0, 0}, Case{0, 0x8008FDD8u, 0}, Case{0x80300000u, 0x8008FDD8u, 1}}) {
        // Filled again for each case, or the zeros of the case before would pass for this one's.
        dirty();
        set_args({stream, c.source, 0x80400000u, 4320});
        // The reader is the fifth argument, which the MIPS calling convention passes on the stack
        // after a0 to a3.
        set_stack_arg(0, c.reader);
        call(func_80090118);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), c.state) << c.source << "/" << c.reader;
        // The decoder state is zero but for the first lag.
        std::vector<std::uint8_t> expected(GsmDecoderState::size, 0);
        EXPECT_EQ(read_u16(stream + GsmDecoderState::last_lag), 40);
        // The lag has been checked, so it is zeroed here to let the whole decoder state be
        // compared with a block of zeros in one step. That state starts at offset 0 of the stream.
        write_u16(stream + GsmDecoderState::last_lag, 0);
        EXPECT_EQ(read_bytes(stream, GsmDecoderState::size), expected);
        EXPECT_EQ(read_u32(stream + SpeechStream::source), c.source);
        EXPECT_EQ(read_u32(stream + SpeechStream::reader), c.reader);
        EXPECT_EQ(read_u32(stream + SpeechStream::pcm_ring), 0x80400000u);
        EXPECT_EQ(read_u32(stream + SpeechStream::pcm_ring_samples), 4320u);
        for (const std::uint32_t word : {SpeechStream::drain_left, SpeechStream::words_left, SpeechStream::read_bit,
                                         SpeechStream::fetched_bytes, SpeechStream::consumed_bytes,
                                         SpeechStream::produced_samples, SpeechStream::consumed_samples}) {
            EXPECT_EQ(read_u32(stream + word), 0u) << std::hex << word;
        }
        EXPECT_EQ(read_u16(stream + SpeechStream::frames_left), 0);
        EXPECT_EQ(read_u16(stream + SpeechStream::header_aux), 0);
        EXPECT_EQ(read_u8(stream + SpeechStream::dma_pending), 0);
        EXPECT_EQ(read_u8(stream + SpeechStream::frames_per_service), 2);
        // An empty one-message queue for the reader's chunks.
        using namespace veskor::os_mesg_queue;
        EXPECT_EQ(read_u32(stream + SpeechStream::dma_queue + valid_offset), 0u);
        EXPECT_EQ(read_u32(stream + SpeechStream::dma_queue + capacity_offset), 1u);
        // The queue's buffer is the dma_msg field of the same record, so the address stored
        // depends on where the stream lies.
        EXPECT_EQ(read_u32(stream + SpeechStream::dma_queue + buffer_offset), stream + SpeechStream::dma_msg);
        // The player's fields past the decoder's are not the set-up's.
        EXPECT_EQ(read_u8(stream + SpeechStream::slot_state), 0xA5);
    }
}

TEST_F(SpeechStreamSetUp, OnlyAPrimedDecoderStartsPlayingAndAnyCanFinish) {
    // Each pair is the state before and the state after func_800901E4. Only 2 moves, to 3; state
    // 1, which the set-up leaves, is not enough to start. The second call works on what the first
    // left, so finishing is tried from 0, 1, 3 and 4 and gives 4 each time.
    for (const auto& [before, played] : {std::pair{0u, 0u}, {1u, 1u}, {2u, 3u}, {3u, 3u}, {4u, 4u}}) {
        write_u8(stream + SpeechStream::decoder_state, static_cast<std::uint8_t>(before));
        set_args({stream});
        call(func_800901E4);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), played) << before;
        call(func_80090200);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), 4u) << before;
    }
}

// The count returned in v0 is the smaller of k and produced minus consumed, and consumed_samples
// grows by that same count. Outside state 3 both stay as they were.
TEST_F(SpeechStreamSetUp, ConsumptionIsCountedWhilePlayingAndTheDrainEndsIt) {
    struct Case {
        const char* what;
        std::uint32_t state, drain, produced, consumed, k;
        std::uint32_t counted, state_after, drain_after;
    };
    // With 1600 produced and 1550 consumed, a request for 100 counts 50. The difference is taken
    // modulo 2^32: 100 - 0xFFFFFFC0 is 164, so a request for 200 counts 164 and consumed_samples
    // wraps round to 100. A drain of 0 at the start means none is running and the state stays 3; a
    // running drain that reaches or would pass 0 stops at 0 and gives state 4.
    const Case cases[] = {
        {"not playing: nothing", 2, 0, 1600, 0, 100, 0, 2, 0},
        {"finished: nothing", 4, 0, 1600, 0, 100, 0, 4, 0},
        {"playing", 3, 0, 1600, 160, 100, 100, 3, 0},
        {"at most what the ring holds", 3, 0, 1600, 1550, 100, 50, 3, 0},
        {"a wrapped counter still holds", 3, 0, 100, 0xFFFFFFC0u, 200, 164, 3, 0},
        {"the drain runs down", 3, 2240, 1600, 0, 240, 240, 3, 2000},
        {"the drain reaches 0: finished", 3, 240, 1600, 0, 240, 240, 4, 0},
        {"the drain passes 0: finished", 3, 100, 1600, 0, 240, 240, 4, 0},
    };
    for (const Case& c : cases) {
        write_u8(stream + SpeechStream::decoder_state, static_cast<std::uint8_t>(c.state));
        write_u32(stream + SpeechStream::drain_left, c.drain);
        write_u32(stream + SpeechStream::produced_samples, c.produced);
        write_u32(stream + SpeechStream::consumed_samples, c.consumed);
        set_args({stream, c.k});
        call(func_8009020C);
        EXPECT_EQ(v0(), c.counted) << c.what;
        EXPECT_EQ(read_u32(stream + SpeechStream::consumed_samples), c.consumed + c.counted) << c.what;
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), c.state_after) << c.what;
        EXPECT_EQ(read_u32(stream + SpeechStream::drain_left), c.drain_after) << c.what;
    }
}

TEST_F(SpeechStreamSetUp, TheVoicesReportAddsBothPiecesWhileThePlayerIsReady) {
    constexpr std::uint32_t player_stream = translated::records::SpeechStream::base;
    const auto report = [&](std::uint32_t first, std::uint32_t second, std::uint32_t index) {
        // Each piece is an address and a length, and the stream's index goes on the stack as the
        // fifth argument.
        set_args({0x80400000u, first, 0x80400000u, second});
        set_stack_arg(0, index);
        call(func_8008FD4C);
        return v0();
    };
    // State 3 and 4000 produced samples let all 160 reported samples count as consumed, so the
    // limit of the ring does not come into play.
    write_u8(player_stream + SpeechStream::decoder_state, 3);
    write_u32(player_stream + SpeechStream::produced_samples, 4000);
    write_u32(player_stream + SpeechStream::played_samples, 10);
    EXPECT_EQ(report(100, 60, 0), 0u);  // not ready
    EXPECT_EQ(read_u32(player_stream + SpeechStream::played_samples), 10u);
    write_u8(translated::records::SpeechPlayer::ready, 1);
    // v0 is 0 here as well, so only the counters tell an accepted report from an ignored one:
    // played_samples goes from 10 to 10 + 100 + 60 = 170.
    EXPECT_EQ(report(100, 60, 0), 0u);
    EXPECT_EQ(read_u32(player_stream + SpeechStream::played_samples), 170u);
    EXPECT_EQ(read_u32(player_stream + SpeechStream::consumed_samples), 160u);
    EXPECT_EQ(report(100, 60, 1), 0u);  // no such stream
    EXPECT_EQ(read_u32(player_stream + SpeechStream::played_samples), 170u);
}

}  // namespace
