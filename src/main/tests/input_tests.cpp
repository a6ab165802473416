// The input layer through real SDL: pushed events through the event pump,
// SDL's virtual game controllers for hot-plug, the controller state the game
// reads and rumble. The UI is the recording fake of input_fakes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/own_process.h"
#include "aesk_testing/wait.h"
#include "input_fakes.h"
#include "shell/config_files.h"
#include "shell/controller_state.h"
#include "shell/event_pump.h"
#include "shell/graphics_host.h"
#include "shell/input_devices.h"
#include "shell/rumble.h"
#include "ui/settings.h"
#include "vantor/game_registry.h"
#include "virtual_controller.h"

namespace {

using namespace tollan64;
using input_testing::fake_ui;
using input_testing::VirtualController;

// SDL, the bindings, the settings and the fake UI are shared by the whole process, so both ends of
// this fixture reset state: SetUp restores the defaults a test relies on, and TearDown undoes what
// would outlast the test.
class Input : public testing::Test {
protected:
    void SetUp() override {
        // Only the game controller subsystem starts here, so these tests run without a display.
        // Tests that need video start it themselves.
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        reset_keyboard_bindings_to_defaults();
        reset_controller_bindings_to_defaults();
        // The settings' defaults, whatever an earlier test set.
        set_joystick_deadzone(5);
        set_rumble_strength(25);
        set_mouse_sensitivity(0);
        // A fresh value also puts scanned_input back to -1, meaning that no input is being bound.
        fake_ui = {};
        input_testing::install_recording_ui();
    }
    void TearDown() override {
        // The rumble back at rest, and the controllers gone from the state
        // the game reads: both last for the process, as in the program.
        for (int port = 0; port < 4; ++port) {
            set_rumble(port, false);
        }
        // The rumble level falls over several ticks after it is switched off. The ramp test gets
        // from full strength to rest in 40, so 60 leaves a margin.
        for (int tick = 0; tick < 60; ++tick) {
            vi_tick_callback();
        }
        // Destroying the virtual controllers comes first, then the pump handles their removal,
        // then the poll takes a state without them. SDL must still be running for all three steps.
        pads_.clear();
        pump_sdl_events_impl();
        poll_input();
        // SDL keeps its key-state array past SDL_Quit: a key a test held
        // would stay held in every later test.
        int keys = 0;
        // SDL returns a const pointer to its own array, so clearing the keys means casting the
        // const away. The call also gives the array's length.
        Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&keys));
        std::fill(state, state + keys, Uint8{0});
        SDL_Quit();
    }

    // A controller that the pump has opened and a poll has made active.
    VirtualController& connect() {
        // The controllers are held by pointer, so a reference returned earlier stays valid when a
        // second connect() makes the vector grow.
        pads_.push_back(std::make_unique<VirtualController>());
        EXPECT_TRUE(pads_.back()->attached()) << SDL_GetError();
        // The order matters: the pump handles SDL's added event and opens the controller, and the
        // poll then makes the opened controller active.
        pump_sdl_events_impl();
        poll_input();
        return *pads_.back();
    }

    // The starting values are ones that no expected reading has, so a read that writes nothing
    // shows up as a failed check instead of passing as a stick at rest.
    struct State {
        std::uint16_t buttons = 0xFFFF;
        float x = 9.0f;
        float y = 9.0f;
    };
    // Pumps SDL (the virtual controllers' new values land), polls and reads.
    static State read() {
        // Both steps are needed before reading port 0: the pump brings SDL up to date, and the
        // poll copies that state to where get_n64_input reads it.
        pump_sdl_events_impl();
        poll_input();
        State state;
        EXPECT_TRUE(get_n64_input(0, &state.buttons, &state.x, &state.y));
        return state;
    }

    // Sets the key directly and sends no event, so nothing reaches the event filter. The key stays
    // down until it is released here or TearDown clears the array.
    static void hold_key(SDL_Scancode scancode, bool held) {
        // The key-state array is SDL's own; synthetic events never reach it.
        const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[scancode] = held ? 1 : 0;
    }

    std::vector<std::unique_ptr<VirtualController>> pads_;
};

// ---- event filter ---------------------------------------------------------

