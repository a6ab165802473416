// The front end's main loop as a whole routine on a game thread over a
// fixture cartridge: each screen cycle runs the real sound stop, display
// set-up, arena, archive, sound data and string table around the screen,
// and each path of the state machine leaves the progress record and the
// caller's display record as the game expects them. The main menu, the text
// lists, the carousel, the opening scene, the text screen and the notice run
// for real over the frame cycle the display set-up made, the texts over the
// front end's string table as a cycle loads it; the menu is left the ways a
// player leaves it: its idle time on the title page, its timed stay, or a
// code entered on its code page.
#include <gtest/gtest.h>

#include "frontend/tests/frontend_cycle_fixture.h"

namespace {

using namespace frontend_cycle_test;

// The text screen and the timed notice run for real, over their files in
// the front end's archive and their data planted as the overlay holds it;
// the main menu after the text too.
class FrontendTextScreens : public FrontendCycleTest {
protected:
    static constexpr std::uint32_t texts_at = 0x805C0000u;

    std::vector<system_test::FixtureFile> screen_files() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files({});
        for (auto& f : frontend_test::text_screen_files()) files.push_back(std::move(f));
        return files;
    }

    void plant_screens() override {
        if (!overlay_from_image()) plant_text_screens();
    }
    bool runs_menu() const override { return !overlay_from_image(); }

    // On the game thread, once overlay 1's data is in place.
    void plant_text_screens() {
        plant_font_loading();
        plant_font(TextPageData::group, frontend_test::group_font());
        translated::testing::plant(rdram, display_list_test::frame_game_data());
        text_scene_test::plant_whole_engine_data(rdram);
        frontend_test::plant_engine_constants(rdram);
        plant_pictures();
        plant_fade_pace();
        frontend_test::TextArea texts(rdram, texts_at);
        frontend_test::plant_notice(rdram, texts, false, false);
        frontend_test::plant_text_screen(rdram, texts);
    }
};

TEST_F(FrontendTextScreens, TheNoticeRunsOnceAndLeaves) {
    watched = {"ovl1_func_800B966C", "ovl1_func_800BD404"};
    run_front_end(9, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{9}));
    ASSERT_EQ(cycles.size(), 1u);
    ASSERT_FALSE(cycles[0].screen.empty());
    EXPECT_EQ(cycles[0].screen.front(), "ovl1_func_800B966C");
    // Its fades and display time at the frame step's longest step.
    EXPECT_GE(frames_of(cycles[0].screen), static_cast<std::size_t>((1.0f + frontend_test::notice_display_time) / step_upper))
        << "the notice's whole run";
    expect_left_as_entered();
}

// The sound start-up sets a volume-off bit per level at 0 and clears the
// rest, and leaves the other settings as they were.
TEST_F(FrontendTextScreens, TheSoundStartUpRewritesTheVolumeOffBitsFromTheLevels) {
    write_u8(GameProgress::address + GameProgress::volumes, 0);
    write_u8(GameProgress::address + GameProgress::volumes + 2, 0);
    write_u32(result_word, progress_hires | 0x4);
    run_front_end(9, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{9}));
    EXPECT_EQ(read_u32(result_word), progress_hires | 0x2u | 0x8u);
    expect_left_as_entered();
}

// The main menu alone runs for real, over its files in the front end's
// archive and its data planted as the overlay holds it.
class FrontendMenu : public FrontendCycleTest {
protected:
    bool runs_menu() const override { return true; }
    void plant_screens() override {
        plant_font_loading();
        translated::testing::plant(rdram, display_list_test::frame_game_data());
        plant_pictures();
    }
};

// Mode 11: the text sets' page, whose timed stay sets the first text set
// and leaves the menu after one transition.
TEST_F(FrontendMenu, TheMenuInModeElevenRunsOnceAndLeavesTheResultsAlone) {
    write_u32(result_word, 0x20 | 0x200);
    write_u32(code_word, 0x200000);
    write_u8(GamePlayState::address + GamePlayState::boot_screens, 1);
    write_u8(text_language, 1);
    watched = {"ovl1_func_800AB350", "ovl1_func_800B0D04", "ovl1_func_800A5078"};
    run_front_end(2, 11);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(read_u32(result_word), 0x20u | 0x200u);
    EXPECT_EQ(read_u32(code_word), 0x200000u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::boot_screens), 1u);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.front().name, "ovl1_func_800AB350");
    EXPECT_EQ(entered.front().a1, 11u) << "the menu is handed the mode";
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].screen, (Screens{"ovl1_func_800AB350", "ovl1_func_800B0D04", "ovl1_func_800B0D04", "ovl1_func_800A5078"}))
        << "page 0, then the text sets' page; the stay's transition leaves";
    EXPECT_EQ(read_u8(text_language), 0u) << "the stay ran out";
    expect_left_as_entered();
}

