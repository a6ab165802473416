// The trigger-zone test over a level of three zones (kinds 24, 25 and 7):
// which crossings fire the zone action (seen in the mission variables each
// zone's outcomes change), the edges of entering and leaving with the margin
// summed in double, and lists and levels the data gets wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace {

using namespace translated::records;
using D = translated::testing::MissionAngleData;
using translated::testing::MissionTest;

// The level file, its array of record addresses and the zone records lie apart, so a test can
// break one link of that chain and leave the others whole.
constexpr std::uint32_t level_at = 0x80600000u, array_at = 0x80601000u, zones_at = 0x80602000u;
constexpr std::uint32_t motion_at = 0x80603000u, list_at = 0x80603100u;
constexpr std::uint32_t zone_count = 3;
// Zone records are 0x100 bytes apart, so zone 2 lies at 0x80602200.
constexpr std::uint32_t zone_of(std::uint32_t i) { return zones_at + 0x100 * i; }
// Kinds 24 and 25 act, 7 only toggles; all of radius 8 about (100, -50, 200).
constexpr std::uint32_t kinds[zone_count] = {TriggerZone::kind_conditional, TriggerZone::kind_switched, 7};
constexpr float cx = 100.0f, cy = -50.0f, cz = 200.0f, radius = 8.0f;
// Each zone's entering adds 1 to word variable 1 + 2i, its leaving to 2 + 2i.
constexpr std::uint32_t enter_variable(std::uint32_t i) { return 1 + 2 * i; }
// Zones 0, 1 and 2 use the pairs 1 and 2, 3 and 4, 5 and 6. No variable is shared, so a changed
// variable names both the zone and the direction of the crossing.
constexpr std::uint32_t leave_variable(std::uint32_t i) { return 2 + 2 * i; }
constexpr std::uint32_t variables = 128;
// Variables are numbered from 1, so variable 1 is the first word of the table. 0 is not a valid
// argument here, as it would give the word before the table.
constexpr std::uint32_t word_variable(std::uint32_t n) { return MissionVariables::words + 4 * (n - 1); }

// A test writes a zone list, then moves the point with `test_at`, which turns changes in the
// mission variables into a growing list of actions. Whether a zone counts as entered is kept
// between calls in bit 15 of its list entry, so the order of the moves matters and writing the
// list again resets it.
class Zones : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked before anything is written here.
        if (HasFatalFailure()) return;
        // Cleared as a mission's set-up leaves them.
        for (std::uint32_t n = 1; n <= variables; ++n) {
            write_u32(word_variable(n), 0);
            write_u8(MissionVariables::bytes + n - 1, 0);
        }
        // The routine goes from this pointer to the level file, then to the record array, and uses
        // the index in a list entry to pick the zone.
        write_u32(ObjectGrid::at(ObjectGrid::level), level_at);
        write_u32(level_at + LevelFile::placed_count, zone_count);
        write_u32(level_at + LevelFile::placed_records, array_at);
        for (std::uint32_t i = 0; i < zone_count; ++i) {
            write_u32(array_at + 4 * i, zone_of(i));
            write_u16(zone_of(i) + TriggerZone::kind, static_cast<std::uint16_t>(kinds[i]));
            write_u16(zone_of(i) + TriggerZone::own_index, static_cast<std::uint16_t>(i));
            write_float(zone_of(i) + TriggerZone::x, cx);
            write_float(zone_of(i) + TriggerZone::y, cy);
            write_float(zone_of(i) + TriggerZone::z, cz);
            write_float(zone_of(i) + TriggerZone::radius, radius);
            // No condition on kind 24's outcomes; kind 25's are taken whatever
            // its grid word holds.
            write_u32(zone_of(i) + TriggerZone::condition_flag, 0);
            write_u32(zone_of(i) + TriggerZone::condition_variable, 0);
            // The two acting kinds keep their outcomes at different offsets. Zone 2, of kind 7,
            // gets outcomes at the switched offsets although it should never act, so a wrong
            // action would show in variables 5 and 6.
            const std::uint32_t enter = i == 0 ? TriggerZone::conditional_enter : TriggerZone::switched_enter;
            const std::uint32_t leave = i == 0 ? TriggerZone::conditional_leave : TriggerZone::switched_leave;
            outcome(zone_of(i) + enter, enter_variable(i));
            outcome(zone_of(i) + leave, leave_variable(i));
        }
    }
    void outcome(std::uint32_t at, std::uint32_t word) {
        write_u32(at + MissionOutcome::word_variable, word);
        // With an amount of 1, the growth of a variable is the number of times its outcome was
        // applied.
        write_u32(at + MissionOutcome::amount, 1);
        write_u32(at + MissionOutcome::byte_variable, 0);
    }

    // Writes just the entries given and adds no end mark; the caller supplies it, or leaves it out
    // on purpose.
    void list(const std::vector<std::uint16_t>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) write_u16(list_at + 2 * static_cast<std::uint32_t>(i), entries[i]);
    }
    std::uint16_t entry(std::uint32_t i) const { return read_u16(list_at + 2 * i); }

    // The motion record at a point (vector zero), or at p with a vector v scaled by s.
    void test_at(float x, float y, float z, float vx = 0, float vy = 0, float vz = 0, float s = 1.0f) {
        // The position takes the first three floats of the record and the vector starts at 0x24.
        // The scale goes in an integer argument register, so its bit pattern is passed rather than
        // its value.
        write_float(motion_at, x);
        write_float(motion_at + 4, y);
        write_float(motion_at + 8, z);
        write_float(motion_at + 0x24, vx);
        write_float(motion_at + 0x28, vy);
        write_float(motion_at + 0x2C, vz);
        set_args({motion_at, std::bit_cast<std::uint32_t>(s), list_at});
        // A value other than 0 beforehand makes the check for 0 below prove that the routine set
        // the result itself.
        ctx.r[mips::v0] = 0x1234;
        std::vector<std::uint32_t> before = words();
        const std::vector<std::uint8_t> bytes_before = bytes();
        call_game(ovl0_func_8009B9B0);
        EXPECT_EQ(v0(), 0u);
        // Within one call the zones are tested in list order, and each list
        // here names a zone once: the changes read in zone order are the
        // actions in the order they ran.
        const std::vector<std::uint32_t> after = words();
        EXPECT_EQ(bytes(), bytes_before) << "no outcome here sets a byte variable";
        for (std::uint32_t i = 0; i < zone_count; ++i) {
            for (const auto& [n, what] : {std::pair{enter_variable(i), ":enter"}, std::pair{leave_variable(i), ":leave"}}) {
                const std::uint32_t times = after[n - 1] - before[n - 1];
                EXPECT_LE(times, 1u) << "zone " << i << what << " acted " << times << " times in one test";
                for (std::uint32_t k = 0; k < times; ++k) actions_.push_back(std::to_string(i) + what);
                // Each expected change is copied into `before` once it is counted. Whatever still
                // differs at the end was changed by something other than the zones' outcomes.
                before[n - 1] = after[n - 1];
            }
        }
        EXPECT_EQ(after, before) << "only the zones' own outcome variables change";
    }
    // The actions taken so far, as "zone:enter" or "zone:leave".
    const std::vector<std::string>& actions() const { return actions_; }

