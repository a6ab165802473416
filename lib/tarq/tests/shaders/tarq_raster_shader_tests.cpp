// Raster pipelines without a real device: the key and its hash, the state a
// key implies, the generated texts, the compiler's arguments, and the uber set
// and the cache on a device that records what it is asked to create.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <condition_variable>
#include <cwchar>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/wait.h"
#include "shader_blobs.h"
#include "spirv_module_view.h"
#include "strov_forwarding_device.h"
#include "tarq/raster_shader_cache.h"

using namespace Tarq;

namespace {

// omL fields.
constexpr uint32_t DepthCompare = 1u << 4;
constexpr uint32_t DepthUpdate = 1u << 5;
constexpr uint32_t CoverageWrap = 1u << 8;
// Both bits of the two-bit field at bits 10 and 11 are set. With this value a key gets no depth
// test even when DepthCompare is on, as the decal case of PipelineStateOfAKey shows.
constexpr uint32_t DecalDepth = 3u << 10;
constexpr uint32_t ForceBlend = 1u << 14;
// The cycle type is a two-bit field at bits 20 and 21 of omH: 0 is one cycle, 1 two cycles, 2 copy
// and 3 fill. cycleType(2) is 0x00200000. The value is not masked, so it must stay within 0 to 3.
constexpr uint32_t cycleType(uint32_t type) { return type << 20; }
// Blender inputs P, A, M, B of the first (cycle 0) or second cycle.
constexpr uint32_t blender(uint32_t cycle, uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    // Each input is two bits wide, and the second cycle's copy sits two bits below the first's. P
    // is at bit 30 or 28, A at 26 or 24, M at 22 or 20, B at 18 or 16, so blender(0, 1, 0, 0, 0)
    // is 0x40000000 and blender(1, 1, 0, 0, 0) is 0x10000000. In the cases below P or M equal to 1
    // selects memory, and A or B equal to 3 selects zero. Inputs are not masked, so one above 3
    // would spill into the neighbouring field.
    return (p << (30 - 2 * cycle)) | (a << (26 - 2 * cycle)) | (m << (22 - 2 * cycle)) | (b << (18 - 2 * cycle));
}

} // namespace

// Shared by both hash tests. The second and fourth entries must keep differing in flags alone,
// because HashIsXXH3OfTheTwentyBytes compares them by index to show that the last word takes part
// in the hash.
const ShaderDescription HashCases[] = {
    {},
    {1, 2, 3, 4, 5},
    {0xFFFFFFFFu, 0x12345678u, 0x0F0A0000u, 0x00300000u, 0x8000000Fu},
    {1, 2, 3, 4, 6},
};

TEST(TarqRasterKey, HashIsXXH3OfTheTwentyBytes) {
    for (const ShaderDescription &d : HashCases) {
        // The words are laid out by hand in the order ccL, ccH, omL, omH, flags, so the test pins
        // the order the hash reads them in as well as the algorithm. Five 32-bit words make the
        // twenty bytes.
        const uint32_t words[5] = {d.ccL, d.ccH, d.omL, d.omH, d.flags};
        EXPECT_EQ(d.hash(), XXH3_64bits(words, sizeof(words)));
    }
    EXPECT_NE(HashCases[1].hash(), HashCases[3].hash()) << "descriptions differing only in flags";
}

// Checks the same hash against a separate program, so an error shared by the test and the linked
// xxhash header would still show. The file holds the words in the host's byte order, as they lie
// in memory.
TEST(TarqRasterKey, HashAgreesWithXxhsum) {
    AESK_NEEDS_PROGRAM("xxhsum", "xxhash");
    for (const ShaderDescription &d : HashCases) {
        const uint32_t words[5] = {d.ccL, d.ccH, d.omL, d.omH, d.flags};
        const std::string path = testing::TempDir() + "tarq_raster_key.bin";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before xxhsum opens it on the next line.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(words), sizeof(words));
        const std::string out = aesk_testing::shell_output("xxhsum -H3 '" + path + "'");
        char expected[32];
        // The digest is padded to 16 digits, since a hash with leading zeros would otherwise print
        // shorter than the program's output. The leading "= " ties the match to the digest field
        // and keeps it off the path that is printed too.
        std::snprintf(expected, sizeof(expected), "= %016llx", static_cast<unsigned long long>(d.hash()));
        EXPECT_NE(out.find(expected), std::string::npos) << out;
    }
}

