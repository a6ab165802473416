#pragma once
// What the shots' tests share: the game's task system with the scene's
// object lists, a player object, solid objects of the blocker list as
// spheres of the camera world, some with box and cylinder parts (its
// ground a plane of y = base, growing downward), recording stand-ins for the
// neighbours not written yet, the game image's constants of the spawner, the
// projectile and the segment tests, and a 1:1 view at the origin looking
// along z. The spheres are planted as model instances for the landed segment
// test and model centre.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/object_state_record.h"
#include "records/sound.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "shots/tests/shots_game_data.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"

namespace shots_test {

using namespace translated::records;
using translated::testing::float_datum;

struct V {
    double x = 0, y = 0, z = 0;
};

class ShotsTest : public translated::testing::TaskTest {
protected:
    static constexpr std::uint32_t args = 0x80600000u, firing = 0x80600040u, step_word = 0x80600080u;
    static constexpr std::uint32_t change_record = 0x806000A0u, block = 0x80600100u;
    static constexpr std::uint32_t view = 0x80601000u, context = 0x80601200u, sprites = 0x80601300u;
    static constexpr std::uint32_t power_table = 0x80602000u, viewer = 0x80605000u;
    // Model instances stand for the blockers' models; only their address counts.
    static constexpr std::uint32_t instance(std::uint32_t k) { return 0x80610000u + 0x100 * k; }
    // Their models' collision parts.
    static constexpr std::uint32_t parts_of(std::uint32_t k) { return 0x80630000u + 0x100 * k; }

    void SetUp() override {
        world.add_stand_ins(stand_ins);
        add_neighbours();
        isolate();
        binder_ = std::make_unique<translated::testing::CodeBinder>(world.entries(stand_ins));
        binder_->install();
        binder_->bind_overlay(missions_overlay);
        TaskTest::SetUp();
        start_tasks();
        sky_test::plant_sky_world(rdram);
        sky_test::place_view(rdram, view);
        translated::testing::plant_camera_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        plant_constants();
        set_args({});
        call(func_80053E30);
        player = create(50);
        write_u16(ObjectStateRecord::address + ObjectStateRecord::own_task, static_cast<std::uint16_t>(player));
        set_ground(1.0e6f);
        write_u32(context + ViewDrawContext::view, view);
        write_u32(context + ViewDrawContext::point_sprites, sprites);
        // The viewer the impacts measure their effects from, at the origin.
        for (std::uint32_t w = 0; w < AimPointData::viewer_position + 12; w += 4) write_u32(viewer + w, 0);
        write_u32(AimPointData::current_viewer, viewer);
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
            if (message == task_msg_hit) hits.push_back(hit_at(deliveries.back().task, argument));
            return 1;
        };
        stand_ins.clear();
        calls = Calls{0, 0, 0, 0};
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        TaskTest::TearDown();
    }

    // The segment tests and model centres asked for, counted as the
    // routines start.
    struct Calls {
        std::size_t segment_tests, centres, ground_hits, explosions;
    };
    static inline Calls calls{0, 0, 0, 0};
    static void on_routine(const char* name) {
        if (std::strcmp(name, "func_8005F388") == 0) ++calls.segment_tests;
        if (std::strcmp(name, "func_8005F6BC") == 0) ++calls.centres;
        if (std::strcmp(name, "func_8006933C") == 0) ++calls.ground_hits;
        if (std::strcmp(name, "func_8006A0B4") == 0) ++calls.explosions;
    }

    struct Hit {
        std::uint32_t target, sender, owner, kind, amount, detail;
    };
    Hit hit_at(std::uint32_t target, std::uint32_t R) const {
        return {target, read_u16(R + HitRecord::sender), read_u16(R + HitRecord::owner), read_u16(R + HitRecord::kind),
                read_u16(R + HitRecord::amount), read_u32(R + HitRecord::detail)};
    }

    void plant_constants() {
        plant_shots_game_data(rdram);
        translated::testing::plant_collision_game_data(rdram);
    }

    // Stand-ins a test suite puts in place of landed routines, with its reason.
    virtual void isolate() {}

    // The ground: the camera world's plain at world height `base` (y grows
    // down into it), its tiles carrying `flags`, which the ground kind reads.
    void set_ground(float base, std::uint8_t flags = 0) {
        world.terrain = translated::testing::CameraWorld::plain_terrain(base);
        for (translated::testing::GroundTile& t : world.terrain.tiles) t.flags = flags;
        world.plant_terrain(rdram);
    }

    std::vector<V> ground_ring_scales;

