/*
 * Keeps the table that ties 21 game and menu inputs to keys, controller buttons and axes, with two
 * slots per input on each of two devices, and turns bindings into text drawn with the UI's symbol
 * font. An input is an index from 0 to 20 that means the same in the name lists, the default lists
 * and the table. Each slot is one 64-bit atomic, so the table needs no lock. Two more atomics
 * carry a scan: start_input_scan picks a device, capture_scanned_input ends the scan and leaves
 * its result, and take_scanned_input collects that result once.
 */
#include "shell/input_bindings.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace tollan64 {

namespace {

constexpr int input_count = 21;

const std::vector<std::string> input_enum_names = {
    "A",          "B",          "Z",          "START",      "L",           "R",           "C_UP",
    "C_LEFT",     "C_DOWN",     "C_RIGHT",    "DPAD_UP",    "DPAD_RIGHT",  "DPAD_DOWN",   "DPAD_LEFT",
    "Y_AXIS_POS", "Y_AXIS_NEG", "X_AXIS_NEG", "X_AXIS_POS", "TOGGLE_MENU", "ACCEPT_MENU", "APPLY_MENU",
};

constexpr InputField key(std::int32_t scancode) {
    return make_input_field(InputType::KeyboardKey, scancode);
}
constexpr InputField button(std::int32_t index) {
    return make_input_field(InputType::ControllerButton, index);
}
// SDL numbers axes from 0, and 0 cannot carry a sign, so the id is the SDL index plus one with the
// direction as its sign: axis(-4) is SDL axis 3 pushed negative, axis(1) is SDL axis 0 pushed
// positive.
constexpr InputField axis(std::int32_t signed_axis) {
    return make_input_field(InputType::ControllerAxis, signed_axis);
}


const std::vector<std::string> input_names = {
    "A Button",    "B Button",      "Z Trigger",     "Start",      "L Button",   "R Button",
    "C-Up",        "C-Left",        "C-Down",        "C-Right",    "D-Pad Up",   "D-Pad Right",
    "D-Pad Down",  "D-Pad Left",    "Stick Up",      "Stick Down", "Stick Left", "Stick Right",
    "Toggle Menu", "Accept (Menu)", "Apply (Menu)",
};

// The lists live as long as the program, so callers may hold on to the returned reference. A
// negative index is refused before the cast to size_t could turn it into a huge one.
const std::string& name_at(const std::vector<std::string>& names, int input) {
    if (input < 0 || input >= static_cast<int>(names.size())) {
        throw std::out_of_range("invalid vector subscript");
    }
    return names[static_cast<std::size_t>(input)];
}

// One code point as UTF-8.
std::string utf8(char32_t code_point) {
    std::string text;
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+242E becomes E2 90 AE.
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code_point >> 18));
        text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return text;
}

// The keys the UI's symbol font has a glyph for, by SDL scancode.
const std::unordered_map<int, std::string> key_glyphs = [] {
    std::unordered_map<int, std::string> glyphs;
    // Both ends are included, and code points rise in step with scancodes: in the first run, 4
    // gives U+FF21 and 29 gives U+FF3A.
    auto run = [&](int first_scancode, int last_scancode, char32_t first_code_point) {
        for (int scancode = first_scancode; scancode <= last_scancode; ++scancode) {
            glyphs[scancode] = utf8(first_code_point + static_cast<char32_t>(scancode - first_scancode));
        }
    };
    run(4, 29, U'\uFF21');   // A to Z
    run(30, 38, U'\uFF11');  // 1 to 9
    // Zero cannot join the run above: its scancode follows that of 9, but its code point comes
    // before that of 1.
    glyphs[39] = utf8(U'\uFF10');
    run(58, 69, U'\u2460');  // F1 to F12
    glyphs[80] = utf8(U'\u23F4');
    glyphs[79] = utf8(U'\u23F5');
    glyphs[82] = utf8(U'\u23F6');
    glyphs[81] = utf8(U'\u23F7');
    const std::pair<int, char32_t> single[] = {
        {40, U'\u242E'}, {41, U'\u242F'}, {42, U'\u242D'}, {43, U'\u242B'}, {44, U'\u243A'},
        {57, U'\u242C'}, {83, U'\u2433'}, {70, U'\u2430'}, {71, U'\u2431'}, {72, U'\u2432'},
        {73, U'\u2434'}, {74, U'\u2435'}, {75, U'\u2436'}, {76, U'\u2437'}, {77, U'\u2438'},
        {78, U'\u2439'},
    };
    for (const auto& [scancode, code_point] : single) {
        glyphs[scancode] = utf8(code_point);
    }
    // Both shift keys share one glyph, so a letter in front tells left from right.
    glyphs[225] = "L" + utf8(U'\u2429');
    glyphs[229] = "R" + utf8(U'\u2429');
    return glyphs;
}();

// Controller buttons by SDL index; 0 where the font has no glyph.
constexpr char32_t button_glyphs[] = {
    U'\u21A7', U'\u21A6', U'\u21A4', U'\u21A5', U'\u21FA', U'\u21F9', U'\u21FB',
    U'\u21BA', U'\u21BB', U'\u2198', U'\u2199', U'\u219F', U'\u21A1', U'\u219E',
    U'\u21A0', 0,          0,          0,          0,          0,          U'\u21E7',
};

