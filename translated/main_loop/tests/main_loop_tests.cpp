// The main loop against stand-ins for the overlays' entries: the real boot
// reads the save data on a fixture cartridge's device, then each scenario
// scripts what the front end, the cutscenes and the missions leave in the
// progress record, and checks the order of overlay loads and entries that
// follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main_loop/tests/main_loop_fixture.h"

using namespace translated::records;
using namespace main_loop_test;
using translated::testing::StandInSpec;

namespace {

using MainLoopTest = MainLoopOn<system_test::SavesTest>;

using Script = std::function<void(MainLoopTest&)>;
using Trace = std::vector<std::string>;

// Start-up and the first pass with nothing pending: the title cutscene, then menu screen 2.
// The boot sets the byte of the boot screens, so the first pass shows them.
const Trace opening = {"L1", "L1", "FE(9,0)", "L2", "CS(19,2)", "L1", "FE(2,0)"};
// The head is taken by value, so a shared constant such as opening can be passed in and extended
// without being changed itself.
Trace then(Trace head, const Trace& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
// A mission from the menu: its opening cutscene, the missions overlay, its run.
Trace mission(std::uint32_t number) {
    // mission(4) gives L2, CS(4,0), L0, RUN, M. The single M belongs to the short form that
    // trace() returns; trace(true) spells the same stretch out as SETUP, FRAME, TEARDOWN.
    return {"L2", "CS(" + std::to_string(number) + ",0)", "L0", "RUN", "M"};
}

// The scenarios fill this in by position, so a new field belongs at the end with a default, as
// on_cutscene and saved have. The expected list may also hold two markers, REREAD and UNLOCK(38),
// which the test takes out before comparing because they show in the progress bits and the
// one-time flags instead.
struct Scenario {
    const char* name;
    Script before;                  // the progress record before the loop starts
    // The test puts its own script ahead of these, for the boot screens' FE(9,0). The first entry
    // here therefore goes with the second call, which is FE(2,0) when the pass is the plain
    // opening.
    std::vector<Script> front_end;  // what each front-end call leaves
    // One value for each run of a mission, in order: {6, 9, 3} plays the mission three times. It
    // stays empty where no mission is run to a result.
    std::vector<std::uint32_t> results;
    Trace expected;
    Script check;  // afterwards
    // Called with the cutscene's number and part, so a script can set flags as though the player
    // had acted while that cutscene was playing.
    std::function<void(MainLoopTest&, std::uint32_t, std::uint32_t)> on_cutscene = {};
    std::optional<SavedGame> saved = std::nullopt;  // on the device at the boot; none: a first boot
};

// Counts the entries that begin with "FE(", looking at position 0 only. The opening alone holds
// two; a mission lost with result 0 adds FE(3,2) and the menu's FE(2,0), which makes four.
std::size_t front_end_calls(const Trace& t) {
    return static_cast<std::size_t>(std::count_if(t.begin(), t.end(), [](const std::string& e) { return e.rfind("FE(", 0) == 0; }));
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Scenario. A failure then names the scenario and does not dump the bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The lambda is called long after this function has returned, so it copies both numbers; a capture
// by reference would dangle.
Script set_mission(std::uint32_t m, std::uint32_t tries_left = 3) {
    return [=](MainLoopTest& t) {
        t.write_u8(game_mission_index, m);
        t.write_u8(tries, tries_left);
    };
}
// This is an empty std::function, not one that does nothing: calling it throws, which is why
// before and check are tested first. In a front_end list it still holds a place, so {nothing(),
// script} puts the script on the third call.
Script nothing() { return {}; }

// MainLoopTest is not itself a parameterised fixture, so the parameter interface is mixed in here
// to let TEST_P and GetParam work on it.
class MainLoopScenarios : public MainLoopTest, public ::testing::WithParamInterface<Scenario> {};

// Turns one scenario into the fixture's settings, runs the loop once, then compares the trace, the
// unlock flag and the progress bits before the scenario's own check. The settings have to be in
// place before run_loop, since the boot already reads the saved game.
TEST_P(MainLoopScenarios, LoadOverlaysAndCallEntriesInTheGamesOrder) {
    const Scenario& s = GetParam();
    // The scenario's game is open once the boot screens end.
    front_end = {[&s](MainLoopTest& t) {
        // The game is opened first so that the scenario's own writes come on top. A scenario that
        // sets tries or the mission number has the last word before the loop goes on.
        t.open_game();
        if (s.before) s.before(t);
    }};
    front_end.insert(front_end.end(), s.front_end.begin(), s.front_end.end());
    saved_game = s.saved;
    results = s.results;
    on_cutscene = s.on_cutscene;
    // The loop has no end of its own to wait for, so the run is bounded by the number of front-end
    // calls the scenario expects. This works because each expected trace ends on such a call; one
    // that ended on anything else would be cut short.
    front_end_limit = front_end_calls(s.expected);
    run_loop();
    // The scenarios name where the progress bits go back to the mission's
    // snapshot: that is seen in the bits, not in the trace.
    Trace expected = s.expected;
    // Only REREAD counts as going back to the snapshot. The scenarios with RESTORE, results 4 and
    // 5, still expect all the slot bits, and their RESTORE stays in the list as a real entry of
    // the trace.
    const bool restored = std::find(expected.begin(), expected.end(), "REREAD") != expected.end();
    expected.erase(std::remove(expected.begin(), expected.end(), "REREAD"), expected.end());
    // Looked up only after the REREAD entries are gone, because erasing from a vector invalidates
    // iterators at and behind the erased place. One search is enough, as no scenario names the
    // unlock twice.
    const auto unlock = std::find(expected.begin(), expected.end(), "UNLOCK(38)");
    const bool unlocked = unlock != expected.end();
    if (unlocked) expected.erase(unlock);
    EXPECT_EQ(trace(), expected);
    // The one-time flags are packed eight to a byte: 38 is 4 * 8 + 6, so it is bit 6 of byte 4,
    // which reads 0x40. The whole byte is compared, so flags 32 to 39 other than 38 must be clear
    // too.
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags + 4), unlocked ? 0x40u : 0u) << "one-time flag 38";
    // The conditional binds more loosely than the bitwise or, so this chooses between two complete
    // words. A mission that was lost or repeated ends with the snapshot; otherwise the slot bits
    // are still all there.
    EXPECT_EQ(read_u32(progress_bits), restored ? snapshot_bits | new_data_bits : all_slot_bits | new_data_bits);
    if (s.check) s.check(*this);
}

// What follows a run depends on its result. 0 costs a try and shows FE(3,2), 1 shows FE(3,0), 2
// costs a try and repeats after FE(3,1), 3 is game over with FE(3,3), 4 and 5 restore, and 6 or 9
// repeat at once. With one try left, or a tries byte of 0x80, results 0 and 2 end the game as 3
// does. The table copies opening while it is being built, so opening must stay defined above it.
const std::vector<Scenario> scenarios = {
    // The top of the next pass clears the menu's pass bit of the second
    // flags and keeps the others.
    {"result_0_costs_a_try_and_returns_to_top", set_mission(4),
     {[](MainLoopTest& t) { t.write_u32(second_flags, progress_second_pass_bit | 0x1000u); }, nothing()}, {0},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,2)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) {
         // set_mission gave three tries and the one loss took one.
         EXPECT_EQ(t.read_u8(tries), 2u);
         EXPECT_EQ(t.read_u32(second_flags), 0x1000u);
     }},
    {"result_1_completes_and_selects_the_next_mission", set_mission(4, 1), {nothing(), nothing()}, {1},
     then(opening, then(mission(4), {"L2", "CS(4,1)", "L1", "FE(3,0)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) {
         // Both the selected mission and the furthest one reached move from 4 to 5.
         EXPECT_EQ(t.read_u8(game_mission_index), 5u);
         EXPECT_EQ(t.read_u8(reached), 5u);
         EXPECT_EQ(t.read_u8(tries), 3u) << "a completed mission gives three tries again";
     }},
    {"result_1_from_mission_5_unlocks_bit_38", set_mission(5), {nothing(), nothing()}, {1},
     then(opening, then(mission(5), {"L2", "CS(5,1)", "UNLOCK(38)", "L1", "FE(3,0)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) { EXPECT_EQ(t.read_u8(reached), 6u); }},
    {"result_2_repeats_the_mission_after_fe_3_1_without_the_menu", set_mission(4), {nothing(), nothing(), nothing()}, {2, 3},
     then(opening, then(mission(4), then({"REREAD", "L1", "FE(3,1)"},
                                       then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})))),
     [](MainLoopTest& t) {
         // The repeat after result 2 clears the first-try mark, and it took one of the three
         // tries. The second run's result 3 ends the game without taking another, so two are left.
         EXPECT_EQ(t.read_u8(mission_first_try), 0u);
         EXPECT_EQ(t.read_u8(tries), 2u);
         // These two values shape the next pass: run_ended turns the menu call into FE(2,4), and a
         // result of 3 leaves out the title cutscene. Separate scenarios below set each one alone.
         EXPECT_EQ(t.read_u8(run_ended), 1u);
         EXPECT_EQ(t.read_u8(result), 3u);
     }},
    {"result_3_is_game_over", set_mission(4), {nothing(), nothing()}, {3},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})),
     [](MainLoopTest& t) {
         EXPECT_EQ(t.read_u8(run_ended), 1u);
         EXPECT_EQ(t.read_u8(menu_entry), 0u);
     }},
    {"result_4_restores_and_plays_the_title_again", set_mission(4), {nothing(), nothing()}, {4},
     then(opening, then(mission(4), {"RESTORE", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) { EXPECT_EQ(t.read_u8(menu_counter), 1u) << "the menu's counter pair stepped once"; }},
    {"result_5_restores_without_the_title", set_mission(4), {nothing(), nothing()}, {5},
     then(opening, then(mission(4), {"RESTORE", "L1", "L1", "FE(2,0)"})), nothing()},
    {"result_6_repeats_without_any_front_end_call", set_mission(4), {nothing(), nothing()}, {6, 9, 3},
     then(opening, then(mission(4), then({"REREAD"}, then(mission(4), then({"REREAD"}, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})))))),
     nothing()},
    {"one_try_left_and_result_0_is_game_over", set_mission(4, 1), {nothing(), nothing()}, {0},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})), nothing()},
    {"one_try_left_and_result_2_is_game_over", set_mission(4, 1), {nothing(), nothing()}, {2},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})), nothing()},
    {"tries_0x80_and_result_0_is_game_over", set_mission(4, 0x80), {nothing(), nothing()}, {0},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})), nothing()},
    {"tries_0x80_and_result_2_is_game_over", set_mission(4, 0x80), {nothing(), nothing()}, {2},
     then(opening, then(mission(4), {"REREAD", "L1", "FE(3,3)", "L1", "L1", "FE(2,4)"})), nothing()},
    {"the_first_completion_of_mission_15_plays_the_ending",
     [](MainLoopTest& t) {
         // set_mission returns a script, which is called here on the spot so that reached can be
         // set beside it. With reached equal to 15 this counts as the first completion; the next
         // scenario uses 16 and gets no ending.
         set_mission(15)(t);
         t.write_u8(reached, 15);
     },
     {nothing(), nothing(), nothing()}, {1},
     then(opening, then(mission(15), {"L2", "CS(15,1)", "UNLOCK(38)", "L1", "FE(3,0)", "L2", "END", "L1", "FE(8,0)", "L1",
                                    "L1", "FE(2,4)"})),
     [](MainLoopTest& t) {
         // The ending leaves the record as a finished game does, with result 3 although the
         // mission itself returned 1. The mission number stays at 15 and does not step to 16.
         EXPECT_EQ(t.read_u8(run_ended), 1u);
         EXPECT_EQ(t.read_u8(result), 3u);
         EXPECT_EQ(t.read_u8(game_mission_index), 15u);
         // The trace has already required END to be there, so this loop only has to look at what
         // it was handed: the address of the grades in the play state, and zero.
         const auto& log = t.loop_stand_ins().log();
         for (const auto& c : log) {
             if (c.name != "END") continue;
             EXPECT_EQ(c.a[0], GamePlayState::address + GamePlayState::grades);
             EXPECT_EQ(c.a[1], 0u);
         }
     }},
    {"a_later_completion_of_mission_15_selects_16",
     [](MainLoopTest& t) {
         set_mission(15)(t);
         t.write_u8(reached, 16);
     },
     {nothing(), nothing()}, {1},
     then(opening, then(mission(15), {"L2", "CS(15,1)", "UNLOCK(38)", "L1", "FE(3,0)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) { EXPECT_EQ(t.read_u8(game_mission_index), 16u); }},
    {"ending_pending_plays_the_ending_after_any_mission",
     [](MainLoopTest& t) {
         // Mission 3 would normally lead back to the menu with 4 selected. The pending mark alone
         // is enough to bring the ending after it.
         set_mission(3)(t);
         t.write_u8(ending_pending, 1);
     },
     {nothing(), nothing(), nothing()}, {1},
     then(opening, then(mission(3), {"L2", "CS(3,1)", "L1", "FE(3,0)", "L2", "END", "L1", "FE(8,0)", "L1", "L1", "FE(2,4)"})),
     nothing()},
    {"a_number_raised_above_15_returns_to_top_unchanged", set_mission(10),
     {nothing(), [](MainLoopTest& t) { t.write_u8(game_mission_index, 17); }}, {1},
     then(opening, then(mission(10), {"L2", "CS(10,1)", "UNLOCK(38)", "L1", "FE(3,0)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"})),
     [](MainLoopTest& t) { EXPECT_EQ(t.read_u8(game_mission_index), 17u); }},
    {"menu_entry_1_skips_the_title_and_selects_screen_1", [](MainLoopTest& t) { t.write_u8(menu_entry, 1); }, {}, {},
     {"L1", "L1", "FE(9,0)", "L1", "FE(1,0)"}, nothing()},
    {"menu_entry_2_skips_the_title_and_selects_screen_2", [](MainLoopTest& t) { t.write_u8(menu_entry, 2); }, {}, {},
     {"L1", "L1", "FE(9,0)", "L1", "FE(2,0)"}, nothing()},
    {"result_3_skips_the_title", [](MainLoopTest& t) { t.write_u8(result, 3); }, {}, {}, {"L1", "L1", "FE(9,0)", "L1", "FE(2,0)"}, nothing()},
    {"result_5_skips_the_title", [](MainLoopTest& t) { t.write_u8(result, 5); }, {}, {}, {"L1", "L1", "FE(9,0)", "L1", "FE(2,0)"}, nothing()},
    {"run_ended_selects_sub_mode_4", [](MainLoopTest& t) { t.write_u8(run_ended, 1); }, {}, {},
     {"L1", "L1", "FE(9,0)", "L2", "CS(19,2)", "L1", "FE(2,4)"}, nothing()},
    // The setting comes from the save data the boot reads.
    {"skip_opening_starts_the_mission_without_its_cutscene", set_mission(7), {nothing(), nothing()}, {0},
     then(opening, {"L0", "RUN", "M", "REREAD", "L1", "FE(3,2)", "L1", "L2", "CS(19,2)", "L1", "FE(2,0)"}),
     [](MainLoopTest& t) { EXPECT_EQ(t.read_u32(progress_flags), progress_default_settings | progress_skip_opening); }, {},
     SavedGame{progress_default_settings | progress_skip_opening}},
    {"a_stop_after_the_opening_abandons_the_mission", set_mission(4), {nothing()}, {},
     then(opening, {"L2", "CS(4,0)", "L1", "FE(2,0)"}),
     [](MainLoopTest& t) {
         // Abandoning the mission uses up both flags, so the next mission started from the menu is
         // not abandoned as well.
         EXPECT_EQ(t.read_u32(progress_flags) & 0x820u, 0u);
         EXPECT_EQ(t.read_u8(menu_entry), 0u);
         EXPECT_EQ(t.read_u8(menu_counter), 1u);
     },
     [](MainLoopTest& t, std::uint32_t number, std::uint32_t part) {
         // The title cutscene CS(19,2) plays earlier in the same run, so the number and part are
         // checked to set the flags only during the mission's opening. Both bits of 0x820 are
         // needed: the next scenario sets progress_stop alone, and the mission starts all the
         // same.
         if (number == 4 && part == 0) t.write_u32(progress_flags, t.read_u32(progress_flags) | 0x820u);
     }},
    {"a_stop_alone_after_the_opening_starts_the_mission", set_mission(4), {nothing(), nothing()}, {5},
     then(opening, then(mission(4), {"RESTORE", "L1", "L1", "FE(2,0)"})), nothing(),
     [](MainLoopTest& t, std::uint32_t number, std::uint32_t part) {
         if (number == 4 && part == 0) t.write_u32(progress_flags, t.read_u32(progress_flags) | progress_stop);
     }},
};

// GoogleTest builds the test names from these strings, so each scenario's name must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MainLoopScenarios, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

// No front-end script is set, so what the trace shows comes from the boot and the saved settings
// alone. FE(2,11) between the boot screens and the title is the high-resolution notice, the third
// front-end call being the menu.
TEST_F(MainLoopTest, StartUpPreparesTheEngineAndTheFirstPassRunsTheBootScreens) {
    // Saved settings with high resolution on, from a console with the
    // extra memory, and no one-time flag yet.
    saved_game = SavedGame{0x620u | progress_hires, true};
    // 0x800000 bytes is 8 MiB, the console's memory with the expansion fitted.
    memory = 0x800000;
    saved_data_ready = 1;
    front_end_limit = 3;
    // Set beforehand so that the zero found after the run shows that the start-up cleared it.
    write_u8(DebugOverlay::bars_on, 1);
    run_loop();
    EXPECT_EQ(trace(true), (Trace{"L1", "L1", "FE(9,0)", "L1", "FE(2,11)", "L2", "CS(19,2)", "L1", "FE(2,0)"}));
    // Flag 5 is bit 5 of byte 0, which is 0x20.
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags), 0x20u) << "one-time flag 5 is set after the notice";
    const Bytes file = save_file();
    // An assertion that stops the test, because the loop below indexes into the file and a shorter
    // one would be read past its end.
    ASSERT_EQ(file.size(), 512u);
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = saved_image_at(copy);
        EXPECT_EQ(file[at + SaveRecord::one_time_flags], 0x20u) << "and saved at once, copy " << copy;
        EXPECT_EQ(system_test::be32(file, at + SaveRecord::settings), 0x620u | progress_hires) << "the boot's data, copy " << copy;
    }
    // The fonts' key letters follow their ids, 'A' for font 0, 'B' for font 1 and so on, and a
    // reset font holds no elements.
    for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) {
        EXPECT_EQ(read_u8(font_at(id) + MenuFontRecord::key_letter), 'A' + id) << "the text state reset, font " << id;
        EXPECT_EQ(read_u32(font_at(id) + MenuFontRecord::elements), 0u);
    }
    EXPECT_EQ(read_u8(MenuLayout::flags), MenuLayout::plain);
    const auto& log = loop_stand_ins().log();
    EXPECT_EQ(read_u8(DebugOverlay::bars_on), 0u) << "the time bars off";
    for (const auto& c : log) {
        if (c.name == "FE") {
            EXPECT_EQ(c.a[0], GameProgress::address);
        }
        if (c.name == "CS") {
            EXPECT_EQ(c.a[2], 0u);
        }
    }
    EXPECT_EQ(read_u32(main_job_id), loop_job_id);
    EXPECT_EQ(read_u32(pad_copy_area), controller_state_block) << "the controller set-up ran with the state block";
    EXPECT_EQ(read_u32(random_seed), 1u) << "func_80003B90(1)";
    EXPECT_EQ(read_u32(GameProgress::address + GameProgress::started), 1u);
    EXPECT_EQ(read_u16(hires_copy_a), 1u);
    EXPECT_EQ(read_u16(hires_copy_b), 1u);
    // The saved copies checked above still hold 0x620. Only the flags in memory lose those bits,
    // so the two expected values differ on purpose.
    EXPECT_EQ(read_u32(progress_flags), progress_hires) << "0x620 cleared at the top of the pass";
    // One value for each of the three front-end calls.
    EXPECT_EQ(boot_screens_seen, (std::vector<std::uint32_t>{1, 1, 1})) << "set by the boot, never cleared by the loop";
}

