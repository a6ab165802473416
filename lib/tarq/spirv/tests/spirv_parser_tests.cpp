// Reading templates: one assembled module per row, some edited afterwards
// where the assembler would not write what the row needs (a bound too small,
// a word count of 0). Each module is parsed from a buffer of exactly its own
// size, so a read past its end is a sanitizer error.
#include "tarq/spirv_template.h"

#include "spirv_test_support.h"

#include <spirv/unified1/spirv.hpp>

#include <functional>
#include <memory>

using Tarq::SpirvSpecializer;

namespace {

// Runs SpirvSpecializer::parse over a table of fixtures and compares its verdict, the exact text
// it prints and, for some accepted modules, the tables and graph it built. Each row loads a
// fixture, may alter its words, and parses them with a new specialiser. The row's index is the
// test parameter, so the suite's range, the row lookup and the test's name all depend on
// parseRows. A last test parses twice with one object.
struct ParseRow {
    const char *fixture;
    // Null when the fixture is parsed as it was assembled.
    std::function<void(std::vector<uint32_t> &)> edit;
    bool parses;
    const char *message; // the whole of standard error
    // Called only after a successful parse; null when the verdict and the message say enough.
    std::function<void(const SpirvSpecializer &)> check;
};

// Returns word 2, which is the result id only for opcodes that have a result type, such as
// OpConstant. Occurrences count from 0, and && leaves the counter alone unless the opcode matches.
// With too few matches the answer is none.
uint32_t idNamed(const SpirvSpecializer &t, uint32_t opcode, uint32_t occurrence = 0) {
    for (const auto &entry : t.instructions()) {
        const uint32_t *w = t.moduleWords() + entry.wordIndex;
        if ((w[0] & 0xFFFF) == opcode && occurrence-- == 0) {
            return w[2];
        }
    }
    return SpirvSpecializer::none;
}

// Checks that the order lists each instruction once and puts the start of each edge before its
// target. Equal sizes and no index listed twice together prove the first part. A failed ASSERT
// leaves only this function, so the calling check carries on.
void expectEvaluationOrderRespectsGraph(const SpirvSpecializer &t) {
    const auto &order = t.evaluationOrder();
    ASSERT_EQ(order.size(), t.instructions().size());
    // The inverse of the order: by instruction index, its place. A slot that is no longer none has
    // been listed already.
    std::vector<uint32_t> position(order.size(), SpirvSpecializer::none);
    for (uint32_t p = 0; p < order.size(); ++p) {
        ASSERT_EQ(position[order[p]], SpirvSpecializer::none) << "listed twice: " << order[p];
        position[order[p]] = p;
    }
    // Instructions nothing leads to come first, in module order.
    uint32_t sources = 0;
    for (uint32_t i = 0; i < order.size(); ++i) {
        if (t.inDegree()[i] == 0) {
            // The k-th instruction with in-degree 0 must stand at place k, so these fill the front
            // of the order without a gap.
            EXPECT_EQ(order[sources], i);
            ++sources;
        }
    }
    EXPECT_GT(sources, 0u);
    for (uint32_t from = 0; from < t.instructions().size(); ++from) {
        // An instruction's outgoing edges form a linked list through nextEdge, ended by none.
        for (uint32_t e = t.instructions()[from].firstEdge; e != SpirvSpecializer::none; e = t.edges()[e].nextEdge) {
            EXPECT_LT(position[from], position[t.edges()[e].targetInstruction]) << from << " -> "
                                                                               << t.edges()[e].targetInstruction;
        }
    }
}

const ParseRow parseRows[] = {
    {"header_only", nullptr, true, "",
     [](const SpirvSpecializer &t) {
         // Five words, the header alone, is the shortest module accepted here; the next row cuts
         // one off and is refused.
         EXPECT_EQ(t.wordCount(), 5u);
         EXPECT_TRUE(t.instructions().empty());
         EXPECT_TRUE(t.evaluationOrder().empty());
         EXPECT_EQ(t.switchConstant(), SpirvSpecializer::none);
     }},
    {"header_only", [](std::vector<uint32_t> &w) { w.resize(4); }, false, "Not enough words in SPIR-V.\n", nullptr},
    {"header_only", [](std::vector<uint32_t> &w) { w[0] = 0x03022307; }, false,
     "Invalid SPIR-V Magic Number on header.\n", nullptr},
    {"minimal", [](std::vector<uint32_t> &w) { w[1] = 0x00010600; }, true, "", nullptr},
    {"minimal", [](std::vector<uint32_t> &w) { w[1] = 0x00010601; }, false,
     "SPIR-V Version is too new for the library. Max version for the library is 0x10600.\n", nullptr},
    {"minimal", [](std::vector<uint32_t> &w) { w[3] = 1; }, false, "SPIR-V Parsing error. Invalid Result ID: 1.\n",
     nullptr},
    {"constant_true_default", nullptr, false, "OpSpecConstantTrue is not supported yet.\n", nullptr},
    {"nop", nullptr, false, "OpNop is not supported yet.\n", nullptr},
    {"unknown_opcode", nullptr, false, "Unknown is not supported yet.\n", nullptr},
    {"switch_without_int_constant", nullptr, false,
     "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction automatically is "
     "not supported yet.\n",
     nullptr},
    {"no_switch_without_int_constant", nullptr, true, "",
     [](const SpirvSpecializer &t) { EXPECT_EQ(t.switchConstant(), SpirvSpecializer::none); }},
    {"switch_constant", nullptr, true, "",
     [](const SpirvSpecializer &t) {
         // The float constant is the first, the 64-bit integer the second.
         EXPECT_EQ(t.switchConstant(), idNamed(t, spv::OpConstant, 1));
         // The comparison above would also hold if both sides were none, so that is ruled out
         // here.
         EXPECT_NE(t.switchConstant(), SpirvSpecializer::none);
     }},
    {"constant_ids", nullptr, true, "",
     [](const SpirvSpecializer &t) {
         // Slots are indexed by SpecId. The largest one used is 4, which makes five slots, and the
         // unused ids 2 and 3 leave empty ones between.
         ASSERT_EQ(t.specConstants().size(), 5u);
         for (const uint32_t unused : {2u, 3u}) {
             EXPECT_EQ(t.specConstants()[unused].constantInstruction, SpirvSpecializer::none);
             EXPECT_EQ(t.specConstants()[unused].decorationInstruction, SpirvSpecializer::none);
         }
         // Each slot names its OpSpecConstant and its decoration.
         const uint32_t expected[][2] = {{0, 10}, {1, 11}, {4, 14}};
         // Pairs of SpecId and default value: slot 4 must lead to a constant whose word 3 is 14
         // and to a decoration whose word 3 is 4.
         for (const auto &[specId, value] : expected) {
             const auto &slot = t.specConstants()[specId];
             const uint32_t *constant = t.moduleWords() + t.instructions()[slot.constantInstruction].wordIndex;
             const uint32_t *decoration = t.moduleWords() + t.instructions()[slot.decorationInstruction].wordIndex;
             EXPECT_EQ(constant[0] & 0xFFFF, uint32_t(spv::OpSpecConstant));
             EXPECT_EQ(constant[3], value);
             EXPECT_EQ(decoration[3], specId);
         }
         EXPECT_EQ(t.decorations().size(), 3u);
     }},
    {"loop_phi_cycle", nullptr, false,
     "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly from loop "
     "operations).\n",
     nullptr},
    {"branches", nullptr, true, "",
     [](const SpirvSpecializer &t) {
         expectEvaluationOrderRespectsGraph(t);
         EXPECT_EQ(t.phis().size(), 1u);
         EXPECT_EQ(t.switchConstant(), idNamed(t, spv::OpConstant, 0));
         // A label's in-degree counts the branches and merges naming its
         // block, its out-degree the OpPhi pairs naming it as parent.
         std::vector<uint32_t> labels;
         for (uint32_t i = 0; i < t.instructions().size(); ++i) {
             if ((t.moduleWords()[t.instructions()[i].wordIndex] & 0xFFFF) == spv::OpLabel) {
                 labels.push_back(i);
             }
         }
         ASSERT_EQ(labels.size(), 8u); // entry, then, else, merge, case0, case1, default, end
         EXPECT_EQ(t.inDegree()[labels[0]], 0u);
         // The merge block is named by its OpSelectionMerge and by the branches ending then and
         // else: 1 + 2 = 3.
         EXPECT_EQ(t.inDegree()[labels[3]], 3u);
         // Then and else are each the parent in one pair of the module's single OpPhi.
         EXPECT_EQ(t.outDegree()[labels[1]], 1u);
         EXPECT_EQ(t.outDegree()[labels[2]], 1u);
         // The end block is named by the switch's merge instruction and by the branches of case0,
         // case1 and default: 1 + 3 = 4.
         EXPECT_EQ(t.inDegree()[labels[7]], 4u);
     }},
    // Word counts the walk cannot trust.
    {"minimal", [](std::vector<uint32_t> &w) { w[5] &= 0xFFFF; }, false,
     "SPIR-V Parsing error. Instruction at word 5 has a word count of 0.\n", nullptr},
    {"minimal", [](std::vector<uint32_t> &w) { w[10] += 0x00010000; }, false,
     "SPIR-V Parsing error. Instruction at word 10 runs past the end of the module.\n", nullptr},
    {"short_instruction", nullptr, false, "SPIR-V Parsing error. OpTypeInt at word 10 is shorter than its operands.\n",
     nullptr},
    // Numbers in the module that would size tables.
    {"minimal", [](std::vector<uint32_t> &w) { w[3] = 0x7FFFFFFF; }, false,
     "SPIR-V Parsing error. Bound 2147483647 is too large for a module of 12 words.\n", nullptr},
    {"huge_constant_id", nullptr, false, "SPIR-V Parsing error. SpecId 4294967295 is above the largest supported, 4095.\n",
     nullptr},
};

class SpirvParse : public ::testing::TestWithParam<size_t> {};

TEST_P(SpirvParse, Row) {
    const ParseRow &row = parseRows[GetParam()];
    std::vector<uint32_t> words = spirv_test::fixture(row.fixture);
    ASSERT_FALSE(words.empty());
    if (row.edit) {
        row.edit(words);
    }
    // A buffer of exactly the module's size.
    const size_t size = words.size();
    // The vector itself would not do: after a row's resize(4) it still owns storage for five
    // words, and a read of the fifth could go unnoticed.
    std::unique_ptr<uint32_t[]> exact(new uint32_t[size]);
    std::copy(words.begin(), words.end(), exact.get());
    SpirvSpecializer t;
    ::testing::internal::CaptureStderr();
    const bool parsed = t.parse(exact.get(), size * 4);
    // The capture spans the parse call alone, so a row with an empty message also demands that
    // parsing printed nothing.
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(parsed, row.parses);
    EXPECT_EQ(message, row.message);
    if (parsed && row.check) {
        row.check(t);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpirvParse, ::testing::Range<size_t>(0, std::size(parseRows)),
                         [](const auto &info) {
                             // Several rows share a fixture, so the index keeps the names apart:
                             // 0_header_only, 1_header_only.
                             return std::to_string(info.param) + "_" + parseRows[info.param].fixture;
                         });

// The first module fills the constant and decoration lists and the second has no instructions at
// all, so any entry found afterwards was left by the first parse.
TEST(SpirvParseAgain, ForgetsThePreviousModule) {
    const std::vector<uint32_t> spec = spirv_test::fixture("constant_ids");
    const std::vector<uint32_t> header = spirv_test::fixture("header_only");
    SpirvSpecializer t;
    ASSERT_TRUE(t.parse(spec.data(), spec.size() * 4));
    ASSERT_TRUE(t.parse(header.data(), header.size() * 4));
    EXPECT_TRUE(t.instructions().empty());
    EXPECT_TRUE(t.specConstants().empty());
    EXPECT_TRUE(t.decorations().empty());
    EXPECT_TRUE(t.edges().empty());
}

} // namespace
