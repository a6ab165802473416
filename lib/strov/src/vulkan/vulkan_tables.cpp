#include "vulkan_tables.h"

#include <algorithm>
#include <bit>

namespace strov::vktables {

VkFormat toVk(RenderFormat format) {
    static constexpr VkFormat table[] = {
        VK_FORMAT_UNDEFINED,
        VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32G32B32A32_SFLOAT, VK_FORMAT_R32G32B32A32_UINT, VK_FORMAT_R32G32B32A32_SINT,
        VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32_UINT, VK_FORMAT_R32G32B32_SINT,
        VK_FORMAT_R16G16B16A16_SFLOAT, VK_FORMAT_R16G16B16A16_SFLOAT, VK_FORMAT_R16G16B16A16_UNORM,
        VK_FORMAT_R16G16B16A16_UINT, VK_FORMAT_R16G16B16A16_SNORM, VK_FORMAT_R16G16B16A16_SINT,
        VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32_UINT, VK_FORMAT_R32G32_SINT,
        VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UINT, VK_FORMAT_R8G8B8A8_SNORM,
        VK_FORMAT_R8G8B8A8_SINT, VK_FORMAT_B8G8R8A8_UNORM,
        VK_FORMAT_R16G16_SFLOAT, VK_FORMAT_R16G16_SFLOAT, VK_FORMAT_R16G16_UNORM, VK_FORMAT_R16G16_UINT,
        VK_FORMAT_R16G16_SNORM, VK_FORMAT_R16G16_SINT,
        VK_FORMAT_R32_SFLOAT, VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_R32_SFLOAT,
        VK_FORMAT_R32_UINT, VK_FORMAT_R32_SINT,
        VK_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8_UINT, VK_FORMAT_R8G8_SNORM, VK_FORMAT_R8G8_SINT,
        VK_FORMAT_R16_SFLOAT, VK_FORMAT_R16_SFLOAT, VK_FORMAT_D16_UNORM, VK_FORMAT_R16_UNORM, VK_FORMAT_R16_UINT,
        VK_FORMAT_R16_SNORM, VK_FORMAT_R16_SINT,
        VK_FORMAT_R8_UNORM, VK_FORMAT_R8_UNORM, VK_FORMAT_R8_UINT, VK_FORMAT_R8_SNORM, VK_FORMAT_R8_SINT,
        VK_FORMAT_BC1_RGBA_UNORM_BLOCK, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, VK_FORMAT_BC1_RGBA_SRGB_BLOCK,
        VK_FORMAT_BC2_UNORM_BLOCK, VK_FORMAT_BC2_UNORM_BLOCK, VK_FORMAT_BC2_SRGB_BLOCK,
        VK_FORMAT_BC3_UNORM_BLOCK, VK_FORMAT_BC3_UNORM_BLOCK, VK_FORMAT_BC3_SRGB_BLOCK,
        VK_FORMAT_BC4_UNORM_BLOCK, VK_FORMAT_BC4_UNORM_BLOCK, VK_FORMAT_BC4_SNORM_BLOCK,
        VK_FORMAT_BC5_UNORM_BLOCK, VK_FORMAT_BC5_UNORM_BLOCK, VK_FORMAT_BC5_SNORM_BLOCK,
        VK_FORMAT_BC6H_UFLOAT_BLOCK, VK_FORMAT_BC6H_UFLOAT_BLOCK, VK_FORMAT_BC6H_SFLOAT_BLOCK,
        VK_FORMAT_BC7_UNORM_BLOCK, VK_FORMAT_BC7_UNORM_BLOCK, VK_FORMAT_BC7_SRGB_BLOCK,
    };
    static_assert(std::size(table) == 75);
    const uint32_t value = uint32_t(format);
    return value < std::size(table) ? table[value] : VK_FORMAT_UNDEFINED;
}

bool isBlockCompressed(RenderFormat format) {
    return format >= RenderFormat::BC1_TYPELESS && format <= RenderFormat::BC7_UNORM_SRGB;
}

bool isDepthFormat(RenderFormat format) {
    return format == RenderFormat::D32_FLOAT || format == RenderFormat::D32_FLOAT_S8_UINT || format == RenderFormat::D16_UNORM;
}

VkImageLayout toVk(RenderTextureLayout layout) {
    switch (layout) {
    case RenderTextureLayout::GENERAL: return VK_IMAGE_LAYOUT_GENERAL;
    case RenderTextureLayout::SHADER_READ: return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COLOR_WRITE: return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_WRITE: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_READ: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COPY_SOURCE:
    case RenderTextureLayout::RESOLVE_SOURCE: return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case RenderTextureLayout::COPY_DEST:
    case RenderTextureLayout::RESOLVE_DEST: return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    case RenderTextureLayout::PRESENT: return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    default: return VK_IMAGE_LAYOUT_UNDEFINED;
    }
}

VkDescriptorType toVk(RenderDescriptorRangeType type) {
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case RenderDescriptorRangeType::FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
    case RenderDescriptorRangeType::TEXTURE: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case RenderDescriptorRangeType::SAMPLER: return VK_DESCRIPTOR_TYPE_SAMPLER;
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case RenderDescriptorRangeType::ACCELERATION_STRUCTURE: return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    default: return VK_DESCRIPTOR_TYPE_MAX_ENUM;
    }
}

