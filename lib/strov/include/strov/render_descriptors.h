// strov: descriptor sets and the pipeline layouts made of them, with push
// constants and root descriptors.
#pragma once

#include <cstdint>

#include "strov/render_resources.h"

namespace strov {

// Descriptor sets.

enum class RenderDescriptorRangeType : uint32_t {
    UNKNOWN = 0,
    CONSTANT_BUFFER = 1,
    FORMATTED_BUFFER = 2,
    READ_WRITE_FORMATTED_BUFFER = 3,
    TEXTURE = 4,
    READ_WRITE_TEXTURE = 5,
    SAMPLER = 6,
    STRUCTURED_BUFFER = 7,
    READ_WRITE_STRUCTURED_BUFFER = 8,
    BYTE_ADDRESS_BUFFER = 9,
    READ_WRITE_BYTE_ADDRESS_BUFFER = 10,
    ACCELERATION_STRUCTURE = 11,
};

// A run of count descriptors of one type starting at one binding. Ranges follow one another in the
// set's descriptor numbering, so a range after one of 4 descriptors begins 4 indices later.
struct RenderDescriptorRange {
    RenderDescriptorRangeType type = RenderDescriptorRangeType::UNKNOWN;
    uint32_t count = 0;
    uint32_t binding = 0;
    // Null for an ordinary range. Otherwise it points to count sampler pointers, which
    // PipelineLayoutBuilder reads in full when it copies the range.
    const RenderSampler *const *immutableSampler = nullptr;
};

// Refers to a range array owned elsewhere, which has to outlive the description.
struct RenderDescriptorSetDesc {
    const RenderDescriptorRange *descriptorRanges = nullptr;
    uint32_t descriptorRangesCount = 0;
    bool lastRangeIsBoundless = false;
    uint32_t boundlessRangeSize = 0;
};

struct RenderBufferStructuredView {
    uint32_t structureByteStride = 0;
    uint32_t firstElement = 0;
};

// Shaders and pipeline layouts.

namespace RenderShaderStageFlag {
// Each stage is a bit of its own, so a mask such as VERTEX | PIXEL, 0x5, names several stages.
enum : uint32_t {
    NONE = 0x0,
    VERTEX = 0x1,
    GEOMETRY = 0x2,
    PIXEL = 0x4,
    COMPUTE = 0x8,
    RAYGEN = 0x10,
    ANY_HIT = 0x20,
    CLOSEST_HIT = 0x40,
    MISS = 0x80,
    INTERSECTION = 0x100,
    CALLABLE = 0x200,
};
}

// PipelineLayoutBuilder fills this and RenderRootDescriptorDesc by position, so reordering the
// fields would silently change what its values mean.
struct RenderPushConstantRange {
    uint32_t binding = 0;
    uint32_t set = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t stageFlags = RenderShaderStageFlag::NONE;
};

enum class RenderRootDescriptorType : uint32_t { UNKNOWN = 0, CONSTANT_BUFFER = 1, SHADER_RESOURCE = 2, UNORDERED_ACCESS = 3 };

struct RenderRootDescriptorDesc {
    uint32_t shaderRegister = 0;
    uint32_t registerSpace = 0;
    RenderRootDescriptorType type = RenderRootDescriptorType::UNKNOWN;
};

// Three pointer and count pairs, none of them owned; a null pointer with a zero count means the
// layout has none of that kind.
struct RenderPipelineLayoutDesc {
    const RenderPushConstantRange *pushConstantRanges = nullptr;
    uint32_t pushConstantRangesCount = 0;
    const RenderDescriptorSetDesc *descriptorSetDescs = nullptr;
    uint32_t descriptorSetDescsCount = 0;
    const RenderRootDescriptorDesc *rootDescriptorDescs = nullptr;
    uint32_t rootDescriptorDescsCount = 0;
    bool isLocal = false;
    bool allowInputLayout = false;
};

// Declared only, since the set below needs no more than a pointer to it.
struct RenderAccelerationStructure;

// descriptorIndex counts single descriptors across the ranges, as the add calls of
// DescriptorSetBuilder return it; it is not the shader binding number. For element 2 of an array
// whose add call returned 5, pass 7.
struct RenderDescriptorSet {
    virtual ~RenderDescriptorSet() = default;
    virtual void setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize = 0,
                           const RenderBufferStructuredView *bufferStructuredView = nullptr,
                           const RenderBufferFormattedView *bufferFormattedView = nullptr) = 0;
    virtual void setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                            const RenderTextureView *textureView = nullptr) = 0;
    virtual void setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) = 0;
    virtual void setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) = 0;
};

struct RenderPipelineLayout {
    virtual ~RenderPipelineLayout() = default;
};

} // namespace strov
