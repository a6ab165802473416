// Grading over a planted grade table and planted statistics: the capped
// percentage, the five-bit comparison (all unsigned), a grade's thresholds
// with their scaled limit against the host's unsigned conversion, the grade
// met, the rank, and indexes the table does not hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "frontend_shared/tests/frontend_shared_fixture.h"

namespace {

using namespace frontend_shared_test;

// Plants statistics, thresholds and grade tables in RDRAM, calls the grading routines at their
// overlay addresses and compares the results with worked values, with Python's integers or with
// the host's own conversion. The Grading fixture plants the records and makes the calls; the
// parameterised classes built on it run tables of cases, and Grades adds a small table for one
// index. Where a routine should clear the shared threshold record, the test first fills it with
// 9s, so that zeros found afterwards were written by the call.
constexpr std::uint32_t at_percentage = 0x800AB2E4u, at_compare = 0x800AB220u, at_thresholds = 0x800AB170u;
constexpr std::uint32_t at_grade = 0x800AAFE0u, at_rank = 0x800AB118u;
constexpr std::uint32_t own_thresholds = 0x80310000u, own_grades = 0x80310100u;

class Grading : public SharedRoutinesTest {
protected:
    // The comparison takes its record by address, so those tests use one of their own; the address
    // is passed explicitly when the shared record is to be filled.
    void plant_thresholds(const Thresholds& t, std::uint32_t at = own_thresholds) {
        using T = GradeThresholdRecord;
        write_u32(at + T::limit, t.limit);
        write_u16(at + T::minimum_destroyed, t.minimum_destroyed);
        write_u8(at + T::minimum_percentage, t.minimum_percentage);
        write_u8(at + T::minimum_script_value, t.minimum_script_value);
        write_u8(at + T::minimum_items, t.minimum_items);
    }
    std::uint32_t percentage_of(const Stats& s) {
        plant_stats(s);
        return call_at(at_percentage, {mission_statistics_record});
    }
    std::uint32_t compare(const Thresholds& t, const Stats& s) {
        plant_thresholds(t);
        plant_stats(s);
        return call_at(at_compare, {own_thresholds, mission_statistics_record});
    }
};

struct PercentageCase {
    const char* name;
    std::uint32_t shots, hits, percentage;
};

void PrintTo(const PercentageCase& c, std::ostream* os) { *os << c.name; }

class Percentages : public Grading, public ::testing::WithParamInterface<PercentageCase> {};

// The rule is hits * 100 modulo 2^32, divided unsigned by the shots, cut to the low byte and then
// capped at 100; no shots give 0. The order matters: capping before the cut would turn three hits
// of one shot into 100 instead of 44. In the unsigned quotient row the low byte 0xAA is 170, which
// the cap brings to 100.
TEST_P(Percentages, FollowTheRule) {
    const PercentageCase& c = GetParam();
    EXPECT_EQ(percentage_of({.shots = c.shots, .hits = c.hits}), c.percentage);
}

INSTANTIATE_TEST_SUITE_P(
    Frontend, Percentages,
    ::testing::Values(PercentageCase{"no_shots", 0, 5, 0}, PercentageCase{"half", 2, 1, 50},
                      PercentageCase{"rounded_down", 3, 2, 66}, PercentageCase{"all", 100, 100, 100},
                      // 300 keeps its low byte 44; 200 keeps 200, capped at 100.
                      PercentageCase{"three_of_one", 1, 3, 44}, PercentageCase{"two_of_one", 1, 2, 100},
                      // The product modulo 2^32 is 0x2C000000, whose low byte is 0.
                      PercentageCase{"product_wraps", 1, 0x03000000, 0},
                      // Unsigned: 0xC8000000 / 3 has low byte 0xAA (signed, 0).
                      PercentageCase{"unsigned_quotient", 3, 0x02000000, 100},
                      // Unsigned: 0xFFFFFF9C / 0xFFFFFFFF is 0 (signed, 100).
                      PercentageCase{"unsigned_divisor", 0xFFFFFFFFu, 0xFFFFFFFFu, 0}),
    [](const ::testing::TestParamInfo<PercentageCase>& i) { return std::string(i.param.name); });

TEST_F(Grading, PercentagesOfWideValuesAgreeWithPythonsIntegers) {
    // Counts and bases over the whole 32 bits, small ones among them.
    std::vector<std::uint32_t> pairs;
    // A fixed seed gives the same pairs on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 64; ++i) {
        // Every fourth count is below 8, which lets zero and tiny divisors occur; the others are
        // shifted right by a varying amount to spread their sizes over the 32 bits.
        const std::uint32_t shots = i % 4 == 0 ? next() % 8 : next() >> (next() % 32);
        pairs.push_back(shots);
        pairs.push_back(i % 3 == 0 ? next() % 300 : next() >> (next() % 32));
    }
    std::ostringstream command;
    // Python's integers do not wrap, so the expression spells out both cuts, % 2**32 for the
    // product and % 256 for the quotient. The slices v[0::2] and v[1::2] take the shots and the
    // hits back out of the flat list, so the pushing order above must stay shots first.
    command << "python3 -c \"import sys\nv=[int(a) for a in sys.argv[1:]]\n"
               "print(' '.join(str(0 if s == 0 else min(((h * 100) % 2**32 // s) % 256, 100))"
               " for s, h in zip(v[0::2], v[1::2])))\"";
    for (std::uint32_t v : pairs) command << " " << v;
    std::istringstream expected(aesk_testing::checked_shell_output(command.str()));
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        std::uint32_t want = 0;
        // Output that is too short ends the test here, rather than comparing the remaining pairs
        // with 0.
        ASSERT_TRUE(expected >> want);
        EXPECT_EQ(percentage_of({.shots = pairs[i], .hits = pairs[i + 1]}), want)
            << pairs[i + 1] << " of " << pairs[i];
    }
}

