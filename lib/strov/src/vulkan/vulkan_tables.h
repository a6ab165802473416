// Translations from strov values to Vulkan values and the small decisions of
// the Vulkan back end that depend only on their inputs (queue-family choice,
// GPU ranking, queue binding, barrier stage masks, view clamping). Kept free
// of any Vulkan object so each rule can be checked on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "strov/render_interface.h"
#include "vulkan_dispatch.h"

namespace strov::vktables {

VkFormat toVk(RenderFormat format);
bool isBlockCompressed(RenderFormat format);
bool isDepthFormat(RenderFormat format);
VkImageLayout toVk(RenderTextureLayout layout);
VkDescriptorType toVk(RenderDescriptorRangeType type);
VkFilter toVk(RenderFilter filter);
VkSamplerMipmapMode toVk(RenderMipmapMode mode);
VkSamplerAddressMode toVk(RenderTextureAddressMode mode);
VkCompareOp toVk(RenderComparisonFunction function);
VkBorderColor toVk(RenderBorderColor color);
VkStencilOp toVk(RenderStencilOp op);
VkBlendFactor toVk(RenderBlend blend);
VkBlendOp toVk(RenderBlendOperation op);
VkLogicOp toVk(RenderLogicOperation op);
VkPrimitiveTopology toVk(RenderPrimitiveTopology topology);
bool primitiveRestart(RenderPrimitiveTopology topology);
VkCullModeFlags toVk(RenderCullMode mode);
VkFrontFace toVk(RenderFrontFace face);
VkComponentSwizzle toVk(RenderSwizzle swizzle);
VkShaderStageFlags toVkStages(uint32_t renderShaderStageFlags);
VkBufferUsageFlags bufferUsage(uint32_t renderBufferFlags, bool bufferDeviceAddress);
VkImageUsageFlags imageUsage(uint32_t renderTextureFlags);

// Queue families, indexed graphics, compute, copy.
std::array<uint32_t, 3> chooseQueueFamilies(const std::vector<VkQueueFamilyProperties> &families);

// Device-type score used to rank GPUs; 0 for types it does not know.
uint32_t deviceTypeScore(VkPhysicalDeviceType type);

struct GpuCandidate {
    std::string name;
    VkPhysicalDeviceType type;
};
// Index of the GPU taken, or -1 when none is.
int chooseGpu(const std::vector<GpuCandidate> &gpus, const std::string &preferredName);

// Hardware queue with the fewest attached command queues (ties: lowest index).
uint32_t pickHardwareQueue(const std::vector<size_t> &attachedCounts);

// Sample location entry (-8..7, 1/16 pixel) in the device's coordinate range.
float sampleLocationCoordinate(int8_t position, float rangeMin, float rangeMax);

uint32_t viewportCount(uint32_t renderTargetCount, RenderFormat depthTargetFormat);

std::vector<VkSpecializationMapEntry> specializationEntries(const RenderSpecConstant *constants, uint32_t count);

VkPipelineStageFlags barrierStageMask(uint32_t renderBarrierStages, bool geometryShader, bool raytracing);
// The stages a queue of these flags may name in a barrier.
VkPipelineStageFlags queueSupportedStages(VkQueueFlags queueFlags);

// First element and count of a view over `total` elements; never underflows
// and never covers less than one element.
struct ViewRange {
    uint32_t first;
    uint32_t count;
};
ViewRange clampViewRange(uint32_t total, uint32_t first, uint32_t count);

// Fixed-point factor of a timestamp period and the tick conversion.
uint64_t timestampPeriodFactor(float timestampPeriod);
uint64_t ticksToNanoseconds(uint64_t ticks, uint64_t periodFactor);

// Row length and image height of a buffer footprint as Vulkan counts them.
uint32_t footprintTexels(uint32_t texels, RenderFormat textureFormat);

struct IndexType {
    VkIndexType type;
    bool widenTo16;
};
IndexType indexType(RenderFormat format, bool uint8Supported);

// The part of an allocation to flush or invalidate for [offset, offset+size)
// on memory whose writes are not coherent: aligned to the atom, kept inside
// the allocation's memory.
struct MappedRange {
    uint64_t offset;
    uint64_t size;
};
MappedRange nonCoherentRange(uint64_t offset, uint64_t size, uint64_t atomSize, uint64_t memorySize);

// Per descriptor index: the first index of its range and its binding index.
// A boundless last range without descriptor indexing becomes a fixed array
// of max(1, boundlessRangeSize) descriptors.
struct DescriptorLookup {
    std::vector<uint32_t> bindingCounts;
    std::vector<uint32_t> rangeFirst;
    std::vector<uint32_t> bindingIndex;
};
void buildDescriptorLookup(const RenderDescriptorSetDesc &desc, DescriptorLookup &lookup);

// Binding and array element of a write, or false when the index lies past
// every range.
bool locateDescriptor(const DescriptorLookup &lookup, uint32_t descriptorIndex, uint32_t &binding, uint32_t &element);

// Swap chains. Images asked for: the request within the surface's limits,
// where a maximum of 0 means no upper limit.
uint32_t swapChainImageCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount);
// The window's size as the surface reports it; 0 x 0 when the surface cannot
// tell (current extent 0xFFFFFFFF).
VkExtent2D surfaceClientExtent(const VkSurfaceCapabilitiesKHR &capabilities);
// A client size within the surface's image extent limits.
VkExtent2D clampSwapChainExtent(VkExtent2D client, const VkSurfaceCapabilitiesKHR &capabilities);
VkPresentModeKHR requiredPresentMode(bool vsyncEnabled, bool immediateSupported);
// The present id to wait for after `presentCount` presents so that at most
// `maxFrameLatency` frames are queued; 0 when there is nothing to wait for.
uint64_t presentWaitId(uint64_t presentCount, uint32_t maxFrameLatency);
// Frames per second of a refresh cycle; 0 when the cycle is unknown.
uint32_t refreshRateFromCycle(uint64_t refreshDurationNanoseconds);

} // namespace strov::vktables
