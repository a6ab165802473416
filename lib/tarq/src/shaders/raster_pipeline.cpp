// The key of a raster pipeline and the state it implies, shared by the uber
// set and the specialised pipelines.
#include <xxhash.h>

#include "tarq/raster_shader_cache.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace {

// Values of the two-bit cycle type, read from bits 20 and 21 of the high other-mode word.
enum CycleType : uint32_t { OneCycle = 0, TwoCycle = 1, CopyCycle = 2, FillCycle = 3 };

constexpr uint32_t OmlDepthCompare = 1u << 4;
constexpr uint32_t OmlDepthUpdate = 1u << 5;
constexpr uint32_t OmlCoverageDestWrap = 1u << 8;
constexpr uint32_t OmlForceBlend = 1u << 14;
// P and M select the framebuffer colour with 1; A and B select zero with 3.
constexpr uint32_t MemoryColor = 1;
constexpr uint32_t ZeroAlpha = 3;

uint32_t field(uint32_t word, uint32_t shift) { return (word >> shift) & 3u; }

// Blender inputs P, A, M, B of a cycle, from their bits in the low other-mode
// word (the first cycle holds the higher bit of each pair).
struct BlenderCycle {
    uint32_t p, a, m, b;

    // Each input is two bits wide and the second cycle's lies two bits below the first's: P is at
    // bit 30 for cycle 0 and at bit 28 for cycle 1.
    BlenderCycle(uint32_t omL, uint32_t cycle)
        : p(field(omL, 30 - 2 * cycle)), a(field(omL, 26 - 2 * cycle)), m(field(omL, 22 - 2 * cycle)),
          b(field(omL, 18 - 2 * cycle)) {}

    // A framebuffer colour counts only if its factor is not the zero selection, as it would
    // otherwise add nothing to the sum.
    bool readsMemory() const { return (p == MemoryColor && a != ZeroAlpha) || (m == MemoryColor && b != ZeroAlpha); }
};

// One tightly packed buffer per attribute, so each stride equals the size of its element's format
// below: 16, 8 and 16 bytes.
constexpr strov::RenderInputSlot InputSlots[] = {
    {0, 16, strov::RenderInputSlotClassification::PER_VERTEX_DATA},
    {1, 8, strov::RenderInputSlotClassification::PER_VERTEX_DATA},
    {2, 16, strov::RenderInputSlotClassification::PER_VERTEX_DATA},
};

constexpr strov::RenderInputElement InputElements[] = {
    {"POSITION", 0, 0, strov::RenderFormat::R32G32B32A32_FLOAT, 0, 0},
    {"TEXCOORD", 0, 1, strov::RenderFormat::R32G32_FLOAT, 1, 0},
    {"COLOR", 0, 2, strov::RenderFormat::R32G32B32A32_FLOAT, 2, 0},
};

} // namespace

// Hashes the raw bytes of the object, so a new field must not bring uninitialised padding with it,
// or equal descriptions would get different hashes.
uint64_t ShaderDescription::hash() const { return XXH3_64bits(this, sizeof(*this)); }

// Tells whether the pipeline needs hardware blending with the framebuffer. Without force-blend
// only the P input of the last active cycle decides; with it, the inputs of each active cycle are
// looked at.
bool blendsWithMemory(uint32_t omL, uint32_t omH) {
    const uint32_t cycleType = field(omH, 20);
    const bool forceBlend = (omL & OmlForceBlend) != 0;
    if (cycleType == TwoCycle) {
        const BlenderCycle second(omL, 1);
        if (!forceBlend) {
            return second.p == MemoryColor;
        }
        // The second cycle alone cannot rule blending out, so a miss here falls through to the
        // first cycle's inputs.
        if (second.readsMemory()) {
            return true;
        }
    }
    if (cycleType != OneCycle && cycleType != TwoCycle) {
        return false;
    }
    const BlenderCycle first(omL, 0);
    if (cycleType == OneCycle && !forceBlend) {
        return first.p == MemoryColor;
    }
    return first.readsMemory();
}

// Gives a format and size pair its place in the table plus one, so that 0 is left for pairs not
// listed: (2, 1) gives 4 and (1, 2) gives 10. The order is part of the key, and codes must stay
// below 16 to fit the four bits keyOtherModeH gives them.
uint32_t keyTileFormatCode(uint32_t fmt, uint32_t siz) {
    // Format and size of each code, from 1 on.
    static constexpr uint8_t Formats[10][2] = {{0, 2}, {0, 3}, {2, 0}, {2, 1}, {3, 0},
                                               {3, 1}, {3, 2}, {4, 0}, {4, 1}, {1, 2}};
    for (uint32_t i = 0; i < 10; i++) {
        if (Formats[i][0] == fmt && Formats[i][1] == siz) {
            return i + 1;
        }
    }
    return 0;
}

// Keeps the mode bits below KeyTileFormatShift and replaces those above with the two texel codes,
// four bits each. Codes 4 and 10 give 0xA4 above the shift.
uint32_t keyOtherModeH(uint32_t otherModeH, uint32_t texel0Code, uint32_t texel1Code) {
    return (otherModeH & ((1u << KeyTileFormatShift) - 1)) | (texel0Code & 15) << KeyTileFormatShift |
           (texel1Code & 15) << (KeyTileFormatShift + 4);
}

