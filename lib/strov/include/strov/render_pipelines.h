// strov: shaders and the compute and graphics pipelines made of them:
// input layouts, depth, stencil and blend state.
#pragma once

#include <cstdint>
#include <string>

#include "strov/render_descriptors.h"
#include "strov/render_formats.h"

namespace strov {

// Describes compute and graphics pipelines as plain structs that RenderDevice turns into
// RenderPipeline objects. The structs refer to the layout, shaders and arrays through raw pointers
// that they do not own, with a count beside each array pointer. Defaults leave depth, stencil,
// blending and logic operations off, so a caller fills in the layout, shaders and formats and then
// only the state that differs.
enum class RenderShaderFormat : uint32_t { UNKNOWN = 0, DXIL = 1, SPIRV = 2 };

// Declared ahead because the descriptions only point at shaders; the definition is near the end.
struct RenderShader;

struct RenderPipelineProgram {
    uint32_t programIndex = 0;
};

struct RenderSpecConstant {
    uint32_t index = 0;
    uint32_t value = 0;
};

struct RenderComputePipelineDesc {
    const RenderPipelineLayout *pipelineLayout = nullptr;
    const RenderShader *computeShader = nullptr;
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

enum class RenderInputSlotClassification : uint32_t { UNKNOWN = 0, PER_VERTEX_DATA = 1, PER_INSTANCE_DATA = 2 };

// RenderInputElement::slotIndex refers to a slot by its index, and the slot gives the stride and
// stepping for the elements that share it.
struct RenderInputSlot {
    uint32_t index = 0;
    uint32_t stride = 0;
    RenderInputSlotClassification classification = RenderInputSlotClassification::PER_VERTEX_DATA;
};

// Carries both ways of matching a shader input: Direct3D 12 goes by semantic name and index,
// Vulkan by location. A description meant for both back ends has to fill in both.
struct RenderInputElement {
    const char *semanticName = nullptr;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t slotIndex = 0;
    uint32_t alignedByteOffset = 0;
};

enum class RenderStencilOp : uint32_t {
    UNKNOWN = 0, KEEP = 1, ZERO = 2, REPLACE = 3, INCREMENT_AND_CLAMP = 4, DECREMENT_AND_CLAMP = 5,
    INVERT = 6, INCREMENT_AND_WRAP = 7, DECREMENT_AND_WRAP = 8
};

// With these defaults the test passes for every sample and keeps the stored value, so enabling
// stencil alone changes nothing.
struct RenderStencilOpDesc {
    RenderStencilOp passOp = RenderStencilOp::KEEP;
    RenderStencilOp failOp = RenderStencilOp::KEEP;
    RenderStencilOp depthFailOp = RenderStencilOp::KEEP;
    RenderComparisonFunction compareFunction = RenderComparisonFunction::ALWAYS;
};

// The SRC1 factors read a second colour output of the pixel shader, which is dual-source blending.
enum class RenderBlend : uint32_t {
    UNKNOWN = 0, ZERO = 1, ONE = 2, SRC_COLOR = 3, INV_SRC_COLOR = 4, SRC_ALPHA = 5, INV_SRC_ALPHA = 6,
    DEST_ALPHA = 7, INV_DEST_ALPHA = 8, DEST_COLOR = 9, INV_DEST_COLOR = 10, SRC_ALPHA_SAT = 11,
    BLEND_FACTOR = 12, INV_BLEND_FACTOR = 13, SRC1_COLOR = 14, INV_SRC1_COLOR = 15, SRC1_ALPHA = 16, INV_SRC1_ALPHA = 17
};

enum class RenderBlendOperation : uint32_t { UNKNOWN = 0, ADD = 1, SUBTRACT = 2, REV_SUBTRACT = 3, MIN = 4, MAX = 5 };

namespace RenderColorWriteEnable {
// Stored as uint8_t to match renderTargetWriteMask; ALL is 0x1 + 0x2 + 0x4 + 0x8 = 0xF.
enum : uint8_t { RED = 0x1, GREEN = 0x2, BLUE = 0x4, ALPHA = 0x8, ALL = 0xF };
}

// The default factors give source * 1 + destination * 0, the same as no blending. For ordinary
// transparency use SRC_ALPHA and INV_SRC_ALPHA: source 0.8 with alpha 0.25 over 0.4 gives 0.2 +
// 0.3 = 0.5.
struct RenderBlendDesc {
    bool blendEnabled = false;
    RenderBlend srcBlend = RenderBlend::ONE;
    RenderBlend dstBlend = RenderBlend::ZERO;
    RenderBlendOperation blendOp = RenderBlendOperation::ADD;
    RenderBlend srcBlendAlpha = RenderBlend::ONE;
    RenderBlend dstBlendAlpha = RenderBlend::ZERO;
    RenderBlendOperation blendOpAlpha = RenderBlendOperation::ADD;
    uint8_t renderTargetWriteMask = RenderColorWriteEnable::ALL;
};

enum class RenderPrimitiveTopology : uint32_t {
    UNKNOWN = 0, POINT_LIST = 1, LINE_LIST = 2, LINE_STRIP = 3, TRIANGLE_LIST = 4, TRIANGLE_STRIP = 5, TRIANGLE_FAN = 6
};
enum class RenderCullMode : uint32_t { UNKNOWN = 0, NONE = 1, FRONT = 2, BACK = 3 };
enum class RenderFrontFace : uint32_t { UNKNOWN = 0, CLOCKWISE = 1, COUNTER_CLOCKWISE = 2 };

enum class RenderLogicOperation : uint32_t {
    UNKNOWN = 0, CLEAR = 1, SET = 2, COPY = 3, COPY_INVERTED = 4, NOOP = 5, INVERT = 6, AND = 7, NAND = 8,
    OR = 9, NOR = 10, XOR = 11, EQUIV = 12, AND_REVERSE = 13, AND_INVERTED = 14, OR_REVERSE = 15, OR_INVERTED = 16
};

struct RenderGraphicsPipelineDesc {
    // Sizes the two arrays below, so renderTargetCount must not exceed 8.
    static constexpr uint32_t MaxRenderTargets = 8;

