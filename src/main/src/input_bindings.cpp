#include "shell/input_bindings.h"

#include <array>
#include <atomic>
#include <stdexcept>

namespace tollan64 {

namespace {

constexpr int input_count = 21;

const std::vector<std::string> input_enum_names = {
    "A",          "B",          "Z",          "START",      "L",           "R",           "C_UP",
    "C_LEFT",     "C_DOWN",     "C_RIGHT",    "DPAD_UP",    "DPAD_RIGHT",  "DPAD_DOWN",   "DPAD_LEFT",
    "Y_AXIS_POS", "Y_AXIS_NEG", "X_AXIS_NEG", "X_AXIS_POS", "TOGGLE_MENU", "ACCEPT_MENU", "APPLY_MENU",
};

constexpr InputField key(std::int32_t scancode) {
    return {static_cast<std::uint32_t>(InputType::KeyboardKey), scancode};
}
constexpr InputField button(std::int32_t index) {
    return {static_cast<std::uint32_t>(InputType::ControllerButton), index};
}
constexpr InputField axis(std::int32_t signed_axis) {
    return {static_cast<std::uint32_t>(InputType::ControllerAxis), signed_axis};
}

std::uint64_t pack(InputField field) {
    return static_cast<std::uint64_t>(field.input_type) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(field.input_id)) << 32);
}

InputField unpack(std::uint64_t packed) {
    return {static_cast<std::uint32_t>(packed), static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))};
}

using DeviceTable = std::array<std::array<std::atomic<std::uint64_t>, 2>, input_count>;
std::array<DeviceTable, 2> binding_tables{};

void check_input(unsigned input) {
    if (input >= static_cast<unsigned>(input_count)) {
        throw std::out_of_range("invalid array<T, N> subscript");
    }
}

std::atomic<std::uint64_t>& binding_slot(unsigned input, std::size_t slot, InputDevice device) {
    return binding_tables.at(static_cast<std::size_t>(device))[input][slot];
}

}  // namespace

const DefaultBindings default_keyboard_bindings = {
    {key(44)}, {key(225)}, {key(20)}, {key(40)}, {key(8)},  {key(21)}, {key(82)},
    {key(80)}, {key(81)},  {key(79)}, {key(12)}, {key(15)}, {key(14)}, {key(13)},
    {key(26)}, {key(22)},  {key(4)},  {key(7)},  {key(41)}, {key(40)}, {key(9)},
};

const DefaultBindings default_controller_bindings = {
    {button(0)},             // A
    {button(2)},             // B
    {axis(5)},               // Z: left trigger
    {button(6)},             // START
    {button(9)},             // L: left shoulder
    {axis(6)},               // R: right trigger
    {axis(-4), button(8)},   // C_UP: right stick up, right stick press
    {axis(-3), button(3)},   // C_LEFT: right stick left, Y
    {axis(4), button(10)},   // C_DOWN: right stick down, right shoulder
    {axis(3), button(1)},    // C_RIGHT: right stick right, B
    {button(11)},            // DPAD_UP
    {button(14)},            // DPAD_RIGHT
    {button(12)},            // DPAD_DOWN
    {button(13)},            // DPAD_LEFT
    {axis(-2)},              // Y_AXIS_POS: left stick up
    {axis(2)},               // Y_AXIS_NEG: left stick down
    {axis(-1)},              // X_AXIS_NEG: left stick left
    {axis(1)},               // X_AXIS_POS: left stick right
    {button(4)},             // TOGGLE_MENU: Back
    {button(0)},             // ACCEPT_MENU
    {button(2), button(6)},  // APPLY_MENU: X, Start
};

int get_input_count() {
    return input_count;
}

const std::string& get_input_enum_name(int input) {
    if (input < 0 || input >= static_cast<int>(input_enum_names.size())) {
        throw std::out_of_range("invalid vector subscript");
    }
    return input_enum_names[static_cast<std::size_t>(input)];
}

int get_input_from_enum_name(const std::string& name) {
    for (std::size_t i = 0; i < input_enum_names.size(); ++i) {
        if (input_enum_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return input_count;
}

InputField get_input_binding(unsigned input, std::size_t slot, InputDevice device) {
    check_input(input);
    if (slot >= 2) {
        return empty_binding;
    }
    return unpack(binding_slot(input, slot, device).load(std::memory_order_relaxed));
}

void set_input_binding(unsigned input, std::size_t slot, InputDevice device, InputField value) {
    check_input(input);
    if (slot >= 2) {
        return;
    }
    binding_slot(input, slot, device).store(pack(value), std::memory_order_relaxed);
}

}  // namespace tollan64
