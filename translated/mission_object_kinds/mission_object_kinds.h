#pragma once
// The missions overlay's object handlers, one source file per family.
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- gun emplacements: kinds 13, 30, 40, 65 and 66 ----
// Task handler, a0 task record, a1 message, a2 argument: v0 1.
[[gnu::noinline]] void ovl0_func_800BA850(std::uint8_t* rdram, RegisterContext* ctx);
// The combat record's set-up callback, a0 task record.
[[gnu::noinline]] void ovl0_func_800B9680(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block, a1 dt (float bits): the aiming step.
[[gnu::noinline]] void ovl0_func_800BA238(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block: the model swapped for the variant's wreck model.
[[gnu::noinline]] void ovl0_func_800BA750(std::uint8_t* rdram, RegisterContext* ctx);

// Fire routines of weapon slot 0, a0 task record, a1 shot index: v0 0 to
// keep the routine, else cleared. Twin guns (kinds 13, 40), missiles (30:
// 1 once used up), guns or missiles (66), single gun (65).
[[gnu::noinline]] void ovl0_func_800B98B8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800B9A38(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800B9DC4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800BBA70(std::uint8_t* rdram, RegisterContext* ctx);

// ---- kind 14: the wandering pulsing object ----
// Task handler, a0 task record, a1 message, a2 argument: v0 1.
[[gnu::noinline]] void ovl0_func_800BC4D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block: the next destination in the home sphere, travelling begun.
[[gnu::noinline]] void ovl0_func_800BBE48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block, a1 dt (float bits): travel and turn, pulse, tumbling flight.
[[gnu::noinline]] void ovl0_func_800BC010(std::uint8_t* rdram, RegisterContext* ctx);
// The combat record's set-up callback, a0 task record: v0 1.
[[gnu::noinline]] void ovl0_func_800BBB50(std::uint8_t* rdram, RegisterContext* ctx);
// Fire routine of weapon slot 0, a0 task record, a1 shot index: v0 0.
[[gnu::noinline]] void ovl0_func_800BBC8C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- route objects: kinds 36, 44, 72 and 77 ----
// Task handler, a0 task record, a1 message, a2 argument: v0 1.
[[gnu::noinline]] void ovl0_func_800C5220(std::uint8_t* rdram, RegisterContext* ctx);
// The combat record's set-up callback, a0 task record.
[[gnu::noinline]] void ovl0_func_800C4610(std::uint8_t* rdram, RegisterContext* ctx);
// Fire routines, a0 task record, a1 shot index: v0 0. Slot 0 of variant 0,
// slot 0 of variants 1 and 2, slot 1 of variant 2.
[[gnu::noinline]] void ovl0_func_800C4850(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800C49EC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800C4BB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block, a3 hit cause: falling (cause 12) or broken up at once.
[[gnu::noinline]] void ovl0_func_800C4D3C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- kind 42: the fixed turret ----
// Task handler, a0 task record, a1 message, a2 argument: v0 1.
[[gnu::noinline]] void ovl0_func_800CE100(std::uint8_t* rdram, RegisterContext* ctx);
// The combat record's set-up callback, a0 task record.
[[gnu::noinline]] void ovl0_func_800CEC6C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block, a1 dt (float bits): the aiming step, or the idle turn.
[[gnu::noinline]] void ovl0_func_800CDD10(std::uint8_t* rdram, RegisterContext* ctx);

// ---- kind 31: the walker ----
// a0 data block, a1 clock increment (float bits), a2 byte 1 for no sound:
// the footsteps of the animation mode's step table.
[[gnu::noinline]] void ovl0_func_800C0870(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block: the animation mode the request byte asks for, with its
// player, rate and base; the footsteps reset.
[[gnu::noinline]] void ovl0_func_800C1670(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block, a1 dt (float bits): the turret toward its target within
// its limits, else back to rest; the motor sound by the turn.
[[gnu::noinline]] void ovl0_func_800C0B5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 data block: the destruction's smoke, fire, blast and debris, then the
// wreck model or the removal.
[[gnu::noinline]] void ovl0_func_800C11E8(std::uint8_t* rdram, RegisterContext* ctx);
// The combat record's set-up callback, a0 task record.
[[gnu::noinline]] void ovl0_func_800C44CC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> mission_object_kinds_functions();

}  // namespace translated