// Runs each key through both steps: rasterPipelineDescFor turns the words into a
// RasterPipelineDesc, and graphicsPipelineDescFor turns that into what the device is given. The
// expected flags of a case are written once and then checked against both results.
TEST(TarqRasterKey, PipelineStateOfAKey) {
    struct Case {
        const char *name;
        ShaderDescription key;
        bool depthTest, depthWrite, blendWithMemory, cullFront, coverageAdd, noDepthClip, highPrecision;
    };
    const uint32_t everyFlag = RenderFlags::CullFront | RenderFlags::NoDepthClip | RenderFlags::HighPrecision;
    const uint32_t memoryBlend = blender(0, 1, 0, 0, 0);
    // The copy and one-cycle cases share almost the same bits, so the differences come from the
    // cycle type: copy loses depth, blending and culling but keeps coverage add, depth clip and
    // precision. Fill loses only the blending, even with ForceBlend set. The last case sets each
    // omH bit outside the cycle type, and flag bits that must not leak into the state.
    const Case cases[] = {
        {"copy cycle drops depth, blending and culling", {0, 0, DepthCompare | DepthUpdate | CoverageWrap | ForceBlend | memoryBlend, cycleType(2), everyFlag},
         false, false, false, false, true, true, true},
        {"one cycle keeps them", {0, 0, DepthCompare | DepthUpdate | CoverageWrap | memoryBlend, cycleType(0), everyFlag},
         true, true, true, true, true, true, true},
        {"decal depth compares nothing", {0, 0, DepthCompare | DecalDepth, cycleType(0), 0},
         false, false, false, false, false, false, false},
        {"depth write alone", {0, 0, DepthUpdate, cycleType(1), 0}, false, true, false, false, false, false, false},
        {"fill cycle", {0, 0, DepthCompare | memoryBlend | ForceBlend, cycleType(3), RenderFlags::CullFront},
         true, false, false, true, false, false, false},
        {"unused bits are ignored", {0xFFFFFFFFu, 0xFFFFFFFFu, 0, cycleType(0) | 0xFFCFFFFFu, 0x1FFFFFF1u},
         false, false, false, false, false, false, false},
    };
    strov::RenderMultisampling multisampling;
    // Any count other than the default would do; the loop checks that it reaches the description
    // unchanged.
    multisampling.sampleCount = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The four null pointers are enough here because the state is worked out from the key and
        // the multisampling alone.
        const RasterPipelineDesc desc = rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, c.key, multisampling);
        EXPECT_EQ(desc.depthTest, c.depthTest);
        EXPECT_EQ(desc.depthWrite, c.depthWrite);
        EXPECT_EQ(desc.blendWithMemory, c.blendWithMemory);
        EXPECT_EQ(desc.cullFront, c.cullFront);
        EXPECT_EQ(desc.coverageAdd, c.coverageAdd);
        EXPECT_EQ(desc.noDepthClip, c.noDepthClip);
        EXPECT_EQ(desc.highPrecision, c.highPrecision);
        EXPECT_EQ(desc.multisampling.sampleCount, 4u);

        // What the device is given.
        const strov::RenderGraphicsPipelineDesc g = graphicsPipelineDescFor(desc);
        // Depth must be enabled for a write as well as for a test, because graphics APIs skip
        // depth writes when the depth stage is off. A key with DepthUpdate alone therefore gets
        // depth enabled with the ALWAYS comparison: nothing is rejected and the depth is still
        // stored.
        EXPECT_EQ(g.depthEnabled, c.depthTest || c.depthWrite);
        EXPECT_EQ(g.depthWriteEnabled, c.depthWrite);
        EXPECT_EQ(g.depthFunction,
                  c.depthTest ? strov::RenderComparisonFunction::LESS : strov::RenderComparisonFunction::ALWAYS);
        EXPECT_EQ(g.depthClipEnabled, !c.noDepthClip);
        EXPECT_EQ(g.cullMode, c.cullFront ? strov::RenderCullMode::FRONT : strov::RenderCullMode::NONE);
        EXPECT_EQ(g.renderTargetFormat[0],
                  c.highPrecision ? strov::RenderFormat::R16G16B16A16_UNORM : strov::RenderFormat::R8G8B8A8_UNORM);
        const strov::RenderBlendDesc &blend = g.renderTargetBlend[0];
        // One blend switch serves two independent needs. With coverage add alone, the colour
        // factors ONE and ZERO leave the shader's colour as it is while the alpha factors ONE and
        // ONE sum the alpha. With a memory blend the colour is weighted by the alpha of the pixel
        // shader's second output, which is why PSMain writes pixelAlpha to SV_TARGET1.
        EXPECT_EQ(blend.blendEnabled, c.blendWithMemory || c.coverageAdd);
        EXPECT_EQ(blend.srcBlend, c.blendWithMemory ? strov::RenderBlend::SRC1_ALPHA : strov::RenderBlend::ONE);
        EXPECT_EQ(blend.dstBlend, c.blendWithMemory ? strov::RenderBlend::INV_SRC1_ALPHA : strov::RenderBlend::ZERO);
        EXPECT_EQ(blend.srcBlendAlpha, strov::RenderBlend::ONE);
        EXPECT_EQ(blend.dstBlendAlpha, c.coverageAdd ? strov::RenderBlend::ONE : strov::RenderBlend::ZERO);
        ASSERT_EQ(g.inputSlotsCount, 3u);
        ASSERT_EQ(g.inputElementsCount, 3u);
        // Each attribute has a vertex buffer slot of its own, so a stride is just the size of its
        // format: four floats are 16 bytes, two floats are 8. Slot, location and semantic have to
        // agree with the inputs VSMain declares.
        const uint32_t strides[] = {16, 8, 16};
        const char *semantics[] = {"POSITION", "TEXCOORD", "COLOR"};
        const strov::RenderFormat formats[] = {strov::RenderFormat::R32G32B32A32_FLOAT, strov::RenderFormat::R32G32_FLOAT,
                                               strov::RenderFormat::R32G32B32A32_FLOAT};
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(g.inputSlots[i].index, i);
            EXPECT_EQ(g.inputSlots[i].stride, strides[i]);
            EXPECT_STREQ(g.inputElements[i].semanticName, semantics[i]);
            EXPECT_EQ(g.inputElements[i].location, i);
            EXPECT_EQ(g.inputElements[i].slotIndex, i);
            EXPECT_EQ(g.inputElements[i].format, formats[i]);
        }
    }
}

// Without ForceBlend only P of the last active cycle counts: the first cycle's in one-cycle mode,
// the second's in two-cycle mode. With ForceBlend, reading memory counts when its factor is not
// zero, so P needs A other than 3 and M needs B other than 3, and in two-cycle mode a read in the
// first cycle is enough. Copy and fill do not blend, whatever the blender bits say.
TEST(TarqRasterKey, BlenderRule) {
    struct Case {
        const char *name;
        uint32_t omL;
        uint32_t cycle;
        bool blends;
    };
    const Case cases[] = {
        {"one cycle, P memory", blender(0, 1, 0, 0, 0), 0, true},
        {"one cycle, P memory, A zero", blender(0, 1, 3, 0, 0), 0, true},
        {"one cycle, M memory only", blender(0, 0, 0, 1, 0), 0, false},
        {"one cycle forced, P memory, A zero, M not memory", ForceBlend | blender(0, 1, 3, 2, 0), 0, false},
        {"one cycle forced, P memory, A not zero", ForceBlend | blender(0, 1, 2, 0, 0), 0, true},
        {"one cycle forced, M memory, B not zero", ForceBlend | blender(0, 0, 0, 1, 1), 0, true},
        {"one cycle forced, M memory, B zero", ForceBlend | blender(0, 0, 0, 1, 3), 0, false},
        {"one cycle reads only the first cycle", blender(1, 1, 0, 1, 0), 0, false},
        {"two cycle, second P memory", blender(1, 1, 3, 0, 0), 1, true},
        {"two cycle, only the first P memory", blender(0, 1, 0, 0, 0), 1, false},
        {"two cycle forced, second P memory", ForceBlend | blender(1, 1, 0, 0, 0), 1, true},
        {"two cycle forced, second reads nothing, first M memory", ForceBlend | blender(1, 1, 3, 0, 0) | blender(0, 0, 0, 1, 2), 1, true},
        {"two cycle forced, neither reads memory", ForceBlend | blender(1, 1, 3, 1, 3) | blender(0, 1, 3, 0, 0), 1, false},
        {"copy", blender(0, 1, 0, 1, 0), 2, false},
        {"fill", ForceBlend | blender(0, 1, 0, 1, 0) | blender(1, 1, 0, 1, 0), 3, false},
    };
    for (const Case &c : cases) {
        // The cycle type is passed in omH and the blender inputs in omL, so the same blender bits
        // can give different answers. P memory in the first cycle blends in one-cycle mode and not
        // in two-cycle mode.
        EXPECT_EQ(blendsWithMemory(c.omL, cycleType(c.cycle)), c.blends) << c.name;
    }
}

TEST(TarqRasterKey, EveryKeyGivesAPipelineState) {
    // Random 20-byte keys: every one gives a state whose depth compare and
    // blending follow the words, with nothing left undefined.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    // A xorshift generator with a fixed seed, so a failing key comes back on the next run. The
    // seed must not be zero, since the shifts and xors would then yield zero forever.
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint32_t(seed);
    };
    for (int i = 0; i < 2000; i++) {
        // Braces guarantee that the five calls run from left to right, so the words of a given key
        // are the same with every compiler.
        const ShaderDescription d{next(), next(), next(), next(), next()};
        const RasterPipelineDesc desc = rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, d, {});
        // Copy is the one cycle type that overrides the depth write bit. Fill, one and two cycles
        // all follow DepthUpdate directly, while coverage add follows its own bit in all four.
        const bool copy = ((d.omH >> 20) & 3) == 2;
        EXPECT_EQ(desc.depthWrite, !copy && (d.omL & DepthUpdate) != 0);
        EXPECT_EQ(desc.coverageAdd, (d.omL & CoverageWrap) != 0);
        EXPECT_FALSE(copy && (desc.blendWithMemory || desc.depthTest || desc.cullFront));
    }
}

