// The player's frame update on the flight's bench: the guns and their
// reload, the attach button with its latch, the searches' results, the
// attachment and its notices, the passes up to the goal and the detaches
// that run the chain twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <functional>
#include <map>
#include <ostream>
#include <string_view>
#include <tuple>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "assets/tests/assets_frame_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "heap/heap.h"
#include "marker_chain_world.h"
#include "mission_flight_fixture.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/level.h"
#include "records/marker_chain.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/mission_objects.h"
#include "records/mission_player_weapons.h"
#include "records/player_task.h"
#include "records/shots.h"
#include "records/sky.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using mission_flight_test::FlightTest;
using mission_flight_test::Vec;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using translated::testing::StandInRegisters;
using D = PlayerTaskData;
using K = PlayerUpdateConstants;
using N = PlayerNotice;
using C = MarkerChain;

constexpr std::uint32_t data_at = 0x80620000u, model_at = 0x80621000u, points_at = 0x80621400u, power_table_at = 0x80621800u, marker_model_at = 0x80622000u;
constexpr std::uint16_t fire_button = 0x0100, attach_button = 0x0200;
constexpr float radius = 10.0f;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Update : public FlightTest {
protected:
    void add_stand_ins(translated::testing::StandIns& s) override {
        FlightTest::add_stand_ins(s);
        using translated::section_overlay0;
        s.add({"search", nearest_target_entry, section_overlay0, 0, {}, {}, {}, [this](std::uint8_t* rdram, StandInRegisters& r) {
                   searches.push_back(r.f12());
                   translated::support::store_float(rdram, r.record(1, 4), 7.0f);
                   if (found == none) {
                       r.set_v0(none);
                       return;
                   }
                   const mips::gpr out = r.record(2, 4 * D::target_point_size);
                   for (std::uint32_t k = 0; k < 4; ++k)
                       for (std::uint32_t c = 0; c < 3; ++c)
                           translated::support::store_float(rdram, out + D::target_point_size * k + 4 * c, points[k][c]);
                   mips::sw(rdram, r.record(3, 4), 0);
                   r.set_v0(found);
               }});
        s.add_in_place_of_landed({"shot", shot_handler, translated::section_main, 0, {}, {1}, {},
                                  [this](std::uint8_t* rdram, StandInRegisters& r) {
                                      if ((mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                                      const mips::gpr a = r.record(2, SpawnArgs::size);
                                      const mips::gpr f = mips::lw(rdram, a + SpawnArgs::frame);
                                      const auto fl = [&](mips::gpr at) { return translated::support::load_float(rdram, at); };
                                      shots.push_back({fl(f), fl(f + 4), fl(f + 8)});
                                      shot_frames.push_back({Vec{fl(f), fl(f + 4), fl(f + 8)}, Vec{fl(f + 12), fl(f + 16), fl(f + 20)},
                                                             Vec{fl(f + 24), fl(f + 28), fl(f + 32)}});
                                  }},
                                  "the update's tests see where its shots leave from, not what the shots do");
    }
    void SetUp() override {
        FlightTest::SetUp();
        if (HasFatalFailure()) return;
        target = create(5);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        marker_chain_test::plant_marker_chain_world(rdram, marker_model_at);
        set_args({});
        call_game(ovl0_func_8009F418);
        keep_heap_use();
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == N::message && argument != 0) notices.push_back(read_u8(argument + N::sub_code));
            return 1u;
        };
        for (std::uint32_t a = 0; a < D::size; a += 4) write_u32(data_at + a, 0);
        write_u32(data_at + D::object_index, 0);
        write_u8(data_at + D::attaches_left, D::unlimited_attaches);
        write_u16(data_at + D::target_task, none);
        write_u16(data_at + D::lock_on_task, none);
        write_u32(player_task_data_pointer, data_at);
        // The target's points on a ring about the origin at the object's height.
        const float y = read_float(record + R::position + 4);
        const float at[4][2] = {{radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
        for (std::uint32_t k = 0; k < 4; ++k) points[k] = {at[k][0], y, at[k][1]};
        for (std::uint32_t m : {CameraGlobals::fire_mask, CameraGlobals::channel_zero_mask}) write_u16(CameraGlobals::camera_button_bindings + m, 0);
        write_u16(CameraGlobals::camera_button_bindings + CameraGlobals::fire_mask, fire_button);
        write_u16(CameraGlobals::camera_button_bindings + CameraGlobals::channel_zero_mask, attach_button);
        write_float(K::idle_search, 40.0f);
        write_float(K::attach_search, 30.0f);
        write_double(K::attach_height_limit, 5.0);
        write_double(K::drift_limit, 8.0);
        write_float(K::goal_time, 1.5f);
        write_float(K::point_search_start, 1000.0f);
        write_float(FlightGlobals::voice_pause_timer, 1.0f);  // no idle search unless a test asks
        write_u8(C::at(C::state), C::idle);
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        plant_model();
        write_u32(ShotGlobals::power_table, power_table_at);
        for (std::uint32_t k = 0; k < 64; k += 2) write_u16(power_table_at + k, 100);
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        for (std::uint32_t k : {SpawnerData::shot_scale, SpawnerData::shot_default_scale}) write_float(k, 1.0f);
        write_float(SpawnerData::power_threshold, 2147483648.0f);
        write_u32(mission_flags, mission_flag_player_lost);
        write_u32(record + R::camera_choice, 1);
        // The cameras the attachment switches to are not placed: the target
        // task here has no object to keep in sight.
        write_u8(CameraGlobals::camera_hold_flag, 1);
    }
    void TearDown() override {
        set_args({});
        call_game(ovl0_func_8009F4F8);
        end(target);
        FlightTest::TearDown();
    }
    void write_double(std::uint32_t a, double v) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        write_u32(a, static_cast<std::uint32_t>(b >> 32));
        write_u32(a + 4, static_cast<std::uint32_t>(b));
    }
    void update(float dt = 0.125f) {
        set_args({data_at, bits(dt)});
        call_game(ovl0_func_8009DA94);
    }
    void control(bool on) {
        const std::uint32_t f = read_u16(record + R::camera_flags);
        write_u16(record + R::camera_flags, on ? (f | R::camera_buttons_allowed) : (f & ~R::camera_buttons_allowed));
    }
    void press(std::uint16_t held) { buttons(held); }
    // The object's model: one part at the origin with the two guns' points
    // (one variant each side) and the attachment point behind.
    void plant_model() {
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(model_at + a, 0);
        write_u32(instance_at + ModelInstance::model, model_at);
        write_u16(instance_at + ModelInstance::flags, 0);
        const std::uint32_t node = instance_at + ModelInstance::part(0);
        for (int e = 0; e < 12; ++e) write_float(node + ModelNode::matrix + 4 * e, e == 0 || e == 4 || e == 8 ? 1.0f : 0.0f);
        write_u32(node + ModelNode::parent, 0);
        write_u32(model_at + ModelRecord::named_points, points_at);
        std::uint32_t entry = points_at;
        const auto point = [&](const std::string& name, const std::vector<Vec>& at) {
            for (std::uint32_t c = 0; c < NamedPointEntry::name_size; ++c) write_u8(entry + c, 0);
            write_cstring(entry + NamedPointEntry::name, name);
            write_u8(entry + NamedPointEntry::part, 0);
            write_u8(entry + NamedPointEntry::count, static_cast<std::uint8_t>(at.size()));
            for (std::uint32_t v = 0; v < at.size(); ++v) {
                const std::uint32_t f = entry + NamedPointEntry::variant(v);
                put(f + OrientationFrame::position, at[v]);
                put(f + OrientationFrame::forward, {0, 0, 1});
                put(f + OrientationFrame::up, {0, 1, 0});
            }
            entry += NamedPointEntry::size(static_cast<std::uint32_t>(at.size()));
        };
        point("gun", {{-1, 0, 0}, {1, 0, 0}});
        point("hook", {{0, 0, -2}});
        write_u8(entry, 0);
        write_cstring(K::gun_point_name, "gun");
        write_cstring(K::attachment_point_name, "hook");
    }
    // The object at point k of the ring, a distance in from it.
    void at_point(std::uint32_t k, float in = 1.0f) {
        const float scale = (radius - in) / radius;
        write_float(record + R::position, points[k].x * scale);
        write_float(record + R::position + 8, points[k].z * scale);
    }
    std::vector<RecordedCall> traced(const std::function<void()>& run,
                                     std::initializer_list<std::string_view> names) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        run();
        recorder.trace(false);
        return recorder.named(names);
    }
    // Attached and engaged to the target, the object on point 0.
    void attach() {
        found = target;
        at_point(0);
        press(attach_button);
        update();
        press(0);
        update();
        ASSERT_EQ(read_u8(data_at + D::attached), 1u);
    }
    std::uint32_t target = 0, found = none;
    struct P3 {
        float x, y, z;
        float operator[](std::uint32_t c) const { return c == 0 ? x : c == 1 ? y : z; }
    };
    P3 points[4];
    std::vector<float> searches;
    std::vector<Vec> shots;
    std::vector<std::array<Vec, 3>> shot_frames;  // position, forward, up
    std::vector<std::uint32_t> notices;
};

