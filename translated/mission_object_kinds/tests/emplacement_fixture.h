#pragma once
// The emplacement tests' world: a planted mission level whose placements
// the real spawner makes into emplacements, a registered model with the
// three named parts (and a wreck without), the handler's constants planted
// apart, and the steps a test sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/fighting_game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/math_constants.h"
#include "records/mission_core.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "records/shots.h"
#include "tasks/tasks.h"

namespace emplacement_test {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;
using B = EmplacementBlock;
using D = EmplacementData;

// The model's values: an extent of 4 and a radius scale of 3 make the
// radius and draw scale easy to tell apart.
constexpr float model_extent = 4.0f, model_radius_scale = 3.0f, radius_scale = 2.0f;

// The aim's constants as the tests plant them: angles in degrees from 0.
struct AimValues {
    static constexpr float degrees = 57.29578f;
    static constexpr float still = 2.0f, noisy = 10.0f, rate_scale = 30.0f, full = 360.0f, shape = 1.25f;
};

// The emplacements' world over a test bench `Base` (a planted mission
// level's, or the mission frame's): the gun model and its wreck in the
// registry, the handler's constants planted apart, the aim's world, and the
// views of a made emplacement the tests look through.
template <class Base>
class EmplacementWorld : public Base {
protected:
    using Base::call_v0;
    using Base::rdram;
    using Base::read_u16;
    using Base::read_u32;
    using Base::read_u8;
    using Base::record_of;
    using Base::tasks_along;
    using Base::write_cstring;
    using Base::write_double;
    using Base::write_float;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;

    static constexpr std::uint32_t model = 0x80680000u, node_index = 0x80680100u, names = 0x80680200u,
                                   nodes = 0x80680300u, wreck = 0x80681000u;

    // The handler's names and constants, and the models.
    void plant_handler_data() {
        write_cstring(D::turning_part_name, "turn");
        write_cstring(D::elevating_part_name, "lift");
        write_cstring(0x80097B14, "recoil");
        write_cstring(0x80097B20, "rack");
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_cstring(D::intact_model[v], "gun");
        for (std::uint32_t a : {0x80097AB0u, 0x80097A8Cu, 0x80097A98u, 0x80097AA4u}) write_cstring(a, "wreck");
        write_float(D::radius_scale, radius_scale);
        write_float(D::recoil_start, 5.0f);
        write_float(D::recoil_end, 1.0f);
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_float(D::fire_speed[v], 100.0f + static_cast<float>(v));
        for (std::uint32_t k = 0; k < 6; ++k) write_u8(MissionScript::enabling_bytes + k, 1);
        // The explosions: seven random bits centred, a timer of 0.1 to 0.6,
        // smoke within a unit, debris sizes from their bases.
        write_float(D::spread_centre, 64.0f);
        write_float(D::timer_divisor, 128.0f);
        write_double(D::timer_base, 0.1);
        write_float(D::smoke_scale, 1.0f);
        for (std::uint32_t a : {D::smoke_x_divisor, D::smoke_y_divisor}) write_float(a, 64.0f);
        write_float(D::debris_centre, 64.0f);
        write_float(D::debris_radius, 1.0f);
        write_float(D::fire_scale, 1.0f);
        for (std::uint32_t a : {D::size_a, D::size_b, D::size_c, D::big_size_b}) write_float(a, 64.0f);
        for (std::uint32_t a : {D::big_size_a, D::big_size_c}) write_float(a, 1.0f / 64.0f);
        for (std::uint32_t a : {D::base_a, D::base_b, D::base_c, D::big_base_a, D::big_base_b, D::big_base_c}) write_double(a, 1.0);
        register_models({"turn", "lift", "recoil", "rack"});
    }

    // The registry with "gun" (a root and the named parts) and "wreck" (a
    // root only).
    void register_models(const std::vector<std::string>& parts) {
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        add_model(0, "gun", model, static_cast<std::uint32_t>(parts.size()) + 1);
        add_model(1, "wreck", wreck, 1);
        for (std::uint32_t i = 0; i < parts.size(); ++i) {
            write_cstring(names + PartNameEntry::size * i, parts[i]);
            write_u8(names + PartNameEntry::size * i + PartNameEntry::part, static_cast<std::uint8_t>(i + 1));
        }
        write_u8(names + PartNameEntry::size * parts.size(), 0);
        write_u32(model + ModelRecord::part_names, names);
    }