SDL_Event key_down(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.key.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

// The axis is SDL's own index, counted from 0, unlike the ids made by axis_binding.
SDL_Event axis_motion(Uint8 axis, Sint16 value) {
    SDL_Event event{};
    event.caxis.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.axis = axis;
    event.caxis.value = value;
    return event;
}

SDL_Event button(Uint32 type, Uint8 index) {
    SDL_Event event{};
    event.cbutton.type = type;
    event.cbutton.button = index;
    return event;
}

// Sets nothing but the type, which is enough where the filter is expected to decide by type alone.
SDL_Event of_type(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event window_event(Uint8 which) {
    SDL_Event event = of_type(SDL_WINDOWEVENT);
    event.window.event = which;
    return event;
}

enum class Scan { None, Keyboard, Controller };

// One row of the filter table: the event and the state it arrives in, then what the filter must do
// with it. The scanned input is an index into the inputs, or -1 when none is being bound.
struct FilterCase {
    const char* what;
    SDL_Event event;
    Scan scan;
    int scanned_input;
    bool ui_captures;
    Uint32 forwarded_type;  // 0: nothing forwarded
    InputField captured;    // empty: nothing captured
    int toggles;
    int cancels;
};

constexpr InputField key_binding(int scancode) {
    return make_input_field(InputType::KeyboardKey, scancode);
}
// The id is the axis index plus one, and its sign is the direction: axis 2 pushed forward is 3,
// axis 3 pushed back is -4. Adding one keeps axis 0 usable, since 0 has no sign.
constexpr InputField axis_binding(int id) {
    return make_input_field(InputType::ControllerAxis, id);
}
// A button's id is its plain index, so button 0 has id 0. The input type is what tells it from an
// empty binding.
constexpr InputField button_binding(int index) {
    return make_input_field(InputType::ControllerButton, index);
}

// Sends each row straight to the filter and checks four results: what the UI received, what was
// captured, whether the scan still runs, and the counts of fullscreen toggles and scan cancels.
TEST_F(Input, EventFilterByEventAndScanState) {
    // One game input and one menu input, because a scan treats them differently: for the menu
    // input an axis or a D-pad button is ignored and the scan goes on, while for the game input
    // both are captured.
    const int input_c_up = 6;
    const int input_accept = 19;
    // An axis must pass half travel to be captured: 16384 of 32768 is exactly half and is ignored,
    // 16385 is taken. Scancodes 40 and 68 are Return and F11. Those keys toggle fullscreen during
    // a scan as well and are captured too, but outside a scan F11 still reaches the UI while
    // Alt+Return does not.
    const FilterCase cases[] = {
        {"key repeat while the game has input", key_down(SDL_SCANCODE_W, 0, 1), Scan::None, -1, false, 0, {}, 0, 0},
        {"key repeat while a menu captures", key_down(SDL_SCANCODE_W, 0, 1), Scan::None, -1, true, SDL_KEYDOWN, {}, 0,
         0},
        {"plain key", key_down(SDL_SCANCODE_W), Scan::None, -1, false, SDL_KEYDOWN, {}, 0, 0},
        {"Alt+Return", key_down(SDL_SCANCODE_RETURN, KMOD_LALT), Scan::None, -1, false, 0, {}, 1, 0},
        {"Right Alt+Return", key_down(SDL_SCANCODE_RETURN, KMOD_RALT), Scan::None, -1, false, 0, {}, 1, 0},
        {"Return", key_down(SDL_SCANCODE_RETURN), Scan::None, -1, false, SDL_KEYDOWN, {}, 0, 0},
        {"F11", key_down(SDL_SCANCODE_F11), Scan::None, -1, false, SDL_KEYDOWN, {}, 1, 0},
        {"Alt+Return in a keyboard scan", key_down(SDL_SCANCODE_RETURN, KMOD_LALT), Scan::Keyboard, input_c_up, false,
         0, key_binding(40), 1, 0},
        {"F11 in a keyboard scan", key_down(SDL_SCANCODE_F11), Scan::Keyboard, input_c_up, false, 0, key_binding(68),
         1, 0},
        {"Escape in a keyboard scan", key_down(SDL_SCANCODE_ESCAPE), Scan::Keyboard, input_c_up, false, 0, {}, 0, 1},
        {"key in a controller scan", key_down(SDL_SCANCODE_W), Scan::Controller, input_c_up, false, 0, {}, 0, 0},
        {"axis with no scan", axis_motion(0, 30000), Scan::None, -1, false, SDL_CONTROLLERAXISMOTION, {}, 0, 0},
        {"axis in a keyboard scan", axis_motion(0, 30000), Scan::Keyboard, input_c_up, false, 0, {}, 0, 0},
        {"axis at exactly half travel", axis_motion(2, 16384), Scan::Controller, input_c_up, false, 0, {}, 0, 0},
        {"axis at exactly half travel back", axis_motion(2, -16384), Scan::Controller, input_c_up, false, 0, {}, 0, 0},
        {"axis just past half travel", axis_motion(2, 16385), Scan::Controller, input_c_up, false, SDL_USEREVENT,
         axis_binding(3), 0, 0},
        {"axis just past half travel back", axis_motion(3, -16385), Scan::Controller, input_c_up, false,
         SDL_USEREVENT, axis_binding(-4), 0, 0},
        {"axis for a menu input", axis_motion(2, 32767), Scan::Controller, input_accept, false, 0, {}, 0, 0},
        {"button with no scan", button(SDL_CONTROLLERBUTTONDOWN, 0), Scan::None, -1, false, SDL_CONTROLLERBUTTONDOWN,
         {}, 0, 0},
        {"button in a controller scan", button(SDL_CONTROLLERBUTTONDOWN, 0), Scan::Controller, input_c_up, false, 0,
         button_binding(0), 0, 0},
        {"D-pad button for a game input", button(SDL_CONTROLLERBUTTONDOWN, 11), Scan::Controller, input_c_up, false, 0,
         button_binding(11), 0, 0},
        {"D-pad button for a menu input", button(SDL_CONTROLLERBUTTONDOWN, 14), Scan::Controller, input_accept, false,
         0, {}, 0, 0},
        {"button in a keyboard scan", button(SDL_CONTROLLERBUTTONDOWN, 0), Scan::Keyboard, input_c_up, false, 0, {}, 0,
         0},
        {"menu button in a controller scan", button(SDL_CONTROLLERBUTTONDOWN, 4), Scan::Controller, input_c_up, false,
         0, {}, 0, 1},
        {"menu button in a keyboard scan", button(SDL_CONTROLLERBUTTONDOWN, 4), Scan::Keyboard, input_c_up, false, 0,
         {}, 0, 1},
        {"button up in a scan", button(SDL_CONTROLLERBUTTONUP, 0), Scan::Controller, input_c_up, false,
         SDL_CONTROLLERBUTTONUP, {}, 0, 0},
        {"mouse motion with no scan", of_type(SDL_MOUSEMOTION), Scan::None, -1, false, SDL_MOUSEMOTION, {}, 0, 0},
        {"mouse wheel in a scan", of_type(SDL_MOUSEWHEEL), Scan::Keyboard, input_c_up, false, 0, {}, 0, 0},
        {"window event in a scan", of_type(SDL_WINDOWEVENT), Scan::Controller, input_c_up, false, 0, {}, 0, 0},
        {"window resized with no scan", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), Scan::None, -1, false,
         SDL_WINDOWEVENT, {}, 0, 0},
        {"text input with no scan", of_type(SDL_TEXTINPUT), Scan::None, -1, false, SDL_TEXTINPUT, {}, 0, 0},
        {"sensor update", of_type(SDL_CONTROLLERSENSORUPDATE), Scan::None, -1, false, 0, {}, 0, 0},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        fake_ui = {};
        fake_ui.capturing = c.ui_captures;
        fake_ui.scanned_input = c.scanned_input;
        // Some rows leave their scan running, such as a key pressed in a controller scan. Stopping
        // it here keeps it out of the next row.
        stop_input_scan();
        if (c.scan != Scan::None) {
            start_input_scan(c.scan == Scan::Keyboard ? InputDevice::Keyboard : InputDevice::Controller);
        }
        // The filter takes a pointer to a non-const event, so it gets a copy and the table stays
        // intact for the checks below.
        SDL_Event event = c.event;
        // The answer is 0 for forwarded and swallowed events alike, so the UI's queue is what
        // tells them apart.
        EXPECT_EQ(sdl_event_filter(nullptr, &event), 0);

        if (c.forwarded_type == 0) {
            // The streamed part is evaluated just when the check fails, which means the queue has
            // an element and front() is valid.
            EXPECT_TRUE(fake_ui.queued.empty()) << fake_ui.queued.front().type;
        } else {
            // This has to stop the test on failure, because the next lines read element 0.
            ASSERT_EQ(fake_ui.queued.size(), 1u);
            EXPECT_EQ(fake_ui.queued[0].type, c.forwarded_type);
        }
        // A captured axis reaches the UI as a user event that carries SDL's axis index, not the
        // binding id: axis 2 gives code 2 while the captured binding is 3. The remaining fields
        // must be zero or null.
        if (c.forwarded_type == SDL_USEREVENT) {
            const SDL_UserEvent& user = fake_ui.queued[0].user;
            EXPECT_EQ(user.code, c.event.caxis.axis);
            EXPECT_EQ(user.timestamp, 0u);
            EXPECT_EQ(user.windowID, 0u);
            EXPECT_EQ(user.data1, nullptr);
            EXPECT_EQ(user.data2, nullptr);
        }
        const bool captures = c.captured != empty_binding;
        // This holds for rows without a capture too, where the packed empty binding must come
        // back.
        EXPECT_EQ(take_scanned_input(), pack_input_field(c.captured));
        // A capture or a cancel ends the scan, and an ignored event must leave it running. Rows
        // without a scan have nothing to check here.
        if (captures || c.cancels != 0) {
            EXPECT_FALSE(get_input_scan_state()) << "the scan ended";
        } else if (c.scan != Scan::None) {
            EXPECT_TRUE(get_input_scan_state()) << "the scan goes on";
        }
        EXPECT_EQ(fake_ui.fullscreen_toggles, c.toggles);
        EXPECT_EQ(fake_ui.scan_cancels, c.cancels);
    }
}

// Input 18 gets an empty first slot and button 7 in the second. Button 0 has the same id as the
// empty slot, so comparing ids without the type would wrongly cancel on it.
TEST_F(Input, AMenuButtonBoundInTheSecondSlotCancelsAndAnEmptySlotMatchesNothing) {
    set_input_binding(18, 0, InputDevice::Controller, empty_binding);  // id 0 must not match button 0
    set_input_binding(18, 1, InputDevice::Controller, button_binding(7));
    for (Uint8 index : {Uint8{0}, Uint8{7}}) {
        // The scan is started again for the second button, because capturing button 0 ends the
        // first one.
        start_input_scan(InputDevice::Controller);
        fake_ui.scanned_input = 6;
        SDL_Event event = button(SDL_CONTROLLERBUTTONDOWN, index);
        sdl_event_filter(nullptr, &event);
    }
    // The one cancel comes from button 7. Two would mean the empty slot had matched button 0, and
    // none that the second slot was not looked at.
    EXPECT_EQ(fake_ui.scan_cancels, 1);
    EXPECT_EQ(take_scanned_input(), 0u) << "button 0's capture was discarded by the next scan";
}

// One quit source in one situation. The expected result is a single flag, since asking the player
// and quitting exclude each other.
struct QuitEventCase {
    const char* name;
    SDL_Event event;
    bool in_game;
    bool asks;  // else the program quits
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const QuitEventCase& c, std::ostream* out) {
    *out << c.name;
}

class QuitEvents : public Input, public testing::WithParamInterface<QuitEventCase> {};

// A quit event is a quit signal (SIGINT, SIGTERM): the program quits, in a
// game too, and nothing after it is processed. Closing the window quits
// before a game; in one it asks the player and the game goes on. A started
// game and a quit are final for the process: each case in a child.
TEST_P(QuitEvents, QuitOrAskAndWhatComesAfter) {
    aesk_testing::expect_passes_in_child([&] {
        const QuitEventCase& c = GetParam();
        if (c.in_game) {
            ASSERT_TRUE(vantor::begin_game("input-test"));
        }
        SDL_Event quit = c.event;
        SDL_Event later = key_down(SDL_SCANCODE_W);
        // Both events are queued before the pump runs, so one pass meets the quit first and the
        // key behind it. SDL_PushEvent returns 1 for an event that was added.
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
        ASSERT_EQ(SDL_PushEvent(&later), 1);
        pump_sdl_events_impl();
        EXPECT_EQ(vantor::exit_requested(), !c.asks);
        EXPECT_EQ(fake_ui.quit_prompts, c.asks ? 1 : 0);
        // The refresh count shows how far the pump got: it is reached once when the game goes on
        // and not at all after a quit.
        EXPECT_EQ(fake_ui.input_mode_refreshes, c.asks ? 1 : 0);
        if (c.asks) {
            ASSERT_EQ(fake_ui.queued.size(), 1u) << "the close itself is not forwarded";
            EXPECT_EQ(fake_ui.queued[0].type, SDL_KEYDOWN);
        } else {
            EXPECT_TRUE(fake_ui.queued.empty()) << "the key after the quit is not processed";
        }

        // SDL copied the event on the first push, so the same variable can be pushed again. The
        // queue then grows from one key to two, or stays empty after a quit.
        ASSERT_EQ(SDL_PushEvent(&later), 1);
        pump_sdl_events_impl();
        EXPECT_EQ(fake_ui.queued.size(), c.asks ? 2u : 0u) << "later pumps";
        if (c.asks) {
            // Two pumps have run by now, yet the count is one in total.
            EXPECT_EQ(fake_ui.mod_menu_refreshes, 1) << "once, the game going on";
        }
    });
}

// The two sources are each tried before and during a game, and just one of the four asks. The
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, QuitEvents,
    testing::Values(QuitEventCase{"SignalBeforeAGame", of_type(SDL_QUIT), false, false},
                    QuitEventCase{"SignalInAGame", of_type(SDL_QUIT), true, false},
                    QuitEventCase{"WindowClosedBeforeAGame", window_event(SDL_WINDOWEVENT_CLOSE), false, false},
                    QuitEventCase{"WindowClosedInAGame", window_event(SDL_WINDOWEVENT_CLOSE), true, true}),
    [](const testing::TestParamInfo<QuitEventCase>& info) { return std::string(info.param.name); });

