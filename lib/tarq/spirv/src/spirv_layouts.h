// Walking the id operands and the block references of one instruction, by the
// tables that the parser and the specialiser share. Every walk stays inside
// the instruction's own word count.
#pragma once

#include "tarq/spirv_template.h"

#include <spirv/unified1/spirv.hpp>

namespace Tarq::spirv_layout {

inline uint32_t opcodeOf(uint32_t firstWord) { return firstWord & 0xFFFFu; }
inline uint32_t wordCountOf(uint32_t firstWord) { return firstWord >> 16; }

// Words of a literal string starting at `position`: up to and including the
// word with the terminating zero byte, or the rest of the instruction when it
// has none.
inline uint32_t literalStringWords(const uint32_t *instruction, uint32_t position, uint32_t wordCount) {
    for (uint32_t p = position; p < wordCount; ++p) {
        const uint32_t w = instruction[p];
        if ((w & 0xFFu) == 0 || (w & 0xFF00u) == 0 || (w & 0xFF0000u) == 0 || (w & 0xFF000000u) == 0) {
            return p - position + 1;
        }
    }
    return wordCount - position;
}

// Calls visit(position) for each word of the instruction that holds an id
// operand; stops early, returning false, when visit does.
template <typename Visit>
bool forEachIdOperand(const uint32_t *instruction, uint32_t wordCount, Visit &&visit) {
    const SpirvSpecializer::IdOperandLayout layout = SpirvSpecializer::idOperandLayout(opcodeOf(instruction[0]));
    if (!layout.hasOperands) {
        return true;
    }
    uint32_t position = layout.firstWord;
    for (uint32_t slot = 0; layout.slots == SpirvSpecializer::IdOperandLayout::toEnd || slot < layout.slots; ++slot) {
        if (position >= wordCount) {
            break;
        }
        if (slot == layout.literalSlot) {
            position += layout.literalIsString ? literalStringWords(instruction, position, wordCount) : 1;
            continue;
        }
        if (!visit(position)) {
            return false;
        }
        position += layout.step;
    }
    return true;
}

inline bool namesBlocks(uint32_t opcode) {
    return opcode == spv::OpLoopMerge || opcode == spv::OpSelectionMerge || opcode == spv::OpBranch ||
           opcode == spv::OpBranchConditional || opcode == spv::OpSwitch;
}

inline bool isTerminator(uint32_t opcode) { return opcode >= spv::OpBranch && opcode <= spv::OpUnreachable; }

// Calls visit(position) for each word that names a block (by its label id).
template <typename Visit>
bool forEachBlockReference(const uint32_t *instruction, uint32_t wordCount, Visit &&visit) {
    uint32_t first = 1, step = 1, count = 0xFFFFFFFFu;
    switch (opcodeOf(instruction[0])) {
    case spv::OpLoopMerge: count = 2; break;
    case spv::OpSelectionMerge: count = 1; break;
    case spv::OpBranch: count = 1; break;
    case spv::OpBranchConditional: first = 2; count = 2; break;
    case spv::OpSwitch: first = 2; step = 2; break;
    default: return true;
    }
    for (uint32_t position = first, n = 0; position < wordCount && n < count; position += step, ++n) {
        if (!visit(position)) {
            return false;
        }
    }
    return true;
}

} // namespace Tarq::spirv_layout