    void add_model(std::uint32_t entry, const std::string& name, std::uint32_t at, std::uint32_t parts) {
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        const std::uint32_t bucket = ModelRegistry::bucket(sum % ModelRegistry::bucket_count);
        write_u16(ModelRegistry::entry(entry) + ModelRegistry::next, read_u16(bucket));
        write_u16(bucket, static_cast<std::uint16_t>(entry));
        write_u32(ModelRegistry::entry(entry) + ModelRegistry::record, at);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(at + a, 0);
        write_cstring(at + ModelRecord::name, name);
        const std::uint32_t index = at + 0x80, tree = at + 0x100;
        write_u32(at + ModelRecord::node_index, index);
        write_float(at + ModelRecord::extent, model_extent);
        write_float(at + ModelRecord::radius_scale, model_radius_scale);
        write_u16(index + NodeIndexBlock::part_count, static_cast<std::uint16_t>(parts));
        write_u16(index + NodeIndexBlock::mesh_count, 0);
        for (std::uint32_t i = 0; i < parts; ++i) {
            const std::uint32_t node = tree + ModelTreeNode::size * i;
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::links, 0);
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::node, node);
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(node + a, 0);
            for (std::uint32_t k : {0u, 4u, 8u}) write_float(node + ModelNode::matrix + 4 * k, 1.0f);
        }
    }

    // The aiming step's world: the fighting layer's constants, the set
    // rotations and the inverse in degrees, and the aim's own constants:
    // angles in degrees from 0, the rest direction +z, no aim height and no
    // elevation limit for any variant.
    void plant_aim_world() {
        using A = AimValues;
        plant_fighting_game_data(rdram);
        for (const AxisRotationConstants& k : set_rotation_constants) {
            write_float(k.degrees_to_radians, static_cast<float>(M_PI / 180));
            write_float(k.diagonal_one, 1.0f);
        }
        write_float(inverse_numerator, 1.0f);
        write_float(D::aim_barrel_yaw, 0.0f);
        write_float(D::aim_zero, 0.0f);
        write_float(D::aim_degrees, A::degrees);
        write_float(D::aim_still, A::still);
        write_float(D::aim_noisy, A::noisy);
        write_float(D::aim_rate, A::rate_scale);
        write_float(D::aim_full, A::full);
        write_float(D::aim_sound_shape, A::shape);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(D::aim_reference + 4 * c, c == 2 ? 1.0f : 0.0f);
        for (std::uint32_t v = 0; v < B::variant_count; ++v) {
            write_float(D::aim_height + 4 * v, 0.0f);
            aim_limits(v, A::full, 0.0f);
        }
    }
    void aim_limits(std::uint32_t v, float up, float down) {
        write_float(D::aim_limits + 8 * v, up);
        write_float(D::aim_limits + 8 * v + 4, down);
    }
    // Task `target` given a still body at `body`, at `at`, and made the live
    // target of emplacement h in its acquisition cone.
    void link_target(std::uint32_t h, std::uint32_t target, std::uint32_t body, const float (&at)[3]) {
        using L = TargetLink;
        write_u32(record_of(target) + T::object, body);
        for (std::uint32_t c = 0; c < 3; ++c) {
            write_float(body + ObjectBody::position + 4 * c, at[c]);
            write_float(body + ObjectBody::velocity + 4 * c, 0.0f);
            write_float(body + ObjectBody::forward + 4 * c, c == 2 ? 1.0f : 0.0f);
            write_float(body + ObjectBody::up + 4 * c, c == 1 ? 1.0f : 0.0f);
        }
        const std::uint32_t link = combat_of(h) + M::target_link;
        if (read_u8(link + L::linked) == 0) {
            write_u16(link + L::link_slot,
                      static_cast<std::uint16_t>(call_v0(func_80035A54, {read_u16(link + L::target_list), record_of(target)})));
        }
        write_u16(link + L::target_handle, static_cast<std::uint16_t>(target));
        write_u8(link + L::linked, 1);
        write_u8(link + L::targeting_on, 1);
        write_float(link + L::acquire_cos, -1.0f);
        write_float(link + L::acquire_range, 1000.0f);
    }

    // The muzzles: named points of the root part, one unit either side and
    // one ahead, facing ahead, and the single gun's point in the middle; a
    // sphere of radius 1 about each gun's model for the line of fire; the
    // shots' power table.
    static constexpr std::uint32_t points = 0x80680400u, powers = 0x80680600u;
    struct Point3 {
        float x, y, z;
    };
    void plant_muzzles() {
        write_cstring(D::muzzle_part, "mz");
        write_cstring(D::single_muzzle_part, "sg");
        std::uint32_t e = points;
        e = add_point(e, "mz", {{-1, 0, 1}, {1, 0, 1}});
        e = add_point(e, "sg", {{0, 0, 1}});
        write_u8(e, 0);
        write_u32(model + ModelRecord::named_points, points);
        write_float(model + ModelRecord::bounds, 1.0f);
        for (std::uint32_t c = 1; c <= 3; ++c) write_float(model + ModelRecord::bounds + 4 * c, 0.0f);
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_float(D::fire_range[v], 50.0f);
        write_u32(ShotGlobals::power_table, powers);
        for (std::uint32_t k = 0; k < 8 * 4; ++k) write_u16(powers + 2 * k, 10);
    }
    std::uint32_t add_point(std::uint32_t e, const char* name, const std::vector<Point3>& at) {
        for (std::uint32_t k = 0; k < NamedPointEntry::name_size; ++k) write_u8(e + k, 0);
        write_cstring(e, name);
        write_u8(e + NamedPointEntry::part, 0);
        write_u8(e + NamedPointEntry::count, static_cast<std::uint8_t>(at.size()));
        for (std::uint32_t i = 0; i < at.size(); ++i) {
            const std::uint32_t p = e + NamedPointEntry::variant(i);
            const float f[9] = {at[i].x, at[i].y, at[i].z, 0, 0, 1, 0, 1, 0};
            for (std::uint32_t k = 0; k < 9; ++k) write_float(p + 4 * k, f[k]);
        }
        return e + NamedPointEntry::size(static_cast<std::uint32_t>(at.size()));
    }

    // The shots the fire routines make are tasks of the landed shot
    // handlers; what those do is theirs to test: here they only say who
    // they are, and the test ends them.
    struct Shot {
        std::uint32_t handle, type, frame;
    };
    std::vector<Shot> shots_;
    void stand_in_shots(translated::testing::StandIns& s) {
        for (std::uint32_t vram : {shot_handler, third_spawn_handler}) {
            s.add_in_place_of_landed(
                {vram == shot_handler ? "shot" : "third spawn", vram, translated::section_main, 0, {}, {1}, {},
                 [this](std::uint8_t* rdram, translated::testing::StandInRegisters& regs) {
                     const std::uint32_t task = mips::lo32(regs.a(0));
                     if (mips::lo32(regs.a(1)) != task_msg_create) return;
                     const std::uint32_t a = mips::lo32(regs.a(2));
                     shots_.push_back({mips::lhu(rdram, mips::addr(task + T::own)) & 0xFFFF,
                                       mips::lw(rdram, mips::addr(a + SpawnArgs::type_code)) & 0xFFFFFFFFu,
                                       mips::lw(rdram, mips::addr(a + SpawnArgs::frame)) & 0xFFFFFFFFu});
                 }},
                "the fire routines are under test, not the shots they make");
        }
    }

    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + T::data); }
    std::uint32_t combat_of(std::uint32_t h) const { return read_u32(record_of(h) + T::mission_block); }
    bool in_list(std::uint32_t group, std::uint32_t h) const {
        const std::vector<std::uint32_t> m = tasks_along(read_u16(ObjectListHeads::at(group)));
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    std::vector<std::uint32_t> lists_of(std::uint32_t h) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g)
            if (in_list(g, h)) out.push_back(g);
        return out;
    }
    std::int16_t state(std::uint32_t h) const { return static_cast<std::int16_t>(read_u16(block_of(h) + B::state)); }
};

