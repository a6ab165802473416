// The program's launcher and settings menu in a real SDL window on a desktop
// of the test's own (a window manager hands it the focus, as on a player's
// desktop): xdotool's pointer, clicks and keys and SDL's virtual game
// controllers go through the shell's event pump, with the shell's bindings,
// binding scan, file dialog (a stand-in zenity) and configuration writers;
// the frames are drawn on lavapipe and read back, and the configuration
// files the menu writes are read with Python's json.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/fake_zenity.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "config_menu.h"
#include "halden/games.h"
#include "host_fixture.h"
#include "launcher_menu.h"
#include "mod_archives.h"
#include "mod_menu.h"
#include "port/game_hooks.h"
#include "rom_images.h"
#include "shell/config_files.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/services.h"
#include "test_files.h"
#include "ui/input_routing.h"
#include "ui/program_menus.h"
#include "ui/prompt.h"
#include "ui/settings.h"
#include "uiengine/controls.h"
#include "uiengine/document.h"
#include "uiengine/tabset.h"
#include "vantor/game_registry.h"
#include "vantor/rom.h"
#include "veskor/graphics_config.h"
#include "virtual_controller.h"

namespace {

namespace fs = std::filesystem;
using namespace ui_host_test;
using tollan64::InputDevice;
using tollan64::InputType;

// Smaller than the desktop, so that the window manager's frame leaves all
// of it on the screen.
constexpr int window_width = 960, window_height = 540;
const char* const game_id = "menus.window.us.1.0";

// The shell's own services for the UI, with the build's assets in place of
// the installed ones beside the program.
class BuildAssetsShell final : public vantorui::UiShellServices {
public:
    explicit BuildAssetsShell(vantorui::UiShellServices& shell) : shell_(shell) {}
    fs::path asset_path(const std::string& name) override { return fs::path(UI_TEST_ASSETS) / name; }
    SDL_Window* window() override { return shell_.window(); }
    void set_cursor_visible(bool visible) override { shell_.set_cursor_visible(visible); }
    vantorui::UiInputBinding controller_binding(unsigned input, unsigned slot) override {
        return shell_.controller_binding(input, slot);
    }
    std::uint32_t controller_button_type() override { return shell_.controller_button_type(); }
    bool input_scan_running() override { return shell_.input_scan_running(); }
    std::uint64_t take_scanned_input() override { return shell_.take_scanned_input(); }
    void open_file_dialog(const FileDialogCallback& callback) override { shell_.open_file_dialog(callback); }
    void save_config() override { shell_.save_config(); }
    std::string binding_display_name(vantorui::UiInputBinding binding) override {
        return shell_.binding_display_name(binding);
    }
    void start_input_scan(bool keyboard) override { shell_.start_input_scan(keyboard); }
    void stop_input_scan() override { shell_.stop_input_scan(); }
    int input_count() override { return shell_.input_count(); }
    std::string input_name(int input) override { return shell_.input_name(input); }
    std::string input_enum_name(int input) override { return shell_.input_enum_name(input); }
    int input_from_enum_name(const std::string& name) override { return shell_.input_from_enum_name(name); }
    vantorui::UiInputBinding input_binding(unsigned input, unsigned slot, bool keyboard) override {
        return shell_.input_binding(input, slot, keyboard);
    }
    void set_input_binding(unsigned input, unsigned slot, bool keyboard, vantorui::UiInputBinding binding) override {
        shell_.set_input_binding(input, slot, keyboard, binding);
    }
    void reset_bindings_to_defaults(bool keyboard) override { shell_.reset_bindings_to_defaults(keyboard); }
    void reset_input_binding_to_default(unsigned input, bool keyboard) override {
        shell_.reset_input_binding_to_default(input, keyboard);
    }
    void post_debug_time_request(std::uint8_t day, std::uint8_t hour, std::uint8_t minute) override {
        shell_.post_debug_time_request(day, hour, minute);
    }

private:
    vantorui::UiShellServices& shell_;
};

// Events of each type SDL has queued, from any source.
int queued_buttons_up = 0;
int queued_keys_up = 0;
int queued_pad_buttons = 0;

int SDLCALL count_event(void*, SDL_Event* event) {
    if (event->type == SDL_MOUSEBUTTONUP) ++queued_buttons_up;
    if (event->type == SDL_KEYUP) ++queued_keys_up;
    if (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP) ++queued_pad_buttons;
    return 0;
}

// What Python's json reads at `path` under the keys of `keys` (each a
// member name or an index), printed by json.dumps; "" when it fails.
std::string json_value(const fs::path& path, const std::string& keys) {
    const std::optional<std::string> out = aesk_testing::program_output(
        {"python3", "-c",
         "import json, sys\nvalue = json.load(open(sys.argv[1]))\n"
         "for key in sys.argv[2].split('/'):\n    value = value[int(key)] if key.isdigit() else value[key]\n"
         "print(json.dumps(value))",
         path.string(), keys});
    if (!out) return {};
    return out->substr(0, out->find_last_not_of('\n') + 1);
}

class MenusWindow : public UiHost {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_PROGRAM("xdotool", "xdotool");
        AESK_NEEDS_PROGRAM("python3", "python3");
        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The window and its input belong to the run on the test's own
        // desktop: on the suite's shared server other tests' windows may
        // lie over this one and take its clicks.
        if (!aesk_testing::on_private_desktop()) return;
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        fs::create_directories(data / "user");
        vantor::set_user_config_folder(data / "user");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        sdl_ = true;
        SDL_AddEventWatch(count_event, nullptr);
        window_ = SDL_CreateWindow("menus window test", 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        const auto found = aesk_testing::program_output({"xdotool", "search", "--sync", "--name", "^menus window test$"});
        ASSERT_TRUE(found.has_value() && !found->empty()) << "xdotool finds no window";
        window_id_ = found->substr(0, found->find('\n'));
        makeTarget(window_width, window_height);
        // The program's own wiring: the shell's dialog, bindings, scan and
        // writers behind the UI, and its menus; the four files with their
        // defaults, as a first start writes them.
        tollan64::default_shell_services();
        assets_shell_ = std::make_unique<BuildAssetsShell>(vantorui::ui_shell());
        vantorui::set_ui_shell_services(assets_shell_.get());
        tollan64::load_config();
        before_menus();
        if (HasFatalFailure()) return;
        vantorui::set_ui_menus(&vantorui::program_menus());
        init();
        pump(3);
        ASSERT_TRUE(aesk_testing::wait_until([&] {
            xdotool({"windowfocus", "--sync", window_id_});
            pump(1);
            return SDL_GetKeyboardFocus() == window_;
        })) << "the window never had the keyboard";
    }

