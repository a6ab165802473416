#pragma once
// The emulated RDRAM: 4 GiB of reserved host address space of which the first
// 512 MiB are usable. Emulated address 0x80000000 + x lies at base + x, so a
// stray 32-bit address below 0x80000000 lands in the unusable upper half and
// faults instead of touching host memory.
#include <cstdint>

namespace vantor {

inline constexpr std::uint64_t rdram_reservation_size = 0x100000000ull;
inline constexpr std::uint64_t rdram_usable_size = 0x20000000ull;
// The emulated address of the reservation's first byte (KSEG0's start).
inline constexpr std::uint32_t rdram_window_start = 0x80000000u;

// Reserves and commits RDRAM; null when either step fails (nothing is kept then).
std::uint8_t* reserve_rdram();

// Returns the whole reservation to the host.
bool release_rdram(std::uint8_t* rdram);

// Physical address of a KSEG0/KSEG1 address; other addresses pass unchanged.
constexpr std::uint32_t virtual_to_physical(std::uint32_t address) {
    if (address >= 0x80000000u && address <= 0xBFFFFFFFu) {
        return address & 0x1FFFFFFFu;
    }
    return address;
}

}  // namespace vantor
