// The mission's event table: arming takes the first free slot and refuses
// the 49th event, the walk counts timers down and tests the conditions on
// the mission's variables, frees a slot before its callback runs (so an
// event fires once and a callback may arm into the slot it left), and an
// event armed by a callback into a slot the walk has yet to reach fires in
// the same walk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_frame/mission_frame.h"
#include "records/level_objects.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using translated::section_overlay0;
using translated::testing::MissionTest;
using translated::testing::RegisterUse;
using translated::testing::StandInContract;
using translated::testing::StandIns;
using translated::testing::StandInRegisters;
using Slot = MissionEventSlot;

// The mission's event callbacks take no argument and give no result.
constexpr std::uint32_t callback_at(std::uint32_t k) { return 0x800F7000u + 0x40 * k; }
constexpr std::uint32_t callbacks = 4;
constexpr std::uint32_t arming_callback = callbacks;  // arms two timed events of 0
constexpr std::uint32_t table_bytes = Slot::count * Slot::size;

// A test arms through condition() or timed(), runs walk(), and reads from fired() which callbacks
// ran. Slots are given out from 0 upward on a disarmed table, so the order of the arming calls
// tells which slot an event sits in, and the tests rely on that when they read a slot directly.
class EventTable : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override {
        for (std::uint32_t k = 0; k <= callbacks; ++k) {
            contracts_[k] = StandInContract{callback_at(k), "a mission's event callback", section_overlay0, {}, 0, {}};
        }
        for (std::uint32_t k = 0; k < callbacks; ++k) {
            s.add({"EVENT" + std::to_string(k), callback_at(k), section_overlay0, 0, {}, {}, {}, {}}, contracts_[k]);
        }
        s.add({"ARMING", callback_at(arming_callback), section_overlay0, 0, {}, {}, {},
               [](std::uint8_t* rdram, StandInRegisters&) {
                   for (int i = 0; i < 2; ++i) {
                       // A fresh context for each call keeps the registers of the walk in progress
                       // out of the arming routine's hands. It starts zeroed, so the stack pointer
                       // has to be set before the call.
                       RegisterContext own{};
                       own.r[mips::sp] = mips::addr(0x80680000u);
                       own.r[mips::a0] = mips::addr(callback_at(1));
                       // All bits zero is 0.0f, so the delay has already run out when the walk
                       // comes to the slot.
                       own.r[mips::a1] = 0;
                       ovl0_func_800EBD9C(rdram, &own);
                   }
               }},
              contracts_[arming_callback]);
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        // Poison first, disarm second: disarming clears only the active bytes, so the other fields
        // keep poison_word until an arming writes them, and a field that was left alone can be
        // told from one written as 0.
        for (std::uint32_t i = 0; i < table_bytes; i += 4) write_u32(Slot::table + i, poison_word);
        call_game(ovl0_func_800EBCF4);
        // Variables are numbered from 1. A number of 0 in an event means that it has no variable
        // of that kind to test.
        for (std::uint32_t i = 1; i <= MissionVariables::count; ++i) {
            write_u8(MissionVariables::byte_at(i), 0);
            write_u32(MissionVariables::word_at(i), 0);
        }
    }
    // Gives the arming routine's result: 1 when a slot was taken, 0 when the table is full. The
    // first four arguments travel in registers and the last two, threshold and mode, on the stack.
    std::uint32_t condition(std::uint32_t callback, std::uint32_t byte_var, std::uint32_t byte_value,
                            std::uint32_t word_var, std::int32_t word_value, std::uint32_t mode) {
        set_stack_arg(0, static_cast<std::uint32_t>(word_value));
        set_stack_arg(1, mode);
        set_args({callback, byte_var, byte_value, word_var});
        call_game(ovl0_func_800EBD1C);
        return v0();
    }
    // A float that follows an integer argument travels in an integer register, so the delay is
    // handed over as its bits: 5.0f goes in as 0x40A00000.
    std::uint32_t timed(std::uint32_t callback, float delay) {
        set_args({callback, std::bit_cast<std::uint32_t>(delay)});
        call_game(ovl0_func_800EBD9C);
        return v0();
    }
    // The step is the walk's float argument in f12. Its result of 1 is checked here, so the tests
    // that use this helper need not repeat it.
    void walk(float step = 1.0f / 60) {
        mips::set_fpr_s(&ctx, 12, step);
        call_game(ovl0_func_800EBB90);
        EXPECT_EQ(v0(), 1u);
    }
    // Empties the log after reading it, so a second call tells only what ran since the first.
    // Tests with several walks depend on this.
    std::vector<std::string> fired() {
        std::vector<std::string> names;
        for (const auto& c : stand_ins.log()) names.push_back(c.name);
        stand_ins.clear();
        return names;
    }
    // Compares with 1 instead of testing for non-zero, as the walk does: a byte of 2 is not an
    // armed slot.
    bool armed(std::uint32_t slot) const { return read_u8(Slot::at(slot) + Slot::active) == 1; }
    StandInContract contracts_[callbacks + 1];
};

