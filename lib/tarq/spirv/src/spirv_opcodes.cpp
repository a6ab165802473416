/*
 * Answers questions about a SPIR-V opcode from one grammar table; every query goes through lookup,
 * so an opcode past the table's end or without a name gets a fixed fallback.
 */
#include "tarq/spirv_opcodes.h"

#include "spirv_grammar.h"

namespace Tarq::spirv {

namespace {

const spirv_grammar::OpcodeInfo *lookup(uint32_t opcode) {
    if (opcode >= spirv_grammar::opcodeTableSize || spirv_grammar::opcodeTable[opcode].name == nullptr) {
        return nullptr;
    }
    return &spirv_grammar::opcodeTable[opcode];
}

} // namespace

const char *opcodeName(uint32_t opcode) {
    const spirv_grammar::OpcodeInfo *info = lookup(opcode);
    return info != nullptr ? info->name : "Unknown";
}

bool opcodeIsDefined(uint32_t opcode) { return lookup(opcode) != nullptr; }

bool opcodeHasResult(uint32_t opcode) {
    const spirv_grammar::OpcodeInfo *info = lookup(opcode);
    return info != nullptr && (info->flags & 1) != 0;
}

bool opcodeHasType(uint32_t opcode) {
    const spirv_grammar::OpcodeInfo *info = lookup(opcode);
    return info != nullptr && (info->flags & 2) != 0;
}

uint32_t opcodeMinWordCount(uint32_t opcode) {
    const spirv_grammar::OpcodeInfo *info = lookup(opcode);
    // The fallback is 1 because the word holding opcode and length is always there, so unknown
    // opcodes pass a length check.
    return info != nullptr ? info->minWords : 1;
}

} // namespace Tarq::spirv
