// The UI without menus: what the shell's calls do while no menu exists.
#include <gtest/gtest.h>

#include <vector>

#include "ui/no_menu_ui.h"
#include "vantor/game_registry.h"
#include "veskor/graphics_config.h"

namespace {

using veskor::renderer::WindowMode;

// Both records are globals that the lambdas in make_ui write to without a capture. They last for
// the whole process and no test resets them, so the expected values count the calls of all tests.
int scan_stops = 0;
std::vector<bool> window_requests;

vantorui::NoMenuUi make_ui() {
    return vantorui::NoMenuUi({.stop_input_scan = [] { ++scan_stops; },
                               .set_window_fullscreen = [](bool on) { window_requests.push_back(on); }});
}

// The runtime writes every error to standard error before it calls the
// display; without a box to show, the display adds no second copy.
TEST(NoMenuUi, TheErrorDisplayAddsNothingToTheRuntimesLine) {
    vantorui::NoMenuUi ui = make_ui();
    // The capture starts after the UI is made, so only what message_box writes is compared.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ui.message_box("Error opening stored ROM! Please restart this program.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NoMenuUi, FullScreenFlipsTheLiveConfigurationAndAsksTheWindow) {
    vantorui::NoMenuUi ui = make_ui();
    veskor::renderer::GraphicsConfig config;
    config.wm_option = WindowMode::Windowed;
    // A value the toggle has no business with: it must survive both flips of the live
    // configuration.
    config.rr_manual_value = 75;
    veskor::apply_graphics_config(config);

    ui.toggle_fullscreen();
    EXPECT_EQ(veskor::read_graphics_config().wm_option, WindowMode::Fullscreen);
    ui.toggle_fullscreen();
    EXPECT_EQ(veskor::read_graphics_config().wm_option, WindowMode::Windowed);
    EXPECT_EQ(window_requests, (std::vector<bool>{true, false}));
    EXPECT_EQ(veskor::read_graphics_config().rr_manual_value, 75) << "the other settings stay";
}

TEST(NoMenuUi, NothingIsScannedOrCapturedAndACancelStopsTheShellsScan) {
    vantorui::NoMenuUi ui = make_ui();
    EXPECT_FALSE(ui.is_context_capturing_input());
    // Here -1 means that no input is being scanned.
    EXPECT_EQ(ui.get_scanned_input_index(), -1);
    ui.cancel_input_binding_scan();
    EXPECT_EQ(scan_stops, 1);
}

TEST(NoMenuUi, ClosingTheWindowAfterTheStartEndsTheProgram) {
    vantorui::NoMenuUi ui = make_ui();
    // The flag belongs to the process, so it must be down beforehand for the check below to show
    // that the call raised it. No answer to a prompt is needed.
    ASSERT_FALSE(vantor::exit_requested());
    ui.open_quit_game_prompt();
    EXPECT_TRUE(vantor::exit_requested());
}

}  // namespace