TEST_F(Update, WithoutControlOnlyTheEveryFramePartRuns) {
    control(false);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    update();
    recorder.trace(false);
    std::vector<std::string> names;
    for (const RecordedCall& c : recorder.calls)
        if (c.name != "ovl0_func_8009DA94") names.push_back(c.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "ovl0_func_800EE2E0");
    EXPECT_EQ(recorder.named({"ovl0_func_800F2510"}).size(), 1u) << "the mode requests' advance";
    EXPECT_TRUE(recorder.named({"ovl0_func_8009E6F8", "func_8004FBC4"}).empty());
}

// Every frame, with control or without: the weapon slots' frame on the
// object, the lock-on search from the last frame's handle (its result kept
// for the next), then the mode requests' advance with the step.
TEST_F(Update, EveryFrameTheWeaponsTheLockOnAndTheRequestsRun) {
    write_u16(record + R::owner_task, own_task);
    write_float(K::lock_on_first, 0.5f);
    write_float(K::lock_on_second, 0.75f);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        control(on);
        // A handle no task has: the search, with no aim targets, keeps none.
        write_u16(data_at + D::lock_on_task, 0x0123);
        const auto calls = traced([&] { update(0.125f); }, {"ovl0_func_800EE2E0", "ovl0_func_800A8C18", "ovl0_func_800F2510"});
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].name, "ovl0_func_800EE2E0");
        EXPECT_EQ(calls[0].a[0], 0u);
        EXPECT_EQ(calls[0].a[1], bits(0.125f));
        EXPECT_EQ(calls[0].a[2], S + R::in_state(R::position));
        EXPECT_EQ(calls[0].a[3], read_u32(record + R::model_instance));
        EXPECT_EQ(calls[0].words[0], 0u);
        EXPECT_EQ(calls[0].words[2], own_task);
        EXPECT_EQ(calls[1].name, "ovl0_func_800A8C18");
        EXPECT_EQ(calls[1].a[0], S + R::in_state(R::position));
        EXPECT_EQ(calls[1].a[1], data_at + D::lock_on_position);
        EXPECT_EQ(calls[1].a[2], 0x0123u);
        EXPECT_EQ(calls[1].a[3], bits(10.0f));
        EXPECT_EQ(calls[1].words[0], bits(0.5f));
        EXPECT_EQ(calls[1].words[1], bits(0.75f));
        EXPECT_EQ(read_u16(data_at + D::lock_on_task), none);
        EXPECT_EQ(calls[2].name, "ovl0_func_800F2510") << "the mode requests' advance, last";
        EXPECT_EQ(calls[2].a[0], 0u);
        EXPECT_EQ(calls[2].a[1], bits(0.125f));
    }
}

// The fire button is read only at a timer at or under 0; a shot reloads it
// by adding the reload time, so a timer under 0 keeps what it was under.
TEST_F(Update, TheWeaponFiresAtItsTimerAndKeepsTheRemainder) {
    struct Case {
        float timer;
        bool held;
        std::size_t fires;
        float after;
    };
    const float reload = 0.5f, dt = 0.125f;
    for (const Case& c : std::vector<Case>{{0.25f, true, 0, 0.125f},
                                           {0.0f, true, 1, 0.5f},
                                           {-0.0625f, true, 1, 0.4375f},
                                           {-0.0625f, false, 0, -0.0625f},
                                           {0.0625f, true, 0, -0.0625f}}) {
        SCOPED_TRACE(testing::Message() << c.timer << " " << c.held);
        write_float(record + R::refire_timer, c.timer);
        write_float(record + R::refire_interval, reload);
        press(c.held ? fire_button : 0);
        const auto fires = traced([&] { update(dt); }, {"ovl0_func_8009D610"});
        ASSERT_EQ(fires.size(), c.fires);
        if (c.fires == 1) {
            EXPECT_EQ(fires[0].a[0], data_at);
            EXPECT_EQ(fires[0].a[1], S);
            EXPECT_EQ(fires[0].a[2], S + R::in_state(R::refire_interval));
        }
        EXPECT_EQ(read_float(record + R::refire_timer), c.after);
        end_spawned();
    }
}

// Two shots from gun occurrences 0 and 1, each with the shot kind, the
// light flag, the plain shot parameter and the object's own multiplier; the
// sound at the guns' weighted mid-point.
TEST_F(Update, TheTwoGunsFireAndTheSoundIsBetweenThem) {
    write_float(K::shot_parameter, 2.5f);
    write_float(K::shot_parameter_cockpit, 3.5f);
    write_float(K::gun_mix, 0.25f);
    write_float(record + R::shot_parameter, 0.75f);
    write_u16(record + R::owner_task, own_task);
    write_u32(record + R::refire_timer, 0);
    press(fire_button);
    const auto calls = traced([&] { update(); }, {"func_80055C10", "func_800864BC"});
    ASSERT_EQ(calls.size(), 3u);
    for (std::uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(calls[k].name, "func_80055C10");
        EXPECT_EQ(calls[k].a[0], 0u);
        EXPECT_EQ(calls[k].a[1], own_task);
        EXPECT_EQ(calls[k].a[3], K::shot_kind);
        EXPECT_EQ(calls[k].words[0], 1u);
        EXPECT_EQ(calls[k].words[1], bits(2.5f));
        EXPECT_EQ(calls[k].words[2], bits(0.75f));
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].x, -1.0f);
    EXPECT_EQ(shots[1].x, 1.0f);
    EXPECT_EQ(calls[2].name, "func_800864BC");
    EXPECT_EQ(calls[2].a[2], S + R::in_state(R::velocity));
    EXPECT_EQ(calls[2].at_a1[0], (-1.0f + 1.0f) * 0.25f);
    EXPECT_EQ(calls[2].at_a1[2], (-2.0f * 0.0f));
    EXPECT_EQ(calls[2].words[2], K::shot_sound);
    EXPECT_EQ(calls[2].words[3], K::shot_loud);
    EXPECT_EQ(calls[2].words[4], K::shot_quiet);
}

// In the cockpit view the shots leave from the fixed offsets in the
// object's frame and, with a target locked, each turns toward it about
// forward x aim by its gun's two multipliers times the angle between.
TEST_F(Update, InTheCockpitTheShotsLeaveFromTheOffsetsAndTurnToTheLock) {
    const std::uint32_t camera = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
    write_u16(camera + CameraRecord::mode, CameraRecord::mode_cockpit);
    const glm::vec3 offsets[2] = {{-0.5f, 0.25f, 1.0f}, {0.5f, 0.25f, 1.0f}};
    for (std::uint32_t k = 0; k < 2; ++k) put(K::cockpit_gun_offsets[k], {offsets[k].x, offsets[k].y, offsets[k].z});
    const float scales[2][2] = {{1.0f, 1.0f}, {0.5f, 0.75f}};
    for (std::uint32_t k = 0; k < 2; ++k)
        for (std::uint32_t m = 0; m < 2; ++m) write_float(K::aim_scales[k][m], scales[k][m]);
    write_float(K::shot_parameter_cockpit, 3.5f);
    const glm::vec3 lock{4.0f, 3.0f, 12.0f};
    put(data_at + D::lock_on_position, {lock.x, lock.y, lock.z});
    // The object at rest at the origin: its frame is the world's.
    put(record + R::position, {0, 0, 0});
    const glm::vec3 guns[2] = {{-1, 0, 0}, {1, 0, 0}};
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "no lock");
        write_u16(data_at + D::lock_on_task, locked ? target : none);
        write_u32(record + R::refire_timer, 0);
        shot_frames.clear();
        press(fire_button);
        const auto spawns = traced([&] { update(); }, {"func_80055C10"});
        press(0);
        ASSERT_EQ(shot_frames.size(), 2u);
        ASSERT_EQ(spawns.size(), 2u);
        for (std::uint32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(spawns[k].words[1], bits(3.5f)) << "the cockpit's shot parameter";
            const glm::vec3 at = guns[k] + offsets[k];
            glm::vec3 forward{0, 0, 1}, up{0, 1, 0};
            if (locked) {
                const glm::vec3 t = glm::normalize(lock - at);
                const float angle = scales[k][0] * scales[k][1] * std::acos(glm::dot(forward, t));
                const glm::quat q = glm::angleAxis(angle, glm::normalize(glm::cross(forward, t)));
                forward = q * forward;
                up = q * up;
            }
            const auto& [p, f, u] = shot_frames[k];
            EXPECT_NEAR(p.x, at.x, 1e-5f);
            EXPECT_NEAR(p.y, at.y, 1e-5f);
            EXPECT_NEAR(p.z, at.z, 1e-5f);
            for (std::uint32_t c = 0; c < 3; ++c) {
                EXPECT_NEAR((c == 0 ? f.x : c == 1 ? f.y : f.z), forward[c], 2e-4f) << "forward " << c;
                EXPECT_NEAR((c == 0 ? u.x : c == 1 ? u.y : u.z), up[c], 2e-4f) << "up " << c;
            }
        }
        end_spawned();
    }
    write_u16(camera + CameraRecord::mode, 0);
}

