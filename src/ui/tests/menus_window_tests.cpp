// The launcher and the settings menu in a real window driven by xdotool's
// pointer, clicks and keys and by a virtual controller (the mods page by a
// player's keys or controller alone), with the shell's file dialog (a
// stand-in zenity), bindings and writers behind them
// (menus_window_fixture.h); and the program itself, its window's full
// screen switch.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/fake_zenity.h"
#include "halden/games.h"
#include "menus_window_fixture.h"
#include "mod_archives.h"
#include "mod_menu.h"
#include "rom_images.h"
#include "test_files.h"
#include "ui/settings.h"
#include "uiengine/controls.h"
#include "vantor/rom.h"

namespace {

using namespace menus_window_test;

using ui_rom_images::make_image;

void register_game(const fs::path& image) { ui_rom_images::register_game(game_id, image); }

// Each refusal of the store says why on one "[ERROR] " line and in a box,
// and leaves the launcher without a start button.
TEST_F(MenusWindow, TheRomIsChosenByClicksAndEachRefusalSaysWhy) {
    AESK_ON_PRIVATE_DESKTOP();
    aesk_testing::FakeZenity zenity;
    const fs::path image = data / "game.z64";
    make_image(image, "aeskyra", 1);
    make_image(data / "other_version.z64", "aeskyra", 2);
    make_image(data / "other_game.z64", "somethingelse", 1);
    std::ofstream(data / "junk.bin", std::ios::binary) << "not an image at all";

    const auto choose = [&](const std::function<void()>& answer) {
        answer();
        click(launcher(), "launcher-select-rom");
        EXPECT_TRUE(pump_until([] { return !vantorui::file_dialog_open(); })) << "the dialog never ended";
        pump(1);
    };
    struct Case {
        const char* what;
        fs::path path;
        bool registered;
        std::string text;
    };
    const Case cases[] = {
        {"no game registered", image, false, "An unknown error has occurred."},
        {"a vanished file", data / "vanished.z64", true, "Failed to open ROM file."},
        {"no image", data / "junk.bin", true, "This is not a valid ROM file."},
        {"another game", data / "other_game.z64", true, "This ROM is not the correct game."},
        {"another version", data / "other_version.z64", true,
         "This ROM is the correct game, but the wrong version.\n"
         "This project requires the NTSC-U N64 version of the game."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.registered && vantor::registered_game_ids().empty()) register_game(image);
        const std::size_t before = shown_boxes().size();
        testing::internal::CaptureStdout();
        choose([&] { zenity.choose({c.path.string()}); });
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lines_with(printed, "[ERROR] " + c.text + "\n"), 1) << printed;
        const std::vector<std::string> now = shown_boxes();
        ASSERT_EQ(now.size(), before + 1);
        EXPECT_EQ(now.back(), c.text);
        EXPECT_FALSE(visible(launcher(), "launcher-start"));
        EXPECT_TRUE(visible(launcher(), "launcher-rom-missing"));
    }
}

TEST_F(MenusWindow, ACancelledRomChoiceChangesNothingAndTheRightImageBringsTheStartButton) {
    AESK_ON_PRIVATE_DESKTOP();
    aesk_testing::FakeZenity zenity;
    const fs::path image = data / "game.z64";
    make_image(image, "aeskyra", 1);
    register_game(image);
    const auto choose = [&](const std::function<void()>& answer) {
        answer();
        click(launcher(), "launcher-select-rom");
        EXPECT_TRUE(pump_until([] { return !vantorui::file_dialog_open(); })) << "the dialog never ended";
        pump(1);
    };
    const std::size_t before = shown_boxes().size();
    choose([&] { zenity.cancel(); });
    EXPECT_EQ(shown_boxes().size(), before);
    EXPECT_FALSE(visible(launcher(), "launcher-start"));
    EXPECT_FALSE(fs::exists(vantor::stored_rom_path(game_id)));

    choose([&] { zenity.choose({image.string()}); });
    EXPECT_EQ(shown_boxes().size(), before) << shown_boxes().back();
    pointer_aside();
    ASSERT_TRUE(pump_until([&] { return visible(launcher(), "launcher-start"); })) << "no start button";
    EXPECT_FALSE(visible(launcher(), "launcher-rom-missing"));
    EXPECT_TRUE(fs::exists(vantor::stored_rom_path(game_id)));
    // Drawn: the button's own green fills its box but for its label.
    pump(1);
    uiengine::LayoutBox box;
    {
        std::lock_guard lock(vantorui::ui_mutex());
        box = by_id(launcher(), "launcher-start")->box();
    }
    int green = 0, total = 0;
    for (int y = int(box.top) + 2; y < int(box.top + box.height) - 2; ++y) {
        for (int x = int(box.left) + 6; x < int(box.left + box.width) - 6; ++x) {
            const uint8_t* p = &pixels[(std::size_t(y) * targetWidth + std::size_t(x)) * 4];
            ++total;
            green += (p[0] == 0x2f && p[1] == 0x8f && p[2] == 0x4e) ? 1 : 0;
        }
    }
    EXPECT_GT(total, 0);
    EXPECT_GT(green, total * 3 / 4) << green << " of " << total;
}