using Names = std::vector<std::string>;

TEST_F(EventTable, TheFortyNinthArmingIsRefusedAndLeavesTheTable) {
    for (std::uint32_t i = 0; i < Slot::count; ++i) {
        // Conditions take the even slots and timers the odd ones, so the full table holds both
        // kinds. A refusal here ends the test, since the comparison below means nothing while a
        // slot is free.
        ASSERT_EQ(i % 2 == 0 ? condition(callback_at(0), 1, 2, 3, 4, 0) : timed(callback_at(1), 5.0f), 1u) << i;
    }
    const std::vector<std::uint8_t> full = read_bytes(Slot::table, table_bytes);
    // The refused events differ from those in the table in callback and values, so a write into an
    // occupied slot would change the bytes compared below.
    EXPECT_EQ(condition(callback_at(2), 9, 9, 9, 9, 9), 0u);
    EXPECT_EQ(timed(callback_at(2), 1.0f), 0u);
    EXPECT_EQ(read_bytes(Slot::table, table_bytes), full);
}

TEST_F(EventTable, ArmingWritesItsFieldsIntoTheFirstFreeSlot) {
    // Slot 0 looks taken by its active byte alone. Slot 1 is free but carries an old drop mark,
    // which arming must clear or the new event would be freed without its call.
    write_u8(Slot::at(0) + Slot::active, 1);
    write_u8(Slot::at(1) + Slot::drop, 1);
    // Values wider than a byte keep their low byte: 0x1207 is stored as 0x07, 0x4450 as 0x50 and
    // mode 0x101 as 0x01. The threshold keeps its full word, so -9 comes back signed.
    EXPECT_EQ(condition(callback_at(0), 0x1207, 0x33, 0x4450, -9, 0x101), 1u);
    const std::uint32_t c = Slot::at(1);
    EXPECT_EQ(read_u32(c + Slot::callback), callback_at(0));
    EXPECT_EQ(read_u8(c + Slot::byte_variable), 0x07);
    EXPECT_EQ(read_u8(c + Slot::byte_value), 0x33);
    EXPECT_EQ(read_u8(c + Slot::word_variable), 0x50);
    EXPECT_EQ(read_u8(c + Slot::mode), 0x01);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(c + Slot::threshold)), -9);
    EXPECT_EQ(read_u8(c + Slot::type), Slot::type_condition);
    EXPECT_EQ(read_u8(c + Slot::drop), 0);
    EXPECT_EQ(read_u8(c + Slot::active), 1);

    // -0.0f compares equal to 0.0f, so the delay is read back as bits to show that its sign
    // survives.
    EXPECT_EQ(timed(callback_at(1), -0.0f), 1u);
    const std::uint32_t t = Slot::at(2);
    EXPECT_EQ(read_u32(t + Slot::callback), callback_at(1));
    EXPECT_EQ(read_u32(t + Slot::delay), 0x80000000u);
    EXPECT_EQ(read_u8(t + Slot::type), Slot::type_timed);
    EXPECT_EQ(read_u32(t + Slot::threshold), poison_word) << "a timed event leaves the threshold";
}

