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

// Keeps a module's words beside the specialiser parsed from them, so that a check can compare an
// output with its template. Ids carry over unrenumbered from template to output, which is what
// lets the checks look up a template id in the specialised words.
struct Template {
    std::vector<uint32_t> words;
    SpirvSpecializer specializer;

    explicit Template(const std::vector<uint32_t> &module) : words(module) {
        // The size is in bytes, hence the factor of 4. A fatal ASSERT cannot be used in a
        // constructor, so a failed parse is recorded and the test runs on.
        EXPECT_TRUE(specializer.parse(words.data(), words.size() * 4));
    }
    // Read from the template rather than from an output, because optimising strips every OpName.
    std::map<std::string, uint32_t> names() const { return namesOf(words); }
};

// The fixture is specialised with the constants, and the outcome must agree with the message: an
// empty one demands success and silence, any other demands failure with exactly that text on
// standard error.
struct SpecializeRow {
    const char *name;
    const char *fixture;
    Constants constants;
    bool optimize;
    const char *message; // empty: the call succeeds
    // Runs after a successful call. Rows that expect a failure leave it null.
    std::function<void(const Template &, const std::vector<uint32_t> &out)> check;
};

// For calls that are expected to succeed. It returns a value, so it cannot use a fatal ASSERT;
// after a failure the caller gets whatever the call left in the output.
std::vector<uint32_t> specialized(const Template &t, const Constants &constants, bool optimize = true) {
    std::vector<uint32_t> out;
    EXPECT_TRUE(t.specializer.specialize(constants.data(), uint32_t(constants.size()), out, optimize));
    return out;
}

// The template with the given instructions (by first word position) dropped.
std::vector<uint32_t> withoutSpecIdDecorations(const std::vector<uint32_t> &module) {
    // The five header words are no instruction and are copied as they stand.
    std::vector<uint32_t> result(module.begin(), module.begin() + 5);
    for (const Instruction &i : instructionsOf(module)) {
        // In an OpDecorate, word 1 is the target and word 2 the decoration. The format gives the
        // instruction at least three words, so reading word 2 stays in range.
        if (i.opcode == spv::OpDecorate && i.words[2] == spv::DecorationSpecId) {
            continue;
        }
        result.insert(result.end(), i.words.begin(), i.words.end());
    }
    return result;
}

// Does by hand what the specialiser does to a 32-bit scalar constant, to build an expected module.
// An id that no OpSpecConstant defines leaves the module unchanged.
void patchConstant(std::vector<uint32_t> &module, uint32_t id, uint32_t value) {
    // The high half of an instruction's first word is its length in words, which is the step to
    // the next one. The module must be well formed, since a length of zero would never advance.
    for (size_t p = 5; p < module.size(); p += module[p] >> 16) {
        if ((module[p] & 0xFFFF) == spv::OpSpecConstant && module[p + 2] == id) {
            // The length stays and the opcode changes, which works because both instructions have
            // the same layout: opcode, type, result id, literal. So 0x00040032 becomes 0x0004002B,
            // and word 3 takes the value.
            module[p] = (module[p] & 0xFFFF0000) | spv::OpConstant;
            module[p + 3] = value;
        }
    }
}

// The flags go to SpecId 4 and the mode to SpecId 0, the two constants of the "branches" fixture
// that its checks call rpFlagsValue and rpOtherModeL.
const Constants flagsAndMode(uint32_t flags, uint32_t mode) { return {{4, {flags}}, {0, {mode}}}; }

// The values that the module's OpStore instructions store, in order.
std::vector<uint32_t> storedValues(const std::vector<uint32_t> &module) {
    std::vector<uint32_t> values;
    for (const Instruction &i : withOpcode(module, spv::OpStore)) {
        // Word 1 is the pointer and word 2 the object, so the result holds ids of values, not the
        // numbers behind them.
        values.push_back(i.words[2]);
    }
    return values;
}

// Nothing left to choose: one block, nothing in it but straight-line work.
void expectOneBlock(const std::vector<uint32_t> &module) {
    // The labels are counted over the whole module, so this also requires that it has just one
    // function with a body.
    EXPECT_EQ(countOpcode(module, spv::OpLabel), 1u);
    // OpPhi is on the list because a lone block has no predecessor to choose a value by.
    for (const uint32_t opcode : {spv::OpSelectionMerge, spv::OpBranchConditional, spv::OpSwitch, spv::OpPhi}) {
        EXPECT_EQ(countOpcode(module, opcode), 0u) << Tarq::spirv::opcodeName(opcode);
    }
}

