// The trigger-zone test over a level of three zones (kinds 24, 25 and 7):
// which crossings fire the zone action, the edges of entering and leaving
// with the margin summed in double, and lists and levels the data gets
// wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/level.h"

namespace {

using namespace translated::records;
using D = translated::testing::MissionAngleData;
using translated::testing::MissionTest;
using translated::testing::StandIns;
using translated::testing::StandInSpec;

constexpr std::uint32_t level_at = 0x80600000u, array_at = 0x80601000u, zones_at = 0x80602000u;
constexpr std::uint32_t motion_at = 0x80603000u, list_at = 0x80603100u;
constexpr std::uint32_t zone_count = 3;
constexpr std::uint32_t zone_of(std::uint32_t i) { return zones_at + 0x100 * i; }
// Kinds 24 and 25 act, 7 only toggles; all of radius 8 about (100, -50, 200).
constexpr std::uint32_t kinds[zone_count] = {TriggerZone::kind_conditional, TriggerZone::kind_switched, 7};
constexpr float cx = 100.0f, cy = -50.0f, cz = 200.0f, radius = 8.0f;

class Zones : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override { s.add_in_place_of_landed(StandInSpec{"zone_action", zone_action_routine}, "the zone tests count the actions each crossing asks for"); }

    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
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
        }
    }

    void list(const std::vector<std::uint16_t>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) write_u16(list_at + 2 * static_cast<std::uint32_t>(i), entries[i]);
    }
    std::uint16_t entry(std::uint32_t i) const { return read_u16(list_at + 2 * i); }

    // The motion record at a point (vector zero), or at p with a vector v scaled by s.
    void test_at(float x, float y, float z, float vx = 0, float vy = 0, float vz = 0, float s = 1.0f) {
        write_float(motion_at, x);
        write_float(motion_at + 4, y);
        write_float(motion_at + 8, z);
        write_float(motion_at + 0x24, vx);
        write_float(motion_at + 0x28, vy);
        write_float(motion_at + 0x2C, vz);
        set_args({motion_at, std::bit_cast<std::uint32_t>(s), list_at});
        ctx.r[mips::v0] = 0x1234;
        call_game(ovl0_func_8009B9B0);
        EXPECT_EQ(v0(), 0u);
    }
    // The actions called so far, as "zone:enter" or "zone:leave".
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) {
            const std::uint32_t zone = c.a[0];
            out.push_back(std::to_string((zone - zones_at) / 0x100) + (c.a[1] == 1 ? ":enter" : c.a[1] == 0 ? ":leave" : ":?"));
        }
        return out;
    }
};

TEST_F(Zones, AnEmptyListReadsNeitherTheMotionRecordNorTheLevel) {
    write_u32(ObjectGrid::at(ObjectGrid::level), MissionTest::poison_word);  // would stop if read
    list({ZoneList::end_mark});
    set_args({motion_at, std::bit_cast<std::uint32_t>(1.0f), list_at});  // motion_at still poisoned
    call_game(ovl0_func_8009B9B0);
    EXPECT_EQ(v0(), 0u);
    EXPECT_TRUE(stand_ins.log().empty());
}

TEST_F(Zones, EachCrossingOfAnActingZoneFiresOneAction) {
    list({0, 1, 2, ZoneList::end_mark});
    test_at(0, 0, 0);
    EXPECT_TRUE(actions().empty());
    test_at(cx, cy, cz + 1);  // inside all three
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "1:enter"}));
    EXPECT_EQ(entry(2), 0x8002) << "kind 7 toggles only";
    test_at(cx + 2, cy, cz);  // still inside: nothing more
    EXPECT_EQ(actions().size(), 2u);
    test_at(cx, cy + 30, cz);  // out
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "1:enter", "0:leave", "1:leave"}));
    EXPECT_EQ(entry(0), 0x0000);
    EXPECT_EQ(entry(2), 0x0002);
    EXPECT_EQ(entry(3), ZoneList::end_mark);
}

TEST_F(Zones, ThePointIsThePositionPlusTheScaledVector) {
    list({0, ZoneList::end_mark});
    test_at(cx - 20, cy, cz, 10, 0, 0, 1.0f);  // 10 short
    EXPECT_TRUE(actions().empty());
    test_at(cx - 20, cy, cz, 10, 0, 0, 1.5f);  // 5 short: inside
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter"}));
}

TEST_F(Zones, TheFlatBitIgnoresHeightAndIsKept) {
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
    ASSERT_EQ(leave, 74.0f);
    list({0, ZoneList::end_mark});
    test_at(cx + 8, cy, cz);
    EXPECT_TRUE(actions().empty()) << "exactly on the radius";
    test_at(cx + 7.999f, cy, cz);
    EXPECT_EQ(actions().size(), 1u);
    test_at(cx + 7, cy + 5, cz);
    EXPECT_EQ(actions().size(), 1u) << "exactly at r^2 + margin stays inside";
    test_at(cx + 7, cy + 5.001f, cz);
    EXPECT_EQ(actions(), (std::vector<std::string>{"0:enter", "0:leave"}));
}

TEST_F(Zones, AnIndexPastThePlacedRecordsIsSkippedWithOneLine) {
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
    std::uint32_t level, array, zone;
    const char* message;
};

class ZoneStops : public Zones, public ::testing::WithParamInterface<StopCase> {};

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
