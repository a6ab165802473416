// The synthesizer voice controls: set-up from a descriptor, the envelope
// and key controls, pitch, the gain law against the same single-precision
// products taken in the game's order, and the conversions against host
// float arithmetic over the planted tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/music.h"

using namespace translated::records;
namespace data = audio_synth_test;

namespace {

// Fixed RDRAM addresses the tests lay out by hand: the voice array that AudioDriver::voices is
// pointed at, one sample descriptor, and one envelope parameter block. The driver's start-up is
// not run here.
constexpr std::uint32_t voices = 0x80590000u, descriptor = 0x805A0000u, params = 0x805A0100u;

// Arguments map_stand_in was called with, in call order. It outlives a single test, so SetUp
// clears it.
std::vector<std::uint32_t> seen;
// Answers with one fixed address that no test passes in, so a returned 0x80123400 shows that the
// callback was used. The value is sign-extended, as a 32-bit address is held in a 64-bit MIPS
// register.
void map_stand_in(std::uint8_t*, RegisterContext* ctx) {
    seen.push_back(mips::lo32(ctx->r[mips::a0]));
    ctx->r[mips::v0] = mips::sx32(0x80123400u);
}

class SynthControls : public vantor::testing::RdramTest {
protected:
    // The base class goes first, because the planting and the writes below need its RDRAM. The
    // voice count of 4 makes 3 the last valid index, which the exit test at the end relies on, and
    // the rate of 32000 is the divisor in the pitch conversions.
    void SetUp() override {
        RdramTest::SetUp();
        data::plant(rdram);
        write_u32(AudioDriver::voices, voices);
        write_u16(AudioDriver::voice_count, 4);
        write_u32(AudioDriver::voice_output_rate, 32000);
        seen.clear();
    }
    std::uint32_t voice(std::uint32_t i) const { return voices + SynthVoice::size * i; }
    // Rewrites the one shared descriptor, so each call replaces the sound that the previous one
    // described.
    void describe(std::uint32_t base, std::uint32_t start, std::uint32_t length, std::uint32_t loop_start,
                  std::uint32_t loop_length, std::uint8_t format) {
        write_u32(descriptor + SampleDescriptor::base, base);
        write_u32(descriptor + SampleDescriptor::start, start);
        write_u32(descriptor + SampleDescriptor::length, length);
        write_u32(descriptor + SampleDescriptor::loop_start, loop_start);
        write_u32(descriptor + SampleDescriptor::loop_length, loop_length);
        write_u8(descriptor + SampleDescriptor::format, format);
    }
    // Calls a routine and returns its v0 as a 32-bit word. Arguments are plain words here, placed
    // from a0 on.
    std::uint32_t v0_of(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }
};

struct SetUpCase {
    const char* what;
    std::uint32_t base, length, loop_start, loop_length;
    // Expected samples left after the loop: length - loop_start - loop_length, modulo 2^32. For
    // example 1000 - 900 - 90 = 10, and 1000 - 900 - 200 = -100, which is 0xFFFFFF9C. A remainder
    // of 5 is expected as 0, and so is the tail of a sound with no loop.
    std::uint32_t tail;
    // Expected bit 0 of the voice's flags. Among these cases it is clear just for bases at
    // 0x80400000, which can be read in place.
    bool cached;
};

TEST_F(SynthControls, SetUpTakesTheDescriptorTheTailRuleAndTheCacheFlag) {
    const SetUpCase cases[] = {
        {"a tail of 5 counts as none", 0x80400000u, 1000, 900, 95, 0, false},
        {"a tail of 10 is kept", 0x80400000u, 1000, 900, 90, 10, false},
        {"no loop, no tail", 0x80400000u, 1000, 900, 0, 0, false},
        {"a loop past the end wraps the tail", 0x80400000u, 1000, 900, 200, 0xFFFFFF9Cu, false},
        {"physical RDRAM goes through the caches", 0x00400000u, 1000, 0, 0, 0, true},
        {"the cartridge goes through the caches", 0xB0000000u, 1000, 0, 0, 0, true},
        {"an uncached RDRAM address too", 0xA0400000u, 1000, 0, 0, 0, true},
    };
    for (const SetUpCase& c : cases) {
        // What an earlier sound left in the voice.
        write_u8(voice(1) + SynthVoice::state, 2);
        // All ones beforehand, so the exact 0 or 1 expected later shows that the whole halfword is
        // rewritten, not just one bit of it. The two gains below are dirtied for the same reason:
        // set-up has to clear both the current and the target set.
        write_u16(voice(1) + SynthVoice::flags, 0xFFFF);
        write_u16(voice(1) + SynthVoice::current_gains + 6, 0x1234);
        write_u16(voice(1) + SynthVoice::target_gains + 2, 0x4321);
        write_u16(voice(1) + SynthVoice::attack_ms, 77);
        // The start has bit 31 set on purpose: 0x80000123 is 2147483648 + 291 = 2147483939, while
        // a signed conversion to the double position would give a negative number.
        describe(c.base, 0x80000123u, c.length, c.loop_start, c.loop_length, 3);
        // Voice index, descriptor address, then the envelope reset flag, which is off here so that
        // the attack time of 77 has to survive.
        set_args({1, descriptor, 0});
        call(func_800811F4);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::tail), c.tail);
        EXPECT_EQ(read_u16(voice(1) + SynthVoice::flags), c.cached ? 1u : 0u);
        EXPECT_EQ(read_u8(voice(1) + SynthVoice::state), 0u);
        EXPECT_EQ(read_u8(voice(1) + SynthVoice::held), 1u);
        // 0x1000 is unity pitch: the value the rate conversion gives for a 32000 Hz sample at a
        // 32000 Hz output.
        EXPECT_EQ(read_u16(voice(1) + SynthVoice::pitch), 0x1000u);
        EXPECT_EQ(read_u16(voice(1) + SynthVoice::current_gains + 6), 0u);
        EXPECT_EQ(read_u16(voice(1) + SynthVoice::target_gains + 2), 0u);
        EXPECT_EQ(read_u16(voice(1) + SynthVoice::attack_ms), 77u) << "no reset: the envelope stays";
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::sample_base), c.base);
        // A start position with bit 31 set reads unsigned.
        EXPECT_EQ(read_double(voice(1) + SynthVoice::position), 2147483939.0);
        // The latched and previous positions are whole words, so they hold the start's bits
        // unchanged beside the double.
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::latched_position), 0x80000123u);
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::previous_position), 0x80000123u);
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::sample_length), c.length);
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::loop_start), c.loop_start);
        EXPECT_EQ(read_u32(voice(1) + SynthVoice::loop_length), c.loop_length);
        EXPECT_EQ(read_u8(voice(1) + SynthVoice::format), 3u);
    }
    // The reset flag gives the default envelope.
    set_args({2, descriptor, 0x100});
    call(func_800811F4);
    // Voice 2 has not been set up before this, so its release time is still 0. Had 0x100 counted
    // as a set flag, it would read 20, as it does after the next call.
    EXPECT_EQ(read_u16(voice(2) + SynthVoice::release_ms), 0u) << "only the flag's low byte counts";
    set_args({2, descriptor, 1});
    call(func_800811F4);
    EXPECT_EQ(read_u16(voice(2) + SynthVoice::attack_ms), 0u);
    EXPECT_EQ(read_u16(voice(2) + SynthVoice::decay_ms), 0u);
    EXPECT_EQ(read_float(voice(2) + SynthVoice::sustain), data::reset_sustain);
    EXPECT_EQ(read_u16(voice(2) + SynthVoice::release_ms), 20u);
}