// Here `value` is an id. The comparison is with the full list of stores, so a second store fails
// it even when it stores the same id.
void expectOneBlockStoring(const std::vector<uint32_t> &module, uint32_t value) {
    expectOneBlock(module);
    EXPECT_EQ(storedValues(module), (std::vector<uint32_t>{value}));
}

// One selection left, on `condition`, and no instruction with `gone`.
void expectOneBranchOn(const std::vector<uint32_t> &module, uint32_t condition, uint32_t gone) {
    EXPECT_EQ(countOpcode(module, gone), 0u) << Tarq::spirv::opcodeName(gone);
    const auto branches = withOpcode(module, spv::OpBranchConditional);
    // Fatal, because the next line indexes the list. It returns from this helper alone, and the
    // calling check carries on.
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0].words[1], condition);
}

// Two rows need their numbers explained. In SameSpecIdTwice, opcode 43 is OpConstant: the first
// value has already turned the OpSpecConstant into one, so the second finds nothing it can patch.
// In UndeclaredSpecIdIsIgnored, SpecId 3 comes with three words, which shows that the value count
// is not held against an id the module does not declare.
const SpecializeRow specializeRows[] = {
    {"UndeclaredSpecIdIsIgnored", "branches", {{2, {5}}, {4, {8}}, {3, {1, 2, 3}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) { EXPECT_EQ(out, specialized(t, {{4, {8}}})); }},
    {"SameSpecIdTwice", "branches", {{4, {8}}, {4, {0}}}, true, "Optimization error. Can't patch opCode 43.\n", nullptr},
    {"TwoValuesForOneWord", "branches", {{4, {1, 2}}}, true,
     "Optimization error. Value count for specialization constant 4 differs from the expected size.\n", nullptr},
    {"UnsetConstantStaysAndFoldsNothing", "branches", {{0, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         // The mode was given and became a plain constant, so the one specialisation constant left
         // is the flags.
         ASSERT_EQ(countOpcode(out, spv::OpSpecConstant), 1u);
         EXPECT_EQ(withOpcode(out, spv::OpSpecConstant)[0].words[2], names.at("rpFlagsValue"));
         const auto decorations = withOpcode(out, spv::OpDecorate);
         // The SpecId decoration has to survive with the constant, or the constant could no longer
         // be set when a pipeline is created.
         EXPECT_TRUE(std::any_of(decorations.begin(), decorations.end(), [&](const Instruction &d) {
             return d.words[1] == names.at("rpFlagsValue") && d.words[2] == spv::DecorationSpecId;
         }));
         EXPECT_EQ(countOpcode(out, spv::OpBranchConditional), 1u);
         EXPECT_TRUE(defines(out, names.at("then")));
         EXPECT_TRUE(defines(out, names.at("else")));
         // An OpPhi has three fixed words and two for each incoming edge, so 3 + 2 * 2 = 7 means
         // that both sides still arrive.
         EXPECT_EQ(withOpcode(out, spv::OpPhi)[0].words.size(), 7u);
     }},
    {"WithoutOptimizingOnlyTheConstantsChange", "branches", flagsAndMode(8, 1), false, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         // The expected module is the template with the SpecId decorations dropped and the two
         // constants patched. Comparing all the words proves that names, dead branches and
         // instruction order are untouched without optimising.
         std::vector<uint32_t> expected = withoutSpecIdDecorations(t.words);
         patchConstant(expected, t.names().at("rpFlagsValue"), 8);
         patchConstant(expected, t.names().at("rpOtherModeL"), 1);
         EXPECT_EQ(out, expected);
     }},
    {"OptimizingStripsNamesAndKeepsTheHeader", "branches", flagsAndMode(8, 1), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         // The header includes the id bound. It can stay as it was because the ids that remain
         // keep their numbers, even though many others are gone.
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
         EXPECT_FALSE(defines(out, names.at("else")));
         EXPECT_TRUE(defines(out, names.at("tint")));
         // Both branches folded: the function is one block, and the OpPhi
         // gave way to the value of the side taken.
         expectOneBlockStoring(out, names.at("tint"));
     }},
    {"KnownBranchTakesTheFalseSide", "branches", flagsAndMode(0xFFFFFFF7, 5), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         // The key 0xFFFFFFF7 sets every flag but bit 8, so the branch must go by that single bit:
         // a test of the whole word for non-zero would take the other side.
         EXPECT_FALSE(defines(out, names.at("then")));
         EXPECT_FALSE(defines(out, names.at("tint")));
         // Work that was needed on the dropped side alone has to go too, not merely the branch to
         // it.
         EXPECT_EQ(countOpcode(out, spv::OpVectorShuffle), 0u);
         expectOneBlockStoring(out, names.at("blue"));
     }},
    {"SwitchMatchingNoCaseTakesTheDefault", "branches", flagsAndMode(0, 2), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("case0")));
         EXPECT_FALSE(defines(out, names.at("case1")));
         // The stores of the removed cases went with their blocks.
         expectOneBlockStoring(out, names.at("red"));
         // The selector's computation had no other use.
         EXPECT_FALSE(defines(out, names.at("sel")));
     }},
    {"SwitchMatchingACaseDropsTheDefault", "branches", flagsAndMode(0, 1), true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("default")));
         EXPECT_FALSE(defines(out, names.at("case0")));
         expectOneBlockStoring(out, names.at("blue"));
         // The colour that only case 0 stored is no longer computed.
         EXPECT_FALSE(defines(out, names.at("colour")));
     }},
    {"PhiTrimmedBeforeEvaluationFolds", "phi_before", {{4, {1}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("t")));
         EXPECT_FALSE(defines(out, names.at("b")));
         expectOneBlockStoring(out, names.at("u1"));
     }},
    {"PhiTrimmedAfterEvaluation", "phi_after", {{4, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto names = t.names();
         EXPECT_FALSE(defines(out, names.at("x")));
         EXPECT_FALSE(defines(out, names.at("y")));
         expectOneBlockStoring(out, names.at("u2"));
     }},
    {"FoldedSwitchKeepsItsConstant", "switch_after_branch", {{4, {0}}}, true, "",
     [](const Template &t, const std::vector<uint32_t> &out) {
         const auto switches = withOpcode(out, spv::OpSwitch);
         ASSERT_EQ(switches.size(), 1u);
         // 0x000300FB is a length of 3 and opcode 251, OpSwitch: the selector and the default
         // target remain, with no literal and label pair after them. The target is the block that
         // the constant selects.
         EXPECT_EQ(switches[0].words, (std::vector<uint32_t>{0x000300FB, t.names().at("first"), t.names().at("hit")}));
         // The remaining OpSwitch still reads its selector, so removing unused definitions must
         // not take this one, although the choice is already made.
         EXPECT_TRUE(defines(out, t.names().at("first")));
     }},
};