// Controller axes by SDL index: positive direction, negative direction.
constexpr char32_t axis_glyphs[][2] = {
    {U'\u21C0', U'\u21BC'}, {U'\u21C2', U'\u21BE'}, {U'\u21C1', U'\u21BD'},
    {U'\u21C3', U'\u21BF'}, {U'\u2196', U'\u21DC'}, {U'\u2197', U'\u21DD'},
};

std::atomic<std::uint32_t> scan_device{no_input_scan};
// A packed field, or 0 while there is nothing to collect.
std::atomic<std::uint64_t> captured_input{0};

using DeviceTable = std::array<std::array<std::atomic<std::uint64_t>, 2>, input_count>;
// Indexed by device, then input, then slot. It starts out zeroed; the default lists below are not
// copied in by this file.
std::array<DeviceTable, 2> binding_tables{};

void check_input(unsigned input) {
    if (input >= static_cast<unsigned>(input_count)) {
        throw std::out_of_range("invalid array<T, N> subscript");
    }
}

// Only the device is range-checked here, by at(). Callers must have checked the input and the slot
// first, since plain subscripts do not.
std::atomic<std::uint64_t>& binding_slot(unsigned input, std::size_t slot, InputDevice device) {
    return binding_tables.at(static_cast<std::size_t>(device))[input][slot];
}

}  // namespace

// Rows follow the order of input_enum_names, so moving one rebinds other inputs. A key may serve
// twice: 40 (Return) is both START and ACCEPT_MENU.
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
    return name_at(input_enum_names, input);
}

const std::string& get_input_name(int input) {
    return name_at(input_names, input);
}

// An unknown name gives 21, one past the last input. Callers must test for it, because the lookups
// by index throw on that value.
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
    // A bad slot reads as unbound, whereas a bad input throws.
    if (slot >= 2) {
        return empty_binding;
    }
    // Relaxed order is enough because type and id travel in a single atomic value, so a reader
    // cannot see half of a change.
    return unpack_input_field(binding_slot(input, slot, device).load(std::memory_order_relaxed));
}

std::array<InputField, 2> get_input_bindings(unsigned input, InputDevice device) {
    check_input(input);
    // The slots are loaded one after the other, so a write from another thread in between can pair
    // an old first slot with a new second one.
    const auto& slots = binding_tables.at(static_cast<std::size_t>(device))[input];
    return {unpack_input_field(slots[0].load(std::memory_order_relaxed)),
            unpack_input_field(slots[1].load(std::memory_order_relaxed))};
}

void set_input_binding(unsigned input, std::size_t slot, InputDevice device, InputField value) {
    check_input(input);
    if (slot >= 2) {
        return;
    }
    binding_slot(input, slot, device).store(pack_input_field(value), std::memory_order_relaxed);
}

std::string get_binding_display_name(InputField binding) {
    switch (static_cast<InputType>(binding.input_type)) {
    case InputType::None:
        return {};
    case InputType::KeyboardKey:
        return get_key_name(binding.input_id);
    case InputType::ControllerButton:
        return get_button_name(static_cast<unsigned>(binding.input_id));
    case InputType::ControllerAxis:
        return get_axis_name(binding.input_id);
    }
    // Reached when the stored number matches none of the cases above; the raw type and id are
    // shown instead.
    return std::to_string(binding.input_type) + "," + std::to_string(binding.input_id);
}

std::string get_key_name(int scancode) {
    const auto found = key_glyphs.find(scancode);
    // A key without a glyph shows its scancode in decimal.
    return found != key_glyphs.end() ? found->second : std::to_string(scancode);
}

std::string get_button_name(unsigned button) {
    // Index 15 has a zero entry and 21 is past the table, so they read "Button 15" and "Button
    // 21". A negative id cast to unsigned also lands past the end.
    if (button < std::size(button_glyphs) && button_glyphs[button] != 0) {
        return utf8(button_glyphs[button]);
    }
    return "Button " + std::to_string(button);
}

std::string get_axis_name(int axis_id) {
    // Widened first: the magnitude of INT32_MIN does not fit in an int.
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(axis_id));
    const bool positive = axis_id > 0;
    // Undoes the plus-one numbering: -4 picks row 3, second column. Six axes have glyphs, so 7
    // falls through to "Axis 6+" and -7 to "Axis 6-".
    if (magnitude >= 1 && magnitude <= static_cast<std::int64_t>(std::size(axis_glyphs))) {
        return utf8(axis_glyphs[magnitude - 1][positive ? 0 : 1]);
    }
    return "Axis " + std::to_string(magnitude - 1) + (positive ? "+" : "-");
}

void start_input_scan(InputDevice device) {
    // Cleared before the scan opens, so a result left from an earlier scan is not taken for this
    // one's.
    captured_input.store(0);
    scan_device.store(static_cast<std::uint32_t>(device));
}

void stop_input_scan() {
    // Leaves captured_input alone, so a result that has already arrived can still be collected.
    scan_device.store(no_input_scan);
}

bool get_input_scan_state() {
    return scan_device.load() != no_input_scan;
}

std::uint32_t input_scan_device() {
    return scan_device.load();
}

void capture_scanned_input(InputField binding) {
    // The scan is closed before the result is published, so whoever collects the result finds this
    // scan already over.
    scan_device.store(no_input_scan);
    captured_input.store(pack_input_field(binding));
}

std::uint64_t take_scanned_input() {
    // Reading and clearing are one atomic step, so two callers cannot both receive the same
    // capture.
    return captured_input.exchange(0);
}

}  // namespace tollan64