    const RenderPipelineLayout *pipelineLayout = nullptr;
    const RenderShader *vertexShader = nullptr;
    const RenderShader *geometryShader = nullptr;
    const RenderShader *pixelShader = nullptr;
    // Matters only once depthEnabled is set, which is off by default.
    RenderComparisonFunction depthFunction = RenderComparisonFunction::LESS;
    bool depthClipEnabled = true;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    // Goes with RenderCommandList::setDepthBias, which sets the bias while recording instead of
    // fixing it in the pipeline.
    bool dynamicDepthBiasEnabled = false;
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    bool stencilEnabled = false;
    uint32_t stencilReadMask = 0xFF;
    uint32_t stencilWriteMask = 0xFF;
    uint32_t stencilReference = 0;
    RenderStencilOpDesc stencilFrontFace;
    RenderStencilOpDesc stencilBackFace;
    RenderMultisampling multisampling;
    bool alphaToCoverageEnabled = false;
    RenderPrimitiveTopology primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    RenderCullMode cullMode = RenderCullMode::NONE;
    RenderFrontFace frontFace = RenderFrontFace::CLOCKWISE;
    RenderFormat renderTargetFormat[MaxRenderTargets] = {};
    // The empty braces still apply the member defaults of RenderBlendDesc, so each target starts
    // with blending off and all channels written.
    RenderBlendDesc renderTargetBlend[MaxRenderTargets] = {};
    uint32_t renderTargetCount = 0;
    bool logicOpEnabled = false;
    // NOOP keeps the destination colour, so turning on logicOpEnabled without choosing an
    // operation leaves the target unchanged.
    RenderLogicOperation logicOp = RenderLogicOperation::NOOP;
    RenderFormat depthTargetFormat = RenderFormat::UNKNOWN;
    const RenderInputSlot *inputSlots = nullptr;
    uint32_t inputSlotsCount = 0;
    const RenderInputElement *inputElements = nullptr;
    uint32_t inputElementsCount = 0;
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

struct RenderShader {
    virtual ~RenderShader() = default;
    // Has an empty body rather than being pure, so a back end's shader class need not override it.
    virtual void reservedShaderSlot() {}
};

// setName is const, so a pipeline can be named through the const pointers that the rest of the
// interface passes around.
struct RenderPipeline {
    virtual ~RenderPipeline() = default;
    virtual void setName(const std::string &name) const = 0;
    virtual RenderPipelineProgram getProgram(const std::string &name) const = 0;
};

} // namespace strov
