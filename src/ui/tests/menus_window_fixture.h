#pragma once
// The program's launcher and settings menu in a real SDL window on a desktop
// of the test's own (a window manager hands it the focus, as on a player's
// desktop): xdotool's pointer, clicks and keys and SDL's virtual game
// controllers go through the shell's event pump, with the shell's bindings,
// binding scan, file dialog and configuration writers; the frames are drawn
// on lavapipe and read back, and the configuration files the menu writes
// are read with Python's json. MenusWindow drives the menus with the
// pointer, MenusByPlayer as a player does, with keys alone or a controller
// alone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "config_menu.h"
#include "host_fixture.h"
#include "launcher_menu.h"
#include "shell/config_files.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/services.h"
#include "ui/input_routing.h"
#include "ui/program_menus.h"
#include "uiengine/document.h"
#include "uiengine/tabset.h"
#include "vantor/game_registry.h"
#include "virtual_controller.h"

namespace menus_window_test {

namespace fs = std::filesystem;
using namespace ui_host_test;
using tollan64::InputDevice;
using tollan64::InputType;

// Smaller than the desktop, so that the window manager's frame leaves all
// of it on the screen.
inline constexpr int window_width = 960, window_height = 540;
inline constexpr const char* game_id = "menus.window.us.1.0";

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
inline int queued_buttons_up = 0;
inline int queued_keys_up = 0;
inline int queued_pad_buttons = 0;

inline int SDLCALL count_event(void*, SDL_Event* event) {
    if (event->type == SDL_MOUSEBUTTONUP) ++queued_buttons_up;
    if (event->type == SDL_KEYUP) ++queued_keys_up;
    if (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP) ++queued_pad_buttons;
    return 0;
}

// What Python's json reads at `path` under the keys of `keys` (each a
// member name or an index), printed by json.dumps; "" when it fails.
inline std::string json_value(const fs::path& path, const std::string& keys) {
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

// The names of the two runs of each MenusByPlayer test.
inline std::string device_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Controller" : "Keyboard";
}

}  // namespace menus_window_test