// One voice is carried through its whole life: envelope, key on, release, fade, cut. Each step
// starts from the fields the previous one left, so the order of the blocks matters.
TEST_F(SynthControls, EnvelopeKeyAndStopControlsSetThePhaseRecord) {
    const std::uint32_t v = voice(3);
    write_u16(params + EnvelopeParams::attack_ms, 30);
    write_u16(params + EnvelopeParams::decay_ms, 40);
    write_u16(params + EnvelopeParams::sustain, 16384);
    write_u16(params + EnvelopeParams::release_ms, 50);
    set_args({3, params});
    call(func_800815E0);
    EXPECT_EQ(read_u16(v + SynthVoice::attack_ms), 30u);
    EXPECT_EQ(read_u16(v + SynthVoice::decay_ms), 40u);
    EXPECT_EQ(read_u16(v + SynthVoice::release_ms), 50u);
    // The stored sustain is the parameter times a scale, with the product taken in double and
    // rounded to single once.
    EXPECT_EQ(read_float(v + SynthVoice::sustain), static_cast<float>(data::sustain_scale * 16384.0));

    // A leftover level, so that the 0 expected after key on is a real reset. Key on then sets up
    // phase 0 as a ramp from 0 to the key-on target over the attack time of 30 ms given above.
    write_float(v + SynthVoice::level, 0.25f);
    set_args({3});
    call(func_80081640);
    EXPECT_EQ(read_u8(v + SynthVoice::state), 1u);
    EXPECT_EQ(read_u8(v + SynthVoice::phase), 0u);
    EXPECT_EQ(read_float(v + SynthVoice::level), 0.0f);
    EXPECT_EQ(read_float(v + SynthVoice::phase_start), 0.0f);
    EXPECT_EQ(read_float(v + SynthVoice::phase_target), data::key_on_target);
    EXPECT_EQ(read_u16(v + SynthVoice::phase_ms), 30u);
    // Voice 3 has just been keyed on and reports 1; voice 2 never was and reports 0.
    EXPECT_EQ(v0_of(func_80081554, {3}), 1u);
    EXPECT_EQ(v0_of(func_80081554, {2}), 0u);
    EXPECT_EQ(v0_of(func_80081580, {}), 0u);

    // A release without "at once" only shortens the release time.
    write_u8(v + SynthVoice::phase, 2);
    // The second argument is the "at once" flag. With 0 the release time drops from 50 to 20 and
    // the phase stays at 2.
    set_args({3, 0});
    call(func_80081588);
    EXPECT_EQ(read_u16(v + SynthVoice::release_ms), 20u);
    EXPECT_EQ(read_u8(v + SynthVoice::phase), 2u);
    // A level and a running clock that the immediate release has to deal with: its ramp must start
    // from the present 0.5, not from full, and its clock must go back to 0, or the fade would
    // begin part of the way through.
    write_float(v + SynthVoice::level, 0.5f);
    write_u32(v + SynthVoice::phase_clock, 0x50000);
    set_args({3, 1});
    call(func_80081588);
    EXPECT_EQ(read_u8(v + SynthVoice::phase), 3u);
    EXPECT_EQ(read_float(v + SynthVoice::phase_start), 0.5f);
    EXPECT_EQ(read_float(v + SynthVoice::phase_target), 0.0f);
    EXPECT_EQ(read_u32(v + SynthVoice::phase_clock), 0u);
    EXPECT_EQ(read_u16(v + SynthVoice::phase_ms), 20u);

    // Stop with a fade: a held voice is let go; a released one releases at once.
    write_u8(v + SynthVoice::held, 1);
    // Phase 1 and a long release of 500, so that both the shortening to 20 and the later jump to
    // phase 3 are visible.
    write_u8(v + SynthVoice::phase, 1);
    write_u16(v + SynthVoice::release_ms, 500);
    set_args({3});
    call(func_800817D8);
    EXPECT_EQ(read_u8(v + SynthVoice::held), 0u);
    EXPECT_EQ(read_u16(v + SynthVoice::release_ms), 20u);
    EXPECT_EQ(read_u8(v + SynthVoice::phase), 1u);
    // The same call with voice 3 still in a0. The first call cleared the held flag, so this one
    // finds a released voice and moves it to phase 3.
    call(func_800817D8);
    EXPECT_EQ(read_u8(v + SynthVoice::phase), 3u);
    set_args({3});
    call(func_80081694);
    EXPECT_EQ(read_u8(v + SynthVoice::held), 0u);
    // A silent voice is left alone.
    write_u8(voice(0) + SynthVoice::held, 1);
    // Voice 0 has not been keyed on in this test, so its state is 0 and the held flag written
    // above must stay.
    set_args({0});
    call(func_800817D8);
    EXPECT_EQ(read_u8(voice(0) + SynthVoice::held), 1u);

    // Cut off: silent at once, with a reset request; twice changes nothing more.
    set_args({3});
    call(func_80081790);
    EXPECT_EQ(read_u8(v + SynthVoice::state), 0u);
    EXPECT_EQ(read_u8(v + SynthVoice::reset_request), 1u);
    // Cleared as if the request had been served. The voice is already silent, so a second cut must
    // not raise it again.
    write_u8(v + SynthVoice::reset_request, 0);
    call(func_80081790);
    EXPECT_EQ(read_u8(v + SynthVoice::reset_request), 0u);

    write_u32(v + SynthVoice::previous_position, 0x12345);
    EXPECT_EQ(v0_of(func_800818C0, {3}), 0x12345u);
}

