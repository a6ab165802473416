#pragma once
// The addresses in low memory that the console itself fixes, which the
// runtime writes at boot and the game reads. They are defined here, below
// both, and the translated code's table of fixed addresses
// (translated/records/addresses.h) takes the same names from here, so each
// address still has one definition. Addresses that only a game fixes are the
// game's and are handed down at start-up.
#include <cstdint>

namespace vantor::fixed {

// Words the console's boot firmware leaves in low memory for the OS code.
inline constexpr std::uint32_t tv_standard = 0x80000300;       // u32: 1 = NTSC
inline constexpr std::uint32_t cartridge_base = 0x80000308;    // u64: the cartridge's bus address
inline constexpr std::uint32_t memory_size_word = 0x80000318;  // u32: bytes of RDRAM

}  // namespace vantor::fixed