TEST_F(EventTable, DisarmingClearsOnlyTheArmedBytes) {
    for (std::uint32_t i = 0; i < Slot::count; ++i) timed(callback_at(0), 2.0f);
    std::vector<std::uint8_t> want = read_bytes(Slot::table, table_bytes);
    // The expected image differs from the armed table in one byte per slot, so callbacks, delays
    // and types have to outlive the disarming.
    for (std::uint32_t i = 0; i < Slot::count; ++i) want[Slot::size * i + Slot::active] = 0;
    call_game(ovl0_func_800EBCF4);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_bytes(Slot::table, table_bytes), want);
}

// A variable number of 0 leaves that test out of the event, and the matching value and current
// value then play no part.
struct ConditionCase {
    const char* name;
    std::uint32_t byte_var, byte_value, byte_now;
    std::uint32_t word_var;
    std::int32_t word_value, word_now;
    std::uint32_t mode;
    bool fires;
};

// googletest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class Conditions : public EventTable, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, FireAsTheVariablesSay) {
    const ConditionCase& c = GetParam();
    if (c.byte_var != 0) write_u8(MissionVariables::byte_at(c.byte_var), c.byte_now);
    if (c.word_var != 0) write_u32(MissionVariables::word_at(c.word_var), static_cast<std::uint32_t>(c.word_now));
    ASSERT_EQ(condition(callback_at(2), c.byte_var, c.byte_value, c.word_var, c.word_value, c.mode), 1u);
    walk();
    EXPECT_EQ(fired(), c.fires ? Names{"EVENT2"} : Names{});
    // An event that fires gives its slot back, while one whose condition does not hold keeps it
    // for the next walk.
    EXPECT_EQ(armed(0), !c.fires);
}

