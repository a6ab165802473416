#pragma once
// The fixed turret's world for its tests: the overlay's constants of kind
// 42 and the engine's math in degrees, targeting that takes every direction
// at once, the scorch's ground, and the model "turret" with the parts
// "head" and "gun"; its placements by side, hit points, lists and turning.
#include <cstdint>
#include <string>

#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "records/assets.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/mission_core.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "records/sky.h"

namespace fixed_turret_test {

using namespace translated::records;
using translated::testing::named_object;
using translated::testing::PlannedRecord;

// An extent of 4 and a scale numerator of 2 give k = 0.5: a placed scale of
// 1.5 is a scale of 0.75, a radius of 0.75 x 3 and a pivot height of 1.
inline constexpr float model_extent = 4.0f, model_radius_scale = 3.0f, scale_numerator = 2.0f;
inline constexpr float degrees = 57.295779513f;
// The two remainders' moduli differ so a test tells which one wrapped.
inline constexpr float spin_period = 100.0f, idle_period = 50.0f;

// A turret's placement: side, hit points, lists, turning and position.
struct Placed {
    std::uint32_t side = 0, hp = 50, third = 0, continuous = 0;
    float x = 10.0f, y = 20.0f, z = 30.0f, rate = 30.0f;
};

template <class Base>
class TurretData : public Base {
protected:
    using Base::Base;
    using D = translated::records::FixedTurretData;
    using Q = translated::records::FixedTurretPlacement;
    using P = translated::records::LevelObjectRecord;
    static constexpr std::uint32_t model = 0x80680000u, names = 0x80680200u, target_name = 0x80682000u,
                                   terrain_light = 0x80683000u;

    void plant_turret_data() {
        using namespace translated::records;
        using namespace translated::testing;
        auto& t = *this;
        // The engine's math in degrees: the matrices, rotations, the arc
        // functions and the axis rotation's half angle.
        plant_trig_game_data(t.rdram);
        translated::testing::plant(t.rdram, asin_game_data());
        translated::testing::plant(t.rdram, engine_constant_values());
        t.write_float(acos_base, 1.5707963f);
        for (const auto& r : set_rotation_constants) {
            t.write_float(r.degrees_to_radians, 3.14159265f / 180.0f);
            t.write_float(r.diagonal_one, 1.0f);
        }
        t.write_float(unit_axis_half_angle, 3.14159265f / 360.0f);
        t.write_cstring(D::model_name, "turret");
        t.write_cstring(D::part_a_name, "head");
        t.write_cstring(D::part_b_name, "gun");
        t.write_float(D::heading_offset, 0.0f);
        t.write_float(D::scale_numerator, scale_numerator);
        t.write_float(D::pivot_scale, 1.0f);
        t.write_float(D::pivot_divisor, 0.75f);
        t.write_float(D::spin_rate, 1.0f);
        t.write_float(D::spin_period, spin_period);
        t.write_float(D::idle_rate, 1.0f);
        t.write_float(D::idle_period, idle_period);
        t.write_float(D::aim_degrees, degrees);
        t.write_float(D::aim_angles, degrees);
        t.write_float(D::aim_still, 1.0f);
        t.write_float(D::aim_noisy, 5.0f);
        t.write_float(D::aim_rate, 1.0f);
        t.write_float(D::tilt_limits, 30.0f);
        t.write_float(D::tilt_limits + 4, -10.0f);
        t.write_float(D::rest_direction, 0.0f);
        t.write_float(D::rest_direction + 4, 0.0f);
        t.write_float(D::rest_direction + 8, 1.0f);
        // The burst: spreads of seven random bits about their bases.
        t.write_float(D::smoke_divisor, 2.0f);
        t.write_float(D::effect_scale, 1.0f);
        t.write_float(D::debris_centre, 64.0f);
        for (std::uint32_t a : {D::size_a, D::size_b, D::size_c}) t.write_float(a, 64.0f);
        for (std::uint32_t a : {D::base_a, D::base_b, D::base_c}) t.write_double(a, 1.0);
        t.write_float(D::scorch_scale, 1.0f);
        t.write_u16(GroundSpriteData::texture_table + 2 * 12, 0x30C);  // the scorch's texture, loaded
        // Targeting: cones that take every direction, selection at once.
        t.write_float(TargetingData::angle_scale, 1.0f);
        t.write_float(TargetingData::range_scale, 1.0f);
        t.write_float(TargetingData::first_delay_step, 0.0f);
        t.write_float(TargetingData::retarget_interval, 100.0f);
        t.write_float(TargetingData::acquire_near_limit, 0.0f);
        t.write_cstring(target_name, "mark");
        t.register_model();
    }

