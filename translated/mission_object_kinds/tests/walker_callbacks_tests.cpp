// The walker's combat record set-up on a block of its own, run by the
// record's creation as the handler asks for it: intact or wreck.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using B = WalkerBlock;
using D = WalkerData;
using Q = WalkerPlacement;
using M = MissionObjectBlock;
using P = LevelObjectRecord;
using T = GameTaskRecord;

// The set-up reads its input from a placement in scratch memory and writes to the data block of a
// real task. SetUp joins the two through the block's placement pointer, attach() then creates the
// combat record, and the tests read the results from the block and the record.
class WalkerCallbacks : public translated::testing::MissionTest {
protected:
    static constexpr std::uint32_t placement = scratch_start + 0x1000;

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        start_tasks();
        // Fields not written below stay 0, among them the hit points, which each test sets before
        // it calls attach() to choose between intact and wreck.
        for (std::uint32_t a = 0; a < Q::size; a += 4) write_u32(placement + a, 0);
        write_u16(placement + P::live_handle, none);
        write_u32(placement + P::spawn_hp_max, P::named_word_value);
        write_float(placement + Q::turn_rate, 45.0f);
        write_float(placement + Q::targeting_first, 30.0f);
        write_float(placement + Q::targeting_second, 200.0f);
        write_u32(placement + Q::side, 1);
        write_float(placement + Q::weapon_burst, 2.0f);
        write_float(placement + Q::weapon_pause, 1.0f);
        write_u32(placement + Q::weapon_count, 3);
        write_float(D::recoil_start, 5.0f);
        write_float(D::fire_speed, 90.0f);
        write_float(D::fire_range, 300.0f);
        // With setting 0 the hit points come from the first entry, the one the tests write.
        write_u32(mission_setting_index, 0);
        // The pool's page comes and goes with its first block: the tests'
        // own heap use.
        call_v0(ovl0_func_800DDE48, {call_v0(ovl0_func_800DDBD0, {M::size})});
        task_ = TaskTest::create(85, 2);
        block_ = read_u32(record_of(task_) + T::data);
        // Cleared so that a field the set-up leaves alone reads as 0, which the wreck test relies
        // on.
        for (std::uint32_t a = 0; a < B::size; a += 4) write_u32(block_ + a, 0);
        write_u32(block_ + ObjectBlockPrefix::placement, placement);
        write_float(block_ + ObjectBody::position + 4, 20.0f);
        keep_heap_use();
    }
    void TearDown() override {
        // The record goes first, while the block that holds its pointer still belongs to a running
        // task. The call takes the address of that field, not the record's own address.
        if (read_u32(block_ + ObjectBlockPrefix::combat_record) != 0) call_v0(ovl0_func_800DE144, {block_ + ObjectBlockPrefix::combat_record});
        end(task_);
        MissionTest::TearDown();
    }

    // The record made as the handler makes it, the set-up run on it.
    std::uint32_t attach() {
        set_stack_arg(0, 0);
        // The first argument is the field that receives the new record, and the last is the
        // address of the set-up routine that the creation runs.
        set_args({block_ + ObjectBlockPrefix::combat_record, 0, record_of(task_), 0x800C44CCu});
        call_game(ovl0_func_800DE048);
        // An ASSERT cannot be used in a function that returns a value, so the tests assert on the
        // returned record themselves.
        EXPECT_EQ(v0(), 1u);
        return read_u32(block_ + ObjectBlockPrefix::combat_record);
    }

    std::uint32_t task_ = 0, block_ = 0;
};

TEST_F(WalkerCallbacks, TheSetUpOfAnIntactWalkerArmsItsRecordAndItsWeapon) {
    write_u32(placement + P::hit_points_per_setting, 40);
    // A non-zero mark in the cleared block makes its reset to 0 visible.
    write_u8(block_ + B::setup_mark, 9);
    const std::uint32_t r = attach();
    ASSERT_NE(r, 0u);
    EXPECT_EQ(read_u8(block_ + B::status), B::status_created);
    EXPECT_EQ(read_u8(block_ + B::setup_mark), 0u);
    EXPECT_FLOAT_EQ(read_float(block_ + B::recoil_timer), 5.0f);
    EXPECT_EQ(read_float(block_ + B::recoil_offset), 0.0f);
    EXPECT_FLOAT_EQ(read_float(block_ + B::turn_rate), 45.0f);
    // The 40 hit points of the placement are read back through the game's own getter.
    EXPECT_EQ(call_v0(ovl0_func_800E3BD8, {r}), 40u);
    EXPECT_EQ(read_u16(r + M::side), 1u);
    EXPECT_EQ(read_u8(r + M::target_link + TargetLink::targeting_on), 1u);
    EXPECT_EQ(read_u32(r + M::weapon(0) + WeaponRecord::fire_handler), D::fire_routine);
}

TEST_F(WalkerCallbacks, TheSetUpOfAWreckSetsItsStatusAndNothingElse) {
    // Zero hit points for the current setting are what makes the walker a wreck.
    write_u32(placement + P::hit_points_per_setting, 0);
    const std::uint32_t r = attach();
    ASSERT_NE(r, 0u);
    EXPECT_EQ(read_u8(block_ + B::status), B::status_wreck);
    // The recoil timer is loaded for a wreck as well, just as for an intact walker.
    EXPECT_FLOAT_EQ(read_float(block_ + B::recoil_timer), 5.0f);
    EXPECT_EQ(read_u32(r + M::weapon(0) + WeaponRecord::fire_handler), 0u) << "no weapon";
    EXPECT_EQ(read_u8(r + M::target_link + TargetLink::targeting_on), 0u);
    // The placement still asks for 45, so a 0 here shows that the turn rate was not copied.
    EXPECT_EQ(read_float(block_ + B::turn_rate), 0.0f);
}

}  // namespace
