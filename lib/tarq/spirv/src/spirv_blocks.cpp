// The block pass of the specialiser. Folding leaves chains of blocks that
// only branch to the next one, switches with nothing but a default and
// selections whose both ways are empty; on the device each still costs a
// block. Here they go, with the rules of structured control flow kept:
//  - a switch with only its default, or a selection whose ways are both
//    empty, becomes a branch once nothing inside breaks to its merge block
//    but the one way through it;
//  - a block that only one branch reaches, and that no header names, joins
//    the block before it when that branch ends it and the two are next to
//    each other; its OpPhi instructions give way to their one value.
// A module whose blocks do not read as expected is left as it is.
#include "tarq/spirv_template.h"

#include "spirv_layouts.h"
#include "spirv_work.h"

#include <spirv/unified1/spirv.hpp>

#include <algorithm>

namespace Tarq {

using namespace spirv_layout;
using namespace spirv_work;

namespace {

// The live block a label id starts, or none.
uint32_t blockNamed(const std::vector<Block> &blocks, const std::vector<uint32_t> &blockOf, uint32_t label) {
    if (label >= blockOf.size()) {
        return SpirvSpecializer::none;
    }
    const uint32_t block = blockOf[label];
    return block != SpirvSpecializer::none && blocks[block].live ? block : SpirvSpecializer::none;
}

// The next live block of the same function.
uint32_t nextLive(const std::vector<Block> &blocks, uint32_t block) {
    uint32_t next = blocks[block].next;
    while (next != SpirvSpecializer::none && !blocks[next].live) {
        next = blocks[next].next;
    }
    return next;
}

} // namespace

bool SpirvSpecializer::endsSelection(const Block &block, uint32_t opcode, const std::vector<uint32_t> &output,
                                     uint32_t &mergePosition, uint32_t &position) const {
    if (block.merge == none) {
        return false;
    }
    mergePosition = instructions_[block.merge].wordIndex;
    position = instructions_[block.terminator].wordIndex;
    return opcodeOf(output[mergePosition]) == spv::OpSelectionMerge && opcodeOf(output[position]) == opcode;
}

void SpirvSpecializer::endSelection(Work &work, std::vector<uint32_t> &output, uint32_t block, uint32_t target) const {
    Block &header = work.blockList[block];
    const uint32_t position = instructions_[header.terminator].wordIndex;
    const uint32_t condition = output[position + 1];
    const uint32_t end = position + wordCountOf(output[position]);
    const uint32_t merge = blockNamed(work.blockList, work.blockOf, output[instructions_[header.merge].wordIndex + 1]);
    removeInstruction(output, header.merge);
    header.merge = none;
    if (merge != none) {
        --work.mergeNames[merge];
    }
    output[position] = (2u << 16) | spv::OpBranch;
    output[position + 1] = target;
    std::fill(output.begin() + position + 2, output.begin() + end, removed);
    work.released.push_back(condition);
    releaseUses(work, output, work.released);
}

void SpirvSpecializer::simplifyBlocks(Work &work, std::vector<uint32_t> &output) const {
    if (!collectBlocks(work, output)) {
        return;
    }
    const uint32_t count = uint32_t(work.blockList.size());
    // Every round that changes anything removes a block or a merge.
    for (uint32_t round = 0; round <= count; ++round) {
        bool changed = false;
        for (uint32_t block = 0; block < count; ++block) {
            if (work.blockList[block].live) {
                changed |= collapseSwitch(work, output, block);
                changed |= collapseEmptySelection(work, output, block);
            }
        }
        for (uint32_t block = 0; block < count; ++block) {
            changed |= mergeFollowers(work, output, block);
        }
        if (!changed) {
            break;
        }
    }
}

bool SpirvSpecializer::collectBlocks(Work &work, const std::vector<uint32_t> &output) const {
    work.blockList.clear();
    work.blockOf.assign(resultDefiners_.size(), none);
    uint32_t open = none, previous = none;
    for (uint32_t index = 0; index < instructions_.size(); ++index) {
        const uint32_t *w = output.data() + instructions_[index].wordIndex;
        if (w[0] == removed) {
            continue;
        }
        const uint32_t opcode = opcodeOf(w[0]);
        if (opcode == spv::OpFunction || opcode == spv::OpFunctionEnd) {
            if (open != none) {
                return false;
            }
            previous = none;
        } else if (opcode == spv::OpLabel) {
            if (open != none || w[1] >= work.blockOf.size()) {
                return false;
            }
            open = uint32_t(work.blockList.size());
            work.blockList.push_back({index});
            if (previous != none) {
                work.blockList[previous].next = open;
            }
            work.blockOf[w[1]] = open;
        } else if (open != none && (opcode == spv::OpSelectionMerge || opcode == spv::OpLoopMerge)) {
            work.blockList[open].merge = index;
        } else if (open != none && isTerminator(opcode)) {
            work.blockList[open].terminator = index;
            previous = open;
            open = none;
        }
    }
    if (open != none) {
        return false;
    }

    const uint32_t count = uint32_t(work.blockList.size());
    work.predecessors.assign(count, 0);
    work.mergeNames.assign(count, 0);
    auto countReferences = [&](uint32_t index, std::vector<uint32_t> &counts) {
        const uint32_t *w = output.data() + instructions_[index].wordIndex;
        return forEachBlockReference(w, wordCountOf(w[0]), [&](uint32_t p) {
            const uint32_t block = blockNamed(work.blockList, work.blockOf, w[p]);
            if (block == none) {
                return false;
            }
            ++counts[block];
            return true;
        });
    };
    for (const Block &block : work.blockList) {
        if (!countReferences(block.terminator, work.predecessors) ||
            (block.merge != none && !countReferences(block.merge, work.mergeNames))) {
            return false;
        }
    }
    return true;
}

bool SpirvSpecializer::collapseSwitch(Work &work, std::vector<uint32_t> &output, uint32_t block) const {
    uint32_t mergePosition = 0, position = 0;
    if (!endsSelection(work.blockList[block], spv::OpSwitch, output, mergePosition, position) ||
        wordCountOf(output[position]) != 3) {
        return false;
    }
    const uint32_t mergeLabel = output[mergePosition + 1];
    const uint32_t target = output[position + 2];
    const uint32_t merge = blockNamed(work.blockList, work.blockOf, mergeLabel);
    // One branch to the merge block: the one the walk below must end with.
    if (merge == none || work.predecessors[merge] != 1) {
        return false;
    }
    // From the default to the merge block, stepping over each construct
    // inside from its header to its merge block: a break from inside one
    // would be a second branch to the merge block.
    bool through = target == mergeLabel;
    uint32_t at = target;
    for (uint32_t steps = 0; !through && steps < work.blockList.size(); ++steps) {
        const uint32_t step = blockNamed(work.blockList, work.blockOf, at);
        if (step == none) {
            return false;
        }
        const Block &b = work.blockList[step];
        if (b.merge != none) {
            at = output[instructions_[b.merge].wordIndex + 1];
            if (at == mergeLabel) {
                return false;
            }
            continue;
        }
        const uint32_t *w = output.data() + instructions_[b.terminator].wordIndex;
        if (opcodeOf(w[0]) != spv::OpBranch) {
            return false;
        }
        through = w[1] == mergeLabel;
        at = w[1];
    }
    if (!through) {
        return false;
    }
    endSelection(work, output, block, target);
    return true;
}

bool SpirvSpecializer::collapseEmptySelection(Work &work, std::vector<uint32_t> &output, uint32_t block) const {
    const Block &header = work.blockList[block];
    uint32_t mergePosition = 0, position = 0;
    if (!endsSelection(header, spv::OpBranchConditional, output, mergePosition, position)) {
        return false;
    }
    const uint32_t mergeLabel = output[mergePosition + 1];
    const uint32_t merge = blockNamed(work.blockList, work.blockOf, mergeLabel);
    if (merge == none) {
        return false;
    }
    if (isRemoved(output, header.label)) {
        return false;
    }
    const uint32_t headerLabel = output[instructions_[header.label].wordIndex + 1];
    // Each way: the merge block itself, or a block of nothing but a branch
    // to it that only this header reaches. Its parent in the merge block's
    // OpPhi instructions, and the block to remove (or none).
    uint32_t parents[2], emptied[2];
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t label = output[position + 2 + side];
        parents[side] = label == mergeLabel ? headerLabel : label;
        emptied[side] = none;
        if (label == mergeLabel) {
            continue;
        }
        const uint32_t way = blockNamed(work.blockList, work.blockOf, label);
        if (way == none || work.predecessors[way] != 1 || work.mergeNames[way] != 0) {
            return false;
        }
        const Block &b = work.blockList[way];
        const uint32_t *w = output.data() + instructions_[b.terminator].wordIndex;
        if (b.merge != none || opcodeOf(w[0]) != spv::OpBranch || w[1] != mergeLabel) {
            return false;
        }
        for (uint32_t index = b.label + 1; index < b.terminator; ++index) {
            if (!isRemoved(output, index)) {
                return false;
            }
        }
        emptied[side] = way;
    }
    const uint32_t mergeEnd = work.blockList[merge].terminator;
    const bool twoParents = parents[0] != parents[1];
    // Both ways must bring the same values.
    for (uint32_t index = work.blockList[merge].label + 1; twoParents && index < mergeEnd; ++index) {
        const uint32_t *w = output.data() + instructions_[index].wordIndex;
        if (w[0] == removed) {
            continue;
        }
        if (opcodeOf(w[0]) != spv::OpPhi) {
            break;
        }
        uint32_t values[2] = {none, none};
        for (uint32_t p = 3; p + 1 < wordCountOf(w[0]); p += 2) {
            for (uint32_t side = 0; side < 2; ++side) {
                if (w[p + 1] == parents[side]) {
                    values[side] = current(work.replacement, w[p]);
                }
            }
        }
        if (values[0] == none || values[0] != values[1]) {
            return false;
        }
    }

