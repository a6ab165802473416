// The walker's turret control and destruction on a block of its own with a
// real combat record: toward a planted target the turret turns at its rate
// and stops at its yaw limit, without one it goes back to rest with no
// limit; the destruction's effects by mission, then the wreck or removal.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/fixed_turret_fixture.h"
#include "mission_object_kinds/tests/object_kind_fixture.h"
#include "aesk_testing/translated/call_recorder.h"
#include "assets/assets.h"
#include "mission_objects/mission_objects.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using namespace fixed_turret_test;
using W = WalkerBlock;
using WD = WalkerData;
using WQ = WalkerPlacement;
using M = MissionObjectBlock;
using T = GameTaskRecord;

// Plants the constants the walker code reads into emulated memory, builds a single walker there by
// hand and calls its routines one at a time. make_walker fills placement and block, lets the
// game's own routine make the combat record, and sets task_, block_ and record_, which the tests
// and TearDown share. The turret tests then step the aim and read the angles and the motor byte
// back, while the destruction test runs its routine once for each row under a call recorder. A
// test that releases the walker itself has to zero record_ and task_ again.
class WalkerSteps : public TurretData<translated::testing::ObjectKindTest> {
protected:
    static constexpr std::uint32_t walker_placement = scratch_start + 0x1000;
    static constexpr float step_time = 1.0f / 30;

    void SetUp() override {
        ObjectKindTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before anything is written to memory.
        if (HasFatalFailure()) return;
        plant_turret_data();
        flag(0);  // the target holds still
        // The degrees entries turn arccos results from radians into degrees, so the errors and
        // limits beside them are in degrees too. Each limit pair holds the highest value first and
        // the lowest four bytes later, the order in which aim_turn reads them. The rest direction
        // (0, 0, 1) makes yaw 0 look straight ahead.
        const std::pair<std::uint32_t, float> floats[] = {
            {WD::aim_degrees, degrees}, {WD::aim_angles, degrees}, {WD::aim_still, 1.0f}, {WD::aim_noisy, 5.0f},
            {WD::aim_rate, 1.0f}, {WD::rest_degrees, degrees}, {WD::rest_angles, degrees}, {WD::rest_still, 1.0f},
            {WD::rest_noisy, 5.0f}, {WD::rest_rate, 1.0f}, {WD::yaw_limits, 20.0f}, {WD::yaw_limits + 4, -20.0f},
            {WD::pitch_limits, 10.0f}, {WD::pitch_limits + 4, -10.0f}, {WD::turret_rest, 0.0f},
            {WD::turret_rest + 4, 0.0f}, {WD::turret_rest + 8, 1.0f}, {WD::debris_centre, 64.0f},
            {WD::debris_radius, 1.0f}, {WD::size_a, 64.0f}, {WD::size_b, 1.0f / 64}, {WD::size_c, 64.0f},
            {WD::smoke_scale, 1.0f}, {WD::scorch_width, 1.0f}, {WD::scorch_length, 1.0f}};
        for (const auto& [at, v] : floats) write_float(at, v);
        for (std::uint32_t at : {WD::base_a, WD::base_b, WD::base_c}) write_double(at, 1.0);
        // The second fire effect's model comes from the effect table by name.
        for (std::uint32_t t = 0; t < 4; ++t) write_u32(EffectSpawnerData::model_table + 4 * t, D::model_name);
    }

