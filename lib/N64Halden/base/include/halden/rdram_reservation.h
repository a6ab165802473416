#pragma once
// Which host addresses are RDRAM's, for code that must tell an emulated
// address from any other without being handed the base (a crash report).
#include <cstdint>

namespace vantor {

// The reservation most recently made by reserve_rdram and not yet released,
// or null.
std::uint8_t* current_rdram_reservation();

}  // namespace vantor