// Every threshold met exactly: a limit the elapsed value reaches, a 50 %
// minimum for 2 hits of 4 shots.
constexpr Thresholds met_thresholds{500, 10, 50, 3, 4};
constexpr Stats met_stats{.elapsed = 500, .shots = 4, .hits = 2, .destroyed = 10, .script_value = 3, .items = 4};

struct CompareCase {
    const char* name;
    Thresholds thresholds;
    Stats stats;
    // The bits, from the lowest: the limit (1), destroyed (2), percentage (4), script value (8)
    // and items (16). All five met make 31.
    std::uint32_t bits;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class Comparisons : public Grading, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(Comparisons, ClearOneBitPerThresholdMissed) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(compare(c.thresholds, c.stats), c.bits);
}

// The statistics are taken by value, so each row changes its own copy and met_stats stays as it
// is.
Stats with(Stats s, auto change) {
    change(s);
    return s;
}

// The first rows move one field just past its bound and lose that field's bit: 501 against the
// limit 500 gives 31 - 1 = 30, and one hit of four shots is 25 %, below 50, giving 31 - 4 = 27. In
// the last row the limit and the zero percentage are met while the other three fall one short,
// leaving 1 + 4.
INSTANTIATE_TEST_SUITE_P(
    Frontend, Comparisons,
    ::testing::Values(
        CompareCase{"all_met", met_thresholds, met_stats, 31},
        CompareCase{"over_the_limit", met_thresholds, with(met_stats, [](Stats& s) { s.elapsed = 501; }), 30},
        CompareCase{"too_few_destroyed", met_thresholds, with(met_stats, [](Stats& s) { s.destroyed = 9; }), 29},
        CompareCase{"too_few_hits", met_thresholds, with(met_stats, [](Stats& s) { s.hits = 1; }), 27},
        CompareCase{"script_value_short", met_thresholds, with(met_stats, [](Stats& s) { s.script_value = 2; }), 23},
        CompareCase{"too_few_items", met_thresholds, with(met_stats, [](Stats& s) { s.items = 3; }), 15},
        CompareCase{"none_met", met_thresholds, Stats{.elapsed = 501, .shots = 0}, 0},
        // Signed, 0x80000000 would lie below the limit 1.
        CompareCase{"limit_unsigned", Thresholds{1, 0, 0, 0, 0}, Stats{.elapsed = 0x80000000u}, 30},
        // Signed, each of these would lie below its minimum.
        CompareCase{"minimums_unsigned", Thresholds{0xFFFFFFFFu, 1, 0, 1, 0x80},
                    Stats{.elapsed = 0x90000000u, .destroyed = 0x8000, .script_value = 0x80, .items = 0xFF}, 31},
        CompareCase{"byte_minimums_above_127", Thresholds{0xFFFFFFFFu, 0x8000, 0, 0x80, 0x80},
                    Stats{.destroyed = 0x7FFF, .script_value = 0x7F, .items = 0x7F}, 0x01 | 0x04}),
    [](const ::testing::TestParamInfo<CompareCase>& i) { return std::string(i.param.name); });