// The menu picks mission 2 in the second front-end call, and the limit of three stops the run at
// the call that follows the loss. The full trace is used so that set-up, frame and teardown are
// seen one by one.
TEST_F(MainLoopTest, AMissionRunsItsSetUpFrameLoopAndTeardownWithItsFileOpen) {
    front_end = {[](MainLoopTest& t) {
                     t.open_game();
                     t.write_u8(tries, 3);
                 },
                 [](MainLoopTest& t) { t.write_u8(game_mission_index, 2); }};
    front_end_limit = 3;
    results = {0};
    run_loop();
    const Trace whole = trace(true);
    const Trace expected_mission = {"L0", "RUN", "SETUP", "FRAME", "TEARDOWN"};
    EXPECT_EQ(read_u32(progress_bits), snapshot_bits | new_data_bits) << "a lost mission takes back the bits it gained";
    // Searches for the five entries as one unbroken run. What comes before and after them is left
    // to the scenarios.
    const auto at = std::search(whole.begin(), whole.end(), expected_mission.begin(), expected_mission.end());
    EXPECT_NE(at, whole.end()) << ::testing::PrintToString(whole);
    EXPECT_EQ(read_u32(game_mission_file), 0xFFFFFFFFu) << "no file of that name in this image";
    // Still set after a loss with result 0; only the repeat after result 2 is seen to clear it.
    EXPECT_EQ(read_u8(mission_first_try), 1u);
    // The mission's display settings, from its descriptor at low resolution.
    EXPECT_EQ(read_u16(BootConfig::address + BootConfig::width), 320u);
    EXPECT_EQ(read_u16(BootConfig::address + BootConfig::height), 224u);
}

