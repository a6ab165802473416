/*
 * Lays out constants and curves in emulated memory so that translated voice code can run without
 * the game's own image. plant() writes each constant at its AudioSynthData or AudioDriver address
 * through put_float and put_double, and fills the curves and ratio tables from the small functions
 * above it. It has to run before a voice function reads these addresses, so a fixture calls it
 * during set-up. Because the constants and curve functions are also visible to the tests, a
 * changed value moves the planted data and the expected results together.
 */
#pragma once
// The synthesizer's game data as the tests plant it: the float and double
// constants the voice code reads, the level and pan curves and the two
// pitch-ratio tables (2^(k/12) up and its inverse down). The values are the
// fixture's own; tests compute their expectations from the same values.
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "halden/translated.h"
#include "records/addresses.h"

namespace audio_synth_test {

using translated::records::AudioDriver;
using translated::records::AudioSynthData;

// Both serve unsigned conversions built on signed instructions: a value from 2^31 up does not fit
// a signed word, and a word that reads as negative is right again once 2^32 is added.
inline constexpr double two_31 = 2147483648.0, two_32 = 4294967296.0;
inline constexpr float attack_peak = 1.0f, clock_per_ms = 65536.0f, whole_phase = 1.0f;
// A pitch of 0x1000 times 1/4096 is one sample per output sample, so 192 outputs advance the
// position by 192. A fraction of 0.5 becomes 0x8000.
inline constexpr double advance_scale = 1.0 / 4096.0, fraction_scale = 65536.0;
inline constexpr float reset_sustain = 1.0f, key_on_target = 1.0f;
inline constexpr double sustain_scale = 1.0 / 32767.0;
inline constexpr float rate_scale = 4096.0f, pitch_scale = 4096.0f, semitone = 1.0594631f;
// A level of 0x7F0000 scales to index 127, the curve's first full point, and a pan of 0x400000
// scales to index 1, the middle of pan_points.
inline constexpr float level_step = 1.0f / 65536.0f, pan_step = 1.0f / 4194304.0f;
inline constexpr float gain_scale = 1.0f, gain_full = 32767.0f, centre_far_gain = 0.0f;
inline constexpr float send_scale = 1.0f, send_full = 32767.0f;

// A square law, so point 90 gives about 0.502. Points from 127 up stay at exactly 1.
inline float level_point(std::uint32_t i) {
    return i >= 127 ? 1.0f : static_cast<float>((i / 127.0) * (i / 127.0));
}
// The middle value is the square root of a half, so two sides at the centre keep the summed power
// at 1. D::pan_points is the count that indexes this array and must not exceed 3.
inline constexpr float pan_points[3] = {0.0f, 0.70710677f, 1.0f};
inline float ratio_up(std::uint32_t k) { return static_cast<float>(std::exp2(k / 12.0)); }
inline float ratio_down(std::uint32_t k) { return static_cast<float>(std::exp2(-(k / 12.0))); }

// Stores the bit pattern, not a value converted to an integer.
inline void put_float(std::uint8_t* rdram, std::uint32_t at, float value) {
    mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(value));
}
inline void put_double(std::uint8_t* rdram, std::uint32_t at, double value) {
    mips::store_u64(rdram, mips::addr(at), std::bit_cast<std::uint64_t>(value));
}

// Plants everything above, and the driver's sizing and position constants
// the frame cycle reads beside them.
inline void plant(std::uint8_t* rdram) {
    using D = AudioSynthData;
    put_float(rdram, D::attack_peak, attack_peak);
    put_double(rdram, D::clock_correction, two_32);
    put_float(rdram, D::clock_per_ms, clock_per_ms);
    put_float(rdram, D::whole_phase, whole_phase);
    put_double(rdram, D::advance_scale, advance_scale);
    for (std::uint32_t k = 0; k < 5; ++k) put_double(rdram, D::loop_corrections + 8 * k, two_32);
    put_double(rdram, D::length_correction, two_32);
    put_double(rdram, D::last_correction, two_32);
    put_double(rdram, D::entry_position_threshold, two_31);
    put_double(rdram, D::fraction_scale, fraction_scale);
    put_double(rdram, D::fraction_threshold, two_31);
    put_double(rdram, AudioDriver::position_threshold, two_31);
    put_float(rdram, D::reset_sustain, reset_sustain);
    put_double(rdram, D::start_correction, two_32);
    put_double(rdram, D::sustain_scale, sustain_scale);
    put_float(rdram, D::key_on_target, key_on_target);
    put_float(rdram, D::rate_scale, rate_scale);
    put_float(rdram, D::rate_threshold, static_cast<float>(two_31));
    put_float(rdram, D::level_step, level_step);
    put_float(rdram, D::level_one, 1.0f);
    put_float(rdram, D::pan_step, pan_step);
    put_float(rdram, D::gain_scale, gain_scale);
    put_float(rdram, D::gain_full, gain_full);
    put_float(rdram, D::centre_far_gain, centre_far_gain);
    // The send shares the level's step, so changing level_step moves both.
    put_float(rdram, D::send_step, level_step);
    put_float(rdram, D::send_one, 1.0f);
    put_float(rdram, D::send_scale, send_scale);
    put_float(rdram, D::send_full, send_full);
    put_float(rdram, D::pitch_scale, pitch_scale);
    put_float(rdram, D::pitch_threshold, static_cast<float>(two_31));
    put_float(rdram, D::semitone, semitone);
    put_float(rdram, D::semitone_threshold, static_cast<float>(two_31));
    put_double(rdram, D::truncate_threshold, two_31);
    put_double(rdram, D::truncate_correction, two_32);
    // Entry 0 is 1 in both tables; entry 12 is 2 going up and 0.5 going down.
    for (std::uint32_t k = 0; k < D::ratio_count; ++k) {
        put_float(rdram, D::ratios_up + 4 * k, ratio_up(k));
        put_float(rdram, D::ratios_down + 4 * k, ratio_down(k));
    }
    for (std::uint32_t i = 0; i < D::level_points; ++i) put_float(rdram, D::level_curve + 4 * i, level_point(i));
    for (std::uint32_t j = 0; j < D::pan_points; ++j) put_float(rdram, D::pan_curve + 4 * j, pan_points[j]);
}

}  // namespace audio_synth_test