// A press with a target in range attaches: the chain begun at the
// attachment point, the sound 105, vibration 9, the camera on the target,
// the notice 12 and one attach fewer; the button sound follows.
TEST_F(Update, APressWithATargetInRangeAttaches) {
    write_u8(data_at + D::attaches_left, 2);
    found = target;
    at_point(0);
    press(attach_button);
    const auto calls = traced([&] { update(); }, {"ovl0_func_8009F570", "func_800864BC", "ovl0_func_800A54D8", "func_8004975C",
                                                   "func_8008DB88", "func_80049590"});
    EXPECT_EQ(read_u8(data_at + D::attached), 1u);
    EXPECT_EQ(read_u8(data_at + D::engaged), 1u);
    EXPECT_EQ(read_u8(data_at + D::attaches_left), 1u);
    EXPECT_EQ(read_u16(data_at + D::target_task), target);
    EXPECT_EQ(notices, std::vector<std::uint32_t>{N::attached});
    EXPECT_EQ(read_float(data_at + D::attach_position), read_float(record + R::position));
    std::vector<std::string> names;
    for (const RecordedCall& c : calls) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ovl0_func_8009F570", "func_800864BC", "ovl0_func_800A54D8", "func_8004975C",
                                               "func_8008DB88", "func_80049590"}));
    EXPECT_EQ(calls[0].a[1], 0u);
    EXPECT_EQ(calls[0].a[2], data_at + D::pass_direction);
    EXPECT_EQ(calls[1].a[1], data_at + D::target_points);
    EXPECT_EQ(calls[1].a[2], data_at + D::target_point(0) + 0x24);
    EXPECT_EQ(calls[1].a[3], bits(20.0f));
    EXPECT_EQ(calls[1].words[2], K::attach_sound);
    EXPECT_EQ(calls[1].words[3], K::attach_loud);
    EXPECT_EQ(calls[1].words[4], K::attach_quiet);
    EXPECT_EQ(calls[2].a[1], K::attach_vibration);
    EXPECT_EQ(calls[3].a[1], target);
    EXPECT_EQ(calls[4].a[0], K::button_sound);
    EXPECT_EQ(calls[4].a[1], K::button_pan);
    EXPECT_EQ(calls[4].a[2], K::button_volume);
    EXPECT_EQ(searches, std::vector<float>{30.0f});
    EXPECT_NE(read_u8(C::at(C::state)), C::idle);
}

// Holding the button acts once; the latch clears only when it is let go.
TEST_F(Update, HoldingTheAttachButtonActsOnce) {
    attach();
    press(attach_button);
    update();
    EXPECT_EQ(read_u8(data_at + D::attached), 0u) << "the second press detaches";
    update();
    update();
    EXPECT_EQ(read_u8(data_at + D::attached), 0u) << "held: no new attach";
    EXPECT_EQ(read_u8(data_at + D::button_latch), 1u);
    press(0);
    update();
    EXPECT_EQ(read_u8(data_at + D::button_latch), 0u);
    EXPECT_EQ(notices, (std::vector<std::uint32_t>{N::attached, N::detached}));
}

// No attaches left, no target, or a target out of the height range: only
// the button sound. A search that finds nothing to attach to also clears
// the engaged flag (left by a goal, say), so no passes are counted.
TEST_F(Update, AFailedPressStillPlaysTheButtonSound) {
    struct Case {
        const char* name;
        std::uint32_t left;
        bool target;
        float height;
    };
    for (const Case& c : std::vector<Case>{{"no attaches left", 0, true, 0.0f},
                                           {"no target", 3, false, 0.0f},
                                           {"target too high", 3, true, 5.5f},
                                           {"target too low", 3, true, -5.5f}}) {
        SCOPED_TRACE(c.name);
        write_u8(data_at + D::attaches_left, static_cast<std::uint8_t>(c.left));
        write_u8(data_at + D::button_latch, 0);
        write_u8(data_at + D::engaged, c.left != 0 ? 1 : 0);
        found = c.target ? target : none;
        const float y = read_float(record + R::position + 4);
        for (P3& p : points) p.y = y + c.height;
        at_point(0);
        press(attach_button);
        const auto sounds = traced([&] { update(); }, {"func_8008DB88", "ovl0_func_8009F570"});
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].name, "func_8008DB88");
        EXPECT_EQ(sounds[0].a[0], K::button_sound);
        EXPECT_EQ(sounds[0].a[1], K::button_pan);
        EXPECT_EQ(sounds[0].a[2], K::button_volume);
        EXPECT_EQ(read_u8(data_at + D::attached), 0u);
        EXPECT_EQ(read_u8(data_at + D::engaged), 0u);
        EXPECT_EQ(read_u8(data_at + D::attaches_left), c.left);
        EXPECT_TRUE(notices.empty());
        press(0);
        update();
    }
}

// While the chain is begun, laying or at the goal a press begins nothing;
// a dropping chain allows a new attachment, which begins it again.
TEST_F(Update, TheChainsStateDecidesWhetherAPressCanAttach) {
    for (std::uint32_t state : {C::begun, C::laying, C::goal, C::dropping}) {
        SCOPED_TRACE(state);
        write_u8(C::at(C::state), static_cast<std::uint8_t>(state));
        write_u8(data_at + D::button_latch, 0);
        write_u8(data_at + D::attached, 0);
        found = target;
        at_point(0);
        press(attach_button);
        const auto begun = traced([&] { update(); }, {"ovl0_func_8009F570"});
        EXPECT_EQ(begun.size(), state == C::dropping ? 1u : 0u);
        EXPECT_EQ(read_u8(data_at + D::attached), state == C::dropping ? 1u : 0u);
        press(0);
    }
}

// Circling the four points: passes count at point 0 going up, the voice
// line once at the second, the timer from the third; at the goal the
// notice 14 with the chain id, the chain held and the end sequence asked.
TEST_F(Update, CirclingTheTargetReachesTheGoal) {
    attach();
    const std::uint32_t chain = read_u32(C::at(C::chain_id));
    std::vector<RecordedCall> lines;
    std::uint32_t step = 0;
    for (; step < 40 && read_u8(data_at + D::attached) != 0; ++step) {
        at_point((step + 1) % 4);
        const auto l = traced([&] { update(0.5f); }, {"ovl0_func_800A55DC", "func_8004AA7C"});
        lines.insert(lines.end(), l.begin(), l.end());
        if (read_u8(data_at + D::pass_count) < 3) {
            EXPECT_EQ(read_float(data_at + D::goal_timer), 0.0f) << step;
        }
    }
    // The third pass is the twelfth step; its frame starts the timer, which
    // passes 1.5 three frames later.
    EXPECT_EQ(step, 12u + 3u);
    EXPECT_EQ(read_u8(data_at + D::pass_count), 3u);
    EXPECT_EQ(read_u8(data_at + D::engaged), 0u);
    EXPECT_EQ(notices, (std::vector<std::uint32_t>{N::attached, N::goal}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].a[0], K::second_pass_clip);
    EXPECT_EQ(lines[1].a[0], K::goal_clip);
    EXPECT_EQ(lines[2].name, "func_8004AA7C");
    EXPECT_EQ(read_u8(C::at(C::state)), C::goal);
    EXPECT_EQ(read_u32(C::at(C::chain_id)), chain);
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_player_lost, 0u);
}

// A step against the direction, across two points, or a height drift
// detaches with the notice 13, and the chain runs twice in that frame, the
// second time dropped.
TEST_F(Update, ALostPassDetachesAndRunsTheChainTwice) {
    struct Case {
        const char* name;
        std::uint32_t point;
        float rise;
    };
    for (const Case& c : std::vector<Case>{{"against", 0, 0.0f}, {"across", 3, 0.0f}, {"drift", 1, 8.5f}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        write_u8(C::at(C::state), C::idle);
        attach();
        at_point(1);
        update();
        ASSERT_EQ(read_u8(data_at + D::attached), 1u);
        at_point(c.point);
        write_float(record + R::position + 4, read_float(data_at + D::attach_position + 4) + c.rise);
        const auto chain = traced([&] { update(); }, {"ovl0_func_8009E6F8", "ovl0_func_8009F600", "func_80046230"});
        std::vector<std::string> names;
        for (const RecordedCall& r : chain) names.push_back(r.name);
        EXPECT_EQ(names, (std::vector<std::string>{"ovl0_func_8009E6F8", "ovl0_func_8009F600", "func_80046230",
                                                   "ovl0_func_8009E6F8"}));
        EXPECT_EQ(notices, (std::vector<std::uint32_t>{N::attached, N::detached}));
        EXPECT_EQ(read_u8(data_at + D::attached), 0u);
        EXPECT_EQ(read_u8(data_at + D::engaged), 0u);
        write_float(record + R::position + 4, read_float(data_at + D::attach_position + 4));
        write_u8(data_at + D::button_latch, 0);
    }
}

// The idle search runs while free and the voice pause is over; its result
// says whether the found line may be spoken.
TEST_F(Update, TheIdleSearchRunsWhileFreeAndSilent) {
    write_float(FlightGlobals::voice_pause_timer, 0.0f);
    found = none;
    const auto lines = traced([&] { update(); }, {"ovl0_func_800A572C", "ovl0_func_800A5640"});
    EXPECT_EQ(searches, std::vector<float>{40.0f});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "ovl0_func_800A572C");
    EXPECT_EQ(lines[0].a[0], K::target_found_clip);
    found = target;
    write_u8(GameProgress::address + GameProgress::mission_index, K::second_clip_mission);
    const auto found_lines = traced([&] { update(); }, {"ovl0_func_800A572C", "ovl0_func_800A5640"});
    ASSERT_EQ(found_lines.size(), 1u);
    EXPECT_EQ(found_lines[0].name, "ovl0_func_800A5640");
    EXPECT_EQ(found_lines[0].a[0], K::target_found_clip_15);
    EXPECT_EQ(found_lines[0].a[1], K::voice_flags);
    write_u8(GameProgress::address + GameProgress::mission_index, 0);
}

