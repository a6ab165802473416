// The template pass on glslang's own output: what it lowers, what it marks,
// and what it refuses, by name. spirv-dis and spirv-val are the references.
#include "aesk_testing/program_folder.h"
#include "tarq/spirv_template.h"

#include "spirv_module_view.h"

#include <spirv/unified1/spirv.hpp>

#include <filesystem>

using Tarq::SpirvSpecializer;
using namespace spirv_test;

namespace {

// Tests search this text for whole decoration lines. On a mismatch they print it, so a failing
// spirv-dis command shows up in the same place.
std::string disassemble(const std::string &path) { return runCommand("spirv-dis " + path).output; }

std::string fixturePath(const std::string &name) { return std::string(SPIRV_FIXTURE_DIR) + "/" + name; }

TEST(SpirvTemplatePass, LowersExpressionsOnSpecialisationConstants) {
    const std::string path = std::string(SPIRV_TEMPLATE_FIXTURE_DIR) + "/constant_expressions.spv";
    // The fixture with the added suffix is glslang's output before the pass; the plain path is the
    // result after it. Comparing both proves that the input really held the expressions.
    const std::vector<uint32_t> raw = readWords(path + ".glslang.spv");
    const std::vector<uint32_t> words = readWords(path);
    // glslang made the mask, the comparison and the switch selector
    // module-level expressions; none is left.
    EXPECT_GE(countOpcode(raw, spv::OpSpecConstantOp), 3u);
    EXPECT_EQ(countOpcode(words, spv::OpSpecConstantOp), 0u);
    EXPECT_EQ(validate(words, "vulkan1.0"), "");
    SpirvSpecializer t;
    // The size is given in bytes, hence four per word.
    ASSERT_TRUE(t.parse(words.data(), words.size() * 4));
    EXPECT_EQ(t.specConstants().size(), 5u);
    // The lowered selector is what the switch now reads, inside the function.
    const auto switches = withOpcode(words, spv::OpSwitch);
    ASSERT_EQ(switches.size(), 1u);
    const auto ands = withOpcode(words, spv::OpBitwiseAnd);
    // Word 2 of OpBitwiseAnd is its result id and word 1 of OpSwitch its selector, so a match
    // shows the moved expression still feeds the switch under the same id.
    EXPECT_TRUE(std::any_of(ands.begin(), ands.end(),
                            [&](const Instruction &i) { return i.words[2] == switches[0].words[1]; }));
    // Each specialisation of it is a valid module.
    for (const uint32_t key : {0u, 0xFFFFFFFFu, 0x38u, 0x80000001u}) {
        const std::vector<SpirvSpecializer::SpecConstant> constants = {
            {0, {key}}, {1, {key}}, {2, {key ^ 0x5A}}, {3, {key}}, {4, {key}}};
        std::vector<uint32_t> out;
        ASSERT_TRUE(t.specialize(constants.data(), 5, out, true));
        EXPECT_EQ(countOpcode(out, spv::OpSpecConstant), 0u);
        EXPECT_EQ(validate(out, "vulkan1.0"), "") << key;
    }
}

TEST(SpirvTemplatePass, SetsTheSecondOutputToLocation0Index1) {
    const std::string text = disassemble(fixturePath("dual_output.spv"));
    // The newline in the pattern ends the number, so Location 0 cannot match a longer value.
    EXPECT_NE(text.find("OpDecorate %_entryPointOutput_color Location 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OpDecorate %_entryPointOutput_blend Location 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OpDecorate %_entryPointOutput_blend Index 1\n"), std::string::npos) << text;
    // A leftover Location 1 would mean that the old decoration stayed beside the new one.
    EXPECT_EQ(text.find("Location 1"), std::string::npos) << text;
    EXPECT_EQ(disassemble(fixturePath("dual_output.spv.glslang.spv")).find("Index"), std::string::npos);
}

TEST(SpirvTemplatePass, MarksWriteOnlyStorageImagesNonReadable) {
    const std::string raw = disassemble(fixturePath("write_only_image.spv.glslang.spv"));
    // Checks that the marks come from the pass and were not already in its input.
    EXPECT_EQ(raw.find("NonReadable"), std::string::npos);
    const std::string text = disassemble(fixturePath("write_only_image.spv"));
    EXPECT_NE(text.find("OpDecorate %gOutput NonReadable\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OpDecorate %gMirror NonReadable\n"), std::string::npos) << text;
    // The input image is read through other means than a write, so it must stay unmarked while its
    // two neighbours are marked.
    EXPECT_EQ(text.find("OpDecorate %gInput NonReadable"), std::string::npos) << text;
    // With nothing read without a format, the capability that needs a device
    // feature goes.
    EXPECT_EQ(text.find("StorageImageReadWithoutFormat"), std::string::npos) << text;
    EXPECT_NE(text.find("StorageImageWriteWithoutFormat"), std::string::npos) << text;
}

// One module holds a write-only image and one that is read. The first is marked on its own, while
// the capability has to stay because an image read remains.
TEST(SpirvTemplatePass, LeavesAnImageThatIsReadReadable) {
    const std::string text = disassemble(fixturePath("read_write_image.spv"));
    EXPECT_NE(text.find("OpDecorate %gOutput NonReadable\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("OpDecorate %gAccumulator NonReadable"), std::string::npos) << text;
    EXPECT_NE(text.find("OpCapability StorageImageReadWithoutFormat"), std::string::npos) << text;
}

// The fixture is a base name without extension, which also serves as the test's name suffix, so it
// must be unique and keep to letters, digits and underscores.
struct Refusal {
    const char *fixture;
    const char *message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failure would show the raw bytes of the two pointers.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.fixture; }

class SpirvTemplatePassRefuses : public ::testing::TestWithParam<Refusal> {};

// Runs the built tool as a separate process. A refusal must give a non-zero status, a message
// containing the expected text and no output file, so that a build cannot pick up a half-finished
// module.
TEST_P(SpirvTemplatePassRefuses, NamingWhatItCannotLower) {
    aesk_testing::TempFolder folder("template-pass");
    const std::string output = (folder / "out.spv").string();
    const CommandResult result =
        runCommand(std::string(TEMPLATE_PASS) + " " + fixturePath(GetParam().fixture) + ".glslang.spv " + output);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find(GetParam().message), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// The message is matched as a substring, so a row may give only the part that names the constant.
INSTANTIATE_TEST_SUITE_P(
    Table, SpirvTemplatePassRefuses,
    ::testing::Values(Refusal{"array_size", "the specialisation constant \"tableSize\" sizes an array"},
                      Refusal{"bool_constant", "the bool specialisation constant \"useRed\" cannot be lowered"},
                      // Past the pass, the specialiser's own reading refuses.
                      Refusal{"query_size", "OpImageQuerySize is not supported yet."}),
    [](const auto &info) { return std::string(info.param.fixture); });

} // namespace