TEST_F(SynthControls, PitchIsHeldAtTwoOctavesUp) {
    // Pairs of given and expected pitch. The value is cut to 16 bits before it is held at 0x2000:
    // 0x11000 becomes 0x1000, whereas holding it first would give 0x2000.
    const std::uint32_t cases[][2] = {{0x3000, 0x2000}, {0x1800, 0x1800}, {0x2000, 0x2000},
                                      {0x2001, 0x2000}, {0, 0},           {0x11000, 0x1000}};
    for (const auto& c : cases) {
        set_args({0, c[0]});
        call(func_800816C4);
        EXPECT_EQ(read_u16(voice(0) + SynthVoice::pitch), c[1]) << std::hex << c[0];
    }
}

struct GainCase {
    // Arguments in call order: x is the level and w the send level, both with a curve index in the
    // upper 16 bits and a fraction below; y and z are pan positions from 0 to 0x800000.
    std::uint32_t x, y, z, w;
};

// The gain law, as the game computes it: single precision, in its order.
struct Law {
    // The law reads its curves and scales from the test's RDRAM at each use, so values planted
    // over the defaults reach both the routine and the expectation.
    std::uint8_t* rdram;
    float f(std::uint32_t at) const { return std::bit_cast<float>(mips::load_u32(rdram, mips::addr(at))); }
    // Linear interpolation between two neighbouring curve entries. With the send's step of 1/32768
    // and one of 2.0 planted below, x = 0x8000 gives index 0 and t = 1, so entries 0 and 1 weigh 1
    // each. At 0x7F0000 the index is 127 and t is 0, yet entry 128 is still read.
    float level(std::uint32_t x, std::uint32_t step, std::uint32_t one) const {
        const float t = static_cast<float>(x & 0xFFFF) * f(step);
        return f(AudioSynthData::level_curve + 4 * (x >> 16)) * (f(one) - t) +
               t * f(AudioSynthData::level_curve + 4 * ((x >> 16) + 1));
    }
    // The same interpolation with a 22-bit fraction: 0x400000 falls exactly on entry 1, and
    // 0x600000 is entry 1 with a fraction of 0x200000.
    float pan(std::uint32_t y) const {
        const float t = static_cast<float>(y & 0x3FFFFF) * f(AudioSynthData::pan_step);
        return f(AudioSynthData::pan_curve + 4 * (y >> 22)) * (f(AudioSynthData::level_one) - t) +
               t * f(AudioSynthData::pan_curve + 4 * ((y >> 22) + 1));
    }
    // The mirrored pan position: 0x400000 maps to itself and 0x7FFFFF to 1. A y of 0 would give
    // 0x800000, past the last accepted position, so it becomes 0x7F0000 instead.
    static std::uint32_t c(std::uint32_t y) { return 0x800000 - y > 0x7FFFFF ? 0x7F0000 : 0x800000 - y; }
    // Truncates towards zero and then keeps the low 16 bits; nothing saturates here.
    std::int16_t g(float v) const { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }
    std::vector<std::int16_t> gains(GainCase in) const {
        const float k1 = f(AudioSynthData::gain_scale), k2 = f(AudioSynthData::gain_full);
        const float a = level(std::min(in.x, 0x7F0000u), AudioSynthData::level_step, AudioSynthData::level_one);
        // The level times the mirrored z pan is shared by outputs 0 and 1. Keep the grouping of
        // the products: single-precision rounding depends on it, and the results are compared
        // exactly.
        const float h = a * pan(c(in.z));
        std::vector<std::int16_t> out(4);
        out[2] = g(a * pan(in.z) * k1 * k2);
        // At the exact end of the pan, two fixed scales take the place of the curve values for y
        // and its mirror.
        if (in.y == 0x800000) {
            out[1] = g(h * k1 * k2);
            out[0] = g(h * f(AudioSynthData::centre_far_gain) * k2);
        } else {
            out[1] = g(h * pan(in.y) * k2);
            out[0] = g(pan(c(in.y)) * h * k2);
        }
        const float s = level(std::min(in.w, 0x7F0000u), AudioSynthData::send_step, AudioSynthData::send_one);
        out[3] = g(s * f(AudioSynthData::send_scale) * f(AudioSynthData::send_full));
        return out;
    }
};