// A name that is not UTF-8 still names its file: the bytes go through as
// they came.
TEST_F(Input, DroppedFilesReachTheUiAsTheirBytes) {
    // SDL leaves freeing the file name to whoever receives the event, so a literal cannot be
    // passed: the name is duplicated with SDL's own allocator. The begin and complete events carry
    // no name.
    auto drop = [](Uint32 type, const char* name) {
        SDL_Event event{};
        event.drop.type = type;
        event.drop.file = name == nullptr ? nullptr : SDL_strdup(name);
        sdl_event_filter(nullptr, &event);
    };
    // Files are gathered between a begin and a complete event and reach the UI as one list. The
    // second pair holds no file, and it is still reported, as an empty list.
    drop(SDL_DROPBEGIN, nullptr);
    drop(SDL_DROPFILE, "/tmp/a.vtm");
    drop(SDL_DROPFILE, "/tmp/\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAE.vtm");
    // These bytes are not valid UTF-8: E9 is followed by a space and C3 by a dot, where
    // continuation bytes would be needed. A conversion to text would fail or alter them.
    drop(SDL_DROPFILE, "/tmp/caf\xE9 \xFF\xC3.vtm");
    drop(SDL_DROPCOMPLETE, nullptr);
    drop(SDL_DROPBEGIN, nullptr);
    drop(SDL_DROPCOMPLETE, nullptr);
    ASSERT_EQ(fake_ui.drops.size(), 2u);
    ASSERT_EQ(fake_ui.drops[0].size(), 3u);
    // native() gives the stored bytes without a conversion that could hide a change.
    EXPECT_EQ(fake_ui.drops[0][0].native(), "/tmp/a.vtm");
    EXPECT_EQ(fake_ui.drops[0][1].native(), "/tmp/\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAE.vtm");
    EXPECT_EQ(fake_ui.drops[0][2].native(), "/tmp/caf\xE9 \xFF\xC3.vtm");
    EXPECT_TRUE(fake_ui.drops[1].empty()) << "a new drop starts empty";
    // The drop events themselves must not be forwarded as well.
    EXPECT_TRUE(fake_ui.queued.empty());
}

