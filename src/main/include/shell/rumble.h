#pragma once
// The game's rumble accessory switch turned into a smooth vibration of every
// open controller, ramped once per vertical-blank tick.
namespace tollan64 {

// The game's switch for a port; only port 0 has an accessory.
void set_rumble(int port, bool on);
// After each VI tick: moves the level towards the switch and sends it.
void vi_tick_callback();

}  // namespace tollan64
