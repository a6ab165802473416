// The frame's input phase fed as the program feeds it: real X input made by
// xdotool (keys, the pointer, clicks) in a window on an X server of the
// test's own, SDL virtual game controllers, the shell's event pump with its
// bindings and binding scan, frames drawn on lavapipe, and a clock the test
// moves. What reaches the document is seen by listeners on it; the mode by
// the cursor the pump applies, the "mouse-active" attribute and the focus.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "host_fixture.h"
#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/services.h"
#include "ui/settings.h"
#include "ui_host_state.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "uiengine/input.h"
#include "uiengine/log.h"
#include "vantor/game_registry.h"
#include "virtual_controller.h"

// Last: Xlib's macros would reach the headers above.
#include <SDL_syswm.h>

#include "private_x_server.h"

namespace {

using namespace ui_host_test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using tollan64::InputDevice;
using tollan64::InputType;

constexpr int window_size = 240;

// Events of each type as SDL queues them, from any source.
std::map<Uint32, int> queued;

int SDLCALL count_event(void*, SDL_Event* event) {
    ++queued[event->type];
    return 0;
}

Sint16 stick(float value) {
    return Sint16(std::max(-32768.0f, std::min(32767.0f, value * 32768.0f)));
}

class PumpedInput : public UiHost {
protected:
    void SetUp() override {
        AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
        AESK_NEEDS_PROGRAM("xdotool", "xdotool");
        // One server for the process, ended at its exit: SDL keeps the
        // display it first connected to.
        static shell_testing::PrivateXServer server;
        ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.name().c_str(), 1);
        // The pointer where a new server has it, off the window: one left
        // inside by the test before would enter the new window at once and
        // count as mouse input, and a move with --sync to where the pointer
        // already is never ends.
        tool({"xdotool", "mousemove", "320", "240"});
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        sdl_ = true;
        window_ = SDL_CreateWindow("ui input", 0, 0, window_size, window_size, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window_, &info), SDL_TRUE);
        window_id_ = std::to_string(info.info.x11.window);
        SDL_AddEventWatch(count_event, nullptr);
        queued.clear();

        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The shell's own services for the UI: its bindings, its scan, the
        // cursor its pump applies.
        tollan64::default_shell_services();
        vantorui::set_ui_clock([this] { return clock; });
        tollan64::set_debug_enabled(false);
        menus.with_config_menu = true;
        init();
        ASSERT_TRUE(vantor::begin_game("test"));
        input_menu.show(folder.path());
        // The keys go to the window, and the pointer starts at its corner,
        // where the mode's distance is measured from.
        ASSERT_TRUE(aesk_testing::wait_until([&] {
            tool({"xdotool", "windowfocus", "--sync", window_id_});
            pump();
            return SDL_GetKeyboardFocus() == window_;
        })) << "the window never had the keyboard";
        pointer(0, 0);
        frame();
    }

    void TearDown() override {
        pads_.clear();
        if (sdl_) {
            tollan64::pump_sdl_events_impl();
            SDL_DelEventWatch(count_event, nullptr);
        }
        vantorui::set_ui_clock(nullptr);
        tollan64::stop_input_scan();
        UiHost::TearDown();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (sdl_) SDL_Quit();
    }

    static void tool(const std::vector<std::string>& argv) {
        EXPECT_TRUE(aesk_testing::program_output(argv).has_value()) << argv[0] << " " << argv[1] << " failed";
    }

    void pump() { tollan64::pump_sdl_events_impl(); }

    // Pumps until SDL has queued `count` more events of `type` than before
    // `cause`, then lets the clock go on by `later` and draws the frame.
    void through_the_pump(Uint32 type, int count, const std::function<void()>& cause, milliseconds later = milliseconds(16)) {
        const int before = queued[type];
        cause();
        EXPECT_TRUE(aesk_testing::wait_until([&] {
            pump();
            return queued[type] >= before + count;
        })) << "SDL did not see event " << type;
        clock += later;
        frame();
    }

    // Presses a few milliseconds apart: a release with the next press at
    // the same time is how SDL tells the server's own key repeat.
    void key(const char* name, int presses = 1) {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
        for (int i = 0; i < presses; ++i) argv.emplace_back(name);
        through_the_pump(SDL_KEYUP, presses, [&] { tool(argv); });
    }
    void pointer(int x, int y) {
        through_the_pump(SDL_MOUSEMOTION, 1, [&] {
            tool({"xdotool", "mousemove", "--window", window_id_, "--sync", std::to_string(x), std::to_string(y)});
        });
    }
    void click() {
        through_the_pump(SDL_MOUSEBUTTONUP, 1, [&] { tool({"xdotool", "click", "1"}); });
    }

    input_testing::VirtualController& connect() {
        pads_.push_back(std::make_unique<input_testing::VirtualController>());
        EXPECT_TRUE(pads_.back()->attached()) << SDL_GetError();
        // The pump opens it as the program does.
        EXPECT_TRUE(aesk_testing::wait_until([&] {
            pump();
            return SDL_GameControllerFromInstanceID(pads_.back()->instance_id()) != nullptr;
        }));
        return *pads_.back();
    }
    void press(input_testing::VirtualController& pad, int button, bool held) {
        through_the_pump(held ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP, 1,
                         [&] { pad.set_button(button, held); });
    }
    void tilt(input_testing::VirtualController& pad, float value, milliseconds later = milliseconds(16)) {
        through_the_pump(SDL_CONTROLLERAXISMOTION, 1, [&] { pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, stick(value)); },
                         later);
    }
    // A frame with nothing new, later on the clock.
    void wait(milliseconds later) {
        clock += later;
        frame();
    }

    // Whether the pump shows the cursor: it applies the UI's choice while
    // it takes events.
    bool cursor_shown() {
        SDL_Event nothing{};
        nothing.type = SDL_CLIPBOARDUPDATE;
        SDL_PushEvent(&nothing);
        pump();
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    }

    int count(uiengine::Key key) const { return input_menu.count(key); }
    uiengine::Element* focused() { return input_menu.focused(); }
    bool window_mouse_active() { return input_menu.mouse_active(); }
    void focus(const char* id) { input_menu.focus(id); }

    static void bind(unsigned input, std::size_t slot, int button) {
        tollan64::set_input_binding(input, slot, InputDevice::Controller,
                                    tollan64::make_input_field(InputType::ControllerButton, button));
    }

    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    std::string window_id_;
    std::vector<std::unique_ptr<input_testing::VirtualController>> pads_;
    aesk_testing::TempFolder folder{"ui-pump-input"};
    Clock::time_point clock = Clock::time_point() + std::chrono::hours(1);
    InputMenu input_menu;
    std::vector<uiengine::Key>& keys = input_menu.keys;
};