class MainLoopWithTheMissionEntries : public MainLoopTest {
protected:
    MainLoopWithTheMissionEntries() { real_mission_entries_ = true; }
};

// A demo the main menu starts: the missions overlay's entry keeps the mode
// flags the menu left and widens the picture on a console with the extra
// memory; a demo's end (result 5) has the other entry put back the player's
// settings the demo displaced.
TEST_F(MainLoopWithTheMissionEntries, ADemoKeepsAndRestoresThePlayersSettingsThroughTheOverlaysEntries) {
    constexpr std::uint32_t menu_mode = progress_menu_mission | progress_recorded_mode;
    constexpr std::uint32_t players_options = snapshot_bits | new_data_bits;
    // The first level 0: the settings' own pass marks it off.
    const std::uint8_t players_levels[GameProgress::volume_count] = {0, 22, 33};
    // The second script captures the test's locals by reference. They outlive its use, since
    // run_loop returns before the test body ends.
    front_end = {[](MainLoopTest& t) {
                     t.open_game();
                     t.write_u8(tries, 3);
                 },
                 [&](MainLoopTest& t) {
                     // The player's values are chosen to differ from the demo's below: layout 2
                     // against 0, and levels 0, 22 and 33 against 64. A value that was not put
                     // back would therefore show.
                     t.write_u8(game_mission_index, 4);
                     t.write_u32(progress_flags, menu_mode);
                     t.write_u8(expanded_memory_flag, 1);
                     t.write_u8(GameProgress::address + GameProgress::pad_layout, 2);
                     for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
                         t.write_u8(GameProgress::address + GameProgress::volumes + i, players_levels[i]);
                     }
                     t.write_u32(progress_bits, players_options);
                 }};
    // What the demo's start and its input set-up leave while the overlay is
    // in: the player's settings kept, the demo's own in their place.
    during_mission = [&](MainLoopTest& t) {
        // Each setting is copied to the demo's store before it is overwritten; the other way
        // round, the demo's values would be kept as the player's. saved_mode_flags is left alone
        // here because the overlay's entry has to fill it, which the test checks afterwards.
        t.write_u32(DemoPlayback::saved_option_flags, t.read_u32(progress_bits));
        t.write_u8(DemoPlayback::saved_pad_layout, t.read_u8(GameProgress::address + GameProgress::pad_layout));
        for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
            const std::uint32_t level = GameProgress::address + GameProgress::volumes + i;
            t.write_u8(DemoPlayback::saved_audio_levels + i, t.read_u8(level));
            t.write_u8(level, 64);
        }
        t.write_u32(progress_bits, 0x12345u);
        t.write_u8(GameProgress::address + GameProgress::pad_layout, 0);
        // Replaces the whole word, so the menu's mode flags can only come back from what the entry
        // kept.
        t.write_u32(progress_flags, progress_demo_settings | progress_hires);
    };
    front_end_limit = 3;
    results = {5};
    run_loop();
    // The restore leaves no entry between M and the next overlay load. Result 5 also skips the
    // mission's result screen and the title cutscene.
    EXPECT_EQ(trace(), then(opening, {"L2", "CS(4,0)", "L0", "M", "L1", "L1", "FE(2,0)"}));
    EXPECT_EQ(read_u32(DemoPlayback::saved_mode_flags), menu_mode) << "kept before the widening";
    EXPECT_EQ(read_u16(hires_copy_a), 1u);
    EXPECT_EQ(read_u16(hires_copy_b), 1u);
    EXPECT_EQ(read_u32(progress_bits), players_options);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::pad_layout), 2u);
    for (std::uint32_t i = 0; i < GameProgress::volume_count; ++i) {
        EXPECT_EQ(read_u8(GameProgress::address + GameProgress::volumes + i), players_levels[i]) << "level " << i;
    }
    // The mode as the entry kept it, without the widening, with the first
    // level marked off by the settings' pass, less what the top of the next
    // pass clears.
    EXPECT_EQ(read_u32(progress_flags), (menu_mode | 2u) & ~0x620u);
}