    // Runs before the menus are made, for what they are to find (a game,
    // mods); nothing by default.
    virtual void before_menus() {}

    void TearDown() override {
        pads_.clear();
        if (sdl_) SDL_DelEventWatch(count_event, nullptr);
        tollan64::stop_input_scan();
        UiHost::TearDown();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (sdl_) SDL_Quit();
    }

    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        EXPECT_TRUE(aesk_testing::program_output(arguments).has_value()) << "xdotool " << arguments[1] << " failed";
    }

    // Frames, each after a turn of the shell's event pump, as the program
    // runs them while a menu is shown.
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            tollan64::pump_sdl_events_impl();
            frame();
        }
    }

    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(6)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pump(1);
            if (done()) return true;
        }
        return false;
    }

    // Pumps until SDL has queued `count` more of the events `counter`
    // counts than before `cause`, then draws a frame more.
    void through_the_pump(int& counter, const std::function<void()>& cause) {
        const int before = counter;
        cause();
        EXPECT_TRUE(pump_until([&] { return counter > before; })) << "SDL saw nothing of it";
        pump(1);
    }

    // The window position of an element's centre, as last laid out.
    std::pair<int, int> centre(uiengine::Element* element) {
        std::lock_guard lock(vantorui::ui_mutex());
        const uiengine::LayoutBox& box = element->box();
        return {int(box.left + box.width / 2), int(box.top + box.height / 2)};
    }

    // The pointer moves onto the element (the mouse becomes the input mode)
    // and clicks it. Without xdotool's wait for the move: a pointer already
    // there never moves, and the wait would last to its limit.
    void click(uiengine::Element* element) {
        ASSERT_NE(element, nullptr);
        const auto [x, y] = centre(element);
        xdotool({"mousemove", "--window", window_id_, std::to_string(x), std::to_string(y)});
        pump(1);
        through_the_pump(queued_buttons_up, [&] { xdotool({"click", "1"}); });
    }
    void click(vantorui::ContextId context, const char* id) { click(by_id(context, id)); }

    void key(const char* name) {
        through_the_pump(queued_keys_up, [&] { xdotool({"key", "--window", window_id_, name}); });
    }

    // The pointer away from every control.
    void pointer_aside() {
        xdotool({"mousemove", "--window", window_id_, "2", "2"});
        pump(2);
    }

    uiengine::Element* by_id(vantorui::ContextId context, const char* id) {
        std::lock_guard lock(vantorui::ui_mutex());
        return context.get_document()->get_element_by_id(id);
    }

    // The `index`th shown element (document order) under `root` whose tag is
    // `tag` or that has the class `tag`.
    uiengine::Element* nth(uiengine::Element* root, std::string_view tag, int index) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::vector<uiengine::Element*> pending{root};
        while (!pending.empty()) {
            uiengine::Element* element = pending.back();
            pending.pop_back();
            if ((element->tag() == tag || element->has_class(tag)) && element->box().present && index-- == 0) {
                return element;
            }
            const auto& children = element->children();
            for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->get());
        }
        return nullptr;
    }

    bool shown(vantorui::ContextId context) { return vantorui::is_context_shown(context); }
    bool visible(vantorui::ContextId context, const char* id) {
        std::lock_guard lock(vantorui::ui_mutex());
        uiengine::Element* element = context.get_document()->get_element_by_id(id);
        return element != nullptr && element->is_visible() && element->box().present;
    }
    int active_tab() {
        uiengine::TabSet* tabs = vantorui::get_config_tabset();
        return tabs != nullptr ? tabs->active_tab() : -100;
    }
    // The text shown in the element: what it and its displayed descendants
    // draw.
    std::string text_of(uiengine::Element* element) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::string text;
        std::vector<uiengine::Element*> pending{element};
        while (!pending.empty()) {
            uiengine::Element* at = pending.back();
            pending.pop_back();
            if (!at->box().present) continue;
            text += at->display_text();
            const auto& children = at->children();
            for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->get());
        }
        return text;
    }

    input_testing::VirtualController& connect() {
        pads_.push_back(std::make_unique<input_testing::VirtualController>());
        EXPECT_TRUE(pads_.back()->attached()) << SDL_GetError();
        EXPECT_TRUE(pump_until([&] { return SDL_GameControllerFromInstanceID(pads_.back()->instance_id()) != nullptr; }));
        return *pads_.back();
    }

    fs::path config_file(const char* name) const { return data / "AeskyraVantored" / name; }

    vantorui::ContextId launcher() { return vantorui::get_launcher_context_id(); }
    vantorui::ContextId settings() { return vantorui::get_config_menu_context_id(); }

    aesk_testing::TempFolder data{"menus-window"};
    std::unique_ptr<BuildAssetsShell> assets_shell_;
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    std::string window_id_;
    std::vector<std::unique_ptr<input_testing::VirtualController>> pads_;
};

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

