// Kind 42's fixed turrets made by the real spawner from placements of a
// planted level, with a registered model of the two named parts: creation
// by side, the update by state and enabling byte, the continuous and idle
// turns, the aim at a real target linked by name, hits and the burst, the
// draw of both parts, and bad placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/fixed_turret_fixture.h"
#include "mission_object_kinds/tests/object_kind_fixture.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/math_constants.h"
#include "records/mission_core.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "records/ground_sprites.h"
#include "records/sky.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;
using B = FixedTurretBlock;
using D = FixedTurretData;
using Q = FixedTurretPlacement;

using namespace fixed_turret_test;

class FixedTurret : public TurretData<ObjectKindTest> {
protected:


    void SetUp() override {
        ObjectKindTest::SetUp();
        if (HasFatalFailure()) return;
        plant_turret_data();
        in_range(true);
        flag(1);
    }

    // The activation point by the turrets, or far from them.
    void in_range(bool near) {
        write_float(ActivationPoint::address + ActivationPoint::x, near ? 10.0f : 160.0f);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 30.0f);
    }

    std::uint32_t plant(const Placed& p = {}) {
        const std::uint32_t at = plant_level({{unit("turret", p)}, {}}).named.at("turret");
        fill(at, p);
        return at;
    }
    // A turret and, in the same level, a target turret of side 1 named
    // "mark" at `mark`.
    std::pair<std::uint32_t, std::uint32_t> plant_with_target(const Placed& p, const Placed& mark) {
        const PlantedLevel level = plant_level({{unit("turret", p), unit("mark", mark)}, {}});
        fill(level.named.at("turret"), p);
        fill(level.named.at("mark"), mark);
        return {level.named.at("turret"), level.named.at("mark")};
    }

    // The turret's record told to link the target named "mark" on its next
    // selection.
    void aim_at_mark(std::uint32_t h) {
        write_u32(combat_of(h) + M::target_link + TargetLink::target_name, target_name);
    }

    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) { message_to(ovl0_func_800CE100, h, m, argument); }
    std::uint32_t hit_by_shot(std::uint32_t h, std::uint32_t amount) {
        const std::uint32_t shot = write_shot_hit(hit_record, amount);
        message(h, task_msg_hit, hit_record);
        return shot;
    }
    std::uint32_t state(std::uint32_t h) const { return read_u8(block_of(h) + B::state); }
    float heading(std::uint32_t h) const { return read_float(block_of(h) + B::heading); }
    float tilt(std::uint32_t h) const { return read_float(block_of(h) + B::tilt); }
    bool sound_on(std::uint32_t h) const { return read_u8(block_of(h) + B::turning_plays) != 0; }

    // Takes every block the heap still has but one of 1 KiB: room for a
    // model instance, none for a page of the object-block pool.
    void hoard_all() {
        for (std::uint32_t size = 0x40000; size >= 8;) {
            const std::uint32_t b = call_v0(func_800020C0, {size, 1});
            if (b != 0)
                hoard_.emplace_back(b, size);
            else
                size /= 2;
        }
    }
    void give_back_one(std::uint32_t least) {
        auto pick = hoard_.end();
        for (auto e = hoard_.begin(); e != hoard_.end(); ++e)
            if (e->second >= least && (pick == hoard_.end() || e->second <= pick->second)) pick = e;
        ASSERT_NE(pick, hoard_.end()) << "no hoarded block of " << least << " bytes";
        call_v0(func_8000227C, {pick->first});
        hoard_.erase(pick);
    }
    void leave_heap_for_an_instance_only() {
        hoard_all();
        // A hole of 2 KiB filled again leaves a 1 KiB block among its parts.
        give_back_one(0x800);
        if (HasFatalFailure()) return;
        hoard_all();
        give_back_one(0x400);
        // The pool's open pages drained too.
        for (std::uint32_t b; (b = call_v0(ovl0_func_800DDBD0, {M::size})) != 0;) pool_hoard_.push_back(b);
    }
    void give_back_heap() {
        for (std::uint32_t b : pool_hoard_) call_v0(ovl0_func_800DDE48, {b});
        pool_hoard_.clear();
        for (const auto& e : hoard_) call_v0(func_8000227C, {e.first});
        hoard_.clear();
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hoard_;
    std::vector<std::uint32_t> pool_hoard_;
};

