// Specialising templates: one row per case, each output that should be a
// module checked by spirv-val as well as by what the row looks for.
#include "tarq/spirv_template.h"

#include "spirv_module_view.h"

#include "aesk_testing/allocation_count.h"

#include <spirv/unified1/spirv.hpp>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

using Tarq::SpirvSpecializer;
using namespace spirv_test;


namespace {

using Constants = std::vector<SpirvSpecializer::SpecConstant>;

struct Template {
    std::vector<uint32_t> words;
    SpirvSpecializer specializer;

    explicit Template(const std::vector<uint32_t> &module) : words(module) {
        EXPECT_TRUE(specializer.parse(words.data(), words.size() * 4));
    }
    std::map<std::string, uint32_t> names() const { return namesOf(words); }
};

struct SpecializeRow {
    const char *name;
    const char *fixture;
    Constants constants;
    bool optimize;
    const char *message; // empty: the call succeeds
    std::function<void(const Template &, const std::vector<uint32_t> &out)> check;
};

std::vector<uint32_t> specialized(const Template &t, const Constants &constants, bool optimize = true) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(t.specializer.specialize(constants.data(), uint32_t(constants.size()), out, optimize));
    return out;
}

// The template with the given instructions (by first word position) dropped.
std::vector<uint32_t> withoutSpecIdDecorations(const std::vector<uint32_t> &module) {
    std::vector<uint32_t> result(module.begin(), module.begin() + 5);
    for (const Instruction &i : instructionsOf(module)) {
        if (i.opcode == spv::OpDecorate && i.words[2] == spv::DecorationSpecId) {
            continue;
        }
        result.insert(result.end(), i.words.begin(), i.words.end());
    }
    return result;
}

void patchConstant(std::vector<uint32_t> &module, uint32_t id, uint32_t value) {
    for (size_t p = 5; p < module.size(); p += module[p] >> 16) {
        if ((module[p] & 0xFFFF) == spv::OpSpecConstant && module[p + 2] == id) {
            module[p] = (module[p] & 0xFFFF0000) | spv::OpConstant;
            module[p + 3] = value;
        }
    }
}

const Constants flagsAndMode(uint32_t flags, uint32_t mode) { return {{4, {flags}}, {0, {mode}}}; }

