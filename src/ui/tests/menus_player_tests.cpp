// The launcher and the settings menu's pages in a real window, as a player
// drives them: keys alone, or a game controller alone, through the shell's
// event pump (menus_window_fixture.h).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/fake_zenity.h"
#include "halden/games.h"
#include "menus_window_fixture.h"
#include "port/game_hooks.h"
#include "ui/prompt.h"
#include "ui/settings.h"
#include "veskor/graphics_config.h"

namespace {

using namespace menus_window_test;

// The launcher's buttons one after the other, the settings opened, each
// control of the general page reached downwards in order, a list and a
// slider changed, and closing writes both.
TEST_P(MenusByPlayer, TheLauncherAndTheGeneralPageWithoutThePointer) {
    AESK_ON_PRIVATE_DESKTOP();
    const char* const buttons[] = {"launcher-select-rom", "launcher-controls", "launcher-settings", "launcher-mods",
                                   "launcher-exit"};
    press(Nav::Down);
    ASSERT_TRUE(pump_until([&] { return focused() == by_id(launcher(), buttons[0]); }))
        << "the first press focused " << name_of(focused());
    for (std::size_t i = 1; i < std::size(buttons); ++i) {
        press(Nav::Down);
        EXPECT_EQ(name_of(focused()), std::string("#") + buttons[i]);
    }
    press(Nav::Down);
    EXPECT_EQ(name_of(focused()), "#launcher-exit") << "the last button keeps the focus";
    for (std::size_t i = std::size(buttons) - 1; i-- > 0;) {
        press(Nav::Up);
        EXPECT_EQ(name_of(focused()), std::string("#") + buttons[i]);
    }
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());
    EXPECT_EQ(name_of(focused()), "#tab_general");

    // Down from the tab through every control of the page, in order, to
    // the footer.
    const std::vector<uiengine::Element*> controls = controls_in(by_id(settings(), "panel_general"));
    ASSERT_EQ(controls.size(), 10u);
    for (uiengine::Element* control : controls) {
        press(Nav::Down);
        EXPECT_EQ(focused(), control) << name_of(focused()) << " instead of " << name_of(control);
    }
    press(Nav::Down);
    EXPECT_TRUE(focused() == by_id(settings(), "config__close-menu-button") ||
                focused() == by_id(settings(), "config__quit-game-button"))
        << name_of(focused());

    const int rumble = tollan64::get_rumble_strength();
    press_until(Nav::Up, controls[6]);
    for (int i = 0; i < 3; ++i) press(Nav::Right);
    EXPECT_EQ(tollan64::get_rumble_strength(), rumble + 3);
    press_until(Nav::Up, controls[0]);
    press(Nav::Right);
    EXPECT_EQ(tollan64::get_targeting_mode(), tollan64::TargetingMode::Hold);

    press(Nav::Back);
    ASSERT_TRUE(pump_until([&] { return !shown(settings()) && shown(launcher()); })) << "Back did not close the menu";
    EXPECT_EQ(json_value(config_file("general.json"), "targeting_mode"), "\"Hold\"");
    EXPECT_EQ(json_value(config_file("general.json"), "rumble_strength"), std::to_string(rumble + 3));
}