// The mission number starts at 9 so that the 0 at the end is seen to be written by the sequence.
TEST_F(MainLoopTest, TheCutsceneSequencePlaysBothPartsOfCutscenes0To15AndLeavesMission0) {
    front_end = {nothing(), [](MainLoopTest& t) {
                     t.write_u8(game_mission_index, 9);
                     // A stop that is already set when the sequence begins does not end it: all 32
                     // cutscenes are still expected.
                     t.write_u32(progress_flags, progress_cutscene_sequence | progress_stop);
                 }};
    front_end_limit = 3;
    run_loop();
    // One overlay load serves the whole sequence; it is not repeated for each cutscene.
    Trace expected = then(opening, {"L2"});
    std::vector<std::uint32_t> variants = {0};  // the title cutscene's
    for (std::uint32_t i = 0; i < 16; ++i) {
        for (std::uint32_t part = 0; part < 2; ++part) {
            expected.push_back("CS(" + std::to_string(i) + "," + std::to_string(part) + ")");
            // Both parts of a cutscene share one variant, so the list runs 0, 0xA0, 0xA0, 0xA1,
            // 0xA1 and on to 0xAF, 33 values with the title's.
            variants.push_back(0xA0 + i);
        }
    }
    expected.insert(expected.end(), {"L1", "FE(2,0)"});
    const auto unlock = std::find(expected.begin(), expected.end(), "UNLOCK(38)");
    const bool unlocked = unlock != expected.end();
    if (unlocked) expected.erase(unlock);
    EXPECT_EQ(trace(), expected);
    // Completing mission 5 sets this flag, but playing CS(5,1) within the sequence does not: no
    // unlock is put in the list built above, so the byte must be zero.
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags + 4), unlocked ? 0x40u : 0u) << "one-time flag 38";
    EXPECT_EQ(variants_seen, variants);
    EXPECT_EQ(read_u8(game_mission_index), 0u);
    EXPECT_EQ(read_u32(progress_flags) & 0xC00u, 0u);
}