TEST_F(PumpedInput, The100PixelRuleSwitchesBetweenKeyboardAndMouseMode) {
    key("shift");
    EXPECT_FALSE(cursor_shown());
    EXPECT_NE(focused(), nullptr) << "keyboard mode keeps an element focused";
    pointer(99, 0);
    EXPECT_FALSE(cursor_shown()) << "99 pixels of jitter";
    EXPECT_FALSE(window_mouse_active());
    EXPECT_NE(focused(), nullptr);
    pointer(60, 80);
    EXPECT_TRUE(cursor_shown()) << "100 pixels from where the pointer last counted";
    EXPECT_TRUE(window_mouse_active());
    EXPECT_EQ(focused(), nullptr) << "the focus is dropped";
    key("shift");
    EXPECT_FALSE(cursor_shown());
    EXPECT_FALSE(window_mouse_active());
    EXPECT_NE(focused(), nullptr) << "a key brings the focus back";
}

TEST_F(PumpedInput, AfterAControllerPressTheMouseKeepsControllerModeUntilAClick) {
    input_testing::VirtualController& pad = connect();
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_TRUE(menus.nav_help_controller);
    pointer(200, 200);
    pointer(5, 5);
    EXPECT_FALSE(cursor_shown()) << "moving keeps controller mode";
    EXPECT_TRUE(menus.nav_help_controller);
    click();
    EXPECT_TRUE(cursor_shown()) << "a click switches";
    EXPECT_FALSE(menus.nav_help_controller);
}

TEST_F(PumpedInput, TheStickRepeatsAfterHalfASecondEvery50MsAtMostOncePerFrame) {
    input_testing::VirtualController& pad = connect();
    focus("first");
    struct Step {
        const char* what;
        float axis;  // a new stick position, or 9 for none
        int later_ms;
        int rights;
        int lefts;
    };
    const Step steps[] = {
        {"one RIGHT at the press", 0.6f, 16, 1, 0},
        {"not yet", 9, 480, 1, 0},
        {"0.5 s after the press", 9, 20, 2, 0},
        {"not 30 ms later", 9, 30, 2, 0},
        {"50 ms later", 9, 20, 3, 0},
        {"one a frame when frames are slower", 9, 200, 4, 0},
        {"between the thresholds it goes on", 0.2f, 50, 5, 0},
        {"below 0.15 it stops", 0.1f, 50, 5, 0},
        {"and stays stopped", 9, 500, 5, 0},
        {"pressed again", 0.6f, 16, 6, 0},
        {"straight across: still held", -0.6f, 16, 6, 0},
        {"RIGHT goes on repeating", 9, 500, 7, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.axis != 9) {
            tilt(pad, step.axis, milliseconds(step.later_ms));
        } else {
            wait(milliseconds(step.later_ms));
        }
        EXPECT_EQ(count(uiengine::Key::Right), step.rights);
        EXPECT_EQ(count(uiengine::Key::Left), step.lefts);
    }
}