    // The OpPhi pairs of the two ways become one, from the header.
    for (uint32_t index = work.blockList[merge].label + 1; index < mergeEnd; ++index) {
        uint32_t *w = output.data() + instructions_[index].wordIndex;
        if (w[0] == removed) {
            continue;
        }
        if (opcodeOf(w[0]) != spv::OpPhi) {
            break;
        }
        const uint32_t count = wordCountOf(w[0]);
        uint32_t kept = 3;
        bool joined = false;
        for (uint32_t p = 3; p + 1 < count; p += 2) {
            const bool way = w[p + 1] == parents[0] || w[p + 1] == parents[1];
            if (way && joined) {
                work.phiDropped.push_back(w[p]);
                continue;
            }
            w[kept] = w[p];
            w[kept + 1] = way ? headerLabel : w[p + 1];
            joined |= way;
            kept += 2;
        }
        if ((count - 3) % 2 != 0) {
            work.phiDropped.push_back(w[count - 1]); // a value without a parent
        }
        w[0] = (kept << 16) | spv::OpPhi;
        std::fill(w + kept, w + count, removed);
    }
    releaseUses(work, output, work.phiDropped);

    // Two references from the header or its ways become one.
    --work.predecessors[merge];
    for (const uint32_t way : emptied) {
        if (way != none && work.blockList[way].live) {
            removeInstruction(output, work.blockList[way].label);
            removeInstruction(output, work.blockList[way].terminator);
            work.blockList[way].live = false;
        }
    }
    endSelection(work, output, block, mergeLabel);
    return true;
}

