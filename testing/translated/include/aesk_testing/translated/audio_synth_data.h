/*
 * Builds one list of addressed float and double values for the synthesizer and writes it into
 * emulated RDRAM. The constants and curve functions come first, so a test can compute with the
 * same numbers that synth_game_data pairs with their addresses. Nothing is kept between calls:
 * plant builds the list afresh each time.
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
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace audio_synth_test {

using translated::records::AudioDriver;
using translated::records::AudioSynthData;

// Both are powers of two, so they are exact as doubles, and the later casts of 2^31 to float lose
// nothing.
inline constexpr double two_31 = 2147483648.0, two_32 = 4294967296.0;
inline constexpr float attack_peak = 1.0f, clock_per_ms = 65536.0f, whole_phase = 1.0f;
inline constexpr double advance_scale = 1.0 / 4096.0, fraction_scale = 65536.0;
inline constexpr float reset_sustain = 1.0f, key_on_target = 1.0f;
inline constexpr double sustain_scale = 1.0 / 32767.0;
inline constexpr float rate_scale = 4096.0f, pitch_scale = 4096.0f, semitone = 1.0594631f;
inline constexpr float level_step = 1.0f / 65536.0f, pan_step = 1.0f / 4194304.0f;
inline constexpr float gain_scale = 1.0f, gain_full = 32767.0f, centre_far_gain = 0.0f;
inline constexpr float send_scale = 1.0f, send_full = 32767.0f;

// A squared ramp: point 64 gives (64/127)^2, about 0.254. Points from 127 on are held at 1.0, so a
// longer table ends flat rather than rising past full level.
inline float level_point(std::uint32_t i) {
    return i >= 127 ? 1.0f : static_cast<float>((i / 127.0) * (i / 127.0));
}
// The middle value is the square root of 1/2, so two channels at the centre have squares that add
// up to 1.
inline constexpr float pan_points[3] = {0.0f, 0.70710677f, 1.0f};
inline float ratio_up(std::uint32_t k) { return static_cast<float>(std::exp2(k / 12.0)); }
// The quotient is negated, not k: k is unsigned, and -k would wrap to a huge number. For k = 12
// this gives 0.5, where ratio_up gives 2.
inline float ratio_down(std::uint32_t k) { return static_cast<float>(std::exp2(-(k / 12.0))); }

// Everything above, and the driver's sizing and position constants the
// frame cycle reads beside them.
inline std::vector<translated::testing::GameDatum> synth_game_data() {
    using D = AudioSynthData;
    using translated::testing::double_datum;
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> data;
    // The two helpers differ in width: single appends a float and twice a double, not two entries.
    // The choice must match what is read at the address.
    const auto single = [&](std::uint32_t at, float value, const char* why) { data.push_back(float_datum(at, value, why)); };
    const auto twice = [&](std::uint32_t at, double value, const char* why) { data.push_back(double_datum(at, value, why)); };
    // A signed conversion reads the word 0xFFFFFFFF as -1; adding 2^32 restores 4294967295.
    const char* correction = "2^32: the u32 conversion's correction";
    const char* threshold = "2^31: the unsigned truncation's threshold";
    single(D::attack_peak, attack_peak, "the envelope's peak");
    twice(D::clock_correction, two_32, correction);
    single(D::clock_per_ms, clock_per_ms, "clock units a millisecond");
    single(D::whole_phase, whole_phase, "one whole phase");
    twice(D::advance_scale, advance_scale, "the advance in 1/4096");
    // Five separate doubles, 8 bytes apart, at offsets 0 to 32.
    for (std::uint32_t k = 0; k < 5; ++k) twice(D::loop_corrections + 8 * k, two_32, correction);
    twice(D::length_correction, two_32, correction);
    twice(D::last_correction, two_32, correction);
    twice(D::entry_position_threshold, two_31, threshold);
    twice(D::fraction_scale, fraction_scale, "positions in 16.16");
    twice(D::fraction_threshold, two_31, threshold);
    twice(AudioDriver::position_threshold, two_31, threshold);
    single(D::reset_sustain, reset_sustain, "the sustain after a reset");
    twice(D::start_correction, two_32, correction);
    twice(D::sustain_scale, sustain_scale, "sustain levels of 15 bits");
    single(D::key_on_target, key_on_target, "the key-on target");
    single(D::rate_scale, rate_scale, "rates in 1/4096");
    single(D::rate_threshold, static_cast<float>(two_31), threshold);
    single(D::level_step, level_step, "level steps in 1/65536");
    single(D::level_one, 1.0f, "the full level");
    single(D::pan_step, pan_step, "pan steps in 2^-22");
    single(D::gain_scale, gain_scale, "gains as they are");
    single(D::gain_full, gain_full, "the full gain of 15 bits");
    single(D::centre_far_gain, centre_far_gain, "no far gain at the centre");
    // Sends have no step constant of their own, so changing level_step changes both.
    single(D::send_step, level_step, "send steps as level steps");
    single(D::send_one, 1.0f, "the full send");
    single(D::send_scale, send_scale, "sends as they are");
    single(D::send_full, send_full, "the full send of 15 bits");
    single(D::pitch_scale, pitch_scale, "pitches in 1/4096");
    single(D::pitch_threshold, static_cast<float>(two_31), threshold);
    single(D::semitone, semitone, "2^(1/12)");
    single(D::semitone_threshold, static_cast<float>(two_31), threshold);
    twice(D::truncate_threshold, two_31, threshold);
    twice(D::truncate_correction, two_32, correction);
    // Both tables are filled in one pass, as floats 4 bytes apart; entry 0 is 1.0 in each.
    for (std::uint32_t k = 0; k < D::ratio_count; ++k) {
        single(D::ratios_up + 4 * k, ratio_up(k), "2^(k/12)");
        single(D::ratios_down + 4 * k, ratio_down(k), "2^(-k/12)");
    }
    for (std::uint32_t i = 0; i < D::level_points; ++i) single(D::level_curve + 4 * i, level_point(i), "the level curve");
    // The count is D::pan_points but the values come from the three-element array of the same
    // name, so the count must not exceed 3.
    for (std::uint32_t j = 0; j < D::pan_points; ++j) single(D::pan_curve + 4 * j, pan_points[j], "the pan curve");
    return data;
}

// Planting again puts back any of these values a test has overwritten.
inline void plant(std::uint8_t* rdram) { translated::testing::plant(rdram, synth_game_data()); }

}  // namespace audio_synth_test
