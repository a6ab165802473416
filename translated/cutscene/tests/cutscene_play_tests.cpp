// Cutscenes played whole as the main loop calls them: who may skip and
// when, the flag the caller learns of a skip by, the volumes and the
// resolution bit of free viewing given back, the end that begins ten
// frames before the data's count (at once for data shorter than that), and
// data without a camera refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cutscene/tests/cutscene_loop_fixture.h"

namespace {

using namespace cutscene_test;
using Loop = CutsceneInTheMainLoop::Loop;

constexpr std::uint32_t button_a = 0x8000, button_start = 0x1000;

void set_seen(Loop& t, std::uint32_t flag) {
    const std::uint32_t at = SaveRecord::address + SaveRecord::one_time_flags + (flag >> 3);
    t.write_u8(at, static_cast<std::uint8_t>(t.read_u8(at) | (1u << (flag & 7))));
}

// The title cutscene only: the boot screens' call, the cutscene, the menu's
// call ends the run.
class TitleCutscene : public CutsceneInTheMainLoop {
protected:
    TitleCutscene() { cutscene_files_ = {{cutscene_opening, cutscene_mode_special, 200}}; }
    void play_title(bool seen_before) {
        front_end = {[seen_before](Loop& t) {
                         t.open_game();
                         if (seen_before) set_seen(t, seen_opening);
                     },
                     {}};
        front_end_limit = 2;
        run_loop();
    }
};

struct TitleSkip {
    const char* name;
    std::uint32_t from, to, buttons;
    bool seen_before;
    bool skipped;
};

class TitleSkips : public TitleCutscene, public ::testing::WithParamInterface<TitleSkip> {};

TEST_P(TitleSkips, OnlyFromFrame95AndOnlyOnceTheTitleWasSeen) {
    const TitleSkip& c = GetParam();
    press_from = c.from;
    press_to = c.to;
    press_buttons = c.buttons;
    play_title(c.seen_before);
    ASSERT_EQ(played_.size(), 1u);
    const Played& p = played_[0];
    if (c.skipped) {
        EXPECT_GE(p.fade_frame, opening_skip_frame);
        EXPECT_LE(p.fade_frame, c.to);
    } else {
        EXPECT_LT(p.frame_before_fade, 190u);
        EXPECT_GE(p.fade_frame, 190u);
    }
    EXPECT_EQ(p.flags_after & progress_stop, 0u) << "neither free viewing nor the series";
    EXPECT_TRUE(seen(seen_opening));
}

INSTANTIATE_TEST_SUITE_P(Cutscene, TitleSkips,
                         ::testing::Values(TitleSkip{"BeforeFrame95", 80, 94, button_a, true, false},
                                           TitleSkip{"AtFrame95", 95, 99, button_a, true, true},
                                           TitleSkip{"StartAtFrame95", 95, 99, button_start, true, true},
                                           TitleSkip{"OtherButtons", 95, 99, 0x4000 | 0x2000, true, false},
                                           TitleSkip{"NotSeenYet", 95, 120, button_a, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mission 1's cutscene before it, from the menu's call.
class MissionCutscene : public CutsceneInTheMainLoop {
protected:
    explicit MissionCutscene(std::uint32_t count = 30, bool camera = true) {
        cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, {1, 0, count, 1.0f, 1.0f, camera}};
    }
    // flags: set on the progress flags by the menu; volumes and the
    // expanded memory byte likewise.
    void play_mission_cutscene(std::uint32_t flags, bool seen_before = false) {
        front_end = {[](Loop& t) { t.open_game(); },
                     [=](Loop& t) {
                         t.write_u8(game_mission_index, 1);
                         t.write_u8(main_loop_test::tries, 3);
                         t.write_u32(main_loop_test::progress_flags,
                                     (t.read_u32(main_loop_test::progress_flags) & ~progress_hires) | flags);
                         for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i)
                             t.write_u8(GameProgress::address + GameProgress::volumes + i, static_cast<std::uint8_t>(10 + 10 * i));
                         t.write_u8(expanded_memory_flag, 1);
                         if (seen_before) set_seen(t, 1 + seen_before_offset);
                     },
                     {}};
        results = {0};
        front_end_limit = 3;
        run_loop();
    }
    static constexpr std::uint32_t seen_before_offset = seen_before;
    const Played& mission_played() const { return played_.at(1); }
};

TEST_F(MissionCutscene, FreeViewingPlaysAtFullVolumeAndGivesTheLevelsAndTheBitBack) {
    play_mission_cutscene(progress_stoppable);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    EXPECT_EQ(p.volumes_during, (Bytes{127, 127, 127}));
    EXPECT_EQ(p.volumes_after, (Bytes{10, 20, 30}));
    EXPECT_EQ(p.flags_at_end & progress_hires, progress_hires) << "the expanded memory's resolution during it";
    EXPECT_EQ(p.flags_after & progress_hires, 0u) << "the caller's bit back";
    EXPECT_FALSE(seen(1 + seen_before)) << "free viewing marks nothing seen";
}

TEST_F(MissionCutscene, APlainCutsceneKeepsTheVolumesAndIsMarkedSeen) {
    play_mission_cutscene(0);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    EXPECT_EQ(p.volumes_during, (Bytes{10, 20, 30}));
    EXPECT_EQ(p.volumes_after, (Bytes{10, 20, 30}));
    EXPECT_EQ(p.flags_after & progress_hires, 0u);
    EXPECT_TRUE(seen(1 + seen_before));
    EXPECT_FALSE(seen(1 + seen_after));
}

TEST_F(MissionCutscene, TheEndBeginsInTheFirstFrameTenBeforeTheCount) {
    play_mission_cutscene(0);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    EXPECT_LT(p.frame_before_fade, 20u);
    EXPECT_GE(p.fade_frame, 20u);
    // The fade is opaque in its first frame and done in the seventh after.
    EXPECT_LE(p.frames, p.fade_frame + 10);
}

struct FlagSkip {
    const char* name;
    std::uint32_t flags_in_cutscene;  // set as the set-up starts
    bool seen_before;
    bool skipped, stop_flag;
};

class FlagSkips : public MissionCutscene, public ::testing::WithParamInterface<FlagSkip> {};

TEST_P(FlagSkips, ASkipSetsTheStopFlagOnlyInTheSeriesOrFreeViewing) {
    const FlagSkip& c = GetParam();
    press_from = 5;
    press_to = 10;
    press_buttons = button_a;
    during = [&c](CutsceneInTheMainLoop& t, std::string_view name) {
        const std::uint32_t flags = t.read_u32(main_loop_test::progress_flags);
        if (name == "ovl2_func_8009AA8C") t.write_u32(main_loop_test::progress_flags, flags | c.flags_in_cutscene);
        // The loop goes on to the mission as it would without these.
        if (name == "func_800352E8")
            t.write_u32(main_loop_test::progress_flags, flags & ~(progress_cutscene_sequence | progress_stop | progress_stoppable));
    };
    play_mission_cutscene(0, c.seen_before);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    EXPECT_EQ((p.flags_at_end & progress_stop) != 0, c.stop_flag);
    if (c.skipped) {
        EXPECT_LE(p.fade_frame, 10u);
    } else {
        EXPECT_GE(p.fade_frame, 20u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cutscene, FlagSkips,
                         ::testing::Values(FlagSkip{"Series", progress_cutscene_sequence, false, true, true},
                                           FlagSkip{"FreeViewing", progress_stoppable, false, true, true},
                                           FlagSkip{"SeenWithoutEither", 0, true, true, false},
                                           FlagSkip{"NotSeenWithoutEither", 0, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ShortCutscene : public MissionCutscene {
protected:
    ShortCutscene() : MissionCutscene(5) {}
};

TEST_F(ShortCutscene, DataShorterThanTheMarginEndsAtOnce) {
    play_mission_cutscene(0);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    EXPECT_LE(p.fade_frame, 1u) << "the end begins in the first frame, not after the cap";
    EXPECT_LE(p.frames, 10u);
}

class CutsceneWithoutCamera : public MissionCutscene {
protected:
    CutsceneWithoutCamera() : MissionCutscene(30, false) {}
};

TEST_F(CutsceneWithoutCamera, StopsNamingTheEntryAndTheCutscene) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            play_mission_cutscene(0);
        },
        ::testing::ExitedWithCode(1), "ovl2_play_cutscene_guess: no camera slot in use, cutscene 0x00000001");
}

}  // namespace