// Fifty runs of the menu, each left by the text sets' page's timed stay:
// each run leaves what the first left.
TEST_F(FrontendMenu, FiftyRunsOfTheMenuLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    watched = {"ovl1_func_800AB350"};
    const std::vector<AfterRun> after = run_front_end_again(runs, 2, 11, [&] {
        write_u8(GamePlayState::address + GamePlayState::boot_screens, 1);
        write_u8(text_language, 1);
    });
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 2));
    for (std::size_t c = 0; c < cycles.size(); ++c) EXPECT_EQ(cycles[c].screen, (Screens{"ovl1_func_800AB350"})) << "run " << c;
    expect_as_after_the_first(after, runs);
}

// The title page's idle time runs out: the menu starts the mission of its
// table.
TEST_F(FrontendMenu, AMissionStartedFromTheMenuTakesItsGroupAsTheOptionAndLeavesWithoutTheList) {
    constexpr std::uint32_t index = 2, mission = 13;
    write_u8(frontend_mission_table + index, mission);
    write_u8(GameProgress::address + GameProgress::menu_mission, index);
    write_u8(list_result, 0x55);
    write_u8(GamePlayState::address + GamePlayState::boot_screens, 1);
    watched = {"ovl1_func_800AB350"};
    run_front_end(2, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{2}));
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].screen, (Screens{"ovl1_func_800AB350"}));
    EXPECT_NE(read_u32(result_word) & progress_menu_mission, 0u) << "the idle time ran out";
    EXPECT_EQ(read_u8(selection), mission);
    EXPECT_EQ(read_u8(chosen_option), mission % 8) << "the mission's group byte";
    EXPECT_EQ(read_u8(list_result), 0u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::boot_screens), 0u);
    expect_left_as_entered();
}

// Fifty runs of the notice, and fifty of the ending text: each run leaves
// what the first left.
TEST_F(FrontendTextScreens, FiftyRunsOfTheNoticeLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    const std::vector<AfterRun> after = run_front_end_again(runs, 9, 0, [] {});
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 9));
    expect_as_after_the_first(after, runs);
}

TEST_F(FrontendTextScreens, FiftyRunsOfTheEndingTextLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    watched = {"ovl1_func_800B8098"};
    const std::vector<AfterRun> after = run_front_end_again(runs, 8, 0, [&] { write_u32(code_word, 0); });
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 8)) << "without its bit the text leaves the front end";
    for (std::size_t c = 0; c < cycles.size(); ++c) EXPECT_FALSE(cycles[c].screen.empty()) << "run " << c;
    expect_as_after_the_first(after, runs);
}

TEST_F(FrontendTextScreens, TheEndingTextReturnsToTheMenuOnceItsBitIsSet) {
    write_u32(code_word, code_after_ending_text);
    watched = {"ovl1_func_800B8098", "ovl1_func_800BD404", "ovl1_func_800AB350", "func_80076E00"};
    // The menu the text returns to leaves the front end: the special
    // mission's code entered.
    leave_menu_by_code(progress_special_mission);
    run_front_end(8, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{8, 2}));
    ASSERT_EQ(cycles.size(), 2u);
    ASSERT_FALSE(cycles[0].screen.empty());
    EXPECT_EQ(cycles[0].screen.front(), "ovl1_func_800B8098");
    EXPECT_GT(frames_of(cycles[0].screen), 2u) << "both pages and the fade";
    ASSERT_FALSE(cycles[1].screen.empty());
    EXPECT_EQ(cycles[1].screen.front(), "ovl1_func_800AB350");
    EXPECT_EQ(std::count(cycles[1].screen.begin(), cycles[1].screen.end(), "func_80076E00"), 1) << "the code checked once";
    EXPECT_EQ(read_u8(TextScreen::text_done), 1u) << "the text read to its end";
    EXPECT_EQ(read_u32(code_word), progress_special_mission) << "the ending text's bit was cleared, the code's set";
    expect_left_as_entered();
}