// Three indexes of three grades, every field apart from the others.
std::vector<GradeEntry> three_indexes() {
    std::vector<GradeEntry> out;
    for (std::uint8_t n = 0; n < 3; ++n) {
        for (std::uint8_t g = 1; g <= 3; ++g) {
            // k differs for every entry, so a value read from a wrong entry or field shows: index
            // 2, grade 3 has k = 23 and holds 1023, 43, 63 and 83 after its limit.
            const std::uint8_t k = static_cast<std::uint8_t>(10 * n + g);
            // The .99 leaves a fraction after scaling, which tests that the conversion truncates:
            // 60 * 13.99 is about 839.4 and must give 839.
            out.push_back({12.99f + k, static_cast<std::uint16_t>(1000 + k), static_cast<std::uint8_t>(k + 20),
                           static_cast<std::uint8_t>(k + 40), static_cast<std::uint8_t>(k + 60)});
        }
    }
    return out;
}

TEST_F(Grading, AGradesThresholdsComeFromEntryThreeNPlusGMinusOne) {
    const std::vector<GradeEntry> entries = three_indexes();
    plant_table(grade_file(entries));
    for (std::uint32_t n = 0; n < 3; ++n) {
        for (std::uint32_t g = 1; g <= 3; ++g) {
            // Only the low bytes of the index and the grade count.
            EXPECT_EQ(call_at(at_thresholds, {0x300 | n, 0x500 | g}), GradeThresholdRecord::address);
            // Grades count from 1 and entries from 0, hence the minus one: index 2, grade 1 is
            // entry 6.
            const GradeEntry& e = entries[3 * n + g - 1];
            const Thresholds expected{static_cast<std::uint32_t>(threshold_multiplier * e.limit), e.minimum_destroyed,
                                      e.minimum_percentage, e.minimum_script_value, e.minimum_items};
            EXPECT_EQ(thresholds(), expected) << "index " << n << " grade " << g;
        }
    }
}

TEST_F(Grading, ALimitScaledToTwoToTheThirtyFirstOrMoreConvertsUnsigned) {
    // 60 times each: 2^31 - 128, then 3e9 and 2^32 - 2^28, all exact floats.
    const float limits[] = {35791392.0f, 5e7f, 67108864.0f, 0.5f};
    std::vector<GradeEntry> entries;
    // The minimums play no part in this test, so they are 0.
    for (float l : limits) entries.push_back({l, 0, 0, 0, 0});
    plant_table(grade_file(entries));
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Spreads the four limits over the table's order: i = 2 is grade 3 of index 0, and i = 3
        // is grade 1 of index 1.
        call_at(at_thresholds, {i / 3, i % 3 + 1});
        const float product = threshold_multiplier * limits[i];
        // The first product lies just below 2^31 and the next two above it, beyond a signed
        // conversion's range; 0.5 gives 30 as an ordinary small value.
        EXPECT_EQ(threshold_limit(), static_cast<std::uint32_t>(product)) << limits[i];
    }
}