// The text assigns the other-mode words before the combiner words, unlike the description, which
// starts with ccL: {1, 2, 3, 4, 5} gives omL = 3 and ccL = 1. The second key checks that words
// with the top bit set print as unsigned, 0x80000000 as 2147483648U. The flags carry no U suffix.
TEST(TarqRasterText, RenderParamsText) {
    EXPECT_EQ(RasterShader::generateRenderParamsText({1, 2, 3, 4, 5}),
              "RenderParams rp;rp.omL = 3U;rp.omH = 4U;rp.ccL = 1U;rp.ccH = 2U;rp.flags = 5;");
    EXPECT_EQ(RasterShader::generateRenderParamsText({0x80000000u, 0, 4294967295u, 7, 4294967295u}),
              "RenderParams rp;rp.omL = 4294967295U;rp.omH = 7U;rp.ccL = 2147483648U;rp.ccH = 0U;rp.flags = 4294967295;");
}

// The texts are compared character by character, spacing included, so any edit to the generator
// has to be repeated here. Each text is the shared prelude, getRenderParams with the key's words,
// and then an entry point that calls RasterVS or RasterPS.
TEST(TarqRasterText, ShaderTexts) {
    const std::string prelude = "uint select_uint(bool cond, uint val1, uint val2) {\n"
                                "    return select(cond, val1, val2);\n"
                                "}\n"
                                "int select_int(bool cond, int val1, int val2) {\n"
                                "    return select(cond, val1, val2);\n"
                                "}\n"
                                " typedef uint RenderFlags;\n"
                                "    struct RenderParams {\n"
                                "        uint ccL;\n"
                                "        uint ccH;\n"
                                "        uint omL;\n"
                                "        uint omH;\n"
                                "        RenderFlags flags;\n"
                                "    };\n"
                                "\n";
    const std::string vertexStart =
        "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, out "
        "float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : TEXCOORD,   in "
        "float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,   out float4 "
        "oSmoothColor : COLOR0";
    const std::string vertexEnd =
        "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";
    const std::string pixelStart =
        "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out float4);[shader("
        "\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : TEXCOORD, in float4 "
        "vertexSmoothColor : COLOR0";
    const std::string pixelOutputs = ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {";
    const std::string pixelEnd =
        "   float4 resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
        "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;   "
        "pixelAlpha = resultAlpha;}";
    struct Case {
        uint32_t flags;
        std::string vertexMiddle, pixelMiddle;
    };
    // With smooth shading COLOR1 disappears from both stages. The vertex shader then declares
    // oFlatColor as a local so that RasterVS still has somewhere to write, and the pixel shader
    // takes the smooth colour for the flat one. The flag value 8 takes that path, and 0xFFFFFFF7,
    // which is all the other bits, takes the flat one. Both stages must change together or their
    // interfaces would not match.
    const Case cases[] = {
        {8, ") { float4 oFlatColor;", pixelOutputs + "float4 vertexFlatColor = vertexSmoothColor;"},
        {0xFFFFFFF7u, ", out float4 oFlatColor : COLOR1) {", ", nointerpolation in float4 vertexFlatColor : COLOR1" + pixelOutputs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const ShaderDescription d{10, 20, 30, 40, c.flags};
        // The parameter text already ends in a semicolon, so the one added here leaves an empty
        // statement. It is part of the exact text being compared.
        const std::string head = prelude + "RenderParams getRenderParams() {" + RasterShader::generateRenderParamsText(d) +
                                 "; return rp; }";
        const auto texts = RasterShader::generateShaderText(d);
        EXPECT_EQ(texts[0], head + vertexStart + c.vertexMiddle + vertexEnd);
        EXPECT_EQ(texts[1], head + pixelStart + c.pixelMiddle + pixelEnd);
    }
}

TEST(TarqShaderCompiler, ArgumentsByProfileAndFormat) {
    using F = strov::RenderShaderFormat;
    struct Case {
        const wchar_t *profile;
        F format;
        std::vector<std::wstring> arguments;
    };
    const std::wstring d = L"-Qstrip_debug", s = L"-spirv", l = L"-fvk-use-dx-layout";
    // The profile is judged by the letters it contains. "v" alone is not enough for the flipped y
    // axis, while "vs" is, and "libvs" counts as a vertex profile and gets none of the library
    // arguments. For DXIL the profile makes no difference. The order of the arguments is compared
    // too.
    const Case cases[] = {
        {L"lib_6_3", F::DXIL, {d, L"-Qstrip_reflect"}},
        {L"vs_6_3", F::DXIL, {d, L"-Qstrip_reflect"}},
        {L"vs_6_3", F::SPIRV, {d, s, l, L"-fvk-invert-y"}},
        {L"lib_6_3", F::SPIRV, {d, s, l, L"-fspv-target-env=vulkan1.1spirv1.4", L"-fspv-extension=SPV_KHR_ray_tracing"}},
        {L"ps_6_3", F::SPIRV, {d, s, l}},
        {L"v", F::SPIRV, {d, s, l}},
        {L"vs", F::SPIRV, {d, s, l, L"-fvk-invert-y"}},
        {L"lib", F::SPIRV, {d, s, l, L"-fspv-target-env=vulkan1.1spirv1.4", L"-fspv-extension=SPV_KHR_ray_tracing"}},
        {L"libvs", F::SPIRV, {d, s, l, L"-fvk-invert-y"}},
    };
    for (const Case &c : cases) {
        // gtest prints wide strings poorly, so the profile is narrowed character by character for
        // the message. That works because the profiles are plain ASCII.
        EXPECT_EQ(ShaderCompiler::arguments(c.profile, c.format), c.arguments)
            << std::string(c.profile, c.profile + std::wcslen(c.profile));
    }
}

TEST(TarqShaderCompiler, CompileAndLinkReportTheCompilerMissingInOneLine) {
    ShaderCompiler compiler;
    // The vector starts with bytes in it, so finding it empty afterwards proves that compile
    // cleared it. It is filled again before link for the same reason.
    std::vector<uint8_t> out = {1, 2, 3};
    testing::internal::CaptureStderr();
    compiler.compile("void f() {}", L"VSMain", L"lib_6_3", strov::RenderShaderFormat::DXIL, out);
    const std::string compileMessage = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(out.empty());
    out = {1};
    testing::internal::CaptureStderr();
    compiler.link(L"VSMain", L"vs_6_3", {}, {}, out);
    const std::string linkMessage = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(out.empty());
    // Each message must be a single complete line: exactly one newline, and that one at the end.
    for (const std::string &message : {compileMessage, linkMessage}) {
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.back(), '\n');
    }
}

// The vertex slot depends on shading alone: 0 for smooth, 1 for flat. The pixel slot depends on
// the sample count as well: 2 or 3 for smooth and 8 or 9 for flat, the higher one with more than
// one sample. Eight samples use the same slot as two.
TEST(TarqRasterText, TemplateSlotsBySmoothShadingAndSampleCount) {
    struct Case {
        uint32_t flags, samples, vertex, pixel;
    };
    // The ~SmoothShade case sets all the other flags and must still count as flat. A sample count
    // of 0 is treated as a single sample.
    const Case cases[] = {
        {RenderFlags::SmoothShade, 1, 0, 2}, {RenderFlags::SmoothShade, 2, 0, 3}, {RenderFlags::SmoothShade, 8, 0, 3},
        {0, 1, 1, 8},                        {0, 2, 1, 9},                        {~RenderFlags::SmoothShade, 4, 1, 9},
        {RenderFlags::SmoothShade, 0, 0, 2},
    };
    for (const Case &c : cases) {
        const RasterShader::TemplateSlots slots = RasterShader::templateSlots(c.flags, c.samples);
        EXPECT_EQ(slots.vertex, c.vertex) << c.flags << " " << c.samples;
        EXPECT_EQ(slots.pixel, c.pixel) << c.flags << " " << c.samples;
    }
}

TEST(TarqRasterText, EmbeddedTemplatesParseAndSpecialiseEveryConstant) {
    RasterShader::Templates templates;
    ASSERT_TRUE(RasterShader::prepareSpecializationTemplates(templates));
    for (uint32_t slot = 0; slot < RasterShader::TemplateSlotCount; slot++) {
        // Slots 4 to 7 are never chosen by templateSlots in the cases above and must stay empty,
        // which shows as a word count of zero.
        const bool used = slot <= 3 || slot >= 8;
        EXPECT_EQ(templates[slot].wordCount() != 0, used) << slot;
    }
    // The vertex templates declare the other-mode words and the flags only.
    const uint32_t vertexIds[] = {0, 1, 4};
    for (uint32_t slot : {0u, 1u}) {
        std::vector<uint32_t> ids;
        for (uint32_t id = 0; id < templates[slot].specConstants().size(); id++) {
            // The list is indexed by specialisation id, and an id the module does not declare is
            // marked by `none`. For the vertex templates ids 2 and 3, the two combiner words, have
            // to be such gaps.
            if (templates[slot].specConstants()[id].constantInstruction != SpirvSpecializer::none) {
                ids.push_back(id);
            }
        }
        EXPECT_EQ(ids, std::vector<uint32_t>(std::begin(vertexIds), std::end(vertexIds))) << slot;
    }
}

namespace {

// Where a module reads: the id of the variable bound at (set, binding).
uint32_t boundVariable(const std::vector<uint32_t> &module, uint32_t set, uint32_t binding) {
    // Set and binding arrive as two separate decorations on the same id, and their order is not
    // fixed. Both are collected first and matched afterwards. In an OpDecorate word 1 is the
    // target, word 2 the decoration and word 3 its value, and the size check keeps out decorations
    // of another shape.
    std::map<uint32_t, uint32_t> sets, bindings;
    for (const spirv_test::Instruction &i : spirv_test::withOpcode(module, spv::OpDecorate)) {
        if (i.words.size() == 4 && i.words[2] == spv::DecorationDescriptorSet) {
            sets[i.words[1]] = i.words[3];
        } else if (i.words.size() == 4 && i.words[2] == spv::DecorationBinding) {
            bindings[i.words[1]] = i.words[3];
        }
    }
    for (const auto &[id, b] : bindings) {
        if (b == binding && sets.count(id) != 0 && sets[id] == set) {
            return id;
        }
    }
    return SpirvSpecializer::none;
}

// Texel reads of any kind: sampling, fetching, reading a storage image.
size_t imageReads(const std::vector<uint32_t> &module) {
    // Sampling, fetching, gathering and storage reads have neighbouring opcodes that end at
    // OpImageRead, and OpImageWrite comes right after, so writes are not counted. The result is
    // the number of instructions in the module, not the number of reads made when it runs.
    size_t n = 0;
    for (const spirv_test::Instruction &i : spirv_test::instructionsOf(module)) {
        n += (i.opcode >= spv::OpImageSampleImplicitLod && i.opcode <= spv::OpImageRead) ||
                     (i.opcode >= spv::OpImageSparseSampleImplicitLod && i.opcode <= spv::OpImageSparseRead)
                 ? 1
                 : 0;
    }
    return n;
}

size_t accessChainsOn(const std::vector<uint32_t> &module, uint32_t variable) {
    size_t n = 0;
    for (const spirv_test::Instruction &i : spirv_test::withOpcode(module, spv::OpAccessChain)) {
        // Word 3 of an OpAccessChain is the base it indexes, after the result type and the result
        // id. Only chains that start at the variable itself are counted.
        n += i.words[3] == variable ? 1 : 0;
    }
    return n;
}

// Whether the module loads the words at `offset` of a call record
// of the byte-address buffer `buffer`: an access chain on it whose word
// index is (record + offset) >> 2, the form a load at a record's field
// takes.
bool readsRecordField(const std::vector<uint32_t> &module, uint32_t buffer, uint32_t offset) {
    // Each pass feeds the next: constants equal to the offset, sums with such a constant, shifts
    // of such a sum, and finally a chain on the buffer whose last index is such a shift. For
    // offset 48 and a record at byte 320, the program computes 320 + 48 = 368 and reads word 368
    // >> 2 = 92. Keeping the passes apart means the order of instructions in the module does not
    // matter.
    std::set<uint32_t> offsetConstants, sums, indices;
    const std::vector<spirv_test::Instruction> all = spirv_test::instructionsOf(module);
    for (const spirv_test::Instruction &i : all) {
        // A constant of four words holds one 32-bit value; a 64-bit constant takes five and is
        // passed over.
        if (i.opcode == spv::OpConstant && i.words.size() == 4 && i.words[3] == offset) {
            offsetConstants.insert(i.words[2]);
        }
    }
    for (const spirv_test::Instruction &i : all) {
        // The offset may be either operand of the addition, so both are looked up.
        if (i.opcode == spv::OpIAdd && (offsetConstants.count(i.words[3]) != 0 || offsetConstants.count(i.words[4]) != 0)) {
            sums.insert(i.words[2]);
        }
    }
    for (const spirv_test::Instruction &i : all) {
        if (i.opcode == spv::OpShiftRightLogical && sums.count(i.words[3]) != 0) {
            indices.insert(i.words[2]);
        }
    }
    for (const spirv_test::Instruction &i : all) {
        if (i.opcode == spv::OpAccessChain && i.words[3] == buffer && indices.count(i.words.back()) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// A key's program keeps only the work its key selects: no texel is read
// for a key whose combiner reads none, the fog colour is read only by a key
// whose blender selects it, the convert coefficients only where a tile may
// be YUV and is converted, and the key's widths only with the chroma key on.
TEST(TarqRasterText, SpecialisedProgramsLeaveOutTexturesAndFogTheKeyDoesNotUse) {
    // Combiner cycles as the set-combine command packs them (both cycles the
    // same): shade alone; texel 0 times shade; texel 1 blended into texel 0
    // by the LOD fraction in the first cycle, then times shade.
    constexpr uint32_t ShadeL = 0x00FFFFFFu, ShadeH = 0xFFFE793Cu;
    constexpr uint32_t TexelL = 0x00121824u, TexelH = 0xFF33FFFFu;
    constexpr uint32_t LodL = 0x0026A004u, LodH = 0x1F1093FFu;
    constexpr uint32_t Opaque = blender(0, 0, 3, 0, 2) | blender(1, 0, 3, 0, 2);
    // Fog colour by shade alpha: alone, or in the first cycle with the
    // second over memory.
    constexpr uint32_t OneCycleFog = blender(0, 3, 2, 0, 0) | blender(1, 3, 2, 0, 0);
    // The first cycle takes the fog colour (P is 3) by shade alpha (A is 2), and the second has
    // memory as M. The program must still read the fog colour although the last cycle does not
    // select it.
    constexpr uint32_t Fog = blender(0, 3, 2, 0, 0) | blender(1, 0, 0, 1, 0) | ForceBlend;
    // Fields of the call record: the fog colour, the first convert
    // coefficient and the chroma key's widths.
    constexpr uint32_t FogColorOffset = 48, ConvertK0Offset = 104, KeyWidthOffset = 128;
    // Both texels filtered: nothing is converted, whatever the format.
    constexpr uint32_t FilterBoth = 6u << 9, ChromaKey = 1u << 8;
    struct Case {
        const char *name;
        ShaderDescription key;
        bool texels;
        bool fog;
        // Whether the program has the convert stage and the chroma key.
        bool convert = false;
        // Both extra expectations default to false, so a case names them only when its program has
        // to contain that stage.
        bool chromaKey = false;
    };
    const uint32_t smooth = RenderFlags::SmoothShade;
    const uint32_t rgba16 = keyTileFormatCode(0, 2), yuv16 = keyTileFormatCode(1, 2);
    const uint32_t oneTexel = cycleType(0) | (2u << 12);
    // Most cases come in pairs that differ in one field, so a failure points at the field. Texel 0
    // times shade, for instance, is expected to keep the convert stage with the format left open
    // or set to YUV16, and to lose it when both texels are filtered or the key says RGBA16.
    const Case cases[] = {
        {"fill", {0, 0, 0, cycleType(3), 0}, false, false},
        {"one cycle, shade only", {ShadeL, ShadeH, Opaque, cycleType(0), smooth}, false, false},
        {"one cycle, shade only, flat", {ShadeL, ShadeH, Opaque, cycleType(0), 0}, false, false},
        {"two cycles, shade only", {ShadeL, ShadeH, Opaque, cycleType(1), smooth}, false, false},
        {"one cycle, shade only, fog", {ShadeL, ShadeH, OneCycleFog, cycleType(0), smooth}, false, true},
        {"two cycles, shade only, fog", {ShadeL, ShadeH, Fog, cycleType(1), smooth}, false, true},
        {"one cycle, shade only, chroma key", {ShadeL, ShadeH, Opaque, cycleType(0) | ChromaKey, smooth}, false,
         false, false, true},
        // With the format left to the tile record the tile may be YUV.
        {"one cycle, texel 0 x shade", {TexelL, TexelH, Opaque, oneTexel, smooth}, true, false, true},
        {"one cycle, texel 0 x shade, both texels filtered",
         {TexelL, TexelH, Opaque, oneTexel | FilterBoth, smooth}, true, false},
        {"one cycle, texel 0 x shade, RGBA16 in the key",
         {TexelL, TexelH, Opaque, keyOtherModeH(oneTexel, rgba16, rgba16), smooth}, true, false},
        {"one cycle, texel 0 x shade, YUV16 in the key",
         {TexelL, TexelH, Opaque, keyOtherModeH(oneTexel, yuv16, yuv16), smooth}, true, false, true},
        {"two cycles, two texels, fog", {LodL, LodH, Fog, cycleType(1) | (2u << 12) | (1u << 16), smooth}, true, true,
         true},
        {"copy", {0, 0, 0, cycleType(2), smooth}, true, false},
    };
    RasterShader::Templates templates;
    ASSERT_TRUE(RasterShader::prepareSpecializationTemplates(templates));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One and four samples select the two pixel templates of each shading mode, 2 and 3 for
        // smooth or 8 and 9 for flat, so each case is checked on both.
        for (const uint32_t samples : {1u, 4u}) {
            const RasterShader::TemplateSlots slots = RasterShader::templateSlots(c.key.flags, samples);
            std::vector<SpirvSpecializer::SpecConstant> constants;
            // The index here is the specialisation id, so the order is omL, omH, ccL, ccH, flags.
            // It is not the order of ShaderDescription, and swapping the pairs would specialise a
            // different key without any error.
            const uint32_t values[5] = {c.key.omL, c.key.omH, c.key.ccL, c.key.ccH, c.key.flags};
            for (uint32_t id = 0; id < 5; id++) {
                constants.push_back({id, {values[id]}});
            }
            std::vector<uint32_t> pixel;
            ASSERT_TRUE(templates[slots.pixel].specialize(constants.data(), 5, pixel, true));
            EXPECT_EQ(imageReads(pixel) != 0, c.texels) << samples << " samples";
            // Nor does a program without texels look at a tile: no record of
            // either tile buffer is read.
            for (const uint32_t tileBinding : {3u, 4u}) {
                // Specialising can remove the variable altogether or leave it declared and unread.
                // Both mean that no tile is read, so the `none` result is tested before any chain
                // is counted.
                const uint32_t tiles = boundVariable(pixel, 0, tileBinding);
                EXPECT_EQ(tiles != SpirvSpecializer::none && accessChainsOn(pixel, tiles) != 0, c.texels)
                    << samples << " samples, binding " << tileBinding;
            }
            // A program that reads no call record declares no such buffer.
            const uint32_t callRecords = boundVariable(pixel, 0, 2);
            // Without this check a missing buffer would be searched for under the id `none`. Here
            // it simply counts as not read.
            const auto reads = [&](uint32_t offset) {
                return callRecords != SpirvSpecializer::none && readsRecordField(pixel, callRecords, offset);
            };
            // These are equalities, so they fail both when a key keeps work it does not need and
            // when specialisation removes work it does need.
            EXPECT_EQ(reads(FogColorOffset), c.fog) << samples << " samples";
            EXPECT_EQ(reads(ConvertK0Offset), c.convert) << samples << " samples";
            EXPECT_EQ(reads(KeyWidthOffset), c.chromaKey) << samples << " samples";
        }
    }
}

// A key that names its tile's format keeps that format's decoder alone:
// its program reads fewer TMEM bytes than the same key's with the format
// left to the record, and a format of one byte a texel fewer than one of
// two.
TEST(TarqRasterText, SpecialisedProgramsKeepTheDecoderOfTheFormatTheKeyNames) {
    constexpr uint32_t TexelL = 0x00121824u, TexelH = 0xFF33FFFFu;
    constexpr uint32_t Opaque = blender(0, 0, 3, 0, 2) | blender(1, 0, 3, 0, 2);
    RasterShader::Templates templates;
    ASSERT_TRUE(RasterShader::prepareSpecializationTemplates(templates));
    // Returns the number of image reads in the key's pixel program, with the same format code for
    // both tiles. It uses EXPECT_TRUE because the ASSERT macros return without a value and cannot
    // be used in a lambda that returns one.
    const auto reads = [&](uint32_t formatCode, uint32_t filter) {
        const ShaderDescription key = {TexelL, TexelH, Opaque,
                                       keyOtherModeH(cycleType(0) | filter << 12, formatCode, formatCode),
                                       RenderFlags::SmoothShade};
        const RasterShader::TemplateSlots slots = RasterShader::templateSlots(key.flags, 1);
        const uint32_t values[5] = {key.omL, key.omH, key.ccL, key.ccH, key.flags};
        std::vector<SpirvSpecializer::SpecConstant> constants;
        for (uint32_t id = 0; id < 5; id++) {
            constants.push_back({id, {values[id]}});
        }
        std::vector<uint32_t> pixel;
        EXPECT_TRUE(templates[slots.pixel].specialize(constants.data(), 5, pixel, true));
        return imageReads(pixel);
    };
    const uint32_t RGBA16 = keyTileFormatCode(0, 2), I8 = keyTileFormatCode(4, 1);
    for (const uint32_t filter : {0u, 2u}) {
        SCOPED_TRACE(filter);
        // Code 0 leaves the format to the tile record, so that program has to carry all the
        // decoders and sets the upper bound. The comparisons are strict and need i8 < rgba16 < any
        // for each filter.
        const size_t any = reads(0, filter), rgba16 = reads(RGBA16, filter), i8 = reads(I8, filter);
        EXPECT_LT(rgba16, any);
        EXPECT_LT(i8, rgba16);
    }
}

namespace {

// Keeps the caller's pointer as the shader's identity and does not own what it points to.
// createGraphicsPipeline compares that pointer with the embedded blobs to tell the kinds of
// pipeline apart. The words are a copy.
struct FakeShader : strov::RenderShader {
    const void *data;
    std::vector<uint32_t> words;
};

struct FakeLayout : strov::RenderPipelineLayout {};

struct FakePipeline : strov::RenderPipeline {
    void setName(const std::string &) const override {}
    strov::RenderPipelineProgram getProgram(const std::string &) const override { return {}; }
};

// Records every pipeline it is asked for, in order, with the thread that
// asked; can refuse, throw or hold a creation.
struct RecordingDevice : strov::test::ForwardingDevice {
    enum class Kind { Uber, PostBlend, Specialised };
    // A creation leaves two events: one with `finished` false when it starts and one with it true
    // when it is about to return. Their order in the list shows what overlapped with what.
    struct Event {
        Kind kind;
        uint32_t index; // uber slot
        std::thread::id thread;
        bool finished;
    };

    strov::RenderDeviceCapabilities capabilities;
    // Guards the events, the sets, the hold flags and the counters once other threads are creating
    // pipelines. A test may set them without it only while no creation can be running.
    std::mutex mutex;
    // Signals in both directions: a creation announces that it is now held, and release() tells
    // the held ones to go on. Waiters have different conditions, so notify_all is needed and each
    // wait has its own predicate.
    std::condition_variable released;
    std::vector<Event> events;
    // Uber slots the device refuses (null) or throws for.
    std::set<uint32_t> refusedUber, throwingUber;
    // Specialised creations, counted from 0, that are refused, and whether
    // the next ones are held until `release`.
    std::set<uint32_t> refusedSpecialised;
    bool holdSpecialised = false;
    // Whether uber creations are held until `release`, as a driver's slow
    // compiler would hold them.
    bool holdUber = false;
    uint32_t specialisedCreations = 0;
    // Only ever goes up, so it tells how many creations have been held so far, not how many are
    // held now.
    uint32_t heldCount = 0;

    RecordingDevice() : ForwardingDevice(nullptr) {}

    const strov::RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }

    std::unique_ptr<strov::RenderShader> createShader(const void *data, uint64_t size, const char *,
                                                      strov::RenderShaderFormat) override {
        auto shader = std::make_unique<FakeShader>();
        shader->data = data;
        shader->words.assign(static_cast<const uint32_t *>(data), static_cast<const uint32_t *>(data) + size / 4);
        return shader;
    }
    std::unique_ptr<strov::RenderPipelineLayout> createPipelineLayout(const strov::RenderPipelineLayoutDesc &) override {
        return std::make_unique<FakeLayout>();
    }

    std::unique_ptr<strov::RenderPipeline> createGraphicsPipeline(const strov::RenderGraphicsPipelineDesc &desc) override {
        const void *pixel = static_cast<const FakeShader *>(desc.pixelShader)->data;
        Kind kind = Kind::Specialised;
        // Pipelines are told apart by the address of the pixel shader's code. Anything that is not
        // one of the embedded uber or post-blend blobs counts as specialised.
        if (pixel == ShaderBlobs::rasterUberPS.data || pixel == ShaderBlobs::rasterUberMSPS.data) {
            kind = Kind::Uber;
        } else if (pixel == ShaderBlobs::postBlendNoiseAddPS.data || pixel == ShaderBlobs::postBlendNoiseSubPS.data ||
                   pixel == ShaderBlobs::postBlendNoiseNegativePS.data) {
            kind = Kind::PostBlend;
        }
        // Rebuilds the uber slot from the state: 1 for the depth test, 2 for the depth write, 4
        // for coverage add. Slot 5 thus tests depth and adds coverage without writing depth. These
        // are the same bits the tests pass to getPipeline.
        const uint32_t index = uint32_t(desc.depthFunction == strov::RenderComparisonFunction::LESS) +
                               2 * uint32_t(desc.depthWriteEnabled) +
                               4 * uint32_t(desc.renderTargetBlend[0].dstBlendAlpha == strov::RenderBlend::ONE);
        std::unique_lock lock(mutex);
        events.push_back({kind, index, std::this_thread::get_id(), false});
        bool refuse = false;
        if (kind == Kind::Specialised) {
            // The number is taken when the creation starts, under the lock, so refusedSpecialised
            // refers to the order of starting even if creations finish in another order.
            refuse = refusedSpecialised.count(specialisedCreations++) != 0;
            if (holdSpecialised) {
                heldCount++;
                released.notify_all();
                // Waiting gives up the mutex, so other threads can still record events and
                // release() can clear the flag.
                released.wait(lock, [&] { return !holdSpecialised; });
            }
        } else if (kind == Kind::Uber && holdUber) {
            heldCount++;
            released.notify_all();
            released.wait(lock, [&] { return !holdUber; });
        }
        // The end is recorded before the creation is refused or throws, so count() includes
        // attempts that gave no pipeline. If it throws, the lock is released on the way out.
        events.push_back({kind, index, std::this_thread::get_id(), true});
        if (kind == Kind::Uber) {
            if (throwingUber.count(index) != 0) {
                throw std::runtime_error("refused by the test device");
            }
            refuse = refusedUber.count(index) != 0;
        }
        return refuse ? nullptr : std::make_unique<FakePipeline>();
    }

    // Clears both holds for good: creations that start later are not held unless a test sets the
    // flag again. Waking the waiters after the lock is dropped lets them take it at once.
    void release() {
        {
            std::lock_guard lock(mutex);
            holdSpecialised = false;
            holdUber = false;
        }
        released.notify_all();
    }

    std::vector<Event> uberEvents() {
        std::lock_guard lock(mutex);
        std::vector<Event> out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out), [](const Event &e) { return e.kind == Kind::Uber; });
        return out;
    }

    // Counts finished attempts only, so a creation that is still held is not included.
    uint32_t count(Kind kind) {
        std::lock_guard lock(mutex);
        return uint32_t(std::count_if(events.begin(), events.end(), [&](const Event &e) { return e.kind == kind && e.finished; }));
    }
};

} // namespace

TEST(TarqRasterUber, CreationListsPipelineZeroFirstAndAloneAndOneJoin) {
    struct Case {
        uint32_t threadCount;
        std::vector<std::vector<uint32_t>> lists;
    };
    // Pipeline i goes to list i modulo the number of threads, and that number is kept between 1
    // and 8. Three threads give {0, 3, 6}, {1, 4, 7} and {2, 5}; zero threads act as one, and
    // fourteen as eight, so no list is empty.
    const Case cases[] = {
        {1, {{0, 1, 2, 3, 4, 5, 6, 7}}},
        {0, {{0, 1, 2, 3, 4, 5, 6, 7}}},
        {3, {{0, 3, 6}, {1, 4, 7}, {2, 5}}},
        {8, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
        {14, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threadCount);
        RecordingDevice device;
        RasterShaderUber uber(&device, strov::RenderShaderFormat::SPIRV, {}, nullptr, c.threadCount);
        EXPECT_TRUE(uber.waitForPipelineCreation());
        const std::vector<RecordingDevice::Event> events = device.uberEvents();
        // Eight pipelines with a start and an end each make 16 events. The two checks after this
        // show that the first pair belongs to pipeline 0, so no other creation started in between.
        ASSERT_EQ(events.size(), 16u);
        // Pipeline 0 starts and finishes before any other starts.
        EXPECT_EQ(events[0].index, 0u);
        EXPECT_FALSE(events[0].finished);
        EXPECT_EQ(events[1].index, 0u);
        EXPECT_TRUE(events[1].finished);
        // Each thread's creations, in its order.
        std::map<std::thread::id, std::vector<uint32_t>> byThread;
        std::vector<std::thread::id> threadOrder;
        for (const RecordingDevice::Event &e : events) {
            if (e.finished) {
                continue;
            }
            if (byThread.find(e.thread) == byThread.end()) {
                threadOrder.push_back(e.thread);
            }
            byThread[e.thread].push_back(e.index);
        }
        std::vector<std::vector<uint32_t>> lists;
        for (const auto &[thread, list] : byThread) {
            // No uber pipeline may be created on the thread that constructs the set and waits for
            // it.
            EXPECT_NE(thread, std::this_thread::get_id());
            lists.push_back(list);
        }
        // The map is ordered by thread id, which is arbitrary. Sorting the lists by content gives
        // an order that can be compared with the expected one; inside a list the order of creation
        // is kept.
        std::sort(lists.begin(), lists.end());
        EXPECT_EQ(lists, c.lists);
        EXPECT_EQ(device.count(RecordingDevice::Kind::PostBlend), 3u);
        for (uint32_t i = 0; i < 8; i++) {
            EXPECT_EQ(uber.getPipeline(i & 1, (i >> 1) & 1, (i >> 2) & 1), uber.pipelines[i].get());
            EXPECT_NE(uber.pipelines[i], nullptr) << i;
        }
        EXPECT_EQ(uber.getPipeline(true, true, true), uber.pipelines[7].get());
        EXPECT_EQ(uber.getPipeline(true, false, false), uber.pipelines[1].get());
        // A second wait joins nothing and creates nothing.
        EXPECT_TRUE(uber.waitForPipelineCreation());
        EXPECT_EQ(device.uberEvents().size(), 16u);
    }
}

// The other pipelines wait for pipeline 0, so its failure must still let them go, whether the
// device returns null or throws. Pipeline 5 is refused in both rounds to show that a later failure
// is reported separately and costs only its own slot.
TEST(TarqRasterUber, AFailedFirstPipelineHoldsNoOtherBack) {
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "refused");
        RecordingDevice device;
        (throws ? device.throwingUber : device.refusedUber).insert(0);
        device.refusedUber.insert(5);
        // Capturing has to begin before the constructor, which starts the creations, and may end
        // only after the wait, when no thread can still write a message. The two lines expected
        // are for slots 0 and 5.
        testing::internal::CaptureStderr();
        RasterShaderUber uber(&device, strov::RenderShaderFormat::SPIRV, {}, nullptr, 3);
        EXPECT_FALSE(uber.waitForPipelineCreation());
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2) << messages;
        for (uint32_t i = 0; i < 8; i++) {
            EXPECT_EQ(uber.pipelines[i] != nullptr, i != 0 && i != 5) << i;
        }
    }
}

