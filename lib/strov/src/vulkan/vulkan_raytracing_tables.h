// The Vulkan back end's ray-tracing records, computed without a device:
// geometry and instance records, the pipeline's stages and groups, binding
// table strides and the regions a ray dispatch is given. The device and the
// command list hand what these produce to the driver.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "strov/render_interface.h"
#include "vulkan_dispatch.h"

namespace strov::vkrt {

// Types other than TOP_LEVEL and BOTTOM_LEVEL reach Vulkan as an invalid
// value, so the driver refuses them instead of building the wrong kind.
VkAccelerationStructureTypeKHR toVk(RenderAccelerationStructureType type);
// Index type of an indexed mesh; formats that are no index format give an
// invalid value for the same reason.
VkIndexType indexType(RenderFormat format);

// The geometry record of one mesh with vertices.
VkAccelerationStructureGeometryKHR triangleGeometry(const RenderBottomLevelASMesh &mesh, uint64_t vertexAddress,
                                                    uint64_t indexAddress);

// Everything of a bottom-level build's information but its sizes: one
// record per mesh with vertices, the counts and the flags.
void fillBottomLevelRecords(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes, uint32_t meshCount,
                            bool preferFastBuild, bool preferFastTrace);
// Everything of a top-level build's information but its sizes: exactly 64
// bytes per instance.
void fillTopLevelRecords(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances, uint32_t instanceCount,
                         bool preferFastBuild, bool preferFastTrace);

// Bytes between binding-table entries: the handle size rounded up to the
// handle alignment, then to the base alignment every region starts on.
uint32_t shaderGroupStride(uint32_t handleSize, uint32_t handleAlignment, uint32_t baseAlignment);

// Fills a table of `handleSize`-byte group handles, `handles` holding
// `groupCount` of them in group order. Entries naming a group the pipeline
// does not have stay zero; false when there was one.
bool writeShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                             const uint8_t *handles, uint32_t groupCount, uint32_t handleSize, uint32_t stride);

struct TraceRaysRegions {
    VkStridedDeviceAddressRegionKHR rayGen;
    VkStridedDeviceAddressRegionKHR miss;
    VkStridedDeviceAddressRegionKHR hitGroup;
    VkStridedDeviceAddressRegionKHR callable;
};
// The regions of a table at GPU address `tableAddress`: an empty region is
// passed with address 0, and the ray-generation region is one entry long.
TraceRaysRegions traceRaysRegions(uint64_t tableAddress, const RenderShaderBindingGroupsInfo &groups);

// The stages, groups and program names of a ray-tracing pipeline. Stage k
// is the k-th symbol over all libraries; ray-generation, miss and callable
// symbols get a general group each, then every hit group one triangles
// group. Specialization infos point into the vectors here, which are sized
// once, so a filled set stays valid until it is filled again.
struct RaytracingPipelineParts {
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkRayTracingShaderGroupCreateInfoKHR> groups;
    std::vector<VkSpecializationMapEntry> mapEntries;
    std::vector<uint32_t> specData;
    std::vector<VkSpecializationInfo> specInfos;
    std::unordered_map<std::string, RenderPipelineProgram> programs;
    // Why the description cannot make a pipeline; empty when it can.
    std::string error;
};
using ShaderModuleOf = VkShaderModule (*)(const RenderShader *shader);
// False (with parts.error said) for a description no pipeline can be made
// from: a library without a program, a symbol without a name or of an
// unknown type, a hit group without a name or naming no symbol.
bool describeRaytracingPipeline(const RenderRaytracingPipelineDesc &desc, ShaderModuleOf moduleOf, RaytracingPipelineParts &parts);

} // namespace strov::vkrt