const SpecializeRow specializeRows[] = {
    {"UndeclaredSpecIdIsIgnored", "branches", {{2, {5}}, {4, {8}}, {3, {1, 2, 3}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) { EXPECT_EQ(out, specialized(t, {{4, {8}}})); }},
    {"SameSpecIdTwice", "branches", {{4, {8}}, {4, {0}}}, true, "Optimization error. Can't patch opCode 43.\n", nullptr},
    {"TwoValuesForOneWord", "branches", {{4, {1, 2}}}, true,
     "Optimization error. Value count for specialization constant 4 differs from the expected size.\n", nullptr},
    {"UnsetConstantStaysAndFoldsNothing", "branches", {{0, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         ASSERT_EQ(countOpcode(out, spv::OpSpecConstant), 1u);
         EXPECT_EQ(withOpcode(out, spv::OpSpecConstant)[0].words[2], names.at("rpFlagsValue"));
         const auto decorations = withOpcode(out, spv::OpDecorate);
         EXPECT_TRUE(std::any_of(decorations.begin(), decorations.end(), [&](const Instruction &d) {
             return d.words[1] == names.at("rpFlagsValue") && d.words[2] == spv::DecorationSpecId;
         }));
         EXPECT_EQ(countOpcode(out, spv::OpBranchConditional), 1u);
         EXPECT_TRUE(defines(out, names.at("then")));
         EXPECT_TRUE(defines(out, names.at("else")));
         EXPECT_EQ(withOpcode(out, spv::OpPhi)[0].words.size(), 7u);
     }},
    {"WithoutOptimizingOnlyTheConstantsChange", "branches", flagsAndMode(8, 1), false, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         std::vector<uint32_t> expected = withoutSpecIdDecorations(t.words);
         patchConstant(expected, t.names().at("rpFlagsValue"), 8);
         patchConstant(expected, t.names().at("rpOtherModeL"), 1);
         EXPECT_EQ(out, expected);
     }},
    {"OptimizingStripsNamesAndKeepsTheHeader", "branches", flagsAndMode(8, 1), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 5),
                   std::vector<uint32_t>(t.words.begin(), t.words.begin() + 5));
         EXPECT_EQ(countOpcode(out, spv::OpSource), 0u);
         EXPECT_EQ(countOpcode(out, spv::OpName), 0u);
         EXPECT_EQ(countOpcode(out, spv::OpMemberName), 0u);
         EXPECT_EQ(countOpcode(out, spv::OpSpecConstant), 0u);
     }},
    {"KnownBranchTakesTheTrueSide", "branches", flagsAndMode(8, 4), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_EQ(countOpcode(out, spv::OpBranchConditional), 0u);
         EXPECT_FALSE(defines(out, names.at("else")));
         EXPECT_TRUE(defines(out, names.at("then")));
         EXPECT_TRUE(defines(out, names.at("merge")));
         // The entry block ends in one OpBranch to the true side, its
         // OpSelectionMerge gone; the switch keeps its own.
         const auto instructions = instructionsOf(out);
         const auto entry = std::find_if(instructions.begin(), instructions.end(),
                                         [](const Instruction &i) { return i.opcode == spv::OpLabel; });
         auto after = std::find_if(entry + 1, instructions.end(),
                                   [](const Instruction &i) { return i.opcode >= spv::OpSelectionMerge; });
         ASSERT_NE(after, instructions.end());
         EXPECT_EQ(after->words, (std::vector<uint32_t>{0x000200F9, names.at("then")}));
         EXPECT_EQ(countOpcode(out, spv::OpSelectionMerge), 1u);
         // The OpPhi lost the pair of the removed block.
         const auto phi = withOpcode(out, spv::OpPhi);
         ASSERT_EQ(phi.size(), 1u);
         EXPECT_EQ(phi[0].words.size(), 5u);
         EXPECT_EQ(phi[0].words[3], names.at("tint"));
     }},
    {"KnownBranchTakesTheFalseSide", "branches", flagsAndMode(0xFFFFFFF7, 5), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("then")));
         EXPECT_FALSE(defines(out, names.at("tint")));
         EXPECT_TRUE(defines(out, names.at("else")));
         EXPECT_EQ(countOpcode(out, spv::OpVectorShuffle), 0u);
     }},
    {"SwitchMatchingNoCaseTakesTheDefault", "branches", flagsAndMode(0, 2), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         const auto switches = withOpcode(out, spv::OpSwitch);
         ASSERT_EQ(switches.size(), 1u);
         EXPECT_EQ(switches[0].words, (std::vector<uint32_t>{0x000300FB, t.specializer.switchConstant(),
                                                             names.at("default")}));
         EXPECT_FALSE(defines(out, names.at("case0")));
         EXPECT_FALSE(defines(out, names.at("case1")));
         // The stores of the removed cases went with their blocks.
         EXPECT_EQ(countOpcode(out, spv::OpStore), 1u);
         // The selector's computation had no other use.
         EXPECT_FALSE(defines(out, names.at("sel")));
     }},
    {"SwitchMatchingACaseDropsTheDefault", "branches", flagsAndMode(0, 1), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         const auto switches = withOpcode(out, spv::OpSwitch);
         ASSERT_EQ(switches.size(), 1u);
         EXPECT_EQ(switches[0].words, (std::vector<uint32_t>{0x000300FB, t.specializer.switchConstant(),
                                                             names.at("case1")}));
         EXPECT_FALSE(defines(out, names.at("default")));
         EXPECT_FALSE(defines(out, names.at("case0")));
         EXPECT_EQ(countOpcode(out, spv::OpStore), 1u);
         // The colour that only case 0 stored is no longer computed.
         EXPECT_FALSE(defines(out, names.at("colour")));
     }},
    {"PhiTrimmedBeforeEvaluationFolds", "phi_before", {{4, {1}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_EQ(countOpcode(out, spv::OpPhi), 0u);
         EXPECT_EQ(countOpcode(out, spv::OpBranchConditional), 0u);
         EXPECT_TRUE(defines(out, names.at("f")));
         EXPECT_FALSE(defines(out, names.at("t")));
         EXPECT_FALSE(defines(out, names.at("b")));
     }},
    {"PhiTrimmedAfterEvaluation", "phi_after", {{4, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("x")));
         EXPECT_FALSE(defines(out, names.at("y")));
         const auto phi = withOpcode(out, spv::OpPhi);
         ASSERT_EQ(phi.size(), 1u);
         EXPECT_EQ(phi[0].words[1 + 1], names.at("p"));
         EXPECT_EQ(std::vector<uint32_t>(phi[0].words.begin() + 3, phi[0].words.end()),
                   (std::vector<uint32_t>{phi[0].words[3], names.at("v")}));
     }},
    {"FoldedSwitchKeepsItsConstant", "switch_after_branch", {{4, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto switches = withOpcode(out, spv::OpSwitch);
         ASSERT_EQ(switches.size(), 1u);
         EXPECT_EQ(switches[0].words, (std::vector<uint32_t>{0x000300FB, t.names().at("first"), t.names().at("hit")}));
         EXPECT_TRUE(defines(out, t.names().at("first")));
     }},
};