// The parameter is an index into specializeRows, which lets the test body and the name generator
// below reach the same row.
class SpirvSpecialize : public ::testing::TestWithParam<size_t> {};

TEST_P(SpirvSpecialize, Row) {
    const SpecializeRow &row = specializeRows[GetParam()];
    // Built before the capture starts, so anything parsing prints stays out of the message that is
    // compared.
    const Template t(fixture(row.fixture));
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    const bool ok = t.specializer.specialize(row.constants.data(), uint32_t(row.constants.size()), out, row.optimize);
    // Fetching the text also ends the capture. It has to happen on every path, because a second
    // capture cannot begin while one is open.
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, row.message);
    // A first character of zero means an empty message, and so a row that must succeed.
    EXPECT_EQ(ok, *row.message == 0);
    if (ok) {
        EXPECT_EQ(validate(out), "");
        // Calling an empty std::function throws, so a row without a check is skipped here.
        if (row.check) {
            row.check(t, out);
        }
    }
}

// The range excludes its end, so the indices run over exactly the table. Row names become test
// names and therefore have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SpirvSpecialize, ::testing::Range<size_t>(0, std::size(specializeRows)),
                         [](const auto &info) { return std::string(specializeRows[info.param].name); });

// One operation on two constants, its result chosen by a switch whose case
// of the expected value stores 1 and whose default stores 0: a folded result
// leaves only the store of 1, an unfolded one leaves the switch as it was.
struct EvaluationRow {
    // May be several instructions, one to a line, as long as %r ends up as a %uint: the switch
    // selects on it.
    const char *operation; // the instruction that defines %r from %a and %b
    const char *type;      // the type of %a and %b
    const char *a, *b;     // their literals
    bool folds;
    // Also the literal of the switch's case. In rows that do not fold it is merely there to make
    // the module complete, and 0 serves.
    uint32_t value;
};