// ---- creation ----

struct SideRow {
    std::uint32_t side, third;
    std::vector<std::uint32_t> lists;
};

TEST_F(FixedTurret, EachSideTakesItsListsAndTheBlockItsFields) {
    const SideRow rows[] = {
        {0, 0, {9, ObjectListHeads::blockers, 20}},
        {1, 1, {7, 13, ObjectListHeads::blockers, 19}},
        {2, 1, {9, 12, ObjectListHeads::blockers, 21}},
    };
    for (const SideRow& row : rows) {
        SCOPED_TRACE(row.side);
        Placed p;
        p.side = row.side;
        p.third = row.third;
        const std::uint32_t at = plant(p);
        const std::uint32_t h = spawn(at);
        ASSERT_NE(h, none);
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(lists_of(h), row.lists);
        EXPECT_EQ(read_u16(b + B::third_link) == none, row.third == 0);
        EXPECT_EQ(state(h), B::state_active);
        EXPECT_EQ(read_u16(at + P::live_handle), h) << "the spawner keeps the handle";
        EXPECT_EQ(read_u16(combat_of(h) + M::side), row.side);
        EXPECT_FLOAT_EQ(read_float(b + B::scale), 0.75f);
        EXPECT_FLOAT_EQ(read_float(b + B::radius), 0.75f * model_radius_scale);
        EXPECT_FLOAT_EQ(read_float(b + B::pivot_height), 1.0f);
        EXPECT_FLOAT_EQ(read_float(b + B::turn_rate), 30.0f);
        EXPECT_EQ(call_v0(ovl0_func_800E3BD8, {combat_of(h)}), 50u);
        EXPECT_EQ(read_u32(combat_of(h) + M::weapon(0) + WeaponRecord::fire_handler), 0u) << "no weapon";
        EXPECT_EQ(read_u8(combat_of(h) + M::target_link + TargetLink::targeting_on), 1u);
        const std::uint32_t instance = read_u32(b + X::model);
        EXPECT_EQ(read_u32(record_of(h) + T::instance), instance);
        EXPECT_EQ(read_u32(record_of(h) + T::object), b);
        EXPECT_EQ(read_u32(b + B::part_a), instance + ModelInstance::part(1));
        EXPECT_EQ(read_u32(b + B::part_b), instance + ModelInstance::part(2));
        EXPECT_EQ(read_u8(b + B::lights), B::no_lights) << "a model without glow features has no tree";
        // The instance matrix: the scale of 0.75, at the position.
        EXPECT_NEAR(read_float(instance + ModelInstance::matrix), 0.75f, 1e-4f);
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix + 4 * 9), 10.0f);
        end(h);
        EXPECT_EQ(read_u16(at + P::live_handle), none) << "the end hands the placement back";
    }
}

// The Y angle is turned by the overlay's offset, in the frame and in the
// model's matrix.
TEST_F(FixedTurret, TheHeadingOffsetTurnsTheFrameAndTheModel) {
    write_float(D::heading_offset, 90.0f);
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    const float fx = read_float(b + ObjectBody::forward), fz = read_float(b + ObjectBody::forward + 8);
    EXPECT_NEAR(std::fabs(fx), 1.0f, 1e-4f);
    EXPECT_NEAR(fz, 0.0f, 1e-4f);
    const std::uint32_t instance = read_u32(b + X::model);
    EXPECT_NEAR(read_float(instance + ModelInstance::matrix), 0.0f, 1e-5f);
    end(h);
}

// ---- the update by state and enabling byte ----

struct UpdateRow {
    const char* name;
    std::uint8_t flag;
    std::uint32_t continuous;
    bool selects;  // target selection and the aiming step run
    float heading;  // after one update from 0
};

