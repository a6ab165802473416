#pragma once
// What the terrain pass's and the terrain task's tests share: a 96 x 96 map
// one grid unit a world unit, a tile pool with its normals, a camera over
// it, the game image's constants of the pass, the view distance and the
// detail steps, and the far corners worked out again in double with GLM.
#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/math_game_data.h"
#include "records/camera.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {

struct PassPlan {
    static constexpr std::uint32_t normals = 0x80700000u;
    static constexpr std::uint32_t sun = 0x80770000u;
    static constexpr std::uint32_t camera = 0x80771000u;
    static constexpr std::uint32_t view = 0x80771200u;  // the view's record: angle +0x20, far limit +0x28
    static constexpr std::uint32_t origin = 0x80771400u;
    static constexpr std::uint32_t near_word = 0x80771410u;
    static constexpr std::uint32_t lit = 0x80771500u;   // both lit-colour buffers, empty
    static constexpr std::uint32_t stack_top = 0x80774000u;
};

// The pass's constants: the corner at (0.75 x range, 0.5, 0.5 / tan a)
// with a the view angle in degrees, the far extent over sin(90 - a).
struct PassConstants {
    float corner_x = 0.75f, corner_y = 0.5f, corner_z = 0.5f;
    float angle_offset = 0.0f, angle_scale = 3.14159265f, angle_divisor = 180.0f, far_angle = 90.0f;
    float origin_scale = 0.5f;
    float morph_scale = 4096.0f;
    float split_fraction = 0.5f, far_factor = 0.25f, far_margin = 2.0f, bare_far_distance = 7.0f;
    float thresholds[5] = {150.0f, 80.0f, 40.0f, 12.0f, -1.0f};
};

template <class Base>
class PassFixture : public VisibilityFixture<Base> {
protected:
    using F = VisibilityFixture<Base>;
    using F::ctx;
    using F::rdram;
    using F::read_float;
    using F::read_u32;
    using F::write_float;
    using F::write_u16;
    using F::write_u32;