    // The scorch lies on the ground, shifted along the terrain's first
    // light: a level's terrain map names one, here lying flat. This frame's
    // occlusion tests are used up, so no viewer is needed.
    void lay_terrain_light() {
        for (std::uint32_t a = 0; a < 0x20; a += 4) this->write_u32(terrain_light + a, 0);
        this->write_u32(translated::records::terrain_first_light, terrain_light);
        this->write_u16(translated::records::GroundSpriteData::tests_made, translated::records::GroundSpriteData::tests_per_frame);
    }

    void flag(std::uint8_t v) { this->write_u8(translated::records::MissionScript::enabling_bytes + D::enabling_byte, v); }

    // "turret": a root and parts "head" and "gun"; the root is the model's
    // description too, with no glow features.
    void register_model() {
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) this->write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        std::uint32_t sum = 0;
        for (unsigned char c : std::string("turret")) sum += c;
        const std::uint32_t bucket = ModelRegistry::bucket(sum % ModelRegistry::bucket_count);
        this->write_u16(ModelRegistry::entry(0) + ModelRegistry::next, this->read_u16(bucket));
        this->write_u16(bucket, 0);
        this->write_u32(ModelRegistry::entry(0) + ModelRegistry::record, model);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) this->write_u32(model + a, 0);
        this->write_cstring(model + ModelRecord::name, "turret");
        const std::uint32_t index = model + 0x80, tree = model + 0x400;
        this->write_u32(model + ModelRecord::node_index, index);
        this->write_u32(model + ModelRecord::root, tree);
        this->write_float(model + ModelRecord::extent, model_extent);
        this->write_float(model + ModelRecord::radius_scale, model_radius_scale);
        this->write_u16(index + NodeIndexBlock::part_count, 3);
        this->write_u16(index + NodeIndexBlock::mesh_count, 0);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t node = tree + ModelTreeNode::size * i;
            this->write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::links, 0);
            this->write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::node, node);
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) this->write_u32(node + a, 0);
            for (std::uint32_t k : {0u, 4u, 8u}) this->write_float(node + ModelNode::matrix + 4 * k, 1.0f);
        }
        const char* part_names[] = {"head", "gun"};
        for (std::uint32_t i = 0; i < 2; ++i) {
            this->write_cstring(names + PartNameEntry::size * i, part_names[i]);
            this->write_u8(names + PartNameEntry::size * i + PartNameEntry::part, static_cast<std::uint8_t>(i + 1));
        }
        this->write_u8(names + PartNameEntry::size * 2, 0);
        this->write_u32(model + ModelRecord::part_names, names);
    }

    PlannedRecord unit(const std::string& name, const Placed& p) const {
        PlannedRecord u = named_object(name, 42);
        u.size = Q::size;
        u.floats[P::x] = p.x;
        u.floats[P::y] = p.y;
        u.floats[P::z] = p.z;
        for (std::uint32_t c = 0; c < 3; ++c) u.floats[P::scale + 4 * c] = 1.5f;
        return u;
    }
    void fill(std::uint32_t at, const Placed& p) {
        this->write_u16(at + P::live_handle, translated::records::no_task);
        this->write_u32(at + P::spawn_hp_max, P::named_word_value);
        this->write_u32(at + P::hit_points_per_setting, p.hp);
        for (std::uint32_t k = 0; k < 6; ++k) this->write_u32(at + P::destroy_effects + 4 * k, 0);
        this->write_u32(at + Q::side, p.side);
        this->write_u32(at + Q::third_list, p.third);
        this->write_float(at + Q::turn_rate, p.rate);
        this->write_u32(at + Q::continuous, p.continuous);
        this->write_u32(at + Q::acquisition, 6);
        this->write_float(at + Q::targeting_first, 3.1415926f);
        this->write_float(at + Q::targeting_second, 1000.0f);
    }
};

}  // namespace fixed_turret_test
