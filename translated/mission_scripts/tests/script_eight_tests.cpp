// Script 8's per-frame routine on a level with its three named objects live,
// their distances to the player's object measured by the real primitive:
// the proximities reached at their distances exactly, the zone watch off
// until the first proximity, inside strictly below its edge, and a
// hold-off that a re-entry reloads without asking the near sequence again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_level.h"
#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_fixture.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using namespace mission_scripts_test;
using S = MissionScriptEight;

// Drives the per-frame routine through four tasks whose positions lie in scratch memory, 16 bytes
// apart, so moving an object is a single float write. SetUp links three tasks to the level's named
// objects and the fourth to the player's state record, then runs the script's own set-up. Tests
// alternate place() and frame(), which runs the routine once and returns the sequence modes it
// requested, 1 for near and 0 for away. They then compare the script's words, and in the first
// test two mission bytes, with what that frame should leave.
constexpr std::uint32_t frames_at = MissionTest::scratch_start + 0x1800;  // 16 bytes per object's frame
// The order matters: player comes last, so loops with k < player cover just the named objects, and
// names[k] and handles[k] share these indices.
enum Which { first = 0, second = 1, zone = 2, player = 3 };

class ScriptEight : public MissionLevelTest {
protected:
    void SetUp() override {
        MissionLevelTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the level is used.
        if (HasFatalFailure()) return;
        plant_script_data(rdram);
        const PlantedLevel level = plant_level({{named_object("beacon"), named_object("relay"), named_object("pylon")}, {}});
        on_message = [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1u; };
        // The task pool's page is the task system's to keep.
        end(create(40));
        keep_heap_use();
        const char* const names[] = {"beacon", "relay", "pylon"};
        for (std::uint32_t k = 0; k <= player; ++k) {
            handles[k] = create(40);
            // The player's frame is the last, at frames_at + 48. It gets no live handle in a level
            // record, since the state record's own_task refers to it instead.
            write_u32(record_of(handles[k]) + GameTaskRecord::object, frames_at + 16 * k);
            for (std::uint32_t c = 0; c < 3; ++c) write_float(frames_at + 16 * k + 4 * c, 0.0f);
            if (k < player) write_u16(level.named.at(names[k]) + LevelObjectRecord::live_handle, static_cast<std::uint16_t>(handles[k]));
        }
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(handles[player]));
        open_speech(rdram);
        call_game(ovl0_func_800EBCF4);
        // Must come before the call below: it zeroes the mission variables and clocks, the state
        // the script's set-up starts from.
        clear_mission(rdram);
        set_args({});
        call_game_at(0x800F697C);
        // Each object far from the player to begin with.
        for (std::uint32_t k = 0; k < player; ++k) place(static_cast<Which>(k), 1000.0f);
    }
    void TearDown() override {
        for (std::uint32_t h : handles) end(h);
        on_message = nullptr;
        MissionLevelTest::TearDown();
    }
    // The object `d` from the player along x.
    void place(Which k, float d) { write_float(frames_at + 16 * k, d); }
    // One frame of the per-frame routine; the zone's sequence requests it made.
    std::vector<std::uint32_t> frame(float dt) {
        // Tracing spans just the routine's call, so requests made during set-up or by an earlier
        // frame can't enter the result.
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({});
        // The frame time goes in f12, the register for a first float argument in the MIPS calling
        // convention.
        mips::set_fpr_s(&ctx, 12, dt);
        call_game(ovl0_func_800F6690);
        recorder.trace(false);
        EXPECT_EQ(v0(), 0u);
        std::vector<std::uint32_t> modes;
        for (const RecordedCall& c : recorder.named({"ovl0_func_800B962C"})) {
            EXPECT_EQ(c.text_a0, "anthem");
            // The second argument is the mode. A frame without a request returns an empty list.
            modes.push_back(c.a[1]);
        }
        return modes;
    }
    float hold_off() const { return read_float(S::zone_hold_off); }

    // Zeroed because gtest runs TearDown even when SetUp stopped early, and TearDown reads all
    // four.
    std::uint32_t handles[4] = {};
};