// The selection screen and the carousel run for real, over their files in
// the front end's archive and their data planted as the overlay holds it,
// every mission's variant string the same; their pads are scripted from
// their set-ups on: in the list a choice (the details, then the entry) or
// a cancel, in the carousel a confirm or a cancel once its intro is over.
class FrontendWidgetScreens : public FrontendCycleTest {
protected:
    static constexpr std::uint32_t confirm = 0x8000, cancel = 0x4000;
    // The kind of the layout's first slot (code 6's), which the carousel
    // preselects for a mission of that group.
    static constexpr std::uint8_t first_kind = 5;

    std::vector<system_test::FixtureFile> screen_files() override {
        std::vector<system_test::FixtureFile> files = carousel_test::whole_scene_files(true);
        for (auto& f : entry_screen_test::screen_files(entry_screen_test::scene_entries)) files.push_back(std::move(f));
        // The pictures of the entries the tests choose.
        for (std::uint32_t e : {0u, 3u, 5u, 15u, 16u})
            for (auto& f : entry_screen_test::entry_picture_files(e)) files.push_back(std::move(f));
        return files;
    }

    bool runs_menu() const override { return true; }

    void plant_screens() override {
        using namespace translated::testing;
        plant_font_loading();
        // The frame cycle's game data: the counter's rate and the render modes.
        plant(rdram, display_list_test::frame_game_data());
        // The engine's constants: curves, rotations, the identity, the easing.
        text_scene_test::plant_whole_engine_data(rdram);
        frontend_test::plant_engine_constants(rdram);
        carousel_test::plant_whole_scene_data(rdram, 0);
        for (std::uint32_t m = 1; m < 19; ++m) write_u32(CarouselTables::variant_string(m), carousel_test::variant_name_at);
        carousel_test::plant_whole_scene_constants(rdram);
        entry_screen_test::plant_screen_data(
            rdram, {entry_screen_test::model_names, entry_screen_test::model_names + EntryScreen::model_count});
        entry_screen_test::plant_quick_constants(rdram);
        // The entries' pictures through the decoder.
        plant_pictures();
        // No sound sets beside the front end's own: the screens' data slots
        // stay empty.
        plant(rdram, {{DataSlotKeys::table, 0xFFFFFFFFu, 4, "the key table's end"}});
        write_u32(unlock_word, read_u32(unlock_word) | unlock_all_options);
        // The captions are the front end's own table's, as each cycle loads it.
        write_u32(string_block, 0);
        write_u16(string_count, 0);
    }

    // The list's pads: A on its 20th frame (the details), A on its 50th
    // (the entry shown); or B on its 20th.
    void choose_in_list() { screen_pads.push_back({"ovl1_func_8009FCE0", press_at({{20, confirm}, {50, confirm}})}); }
    void cancel_in_list() { screen_pads.push_back({"ovl1_func_8009FCE0", press_at({{20, cancel}})}); }
    static std::vector<std::uint32_t> press_at(std::initializer_list<std::pair<std::size_t, std::uint32_t>> presses) {
        std::vector<std::uint32_t> pads;
        for (const auto& [frame, buttons] : presses) {
            if (pads.size() <= frame + 1) pads.resize(frame + 2, 0);
            pads[frame] = buttons;
        }
        return pads;
    }

    // The carousel's pads: nothing until its first frame that begins at
    // rest, `word` for that frame's poll.
    void press_in_carousel(std::uint32_t word) {
        screen_pads.push_back({"ovl1_func_8009A3F4", {0}});
        carousel_press = word;
    }
};

// The carousel's calls a cycle records: its set-up, the fade it ends with
// and its tear-down.
const std::vector<std::string> carousel_calls = {"ovl1_func_8009A3F4", "ovl1_func_800A519C", "ovl1_func_8009F7D4"};
// The list's: its set-up, its fade and its tear-down.
const std::vector<std::string> list_calls = {"ovl1_func_8009FCE0", "ovl1_func_800A519C", "ovl1_func_800A35F4"};

