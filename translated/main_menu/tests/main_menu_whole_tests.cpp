// The main menu run whole on a game thread over a fixture cartridge and the
// real frame cycle with a display thread: its set-up loads the fonts, the
// sounds, the background and emblem models, the pictures and the music;
// its loop runs frame after frame with a scripted pad until the menu is
// left; its tear-down releases in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main_menu/tests/main_menu_whole_fixture.h"

namespace {

using namespace translated::records;
using namespace main_menu_test;
using translated::testing::RecordedCall;
using M = MainMenuScreen;

// Names of the frame's own steps and passes: the frame step, the background
// pass, the common work, the draw and front passes and the hand-over.
const std::initializer_list<std::string_view> frame_names = {
    "ovl1_func_800BD404", "func_80003724", "func_8006E830",      "func_80003B60",      "func_8001277C",
    "func_800097C4",      "func_80011394", "func_800127AC",      "ovl1_func_800AF450", "ovl1_func_800B0AAC",
    "ovl1_func_800B63DC", "ovl1_func_800B2740", "ovl1_func_800A5624", "ovl1_func_800AECC8", "func_80058EA8",
    "func_80009E3C",      "func_8000A3A8"};

TEST_F(WholeMenu, OnPageZeroTheIdleTimeRunsOutAndTheMenuLeavesAfterTheWipe) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74", "ovl1_func_800B3150",
                 "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0",
                 "func_8008DFAC", "ovl1_func_800B0D04"});
    EXPECT_NE(read_u32(result_word) & progress_menu_mission, 0u);
    // 0.1 s of 1/120 steps: the transition starts on the thirteenth frame.
    EXPECT_EQ(frame_of("ovl1_func_800A5078"), 12);
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A5078")[0].text_a1, "leave") << "the leaving background";
    // The reply waited for, then the wipe, then the exit: no page built after page 0.
    expect_wipe_after_reply();
    EXPECT_GT(of("ovl1_func_800B3150").size(), 0u);
    EXPECT_EQ(pages_built(), std::vector<std::uint32_t>{0});
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, HeldButtonsKeepResettingTheIdleTime) {
    idle_time_ = 0.2f;
    // A held from the first frame to frame 59: pressed only on the first,
    // while the panel is still fading in.
    script_pads(PadScript{}.hold(0, 60, button_a).done());
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800BB4A0"});
    const int started = frame_of("ovl1_func_800A5078");
    // The timer starts again on each held frame: 0.2 s after the last.
    EXPECT_GE(started, 59 + 24);
    EXPECT_LE(started, 59 + 26);
    EXPECT_NE(read_u32(result_word) & progress_menu_mission, 0u);
}

TEST_F(WholeMenu, OneFrameInTheMenuRunsItsStepsAndPassesInOrder) {
    script_pads({0});
    run_menu(0, frame_names);
    const std::vector<std::string> n = names();
    // Frame 5: the menu's sub-state 0, the panel fading in.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == "ovl1_func_800BD404") starts.push_back(i);
    ASSERT_GT(starts.size(), 6u);
    const std::vector<std::string> frame(n.begin() + static_cast<std::ptrdiff_t>(starts[5]),
                                         n.begin() + static_cast<std::ptrdiff_t>(starts[6]));
    std::vector<std::string> expected = {"ovl1_func_800BD404", "func_80003724", "func_8006E830", "func_80003B60",
                                         // the background pass
                                         "func_8001277C", "func_800097C4", "func_80011394", "func_800127AC",
                                         // the common work
                                         "ovl1_func_800AF450", "ovl1_func_800B0AAC", "ovl1_func_800B63DC",
                                         "ovl1_func_800B2740", "ovl1_func_800A5624", "ovl1_func_800A5624",
                                         "ovl1_func_800A5624", "ovl1_func_800AECC8",
                                         // the draw pass
                                         "func_80058EA8", "func_80058EA8", "func_80011394"};
    // The emblem pass only while the chain holds emblems.
    ASSERT_GT(emblem_chains_.size(), 5u);
    if (emblem_chains_[5] != 0) {
        for (const char* e : {"func_800127AC", "func_80011394"}) expected.push_back(e);
    }
    for (const char* e : {"func_800127AC", "func_80058EA8", "func_80011394", "func_80009E3C", "func_8000A3A8"})
        expected.push_back(e);
    // Routines the frame's callees call in turn join the names: keep the
    // frame's own, in order, by matching the expected sequence.
    std::vector<std::string> matched;
    std::size_t at = 0;
    for (const std::string& name : frame)
        if (at < expected.size() && name == expected[at]) matched.push_back(name), ++at;
    EXPECT_EQ(matched, expected);
}

