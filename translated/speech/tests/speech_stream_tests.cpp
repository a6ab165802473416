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

constexpr std::uint32_t stream = 0x80200000;

class SpeechStreamSetUp : public vantor::testing::RdramTest {
protected:
    // A stream as a finished clip leaves it: every byte set.
    void dirty() {
        for (std::uint32_t i = 0; i < SpeechStream::size; i += 4) write_u32(stream + i, 0xA5A5A5A5u);
    }
};

TEST_F(SpeechStreamSetUp, ClearsTheDecoderAndPrimesOnlyWithASourceAndAReader) {
    struct Case {
        std::uint32_t source, reader, state;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0x80300000u, 0, 0}, Case{0, 0x8008FDD8u, 0}, Case{0x80300000u, 0x8008FDD8u, 1}}) {
        dirty();
        set_args({stream, c.source, 0x80400000u, 4320});
        set_stack_arg(0, c.reader);
        call(func_80090118);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), c.state) << c.source << "/" << c.reader;
        // The decoder state is zero but for the first lag.
        std::vector<std::uint8_t> expected(GsmDecoderState::size, 0);
        EXPECT_EQ(read_u16(stream + GsmDecoderState::last_lag), 40);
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
        EXPECT_EQ(read_u32(stream + SpeechStream::dma_queue + buffer_offset), stream + SpeechStream::dma_msg);
        // The player's fields past the decoder's are not the set-up's.
        EXPECT_EQ(read_u8(stream + SpeechStream::slot_state), 0xA5);
    }
}

TEST_F(SpeechStreamSetUp, OnlyAPrimedDecoderStartsPlayingAndAnyCanFinish) {
    for (const auto& [before, played] : {std::pair{0u, 0u}, {1u, 1u}, {2u, 3u}, {3u, 3u}, {4u, 4u}}) {
        write_u8(stream + SpeechStream::decoder_state, static_cast<std::uint8_t>(before));
        set_args({stream});
        call(func_800901E4);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), played) << before;
        call(func_80090200);
        EXPECT_EQ(read_u8(stream + SpeechStream::decoder_state), 4u) << before;
    }
}

}  // namespace
