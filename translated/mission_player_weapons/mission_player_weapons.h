#pragma once
// The player craft's two weapon slots, in the missions overlay: a slot's
// set-up from the weapon kept across missions, the reset and release of
// both slots, the per-mode state reset and refill of their uses, and the
// weapon modes with their target choice and impact prediction, the aiming
// markers, and the craft's fire.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// ---- set-up, reset and release ----
// a0 slot: the slot filled with the kept weapon; v0 its mode.
[[gnu::noinline]] void ovl0_func_800F0864(std::uint8_t* rdram, RegisterContext* ctx);
// a0 slot, a1 mode, a2 uses, a3 upgrade flag: the slot filled, its images
// loaded and its marks prepared; v0 the mode.
[[gnu::noinline]] void ovl0_func_800ED9E0(std::uint8_t* rdram, RegisterContext* ctx);
// Both slots: locks dropped, sounds stopped, mode state and alpha scale reset.
[[gnu::noinline]] void ovl0_func_800EDCC8(std::uint8_t* rdram, RegisterContext* ctx);
// Slot 0's images released; both slots' locks dropped and sounds stopped.
[[gnu::noinline]] void ovl0_func_800F0000(std::uint8_t* rdram, RegisterContext* ctx);
// Both slots: mode state and alpha scale reset.
[[gnu::noinline]] void ovl0_func_800F090C(std::uint8_t* rdram, RegisterContext* ctx);
// Both slots: uses refilled.
[[gnu::noinline]] void ovl0_func_800F09F4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- weapon modes ----
// a0 slot, a1 frame step (float bits), a2 the craft's motion record, a3 its
// model instance, sp+16 trigger held (low byte), sp+20 address of a u16 for
// the target of a released lock-on shot, sp+24 the task a lock is taken
// for: the slot's mode run for a frame; v0 1 when a use was taken.
[[gnu::noinline]] void ovl0_func_800EE2E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 motion record, a1 current target, a2 f32[3] for the chosen target's
// position, a3 slot record, sp+16 byte for its group, sp+20 frame step
// (float bits): v0 the target chosen, 0xFFFF none.
[[gnu::noinline]] void ovl0_func_800EDE20(std::uint8_t* rdram, RegisterContext* ctx);
// a0 f32[3] for the impact point, a1 motion record, a2 model instance: v0 1
// when the falling shot meets the ground.
[[gnu::noinline]] void ovl0_func_800EE124(std::uint8_t* rdram, RegisterContext* ctx);

// ---- aiming markers ----
// a0 slot, a1 the draw message's argument, a2 the craft's motion record:
// the slot's marks placed and linked in front of the view's overlay list.
[[gnu::noinline]] void ovl0_func_800EEEDC(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the craft's fire ----
// a0 slot, a1 the craft's task handle, a2 its motion record, a3 its model
// instance, sp+16 weapon mode, sp+20 launch part index, sp+24 target
// handle: the mode's shot spawned from the launch part, with its sound.
[[gnu::noinline]] void ovl0_func_800F00CC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_player_weapons {

// The slot record of a slot index; any other index stops naming the routine.
mips::gpr slot_record(const char* routine, mips::gpr slot);
// The weapon can be used: the player's selection is not 0, or the player
// side's readiness test says so.
bool weapon_ready(std::uint8_t* rdram, RegisterContext* ctx);
// The state of the slot's mode back to rest (lock-on modes also unlocked).
void reset_mode_state(std::uint8_t* rdram, mips::gpr record);

}  // namespace translated::mission_player_weapons

namespace translated {

std::span<const FunctionEntry> mission_player_weapons_functions();

}  // namespace translated
