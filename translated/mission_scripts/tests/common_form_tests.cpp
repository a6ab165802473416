// The event table as the scripts meet it, their own registrations and
// routines on the landed table code: the 48th entry taken like any other
// and the 49th lost with one line naming its routine, conditions tested at
// their thresholds and together, a timed entry down to exactly 0, entries
// registered from a firing routine, and a stopped clock that fires nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"
#include "mission_scripts/tests/script_run.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using translated::section_overlay0;
using translated::testing::StandInContract;
using translated::testing::StandIns;
using translated::testing::StandInRegisters;
using Slot = MissionEventSlot;

// Script 2's first event routine: one line, clip 11 with no wait.
constexpr std::uint32_t one_line = 0x800F3698;
const std::vector<Queued> the_line = {{11, 0}};
// A routine of the test's own that registers one_line twice, as any
// script routine may register from inside the dispatch.
constexpr std::uint32_t registering = 0x800FA040u;

class CommonForm : public ScriptBench {
protected:
    void add_stand_ins(StandIns& s) override {
        s.add({"REGISTERING", registering, section_overlay0, 0, {}, {}, {},
               [](std::uint8_t* rdram, StandInRegisters&) {
                   for (int i = 0; i < 2; ++i) {
                       RegisterContext own{};
                       own.r[mips::sp] = mips::addr(0x80680000u);
                       mips::store_u32(rdram, mips::addr(0x80680010u), 0);
                       own.r[mips::a0] = mips::addr(one_line);
                       ovl0_func_800B90FC(rdram, &own);
                   }
               }},
              registering_contract_);
    }
    std::uint32_t condition(std::uint32_t routine, std::uint32_t b, std::uint32_t v, std::uint32_t c, std::int32_t t) {
        set_stack_arg(0, static_cast<std::uint32_t>(t));
        set_args({routine, b, v, c});
        call_game(ovl0_func_800B90FC);
        return v0();
    }
    std::uint32_t timed(std::uint32_t routine, float seconds) {
        set_args({routine, std::bit_cast<std::uint32_t>(seconds)});
        call_game(ovl0_func_800B9130);
        return v0();
    }
    void dispatch(float dt) {
        set_args({});
        mips::set_fpr_s(&ctx, 12, dt);
        call_game(ovl0_func_800EBB90);
    }
    void word(std::uint32_t n, std::int32_t v) { write_u32(MissionVariables::word_at(n), static_cast<std::uint32_t>(v)); }
    void byte(std::uint32_t n, std::uint32_t v) { write_u8(MissionVariables::byte_at(n), v); }

private:
    StandInContract registering_contract_{registering, "a script routine that registers two events", section_overlay0, {}, 0, {}};
};

TEST_F(CommonForm, TheLastEntryIsTakenLikeAnyOtherAndTheNextRegistrationIsLostWithALine) {
    byte(1, 0);
    for (std::uint32_t i = 0; i + 1 < Slot::count; ++i) ASSERT_EQ(condition(one_line, 1, 1, 0, 0), 1u) << i;  // waits on byte 1
    const std::vector<std::uint8_t> before = read_bytes(Slot::table, Slot::size * (Slot::count - 1));
    ::testing::internal::CaptureStdout();
    call_at(script_1.set_up);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[aesk] ovl0_func_800B90FC: the event table is full, the event of callback 0x800F34AC is lost\n");
    EXPECT_TRUE(read_bytes(Slot::table, Slot::size * (Slot::count - 1)) == before) << "the first 47 entries kept";
    const std::vector<Registration> all = registered(rdram);
    ASSERT_EQ(all.size(), Slot::count);
    EXPECT_EQ(Slot::at(Slot::count - 1), 0x800FE5C0u);
    EXPECT_EQ(all.back(), script_1.registrations.front()) << "entry 47 took the first registration";
    // A full table loses the set-up's reaction, and nothing else changes.
    word(20, 1);
    dispatch(1.0f / 60);
    EXPECT_TRUE(queued(rdram).empty());
}

TEST_F(CommonForm, AConditionOnNothingFiresAtTheNextDispatch) {
    ASSERT_EQ(condition(one_line, 0, 0, 0, 0), 1u);
    EXPECT_TRUE(queued(rdram).empty());
    dispatch(1.0f / 60);
    EXPECT_EQ(queued(rdram), the_line);
    EXPECT_EQ(read_u8(Slot::at(0) + Slot::active), 0u);
    dispatch(1.0f / 60);
    EXPECT_EQ(queued(rdram), the_line) << "once";
}

