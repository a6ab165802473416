// The extras screen run for real in the front end's loop: each time the
// menu asks for it a cycle of its own runs the screen over its files in the
// front end's archive, and the loop goes back to the menu until the screen
// leaves through the second extra.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "display_list/tests/display_list_support.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/engine_constants.h"
#include "frontend/tests/extras_whole_data.h"
#include "frontend/tests/frontend_cycle_fixture.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "text_scene/tests/text_scene_whole_data.h"

namespace {

using namespace frontend_cycle_test;
using X = translated::records::ExtrasScreen;

class FrontendExtras : public FrontendCycleTest {
protected:
    static constexpr std::uint32_t speech_name = 0x805A9000u;

    bool runs_menu() const override { return true; }

    std::vector<system_test::FixtureFile> screen_files() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files({MenuPanel::group});
        for (auto& f : frontend_test::extras_files()) files.push_back(std::move(f));
        return files;
    }

    // Overlay 1's data for the screen, the second extra unlocked and the
    // loop's second-pass bit set.
    void plant_screens() override {
        plant_font_loading();
        translated::testing::plant(rdram, display_list_test::frame_game_data());
        text_scene_test::plant_whole_engine_data(rdram);
        plant_pictures();
        plant_fade_pace();
        frontend_test::plant_common_data(rdram, X::view_values, speech_name);
        frontend_test::ExtrasRun run;
        run.unlocked = code_extras_second | progress_second_pass_bit;
        run.auto_time = 100.0f;  // no automatic piece meanwhile
        frontend_test::plant_extras_screen_data(rdram, run);
    }

    // Pressed on the frames given from the screen's entry, nothing on the
    // others.
    static std::vector<std::uint32_t> press_at(std::initializer_list<std::pair<std::size_t, std::uint32_t>> presses) {
        std::vector<std::uint32_t> pads(400, 0);
        for (const auto& [at, word] : presses) pads.at(at) = word;
        return pads;
    }
};

// The menu asks for the extras each time (its page 2's extras item); the
// first time B leaves the screen and the loop goes back to the menu, the
// second time the cursor moves onto the second extra and A takes it, which
// leaves the front end.
TEST_F(FrontendExtras, TheExtrasReturnToTheMenuUntilTheCutscenesAreAsked) {
    namespace pads = main_menu_test;
    menu.idle_time = 10.0f;
    screen_pads.push_back({"ovl1_func_800AB350", pads::to_page_two_third_item().done()});
    frame_cap = 2500;
    screen_pads.push_back({"ovl1_func_800B9EA0", press_at({{20, X::b_button}})});
    screen_pads.push_back({"ovl1_func_800B9EA0", press_at({{20, 0x100}, {30, 0x8000}})});
    // The screen's entry and its tear-down's last step.
    watched = {"ovl1_func_800B9EA0", "ovl1_func_800BC58C", "ovl1_func_800AB350"};
    run_front_end(2, 0);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{2, 10, 2, 10}));
    ASSERT_EQ(cycles.size(), 4u);
    for (std::size_t c : {1u, 3u}) EXPECT_EQ(cycles[c].screen, (std::vector<std::string>{"ovl1_func_800B9EA0", "ovl1_func_800BC58C"}))
            << "cycle " << c << " runs the screen to the end of its tear-down";
    for (std::size_t c : {0u, 2u}) EXPECT_EQ(cycles[c].screen, (std::vector<std::string>{"ovl1_func_800AB350"})) << "cycle " << c;
    EXPECT_EQ(read_u32(result_word), progress_leave_after_extras) << "the extras bit cleared after each menu";
    EXPECT_EQ(read_u32(code_word) & progress_second_pass_bit, 0u);
    expect_left_as_entered();
}

// Fifty runs of the extras, each left with B and then the front end, as
// after the extras a run asked for: each run leaves what the first left.
TEST_F(FrontendExtras, FiftyRunsOfTheExtrasLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    screen_pads.push_back({"ovl1_func_800B9EA0", press_at({{20, X::b_button}})});
    watched = {"ovl1_func_800B9EA0", "ovl1_func_800BC58C"};
    const std::vector<AfterRun> after = run_front_end_again(runs, 10, 0, [&] {
        write_u32(result_word, progress_leave_after_extras);
        write_u32(code_word, read_u32(code_word) | progress_second_pass_bit);
    });
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 10));
    for (std::size_t c = 0; c < cycles.size(); ++c)
        EXPECT_EQ(cycles[c].screen, (std::vector<std::string>{"ovl1_func_800B9EA0", "ovl1_func_800BC58C"})) << "run " << c;
    expect_as_after_the_first(after, runs);
}

}  // namespace