// --- The menus as a player drives them: keys alone, or a controller alone ---

enum class Nav { Up, Down, Left, Right, Accept, Back };

// The same walks, once with the keyboard (arrows, Enter, Escape) and once
// with a game controller (the D-pad, and the buttons bound to the menu's
// accept and toggle inputs); no step uses the pointer, which rests aside.
class MenusByPlayer : public MenusWindow, public ::testing::WithParamInterface<bool> {
protected:
    bool controller() const { return GetParam(); }

    void SetUp() override {
        MenusWindow::SetUp();
        if (IsSkipped() || HasFatalFailure() || !aesk_testing::on_private_desktop()) return;
        pointer_aside();
        if (controller()) pad_ = &connect();
    }

    void press(Nav nav) {
        if (pad_ == nullptr) {
            static const char* const keys[] = {"Up", "Down", "Left", "Right", "Return", "Escape"};
            key(keys[int(nav)]);
            return;
        }
        int button = 0;
        switch (nav) {
            case Nav::Up: button = SDL_CONTROLLER_BUTTON_DPAD_UP; break;
            case Nav::Down: button = SDL_CONTROLLER_BUTTON_DPAD_DOWN; break;
            case Nav::Left: button = SDL_CONTROLLER_BUTTON_DPAD_LEFT; break;
            case Nav::Right: button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT; break;
            case Nav::Accept:
                button = tollan64::get_input_binding(vantorui::accept_menu_input, 0, InputDevice::Controller).input_id;
                break;
            case Nav::Back:
                button = tollan64::get_input_binding(vantorui::toggle_menu_input, 0, InputDevice::Controller).input_id;
                break;
        }
        through_the_pump(queued_pad_buttons, [&] { pad_->set_button(button, true); });
        through_the_pump(queued_pad_buttons, [&] { pad_->set_button(button, false); });
    }

