/*
 * Checks the input binding table, the text shown for a binding, and the scan that captures one
 * input for rebinding. Bindings and scan state are held behind free functions and carry over from
 * one call to the next, so the order of calls within a test matters. A captured input travels as
 * one packed 64-bit number, in which 0 stands for nothing captured.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "shell/input_bindings.h"

namespace {

using namespace tollan64;

// A short name for the function, to keep the tables below readable.
constexpr auto of = make_input_field;

TEST(InputBindings, DisplayNamesOfTheInputs) {
    EXPECT_EQ(get_input_name(0), "A Button");
    EXPECT_EQ(get_input_name(2), "Z Trigger");
    EXPECT_EQ(get_input_name(14), "Stick Up");
    EXPECT_EQ(get_input_name(19), "Accept (Menu)");
    EXPECT_EQ(get_input_name(20), "Apply (Menu)");
    // The two nearest indices outside the valid range, which runs from 0 to 20.
    for (int outside : {-1, 21}) {
        try {
            get_input_name(outside);
            // Reached only when the call above did not throw.
            ADD_FAILURE() << outside;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vector subscript");
        }
    }
}

TEST(InputBindings, OutOfRangeSlotsAreAbsorbedAndInputsRaise) {
    set_input_binding(5, 0, InputDevice::Keyboard, of(InputType::KeyboardKey, 21));
    // Slot 7 does not exist: the write must neither throw nor land in slot 0, which still has to
    // read 21 below. A bad input index, unlike a bad slot, throws on both reading and writing.
    set_input_binding(5, 7, InputDevice::Keyboard, of(InputType::KeyboardKey, 99));
    EXPECT_EQ(get_input_binding(5, 0, InputDevice::Keyboard), of(InputType::KeyboardKey, 21));
    EXPECT_EQ(get_input_binding(5, 2, InputDevice::Keyboard), empty_binding);
    EXPECT_THROW(get_input_binding(21, 0, InputDevice::Keyboard), std::out_of_range);
    EXPECT_THROW(set_input_binding(21, 0, InputDevice::Controller, empty_binding), std::out_of_range);
}

struct DisplayCase {
    InputField binding;
    const char* text;
};

TEST(InputBindings, DisplayTextOfBindings) {
    // An axis id carries the direction in its sign and the axis number plus one in its size: 7
    // reads "Axis 6+" and -7 "Axis 6-". So 0 gives "Axis -1-", and INT_MIN gives 2147483648 - 1 =
    // 2147483647, which plain int negation could not reach without overflow. Keys without a symbol
    // show their number, buttons "Button" and the number, and the type numbers 2 and 9 show as the
    // raw pair.
    const DisplayCase cases[] = {
        {of(InputType::None, 0), ""},
        {of(InputType::KeyboardKey, 44), "\u243A"},
        {of(InputType::KeyboardKey, 100), "100"},
        {of(InputType::KeyboardKey, 4), "\uFF21"},
        {of(InputType::KeyboardKey, 29), "\uFF3A"},
        {of(InputType::KeyboardKey, 39), "\uFF10"},
        {of(InputType::KeyboardKey, 69), "\u246B"},
        {of(InputType::KeyboardKey, 79), "\u23F5"},
        {of(InputType::KeyboardKey, 225), "L\u2429"},
        {of(InputType::KeyboardKey, 229), "R\u2429"},
        {of(InputType::KeyboardKey, -5), "-5"},
        {of(InputType::ControllerButton, 0), "\u21A7"},
        {of(InputType::ControllerButton, 14), "\u21A0"},
        {of(InputType::ControllerButton, 15), "Button 15"},
        {of(InputType::ControllerButton, 16), "Button 16"},
        {of(InputType::ControllerButton, 20), "\u21E7"},
        {of(InputType::ControllerButton, 21), "Button 21"},
        {of(InputType::ControllerAxis, 1), "\u21C0"},
        {of(InputType::ControllerAxis, -3), "\u21BD"},
        {of(InputType::ControllerAxis, 6), "\u2197"},
        {of(InputType::ControllerAxis, -6), "\u21DD"},
        {of(InputType::ControllerAxis, 7), "Axis 6+"},
        {of(InputType::ControllerAxis, -7), "Axis 6-"},
        {of(InputType::ControllerAxis, 0), "Axis -1-"},
        {of(InputType::ControllerAxis, INT_MIN), "Axis 2147483647-"},
        {{2, 5}, "2,5"},
        {{9, -1}, "9,-1"},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(get_binding_display_name(c.binding), c.text) << c.binding.input_type << "," << c.binding.input_id;
    }
}

TEST(InputBindings, ACaptureIsTakenOnceAndANewScanDiscardsAnUntakenOne) {
    // Holds only if nothing run earlier in the process left a scan going.
    EXPECT_FALSE(get_input_scan_state());
    start_input_scan(InputDevice::Keyboard);
    EXPECT_TRUE(get_input_scan_state());
    EXPECT_EQ(input_scan_device(), static_cast<std::uint32_t>(InputDevice::Keyboard));

    const InputField space = of(InputType::KeyboardKey, 44);
    capture_scanned_input(space);
    EXPECT_FALSE(get_input_scan_state()) << "a capture ends the scan";
    EXPECT_EQ(unpack_input_field(take_scanned_input()), space);
    // Taking empties the store, so a second take returns 0 and not the same key again.
    EXPECT_EQ(take_scanned_input(), 0u);

    start_input_scan(InputDevice::Controller);
    EXPECT_EQ(take_scanned_input(), 0u) << "nothing captured yet";
    const InputField trigger = of(InputType::ControllerAxis, -6);
    capture_scanned_input(trigger);
    EXPECT_EQ(take_scanned_input(), pack_input_field(trigger)) << "a capture after a take is returned";

    // Nothing takes this capture before the next scan starts, so a start that kept it would hand
    // the old key to the new scan.
    capture_scanned_input(space);
    start_input_scan(InputDevice::Keyboard);
    EXPECT_EQ(take_scanned_input(), 0u) << "the untaken capture is discarded";
    // Ends the scan without a capture, and leaves none running for later tests.
    stop_input_scan();
    EXPECT_FALSE(get_input_scan_state());
}

TEST(InputBindings, PackedFormHasTheKindLowAndTheIdHigh) {
    // The id -1 fills the high 32 bits with ones, and the low half must still read 4, the kind,
    // untouched by the sign.
    EXPECT_EQ(pack_input_field(of(InputType::ControllerAxis, -1)), 0xFFFFFFFF00000004ull);
    // This is why a take can use 0 to mean that there was no capture.
    EXPECT_EQ(pack_input_field(empty_binding), 0u);
}

}  // namespace