class Grades : public Grading {
protected:
    // Index 0: the limit 20, 50, 100 for grades 3, 2, 1 (600, 1500, 3000
    // when grading, twice that when showing thresholds), the other
    // minimums rising with the grade.
    void SetUp() override {
        Grading::SetUp();
        // The entries go in from grade 1 to grade 3, so the strictest comes last in the table
        // though it is the first to be tried when grading.
        plant_table(grade_file({{100.0f, 1, 10, 1, 1}, {50.0f, 2, 20, 2, 2}, {20.0f, 3, 30, 3, 3}}));
    }
    std::uint32_t grade(std::uint32_t index, const Stats& s) {
        plant_stats(s);
        return call_at(at_grade, {index, mission_statistics_record});
    }
};

TEST_F(Grades, TheHighestGradeWhoseThresholdsAreAllMetWins) {
    // These statistics sit on grade 3's bounds: 600 is 20 * 30, and 3 hits of 10 shots are exactly
    // 30 %.
    const Stats best{.elapsed = 600, .shots = 10, .hits = 3, .destroyed = 3, .script_value = 3, .items = 3};
    EXPECT_EQ(grade(0, best), 3u);
    // 1000 passes grade 3's limit only under the thresholds' multiplier.
    EXPECT_EQ(grade(0, with(best, [](Stats& s) { s.elapsed = 1000; })), 2u);
    EXPECT_EQ(grade(0x100, with(best, [](Stats& s) { s.elapsed = 1000; })), 2u) << "the index's low byte";
    // 2000 is over grade 2's 1500 but within grade 1's 3000.
    EXPECT_EQ(grade(0, with(best, [](Stats& s) { s.elapsed = 2000; })), 1u);
    EXPECT_EQ(grade(0, with(best, [](Stats& s) { s.hits = 1; })), 1u) << "10 % meets grade 1 only";
    // One past grade 1's limit of 3000, so no grade is met and the result is 0.
    EXPECT_EQ(grade(0, with(best, [](Stats& s) { s.elapsed = 3001; })), 0u);
    // A single missed minimum is enough to refuse a grade: zero items fail even grade 1, which
    // asks for one.
    EXPECT_EQ(grade(0, with(best, [](Stats& s) { s.items = 0; })), 0u);
}

TEST_F(Grades, IndexSixteenIsTheScriptValueAndNeverReadsTheTable) {
    // A table word outside RDRAM: any read of the table would stop.
    write_u32(grade_table_block, 0xFFFFFFF0u);
    // The elapsed value is the largest possible and plays no part. 200 comes back whole, so the
    // result for this index is not held to the grades 0 to 3.
    EXPECT_EQ(grade(16, {.elapsed = 0xFFFFFFFFu, .script_value = 200}), 200u);
    // 0x110 has the low byte 16, so it takes the same path.
    EXPECT_EQ(grade(0x110, {.script_value = 7}), 7u);
}

TEST_F(Grades, WithoutATableEveryGradeIsZeroAndTheThresholdsAreZero) {
    write_u32(grade_table_block, 0);
    plant_thresholds({9, 9, 9, 9, 9}, GradeThresholdRecord::address);
    ::testing::internal::CaptureStdout();
    // Empty statistics would meet thresholds of zero in all five bits, so comparing the cleared
    // record would give grade 3 instead of 0.
    EXPECT_EQ(grade(0, {}), 0u) << "the zero record of a missing table is never compared";
    EXPECT_EQ(call_at(at_thresholds, {0, 3}), GradeThresholdRecord::address);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the load said it once";
    EXPECT_EQ(thresholds(), Thresholds{});
}

