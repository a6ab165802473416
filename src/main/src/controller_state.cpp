#include "shell/controller_state.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "shell/input_devices.h"
#include "shell/services.h"
#include "ui/settings.h"

namespace tollan64 {

namespace {

// SDL owns the key-state array and updates it on the main thread; the game
// thread reads it without a lock, as SDL allows.
std::atomic<const Uint8*> key_states{nullptr};
std::atomic<int> key_count{0};
std::atomic<std::uint16_t> modifier_state{0};

constexpr std::uint16_t alt_modifiers = KMOD_LALT | KMOD_RALT;
constexpr int return_scancode = SDL_SCANCODE_RETURN;
constexpr unsigned highest_button = SDL_CONTROLLER_BUTTON_TOUCHPAD;
constexpr int axis_count = SDL_CONTROLLER_AXIS_MAX;

struct ButtonBit {
    GameInput input;
    std::uint16_t bit;
};
constexpr ButtonBit button_bits[] = {
    {GameInput::A, 0x8000},        {GameInput::B, 0x4000},          {GameInput::Z, 0x2000},
    {GameInput::START, 0x1000},    {GameInput::DPAD_UP, 0x0800},    {GameInput::DPAD_DOWN, 0x0400},
    {GameInput::DPAD_LEFT, 0x0200}, {GameInput::DPAD_RIGHT, 0x0100}, {GameInput::L, 0x0020},
    {GameInput::R, 0x0010},        {GameInput::C_UP, 0x0008},       {GameInput::C_DOWN, 0x0004},
    {GameInput::C_LEFT, 0x0002},   {GameInput::C_RIGHT, 0x0001},
};

// Both slots of an input, read on every controller read: one lookup for the
// pair, kept off the heap.
std::array<InputField, 2> bindings_of(GameInput input, InputDevice device) {
    return get_input_bindings(static_cast<unsigned>(input), device);
}

float key_value(int scancode) {
    const Uint8* states = key_states.load();
    if (states == nullptr || scancode < 0 || scancode >= key_count.load() || states[scancode] == 0) {
        return 0.0f;
    }
    // Alt+Return switches full screen and never reaches the game.
    if (scancode == return_scancode && (modifier_state.load() & alt_modifiers) != 0) {
        return 0.0f;
    }
    return 1.0f;
}

// What every open controller held at the last poll, combined. The console
// latches its controllers when a read starts, and a read asks for dozens of
// bindings: taking SDL's joystick lock for each of them, per controller, was
// most of a read's cost. Each field is atomic on its own; a poll racing a read
// gives that read a mix of two polls, as live reads did.
std::atomic<std::uint32_t> buttons_held{0};
std::array<std::atomic<float>, axis_count> axis_positive{};
std::array<std::atomic<float>, axis_count> axis_negative{};

void snapshot_controllers() {
    std::uint32_t held = 0;
    std::array<float, axis_count> positive{};
    std::array<float, axis_count> negative{};
    for_each_active_controller([&](SDL_GameController* controller) {
        for (unsigned button = 0; button <= highest_button; ++button) {
            if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)) != 0) {
                held |= 1u << button;
            }
        }
        for (int axis = 0; axis < axis_count; ++axis) {
            const float value =
                static_cast<float>(SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis))) /
                32768.0f;
            positive[axis] += std::clamp(value, 0.0f, 1.0f);
            negative[axis] += std::clamp(-value, 0.0f, 1.0f);
        }
    });
    buttons_held.store(held, std::memory_order_relaxed);
    for (int axis = 0; axis < axis_count; ++axis) {
        axis_positive[axis].store(std::clamp(positive[axis], 0.0f, 1.0f), std::memory_order_relaxed);
        axis_negative[axis].store(std::clamp(negative[axis], 0.0f, 1.0f), std::memory_order_relaxed);
    }
}

float button_value(int button) {
    if (static_cast<unsigned>(button) > highest_button) {
        return 0.0f;
    }
    return (buttons_held.load(std::memory_order_relaxed) >> button) & 1u ? 1.0f : 0.0f;
}

float deadzoned(float value, float deadzone) {
    // A full deadzone would divide zero by zero at full deflection.
    if (deadzone >= 1.0f || deadzone > std::fabs(value)) {
        return 0.0f;
    }
    return value > 0.0f ? (value - deadzone) / (1.0f - deadzone) : (value + deadzone) / (1.0f - deadzone);
}

