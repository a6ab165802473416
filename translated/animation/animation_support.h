#pragma once
// What the slot routines and the sampling share: the handle rule, reads of
// a set that stop with the routine and the set named when a record leaves
// RDRAM, and the walk's bound.
#include <cstdint>

#include "halden/translated.h"

namespace translated::animation {

// True when 1 <= handle <= 32 and that slot is in use.
bool slot_in_use(std::uint8_t* rdram, std::uint32_t handle);

// Stops with one line naming the routine, the set and what left RDRAM,
// unless size bytes at address lie in RDRAM; answers the address.
mips::gpr set_record(const char* routine, std::uint32_t set, const char* what, std::uint64_t address, std::uint64_t size);

// The set's animation count, its entry table checked to hold that many.
std::uint32_t animation_count(std::uint8_t* rdram, const char* routine, std::uint32_t set);
// Entry k's address (k below the count).
mips::gpr entry_of(std::uint8_t* rdram, const char* routine, std::uint32_t set, std::uint32_t k);

// The slot's tracks that animation k may drive: its track count, never more
// than the slot has parts (their states and matrices).
std::uint32_t driven_tracks(std::uint8_t* rdram, const char* routine, std::uint32_t slot, std::uint32_t k);

// The largest part count a slot can hold: the track count is 16 bits.
inline constexpr std::uint32_t longest_part_array = 0xFFFF;

}  // namespace translated::animation