// Shift counts are taken modulo 32: 33 shifts by 1, so 1 becomes 2, and 35 shifts by 3, so
// 0x80000000 becomes 0xF0000000 with the sign filled in. Products wrap: 0x10001 squared is
// 0x100020001, which keeps 0x20001. Signed division truncates toward zero, so -7 / 2 is -3, not
// -4.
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

// %a and %b are plain constants, so folding needs no key. %u0 and %u1 are declared before them, an
// order the test relies on to find %u1. The operation comes ahead of OpSelectionMerge because that
// must directly precede the switch. The case literal is printed unsigned, to suit the %uint
// selector: -3 appears as 4294967293.
std::string evaluationModule(const EvaluationRow &row) {
    return std::string(R"(OpCapability Shader
OpCapability Int64
OpMemoryModel Logical GLSL450
OpEntryPoint Fragment %main "main" %out
OpExecutionMode %main OriginUpperLeft
OpDecorate %out Location 0
%void = OpTypeVoid
%fn = OpTypeFunction %void
%uint = OpTypeInt 32 0
%int = OpTypeInt 32 1
%ulong = OpTypeInt 64 0
%float = OpTypeFloat 32
%bool = OpTypeBool
%ptr_out = OpTypePointer Output %uint
%out = OpVariable %ptr_out Output
%u0 = OpConstant %uint 0
%u1 = OpConstant %uint 1
%a = OpConstant )") + row.type + " " + row.a + "\n%b = OpConstant " + row.type + " " + row.b + R"(
%main = OpFunction %void None %fn
%entry = OpLabel
)" + row.operation + R"(
OpSelectionMerge %end None
OpSwitch %r %default )" + std::to_string(row.value) + R"( %hit
%hit = OpLabel
OpStore %out %u1
OpBranch %end
%default = OpLabel
OpStore %out %u0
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
    // No constants are passed, so whatever folds does so from the module's own OpConstants.
    const std::vector<uint32_t> out = specialized(t, {});
    const auto switches = withOpcode(out, spv::OpSwitch);
    if (row.folds) {
        expectOneBlock(out);
        const auto stores = withOpcode(out, spv::OpStore);
        ASSERT_EQ(stores.size(), 1u);
        // %u1 is the template's second OpConstant, hence index 1, and word 2 is its result id.
        // Storing it means the matching case was taken; %u0 would mean the default.
        EXPECT_EQ(stores[0].words[2], withOpcode(t.words, spv::OpConstant)[1].words[2]); // %u1
    } else {
        ASSERT_EQ(switches.size(), 1u);
        // Opcode, selector and default make three words and one literal and label pair makes two,
        // so five means that neither way was dropped.
        EXPECT_EQ(switches[0].words.size(), 5u);
    }
    EXPECT_EQ(validate(out), "");
}

// The rows have no names, so a failing test is known by its index in the table, and a row inserted
// higher up shifts the indices after it.
INSTANTIATE_TEST_SUITE_P(Table, SpirvEvaluate, ::testing::Range<size_t>(0, std::size(evaluationRows)));

// Small modules on one key bit (%kon, SpecId 0) and one value no key decides
// (%xon, from an input): `&&`, `||` and selections decided by the key, work
// that only decorations keep, and the blocks that folding leaves.
struct BlockRow {
    const char *name;
    // Goes straight in front of the type declarations, so each line needs its own newline.
    const char *decorations; // more OpDecorate lines
    // Has to end its last block and its last line, because OpFunctionEnd is appended directly. The
    // ids defined in the common part are taken.
    const char *body;        // after the entry block's common part
    // The value of %k. Its lowest bit decides %kon: 0 makes it false, 1 makes it true.
    uint32_t key;
    std::function<void(const std::map<std::string, uint32_t> &names, const std::vector<uint32_t> &out)> check;
};

// The definitions are put together first, because the names are gathered from them, yet they come
// last in the result: SPIR-V wants debug names before decorations and decorations before types.
// The integer input is marked Flat because a fragment shader may not interpolate integers.
std::string blockModule(const BlockRow &row) {
    const std::string definitions = std::string(R"(%void = OpTypeVoid
%fn = OpTypeFunction %void
%uint = OpTypeInt 32 0
%float = OpTypeFloat 32
%bool = OpTypeBool
%v2uint = OpTypeVector %uint 2
%v2bool = OpTypeVector %bool 2
%ptr_out = OpTypePointer Output %uint
%ptr_fout = OpTypePointer Output %float
%ptr_in = OpTypePointer Input %uint
%out = OpVariable %ptr_out Output
%fout = OpVariable %ptr_fout Output
%in = OpVariable %ptr_in Input
%u0 = OpConstant %uint 0
%u1 = OpConstant %uint 1
%u2 = OpConstant %uint 2
%u3 = OpConstant %uint 3
%k = OpSpecConstant %uint 0
%main = OpFunction %void None %fn
%entry = OpLabel
%x = OpLoad %uint %in
%kb = OpBitwiseAnd %uint %k %u1
%kon = OpINotEqual %bool %kb %u0
%xon = OpINotEqual %bool %x %u0
)") + row.body + "OpFunctionEnd\n";
    // Every id by its own name, for the checks.
    std::string names;
    // Visits the lines that begin with a percent sign. The first match is at position 0 with no
    // newline before it; later ones start at the newline, which is why `start` skips one character
    // for those.
    for (size_t at = definitions.find('%'); at != std::string::npos; at = definitions.find("\n%", at + 1)) {
        const size_t start = definitions[at] == '%' ? at : at + 1;
        const size_t end = definitions.find(' ', start);
        // A line that defines an id has " = " after it. For "%void = OpTypeVoid" the name runs
        // from 0 to 5 and gives OpName %void "void", the percent sign dropped from the quoted
        // part.
        if (definitions.compare(end, 3, " = ") == 0) {
            names += "OpName " + definitions.substr(start, end - start) + " \"" +
                     definitions.substr(start + 1, end - start - 1) + "\"\n";
        }
    }
    return R"(OpCapability Shader
OpMemoryModel Logical GLSL450
OpEntryPoint Fragment %main "main" %out %fout %in
OpExecutionMode %main OriginUpperLeft
)" + names + R"(OpDecorate %out Location 0
OpDecorate %fout Location 1
OpDecorate %in Location 0
OpDecorate %in Flat
OpDecorate %k SpecId 0
)" + row.decorations + definitions;
}

