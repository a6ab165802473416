// The options a mission offers, the grade-completion flags and the option
// code, over tables of the rules' cases.
#include <gtest/gtest.h>

#include "frontend/tests/frontend_fixture.h"

namespace {

using namespace frontend_test;

// Runs the routines that turn a mission's group byte, the reached count, the grades and the two
// flag words into option bits, list flags and option codes, and compares each result with values
// worked out by hand. Inputs are planted in emulated memory first, then the routine is called and
// its return value or the bytes it wrote are read back. Planted memory lasts through a test, so
// cases that loop overwrite the words they depend on, and the repeated grade calls build on the
// flags the previous call left.
class Availability : public FrontendTest {
protected:
    std::uint32_t with_progress(std::uint32_t mission) { return run(ovl1_func_800BCFB8, {mission}); }
    std::uint32_t without_progress(std::uint32_t mission) { return run(ovl1_func_800BD158, {mission}); }
};

TEST_F(Availability, ProgressOptionsOpenByCountAndNeverForGroupOne) {
    struct Case {
        std::uint32_t mission, group, count, expected;
    };
    // The base option is 1 << group, and 0x100 joins it once the count is above the mission.
    // Mission 2 in group 2 at count 10 gives 0x4 | 0x8 | 0x100 = 0x10C. Mission 5 at count 5 shows
    // that the progress options also wait for the mission itself to be passed.
    const Case cases[] = {
        {0, 0, 0, 0x1},            // nothing reached: the base option only
        {0, 0, 4, 0x101},          // completed, below 5: no progress option
        {0, 0, 5, 0x105},          // 5: 0x4
        {2, 2, 10, 0x10C},         // 10: 0x4 and 0x8 (group 2 is bit 0x4 itself)
        {1, 3, 15, 0x10D},         // 15: all three
        {4, 1, 15, 0x102},         // group 1 (bit 0x2) never gains them
        {5, 0, 5, 0x1},            // the count marks the next mission: no 0x100
        {7, 4, 15, 0x110},         // group 4 (bit 0x10) has none of 0xD
    };
    for (const Case& c : cases) {
        set_group(c.mission, static_cast<std::uint8_t>(c.group));
        write_u8(reached, static_cast<std::uint8_t>(c.count));
        EXPECT_EQ(with_progress(c.mission), c.expected) << "mission " << c.mission << " count " << c.count;
    }
}

TEST_F(Availability, FlagWordsAddOptionsToEveryMission) {
    struct Case {
        std::uint32_t unlocks, codes, expected;
    };
    const Case cases[] = {
        {unlock_all_options, 0, 0x7F},
        {unlock_option_20, 0, 0x21},
        {0, code_option_20, 0x21},
        {unlock_option_40, 0, 0x41},
        {0, code_option_40, 0x41},
        {unlock_option_20 | unlock_option_40, 0, 0x61},
    };
    set_group(0, 0);
    for (const Case& c : cases) {
        write_u32(unlock_word, c.unlocks);
        write_u32(code_word, c.codes);
        EXPECT_EQ(with_progress(0), c.expected) << std::hex << c.unlocks << " " << c.codes;
        // The same flags reach the second routine, which adds 0xD with no count planted; 0x21
        // becomes 0x12D.
        EXPECT_EQ(without_progress(0), c.expected | 0xD | 0x100) << std::hex << c.unlocks << " " << c.codes;
    }
}

TEST_F(Availability, PerMissionMasksHoldWhateverTheFlags) {
    write_u32(unlock_word, unlock_all_options | unlock_option_20 | unlock_option_40);
    write_u8(reached, 19);
    struct Case {
        std::uint32_t mission, group, expected;
    };
    // With every flag planted and the count at 19, an unmasked mission would reach 0x17F, as
    // mission 9 does. Mission 10 loses 0x18 and keeps 0x167. Mission 16 keeps only 0x80, so group
    // 3's own bit 0x8 is masked away and nothing is left.
    const Case cases[] = {
        {16, 7, 0x80}, {16, 3, 0x00}, {3, 4, 0x10}, {6, 0, 0x10}, {11, 4, 0x10}, {18, 2, 0x10},
        {8, 0, 0x3},   {10, 0, 0x167},  {17, 0, 0x101}, {9, 8, 0x17F},
    };
    for (const Case& c : cases) {
        set_group(c.mission, static_cast<std::uint8_t>(c.group));
        EXPECT_EQ(with_progress(c.mission), c.expected) << "mission " << c.mission << " group " << c.group;
    }
}

TEST_F(Availability, WithoutProgressAddsTheProgressOptionsAtOnce) {
    set_group(2, 0);
    set_group(4, 1);
    EXPECT_EQ(without_progress(2), 0x10Du) << "0xD, and 0x100 since bit 0x1 is set";
    // Group 1 gains neither 0xD nor 0x100 here, whereas the count-based routine gave it 0x100 for
    // a passed mission.
    EXPECT_EQ(without_progress(4), 0x2u);
    set_group(5, 2);
    EXPECT_EQ(without_progress(5), 0x10Du);
}

TEST_F(Availability, AGroupByteShiftsModThirtyTwoAndAnyMissionByteReadsInsideRdram) {
    set_group(0, 33);  // 1 << 33 on the console is 1 << 1
    EXPECT_EQ(with_progress(0), 0x2u);
    set_group(200, 0);
    EXPECT_EQ(with_progress(200), 0x1u);
    set_group(255, 31);
    EXPECT_EQ(with_progress(255), 0x80000000u);
}

TEST_F(FrontendTest, GradeCompletionSetsItsFlagsAndTellsWhetherAListFlagIsNew) {
    // The lowest grade among missions 0 to 15 decides the list flags: 3 earns all three. The
    // lowest among 16 to 18 is 1, which earns only the 0x20 option. The 0x1 planted beforehand
    // must survive, as flags are added to the word.
    for (std::uint32_t m = 0; m < 16; ++m) write_u8(grades + m, 3);
    write_u8(grades + 16, 1);
    write_u8(grades + 17, 2);
    write_u8(grades + 18, 2);
    write_u32(unlock_word, 0x1);
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u32(unlock_word), 0x1u | unlock_list_16 | unlock_list_17 | unlock_list_18 | unlock_option_20);
    EXPECT_EQ(read_u8(grade_news), 1u);
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u8(grade_news), 0u) << "the same grades again earn nothing new";
}