VkFilter toVk(RenderFilter filter) {
    switch (filter) {
    case RenderFilter::NEAREST: return VK_FILTER_NEAREST;
    case RenderFilter::LINEAR: return VK_FILTER_LINEAR;
    default: return VK_FILTER_MAX_ENUM;
    }
}

VkSamplerMipmapMode toVk(RenderMipmapMode mode) {
    switch (mode) {
    case RenderMipmapMode::NEAREST: return VK_SAMPLER_MIPMAP_MODE_NEAREST;
    case RenderMipmapMode::LINEAR: return VK_SAMPLER_MIPMAP_MODE_LINEAR;
    default: return VK_SAMPLER_MIPMAP_MODE_MAX_ENUM;
    }
}

VkSamplerAddressMode toVk(RenderTextureAddressMode mode) {
    switch (mode) {
    case RenderTextureAddressMode::WRAP: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case RenderTextureAddressMode::MIRROR: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case RenderTextureAddressMode::CLAMP: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case RenderTextureAddressMode::BORDER: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case RenderTextureAddressMode::MIRROR_ONCE: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_MAX_ENUM;
    }
}

VkCompareOp toVk(RenderComparisonFunction function) {
    const uint32_t value = uint32_t(function);
    return (value >= 1 && value <= 8) ? VkCompareOp(value - 1) : VK_COMPARE_OP_MAX_ENUM;
}

VkBorderColor toVk(RenderBorderColor color) {
    switch (color) {
    case RenderBorderColor::TRANSPARENT_BLACK: return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    case RenderBorderColor::OPAQUE_BLACK: return VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    case RenderBorderColor::OPAQUE_WHITE: return VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    default: return VK_BORDER_COLOR_MAX_ENUM;
    }
}

VkStencilOp toVk(RenderStencilOp op) {
    const uint32_t value = uint32_t(op);
    return (value >= 1 && value <= 8) ? VkStencilOp(value - 1) : VK_STENCIL_OP_MAX_ENUM;
}

VkBlendFactor toVk(RenderBlend blend) {
    static constexpr VkBlendFactor table[] = {
        VK_BLEND_FACTOR_MAX_ENUM,
        VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_DST_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA_SATURATE, VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
        VK_BLEND_FACTOR_SRC1_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR, VK_BLEND_FACTOR_SRC1_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA,
    };
    const uint32_t value = uint32_t(blend);
    return value < std::size(table) ? table[value] : VK_BLEND_FACTOR_MAX_ENUM;
}

VkBlendOp toVk(RenderBlendOperation op) {
    const uint32_t value = uint32_t(op);
    return (value >= 1 && value <= 5) ? VkBlendOp(value - 1) : VK_BLEND_OP_MAX_ENUM;
}