namespace {

// Lives outside the test so that the plain function uberWaitStop can read it. It keeps its value
// between rounds, so the test clears it before building each set.
std::atomic<bool> uberWaitStopped{false};
bool uberWaitStop() { return uberWaitStopped.load(); }

} // namespace

// A frame waiting for the pipelines while the compiler holds the first one:
// the wait ends once asked to stop, creation stops after the pipeline in
// hand, and the set is whole only without the stop.
TEST(TarqRasterUber, AWaitThatIsStoppedEndsWhileACreationIsHeld) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "not stopped");
        RecordingDevice device;
        // Must be set before the set is constructed, or pipeline 0 could be created without being
        // held.
        device.holdUber = true;
        uberWaitStopped = false;
        RasterShaderUber uber(&device, strov::RenderShaderFormat::SPIRV, {}, nullptr, 4);
        {
            std::unique_lock lock(device.mutex);
            // Makes sure pipeline 0 is in the device's hands before anything is stopped. Otherwise
            // the stop could come before any creation began and the count of 1 below would not
            // hold.
            device.released.wait(lock, [&] { return device.heldCount > 0; });
        }
        std::thread releaser;
        if (stop) {
            uberWaitStopped = true;
        } else {
            releaser = std::thread([&] {
                // The delay gives the wait below time to begin while the creation is still held,
                // so it really has to wait for the release.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                device.release();
            });
        }
        EXPECT_EQ(uber.waitForPipelineCreation(uberWaitStop), !stop);
        EXPECT_EQ(uber.creationRunning(), stop) << "the held creation is not waited for";
        if (releaser.joinable()) {
            releaser.join();
        }
        // After a stop the first creation is still held, and the next wait would never end without
        // this. In the other round everything has been released already and the call changes
        // nothing.
        device.release();
        // Pipeline 0 alone was started: the others see the stop first.
        EXPECT_EQ(uber.waitForPipelineCreation(), !stop);
        EXPECT_EQ(device.count(RecordingDevice::Kind::Uber), stop ? 1u : 8u);
    }
}

