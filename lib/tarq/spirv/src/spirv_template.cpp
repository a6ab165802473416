/*
 * Produces a specialized copy of a parsed module: it writes the given values into the
 * specialization constants and, if asked, evaluates what follows from them and cuts away code that
 * can no longer run. specialize drives the steps on a word-for-word copy, where removed words are
 * only marked, so the positions found by parse stay valid until the final packing. evaluate walks
 * the instructions in dependency order and folds branches, switches and selections. Folding lowers
 * the reference counts of blocks and the use counts of values, and whatever reaches zero is
 * removed in a cascade. The template itself is not changed; the state of a run lives in Work.
 */
#include "tarq/spirv_template.h"

#include "spirv_layouts.h"
#include "spirv_work.h"
#include "tarq/spirv_opcodes.h"

#include <spirv/unified1/spirv.hpp>

#include <algorithm>
#include <cstdio>

namespace Tarq {

using namespace spirv_layout;
using namespace spirv_work;

namespace {

constexpr uint32_t headerWords = 5;

// What a `&&`, `||` or selection yields when its known operands decide it:
// one of its operands (by id), a known value, or neither.
struct Decision {
    uint32_t operand = SpirvSpecializer::none;
    uint32_t value = SpirvSpecializer::none;
};

// Can settle a result even if only one operand is known. It does not change anything itself:
// evaluate either redirects uses to the operand or records the value.
Decision decide(const std::vector<ConstantValue> &values, uint32_t opcode, const uint32_t *w) {
    Decision d;
    if (opcode == spv::OpSelect) {
        const ConstantValue &condition = values[w[3]];
        // With equal operands the condition does not matter, so it may be variable.
        if (w[4] == w[5]) {
            d.operand = w[4];
        } else if (condition.state == known) {
            d.operand = condition.value != 0 ? w[4] : w[5];
        }
        // An operand without a result yet cannot stand in for this one; evaluate then goes on to
        // its ordinary operand check.
        if (d.operand != SpirvSpecializer::none && values[d.operand].state == unsolved) {
            d.operand = SpirvSpecializer::none;
        }
        return d;
    }
    const ConstantValue &a = values[w[3]], &b = values[w[4]];
    // The value that decides alone: false for `&&`, true for `||`.
    const uint32_t decisive = opcode == spv::OpLogicalOr ? 1 : 0;
    // One known operand is enough: false && x is 0 and true || x is 1, even if x is variable.
    if ((a.state == known && (a.value != 0) == (decisive != 0)) ||
        (b.state == known && (b.value != 0) == (decisive != 0))) {
        d.value = decisive;
    } else if (a.state == known && b.state != unsolved) {
        // The known operand is the neutral one here, since the deciding value was handled above:
        // true && x is x, and false || x is x.
        d.operand = w[4];
    } else if (b.state == known && a.state != unsolved) {
        d.operand = w[3];
    }
    return d;
}

} // namespace

// Marks every word of the instruction instead of erasing it, so no other instruction moves. It
// does not touch use counts: callers release the operands themselves, and must read them before
// this call.
void SpirvSpecializer::removeInstruction(std::vector<uint32_t> &output, uint32_t index) const {
    const uint32_t position = instructions_[index].wordIndex;
    // Gone already (a malformed module can name one instruction twice): its
    // first word no longer gives its length.
    if (output[position] == removed) {
        return;
    }
    const uint32_t count = std::max<uint32_t>(wordCountOf(output[position]), 1);
    std::fill_n(output.begin() + position, count, removed);
}

// A false return after the copy is made leaves output partly edited, so callers must not use it
// then. With optimize off, nothing is evaluated or folded: constants are patched, phis are
// filtered and the words are packed.
bool SpirvSpecializer::specialize(const SpecConstant *constants, uint32_t count, std::vector<uint32_t> &output,
                                  bool optimize) const {
    if (!parsed_) {
        fprintf(stderr, "Optimization error. The template was not parsed.\n");
        return false;
    }
    // One scratch state per thread, kept between calls so that its buffers hold their capacity.
    // The assignments below reset it for this module, and each worklist is empty again once its
    // consumer has run.
    thread_local Work work;
    // constantValues and replacement are indexed by id, while useCount and remainingInDegree are
    // indexed by instruction. resultDefiners_ leads from the first kind to the second.
    work.constantValues.assign(resultDefiners_.size(), ConstantValue{});
    work.remainingInDegree.assign(inDegree_.begin(), inDegree_.end());
    work.useCount.assign(outDegree_.begin(), outDegree_.end());
    work.replacement.assign(resultDefiners_.size(), none);
    work.replaced = false;
    output.assign(moduleWords_, moduleWords_ + wordCount_);
    // A decoration is no use: what only decorations name may go, and its
    // decorations with it.
    for (const uint32_t decoration : decorations_) {
        // buildGraph has checked the target of each decoration, so this index is valid.
        const uint32_t target = resultDefiners_[moduleWords_[instructions_[decoration].wordIndex + 1]];
        if (work.useCount[target] > 0) {
            --work.useCount[target];
        }
    }
    // Every id pushed on a worklist is a use along one edge, a folded
    // condition or selector, or the switch constant, and each instruction
    // goes once: with room for all of them, no later call on this template
    // grows a list.
    const size_t worklist = edges_.size() + 2 * instructions_.size() + 1;
    for (std::vector<uint32_t> *list : {&work.released, &work.phiDropped, &work.blocks, &work.blockOperands}) {
        list->reserve(worklist);
    }
    // A folded switch reads switchConstant, possibly after every other use
    // of it went: held by one use from the start, it is never removed.
    if (switchConstant_ != none) {
        ++work.useCount[resultDefiners_[switchConstant_]];
    }

    for (uint32_t c = 0; c < count; ++c) {
        const SpecConstant &constant = constants[c];
        // A SpecId the module does not declare is skipped without an error, so one set of values
        // can serve modules that use different parts of it.
        if (constant.specId >= specConstants_.size() ||
            specConstants_[constant.specId].constantInstruction == none) {
            continue;
        }
        const SpecConstantSlot &slot = specConstants_[constant.specId];
        const uint32_t position = instructions_[slot.constantInstruction].wordIndex;
        const uint32_t opcode = opcodeOf(output[position]);
        const uint32_t words = wordCountOf(output[position]);
        // The patch below changes the opcode, so giving the same SpecId twice in one call ends
        // here the second time.
        if (opcode != spv::OpSpecConstant) {
            fprintf(stderr, "Optimization error. Can't patch opCode %u.\n", opcode);
            return false;
        }
        if (words < 4) {
            fprintf(stderr, "Optimization error. Specialization constant has less words than expected.\n");
            return false;
        }
        // Words 0 to 2 are opcode, type and result id; the rest is the value. A 32-bit constant
        // has four words and takes one value word, a 64-bit one has five and takes two.
        if (constant.values.size() != words - 3) {
            fprintf(stderr, "Optimization error. Value count for specialization constant %u differs from the expected "
                            "size.\n",
                    constant.specId);
            return false;
        }
        // The upper half of the word is the length, which stays the same; only the opcode in the
        // lower half changes.
        output[position] = (output[position] & 0xFFFF0000u) | spv::OpConstant;
        std::copy(constant.values.begin(), constant.values.end(), output.begin() + position + 3);
        // SpecId belongs on specialization constants only, so it goes with the change of opcode.
        // Constants that were not supplied keep both and can still be set later.
        removeInstruction(output, slot.decorationInstruction);
    }

    if (optimize) {
        // Runs first so that evaluate has fewer instructions to visit.
        removeUnused(work, output);
        if (!evaluate(work, output)) {
            return false;
        }
    }

    // Parents whose branches were folded after their OpPhi was evaluated.
    for (const uint32_t phi : phis_) {
        // An OpPhi can be resolved twice. The second run tests the remaining pairs again and drops
        // those whose parent has lost its branch since.
        if (!isRemoved(output, phi) && !resolvePhi(work, output, phi)) {
            return false;
        }
    }

    if (optimize) {
        simplifyBlocks(work, output);
    }
    for (const uint32_t decoration : decorations_) {
        if (isRemoved(output, decoration)) {
            continue;
        }
        // Decorations were left out of the use counts, so they do not keep a target alive and have
        // to follow it here.
        const uint32_t target = resultDefiners_[output[instructions_[decoration].wordIndex + 1]];
        if (isRemoved(output, target)) {
            removeInstruction(output, decoration);
        }
    }

    // Pack: instructions only ever shrink, so the write position never
    // passes the read position.
    uint32_t write = headerWords;
    // The header stays as copied. Its id bound is still right, because removal only leaves gaps
    // among the ids.
    for (const InstructionEntry &entry : instructions_) {
        const uint32_t first = output[entry.wordIndex];
        if (first == removed) {
            continue;
        }
        const uint32_t opcode = opcodeOf(first);
        // Names are not counted as uses and are not redirected, so they could refer to ids that
        // are gone.
        if (optimize && (opcode == spv::OpSource || opcode == spv::OpName || opcode == spv::OpMemberName)) {
            continue;
        }
        const uint32_t words = wordCountOf(first);
        if (words == 0) {
            continue;
        }
        // Instructions still name the ids they had at parse time; replacements are applied only
        // here. Decorations need none, as those on a replaced result were removed with it above.
        if (work.replaced && opcode != spv::OpDecorate && opcode != spv::OpMemberDecorate) {
            uint32_t *w = output.data() + entry.wordIndex;
            if (opcode == spv::OpPhi) {
                // Values and parents alike: a parent may be a joined block.
                for (uint32_t p = 3; p < words; ++p) {
                    w[p] = current(work.replacement, w[p]);
                }
            } else {
                forEachIdOperand(w, words, [&](uint32_t p) {
                    w[p] = current(work.replacement, w[p]);
                    return true;
                });
            }
        }
        std::copy(output.begin() + entry.wordIndex, output.begin() + entry.wordIndex + words, output.begin() + write);
        write += words;
    }
    output.resize(write);
    return true;
}

// Gives each remaining result the state known or variable and folds control flow on the way. Known
// values are kept in Work and not written into the module: an instruction with a known result
// stays until its uses are gone. Returns false if an operand has no state yet or an OpPhi has no
// label before it.
bool SpirvSpecializer::evaluate(Work &work, std::vector<uint32_t> &output) const {
    std::vector<ConstantValue> &values = work.constantValues;
    for (const uint32_t index : evaluationOrder_) {
        const uint32_t position = instructions_[index].wordIndex;
        // A removed instruction is never evaluated, so its result stays unsolved.
        if (output[position] == removed) {
            continue;
        }
        const uint32_t opcode = opcodeOf(output[position]);
        if (!spirv::opcodeHasResult(opcode)) {
            // The condition comes earlier in the evaluation order, so its state is final. A
            // variable condition leaves the branch as it is.
            if (opcode == spv::OpBranchConditional && values[output[position + 1]].state == known) {
                foldBranch(work, output, index, values[output[position + 1]].value);
            } else if (opcode == spv::OpSwitch && values[output[position + 1]].state == known) {
                foldSwitch(work, output, index, values[output[position + 1]].value);
            }
            continue;
        }
        const uint32_t *w = output.data() + position;
        ConstantValue &result = values[w[spirv::opcodeHasType(opcode) ? 2 : 1]];

        if (opcode == spv::OpSelect || opcode == spv::OpLogicalAnd || opcode == spv::OpLogicalOr) {
            const Decision decision = decide(values, opcode, w);
            if (decision.operand != none) {
                // The value is stored under the old id as well, because later instructions still
                // look it up by that id.
                result = values[decision.operand];
                replaceResult(work, output, index, decision.operand);
                continue;
            }
            if (decision.value != none) {
                // No id in the module need hold this value, so there is nothing to redirect uses
                // to and the instruction remains.
                result = {known, decision.value};
                continue;
            }
        }

        bool isVariable = false;
        // Returns false for two different reasons: an unsolved operand, which is an error, and a
        // variable one, which only ends the search. isVariable tells them apart afterwards.
        auto check = [&](uint32_t operandPosition, bool unsolvedAllowed) {
            const ConstantValue &operand = values[w[operandPosition]];
            if (operand.state == unsolved && !unsolvedAllowed) {
                fprintf(stderr, "Error in resolution of the operations. Operand %u was not solved.\n", w[operandPosition]);
                return false;
            }
            isVariable = operand.state == variable;
            return !isVariable;
        };
        bool failed = false;
        if (opcode == spv::OpPhi) {
            if (!resolvePhi(work, output, index)) {
                return false;
            }
            w = output.data() + position;
            // Looks at the values of the pairs that are left and stops at the first variable one.
            // Unsolved values are no error in an OpPhi.
            for (uint32_t p = 3; p < wordCountOf(w[0]) && check(p, true); p += 2) {
            }
        } else {
            forEachIdOperand(w, wordCountOf(w[0]), [&](uint32_t p) {
                if (!check(p, false)) {
                    // The walk stops at the first variable operand, so isVariable is still false
                    // here only if the operand was unsolved.
                    failed = !isVariable;
                    return false;
                }
                return true;
            });
        }
        if (failed) {
            return false;
        }
        // One variable operand makes the result variable. Cases that hold in spite of it, such as
        // false && x, were taken by decide above.
        if (isVariable) {
            result = {variable, 0};
            continue;
        }

        // Words 3 and 4 are ids only for the opcodes that read them here;
        // the grammar's shortest forms guarantee that they exist.
        const auto operandValue = [&](uint32_t p) { return values[w[p]].value; };
        uint32_t a = 0, b = 0;
        switch (opcode) {
        case spv::OpBitcast:
        case spv::OpLogicalNot:
        case spv::OpNot:
        case spv::OpSelect: a = operandValue(3); break;
        case spv::OpIAdd:
        case spv::OpISub:
        case spv::OpIMul:
        case spv::OpUDiv:
        case spv::OpSDiv:
        case spv::OpLogicalEqual:
        case spv::OpLogicalNotEqual:
        case spv::OpLogicalOr:
        case spv::OpLogicalAnd:
        case spv::OpIEqual:
        case spv::OpINotEqual:
        case spv::OpUGreaterThan:
        case spv::OpUGreaterThanEqual:
        case spv::OpULessThan:
        case spv::OpULessThanEqual:
        case spv::OpSGreaterThan:
        case spv::OpSGreaterThanEqual:
        case spv::OpSLessThan:
        case spv::OpSLessThanEqual:
        case spv::OpShiftRightLogical:
        case spv::OpShiftRightArithmetic:
        case spv::OpShiftLeftLogical:
        case spv::OpBitwiseOr:
        case spv::OpBitwiseXor:
        case spv::OpBitwiseAnd:
            a = operandValue(3);
            b = operandValue(4);
            break;
        default: break;
        }
        const int32_t sa = int32_t(a), sb = int32_t(b);
        auto set = [&](uint32_t v) { result = {known, v}; };
        switch (opcode) {
        case spv::OpConstantTrue: set(1); break;
        case spv::OpConstantFalse: set(0); break;
        case spv::OpConstant: {
            // A state holds a single 32-bit word, so only 32-bit integers are followed. Floats and
            // wider or narrower integers count as variable, and so does what is computed from
            // them.
            const uint32_t *type = moduleWords_ + instructions_[resultDefiners_[w[1]]].wordIndex;
            if (opcodeOf(type[0]) == spv::OpTypeInt && type[2] == 32) {
                set(w[3]);
            } else {
                result = {variable, 0};
            }
            break;
        }
        case spv::OpCompositeConstruct: {
            // A vector of one known boolean is known as that boolean: the
            // work on it is done a component at a time.
            const uint32_t *type = output.data() + instructions_[resultDefiners_[w[1]]].wordIndex;
            const uint32_t *component = opcodeOf(type[0]) == spv::OpTypeVector
                                      ? output.data() + instructions_[resultDefiners_[type[2]]].wordIndex
                                      : nullptr;
            bool same = component != nullptr && opcodeOf(component[0]) == spv::OpTypeBool;
            // All components are known at this point. Three times true gives known 1; true, false,
            // true gives variable, since one word cannot describe it.
            for (uint32_t p = 4; same && p < wordCountOf(w[0]); ++p) {
                same = values[w[p]].value == values[w[3]].value;
            }
            if (same && wordCountOf(w[0]) > 3) {
                set(values[w[3]].value);
            } else {
                result = {variable, 0};
            }
            break;
        }
        // The bits are kept as they are, which is all a change between signed and unsigned needs.
        case spv::OpBitcast: set(a); break;
        // Unsigned arithmetic wraps at 32 bits, so 0xFFFFFFFF + 1 is 0. The low word of a sum,
        // difference or product is the same for signed operands.
        case spv::OpIAdd: set(a + b); break;
        case spv::OpISub: set(a - b); break;
        case spv::OpIMul: set(a * b); break;
        // A zero divisor, and the one signed quotient that does not fit, are
        // left to the device instead of trapping here.
        case spv::OpUDiv:
            if (b == 0) {
                result = {variable, 0};
            } else {
                set(a / b);
            }
            break;
        case spv::OpSDiv:
            if (b == 0 || (a == 0x80000000u && b == 0xFFFFFFFFu)) {
                result = {variable, 0};
            } else {
                set(uint32_t(sa / sb));
            }
            break;
        case spv::OpLogicalEqual: set((a != 0) == (b != 0)); break;
        case spv::OpLogicalNotEqual: set((a != 0) != (b != 0)); break;
        case spv::OpLogicalOr: set(a != 0 || b != 0); break;
        case spv::OpLogicalAnd: set(a != 0 && b != 0); break;
        case spv::OpLogicalNot: set(a == 0); break;
        case spv::OpSelect: result = values[a != 0 ? w[4] : w[5]]; break;
        case spv::OpIEqual: set(a == b); break;
        case spv::OpINotEqual: set(a != b); break;
        case spv::OpUGreaterThan: set(a > b); break;
        case spv::OpUGreaterThanEqual: set(a >= b); break;
        case spv::OpULessThan: set(a < b); break;
        case spv::OpULessThanEqual: set(a <= b); break;
        case spv::OpSGreaterThan: set(sa > sb); break;
        case spv::OpSGreaterThanEqual: set(sa >= sb); break;
        case spv::OpSLessThan: set(sa < sb); break;
        case spv::OpSLessThanEqual: set(sa <= sb); break;
        // The mask keeps the shift between 0 and 31, since C++ does not define a shift by 32 or
        // more on a 32-bit value. A count of 33 shifts by 1.
        case spv::OpShiftRightLogical: set(a >> (b & 31)); break;
        case spv::OpShiftRightArithmetic: set(uint32_t(sa >> (b & 31))); break;
        case spv::OpShiftLeftLogical: set(a << (b & 31)); break;
        case spv::OpBitwiseOr: set(a | b); break;
        case spv::OpBitwiseXor: set(a ^ b); break;
        case spv::OpBitwiseAnd: set(a & b); break;
        case spv::OpNot: set(~a); break;
        case spv::OpPhi:
            // Five words mean one value and parent pair, so the result is that value. With several
            // pairs left the result is variable, even if their values agree.
            if (wordCountOf(w[0]) == 5) {
                result = values[w[3]];
            } else {
                result = {variable, 0};
            }
            break;
        // Types, labels, loads, calls, float operations and specialization constants that were not
        // supplied all end up here.
        default: result = {variable, 0}; break;
        }
    }
    return true;
}

// Turns a conditional branch with a known condition into a plain OpBranch. The block not taken
// loses a reference, and is removed if that was its last.
void SpirvSpecializer::foldBranch(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t value) const {
    const uint32_t position = instructions_[index].wordIndex;
    const uint32_t end = position + wordCountOf(output[position]);
    const uint32_t condition = output[position + 1];
    // Words 2 and 3 are the labels for true and false. The operands are read before any block is
    // dropped, because removal overwrites words.
    const uint32_t taken = output[position + (value != 0 ? 2 : 3)];
    dropBlockReference(work, output, output[position + (value != 0 ? 3 : 2)]);
    uint32_t start = position;
    // OpSelectionMerge must be followed by a conditional branch or a switch, so it cannot stay
    // before a plain branch. It is three words long, and its label in word 1 loses a reference
    // too.
    if (index > 0 && instructions_[index - 1].wordIndex + 3 == position &&
        opcodeOf(output[position - 3]) == spv::OpSelectionMerge) {
        dropBlockReference(work, output, output[position - 2]);
        start = position - 3;
    }
    // In a malformed module the branch may have gone with a block it ends.
    if (output[position] == removed || output[start] == removed) {
        return;
    }
    // The branch is written where the merge began. With the merge at words 40 to 42 and a
    // four-word branch at 43 to 46, the new branch takes 40 and 41, and 42 to 46 are marked
    // removed.
    output[start] = (2u << 16) | spv::OpBranch;
    output[start + 1] = taken;
    std::fill(output.begin() + start + 2, output.begin() + end, removed);
    work.released.push_back(condition);
    releaseUses(work, output, work.released);
}

// Reduces a switch with a known selector to one that has only a default target. It remains an
// OpSwitch, so a selection merge before it is still followed by an instruction that may follow it.
void SpirvSpecializer::foldSwitch(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t value) const {
    const uint32_t position = instructions_[index].wordIndex;
    const uint32_t end = position + wordCountOf(output[position]);
    const uint32_t selector = output[position + 1];
    uint32_t taken = none;
    // Word 2 is the default label, then come pairs of literal and label. For selector 2 with cases
    // 1 to A and 2 to B and default D, the references to A and D are dropped and B is taken.
    for (uint32_t p = position + 3; p + 1 < end; p += 2) {
        if (output[p] == value) {
            taken = output[p + 1];
        } else {
            dropBlockReference(work, output, output[p + 1]);
        }
    }
    if (taken == none) {
        taken = output[position + 2];
    } else {
        dropBlockReference(work, output, output[position + 2]);
    }
    if (output[position] == removed) {
        return;
    }
    // Three words with no cases: whatever the selector's value, control goes to the default, which
    // is now the taken block.
    output[position] = (3u << 16) | spv::OpSwitch;
    output[position + 1] = switchConstant_;
    output[position + 2] = taken;
    std::fill(output.begin() + position + 3, output.begin() + end, removed);
    // The new selector is a new use of that constant, while the old selector loses the one it had
    // here.
    ++work.useCount[resultDefiners_[switchConstant_]];
    work.released.push_back(selector);
    releaseUses(work, output, work.released);
}

// Checks the control flow as it is now, after folding: true only if the parent still exists and
// its terminator still names the block.
bool SpirvSpecializer::parentBranchesTo(const std::vector<uint32_t> &output, uint32_t parent, uint32_t block) const {
    const uint32_t label = resultDefiners_[parent];
    if (isRemoved(output, label)) {
        return false;
    }
    // The first terminator left after the label ends the parent block. After foldBranch this may
    // be the OpBranch written in place of the merge.
    for (uint32_t index = label; index < instructions_.size(); ++index) {
        const uint32_t *w = output.data() + instructions_[index].wordIndex;
        if (w[0] == removed || !isTerminator(opcodeOf(w[0]))) {
            continue;
        }
        const uint32_t opcode = opcodeOf(w[0]);
        // The block ends in a return, kill or unreachable, so it has no successor.
        if (opcode != spv::OpBranch && opcode != spv::OpBranchConditional && opcode != spv::OpSwitch) {
            return false;
        }
        bool names = false;
        forEachBlockReference(w, wordCountOf(w[0]), [&](uint32_t p) {
            names = w[p] == block;
            return !names;
        });
        return names;
    }
    return false;
}

// Removes the pairs of an OpPhi whose parent no longer leads to its block, and releases their
// values. Returns false if no label stands before the OpPhi.
bool SpirvSpecializer::resolvePhi(Work &work, std::vector<uint32_t> &output, uint32_t index) const {
    uint32_t label = none;
    // The nearest label before the phi that is still present starts the phi's own block.
    for (uint32_t i = index; i-- > 0;) {
        const uint32_t first = output[instructions_[i].wordIndex];
        if (first != removed && opcodeOf(first) == spv::OpLabel) {
            label = i;
            break;
        }
    }
    if (label == none || output[instructions_[label].wordIndex + 1] == removed) {
        fprintf(stderr, "Unable to find a label before OpPhi.\n");
        return false;
    }
    const uint32_t block = output[instructions_[label].wordIndex + 1];
    const uint32_t position = instructions_[index].wordIndex;
    const uint32_t count = wordCountOf(output[position]);
    uint32_t kept = 0;
    uint32_t p = 3;
    // Kept pairs move down in place. kept never exceeds the number of pairs read, so a write
    // cannot hit a pair still to be read.
    for (; p + 1 < count; p += 2) {
        const uint32_t value = output[position + p];
        const uint32_t parent = output[position + p + 1];
        if (parentBranchesTo(output, parent, block)) {
            output[position + 3 + 2 * kept] = value;
            output[position + 4 + 2 * kept] = parent;
            ++kept;
        } else {
            work.phiDropped.push_back(value);
        }
    }
    if (p < count) {
        work.phiDropped.push_back(output[position + p]); // a value without a parent
    }
    // Of three pairs in nine words, dropping the second leaves 3 + 2 * 2 = 7 words: the third pair
    // has moved to words 5 and 6, and words 7 and 8 are marked removed.
    const uint32_t newCount = 3 + 2 * kept;
    output[position] = (newCount << 16) | spv::OpPhi;
    std::fill(output.begin() + position + newCount, output.begin() + position + count, removed);
    releaseUses(work, output, work.phiDropped);
    return true;
}

// Takes one use from the definer of each id in the list and removes definers that reach zero.
// Their operands join the same list, so whole chains of unused values go without recursion. The
// list is empty on return.
void SpirvSpecializer::releaseUses(Work &work, std::vector<uint32_t> &output, std::vector<uint32_t> &ids) const {
    while (!ids.empty()) {
        // The uses of a replaced result were moved to its replacement, so that is where this one
        // has to be subtracted.
        const uint32_t id = current(work.replacement, ids.back());
        ids.pop_back();
        const uint32_t definer = id < resultDefiners_.size() ? resultDefiners_[id] : none;
        // Nothing is subtracted from a count of 0, which would wrap around to a huge number of
        // uses.
        if (definer == none || isRemoved(output, definer) || work.useCount[definer] == 0) {
            continue;
        }
        if (--work.useCount[definer] > 0) {
            continue;
        }
        const uint32_t *w = output.data() + instructions_[definer].wordIndex;
        // The operands are collected first, because removeInstruction overwrites the words they
        // are read from.
        forEachIdOperand(w, wordCountOf(w[0]), [&](uint32_t p) {
            ids.push_back(w[p]);
            return true;
        });
        removeInstruction(output, definer);
    }
}

// Removes results that nothing uses from the start. Instructions without a result, such as stores
// and branches, are kept.
void SpirvSpecializer::removeUnused(Work &work, std::vector<uint32_t> &output) const {
    for (uint32_t index = 0; index < instructions_.size(); ++index) {
        const uint32_t *w = output.data() + instructions_[index].wordIndex;
        if (w[0] == removed || work.useCount[index] != 0) {
            continue;
        }
        // Labels and functions are not values, and a call may do more than
        // give its result.
        const uint32_t opcode = opcodeOf(w[0]);
        if (!spirv::opcodeHasResult(opcode) || opcode == spv::OpLabel || opcode == spv::OpFunction ||
            opcode == spv::OpFunctionParameter || opcode == spv::OpFunctionCall) {
            continue;
        }
        forEachIdOperand(w, wordCountOf(w[0]), [&](uint32_t p) {
            work.released.push_back(w[p]);
            return true;
        });
        removeInstruction(output, index);
        // One pass is enough: if an unused sum was the only user of two loads, both loads go here
        // at once, although the loop has already gone past them.
        releaseUses(work, output, work.released);
    }
}

// Makes with stand for the result of the instruction and removes the instruction. Words that name
// the old id are not rewritten now; specialize does that while packing.
void SpirvSpecializer::replaceResult(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t with) const {
    const uint32_t *w = output.data() + instructions_[index].wordIndex;
    const uint32_t opcode = opcodeOf(w[0]);
    const uint32_t result = w[spirv::opcodeHasType(opcode) ? 2 : 1];
    // with may itself have been replaced earlier, so the final id is taken.
    const uint32_t target = current(work.replacement, with);
    if (target == result) {
        return;
    }
    // The uses of the result become uses of its replacement; the
    // instruction's own uses of its operands go with it.
    const uint32_t definer = target < resultDefiners_.size() ? resultDefiners_[target] : none;
    if (definer != none) {
        // This has to come before the operands are released. If r selects x and is used twice, and
        // x is used only by r, x goes from 1 to 3 and then to 2; released first, it would reach 0
        // and be removed.
        work.useCount[definer] += work.useCount[index];
    }
    work.replacement[result] = target;
    work.replaced = true;
    forEachIdOperand(w, wordCountOf(w[0]), [&](uint32_t p) {
        work.released.push_back(w[p]);
        return true;
    });
    removeInstruction(output, index);
    releaseUses(work, output, work.released);
}

// Takes one reference from a block and removes the block when none is left. The blocks it named
// lose theirs in turn, through the worklist.
void SpirvSpecializer::dropBlockReference(Work &work, std::vector<uint32_t> &output, uint32_t labelId) const {
    work.blocks.push_back(labelId);
    while (!work.blocks.empty()) {
        const uint32_t id = work.blocks.back();
        work.blocks.pop_back();
        const uint32_t label = id < resultDefiners_.size() ? resultDefiners_[id] : none;
        // A count that is already 0 belongs to a block nobody names, such as a function's first,
        // or to one handled before; it must not wrap around.
        if (label == none || work.remainingInDegree[label] == 0 || --work.remainingInDegree[label] > 0) {
            continue;
        }
        // Unreachable now: the block goes up to and including its terminator.
        for (uint32_t index = label; index < instructions_.size(); ++index) {
            const uint32_t *w = output.data() + instructions_[index].wordIndex;
            if (w[0] == removed) {
                continue;
            }
            const uint32_t opcode = opcodeOf(w[0]);
            const uint32_t count = wordCountOf(w[0]);
            // Labels and operands are gathered before the words are overwritten. For the same
            // reason opcode and count were read into locals above.
            forEachBlockReference(w, count, [&](uint32_t p) {
                work.blocks.push_back(w[p]);
                return true;
            });
            forEachIdOperand(w, count, [&](uint32_t p) {
                work.blockOperands.push_back(w[p]);
                return true;
            });
            removeInstruction(output, index);
            if (isTerminator(opcode)) {
                break;
            }
        }
    }
    // Operands are released only after all unreachable blocks are gone. Values defined inside them
    // are already removed and skipped, so this reaches values defined elsewhere that only those
    // blocks used.
    releaseUses(work, output, work.blockOperands);
}

} // namespace Tarq