    void add_neighbours() {
        using translated::testing::StandInRegisters;
        // The ground effect's ring, with the scale vector its record points at.
        stand_ins.add_in_place_of_landed({"ground_ring", RingEffectData::handler, translated::section_main, 0, {{2, RingEffectArgs::size}}, {}, {},
                                          [this](std::uint8_t* rd, StandInRegisters& r) {
                                              r.set_v0(1);
                                              if ((mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                                              const mips::gpr a = r.record(2, RingEffectArgs::size);
                                              const mips::gpr v = mips::lw(rd, a + RingEffectArgs::scale);
                                              ground_ring_scales.push_back({translated::support::load_float(rd, v), translated::support::load_float(rd, v + 4),
                                                                            translated::support::load_float(rd, v + 8)});
                                          }},
                                         "the shot tests read the ring each ground effect asks for");
        stand_ins.add_in_place_of_landed({"spark", hit_spark_handler, translated::section_main, 0, {{2, 12}}, {}, {},
                                          [](std::uint8_t*, StandInRegisters& r) { r.set_v0(1); }},
                                         "the shot tests read the request each hit's spark is made with");
        stand_ins.add_in_place_of_landed({"effect_banks", effect_banks_routine, translated::section_main, 0, {}, {}, {}, {}},
                                         "the shot tests load no sprite pictures");
        stand_ins.add_in_place_of_landed({"notice", spawn_notice_entry, translated::section_overlay0, 0, {}, {}, {}, {}},
                                         "the shot tests count the notices of the spawner, an empty routine");
    }

    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& c : stand_ins.log()) n += c.name == name;
        return n;
    }
    const translated::testing::StandInCall* last(const std::string& name) const {
        const translated::testing::StandInCall* found = nullptr;
        for (const auto& c : stand_ins.log())
            if (c.name == name) found = &c;
        return found;
    }
    static float float_of(const std::vector<std::uint8_t>& bytes, std::size_t k) {
        std::uint32_t w = 0;
        for (int b = 0; b < 4; ++b) w = (w << 8) | bytes[4 * k + b];
        return std::bit_cast<float>(w);
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

    void put(std::uint32_t at, V v) {
        write_float(at, static_cast<float>(v.x));
        write_float(at + 4, static_cast<float>(v.y));
        write_float(at + 8, static_cast<float>(v.z));
    }
    V vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    // A solid object of the blocker list: a task whose instance word names
    // a sphere of the world (none when radius is 0), with the box and
    // cylinder parts given about its centre.
    std::uint32_t blocker(std::uint32_t k, std::uint32_t priority, V at, float radius,
                          std::vector<translated::testing::CollisionModelPart> parts = {}) {
        const std::uint32_t h = create(priority);
        if (radius > 0) {
            write_u32(record_of(h) + GameTaskRecord::instance, instance(k));
            world.spheres.push_back({instance(k), static_cast<float>(at.x), static_cast<float>(at.y),
                                     static_cast<float>(at.z), radius, std::move(parts), parts_of(k)});
            world.plant_instances(rdram);
        }
        call_v0(func_80035A54, {read_u16(CameraGlobals::camera_blocker_list), record_of(h)});
        return h;
    }

    // The spawner's argument of a projectile fired from `from` at velocity v.
    void fire_args(std::uint32_t type, std::uint32_t owner, V from, V v, float size, std::uint32_t power) {
        put(firing + FiringFrame::position, from);
        put(firing + FiringFrame::forward, {0, 0, 1});
        put(firing + FiringFrame::up, {0, -1, 0});
        put(firing + FiringFrame::velocity, v);
        put(args + SpawnArgs::scale, {size, size, size});
        write_u32(args + SpawnArgs::frame, firing);
        write_float(args + SpawnArgs::speed, 0.0f);
        write_u32(args + SpawnArgs::type_code, type);
        write_u16(args + SpawnArgs::owner, static_cast<std::uint16_t>(owner));
        write_u16(args + SpawnArgs::light, 0);
        write_u16(args + SpawnArgs::power, static_cast<std::uint16_t>(power));
    }
    std::uint32_t projectile(std::uint32_t type, std::uint32_t owner, V from, V v, float size = 2.0f, std::uint32_t power = 100) {
        fire_args(type, owner, from, v, size, power);
        return call_v0(func_800373BC, {ProjectileData::handler, args, task_flag_heap_data, type == 8 ? 35u : 12u});
    }
    // A shot of the kind, fired from `from` along `forward` at `speed`.
    std::uint32_t shot(std::uint32_t code, std::uint32_t owner, V from, V forward, float speed, std::uint32_t light = 0,
                       std::uint32_t power = 40) {
        fire_args(code, owner, from, {0, 0, 0}, 1.0f, power);
        put(firing + FiringFrame::forward, forward);
        write_float(args + SpawnArgs::speed, speed);
        write_u16(args + SpawnArgs::light, static_cast<std::uint16_t>(light));
        const std::uint32_t kind = code & 31;
        return call_v0(func_800373BC, {shot_handler, args, ShotData::homing_kind(kind) ? task_flag_heap_data : 2u, 12});
    }
    std::uint32_t data_of(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    void step(std::uint32_t h, float dt) {
        write_float(step_word, dt);
        send(h, task_msg_step, step_word);
    }
    void change(std::uint32_t h, std::int16_t what, float value) {
        write_u16(change_record + ShotChange::change, static_cast<std::uint16_t>(what));
        write_float(change_record + ShotChange::value, value);
        send(h, task_msg_change, change_record);
    }
    bool alive(std::uint32_t h) const { return read_u32(slot(h) + GameTaskSlot::record) != 0; }

    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
    std::uint32_t player = 0;
    std::vector<Hit> hits;
};

}  // namespace shots_test