TEST_F(FixedTurret, TheUpdateTurnsOnlyWhileTheEnablingByteIsOne) {
    // dt 1/30 x 30 x rate 1: a degree each update, continuous or idle.
    const UpdateRow rows[] = {
        {"spins", 1, 1, false, 1.0f},
        {"idles_without_a_target", 1, 0, true, 1.0f},
        {"byte_0", 0, 1, false, 0.0f},
        {"byte_2", 2, 0, false, 0.0f},
    };
    for (const UpdateRow& row : rows) {
        SCOPED_TRACE(row.name);
        Placed p;
        p.continuous = row.continuous;
        const std::uint32_t h = spawn(plant(p));
        flag(row.flag);
        write_float(block_of(h) + B::tilt, 4.0f);
        {
            CallRecorder calls(rdram, ctx);
            calls.trace(true);
            step(h);
            EXPECT_EQ(calls.named({"ovl0_func_800E18A0"}).size(), row.selects ? 1u : 0u);
            EXPECT_EQ(calls.named({"ovl0_func_800CDD10"}).size(), row.selects ? 1u : 0u);
            EXPECT_EQ(calls.named({"func_8003F0D0"}).size(), 1u) << "the range check always runs";
            EXPECT_EQ(calls.named({"ovl0_func_800DE180"}).size(), 1u) << "so does the end request";
        }
        EXPECT_NEAR(heading(h), row.heading, 1e-4f);
        EXPECT_EQ(tilt(h), 4.0f) << "turning never tilts";
        flag(1);
        end(h);
    }
}

// The glow tree blinks on every update, the enabling byte off too.
TEST_F(FixedTurret, TheNodeTreeAnimatesWithTheEnablingByteOff) {
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    // One plain light of type 0 at blink state 0, its rate 60 a second.
    for (std::uint32_t a = 0; a < GlowNode::size; a += 4) write_u32(b + B::lights + a, 0);
    write_u16(GlowLightData::blink_rates, 60);
    flag(0);
    step(h);
    EXPECT_EQ(read_u16(b + B::lights + GlowNode::phase), 2u);
    write_u8(b + B::lights, B::no_lights);
    end(h);
}

// The continuous turn wraps with its own modulus, the idle turn with the
// aiming step's; negative rates wrap the same way (the game's remainder
// keeps the sign of the dividend).
TEST_F(FixedTurret, EachTurnWrapsWithItsOwnModulus) {
    struct Row {
        std::uint32_t continuous;
        float rate, start, want;
    };
    const float step_deg = 1.0f;  // dt x 30
    const Row rows[] = {
        {1, 30.0f, spin_period - 0.5f, std::fmod(spin_period - 0.5f + step_deg, spin_period)},
        {0, 30.0f, idle_period - 0.5f, std::fmod(idle_period - 0.5f + step_deg, idle_period)},
        {1, -30.0f, -spin_period + 0.5f, std::fmod(-spin_period + 0.5f - step_deg, spin_period)},
        {0, -30.0f, -idle_period + 0.5f, std::fmod(-idle_period + 0.5f - step_deg, idle_period)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.continuous << " " << row.rate);
        Placed p;
        p.continuous = row.continuous;
        p.rate = row.rate;
        const std::uint32_t h = spawn(plant(p));
        write_float(block_of(h) + B::heading, row.start);
        step(h);
        EXPECT_NEAR(heading(h), row.want, 1e-4f);
        end(h);
    }
}

TEST_F(FixedTurret, RangeEndTwentyStaysTwentyOneEnds) {
    const std::uint32_t h = spawn(plant());
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h)) << "the 20th update out of range stays";
    EXPECT_EQ(read_u16(block_of(h) + B::out_of_range), 20u);
    in_range(true);
    step(h);
    EXPECT_EQ(read_u16(block_of(h) + B::out_of_range), 0u) << "one update in range resets it";
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h));
    step(h);
    EXPECT_FALSE(alive(h)) << "the 21st ends it";
}