// Templates that were never filled cannot be specialised, so the constructor must throw before it
// asks the device for a pipeline. The empty event list proves that. Standard error is captured
// only to keep the message out of the test output.
TEST(TarqRasterShader, ATemplateThatDoesNotSpecialiseBuildsNoProgram) {
    RecordingDevice device;
    RasterShader::Templates unparsed;
    ShaderCompiler compiler;
    FakeLayout layout;
    testing::internal::CaptureStderr();
    EXPECT_THROW(RasterShader(&device, {1, 2, 3, 4, 5}, &layout, strov::RenderShaderFormat::SPIRV, {}, compiler, unparsed),
                 std::runtime_error);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(device.events.empty());
}

namespace {

// Keys differ in ccL, and odd numbers are smooth shaded while even ones are flat, so neighbouring
// keys use different templates. The fixed words mean depth compare with depth update (0x30) and
// two-cycle mode (0x00100000).
ShaderDescription key(uint32_t i) { return {i, 0x12345u, 0x00000030u, 0x00100000u, i % 2 ? RenderFlags::SmoothShade : 0u}; }

// The device belongs to the fixture and each cache is local to a test body, so the cache is
// destroyed first and its workers never outlive the device they use.
struct TarqRasterShaderCache : testing::Test {
    RecordingDevice device;

