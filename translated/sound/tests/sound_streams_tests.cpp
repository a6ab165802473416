// Streamed voices on a game thread holding the audio lock: the start that
// sets a synthesiser voice looping over the client's ring, the mix, the
// stop, and the per-frame refills and guard copies.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "sound/sound_streams.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "aesk_testing/translated/sound_fixture.h"

namespace {

using namespace sound_test;

constexpr std::uint32_t ring = 0x80600000u, refill_routine = 0x80610000u, client = 0xC11E27u;

// One call of the refill routine, with both addresses turned into sample indexes into the ring so
// that expectations read as positions. The defaulted equality lets whole vectors of offers be
// compared.
struct Offer {
    std::uint32_t first, count, second, second_count, client;
    bool operator==(const Offer&) const = default;
};
std::vector<Offer> offers;
std::uint32_t refill_answer = 1;

// Takes the four register arguments and, from the stack at sp + 16, the fifth, which is where the
// calling convention puts it. It writes no samples, so only its answer tells the caller whether
// the range was filled.
void refill_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    const auto a = [&](int r) { return mips::lo32(ctx->r[mips::a0 + r]); };
    // Samples are 16 bits, hence the division by 2: address ring + 1000 is sample 500. A null
    // second address becomes 0xFFFFFFFF, which keeps "no second piece" apart from a second piece
    // that starts at sample 0.
    offers.push_back({a(0) == 0 ? 0 : (a(0) - ring) / 2, a(1), a(2) == 0 ? 0xFFFFFFFFu : (a(2) - ring) / 2, a(3),
                      mips::load_u32(rdram, ctx->r[mips::sp] + 16)});
    ctx->r[mips::v0] = mips::sx32(refill_answer);
}

// The write-back of a refilled range costs nothing here; its calls show
// through the call trace.
std::atomic<int> write_backs{0};
void count_write_backs(const char* name) {
    if (std::strcmp(name, "func_800818EC") == 0) ++write_backs;
}

class Streams : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        offers.clear();
        refill_answer = 1;
        // The gain law's curve, so that mix levels show in the gains.
        audio_synth_test::plant(rdram);
        vantor::bind_function_address(refill_routine, refill_stand_in);
        translated::testing::plant(
            rdram, {translated::testing::double_datum(StreamVoiceRecord::rate_correction, 4294967296.0,
                                                      "2^32: the rates are read unsigned"),
                    translated::testing::float_datum(StreamVoiceRecord::pitch_scale, 4096.0f,
                                                     "K: one source sample a sample in 4.12"),
                    translated::testing::float_datum(StreamVoiceRecord::pitch_threshold, 2147483648.0f,
                                                     "2^31: an unsigned conversion's threshold")});
    }

    // The first list goes in the argument registers, the second on the stack: priority 90, ring,
    // length in samples and rate, then four mix bytes, the refill address and the client word.
    // Returns the slot, or 0xFFFFFFFF when the start is refused.
    std::uint32_t start_stream(std::uint32_t length, std::uint32_t rate, std::uint32_t buffer = ring) {
        return v0_of(func_80084EBC, {90, buffer, length, rate}, {100, 64, 10, 20, refill_routine, client});
    }
    std::uint32_t synth(std::uint32_t slot, std::uint32_t offset) const {
        return read_u32(synth_voices + SynthVoice::size * slot + offset);
    }
    // Stands in for the synthesiser's progress: the refill routine takes this position as the
    // place the voice has reached.
    void played_to(std::uint32_t slot, std::uint32_t position) {
        write_u32(synth_voices + SynthVoice::size * slot + SynthVoice::previous_position, position);
    }
    std::uint32_t stream(std::uint32_t slot, std::uint32_t offset) const {
        return read_u32(StreamVoiceRecord::at(slot) + offset);
    }
};