TEST_F(Grading, AnIndexBeyondTheTableGradesZeroWithOneLine) {
    // Two indexes: 72 bytes in an 80-byte block, then bytes a read past
    // the block would take as thresholds.
    std::vector<GradeEntry> entries = three_indexes();
    // Keeps entries 0 to 5, the grades of indexes 0 and 1.
    entries.resize(6);
    plant_table(grade_file(entries));
    // The filler also covers the block's last 8 bytes, which are padding. Grade 1 of index 2 would
    // take bytes 72 to 83: it starts inside the 80-byte block and ends outside, so checking its
    // start alone would let it through.
    for (std::uint32_t i = 72; i < 160; ++i) write_u8(table_at + i, 0x01);
    plant_thresholds({9, 9, 9, 9, 9}, GradeThresholdRecord::address);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(call_at(at_grade, {2, mission_statistics_record}), 0u);
    // Copied out at once, because later calls write to the same shared record.
    const Thresholds after_grade = thresholds();
    // The same grading again adds no second line: the four calls captured here print three lines
    // in all.
    call_at(at_grade, {2, mission_statistics_record});
    call_at(at_thresholds, {2, 1});
    const Thresholds after_index_2 = thresholds();
    // Grade 0 of index 0 is the entry before the table.
    plant_thresholds({9, 9, 9, 9, 9}, GradeThresholdRecord::address);
    // Grade 0 gives entry 3 * 0 + 0 - 1 = -1, which must be refused and not read from the bytes
    // ahead of the table.
    call_at(at_thresholds, {0, 0});
    const Thresholds after_entry_before = thresholds();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(after_grade, Thresholds{});
    EXPECT_EQ(after_index_2, Thresholds{});
    EXPECT_EQ(after_entry_before, Thresholds{});
    EXPECT_EQ(out,
              "[aesk] ovl1_func_800AAFE0: grade 3 of index 2 lies beyond the 80-byte grade table; its thresholds are 0\n"
              "[aesk] ovl1_func_800AB170: grade 1 of index 2 lies beyond the 80-byte grade table; its thresholds are 0\n"
              "[aesk] ovl1_func_800AB170: grade 0 of index 0 lies beyond the 80-byte grade table; its thresholds are 0\n");
    // The last entry the block holds is still read.
    call_at(at_thresholds, {1, 3});
    // Entry 5 takes bytes 60 to 71, inside the block, and its item minimum is 13 + 60 = 73.
    EXPECT_EQ(thresholds().minimum_items, entries[5].minimum_items);
}

struct RankCase {
    const char* name;
    std::vector<std::uint8_t> grades;  // the rest 0
    std::uint32_t rank;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class Ranks : public Grading, public ::testing::WithParamInterface<RankCase> {};

// Each nonzero grade g adds the low byte of 1 << (g - 1), so grades 1, 2 and 3 add 1, 2 and 4; the
// rank is a quarter of the sum, rounded down and at most 15. Eight threes and a two make 34 and
// rank 8, while nineteen threes make 76 and are held to 15.
TEST_P(Ranks, SumTheGradesBits) {
    const RankCase& c = GetParam();
    for (std::uint32_t i = 0; i < GradeData::rank_grades; ++i) {
        // Short lists are filled up with zeros, so nothing left in memory enters the sum.
        write_u8(own_grades + i, i < c.grades.size() ? c.grades[i] : 0);
    }
    // A twentieth byte is not counted.
    write_u8(own_grades + GradeData::rank_grades, 3);
    EXPECT_EQ(call_at(at_rank, {own_grades}), c.rank);
}

INSTANTIATE_TEST_SUITE_P(
    Frontend, Ranks,
    ::testing::Values(RankCase{"all_three", std::vector<std::uint8_t>(19, 3), 15},
                      RankCase{"eight_threes_and_a_two", {3, 3, 3, 3, 3, 3, 3, 3, 2}, 8},
                      RankCase{"a_single_one", {1}, 0}, RankCase{"none", {}, 0},
                      RankCase{"fifteen_threes", std::vector<std::uint8_t>(15, 3), 15},
                      RankCase{"a_sum_of_63", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1}, 15},
                      RankCase{"just_under_64", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1}, 14},
                      // 1 << 8 has no low byte; 1 << (33 - 1) is 1 << 0.
                      RankCase{"grade_nine_drops_out", {9, 3}, 1}, RankCase{"shift_taken_mod_32", {33, 3, 3, 3}, 3}),
    [](const ::testing::TestParamInfo<RankCase>& i) { return std::string(i.param.name); });

}  // namespace
