/*
 * Supplies the constants of the sky in two groups: one for the clouds, the view and the rotations,
 * the other for creating the dome and the missions' billboards. Both functions only return rows of
 * address, value and reason, which have to be planted before the routines that read them run.
 * Numbers with a named constant can be used again in a test's expectations.
 */
#include "aesk_testing/translated/sky_values.h"

#include <cmath>

#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/sky.h"

namespace translated::testing {

std::vector<GameDatum> sky_world_values() {
    using namespace translated::records;
    using V = SkyCloudValues;
    std::vector<GameDatum> d;
    // Fourteen floats go to consecutive words, so their order is the layout in memory; an added or
    // dropped value would shift those after it.
    add_floats(d, SkyData::cloud_constants,
               {V::heights[0], V::heights[1], V::heights[2], V::heights[3], 1.0f, 0.5f, V::tile, V::pitch_limit,
                V::pitch_scale, V::tilt_base, V::tilt_span, V::tilt_rate, V::first_offset, V::first_offset},
               "the layers' heights, parallax, tile size, tilt and first offsets");
    add_floats(d, SkyData::layer_tilts, {V::layer_tilts[0], V::layer_tilts[1], V::layer_tilts[2], V::layer_tilts[3]},
               "each layer's share of the tilt");
    // Both sets get the same numbers, so the sphere and the point are seen through the same view
    // box and angle.
    for (const auto& k : {sphere_constants, point_constants}) {
        d.push_back(float_datum(k.box_low, -30000.0f, "the view box"));
        d.push_back(float_datum(k.box_high, 30000.0f, "the view box"));
        // Turns degrees into radians and halves them in one factor: 60 degrees become about
        // 0.5236, which is 30 degrees.
        d.push_back(float_datum(k.fov_multiplier, float(M_PI / 360), "half the field of view in radians"));
        // Corrects an unsigned word that was converted as signed and came out negative: 0xFFFFFFFF
        // reads as -1, and -1 + 2^32 gives 4294967295.
        d.push_back(double_datum(k.unsigned_fix_u, 4294967296.0, "2^32"));
        d.push_back(double_datum(k.unsigned_fix_w, 4294967296.0, "2^32"));
    }
    d.push_back(float_datum(unit_axis_half_angle, 0.5f, "a rotation about an axis takes radians, halved"));
    d.push_back(float_datum(sphere_screen_bottom, -1.0f, "the screen's bottom"));
    d.push_back(float_datum(sphere_screen_top, 1.0f, "the screen's top"));
    for (const auto& c : set_rotation_constants) {
        d.push_back(float_datum(c.degrees_to_radians, float(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
    }
    // A unit vector along x: its length after a transform is the transform's scale along that
    // axis.
    add_floats(d, visibility_cache::probe, {1.0f, 0.0f, 0.0f}, "the scale probe");
    return d;
}

std::vector<GameDatum> sky_creation_values(const char* dome_model) {
    using namespace translated::records;
    // The billboard scales 1.5, 2.5 and 3.5 differ so that a mix-up shows; mission 5 has no scale
    // row, as its distance serves for both. The sector width is a quarter of pi, so eight sectors
    // make the full turn.
    std::vector<GameDatum> d = {
        float_datum(SkyData::height_multiplier, sky_height_multiplier, "the height parameters' scale"),
        float_datum(SkyData::variant_base_height, 1234.0f, "the cutscene variant's base height"),
        float_datum(SkyData::variant_parallax, 9.0f, "the cutscene variant's parallax"),
        float_datum(SkyData::rim_scale, 1.0f, "the rim extent's scale"),
        float_datum(SkyData::sort_sector_width, 0.78539816f, "eight sectors"),
        float_datum(SkyData::mesh_depth, 1.0f, "the sky meshes' depth until the first draw"),
        float_datum(SkyData::mission0_distance, sky_distance0, "the billboards' height over their distance"),
        float_datum(SkyData::mission1_distance, sky_distance1, "mission 1's billboard"),
        float_datum(SkyData::mission5_distance, 5.0f, "mission 5's billboard, also its scale"),
        float_datum(SkyData::mission0_a_fallback, sky_fallback, "a light straight along z"),
        float_datum(SkyData::mission0_b_fallback, sky_fallback, "a light straight along z"),
        float_datum(SkyData::mission1_fallback, sky_fallback, "a light straight along z"),
        float_datum(SkyData::mission5_fallback, sky_fallback, "a light straight along z"),
        float_datum(SkyData::mission0_a_scale, 1.5f, "the first billboard's scale"),
        float_datum(SkyData::mission0_b_scale, 2.5f, "the second billboard's scale"),
        float_datum(SkyData::mission1_scale, 3.5f, "mission 1's billboard's scale"),
    };
    // The format takes one character: 'a' gives "sky/da".
    add_text(d, SkyData::dome_name_format, "sky/d%c", "the dome's file from its character");
    add_text(d, SkyData::dome_model_name, dome_model, "the dome's model");
    // The four addresses get the same path, so a test cannot tell the billboards apart by their
    // asset.
    for (std::uint32_t a : {SkyData::asset_mission0, SkyData::asset_mission1, SkyData::asset_mission5_large, SkyData::asset_mission5})
        add_text(d, a, "ships/abc", "a billboard's asset");
    // Mission 0's two billboards get different models, so taking one for the other shows; missions
    // 1 and 5 use the same name as the first.
    add_text(d, SkyData::model_mission0_a, "cab", "a billboard's model");
    add_text(d, SkyData::model_mission0_b, "abc", "a billboard's model");
    add_text(d, SkyData::model_mission1, "cab", "a billboard's model");
    add_text(d, SkyData::model_mission5, "cab", "a billboard's model");
    return d;
}

}  // namespace translated::testing
