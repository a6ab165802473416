// The engine's planted data and checks beside the game data table: the
// write-set check catches what a call changed outside its ranges, counted
// random draws follow the game's own generator, distinct constants differ,
// and placed records are built where their fields lie.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/write_set.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "frame/frame_services.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/level.h"

using namespace translated::records;
using translated::testing::RandomDraws;
using translated::testing::RdramSnapshot;

namespace {

using EngineTestData = vantor::testing::RdramTest;

// The canary fill is the baseline here: the snapshot is taken after it, so only the three writes
// that follow count as changes.
TEST_F(EngineTestData, TheWriteSetNamesEveryChangedByteOutsideItsRanges) {
    translated::testing::fill_canary(rdram, {0x80600000u, 16});
    EXPECT_EQ(read_u32(0x80600000u), 0xA5A5A5A5u);
    RdramSnapshot before(rdram);
    EXPECT_EQ(before.changed_outside(rdram, {}), std::vector<std::uint32_t>{});
    write_u8(0x80600001u, 0x11);  // a byte lane of its own
    // Both bytes of 0x2222 differ from the canary's 0xA5, so this one write is reported as two
    // addresses, 0x80600006 and 0x80600007.
    write_u16(0x80600006u, 0x2222);
    write_u32(0x807FFFFCu, 0x3);  // the last word: one byte changes
    EXPECT_EQ(before.changed_outside(rdram, {}), (std::vector<std::uint32_t>{0x80600001u, 0x80600006u, 0x80600007u, 0x807FFFFFu}));
    // Each range is a start and a length. The first covers 0x80600000 and 0x80600001 and so hides
    // the byte write, the second hides the last word, and the halfword's two bytes remain.
    EXPECT_EQ(before.changed_outside(rdram, {{0x80600000u, 2}, {0x807FFFFCu, 4}}),
              (std::vector<std::uint32_t>{0x80600006u, 0x80600007u}));
    // Four bytes differ at this point, so a result of two shows that the third argument cuts the
    // list short.
    EXPECT_EQ(before.changed_outside(rdram, {}, 2).size(), 2u) << "at most the limit";
}

// RandomDraws works out the nth draw from the starting seed alone, while the routine steps the
// seed word in memory. Comparing both the answer and the stored seed after every call shows that
// the two stay in step.
TEST_F(EngineTestData, RandomDrawsFollowTheGamesGenerator) {
    const std::uint32_t seed = 0x12345u;
    write_u32(random_seed, seed);
    // n counts the calls made so far, so it starts at 1: draw(seed, 1) is the answer of the first
    // call.
    for (std::uint32_t n = 1; n <= 20; ++n) {
        call(func_80003B60);
        EXPECT_EQ(v0(), RandomDraws::draw(seed, n)) << n;
        EXPECT_EQ(read_u32(random_seed), RandomDraws::seed_after(seed, n));
    }
    EXPECT_EQ(RandomDraws::draws_between(seed, read_u32(random_seed)), 20);
    EXPECT_EQ(RandomDraws::draws_between(seed, seed), 0);
    // The third argument limits the search. Seed 0 is not reached from this seed within 64 draws,
    // and -1 reports that, which keeps it apart from 0 for equal seeds.
    EXPECT_EQ(RandomDraws::draws_between(seed, 0, 64), -1);
    // Looks for a seed whose next three draws leave 3, 0 and 29 when divided by 30, which includes
    // both ends of the range. Zero means that none was found, so the assertion stops the test
    // before it is planted.
    const std::uint32_t chosen = RandomDraws::seed_for({3, 0, 29}, 30);
    ASSERT_NE(chosen, 0u);
    write_u32(random_seed, chosen);
    for (std::uint32_t wanted : {3u, 0u, 29u}) {
        call(func_80003B60);
        // The draw is taken as a signed 16-bit value before the remainder. A negative one would
        // leave a negative remainder or zero, and the negative would turn into a huge unsigned
        // number that matches nothing wanted.
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int16_t>(v0()) % 30), wanted);
    }
}

TEST_F(EngineTestData, DistinctConstantsAreExactAndDiffer) {
    const auto data = translated::testing::distinct_floats({0x80031000u, 0x80031004u, 0x80031008u}, "three constants");
    translated::testing::plant(rdram, data);
    // A set drops equal values, so a size of three after three inserts proves that no two
    // constants are the same.
    std::set<float> seen;
    for (std::uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(read_float(0x80031000u + 4 * n), translated::testing::distinct_float(n));
        seen.insert(read_float(0x80031000u + 4 * n));
    }
    EXPECT_EQ(seen.size(), 3u);
    translated::testing::plant(rdram, translated::testing::unsigned_thresholds({0x80031010u}));
    // Read as a float, 0x4F000000 is 2^31: the exponent field is 158, 158 - 127 = 31, and the
    // fraction is zero.
    EXPECT_EQ(read_u32(0x80031010u), 0x4F000000u);
}

TEST_F(EngineTestData, PlacedRecordsKeepTheirFieldsWhereTheyLie) {
    constexpr std::uint32_t at = 0x80600000u;
    // Memory starts as all ones so that a zero read later must have been written by the builder,
    // and ones beyond the record show that it stopped in time.
    for (std::uint32_t o = 0; o < 0x100; o += 4) write_u32(at + o, 0xFFFFFFFFu);
    translated::testing::PlacedRecordBuilder(rdram, at, 25).position(1.0f, 2.0f, 3.0f).needs_expansion(true).condition(4, 5, -6);
    EXPECT_EQ(read_u16(at + LevelRecord::kind), 25u);
    // The builder was given no task, so this is the value it fills in by itself.
    EXPECT_EQ(read_u16(at + LevelRecord::task), no_task);
    EXPECT_EQ(read_float(at + LevelObjectRecord::y), 2.0f);
    EXPECT_EQ(read_u8(at + LevelObjectRecord::needs_expansion), 1u);
    EXPECT_EQ(read_u32(at + LevelObjectRecord::generator_byte_condition), 4u);
    EXPECT_EQ(read_u32(at + LevelObjectRecord::generator_word_condition), 5u);
    // The threshold is signed but read back as a raw word, so -6 appears as 0xFFFFFFFA.
    EXPECT_EQ(read_u32(at + LevelObjectRecord::generator_threshold), static_cast<std::uint32_t>(-6));
    EXPECT_EQ(read_u32(at + LevelObjectRecord::byte_condition), 0u) << "cleared";
    EXPECT_EQ(read_u32(at + LevelObjectRecord::kind_fields_end), 0xFFFFFFFFu) << "nothing written past the record";
}

}  // namespace