// The launcher's buttons: three open the settings menu on their tab, and
// closing it brings the launcher back while no game runs; start begins the
// game and hides every menu.
TEST_F(MenusWindow, TheLaunchersButtonsOpenTheSettingsOnTheirTabsAndStartTheGame) {
    AESK_ON_PRIVATE_DESKTOP();
    const struct {
        const char* button;
        int tab;
    } cases[] = {{"launcher-controls", 1}, {"launcher-settings", 0}, {"launcher-mods", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(launcher(), c.button);
        EXPECT_TRUE(pump_until([&] { return shown(settings()); }));
        EXPECT_FALSE(shown(launcher()));
        EXPECT_EQ(active_tab(), c.tab);
        click(settings(), "config__close-menu-button");
        EXPECT_TRUE(pump_until([&] { return shown(launcher()); })) << "no game started: the launcher comes back";
        EXPECT_FALSE(shown(settings()));
    }
    vantor::GameRegistration game;
    game.game_id = game_id;
    game.internal_name = "aeskyra";
    vantor::add_game_entry(game);
    // As the launcher hears once an image was taken.
    {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Event taken("rom_selected");
        by_id(launcher(), "launcher-selected")->dispatch_event(taken);
    }
    ASSERT_TRUE(pump_until([&] { return visible(launcher(), "launcher-start"); }));
    ASSERT_FALSE(vantor::game_has_started());
    click(launcher(), "launcher-start");
    EXPECT_TRUE(pump_until([] { return vantor::game_has_started(); }));
    EXPECT_EQ(vantor::running_game_id(), game_id);
    EXPECT_FALSE(shown(launcher()));
    EXPECT_FALSE(shown(settings()));
    EXPECT_FALSE(vantor::exit_requested());
}

TEST_F(MenusWindow, TheLaunchersExitButtonAsksTheProgramToQuit) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_FALSE(vantor::exit_requested());
    click(launcher(), "launcher-exit");
    EXPECT_TRUE(pump_until([] { return vantor::exit_requested(); }));
}

// A click on a binding starts the scan for the shown device; the next key
// is the binding, shown at once and written on closing. Escape ends a scan
// with nothing bound.
TEST_F(MenusWindow, ABindingIsSetByAClickThenAKeyAndEscapeCancels) {
    AESK_ON_PRIVATE_DESKTOP();
    click(launcher(), "launcher-controls");
    ASSERT_TRUE(pump_until([&] { return shown(settings()) && active_tab() == 1; }));
    click(settings(), "config__toggle-input-device");
    uiengine::Element* panel = by_id(settings(), "panel_controls");
    ASSERT_TRUE(pump_until([&] { return text_of(by_id(settings(), "config__toggle-input-device")).find("Keyboard") != std::string::npos; }));
    const tollan64::InputField before_controller = tollan64::get_input_binding(3, 1, InputDevice::Controller);

    uiengine::Element* row = nth(panel, "input-row", 3);
    ASSERT_NE(row, nullptr);
    click(nth(row, "binding", 1));
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == 3; })) << "no scan";
    EXPECT_TRUE(tollan64::get_input_scan_state());
    EXPECT_NE(text_of(panel).find("Press a key or button for START"), std::string::npos) << text_of(panel);
    key("k");
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == -1; })) << "the scan never ended";
    const tollan64::InputField bound = tollan64::get_input_binding(3, 1, InputDevice::Keyboard);
    EXPECT_EQ(bound.input_type, std::uint32_t(InputType::KeyboardKey));
    EXPECT_EQ(bound.input_id, SDL_SCANCODE_K);
    EXPECT_EQ(tollan64::get_input_binding(3, 1, InputDevice::Controller), before_controller) << "the keyboard's only";
    pump(1);
    EXPECT_EQ(text_of(nth(row, "binding", 1)), tollan64::get_binding_display_name(bound)) << "shown at once";
    EXPECT_EQ(text_of(panel).find("Press a key or button"), std::string::npos);

    // Escape: the scan ends, slot 0 keeps its binding, the menu stays.
    const tollan64::InputField slot0 = tollan64::get_input_binding(3, 0, InputDevice::Keyboard);
    click(nth(row, "binding", 0));
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == 3; }));
    key("Escape");
    ASSERT_TRUE(pump_until([] { return vantorui::get_scanned_input_index() == -1; }));
    EXPECT_FALSE(tollan64::get_input_scan_state());
    EXPECT_EQ(tollan64::get_input_binding(3, 0, InputDevice::Keyboard), slot0);
    EXPECT_TRUE(shown(settings()));

    click(settings(), "config__close-menu-button");
    ASSERT_TRUE(pump_until([&] { return !shown(settings()); }));
    const std::string start = tollan64::get_input_enum_name(3);
    EXPECT_EQ(json_value(config_file("controls.json"), "keyboard/" + start + "/1/input_id"),
              std::to_string(SDL_SCANCODE_K));
    EXPECT_EQ(json_value(config_file("controls.json"), "keyboard/" + start + "/1/input_type"),
              std::to_string(int(InputType::KeyboardKey)));
    EXPECT_EQ(json_value(config_file("controls.json"), "controller/" + start + "/1/input_id"),
              std::to_string(before_controller.input_id));
}