class Emplacement : public EmplacementWorld<MissionLevelTest> {
protected:
    static constexpr std::uint32_t dt = scratch_start + 0x2000, hit_record = scratch_start + 0x2010,
                                   event_record = scratch_start + 0x2040, query = scratch_start + 0x2080;

    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            write_u16(ObjectListHeads::at(g), none);
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        }
        plant_handler_data();
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_u32(mission_number, 1);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        in_range(true);
        write_float(dt, 1.0f / 30.0f);
        end(TaskTest::create(10, 2));
        const std::uint32_t pool_page = call_v0(ovl0_func_800DDBD0, {M::size});
        call_v0(ovl0_func_800DDE48, {pool_page});
        keep_heap_use();
    }

    void in_range(bool near) {
        write_float(ActivationPoint::address + ActivationPoint::x, near ? 10.0f : 160.0f);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 30.0f);
    }

    // A placement of the kind at (10, 20, 30), 50 hit points, side 0.
    std::uint32_t plant(std::uint16_t kind, std::uint32_t hp = 50, std::uint32_t side = 0, std::uint32_t third = 0) {
        PlannedRecord unit = named_object("gun", kind);
        unit.size = P::emplacement_record_size;
        unit.floats[P::x] = 10.0f;
        unit.floats[P::y] = 20.0f;
        unit.floats[P::z] = 30.0f;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 1.5f;
        const std::uint32_t p = plant_level({{unit}, {}}).named.at("gun");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, hp);
        write_u32(p + P::emplacement_side, side);
        write_u32(p + P::emplacement_third_list, third);
        write_float(p + P::emplacement_turn_rate, 7.0f);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        return p;
    }

    std::uint32_t spawn(std::uint32_t placement) {
        set_args({placement});
        call_game(func_80059DD4);
        return mips::lo32(ctx.r[mips::v0]) & 0xFFFF;
    }

    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) {
        set_args({record_of(h), m, argument});
        call_game(ovl0_func_800BA850);
        EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 1u) << "message " << m;
    }
    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    // A draw during a cutscene: the model is queued only when seen before,
    // which it never was, so no view is needed beyond its record.
    void draw(std::uint32_t h) {
        constexpr std::uint32_t draw_record = scratch_start + 0x2100, view = scratch_start + 0x2200;
        for (std::uint32_t a = 0; a < 0x100; a += 4) write_u32(view + a, 0);
        write_u32(draw_record, view);
        write_u8(game_cutscene_active, 1);
        message(h, 4, draw_record);
        write_u8(game_cutscene_active, 0);
    }
    bool alive(std::uint32_t h) { return call_v0(func_8003750C, {h}) != 0; }
    std::uint32_t hit_by_shot(std::uint32_t h, std::uint32_t amount) {
        const std::uint32_t shot = write_shot_hit(hit_record, amount);
        message(h, task_msg_hit, hit_record);
        return shot;
    }
};

}  // namespace emplacement_test