// ---- the aim at a real target ----

// The target stands 10 units to one side at the pivot's height: the heading
// turns by the turn rate's step to 90 degrees in magnitude with the sound
// on while the error is large, and the sound goes once within the still
// error. The tilt stays 0.
TEST_F(FixedTurret, TheAimTurnsTowardALinkedTargetAtItsRate) {
    Placed p, mark;
    mark.side = 1;
    mark.x = 20.0f;
    mark.y = 21.0f;  // the pivot is 1 above the position
    const auto [at, mark_at] = plant_with_target(p, mark);
    const std::uint32_t target = spawn(mark_at);
    flag(0);  // the target holds still
    const std::uint32_t h = spawn(at);
    flag(1);
    aim_at_mark(h);
    step(h);
    EXPECT_EQ(read_u16(combat_of(h) + M::target_link + TargetLink::target_handle), target);
    EXPECT_NEAR(std::fabs(heading(h)), 1.0f, 1e-3f) << "30 degrees a second for 1/30 s";
    EXPECT_TRUE(sound_on(h));
    const float sign = heading(h) > 0.0f ? 1.0f : -1.0f;
    int updates = 1;
    while (sound_on(h) && updates < 200) {
        step(h);
        ++updates;
        ASSERT_LE(std::fabs(heading(h)), 90.0f + 1e-3f) << "never past the target";
    }
    EXPECT_NEAR(heading(h) * sign, 89.0f, 1.0f + 1e-3f) << "within the still error";
    EXPECT_NEAR(tilt(h), 0.0f, 1e-4f);
    EXPECT_GE(updates, 85);
    end(h);
    end(target);
}

// Between the still and the noisy error the sound keeps its state, either way.
TEST_F(FixedTurret, TheErrorBandKeepsTheSoundState) {
    Placed p, mark;
    mark.side = 1;
    mark.x = 20.0f;
    mark.y = 21.0f;
    p.rate = 3.0f;  // a tenth of a degree each update
    const auto [at, mark_at] = plant_with_target(p, mark);
    flag(0);
    const std::uint32_t target = spawn(mark_at);
    const std::uint32_t h = spawn(at);
    flag(1);
    aim_at_mark(h);
    step(h);  // links the target and learns the side the target is on
    const float sign = heading(h) > 0.0f ? 1.0f : -1.0f;
    struct Row {
        float error;
        bool on, want;
    };
    const Row rows[] = {{3.0f, false, false}, {3.0f, true, true}, {6.0f, false, true}, {0.5f, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.error << " " << row.on);
        write_float(block_of(h) + B::heading, sign * (90.0f - row.error));
        write_u8(block_of(h) + B::turning_plays, row.on ? 1 : 0);
        step(h);
        EXPECT_EQ(sound_on(h), row.want);
    }
    write_u8(block_of(h) + B::turning_plays, 0);
    end(h);
    end(target);
}

// A target above or below is met by the tilt within its limits.
TEST_F(FixedTurret, TheTiltHoldsWithinItsLimits) {
    for (float dy : {20.0f, -20.0f}) {
        SCOPED_TRACE(dy);
        Placed p, mark;
        mark.side = 1;
        mark.z = 40.0f;  // straight ahead, along the rest direction
        mark.y = 21.0f + dy;
        p.rate = 3000.0f;
        const auto [at, mark_at] = plant_with_target(p, mark);
        flag(0);
        const std::uint32_t target = spawn(mark_at);
        const std::uint32_t h = spawn(at);
        flag(1);
        aim_at_mark(h);
        for (int i = 0; i < 5; ++i) step(h);
        const float t = tilt(h);
        EXPECT_TRUE(t == 30.0f || t == -10.0f) << t;
        EXPECT_NE(dy > 0.0f ? 1 : 0, t == 30.0f ? 0 : 1) << "up and down meet different limits";
        write_u8(block_of(h) + B::turning_plays, 0);
        end(h);
        end(target);
    }
}

// ---- hits, the burst and the end ----

