#pragma once
// The image constants the selection logic and its camera read, with
// values a test can follow: the engine's rotation, identity, inverse, ease
// and sine constants, and the screen's own rates, ends and delays.
#include <bit>
#include <cstdint>
#include <utility>

#include "aesk_testing/translated/math_game_data.h"
#include "halden/translated.h"
#include "records/collision.h"
#include "records/entry_screen.h"
#include "records/math_constants.h"
#include "records/menu_text.h"

namespace entry_screen_test {

struct FrameValues {
    static constexpr float step_delay = 7.5f, closed_delay = 3.25f, details_rate = 0.375f, closed_rate = -0.625f;
    static constexpr float fade_rate = 0.125f;  // eight frames out, eight in
};

inline void plant_frame_constants(std::uint8_t* rdram) {
    using namespace translated::records;
    using F = EntryScreenFrameData;
    using V = FrameValues;
    const auto put = [&](std::uint32_t at, float v) { mips::sw(rdram, mips::addr(at), mips::sx32(std::bit_cast<std::uint32_t>(v))); };
    translated::testing::plant_trig_game_data(rdram);
    put(identity43_one, 1.0f);
    put(inverse_numerator, 1.0f);
    for (const auto& c : apply_rotation_constants) {
        put(c.degrees_to_radians, 0.0174532925f);
        put(c.diagonal_one, 1.0f);
    }
    put(PathData::ease_clamp, 1.0f);
    put(PathData::ease_knee, 0.5f);
    put(PathData::ease_end, 1.0f);
    const std::pair<std::uint32_t, float> constants[] = {
        {F::yaw_period, 360.0f},          {F::yaw_rate, 0.5f},          {F::fade_out_end, 1.0f},
        {F::fade_in_end, 1.0f},           {F::fade_out_rate, V::fade_rate}, {F::fade_in_rate, V::fade_rate},
        {F::bob_time_scale, 100.0f},      {F::bob_max, 2.0f},           {F::bob_period, 30.0f},
        {F::bob_scale, 1.5f},             {F::bob_offset, 4.0f},        {F::speech_delay_step, V::step_delay},
        {F::speech_delay_closed, V::closed_delay}, {F::arrow_rate_details, V::details_rate},
        {F::arrow_rate_closed, V::closed_rate},    {F::speech_window, -2.0f}, {F::speech_delay_begun, 99.0f},
        {F::speech_delay_opened, 55.0f},
    };
    for (const auto& [at, v] : constants) put(at, v);
}

// The constants above with a quick pace, for a screen run whole: at a
// frame step of 1/120 to 4/120 s a run of a few hundred frames gets
// through the intro, the picture changes and the prompt's cross-fade: the
// intro waits 0.05 s, a picture fades out and in over 1 / picture_rate s,
// a cross-fade moves 240 x 16 (its speed) levels a second.
inline void plant_quick_constants(std::uint8_t* rdram, float picture_rate = 40.0f) {
    using namespace translated::records;
    using F = EntryScreenFrameData;
    using M = MenuFadeData;
    plant_frame_constants(rdram);
    const std::pair<std::uint32_t, float> quick[] = {
        {F::intro_wait, 0.05f}, {F::fade_out_rate, picture_rate}, {F::fade_in_rate, picture_rate},
        {M::rate, 240.0f},      {M::stop, 252.0f},                {M::clamp, 250.0f},
        {M::full, 255.0f},      {M::complete, 249.0f},            {M::falls_at, 248.0f},
    };
    for (const auto& [at, v] : quick) mips::sw(rdram, mips::addr(at), mips::sx32(std::bit_cast<std::uint32_t>(v)));
}

}  // namespace entry_screen_test
