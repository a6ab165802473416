/*
 * Translates the renderer's formats, descriptions and flags into Direct3D 12 numbers, and takes
 * the back end's decisions on adapters, capabilities, debug output and presents. The functions
 * work on plain values and keep no state, except for the printer's message counter. Formats go
 * through one table indexed by enum value, with separate overrides for shader views and depth
 * targets. Creation flags and barrier states read the same usage bits, so a change to one usually
 * has to be matched in the other.
 */
#include "d3d12/d3d12_tables.h"

#include "d3d12/d3d12_api.h"

#include <atomic>
#include <cstdio>

namespace strov {

namespace {

constexpr uint32_t FormatCount = 75;

// Indexed by the numeric value of RenderFormat, so the entries must stay in that enum's order. A
// new format needs an entry here, a new FormatCount and a check of the ranges in elementSizeOf.
const DXGI_FORMAT DXGIFormats[FormatCount] = {
    DXGI_FORMAT_UNKNOWN,
    DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_UINT, DXGI_FORMAT_R32G32B32A32_SINT,
    DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_UINT, DXGI_FORMAT_R32G32B32_SINT,
    DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_UINT,
    DXGI_FORMAT_R16G16B16A16_SNORM, DXGI_FORMAT_R16G16B16A16_SINT,
    DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_UINT, DXGI_FORMAT_R32G32_SINT,
    DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_R8G8B8A8_SNORM,
    DXGI_FORMAT_R8G8B8A8_SINT, DXGI_FORMAT_B8G8R8A8_UNORM,
    DXGI_FORMAT_R16G16_TYPELESS, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16_UINT,
    DXGI_FORMAT_R16G16_SNORM, DXGI_FORMAT_R16G16_SINT,
    DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_UINT,
    DXGI_FORMAT_R32_SINT,
    DXGI_FORMAT_R8G8_TYPELESS, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_R8G8_UINT, DXGI_FORMAT_R8G8_SNORM, DXGI_FORMAT_R8G8_SINT,
    DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_UINT,
    DXGI_FORMAT_R16_SNORM, DXGI_FORMAT_R16_SINT,
    DXGI_FORMAT_R8_TYPELESS, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UINT, DXGI_FORMAT_R8_SNORM, DXGI_FORMAT_R8_SINT,
    DXGI_FORMAT_BC1_TYPELESS, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM_SRGB,
    DXGI_FORMAT_BC2_TYPELESS, DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_UNORM_SRGB,
    DXGI_FORMAT_BC3_TYPELESS, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_UNORM_SRGB,
    DXGI_FORMAT_BC4_TYPELESS, DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_SNORM,
    DXGI_FORMAT_BC5_TYPELESS, DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_SNORM,
    DXGI_FORMAT_BC6H_TYPELESS, DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_SF16,
    DXGI_FORMAT_BC7_TYPELESS, DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM_SRGB,
};

// Element sizes in value order, runs of equal size written out once each.
uint32_t elementSizeOf(uint32_t v) {
    // The bounds below are positions in DXGIFormats, each test relying on the ones before it
    // having failed. Value 20, for example, fails v <= 18 and passes v <= 32, giving the 4 bytes
    // of R8G8B8A8_UNORM.
    if (v == 0 || v >= FormatCount) return 0;
    if (v <= 4) return 16;
    if (v <= 8) return 12;
    if (v <= 18) return 8;
    if (v <= 32) return 4;
    // Entry 33 is the 32-bit depth format with stencil, which takes 8 bytes between neighbours of
    // 4, so it needs a test of its own.
    if (v == 33) return 8;
    if (v <= 36) return 4;
    if (v <= 41) return 2;
    if (v <= 48) return 2;
    if (v <= 53) return 1;
    if (v <= 56) return 8;  // BC1
    if (v <= 62) return 16; // BC2, BC3
    if (v <= 65) return 8;  // BC4
    return 16;              // BC5, BC6H, BC7
}

} // namespace

uint32_t toDXGIFormat(RenderFormat format) {
    const uint32_t v = uint32_t(format);
    // The bound is checked before the table is read, so a value past the end yields the marker
    // instead of an out-of-range access.
    return v < FormatCount ? uint32_t(DXGIFormats[v]) : 0xFFFFFFFFu;
}

// Shader-resource views cannot have a depth format, so the two 32-bit depth formats are read
// through a single-channel float format that exposes depth only. Other formats keep their table
// entry.
uint32_t toDXGIViewFormat(RenderFormat format) {
    switch (format) {
    case RenderFormat::D32_FLOAT: return DXGI_FORMAT_R32_FLOAT;
    case RenderFormat::D32_FLOAT_S8_UINT: return DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    default: return toDXGIFormat(format);
    }
}

uint32_t toDXGIDepthTargetFormat(RenderFormat format) {
    // The table holds a typeless format for depth with stencil, and a depth-stencil view needs a
    // typed one. D32_FLOAT is already typed in the table and passes through.
    return format == RenderFormat::D32_FLOAT_S8_UINT ? uint32_t(DXGI_FORMAT_D32_FLOAT_S8X24_UINT) : toDXGIFormat(format);
}

bool isBlockCompressed(RenderFormat format) {
    // Relies on the BC formats being the last run of the enum: everything from BC1_TYPELESS up to
    // FormatCount counts as compressed, and values past the end do not.
    return uint32_t(format) >= uint32_t(RenderFormat::BC1_TYPELESS) && uint32_t(format) < FormatCount;
}

uint32_t formatElementSize(RenderFormat format) { return elementSizeOf(uint32_t(format)); }

uint64_t d3d12BufferWidth(const RenderBufferDesc &desc) {
    // Adding 255 and clearing the low eight bits rounds up: 1 becomes 256, 256 stays 256 and 257
    // becomes 512. Buffers without the CONSTANT flag keep their exact size.
    return (desc.flags & RenderBufferFlag::CONSTANT) ? (desc.size + 255) & ~uint64_t(255) : desc.size;
}

uint32_t d3d12BufferResourceFlags(uint32_t bufferFlags) {
    // Acceleration structures and their scratch memory are written by the GPU through unordered
    // access during builds, so Direct3D 12 wants the flag on them even when the caller did not ask
    // for UNORDERED_ACCESS.
    constexpr uint32_t unordered = RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                                   RenderBufferFlag::UNORDERED_ACCESS;
    return (bufferFlags & unordered) ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE;
}

uint32_t d3d12BufferInitialState(const RenderBufferDesc &desc) {
    uint32_t state = D3D12_RESOURCE_STATE_COMMON;
    if (desc.flags & RenderBufferFlag::ACCELERATION_STRUCTURE) state |= 0x400000u; // RAYTRACING_ACCELERATION_STRUCTURE
    // Direct3D 12 requires buffers on an upload heap to start in GENERIC_READ and those on a
    // readback heap in COPY_DEST. Buffers on other heaps start in COMMON unless they hold an
    // acceleration structure.
    if (desc.heapType == RenderHeapType::UPLOAD) state |= D3D12_RESOURCE_STATE_GENERIC_READ;
    if (desc.heapType == RenderHeapType::READBACK) state |= D3D12_RESOURCE_STATE_COPY_DEST;
    return state;
}

uint32_t d3d12TextureResourceFlags(uint32_t textureFlags) {
    uint32_t flags = D3D12_RESOURCE_FLAG_NONE;
    if (textureFlags & RenderTextureFlag::RENDER_TARGET) flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    if (textureFlags & RenderTextureFlag::DEPTH_TARGET) flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    if (textureFlags & RenderTextureFlag::UNORDERED_ACCESS) flags |= D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    return flags;
}

D3D12SamplerValues d3d12SamplerValues(const RenderSamplerDesc &desc) {
    D3D12SamplerValues v;
    if (desc.anisotropyEnabled) {
        v.filter = desc.comparisonEnabled ? D3D12_FILTER_COMPARISON_ANISOTROPIC : D3D12_FILTER_ANISOTROPIC;
    } else {
        // The filter number is built from bits: 0x10 for linear minification, 0x4 for linear
        // magnification, 0x1 for linear mip selection and 0x80 for comparison. Trilinear filtering
        // is 0x15, and with comparison 0x95. The anisotropic branch above ignores the three filter
        // settings.
        v.filter = (desc.minFilter == RenderFilter::LINEAR ? 0x10u : 0u) | (desc.magFilter == RenderFilter::LINEAR ? 0x4u : 0u) |
                   (desc.mipmapMode == RenderMipmapMode::LINEAR ? 0x1u : 0u) | (desc.comparisonEnabled ? 0x80u : 0u);
    }
    // Modes 2 to 5 have the same numbers in both APIs; any other value falls back to WRAP, which
    // is 1.
    auto address = [](RenderTextureAddressMode mode) {
        const uint32_t m = uint32_t(mode);
        return (m >= 2 && m <= 5) ? m : uint32_t(D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    };
    v.addressU = address(desc.addressU);
    v.addressV = address(desc.addressV);
    v.addressW = address(desc.addressW);
    v.mipLODBias = desc.mipLODBias;
    v.maxAnisotropy = desc.anisotropyEnabled ? desc.maxAnisotropy : 1;
    const uint32_t cmp = uint32_t(desc.comparisonFunc);
    // A comparison function counts only when comparison is enabled and lies in 2 to 8; otherwise
    // NEVER, which is 1, is stored.
    v.comparisonFunc = (desc.comparisonEnabled && cmp >= 2 && cmp <= 8) ? cmp : uint32_t(D3D12_COMPARISON_FUNC_NEVER);
    // The border colour starts as four zeros, so opaque black needs only its alpha set and the
    // default case stays transparent black.
    switch (desc.borderColor) {
    case RenderBorderColor::OPAQUE_BLACK: v.borderColor[3] = 1.0f; break;
    case RenderBorderColor::OPAQUE_WHITE: v.borderColor[0] = v.borderColor[1] = v.borderColor[2] = v.borderColor[3] = 1.0f; break;
    default: break;
    }
    v.minLOD = desc.minLOD;
    v.maxLOD = desc.maxLOD;
    return v;
}

uint64_t d3d12TicksToNanoseconds(uint64_t ticks, uint64_t frequency) {
    // Dividing in floating point first avoids the 64-bit overflow that ticks times 1e9 would reach
    // on large counters. The result is cut to whole nanoseconds: 50 ticks at a frequency of 100
    // give 500000000. The frequency must not be zero.
    return uint64_t(double(ticks) / double(frequency) * 1e9);
}

uint32_t d3d12ComponentMapping(const RenderComponentMapping &mapping) {
    // A swizzle outside the listed cases selects the component's own channel. With all four left
    // that way the result is 0 + 8 + 128 + 1536 + 4096 = 5768, the API's default mapping.
    auto one = [](RenderSwizzle s, uint32_t own) -> uint32_t {
        switch (s) {
        case RenderSwizzle::ZERO: return D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0;
        case RenderSwizzle::ONE: return D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1;
        case RenderSwizzle::R: return 0;
        case RenderSwizzle::G: return 1;
        case RenderSwizzle::B: return 2;
        case RenderSwizzle::A: return 3;
        default: return own;
        }
    };
    // Three bits per component and bit 12 always set, as the encoding asks.
    return one(mapping.r, 0) | (one(mapping.g, 1) << 3) | (one(mapping.b, 2) << 6) | (one(mapping.a, 3) << 9) | (1u << 12);
}

namespace {
bool offeredToUser(const D3D12AdapterProbe &a) {
    return (a.flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) == 0;
}
// E_INVALIDARG: a runtime that does not know the asked shader model still
// runs shader model 5.1 and below.
constexpr int32_t InvalidArgument = int32_t(0x80070057u);
} // namespace

std::vector<std::string> d3d12AdapterNames(const std::vector<D3D12AdapterProbe> &adapters) {
    std::vector<std::string> names;
    for (const D3D12AdapterProbe &a : adapters) {
        if (offeredToUser(a)) names.push_back(a.name);
    }
    return names;
}

// Keeps the best candidate so far while walking the adapters in order. The preferred name wins
// only if that adapter passes the same checks as the others; if it fails them, the choice falls
// back to memory size.
int chooseD3D12Adapter(const std::vector<D3D12AdapterProbe> &adapters, const std::string &preferredName) {
    int taken = -1;
    for (size_t i = 0; i < adapters.size(); i++) {
        const D3D12AdapterProbe &a = adapters[i];
        if (!offeredToUser(a) || !a.deviceCreated) continue;
        // A failed shader-model query rules the adapter out, except for the one error that only
        // means the runtime does not know the model asked for.
        if (a.shaderModelResult < 0 && a.shaderModelResult != InvalidArgument) continue;
        const bool matches = a.name == preferredName;
        // The taken < 0 test must come first, since it keeps -1 from being used as an index. The
        // strict comparison keeps the earlier adapter on a tie: sizes of 4, 8 and 8 GiB choose
        // index 1.
        if (taken < 0 || matches || a.dedicatedVideoMemory > adapters[size_t(taken)].dedicatedVideoMemory) {
            taken = int(i);
            if (matches) break;
        }
    }
    return taken;
}

RenderDeviceCapabilities d3d12DeviceCapabilities(const D3D12AdapterProbe &a) {
    RenderDeviceCapabilities c;
    c.geometryShader = true;
    // Tier values 10 and 11 stand for raytracing tiers 1.0 and 1.1. A tier counts only when its
    // options query succeeded.
    c.raytracing = a.options5Succeeded && a.raytracingTier >= 10;
    c.raytracingStateUpdate = a.options5Succeeded && a.raytracingTier >= 11;
    c.sampleLocations = a.options2Succeeded && a.programmableSamplePositionsTier > 0;
    c.resolveTextureRegion = a.options2Succeeded;
    c.descriptorIndexing = c.scalarBlockLayout = c.bufferDeviceAddress = c.samplerMirrorClampToEdge = c.presentWait = true;
    c.displayTiming = false;
    // The comparison is strict, so an adapter with exactly 512 MiB does not prefer HDR.
    c.preferHDR = a.dedicatedVideoMemory > 512ull * 1024 * 1024;
    // Resource binding tier 1 limits, which every feature-level 11.0 device meets.
    c.maxPerStageSampledImages = 128;
    c.maxPerStageResources = 128;
    c.maxPerStageStorageImages = 8;
    c.maxPerStageStorageBuffers = 8;
    c.maxPerStageSamplers = 16;
    c.maxPerStageUniformBuffers = 14;
    c.maxTextureDimension2D = 16384;
    return c;
}

D3D12DebugSettings d3d12DebugSettings(const char *debugValue, const char *gbvValue) {
    D3D12DebugSettings s;
    // Only the presence of a value matters, not its text: any non-null string, even an empty one,
    // switches the setting on.
    s.debugLayer = debugValue != nullptr;
    s.gpuBasedValidation = s.debugLayer && gbvValue != nullptr;
    return s;
}

bool d3d12MessageShown(int severity, int id) {
    // Known-harmless messages of the renderer's own use of the API.
    switch (id) {
    case 202: case 679: case 695: case 820: case 821: case 926: case 1080: case 1082: return false;
    default: break;
    }
    // Severities 0 to 2 are corruption, error and warning; information and plain messages, 3 and
    // 4, are dropped.
    return severity <= 2;
}

void d3d12PrintMessage(int severity, int id, const char *description) {
    static std::atomic<uint32_t> printed{0};
    if (!d3d12MessageShown(severity, id)) return;
    // The filter runs before the counter, so hidden messages do not use up the limit. fetch_add
    // returns the earlier count, so 0 to 1999 print, and being atomic it holds when several
    // threads report at once.
    if (printed.fetch_add(1) < 2000) {
        fprintf(stderr, "(AESK) d3d12 [%d] id %d: %s\n", severity, id, description ? description : "");
    }
}

uint32_t d3d12BufferBarrierState(uint32_t stages, uint32_t accessBits, uint32_t bufferFlags) {
    using namespace RenderBarrierStage;
    using namespace RenderBufferAccess;
    // The order of the tests matters. Acceleration structures come first because Direct3D 12 keeps
    // them in this one state for their whole life, whatever the stages or access.
    if (bufferFlags & RenderBufferFlag::ACCELERATION_STRUCTURE) return 0x400000u;
    if (stages == COPY && accessBits == WRITE) return D3D12_RESOURCE_STATE_COPY_DEST;
    if (stages == COPY && accessBits == READ) return D3D12_RESOURCE_STATE_COPY_SOURCE;
    // Comes after the copy tests, so a pure copy write still goes to COPY_DEST on a buffer that
    // allows unordered access.
    if ((bufferFlags & RenderBufferFlag::UNORDERED_ACCESS) && (accessBits & WRITE)) return D3D12_RESOURCE_STATE_UNORDERED_ACCESS;
    if (stages == GRAPHICS_AND_COMPUTE && accessBits == READ)
        return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    if (stages == GRAPHICS && accessBits == READ) {
        if (bufferFlags & (RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT)) return D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
        if (bufferFlags & RenderBufferFlag::INDEX) return D3D12_RESOURCE_STATE_INDEX_BUFFER;
        return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    }
    // Other combinations, such as a read by compute alone, give COMMON, from which Direct3D 12
    // promotes buffers implicitly on first use.
    return D3D12_RESOURCE_STATE_COMMON;
}

uint32_t d3d12TextureBarrierState(uint32_t stages, RenderTextureLayout layout, uint32_t textureFlags) {
    switch (layout) {
    case RenderTextureLayout::GENERAL:
        // A texture may enter the unordered-access state only if it was created with the matching
        // flag, which d3d12TextureResourceFlags derives from the same bit.
        return (textureFlags & RenderTextureFlag::UNORDERED_ACCESS) ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS : D3D12_RESOURCE_STATE_COMMON;
    case RenderTextureLayout::SHADER_READ:
        if (stages == RenderBarrierStage::GRAPHICS) return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        if (stages == RenderBarrierStage::COMPUTE) return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
        // Any stage set other than graphics alone or compute alone gets both read states, so
        // either kind of shader can sample the texture.
        return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    case RenderTextureLayout::COLOR_WRITE: return D3D12_RESOURCE_STATE_RENDER_TARGET;
    case RenderTextureLayout::DEPTH_WRITE: return D3D12_RESOURCE_STATE_DEPTH_WRITE;
    case RenderTextureLayout::DEPTH_READ:
        // The shader-read bits are joined in so that the texture can be depth-tested and sampled
        // at the same time.
        return D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    case RenderTextureLayout::COPY_SOURCE: return D3D12_RESOURCE_STATE_COPY_SOURCE;
    case RenderTextureLayout::COPY_DEST: return D3D12_RESOURCE_STATE_COPY_DEST;
    case RenderTextureLayout::RESOLVE_SOURCE: return D3D12_RESOURCE_STATE_RESOLVE_SOURCE;
    case RenderTextureLayout::RESOLVE_DEST: return D3D12_RESOURCE_STATE_RESOLVE_DEST;
    default: return D3D12_RESOURCE_STATE_COMMON;
    }
}

uint32_t d3d12ResolveMode(RenderResolveMode mode) {
    // D3D12_RESOLVE_MODE: DECOMPRESS 0, MIN 1, MAX 2, AVERAGE 3.
    const uint32_t m = uint32_t(mode);
    // Values 0, 1 and 2 move up by one to skip DECOMPRESS; anything else is treated as AVERAGE.
    return m <= 2 ? m + 1 : 3u;
}

} // namespace strov

namespace strov {
uint32_t d3d12PrimitiveTopology(RenderPrimitiveTopology topology) {
    const uint32_t v = uint32_t(topology);
    return v >= 1 && v <= 5 ? v : 0;
}

uint32_t d3d12PrimitiveTopologyType(RenderPrimitiveTopology topology) {
    switch (topology) {
    case RenderPrimitiveTopology::POINT_LIST: return D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT;
    case RenderPrimitiveTopology::LINE_LIST:
    case RenderPrimitiveTopology::LINE_STRIP: return D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE;
    case RenderPrimitiveTopology::TRIANGLE_LIST:
    case RenderPrimitiveTopology::TRIANGLE_STRIP:
    // Fans get the triangle type here although d3d12PrimitiveTopology gives 0 for them.
    case RenderPrimitiveTopology::TRIANGLE_FAN: return D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    default: return D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED;
    }
}
} // namespace strov

namespace strov {
D3D12PresentParameters d3d12PresentParameters(bool vsyncEnabled, bool presentWait, bool allowTearing) {
    D3D12PresentParameters p;
    // With present wait the latency wait paces frames, never the blank.
    p.syncInterval = (vsyncEnabled && !presentWait) ? 1 : 0;
    // DXGI accepts the tearing flag only with a sync interval of 0, which holds here because the
    // interval is 1 only with vsync on. Vsync together with present wait gives interval 0 without
    // tearing.
    p.flags = (!vsyncEnabled && allowTearing) ? DXGI_PRESENT_ALLOW_TEARING : 0;
    return p;
}
} // namespace strov