// Mode 0 wants the word at or above the threshold, mode 1 wants it below, and modes 2 and 0xFF do
// not look at it; the byte must match in all of them. In signed_compare the threshold -1 would be
// 0xFFFFFFFF if taken as unsigned, and 0 would not reach it. The number 128 does not fit a signed
// byte, so the last case also shows that stored numbers are read back unsigned.
const ConditionCase condition_cases[] = {
    {"no_variables", 0, 0, 0, 0, 0, 0, 0, true},
    {"byte_equal", 5, 3, 3, 0, 0, 0, 0, true},
    {"byte_differs", 5, 3, 4, 0, 0, 0, 0, false},
    {"byte_equal_word_below_least", 5, 3, 3, 50, 9, 8, 0, false},
    {"word_at_threshold", 0, 0, 0, 50, 9, 9, 0, true},
    {"word_above_threshold", 0, 0, 0, 50, 9, 10, 0, true},
    {"word_below_threshold", 0, 0, 0, 50, 9, 8, 0, false},
    {"signed_compare", 0, 0, 0, 50, -1, 0, 0, true},
    {"below_mode_equal", 0, 0, 0, 50, 9, 9, 1, false},
    {"below_mode_below", 0, 0, 0, 50, 9, -3, 1, true},
    {"other_mode_always", 0, 0, 0, 50, 9, -100, 2, true},
    {"other_mode_still_needs_the_byte", 7, 1, 0, 50, 9, -100, 0xFF, false},
    {"last_variables", 128, 200, 200, 128, 0x7FFFFFFF, 0x7FFFFFFF, 0, true},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Walk, Conditions, ::testing::ValuesIn(condition_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTable, AConditionThatNeverHoldsStaysArmed) {
    condition(callback_at(0), 9, 1, 0, 0, 0);
    for (int frame = 0; frame < 300; ++frame) walk();
    EXPECT_TRUE(fired().empty());
    EXPECT_TRUE(armed(0));
}

TEST_F(EventTable, TimersCountDownAndFireOnceNotAboveZero) {
    timed(callback_at(0), 0.0f);
    timed(callback_at(1), -2.0f);
    timed(callback_at(2), 1.0f);
    walk(0.5f);
    EXPECT_EQ(fired(), (Names{"EVENT0", "EVENT1"}));
    EXPECT_FALSE(armed(0));
    EXPECT_FALSE(armed(1));
    // Halves are exact in binary: 1.0 - 0.5 leaves 0.5, and the next step leaves 0.0, so exact
    // comparison is sound here.
    EXPECT_EQ(read_float(Slot::at(2) + Slot::delay), 0.5f);
    walk(0.5f);
    EXPECT_EQ(fired(), Names{"EVENT2"}) << "exactly zero left fires";
    // Freeing a slot leaves its delay in place, so the value after the last step can still be
    // read.
    EXPECT_EQ(read_float(Slot::at(2) + Slot::delay), 0.0f);
    walk(0.5f);
    EXPECT_TRUE(fired().empty()) << "each event fires once";
}

TEST_F(EventTable, ATimerDoesNotMoveWithoutAWalk) {
    timed(callback_at(0), 0.25f);
    walk(0.0f);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(read_float(Slot::at(0) + Slot::delay), 0.25f);
    // 0.25 minus infinity is minus infinity, which is not above zero, so the timer fires.
    walk(std::numeric_limits<float>::infinity());
    EXPECT_EQ(fired(), Names{"EVENT0"});
}

TEST_F(EventTable, ASuppressedEventIsFreedWithoutItsCall) {
    timed(callback_at(0), 0.0f);
    condition(callback_at(1), 0, 0, 0, 0, 0);
    // The mark is set after arming because arming clears it. One timer and one condition, both due
    // at once, show that it holds for both kinds.
    write_u8(Slot::at(0) + Slot::drop, 1);
    write_u8(Slot::at(1) + Slot::drop, 1);
    walk();
    EXPECT_TRUE(fired().empty());
    EXPECT_FALSE(armed(0));
    EXPECT_FALSE(armed(1));
}

TEST_F(EventTable, OnlyArmedConditionAndTimedSlotsFire) {
    // Events without variables fire on the first walk, so one that does not is held back by the
    // byte changed below.
    condition(callback_at(0), 0, 0, 0, 0, 0);
    condition(callback_at(1), 0, 0, 0, 0, 0);
    condition(callback_at(2), 0, 0, 0, 0, 0);
    write_u8(Slot::at(0) + Slot::type, 2);      // no such kind: never fires
    write_u8(Slot::at(1) + Slot::active, 2);    // not 1: not waiting
    walk();
    EXPECT_EQ(fired(), Names{"EVENT2"});
    EXPECT_TRUE(armed(0));
    EXPECT_EQ(read_u8(Slot::at(1) + Slot::active), 2);
}

TEST_F(EventTable, ACallbackArmsIntoTheSlotItLeftAndIntoALaterOneFiringThisWalk) {
    // Byte variable 9 is 0 and the condition wants 1, so slot 0 stays taken and the arming event
    // lands in slot 1.
    condition(callback_at(3), 9, 1, 0, 0, 0);          // slot 0: waits throughout
    timed(callback_at(arming_callback), 0.0f);        // slot 1: arms two timers of 0
    walk();
    // The first lands in slot 1, already passed; the second in slot 2, ahead.
    EXPECT_EQ(fired(), (Names{"ARMING", "EVENT1"}));
    // Slot 1 now holds the first new timer. Had it been freed only after the call, the timers
    // would have gone to slots 2 and 3 and both would have fired in this walk.
    EXPECT_TRUE(armed(1));
    EXPECT_EQ(read_u32(Slot::at(1) + Slot::callback), callback_at(1));
    EXPECT_FALSE(armed(2));
    walk();
    EXPECT_EQ(fired(), Names{"EVENT1"});
    EXPECT_TRUE(armed(0));
}

TEST_F(EventTable, ACallbackWithoutARoutineIsTheLookupsFailure) {
    // No routine stands at this address. Arming stores it without complaint, and the lookup comes
    // only when the event fires.
    condition(0x800F6F00u, 0, 0, 0, 0, 0);
    // The step is set outside the death statement, so the walk is the one call in it that can die.
    mips::set_fpr_s(&ctx, 12, 0.0f);
    EXPECT_DEATH(call_game(ovl0_func_800EBB90), "Failed to find function at 0x800F6F00");
}

}  // namespace