// The controls page: down its list to the last row (scrolled out from
// under the footer), along a row, and a key or button bound.
TEST_P(MenusByPlayer, TheControlsPageWithoutThePointer) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());

    // Controls: the page shows the controller's bindings first; a keyboard
    // player switches it to the keyboard's.
    ASSERT_NO_FATAL_FAILURE(choose_tab(1));
    uiengine::Element* device = by_id(settings(), "config__toggle-input-device");
    press(Nav::Down);
    EXPECT_EQ(focused(), device) << name_of(focused());
    if (pad_ == nullptr) {
        press(Nav::Accept);
        ASSERT_TRUE(pump_until([&] { return text_of(device).find("Keyboard") != std::string::npos; })) << text_of(device);
    }
    // Down the list to its last row, which scrolls into view above the
    // footer.
    uiengine::Element* panel = by_id(settings(), "panel_controls");
    uiengine::Element* row = nth(panel, "input-row", 20);
    ASSERT_NE(row, nullptr);
    press_many(Nav::Down, 18);
    press_until(Nav::Down, nth(row, "binding", 0), 12);
    {
        std::lock_guard lock(vantorui::ui_mutex());
        const uiengine::LayoutBox& box = row->box();
        const uiengine::LayoutBox& footer = nth(by_id(settings(), "window"), "config-footer", 0)->box();
        EXPECT_LE(box.top + box.height, footer.top + 0.5f) << "the focused row lies under the footer";
    }
    // Along the row: both bindings, Clear and Reset.
    const std::vector<uiengine::Element*> along = controls_in(row);
    ASSERT_EQ(along.size(), 4u);
    for (std::size_t i = 1; i < along.size(); ++i) {
        press(Nav::Right);
        EXPECT_EQ(focused(), along[i]) << name_of(focused());
    }
    // A binding: Accept on its slot starts the scan, the next key or button
    // is the binding.
    press_until(Nav::Left, along[1], 3);
    press(Nav::Accept);
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == 20; })) << "no scan";
    if (pad_ == nullptr) {
        key("k");
    } else {
        through_the_pump(queued_pad_buttons, [&] { pad_->set_button(SDL_CONTROLLER_BUTTON_Y, true); });
        through_the_pump(queued_pad_buttons, [&] { pad_->set_button(SDL_CONTROLLER_BUTTON_Y, false); });
    }
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == -1; })) << "the scan never ended";
    const tollan64::InputField bound =
        tollan64::get_input_binding(20, 1, pad_ == nullptr ? InputDevice::Keyboard : InputDevice::Controller);
    if (pad_ == nullptr) {
        EXPECT_EQ(bound.input_id, SDL_SCANCODE_K);
    } else {
        EXPECT_EQ(bound.input_type, std::uint32_t(InputType::ControllerButton));
        EXPECT_EQ(bound.input_id, SDL_CONTROLLER_BUTTON_Y);
    }
}

// The graphics and sound pages' controls downwards, a volume lowered, the
// mods tab entered and left.
TEST_P(MenusByPlayer, TheGraphicsSoundAndModsPagesWithoutThePointer) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());
    for (int tab : {2, 3}) {
        ASSERT_NO_FATAL_FAILURE(choose_tab(tab));
        const char* const panels[] = {"", "", "panel_graphics", "panel_sound"};
        const std::vector<uiengine::Element*> controls = controls_in(by_id(settings(), panels[tab]));
        ASSERT_FALSE(controls.empty());
        for (uiengine::Element* control : controls) {
            press(Nav::Down);
            EXPECT_EQ(focused(), control) << name_of(focused()) << " instead of " << name_of(control);
        }
        if (tab == 2) {
            // The resolution list changed one step, either way: an edit
            // of the menu's copy until it is applied.
            press_until(Nav::Up, controls[0]);
            const auto resolution = [] {
                std::lock_guard lock(vantorui::ui_mutex());
                return vantorui::graphics_edit_copy().res_option;
            };
            const auto before = resolution();
            press(Nav::Right);
            if (resolution() == before) press(Nav::Left);
            EXPECT_NE(resolution(), before) << "the list kept its value";
        }
        if (tab == 3) {
            press_until(Nav::Up, controls[0]);
            press(Nav::Left);
            EXPECT_EQ(tollan64::get_main_volume(), 99);
        }
    }

    // Mods: into the mod menu's buttons and back up to the tab.
    ASSERT_NO_FATAL_FAILURE(choose_tab(4));
    press(Nav::Down);
    uiengine::Element* in_mods = focused();
    ASSERT_NE(in_mods, nullptr);
    EXPECT_NE(in_mods->tag(), "tab") << "Down from the mods tab stayed on the tabs";
    press_until(Nav::Up, by_id(settings(), "tab_mods"), 6);

    // Closing asks whether to apply the graphics edit (Discard has the
    // focus), Apply writes it, and the volume changed above is written too.
    const std::string resolution_before = json_value(config_file("graphics.json"), "res_option");
    press(Nav::Back);
    ASSERT_TRUE(pump_until([] { return vantorui::is_prompt_open(); })) << "closing did not ask about the edit";
    press(Nav::Left);
    press(Nav::Accept);
    ASSERT_TRUE(pump_until([&] { return !shown(settings()) && shown(launcher()); })) << "Apply did not close the menu";
    const std::string resolution_after = json_value(config_file("graphics.json"), "res_option");
    EXPECT_FALSE(resolution_after.empty());
    EXPECT_NE(resolution_after, resolution_before);
    EXPECT_EQ(json_value(config_file("sound.json"), "main_volume"), "99");
}

