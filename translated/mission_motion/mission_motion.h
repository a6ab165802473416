#pragma once
// The motion of mission objects, in the missions overlay: the dispatcher
// that runs an object's motion mode once a frame, and the small routines
// that enter and leave the modes and set their parameters, and the exits
// and events of path following; wandering in an area, and the probe grid's
// estimators and avoidance choice of pursuit flight.
#include <cstdint>
#include <span>

#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- the dispatcher ----
// a0 block, a1 frame step (float bits): the routine of the block's motion mode.
[[gnu::noinline]] void ovl0_func_800EB59C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- entering and leaving a mode ----
// a0 block: motion mode 0, the sub-record kept.
[[gnu::noinline]] void ovl0_func_800EAFFC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 path record, a2 speed, a3 initial time, sp+16 radial offset,
// sp+20 radial angle, sp+24 bank gain (floats): path following; v0 1.
[[gnu::noinline]] void ovl0_func_800EB004(std::uint8_t* rdram, RegisterContext* ctx);
// The same, the sway, radial and kick fields left and sp+16, sp+20 unread.
[[gnu::noinline]] void ovl0_func_800EB1FC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 area record, a2 speed, a3 turn rate: wander around a centre; v0 1.
[[gnu::noinline]] void ovl0_func_800EB3A4(std::uint8_t* rdram, RegisterContext* ctx);
// The same, wander inside a box.
[[gnu::noinline]] void ovl0_func_800EB4A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 area name (empty for none), a2 cruise speed, a3 turn rate,
// sp+16 reaction (an integer; more reacts faster): pursuit flight; v0 1.
[[gnu::noinline]] void ovl0_func_800E75B0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- parameters of a running mode: v0 1 when the block was in the mode ----
// a1, a2, a3 sway amplitude, fade scale, largest turn (path following).
[[gnu::noinline]] void ovl0_func_800EB33C(std::uint8_t* rdram, RegisterContext* ctx);
// a1 ground clearance: f0 the old one (0.0 outside path following); v0 1.
[[gnu::noinline]] void ovl0_func_800EB37C(std::uint8_t* rdram, RegisterContext* ctx);
// a1, a2 turn interval base and spread, a3, sp+16 turn angle base and
// spread, sp+20 random turn rate (wander around a centre).
[[gnu::noinline]] void ovl0_func_800EB454(std::uint8_t* rdram, RegisterContext* ctx);
// The same for wander inside a box.
[[gnu::noinline]] void ovl0_func_800EB550(std::uint8_t* rdram, RegisterContext* ctx);
// a1 hold time, a2 byte variable, a3 its value, sp+16 word variable, sp+20
// its value (path following).
[[gnu::noinline]] void ovl0_func_800EB640(std::uint8_t* rdram, RegisterContext* ctx);
// The pitch manoeuvre reset (path following); v0 1.
[[gnu::noinline]] void ovl0_func_800EB694(std::uint8_t* rdram, RegisterContext* ctx);
// a1 speed, a2 floor, a3 blend time, sp+16 relative byte: a speed change
// (path following); v0 1.
[[gnu::noinline]] void ovl0_func_800EB6BC(std::uint8_t* rdram, RegisterContext* ctx);
// a1 world vector: a sideways kick begun (path following, none running).
[[gnu::noinline]] void ovl0_func_800EB7B8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- other routines ----
// a1 bits to set, a2 bits to clear: v0 the new object flags.
[[gnu::noinline]] void ovl0_func_800EB67C(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the current speed (path following or pursuit flight), else 0.0.
[[gnu::noinline]] void ovl0_func_800EB774(std::uint8_t* rdram, RegisterContext* ctx);
// a1 time step, a2 amount: v0 1 when the body's next step meets an object
// of the sweep group, which is touched and, with an amount, hit.
[[gnu::noinline]] void ovl0_func_800EB8F0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- exits and events of path following ----
// a0 block, a1 its path motion: next_path from the node's exit table; v0 1,
// or 0 when the path ends.
[[gnu::noinline]] void ovl0_func_800E4D80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 path event: the event run; v0 1 for a text report made ready.
[[gnu::noinline]] void ovl0_func_800E57C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame step: one frame of path following.
[[gnu::noinline]] void ovl0_func_800E5C24(std::uint8_t* rdram, RegisterContext* ctx);
// a1 path motion, a2 body, a3 frame step: the random sway added to the body.
[[gnu::noinline]] void ovl0_func_800E4FCC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- wandering in an area ----
// a0 block, a1 frame step: one frame of wander around a centre.
[[gnu::noinline]] void ovl0_func_800E69C4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame step: one frame of wander inside a box.
[[gnu::noinline]] void ovl0_func_800E6EF4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the probe grid of pursuit flight ----
// a0 probe number (0 ahead, 1 left, 2 right), a1 hit normal (body frame), a2
// hit distance (float bits), a3 ProbeParameters: the neighbouring cells of a
// level probe's hit estimated.
[[gnu::noinline]] void ovl0_func_800E78B4(std::uint8_t* rdram, RegisterContext* ctx);
// The same for a lower probe.
[[gnu::noinline]] void ovl0_func_800E84D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame step: one frame of pursuit flight.
[[gnu::noinline]] void ovl0_func_800E9F18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame step (unread): the probe grid measured by a fan of rays
// and ahead_handle the object straight ahead.
[[gnu::noinline]] void ovl0_func_800E8CB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 origin, a1 unit direction, a2 own handle, a3 u16 handle out, sp+16
// length, sp+20 stop distance, sp+24 terrain distance out or 0, sp+28
// terrain normal out, sp+32 tests (RayCast), sp+36 u8 hit flags out: f0 the
// nearest hit's distance, the length when nothing is met.
[[gnu::noinline]] void ovl0_func_800E3610(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 frame step (unread), a2 pitch out, a3 yaw out (floats): v0 the
// direction code of the way to turn, 8 when nothing blocks it.
[[gnu::noinline]] void ovl0_func_800E97F4(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> mission_motion_functions();

}  // namespace translated