TEST_F(SynthControls, TheGainLawFollowsTheCurvesInSinglePrecision) {
    // Scales that differ from one another, so that each shows where it is used.
    using translated::testing::float_datum;
    const char* why = "differs from the other scales";
    // Planted over what SetUp put there. The send's step and one change together: 65536 / 32768 =
    // 2, so the fraction still runs from 0 up to one.
    const translated::testing::GameDatum distinct[] = {
        float_datum(AudioSynthData::gain_scale, 0.875f, why),
        float_datum(AudioSynthData::centre_far_gain, 0.125f, why),
        float_datum(AudioSynthData::send_scale, 0.75f, why),
        float_datum(AudioSynthData::send_step, 1.0f / 32768.0f, why),
        float_datum(AudioSynthData::send_one, 2.0f, why),
    };
    translated::testing::plant(rdram, distinct);
    // Levels are clamped unsigned: 0xFFFFFFFF has to end at 0x7F0000, not count as a negative
    // level.
    const GainCase cases[] = {
        {0, 0, 0, 0},
        {0x7F0000, 0x400000, 0x400000, 0x7F0000},
        {0x7F0000, 0x800000, 0x800000, 0x7F0000},  // the exact end of the pan: its own rule
        {0x7F0000, 0x7FFFFF, 0x7FFFFF, 0x7F0000},
        {0x3F8000, 0x200000, 0x600000, 0x10000},
        {0x123456, 0x3FFFFF, 0x000001, 0x7EFFFF},
        {0x7F0001, 0x10000, 0x0, 0x7F0001},        // above full: clamped
        {0xFFFFFFFF, 0x654321, 0x7F0000, 0x8000},
        {0x10000, 0x800000, 0x0, 0x0},             // Z = 0 uses c(0) = 0x7F0000
    };
    const Law law{rdram};
    for (const GainCase& c : cases) {
        set_args({1, c.x, c.y, c.z});
        // The first four arguments travel in registers a0 to a3; the fifth goes on the stack.
        set_stack_arg(0, c.w);
        call(func_80081724);
        const std::uint32_t at = voice(1) + SynthVoice::target_gains;
        const std::vector<std::int16_t> got = {static_cast<std::int16_t>(read_u16(at)), static_cast<std::int16_t>(read_u16(at + 2)),
                                               static_cast<std::int16_t>(read_u16(at + 4)), static_cast<std::int16_t>(read_u16(at + 6))};
        EXPECT_EQ(got, law.gains(c)) << std::hex << c.x << " " << c.y << " " << c.z << " " << c.w;
    }
    // Full level at the centre: both sides at 0.7071 of full, the send at full.
    set_args({0, 0x7F0000, 0x400000, 0x400000});
    set_stack_arg(0, 0x7F0000);
    call(func_80081724);
    // Level and full scale aside, output 0 is the product of two pan values, each 0.7071 at the
    // centre: 0.5 * 32767 is just under 16383.5, truncated to 16383. The scales changed above do
    // not enter this product.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(voice(0) + SynthVoice::target_gains)),
              law.g(0.70710677f * 0.70710677f * 32767.0f));
}