TEST_F(FrontendWidgetScreens, MissionSixteenSkipsTheCarouselWithOptionSeven) {
    write_u8(reached, 3);
    write_u32(code_word, 0x4000000);  // mission 16 in the list
    // The upgrade of code 7 belongs to option index 3: option 7 has no code.
    write_u32(unlock_word, 0x4000u);
    write_u8(selection, 16);
    choose_in_list();
    watched = list_calls;
    run_front_end(1, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{1}));
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].screen, list_calls);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.front().a1, 1u << 16) << "the list opens on the selection";
    EXPECT_EQ(read_u8(selection), 16u);
    EXPECT_EQ(read_u8(chosen_option), 7u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::option_code), 255u);
    expect_left_as_entered();
}


// The opening scene runs for real after the carousel, over its files in
// the front end's archive and its data planted as the overlay holds it.
class FrontendOpening : public FrontendWidgetScreens {
protected:
    static constexpr std::uint32_t level = 1;  // mission 5's opening
    bool seen_before = true, quick = false;

    // The kind confirmed: mission 5's group.
    static constexpr std::uint32_t option = first_kind;

    std::vector<system_test::FixtureFile> screen_files() override {
        std::vector<system_test::FixtureFile> files = FrontendWidgetScreens::screen_files();
        for (auto& f : text_scene_test::whole_scene_files()) files.push_back(std::move(f));
        return files;
    }

    void plant_screens() override {
        using namespace translated::testing;
        FrontendWidgetScreens::plant_screens();
        text_scene_test::plant_whole_engine_data(rdram);
        text_scene_test::plant_whole_scene_data(rdram, level, quick);
        text_scene_test::plant_seen_before(rdram, level, seen_before);
        // The carousel's option chooses the level's model, its asset
        // already among the level's.
        plant_name(rdram, TextSceneData::choices[option].model, "gap");
        plant_name(rdram, TextSceneData::choices[option].asset, "ships/small");
        plant_fade_pace();
    }
};

TEST_F(FrontendOpening, AnOpeningMissionRunsListCarouselAndTheOpeningScene) {
    write_u8(reached, 6);
    write_u8(selection, 5);
    choose_in_list();
    watched = {"ovl1_func_8009FCE0", "ovl1_func_800A35F4", "ovl1_func_8009A3F4", "ovl1_func_8009F7D4",
               "ovl1_func_800A8B80", "ovl1_func_800A519C", "func_80062DEC"};
    press_in_carousel(confirm);
    // Skip pressed in the scene's sixth frame.
    screen_pads.push_back({"ovl1_func_800A8B80", {0, 0, 0, 0, 0, 0x8000}});
    run_front_end(1, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{1, 0, 6}));
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_EQ(cycles[0].screen, list_calls) << "mission 5 chosen in the list";
    EXPECT_EQ(cycles[1].screen, carousel_calls) << "the carousel confirmed on its first slot";
    EXPECT_EQ(cycles[2].screen, (Screens{"ovl1_func_800A8B80", "ovl1_func_800A519C", "func_80062DEC"}))
        << "the scene, faded out on the skip, its seen bit kept";
    const auto scene = std::find_if(entered.begin(), entered.end(), [](const Entered& e) { return e.name == "ovl1_func_800A8B80"; });
    ASSERT_NE(scene, entered.end());
    EXPECT_EQ(scene->a1, level) << "mission 5 opens group 1";
    const auto carousel = std::find_if(entered.begin(), entered.end(), [](const Entered& e) { return e.name == "ovl1_func_8009A3F4"; });
    ASSERT_NE(carousel, entered.end());
    EXPECT_EQ(carousel->a1, 5u) << "the carousel preselects the mission's group";
    EXPECT_EQ(read_u8(selection), 5u);
    EXPECT_EQ(read_u8(chosen_option), option) << "the kind of the slot confirmed";
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::option_code), 8u) << "option 5's code";
    expect_left_as_entered();
}