struct StopCase {
    std::uint32_t number, part;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << "number " << c.number << " part " << c.part; }

class SequenceStops : public MainLoopTest, public ::testing::WithParamInterface<StopCase> {};

// Sets the stop while one chosen cutscene plays and expects that one to be the last. The sequence
// then has to leave the same state as when it runs to its end: mission 0 and both 0xC00 flags
// clear.
TEST_P(SequenceStops, AfterThePartThatSetTheStop) {
    const StopCase c = GetParam();
    front_end = {nothing(), [](MainLoopTest& t) { t.write_u32(progress_flags, progress_cutscene_sequence); }};
    front_end_limit = 3;
    on_cutscene = [c](MainLoopTest& t, std::uint32_t number, std::uint32_t part) {
        // The stop is added to the word as it stands, because the flag that keeps the sequence
        // going lives in the same word.
        if (number == c.number && part == c.part && number != 19) t.write_u32(progress_flags, t.read_u32(progress_flags) | progress_stop);
    };
    run_loop();
    Trace expected = then(opening, {"L2"});
    for (std::uint32_t i = 0; i <= c.number; ++i) {
        // Cutscenes before the chosen number get both parts, and the chosen one only the parts up
        // to the stop. {7, 0} gives both parts of 0 to 6 and then CS(7,0), 15 entries; {3, 1}
        // gives 8.
        for (std::uint32_t part = 0; part < 2 && (i < c.number || part <= c.part); ++part) {
            expected.push_back("CS(" + std::to_string(i) + "," + std::to_string(part) + ")");
        }
    }
    expected.insert(expected.end(), {"L1", "FE(2,0)"});
    const auto unlock = std::find(expected.begin(), expected.end(), "UNLOCK(38)");
    const bool unlocked = unlock != expected.end();
    if (unlocked) expected.erase(unlock);
    EXPECT_EQ(trace(), expected);
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags + 4), unlocked ? 0x40u : 0u) << "one-time flag 38";
    EXPECT_EQ(read_u8(game_mission_index), 0u);
    EXPECT_EQ(read_u32(progress_flags) & 0xC00u, 0u);
}