// The handler on the same bench: its task's data block is the update's.
class Handler : public Update {
protected:
    void SetUp() override {
        Update::SetUp();
        if (HasFatalFailure()) return;
        player = create(5);
        keep_heap_use();
        write_u32(record_of(player) + GameTaskRecord::data, data_at);
        write_float(argument_at, 0.125f);
    }
    void TearDown() override {
        // The block is the test's, not the heap's.
        write_u32(record_of(player) + GameTaskRecord::data, 0);
        end(player);
        Update::TearDown();
    }
    std::vector<std::string> serve(std::uint32_t message, std::uint32_t argument = argument_at) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({record_of(player), message, argument});
        call_game(ovl0_func_8009E084);
        recorder.trace(false);
        EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::v0]), 1u) << message;
        std::vector<std::string> names;
        for (const RecordedCall& c : recorder.calls)
            if (c.name != "ovl0_func_8009E084") names.push_back(c.name);
        return names;
    }
    bool called(const std::vector<std::string>& names, const std::string& name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static constexpr std::uint32_t argument_at = 0x80623000u;
    std::uint32_t player = 0;
};

// While the mission holds its objects (bit 0x4) every message but the end
// is ignored; numbers outside 1..12 always are; each returns 1.
TEST_F(Handler, HeldOrUnknownMessagesDoNothing) {
    write_u32(mission_flags, 0x4);
    for (std::uint32_t m : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) EXPECT_TRUE(serve(m).empty()) << m;
    write_u32(mission_flags, 0);
    for (std::uint32_t m : {0u, 13u, 0x1000u, 6u, 7u, 8u, 10u, 11u}) EXPECT_TRUE(serve(m).empty()) << m;
}

TEST_F(Handler, TheFrameRunsTheStepThenTheUpdate) {
    control(false);
    const std::vector<std::string> names = serve(task_msg_step);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "ovl0_func_8009C0B4");
    EXPECT_TRUE(called(names, "ovl0_func_8009DA94"));
}

// A notice of the goal drops the chain of its id; other notices are ignored.
TEST_F(Handler, OnlyTheGoalsNoticeIsActedOn) {
    for (std::uint32_t code : {12u, 13u, 0u, 15u}) {
        write_u8(argument_at + N::sub_code, static_cast<std::uint8_t>(code));
        EXPECT_TRUE(serve(N::message).empty()) << code;
    }
    write_u8(argument_at + N::sub_code, N::goal);
    write_u32(argument_at + N::chain_id, 5);
    EXPECT_EQ(serve(N::message), std::vector<std::string>{"ovl0_func_8009F670"});
}

TEST_F(Handler, AHitWithoutASenderEndsNoTask) {
    write_u16(argument_at + HitRecord::sender, none);
    write_u16(argument_at + HitRecord::owner, none);
    write_u16(argument_at + HitRecord::kind, 0);
    write_u16(argument_at + HitRecord::amount, 0);
    write_u32(argument_at + HitRecord::detail, 0);
    const std::vector<std::string> names = serve(task_msg_hit);
    EXPECT_TRUE(called(names, "ovl0_func_800A5098"));
    EXPECT_FALSE(called(names, "func_80036144"));
}

// A hit whose record names its sender ends that task once the reaction
// has run.
TEST_F(Handler, AHitFromASenderEndsThatTask) {
    const std::uint32_t sender = create(5);
    keep_heap_use();
    write_u16(argument_at + HitRecord::sender, sender);
    write_u16(argument_at + HitRecord::owner, none);
    write_u16(argument_at + HitRecord::kind, 0);
    write_u16(argument_at + HitRecord::amount, 0);
    write_u32(argument_at + HitRecord::detail, 0);
    deliveries.clear();
    const std::vector<std::string> names = serve(task_msg_hit);
    const auto reaction = std::find(names.begin(), names.end(), "ovl0_func_800A5098");
    const auto ending = std::find(names.begin(), names.end(), "func_80036144");
    ASSERT_NE(reaction, names.end());
    ASSERT_NE(ending, names.end());
    EXPECT_LT(reaction - names.begin(), ending - names.begin());
    EXPECT_NE(std::find(deliveries.begin(), deliveries.end(), Delivery{sender, task_msg_end, 0}), deliveries.end());
}

// In the end sequence create, hit and respawn are ignored; the draw draws
// the model and the markers only; the frame runs the chain and the effects.
TEST_F(Handler, TheEndSequenceServesItsReducedSet) {
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    for (std::uint32_t m : {1u, 5u, 12u, 6u}) EXPECT_TRUE(serve(m).empty()) << m;
    write_u32(argument_at + ViewDrawContext::view, 0);
    const std::vector<std::string> drawn = serve(task_msg_draw);
    EXPECT_TRUE(called(drawn, "func_800511D4"));
    EXPECT_TRUE(called(drawn, "ovl0_func_8009F03C"));
    EXPECT_FALSE(called(drawn, "func_8004F4F0"));
    EXPECT_FALSE(called(drawn, "ovl0_func_800EEEDC"));
    const std::vector<std::string> stepped = serve(task_msg_step);
    EXPECT_TRUE(called(stepped, "func_8004FBC4"));
    EXPECT_TRUE(called(stepped, "ovl0_func_8009E6F8"));
    EXPECT_FALSE(called(stepped, "ovl0_func_8009C0B4"));
    EXPECT_EQ(std::count(stepped.begin(), stepped.end(), "ovl0_func_800F2510"), 1) << "the mode requests' advance";
    write_u8(argument_at + N::sub_code, N::goal);
    EXPECT_EQ(serve(N::message), std::vector<std::string>{"ovl0_func_8009F670"});
    write_u8(CameraGlobals::camera_tracking_flag, 0);
}

// An index float outside the object state table stops, naming the handler.
TEST_F(Handler, ACreateFloatOutsideTheTableStops) {
    for (float at : {1.0f, -1.0f, std::bit_cast<float>(0x7FC00000u)}) {
        write_float(argument_at, at);
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({record_of(player), task_msg_create, argument_at});
                call_game(ovl0_func_8009E084);
            },
            "ovl0_func_8009E084: spawn float outside the object state table");
    }
}

// Records from other objects and mods: one outside RDRAM stops, naming the
// handler, before anything is read through it.
TEST_F(Handler, ARecordOutsideRdramStopsNamingTheHandler) {
    write_u16(record + R::camera_flags, 0);
    for (std::uint32_t m : {task_msg_step, task_msg_draw, task_msg_hit, N::message}) {
        for (std::uint32_t at : {0u, 0x7FBADBADu, 0x80800000u}) {
            SCOPED_TRACE(testing::Message() << m << " " << at);
            EXPECT_DEATH(
                {
                    vantor::testing::send_stdout_to_stderr();
                    set_args({record_of(player), m, at});
                    call_game(ovl0_func_8009E084);
                },
                "ovl0_func_8009E084");
        }
    }
}

// In the end sequence the draw hands its record to the markers' draw
// unread; a bad one stops there, named by that routine, once a marker is
// to be drawn.
TEST_F(Handler, InTheEndSequenceABadDrawRecordStopsAtTheMarkers) {
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    write_u8(C::at(C::state), C::goal);
    write_u8(C::at(C::count), 1);
    for (std::uint32_t at : {0u, 0x7FBADBADu, 0x80800000u}) {
        SCOPED_TRACE(at);
        EXPECT_DEATH(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({record_of(player), task_msg_draw, at});
                call_game(ovl0_func_8009E084);
            },
            "ovl0_func_8009F03C");
    }
    write_u8(C::at(C::count), 0);
    write_u8(C::at(C::state), C::idle);
    write_u8(CameraGlobals::camera_tracking_flag, 0);
}

// A notice to a target whose handle names no task goes nowhere.
TEST_F(Handler, AnAttachToATargetNamingNoTaskTellsNobody) {
    found = 0x7FF;
    at_point(0);
    press(attach_button);
    update();
    EXPECT_EQ(read_u8(data_at + D::attached), 1u) << "the attach and its notice happened";
    EXPECT_TRUE(notices.empty());
}

