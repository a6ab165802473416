#pragma once
// The two binding tables (controller and keyboard) of the 21 game inputs, two
// slots each, their names in the configuration file and the default bindings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tollan64 {

enum class InputType : std::uint32_t {
    None = 0,
    KeyboardKey = 1,       // input_id: SDL scancode
    ControllerButton = 3,  // input_id: SDL game-controller button
    ControllerAxis = 4,    // input_id: +(axis + 1) positive, -(axis + 1) negative direction
};

enum class InputDevice : std::uint32_t { Controller = 0, Keyboard = 1 };

enum class GameInput : std::uint32_t {
    A, B, Z, START, L, R, C_UP, C_LEFT, C_DOWN, C_RIGHT,
    DPAD_UP, DPAD_RIGHT, DPAD_DOWN, DPAD_LEFT,
    Y_AXIS_POS, Y_AXIS_NEG, X_AXIS_NEG, X_AXIS_POS,
    TOGGLE_MENU, ACCEPT_MENU, APPLY_MENU,
};

// One binding. Packed into 64 bits, input_type is the low half.
struct InputField {
    std::uint32_t input_type = 0;
    std::int32_t input_id = 0;

    friend bool operator==(const InputField&, const InputField&) = default;
};

inline constexpr InputField empty_binding{};

// Per game input, the bindings that slot 0 and slot 1 get by default.
using DefaultBindings = std::vector<std::vector<InputField>>;
extern const DefaultBindings default_keyboard_bindings;
extern const DefaultBindings default_controller_bindings;

int get_input_count();

// The input's key in "controls.json"; std::out_of_range outside 0 to 20.
const std::string& get_input_enum_name(int input);

// Index of the first name equal byte for byte, or get_input_count() when none.
int get_input_from_enum_name(const std::string& name);

// Whole bindings, read and written as one value so a reader on another thread
// sees the old or the new one. An input above 20 raises std::out_of_range; a
// slot of 2 or more reads as empty and is never written.
InputField get_input_binding(unsigned input, std::size_t slot, InputDevice device);
void set_input_binding(unsigned input, std::size_t slot, InputDevice device, InputField value);

}  // namespace tollan64