// The main thread's pump waits for events; another thread's request for the
// window leaves an event of its own in SDL's queue, so a waiting pump
// returns at once, and the pump takes it without handing it on.
TEST_F(Input, ARequestFromAnotherThreadWakesThePumpAndReachesNoListener) {
    AESK_NEEDS_DISPLAY();
    // The program's window is made once per process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        create_gfx();
        create_window(nullptr);
        // This pump takes events left by making the window, and the clear drops what it passed to
        // the UI. The last check then looks at events from the requests alone.
        pump_sdl_events(nullptr);
        fake_ui.queued.clear();
        // Counts the wake-ups without taking them: SDL_PEEKEVENT leaves the events in the queue
        // for the real pump. If SDL reports an error the count is negative, the loop does not run
        // and the result is 0.
        auto wake_ups_queued = [] {
            SDL_PumpEvents();
            SDL_Event events[256];
            const int count = SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            int wake_ups = 0;
            for (int i = 0; i < count; ++i) {
                wake_ups += is_pump_wake_up(events[i]) ? 1 : 0;
            }
            return wake_ups;
        };
        // Two kinds of request: the first asks for a change, the second waits for a value. The
        // lambdas capture nothing, so they convert to plain function pointers.
        const struct {
            const char* name;
            void (*request)();
        } requests[] = {
            {"a job", [] { request_window_fullscreen(false); }},
            {"a question", [] { (void)main_window_host().getPlacement(); }},
        };
        for (const auto& request : requests) {
            SCOPED_TRACE(request.name);
            std::thread renderer(request.request);
            // A question waits for its answer, which only the pump gives.
            ASSERT_TRUE(aesk_testing::wait_until([&] { return wake_ups_queued() > 0; })) << "nothing woke the pump";
            // The pump must run before the join. The thread asking the question cannot finish
            // until it is answered here, so joining first would block both threads for good.
            pump_sdl_events(nullptr);
            renderer.join();
            // A wake-up left behind would make the next pump return at once for no reason.
            EXPECT_EQ(wake_ups_queued(), 0);
        }
        for (const SDL_Event& event : fake_ui.queued) {
            EXPECT_FALSE(is_pump_wake_up(event)) << "the UI got the pump's wake-up";
        }
        // The window pointer is global, so it is cleared along with the window and nothing later
        // can use a destroyed one.
        SDL_DestroyWindow(main_window);
        main_window = nullptr;
    });
}