TEST_F(FrontendTest, GradesOfTheLastThreeMissionsNeverTouchTheNewsByte) {
    for (std::uint32_t m = 0; m < 16; ++m) write_u8(grades + m, m == 7 ? 0 : 3);
    for (std::uint32_t m = 16; m < 19; ++m) write_u8(grades + m, 3);
    // A nonzero marker shows that the routine writes the byte even when no list flag is earned:
    // mission 7's grade of 0 holds all three back, and the new option flags alone leave the result
    // 0.
    write_u8(grade_news, 0x55);
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u32(unlock_word), unlock_option_20 | unlock_option_40 | unlock_all_options);
    EXPECT_EQ(read_u8(grade_news), 0u);
    // A list flag already held is not new.
    write_u8(grades + 7, 1);
    write_u32(unlock_word, unlock_list_16);
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u8(grade_news), 0u);
    // Raising the lowest grade from 1 to 2 adds the second list flag to the one already held, so
    // the byte becomes 1.
    write_u8(grades + 7, 2);
    run(ovl1_func_800BD26C, {grades});
    EXPECT_EQ(read_u8(grade_news), 1u);
    EXPECT_EQ(read_u32(unlock_word) & (unlock_list_16 | unlock_list_17 | unlock_list_18), unlock_list_16 | unlock_list_17);
}

TEST_F(FrontendTest, OptionCodesFollowTheTableAndTheUpgrades) {
    const std::uint32_t plain[] = {5, 4, 2, 7, 6, 8, 255, 255, 8, 255, 255};
    for (std::uint32_t i = 0; i < std::size(plain); ++i) {
        EXPECT_EQ(run(ovl1_func_800BD4CC, {0, i, 0}), plain[i]) << "index " << i;
        EXPECT_EQ(static_cast<std::uint32_t>(ctx.r[mips::a3]), plain[i]) << "left in a3 too";
    }
    EXPECT_EQ(run(ovl1_func_800BD4CC, {8, 0, 0}), 1u) << "mission 8, option 0";
    EXPECT_EQ(run(ovl1_func_800BD4CC, {8, 1, 0}), 4u);
    struct Case {
        std::uint32_t bit, index, expected;
    };
    const Case upgrades[] = {{0x0800, 2, 3}, {0x2000, 0, 8}, {0x4000, 3, 9}};
    for (const Case& c : upgrades) {
        // Each write replaces the whole word, so one upgrade is active at a time and must change a
        // single index: 0x0800 turns index 2 from code 2 into 3 and leaves the others plain.
        write_u32(unlock_word, c.bit);
        for (std::uint32_t i = 0; i < 9; ++i) {
            const std::uint32_t want = i == c.index ? c.expected : plain[i];
            EXPECT_EQ(run(ovl1_func_800BD4CC, {0, i, 0}), want) << std::hex << "bit " << c.bit << " index " << i;
        }
        // The 0x2000 pass is the telling one, since that bit changes option 0 to code 8 for
        // mission 0.
        EXPECT_EQ(run(ovl1_func_800BD4CC, {8, 0, 0}), 1u) << "mission 8 with option 0 wins over every upgrade";
    }
    write_u32(unlock_word, 0x4000);
    EXPECT_EQ(run(ovl1_func_800BD4CC, {16, 3, 0}), 9u) << "mission 16's option 7 with the upgrade";
    write_u32(unlock_word, 0);
    EXPECT_EQ(run(ovl1_func_800BD4CC, {16, 3, 0}), 7u);
}

TEST_F(FrontendTest, OpeningsBelongToTheFirstMissionOfEachGroupOfFive) {
    // The sweep covers every byte value, so later multiples of five such as 20 must give 255 too,
    // not a fifth opening.
    for (std::uint32_t m = 0; m < 256; ++m) {
        const std::uint32_t want = m == 0 ? 0 : m == 5 ? 1 : m == 10 ? 2 : m == 15 ? 3 : 255;
        EXPECT_EQ(run(ovl1_func_800BD6B8, {m}), want) << m;
    }
    EXPECT_EQ(run(ovl1_func_800BD6B8, {0x105}), 1u) << "the low byte is the mission";
    EXPECT_EQ(run(ovl1_func_800BD4C4, {}), 0u);
}

}  // namespace
