/*
 * Turns a SPIR-V module into a dependency graph that specialization later works from. parse runs
 * three stages, each relying on the one before: indexInstructions records where every instruction
 * starts and which one defines each id, buildGraph links definers to users and branches to the
 * blocks they name, and sort puts the graph in evaluation order. Edges lie in one shared array, as
 * linked lists headed by the instructions. The module's words are not copied, so the caller's
 * buffer has to stay alive and unchanged as long as the template is used.
 */
#include "tarq/spirv_template.h"

#include "spirv_layouts.h"
#include "tarq/spirv_opcodes.h"

#include <spirv/unified1/spirv.hpp>

#include <algorithm>
#include <cstdio>

namespace Tarq {

using namespace spirv_layout;

namespace {

// Magic number, version, generator, id bound and schema; the first instruction starts at word 5.
constexpr uint32_t headerWords = 5;
// The version word holds the major number in bits 16 to 23 and the minor in bits 8 to 15, so this
// is SPIR-V 1.6.
constexpr uint32_t maxVersion = 0x00010600;

// The list of opcodes buildGraph lets through; a single other opcode makes the whole parse fail.
// An opcode added here that takes ids also needs an entry in idOperandLayout, because edges and
// use counts come from its operands.
bool isAccepted(uint32_t opcode) {
    switch (opcode) {
    case spv::OpUndef:
    case spv::OpSource:
    case spv::OpName:
    case spv::OpMemberName:
    case spv::OpExtension:
    case spv::OpExtInstImport:
    case spv::OpExtInst:
    case spv::OpMemoryModel:
    case spv::OpEntryPoint:
    case spv::OpExecutionMode:
    case spv::OpCapability:
    case spv::OpTypePointer:
    case spv::OpTypeFunction:
    case spv::OpConstantTrue:
    case spv::OpConstantFalse:
    case spv::OpConstant:
    case spv::OpConstantComposite:
    case spv::OpConstantNull:
    case spv::OpSpecConstant:
    case spv::OpFunction:
    case spv::OpFunctionParameter:
    case spv::OpFunctionEnd:
    case spv::OpFunctionCall:
    case spv::OpVariable:
    case spv::OpLoad:
    case spv::OpStore:
    case spv::OpAccessChain:
    case spv::OpDecorate:
    case spv::OpMemberDecorate:
    case spv::OpImageQuerySizeLod:
    case spv::OpImageQueryLevels:
    case spv::OpBitcast:
    case spv::OpAny:
    case spv::OpAll:
    case spv::OpDPdx:
    case spv::OpDPdy:
    case spv::OpFwidth:
    case spv::OpCopyLogical:
        return true;
    default:
        break;
    }
    // These ranges depend on the numbering of the SPIR-V enum. OpTypeVoid (19) to OpTypeStruct
    // (30), for example, takes in OpTypeVector (23) without naming it. The last range includes
    // OpLoopMerge, yet a real loop still fails later, in sort.
    return (opcode >= spv::OpTypeVoid && opcode <= spv::OpTypeStruct) ||
           (opcode >= spv::OpVectorShuffle && opcode <= spv::OpTranspose) ||
           (opcode >= spv::OpSampledImage && opcode <= spv::OpImage) ||
           (opcode >= spv::OpConvertFToU && opcode <= spv::OpConvertUToF) ||
           (opcode >= spv::OpSNegate && opcode <= spv::OpSMulExtended) ||
           (opcode >= spv::OpLogicalEqual && opcode <= spv::OpFUnordGreaterThanEqual) ||
           (opcode >= spv::OpShiftRightLogical && opcode <= spv::OpBitCount) ||
           (opcode >= spv::OpPhi && opcode <= spv::OpUnreachable);
}

} // namespace

// Tells which words of an instruction are ids that it uses. The result type and the result id are
// left out, and so are block labels: buildGraph links types and labels by separate steps.
SpirvSpecializer::IdOperandLayout SpirvSpecializer::idOperandLayout(uint32_t opcode) {
    constexpr uint32_t toEnd = IdOperandLayout::toEnd;
    // Positions count from the opcode word. first is the first id, slots how many positions follow
    // from there, and step their distance in words. literal is the slot, counted from first, that
    // holds no id; string marks that literal as text of variable length.
    auto layout = [](uint32_t first, uint32_t slots, uint32_t step = 1, uint32_t literal = none, bool string = false) {
        return IdOperandLayout{true, first, slots, step, literal, string};
    };
    switch (opcode) {
    // Slot 0 is word 3, the instruction set; slot 1 is word 4, the literal instruction number; ids
    // go on from word 5.
    case spv::OpExtInst: return layout(3, toEnd, 1, 1);
    // The entry point's name starts at word 3 and can span several words, so the interface ids
    // after it have no fixed position.
    case spv::OpEntryPoint: return layout(2, toEnd, 1, 1, true);
    case spv::OpExecutionMode:
    case spv::OpDecorate:
    case spv::OpMemberDecorate:
    // Only the condition or selector in word 1 counts here; the target labels are reached through
    // forEachBlockReference.
    case spv::OpBranchConditional:
    case spv::OpSwitch:
    case spv::OpReturnValue: return layout(1, 1);
    case spv::OpTypeVector:
    case spv::OpTypeImage:
    case spv::OpTypeSampledImage:
    case spv::OpTypeRuntimeArray: return layout(2, 1);
    // An array's length is the id of a constant, not a literal, so it is the second id after the
    // element type.
    case spv::OpTypeArray: return layout(2, 2);
    case spv::OpTypeStruct:
    case spv::OpTypeFunction: return layout(2, toEnd);
    case spv::OpTypePointer:
    case spv::OpLoad:
    case spv::OpCompositeExtract:
    case spv::OpCopyObject:
    case spv::OpTranspose:
    case spv::OpImage:
    case spv::OpImageQueryLevels:
    case spv::OpConvertFToU:
    case spv::OpConvertFToS:
    case spv::OpConvertSToF:
    case spv::OpConvertUToF:
    case spv::OpBitcast:
    case spv::OpSNegate:
    case spv::OpFNegate:
    case spv::OpAny:
    case spv::OpAll:
    case spv::OpLogicalNot:
    case spv::OpNot:
    case spv::OpBitReverse:
    case spv::OpBitCount:
    case spv::OpDPdx:
    case spv::OpDPdy:
    case spv::OpFwidth:
    case spv::OpCopyLogical: return layout(3, 1);
    case spv::OpConstantComposite:
    case spv::OpFunctionCall:
    case spv::OpAccessChain:
    case spv::OpCompositeConstruct: return layout(3, toEnd);
    case spv::OpFunction:
    // Word 4 of OpVariable is the optional initializer; a variable of four words ends before it.
    case spv::OpVariable: return layout(4, 1);
    case spv::OpStore: return layout(1, 2);
    case spv::OpVectorShuffle:
    case spv::OpCompositeInsert:
    case spv::OpSampledImage:
    case spv::OpImageQuerySizeLod: return layout(3, 2);
    // The image operands mask is a literal in the middle of ids: slot 2 is word 5, after the image
    // and the coordinate. The Dref and gather forms below have one more id before it, which moves
    // the mask to slot 3.
    case spv::OpImageSampleImplicitLod:
    case spv::OpImageSampleExplicitLod:
    case spv::OpImageSampleProjImplicitLod:
    case spv::OpImageSampleProjExplicitLod:
    case spv::OpImageFetch:
    case spv::OpImageRead: return layout(3, toEnd, 1, 2);
    case spv::OpImageSampleDrefImplicitLod:
    case spv::OpImageSampleDrefExplicitLod:
    case spv::OpImageSampleProjDrefImplicitLod:
    case spv::OpImageSampleProjDrefExplicitLod:
    case spv::OpImageGather:
    case spv::OpImageDrefGather: return layout(3, toEnd, 1, 3);
    // With no result type or result id, the ids start at word 1: image, coordinate, texel, then
    // the mask in word 4.
    case spv::OpImageWrite: return layout(1, toEnd, 1, 3);
    case spv::OpSelect:
    case spv::OpBitFieldSExtract:
    case spv::OpBitFieldUExtract: return layout(3, 3);
    case spv::OpBitFieldInsert: return layout(3, 4);
    // Words 3, 5, 7 and so on are values. The parent labels between them are skipped here and
    // handled apart.
    case spv::OpPhi: return layout(3, toEnd, 2);
    default: break;
    }
    // Two-operand arithmetic, comparison, shift and bitwise opcodes. The one-operand and
    // three-operand opcodes of the same families have returned from the switch already.
    if ((opcode >= spv::OpIAdd && opcode <= spv::OpSMulExtended) ||
        (opcode >= spv::OpLogicalEqual && opcode <= spv::OpLogicalAnd) ||
        (opcode >= spv::OpIEqual && opcode <= spv::OpFUnordGreaterThanEqual) ||
        (opcode >= spv::OpShiftRightLogical && opcode <= spv::OpBitwiseAnd)) {
        return layout(3, 2);
    }
    return {};
}

// Can be called again on the same object: all earlier state is cleared first. parsed_ becomes true
// only if every stage succeeds, and specialize refuses to run without it.
bool SpirvSpecializer::parse(const uint32_t *words, size_t byteSize) {
    instructions_.clear();
    inDegree_.clear();
    outDegree_.clear();
    evaluationOrder_.clear();
    resultDefiners_.clear();
    specConstants_.clear();
    decorations_.clear();
    phis_.clear();
    edges_.clear();
    switchConstant_ = none;
    parsed_ = false;
    parsed_ = indexInstructions(words, byteSize) && buildGraph() && sort();
    return parsed_;
}

bool SpirvSpecializer::indexInstructions(const uint32_t *words, size_t byteSize) {
    moduleWords_ = words;
    // Up to three trailing bytes that do not fill a word are ignored.
    wordCount_ = byteSize / 4;
    // This has to come before the first read of words, as the header fields are taken from it
    // directly.
    if (byteSize < headerWords * 4) {
        fprintf(stderr, "Not enough words in SPIR-V.\n");
        return false;
    }
    if (words[0] != spv::MagicNumber) {
        fprintf(stderr, "Invalid SPIR-V Magic Number on header.\n");
        return false;
    }
    if (words[1] > maxVersion) {
        fprintf(stderr, "SPIR-V Version is too new for the library. Max version for the library is 0x%X.\n", maxVersion);
        return false;
    }
    // Every table below is sized by the bound, so a bound beyond what the
    // module's own words could define would let a few bytes of input claim
    // gigabytes.
    const uint32_t bound = words[3];
    if (bound > wordCount_) {
        fprintf(stderr, "SPIR-V Parsing error. Bound %u is too large for a module of %llu words.\n", bound,
                static_cast<unsigned long long>(wordCount_));
        return false;
    }
    instructions_.reserve(bound);
    edges_.reserve(bound);
    // none marks an id that nothing defines, which buildGraph turns into an error when the id is
    // used.
    resultDefiners_.assign(bound, none);

    for (uint64_t position = headerWords; position < wordCount_;) {
        const uint32_t opcode = opcodeOf(words[position]);
        const uint32_t count = wordCountOf(words[position]);
        if (count == 0) {
            fprintf(stderr, "SPIR-V Parsing error. Instruction at word %llu has a word count of 0.\n",
                    static_cast<unsigned long long>(position));
            return false;
        }
        // Subtracting keeps the test free of overflow, since position is below wordCount_ inside
        // the loop.
        if (count > wordCount_ - position) {
            fprintf(stderr, "SPIR-V Parsing error. Instruction at word %llu runs past the end of the module.\n",
                    static_cast<unsigned long long>(position));
            return false;
        }
        // Later passes read an opcode's fixed words without looking again.
        if (count < spirv::opcodeMinWordCount(opcode)) {
            fprintf(stderr, "SPIR-V Parsing error. %s at word %llu is shorter than its operands.\n",
                    spirv::opcodeName(opcode), static_cast<unsigned long long>(position));
            return false;
        }
        const uint32_t index = uint32_t(instructions_.size());
        if (spirv::opcodeHasResult(opcode)) {
            // The result id follows the result type if there is one: word 2 for OpLoad, word 1 for
            // OpLabel. An id defined twice keeps the later instruction.
            const uint32_t id = words[position + (spirv::opcodeHasType(opcode) ? 2 : 1)];
            if (id >= bound) {
                fprintf(stderr, "SPIR-V Parsing error. Invalid Result ID: %u.\n", id);
                return false;
            }
            resultDefiners_[id] = index;
        }
        // Both lists hold instruction indices, so that specialize can visit decorations and phis
        // without walking the whole module.
        if (opcode == spv::OpDecorate || opcode == spv::OpMemberDecorate) {
            decorations_.push_back(index);
        } else if (opcode == spv::OpPhi) {
            phis_.push_back(index);
        }
        instructions_.push_back({uint32_t(position), none});
        position += count;
    }
    return true;
}

// Puts the new edge at the head of the list of from. The first edge of an instruction points on to
// none, the second to the first, so a list is walked from newest to oldest.
void SpirvSpecializer::addEdge(uint32_t from, uint32_t to) {
    edges_.push_back({to, instructions_[from].firstEdge});
    instructions_[from].firstEdge = uint32_t(edges_.size() - 1);
}

// Adds an edge from each definer to each of its uses, and from each branch to the labels it names.
// An instruction that uses an id twice gets two edges, which makes the degrees counted in sort
// true use counts.
bool SpirvSpecializer::buildGraph() {
    const uint32_t bound = uint32_t(resultDefiners_.size());
    bool hasSwitch = false;
    // The definer of an id, or none after printing the message.
    auto definer = [&](uint32_t id, const char *outOfRange) {
        if (id >= bound) {
            fprintf(stderr, outOfRange, id);
            return none;
        }
        if (resultDefiners_[id] == none) {
            fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", id);
        }
        return resultDefiners_[id];
    };

    // All definers are known by now, so an operand may name an id defined further down, as entry
    // points and decorations do.
    for (uint32_t index = 0; index < instructions_.size(); ++index) {
        const uint32_t *instruction = moduleWords_ + instructions_[index].wordIndex;
        const uint32_t opcode = opcodeOf(instruction[0]);
        const uint32_t count = wordCountOf(instruction[0]);
        if (!isAccepted(opcode)) {
            fprintf(stderr, "%s is not supported yet.\n", spirv::opcodeName(opcode));
            return false;
        }
        if (spirv::opcodeHasType(opcode)) {
            const uint32_t type = definer(instruction[1], "SPIR-V Parsing error. Invalid Type ID: %u.\n");
            if (type == none) {
                return false;
            }
            addEdge(type, index);
            // The first integer constant in the module becomes the selector of every switch that
            // foldSwitch decides.
            if (opcode == spv::OpConstant && switchConstant_ == none &&
                opcodeOf(moduleWords_[instructions_[type].wordIndex]) == spv::OpTypeInt) {
                switchConstant_ = instruction[2];
            }
        }
        const bool operandsValid = forEachIdOperand(instruction, count, [&](uint32_t position) {
            const uint32_t operand = definer(instruction[position], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
            if (operand == none) {
                return false;
            }
            addEdge(operand, index);
            return true;
        });
        if (!operandsValid) {
            return false;
        }

        // A phi also depends on its parent labels. It is thereby evaluated after the branches that
        // lead to those parents, when the parents may already have been removed.
        if (opcode == spv::OpPhi) {
            for (uint32_t position = 4; position < count; position += 2) {
                const uint32_t parent = instruction[position];
                if (parent >= bound || resultDefiners_[parent] == none) {
                    fprintf(stderr, "SPIR-V Parsing error. Invalid Parent ID: %u.\n", parent);
                    return false;
                }
                addEdge(resultDefiners_[parent], index);
            }
        } else if (namesBlocks(opcode)) {
            hasSwitch |= opcode == spv::OpSwitch;
            const bool blocksValid = forEachBlockReference(instruction, count, [&](uint32_t position) {
                const uint32_t block = instruction[position];
                if (block >= bound || resultDefiners_[block] == none) {
                    fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", block);
                    return false;
                }
                // The direction is turned around here: the label depends on the branch. A label's
                // in-degree is therefore the number of references to its block, which
                // dropBlockReference counts down.
                addEdge(index, resultDefiners_[block]);
                return true;
            });
            if (!blocksValid) {
                return false;
            }
        } else if (opcode == spv::OpDecorate && instruction[2] == spv::DecorationSpecId) {
            const uint32_t target = instruction[1];
            if (target >= bound || resultDefiners_[target] == none) {
                fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", target);
                return false;
            }
            // An OpDecorate needs only three words in general; the SpecId value is the fourth.
            if (count < 4) {
                fprintf(stderr, "SPIR-V Parsing error. SpecId decoration of %u has no value.\n", target);
                return false;
            }
            const uint32_t specId = instruction[3];
            // The slots are indexed by SpecId directly.
            if (specId > maxSpecId) {
                fprintf(stderr, "SPIR-V Parsing error. SpecId %u is above the largest supported, %u.\n", specId,
                        maxSpecId);
                return false;
            }
            // SpecIds may have gaps: a first SpecId of 7 makes eight slots, and slots 0 to 6 name
            // no constant until a decoration fills them.
            if (specConstants_.size() < specId + 1) {
                specConstants_.resize(specId + 1);
            }
            // Keeps the constant and its decoration together, as specialize patches the first and
            // removes the second.
            specConstants_[specId] = {resultDefiners_[target], index};
        }
    }
    // foldSwitch writes a switch with this constant as selector, so its presence is settled here
    // and not in the middle of a specialization.
    if (hasSwitch && switchConstant_ == none) {
        fprintf(stderr, "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
                        "automatically is not supported yet.\n");
        return false;
    }
    return true;
}

// Counts the degrees, rejects cycles and fills evaluationOrder_ so that each instruction comes
// after all it depends on. specialize copies the degrees: out-degree as use count, in-degree of a
// label as its number of block references.
bool SpirvSpecializer::sort() {
    const uint32_t count = uint32_t(instructions_.size());
    inDegree_.assign(count, 0);
    outDegree_.assign(count, 0);
    for (uint32_t index = 0; index < count; ++index) {
        for (uint32_t edge = instructions_[index].firstEdge; edge != none; edge = edges_[edge].nextEdge) {
            ++inDegree_[edges_[edge].targetInstruction];
            ++outDegree_[index];
        }
    }

    // Kahn's walk finds cycles and gives the visiting order for the levels.
    std::vector<uint32_t> remaining(inDegree_);
    std::vector<uint32_t> stack;
    std::vector<uint32_t> visited;
    stack.reserve(count);
    visited.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        if (remaining[index] == 0) {
            stack.push_back(index);
        }
    }
    while (!stack.empty()) {
        const uint32_t index = stack.back();
        stack.pop_back();
        visited.push_back(index);
        for (uint32_t edge = instructions_[index].firstEdge; edge != none; edge = edges_[edge].nextEdge) {
            if (--remaining[edges_[edge].targetInstruction] == 0) {
                stack.push_back(edges_[edge].targetInstruction);
            }
        }
    }
    // Instructions on a cycle, or behind one, never reach a remaining degree of 0 and are not
    // visited. A loop's back edge has this effect.
    if (visited.size() < count) {
        fprintf(stderr, "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly "
                        "from loop operations).\n");
        return false;
    }

    // Level: the longest path from a source. Sorting by level and then by
    // index makes the order independent of the walk above.
    std::vector<uint32_t> &level = remaining;
    // The spent degree counters are reused as levels.
    std::fill(level.begin(), level.end(), 0);
    uint32_t maxLevel = 0;
    for (const uint32_t index : visited) {
        for (uint32_t edge = instructions_[index].firstEdge; edge != none; edge = edges_[edge].nextEdge) {
            uint32_t &target = level[edges_[edge].targetInstruction];
            // visited is in dependency order, so level[index] is final before it is passed on to
            // its targets.
            target = std::max(target, level[index] + 1);
            maxLevel = std::max(maxLevel, target);
        }
    }
    // A counting sort, stable over ascending indices.
    std::vector<uint32_t> &start = stack;
    // Counts are stored one place up, so the running sum turns start[l] into the number of
    // instructions below level l. Levels 0, 1, 0 give counts 0, 2, 1 and then starts 0, 2, 3.
    start.assign(size_t(maxLevel) + 2, 0);
    for (uint32_t index = 0; index < count; ++index) {
        ++start[level[index] + 1];
    }
    for (uint32_t l = 1; l < start.size(); ++l) {
        start[l] += start[l - 1];
    }
    evaluationOrder_.assign(count, 0);
    for (uint32_t index = 0; index < count; ++index) {
        // Each placement moves its level's start on by one. In the same example index 0 goes to
        // place 0, index 1 to place 2 and index 2 to place 1, so the order is 0, 2, 1.
        evaluationOrder_[start[level[index]]++] = index;
    }
    return true;
}

} // namespace Tarq