    // A walker's block at (10, 20, 30) facing +z, its record made by its
    // set-up with the placement's turn rate.
    void make_walker(float rate, std::uint32_t removed = 0) {
        for (std::uint32_t a = 0; a < WQ::size; a += 4) write_u32(walker_placement + a, 0);
        write_u16(walker_placement + P::live_handle, none);
        write_u32(walker_placement + P::spawn_hp_max, P::named_word_value);
        // The walker's set-up returns early as a wreck when its hit points come out at zero or
        // less, and the turn rate would then stay unset, so the placement needs a positive number
        // here.
        write_u32(walker_placement + P::hit_points_per_setting, 40);
        write_float(walker_placement + WQ::turn_rate, rate);
        write_float(walker_placement + WQ::targeting_first, 3.1415926f);
        write_float(walker_placement + WQ::targeting_second, 1000.0f);
        write_u32(walker_placement + WQ::removed, removed);
        task_ = TaskTest::create(85, 2);
        block_ = read_u32(record_of(task_) + T::data);
        for (std::uint32_t a = 0; a < W::size; a += 4) write_u32(block_ + a, 0);
        // The set-up called below finds the placement through this word, so it has to stand before
        // the call.
        write_u32(block_ + ObjectBlockPrefix::placement, walker_placement);
        write_u32(record_of(task_) + T::object, block_);
        // Nine words from the block's start: the position, the forward direction (0, 0, 1) and the
        // up direction (0, 1, 0). The aim takes its local space from them.
        const float frame[9] = {10, 20, 30, 0, 0, 1, 0, 1, 0};
        for (std::uint32_t k = 0; k < 9; ++k) write_float(block_ + 4 * k, frame[k]);
        set_stack_arg(0, 0);
        // The first argument is the address of the block's record word, through which the new
        // record comes back. The last is the address of the walker's own set-up,
        // ovl0_func_800C44CC.
        set_args({block_ + ObjectBlockPrefix::combat_record, 0, record_of(task_), 0x800C44CCu});
        call_game(ovl0_func_800DE048);
        record_ = read_u32(block_ + ObjectBlockPrefix::combat_record);
        ASSERT_NE(record_, 0u);
        // Its model: the registered "turret", also the wreck's name here.
        write_cstring(WD::wreck_model, "turret");
        const std::uint32_t instance = call_v0(func_8004E714, {D::model_name});
        ASSERT_NE(instance, 0u);
        write_u32(block_ + ObjectBlockPrefix::model, instance);
        write_u32(record_of(task_) + T::instance, instance);
        // The block was zeroed above, and the destruction multiplies the sizes of its effects by
        // these two. A scale of 1 gives its fires the factor 2 * 1 = 2.
        write_float(block_ + W::scale, 1.0f);
        write_float(block_ + W::radius, 2.0f);
    }
    void TearDown() override {
        // The record and the model are both reached through words in the block, and the block is
        // the task's data, so the task has to end after them.
        if (record_ != 0) call_v0(ovl0_func_800DE144, {block_ + ObjectBlockPrefix::combat_record});
        if (block_ != 0 && read_u32(block_ + ObjectBlockPrefix::model) != 0) call_v0(func_8004F000, {read_u32(block_ + ObjectBlockPrefix::model)});
        if (task_ != 0) end(task_);
        ObjectKindTest::TearDown();
    }
    // The routine takes the step time as the raw bits of a float in an integer register, hence the
    // cast.
    void turret_step() {
        set_args({block_, std::bit_cast<std::uint32_t>(step_time)});
        call_game(ovl0_func_800C0B5C);
    }
    float yaw() const { return read_float(block_ + W::yaw); }

    std::uint32_t task_ = 0, block_ = 0, record_ = 0;
};

TEST_F(WalkerSteps, TowardItsTargetTheTurretStopsAtItsYawLimit) {
    Placed mark;
    mark.side = 1;
    mark.x = 20.0f;  // 90 degrees to the side, at the turret's height
    mark.y = 20.0f;
    const std::uint32_t at = plant_level({{unit("mark", mark)}, {}}).named.at("mark");
    fill(at, mark);
    const std::uint32_t target = spawn(at);
    make_walker(300.0f);  // ten degrees a step
    // The link gets just the name, and the call below has to fill in the handle. Asserting the
    // handle first keeps a failed search from looking like a turret that does not turn.
    write_u32(record_ + M::target_link + TargetLink::target_name, target_name);
    call_v0(ovl0_func_800E18A0, {record_, 6, 6, std::bit_cast<std::uint32_t>(step_time)});
    ASSERT_EQ(read_u16(record_ + M::target_link + TargetLink::target_handle), target);
    turret_step();
    EXPECT_NEAR(std::fabs(yaw()), 10.0f, 1e-3f);
    EXPECT_NE(read_u8(block_ + W::motor_plays), 0u) << "the motor runs while the turn is large";
    // The second step brings the yaw to about 20 degrees, and each later one works out about 30
    // and is held back. The limit itself is then stored, which allows an exact comparison; the
    // side of the turn is left open by fabs.
    for (int i = 0; i < 5; ++i) turret_step();
    EXPECT_EQ(std::fabs(yaw()), 20.0f) << "held at the limit";
    EXPECT_NEAR(read_float(block_ + W::pitch), 0.0f, 1e-3f);
    write_u8(block_ + W::motor_plays, 0);
    end(target);
}