    void SetUp() override {
        F::SetUp();
        ctx.r[mips::sp] = mips::addr(PassPlan::stack_top);
        const PassConstants k;
        const translated::testing::GameDatum data[] = {
            translated::testing::float_datum(TerrainVisibilityData::grid_scale, 1.0f, "a grid unit a world unit"),
            translated::testing::float_datum(TerrainPassData::corner_x, k.corner_x, "three quarters across"),
            translated::testing::float_datum(TerrainPassData::corner_y, k.corner_y, "half up"),
            translated::testing::float_datum(TerrainPassData::corner_z, k.corner_z, "over the tangent"),
            translated::testing::float_datum(TerrainPassData::angle_offset, k.angle_offset, "none"),
            translated::testing::float_datum(TerrainPassData::angle_scale, k.angle_scale, "pi"),
            translated::testing::float_datum(TerrainPassData::angle_divisor, k.angle_divisor, "degrees"),
            translated::testing::float_datum(TerrainPassData::far_angle, k.far_angle, "a right angle"),
            translated::testing::float_datum(TerrainPassData::origin_scale, k.origin_scale, "half"),
            translated::testing::float_datum(TerrainPassData::morph_scale, k.morph_scale, "a whole morph"),
            translated::testing::float_datum(TerrainPassData::morph_split, 2147483648.0f, "2^31"),
            translated::testing::float_datum(TerrainPassData::split_fraction, k.split_fraction, "half"),
            translated::testing::float_datum(TerrainPassData::far_factor, k.far_factor, "a quarter"),
            translated::testing::float_datum(TerrainPassData::far_margin, k.far_margin, "two"),
            translated::testing::float_datum(TerrainPassData::bare_far_distance, k.bare_far_distance, "seven"),
            translated::testing::float_datum(translated::records::identity43_one, 1.0f, "one"),
        };
        translated::testing::plant(rdram, data);
        for (int i = 0; i < 5; ++i) write_float(TerrainDistances::lod_thresholds + 4 * (i + 1), k.thresholds[i]);
        translated::testing::plant_trig_game_data(rdram);

        F::plant_map(96, 96);
        F::plant_pool(Plan::most_records, 3000);
        write_u32(TerrainTilePool::normal_pool, PassPlan::normals);
        write_u32(TerrainMap::at(TerrainMap::file_lights), PassPlan::sun);
        write_float(TerrainMap::at(TerrainMap::origin_x), -96.0f);
        write_float(TerrainMap::at(TerrainMap::base_height), -4.0f);
        write_float(TerrainMap::at(TerrainMap::origin_z), -64.0f);
        write_u32(TerrainTilePool::lit_colours, PassPlan::lit);
        write_u32(TerrainTilePool::lit_colours_second, PassPlan::lit + 0x40);
        write_u32(TerrainTilePool::lit_capacity, 0);
        write_float(TerrainView::range_setting, 1.0f);
        write_float(TerrainView::distance, 24.0f);
        write_float(TerrainView::near_fraction, 0.5f);
        write_float(TerrainDistances::near_split, 30.0f);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, PassPlan::camera);
        place_camera(glm::dvec3(48.3, 10.0, 47.6) + glm::dvec3(-96.0, -4.0, -64.0), 37.0, -35.0);
        write_float(PassPlan::view + view_record::field_of_view, 30.0f);
    }

    // The camera at world position p, turned by heading and pitch
    // (degrees): the rotation's columns are right, up and ahead.
    void place_camera(glm::dvec3 p, double heading, double pitch) {
        const double h = glm::radians(heading), a = glm::radians(pitch);
        const glm::dvec3 ahead(std::cos(a) * std::sin(h), std::sin(a), std::cos(a) * std::cos(h));
        const glm::dvec3 right(std::cos(h), 0.0, -std::sin(h));
        const glm::dvec3 up = glm::cross(ahead, right);
        rotation = glm::dmat3(right, up, ahead);  // columns
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                write_float(PassPlan::camera + CameraRecord::matrix + mtx43::rotation(i, j), static_cast<float>(rotation[j][i]));
            }
            write_float(PassPlan::camera + CameraRecord::translation + 4 * i, static_cast<float>(p[i]));
        }
        // The rotation as the pass reads it, in floats.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rotation[j][i] = read_float(PassPlan::camera + CameraRecord::matrix + mtx43::rotation(i, j));
        }
        eye = glm::dvec3(read_float(PassPlan::camera + CameraRecord::translation), read_float(PassPlan::camera + CameraRecord::translation + 4),
                         read_float(PassPlan::camera + CameraRecord::translation + 8)) -
              glm::dvec3(-96.0, -4.0, -64.0);
    }

    // The far corner (x, y, z) in the view's frame for the view angle in
    // degrees, scaled to the far extent.
    glm::dvec3 far_corner(double angle) const {
        const PassConstants k;
        const double range = 1.0, distance = 24.0;
        const double alpha = glm::radians(angle), beta = glm::radians(90.0 - angle);
        const glm::dvec3 v(k.corner_x * range, k.corner_y, k.corner_z / std::tan(alpha));
        return glm::normalize(v) * (range * distance / std::sin(beta));
    }
    glm::dvec3 world(glm::dvec3 corner) const { return rotation * corner + eye; }

    std::uint32_t pass(float angle = 30.0f) {
        F::set_args({PassPlan::origin, PassPlan::near_word, std::bit_cast<std::uint32_t>(angle)});
        F::call(func_8003AB80);
        return F::v0();
    }
    glm::dvec3 point(std::uint32_t k) const {
        const std::uint32_t at = TerrainFootprint::view_points + 12 * k;
        return glm::dvec3(read_float(at), read_float(at + 4), read_float(at + 8));
    }

    glm::dmat3 rotation{1.0};
    glm::dvec3 eye{0.0};
};

}  // namespace terrain_visibility_test