TEST_F(CommonForm, ATimedEntryFiresWhenItsSecondsReachExactlyZero) {
    ASSERT_EQ(timed(one_line, 1.5f), 1u);
    dispatch(0.5f);
    dispatch(0.5f);
    EXPECT_TRUE(queued(rdram).empty());
    EXPECT_EQ(read_float(Slot::at(0) + Slot::delay), 0.5f);
    dispatch(0.5f);
    EXPECT_EQ(queued(rdram), the_line) << "the third dispatch";
    EXPECT_EQ(read_u32(Slot::at(0) + Slot::delay), 0u) << "exactly 0.0 left";
    open_speech(rdram);
    ASSERT_EQ(timed(one_line, 0.0f), 1u);
    dispatch(0.5f);
    EXPECT_EQ(queued(rdram), the_line) << "no seconds: the first dispatch";
}

TEST_F(CommonForm, AWordConditionFiresAtItsThresholdAndWaitsBelowIt) {
    call_at(script_7.set_up);
    word(20, 0);
    dispatch(1.0f / 60);
    EXPECT_TRUE(queued(rdram).empty());
    word(20, 1);
    dispatch(1.0f / 60);
    EXPECT_EQ(queued(rdram), expected_lines(rdram, script_7.events[0].lines));

    call_game(ovl0_func_800EBCF4);
    call_at(script_1.set_up);
    word(1, 20);
    dispatch(1.0f / 60);
    EXPECT_EQ(read_u32(MissionVariables::word_at(115)), 0u) << "one below waits";
    word(1, 21);
    dispatch(1.0f / 60);
    EXPECT_EQ(read_u32(MissionVariables::word_at(115)), 6u);
}

TEST_F(CommonForm, AByteAndAWordConditionFireOnlyWhenBothHoldInOneDispatch) {
    ASSERT_EQ(condition(one_line, 5, 1, 13, 2), 1u);
    byte(5, 1);
    word(13, 1);
    dispatch(1.0f / 60);
    byte(5, 0);
    word(13, 2);
    dispatch(1.0f / 60);
    EXPECT_TRUE(queued(rdram).empty());
    byte(5, 1);
    dispatch(1.0f / 60);
    EXPECT_EQ(queued(rdram), the_line);
}

TEST_F(CommonForm, AnEntryRegisteredDuringTheDispatchInALaterSlotFiresInTheSameWalk) {
    ASSERT_EQ(condition(registering, 0, 0, 0, 0), 1u);
    dispatch(1.0f / 60);
    // The first registration took the slot just freed (examined from the
    // next dispatch on), the second the next slot, which the walk reached.
    EXPECT_EQ(queued(rdram), the_line);
    EXPECT_EQ(read_u8(Slot::at(0) + Slot::active), 1u);
    EXPECT_EQ(read_u32(Slot::at(0) + Slot::callback), one_line);
    EXPECT_EQ(read_u8(Slot::at(1) + Slot::active), 0u);
    dispatch(1.0f / 60);
    EXPECT_EQ(queued(rdram), (std::vector<Queued>{{11, 0}, {11, 0}}));
}

class StoppedClock : public ScriptRun {};

TEST_F(StoppedClock, FiresNothingAndKeepsTheTimersAndClocks) {
    start(mission_seven);
    write_u32(MissionVariables::word_at(20), 1);
    write_u32(mission_flags, mission_flag_hold_update);
    write_float(MissionScript::float_slots + 4 * 7, 2.5f);
    write_float(MissionFrame::mission_elapsed, 7.25f);
    const std::vector<Effect> all = drive(1.0f / 60, 0.5f);
    EXPECT_TRUE(only(all, "line").empty());
    EXPECT_EQ(registered(rdram), script_7.registrations) << "every entry still waiting";
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 7), 2.5f);
    EXPECT_EQ(read_float(MissionFrame::mission_elapsed), 7.25f);
    EXPECT_EQ(read_u32(MissionFrame::mission_clock), 0u);
    // Once the clock runs again the entry fires.
    write_u32(mission_flags, 0);
    EXPECT_EQ(only(drive(1.0f / 60, 1.0f / 60), "line"), (std::vector<Effect>{line(99, 1.0f), line(257, 1.6f)}));
}

}  // namespace