private:
    std::vector<std::uint32_t> words() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t n = 1; n <= variables; ++n) out.push_back(read_u32(word_variable(n)));
        return out;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t n = 1; n <= variables; ++n) out.push_back(read_u8(MissionVariables::bytes + n - 1));
        return out;
    }
    // Grows over all the calls of a test, so a test compares the whole history so far and not just
    // the last move.
    std::vector<std::string> actions_;
};

TEST_F(Zones, AnEmptyListReadsNeitherTheMotionRecordNorTheLevel) {
    write_u32(ObjectGrid::at(ObjectGrid::level), MissionTest::poison_word);  // would stop if read
    list({ZoneList::end_mark});
    set_args({motion_at, std::bit_cast<std::uint32_t>(1.0f), list_at});  // motion_at still poisoned
    // Called directly, because `test_at` would first write the motion record that has to stay
    // poisoned here.
    call_game(ovl0_func_8009B9B0);
    EXPECT_EQ(v0(), 0u);
    for (std::uint32_t n = 1; n <= variables; ++n) EXPECT_EQ(read_u32(word_variable(n)), 0u) << n;
}

TEST_F(Zones, EachCrossingOfAnActingZoneFiresOneAction) {
    list({0, 1, 2, ZoneList::end_mark});
    test_at(0, 0, 0);
    EXPECT_TRUE(actions().empty());
    test_at(cx, cy, cz + 1);  // inside all three
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "1:enter"}));
    // Bit 15 marks the zone as entered and the low bits keep its index, so entry 2 becomes 0x8002.
    EXPECT_EQ(entry(2), 0x8002) << "kind 7 toggles only";
    test_at(cx + 2, cy, cz);  // still inside: nothing more
    EXPECT_EQ(actions().size(), 2u);
    // 30 off in height gives a squared distance of 900, well past the limit for leaving. The
    // entries then lose bit 15 and are back to their first values.
    test_at(cx, cy + 30, cz);  // out
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "1:enter", "0:leave", "1:leave"}));
    EXPECT_EQ(entry(0), 0x0000);
    EXPECT_EQ(entry(2), 0x0002);
    EXPECT_EQ(entry(3), ZoneList::end_mark);
}

