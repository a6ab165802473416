/*
 * Supplies the float constants that the model and sprite drawing routines read, as rows of
 * address, value and reason. Many scales are 1, which leaves a coordinate or depth unchanged and
 * keeps expected results easy to work out by hand; others are fixed-point factors, bin widths or
 * conversion limits. Both functions fill their depth sets through one helper, so these sets hold
 * the same numbers for models and sprites.
 */
#include "aesk_testing/translated/model_values.h"

#include <cstdint>

#include "records/math_constants.h"
#include "records/model_mesh.h"

namespace translated::testing {

using namespace translated::records;

namespace {

// A depth set of five floats: unit scales, the rounding, half the 16-bit
// range and the unsigned conversion's threshold.
void add_depth_set(std::vector<GameDatum>& data, std::uint32_t set) {
    // Two floats from one call fill consecutive words, which is why the next goes to set + 8; the
    // whole set takes 20 bytes.
    add_floats(data, set, {1.0f, 1.0f}, "depth set: unit scale");
    add_floats(data, set + 8, {0.5f}, "depth set: rounding");
    add_floats(data, set + 12, {32768.0f}, "depth set: half the 16-bit range");
    // 2^31 is exact in a float and is the first value that a signed 32-bit conversion cannot hold,
    // so an unsigned conversion has to treat numbers from here on apart.
    add_floats(data, set + 16, {2147483648.0f}, "2^31: the unsigned conversion's threshold");
}

}  // namespace

std::vector<GameDatum> model_drawing_values() {
    std::vector<GameDatum> data;
    const auto put = [&data](std::uint32_t a, float v, const char* why) {
        data.push_back(float_datum(a, v, why));
    };
    // In 16.16 a value of 1.5 becomes 98304, or 0x18000.
    put(fixed_rotation_scale, 65536.0f, "rotations in 16.16");
    put(fixed_translation_scale, 65536.0f, "translations in 16.16");
    put(ModelData::vertex_scale, 1.0f, "vertices as they are");
    // Leaves five bits for the fraction: 10.5 becomes 336.
    put(ModelData::coordinate_scale, 32.0f, "texture coordinates times 32");
    put(ModelData::refresh_vertex_scale, 1.0f, "refreshed vertices as they are");
    put(ModelData::cone_scale_a, 3.14159265f / 180.0f, "degrees to radians");
    put(ModelData::cone_scale_b, 0.5f, "half the cone");
    put(ModelData::depth_threshold, 2147483648.0f, "2^31: the unsigned conversion's threshold");
    put(ModelData::depth_position_scale, 1.0f, "depths as they are");
    put(ModelData::depth_bucket_scale_a, 1.0f, "depth buckets of one unit");
    put(ModelData::depth_bucket_scale_b, 1.0f, "depth buckets of one unit");
    // A depth of 1024 times this gives 2. As a power of two the scale is exact in a float.
    put(ModelData::build_bin_scale_a, 1.0f / 512, "bins of 512");
    put(ModelData::build_bin_scale_b, 1.0f, "bins as they are");
    for (std::uint32_t set : {ModelData::walk_depth, ModelData::loader_depth}) add_depth_set(data, set);
    put(ModelData::queue_bin_scale, 1.0f, "queue bins as they are");
    return data;
}

std::vector<GameDatum> sprite_drawing_values() {
    std::vector<GameDatum> data;
    const auto put = [&data](std::uint32_t a, float v, const char* why) {
        data.push_back(float_datum(a, v, why));
    };
    const char* threshold = "2^31: the unsigned conversion's threshold";
    put(SpriteData::depth_position_scale, 1.0f, "depths as they are");
    put(SpriteData::depth_bucket_scale_a, 1.0f, "depth buckets of one unit");
    put(SpriteData::depth_bucket_scale_b, 1.0f, "depth buckets of one unit");
    put(SpriteData::position_scale, 1.0f, "positions as they are");
    put(SpriteData::up, 1.0f, "up is +1");
    put(SpriteData::one, 1.0f, "one");
    put(SpriteData::angle_scale, 3.14159265358979f / 180.0f, "degrees to radians");
    put(SpriteData::turn_angle, 3.14159265358979f / 2.0f, "a quarter turn");
    put(SpriteData::corner_scale, 1.0f, "corners as they are");
    // The divisor is 65535, not 65536, so that the largest 16-bit value stands for the whole.
    put(SpriteData::anchor_scale, 1.0f / 65535.0f, "anchors in 16-bit fractions");
    put(SpriteData::anchor_offset, 0.0f, "no anchor offset");
    for (std::uint32_t set : {SpriteData::depth, ScreenSpriteData::depth}) add_depth_set(data, set);
    // Each size scale is followed by its conversion's limit in the next word. A material size of
    // 10 becomes 40.
    put(SpriteData::material_size_scale, 4.0f, "material sizes times 4");
    put(SpriteData::material_size_scale + 4, 2147483648.0f, threshold);
    put(SpriteData::depth_size_scale, 8.0f, "depth sizes times 8");
    put(SpriteData::depth_size_scale + 4, 2147483648.0f, threshold);
    put(SpriteData::bin_scale_a, 1.0f / 512, "bins of 512");
    put(SpriteData::bin_scale_b, 1.0f, "bins as they are");
    put(ScreenSpriteData::position_scale, 4.0f, "screen positions in quarter pixels");
    // A step of 0.5 becomes 512, so ten bits hold the fraction.
    put(ScreenSpriteData::step_x, 1024.0f, "steps in 1/1024");
    put(ScreenSpriteData::step_y, 1024.0f, "steps in 1/1024");
    // The six limits share a value but each has its own address, so a new conversion needs its own
    // entry in this list.
    for (std::uint32_t limit : {ScreenSpriteData::step_x_limit, ScreenSpriteData::step_y_limit,
                                ScreenSpriteData::cell_width_limit, ScreenSpriteData::cell_height_limit,
                                ScreenSpriteData::own_cell_limit, ScreenSpriteData::layered_cell_limit}) {
        put(limit, 2147483648.0f, threshold);
    }
    for (std::uint32_t scale : {ScreenSpriteData::cell_width_scale, ScreenSpriteData::cell_height_scale,
                                ScreenSpriteData::own_cell_scale, ScreenSpriteData::layered_cell_scale}) {
        put(scale, 4.0f, "cell sizes times 4");
    }
    // Much finer than the bins of 512 above: a value of 48 times this gives 3.
    put(ScreenSpriteData::bin_scale_a, 1.0f / 16, "bins of 16");
    put(ScreenSpriteData::bin_scale_b, 1.0f, "bins as they are");
    return data;
}

}  // namespace translated::testing