// The first four fields are the situation, the last two what SDL must report afterwards.
struct CursorCase {
    bool game_started;
    int sensitivity;
    bool ui_captures;
    bool cursor_allowed;
    bool relative;
    bool shown;
};

// Needs a window: SDL's cursor and relative mode live in the video subsystem.
TEST_F(Input, CursorAndRelativeModeFollowTheGameTheMenusAndTheSensitivity) {
    AESK_NEEDS_DISPLAY();
    // A started game is final for the process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        // The fixture started the controllers alone, so video is added here. The SDL_Quit in
        // TearDown shuts down both.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("input test", 0, 0, 320, 200, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Before a game starts the mouse is not held, even at sensitivity 50, and the cursor just
        // follows what is allowed.
        const CursorCase before_start[] = {
            {false, 50, false, true, false, true},
            {false, 50, false, false, false, false},
        };
        // Relative mode needs a started game, a sensitivity above 0 and no capturing menu. While
        // it is on, the cursor is hidden even if allowed. When a menu captures, the mode goes off
        // and the cursor follows the permission again.
        const CursorCase after_start[] = {
            {true, 0, false, true, false, true},
            {true, 0, false, false, false, false},
            {true, 50, false, true, true, false},
            {true, 50, true, true, false, true},
            {true, 50, true, false, false, false},
        };
        auto check = [](const CursorCase& c) {
            SCOPED_TRACE(testing::Message() << "started " << c.game_started << ", sensitivity " << c.sensitivity
                                            << ", menu " << c.ui_captures << ", allowed " << c.cursor_allowed);
            // The whole situation is set before the pump runs, because SDL's state is compared
            // just once, after that pump.
            set_mouse_sensitivity(c.sensitivity);
            fake_ui.capturing = c.ui_captures;
            set_cursor_visible(c.cursor_allowed);
            SDL_Event motion = of_type(SDL_MOUSEMOTION);
            ASSERT_EQ(SDL_PushEvent(&motion), 1);
            pump_sdl_events_impl();
            EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, c.relative);
            // SDL_QUERY reads the cursor's state without changing it.
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, c.shown);
        };
        // These rows have to come first, since the game cannot be taken back once it has begun.
        for (const CursorCase& c : before_start) {
            check(c);
        }
        ASSERT_TRUE(vantor::begin_game("input-test"));
        for (const CursorCase& c : after_start) {
            check(c);
        }
        SDL_DestroyWindow(window);
    });
}

// ---- hot-plug ---------------------------------------------------------------

TEST_F(Input, HotPlugOpensAndClosesControllers) {
    testing::internal::CaptureStdout();
    // Made by hand because connect() would poll as well, and the state between the pump and the
    // poll is what is checked first.
    auto pad = std::make_unique<VirtualController>();
    ASSERT_TRUE(pad->attached()) << SDL_GetError();
    pump_sdl_events_impl();
    const std::string added = testing::internal::GetCapturedStdout();
    EXPECT_EQ(added, "Controller added: " + std::to_string(pad->device_index()) +
                         "\n  Instance ID: " + std::to_string(pad->instance_id()) + "\n");
    {
        // The mutex guards both containers. The inner block releases it before the next poll,
        // which works on the same data.
        std::lock_guard lock(input_mutex);
        ASSERT_EQ(controllers_by_instance.count(pad->instance_id()), 1u);
        EXPECT_TRUE(active_controllers.empty()) << "only a poll makes it active";
    }
    poll_input();
    SDL_GameController* handle = nullptr;
    {
        std::lock_guard lock(input_mutex);
        handle = controllers_by_instance.at(pad->instance_id());
        // The active list holds the same handle as the map, not a second one opened for the same
        // device.
        EXPECT_EQ(active_controllers, std::vector<SDL_GameController*>{handle});
    }
    EXPECT_TRUE(SDL_GameControllerGetAttached(handle));

    testing::internal::CaptureStdout();
    // Noted before the controller is detached, since the removal line and the last lookup are
    // checked against it.
    const SDL_JoystickID id = pad->instance_id();
    pad->detach();
    pump_sdl_events_impl();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Controller removed: " + std::to_string(id) + "\n");
    {
        std::lock_guard lock(input_mutex);
        EXPECT_TRUE(controllers_by_instance.empty());
        EXPECT_TRUE(active_controllers.empty()) << "dropped at once, not at the next poll";
    }
    // Closed: SDL no longer knows the instance.
    EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr);
}

