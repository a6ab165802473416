/*
 * Lists the constants that view, fog, scissor and matrix code reads from game memory, each as an
 * address, a value and a reason. Every entry is fixed except the two scissor edge scales, which
 * take the caller's edge_scale. Entries are appended in order to one vector, which is returned
 * whole.
 */
#include "aesk_testing/translated/view_values.h"

#include <cmath>

#include "records/frame_lists.h"
#include "records/math_constants.h"

namespace translated::testing {

std::vector<GameDatum> view_game_data(float edge_scale) {
    using namespace translated::records;
    std::vector<GameDatum> data;
    // Both helpers append to data by reference; which one is used decides whether the address
    // receives a float or a double, so it has to match the width the reader loads.
    const auto single = [&](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    const auto twice = [&](std::uint32_t a, double v, const char* why) { data.push_back(double_datum(a, v, why)); };
    // A 32-bit value with its top bit set converts as a negative number, and adding 2^32 restores
    // it: 0xFFFFFFFF reads as -1 and becomes 4294967295.
    twice(ViewData::height_correction, 4294967296.0, "2^32: the unsigned conversion's correction");
    twice(ViewData::width_correction, 4294967296.0, "2^32: the unsigned conversion's correction");
    single(ViewData::distance_scale, 1.0f, "distances as they are");
    single(ViewData::perspective_scale, 1.0f, "the perspective as it is");
    single(ViewData::depth_figure_scale, 1.0f / 65536.0f, "depth figures in 16.16");
    for (std::uint32_t a : {ViewData::fog_near_floor, ViewData::fog_far_floor}) single(a, -1.0f, "the fog's floor");
    for (std::uint32_t a : {ViewData::fog_near_bias, ViewData::fog_far_bias}) single(a, 1.0f, "the fog's bias");
    for (std::uint32_t a : {ViewData::fog_near_scale, ViewData::fog_far_scale_2}) single(a, 500.0f, "the fog's scale");
    single(ViewData::fog_far_scale, 1.0f, "the far fog as it is");
    single(ViewData::fog_far_scale_behind, 1.0f, "the far fog behind as it is");
    twice(ViewData::fog_gap, 1.0, "the smallest fog gap");
    single(ViewData::fog_range, 128.0f, "the fog command's range");
    single(ViewData::fog_factor, 256.0f, "the fog command's factor");
    for (std::uint32_t a : {ViewData::full_scissor_scale, ViewData::scissor_x0_scale, ViewData::scissor_y0_scale,
                            ViewData::scissor_x1_scale, ViewData::scissor_y1_scale}) {
        // Column 320 becomes 1280 in quarter pixels.
        single(a, 4.0f, "scissor coordinates in quarter pixels");
    }
    single(ViewData::scissor_x1_edge_scale, edge_scale, "the scissor at the last column");
    single(ViewData::scissor_y1_edge_scale, edge_scale, "the scissor at the last row");
    single(ident_one, 1.0f, "the identity's one");
    single(ident_scale, 65536.0f, "the fixed-point identity's one");
    single(ident_f_one, 1.0f, "the float identity's one");
    single(f2l_scale, 65536.0f, "float to 16.16");
    // The exact inverse of f2l_scale, since both are powers of two: 1.5 becomes 98304 and comes
    // back as 1.5.
    single(l2f_scale, 1.0f / 65536.0f, "16.16 to float");
    single(translate_one, 1.0f, "the translation matrix's one");
    twice(perspective_constants.degrees_to_radians, M_PI / 180, "degrees to radians");
    single(perspective_constants.half_angle, 0.5f, "half the field of view");
    single(perspective_constants.element_23, -1.0f, "the perspective's -1");
    twice(perspective_constants.sum_threshold, 2.0, "the normalisation's threshold");
    twice(perspective_constants.norm_numerator, 131072.0, "the normalisation's numerator");
    // From 2^31 upwards a value no longer fits a signed 32-bit integer, so conversion to unsigned
    // has to treat it separately.
    twice(perspective_constants.unsigned_bias, 2147483648.0, "2^31: the unsigned conversion's threshold");
    return data;
}

}  // namespace translated::testing
