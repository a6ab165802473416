#pragma once
// The world the sky's tests and benchmarks draw in: the game image's
// constants of the cloud layers, the rotations and the view's visibility
// test (the game values' sky_world_values), a view that sees what lies
// ahead along z, and a cloud block with its four layers as the creation
// leaves them.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/sky_values.h"
#include "halden/translated.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/render_state.h"
#include "records/sky.h"

namespace sky_test {

using namespace translated::records;

using CloudValues = translated::testing::SkyCloudValues;

inline void store_float(std::uint8_t* rdram, std::uint32_t at, float v) {
    mips::store_u32(rdram, mips::addr(at), std::bit_cast<std::uint32_t>(v));
}
inline void store_word(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::store_u32(rdram, mips::addr(at), v); }

inline void plant_sky_world(std::uint8_t* rdram) {
    translated::testing::plant_camera_game_data(rdram);
    translated::testing::plant(rdram, translated::testing::sky_world_values());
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