TEST_F(FixedTurret, TheLastHitLeavesTheListsAndTheNextUpdateBurstsAndEnds) {
    for (bool near : {true, false}) {
        SCOPED_TRACE(near);
        Placed p;
        p.third = 1;
        const std::uint32_t at = plant(p);
        const std::uint32_t h = spawn(at);
        write_u8(block_of(h) + B::turning_plays, 1);
        const std::uint32_t first = hit_by_shot(h, 10);
        EXPECT_FALSE(alive(first));
        EXPECT_EQ(state(h), B::state_active);
        const std::uint32_t shot = hit_by_shot(h, 60);
        EXPECT_FALSE(alive(shot));
        EXPECT_EQ(state(h), B::state_destroyed);
        EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
        EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
        EXPECT_FALSE(sound_on(h)) << "the turning sound stops";
        // Hits without hit points left only end the shot.
        {
            CallRecorder calls(rdram, ctx);
            calls.trace(true);
            const std::uint32_t late = hit_by_shot(h, 5);
            EXPECT_FALSE(alive(late));
            EXPECT_TRUE(calls.named({"func_800864BC", "func_8006AD68", "ovl0_func_800E3C0C"}).empty());
        }
        in_range(near);
        lay_terrain_light();
        {
            CallRecorder calls(rdram, ctx);
            calls.trace(true);
            step(h);
            EXPECT_EQ(calls.named({"func_80066E84"}).size() >= 5 && calls.named({"func_80066E84"}).size() <= 9, true);
            EXPECT_EQ(calls.named({"func_80061124"}).size(), 1u);
            EXPECT_EQ(calls.named({"func_80067184"}).size(), 1u);
            EXPECT_EQ(calls.named({"func_80068250"}).size(), 1u);
            EXPECT_TRUE(calls.named({"func_8003F0D0"}).empty()) << "no range check after the burst";
        }
        EXPECT_FALSE(alive(h)) << "the burst ends the task";
        EXPECT_EQ(read_u16(at + P::live_handle), none);
        in_range(true);
        keep_heap_use();
    }
}

// The placement is handed back as destroyed only when no hit points are left.
TEST_F(FixedTurret, TheEndHandsThePlacementBackDestroyedOnlyWithoutHitPoints) {
    for (std::uint32_t hp : {50u, 0u}) {
        SCOPED_TRACE(hp);
        Placed p;
        p.hp = hp;
        const std::uint32_t at = plant(p);
        const std::uint32_t h = spawn(at);
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        end(h);
        const std::vector<RecordedCall> handed = calls.named({"ovl0_func_800E3968"});
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].a[1], hp == 0 ? 1u : 0u);
        EXPECT_EQ(handed[0].a[2], at);
        EXPECT_EQ(handed[0].a[3], 0u);
        EXPECT_EQ(calls.named({"func_800675F8"}).size(), 1u);
    }
}