TEST_F(WholeMenu, ModeZeroShowsTheFixedBackgroundAndStartsTheMusic) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800A4C2C", "func_800847E8"});
    ASSERT_EQ(of("ovl1_func_800A4C2C").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A4C2C")[0].text_a0, "title");
    ASSERT_EQ(of("func_800847E8").size(), 1u);
    EXPECT_EQ(of("func_800847E8")[0].a[0], M::music_set);
    EXPECT_EQ(of("func_800847E8")[0].a[1], M::music_key);
}

TEST_F(WholeMenu, ModeOneShowsANumberedBackground) {
    stay_time_ = 10.0f;
    script_pads({0});
    run_menu(1, {"ovl1_func_800A4C2C"});
    ASSERT_EQ(of("ovl1_func_800A4C2C").size(), 1u);
    const std::string name = of("ovl1_func_800A4C2C")[0].text_a0;
    ASSERT_EQ(name.size(), 3u) << name;
    EXPECT_EQ(name.substr(0, 2), "bg");
    EXPECT_GE(name[2], '1');
    EXPECT_LE(name[2], '7');
}

TEST_F(WholeMenu, ModeElevenOpensOnTheTextSetsIgnoresBAndLeavesWhenTheStayRunsOut) {
    stay_time_ = 1.5f;
    idle_time_ = 10.0f;
    language_ = 1;
    script_pads(from(panel_in, {button_b}).done());
    run_menu(11, {"ovl1_func_800BD404", "func_800847E8", "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800A5078",
                  "ovl1_func_800BBB74", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                  "func_8008DAE0", "func_8008DFAC"});
    EXPECT_TRUE(of("func_800847E8").empty()) << "no menu music";
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::text_set_page}));
    // B did nothing: the only transition is the stay's, 1.5 s in.
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    EXPECT_GE(frame_of("ovl1_func_800A5078"), 180);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{M::back_sound});
    EXPECT_EQ(read_u8(text_language), 0u) << "the text set back to the first";
    EXPECT_EQ(of("ovl1_func_800BBB74").size(), 1u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, AnItemToPageTwoWaitsForItsPictureWipesAndBuildsThePage) {
    idle_time_ = 1.5f;
    // Down and A once the panel is in; on page 2 nothing, and B later
    // to return to page 0, where the idle time ends the menu.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_b});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74",
                 "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8",
                 "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    const auto queued = of("ovl1_func_800A5078");
    ASSERT_GE(queued.size(), 1u);
    const std::string name = queued[0].text_a1;
    ASSERT_EQ(name.size(), 3u) << name;
    EXPECT_EQ(name.substr(0, 2), "bg");
    EXPECT_EQ(frame_of("ovl1_func_800A5078"), static_cast<int>(panel_in) + 3);
    // The choose sound, after the move's.
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::back_sound}));
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 0}));
    EXPECT_EQ(of("ovl1_func_800A5078").size(), 3u) << "to page 2, back to page 0, and leaving";
    expect_wipe_after_reply();
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheExtrasItemSetsItsResultBitAndLeavesAfterTheTransition) {
    idle_time_ = 10.0f;
    code_flags_ = 0x180000;
    // Page 0: down, A; page 2 once it is in: down twice, A on the extras item.
    script_pads(to_page_two_third_item().done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_NE(read_u32(result_word) & progress_extras, 0u);
    EXPECT_EQ(read_u32(result_word) & progress_menu_mission, 0u);
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(of("ovl1_func_800A5078").size(), 2u) << "page 2's and the leaving one";
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ATextSetItemReloadsTheStringsInItsLanguage) {
    idle_time_ = 10.0f;
    stay_time_ = 10.0f;
    // Mode 10: the text sets' page, leaving after its transition.
    script_pads(from(panel_in, {pad_down, 0, button_a}).done());
    run_menu(10, {"ovl1_func_800BD404", "func_8004D0D4", "func_8004D080", "ovl1_func_800A5078", "ovl1_func_800BB4A0",
                  "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(read_u8(text_language), 1u);
    EXPECT_EQ(text_after_, "1") << "the string table of the second language";
    ASSERT_EQ(of("func_8004D080").size(), 1u);
    EXPECT_EQ(of("func_8004D080")[0].text_a0, "menu.str");
    EXPECT_LT(frame_of("func_8004D0D4"), frame_of("ovl1_func_800A5078") + 1);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ModeFourOpensOnTheRankingTableWhoseBackTargetIsThePlayersPage) {
    idle_time_ = 10.0f;
    // A once the table and the panel are in leaves it (the panel starts
    // fading in once the table is up, a quarter second in); mode 6 also
    // leaves the menu then.
    script_pads(from(panel_in + 35, {button_a}).done());
    run_menu(6, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BBCA4", "ovl1_func_800A5078", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::ranking_page}));
    EXPECT_EQ(of("ovl1_func_800BBCA4").size(), 1u) << "the table's view made at the opening";
    EXPECT_EQ(read_u8(MenuPanel::address + MenuPanel::back_target), 1u);
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, LeavingTheRankingTableOfModeFourBuildsThePlayersPage) {
    idle_time_ = 0.2f;
    PadScript pads = from(panel_in + 35, {button_a});
    pads.at(460, {button_b});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(4, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    // The table, then page 1 (B there, with no profile chosen, goes to page
    // 0, where the idle time ends the menu).
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::ranking_page, 1, 0}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheGalleryLoadsItsPictureThroughTheJobThenShowsItsWordsAndSound) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: A on its first item, the gallery; once the
    // gallery's page is in, B back to page 2, B again to page 0.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_a});
    pads.at(page_two_in + 300, {button_b});
    pads.at(page_two_in + 600, {button_b});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800A4E04",
                 "func_8007DF44", "ovl1_func_800AAED0", "func_80078C4C", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::gallery_page, 2, 0}));
    // Step 0: the picture queued by its name, placed from the corner, the music lowered.
    const auto queued = of("ovl1_func_800A5078");
    ASSERT_GE(queued.size(), 3u);
    EXPECT_EQ(queued[2].text_a1, "gal");
    EXPECT_EQ(queued[2].a[0], read_u32(M::gallery_widget));
    bool placed = false;
    for (const RecordedCall& c : of("ovl1_func_800A4E04"))
        placed |= c.a[0] == read_u32(M::gallery_widget) && c.a[1] == static_cast<std::uint32_t>(10 + M::background_x) &&
                  c.a[2] == static_cast<std::uint32_t>(20 + M::background_y);
    EXPECT_TRUE(placed);
    bool lowered = false;
    for (const RecordedCall& c : of("func_8007DF44")) lowered |= c.a[0] == M::gallery_music_level && c.a[1] == M::gallery_music_fade;
    EXPECT_TRUE(lowered);
    const std::uint32_t d = read_u32(read_u32(M::gallery_widget) + PictureDescriptor::sprite);
    EXPECT_EQ(read_u16(d + PictureSprite::tiles_across), 2u);
    EXPECT_EQ(read_u16(d + PictureSprite::tiles_down), 2u);
    // Step 1, once the job's reply came: the entry's clips and words.
    ASSERT_EQ(of("ovl1_func_800AAED0").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800AAED0")[0].a[0], GalleryEntry::at(0) + GalleryEntry::clips);
    EXPECT_EQ(of("ovl1_func_800AAED0")[0].a[2], M::gallery_clip_volume);
    ASSERT_EQ(of("func_80078C4C").size(), 1u);
    EXPECT_EQ(of("func_80078C4C")[0].text_a1, "AB");
    EXPECT_EQ(of("func_80078C4C")[0].a[0], read_u32(FrontendScene::text_field));
    // The clip's end brings the music back up, once.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> music;
    for (const RecordedCall& c : of("func_8007DF44")) music.emplace_back(c.a[0], c.a[1]);
    EXPECT_EQ(std::count(music.begin(), music.end(), std::pair<std::uint32_t, std::uint32_t>{M::back_level, M::back_fade}), 1);
    EXPECT_EQ(read_u32(FrontendScene::cleared_word), 0u);
    // Step 2 ends with the picture in: B is taken there, the back item's sound.
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::choose_sound, M::back_sound,
                                                    M::back_sound}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ErasingAProfileAsksTwiceThenGivesItsSlotTheEmptyPicture) {
    idle_time_ = 1.5f;
    profile_ = true;
    constexpr std::uint32_t up = 0x0800;
    // Page 0's first item, the players' page; there down to the erase item
    // and A; up to the yes and A, twice; then B off the page.
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {pad_down}).at(page_two_in + 4, {button_a});
    pads.at(page_two_in + 140, {up}).at(page_two_in + 145, {button_a});
    pads.at(page_two_in + 280, {up}).at(page_two_in + 285, {button_a});
    pads.at(page_two_in + 800, {button_b});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B50E0", "ovl1_func_800BC448", "func_8008DB88",
                 "func_800639F8", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::choose_sound, M::move_sound, M::switch_sound, M::move_sound,
                                                    ProfileErase::again_sound, M::move_sound, ProfileErase::erase_sound,
                                                    M::back_sound}));
    ASSERT_EQ(of("func_800639F8").size(), 1u);
    EXPECT_EQ(of("func_800639F8")[0].a[0], 0u) << "the current slot erased";
    EXPECT_EQ(read_u32(FrontendSlot::at(0) + FrontendSlot::profile), 0u);
    // After the erase, sub-states 9 and 12: the slot's new picture the empty one.
    const std::vector<std::string> n = names();
    const auto erased = std::find(n.begin(), n.end(), "func_800639F8");
    const auto renewed = std::find(erased, n.end(), "ovl1_func_800BC448");
    ASSERT_NE(renewed, n.end());
    const RecordedCall& r = calls_[static_cast<std::size_t>(renewed - n.begin())];
    EXPECT_EQ(r.a[0], 0u);
    EXPECT_EQ(r.text_a1, "empty");
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, AMarkerTurnLaysTheLabelOutOncePastItsTurnPoint) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down to the marker map's item (the blank
    // one skipped) and A; there right, then B back, and B again.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
    constexpr std::size_t marker_in = page_two_in + 11 + 290;
    pads.at(marker_in, {M::right & 0xFFFF});
    pads.at(marker_in + 150, {button_b});
    pads.at(marker_in + 450, {button_b});
    script_pads(pads.done());
    frame_cap = 2600;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BB740", "func_80079A70", "ovl1_func_800B3F5C",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::marker_page, 2, 0}));
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::pad_layout), 1u);
    // The label made by the page, then once in the turn: its text, its
    // element on the panel's group, then the markers' labels of the new layout.
    ASSERT_EQ(of("ovl1_func_800BB740").size(), 2u);
    EXPECT_EQ(of("ovl1_func_800BB740")[1].a[0], MenuPageData::label_text);
    EXPECT_EQ(read_cstring(MenuPageData::label_text), "ABAB");
    const std::vector<std::string> n = names();
    const auto made = std::find(std::find(n.begin(), n.end(), "ovl1_func_800BB740") + 1, n.end(), "ovl1_func_800BB740");
    EXPECT_GE(std::count(n.begin(), made, "ovl1_func_800BD404"), static_cast<std::ptrdiff_t>(marker_in) + 60)
        << "half a turn after the press";
    const auto placed = std::find(made, n.end(), "func_80079A70");
    ASSERT_NE(placed, n.end());
    const RecordedCall& p = calls_[static_cast<std::size_t>(placed - n.begin())];
    EXPECT_EQ(p.a[0], MenuPanel::group);
    EXPECT_EQ(p.a[1], MenuPageData::label_text);
    EXPECT_EQ(p.a[2], M::label_element);
    // The markers' labels: the page's, then the turn's for its new layout.
    const auto labels = std::find(placed, n.end(), "ovl1_func_800B3F5C");
    ASSERT_NE(labels, n.end());
    EXPECT_EQ(calls_[static_cast<std::size_t>(labels - n.begin())].a[1], 1u) << "the layout the turn went to";
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_800B3F5C"), 2);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ChoosingAProfileLeavesWithTheSceneFadeAndTheMusicFadedOut) {
    idle_time_ = 10.0f;
    profile_ = true;
    // Page 0's first item, the players' page; there A on the profile.
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {button_a});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "func_800625AC", "ovl1_func_800A519C", "ovl1_func_800A52BC",
                 "func_8007DF44", "ovl1_func_800A5078", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8",
                 "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1}));
    ASSERT_EQ(of("func_800625AC").size(), 1u);
    EXPECT_EQ(of("func_800625AC")[0].a[0], 0u) << "the current slot's profile taken";
    // The scene fade and the music's, once; no transition after page 1's.
    ASSERT_EQ(of("ovl1_func_800A519C").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A519C")[0].a[0], read_u32(FrontendScene::second_list));
    bool music_out = false;
    for (const RecordedCall& c : of("func_8007DF44")) music_out |= c.a[0] == 0 && c.a[1] == M::leave_fade && c.a[3] == 1;
    EXPECT_TRUE(music_out);
    const auto transitions = of("ovl1_func_800A5078");
    EXPECT_EQ(std::count_if(transitions.begin(), transitions.end(),
                            [&](const RecordedCall& c) { return c.a[0] == read_u32(M::incoming); }),
              1)
        << "the slots' pictures come through the job too";
    // The fade polled until it reports done, then the tear-down.
    const std::vector<std::string> n = names();
    const auto fade = std::find(n.begin(), n.end(), "ovl1_func_800A519C");
    EXPECT_GT(std::count(fade, n.end(), "ovl1_func_800A52BC"), 1);
    EXPECT_EQ(read_u32(result_word) & (progress_menu_mission | progress_extras), 0u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheGallerysNextKeepsTheBackgroundAndLoadsNoPictureForItsTransition) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: A, the gallery; there right to "next" and
    // A; on the next entry B, and B again on page 2.
    constexpr std::size_t gallery_in = page_two_in + 300;
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_a});
    // The gallery takes input once its words are typed out.
    pads.at(gallery_in + 400, {pad_down, 0, 0, button_a});
    pads.at(gallery_in + 1000, {button_b});
    pads.at(gallery_in + 1500, {button_b});
    script_pads(pads.done());
    frame_cap = 3500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::gallery_page, M::gallery_page, 2, 0}));
    EXPECT_EQ(read_u8(GalleryEntry::shown), 1u) << "the next entry";
    // From "next" (its sound) to the gallery's second page: one wipe, no
    // picture asked for the background and no reply waited for.
    const std::vector<std::string> n = names();
    std::vector<std::size_t> builds;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == "ovl1_func_800B0D04") builds.push_back(i);
    ASSERT_EQ(builds.size(), 6u);
    std::size_t chosen = builds[3];
    while (chosen > builds[2] && n[chosen] != "func_8008DB88") --chosen;
    ASSERT_GT(chosen, builds[2]);
    EXPECT_EQ(calls_[chosen].a[0], M::choose_sound);
    std::size_t wipes = 0, waits = 0, backgrounds = 0;
    for (std::size_t i = chosen; i < builds[3]; ++i) {
        wipes += n[i] == "ovl1_func_800BBB74";
        waits += n[i] == "ovl1_func_800A512C";
        backgrounds += n[i] == "ovl1_func_800A5078" && calls_[i].a[0] == read_u32(M::incoming);
    }
    EXPECT_EQ(wipes, 1u);
    EXPECT_EQ(backgrounds, 0u);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(read_u8(M::keep_background), 0u) << "cleared once the wipe has run";
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheCodePageRunsTheWheelAndItsBackItemFadesItOutFirst) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down twice to the code page's item and A;
    // there A for a letter, down twice to the back item and A; on page 2 B.
    PadScript pads = to_page_two_third_item();
    pads.at(code_page_in, {button_a, 0, 0, 0, pad_down, 0, pad_down, 0, button_a});
    pads.at(code_page_in + 450, {button_b});
    script_pads(pads.done());
    frame_cap = 2500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B49E0", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::wheel_page, 2, 0}));
    const auto s = sounds();
    ASSERT_GE(s.size(), 7u);
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin(), s.begin() + 7),
              (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::move_sound, M::move_sound, M::choose_sound,
                                          M::wheel_sound, M::letter_sound}))
        << "the wheel page's arrival, then A on the code line: a letter";
    EXPECT_EQ(read_cstring(MenuPageData::code_text).size(), 8u);
    EXPECT_EQ(read_cstring(MenuPageData::code_text).substr(1), "-------");
    // The wheel drawn in sub-state 13 and, after the back item, in 14 as
    // it fades out; then no more.
    const auto wheel = of("ovl1_func_800B49E0");
    ASSERT_GT(wheel.size(), 100u);
    EXPECT_EQ(wheel.back().a[3], 0u) << "faded out fully before the page goes";
    EXPECT_EQ(std::count_if(wheel.begin(), wheel.end(), [](const RecordedCall& c) { return c.a[3] == 0x3F800000u; }) > 0, true);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ASoundLevelRisesOneAFrameWhileRightIsHeldUnderItsBar) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down four times (the blank item skipped) to
    // the sounds' page and A; there A on the first level, right held for 40
    // frames, A to close; B back, and B again on page 2.
    constexpr std::size_t sounds_in = page_two_in + 9 + 290;
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
    pads.at(sounds_in, {button_a});
    pads.hold(sounds_in + 50, 40, M::right & 0xFFFF);
    pads.at(sounds_in + 120, {button_a});
    pads.at(sounds_in + 200, {button_b});
    pads.at(sounds_in + 500, {button_b});
    script_pads(pads.done());
    frame_cap = 2500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BBE9C", "func_80062EF4", "func_8008DB88",
                 "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0",
                 "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 6, 2, 0}));
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::volumes), 40u) << "one a held frame";
    EXPECT_EQ(of("func_80062EF4").size(), 40u) << "the settings applied each time";
    // The bar drawn while the level is open, at the level it shows.
    const auto bar = of("ovl1_func_800BBE9C");
    ASSERT_GT(bar.size(), 40u);
    std::uint32_t highest = 0;
    for (const RecordedCall& c : bar) highest = std::max(highest, c.a[3]);
    EXPECT_EQ(highest, 40u);
    // The moves and choices to the page, the level's open and close, the two B's.
    constexpr std::uint32_t move = M::move_sound, choose = M::choose_sound, back = M::back_sound;
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, M::switch_sound, choose,
                                                    back, back}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, NamingAnEmptySlotTakesThreeLettersSavesThemAndLeaves) {
    idle_time_ = 10.0f;
    write_name_ = true;
    // Page 0's first item, the players' page; A there on the empty slot,
    // three letters on the wheel once it is in, then A on the save item.
    constexpr std::size_t naming = page_two_in + 300;
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {button_a});
    pads.at(naming, {button_a, 0, 0, 0, button_a, 0, 0, 0, button_a});
    // The naming ends once the naming picture is in; the slots come back over a second.
    pads.at(naming + 350, {button_a});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BC448", "func_80063358", "ovl1_func_800A519C",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1}));
    const auto s = sounds();
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin(), s.begin() + 5),
              (std::vector<std::uint32_t>{M::choose_sound, M::wheel_sound, M::letter_sound, M::letter_sound, M::letter_sound}));
    // Step 0 of the naming asks the slot for the naming picture.
    bool asked = false;
    for (const RecordedCall& c : of("ovl1_func_800BC448")) asked |= c.a[0] == 0 && c.text_a1 == "name";
    EXPECT_TRUE(asked);
    ASSERT_EQ(of("func_80063358").size(), 1u);
    EXPECT_EQ(of("func_80063358")[0].text_a0.size(), 3u) << "three letters";
    EXPECT_EQ(of("func_80063358")[0].a[1], 0u) << "the current slot";
    EXPECT_EQ(of("ovl1_func_800A519C").size(), 1u) << "the leave's scene fade";
    expect_torn_down_in_order();
}