TEST_F(Streams, StartLoopsTheVoiceOverTheWholeRingAtTheRatesPitch) {
    // Rates chosen to cover exact, fractional and limited results: 11025 gives 1411.2, stored as
    // 1411, and 96000 would give 12288, so it shows the limit instead.
    struct Case {
        std::uint32_t rate, pitch;
    };
    // 4096 × rate / 32000, held at the controls' limit.
    const Case cases[] = {{8000, 1024}, {16000, 2048}, {11025, 1411}, {32000, 4096}, {96000, SynthVoice::max_pitch}};
    std::vector<std::uint32_t> slots, pitches, gains, reference_gains;
    run([&] {
        reset_voices(8);
        for (const Case& c : cases) {
            slots.push_back(start_stream(2240, c.rate));
            pitches.push_back(read_u16(synth_voices + SynthVoice::size * slots.back() + SynthVoice::pitch));
        }
        gains.push_back(synth(0, SynthVoice::target_gains));
        gains.push_back(synth(0, SynthVoice::target_gains + 4));
        // The mix bytes go as the gain control's levels, byte << 16.
        v0_of(func_80081724, {7, 100 << 16, 64 << 16, 10 << 16}, {20 << 16});
        // Slot 7 was given the same four levels through the gain control directly, so its gains
        // serve as the reference and no gain value has to be written into the test.
        reference_gains.push_back(synth(7, SynthVoice::target_gains));
        reference_gains.push_back(synth(7, SynthVoice::target_gains + 4));
    });
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(pitches[k], cases[k].pitch) << cases[k].rate << " Hz";
        const std::uint32_t slot = slots[k];
        ASSERT_LT(slot, 8u);
        EXPECT_EQ(read_u8(StreamVoiceRecord::at(slot) + StreamVoiceRecord::state), 1u);
        EXPECT_EQ(stream(slot, StreamVoiceRecord::buffer), ring);
        EXPECT_EQ(stream(slot, StreamVoiceRecord::length), 2240u);
        EXPECT_EQ(stream(slot, StreamVoiceRecord::position), 0u);
        EXPECT_EQ(stream(slot, StreamVoiceRecord::refill), refill_routine);
        EXPECT_EQ(stream(slot, StreamVoiceRecord::client), client);
        EXPECT_EQ(synth(slot, SynthVoice::sample_base), ring);
        EXPECT_EQ(synth(slot, SynthVoice::sample_length), 2240u);
        EXPECT_EQ(synth(slot, SynthVoice::loop_start), 0u);
        EXPECT_EQ(synth(slot, SynthVoice::loop_length), 2240u);
        EXPECT_EQ(read_u8(synth_voices + SynthVoice::size * slot + SynthVoice::format), SynthVoice::format_pcm16);
        EXPECT_NE(read_u8(synth_voices + SynthVoice::size * slot + SynthVoice::state), SynthVoice::silent);
    }
    EXPECT_EQ(gains, reference_gains);
    // Two silent voices would also compare equal; a nonzero gain shows that the levels really
    // arrived.
    EXPECT_NE(gains[0] | gains[1], 0u);
}

TEST_F(Streams, StartRefusesWithoutAudioAVoiceOrARingInRdram) {
    std::uint32_t uninitialised = 0, blocked = 0, outside = 0, too_long = 0;
    run([&] {
        reset_voices(4);
        write_u8(AudioDriver::initialised, 0);
        uninitialised = start_stream(2240, 8000);
        write_u8(AudioDriver::initialised, 1);
        // The only voice is held at a priority above the stream's.
        reset_voices(1);
        const std::uint32_t held = v0_of(func_8008A6F0, {255});
        blocked = start_stream(2240, 8000);
        // The held voice is given back first, so that the two refusals below come from the ring
        // and not from a lack of voices.
        v0_of(func_8008AA60, {held});
        // This address lies just below 0x80000000, where the RDRAM segment begins.
        outside = start_stream(2240, 8000, 0x7FFFF000u);
        // The ring starts inside RDRAM here, but 0x40000000 samples are 0x80000000 bytes, far past
        // its end.
        too_long = start_stream(0x40000000u, 8000);
    });
    for (const std::uint32_t v : {uninitialised, blocked, outside, too_long}) EXPECT_EQ(v, 0xFFFFFFFFu);
    for (std::uint32_t slot = 0; slot < 1; ++slot) {
        EXPECT_EQ(read_u8(StreamVoiceRecord::at(slot) + StreamVoiceRecord::state), 0u) << slot;
    }
}

TEST_F(Streams, RefillsOfferWhatThePositionMovedOverTailFirstOnAWrap) {
    // The ring is 2240 samples long. Moving from 2000 to 100 wraps, so the offer is 2240 - 2000 =
    // 240 samples at 2000, then 100 at 0. A wrap that ends exactly at 0 still passes the ring's
    // start as second address with a count of 0, and both pieces are written back.
    struct Case {
        const char* what;
        std::uint32_t from, to, answer;
        std::vector<Offer> expected;
        int write_backs;  // of the refilled pieces
    };
    const Case cases[] = {
        {"no movement", 500, 500, 1, {}, 0},
        {"one piece", 500, 660, 1, {{500, 160, 0xFFFFFFFFu, 0, client}}, 1},
        {"a wrap: the tail, then the start", 2000, 100, 1, {{2000, 240, 0, 100, client}}, 2},
        {"a wrap to 0", 2000, 0, 1, {{2000, 240, 0, 0, client}}, 2},
        {"nothing written: the piece is not offered again", 500, 660, 0, {{500, 160, 0xFFFFFFFFu, 0, client}}, 0},
        {"written, with the low byte 0: the whole word counts", 500, 660, 0x7700,
         {{500, 160, 0xFFFFFFFFu, 0, client}}, 1},
        {"written, only the top bit set", 2000, 100, 0x80000000u, {{2000, 240, 0, 100, client}}, 2},
    };
    std::vector<std::vector<Offer>> got, again;
    std::vector<std::uint32_t> stored;
    std::vector<int> written;
    vantor::install_function_trace_hook(count_write_backs);
    // Tracing is on only around the run, as the count of write-backs depends on the hook seeing
    // each call by name.
    vantor::function_trace_mode = 1;
    run([&] {
        reset_voices(4);
        const std::uint32_t slot = start_stream(2240, 8000);
        for (const Case& c : cases) {
            write_u32(StreamVoiceRecord::at(slot) + StreamVoiceRecord::position, c.from);
            played_to(slot, c.to);
            refill_answer = c.answer;
            offers.clear();
            // Cleared after the start and for each case, so that the count covers one refill call
            // alone.
            write_backs = 0;
            call(func_80084D80);
            written.push_back(write_backs);
            got.push_back(offers);
            stored.push_back(stream(slot, StreamVoiceRecord::position));
            offers.clear();
            // A second call without movement must offer nothing, even after an answer of 0: the
            // stored position advances whatever the client returned.
            call(func_80084D80);
            again.push_back(offers);
        }
    });
    vantor::function_trace_mode = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(got[k], cases[k].expected) << cases[k].what;
        EXPECT_EQ(written[k], cases[k].write_backs) << cases[k].what;
        EXPECT_EQ(stored[k], cases[k].to) << cases[k].what;
        EXPECT_TRUE(again[k].empty()) << cases[k].what;
    }
}

