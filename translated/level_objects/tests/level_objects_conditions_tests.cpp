/*
 * Runs the routines that decide whether a placed object spawns and those that change the mission's
 * variables, on records built in RDRAM. Each test plants a record and variable values, calls a
 * routine by its generated name, and checks the returned value or the memory. Where writes matter,
 * a snapshot taken just before the call is compared with memory afterwards, and a change outside
 * the listed ranges fails the test. Canaries around the variable arrays make a stray write show up
 * in that comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/write_set.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level_objects/level_objects.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace {

using namespace translated::records;
using translated::testing::AddressRange;
using translated::testing::RdramSnapshot;
using R = LevelObjectRecord;
using V = MissionVariables;

class Conditions : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t record = 0x80600000u;

    void SetUp() override {
        RdramTest::SetUp();
        // A cleared record names no variable and no grid word, so a test has to set only the
        // fields it is about.
        for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(record + o, 0);
        // Canaries over both variable arrays and what lies around them.
        translated::testing::fill_canary(rdram, {V::words - 0x40, 4 * V::count + 0x80});
        // Each span starts 0x40 bytes before its array and ends 0x40 bytes after it: for the bytes
        // that is 128 + 0x80 = 256 in all.
        translated::testing::fill_canary(rdram, {V::bytes - 0x40, V::count + 0x80});
    }
    // Gives back whatever v0 holds after the call; tests of routines checked only by their writes
    // ignore it.
    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }
    // The caller's frame, where the test passes the stack arguments.
    static constexpr AddressRange caller_frame{default_stack_top - 0x100, 0x200};

    void kind(std::uint32_t k) { write_u16(record + R::kind, static_cast<std::uint16_t>(k)); }
    // This helper and the next do no range check, so the index must be 1 to 128 or the test itself
    // writes outside the array.
    void word(std::uint32_t i, std::int32_t value) { write_u32(V::word_at(i), static_cast<std::uint32_t>(value)); }
    void byte(std::uint32_t i, std::uint8_t value) { write_u8(V::byte_at(i), value); }
};

TEST_F(Conditions, PlacementSortsByKindExpansionAndGridWord) {
    struct Case {
        std::uint32_t kind;
        bool needs_expansion, expanded;
        std::uint32_t field;  // the grid word set to 1, 0 = none
        std::uint32_t placement;
    };
    // Kinds 20 and 24 answer 1 with no grid word set, and 17 and 83 answer 0 even with one. In
    // between, each kind looks at its own grid word: kind 31 gives 2 with all of them 0, 1 with
    // grid_word set, and still 2 when only lit_grid_word is set. A record that needs the expansion
    // memory gives 0 without it, whatever its grid word says.
    const Case cases[] = {
        {0, false, false, 0, 1},   {20, false, false, 0, 1},  {24, false, false, 0, 1},
        {76, false, false, 0, 1},  {82, false, false, 0, 1},  {17, false, false, R::grid_word, 0},
        {83, false, false, R::grid_word, 0}, {200, false, false, 0, 0},  {5, false, false, 0, 0},
        {20, true, false, 0, 0},   {20, true, true, 0, 1},    {31, true, false, R::grid_word, 0},
        {31, false, false, 0, 2},  {31, false, false, R::grid_word, 1},
        {31, false, false, R::lit_grid_word, 2}, {25, false, false, R::generator_grid_word, 1},
        {25, false, false, R::grid_word, 2},     {50, false, false, R::lit_grid_word, 1},
        {79, false, false, R::grid_word, 2},     {80, false, false, R::grid_word, 1},
        {81, false, false, R::grid_word, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " field " + std::to_string(c.field));
        // The record is shared by the cases, so a grid word left from the case before would change
        // the answer.
        for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(record + o, 0);
        kind(c.kind);
        write_u8(record + R::needs_expansion, c.needs_expansion ? 1 : 0);
        write_u8(expanded_memory_flag, c.expanded ? 1 : 0);
        if (c.field != 0) write_u32(record + c.field, 1);
        EXPECT_EQ(run(func_8005A1B0, {record}), c.placement);
    }
}

TEST_F(Conditions, SpawnConditionsTestTheByteThenTheSignedWord) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t byte_index;
        std::uint8_t byte_value;
        std::uint32_t word_index;
        std::int32_t word_value, threshold;
        std::uint32_t holds;
    };
    const Case cases[] = {
        {31, 0, 0, 0, 0, 0, 1},        // no variables named
        {31, 0, 0, 7, 5, 5, 1},        // equal passes
        {31, 0, 0, 7, 4, 5, 0},        // one below fails
        {31, 0, 0, 7, -1, 0, 0},       // signed
        {31, 3, 0, 0, 0, 0, 0},        // byte unset
        {31, 3, 9, 0, 0, 0, 1},
        {31, 3, 0, 7, 9, 1, 0},        // the byte decides first
        {31, 128, 1, 128, 2, 2, 1},    // the last of each
        {31, 1, 1, 1, 2, 2, 1},        // the first of each
        {31, 129, 1, 0, 0, 0, 0},      // no such byte variable reads as 0
        {31, 0, 0, 0xFFFFFFFF, 9, 1, 0},  // no such word variable reads as 0
        {24, 3, 0, 7, -5, 0, 1},       // a trigger always spawns
        {11, 3, 0, 0, 0, 0, 1},        {83, 3, 0, 0, 0, 0, 1},  {17, 3, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " byte " + std::to_string(c.byte_index) + " word " +
                     std::to_string(c.word_index));
        for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(record + o, 0);
        kind(c.kind);
        // The out-of-range cases must not be planted: byte_at(129) is an address past the last
        // variable, and the test would damage the canaries itself.
        if (c.byte_index >= 1 && c.byte_index <= V::count) byte(c.byte_index, c.byte_value);
        if (c.word_index >= 1 && c.word_index <= V::count) word(c.word_index, c.word_value);
        translated::testing::PlacedRecordBuilder(rdram, record, c.kind).condition(c.byte_index, c.word_index, c.threshold);
        EXPECT_EQ(run(func_8005A248, {record}), c.holds);
        // A generator reads the same condition from its own fields.
        if (c.kind == 31) {
            translated::testing::PlacedRecordBuilder(rdram, record, LevelObjectRecord::kind_generator)
                .condition(c.byte_index, c.word_index, c.threshold);
            EXPECT_EQ(run(func_8005A248, {record}), c.holds) << "generator";
        }
    }
}

TEST_F(Conditions, VariablesChangeOnlyWhereTheirIndexesSay) {
    {
        RdramSnapshot before(rdram);
        set_stack_arg(0, 0);
        set_stack_arg(1, 77);
        // With every index 0 the 0x55, 12 and 77 must go nowhere. The snapshot is older than the
        // stack arguments, so the caller's frame has to be among the allowed changes.
        run(func_8005A334, {0, 0x55, 0, 12});
        EXPECT_EQ(before.changed_outside(rdram, {caller_frame}), std::vector<std::uint32_t>{}) << "all indexes 0";
    }
    word(2, 0x7FFFFFFF);
    word(128, 5);
    RdramSnapshot before(rdram);
    set_stack_arg(0, 128);
    set_stack_arg(1, static_cast<std::uint32_t>(-7));
    // The arguments are a byte variable with its value, then two pairs of word variable and
    // amount, the second pair on the stack. Byte 1 gets 0x1AB cut to 0xAB, word 2 goes from
    // 0x7FFFFFFF to 0x80000000, and word 128 goes from 5 to 5 - 7 = -2.
    run(func_8005A334, {1, 0x1AB, 2, 1});
    EXPECT_EQ(read_u8(V::byte_at(1)), 0xABu) << "the low byte";
    EXPECT_EQ(read_u32(V::word_at(2)), 0x80000000u) << "wraps at 32 bits";
    EXPECT_EQ(read_u32(V::word_at(128)), static_cast<std::uint32_t>(-2));
    // The allowed ranges are as wide as the variables, one byte and four bytes, so a byte store
    // that spilled into its neighbour would be listed.
    EXPECT_EQ(before.changed_outside(rdram, {caller_frame, {V::byte_at(1), 1}, {V::word_at(2), 4}, {V::word_at(128), 4}}),
              std::vector<std::uint32_t>{});
}

TEST_F(Conditions, IndexesOutsideTheVariablesChangeNothing) {
    // 4 x (i - 1) would reach the globals around the variables, the
    // cameras' terrain query among them.
    const std::uint32_t bad[] = {129, 0xFFFFFFFF, 0x80000000u, 0x40000000u, 0xFFFFFFFE};
    for (std::uint32_t i : bad) {
        SCOPED_TRACE(i);
        RdramSnapshot before(rdram);
        set_stack_arg(0, i);
        set_stack_arg(1, 3);
        run(func_8005A334, {i, 1, i, 1});
        EXPECT_EQ(before.changed_outside(rdram, {caller_frame}), std::vector<std::uint32_t>{});
        for (std::uint32_t k : {24u, 25u}) {
            for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(record + o, 0);
            kind(k);
            const std::uint32_t block = k == 24 ? R::trigger_outcomes : R::generator_outcomes;
            write_u32(record + block + MissionOutcome::word_variable, i);
            write_u32(record + block + MissionOutcome::amount, 1);
            write_u32(record + block + MissionOutcome::byte_variable, i);
            // The value is the last byte of a big-endian word, so writing the whole word three
            // bytes earlier puts 1 in the byte itself.
            write_u32(record + block + MissionOutcome::byte_value - 3, 1);
            RdramSnapshot again(rdram);
            // The trigger's condition field was cleared to 0, so the condition holds and the bad
            // indexes are really reached.
            run(func_8005A3A0, {record, 1});
            EXPECT_EQ(again.changed_outside(rdram, {caller_frame}), std::vector<std::uint32_t>{}) << "kind " << k;
        }
    }
}

TEST_F(Conditions, ABadIndexIsReportedOncePerRoutineAndTheByteDecidesFirst) {
    ::testing::internal::CaptureStdout();
    // The byte condition fails first: the bad word index is never read.
    translated::testing::PlacedRecordBuilder(rdram, record, 31).condition(3, 500, 0);
    byte(3, 0);
    EXPECT_EQ(run(func_8005A248, {record}), 0u);
    // Now read, twice: one line.
    byte(3, 1);
    // Byte 3 is now set, so the word condition is reached: number 500 reads as 0 and the threshold
    // is 0.
    EXPECT_EQ(run(func_8005A248, {record}), 1u) << "reads as 0, which meets 0";
    EXPECT_EQ(run(func_8005A248, {record}), 1u);
    set_stack_arg(0, 0);
    set_stack_arg(1, 0);
    // The same bad number from another routine must give a line of its own.
    run(func_8005A334, {0, 0, 500, 1});
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The whole output is compared, which also proves that the first call printed nothing and the
    // third added no second line.
    EXPECT_EQ(out,
              "[aesk] func_8005A248: no mission word variable 500 (1 to 128), left alone\n"
              "[aesk] func_8005A334: no mission word variable 500 (1 to 128), left alone\n");
}

TEST_F(Conditions, OutcomeBlocksOfTriggersAndGenerators) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t selector;
        bool condition_holds;
        int block;  // applied: 1, 2, or 0 = none
    };
    // Only the low byte of the selector counts: 0x101 picks the first block just as 1 does, while
    // 0 and 2 pick the second. A trigger whose condition fails applies neither block, and kinds
    // other than 24 and 25 have no outcomes to apply.
    const Case cases[] = {
        {25, 1, true, 1},  {25, 0, true, 2},  {25, 2, true, 2},  {25, 0x101, true, 1},
        {24, 1, true, 1},  {24, 0, true, 2},  {24, 2, true, 2},  {24, 1, false, 0},
        {31, 1, true, 0},  {20, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " selector " + std::to_string(c.selector));
        for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(record + o, 0);
        word(10, 100);
        word(11, 200);
        byte(20, 0);
        byte(21, 0);
        kind(c.kind);
        if (c.kind == 24) {
            byte(5, c.condition_holds ? 1 : 0);
            write_u32(record + R::trigger_byte_condition, 5);
        }
        const std::uint32_t first = record + (c.kind == 24 ? R::trigger_outcomes : R::generator_outcomes);
        // The two blocks name different variables and amounts, so applying the wrong one, or both,
        // cannot pass unnoticed.
        for (int b = 0; b < 2; ++b) {
            const std::uint32_t at = first + MissionOutcome::size * static_cast<std::uint32_t>(b);
            write_u32(at + MissionOutcome::word_variable, 10 + static_cast<std::uint32_t>(b));
            write_u32(at + MissionOutcome::amount, static_cast<std::uint32_t>(-3 - b));
            write_u32(at + MissionOutcome::byte_variable, 20 + static_cast<std::uint32_t>(b));
            // The word is 0xAA40 or 0xAA41; the 0xAA beside the value must not reach the variable.
            write_u32(at + MissionOutcome::byte_value - 3, 0xAA00 + 0x40 + static_cast<std::uint32_t>(b));
        }
        RdramSnapshot before(rdram);
        run(func_8005A3A0, {record, c.selector});
        std::vector<AddressRange> changed;
        if (c.block == 0) {
            EXPECT_EQ(before.changed_outside(rdram, {caller_frame}), std::vector<std::uint32_t>{});
            continue;
        }
        const std::uint32_t b = static_cast<std::uint32_t>(c.block - 1);
        // The first block leaves 100 - 3 = 97 in word 10, the second 200 - 4 = 196 in word 11.
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(V::word_at(10 + b))), (b == 0 ? 100 : 200) - 3 - static_cast<std::int32_t>(b));
        EXPECT_EQ(read_u8(V::byte_at(20 + b)), 0x40u + b);
        EXPECT_EQ(before.changed_outside(rdram, {caller_frame, {V::word_at(10 + b), 4}, {V::byte_at(20 + b), 1}}),
                  std::vector<std::uint32_t>{});
    }
}

// The routine is called without arguments and must return 1 without writing anything outside the
// caller's frame.
TEST_F(Conditions, TheCleanUpStepAnswersOne) {
    RdramSnapshot before(rdram);
    EXPECT_EQ(run(func_8005A32C, {}), 1u);
    EXPECT_EQ(before.changed_outside(rdram, {caller_frame}), std::vector<std::uint32_t>{});
}

}  // namespace
