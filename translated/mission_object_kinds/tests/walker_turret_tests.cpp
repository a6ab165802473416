// The walker's turret control on a block of its own with a real combat
// record: toward a planted target it turns at its rate and stops at its
// yaw limit; without a target it goes back to rest with no limit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/fixed_turret_fixture.h"
#include "mission_object_kinds/tests/object_kind_test.h"
#include "mission_objects/mission_objects.h"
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

class WalkerTurret : public TurretData<object_kind_test::ObjectKindTest> {
protected:
    WalkerTurret() : TurretData(ovl0_func_800CE100) {}
    static constexpr std::uint32_t walker_placement = scratch_start + 0x1000;
    static constexpr float dt = 1.0f / 30;

    void SetUp() override {
        ObjectKindTest::SetUp();
        if (HasFatalFailure()) return;
        plant_turret_data();
        write_u32(mission_setting_index, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        flag(0);  // the target holds still
        const std::pair<std::uint32_t, float> floats[] = {
            {WD::aim_degrees, degrees}, {WD::aim_angles, degrees}, {WD::aim_still, 1.0f}, {WD::aim_noisy, 5.0f},
            {WD::aim_rate, 1.0f}, {WD::rest_degrees, degrees}, {WD::rest_angles, degrees}, {WD::rest_still, 1.0f},
            {WD::rest_noisy, 5.0f}, {WD::rest_rate, 1.0f}, {WD::yaw_limits, 20.0f}, {WD::yaw_limits + 4, -20.0f},
            {WD::pitch_limits, 10.0f}, {WD::pitch_limits + 4, -10.0f}, {WD::turret_rest, 0.0f},
            {WD::turret_rest + 4, 0.0f}, {WD::turret_rest + 8, 1.0f}};
        for (const auto& [at, v] : floats) write_float(at, v);
        // The task system's block page and the record pool's page come with
        // their first blocks: the tests' own heap use.
        end(TaskTest::create(10, 2));
        call_v0(ovl0_func_800DDE48, {call_v0(ovl0_func_800DDBD0, {M::size})});
        keep_heap_use();
    }

    // A walker's block at (10, 20, 30) facing +z, its record made by its
    // set-up with the placement's turn rate.
    void make_walker(float rate) {
        for (std::uint32_t a = 0; a < WQ::size; a += 4) write_u32(walker_placement + a, 0);
        write_u16(walker_placement + P::live_handle, none);
        write_u32(walker_placement + P::spawn_hp_max, P::named_word_value);
        write_u32(walker_placement + P::hit_points_per_setting, 40);
        write_float(walker_placement + WQ::turn_rate, rate);
        write_float(walker_placement + WQ::targeting_first, 3.1415926f);
        write_float(walker_placement + WQ::targeting_second, 1000.0f);
        task_ = TaskTest::create(85, 2);
        block_ = read_u32(record_of(task_) + T::data);
        for (std::uint32_t a = 0; a < W::size; a += 4) write_u32(block_ + a, 0);
        write_u32(block_ + ObjectBlockPrefix::placement, walker_placement);
        write_u32(record_of(task_) + T::object, block_);
        const float frame[9] = {10, 20, 30, 0, 0, 1, 0, 1, 0};
        for (std::uint32_t k = 0; k < 9; ++k) write_float(block_ + 4 * k, frame[k]);
        set_stack_arg(0, 0);
        set_args({block_ + ObjectBlockPrefix::combat_record, 0, record_of(task_), 0x800C44CCu});
        call_game(ovl0_func_800DE048);
        record_ = read_u32(block_ + ObjectBlockPrefix::combat_record);
        ASSERT_NE(record_, 0u);
    }
    void TearDown() override {
        if (record_ != 0) call_v0(ovl0_func_800DE144, {block_ + ObjectBlockPrefix::combat_record});
        if (task_ != 0) end(task_);
        ObjectKindTest::TearDown();
    }
    void turret_step() {
        set_args({block_, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_800C0B5C);
    }
    float yaw() const { return read_float(block_ + W::yaw); }

    std::uint32_t task_ = 0, block_ = 0, record_ = 0;
};

TEST_F(WalkerTurret, TowardItsTargetTheTurretStopsAtItsYawLimit) {
    Placed mark;
    mark.side = 1;
    mark.x = 20.0f;  // 90 degrees to the side, at the turret's height
    mark.y = 20.0f;
    const std::uint32_t at = plant_level({{unit("mark", mark)}, {}}).named.at("mark");
    fill(at, mark);
    const std::uint32_t target = spawn(at);
    make_walker(300.0f);  // ten degrees a step
    write_u32(record_ + M::target_link + TargetLink::target_name, target_name);
    call_v0(ovl0_func_800E18A0, {record_, 6, 6, std::bit_cast<std::uint32_t>(dt)});
    ASSERT_EQ(read_u16(record_ + M::target_link + TargetLink::target_handle), target);
    turret_step();
    EXPECT_NEAR(std::fabs(yaw()), 10.0f, 1e-3f);
    EXPECT_NE(read_u8(block_ + W::motor_plays), 0u) << "the motor runs while the turn is large";
    for (int i = 0; i < 5; ++i) turret_step();
    EXPECT_EQ(std::fabs(yaw()), 20.0f) << "held at the limit";
    EXPECT_NEAR(read_float(block_ + W::pitch), 0.0f, 1e-3f);
    write_u8(block_ + W::motor_plays, 0);
    end(target);
}

// The way back to rest is not limited: from beyond the limits the turret
// turns by its rate, and the motor stops once at rest.
TEST_F(WalkerTurret, BackToRestTheLimitsDoNotHold) {
    make_walker(30.0f);  // a degree a step
    write_float(block_ + W::yaw, 45.0f);
    turret_step();
    EXPECT_NEAR(yaw(), 44.0f, 1e-3f);
    EXPECT_NE(read_u8(block_ + W::motor_plays), 0u);
    write_float(block_ + W::yaw, 0.5f);
    turret_step();
    EXPECT_EQ(yaw(), 0.5f) << "within the still error nothing turns";
    EXPECT_EQ(read_u8(block_ + W::motor_plays), 0u) << "and the motor stops";
}

}  // namespace
