#pragma once
// What the SPIR-V grammar says about each opcode, from the tables generated
// at build time out of SPIRV-Headers' core grammar.
#include <cstdint>

namespace Tarq::spirv {

// The name as the SPIR-V core grammar spells it; "Unknown" for a number it
// does not define.
const char *opcodeName(uint32_t opcode);
bool opcodeIsDefined(uint32_t opcode);
bool opcodeHasResult(uint32_t opcode);
bool opcodeHasType(uint32_t opcode);
// The first word included; optional and repeated operands count as absent.
uint32_t opcodeMinWordCount(uint32_t opcode);

} // namespace Tarq::spirv