TEST_F(Zones, ThePointIsThePositionPlusTheScaledVector) {
    list({0, ZoneList::end_mark});
    // The point is 10 from the centre and 100 is more than 64. With a scale of 1.5 the vector adds
    // 15, which leaves 5, and 25 is inside.
    test_at(cx - 20, cy, cz, 10, 0, 0, 1.0f);  // 10 short
    EXPECT_TRUE(actions().empty());
    test_at(cx - 20, cy, cz, 10, 0, 0, 1.5f);  // 5 short: inside
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter"}));
}

TEST_F(Zones, TheFlatBitIgnoresHeightAndIsKept) {
    // Both zones share a centre, so the bit alone makes the difference. At 1000 below, the flat
    // zone sees a distance of 0 while zone 1 sees the full height. Entry 0 ends as 0x8000 with
    // 0x4000, which is 0xC000.
    list({0x4000 | 0, 1, ZoneList::end_mark});
    test_at(cx, cy - 1000, cz);
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter"}));
    EXPECT_EQ(entry(0), 0xC000);
    EXPECT_EQ(entry(1), 0x0001);
}

TEST_F(Zones, OnTheRadiusDoesNotEnterAndAtTheMarginDoesNotLeave) {
    // r^2 = 64; leaving needs more than r^2 + the margin, summed in double
    // and rounded once: 7^2 + 5^2 = 74 exactly.
    const float leave = static_cast<float>(D::leave_margin + static_cast<double>(radius * radius));
    // The points below are chosen for a limit of exactly 74, so the test ends here if the margin
    // gives another sum.
    ASSERT_EQ(leave, 74.0f);
    list({0, ZoneList::end_mark});
    // 8 squared is 64, equal to the squared radius, and entering needs less than that.
    test_at(cx + 8, cy, cz);
    EXPECT_TRUE(actions().empty()) << "exactly on the radius";
    test_at(cx + 7.999f, cy, cz);
    EXPECT_EQ(actions().size(), 1u);
    test_at(cx + 7, cy + 5, cz);
    EXPECT_EQ(actions().size(), 1u) << "exactly at r^2 + margin stays inside";
    // 49 and about 25.01 make a little more than 74, which is enough to leave.
    test_at(cx + 7, cy + 5.001f, cz);
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "0:leave"}));
}

TEST_F(Zones, AnIndexPastThePlacedRecordsIsSkippedWithOneLine) {
    // The bad index stands first, so the entry for zone 0 is reached only if the routine goes on
    // after skipping it.
    list({5, 0, ZoneList::end_mark});
    testing::internal::CaptureStdout();
    test_at(cx, cy, cz);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] ovl0_func_8009B9B0: zone index 5 is past the level's 3 placed records"), std::string::npos) << out;
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter"})) << "the other entries are still tested";
    EXPECT_EQ(entry(0), 5u) << "the skipped entry is left as it was";
    testing::internal::CaptureStdout();
    test_at(cx + 30, cy, cz);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "said once, not on every frame";
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "0:leave"}));
}

TEST_F(Zones, AListWithoutItsEndMarkEndsAfterTheLongestList) {
    // Zone 2 has no action, so naming it 70 times leaves the variables alone. Each entry is
    // toggled by itself, and bit 15 shows exactly how far the routine read.
    std::vector<std::uint16_t> entries(70, 2);
    list(entries);
    testing::internal::CaptureStdout();
    test_at(cx, cy, cz);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("has no end mark in 64 entries"), std::string::npos) << out;
    EXPECT_EQ(entry(63), 0x8002);
    EXPECT_EQ(entry(64), 2u) << "nothing past the longest list is touched";
}

struct StopCase {
    const char* what;
    // An address of 0 means that this link keeps the good value from `SetUp`, so each case breaks
    // a single link.
    std::uint32_t level, array, zone;
    const char* message;
};

class ZoneStops : public Zones, public ::testing::WithParamInterface<StopCase> {};

// The damage is made in the child process of the exit check. The zone address replaces slot 0 of
// the array, which is the one the list names, so the routine is sure to follow it.
TEST_P(ZoneStops, WithOneLineNamingTheRoutine) {
    const StopCase& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            if (k.level != 0) write_u32(ObjectGrid::at(ObjectGrid::level), k.level);
            if (k.array != 0) write_u32(level_at + LevelFile::placed_records, k.array);
            if (k.zone != 0) write_u32(array_at, k.zone);
            list({0, ZoneList::end_mark});
            test_at(cx, cy, cz);
        },
        ::testing::ExitedWithCode(1), k.message);
}

INSTANTIATE_TEST_SUITE_P(BadLevels, ZoneStops,
                         ::testing::Values(StopCase{"level file outside RDRAM", 0x7FBADBADu, 0, 0, "ovl0_func_8009B9B0"},
                                           StopCase{"placed records outside RDRAM", 0, 0x90000000u, 0, "ovl0_func_8009B9B0"},
                                           StopCase{"zone outside RDRAM", 0, 0, 0x80800000u, "ovl0_func_8009B9B0"}));

}  // namespace
