/*
 * Drains SDL's event queue on the main thread and sends events on to the menus, a running binding
 * scan, the controller list or the runtime's exit request. pump_sdl_events_impl polls and passes
 * each event to sdl_event_filter, whose result of 1 ends the handling of events for good. While a
 * scan runs, key and button presses are bound, cancel the scan or are dropped instead of reaching
 * the menus. Dropped files gather in a shared list until the drop completes.
 */
#include "shell/event_pump.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/graphics_host.h"
#include "shell/input_bindings.h"
#include "shell/input_devices.h"
#include "shell/services.h"
#include "ui/settings.h"
#include "vantor/game_registry.h"

namespace tollan64 {

namespace {

// Main thread only. The paths keep the bytes the window system gave: a
// name that is not UTF-8 is still a name of the file.
std::vector<std::filesystem::path> dropped_files;
bool quit_requested = false;
bool mod_menu_refreshed = false;

std::atomic<bool> cursor_allowed{true};

constexpr Uint16 alt_modifiers = KMOD_LALT | KMOD_RALT;
constexpr int toggle_menu_input = static_cast<int>(GameInput::TOGGLE_MENU);

constexpr std::uint32_t scanning(InputDevice device) {
    return static_cast<std::uint32_t>(device);
}

bool is_menu_input(int input) {
    return input == static_cast<int>(GameInput::TOGGLE_MENU) || input == static_cast<int>(GameInput::ACCEPT_MENU) ||
           input == static_cast<int>(GameInput::APPLY_MENU);
}

// Relies on SDL numbering the four d-pad buttons in a row, from up to right.
bool is_dpad_button(int button) {
    return button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

void forward(const SDL_Event& event) {
    shell_ui().queue_event(event);
}

void forward_unless_scanning(const SDL_Event& event) {
    if (!get_input_scan_state()) {
        forward(event);
    }
}

void handle_key_down(const SDL_Event& event) {
    const SDL_Scancode scancode = event.key.keysym.scancode;
    const bool alt_return = scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & alt_modifiers) != 0;
    // A held key repeats; the game reads held keys itself, menus want the
    // repeats.
    if (event.key.repeat != 0 && !shell_ui().is_context_capturing_input()) {
        return;
    }
    if (scancode == SDL_SCANCODE_F11 || alt_return) {
        shell_ui().toggle_fullscreen();
    }
    // A scan keeps the key to itself, so that binding a key does not also work the menu. Escape
    // cancels a scan for either device and so cannot be bound; other keys are ignored while a
    // controller binding is awaited.
    if (get_input_scan_state()) {
        if (scancode == SDL_SCANCODE_ESCAPE) {
            shell_ui().cancel_input_binding_scan();
        } else if (input_scan_device() == scanning(InputDevice::Keyboard)) {
            capture_scanned_input(make_input_field(InputType::KeyboardKey, scancode));
        }
        return;
    }
    if (!alt_return) {
        forward(event);
    }
}

void capture_axis(const SDL_Event& event) {
    if (is_menu_input(shell_ui().get_scanned_input_index())) {
        return;
    }
    const int axis = event.caxis.axis;
    const float value = static_cast<float>(event.caxis.value) / 32768.0f;
    // More than half deflection is needed, so a slightly moved stick is not bound: 16384 / 32768
    // is exactly 0.5 and is refused, 16385 is taken.
    if (value <= 0.5f && value >= -0.5f) {
        return;
    }
    SDL_Event moved{};
    moved.user.type = SDL_USEREVENT;
    moved.user.code = axis;
    forward(moved);
    // The id is the axis number plus one, signed by direction, because axis 0 could not carry a
    // sign. Axis 1 at -20000 gives about -0.61 and is stored as -2, which axis_value reads back as
    // axis 1, negative side.
    capture_scanned_input(make_input_field(InputType::ControllerAxis, value > 0.5f ? axis + 1 : -(axis + 1)));
}

void capture_button(const SDL_Event& event) {
    const int button = event.cbutton.button;
    // Comes before the check of the scanned device, so the controller's menu button cancels a
    // keyboard scan too. An empty slot is ruled out by its type, as its id alone could equal a
    // button's number.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const InputField menu = get_input_binding(toggle_menu_input, slot, InputDevice::Controller);
        if (menu.input_type != static_cast<std::uint32_t>(InputType::None) && menu.input_id == button) {
            shell_ui().cancel_input_binding_scan();
            return;
        }
    }
    if (input_scan_device() != scanning(InputDevice::Controller)) {
        return;
    }
    if (is_menu_input(shell_ui().get_scanned_input_index()) && is_dpad_button(button)) {
        return;
    }
    capture_scanned_input(make_input_field(InputType::ControllerButton, button));
}

}  // namespace

