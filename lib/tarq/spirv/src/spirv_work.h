// The specialiser's per-thread working state, shared by its evaluation and
// its block pass.
#pragma once

#include "tarq/spirv_template.h"

#include <cstdint>
#include <vector>

namespace Tarq {

namespace spirv_work {

// A removed instruction's words all read this.
constexpr uint32_t removed = SpirvSpecializer::none;

enum : uint32_t { unsolved = 0, known = 1, variable = 2 };

struct ConstantValue {
    uint32_t state = unsolved;
    uint32_t value = 0;
};

// The id that stands for `id` now: itself unless its result was replaced.
// Each replacement names an id that was live when it was made, so the
// chain ends.
inline uint32_t current(const std::vector<uint32_t> &replacement, uint32_t id) {
    while (id < replacement.size() && replacement[id] != SpirvSpecializer::none) {
        id = replacement[id];
    }
    return id;
}

// One block of the output while the block pass runs: instruction indices.
struct Block {
    uint32_t label = SpirvSpecializer::none;
    uint32_t merge = SpirvSpecializer::none;      // OpSelectionMerge or OpLoopMerge
    uint32_t terminator = SpirvSpecializer::none;
    uint32_t next = SpirvSpecializer::none;       // the next block of the function
    bool live = true;
};

} // namespace spirv_work

// Kept from call to call so that a thread stops allocating once its lists
// have grown to the largest template.
struct SpirvSpecializer::Work {
    std::vector<spirv_work::ConstantValue> constantValues;
    std::vector<uint32_t> remainingInDegree;
    std::vector<uint32_t> useCount;
    std::vector<uint32_t> released;      // ids losing a use
    std::vector<uint32_t> phiDropped;    // values of trimmed OpPhi pairs
    std::vector<uint32_t> blocks;        // labels losing a reference
    std::vector<uint32_t> blockOperands; // operands of instructions removed with a block
    // By id: the id that now stands for a removed result (or a merged
    // block's label), or none.
    std::vector<uint32_t> replacement;
    bool replaced = false;
    // The block pass: the blocks in order, and by label id its block.
    std::vector<spirv_work::Block> blockList;
    std::vector<uint32_t> blockOf;
    std::vector<uint32_t> predecessors;  // branch references, by block
    std::vector<uint32_t> mergeNames;    // merge instructions naming it, by block
};

} // namespace Tarq