// The scene gives back its pictures and instances but not the blocks of
// its asset loads: the front end's tear-down leaves them too, and the next
// display set-up's heap reset, the first thing any next screen or mode
// does, is what frees them.
TEST_F(FrontendOpening, TheScenesAssetLoadsGoWithTheNextDisplaySetUp) {
    write_u8(reached, 6);
    write_u8(selection, 5);
    choose_in_list();
    watched = {"ovl1_func_800A8B80"};
    press_in_carousel(confirm);
    screen_pads.push_back({"ovl1_func_800A8B80", {0, 0, 0, 0, 0, 0x8000}});
    std::vector<HeapBlockInUse> after_front_end, after_set_up;
    on_game_thread([&] {
        set_args({GameProgress::address, 1, 0});
        call(ovl1_frontend_main_guess);
        after_front_end = heap_blocks_in_use(rdram);
        translated::frontend::fill_display_record(rdram, 9);
        set_args({BootConfig::address + BootConfig::display_mode, BootConfig::address + BootConfig::buffers,
                  BootConfig::address + BootConfig::audio});
        call(func_80001AC8);
        ASSERT_EQ(v0(), 1u);
        after_set_up = heap_blocks_in_use(rdram);
    });
    ASSERT_EQ(path(), (std::vector<std::uint32_t>{1, 0, 6}));
    const Cycle& scene = cycles[2];
    std::vector<HeapBlockInUse> left;
    for (const HeapBlockInUse& b : scene.in_use_after_screen)
        if (std::find(scene.in_use_at_screen.begin(), scene.in_use_at_screen.end(), b) == scene.in_use_at_screen.end())
            left.push_back(b);
    ASSERT_FALSE(left.empty()) << "the scene's asset loads outlive it";
    std::uint32_t in_arena = 0;
    for (const HeapBlockInUse& b : left) {
        const bool arena = b.body >= frontend_spare_start && b.body < frontend_spare_start + frontend_spare_size;
        in_arena += arena ? 1 : 0;
        // A block in the front end's own arena goes with the arena at the
        // cycle's end; one in the main heap is still in use.
        EXPECT_EQ(std::find(after_front_end.begin(), after_front_end.end(), b) != after_front_end.end(), !arena)
            << "the block at 0x" << std::hex << b.body;
        EXPECT_EQ(std::find(after_set_up.begin(), after_set_up.end(), b), after_set_up.end())
            << "the display set-up frees the block at 0x" << std::hex << b.body;
    }
    EXPECT_LT(in_arena, left.size()) << "some of the loads outlive the front end";
}

// Fifty runs of the list, the carousel and the opening scene one after
// another: the scene's asset loads, which outlive it, go with the next
// display set-up's heap reset, and nothing builds up from run to run.
TEST_F(FrontendOpening, FiftyRunsThroughTheListCarouselAndSceneLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    screen_pads.push_back({"ovl1_func_8009FCE0", press_at({{20, confirm}, {50, confirm}})});
    screen_pads.push_back({"ovl1_func_8009A3F4", {0}});
    screen_pads.push_back({"ovl1_func_800A8B80", {0, 0, 0, 0, 0, 0x8000}});
    const std::vector<AfterRun> after = run_front_end_again(runs, 1, 0, [&] {
        write_u8(reached, 6);
        write_u8(selection, 5);
        carousel_press = confirm;
    });
    EXPECT_EQ(cycles.size(), 3 * runs) << "the list, the carousel and the scene each time";
    expect_as_after_the_first(after, runs);
}

// A first showing over the save device as the boot leaves it.
class FrontendFirstShowing : public FrontendOpening {
protected:
    void SetUp() override {
        seen_before = false;
        quick = true;
        FrontendOpening::SetUp();
        begin_saves();
    }
    void TearDown() override {
        end_saves();
        FrontendOpening::TearDown();
    }

    void plant_screens() override {
        start_controller_thread();
        FrontendOpening::plant_screens();
        plant_save_device();
    }
};