int sdl_event_filter(void*, SDL_Event* event) {
    if (is_pump_wake_up(*event)) {
        return 0;
    }
    switch (event->type) {
    case SDL_QUIT:
        // With the window's close kept apart (see `set_sdl_hints`), only a
        // quit signal (SIGINT, SIGTERM) comes as a quit: whoever sent it
        // wants the program gone, and no prompt would be answered.
        vantor::request_exit();
        return 1;
    case SDL_WINDOWEVENT:
        if (event->window.event != SDL_WINDOWEVENT_CLOSE) {
            forward_unless_scanning(*event);
            break;
        }
        // The player closed the window: before a game there is nothing to
        // lose, in one the settings menu asks first.
        if (!vantor::game_has_started()) {
            vantor::request_exit();
            return 1;
        }
        shell_ui().open_quit_game_prompt();
        shell_ui().refresh_input_mode();
        break;
    case SDL_KEYDOWN:
        handle_key_down(*event);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (input_scan_device() == scanning(InputDevice::Controller)) {
            capture_axis(*event);
        } else {
            forward_unless_scanning(*event);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (get_input_scan_state()) {
            capture_button(*event);
        } else {
            forward(*event);
        }
        break;
    case SDL_CONTROLLERBUTTONUP:
        forward(*event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // SDL gives a device index in `which` here, but an instance id in the removal event below;
        // the two are not interchangeable.
        add_controller(event->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        remove_controller(event->cdevice.which);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        break;
    case SDL_SYSWMEVENT:
        note_window_system_event(*event->syswm.msg);
        break;
    case SDL_DROPFILE:
        if (event->drop.file != nullptr) {
            dropped_files.emplace_back(std::string(event->drop.file));
            // SDL leaves this string to the receiver to free; the list already holds its own copy.
            SDL_free(event->drop.file);
        }
        break;
    case SDL_DROPBEGIN:
        // Each drop starts with an empty list, so files of an earlier one are not handed over
        // again.
        clear_dropped_files();
        break;
    case SDL_DROPCOMPLETE:
        shell_ui().drop_files(dropped_files);
        break;
    default:
        forward_unless_scanning(*event);
        break;
    }
    return 0;
}

void set_cursor_visible(bool allowed) {
    cursor_allowed.exchange(allowed);
}

void clear_dropped_files() {
    dropped_files.clear();
}

void pump_sdl_events_impl() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0 && !quit_requested) {
        quit_requested = sdl_event_filter(nullptr, &event) == 1;
        // Worked out after each event, since handling one may open or close a menu. The mouse
        // turns relative only in a started game with no menu capturing input and a nonzero
        // sensitivity, and the cursor is then hidden whatever set_cursor_visible asked for.
        const bool relative =
            get_mouse_sensitivity() != 0 && !shell_ui().is_context_capturing_input() && vantor::game_has_started();
        SDL_ShowCursor(!relative && cursor_allowed.load() ? SDL_ENABLE : SDL_DISABLE);
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }
    if (!mod_menu_refreshed && vantor::game_has_started()) {
        mod_menu_refreshed = true;
        shell_ui().refresh_mod_menu();
    }
    shell_ui().show_pending_message_boxes();
}

}  // namespace tollan64
