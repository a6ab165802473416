// The generated opcode table: one entry per opcode number up to the largest
// the grammar defines; numbers it does not define have a null name.
#pragma once

#include <cstdint>

namespace Tarq::spirv_grammar {

struct OpcodeInfo {
    const char *name;
    uint8_t flags; // 1: has a result id, 2: has a result type
    uint8_t minWords;
};

extern const uint32_t opcodeTableSize;
extern const OpcodeInfo opcodeTable[];

} // namespace Tarq::spirv_grammar
