#pragma once
// The write guard: finds which instructions, from which call stacks, write a
// given RDRAM word. The word's page is made read-only; each write to the page
// faults, is let through by stepping one instruction with the page writable,
// and the page is protected again. Writes to the word itself are counted per
// instruction, and the first eight distinct call stacks are kept. Reads cost
// nothing: only writes fault on this host.
#include <cstdint>

namespace tollan64 {

// Guards the word holding emulated `address` of the RDRAM at `rdram` and
// prints "[guard] armed on 0x%08X". False (nothing armed) when the address
// is outside the usable RDRAM or a guard is armed already.
bool arm_write_guard(std::uint8_t* rdram, std::uint32_t address);

// Makes the page plain read-write again; the counts stay.
void disarm_write_guard();

// Prints the writers with their counts and the kept stacks, then "[guard] done".
void report_write_guard();

// Signal-safe: whether a fault at `address` is the armed guard's.
bool write_guard_owns(std::uintptr_t address);

}  // namespace tollan64
