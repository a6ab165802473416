// The Direct3D 12 back end's pure decisions: translations, adapter choice,
// capabilities, the message printer and the barrier rules.
#include "d3d12/d3d12_api.h"
#include "d3d12/d3d12_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace strov;

namespace {

// The list and the factory must agree: an interface that is not listed comes back from
// createInterface as null instead of failing in some other way.
TEST(D3D12BackEnds, ListsOnlyTheBackEndsThisBuildContains) {
    const std::span<const Api> apis = availableInterfaces();
    ASSERT_EQ(apis.size(), 1u);
    EXPECT_EQ(apis[0], Api::D3D12);
    EXPECT_EQ(createInterface(Api::Vulkan), nullptr);
}

// One format has up to three DXGI forms: for the resource, for a shader's view and for a depth
// target. They differ only in the two D32 rows. With stencil the resource is typeless, so that it
// can be viewed both as R32_FLOAT_X8X24_TYPELESS and as D32_FLOAT_S8X24_UINT; plain D32_FLOAT
// changes only its view, to R32_FLOAT. Values outside the enum give 0xFFFFFFFF, which keeps them
// apart from UNKNOWN, a valid input that maps to DXGI_FORMAT_UNKNOWN.
TEST(D3D12Tables, FormatsTranslateByName) {
    struct Case {
        RenderFormat format;
        uint32_t texture, view, depthTarget;
    };
    const Case cases[] = {
        {RenderFormat::UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
        {RenderFormat::R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_TYPELESS,
         DXGI_FORMAT_R32G32B32A32_TYPELESS},
        {RenderFormat::R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM},
        {RenderFormat::R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM},
        {RenderFormat::B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM},
        {RenderFormat::D32_FLOAT, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_D32_FLOAT},
        {RenderFormat::D32_FLOAT_S8_UINT, DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS,
         DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
        {RenderFormat::R32_FLOAT, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_FLOAT},
        {RenderFormat::D16_UNORM, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_D16_UNORM},
        {RenderFormat::R8_SINT, DXGI_FORMAT_R8_SINT, DXGI_FORMAT_R8_SINT, DXGI_FORMAT_R8_SINT},
        {RenderFormat::BC1_UNORM, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM},
        {RenderFormat::BC6H_UF16, DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_UF16},
        {RenderFormat::BC6H_SF16, DXGI_FORMAT_BC6H_SF16, DXGI_FORMAT_BC6H_SF16, DXGI_FORMAT_BC6H_SF16},
        {RenderFormat::BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM_SRGB, DXGI_FORMAT_BC7_UNORM_SRGB},
        {RenderFormat(75), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {RenderFormat(0xFFFFFFFFu), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        // Adds the format's number to each failure, since the three checks share their lines
        // across all rows.
        SCOPED_TRACE(uint32_t(c.format));
        EXPECT_EQ(toDXGIFormat(c.format), c.texture);
        EXPECT_EQ(toDXGIViewFormat(c.format), c.view);
        EXPECT_EQ(toDXGIDepthTargetFormat(c.format), c.depthTarget);
    }
}

// Sizes are bytes per texel, but bytes per 4 by 4 block for the BC formats: 8 for BC1 and BC4, 16
// for BC3, BC5 and BC7. D32_FLOAT_S8_UINT takes 8, not 5, because its DXGI layout pads the stencil
// to 32 bits. UNKNOWN and values outside the enum give 0, so a caller that divides by the size
// must check it first.
TEST(D3D12Tables, ElementSizesOfEveryFormatClass) {
    const std::pair<RenderFormat, uint32_t> cases[] = {
        {RenderFormat::UNKNOWN, 0}, {RenderFormat::R32G32B32A32_FLOAT, 16}, {RenderFormat::R32G32B32_UINT, 12},
        {RenderFormat::R16G16B16A16_FLOAT, 8}, {RenderFormat::R32G32_FLOAT, 8}, {RenderFormat::R8G8B8A8_UNORM, 4},
        {RenderFormat::B8G8R8A8_UNORM, 4}, {RenderFormat::R16G16_SINT, 4}, {RenderFormat::D32_FLOAT, 4},
        {RenderFormat::D32_FLOAT_S8_UINT, 8}, {RenderFormat::R32_SINT, 4}, {RenderFormat::R8G8_UNORM, 2},
        {RenderFormat::D16_UNORM, 2}, {RenderFormat::R8_UNORM, 1}, {RenderFormat::BC1_UNORM, 8}, {RenderFormat::BC3_UNORM, 16},
        {RenderFormat::BC4_SNORM, 8}, {RenderFormat::BC5_UNORM, 16}, {RenderFormat::BC7_UNORM_SRGB, 16}, {RenderFormat(75), 0},
    };
    for (const auto &[format, size] : cases) EXPECT_EQ(formatElementSize(format), size) << uint32_t(format);
}

// Direct3D 12 sizes constant buffer views in multiples of 256 bytes, so the CONSTANT flag rounds
// the width up: 1 becomes 256 and 257 becomes 512, even when other flags are set. Without that
// flag the size is kept as it is.
TEST(D3D12Tables, BuffersTakeWholeConstantBlocksAndTheirHeapsState) {
    EXPECT_EQ(d3d12BufferWidth({1, RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT, false}), 256u);
    EXPECT_EQ(d3d12BufferWidth({257, RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT | RenderBufferFlag::VERTEX, false}), 512u);
    EXPECT_EQ(d3d12BufferWidth({1, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX, false}), 1u);
    // The heap dictates the state: Direct3D 12 requires COPY_DEST for readback heaps and
    // GENERIC_READ, which is 0xAC3, for upload heaps. Default-heap buffers start in COMMON, 0.
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDesc::ReadbackBuffer(8)), uint32_t(D3D12_RESOURCE_STATE_COPY_DEST));
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDesc::UploadBuffer(8)), 0xAC3u);
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDesc::DefaultBuffer(8)), 0u);
    // STORAGE alone does not allow unordered access; each of the three flags in the loop does so
    // on its own.
    EXPECT_EQ(d3d12BufferResourceFlags(RenderBufferFlag::STORAGE), 0u);
    for (uint32_t flag : {RenderBufferFlag::UNORDERED_ACCESS, RenderBufferFlag::ACCELERATION_STRUCTURE,
                          RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH}) {
        EXPECT_EQ(d3d12BufferResourceFlags(flag), uint32_t(D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS)) << flag;
    }
}