// Opening the targeting list and clicking "Hold" chooses it; closing the
// menu writes it to "general.json".
TEST_F(MenusWindow, HoldChosenByClicksIsInTheGeneralFileAfterClosing) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_EQ(json_value(config_file("general.json"), "targeting_mode"), "\"Switch\"");
    click(launcher(), "launcher-settings");
    ASSERT_TRUE(pump_until([&] { return shown(settings()) && active_tab() == 0; }));
    auto* select = dynamic_cast<uiengine::SelectControl*>(nth(by_id(settings(), "panel_general"), "select", 0));
    ASSERT_NE(select, nullptr);
    click(select);
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard lock(vantorui::ui_mutex());
        return select->is_open() && select->option(1)->box().present;
    })) << "the list never opened";
    uiengine::Element* hold = nullptr;
    {
        std::lock_guard lock(vantorui::ui_mutex());
        hold = select->option(1);
    }
    EXPECT_EQ(text_of(hold), "Hold");
    click(hold);
    ASSERT_TRUE(pump_until([] { return tollan64::get_targeting_mode() == tollan64::TargetingMode::Hold; }));
    click(settings(), "config__close-menu-button");
    ASSERT_TRUE(pump_until([&] { return !shown(settings()); }));
    EXPECT_EQ(json_value(config_file("general.json"), "targeting_mode"), "\"Hold\"");
}

// The navigation help follows the device in use: a key shows the
// keyboard's glyphs, a controller's button its own bindings' names.
TEST_F(MenusWindow, AControllerPressAndAKeySwitchTheHelpTexts) {
    AESK_ON_PRIVATE_DESKTOP();
    click(launcher(), "launcher-settings");
    ASSERT_TRUE(pump_until([&] { return shown(settings()); }));
    uiengine::Element* footer = nth(by_id(settings(), "window"), "config-footer", 0);
    ASSERT_NE(footer, nullptr);
    key("Down");
    ASSERT_TRUE(pump_until([&] { return text_of(footer).find("\u242E") != std::string::npos; })) << text_of(footer);
    EXPECT_NE(text_of(footer).find("\u2424\u242B"), std::string::npos);
    EXPECT_NE(text_of(footer).find("\u242F"), std::string::npos);

    input_testing::VirtualController& pad = connect();
    // SDL reads a virtual controller's state when it pumps: the press and
    // the release each get their own turn.
    through_the_pump(queued_pad_buttons, [&] { pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); });
    through_the_pump(queued_pad_buttons, [&] { pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); });
    std::string accept;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        accept += tollan64::get_binding_display_name(tollan64::get_input_binding(vantorui::accept_menu_input, slot,
                                                                                  InputDevice::Controller));
    }
    ASSERT_FALSE(accept.empty());
    ASSERT_TRUE(pump_until([&] { return text_of(footer).find("\u21CE") != std::string::npos; })) << text_of(footer);
    EXPECT_NE(text_of(footer).find(accept), std::string::npos);
    EXPECT_EQ(text_of(footer).find("\u242E"), std::string::npos);
}