using Names = std::map<std::string, uint32_t>;

// The end of a body: `value` stored to `target` where `condition` holds.
std::string storeWhere(const char *condition, const char *target, const char *value) {
    // The false edge goes directly to the merge block. The text defines %t and %m and ends with
    // OpReturn, so a body can use it once, as its last part.
    return std::string("OpSelectionMerge %m None\nOpBranchConditional ") + condition + " %t %m\n%t = OpLabel\nOpStore " +
           target + " " + value + "\nOpBranch %m\n%m = OpLabel\nOpReturn\n";
}
// The key bit is the second operand of the And and the first of the Or, so a known operand is
// tried in both positions. These strings have to be defined ahead of blockRows, which keeps
// pointers into them: objects in one source file are initialised in order.
const std::string andOfKeyAndValue = "%c = OpLogicalAnd %bool %xon %kon\n" + storeWhere("%c", "%out", "%u2"),
                  orOfKeyAndValue = "%c = OpLogicalOr %bool %kon %xon\n" + storeWhere("%c", "%out", "%u2");
// Key 1 stores the input %x and key 0 the constant %u3, with no branch involved.
const char *const selectOnKey = "%v = OpSelect %uint %kon %x %u3\nOpStore %out %v\nOpReturn\n";
// Derivatives of precise work, needed only where the key bit is set.
const std::string preciseWork = "%fx = OpConvertUToF %float %x\n%fm = OpFMul %float %fx %fx\n%d = OpDPdx %float %fm\n" +
                                storeWhere("%kon", "%fout", "%d");
// A switch left with its default, around a selection: with `break` set, one
// way of the selection leaves the switch early.
std::string switchAround(bool withBreak) {
    // %a leaves either to %n, the merge of the inner selection, or past it to %m. The second is
    // legal solely because %m is the merge block of an enclosing switch, so dropping that switch
    // would make the module invalid.
    return std::string(R"(OpSelectionMerge %m None
OpSwitch %u0 %d
%d = OpLabel
OpSelectionMerge %n None
OpBranchConditional %xon %a %n
%a = OpLabel
OpStore %out %u1
OpBranch )") + (withBreak ? "%m" : "%n") + R"(
%n = OpLabel
OpBranch %m
%m = OpLabel
OpReturn
)";
}
const std::string switchWithoutBreak = switchAround(false), switchWithBreak = switchAround(true);
std::string emptyWays(const char *second) {
    // Neither block does anything but branch, so the ways differ solely in what the OpPhi receives
    // from them: %u1 from %a and `second` from %b.
    return std::string(R"(OpSelectionMerge %m None
OpBranchConditional %xon %a %b
%a = OpLabel
OpBranch %m
%b = OpLabel
OpBranch %m
%m = OpLabel
%p = OpPhi %uint %u1 %a )") + second + R"( %b
OpStore %out %p
OpReturn
)";
}
const std::string emptyWaysAlike = emptyWays("%u1"), emptyWaysApart = emptyWays("%u2");

