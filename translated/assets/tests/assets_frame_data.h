#pragma once
// What the draw queue, the named points and the frame routines read of the
// game image, and the routines under them (sine and cosine, arcsine and the
// two-argument angle, rotations, the sphere visibility test), as plausible
// values; and a view for the queue: a 1:1 view of 60 degrees looking down
// +z from the origin, its depth divisor 1000.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "records/assets.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "halden/translated.h"

namespace assets_test {

// The values planted, for tests to compute with.
struct FrameValues {
    static constexpr double degrees = 180.0 / M_PI;  // K: the angle routine's radians to the rotations' degrees
    static constexpr float roll = 180.0f;             // R
    static constexpr double flush = 1e-6;             // E
    static constexpr float lod[4] = {100.0f, 200.0f, 400.0f, 800.0f};
    static constexpr float depth_limit = 0.5f;
    static constexpr float field_of_view = 60.0f, near = 0.5f, far = 1000.0f;
};

inline std::vector<translated::testing::GameDatum> frame_game_data() {
    using namespace translated::records;
    using translated::testing::add_floats;
    using translated::testing::double_datum;
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> data = translated::testing::trig_game_data();
    const float half_pi = static_cast<float>(M_PI / 2), pi = static_cast<float>(M_PI);
    // A fitted odd polynomial rather than the Taylor series: within 5e-6 of
    // the arcsine up to the reflection at sqrt(1/2).
    add_floats(data, asin_constants::upper_bound,
               {1.0f, half_pi, -1.0f, -half_pi, 0.70711f, -0.70711f, 1.0f, 1.0f, 1.0f / 4096, -1.0f / 4096, 0.16628759f,
                0.08164544f, 0.00976007f, 0.09502302f, -half_pi, half_pi},
               "the arcsine's bounds, reflection and fitted series");
    add_floats(data, angle_constants::sine_larger_sin_negative, {pi, 0.0f, -pi, half_pi, half_pi, -half_pi, -half_pi},
               "the two-argument angle's branch bases");
    const float radians = static_cast<float>(M_PI / 180);
    for (const auto& k : {set_rotation_constants[0], set_rotation_constants[1], set_rotation_constants[2],
                          apply_rotation_constants[0], apply_rotation_constants[1], apply_rotation_constants[2]}) {
        data.push_back(float_datum(k.degrees_to_radians, radians, "rotations take degrees"));
        data.push_back(float_datum(k.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    data.push_back(float_datum(identity43_one, 1.0f, "the identity's one"));
    data.push_back(float_datum(FrameData::angle_scale, static_cast<float>(FrameValues::degrees), "radians to degrees"));
    data.push_back(float_datum(FrameData::roll, FrameValues::roll, "half a turn of roll"));
    data.push_back(double_datum(FrameData::flush_limit, FrameValues::flush, "components below it are noise"));
    add_floats(data, LodDistanceTable::default_table,
               {FrameValues::lod[0], FrameValues::lod[1], FrameValues::lod[2], FrameValues::lod[3]},
               "the default view depths of levels 1 to 4");
    data.push_back(float_datum(ModelDrawData::depth_limit, FrameValues::depth_limit, "half the depth divisor"));
    data.push_back(float_datum(sphere_constants.box_low, -30000.0f, "the view box"));
    data.push_back(float_datum(sphere_constants.box_high, 30000.0f, "the view box"));
    data.push_back(float_datum(sphere_constants.fov_multiplier, static_cast<float>(M_PI / 360), "half the angle in radians"));
    data.push_back(double_datum(sphere_constants.unsigned_fix_u, 4294967296.0, "2^32: the unsigned conversion's correction"));
    data.push_back(double_datum(sphere_constants.unsigned_fix_w, 4294967296.0, "2^32: the unsigned conversion's correction"));
    data.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
    data.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
    add_floats(data, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe: a unit x");
    return data;
}

// The render state the visibility test reads (a 320-wide square screen),
// and the view record at `view` with an empty draw list.
inline void set_up_view(std::uint8_t* rdram, std::uint32_t view) {
    using namespace translated::records;
    const auto word = [rdram](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    const auto single = [&](std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); };
    word(RenderState::at(RenderState::width), 320);
    word(RenderState::at(RenderState::full_frame_height), 320);
    single(RenderState::at(RenderState::aspect_scale), 1.0f);
    word(view + view_record::root, 0);
    word(view + view_record::aspect_numerator, 1);
    word(view + view_record::aspect_denominator, 1);
    single(view + view_record::field_of_view, FrameValues::field_of_view);
    single(view + view_record::near_limit, FrameValues::near);
    single(view + view_record::far_limit, FrameValues::far);
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (std::uint32_t k = 0; k < 12; ++k) single(view + view_record::matrix + 4 * k, identity[k]);
}

}  // namespace assets_test