TEST_F(SynthControls, NotesBecomePitchesThroughTheRatioTables) {
    struct Row {
        // The low byte of note is the key. The top byte of root is the key at which the sample
        // plays at its own rate, and the rate lies below it. A root of all ones stands for key 64
        // at 22050 Hz, as the first row shows.
        std::uint32_t note, root;
        float rate_times_ratio;
    };
    const Row rows[] = {
        {64, 0xFFFFFFFFu, 22050.0f},                       // note 64 at 22050 Hz
        {60, 60u << 24 | 32000, 32000.0f},
        {72, 60u << 24 | 32000, 32000.0f * data::ratio_up(12)},
        {48, 60u << 24 | 32000, 32000.0f * data::ratio_down(12)},
        {61, 60u << 24 | 44100, 44100.0f * data::ratio_up(1)},
        {0, 127u << 24 | 32000, 32000.0f * data::ratio_down(127)},
        {0x1FF, 0u << 24 | 16000, 16000.0f * data::ratio_up(127)},  // note byte 0xFF: held at 127 semitones
    };
    for (const Row& r : rows) {
        // The operations stay in single precision and in this order, since the quotient is
        // truncated and a different rounding could shift it by one.
        const std::uint32_t expected = static_cast<std::uint32_t>(r.rate_times_ratio * data::pitch_scale / 32000.0f);
        EXPECT_EQ(v0_of(func_80081DA4, {r.note, r.root}), expected) << r.note << " over " << std::hex << r.root;
    }
    // A whole number to check against: 12 semitones up doubles the 4096 of equal rates to 8192.
    EXPECT_EQ(v0_of(func_80081DA4, {72, 60u << 24 | 32000}), 0x2000u);
    // A rate of 0 divides to infinity: the unsigned truncation's 0x80000000.
    write_u32(AudioDriver::voice_output_rate, 0);
    EXPECT_EQ(v0_of(func_80081DA4, {60, 60u << 24 | 32000}), 0x80000000u);
    EXPECT_EQ(v0_of(func_800819D0, {100}), 0x80000000u);
    write_u32(AudioDriver::voice_output_rate, 32000);
    // Rates read unsigned; a semitone up keeps 16 bits.
    EXPECT_EQ(v0_of(func_800819D0, {32000}), 4096u);
    // Read as signed, 0x80000000 would be a negative rate; unsigned it is 2147483648.
    EXPECT_EQ(v0_of(func_800819D0, {0x80000000u}), static_cast<std::uint32_t>(4096.0f * 2147483648.0f / 32000.0f));
    // An output rate of 1 makes the quotient about 4096 * 2^32 = 2^44, far beyond what a word can
    // hold.
    write_u32(AudioDriver::voice_output_rate, 1);
    EXPECT_EQ(v0_of(func_800819D0, {0xFFFFFFFFu}), 0x80000000u) << "past a word: the MIPS result";
    write_u32(AudioDriver::voice_output_rate, 32000);
    EXPECT_EQ(v0_of(func_800819D0, {0x800000u}), static_cast<std::uint32_t>(4096.0f * 8388608.0f / 32000.0f));
    EXPECT_EQ(v0_of(func_80081EAC, {0x1000}), static_cast<std::uint32_t>(4096.0f * data::semitone));
    // The input is cut to 0xFFFF before the product, and the product is cut to 16 bits again, so a
    // high pitch wraps around instead of saturating.
    EXPECT_EQ(v0_of(func_80081EAC, {0x1FFFF}), static_cast<std::uint32_t>(65535.0f * data::semitone) & 0xFFFF);
}

