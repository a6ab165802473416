#pragma once
// The console SDK's standard-library routines that the game carries (memory,
// strings, division, formatted output, the PIF checksum) and the game's own
// small memory and string routines next to them.
#include <span>

#include "translated/code_sections.h"

// Block memory copy of the main segment: forward, 16 bytes at a time when
// source and destination share their alignment.
[[gnu::noinline]] void func_80013944(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> sdk_functions();

}  // namespace translated
