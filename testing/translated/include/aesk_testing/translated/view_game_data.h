#pragma once
// The game image's constants that a 3D view reads (its own and those of the
// SDK's perspective and matrix routines it calls), plausible values, for
// the tests and benchmarks that draw views to plant in RDRAM.
#include <bit>
#include <cmath>
#include <cstdint>

#include "records/frame_lists.h"
#include "records/math_constants.h"
#include "halden/translated.h"

namespace translated::testing {

// `edge_scale` is the scissor's scale at the screen's last column and row;
// a test may make it differ from the others to see which one applied.
inline void plant_view_game_data(std::uint8_t* rdram, float edge_scale = 4.0f) {
    using namespace translated::records;
    const auto single = [rdram](std::uint32_t a, float v) { mips::store_u32(rdram, mips::addr(a), std::bit_cast<std::uint32_t>(v)); };
    const auto twice = [rdram](std::uint32_t a, double v) { mips::store_u64(rdram, mips::addr(a), std::bit_cast<std::uint64_t>(v)); };
    twice(ViewData::height_correction, 4294967296.0);
    twice(ViewData::width_correction, 4294967296.0);
    single(ViewData::distance_scale, 1.0f);
    single(ViewData::perspective_scale, 1.0f);
    single(ViewData::depth_figure_scale, 1.0f / 65536.0f);
    for (std::uint32_t a : {ViewData::fog_near_floor, ViewData::fog_far_floor}) single(a, -1.0f);
    for (std::uint32_t a : {ViewData::fog_near_bias, ViewData::fog_far_bias}) single(a, 1.0f);
    for (std::uint32_t a : {ViewData::fog_near_scale, ViewData::fog_far_scale_2}) single(a, 500.0f);
    single(ViewData::fog_far_scale, 1.0f);
    single(ViewData::fog_far_scale_behind, 1.0f);
    twice(ViewData::fog_gap, 1.0);
    single(ViewData::fog_range, 128.0f);
    single(ViewData::fog_factor, 256.0f);
    for (std::uint32_t a : {ViewData::full_scissor_scale, ViewData::scissor_x0_scale, ViewData::scissor_y0_scale,
                            ViewData::scissor_x1_scale, ViewData::scissor_y1_scale}) {
        single(a, 4.0f);
    }
    single(ViewData::scissor_x1_edge_scale, edge_scale);
    single(ViewData::scissor_y1_edge_scale, edge_scale);
    single(ident_one, 1.0f);
    single(ident_scale, 65536.0f);
    single(ident_f_one, 1.0f);
    single(f2l_scale, 65536.0f);
    single(l2f_scale, 1.0f / 65536.0f);
    single(translate_one, 1.0f);
    twice(perspective_constants.degrees_to_radians, M_PI / 180);
    single(perspective_constants.half_angle, 0.5f);
    single(perspective_constants.element_23, -1.0f);
    twice(perspective_constants.sum_threshold, 2.0);
    twice(perspective_constants.norm_numerator, 131072.0);
    twice(perspective_constants.unsigned_bias, 2147483648.0);
}

}  // namespace translated::testing