// The cases cover a stop at the very first cutscene, after a second part, between two parts of one
// number, and at the last cutscene, where the full list of 32 is expected.
INSTANTIATE_TEST_SUITE_P(Cases, SequenceStops, ::testing::Values(StopCase{0, 0}, StopCase{3, 1}, StopCase{7, 0}, StopCase{15, 1}));

// The special mission goes straight from the menu to the missions overlay, with no opening
// cutscene and no RUN, and returns to the menu without a result screen.
TEST_F(MainLoopTest, TheSpecialMissionRunsWithoutItsEntryGuessAndReadsNoResult) {
    front_end = {[](MainLoopTest& t) { t.open_game(); },
                 [](MainLoopTest& t) {
                     // The extra bit 0x4 shows that only the special mission's own bit is cleared
                     // afterwards. The number, setting and variant below start out non-zero so
                     // that their reset can be seen.
                     t.write_u32(second_flags, progress_special_mission | 0x4u);
                     t.write_u8(game_mission_index, 6);
                     t.write_u8(GameProgress::address + GameProgress::mission_setting, 9);
                     t.write_u8(variant, 7);
                 }};
    front_end_limit = 3;
    // A result of 2 would normally take a try, show FE(3,1) and repeat the mission. None of that
    // may appear in the trace.
    results = {2};
    run_loop();
    EXPECT_EQ(read_u32(progress_bits), all_slot_bits | new_data_bits) << "no result is examined, and the bits stay";
    EXPECT_EQ(trace(true), (Trace{"L1", "L1", "FE(9,0)", "L2", "CS(19,2)", "L1", "FE(2,0)", "L0",
                                  "SETUP", "FRAME", "TEARDOWN", "L1", "FE(2,0)"}));
    EXPECT_EQ(read_u8(game_mission_index), 0u);
    EXPECT_EQ(read_u8(tries), 1u);
    EXPECT_EQ(read_u8(variant), 0u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::mission_setting), 0u);
    EXPECT_EQ(read_u32(second_flags), 0x4u);
    EXPECT_EQ(read_u8(menu_entry), 0u);
}