// The debug page's controls downwards in order, a time set, its checkbox
// ticked, and the quit prompt answered.
TEST_P(MenusByPlayer, TheDebugPageAndTheQuitPromptWithoutThePointer) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());
    ASSERT_NO_FATAL_FAILURE(choose_tab(5));
    const std::vector<uiengine::Element*> debug = controls_in(by_id(settings(), "panel_debug"));
    ASSERT_EQ(debug.size(), 9u);
    // The small box lies left of the tab, the list below it straight under.
    press(Nav::Down);
    press_until(Nav::Up, debug[0], 3);
    for (std::size_t i = 1; i < debug.size(); ++i) {
        press(Nav::Down);
        EXPECT_EQ(focused(), debug[i]) << name_of(focused()) << " instead of " << name_of(debug[i]) << " (" << i << ")";
    }
    EXPECT_EQ(focused(), by_id(settings(), "config__set-time"));
    // Set time posts the time as typed (the keyboard's hour) or as it
    // stands (the controller).
    if (pad_ == nullptr) {
        press_until(Nav::Up, debug[6], 3);
        for (const char* k : {"End", "BackSpace", "BackSpace", "7"}) key(k);
        press_until(Nav::Down, debug[8], 3);
    }
    EXPECT_EQ(tollan64::debug_time_word(), 0u);
    press(Nav::Accept);
    EXPECT_EQ(tollan64::debug_time_word(), (1u << 16) | ((pad_ == nullptr ? 7u : 12u) << 8));
    press_until(Nav::Up, debug[0], 12);
    // The keyboard ticks it with Space, the controller with its accept
    // button.
    const bool debug_before = tollan64::get_debug_enabled();
    if (pad_ == nullptr) {
        key("space");
    } else {
        press(Nav::Accept);
    }
    EXPECT_TRUE(pump_until([&] { return tollan64::get_debug_enabled() != debug_before; })) << "the checkbox did not change";
    // Closing writes it; the settings open again on their first page.
    press(Nav::Back);
    ASSERT_TRUE(pump_until([&] { return !shown(settings()) && shown(launcher()); })) << "Back did not close the menu";
    EXPECT_EQ(json_value(config_file("general.json"), "debug_mode"), debug_before ? "false" : "true");
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());

    // Quit Game: the prompt's Cancel has the focus; its Quit ends the program.
    press_until(Nav::Down, by_id(settings(), "config__quit-game-button"), 12);
    press(Nav::Accept);
    ASSERT_TRUE(pump_until([] { return vantorui::is_prompt_open(); })) << "no prompt";
    EXPECT_FALSE(vantor::exit_requested());
    press(Nav::Left);
    press(Nav::Accept);
    EXPECT_TRUE(pump_until([] { return vantor::exit_requested(); })) << "the prompt's Quit did not quit";
}

// Without zenity, "Select ROM" says why nothing opens: one line on standard
// error and a notice with what to do instead, which Accept closes.
TEST_P(MenusByPlayer, WithoutZenitySelectRomSaysSoOnceAndInANotice) {
    AESK_ON_PRIVATE_DESKTOP();
    aesk_testing::FakeZenity zenity;
    zenity.absent({"xdotool", "python3"});
    press(Nav::Down);
    ASSERT_TRUE(pump_until([&] { return focused() == by_id(launcher(), "launcher-select-rom"); })) << name_of(focused());
    testing::internal::CaptureStderr();
    press(Nav::Accept);
    ASSERT_TRUE(pump_until([] { return vantorui::is_prompt_open() && !vantorui::file_dialog_open(); })) << "no notice";
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_with(printed, "needs zenity"), 1) << printed;
    const vantorui::PromptParts parts = vantorui::prompt_parts();
    EXPECT_EQ(text_of(parts.header->base), "No file dialog");
    const std::string content = text_of(parts.content->base);
    EXPECT_NE(content.find("zenity"), std::string::npos) << content;
    EXPECT_NE(content.find("by hand"), std::string::npos) << content;
    press(Nav::Accept);
    EXPECT_TRUE(pump_until([] { return !vantorui::is_prompt_open(); })) << "Accept did not close the notice";
    EXPECT_TRUE(shown(launcher()));
}

INSTANTIATE_TEST_SUITE_P(Devices, MenusByPlayer, ::testing::Bool(), device_name);

}  // namespace
