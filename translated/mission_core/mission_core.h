#pragma once
// The missions overlay's core: its two entries and the playback of demo
// recordings, the mission's controller input, the script primitives on the
// mission's variables and flags, the events, end requests and speech that
// scripts ask for, the offset along an object's frame and the calls of the
// per-mission routines.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- entries and demo playback ----
// After overlay 0 is loaded: a demo's or recorded mode's flags saved, the picture variant set.
[[gnu::noinline]] void ovl0_run_mission_guess(std::uint8_t* rdram, RegisterContext* ctx);
// After a demo: the player's settings put back.
[[gnu::noinline]] void ovl0_entry_800b0a4c(std::uint8_t* rdram, RegisterContext* ctx);
// a0 recording number: the recording loaded and the demo's settings installed.
[[gnu::noinline]] void ovl0_func_800B0AB0(std::uint8_t* rdram, RegisterContext* ctx);
// The demo's settings installed, the player's saved.
[[gnu::noinline]] void ovl0_func_800B02A0(std::uint8_t* rdram, RegisterContext* ctx);
// f12 measured frame time: f0 the recording's, or f12 past its end.
[[gnu::noinline]] void ovl0_func_800B0B10(std::uint8_t* rdram, RegisterContext* ctx);
// a0 pad, a1 recording: this frame's recorded input fed into the pad, the end raised at its time.
[[gnu::noinline]] void ovl0_func_800B037C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- input ----
// a0 pad: its input and derived state cleared.
[[gnu::noinline]] void ovl0_func_800B04B8(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's input set up: every pad cleared with the layout's button map.
[[gnu::noinline]] void ovl0_func_800B054C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 frame time: this frame's input turned into the derived state.
[[gnu::noinline]] void ovl0_func_800B065C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 pad, a1 button map: the pad cleared with that map.
[[gnu::noinline]] void ovl0_func_800B090C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- variables and flags ----
// a0 byte variable, a1 value: v0 the old value (1 for variable 0, no store).
[[gnu::noinline]] void ovl0_func_800B8E0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 zero-terminated list of byte variables, a1 value: each set.
[[gnu::noinline]] void ovl0_func_800B8E34(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte variable: v0 its value (1 for variable 0).
[[gnu::noinline]] void ovl0_func_800B8E68(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word variable, a1 value: v0 the old value (0 for variable 0, no store).
[[gnu::noinline]] void ovl0_func_800B8E8C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word variable, a1 amount: v0 the new value (0 for variable 0, no store).
[[gnu::noinline]] void ovl0_func_800B8EB8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word variable: v0 its value (0 for variable 0).
[[gnu::noinline]] void ovl0_func_800B8EE8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 enabling byte 0..5, a1 value: v0 the old value.
[[gnu::noinline]] void ovl0_func_800B8F14(std::uint8_t* rdram, RegisterContext* ctx);
// a0 float slot: f0 its value.
[[gnu::noinline]] void ovl0_func_800B8FAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 float slot, a1 float bits: f0 the old value.
[[gnu::noinline]] void ovl0_func_800B8FC8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 set (non-zero) or clear, a1 flag 1..8 of the second flag byte.
[[gnu::noinline]] void ovl0_func_800B8F2C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flag 1..8 of the first flag byte, set.
[[gnu::noinline]] void ovl0_func_800B8F7C(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the mission setting index.
[[gnu::noinline]] void ovl0_func_800B8DE0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 when the mission is not a first try from the menu.
[[gnu::noinline]] void ovl0_func_800B906C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 value: the script value, held to 0..255.
[[gnu::noinline]] void ovl0_func_800B907C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 n >= 1: v0 a random number 0..n-1.
[[gnu::noinline]] void ovl0_func_800B909C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 value: the script's float.
[[gnu::noinline]] void ovl0_func_800B95B8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- events, end requests and speech ----
// a0 callback, a1 byte variable, a2 byte value, a3 word variable, sp+16
// threshold: v0 1 registered, 0 with the table full.
[[gnu::noinline]] void ovl0_func_800B90FC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 callback, a1 delay bits: v0 1 registered, 0 with the table full.
[[gnu::noinline]] void ovl0_func_800B9130(std::uint8_t* rdram, RegisterContext* ctx);
// a0 destination name: the exit to it requested.
[[gnu::noinline]] void ovl0_func_800B9150(std::uint8_t* rdram, RegisterContext* ctx);
// The first end request, speech silenced; nothing once the mission is over.
[[gnu::noinline]] void ovl0_func_800B9004(std::uint8_t* rdram, RegisterContext* ctx);
// The second end request, speech silenced; nothing once the mission is over.
[[gnu::noinline]] void ovl0_func_800B9038(std::uint8_t* rdram, RegisterContext* ctx);
// Speech emptied and locked.
[[gnu::noinline]] void ovl0_func_800B9610(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip: queued at once.
[[gnu::noinline]] void ovl0_func_800B95C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip, a1 wait bits: queued after the wait.
[[gnu::noinline]] void ovl0_func_800B95E8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 named record, a1 selector: its audio request, unless the mission is over.
[[gnu::noinline]] void ovl0_func_800B962C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 named record, a1 selector: its audio request.
[[gnu::noinline]] void ovl0_func_800B9648(std::uint8_t* rdram, RegisterContext* ctx);
// a0 request number 0..7: the overlay's audio request.
[[gnu::noinline]] void ovl0_func_800B9664(std::uint8_t* rdram, RegisterContext* ctx);

// ---- frame offset and per-mission routines ----
// a0 position, a1 offset (right, up, forward), a2 frame: the position moved by it.
[[gnu::noinline]] void ovl0_func_800B8A04(std::uint8_t* rdram, RegisterContext* ctx);
// The current mission's routine 0, 1, 2 or 3, with the caller's registers.
[[gnu::noinline]] void ovl0_func_800B8B80(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800B8BB8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800B8BF0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800B8C28(std::uint8_t* rdram, RegisterContext* ctx);

// ---- named objects ----
// a0 name, a1 damage (signed): v0 the counter after it, 0 for a name not found.
[[gnu::noinline]] void ovl0_func_800B8C60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name: v0 the object's counter, 0x7FFFFFFF when it cannot tell.
[[gnu::noinline]] void ovl0_func_800B942C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name: f0 the counter's fraction, or the overlay's intact fraction.
[[gnu::noinline]] void ovl0_func_800B94F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name: f0 its distance to the player's object, or the overlay's far distance.
[[gnu::noinline]] void ovl0_func_800B916C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object name, a1 route name: v0 1 with the object put on the route.
[[gnu::noinline]] void ovl0_func_800B92BC(std::uint8_t* rdram, RegisterContext* ctx);
// The same for an object already following a route only.
[[gnu::noinline]] void ovl0_func_800B937C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name, a1 float, a2 byte, a3 float (bits): the object's path event.
[[gnu::noinline]] void ovl0_func_800B9244(std::uint8_t* rdram, RegisterContext* ctx);
// a0 name, a1 mode 0..2: the object's side change; other modes send nothing.
[[gnu::noinline]] void ovl0_func_800B9554(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the player's speed, scaled.
[[gnu::noinline]] void ovl0_func_800B9218(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the player's craft type.
[[gnu::noinline]] void ovl0_func_800B8DF0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> mission_core_functions();

}  // namespace translated