TEST(D3D12Tables, SamplerFiltersAddressesAndComparisons) {
    RenderSamplerDesc anisotropic;
    anisotropic.anisotropyEnabled = true;
    anisotropic.comparisonEnabled = true;
    // NEAREST filters are set to show that anisotropy overrides them, while the comparison setting
    // still selects the COMPARISON form of the filter.
    anisotropic.minFilter = anisotropic.magFilter = RenderFilter::NEAREST;
    anisotropic.maxAnisotropy = 8;
    const D3D12SamplerValues a = d3d12SamplerValues(anisotropic);
    EXPECT_EQ(a.filter, uint32_t(D3D12_FILTER_COMPARISON_ANISOTROPIC));
    EXPECT_EQ(a.maxAnisotropy, 8u);

    // Covers the fallbacks: an UNKNOWN or out-of-range address mode becomes WRAP, and values whose
    // feature is off are replaced, so GREATER turns into NEVER and an anisotropy of 16 into 1.
    RenderSamplerDesc plain;
    plain.minFilter = RenderFilter::LINEAR;
    plain.magFilter = RenderFilter::NEAREST;
    plain.mipmapMode = RenderMipmapMode::LINEAR;
    plain.addressU = RenderTextureAddressMode::UNKNOWN;
    plain.addressV = RenderTextureAddressMode::MIRROR_ONCE;
    plain.addressW = RenderTextureAddressMode(9);
    plain.comparisonFunc = RenderComparisonFunction::GREATER;
    plain.comparisonEnabled = false;
    plain.maxAnisotropy = 16;
    plain.borderColor = RenderBorderColor::OPAQUE_WHITE;
    const D3D12SamplerValues p = d3d12SamplerValues(plain);
    // Min and mag differ on purpose, so that an exchange of the two would show in the combined
    // filter value.
    EXPECT_EQ(p.filter, uint32_t(D3D12_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR));
    EXPECT_EQ(p.addressU, uint32_t(D3D12_TEXTURE_ADDRESS_MODE_WRAP));
    EXPECT_EQ(p.addressV, uint32_t(D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE));
    EXPECT_EQ(p.addressW, uint32_t(D3D12_TEXTURE_ADDRESS_MODE_WRAP));
    EXPECT_EQ(p.comparisonFunc, uint32_t(D3D12_COMPARISON_FUNC_NEVER));
    EXPECT_EQ(p.maxAnisotropy, 1u);
    EXPECT_EQ(p.borderColor[0], 1.0f);
    EXPECT_EQ(p.borderColor[3], 1.0f);

    // Only this flag changes, so the new filter and the GREATER that now comes through are both
    // due to it.
    plain.comparisonEnabled = true;
    const D3D12SamplerValues c = d3d12SamplerValues(plain);
    EXPECT_EQ(c.filter, uint32_t(D3D12_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR));
    EXPECT_EQ(c.comparisonFunc, uint32_t(D3D12_COMPARISON_FUNC_GREATER));
}

