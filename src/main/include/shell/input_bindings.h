#pragma once
// The two binding tables (controller and keyboard) of the 21 game inputs, two
// slots each, their names in the configuration file and the default bindings.
#include <array>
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

constexpr InputField make_input_field(InputType type, std::int32_t id) {
    return {static_cast<std::uint32_t>(type), id};
}

// The 64-bit form of a binding, in which a capture travels between threads.
constexpr std::uint64_t pack_input_field(InputField field) {
    return static_cast<std::uint64_t>(field.input_type) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(field.input_id)) << 32);
}
constexpr InputField unpack_input_field(std::uint64_t packed) {
    return {static_cast<std::uint32_t>(packed), static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32))};
}

// Per game input, the bindings that slot 0 and slot 1 get by default.
using DefaultBindings = std::vector<std::vector<InputField>>;
extern const DefaultBindings default_keyboard_bindings;
extern const DefaultBindings default_controller_bindings;

int get_input_count();

// The input's key in "controls.json"; std::out_of_range outside 0 to 20.
const std::string& get_input_enum_name(int input);
// What the controls menu calls the input; std::out_of_range outside 0 to 20.
const std::string& get_input_name(int input);

// Index of the first name equal byte for byte, or get_input_count() when none.
int get_input_from_enum_name(const std::string& name);

// Whole bindings, read and written as one value so a reader on another thread
// sees the old or the new one. An input above 20 raises std::out_of_range; a
// slot of 2 or more reads as empty and is never written.
InputField get_input_binding(unsigned input, std::size_t slot, InputDevice device);
void set_input_binding(unsigned input, std::size_t slot, InputDevice device, InputField value);
// Both slots of an input, each read as get_input_binding reads it: a
// controller read asks for every input's pair at once.
std::array<InputField, 2> get_input_bindings(unsigned input, InputDevice device);

// The text the controls menu shows for a binding: code points of the UI's
// symbol font where a key, button or axis has one, numbers otherwise.
std::string get_binding_display_name(InputField binding);
std::string get_key_name(int scancode);
std::string get_button_name(unsigned button);
std::string get_axis_name(int axis_id);

// A binding scan: the next suitable key, button or axis of `device` becomes
// the capture. The event pump captures; the UI thread takes the capture.
inline constexpr std::uint32_t no_input_scan = 2;
void start_input_scan(InputDevice device);
void stop_input_scan();
bool get_input_scan_state();
// The device being scanned, or no_input_scan.
std::uint32_t input_scan_device();
// Ends the scan before publishing the binding, so no second input of the same
// gesture is captured over it.
void capture_scanned_input(InputField binding);
// The capture in packed form, or 0; each capture is returned once.
std::uint64_t take_scanned_input();

}  // namespace tollan64
