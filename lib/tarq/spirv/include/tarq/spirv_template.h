#pragma once
// A SPIR-V template: a module read once and indexed (its instructions and
// result ids, specialisation constants, decorations and OpPhi instructions,
// the dependency graph between instructions and an evaluation order), from
// which specialised modules are then made: the specialisation constants
// become ordinary constants and, when optimising, the 32-bit integer and
// boolean work on them is folded, branches and switches on known values
// become jumps, `&&`, `||` and selections decided by one known operand give
// way to the operand they yield, and what can no longer run or is no longer
// used goes, whatever its decorations; blocks left in a straight line are
// joined and selections left with nothing to choose are dropped, keeping
// the control flow structured.
//
// Only the subset of SPIR-V that the renderer's shaders use is accepted.
// Once `parse` has returned the template is only read, so any number of
// threads may specialise from it at once; each thread keeps its own working
// state, so after its first call on the largest template a call allocates
// nothing (given an output list that has held such a module before).
//
// Failures print one line, untagged, to standard error and return false.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarq {

namespace spirv_work {
struct Block;
}

class SpirvSpecializer {
public:
    static constexpr uint32_t none = 0xFFFFFFFFu;
    // SpecIds index a table directly; larger ones are refused.
    static constexpr uint32_t maxSpecId = 4095;

    struct InstructionEntry {
        uint32_t wordIndex = 0;
        uint32_t firstEdge = none; // newest edge that starts here
    };

    struct GraphEdge {
        uint32_t targetInstruction = 0;
        uint32_t nextEdge = none; // the edge added before it with the same start
    };

    struct SpecConstantSlot {
        uint32_t constantInstruction = none;
        uint32_t decorationInstruction = none;
    };

    struct IdOperandLayout {
        static constexpr uint32_t toEnd = 0xFFFFFFFFu;
        bool hasOperands = false;
        uint32_t firstWord = 0;
        uint32_t slots = 0; // or toEnd
        uint32_t step = 1;
        uint32_t literalSlot = none;
        bool literalIsString = false;
    };

    struct SpecConstant {
        uint32_t specId = 0;
        // The literal words of the value: one for a 32-bit constant.
        std::vector<uint32_t> values;
    };

    // The words are kept, not copied: they must outlive the template.
    bool parse(const uint32_t *words, size_t byteSize);

    // Writes the specialised module to `output`, replacing its contents. On
    // failure `output` holds a partly edited copy that is no module; the
    // template stays as it was and serves the next call.
    bool specialize(const SpecConstant *constants, uint32_t count, std::vector<uint32_t> &output, bool optimize) const;

    static IdOperandLayout idOperandLayout(uint32_t opcode);

    const uint32_t *moduleWords() const { return moduleWords_; }
    uint64_t wordCount() const { return wordCount_; }
    const std::vector<InstructionEntry> &instructions() const { return instructions_; }
    const std::vector<uint32_t> &inDegree() const { return inDegree_; }
    const std::vector<uint32_t> &outDegree() const { return outDegree_; }
    const std::vector<uint32_t> &evaluationOrder() const { return evaluationOrder_; }
    const std::vector<uint32_t> &resultDefiners() const { return resultDefiners_; }
    const std::vector<SpecConstantSlot> &specConstants() const { return specConstants_; }
    const std::vector<uint32_t> &decorations() const { return decorations_; }
    const std::vector<uint32_t> &phis() const { return phis_; }
    const std::vector<GraphEdge> &edges() const { return edges_; }
    uint32_t switchConstant() const { return switchConstant_; }

private:
    struct Work;

    bool indexInstructions(const uint32_t *words, size_t byteSize);
    bool buildGraph();
    bool sort();
    void addEdge(uint32_t from, uint32_t to);

    bool evaluate(Work &work, std::vector<uint32_t> &output) const;
    void foldBranch(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t value) const;
    void foldSwitch(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t value) const;
    bool resolvePhi(Work &work, std::vector<uint32_t> &output, uint32_t index) const;
    bool parentBranchesTo(const std::vector<uint32_t> &output, uint32_t parent, uint32_t block) const;
    void releaseUses(Work &work, std::vector<uint32_t> &output, std::vector<uint32_t> &ids) const;
    void dropBlockReference(Work &work, std::vector<uint32_t> &output, uint32_t label) const;
    void removeInstruction(std::vector<uint32_t> &output, uint32_t index) const;
    void removeUnused(Work &work, std::vector<uint32_t> &output) const;
    void replaceResult(Work &work, std::vector<uint32_t> &output, uint32_t index, uint32_t with) const;

    // The block pass, after evaluation: straight-line blocks joined, empty
    // selections and switches left with one way dropped.
    void simplifyBlocks(Work &work, std::vector<uint32_t> &output) const;
    bool collectBlocks(Work &work, const std::vector<uint32_t> &output) const;
    bool collapseSwitch(Work &work, std::vector<uint32_t> &output, uint32_t block) const;
    bool collapseEmptySelection(Work &work, std::vector<uint32_t> &output, uint32_t block) const;
    bool mergeFollowers(Work &work, std::vector<uint32_t> &output, uint32_t block) const;
    void endSelection(Work &work, std::vector<uint32_t> &output, uint32_t block, uint32_t target) const;
    // Whether the block ends in an OpSelectionMerge and a terminator with
    // `opcode`, and where their words are.
    bool endsSelection(const spirv_work::Block &block, uint32_t opcode, const std::vector<uint32_t> &output,
                       uint32_t &mergePosition, uint32_t &position) const;
    bool isRemoved(const std::vector<uint32_t> &output, uint32_t index) const {
        return output[instructions_[index].wordIndex] == none;
    }

    const uint32_t *moduleWords_ = nullptr;
    uint64_t wordCount_ = 0;
    std::vector<InstructionEntry> instructions_;
    std::vector<uint32_t> inDegree_;
    std::vector<uint32_t> outDegree_;
    std::vector<uint32_t> evaluationOrder_;
    std::vector<uint32_t> resultDefiners_;
    std::vector<SpecConstantSlot> specConstants_;
    std::vector<uint32_t> decorations_;
    std::vector<uint32_t> phis_;
    std::vector<GraphEdge> edges_;
    uint32_t switchConstant_ = none;
    bool parsed_ = false;
};

} // namespace Tarq