// The same, with mods in the mods folder of the game the launcher starts:
// two plain ones and one with a choice, a percentage and a text to set.
class ModsByPlayer : public MenusByPlayer {
protected:
    void before_menus() override {
        vantor::GameRegistration game;
        game.game_id = game_id;
        game.internal_name = "aeskyra";
        game.mod_game_id = "aesk";
        vantor::add_game_entry(game);
        vantor::prepare_mod_folders();
        std::vector<mod_menu_test::FixtureMod> mods(3);
        const char* const ids[] = {"alpha", "beta", "conf"};
        for (std::size_t i = 0; i < mods.size(); ++i) {
            mods[i].id = ids[i];
            mods[i].name = std::string("Mod ") + ids[i];
            mods[i].short_description = std::string("short ") + ids[i];
        }
        mods[2].config_options = R"([
  {"id": "e", "name": "Enum", "description": "pick one", "type": "Enum", "options": ["x", "y", "z"], "default": "y"},
  {"id": "p", "name": "Percent", "description": "how much", "type": "Number", "min": 0, "max": 100, "step": 1, "percent": true, "default": 40},
  {"id": "s", "name": "String", "description": "a text", "type": "String", "default": "hi"}
])";
        ASSERT_TRUE(mod_menu_test::write_mods(data / "scratch", vantor::mods_folder_path(), mods));
        testing::internal::CaptureStdout();
        vantor::rescan_mod_folder();
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override {
        MenusByPlayer::TearDown();
        vantor::reset_game_state_to_idle();
        vantor::forget_scanned_mods();
    }

    vantorui::ModMenu& mod_menu() { return *vantorui::get_mod_menu(); }
    vantorui::ContextId sub_menu() { return vantorui::get_config_sub_menu_context_id(); }

    // What Python's json reads under `keys` of the mod's stored options,
    // once the save thread has written `expected` there.
    bool stored_option_becomes(const char* mod, const char* keys, const std::string& expected) {
        const fs::path file = data / "user" / "mod_config" / (std::string(mod) + ".json");
        return aesk_testing::wait_until([&] { return json_value(file, keys) == expected; });
    }
};