VkLogicOp toVk(RenderLogicOperation op) {
    static constexpr VkLogicOp table[] = {
        VK_LOGIC_OP_MAX_ENUM,
        VK_LOGIC_OP_CLEAR, VK_LOGIC_OP_SET, VK_LOGIC_OP_COPY, VK_LOGIC_OP_COPY_INVERTED, VK_LOGIC_OP_NO_OP,
        VK_LOGIC_OP_INVERT, VK_LOGIC_OP_AND, VK_LOGIC_OP_NAND, VK_LOGIC_OP_OR, VK_LOGIC_OP_NOR, VK_LOGIC_OP_XOR,
        VK_LOGIC_OP_EQUIVALENT, VK_LOGIC_OP_AND_REVERSE, VK_LOGIC_OP_AND_INVERTED, VK_LOGIC_OP_OR_REVERSE,
        VK_LOGIC_OP_OR_INVERTED,
    };
    const uint32_t value = uint32_t(op);
    return value < std::size(table) ? table[value] : VK_LOGIC_OP_MAX_ENUM;
}

VkPrimitiveTopology toVk(RenderPrimitiveTopology topology) {
    switch (topology) {
    case RenderPrimitiveTopology::POINT_LIST: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case RenderPrimitiveTopology::LINE_LIST: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case RenderPrimitiveTopology::LINE_STRIP: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case RenderPrimitiveTopology::TRIANGLE_LIST: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    case RenderPrimitiveTopology::TRIANGLE_STRIP: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case RenderPrimitiveTopology::TRIANGLE_FAN: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN;
    default: return VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
    }
}

bool primitiveRestart(RenderPrimitiveTopology topology) {
    return topology == RenderPrimitiveTopology::LINE_STRIP || topology == RenderPrimitiveTopology::TRIANGLE_STRIP;
}

VkCullModeFlags toVk(RenderCullMode mode) {
    switch (mode) {
    case RenderCullMode::NONE: return VK_CULL_MODE_NONE;
    case RenderCullMode::FRONT: return VK_CULL_MODE_FRONT_BIT;
    case RenderCullMode::BACK: return VK_CULL_MODE_BACK_BIT;
    default: return VK_CULL_MODE_FLAG_BITS_MAX_ENUM;
    }
}

VkFrontFace toVk(RenderFrontFace face) {
    return face == RenderFrontFace::COUNTER_CLOCKWISE ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
}

VkComponentSwizzle toVk(RenderSwizzle swizzle) {
    switch (swizzle) {
    case RenderSwizzle::ZERO: return VK_COMPONENT_SWIZZLE_ZERO;
    case RenderSwizzle::ONE: return VK_COMPONENT_SWIZZLE_ONE;
    case RenderSwizzle::R: return VK_COMPONENT_SWIZZLE_R;
    case RenderSwizzle::G: return VK_COMPONENT_SWIZZLE_G;
    case RenderSwizzle::B: return VK_COMPONENT_SWIZZLE_B;
    case RenderSwizzle::A: return VK_COMPONENT_SWIZZLE_A;
    default: return VK_COMPONENT_SWIZZLE_IDENTITY;
    }
}

VkShaderStageFlags toVkStages(uint32_t flags) {
    VkShaderStageFlags stages = 0;
    if (flags & RenderShaderStageFlag::VERTEX) stages |= VK_SHADER_STAGE_VERTEX_BIT;
    if (flags & RenderShaderStageFlag::GEOMETRY) stages |= VK_SHADER_STAGE_GEOMETRY_BIT;
    if (flags & RenderShaderStageFlag::PIXEL) stages |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (flags & RenderShaderStageFlag::COMPUTE) stages |= VK_SHADER_STAGE_COMPUTE_BIT;
    if (flags & RenderShaderStageFlag::RAYGEN) stages |= VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    if (flags & RenderShaderStageFlag::ANY_HIT) stages |= VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    if (flags & RenderShaderStageFlag::CLOSEST_HIT) stages |= VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    if (flags & RenderShaderStageFlag::MISS) stages |= VK_SHADER_STAGE_MISS_BIT_KHR;
    if (flags & RenderShaderStageFlag::INTERSECTION) stages |= VK_SHADER_STAGE_INTERSECTION_BIT_KHR;
    if (flags & RenderShaderStageFlag::CALLABLE) stages |= VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    return stages;
}