// The boot's game job, made as the main thread makes it, reaches the loop
// through word +4 of the game-information record.
TEST_F(MainLoopTest, TheBootsGameJobReachesTheLoopWhoseFirstFrontEndCallIsHandedTheProgress) {
    front_end_limit = 1;
    std::uint32_t job = 0;
    run([&] {
        // The steps keep the boot's order: memory size, heap, boot preparation and display come
        // before the job is made, since the job starts from what they set up.
        write_u32(memory_size_word, memory);
        set_args({0, 0, heap_start, 0x80600000u});
        call(func_80002550);
        prepare_boot();
        start_display();
        write_u32(BootConfig::address + BootConfig::main_routine, 0x80035310u);
        // A non-zero filler, so that the zero read afterwards proves the font load ran and wrote
        // its outcome.
        write_u8(DebugOverlay::font_loaded, 0xAA);
        plant_fonts();
        job = call_v0(func_80007358, {8, 0x2000, 10, game_job_entry});
        call_v0(func_800074CC, {job});
        // The job runs from here on; this thread waits for ever.
        const std::int32_t never = make_queue(5, 1);
        veskor::take_message(rdram, never, 0, 1);
    });
    const auto& log = loop_stand_ins().log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(read_u8(DebugOverlay::font_loaded), 0u) << "the font load ran first and found no font file";
    const auto fe = std::find_if(log.begin(), log.end(), [](const auto& c) { return c.name == "FE"; });
    // Stops the test here if no front-end call was logged, since the next check reads through the
    // iterator.
    ASSERT_NE(fe, log.end());
    EXPECT_EQ(fe->a[0], GameProgress::address);
    EXPECT_EQ(read_u32(main_job_id), job) << "the job's id, the first word of its record";
    EXPECT_EQ(read_u32(game_job_id), job);
    // On an empty device the job's boot made new save data and wrote both copies.
    const Bytes file = save_file();
    ASSERT_EQ(file.size(), 512u);
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = saved_image_at(copy);
        EXPECT_EQ(file[at + SaveRecord::validity_mark], save_validity_mark) << "copy " << copy;
        // New save data starts with new_data_bits, and the mask leaves only those that belong in
        // the saved word.
        EXPECT_EQ(system_test::be32(file, at + SaveRecord::progress_bits), new_data_bits & saved_progress_bits) << "copy " << copy;
    }
}