// The sounds' page's question ("reset the options") answered no or yes:
// page 0: down, A; page 2: down four times to the sounds' page and A;
// there up twice (round to the question item) and A; the answer; then B
// back, and B again on page 2.
class QuestionRun : public WholeMenu {
protected:
    void ask(bool yes) {
        idle_time_ = 1.5f;
        constexpr std::uint32_t up = 0x0800;
        constexpr std::size_t sounds_in = page_two_in + 9 + 290, asked = sounds_in + 8 + 260;
        PadScript pads = to_page_two();
        pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
        pads.at(sounds_in, {up, 0, up, 0, button_a});
        // The question's cursor starts on "no"; "yes" is the item above.
        if (yes) pads.at(asked - 4, {up});
        pads.at(asked, {button_a});
        pads.at(asked + 270, {button_b});
        pads.at(asked + 550, {button_b});
        script_pads(pads.done());
        frame_cap = 2600;
        run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B2C64", "func_8006381C", "func_80062C48",
                     "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                     "func_8008DAE0", "func_8008DFAC"});
        EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 6, 2, 0})) << "B on the restored page goes back";
        EXPECT_EQ(of("ovl1_func_800B2C64").size(), 1u) << "the question laid over the panel once";
        expect_torn_down_in_order();
    }
    static constexpr std::uint32_t move = M::move_sound, choose = M::choose_sound, back = M::back_sound;
};

TEST_F(QuestionRun, NoIsRefusedAndLeavesTheOptionsAsTheyWere) {
    ask(false);
    EXPECT_TRUE(of("func_8006381C").empty()) << "no defaults";
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, move, move, choose,
                                                    M::refuse_sound, back, back}));
}

TEST_F(QuestionRun, YesPutsTheOptionsToTheirDefaultsAndSavesThem) {
    ask(true);
    ASSERT_EQ(of("func_8006381C").size(), 1u);
    // The defaults, then the settings saved: the answer's, and the two B's.
    const std::vector<std::string> n = names();
    const auto defaults = std::find(n.begin(), n.end(), "func_8006381C");
    EXPECT_NE(std::find(defaults, n.end(), "func_80062C48"), n.end());
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, move, move, choose,
                                                    move, choose, back, back}));
}

}  // namespace