    void setUp(RasterShaderCache &cache, uint32_t samples = 1) {
        strov::RenderMultisampling multisampling;
        multisampling.sampleCount = samples;
        cache.setup(&device, strov::RenderShaderFormat::SPIRV, nullptr, multisampling);
        // Waiting here settles all uber creations before a test starts holding, refusing or
        // counting specialised ones.
        ASSERT_TRUE(cache.getUberShaders()->waitForPipelineCreation());
    }

    // Looks the key up repeatedly, since the build happens on another thread and submit returns
    // before it is done.
    bool built(RasterShaderCache &cache, const ShaderDescription &d) {
        return aesk_testing::wait_until([&] { return cache.getGPUShader(d) != nullptr; });
    }
};

} // namespace

TEST_F(TarqRasterShaderCache, EachKeyIsBuiltOnceUntilDestroyAll) {
    RasterShaderCache cache(2, 2);
    setUp(cache);
    // A lookup alone does not start a build; the key has to be submitted.
    EXPECT_EQ(cache.getGPUShader(key(1)), nullptr);
    cache.submit(key(1));
    cache.submit(key(1));
    ASSERT_TRUE(built(cache, key(1)));
    // The earlier repeat came while the key could still be queued or building, and this one comes
    // when its shader exists. Neither may lead to another build, so keys 1 and 2 make two
    // creations in all.
    cache.submit(key(1));
    cache.submit(key(2));
    ASSERT_TRUE(built(cache, key(2)));
    cache.waitForAll();
    EXPECT_EQ(device.count(RecordingDevice::Kind::Specialised), 2u);
    EXPECT_EQ(cache.shaderCount(), 2u);
    EXPECT_EQ(cache.getGPUShader(key(1))->description, key(1));

    // Clears the record of submitted keys along with the shaders. Without that, key(1) would be
    // taken for a repeat and never be built again; with it, the count rises to three.
    cache.destroyAll();
    EXPECT_EQ(cache.shaderCount(), 0u);
    EXPECT_EQ(cache.getGPUShader(key(1)), nullptr);
    cache.submit(key(1));
    ASSERT_TRUE(built(cache, key(1)));
    cache.waitForAll();
    EXPECT_EQ(device.count(RecordingDevice::Kind::Specialised), 3u);
}

