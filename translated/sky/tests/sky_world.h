#pragma once
// The world the sky's tests and benchmarks draw in: the game image's
// constants of the cloud layers, the rotations and the view's visibility
// test (plausible values, each with its reason), a view that sees what lies
// ahead along z, and a cloud block with its four layers as the creation
// leaves them.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "halden/translated.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "records/sky.h"

namespace sky_test {

using namespace translated::records;

struct CloudValues {
    static constexpr float tile = 100.0f, first_offset = -150.0f, pitch_limit = 0.9f;
    static constexpr float heights[4] = {10.0f, 20.0f, 30.0f, 40.0f};  // C+0x00..C+0x0C
    static constexpr float layer_tilts[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    static constexpr float tilt_base = 1.0f, tilt_span = 0.5f, tilt_rate = 2.0f, pitch_scale = 1.0f;
    // Layer l's height: the constants in the order C+0x0C, C+0x08, C+0x00, C+0x04.
    static constexpr float layer_height(std::uint32_t l) { return heights[l == 0 ? 3 : l == 1 ? 2 : l == 2 ? 0 : 1]; }
};

inline void store_float(std::uint8_t* rdram, std::uint32_t at, float v) {
    mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v));
}
inline void store_word(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::store_u32(rdram, mips::addr(at), v); }

inline void plant_sky_world(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    using V = CloudValues;
    translated::testing::plant_camera_game_data(rdram);
    std::vector<translated::testing::GameDatum> d;
    translated::testing::add_floats(d, SkyData::cloud_constants,
                                    {V::heights[0], V::heights[1], V::heights[2], V::heights[3], 1.0f, 0.5f, V::tile,
                                     V::pitch_limit, V::pitch_scale, V::tilt_base, V::tilt_span, V::tilt_rate,
                                     V::first_offset, V::first_offset},
                                    "the layers' heights, parallax, tile size, tilt and first offsets");
    translated::testing::add_floats(d, SkyData::layer_tilts,
                                    {V::layer_tilts[0], V::layer_tilts[1], V::layer_tilts[2], V::layer_tilts[3]},
                                    "each layer's share of the tilt");
    for (const auto& k : {sphere_constants, point_constants}) {
        d.push_back(float_datum(k.box_low, -30000.0f, "the view box"));
        d.push_back(float_datum(k.box_high, 30000.0f, "the view box"));
        d.push_back(float_datum(k.fov_multiplier, float(M_PI / 360), "half the field of view in radians"));
        d.push_back(translated::testing::double_datum(k.unsigned_fix_u, 4294967296.0, "2^32"));
        d.push_back(translated::testing::double_datum(k.unsigned_fix_w, 4294967296.0, "2^32"));
    }
    d.push_back(float_datum(unit_axis_half_angle, 0.5f, "a rotation about an axis takes radians, halved"));
    d.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
    d.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
    for (const auto& c : set_rotation_constants) {
        d.push_back(float_datum(c.degrees_to_radians, float(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
    }
    translated::testing::add_floats(d, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe");
    translated::testing::plant(rdram, d);
    store_word(rdram, RenderState::at(RenderState::width), 320);
    store_word(rdram, RenderState::at(RenderState::full_frame_height), 320);
    store_float(rdram, RenderState::at(RenderState::aspect_scale), 1.0f);
}

// A 1:1 view at the origin looking along z, 60 degrees wide.
inline void place_view(std::uint8_t* rdram, std::uint32_t view) {
    store_word(rdram, view + view_record::aspect_numerator, 1);
    store_word(rdram, view + view_record::aspect_denominator, 1);
    store_float(rdram, view + view_record::field_of_view, 60.0f);
    store_float(rdram, view + view_record::near_limit, 1.0f);
    store_float(rdram, view + view_record::far_limit, 100000.0f);
    for (int k = 0; k < 12; ++k) store_float(rdram, view + view_record::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
}

// The layers as the creation leaves them; the block's address at data.
inline void place_cloud_layers(std::uint8_t* rdram, std::uint32_t data, std::uint32_t block) {
    store_word(rdram, data + SkyTaskData::clouds, block);
    for (std::uint32_t l = 0; l < SkyCloudBlock::layer_count; ++l) {
        const std::uint32_t y = block + SkyCloudBlock::layer(l);
        store_float(rdram, y + SkyCloudLayer::height, CloudValues::layer_height(l));
        store_float(rdram, y + SkyCloudLayer::parallax, l < 2 ? 1.0f : 0.5f);
        for (std::uint32_t w = SkyCloudLayer::offset_x; w <= SkyCloudLayer::previous_z; w += 4) store_float(rdram, y + w, 0.0f);
        for (std::uint32_t r = 0; r < 4; ++r) store_word(rdram, y + SkyCloudLayer::cell(r, 0), 0xFFFFFFFFu);
    }
}

}  // namespace sky_test