class SpirvSpecialize : public ::testing::TestWithParam<size_t> {};

TEST_P(SpirvSpecialize, Row) {
    const SpecializeRow &row = specializeRows[GetParam()];
    const Template t(fixture(row.fixture));
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    const bool ok = t.specializer.specialize(row.constants.data(), uint32_t(row.constants.size()), out, row.optimize);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(ok, *row.message == 0);
    if (ok) {
        EXPECT_EQ(validate(out), "");
        if (row.check) {
            row.check(t, out);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpirvSpecialize, ::testing::Range<size_t>(0, std::size(specializeRows)),
                         [](const auto &info) { return std::string(specializeRows[info.param].name); });

// One operation on two constants, its result chosen by a switch: a folded
// result leaves a three-word switch to the case of the expected value, an
// unfolded one leaves the switch as it was.
struct EvaluationRow {
    const char *operation; // the instruction that defines %r from %a and %b
    const char *type;      // the type of %a and %b
    const char *a, *b;     // their literals
    bool folds;
    uint32_t value;
};

const EvaluationRow evaluationRows[] = {
    {"%r = OpShiftLeftLogical %uint %a %b", "%uint", "1", "33", true, 2},
    {"%r = OpShiftRightArithmetic %uint %a %b", "%uint", "0x80000000", "35", true, 0xF0000000},
    {"%r = OpShiftRightLogical %uint %a %b", "%uint", "0x80000000", "31", true, 1},
    {"%r = OpIMul %uint %a %b", "%uint", "0x10001", "0x10001", true, 0x20001},
    {"%r = OpISub %uint %a %b", "%uint", "1", "2", true, 0xFFFFFFFF},
    {"%q = OpSDiv %int %a %b\n%r = OpBitcast %uint %q", "%int", "-7", "2", true, uint32_t(-3)},
    {"%r = OpUDiv %uint %a %b", "%uint", "7", "2", true, 3},
    // Divisions the host would trap on stay for the device.
    {"%r = OpUDiv %uint %a %b", "%uint", "7", "0", false, 0},
    {"%q = OpSDiv %int %a %b\n%r = OpBitcast %uint %q", "%int", "7", "0", false, 0},
    {"%q = OpSDiv %int %a %b\n%r = OpBitcast %uint %q", "%int", "-2147483648", "-1", false, 0},
    {"%c = OpSLessThan %bool %a %b\n%r = OpSelect %uint %c %u1 %u0", "%int", "-1", "0", true, 1},
    {"%c = OpULessThan %bool %a %b\n%r = OpSelect %uint %c %u1 %u0", "%uint", "0xFFFFFFFF", "0", true, 0},
    {"%c = OpIEqual %bool %a %b\n%d = OpLogicalNot %bool %c\n%r = OpSelect %uint %d %u1 %u0", "%uint", "4", "4",
     true, 0},
    {"%n = OpNot %uint %a\n%r = OpBitwiseXor %uint %n %b", "%uint", "0xF0F0F0F0", "0xFF", true, 0x0F0F0FF0},
    {"%r = OpBitcast %uint %a", "%int", "-1", "0", true, 0xFFFFFFFF},
    // Neither floats nor 64-bit integers are evaluated.
    {"%r = OpBitcast %uint %a", "%float", "1.0", "0", false, 0},
    {"%c = OpIEqual %bool %a %b\n%r = OpSelect %uint %c %u1 %u0", "%ulong", "3", "3", false, 0},
};

std::string evaluationModule(const EvaluationRow &row) {
    return std::string(R"(OpCapability Shader
OpCapability Int64
OpMemoryModel Logical GLSL450
OpEntryPoint Fragment %main "main"
OpExecutionMode %main OriginUpperLeft
%void = OpTypeVoid
%fn = OpTypeFunction %void
%uint = OpTypeInt 32 0
%int = OpTypeInt 32 1
%ulong = OpTypeInt 64 0
%float = OpTypeFloat 32
%bool = OpTypeBool
%u0 = OpConstant %uint 0
%u1 = OpConstant %uint 1
%a = OpConstant )") + row.type + " " + row.a + "\n%b = OpConstant " + row.type + " " + row.b + R"(
%main = OpFunction %void None %fn
%entry = OpLabel
)" + row.operation + R"(
OpSelectionMerge %end None
OpSwitch %r %default )" + std::to_string(row.value) + R"( %hit
%hit = OpLabel
OpBranch %end
%default = OpLabel
OpBranch %end
%end = OpLabel
OpReturn
OpFunctionEnd
)";
}

class SpirvEvaluate : public ::testing::TestWithParam<size_t> {};

TEST_P(SpirvEvaluate, Row) {
    const EvaluationRow &row = evaluationRows[GetParam()];
    const Template t(assemble(evaluationModule(row)));
    const std::vector<uint32_t> out = specialized(t, {});
    const auto switches = withOpcode(out, spv::OpSwitch);
    ASSERT_EQ(switches.size(), 1u);
    if (row.folds) {
        // The %hit label is the one after the switch in the template.
        const auto labels = withOpcode(t.words, spv::OpLabel);
        EXPECT_EQ(switches[0].words, (std::vector<uint32_t>{0x000300FB, t.specializer.switchConstant(),
                                                            labels[1].words[1]}));
    } else {
        EXPECT_EQ(switches[0].words.size(), 5u);
    }
    EXPECT_EQ(validate(out), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SpirvEvaluate, ::testing::Range<size_t>(0, std::size(evaluationRows)));

TEST(SpirvSpecializeCalls, AFailedCallLeavesTheTemplateUsable) {
    const Template t(fixture("branches"));
    const std::vector<uint32_t> before = specialized(t, flagsAndMode(8, 1));
    const Constants twice = {{4, {8}}, {4, {8}}};
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(t.specializer.specialize(twice.data(), 2, out, true));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(specialized(t, flagsAndMode(8, 1)), before);
    const Template fresh(fixture("branches"));
    EXPECT_EQ(specialized(fresh, flagsAndMode(8, 1)), before);
}

TEST(SpirvSpecializeCalls, AWarmCallAllocatesNothing) {
    const Template t(fixture("branches"));
    const Constants constants = flagsAndMode(8, 0);
    std::vector<uint32_t> out;
    ASSERT_TRUE(t.specializer.specialize(constants.data(), 2, out, true));
    for (const uint32_t mode : {1u, 2u, 3u}) {
        const Constants next = flagsAndMode(mode * 8, mode);
        const size_t before = aesk::testing::allocations_on_this_thread();
        ASSERT_TRUE(t.specializer.specialize(next.data(), 2, out, true));
        EXPECT_EQ(aesk::testing::allocations_on_this_thread(), before) << mode;
    }
}

TEST(SpirvSpecializeCalls, AnUnparsedTemplateRefuses) {
    SpirvSpecializer t;
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(t.specialize(nullptr, 0, out, true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Optimization error. The template was not parsed.\n");
}

} // namespace