VkBufferUsageFlags bufferUsage(uint32_t flags, bool bufferDeviceAddress) {
    VkBufferUsageFlags usage = 0;
    if (flags & RenderBufferFlag::VERTEX) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::INDEX) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::STORAGE) {
        usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
        if (flags & RenderBufferFlag::FORMATTED) usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    }
    if (flags & RenderBufferFlag::CONSTANT) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    if (flags & RenderBufferFlag::FORMATTED) usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT) usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::SHADER_BINDING_TABLE) usage |= VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR;
    if (bufferDeviceAddress && (flags & 0x1E8u)) usage |= VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    return usage;
}

VkImageUsageFlags imageUsage(uint32_t flags) {
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (flags & RenderTextureFlag::RENDER_TARGET) usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (flags & RenderTextureFlag::DEPTH_TARGET) usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (flags & RenderTextureFlag::STORAGE) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    return usage;
}

std::array<uint32_t, 3> chooseQueueFamilies(const std::vector<VkQueueFamilyProperties> &families) {
    static constexpr VkQueueFlags masks[3] = {
        VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT,
        VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT,
        VK_QUEUE_TRANSFER_BIT,
    };
    std::array<uint32_t, 3> chosen = {0, 0, 0};
    std::vector<bool> used(families.size(), false);
    for (int pass = 0; pass < 3; pass++) {
        int best = -1;
        int bestFlags = 32;
        uint32_t bestQueues = 0;
        for (uint32_t i = 0; i < families.size(); i++) {
            const VkQueueFlags flags = families[i].queueFlags;
            if ((flags & masks[pass]) != masks[pass]) {
                continue;
            }
            const int flagCount = std::popcount(uint32_t(flags));
            const uint32_t queues = families[i].queueCount;
            if (flagCount < bestFlags) {
                best = int(i);
                bestFlags = flagCount;
                bestQueues = queues;
            } else if (flagCount == bestFlags) {
                if (queues > bestQueues) {
                    best = int(i);
                    bestQueues = queues;
                } else if (best >= 0 && used[best] && !used[i]) {
                    best = int(i);
                    bestQueues = queues;
                }
            }
        }
        chosen[pass] = best >= 0 ? uint32_t(best) : 0;
        if (best >= 0) {
            used[best] = true;
        }
    }
    return chosen;
}

uint32_t deviceTypeScore(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

int chooseGpu(const std::vector<GpuCandidate> &gpus, const std::string &preferredName) {
    int chosen = -1;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < gpus.size(); i++) {
        if (uint32_t(gpus[i].type) > VK_PHYSICAL_DEVICE_TYPE_CPU) {
            continue;
        }
        const uint32_t score = deviceTypeScore(gpus[i].type);
        if (gpus[i].name == preferredName) {
            return int(i);
        }
        if (score > bestScore) {
            chosen = int(i);
            bestScore = score;
        }
    }
    return chosen;
}

uint32_t pickHardwareQueue(const std::vector<size_t> &attachedCounts) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < attachedCounts.size(); i++) {
        if (attachedCounts[i] < attachedCounts[best]) {
            best = i;
        }
    }
    return best;
}

float sampleLocationCoordinate(int8_t position, float rangeMin, float rangeMax) {
    return rangeMin + float(position + 8) * (rangeMax - rangeMin) / 15.0f;
}

uint32_t viewportCount(uint32_t renderTargetCount, RenderFormat depthTargetFormat) {
    if (renderTargetCount > 0) {
        return renderTargetCount;
    }
    return depthTargetFormat != RenderFormat::UNKNOWN ? 1 : 0;
}

std::vector<VkSpecializationMapEntry> specializationEntries(const RenderSpecConstant *constants, uint32_t count) {
    std::vector<VkSpecializationMapEntry> entries(count);
    for (uint32_t k = 0; k < count; k++) {
        entries[k] = {constants[k].index, 4 * k, 4};
    }
    return entries;
}

