#pragma once
// The console controller state the game reads: port 0 is made from every
// bound keyboard key and every open game controller; ports 1 to 3 are empty.
#include <cstdint>
#include <span>

#include "shell/input_bindings.h"

namespace tollan64 {

// Before each controller read: the keyboard snapshot, the active
// controllers, and what those held (buttons and axes), which the reads below
// answer from until the next poll.
void poll_input();
// Port 0 only: the N64 button word and the stick in -1..1, positive y up.
bool get_n64_input(int port, std::uint16_t* buttons, float* x, float* y);
// Device kind in the low half, accessory kind in the high half.
std::uint64_t get_connected_device_info(int port);

bool ui_captures_input();

// 0..1 for one binding; an axis counts as pressed from half travel on.
float get_binding_value(InputField binding);
bool is_binding_pressed(InputField binding);
bool are_bindings_pressed(std::span<const InputField> bindings);
float get_bindings_value(std::span<const InputField> bindings);
// The direction of a signed axis id summed over the controllers, 0..1.
float get_controller_axis_value(int axis_id);
// A square deadzone of the configured percentage, rescaled to full travel.
void apply_joystick_deadzone(float x, float y, float* out_x, float* out_y);

}  // namespace tollan64
