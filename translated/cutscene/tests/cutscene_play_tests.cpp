// Cutscenes played whole as the main loop calls them: who may skip and
// when, the flag the caller learns of a skip by, the volumes and the
// resolution bit of free viewing given back, the end that begins ten
// frames before the data's count (at once for data shorter than that), and
// data without a camera refused.
#include <gtest/gtest.h>

#include <array>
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
        run_to_title([seen_before](Loop& t) {
            if (seen_before) set_seen(t, seen_opening);
        });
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
        run_to_mission([=](Loop& t) {
            t.write_u32(main_loop_test::progress_flags, (t.read_u32(main_loop_test::progress_flags) & ~progress_hires) | flags);
            for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i)
                t.write_u8(GameProgress::address + GameProgress::volumes + i, static_cast<std::uint8_t>(10 + 10 * i));
            t.write_u8(expanded_memory_flag, 1);
            if (seen_before) set_seen(t, 1 + seen_before_offset);
        });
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
    // The fade's two sound commands, last of all.
    ASSERT_GE(p.sound_commands.size(), 2u);
    using Command = std::array<std::uint32_t, 3>;
    EXPECT_EQ(p.sound_commands[p.sound_commands.size() - 2], (Command{0, fade_sound_time, fade_sound_first}));
    EXPECT_EQ(p.sound_commands.back(), (Command{0, fade_sound_time, fade_sound_second}));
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