VkPipelineStageFlags barrierStageMask(uint32_t stages, bool geometryShader, bool raytracing) {
    VkPipelineStageFlags graphicsMask = VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT |
                                        VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                        VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                                        VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    if (geometryShader) graphicsMask |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
    VkPipelineStageFlags computeMask = VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
    if (raytracing) computeMask |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
    const VkPipelineStageFlags copyMask = VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    VkPipelineStageFlags mask = 0;
    if (stages & RenderBarrierStage::GRAPHICS) mask |= graphicsMask;
    if (stages & RenderBarrierStage::COMPUTE) mask |= computeMask;
    if (stages & RenderBarrierStage::COPY) mask |= copyMask;
    return mask;
}

VkPipelineStageFlags queueSupportedStages(VkQueueFlags queueFlags) {
    VkPipelineStageFlags stages = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT |
                                  VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    if (queueFlags & VK_QUEUE_GRAPHICS_BIT) {
        stages |= VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                  VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                  VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    }
    if (queueFlags & VK_QUEUE_COMPUTE_BIT) {
        stages |= VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT |
                  VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
    }
    return stages;
}

ViewRange clampViewRange(uint32_t total, uint32_t first, uint32_t count) {
    if (total == 0) {
        return {0, 0};
    }
    const uint32_t clampedFirst = std::min(first, total - 1);
    const uint32_t available = total - clampedFirst;
    return {clampedFirst, std::max(1u, std::min(available, count))};
}

uint64_t timestampPeriodFactor(float timestampPeriod) {
    // The product is a float, as the period is: 52.08 gives 3413115.
    return uint64_t(timestampPeriod * 65536.0f);
}

uint64_t ticksToNanoseconds(uint64_t ticks, uint64_t periodFactor) {
    return uint64_t((unsigned __int128)ticks * periodFactor >> 16);
}

uint32_t footprintTexels(uint32_t texels, RenderFormat textureFormat) {
    return isBlockCompressed(textureFormat) ? (texels + 3) & ~3u : texels;
}

IndexType indexType(RenderFormat format, bool uint8Supported) {
    switch (format) {
    case RenderFormat::R32_UINT: return {VK_INDEX_TYPE_UINT32, false};
    case RenderFormat::R16_UINT: return {VK_INDEX_TYPE_UINT16, false};
    case RenderFormat::R8_UINT:
        return uint8Supported ? IndexType{VK_INDEX_TYPE_UINT8_EXT, false} : IndexType{VK_INDEX_TYPE_UINT16, true};
    default: return {VK_INDEX_TYPE_MAX_ENUM, false};
    }
}

MappedRange nonCoherentRange(uint64_t offset, uint64_t size, uint64_t atomSize, uint64_t memorySize) {
    if (atomSize == 0) {
        atomSize = 1;
    }
    const uint64_t begin = offset / atomSize * atomSize;
    uint64_t end = (offset + size + atomSize - 1) / atomSize * atomSize;
    end = std::min(end, memorySize);
    return {begin, end > begin ? end - begin : 0};
}

void buildDescriptorLookup(const RenderDescriptorSetDesc &desc, DescriptorLookup &lookup) {
    lookup.bindingCounts.clear();
    lookup.rangeFirst.clear();
    lookup.bindingIndex.clear();
    uint32_t first = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const bool boundless = desc.lastRangeIsBoundless && (i + 1 == desc.descriptorRangesCount);
        const uint32_t count = boundless ? std::max(1u, desc.boundlessRangeSize) : desc.descriptorRanges[i].count;
        lookup.bindingCounts.push_back(count);
        // A boundless range keeps one entry: writes past the last entry all
        // fall into it and are bounded by its real size.
        const uint32_t entries = boundless ? 1 : count;
        for (uint32_t j = 0; j < entries; j++) {
            lookup.rangeFirst.push_back(first);
            lookup.bindingIndex.push_back(i);
        }
        first += count;
    }
}

bool locateDescriptor(const DescriptorLookup &lookup, uint32_t descriptorIndex, uint32_t &binding, uint32_t &element) {
    if (lookup.rangeFirst.empty()) {
        return false;
    }
    const size_t entry = std::min<size_t>(descriptorIndex, lookup.rangeFirst.size() - 1);
    binding = lookup.bindingIndex[entry];
    element = descriptorIndex - lookup.rangeFirst[entry];
    return element < lookup.bindingCounts[binding];
}

} // namespace strov::vktables