TEST_F(ScriptEight, TheProximitiesAreReachedAtTheirDistancesExactly) {
    struct Case {
        float first, second;
        std::uint32_t first_reached, second_reached;
    };
    const Case cases[] = {{ScriptData::first_reach, ScriptData::second_reach, 1, 1},
                          {std::nextafter(ScriptData::first_reach, 1e9f), std::nextafter(ScriptData::second_reach, 1e9f), 0, 0},
                          {3.0f, 1000.0f, 1, 0},
                          {1000.0f, 0.0f, 0, 1}};
    for (const Case& k : cases) {
        // Reached flags would carry over from the previous row, so the script's words and both
        // mission bytes are cleared first.
        for (std::uint32_t w = 0; w < S::word_count; ++w) write_u32(S::first_word + 4 * w, 0);
        write_u8(MissionVariables::byte_at(8), 0);
        write_u8(MissionVariables::byte_at(6), 0);
        place(first, k.first);
        place(second, k.second);
        frame(1.0f / 60);
        EXPECT_EQ(read_u32(S::first_reached), k.first_reached) << k.first;
        EXPECT_EQ(read_u8(MissionVariables::byte_at(8)), k.first_reached) << k.first;
        EXPECT_EQ(read_u32(S::zone_watched), k.first_reached) << k.first;
        EXPECT_EQ(read_u32(S::second_reached), k.second_reached) << k.second;
        EXPECT_EQ(read_u8(MissionVariables::byte_at(6)), k.second_reached) << k.second;
    }
}

TEST_F(ScriptEight, TheZoneIsWatchedFromTheFirstProximitysFrameOn) {
    place(zone, 10.0f);
    EXPECT_TRUE(frame(0.25f).empty()) << "no watch before the first proximity";
    EXPECT_EQ(read_u32(S::zone_active), 0u);
    place(first, 20.0f);
    // The zone object was already near, so the first proximity must be handled before the zone
    // check within one frame. The hold-off is still full afterwards: the entering frame takes
    // nothing off it.
    EXPECT_EQ(frame(0.25f), (std::vector<std::uint32_t>{1})) << "the near sequence in the same frame";
    EXPECT_EQ(read_u32(S::zone_active), 1u);
    EXPECT_EQ(hold_off(), ScriptData::zone_hold);
    EXPECT_TRUE(frame(0.25f).empty()) << "asked once";
}

TEST_F(ScriptEight, TheEdgeIsAwayAndTheHoldOffRunsOutAfterItsSeconds) {
    place(first, 20.0f);
    // The largest float below the edge still counts as inside, while the edge itself, placed next,
    // starts the countdown.
    place(zone, std::nextafter(ScriptData::zone_inside, 0.0f));
    EXPECT_EQ(frame(0.25f), (std::vector<std::uint32_t>{1}));
    place(zone, ScriptData::zone_inside);
    // 1.5 s of 0.25 s frames: the sixth brings the countdown to 0.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(frame(0.25f).empty()) << k;
        // Exact comparison works because multiples of 0.25 have no rounding in binary: 1.25, 1.0,
        // 0.75, 0.5, 0.25.
        EXPECT_EQ(hold_off(), ScriptData::zone_hold - 0.25f * k) << k;
    }
    EXPECT_EQ(frame(0.25f), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(read_u32(S::zone_active), 0u);
    EXPECT_EQ(hold_off(), 0.0f);
    EXPECT_TRUE(frame(0.25f).empty());
    EXPECT_EQ(hold_off(), 0.0f) << "left alone while the zone is off";
}

TEST_F(ScriptEight, ReEnteringDuringTheHoldOffReloadsItWithoutAskingAgain) {
    place(first, 20.0f);
    place(zone, 10.0f);
    EXPECT_EQ(frame(0.25f), (std::vector<std::uint32_t>{1}));
    place(zone, 200.0f);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(frame(0.25f).empty());
    // Four frames away take 1.0 s off the 1.5 s.
    EXPECT_EQ(hold_off(), 0.5f);
    place(zone, 10.0f);
    EXPECT_TRUE(frame(0.25f).empty()) << "mode 1 is on already";
    EXPECT_EQ(hold_off(), ScriptData::zone_hold) << "reloaded";
    EXPECT_EQ(read_u32(S::zone_active), 1u);
    place(zone, 200.0f);
    // Without the reload, the remaining 0.5 s would run out on the second of these frames. With
    // it, five pass silently and the sixth requests mode 0.
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(frame(0.25f).empty()) << k;
    EXPECT_EQ(frame(0.25f), (std::vector<std::uint32_t>{0})) << "the full hold-off from the reload";
}

}  // namespace