TEST_F(TarqRasterShaderCache, WaitForAllDropsTheQueueAndWaitsForTheBusyWorker) {
    RasterShaderCache cache(1, 1);
    setUp(cache);
    {
        std::lock_guard lock(device.mutex);
        device.holdSpecialised = true;
    }
    cache.submit(key(100));
    {
        std::unique_lock lock(device.mutex);
        // The only worker must be stuck in key(100) before the ten keys are submitted. If it were
        // still free it could take one of them, and the queue would not hold ten.
        device.released.wait(lock, [&] { return device.heldCount == 1; });
    }
    for (uint32_t i = 0; i < 10; i++) {
        cache.submit(key(i));
    }
    EXPECT_EQ(cache.queuedCount(), 10u);
    // The busy worker is let go only once the queue has been dropped.
    std::thread releaser([&] {
        aesk_testing::wait_until([&] { return cache.queuedCount() == 0; });
        device.release();
    });
    // This call blocks until the held creation ends, so the release has to come from another
    // thread. That thread waits for an empty queue first, which shows that the queue is dropped
    // before the wait for the worker.
    cache.waitForAll();
    releaser.join();
    // It returned after the busy one finished and stored its shader.
    EXPECT_NE(cache.getGPUShader(key(100)), nullptr);
    // The dropped ten stay submitted: a later key is built, they are not.
    for (uint32_t i = 0; i < 10; i++) {
        cache.submit(key(i));
    }
    cache.submit(key(200));
    ASSERT_TRUE(built(cache, key(200)));
    // The two creations are key(100) and key(200). Submitting the ten again changed nothing,
    // because a dropped key still counts as submitted until destroyAll.
    EXPECT_EQ(device.count(RecordingDevice::Kind::Specialised), 2u);
    for (uint32_t i = 0; i < 10; i++) {
        EXPECT_EQ(cache.getGPUShader(key(i)), nullptr) << i;
    }
    cache.destroyAll();
    cache.submit(key(3));
    EXPECT_TRUE(built(cache, key(3)));
}

