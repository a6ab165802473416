#pragma once
// The game image's constants that a 3D view reads (view_values.h), planted
// in RDRAM, and the rest of a frame that the tests and benchmarks that draw
// views need.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/view_values.h"
#include "halden/translated.h"
#include "records/display_list.h"
#include "records/frame_lists.h"
#include "records/render_state.h"

namespace translated::testing {

inline void plant_view_game_data(std::uint8_t* rdram, float edge_scale = 4.0f) {
    plant(rdram, view_game_data(edge_scale));
}

// What a drawing of a view needs besides: a frame's 64 display-list blocks
// from `pool`, its matrices from `matrices`, a 320 x 240 screen of 16 bits
// and no view drawn yet.
inline void plant_view_frame(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t pool, std::uint32_t matrices) {
    using namespace records;
    const auto word = [rdram](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    thread_block_pool(rdram, ctx, pool, 64);
    plant_view_game_data(rdram);
    word(RenderState::at(RenderState::width), 320);
    word(RenderState::at(RenderState::height), 240);
    word(RenderState::at(RenderState::full_frame_height), 240);
    word(RenderState::at(RenderState::aspect_scale), 0x3F800000);  // 1.0
    mips::sh(rdram, mips::addr(RenderState::at(RenderState::bits_per_pixel)), 16);
    word(matrix_write_ptr, matrices);
    word(view_count, 0);
    word(MeshDeferredList::count, 0);
}

}  // namespace translated::testing