float axis_value(int axis_id) {
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(axis_id));
    if (magnitude < 1 || magnitude > axis_count) {
        return 0.0f;
    }
    const auto& direction = axis_id < 0 ? axis_negative : axis_positive;
    return direction[static_cast<std::size_t>(magnitude - 1)].load(std::memory_order_relaxed);
}

float binding_value(InputField binding) {
    switch (static_cast<InputType>(binding.input_type)) {
    case InputType::KeyboardKey:
        return key_value(binding.input_id);
    case InputType::ControllerButton:
        return button_value(binding.input_id);
    case InputType::ControllerAxis:
        return axis_value(binding.input_id);
    case InputType::None:
        break;
    }
    return 0.0f;
}

bool binding_pressed(InputField binding) {
    const float value = binding_value(binding);
    return binding.input_type == static_cast<std::uint32_t>(InputType::ControllerAxis) ? value >= 0.5f
                                                                                       : value != 0.0f;
}

bool pair_pressed(const std::array<InputField, 2>& bindings) {
    return binding_pressed(bindings[0]) || binding_pressed(bindings[1]);
}

float pair_value(const std::array<InputField, 2>& bindings) {
    return std::clamp(binding_value(bindings[0]) + binding_value(bindings[1]), 0.0f, 1.0f);
}

float stick_axis(InputDevice device, GameInput positive, GameInput negative) {
    return pair_value(bindings_of(positive, device)) - pair_value(bindings_of(negative, device));
}

}  // namespace

void poll_input() {
    int count = 0;
    key_states.store(SDL_GetKeyboardState(&count));
    key_count.store(count);
    modifier_state.store(static_cast<std::uint16_t>(SDL_GetModState()));
    refresh_active_controllers();
    snapshot_controllers();
}

bool ui_captures_input() {
    return shell_ui().is_context_capturing_input();
}

float get_binding_value(InputField binding) {
    return binding_value(binding);
}

bool is_binding_pressed(InputField binding) {
    return binding_pressed(binding);
}

bool are_bindings_pressed(std::span<const InputField> bindings) {
    return std::any_of(bindings.begin(), bindings.end(), binding_pressed);
}

float get_bindings_value(std::span<const InputField> bindings) {
    float sum = 0.0f;
    for (InputField binding : bindings) {
        sum += binding_value(binding);
    }
    return std::clamp(sum, 0.0f, 1.0f);
}

float get_controller_axis_value(int axis_id) {
    return axis_value(axis_id);
}

void apply_joystick_deadzone(float x, float y, float* out_x, float* out_y) {
    // The setting's setter takes any number; outside 0..100 percent the stick
    // would drift or invert.
    const float deadzone = std::clamp(static_cast<float>(get_joystick_deadzone()) / 100.0f, 0.0f, 1.0f);
    *out_x = deadzoned(x, deadzone);
    *out_y = deadzoned(y, deadzone);
}

bool get_n64_input(int port, std::uint16_t* buttons, float* x, float* y) {
    if (port != 0) {
        return false;
    }
    std::uint16_t word = 0;
    float stick_x = 0.0f;
    float stick_y = 0.0f;
    if (!ui_captures_input()) {
        for (const ButtonBit& entry : button_bits) {
            if (pair_pressed(bindings_of(entry.input, InputDevice::Keyboard)) ||
                pair_pressed(bindings_of(entry.input, InputDevice::Controller))) {
                word |= entry.bit;
            }
        }
        float controller_x = stick_axis(InputDevice::Controller, GameInput::X_AXIS_POS, GameInput::X_AXIS_NEG);
        float controller_y = stick_axis(InputDevice::Controller, GameInput::Y_AXIS_POS, GameInput::Y_AXIS_NEG);
        apply_joystick_deadzone(controller_x, controller_y, &controller_x, &controller_y);
        // The keyboard's stick is all or nothing, so the deadzone never
        // applies to it.
        stick_x = stick_axis(InputDevice::Keyboard, GameInput::X_AXIS_POS, GameInput::X_AXIS_NEG) + controller_x;
        stick_y = stick_axis(InputDevice::Keyboard, GameInput::Y_AXIS_POS, GameInput::Y_AXIS_NEG) + controller_y;
    }
    *buttons = word;
    *x = std::clamp(stick_x, -1.0f, 1.0f);
    *y = std::clamp(stick_y, -1.0f, 1.0f);
    return true;
}

std::uint64_t get_connected_device_info(int port) {
    if (port != 0) {
        return 0;
    }
    constexpr std::uint64_t controller = 1;
    constexpr std::uint64_t accessory_pak = 1;
    return controller | (accessory_pak << 32);
}

}  // namespace tollan64