// The create on the same bench, made by the task system as the game makes
// the player: the data block is the heap's, the model a registered one.
class Create : public Update {
protected:
    void SetUp() override {
        Update::SetUp();
        if (HasFatalFailure()) return;
        register_player_model();
        // The level with its default entry, where a first life is placed,
        // and two spawn points for a respawn, one near the target's ring.
        translated::testing::plant(rdram, translated::testing::placement_game_data());
        const translated::testing::LevelPlan plan{{translated::testing::default_entry(10, -50, 20, 0, 0, 0, -250, -40, 16),
                                                   translated::testing::spawn_point("near", near_spawn.x, near_spawn.y, near_spawn.z),
                                                   translated::testing::spawn_point("far", 200, -10, 200)},
                                                  {}};
        level_file = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_file, 0u);
        translated::testing::write_mission_level(rdram, level_file, plan);
        for (std::uint32_t g : {H::run_group, H::blocker_group, ObjectListHeads::looping_sounds})
            write_u16(ObjectListHeads::at(g), call_v0(func_800359C8, {0}));
        // The looping sound of the player's class, its fields apart.
        const std::uint32_t sound_kind = LoopingSoundDescriptor::at(SK::class_code);
        write_u16(sound_kind + LoopingSoundDescriptor::sound, player_sound);
        write_u8(sound_kind + LoopingSoundDescriptor::quiet_level, 30);
        write_u8(sound_kind + LoopingSoundDescriptor::loud_level, 90);
        for (std::uint32_t w = LoopingSoundDescriptor::roll_off; w < LoopingSoundDescriptor::speed_range; w += 4)
            write_float(sound_kind + w, static_cast<float>(w));
        write_u32(sound_kind + LoopingSoundDescriptor::speed_range, 0);
        write_float(LoopingSoundDescriptor::speed_offset, 0.0f);
        write_float(LoopingSoundDescriptor::value_base, 0.0f);
        // Apart, so that the set chosen by the engaged flag shows.
        for (std::uint32_t k : {SK::speed, SK::target_speed, SK::speed_rise, SK::speed_fall}) write_float(k, 1.0f);
        for (std::uint32_t k : {SK::speed_engaged, SK::target_speed_engaged, SK::speed_rise_engaged, SK::speed_fall_engaged})
            write_float(k, 2.0f);
        write_float(SK::drawable_size, 3.0f);
        // The weapon channels' images: names of files the game does not
        // have, so that their set-up loads nothing.
        for (std::uint32_t i = 0; i < WeaponAimRecord::image_count; ++i) {
            const std::uint32_t name = image_names_at + 16 * i;
            write_cstring(name, "none" + std::to_string(i));
            write_u32(WeaponSlotData::image_names + 4 * i, name);
        }
        // The common set-up's camera: every class's set six plain entries.
        for (std::uint32_t k = 0; k < CameraSetDescription::table_entries; ++k)
            write_u32(CameraGlobals::camera_set_table + 4 * k, camera_sets_at);
        for (std::uint32_t a = camera_sets_at; a < camera_sets_at + CameraSetDescription::size; a += 4) write_u32(a, 0);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, PresetCameraBank::at(0, 2));
        write_float(argument_at, 0.0f);
        // The create makes its own marker block: the bench's goes back.
        set_args({});
        call_game(ovl0_func_8009F4F8);
        write_u32(MarkerChain::block_word, 0);
        keep_heap_use();
    }
    void TearDown() override {
        // The bench's marker block again, for the bench to release.
        set_args({});
        call_game(ovl0_func_8009F418);
        write_u32(record + R::model_instance, instance_at);
        if (level_file != 0) {
            write_u32(ObjectGrid::at(ObjectGrid::level), 0);
            set_args({level_file});
            call_game(func_8000227C);
        }
        Update::TearDown();
    }
    // A model of one part and no meshes, registered beside the marker's.
    void register_player_model() {
        const std::string name = "craft";
        write_cstring(SK::model_name, name);
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        const std::uint32_t bucket = ModelRegistry::bucket(sum % ModelRegistry::bucket_count);
        write_u16(ModelRegistry::entry(1) + ModelRegistry::next, read_u16(bucket));
        write_u32(ModelRegistry::entry(1) + ModelRegistry::record, player_model_at);
        write_u32(ModelRegistry::entry(1) + ModelRegistry::file_block, 0);
        write_u16(bucket, 1);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(player_model_at + a, 0);
        translated::testing::plant_name(rdram, player_model_at + ModelRecord::name, name);
        // The bench's guns and attachment point, on one part at rest.
        write_u32(player_model_at + ModelRecord::named_points, points_at);
        const std::uint32_t index = player_model_at + 0x400, node = player_model_at + 0x500;
        write_u32(player_model_at + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, 1);
        write_u16(index + NodeIndexBlock::mesh_count, 0);
        write_u32(index + NodeIndexBlock::entry(0) + NodeIndexBlock::links, 0);
        write_u32(index + NodeIndexBlock::entry(0) + NodeIndexBlock::node, node);
        for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(node + a, 0);
        for (std::uint32_t e : {0u, 4u, 8u}) write_float(node + ModelNode::matrix + 4 * e, 1.0f);
    }
    // A heap block the size of the data block, left holding `byte` where
    // the next allocation of that size finds it.
    void leave_dirty_block(std::uint8_t byte) {
        const std::uint32_t b = call_v0(func_800020C0, {D::size, 0});
        ASSERT_NE(b, 0u);
        for (std::uint32_t a = 0; a < D::size; ++a) write_u8(b + a, byte);
        set_args({b});
        call_game(func_8000227C);
        dirty_at = b;
    }
    // The draw message's record: a view and a terrain list of nothing, and,
    // since the bench loads no ground sprite texture, a drawable of the
    // test's own lit straight down.
    void plant_draw_context() {
        for (std::uint32_t a = 0; a < ViewDrawContext::point_sprites + 4; a += 4) write_u32(context_at + a, 0);
        write_u32(context_at + ViewDrawContext::view, view_at);
        write_u32(context_at + ViewDrawContext::terrain_list, terrain_at);
        for (std::uint32_t a = 0; a < GroundSprite::size; a += 4) write_u32(drawable_at + a, 0);
        write_u32(record + R::ground_drawable, drawable_at);
        for (std::uint32_t a = 0; a < 0x20; a += 4) write_u32(light_at + a, 0);
        light_was = read_u32(terrain_first_light);
        write_u32(terrain_first_light, light_at);
    }
    // The drawable is not the heap's: the release must not free it.
    void take_back_draw_context() {
        write_u32(record + R::ground_drawable, 0);
        write_u32(terrain_first_light, light_was);
    }
    std::uint32_t make() {
        const std::uint32_t t = call_v0(func_800373BC, {player_handler, argument_at, task_flag_heap_data, 50});
        EXPECT_NE(t, none);
        return t;
    }
    using H = KindHandlerConstants;
    using SK = PlayerSetUpConstants;
    static constexpr std::uint32_t player_handler = 0x8009E084u, player_model_at = 0x80624000u, camera_sets_at = 0x80625000u, image_names_at = 0x80625400u, argument_at = 0x80623000u;
    static constexpr std::uint32_t player_sound = 0x51;
    // The looping sound tasks, in their list after its head.
    std::vector<std::uint32_t> sound_tasks() const {
        std::vector<std::uint32_t> out = tasks_along(read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds)));
        out.erase(out.begin());
        return out;
    }
    static constexpr Vec near_spawn{3, -10, 4};
    static constexpr std::uint32_t context_at = 0x80626000u, view_at = 0x80626100u, terrain_at = 0x80626200u,
                                   drawable_at = 0x80626400u, light_at = 0x80626600u;
    std::uint32_t dirty_at = 0, level_file = 0, light_was = 0;
};

// The heap does not clear: a block the last life left engaged must still
// give a first life the free set of the tuning words.
TEST_F(Create, TheFirstLifeTakesTheFreeSetWhateverTheHeapHeld) {
    leave_dirty_block(0xFF);
    if (HasFatalFailure()) return;
    const std::uint32_t task = make();
    ASSERT_NE(task, none);
    const std::uint32_t d = read_u32(record_of(task) + GameTaskRecord::data);
    ASSERT_EQ(d, dirty_at) << "the data block is the one the heap held";
    EXPECT_EQ(read_u32(player_task_data_pointer), d);
    for (std::uint32_t f : {R::speed, R::target_speed, R::speed_rise, R::speed_fall})
        EXPECT_EQ(read_float(S + R::in_state(f)), 1.0f) << "word +" << f;
    end(task);
}

// Float 0.0: object 0 placed, owned and set up with flags 1; the model
// instance of the registered model; both groups, the drawable and the two
// children; the sound child's record names the player and its class.
TEST_F(Create, MessageOneBuildsThePlayerObject) {
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = make();
    recorder.trace(false);
    ASSERT_NE(task, none);
    const std::uint32_t t = record_of(task);
    const std::uint32_t d = read_u32(t + GameTaskRecord::data);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(read_u32(d + D::object_index), 0u);
    const std::uint32_t model = read_u32(record + R::model_instance);
    ASSERT_NE(model, 0u);
    EXPECT_EQ(read_u32(model + ModelInstance::model), player_model_at);
    EXPECT_EQ(read_u32(t + GameTaskRecord::instance), model);
    EXPECT_EQ(read_u32(t + GameTaskRecord::object), S + R::in_state(R::position));
    EXPECT_EQ(read_u16(record + R::owner_task), task);
    EXPECT_EQ(read_u16(record + R::own_task), task);
    EXPECT_EQ(read_u32(record + R::object_index), 0u);
    EXPECT_EQ(read_u16(record + R::camera_set), SK::class_code);
    // The bench loads no ground sprite texture: the drawable's call, not
    // the drawable, shows.
    const std::vector<RecordedCall> drawables = recorder.named({"func_80060798"});
    ASSERT_EQ(drawables.size(), 1u);
    EXPECT_EQ(drawables[0].a[2], SK::drawable_kind);
    // The sound child follows the player with its class's sound.
    const std::vector<std::uint32_t> sounds = sound_tasks();
    ASSERT_EQ(sounds.size(), 1u);
    const std::uint32_t sound_block = read_u32(record_of(sounds[0]) + GameTaskRecord::data);
    EXPECT_EQ(read_u16(sound_block + LoopingSoundBlock::target), task);
    EXPECT_EQ(read_u16(sound_block + LoopingSoundBlock::kind), SK::class_code);
    const std::vector<RecordedCall> started = recorder.named({"func_800864BC"});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].a[0], sound_block + LoopingSoundBlock::emitter);
    EXPECT_EQ(started[0].a[1], S + R::in_state(R::position));
    EXPECT_EQ(started[0].words[2], player_sound);
    EXPECT_EQ(recorder.named({"ovl0_func_800F2380"}).size(), 1u) << "the effect set made";
    const std::vector<RecordedCall> set_ups = recorder.named({"ovl0_func_8009BDC0"});
    ASSERT_EQ(set_ups.size(), 1u);
    EXPECT_EQ(set_ups[0].a[0], d);
    EXPECT_EQ(set_ups[0].a[1], 0u);
    EXPECT_EQ(set_ups[0].a[2], SK::first_flags);
    const std::vector<RecordedCall> placed = recorder.named({"ovl0_func_800A12A0"});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].a[1], 0u) << "a first placement, not a respawn";
    std::vector<std::uint32_t> groups;
    for (const RecordedCall& c : recorder.named({"func_80035A54"}))
        if (c.a[1] == t) groups.push_back(static_cast<std::uint32_t>(c.a[0]));
    // The common set-up's own list comes first; the create's two groups,
    // then the sound child's watch of the player, last.
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(groups.end() - 3, groups.end()),
              (std::vector<std::uint32_t>{read_u16(ObjectListHeads::at(H::run_group)), read_u16(ObjectListHeads::at(H::blocker_group)),
                                          read_u16(sound_block + LoopingSoundBlock::watch)}));
    EXPECT_EQ(recorder.named({"ovl0_func_8009F418"}).size(), 1u);
    EXPECT_NE(read_u32(MarkerChain::block_word), 0u);
    end(task);
}