TEST_F(Streams, OnlyStreamingSlotsAreRefilledAndGuarded) {
    std::vector<Offer> got;
    std::vector<std::uint8_t> guard, untouched;
    run([&] {
        reset_voices(4);
        const std::uint32_t slot = start_stream(64, 8000);
        // 0x1000 bytes further on, clear of the first ring's 128 bytes and its 8 guard bytes.
        const std::uint32_t other = start_stream(64, 8000, ring + 0x1000);
        v0_of(func_8008509C, {other});
        write_words(ring, {0x11223344, 0x55667788});
        write_words(ring + 0x1000, {0x11223344, 0x55667788});
        // Copies the first 8 bytes of a streaming ring to just past its end; with 64 samples that
        // is ring + 128.
        call(func_800851E8);
        guard = read_bytes(ring + 128, 8);
        untouched = read_bytes(ring + 0x1000 + 128, 8);
        played_to(slot, 10);
        // The stopped slot's position moves as well, so its missing offer can only be due to its
        // state.
        played_to(other, 10);
        call(func_80084D80);
        got = offers;
    });
    EXPECT_EQ(guard, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(8, 0));
    // offers was not cleared inside the run, so a single entry also shows that neither the starts
    // nor the guard copy called the refill routine.
    EXPECT_EQ(got, (std::vector<Offer>{{0, 10, 0xFFFFFFFFu, 0, client}}));
}

TEST_F(Streams, StopFreesAStreamingVoiceOnlyAndMixSetsTheLevels) {
    std::uint32_t slot = 0, id_after = 0, state_after = 0, reserved_id = 0;
    std::uint32_t gains_before = 0, gains_after = 0, gains_none = 0;
    run([&] {
        reset_voices(4);
        slot = start_stream(2240, 8000);
        gains_before = synth(slot, SynthVoice::target_gains);
        v0_of(func_8008510C, {slot, 0, 127, 0}, {0});
        gains_after = synth(slot, SynthVoice::target_gains);
        // Slot 0xFFFFFFFF, the value a refused start returns, must be accepted and change nothing.
        v0_of(func_8008510C, {0xFFFFFFFFu, 100, 64, 10}, {20});
        gains_none = synth(slot, SynthVoice::target_gains);
        // A reserved voice that streams nothing is left alone by a stop.
        const std::uint32_t reserved = v0_of(func_8008A6F0, {90});
        v0_of(func_8008509C, {reserved});
        reserved_id = read_u32(SoundVoiceRecord::at(reserved) + SoundVoiceRecord::voice_id);
        v0_of(func_8008509C, {slot});
        id_after = read_u32(SoundVoiceRecord::at(slot) + SoundVoiceRecord::voice_id);
        state_after = read_u8(StreamVoiceRecord::at(slot) + StreamVoiceRecord::state);
    });
    EXPECT_NE(gains_after, gains_before);
    EXPECT_EQ(gains_none, gains_after);
    EXPECT_EQ(reserved_id & 0xFFFFFF00u, 0xFFFFFF00u);
    EXPECT_EQ(state_after, 0u);
    EXPECT_EQ(id_after, 0xFFFFFFFFu);
}

TEST_F(Streams, BufferSizesHoldTheGuardAndResetStopsTheSlotsInUse) {
    // Two bytes a sample plus 8 for the guard: 1024 samples need 2048 + 8 = 2056 bytes, and an
    // empty ring still needs 8.
    for (const auto& [samples, bytes] : {std::pair{0u, 8u}, std::pair{1024u, 2056u}, std::pair{4320u, 8648u}}) {
        EXPECT_EQ(v0_of(func_80085090, {samples}), bytes) << samples;
    }
    // All 32 records are marked as streaming while the voice count is 4, so slots 4 and 5 keeping
    // their 1 shows that the reset stops at the count.
    for (std::uint32_t slot = 0; slot < 32; ++slot) write_u8(StreamVoiceRecord::at(slot) + StreamVoiceRecord::state, 1);
    write_u8(AudioDriver::engine_voice_count, 4);
    call(func_800851B0);
    for (std::uint32_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(read_u8(StreamVoiceRecord::at(slot) + StreamVoiceRecord::state), slot < 4 ? 0u : 1u) << slot;
    }
}

}  // namespace