    // `count` presses at once: the keys in one xdotool run, seen through
    // the pump together (a long list walks faster so).
    void press_many(Nav nav, int count) {
        if (pad_ != nullptr) {
            for (int i = 0; i < count; ++i) press(nav);
            return;
        }
        static const char* const keys[] = {"Up", "Down", "Left", "Right", "Return", "Escape"};
        std::vector<std::string> arguments = {"key", "--window", window_id_, "--delay", "30"};
        for (int i = 0; i < count; ++i) arguments.push_back(keys[int(nav)]);
        const int before = queued_keys_up;
        xdotool(arguments);
        EXPECT_TRUE(pump_until([&] { return queued_keys_up >= before + count; })) << "SDL saw fewer keys";
        pump(1);
    }

    uiengine::Element* focused() {
        std::lock_guard lock(vantorui::ui_mutex());
        return vantorui::main_context()->input().focus();
    }
    std::string name_of(uiengine::Element* element) {
        if (element == nullptr) return "(nothing)";
        std::lock_guard lock(vantorui::ui_mutex());
        return element->id().empty() ? "<" + element->tag() + "> " + element->display_text() : "#" + element->id();
    }

    // Presses `nav` until `target` has the focus, at most `limit` times.
    void press_until(Nav nav, uiengine::Element* target, int limit = 30) {
        ASSERT_NE(target, nullptr);
        for (int i = 0; i < limit && focused() != target; ++i) press(nav);
        ASSERT_EQ(focused(), target) << name_of(focused()) << " instead of " << name_of(target);
    }

    // The controls a player can reach in `root`: shown, focusable, in
    // document order.
    std::vector<uiengine::Element*> controls_in(uiengine::Element* root) {
        std::lock_guard lock(vantorui::ui_mutex());
        std::vector<uiengine::Element*> found;
        std::vector<uiengine::Element*> pending{root};
        while (!pending.empty()) {
            uiengine::Element* element = pending.back();
            pending.pop_back();
            if (!element->is_visible() || !element->box().present) continue;
            if (vantorui::is_tabbable(element)) found.push_back(element);
            const auto& children = element->children();
            for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->get());
        }
        return found;
    }

    // Opens the settings from the launcher by its "Settings" button.
    void open_settings_by_player() {
        press(Nav::Down);  // the first press shows where the focus is
        press_until(Nav::Down, by_id(launcher(), "launcher-settings"));
        press(Nav::Accept);
        ASSERT_TRUE(pump_until([&] { return shown(settings()); })) << "Accept did not open the settings";
        EXPECT_FALSE(shown(launcher()));
        EXPECT_EQ(active_tab(), 0);
        ASSERT_TRUE(pump_until([&] { return focused() != nullptr && focused()->owner_document() == settings().get_document(); }))
            << "nothing of the settings has the focus";
    }

    // Selects tab `index`: up to the tabs, along them and accept.
    void choose_tab(int index) {
        const char* const tabs[] = {"tab_general", "tab_controls", "tab_graphics", "tab_sound", "tab_mods", "tab_debug"};
        const auto at = [&] {
            for (int i = 0; i < 6; ++i) {
                if (focused() == by_id(settings(), tabs[i])) return i;
            }
            return -1;
        };
        for (int i = 0; i < 30 && at() < 0; ++i) press(Nav::Up);
        ASSERT_GE(at(), 0) << "Up never reached the tabs: " << name_of(focused());
        press_until(index < at() ? Nav::Left : Nav::Right, by_id(settings(), tabs[index]), 8);
        press(Nav::Accept);
        ASSERT_TRUE(pump_until([&] { return active_tab() == index; })) << tabs[index];
    }

    input_testing::VirtualController* pad_ = nullptr;
};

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

INSTANTIATE_TEST_SUITE_P(Devices, MenusByPlayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Controller" : "Keyboard"; });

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

INSTANTIATE_TEST_SUITE_P(Devices, ModsByPlayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Controller" : "Keyboard"; });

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
    if (!window.empty()) EXPECT_EQ(size_of(x_tool({"xwininfo", "-id", window})), size_of(before));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(saying(), 1u) << shell_testing::read_file(data / "stderr.txt");
    EXPECT_EQ(json_value(data / "AeskyraVantored" / "graphics.json", "wm_option"), "\"Windowed\"");
}

}  // namespace