// The frame loop's walk of the looping sounds updates the player's sound
// each frame; once the player's task has ended the sound task ends at its
// next step and stops its emitter, once.
TEST_F(Create, TheSoundChildFollowsThePlayerUntilItsTaskEnds) {
    const std::uint32_t task = make();
    ASSERT_NE(task, none);
    const std::vector<std::uint32_t> sounds = sound_tasks();
    ASSERT_EQ(sounds.size(), 1u);
    const std::uint32_t emitter = read_u32(record_of(sounds[0]) + GameTaskRecord::data) + LoopingSoundBlock::emitter;
    const std::uint32_t head = read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds));
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    for (int frame = 0; frame < 2; ++frame) call_v0(func_80035CAC, {head, task_msg_step, argument_at});
    end(task);
    call_v0(func_80035CAC, {head, task_msg_step, argument_at});
    recorder.trace(false);
    const std::vector<RecordedCall> updates = recorder.named({"func_80086958"});
    ASSERT_EQ(updates.size(), 2u);
    for (const RecordedCall& u : updates) {
        EXPECT_EQ(u.a[0], emitter);
        EXPECT_EQ(u.a[1], S + R::in_state(R::position));
        EXPECT_EQ(u.a[3], 90u);
    }
    std::size_t stops = 0;
    for (const RecordedCall& c : recorder.named({"func_800868BC"})) stops += c.a[0] == emitter ? 1 : 0;
    EXPECT_EQ(stops, 1u);
    EXPECT_TRUE(sound_tasks().empty());
}

// Message 12 places the object at the spawn point nearest where it is,
// gives it the respawn's wait and flags, and sets it up again from the
// block as the last life left it: an engaged block takes the other set.
TEST_F(Create, MessageTwelveRespawnsFromTheBlockAsItIs) {
    const std::uint32_t task = make();
    ASSERT_NE(task, none);
    const std::uint32_t d = read_u32(record_of(task) + GameTaskRecord::data);
    write_float(SK::respawn_timer, 2.5f);
    write_float(KindCommonConstants::respawn_wait, 4.0f);
    write_u8(d + D::engaged, 1);
    write_u16(record + R::camera_flags, 0xFFFF);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    set_args({record_of(task), H::reset_message, argument_at});
    call_game(ovl0_func_8009E084);
    recorder.trace(false);
    EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::v0]), 1u);
    // The handler's timer is the common set-up's to overwrite.
    EXPECT_EQ(read_float(record + R::state_timer), 4.0f);
    EXPECT_EQ(read_u16(record + R::camera_flags), SK::respawn_flags);
    const std::vector<RecordedCall> placed = recorder.named({"ovl0_func_800A12A0"});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].a[1], S + R::in_state(R::position)) << "the nearest spawn point to here";
    const std::vector<RecordedCall> set_ups = recorder.named({"ovl0_func_8009BDC0"});
    ASSERT_EQ(set_ups.size(), 1u);
    EXPECT_EQ(set_ups[0].a[2], SK::respawn_flags);
    for (std::uint32_t f : {R::speed, R::target_speed, R::speed_rise, R::speed_fall})
        EXPECT_EQ(read_float(S + R::in_state(f)), 2.0f) << "word +" << f;
    EXPECT_EQ(read_u8(d + D::engaged), 0u) << "the set-up's closing bytes";
    EXPECT_EQ(recorder.named({"ovl0_func_800F090C"}).size(), 1u);
    EXPECT_EQ(recorder.named({"ovl0_func_800F2B68"}).size(), 1u) << "the effect set reset";
    end(task);
}

// Message 2: the voice line, the common release, the drawable, the model
// instance, the weapons, the effects and the markers go back, and the heap
// is as it was before the create. It is served while the mission holds its
// objects too; in the end sequence it says no voice line.
TEST_F(Create, MessageTwoReleasesWhatTheCreateMade) {
    struct Case {
        const char* name;
        std::uint32_t mission_flags;
        std::uint8_t end_sequence;
        bool voice;
    };
    for (const Case& c : std::vector<Case>{{"in play", 0, 0, true}, {"held", H::held_flag, 0, true}, {"in the end sequence", 0, 1, false}}) {
        SCOPED_TRACE(c.name);
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        const std::uint32_t task = make();
        ASSERT_NE(task, none);
        const std::uint32_t model = read_u32(record + R::model_instance);
        write_u32(mission_flags, c.mission_flags);
        write_u8(CameraGlobals::camera_tracking_flag, c.end_sequence);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        end(task);
        recorder.trace(false);
        write_u32(mission_flags, 0);
        write_u8(CameraGlobals::camera_tracking_flag, 0);
        std::vector<std::string> order = {"ovl0_func_800A57C0", "func_8004F000", "ovl0_func_800F0000", "ovl0_func_8009F4F8"};
        if (c.voice) order.insert(order.begin(), "ovl0_func_800A5598");
        std::vector<std::string> seen;
        std::vector<std::uint32_t> freed_instances;
        for (const RecordedCall& r : recorder.named({"ovl0_func_800A5598", "ovl0_func_800A57C0", "func_8004F000", "ovl0_func_800F0000",
                                                     "ovl0_func_8009F4F8"})) {
            if (std::find(seen.begin(), seen.end(), r.name) == seen.end()) seen.push_back(r.name);
            if (r.name == "func_8004F000") freed_instances.push_back(r.a[0]);
        }
        EXPECT_EQ(seen, order);
        EXPECT_NE(std::find(freed_instances.begin(), freed_instances.end(), model), freed_instances.end());
        EXPECT_EQ(recorder.named({"ovl0_func_800F2B00"}).size(), 1u) << "the effect set released";
        EXPECT_EQ(read_u16(player_model_at + ModelRecord::instance_count), 0u);
        const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
        EXPECT_EQ(std::make_pair(after.blocks, after.bytes), std::make_pair(before.blocks, before.bytes));
    }
}

// A float in (-1, 0) truncates to object 0, whose state the create uses
// without making it the player's: the state record's own handle stays, and
// the set-up gets flags 0. (The index word stays too; with a table of one
// object it can hold nothing but 0, which the placement reads.)
TEST_F(Create, AFloatJustUnderZeroUsesObjectZeroUnowned) {
    write_float(argument_at, -0.5f);
    write_u16(record + R::own_task, 0x0123);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    const std::uint32_t task = make();
    recorder.trace(false);
    ASSERT_NE(task, none);
    const std::uint32_t d = read_u32(record_of(task) + GameTaskRecord::data);
    EXPECT_EQ(read_u32(d + D::object_index), 0u);
    EXPECT_EQ(read_u16(record + R::own_task), 0x0123u);
    EXPECT_EQ(read_u16(record + R::owner_task), task) << "the state's owner is the task all the same";
    const std::vector<RecordedCall> set_ups = recorder.named({"ovl0_func_8009BDC0"});
    ASSERT_EQ(set_ups.size(), 1u);
    EXPECT_EQ(set_ups[0].a[1], 0u);
    EXPECT_EQ(set_ups[0].a[2], SK::unplaced_flags);
    EXPECT_EQ(read_u16(record + R::camera_flags), SK::unplaced_flags);
    end(task);
}

