#pragma once
// The game's RSP audio microcode, translated to one native routine: it mixes
// an audio task's voice records over the runtime's emulated DMEM and RDRAM.
#include <cstdint>

namespace tollan64::rsp {

// Returns 1 when the microcode finished, 3 when an indirect jump went to an
// address the microcode has no code for (after a message and a register dump
// on standard output).
std::uint32_t aspKv(std::uint8_t* rdram, std::uint32_t ucode_address);

}  // namespace tollan64::rsp