TEST_F(FrontendFirstShowing, TheSceneEndsWithItsFlightAndSavesTheSeenBitToBothCopies) {
    write_u8(reached, 6);
    write_u8(selection, 5);
    choose_in_list();
    watched = {"ovl1_func_800A8B80", "ovl1_func_800A519C", "func_80062DEC", "func_80006EC8"};
    press_in_carousel(confirm);
    // The skip held through the scene: a first showing takes none.
    screen_pads.push_back({"ovl1_func_800A8B80", {0, 0, 0, 0, 0x8000}});
    run_front_end(1, 0);
    ASSERT_EQ(path(), (std::vector<std::uint32_t>{1, 0, 6}));
    EXPECT_EQ(cycles[2].screen, (Screens{"ovl1_func_800A8B80", "ovl1_func_800A519C", "func_80062DEC", "func_80006EC8",
                                         "func_80006EC8"}))
        << "the fade once the flight is done, then the seen bit written to both copies";
    const auto save = std::find_if(entered.begin(), entered.end(), [](const Entered& e) { return e.name == "func_80062DEC"; });
    ASSERT_NE(save, entered.end());
    EXPECT_NE(save->writer, 0xFFFFFFFFu) << "the front end's save writer runs when the scene saves";
    const auto write = std::find_if(entered.begin(), entered.end(), [](const Entered& e) { return e.name == "func_80006EC8"; });
    ASSERT_NE(write, entered.end());
    EXPECT_EQ(write->writer, 0xFFFFFFFFu) << "the writer is stopped before the record is written";
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags), 1u << (level + 1));
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        EXPECT_EQ(eeprom_copy(copy), read_bytes(SaveRecord::address, SaveRecord::size)) << "the record as saved";
        EXPECT_EQ(eeprom_copy(copy)[SaveRecord::one_time_flags], 1u << (level + 1));
    }
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::save_state), 0u) << "no failed write";
}

TEST_F(FrontendWidgetScreens, CancellingTheCarouselAndTheListGoesBackToTheMenu) {
    write_u8(reached, 6);
    write_u8(selection, 3);
    choose_in_list();
    cancel_in_list();
    watched = {"ovl1_func_8009FCE0", "ovl1_func_8009A3F4", "ovl1_func_8009F7D4", "ovl1_func_800A519C", "ovl1_func_800AB350"};
    press_in_carousel(cancel);
    // The menu after the list leaves the front end: the special mission's
    // code entered.
    leave_menu_by_code(progress_special_mission);
    run_front_end(1, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{1, 0, 1, 2}));
    std::vector<std::uint32_t> cursors;
    for (const auto& e : entered)
        if (e.name == "ovl1_func_8009FCE0") cursors.push_back(e.a1);
    EXPECT_EQ(cursors, (std::vector<std::uint32_t>{1u << 3, 1u << 3})) << "the list opens again on the mission chosen";
    ASSERT_EQ(cycles.size(), 4u);
    EXPECT_EQ(cycles[1].screen, carousel_calls) << "the carousel cancelled";
    EXPECT_EQ(cycles[3].screen, (Screens{"ovl1_func_800AB350"}));
    EXPECT_EQ(read_u8(selection), 3u);
    EXPECT_EQ(read_u32(code_word), progress_special_mission);
    expect_left_as_entered();
}

TEST_F(FrontendWidgetScreens, TheTextListsOfStatesFourAndFiveKeepTheirEntriesAndGoOnToTheCarousel) {
    constexpr std::uint32_t down = 0x0400, button_b = 0x4000;
    for (std::uint32_t i = 0; i < FrontendTextList::kind4_table_words; ++i) write_u32(FrontendTextList::kind4_strings + 4 * i, 0x80300000u);
    // A press counts once: a release comes between two downs, and the B that
    // ends the first list is still held when the second starts.
    script_pads({down, 0, down, button_b, down, button_b});
    cancel_in_list();
    // Mission 0's carousel opens on the layout's first slot: the fixture's
    // element of code 1 has no part by the name the scene asks for.
    set_group(0, first_kind);
    press_in_carousel(cancel);
    leave_menu_by_code(progress_special_mission);
    run_front_end(4, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{4, 5, 0, 1, 2}));
    EXPECT_EQ(read_u8(list_result), 2u);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::pad_layout), 1u);
    expect_left_as_entered();
}

