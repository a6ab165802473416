#pragma once
// The RDRAM a console has: 8 MiB with the expansion memory, which the runtime
// gives the game (the memory-size word it leaves at boot; the game checks it
// for the expansion). The emulated window goes on above it for the runtime
// and the mods, but no record the game makes lies there.
#include <cstdint>

namespace vantor {

inline constexpr std::uint32_t console_rdram_size = 0x00800000u;

// Whether the `size` bytes at an emulated address (a GPR value) lie in the
// console's RDRAM.
inline bool in_console_rdram(std::int64_t address, std::uint64_t size) {
    const std::uint64_t offset = static_cast<std::uint64_t>(address) - 0xFFFFFFFF80000000ull;
    return offset <= console_rdram_size && size <= console_rdram_size - offset;
}

}  // namespace vantor