// The way back to rest is not limited: from beyond the limits the turret
// turns by its rate, and the motor stops once at rest.
TEST_F(WalkerSteps, BackToRestTheLimitsDoNotHold) {
    make_walker(30.0f);  // a degree a step
    // No target is linked, so the first aim pass turns nothing and the rest pass does the work.
    // Under the aiming limits one step from 45 degrees would end at 20, so a result of 44 shows
    // that they are not applied.
    write_float(block_ + W::yaw, 45.0f);
    turret_step();
    EXPECT_NEAR(yaw(), 44.0f, 1e-3f);
    EXPECT_NE(read_u8(block_ + W::motor_plays), 0u);
    write_float(block_ + W::yaw, 0.5f);
    turret_step();
    // An error of 0.5 is below the still error of 1, and aim_turn then returns before it writes an
    // angle, so the value must be exactly the one planted.
    EXPECT_EQ(yaw(), 0.5f) << "within the still error nothing turns";
    EXPECT_EQ(read_u8(block_ + W::motor_plays), 0u) << "and the motor stops";
}

// One case of the destruction. A removed value of 0 leaves a wreck, 1 scorches the ground and
// removes the walker, and 2 removes it without a scorch. The mission matters just while expanded
// is 0; otherwise both fires burn whatever its number.
struct DestructionRow {
    const char* name;
    std::uint32_t removed, mission;
    std::uint8_t expanded;
    std::size_t fires, scorches;
    std::uint32_t status;
    bool wreck;
};

TEST_F(WalkerSteps, TheDestructionBurnsByMissionThenWrecksOrRemoves) {
    const DestructionRow rows[] = {
        {"wreck", 0, 1, 0, 2, 0, W::status_wreck, true},
        {"mission_3_small", 0, 3, 0, 0, 0, W::status_wreck, true},
        {"mission_13_small", 2, 13, 0, 0, 0, W::status_removed, false},
        {"mission_9_expanded", 0, 9, 1, 2, 0, W::status_wreck, true},
        {"scorched", 1, 1, 0, 2, 1, W::status_removed, false},
        {"removed", 2, 1, 0, 2, 0, W::status_removed, false},
    };
    for (const DestructionRow& row : rows) {
        SCOPED_TRACE(row.name);
        make_walker(30.0f, row.removed);
        lay_terrain_light();
        write_u32(mission_number, row.mission);
        write_u8(expanded_memory_flag, row.expanded);
        const std::uint32_t before = read_u32(block_ + ObjectBlockPrefix::model);
        std::vector<translated::testing::RecordedCall> fires, scorches, pieces, saved;
        {
            // The recorder lives in this inner block so that the releases further down are not
            // recorded; the vectors outside carry its results out.
            translated::testing::CallRecorder calls(rdram, ctx);
            calls.trace(true);
            set_args({block_});
            call_game(ovl0_func_800C11E8);
            fires = calls.named({"func_80067184"});
            scorches = calls.named({"func_80061124"});
            pieces = calls.named({"func_80066E84"});
            saved = calls.named({"ovl0_func_800E3AE0"});
        }
        EXPECT_EQ(fires.size(), row.fires);
        EXPECT_EQ(scorches.size(), row.scorches);
        // The number of pieces is a fixed least plus a random remainder, so a range is checked
        // here and not one value.
        EXPECT_GE(pieces.size(), 3u) << "the debris always flies";
        EXPECT_LE(pieces.size(), 7u);
        EXPECT_EQ(read_u8(block_ + W::status), row.status);
        const std::uint32_t after = read_u32(block_ + ObjectBlockPrefix::model);
        if (row.wreck) {
            EXPECT_NE(after, 0u);
            EXPECT_EQ(read_u32(record_of(task_) + T::instance), after) << "the task shows the wreck";
            EXPECT_EQ(saved.size(), 1u) << "the pose saved in the placement";
        } else {
            EXPECT_EQ(after, before) << "the model stays for the removal";
            EXPECT_TRUE(saved.empty());
        }
        // Each row needs a fresh walker, so this one is released here in TearDown's order. The
        // handles are zeroed along the way, or TearDown would release the last row's walker a
        // second time.
        call_v0(ovl0_func_800DE144, {block_ + ObjectBlockPrefix::combat_record});
        record_ = 0;
        call_v0(func_8004F000, {after});
        write_u32(block_ + ObjectBlockPrefix::model, 0);
        end(task_);
        task_ = 0;
        keep_heap_use();
    }
}

}  // namespace