namespace {

// The ending's cutscene as the ending's driver calls it: the loop's title
// call made into (3, 2) as it enters, with the grade the driver writes.
struct EndingLimit {
    const char* name;
    std::uint32_t grade;
    std::uint32_t limit;  // the fade's first frame
};

class EndingLimits : public CutsceneInTheMainLoop, public ::testing::WithParamInterface<EndingLimit> {
protected:
    EndingLimits() { cutscene_files_ = {{cutscene_ending, cutscene_mode_special, 1400}}; }
};

TEST_P(EndingLimits, TheGradeSetsTheFrameTheEndingFadesFrom) {
    const EndingLimit& c = GetParam();
    during = [this, &c](CutsceneInTheMainLoop&, std::string_view name) {
        if (name != "ovl2_play_cutscene_guess") return;
        ctx.r[mips::a0] = cutscene_ending;
        write_u8(CutsceneAddresses::ending_grade, static_cast<std::uint8_t>(c.grade));
    };
    run_to_title();
    ASSERT_EQ(played_.size(), 1u);
    const Played& p = played_[0];
    EXPECT_LT(p.frame_before_fade, c.limit);
    EXPECT_GE(p.fade_frame, c.limit);
    EXPECT_LE(p.fade_frame, c.limit + 1);
    EXPECT_EQ(read_u8(game_cutscene_variant), 0u) << "the ending's flag cleared after it";
    ASSERT_GE(p.sound_commands.size(), 2u);
    using Command = std::array<std::uint32_t, 3>;
    EXPECT_EQ(p.sound_commands[p.sound_commands.size() - 2], (Command{0, ending_fade_sound_time, fade_sound_first}));
    EXPECT_EQ(p.sound_commands.back(), (Command{0, fade_sound_time, fade_sound_second}));
    EXPECT_FALSE(seen(cutscene_ending + seen_before)) << "a special cutscene marks nothing seen";
}

INSTANTIATE_TEST_SUITE_P(Cutscene, EndingLimits,
                         ::testing::Values(EndingLimit{"Grade0", 0, ending_limit_low}, EndingLimit{"Grade1", 1, ending_limit_low},
                                           EndingLimit{"Grade2", 2, ending_limit_high},
                                           EndingLimit{"Grade3", 3, 1400 - cutscene_end_margin}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cutscene after its mission, as the loop calls it once the mission is
// won: the loop's call before mission 1 made into (5, 1) as it enters.
class AfterMission : public CutsceneInTheMainLoop {
protected:
    AfterMission() { cutscene_files_ = {{cutscene_opening, cutscene_mode_special}, {5, cutscene_mode_after}}; }
};

TEST_F(AfterMission, MarksItsOwnSeenFlag) {
    std::uint32_t after_flag = 0xFF;
    during = [this, &after_flag](CutsceneInTheMainLoop&, std::string_view name) {
        if (name == "ovl2_play_cutscene_guess" && played_.size() == 2) {
            ctx.r[mips::a0] = 5;
            ctx.r[mips::a1] = cutscene_mode_after;
        }
        if (name == "func_8000A2A4") after_flag = read_u8(game_cutscene_after_mission);
    };
    run_to_mission();
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(after_flag, 1u);
    EXPECT_EQ(read_u8(game_cutscene_after_mission), 0u);
    EXPECT_TRUE(seen(5 + seen_after));
    EXPECT_FALSE(seen(5 + seen_before));
    EXPECT_FALSE(seen(1 + seen_before));
}

}  // namespace

namespace {

// The set-up's display and state as the title call, made into the case's
// pair as it enters, leaves them once the display is switched.
struct SetUpCase {
    const char* name;
    std::uint32_t id, mode;
    bool hires, expanded;
    std::uint32_t width, height, border;
};

class SetUpDisplay : public CutsceneInTheMainLoop, public ::testing::WithParamInterface<SetUpCase> {
protected:
    SetUpDisplay() { cutscene_files_ = {{GetParam().id, GetParam().mode}}; }
};

TEST_P(SetUpDisplay, FillsTheLetterboxAndTheStatesView) {
    const SetUpCase& c = GetParam();
    constexpr std::uint32_t untouched = 0x5A5A5A5Au;
    Bytes record;
    std::uint32_t halves[4] = {};
    std::uint32_t state_fields[4] = {};
    std::uint32_t state = 0;
    using G = CutsceneAddresses;
    using B = BootConfig;
    during = [&](CutsceneInTheMainLoop&, std::string_view name) {
        if (name == "ovl2_play_cutscene_guess") {
            ctx.r[mips::a0] = c.id;
            ctx.r[mips::a1] = c.mode;
            const std::uint32_t flags = read_u32(main_loop_test::progress_flags) & ~progress_hires;
            write_u32(main_loop_test::progress_flags, flags | (c.hires ? progress_hires : 0));
            write_u8(expanded_memory_flag, c.expanded ? 1 : 0);
            write_u32(B::address + B::audio_arg5, untouched);
            write_u16(B::address + B::graphics_half_a, 0x5A5A);
        }
        if (name == "ovl2_func_8009AA8C") state = static_cast<std::uint32_t>(ctx.r[mips::a0]);
        if (name == "func_80004F24" && record.empty()) {
            record = read_bytes(B::address, G::display_size);
            const std::uint32_t at[4] = {G::picture_width, G::picture_height, G::border_height, G::frame_height};
            for (int i = 0; i < 4; ++i) halves[i] = read_u16(at[i]);
        }
        if (name == "func_80012A50" && state != 0 && state_fields[0] == 0) {
            const int at[4] = {view_record::aspect_numerator, view_record::aspect_denominator, view_record::centre_x,
                               view_record::centre_y};
            for (int i = 0; i < 4; ++i) state_fields[i] = read_u32(state + at[i]);
        }
    };
    run_to_title();
    ASSERT_EQ(played_.size(), 1u);
    ASSERT_EQ(record.size(), G::display_size);
    const auto u16 = [&](std::uint32_t o) { return static_cast<std::uint32_t>(record[o] << 8 | record[o + 1]); };
    const auto u32 = [&](std::uint32_t o) { return u16(o) << 16 | u16(o + 2); };
    EXPECT_EQ(halves[0], c.width);
    EXPECT_EQ(halves[1], c.height);
    EXPECT_EQ(halves[2], c.border);
    EXPECT_EQ(halves[3], 480u) << "picture and borders fill the frame";
    EXPECT_EQ(u16(B::width), c.width);
    EXPECT_EQ(u16(B::height), c.height);
    EXPECT_EQ(u16(B::top_margin), c.border);
    EXPECT_EQ(u16(B::bottom_margin), c.border);
    EXPECT_EQ(u32(B::flags), 64u);
    EXPECT_EQ(u32(B::audio_settings), cutscene_audio_rate);
    // The memory table's entry, the extra memory's additions.
    const std::uint32_t extra = c.expanded ? 0x20000u : 0;
    EXPECT_EQ(u32(B::size_c), 0x40u * 1024 + extra);
    EXPECT_EQ(u32(B::size_e), 0x20u * 1024 + extra);
    EXPECT_EQ(u32(B::size_d), 0x40u * 1024 + (c.expanded ? 0x80000u : 0));
    EXPECT_EQ(u32(B::audio_arg5), c.expanded ? untouched | 0x40000u : untouched);
    EXPECT_EQ(u16(B::graphics_half_a), c.expanded ? 2048u : 0x5A5Au);
    EXPECT_EQ(u16(B::graphics_half_b), c.expanded ? 2048u : 512u);
    EXPECT_EQ(state_fields[0], c.width);
    EXPECT_EQ(state_fields[1], c.height);
    EXPECT_EQ(state_fields[2], c.width / 2);
    EXPECT_EQ(state_fields[3], c.height / 2);
}

INSTANTIATE_TEST_SUITE_P(Cutscene, SetUpDisplay,
                         ::testing::Values(SetUpCase{"Opening", 19, 2, false, false, 320, 448, 16},
                                           SetUpCase{"Mission", 1, 0, false, false, 320, 340, 70},
                                           SetUpCase{"HighResolution", 1, 1, true, false, 400, 340, 70},
                                           SetUpCase{"ExpandedMemory", 4, 0, false, true, 320, 340, 70}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cutscene 3 outside the ending: no picture, the view colour as the scene
// set it.
class OutsideTheEnding : public CutsceneInTheMainLoop {
protected:
    OutsideTheEnding() { cutscene_files_ = {{cutscene_ending, 0}}; }
};

TEST_F(OutsideTheEnding, MakesNoPictureAndKeepsTheScenesColour) {
    Bytes after_scene, at_end_of_set_up;
    bool tables_built = false;
    Bytes tables_at_end_of_set_up;
    during = [&](CutsceneInTheMainLoop&, std::string_view name) {
        if (name == "ovl2_play_cutscene_guess") {
            ctx.r[mips::a0] = cutscene_ending;
            ctx.r[mips::a1] = 0;
            // A previous cutscene's tables, in an arena freed since.
            for (std::uint32_t t = 0; t < CutsceneSpawnData::colour_table_count; ++t)
                write_u32(CutsceneSpawnData::colour_tables + 4 * t, 0x80400000u + 0x80 * t);
        }
        if (name == "func_8003CB48" && after_scene.empty()) {
            write_u8(level_colour, 11);
            write_u8(level_colour + 1, 22);
            write_u8(level_colour + 2, 33);
            after_scene = read_bytes(level_colour, 3);
        }
        if (name == "func_8005604C" && at_end_of_set_up.empty()) {
            at_end_of_set_up = read_bytes(level_colour, 3);
            tables_at_end_of_set_up = read_bytes(CutsceneSpawnData::colour_tables, 4 * CutsceneSpawnData::colour_table_count);
        }
        if (name == "ovl2_func_8009D554") tables_built = true;
    };
    run_to_title();
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(at_end_of_set_up, after_scene);
    for (const auto& call : loop_stand_ins().log()) EXPECT_NE(call.name, "picture");
    EXPECT_FALSE(tables_built) << "the colour tables are the ending's";
    EXPECT_EQ(tables_at_end_of_set_up, Bytes(4 * CutsceneSpawnData::colour_table_count, 0))
        << "no table of an earlier cutscene is left for a kind-6 effect to find";
}

}  // namespace

namespace {

// The controller the caller names: its low byte, and only the four there are.
struct SkipController {
    const char* name;
    std::uint32_t controller;
    bool skipped;
};

class SkipControllers : public MissionCutscene, public ::testing::WithParamInterface<SkipController> {};

TEST_P(SkipControllers, OnlyTheLowByteNamesTheControllerAndOnlyFourAreRead) {
    const SkipController& c = GetParam();
    press_from = 5;
    press_to = 10;
    press_buttons = button_a;
    during = [this, &c](CutsceneInTheMainLoop&, std::string_view name) {
        if (name == "ovl2_play_cutscene_guess" && played_.size() == 2) ctx.r[mips::a2] = c.controller;
    };
    play_mission_cutscene(progress_stoppable);
    ASSERT_EQ(played_.size(), 2u);
    const Played& p = mission_played();
    if (c.skipped) {
        EXPECT_LE(p.fade_frame, 10u);
    } else {
        EXPECT_GE(p.fade_frame, 20u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cutscene, SkipControllers,
                         ::testing::Values(SkipController{"First", 0, true}, SkipController{"FirstInTheLowByte", 0x300, true},
                                           SkipController{"PastTheFour", 4, false}, SkipController{"LowBytePastTheFour", 0x1FF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The opening's three pictures: made in order with their tiles and shown
// in the pictures' list with their priorities.
class OpeningPictures : public TitleCutscene {};

TEST_F(OpeningPictures, AreMadeAndListedInOrder) {
    std::vector<std::uint32_t> priorities;
    during = [this, &priorities](CutsceneInTheMainLoop&, std::string_view name) {
        if (name == "func_80058CC0" && static_cast<std::uint32_t>(ctx.r[mips::a0]) == read_u32(CutsceneAddresses::picture_list))
            priorities.push_back(static_cast<std::uint32_t>(ctx.r[mips::a2]));
    };
    play_title(false);
    std::vector<std::vector<std::uint32_t>> made;
    for (const auto& c : loop_stand_ins().log())
        if (c.name == "picture") made.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
    const auto& names = CutsceneAddresses::opening_picture_names;
    EXPECT_EQ(made, (std::vector<std::vector<std::uint32_t>>{{names[0], 64, 64, 0}, {names[1], 64, 32, 0}, {names[2], 128, 32, 1}}));
    EXPECT_EQ(priorities, (std::vector<std::uint32_t>{20, 22, 20}));
}

}  // namespace