// The mods page control by control: down its rows (each shows its mod),
// to the footer's buttons and along them, up into the details; a mod
// enabled there, and the configuration of another opened: its choice, a
// radio, and a slider changed by the player and stored in the mod's file,
// its text reached, and back.
TEST_P(ModsByPlayer, TheModsPageAndAConfigurationWithoutThePointer) {
    AESK_ON_PRIVATE_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(open_settings_by_player());
    ASSERT_NO_FATAL_FAILURE(choose_tab(4));
    vantorui::ModMenu& mods = mod_menu();
    ASSERT_EQ(mods.mod_entry_buttons.size(), 3u);
    std::vector<std::string> order;
    for (const auto& d : vantor::all_mod_details("aesk")) order.push_back(d.mod_id);
    ASSERT_EQ(order, (std::vector<std::string>{"alpha", "beta", "conf"}));

    for (std::size_t i = 0; i < mods.mod_entry_buttons.size(); ++i) {
        press(Nav::Down);
        EXPECT_EQ(focused(), mods.mod_entry_buttons[i]->base) << name_of(focused()) << " instead of row " << i;
        EXPECT_EQ(mods.active_mod_index, std::int32_t(i)) << "the focused row is not the one shown";
    }
    press(Nav::Down);
    EXPECT_EQ(focused(), mods.install_button->base) << name_of(focused());
    press(Nav::Right);
    EXPECT_EQ(focused(), mods.refresh_button->base) << name_of(focused());
    press(Nav::Right);
    EXPECT_EQ(focused(), mods.open_folder_button->base) << name_of(focused());
    // Up into the details of the mod shown, the last: its Configure, then
    // left along them to its switch and its row.
    vantorui::ModDetailsPanel& details = *mods.details_panel;
    press(Nav::Up);
    EXPECT_EQ(focused(), details.configure_button->base) << name_of(focused());
    press(Nav::Left);
    EXPECT_EQ(focused(), details.enable_toggle->base) << name_of(focused());
    press(Nav::Left);
    EXPECT_EQ(focused(), mods.mod_entry_buttons[2]->base) << name_of(focused());

    // The switch of the first mod turns it on.
    press_until(Nav::Up, mods.mod_entry_buttons[0]->base, 4);
    EXPECT_EQ(mods.active_mod_index, 0);
    EXPECT_FALSE(vantor::mod_enabled("alpha"));
    press(Nav::Right);
    EXPECT_EQ(focused(), details.enable_toggle->base) << name_of(focused());
    press(Nav::Accept);
    EXPECT_TRUE(pump_until([] { return vantor::mod_enabled("alpha"); })) << "the switch did not enable the mod";

    // The configurable mod's Configure shows its options, Back focused.
    press(Nav::Left);
    EXPECT_EQ(focused(), mods.mod_entry_buttons[0]->base) << name_of(focused());
    press(Nav::Down);
    press(Nav::Down);
    ASSERT_EQ(focused(), mods.mod_entry_buttons[2]->base) << name_of(focused());
    press(Nav::Right);
    EXPECT_EQ(focused(), details.enable_toggle->base) << name_of(focused());
    press(Nav::Right);
    ASSERT_EQ(focused(), details.configure_button->base) << name_of(focused());
    press(Nav::Accept);
    ASSERT_TRUE(pump_until([&] { return shown(sub_menu()); })) << "Configure did not open the options";
    EXPECT_FALSE(shown(settings()));
    vantorui::ConfigSubMenu& config = *mods.config_sub_menu;
    ASSERT_EQ(config.config_option_elements.size(), 3u);
    ASSERT_TRUE(pump_until([&] { return focused() == config.back_button->base; })) << name_of(focused());
    auto* choice = static_cast<vantorui::ConfigOptionRadio*>(config.config_option_elements[0]);
    auto* percent = static_cast<vantorui::ConfigOptionSlider*>(config.config_option_elements[1]);
    auto* text = static_cast<vantorui::ConfigOptionTextInput*>(config.config_option_elements[2]);
    ASSERT_EQ(choice->radio->options.size(), 3u);
    EXPECT_EQ(choice->radio->get_index(), 1u);

    // Down from Back to the chosen answer, along the answers and one taken.
    press(Nav::Down);
    EXPECT_EQ(focused(), choice->radio->options[1]->base) << name_of(focused());
    press(Nav::Right);
    EXPECT_EQ(focused(), choice->radio->options[2]->base) << name_of(focused());
    press(Nav::Accept);
    EXPECT_EQ(choice->radio->get_index(), 2u);
    EXPECT_EQ(std::get<std::uint32_t>(vantor::mod_option_value_by_id("conf", "e")), 2u);
    press(Nav::Left);
    press(Nav::Left);
    EXPECT_EQ(focused(), choice->radio->options[0]->base) << name_of(focused());
    EXPECT_EQ(choice->radio->get_index(), 2u) << "moving along the answers chose one";
    // The other options downwards in order, and back up to Back.
    press(Nav::Down);
    EXPECT_EQ(focused(), percent->slider->base) << name_of(focused());
    // A step along the slider is a step of its value.
    press(Nav::Right);
    EXPECT_EQ(std::get<double>(vantor::mod_option_value_by_id("conf", "p")), 41.0);
    press(Nav::Down);
    EXPECT_EQ(focused(), text->text_input->base) << name_of(focused());
    press_until(Nav::Up, config.back_button->base, 4);
    EXPECT_TRUE(stored_option_becomes("conf", "storage/e", "\"z\"")) << "the choice is not in the mod's file";
    EXPECT_TRUE(stored_option_becomes("conf", "storage/p", "41.0")) << "the slider's value is not in the mod's file";

    press(Nav::Accept);
    ASSERT_TRUE(pump_until([&] { return shown(settings()) && !shown(sub_menu()); })) << "Back did not return";
    EXPECT_TRUE(pump_until([&] { return focused() == details.configure_button->base; })) << name_of(focused());
    press(Nav::Back);
    ASSERT_TRUE(pump_until([&] { return !shown(settings()) && shown(launcher()); })) << "Back did not close the menu";
    EXPECT_TRUE(aesk_testing::wait_until(
        [&] { return json_value(data / "user" / "mods.json", "enabled_mods") == "[\"alpha\"]"; }))
        << "the mod switched on is not in \"mods.json\"";
}

INSTANTIATE_TEST_SUITE_P(Devices, ModsByPlayer, ::testing::Bool(), device_name);

// What an X tool prints, "" when it fails.
std::string x_tool(const std::vector<std::string>& argv) {
    return aesk_testing::program_output(argv).value_or("");
}