// The size matters for format 0 only; other formats give 0, which ditheredByRasterProgram turns
// down since it wants size 2.
uint32_t rasterDitherColorSize(uint32_t colorFormat, uint32_t colorSize) { return colorFormat == 0 ? colorSize : 0; }

bool ditheredByRasterProgram(uint32_t omL, uint32_t omH, uint32_t ditherColorSize) {
    const uint32_t cycleType = field(omH, 20);
    return ditherColorSize == 2 && (cycleType == OneCycle || cycleType == TwoCycle) && !blendsWithMemory(omL, omH);
}

RasterPipelineDesc rasterPipelineDescFor(strov::RenderDevice *device, const strov::RenderPipelineLayout *pipelineLayout,
                                         const strov::RenderShader *vertexShader, const strov::RenderShader *pixelShader,
                                         const ShaderDescription &description,
                                         const strov::RenderMultisampling &multisampling) {
    RasterPipelineDesc desc;
    desc.device = device;
    desc.pipelineLayout = pipelineLayout;
    desc.vertexShader = vertexShader;
    desc.pixelShader = pixelShader;
    desc.multisampling = multisampling;
    // In copy mode the depth, cull and blend fields keep the defaults of RasterPipelineDesc, while
    // the fields set after this block apply to every cycle type.
    if (field(description.omH, 20) != CopyCycle) {
        // Mode 3 in bits 10 and 11 turns the fixed-function depth test off even when the compare
        // bit is set; depth writes still follow their own bit.
        const bool decal = field(description.omL, 10) == 3;
        desc.depthTest = (description.omL & OmlDepthCompare) != 0 && !decal;
        desc.depthWrite = (description.omL & OmlDepthUpdate) != 0;
        desc.cullFront = (description.flags & RenderFlags::CullFront) != 0;
        desc.blendWithMemory = blendsWithMemory(description.omL, description.omH);
    }
    desc.coverageAdd = (description.omL & OmlCoverageDestWrap) != 0;
    desc.noDepthClip = (description.flags & RenderFlags::NoDepthClip) != 0;
    desc.highPrecision = (description.flags & RenderFlags::HighPrecision) != 0;
    return desc;
}

strov::RenderGraphicsPipelineDesc graphicsPipelineDescFor(const RasterPipelineDesc &desc) {
    strov::RenderGraphicsPipelineDesc out;
    out.pipelineLayout = desc.pipelineLayout;
    out.vertexShader = desc.vertexShader;
    out.pixelShader = desc.pixelShader;
    // Graphics APIs write no depth while the depth stage is off, so a pipeline that only writes
    // enables it too and compares with ALWAYS to let each pixel through.
    out.depthEnabled = desc.depthTest || desc.depthWrite;
    out.depthWriteEnabled = desc.depthWrite;
    out.depthFunction = desc.depthTest ? strov::RenderComparisonFunction::LESS : strov::RenderComparisonFunction::ALWAYS;
    out.depthClipEnabled = !desc.noDepthClip;
    out.depthTargetFormat = strov::RenderFormat::D32_FLOAT;
    out.primitiveTopology = strov::RenderPrimitiveTopology::TRIANGLE_LIST;
    out.cullMode = desc.cullFront ? strov::RenderCullMode::FRONT : strov::RenderCullMode::NONE;
    out.frontFace = strov::RenderFrontFace::CLOCKWISE;
    out.alphaToCoverageEnabled = false;
    out.multisampling = desc.multisampling;
    out.renderTargetCount = 1;
    out.renderTargetFormat[0] = colorBufferFormat(desc.highPrecision);
    strov::RenderBlendDesc &blend = out.renderTargetBlend[0];
    blend = strov::RenderBlendDesc();
    if (desc.blendWithMemory) {
        // The pixel program's second output carries the blender's alpha.
        blend.blendEnabled = true;
        blend.srcBlend = strov::RenderBlend::SRC1_ALPHA;
        blend.dstBlend = strov::RenderBlend::INV_SRC1_ALPHA;
    }
    // Independent of the block above: with both set, colour blends by the second output while the
    // alpha factor set here accumulates coverage.
    if (desc.coverageAdd) {
        // The stored alpha holds coverage, which the pixel's adds to.
        blend.blendEnabled = true;
        blend.dstBlendAlpha = strov::RenderBlend::ONE;
    }
    // The description holds pointers to these arrays, which is valid after the return because they
    // have static storage.
    out.inputSlots = InputSlots;
    out.inputSlotsCount = uint32_t(std::size(InputSlots));
    out.inputElements = InputElements;
    out.inputElementsCount = uint32_t(std::size(InputElements));
    return out;
}

std::unique_ptr<strov::RenderPipeline> createRasterPipeline(const RasterPipelineDesc &desc) {
    return desc.device->createGraphicsPipeline(graphicsPipelineDescFor(desc));
}

} // namespace Tarq