// The spare memory behind each overlay, as the heap's second list sees it.
struct SpareCase {
    std::uint32_t index;
    std::uint32_t start;  // 0: the list is emptied
    std::uint32_t size;
};
void PrintTo(const SpareCase& c, std::ostream* os) { *os << "index " << c.index << " start " << c.start << " size " << c.size; }

// Built on the plain system fixture: only the two heap functions are called and no loop runs.
class SpareHeap : public system_test::SystemTest, public ::testing::WithParamInterface<SpareCase> {};

TEST_P(SpareHeap, TheOverlaysSpareMemoryBecomesTheSecondList) {
    const SpareCase c = GetParam();
    // Both start at 1, which is neither an empty list nor any start address used, so a value that
    // was never read back would fail.
    std::uint32_t head = 1, after = 1;
    run([&] {
        // The upper bits are filled with ones to show that only the low byte of the argument
        // selects the overlay.
        set_args({c.index | 0xFFFFFF00u});
        call(func_80035290);
        // Read between the two calls, because the second one empties the list again.
        head = read_u32(heap_second_head);
        set_args({0});
        call(func_800352E8);
        after = read_u32(heap_second_head);
    });
    if (c.start == 0) {
        EXPECT_EQ(head, 0u);
    } else {
        EXPECT_EQ(head, c.start);
        // For index 1, 0x800C17A0 + 0x3D650 is 0x800FEDF0, and for index 2, 0x800A2ED0 + 0x5BF20
        // gives the same address.
        EXPECT_EQ(c.start + c.size, 0x800FEDF0u) << "both end where the zero data begins";
        // One free block over the whole range, its end marker last.
        EXPECT_EQ(read_u16(c.start) & translated::heap::flag_free, translated::heap::flag_free);
        // The stored length leaves out the block's own 16-byte header, and the range's last 16
        // bytes are the end marker: for index 1, 0x3D650 becomes 0x3D630. The header can still be
        // read here because emptying the list resets its head and leaves the block's memory as it
        // was.
        EXPECT_EQ(read_u32(c.start + 4) + 16, c.size - 16);
    }
    EXPECT_EQ(after, 0u);
}

// Indexes 1 and 2 have a spare range. For 0 and 3 the list must come out empty.
INSTANTIATE_TEST_SUITE_P(Cases, SpareHeap,
                         ::testing::Values(SpareCase{1, 0x800C17A0u, 0x3D650u}, SpareCase{2, 0x800A2ED0u, 0x5BF20u},
                                           SpareCase{3, 0, 0}, SpareCase{0, 0, 0}));

}  // namespace