TEST_F(PumpedInput, AButtonBoundToAcceptAndToggleIsReturnInMenusAndOpensTheMenuInPlay) {
    input_testing::VirtualController& pad = connect();
    bind(vantorui::accept_menu_input, 0, SDL_CONTROLLER_BUTTON_A);
    bind(vantorui::toggle_menu_input, 1, SDL_CONTROLLER_BUTTON_A);
    focus("first");
    press(pad, SDL_CONTROLLER_BUTTON_A, true);
    press(pad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(count(uiengine::Key::Enter), 1);
    EXPECT_EQ(count(uiengine::Key::Escape), 0);
    EXPECT_TRUE(vantorui::is_context_shown(menus.config)) << "the game runs and no settings menu was open";

    vantorui::hide_all_contexts();
    const int before = queued[SDL_CONTROLLERBUTTONDOWN];
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    pad.set_button(SDL_CONTROLLER_BUTTON_A, false);
    pump();
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(aesk_testing::wait_until([&] {
        pump();
        return queued[SDL_CONTROLLERBUTTONDOWN] >= before + 2;
    }));
    frame();
    EXPECT_TRUE(vantorui::is_context_shown(menus.config)) << "two presses in one frame open it";
    EXPECT_TRUE(shown_boxes().empty()) << "once";
}

TEST_F(PumpedInput, TwoEscapesInOneFrameOpenTheMenuOnceAndNoneBeforeAStart) {
    vantorui::hide_all_contexts();
    testing::internal::CaptureStdout();
    key("Escape", 2);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(vantorui::is_context_shown(menus.config));
    EXPECT_EQ(said.find("[ERROR]"), std::string::npos) << said;

    vantorui::hide_all_contexts();
    vantor::reset_game_state_to_idle();
    key("Escape");
    EXPECT_FALSE(vantorui::is_context_shown(menus.config)) << "no game has started";
}

TEST_F(PumpedInput, F8IsAnOrdinaryKeyUnlessDebugIsOn) {
    focus("first");
    std::vector<std::string> lines;
    auto previous = uiengine::set_log_sink([&](uiengine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    key("F8");
    EXPECT_EQ(count(uiengine::Key::F8), 1);
    EXPECT_TRUE(lines.empty()) << "no tree dump";
    tollan64::set_debug_enabled(true);
    key("F8");
    tollan64::set_debug_enabled(false);
    uiengine::set_log_sink(previous);
    EXPECT_GT(lines.size(), 2u) << "the tree, a line per element";
}

// The scan is the shell's: it takes the pad's next button as the binding,
// and the UI's frame hands it to the menus.
TEST_F(PumpedInput, DuringABindingScanNothingIsRoutedReleasesStopTheRepeatAndTheToggleWorksAfter) {
    input_testing::VirtualController& pad = connect();
    bind(vantorui::accept_menu_input, 0, SDL_CONTROLLER_BUTTON_A);
    focus("first");
    press(pad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(count(uiengine::Key::Enter), 1);
    tollan64::start_input_scan(InputDevice::Controller);
    key("shift");
    press(pad, SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(keys.size(), 1u) << "nothing reached the document";
    EXPECT_EQ(menus.finished_scans, std::vector<std::uint64_t>{tollan64::pack_input_field(
                                        tollan64::make_input_field(InputType::ControllerButton, SDL_CONTROLLER_BUTTON_X))})
        << "the scan ends with the press, on the frame";
    press(pad, SDL_CONTROLLER_BUTTON_A, false);
    wait(milliseconds(600));
    EXPECT_EQ(count(uiengine::Key::Enter), 1) << "the release stopped the repeat";
    vantorui::hide_all_contexts();
    key("Escape");
    EXPECT_TRUE(vantorui::is_context_shown(menus.config)) << "the toggle works";
}

}  // namespace