TEST_F(Input, ARemovalOfAnUnknownControllerChangesNothing) {
    VirtualController& pad = connect();
    testing::internal::CaptureStdout();
    SDL_Event removed{};
    removed.cdevice.type = SDL_CONTROLLERDEVICEREMOVED;
    // An instance id that belongs to no controller here, since one is connected and its own id is
    // 100 lower.
    removed.cdevice.which = pad.instance_id() + 100;
    sdl_event_filter(nullptr, &removed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Controller removed: " + std::to_string(pad.instance_id() + 100) + "\n");
    // The removal is still printed, but neither container may lose the real controller. The lock
    // ends with the test body, before TearDown pumps and polls.
    std::lock_guard lock(input_mutex);
    EXPECT_EQ(controllers_by_instance.size(), 1u);
    EXPECT_EQ(active_controllers.size(), 1u);
}

TEST_F(Input, AControllerThatCannotBeOpenedLeavesOnlyItsAddedLine) {
    testing::internal::CaptureStdout();
    SDL_Event added{};
    added.cdevice.type = SDL_CONTROLLERDEVICEADDED;
    // In an added event this field is a device index, while in a removed event it is an instance
    // id.
    added.cdevice.which = 99;  // no such device
    sdl_event_filter(nullptr, &added);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Controller added: 99\n");
    // The poll runs before the check so that a handle stored in spite of the failed opening would
    // show up as active.
    poll_input();
    std::lock_guard lock(input_mutex);
    EXPECT_TRUE(controllers_by_instance.empty());
    EXPECT_TRUE(active_controllers.empty());
}

// ---- controller state ---------------------------------------------------------

TEST_F(Input, DeadzoneOnTheControllerStick) {
    VirtualController& pad = connect();
    set_joystick_deadzone(5);
    // 0.04 * 32768 is cut to 1310, about 4 percent of the travel and inside the 5 percent
    // deadzone, so the result is exactly 0.
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(0.04 * 32768));
    EXPECT_EQ(read().x, 0.0f);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_NEAR(read().x, 1.0f, 1e-4);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    // What lies beyond the deadzone is stretched back to the full range. Half travel gives (0.5 -
    // 0.05) / 0.95, about 0.474, and keeps its sign.
    EXPECT_NEAR(read().x, -(0.5f - 0.05f) / 0.95f, 1e-4);
    // SDL's vertical axis is negative upwards and the game's is positive upwards, so the sign
    // flips.
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // up
    EXPECT_NEAR(read().y, 1.0f, 1e-4);

    // At 100 percent the stretch would divide by 1 - 1 = 0. The results must be exactly 0 even at
    // full travel, and a NaN would fail the comparison.
    set_joystick_deadzone(100);
    for (Sint16 value : {Sint16{-32768}, Sint16{-100}, Sint16{0}, Sint16{20000}, Sint16{32767}}) {
        pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, value);
        pad.set_axis(SDL_CONTROLLER_AXIS_LEFTY, value);
        const State state = read();
        EXPECT_EQ(state.x, 0.0f) << value;
        EXPECT_EQ(state.y, 0.0f) << value;
    }
}

// Contributions of several controllers are added and then limited: full and full stay at 1, full
// right and full left give 0, and two halves make 1. The tolerance covers 32767 being one step
// short of the 32768 on the other side.
TEST_F(Input, TwoControllersPushedTheSameWayReachFullDeflectionOnly) {
    VirtualController& first = connect();
    VirtualController& second = connect();
    set_joystick_deadzone(0);
    first.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    second.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_NEAR(read().x, 1.0f, 1e-4);
    second.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_NEAR(read().x, 0.0f, 1e-4) << "each direction sums to full; the two cancel";
    second.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    first.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    EXPECT_NEAR(read().x, 1.0f, 1e-4);
}

// The keyboard counts as a full push of its own. With a 50 percent deadzone a stick held fully
// left is still -1, and D adds 1 to give 0.
TEST_F(Input, KeyboardStickIsAddedAfterTheDeadzone) {
    VirtualController& pad = connect();
    set_joystick_deadzone(50);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);  // full left
    hold_key(SDL_SCANCODE_D, true);
    EXPECT_NEAR(read().x, 0.0f, 1e-4);
    hold_key(SDL_SCANCODE_D, false);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);

    hold_key(SDL_SCANCODE_A, true);
    EXPECT_EQ(read().x, -1.0f) << "a 50 percent deadzone does not reduce the keyboard";
    hold_key(SDL_SCANCODE_A, false);

    hold_key(SDL_SCANCODE_W, true);
    EXPECT_EQ(read().y, 1.0f);
    // W is still held from the step before, so opposite keys cancel.
    hold_key(SDL_SCANCODE_S, true);
    EXPECT_EQ(read().y, 0.0f);
}