// A selection of vectors on a vector of the key bit, or of the key bit and
// the value.
std::string vectorSelect(const char *second) {
    // Component 1 is extracted at the end, so the result depends on the lane that `second`
    // decides. With %kon in both lanes one key bit settles the whole vector; with %xon one lane
    // stays unknown.
    return std::string(R"(%cv = OpCompositeConstruct %v2bool %kon )") + second + R"(
%xv = OpCompositeConstruct %v2uint %x %x
%tv = OpCompositeConstruct %v2uint %u3 %u2
%v = OpSelect %v2uint %cv %xv %tv
%e = OpCompositeExtract %uint %v 1
OpStore %out %e
OpReturn
)";
}
const std::string vectorSelectOnKey = vectorSelect("%kon"), vectorSelectOnBoth = vectorSelect("%xon");

// The number of blocks, as each begins with one OpLabel.
size_t labels(const std::vector<uint32_t> &module) { return countOpcode(module, spv::OpLabel); }

const BlockRow blockRows[] = {
    {"AndWithAKnownFalseIsFalse", "", andOfKeyAndValue.c_str(), 0,
     [](const Names &, const std::vector<uint32_t> &out) {
         expectOneBlock(out);
         // The condition is false whatever the input is, so the guarded store goes along with the
         // branch.
         EXPECT_EQ(countOpcode(out, spv::OpStore), 0u);
     }},
    {"AndWithAKnownTrueIsTheOther", "", andOfKeyAndValue.c_str(), 1,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // With one operand true the And equals the other, so the branch must now test %xon
         // itself.
         expectOneBranchOn(out, n.at("xon"), spv::OpLogicalAnd);
     }},
    {"OrWithAKnownTrueIsTrue", "", orOfKeyAndValue.c_str(), 1,
     [](const Names &n, const std::vector<uint32_t> &out) {
         expectOneBlockStoring(out, n.at("u2"));
     }},
    {"OrWithAKnownFalseIsTheOther", "", orOfKeyAndValue.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         expectOneBranchOn(out, n.at("xon"), spv::OpLogicalOr);
     }},
    {"SelectionOnAKnownConditionTakesTheTrueValue", "", selectOnKey, 1,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSelect), 0u);
         EXPECT_EQ(storedValues(out), (std::vector<uint32_t>{n.at("x")}));
     }},
    {"SelectionOnAKnownConditionTakesTheFalseValue", "", selectOnKey, 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSelect), 0u);
         EXPECT_EQ(storedValues(out), (std::vector<uint32_t>{n.at("u3")}));
         // Nothing reads the input any more.
         EXPECT_FALSE(defines(out, n.at("x")));
     }},
    {"SelectionOfOneValueIsThatValue", "", "%v = OpSelect %uint %xon %x %x\nOpStore %out %v\nOpReturn\n", 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSelect), 0u);
         EXPECT_EQ(storedValues(out), (std::vector<uint32_t>{n.at("x")}));
     }},
    {"SelectionOnAVectorOfTheKeyBitTakesAWholeVector", "", vectorSelectOnKey.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSelect), 0u);
         EXPECT_FALSE(defines(out, n.at("xv")));
         const auto extracts = withOpcode(out, spv::OpCompositeExtract);
         ASSERT_EQ(extracts.size(), 1u);
         // Word 3 of OpCompositeExtract is the composite it reads. It now names %tv directly, the
         // vector the false bit selects.
         EXPECT_EQ(extracts[0].words[3], n.at("tv"));
     }},
    {"SelectionOnAVectorOfTwoBitsStays", "", vectorSelectOnBoth.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // The known lane alone does not settle the selection: the other may still take from %xv,
         // so both operands have to be kept.
         EXPECT_EQ(countOpcode(out, spv::OpSelect), 1u);
         EXPECT_TRUE(defines(out, n.at("xv")));
     }},
    {"UnusedPreciseWorkGoesWithItsDecoration", "OpDecorate %fm NoContraction\nOpDecorate %fx NoContraction\n",
     preciseWork.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // With the key bit clear nothing uses %d, and the chain behind it falls in turn: %fm,
         // %fx, then the load %x. A decoration naming an id must not count as a use of it.
         for (const char *id : {"fx", "fm", "d", "x"}) {
             EXPECT_FALSE(defines(out, n.at(id))) << id;
         }
         for (const Instruction &i : withOpcode(out, spv::OpDecorate)) {
             // The decorations have to leave with their targets, since one that names an undefined
             // id makes the module invalid.
             EXPECT_NE(i.words[2], uint32_t(spv::DecorationNoContraction));
         }
         expectOneBlock(out);
     }},
    {"UsedPreciseWorkStaysDecorated", "OpDecorate %fm NoContraction\nOpDecorate %fx NoContraction\n", preciseWork.c_str(), 1,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_TRUE(defines(out, n.at("d")));
         size_t precise = 0;
         for (const Instruction &i : withOpcode(out, spv::OpDecorate)) {
             precise += i.words[2] == spv::DecorationNoContraction ? 1 : 0;
         }
         // One each for %fm and %fx, both still needed by the derivative.
         EXPECT_EQ(precise, 2u);
         expectOneBlock(out);
     }},
    {"SwitchWithOnlyItsDefaultGoes", "", switchWithoutBreak.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSwitch), 0u);
         // The selection inside stays, its merge block joined by the
         // switch's: entry (with the default), its one way, its merge.
         EXPECT_EQ(countOpcode(out, spv::OpSelectionMerge), 1u);
         // The template has five blocks. %d joins the entry block and %m joins %n, which leaves
         // three.
         EXPECT_EQ(labels(out), 3u);
         EXPECT_TRUE(defines(out, n.at("a")));
         EXPECT_FALSE(defines(out, n.at("m")));
     }},
    {"SwitchBrokenOutOfStays", "", switchWithBreak.c_str(), 0,
     [](const Names &, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpSwitch), 1u);
         // One merge belongs to the switch and one to the selection inside it.
         EXPECT_EQ(countOpcode(out, spv::OpSelectionMerge), 2u);
     }},
    {"EmptyWaysBringingOneValueGo", "", emptyWaysAlike.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // Both ways bring %u1, so the OpPhi equals it, and the selection around it then decides
         // nothing.
         expectOneBlockStoring(out, n.at("u1"));
     }},
    {"EmptyWaysBringingTwoValuesStay", "", emptyWaysApart.c_str(), 0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         EXPECT_EQ(countOpcode(out, spv::OpBranchConditional), 1u);
         const auto phis = withOpcode(out, spv::OpPhi);
         ASSERT_EQ(phis.size(), 1u);
         EXPECT_EQ(phis[0].words.size(), 7u);
         // The entry block, %a, %b and %m. The two blocks are empty but are what tells the OpPhi
         // which value to take, so removing them would lose the choice.
         EXPECT_EQ(labels(out), 4u);
         EXPECT_TRUE(defines(out, n.at("p")));
     }},
    {"MergeBlockWithOneBranchStaysWhileItsHeaderDoes", "", R"(OpSelectionMerge %m None
OpBranchConditional %xon %a %b
%a = OpLabel
OpReturn
%b = OpLabel
OpStore %out %u1
OpBranch %m
%m = OpLabel
OpStore %out %u2
OpReturn
)",
     0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // %a returns, which leaves %b as the sole branch to %m. Joining the two would still be
         // wrong, because the OpSelectionMerge in the entry block names %m and needs it to exist.
         EXPECT_EQ(labels(out), 4u);
         EXPECT_TRUE(defines(out, n.at("m")));
         EXPECT_EQ(countOpcode(out, spv::OpSelectionMerge), 1u);
     }},
    {"BlocksApartInTheModuleStayApart", "", R"(OpSelectionMerge %m None
OpBranchConditional %xon %a %b
%a = OpLabel
OpBranch %a2
%b = OpLabel
OpStore %out %u1
OpBranch %m
%a2 = OpLabel
OpStore %out %u2
OpBranch %m
%m = OpLabel
OpReturn
)",
     0, [](const Names &, const std::vector<uint32_t> &out) { EXPECT_EQ(labels(out), 5u); }},
    {"OpPhiNamesAJoinedBlockByItsFirstLabel", "", R"(OpSelectionMerge %m None
OpBranchConditional %xon %a %b
%a = OpLabel
OpBranch %a2
%a2 = OpLabel
OpStore %out %u3
OpBranch %m
%b = OpLabel
OpBranch %m
%m = OpLabel
%p = OpPhi %uint %u1 %a2 %u2 %b
OpStore %out %p
OpReturn
)",
     0,
     [](const Names &n, const std::vector<uint32_t> &out) {
         // %a2 directly follows %a here and is joined to it. In the row above, %b lies between the
         // two, and there all five blocks stay.
         EXPECT_FALSE(defines(out, n.at("a2")));
         const auto phis = withOpcode(out, spv::OpPhi);
         ASSERT_EQ(phis.size(), 1u);
         // The parent %a2 has become %a, the label under which the joined block now begins. Word 0
         // is taken from the output itself, as it holds just the length and the opcode.
         EXPECT_EQ(phis[0].words,
                   (std::vector<uint32_t>{phis[0].words[0], n.at("uint"), n.at("p"), n.at("u1"), n.at("a"), n.at("u2"),
                                          n.at("b")}));
     }},
};

