#pragma once
// A SPIR-V template: a module read once and indexed (its instructions and
// result ids, specialisation constants, decorations and OpPhi instructions,
// the dependency graph between instructions and an evaluation order), from
// which specialised modules are then made. Only the subset of SPIR-V that the
// renderer's shaders use is accepted. Once `parse` has returned the template
// is only read, so any number of threads may specialise from it at once.
//
// Failures print one line, untagged, to standard error and return false.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarq {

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

    // The words are kept, not copied: they must outlive the template.
    bool parse(const uint32_t *words, size_t byteSize);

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
    bool indexInstructions(const uint32_t *words, size_t byteSize);
    bool buildGraph();
    bool sort();
    void addEdge(uint32_t from, uint32_t to);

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
};

} // namespace Tarq