// Message 4 in the normal set: the model's matrices always; the model and
// its ground drawable only outside the cockpit and unless hidden; the
// weapons and the markers unless the object is hidden.
TEST_F(Create, MessageFourDrawsByTheFlagsAndTheView) {
    const std::uint32_t task = make();
    ASSERT_NE(task, none);
    plant_draw_context();
    const std::uint32_t camera = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
    struct Case {
        std::uint32_t flags;
        bool cockpit;
        bool model, ground, rest;
    };
    for (const Case& c : std::vector<Case>{{0, false, true, true, true},
                                           {R::control_ground_hidden, false, true, false, true},
                                           {0, true, false, false, true},
                                           {R::control_hidden, false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.cockpit);
        write_u16(record + R::camera_flags, c.flags);
        write_u16(camera + CameraRecord::mode, c.cockpit ? CameraRecord::mode_cockpit : 0);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({record_of(task), task_msg_draw, context_at});
        call_game(ovl0_func_8009E084);
        recorder.trace(false);
        EXPECT_EQ(recorder.named({"func_800511D4"}).size(), 1u);
        const std::vector<RecordedCall> drawn = recorder.named({"func_8004F4F0"});
        EXPECT_EQ(drawn.size(), c.model ? 1u : 0u);
        const std::vector<RecordedCall> ground = recorder.named({"func_80060948"});
        EXPECT_EQ(ground.size(), c.ground ? 1u : 0u);
        const std::vector<RecordedCall> camera_control = recorder.named({"ovl0_func_800EEEDC"});
        EXPECT_EQ(camera_control.size(), c.rest ? 1u : 0u);
        const std::vector<RecordedCall> markers = recorder.named({"ovl0_func_8009F03C"});
        EXPECT_EQ(markers.size(), c.rest ? 1u : 0u);
        if (c.ground && ground.size() == 1) {
            EXPECT_EQ(ground[0].a[0], terrain_at);
            EXPECT_EQ(ground[0].a[1], view_at);
            EXPECT_EQ(ground[0].a[2], S + R::in_state(R::position));
            EXPECT_EQ(ground[0].a[3], drawable_at);
        }
        if (c.rest && camera_control.size() == 1 && markers.size() == 1) {
            EXPECT_EQ(camera_control[0].a[0], 0u);
            EXPECT_EQ(camera_control[0].a[1], context_at);
            EXPECT_EQ(camera_control[0].a[2], S + R::in_state(R::position));
            EXPECT_EQ(markers[0].a[0], context_at);
        }
        if (c.model && drawn.size() == 1) {
            EXPECT_EQ(drawn[0].a[0], view_at);
            EXPECT_EQ(drawn[0].a[1], read_u32(record + R::model_instance));
            EXPECT_EQ(drawn[0].a[2], S + R::in_state(R::position));
        }
    }
    write_u16(camera + CameraRecord::mode, 0);
    take_back_draw_context();
    end(task);
}


// The player's mission frame by frame as the mission's frame hands its
// objects their messages: the task system's walk of group 1 with the frame
// message and its step, then with the draw message and the view's record.
// The player is made by message 1 through the task system; each row of a
// script is frames of input, and the state the blocks hold after them.
class Scenario : public Create {
protected:
    struct Heard {
        std::uint32_t frame, sub_code, sender, chain_id;
    };
    // What a frame leaves in the player's block and the chain's header.
    struct Snapshot {
        std::uint32_t attached, engaged, line_played, left, direction, point, passes, latch, timing;
        std::uint32_t chain_state, chain_id, end_sequence;
        bool operator==(const Snapshot&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
        return o << "{attached " << s.attached << " engaged " << s.engaged << " line " << s.line_played << " left " << s.left
                 << " direction " << s.direction << " point " << s.point << " passes " << s.passes << " latch " << s.latch
                 << " timing " << s.timing << " chain " << s.chain_state << " id " << s.chain_id << " end " << s.end_sequence << "}";
    }
    void SetUp() override {
        Create::SetUp();
        if (HasFatalFailure()) return;
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message != N::message || argument == 0) return 1u;
            // Only the goal's notice fills more than its sub-code.
            const std::uint32_t code = read_u8(argument + N::sub_code);
            const bool goal = code == N::goal;
            heard.push_back({frame_no, code, goal ? read_u16(argument + N::sender) : 0u, goal ? read_u32(argument + N::chain_id) : 0u});
            return 1u;
        };
    }
    Snapshot snapshot() const {
        const std::uint32_t d = read_u32(player_task_data_pointer);
        return {read_u8(d + D::attached),   read_u8(d + D::engaged),    read_u8(d + D::pass_line_played),
                read_u8(d + D::attaches_left), read_u8(d + D::pass_direction), read_u8(d + D::pass_point),
                read_u8(d + D::pass_count), read_u8(d + D::button_latch), read_float(d + D::goal_timer) > 0.0f ? 1u : 0u,
                read_u8(C::at(C::state)),   read_u32(C::at(C::chain_id)), read_u8(CameraGlobals::camera_tracking_flag)};
    }
    // One frame of the mission's walk.
    void frame(float dt) {
        ++frame_no;
        write_float(step_at, dt);
        const std::uint32_t group = read_u16(ObjectListHeads::at(H::run_group));
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({group, task_msg_step, step_at});
        call_game(func_80035CAC);
        set_args({group, task_msg_draw, context_at});
        call_game(func_80035CAC);
        recorder.trace(false);
        frame_calls.push_back(recorder.calls);
        taken.push_back(snapshot());
    }
    // A message as another object sends it, through the task system.
    void deliver(std::uint32_t task, std::uint32_t message, std::uint32_t argument) {
        set_args({task, message, argument});
        call_game(func_80035CAC);
    }
    std::vector<RecordedCall> calls_of(std::uint32_t frame, const std::string& name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : frame_calls[frame - 1])
            if (c.name == name) out.push_back(c);
        return out;
    }
    static constexpr std::uint32_t step_at = 0x80626800u;
    std::uint32_t frame_no = 0;
    std::vector<std::vector<RecordedCall>> frame_calls;  // by frame, from 1
    std::vector<Heard> heard;
    std::vector<Snapshot> taken;
};