class SpirvBlocks : public ::testing::TestWithParam<size_t> {};

TEST_P(SpirvBlocks, Row) {
    const BlockRow &row = blockRows[GetParam()];
    const std::vector<uint32_t> module = assemble(blockModule(row));
    // Checked first, so that an invalid output later on points to the specialiser and not to a
    // mistake in the row's text.
    ASSERT_EQ(validate(module), "") << "the template itself";
    const Template t(module);
    // SpecId 0 is the single constant that blockModule declares.
    const std::vector<uint32_t> out = specialized(t, {{0, {row.key}}});
    EXPECT_EQ(validate(out), "");
    row.check(t.names(), out);
}

INSTANTIATE_TEST_SUITE_P(Table, SpirvBlocks, ::testing::Range<size_t>(0, std::size(blockRows)),
                         [](const auto &info) { return std::string(blockRows[info.param].name); });

TEST(SpirvSpecializeCalls, AFailedCallLeavesTheTemplateUsable) {
    const Template t(fixture("branches"));
    // The reference result, made before anything has failed.
    const std::vector<uint32_t> before = specialized(t, flagsAndMode(8, 1));
    // The values are equal this time, and the repeated SpecId is still refused.
    const Constants twice = {{4, {8}}, {4, {8}}};
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(t.specializer.specialize(twice.data(), 2, out, true));
    ::testing::internal::GetCapturedStderr();
    // The failure may come after part of the work is done, so the same template has to give the
    // same words again, with nothing left over from the refused call.
    EXPECT_EQ(specialized(t, flagsAndMode(8, 1)), before);
    // A newly parsed template on the same thread must agree as well, which would show up state
    // left behind outside the first template.
    const Template fresh(fixture("branches"));
    EXPECT_EQ(specialized(fresh, flagsAndMode(8, 1)), before);
}