TEST_F(TarqRasterShaderCache, ARefusedPipelineKeepsTheUberPipelineAndTheNextKeyBuilds) {
    RasterShaderCache cache(1, 1);
    setUp(cache);
    // Number 0 is the first specialised creation. With one worker and key(1) submitted first, that
    // is the creation for key(1).
    device.refusedSpecialised.insert(0);
    testing::internal::CaptureStderr();
    cache.submit(key(1));
    cache.submit(key(2));
    // Seeing key(2) built shows that the worker goes on after the refusal. By then the failure of
    // key(1) has been reported, so the captured text is complete.
    ASSERT_TRUE(built(cache, key(2)));
    const std::string messages = testing::internal::GetCapturedStderr();
    // A null result is what the caller sees for a key without a shader of its own, and a refused
    // key stays that way. It is not counted by shaderCount either.
    EXPECT_EQ(cache.getGPUShader(key(1)), nullptr);
    EXPECT_EQ(cache.shaderCount(), 1u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    char hash[32];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(key(1).hash()));
    EXPECT_NE(messages.find(hash), std::string::npos) << messages;
}

TEST_F(TarqRasterShaderCache, SetUpAgainAfterAnAntialiasingChange) {
    RasterShaderCache cache(2, 3);
    setUp(cache, 1);
    cache.submit(key(1));
    ASSERT_TRUE(built(cache, key(1)));
    cache.waitForAll();
    // The old shaders were built for one sample, so they have to go before the cache is set up
    // with four. The workers are idle by this point because of the wait just before.
    cache.destroyAll();
    setUp(cache, 4);
    EXPECT_EQ(cache.getUberShaders()->multisampling.sampleCount, 4u);
    EXPECT_EQ(cache.multisampling().sampleCount, 4u);
    cache.submit(key(1));
    ASSERT_TRUE(built(cache, key(1)));
    cache.waitForAll();
    // The same key is built once for each setup, and each setup creates its own eight uber
    // pipelines, which gives 2 and 16.
    EXPECT_EQ(device.count(RecordingDevice::Kind::Specialised), 2u);
    EXPECT_EQ(device.count(RecordingDevice::Kind::Uber), 16u);
}