bool SpirvSpecializer::mergeFollowers(Work &work, std::vector<uint32_t> &output, uint32_t block) const {
    bool changed = false;
    while (work.blockList[block].live && work.blockList[block].merge == none) {
        Block &first = work.blockList[block];
        const uint32_t *w = output.data() + instructions_[first.terminator].wordIndex;
        if (opcodeOf(w[0]) != spv::OpBranch) {
            break;
        }
        const uint32_t follower = blockNamed(work.blockList, work.blockOf, w[1]);
        if (follower == none || follower == block || follower != nextLive(work.blockList, block) ||
            work.predecessors[follower] != 1 || work.mergeNames[follower] != 0) {
            break;
        }
        Block &second = work.blockList[follower];
        // A malformed module may have lost a label to the uses released.
        if (isRemoved(output, first.label) || isRemoved(output, second.label)) {
            break;
        }
        const uint32_t firstLabel = output[instructions_[first.label].wordIndex + 1];
        const uint32_t secondLabel = output[instructions_[second.label].wordIndex + 1];
        // Its OpPhi instructions have one pair each, from this block.
        bool onePair = true;
        for (uint32_t index = second.label + 1; onePair && index < second.terminator; ++index) {
            const uint32_t *i = output.data() + instructions_[index].wordIndex;
            if (i[0] != removed && opcodeOf(i[0]) == spv::OpPhi) {
                onePair = wordCountOf(i[0]) == 5;
            }
        }
        if (!onePair) {
            break;
        }
        for (uint32_t index = second.label + 1; index < second.terminator; ++index) {
            const uint32_t *i = output.data() + instructions_[index].wordIndex;
            if (i[0] != removed && opcodeOf(i[0]) == spv::OpPhi) {
                replaceResult(work, output, index, i[3]);
            }
        }
        removeInstruction(output, first.terminator);
        removeInstruction(output, second.label);
        // OpPhi instructions further on name the joined block by its first label.
        work.replacement[secondLabel] = firstLabel;
        work.replaced = true;
        first.terminator = second.terminator;
        first.merge = second.merge;
        first.next = second.next;
        second.live = false;
        changed = true;
    }
    return changed;
}

} // namespace Tarq