// The program started with its user folder in `data`, and its window's id
// once it shows one ("" when it shows none in time).
pid_t start_program(const aesk_testing::TempFolder& data, std::string& window) {
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {}, data / "stdout.txt", data / "stderr.txt");
    if (pid <= 0) return pid;
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        const std::string found = x_tool({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)});
        window = found.substr(0, found.find('\n'));
        return !window.empty();
    }, std::chrono::seconds(10))) << "the program showed no window";
    return pid;
}

// F11 in the program's own window: the menu flips its copy of the window
// mode and applies it, the render context follows the configuration and
// asks the window to cover the screen, and the mode is what the program
// writes when it ends.
TEST(ProgramWindow, F11MakesTheWindowFullScreenThroughTheRenderContextAndTheModeIsKept) {
    AESK_NEEDS_DISPLAY();
    AESK_NEEDS_PROGRAM("xprop", "x11-utils");
    AESK_NEEDS_PROGRAM("python3", "python3");
    AESK_ON_PRIVATE_DESKTOP();
    aesk_testing::TempFolder data("menus-program");
    std::string window;
    const pid_t pid = start_program(data, window);
    ASSERT_GT(pid, 0);
    const auto full_screen = [&] {
        return x_tool({"xprop", "-id", window, "_NET_WM_STATE"}).find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    };
    bool went_full = false;
    if (!window.empty()) {
        EXPECT_FALSE(full_screen());
        // The key goes to the focused window; the manager may still be
        // taking the new window on, so it is given again until it acts.
        went_full = aesk_testing::wait_until([&] {
            x_tool({"xdotool", "windowactivate", "--sync", window});
            x_tool({"xdotool", "key", "--window", window, "F11"});
            return aesk_testing::wait_until(full_screen, std::chrono::seconds(2));
        }, std::chrono::seconds(12));
        EXPECT_TRUE(went_full) << "the window never went full screen: " << x_tool({"xprop", "-id", window});
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (went_full) {
        EXPECT_EQ(json_value(data / "AeskyraVantored" / "graphics.json", "wm_option"), "\"Fullscreen\"");
    }
}

// F11 on a display with no window manager: SDL believes the window went
// full screen, but nobody acted on the request. The program sees that the
// window still has its size, says so once, and writes the window mode it
// really has.
TEST(ProgramWindow, F11WithoutAWindowManagerLeavesTheWindowWindowedAndTheModeSavedSo) {
    AESK_NEEDS_DISPLAY();
    AESK_NEEDS_PROGRAM("xprop", "x11-utils");
    AESK_NEEDS_PROGRAM("xwininfo", "x11-utils");
    AESK_NEEDS_PROGRAM("xdotool", "xdotool");
    AESK_NEEDS_PROGRAM("python3", "python3");
    if (x_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) {
        GTEST_SKIP() << "a window manager runs on this display";
    }
    aesk_testing::TempFolder data("menus-program");
    std::string window;
    const pid_t pid = start_program(data, window);
    ASSERT_GT(pid, 0);
    const std::string said = "[aesk] The window did not become full screen";
    const auto saying = [&] {
        const std::string text = shell_testing::read_file(data / "stderr.txt");
        std::size_t count = 0;
        for (std::size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) ++count;
        return count;
    };
    std::string before;
    if (!window.empty()) {
        before = x_tool({"xwininfo", "-id", window});
        // The program reads keys once its renderer is up; the key is given
        // again until the program has answered it.
        EXPECT_TRUE(aesk_testing::wait_until([&] {
            x_tool({"xdotool", "windowfocus", "--sync", window});
            x_tool({"xdotool", "key", "F11"});
            return aesk_testing::wait_until([&] { return saying() > 0; }, std::chrono::seconds(5));
        }, std::chrono::seconds(25))) << shell_testing::read_file(data / "stderr.txt");
    }
    const auto size_of = [](const std::string& info) {
        const auto line = [&](const std::string& name) {
            const std::size_t at = info.find(name);
            return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
        };
        return line("  Width: ") + line("  Height: ");
    };
    if (!window.empty()) {
        EXPECT_EQ(size_of(x_tool({"xwininfo", "-id", window})), size_of(before));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(saying(), 1u) << shell_testing::read_file(data / "stderr.txt");
    EXPECT_EQ(json_value(data / "AeskyraVantored" / "graphics.json", "wm_option"), "\"Windowed\"");
}

}  // namespace
