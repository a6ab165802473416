#pragma once
// The game's fixed addresses that the runtime and the OS services touch
// themselves. They are defined here, below both, and the translated code's
// table of fixed addresses (translated/records/addresses.h) takes the same
// names from here, so each address still has one definition.
#include <cstdint>

namespace vantor::fixed {

// Words the console's boot firmware leaves in low memory for the OS code.
inline constexpr std::uint32_t tv_standard = 0x80000300;       // u32: 1 = NTSC
inline constexpr std::uint32_t cartridge_base = 0x80000308;    // u64: the cartridge's bus address
inline constexpr std::uint32_t memory_size_word = 0x80000318;  // u32: bytes of RDRAM

// The framebuffers that the video interface alternates between, showing its
// built-in mode, before a game has started.
inline constexpr std::uint32_t builtin_framebuffers[2] = {0x80700000, 0x80725800};

}  // namespace vantor::fixed