TEST_F(SynthControls, AddressesRingsAndMusicStops) {
    GeneratedFunction* const slots[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, map_stand_in, nullptr, nullptr};
    audio_driver_test::bind_callbacks(rdram, slots);
    // These two addresses come back unchanged, and the empty list below shows that the callback
    // was not asked.
    for (const std::uint32_t a : {0x80123456u, 0xB0001000u}) EXPECT_EQ(v0_of(func_80081950, {a}), a);
    EXPECT_TRUE(seen.empty());
    // A physical address, an uncached one and one at 0x81000000 go to the callback. The list
    // checked next shows that they arrive unaltered and in order.
    for (const std::uint32_t a : {0x00123456u, 0xA0001000u, 0x81000000u}) EXPECT_EQ(v0_of(func_80081950, {a}), 0x80123400u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x00123456u, 0xA0001000u, 0x81000000u}));

    // Four samples past the ring's end repeat its start.
    constexpr std::uint32_t ring = 0x805B0000u;
    for (std::uint32_t k = 0; k < 8; ++k) write_u16(ring + 2 * k, static_cast<std::uint16_t>(0x1111 * (k + 1)));
    // The length is in samples, so the copy starts at byte 200. Eight distinct values were
    // written, of which the first four must appear there.
    set_args({ring, 100});
    call(func_80081908);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(read_u16(ring + 200 + 2 * k), 0x1111u * (k + 1));

    EXPECT_EQ(v0_of(func_800819B4, {}), 1u);
    EXPECT_EQ(read_u8(AudioDriver::feed_suspended), 1u);
    // These calls are only required to return; no result is checked.
    for (GeneratedFunction* empty : {func_80081994, func_8008199C, func_800819A4, func_800819AC, func_800818EC}) {
        set_args({1, 2});
        call(empty);
    }

    // Every player is stopped by its own handle: the allocated ones are
    // freed, whatever they were doing.
    for (std::uint32_t k = 0; k < 8; ++k) {
        // Distinct handles, so that stopping one player cannot pass for stopping another. Player 5
        // starts out free and idle; of the others, the odd ones are active and the even ones
        // allocated but idle.
        write_u32(MusicPlayer::at(k) + MusicPlayer::handle, 0x100 + k);
        write_u8(MusicPlayer::at(k) + MusicPlayer::free, k == 5 ? 1 : 0);
        write_u8(MusicPlayer::at(k) + MusicPlayer::active, k == 5 ? 0 : k % 2);
    }
    call(func_8007E170);
    for (std::uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(read_u8(MusicPlayer::at(k) + MusicPlayer::free), 1u) << k;
        EXPECT_EQ(read_u8(MusicPlayer::at(k) + MusicPlayer::active), 0u) << k;
    }
}

TEST_F(SynthControls, AVoiceIndexPastTheVoicesStopsWithTheRoutine) {
    // The routine ends the process, so it runs in a child. The matcher reads stderr, hence the
    // redirection of stdout. Index 4 is the first one past the four voices.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({4, 0x1000});
            call(func_800816C4);
        },
        ::testing::ExitedWithCode(1), "func_800816C4: no synthesizer voice has the index 0x00000004");
}

}  // namespace