// Created, flown with the stick, fired, attached, lost at a step across
// two points, attached again, circled to the goal, held there in the end
// sequence until the target's notice drops the chain, and respawned: the
// block and the chain's header after each row of input as the rules give
// them, and what the target heard in which frame.
TEST_F(Scenario, AMissionFromCreationToGoalAndRespawn) {
    const std::uint32_t task = make();
    ASSERT_NE(task, none);
    plant_draw_context();
    const std::uint32_t d = read_u32(player_task_data_pointer);
    ASSERT_EQ(d, read_u32(record_of(task) + GameTaskRecord::data));
    // This mission allows two attaches.
    write_u8(d + D::attaches_left, 2);
    write_float(K::gun_mix, 0.5f);
    const Snapshot created{0, 0, 0, 2, 0, 0, 0, 0, 0, C::idle, 0, 0};
    EXPECT_EQ(snapshot(), created);

    // The stick to one side for a quarter second turns the object; the
    // fire button held for one frame fires both guns once.
    const Vec facing = vec(record + R::forward);
    stick(0.5f, 0.25f);
    for (int k = 0; k < 8; ++k) frame(1.0f / 30);
    const Vec turned = vec(record + R::forward);
    EXPECT_GT(std::abs(turned.x - facing.x) + std::abs(turned.z - facing.z), 0.1f) << "the stick turns the object";
    stick(0.0f, 0.0f);
    press(fire_button);
    frame(1.0f / 30);
    ASSERT_EQ(shots.size(), 2u) << "two shots, one from each gun";
    const Vec at = vec(record + R::position);
    EXPECT_NEAR((shots[0].x + shots[1].x) / 2, at.x, 1e-4f);
    EXPECT_NEAR((shots[0].z + shots[1].z) / 2, at.z, 1e-4f);
    EXPECT_NE(shots[0].x, shots[1].x) << "from two points";
    std::vector<std::uint32_t> occurrences;
    for (const RecordedCall& c : calls_of(frame_no, "func_8004FBC4"))
        if (c.a[1] == K::gun_point_name) occurrences.push_back(c.a[2]);
    EXPECT_EQ(occurrences, (std::vector<std::uint32_t>{0, 1}));
    const std::vector<RecordedCall> shot_sounds = calls_of(frame_no, "func_800864BC");
    ASSERT_EQ(shot_sounds.size(), 1u);
    EXPECT_NEAR(shot_sounds[0].at_a1[0], at.x, 1e-4f) << "the sound half way between the guns";
    EXPECT_NEAR(shot_sounds[0].at_a1[2], at.z, 1e-4f);
    press(0);
    // Then the object settles at its height with the stick centred.
    for (int k = 0; k < 51; ++k) frame(1.0f / 30);
    EXPECT_EQ(taken.back(), created) << "flying changes nothing of the attachment";
    const float y = read_float(record + R::position + 4);
    for (P3& p : points) p.y = y;

    struct Row {
        const char* what;
        std::uint32_t frames;
        int point;  // the ring's point the object is put at before each frame, or one of the moves below
        std::uint16_t held;
        bool target_near;
        float dt;
        Snapshot after;
        std::vector<std::uint32_t> heard;  // the sub-codes the target heard in the row
        std::vector<std::string> sounds;   // button sounds and voice lines in the row
    };
    // Moves: stay where the last frame left it; one point on, one point back.
    constexpr int stay = -1, next = 4, back = 5;
    const float dt = 0.25f;
    const std::string button = "func_8008DB88", second_pass = "ovl0_func_800A55DC";
    const std::vector<Row> script = {
        {"a press with no target near", 1, 0, attach_button, false, dt, {0, 0, 0, 2, 0, 0, 0, 1, 0, C::idle, 0, 0}, {}, {button}},
        {"held: the latch keeps it to one press", 2, 0, attach_button, true, dt, {0, 0, 0, 2, 0, 0, 0, 1, 0, C::idle, 0, 0}, {}, {}},
        {"let go", 1, 0, 0, false, dt, {0, 0, 0, 2, 0, 0, 0, 0, 0, C::idle, 0, 0}, {}, {}},
        {"attaches at point 0", 1, 0, attach_button, true, dt, {1, 1, 0, 1, 0, 0, 0, 1, 0, C::begun, 1, 0}, {N::attached}, {button}},
        {"back to point 3: the direction is fixed", 1, 3, 0, true, dt, {1, 1, 0, 1, 2, 3, 0, 0, 0, C::laying, 1, 0}, {}, {}},
        {"on down to point 0", 3, back, 0, true, dt, {1, 1, 0, 1, 2, 0, 0, 0, 0, C::laying, 1, 0}, {}, {}},
        {"a pass counts at point 3", 1, back, 0, true, dt, {1, 1, 0, 1, 2, 3, 1, 0, 0, C::laying, 1, 0}, {}, {}},
        {"across two points: the target is lost", 1, 1, 0, true, dt, {0, 0, 0, 1, 2, 3, 1, 0, 0, C::dropping, 1, 0}, {N::detached}, {}},
        {"the chain falls and lands", 10, stay, 0, true, dt, {0, 0, 0, 1, 2, 3, 1, 0, 0, C::idle, 1, 0}, {}, {}},
        {"attaches again: the last one", 1, 0, attach_button, true, dt, {1, 1, 0, 0, 0, 0, 0, 1, 0, C::begun, 2, 0}, {N::attached}, {button}},
        {"the first pass", 4, next, 0, true, dt, {1, 1, 0, 0, 1, 0, 1, 0, 0, C::laying, 2, 0}, {}, {}},
        {"the second pass and its line", 4, next, 0, true, dt, {1, 1, 1, 0, 1, 0, 2, 0, 0, C::laying, 2, 0}, {}, {second_pass}},
        {"the third pass starts the clock", 4, next, 0, true, dt, {1, 1, 1, 0, 1, 0, 3, 0, 1, C::laying, 2, 0}, {}, {}},
        {"held at point 0: 1.5 is not yet past", 5, 0, 0, true, dt, {1, 1, 1, 0, 1, 0, 3, 0, 1, C::laying, 2, 0}, {}, {}},
        {"the goal", 1, 0, 0, true, dt, {0, 0, 1, 0, 1, 0, 3, 0, 1, C::goal, 2, 1}, {N::goal}, {second_pass}},
        {"the end sequence holds the chain", 3, 1, attach_button, true, dt, {0, 0, 1, 0, 1, 0, 3, 0, 1, C::goal, 2, 1}, {}, {}},
    };
    int point = 0;
    std::map<std::string, std::uint32_t> last_frame_of;
    for (const Row& row : script) {
        SCOPED_TRACE(row.what);
        const std::size_t heard_before = heard.size();
        const std::uint32_t first = frame_no + 1;
        found = row.target_near ? target : none;
        press(row.held);
        for (std::uint32_t k = 0; k < row.frames; ++k) {
            if (row.point != stay) {
                point = row.point == next ? (point + 1) % 4 : row.point == back ? (point + 3) % 4 : row.point;
                at_point(static_cast<std::uint32_t>(point));
            }
            frame(row.dt);
        }
        EXPECT_EQ(taken.back(), row.after);
        std::vector<std::uint32_t> codes;
        for (std::size_t k = heard_before; k < heard.size(); ++k) codes.push_back(heard[k].sub_code);
        EXPECT_EQ(codes, row.heard);
        std::vector<std::string> sounds;
        for (std::uint32_t f = first; f <= frame_no; ++f)
            for (const RecordedCall& c : frame_calls[f - 1])
                if (c.name == button || c.name == second_pass) sounds.push_back(c.name);
        EXPECT_EQ(sounds, row.sounds);
        last_frame_of[row.what] = frame_no;
    }
    press(0);
    // Each attach: the attach sound at the target's points, vibration 9.
    for (const char* what : {"attaches at point 0", "attaches again: the last one"}) {
        SCOPED_TRACE(what);
        const std::uint32_t f = last_frame_of[what];
        const std::vector<RecordedCall> sounds = calls_of(f, "func_800864BC");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].a[1], d + D::target_points);
        EXPECT_EQ(sounds[0].words[2], K::attach_sound);
        const std::vector<RecordedCall> vibrations = calls_of(f, "ovl0_func_800A54D8");
        ASSERT_EQ(vibrations.size(), 1u);
        EXPECT_EQ(vibrations[0].a[1], K::attach_vibration);
    }
    // The goal's notice names the player and the chain; the end sequence is
    // the camera service's, asked for once.
    ASSERT_FALSE(heard.empty());
    const Heard goal = heard.back();
    EXPECT_EQ(goal.sub_code, N::goal);
    EXPECT_EQ(goal.frame, last_frame_of["the goal"]);
    EXPECT_EQ(goal.sender, task);
    EXPECT_EQ(goal.chain_id, 2u);
    std::size_t end_asked = 0;
    for (const auto& calls : frame_calls)
        for (const RecordedCall& c : calls) end_asked += c.name == "func_8004AA7C" ? 1 : 0;
    EXPECT_EQ(end_asked, 1u);
    EXPECT_NE(read_u32(CameraGlobals::mission_event_flags) & CameraGlobals::event_scripted_camera, 0u) << "the sequence's camera asked for";
    EXPECT_EQ(read_u32(mission_flags) & mission_flag_player_lost, 0u);
    // The end sequence's frames: no frame step, no camera control, the
    // markers still drawn.
    for (std::uint32_t f = frame_no - 2; f <= frame_no; ++f) {
        std::vector<std::string> names;
        for (const RecordedCall& c : frame_calls[f - 1]) names.push_back(c.name);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ovl0_func_8009C0B4"), 0) << f;
        EXPECT_EQ(std::count(names.begin(), names.end(), "ovl0_func_800EEEDC"), 0) << f;
        EXPECT_EQ(std::count(names.begin(), names.end(), "ovl0_func_8009F03C"), 1) << f;
        // The model draw is the markers', one each; the player's is not.
        EXPECT_EQ(std::count(names.begin(), names.end(), "func_8004F4F0"), read_u8(C::at(C::count))) << f;
    }
    EXPECT_GT(read_u8(C::at(C::count)), 1u) << "the circling laid markers";

    // A respawn is not served in the end sequence.
    const std::uint32_t flags_at_goal = read_u16(record + R::camera_flags);
    deliver(task, H::reset_message, 0);
    EXPECT_EQ(read_u16(record + R::camera_flags), flags_at_goal);
    // The target's notice of the goal, with another chain's id and then with
    // this one's: only this one drops the chain, which falls and lands.
    constexpr std::uint32_t notice_at = 0x80626A00u;
    for (std::uint32_t a = 0; a < N::size; a += 4) write_u32(notice_at + a, 0);
    write_u16(notice_at + N::sender, target);
    write_u8(notice_at + N::sub_code, N::goal);
    write_u32(notice_at + N::chain_id, 1);
    deliver(task, N::message, notice_at);
    EXPECT_EQ(read_u8(C::at(C::state)), C::goal);
    write_u32(notice_at + N::chain_id, 2);
    deliver(task, N::message, notice_at);
    EXPECT_EQ(read_u8(C::at(C::state)), C::dropping);
    for (int k = 0; k < 10; ++k) frame(dt);
    EXPECT_EQ(taken.back(), (Snapshot{0, 0, 1, 0, 1, 0, 3, 0, 1, C::idle, 2, 1}));
    const std::uint32_t block = read_u32(C::block_word);
    std::uint32_t active = 0;
    for (std::uint32_t k = 0; k < C::marker_count; ++k) {
        const std::uint32_t m = block + ChainMarker::size * k;
        if (read_u8(m + ChainMarker::active) == 0) continue;
        ++active;
        EXPECT_EQ(read_u8(m + ChainMarker::landed), 1u) << "marker " << k;
    }
    EXPECT_GT(active, 1u) << "the dropped chain's markers lie where they landed";
    // In every frame the goal's clock ran only from the third pass on.
    for (std::size_t f = 0; f < taken.size(); ++f)
        if (taken[f].passes < 3) {
            EXPECT_EQ(taken[f].timing, 0u) << "frame " << f + 1;
        }

    // The next camera set-up ends the sequence; the respawn then places the
    // object at the spawn point nearest it and sets it up again: the free
    // set, the flags 0x40, the common set-up's wait.
    write_u8(CameraGlobals::camera_tracking_flag, 0);
    write_float(KindCommonConstants::respawn_wait, 4.0f);
    deliver(task, H::reset_message, 0);
    EXPECT_EQ(read_u16(record + R::camera_flags), SK::respawn_flags);
    EXPECT_EQ(read_float(record + R::state_timer), 4.0f);
    const Vec placed = vec(record + R::position);
    EXPECT_EQ(std::make_tuple(placed.x, placed.y, placed.z), std::make_tuple(near_spawn.x, near_spawn.y, near_spawn.z));
    for (std::uint32_t f : {R::speed, R::target_speed, R::speed_rise, R::speed_fall}) EXPECT_EQ(read_float(S + R::in_state(f)), 1.0f) << f;
    EXPECT_EQ(snapshot(), (Snapshot{0, 0, 1, D::unlimited_attaches, 1, 0, 3, 0, 1, C::idle, 2, 0}));
    EXPECT_EQ(read_u32(player_task_data_pointer), d) << "the same block, the same task";

    take_back_draw_context();
    end(task);
}

}  // namespace