// Each source sets its own bit, and the bits are combined: Space gives 0x8000, X gives 0x4000 and
// D-pad left gives 0x0200, together 0xC200.
TEST_F(Input, ButtonWordFromKeysButtonsAndTriggers) {
    VirtualController& pad = connect();
    EXPECT_EQ(read().buttons, 0u) << "a controller at rest, no key held";

    hold_key(SDL_SCANCODE_SPACE, true);
    pad.set_button(SDL_CONTROLLER_BUTTON_X, true);  // B
    pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(read().buttons, 0x8000 | 0x4000 | 0x0200);
    hold_key(SDL_SCANCODE_SPACE, false);
    pad.set_button(SDL_CONTROLLER_BUTTON_X, false);
    pad.set_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

    // Z is the left trigger (axis +5): held from half its travel on.
    pad.set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1000);
    EXPECT_EQ(read().buttons, 0u);
    pad.set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1000);
    EXPECT_EQ(read().buttons, 0x2000);
    // Released means the axis minimum here. A value of 0 would leave the trigger half pulled.
    pad.set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);

    pad.set_axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // right stick up: C-Up
    EXPECT_EQ(read().buttons, 0x0008);
    pad.set_axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    EXPECT_EQ(read().buttons, 0u);
}

TEST_F(Input, ControllersAreLatchedWhenAReadStarts) {
    VirtualController& pad = connect();
    pad.set_button(SDL_CONTROLLER_BUTTON_X, true);  // B
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Pumps without polling, and the reads below avoid read() because it would poll and hide the
    // difference.
    pump_sdl_events_impl();
    std::uint16_t buttons = 0xFFFF;
    float x = 9.0f;
    float y = 9.0f;
    ASSERT_TRUE(get_n64_input(0, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0u) << "SDL has the new state, but no poll has taken it";
    EXPECT_EQ(x, 0.0f);
    // Nothing has changed in SDL since the last read, so the new values come from this poll alone.
    poll_input();
    ASSERT_TRUE(get_n64_input(0, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0x4000);
    EXPECT_GT(x, 0.99f);
    // A controller that goes away takes its state with it at the next poll.
    pad.detach();
    EXPECT_EQ(read().buttons, 0u);
}

TEST_F(Input, AltReturnDoesNotPressStart) {
    // Return stays held for the whole test and just the modifier changes. The check is therefore
    // made when the buttons are read, not when the key goes down.
    hold_key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(read().buttons, 0x1000);
    SDL_SetModState(KMOD_RALT);
    EXPECT_EQ(read().buttons, 0u);
    // This also keeps the modifier from reaching the next test.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(read().buttons, 0x1000);
}

// Buttons and stick are held on both the keyboard and the controller, so a source that ignored the
// capture would show. The read still succeeds and gives zeros, unlike a port without a controller,
// which fails and writes nothing.
TEST_F(Input, AMenuThatCapturesInputGivesTheGameNothing) {
    VirtualController& pad = connect();
    hold_key(SDL_SCANCODE_SPACE, true);
    hold_key(SDL_SCANCODE_W, true);
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.set_button(SDL_CONTROLLER_BUTTON_START, true);
    fake_ui.capturing = true;
    const State state = read();
    EXPECT_EQ(state.buttons, 0u);
    EXPECT_EQ(state.x, 0.0f);
    EXPECT_EQ(state.y, 0.0f);
}

TEST_F(Input, OnlyPortZeroHasAController) {
    EXPECT_EQ(get_connected_device_info(0), 0x0000000100000001ull);
    for (int port : {1, 2, 3}) {
        EXPECT_EQ(get_connected_device_info(port), 0u);
        // Values unlike anything a reading would give, so a write to the outputs would be noticed.
        std::uint16_t buttons = 0x1234;
        float x = 5.0f;
        float y = 6.0f;
        EXPECT_FALSE(get_n64_input(port, &buttons, &x, &y));
        EXPECT_EQ(buttons, 0x1234) << "nothing written";
        EXPECT_EQ(x, 5.0f);
        EXPECT_EQ(y, 6.0f);
    }
}

TEST_F(Input, WithoutControllersTheKeyboardStillWorks) {
    // With no controller active, axis and button lookups must answer with rest values.
    EXPECT_EQ(get_controller_axis_value(1), 0.0f);
    EXPECT_FALSE(is_binding_pressed(button_binding(0)));
    hold_key(SDL_SCANCODE_E, true);  // L
    EXPECT_EQ(read().buttons, 0x0020);
}

TEST_F(Input, BindingsOutsideTheirRangeNeverCountAsHeld) {
    VirtualController& pad = connect();
    pad.set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.set_button(SDL_CONTROLLER_BUTTON_A, true);
    // The result is not needed. The call pumps and polls, so that the axis and the button count as
    // held in the checks that follow.
    read();
    // These two show that the controller's input really arrives. Without them, a false below could
    // just mean that nothing was pressed.
    EXPECT_TRUE(is_binding_pressed(axis_binding(1)));
    EXPECT_TRUE(is_binding_pressed(button_binding(0)));
    // Axis ids run from 1 to 6 in either direction, so 7 is past the end and 0 names no axis.
    // INT32_MIN cannot be negated without overflow. Button 21 is one past SDL's last, and 1 << 20
    // lies far outside the key array.
    const InputField never[] = {axis_binding(7), axis_binding(0), axis_binding(INT32_MIN), button_binding(21),
                                button_binding(-1), key_binding(-1), key_binding(1 << 20), InputField{2, 0},
                                InputField{5, 1}};
    for (InputField binding : never) {
        EXPECT_FALSE(is_binding_pressed(binding)) << binding.input_type << "," << binding.input_id;
        EXPECT_EQ(get_binding_value(binding), 0.0f);
    }
}

// ---- rumble -------------------------------------------------------------------

std::vector<Uint16> high_motor(const VirtualController& pad) {
    // Returns the strengths in the order they were requested, from the controller's whole history,
    // so a later call contains the earlier values again.
    std::vector<Uint16> levels;
    for (const VirtualController::Rumble& request : pad.rumble) {
        EXPECT_EQ(request.low, 0u) << "only the high-frequency motor";
        levels.push_back(request.high);
    }
    return levels;
}

// Switches the rumble on for six ticks and checks the climb, at full and at quarter strength.
TEST_F(Input, RumbleRampsToTheStrengthOnTheSixthTick) {
    for (int strength : {100, 25}) {
        SCOPED_TRACE(strength);
        // A new controller per round starts with an empty history, so the count of six belongs to
        // this strength alone.
        VirtualController& pad = connect();
        set_rumble_strength(strength);
        set_rumble(0, true);
        for (int tick = 0; tick < 6; ++tick) {
            vi_tick_callback();
        }
        const std::vector<Uint16> levels = high_motor(pad);
        ASSERT_EQ(levels.size(), 6u) << "a new amplitude at every tick of the climb";
        // A step of 0.17 per tick fits this: five steps reach 0.85, which smoothstep turns into
        // about 0.94, and the sixth passes 1 and is held there.
        EXPECT_LT(levels[4], levels[5]) << "full only on the sixth tick";
        // A quarter of 65535 is 16383.75, and the fraction is cut off.
        EXPECT_EQ(levels.back(), strength == 100 ? 65535 : 16383);
        EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
        EXPECT_LT(levels.front(), levels.back() / 10) << "a smooth start";
        // Back to rest for the next strength.
        set_rumble(0, false);
        for (int tick = 0; tick < 40; ++tick) {
            vi_tick_callback();
        }
        EXPECT_EQ(high_motor(pad).back(), 0u);
        // The reference to the controller is dead from here on. The pump handles the removal
        // before the next round connects its own.
        pads_.clear();
        pump_sdl_events_impl();
    }
}

// Switches the rumble off after a single tick, so the history must be one rise followed by a fall
// to 0.
TEST_F(Input, OneTickOfRumbleRisesOnceAndDecaysToRest) {
    VirtualController& pad = connect();
    set_rumble_strength(100);
    set_rumble(0, true);
    vi_tick_callback();
    set_rumble(0, false);
    for (int tick = 0; tick < 27; ++tick) {
        vi_tick_callback();
    }
    const std::vector<Uint16> levels = high_motor(pad);
    ASSERT_GE(levels.size(), 2u);
    // Smoothstep of 0.17 is 3 * 0.0289 - 2 * 0.004913, about 0.077, which is near 5040 of 65535.
    EXPECT_NEAR(levels.front(), 65535 * 0.077, 65535 * 0.002) << "level 0.17 after smoothstep";
    // Read backwards the values must not fall, so read forwards the first is the highest.
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << "falls after the one rise";
    EXPECT_EQ(levels.back(), 0u);
}

// The strength scales the output, not the level behind it. The checks look at the values of the
// requests and do not demand that there are any.
TEST_F(Input, RumbleStrengthZeroNeverMovesTheMotorAndOtherPortsDoNothing) {
    VirtualController& pad = connect();
    set_rumble_strength(0);
    set_rumble(0, true);
    for (int tick = 0; tick < 10; ++tick) {
        vi_tick_callback();
    }
    for (Uint16 level : high_motor(pad)) {
        EXPECT_EQ(level, 0u);
    }
    // The level may have climbed unseen at strength 0. It has to be back at rest before the
    // strength goes to 100, or port 0 would move the motor and spoil the check of the other ports.
    set_rumble(0, false);
    for (int tick = 0; tick < 30; ++tick) {
        vi_tick_callback();  // the level falls back to rest
    }
    for (int port : {1, 2, 3}) {
        set_rumble(port, true);
    }
    set_rumble_strength(100);
    for (int tick = 0; tick < 10; ++tick) {
        vi_tick_callback();
    }
    for (Uint16 level : high_motor(pad)) {
        EXPECT_EQ(level, 0u) << "ports 1 to 3 have no rumble";
    }
}

// Six ticks bring the level to full with nobody to send it to. Connecting sends nothing by itself,
// and the next tick passes on the full level although it no longer changes.
TEST_F(Input, RumbleLevelAdvancesWithNoControllerConnected) {
    set_rumble_strength(100);
    set_rumble(0, true);
    for (int tick = 0; tick < 6; ++tick) {
        vi_tick_callback();
    }
    VirtualController& pad = connect();
    vi_tick_callback();
    // The braces make a list of one element, so exactly one request is expected, not a climb from
    // 0.
    EXPECT_EQ(high_motor(pad), std::vector<Uint16>{65535}) << "full at once for a controller connected later";
}

}  // namespace