// Fifty runs through both text lists and the carousel, confirmed on a
// mission without an opening scene: each run leaves what the first left.
TEST_F(FrontendWidgetScreens, FiftyRunsThroughTheTextListsAndTheCarouselLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    constexpr std::uint32_t down = 0x0400, button_b = 0x4000;
    for (std::uint32_t i = 0; i < FrontendTextList::kind4_table_words; ++i) write_u32(FrontendTextList::kind4_strings + 4 * i, 0x80300000u);
    screen_pads.push_back({"ovl1_func_8009A3F4", {0}});
    const std::vector<AfterRun> after = run_front_end_again(runs, 4, 0, [&] {
        // The text lists' presses from this run's first frame on.
        std::vector<std::uint32_t> pads(frames(), 0);
        pads.insert(pads.end(), {down, 0, down, button_b, down, button_b});
        script_pads(pads);
        write_u8(selection, 3);
        carousel_press = confirm;
    });
    std::vector<std::uint32_t> states;
    for (std::size_t r = 0; r < runs; ++r) states.insert(states.end(), {4, 5, 0});
    EXPECT_EQ(path(), states);
    expect_as_after_the_first(after, runs);
}

// Fifty runs of the third text list, which leaves the front end with the
// choice made: each run leaves what the first left.
TEST_F(FrontendWidgetScreens, FiftyRunsOfTheThirdTextListLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    constexpr std::uint32_t button_b = 0x4000;
    for (std::uint32_t i = 0; i < 3; ++i) write_u32(FrontendTextList::kind5_strings + 4 * i, 0x80300000u);
    const std::vector<AfterRun> after = run_front_end_again(runs, 7, 0, [&] {
        std::vector<std::uint32_t> pads(frames(), 0);
        pads.insert(pads.end(), {0, button_b});
        script_pads(pads);
    });
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 7));
    expect_as_after_the_first(after, runs);
}

// The overlay as the game brings it: the image's overlay-1 range loaded by
// load_overlay while another overlay was resident.
class FrontendFromTheImage : public FrontendTextScreens {
protected:
    bool overlay_from_image() const override { return true; }
};

TEST_F(FrontendFromTheImage, TheNoticeRunsInTheOverlayLoadedFromTheImageWithItsNames) {
    on_game_thread([&] {
        EXPECT_EQ(read_u32(frontend_archive_name), 0u) << "nothing of overlay 1 before the load";
        set_args({1});
        call(load_overlay);
        plant_text_screens();
        watched = {"ovl1_func_800B966C"};
        set_args({GameProgress::address, 9, 0});
        call(ovl1_frontend_main_guess);
    });
    EXPECT_EQ(read_cstring(frontend_archive_name), archive);
    EXPECT_EQ(read_cstring(frontend_string_table_name), string_table);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{9})) << "the display table is the image's";
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].screen, (Screens{"ovl1_func_800B966C"}));
    expect_services_in_order(cycles);
}

// The list kinds that read the string table, over the front end's own
// table loaded from the cartridge as a screen cycle loads it.
class TextListOfStrings : public FrontendCycle, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TextListOfStrings, ShowsTheTableEntriesOfItsKind) {
    const std::uint32_t kind = GetParam();
    constexpr std::uint32_t button_start = 0x1000;
    script_pads({button_start});
    std::vector<std::string> shown;
    on_game_thread([&] {
        translated::frontend::fill_display_record(rdram, 4);
        set_args({BootConfig::address + BootConfig::display_mode, BootConfig::address + BootConfig::buffers,
                  BootConfig::address + BootConfig::audio});
        call(func_80001AC8);
        ASSERT_EQ(v0(), 1u);
        write_u32(game_mission_file, call_v0(func_80004F24, {frontend_archive_name}));
        call_v0(func_8004D080, {frontend_string_table_name});
        // The entries lie in the list's own frame, below the caller's.
        const std::uint32_t entries = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x80 + 0x18;
        set_args({kind, 0});
        call(ovl1_func_800BCC7C);
        EXPECT_EQ(v0(), 0u);
        const std::uint32_t count = kind == 1 ? 19 : kind == 2 ? 9 : 4;
        for (std::uint32_t i = 0; i < count; ++i) shown.push_back(read_cstring(read_u32(entries + 4 * i)));
    });
    const std::uint32_t first = kind == 1 ? 0 : kind == 2 ? 24 : 20;
    std::vector<std::string> want;
    for (std::uint32_t i = 0; i < shown.size(); ++i) want.push_back("Entry " + std::to_string(first + i));
    EXPECT_EQ(shown.size(), kind == 1 ? 19u : kind == 2 ? 9u : 4u);
    EXPECT_EQ(shown, want);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextListOfStrings, ::testing::Values(1u, 2u, 3u));

}  // namespace