TEST(SpirvSpecializeCalls, AWarmCallAllocatesNothing) {
    const Template t(fixture("branches"));
    const Constants constants = flagsAndMode(8, 0);
    std::vector<uint32_t> out;
    // The warming call: the output and any working storage may grow here, and the calls below have
    // to manage with that.
    ASSERT_TRUE(t.specializer.specialize(constants.data(), 2, out, true));
    // The flags become 8, 16 and 24, so bit 8 is set, clear and set again. Both sides of the
    // branch are covered along with the different modes.
    for (const uint32_t mode : {1u, 2u, 3u}) {
        const Constants next = flagsAndMode(mode * 8, mode);
        // Read after the constants are built, because their vectors allocate. The count is per
        // thread, so other threads cannot disturb it.
        const size_t before = aesk::testing::allocations_on_this_thread();
        ASSERT_TRUE(t.specializer.specialize(next.data(), 2, out, true));
        EXPECT_EQ(aesk::testing::allocations_on_this_thread(), before) << mode;
    }
}

TEST(SpirvSpecializeCalls, AnUnparsedTemplateRefuses) {
    SpirvSpecializer t;
    std::vector<uint32_t> out;
    ::testing::internal::CaptureStderr();
    // No constants are passed, so the refusal can come from nothing but the missing parse.
    EXPECT_FALSE(t.specialize(nullptr, 0, out, true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Optimization error. The template was not parsed.\n");
}

} // namespace