// A pool with no block to give: the task ends with one line, its end hands
// nothing to a record it never got and frees no node tree it never built.
// (The spawner then stores the ended task's handle in the placement: its
// own step, after the create message.)
TEST_F(FixedTurret, ARefusedRecordEndsTheTaskWithoutTouchingARecord) {
    const std::uint32_t at = plant();
    leave_heap_for_an_instance_only();
    if (HasFatalFailure()) return;
    ::testing::internal::CaptureStdout();
    std::uint32_t h = none;
    std::vector<RecordedCall> handed, freed;
    {
        CallRecorder calls(rdram, ctx);
        calls.trace(true);
        h = spawn(at);
        handed = calls.named({"ovl0_func_800E3968", "ovl0_func_800DE144", "ovl0_func_800CEC6C"});
        freed = calls.named({"func_80065E08", "func_8004F000"});
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    give_back_heap();
    EXPECT_NE(out.find("[aesk] ovl0_func_800CE100: object block pool exhausted"), std::string::npos) << out;
    EXPECT_FALSE(h != none && alive(h)) << "the task is ended";
    EXPECT_TRUE(handed.empty()) << "no record was made, so none is handed back or released";
    ASSERT_EQ(freed.size(), 1u) << "no tree built; the instance released";
    EXPECT_EQ(freed[0].name, "func_8004F000");
    keep_heap_use();
}

TEST_F(FixedTurret, MessagesOutsideTheTableAndSixDoNothing) {
    const std::uint32_t h = spawn(plant());
    const std::vector<std::uint8_t> before = read_bytes(block_of(h), B::size);
    for (std::uint32_t m : {0u, 6u, 8u, 9u, 11u, 0x10006u}) message(h, m, 0);
    EXPECT_EQ(read_bytes(block_of(h), B::size), before);
    end(h);
}

// ---- the draw ----

// Part A turns about the vertical by the heading, part B about X by the
// tilt, each from its rest pose.
TEST_F(FixedTurret, TheDrawTurnsBothParts) {
    write_float(identity43_one, 1.0f);
    const std::uint32_t h = spawn(plant());
    const std::uint32_t b = block_of(h);
    write_float(b + B::heading, 90.0f);
    write_float(b + B::tilt, 90.0f);
    constexpr std::uint32_t draw_record = scratch_start + 0x2100, view = scratch_start + 0x2200;
    for (std::uint32_t a = 0; a < 0x100; a += 4) write_u32(view + a, 0);
    write_u32(draw_record, view);
    write_u8(game_cutscene_active, 1);
    message(h, 4, draw_record);
    write_u8(game_cutscene_active, 0);
    const std::uint32_t a = read_u32(b + B::part_a) + ModelNode::matrix;
    const std::uint32_t g = read_u32(b + B::part_b) + ModelNode::matrix;
    // A turn about Y keeps the Y column; one about X keeps the X column.
    EXPECT_NEAR(read_float(a + 4 * 4), 1.0f, 1e-5f);
    EXPECT_NEAR(read_float(a), 0.0f, 1e-5f);
    EXPECT_NEAR(read_float(g), 1.0f, 1e-5f);
    EXPECT_NEAR(read_float(g + 4 * 4), 0.0f, 1e-5f);
    end(h);
}

}  // namespace

namespace {

// Placements are level data that mods can change: each bad one stops with
// one line naming the handler.
struct BadTurret {
    const char* name;
    void (*run)(FixedTurret& t);
    const char* message;
};

class FixedTurretBadInput : public FixedTurret, public ::testing::WithParamInterface<BadTurret> {
public:
    void unnamed_model() {
        write_cstring(D::model_name, "none");
        spawn(plant());
    }
    void create_with(std::uint32_t placement) {
        const std::uint32_t h = TaskTest::create(80, 2);
        set_args({record_of(h), task_msg_create, placement});
        call_game(ovl0_func_800CE100);
    }
    void step_with(std::uint32_t argument) {
        const std::uint32_t h = spawn(plant());
        set_args({record_of(h), task_msg_step, argument});
        call_game(ovl0_func_800CE100);
    }
};

TEST_P(FixedTurretBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadTurret& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, FixedTurretBadInput,
    ::testing::Values(
        BadTurret{"placement_past_rdram",
                  [](FixedTurret& t) { static_cast<FixedTurretBadInput&>(t).create_with(0x80800000u - 0x10); },
                  "\\[aesk\\] ovl0_func_800CE100: record outside RDRAM at 0x807FFFF0"},
        BadTurret{"model_not_registered", [](FixedTurret& t) { static_cast<FixedTurretBadInput&>(t).unnamed_model(); },
                  "\\[aesk\\] ovl0_func_800CE100: no registered model of the fixed turret's name at 0x80098F18"},
        BadTurret{"time_step_outside_rdram",
                  [](FixedTurret& t) { static_cast<FixedTurretBadInput&>(t).step_with(0x80800000u); },
                  "\\[aesk\\] ovl0_func_800CE100: record outside RDRAM at 0x80800000"}),
    [](const ::testing::TestParamInfo<BadTurret>& i) { return std::string(i.param.name); });

}  // namespace