// The second argument is the frequency in ticks per second. At 10 MHz a tick lasts 100 ns, so
// 12345 ticks are 1234500 ns; at 1 GHz ticks and nanoseconds are the same.
TEST(D3D12Tables, TimestampTicksBecomeNanoseconds) {
    EXPECT_EQ(d3d12TicksToNanoseconds(12345, 10000000), 1234500u);
    EXPECT_EQ(d3d12TicksToNanoseconds(7, 1000000000), 7u);
}

// Each argument of the encoding names the source channel for one output, in the order red, green,
// blue, alpha, so BGRA with a forced one reads 2, 1, 0 and then the constant.
TEST(D3D12Tables, SwizzlesEncodeAsShaderComponentMapping) {
    EXPECT_EQ(d3d12ComponentMapping({}), uint32_t(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
    const RenderComponentMapping bgra1 = {RenderSwizzle::B, RenderSwizzle::G, RenderSwizzle::R, RenderSwizzle::ONE};
    EXPECT_EQ(d3d12ComponentMapping(bgra1), uint32_t(D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(
                                                2, 1, 0, D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1)));
    // IDENTITY and out-of-range swizzles resolve to the channel of their own slot: the 9 in second
    // place gives 1 and the IDENTITY in fourth place gives 3. The explicit A in third place also
    // gives 3.
    const RenderComponentMapping zero = {RenderSwizzle::ZERO, RenderSwizzle(9), RenderSwizzle::A, RenderSwizzle::IDENTITY};
    EXPECT_EQ(d3d12ComponentMapping(zero),
              uint32_t(D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0, 1, 3, 3)));
}

// Builds a probe of an adapter that passes every check, so each test need only spoil the field it
// is about. Memory is given in GiB and shifted to bytes: 4 becomes 4294967296. Fields not set
// here, such as the flags and shaderModelResult, keep the struct's defaults.
D3D12AdapterProbe hardware(const char *name, uint64_t memoryGiB) {
    D3D12AdapterProbe probe;
    probe.name = name;
    probe.dedicatedVideoMemory = memoryGiB << 30;
    probe.deviceCreated = true;
    probe.options2Succeeded = true;
    probe.options5Succeeded = true;
    probe.raytracingTier = 11;
    return probe;
}

// The unsuitable adapters mostly get more memory than the usable one beside them: 16, 32 and 64
// GiB against 1. If a check were dropped, the choice by memory would pick them and the row would
// fail.
TEST(D3D12Adapters, ChoiceOverSyntheticLists) {
    D3D12AdapterProbe software = hardware("Microsoft Basic Render Driver", 0);
    software.flags = DXGI_ADAPTER_FLAG_SOFTWARE;
    D3D12AdapterProbe remote = hardware("Remote", 16);
    remote.flags = DXGI_ADAPTER_FLAG_REMOTE;
    D3D12AdapterProbe noDevice = hardware("No Device", 32);
    noDevice.deviceCreated = false;
    D3D12AdapterProbe oldRuntime = hardware("Old Runtime", 2);
    // An invalid-argument result from the shader model query does not rule an adapter out; the
    // different failure code given to `broken` does.
    oldRuntime.shaderModelResult = int32_t(0x80070057u);
    D3D12AdapterProbe broken = hardware("Broken", 64);
    broken.shaderModelResult = int32_t(0x887A0005u);

    struct Case {
        const char *what;
        std::vector<D3D12AdapterProbe> adapters;
        std::string preferred;
        // Index into the full list, skipped adapters included, or -1 if none is usable. With the
        // remote and the deviceless adapter in front, the usable one is therefore 2, not 0.
        int chosen;
        // Listing names and choosing follow different rules: the adapter with the broken shader
        // model is never chosen, yet its row still expects 2 names.
        size_t names;
    };
    const Case cases[] = {
        {"only software", {software}, "", -1, 0},
        {"4 then 8 GiB", {hardware("A", 4), hardware("B", 8)}, "", 1, 2},
        {"8 then 4 GiB", {hardware("B", 8), hardware("A", 4)}, "", 0, 2},
        {"equal memory keeps the first", {hardware("A", 4), hardware("B", 4)}, "", 0, 2},
        {"preferred name wins over memory", {hardware("A", 4), hardware("B", 8), hardware("C", 16)}, "B", 1, 3},
        {"remote and deviceless skipped", {remote, noDevice, hardware("A", 1)}, "", 2, 2},
        {"invalid-argument shader model is fine", {oldRuntime}, "", 0, 1},
        {"other shader model failure skips", {broken, hardware("A", 1)}, "", 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The preferred name is compared before memory: B with 8 GiB wins over C with 16. Without
        // a preference the largest memory wins, and a tie goes to the earlier entry.
        EXPECT_EQ(chooseD3D12Adapter(c.adapters, c.preferred), c.chosen);
        EXPECT_EQ(d3d12AdapterNames(c.adapters).size(), c.names);
    }
}

TEST(D3D12Adapters, CapabilitiesFollowTheFeatureQueries) {
    D3D12AdapterProbe probe = hardware("A", 0);
    // Exactly 512 MiB, the limit itself. The comparison is strict, so preferHDR is still false
    // here and turns true with the one byte added below.
    probe.dedicatedVideoMemory = 512ull << 20;
    probe.programmableSamplePositionsTier = 1;
    RenderDeviceCapabilities c = d3d12DeviceCapabilities(probe);
    EXPECT_TRUE(c.raytracing);
    EXPECT_TRUE(c.raytracingStateUpdate);
    EXPECT_TRUE(c.sampleLocations);
    EXPECT_TRUE(c.resolveTextureRegion);
    EXPECT_FALSE(c.preferHDR) << "512 MiB exactly";
    EXPECT_FALSE(c.displayTiming);

    probe.dedicatedVideoMemory += 1;
    // The tiers keep their earlier values, 11 and 1. A tier therefore counts only if its query
    // succeeded, or these capabilities would stay on.
    probe.options5Succeeded = false;
    probe.options2Succeeded = false;
    c = d3d12DeviceCapabilities(probe);
    EXPECT_TRUE(c.preferHDR);
    EXPECT_FALSE(c.raytracing) << "a failing OPTIONS5 query reports no ray tracing";
    EXPECT_FALSE(c.raytracingStateUpdate);
    EXPECT_FALSE(c.sampleLocations);
    EXPECT_FALSE(c.resolveTextureRegion);

    probe.options5Succeeded = true;
    // Tier 10 is ray tracing 1.0, which is enough for raytracing; raytracingStateUpdate needs tier
    // 11, that is 1.1.
    probe.raytracingTier = 10;
    c = d3d12DeviceCapabilities(probe);
    EXPECT_TRUE(c.raytracing);
    EXPECT_FALSE(c.raytracingStateUpdate);
}

// The first argument turns on the debug layer, the second GPU-based validation. A null pointer
// means not set, and any other pointer means set. Validation needs both arguments, so the second
// one alone has no effect.
TEST(D3D12Debug, ValidationOnlyWithTheDebugLayer) {
    const D3D12DebugSettings gbvAlone = d3d12DebugSettings(nullptr, "1");
    EXPECT_FALSE(gbvAlone.debugLayer);
    EXPECT_FALSE(gbvAlone.gpuBasedValidation);
    const D3D12DebugSettings both = d3d12DebugSettings("", "");
    EXPECT_TRUE(both.debugLayer) << "presence counts, not the value";
    EXPECT_TRUE(both.gpuBasedValidation);
    EXPECT_FALSE(d3d12DebugSettings("1", nullptr).gpuBasedValidation);
}

// The first argument is the Direct3D severity, where a lower number is more serious: 0 to 2 are
// shown, 3 and 4 are dropped. The listed ids are dropped even at severity 1, the level of errors.
TEST(D3D12Debug, MessagePrinterFiltersAndStopsAt2000Lines) {
    for (int id : {202, 679, 695, 820, 821, 926, 1080, 1082}) EXPECT_FALSE(d3d12MessageShown(1, id)) << id;
    EXPECT_TRUE(d3d12MessageShown(0, 1));
    EXPECT_TRUE(d3d12MessageShown(2, 203));
    EXPECT_FALSE(d3d12MessageShown(3, 203));
    EXPECT_FALSE(d3d12MessageShown(4, 203));

    testing::internal::CaptureStderr();
    d3d12PrintMessage(3, 5, "info");
    d3d12PrintMessage(1, 820, "ignored");
    d3d12PrintMessage(1, 7, "first");
    // With "first" this makes 2101 messages that pass the filter, so the output must stop after
    // 1999 of these. The two filtered messages above do not use up the limit, or fewer than 2000
    // lines would appear. The printer keeps its count between calls, so the test relies on nothing
    // having been printed earlier in the process.
    for (int i = 0; i < 2100; i++) d3d12PrintMessage(2, 8, "more");
    const std::string out = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, 2000u);
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the line.
    EXPECT_EQ(out.rfind("(AESK) d3d12 [1] id 7: first\n", 0), 0u) << out.substr(0, 80);
    EXPECT_EQ(out.find("info"), std::string::npos);
    EXPECT_EQ(out.find("ignored"), std::string::npos);
}

// Expected states are written as raw D3D12_RESOURCE_STATES bits. The acceleration structure flag
// decides the state by itself. A copy in one direction gives COPY_DEST, 0x400, or COPY_SOURCE,
// 0x800; a copy that both reads and writes has no single copy state, so it falls to unordered
// access, 0x8, if the buffer allows it and to COMMON, 0, if not.
TEST(D3D12Barriers, BufferStates) {
    using namespace RenderBarrierStage;
    using namespace RenderBufferAccess;
    struct Case {
        // For graphics reads the buffer's flags pick the state: VERTEX and CONSTANT share 0x1,
        // INDEX gives 0x2 and STORAGE 0x80. A read from both graphics and compute without flags
        // gives 0xC0, the pixel bit 0x80 plus the non-pixel bit 0x40.
        uint32_t stages, access, flags, state;
    };
    const Case cases[] = {
        {GRAPHICS, READ, RenderBufferFlag::ACCELERATION_STRUCTURE, 0x400000},
        {COPY, WRITE, 0, 0x400},
        {COPY, READ, 0, 0x800},
        {COPY, READ | WRITE, 0, 0},
        {COPY, READ | WRITE, RenderBufferFlag::UNORDERED_ACCESS, 0x8},
        {COMPUTE, WRITE, RenderBufferFlag::UNORDERED_ACCESS, 0x8},
        {GRAPHICS_AND_COMPUTE, READ, 0, 0xC0},
        {GRAPHICS, READ, RenderBufferFlag::VERTEX, 0x1},
        {GRAPHICS, READ, RenderBufferFlag::CONSTANT, 0x1},
        {GRAPHICS, READ, RenderBufferFlag::INDEX, 0x2},
        {GRAPHICS, READ, RenderBufferFlag::STORAGE, 0x80},
        {COMPUTE, READ, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(d3d12BufferBarrierState(c.stages, c.access, c.flags), c.state) << c.stages << " " << c.access << " " << c.flags;
    }
}

// Only SHADER_READ depends on the stages: graphics gives 0x80, compute 0x40 and both together
// 0xC0. ALL also gives 0xC0, so its copy stage adds no bit. GENERAL depends on the flags instead
// and means unordered access, 0x8, only if the texture was made for it. PRESENT and unknown
// layouts both give 0, since PRESENT and COMMON are the same value in Direct3D 12.
TEST(D3D12Barriers, TextureStates) {
    using namespace RenderBarrierStage;
    struct Case {
        uint32_t stages;
        RenderTextureLayout layout;
        // DEPTH_READ expects 0xE0, which is the depth-read bit 0x20 plus both shader-read bits, so
        // the same depth texture can be tested against and sampled without another barrier.
        uint32_t flags, state;
    };
    const Case cases[] = {
        {GRAPHICS | COMPUTE, RenderTextureLayout::SHADER_READ, 0, 0xC0},
        {GRAPHICS, RenderTextureLayout::SHADER_READ, 0, 0x80},
        {COMPUTE, RenderTextureLayout::SHADER_READ, 0, 0x40},
        {ALL, RenderTextureLayout::SHADER_READ, 0, 0xC0},
        {COMPUTE, RenderTextureLayout::GENERAL, RenderTextureFlag::UNORDERED_ACCESS, 0x8},
        {COMPUTE, RenderTextureLayout::GENERAL, 0, 0},
        {GRAPHICS, RenderTextureLayout::COLOR_WRITE, 0, 0x4},
        {GRAPHICS, RenderTextureLayout::DEPTH_WRITE, 0, 0x10},
        {GRAPHICS, RenderTextureLayout::DEPTH_READ, 0, 0xE0},
        {COPY, RenderTextureLayout::COPY_SOURCE, 0, 0x800},
        {COPY, RenderTextureLayout::COPY_DEST, 0, 0x400},
        {COPY, RenderTextureLayout::RESOLVE_SOURCE, 0, 0x2000},
        {COPY, RenderTextureLayout::RESOLVE_DEST, 0, 0x1000},
        {GRAPHICS, RenderTextureLayout::PRESENT, 0, 0},
        {GRAPHICS, RenderTextureLayout(42), 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(d3d12TextureBarrierState(c.stages, c.layout, c.flags), c.state) << uint32_t(c.layout);
    }
}

TEST(D3D12Tables, ResolveModesAndTopologies) {
    EXPECT_EQ(d3d12ResolveMode(RenderResolveMode::MIN), uint32_t(D3D12_RESOLVE_MODE_MIN));
    EXPECT_EQ(d3d12ResolveMode(RenderResolveMode::MAX), uint32_t(D3D12_RESOLVE_MODE_MAX));
    EXPECT_EQ(d3d12ResolveMode(RenderResolveMode::AVERAGE), uint32_t(D3D12_RESOLVE_MODE_AVERAGE));
    // An out-of-range mode falls back to AVERAGE instead of reporting an error.
    EXPECT_EQ(d3d12ResolveMode(RenderResolveMode(7)), uint32_t(D3D12_RESOLVE_MODE_AVERAGE));

    EXPECT_EQ(d3d12PrimitiveTopology(RenderPrimitiveTopology::TRIANGLE_STRIP), uint32_t(D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP));
    EXPECT_EQ(d3d12PrimitiveTopology(RenderPrimitiveTopology::POINT_LIST), uint32_t(D3D_PRIMITIVE_TOPOLOGY_POINTLIST));
    // Direct3D 12 has no fan in its original set of topologies, so the list topology is undefined,
    // 0, while the broader type used for pipeline states is still TRIANGLE. Code that draws must
    // not take a valid type as proof of a valid topology.
    EXPECT_EQ(d3d12PrimitiveTopology(RenderPrimitiveTopology::TRIANGLE_FAN), 0u);
    EXPECT_EQ(d3d12PrimitiveTopologyType(RenderPrimitiveTopology::TRIANGLE_FAN), uint32_t(D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE));
    EXPECT_EQ(d3d12PrimitiveTopologyType(RenderPrimitiveTopology::LINE_STRIP), uint32_t(D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE));
    // An out-of-range value gives UNDEFINED, unlike the resolve mode above, which falls back to a
    // usable default.
    EXPECT_EQ(d3d12PrimitiveTopologyType(RenderPrimitiveTopology(9)), uint32_t(D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED));
}

} // namespace
