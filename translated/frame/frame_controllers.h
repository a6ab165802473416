#pragma once
// Controller polling and rumble: the controller thread and its frame tick,
// the pad copy into the game's area, rumble patterns and the per-frame motor
// step, which drives the main loop's two motor switches.
#include <cstdint>

#include "records/addresses.h"
#include "records/controller.h"
#include "halden/context.h"

// The rumble step of every frame, for ports 0 to 3.
[[gnu::noinline]] void func_80002EF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port, a1 pattern: v0 = the pattern id, or -1 while rumble is off.
[[gnu::noinline]] void func_8000320C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 pattern id: v0 = 1 when a port runs it (its stop is requested), else 0.
[[gnu::noinline]] void func_800032D8(std::uint8_t* rdram, RegisterContext* ctx);
// Rumble off for good, then every pattern and motor stopped (no lock).
[[gnu::noinline]] void func_8000338C(std::uint8_t* rdram, RegisterContext* ctx);
// Every pattern and motor stopped, under the controller lock.
[[gnu::noinline]] void func_80003458(std::uint8_t* rdram, RegisterContext* ctx);
// The controller thread's function; never returns.
[[gnu::noinline]] void func_80003540(std::uint8_t* rdram, RegisterContext* ctx);
// Starts the controller thread and registers its frame tick as a retrace
// callback.
[[gnu::noinline]] void func_8000367C(std::uint8_t* rdram, RegisterContext* ctx);
// Copies the pads into the game's area; v0 = 1.
[[gnu::noinline]] void func_80003724(std::uint8_t* rdram, RegisterContext* ctx);
// a0 (low byte) 1 = set, a1 area: v0 = 1 when set, else 0.
[[gnu::noinline]] void func_80003834(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port: v0 = its pattern-active byte.
[[gnu::noinline]] void func_80003880(std::uint8_t* rdram, RegisterContext* ctx);
// a0 port: its motor is probed again; v0 = 1.
[[gnu::noinline]] void func_800038B8(std::uint8_t* rdram, RegisterContext* ctx);
// The retrace callback: one frame tick for the controller thread.
[[gnu::noinline]] void func_80003980(std::uint8_t* rdram, RegisterContext* ctx);
// Stops the controller thread once no poll is in progress.
[[gnu::noinline]] void func_800039B4(std::uint8_t* rdram, RegisterContext* ctx);
// Starts the controller thread again.
[[gnu::noinline]] void func_80003A10(std::uint8_t* rdram, RegisterContext* ctx);
// The controller start-up: rumble on, no pad copy area, the controller lock
// free, then the controller thread started.
[[gnu::noinline]] void func_80003A38(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::frame {

inline constexpr std::uint32_t controller_thread_priority = 118;
inline constexpr std::uint32_t event_controller = 5;

// Status error bytes of a port with nothing usable on it.
inline constexpr std::uint8_t error_no_response = 8;
inline constexpr std::uint8_t error_absent = 4;

}  // namespace translated::frame
