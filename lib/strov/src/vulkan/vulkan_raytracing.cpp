// Acceleration structures, their build information, ray-tracing pipelines
// and shader binding tables on Vulkan. Every entry point here exists only on
// devices with ray tracing, so each operation checks the capability first.
#include <cstdio>

#include "raytracing_layout.h"
#include "vulkan_objects.h"
#include "vulkan_raytracing_tables.h"

namespace strov {

// Returns the capability flag, and on a device without ray tracing also prints which operation was
// refused. Callers must return at once on false, because the KHR functions may only be called when
// their extensions are enabled on the device.
bool VulkanDevice::requireRaytracing(const char *operation) const {
    if (capabilities.raytracing) {
        return true;
    }
    fprintf(stderr, "%s needs a device with ray tracing, which %s does not offer.\n", operation, description.name.c_str());
    return false;
}

namespace {

// A build of one structure from its geometries; the destination and the
// scratch address are the command list's.
VkAccelerationStructureBuildGeometryInfoKHR buildGeometryInfo(VkAccelerationStructureTypeKHR type, bool preferFastBuild,
                                                              bool preferFastTrace, uint32_t geometryCount,
                                                              const VkAccelerationStructureGeometryKHR *geometries) {
    // Naming only the structure type zeroes the other fields, so the source, destination and
    // scratch address start out empty. A size query can use the result as it is, while a recorded
    // build must set the destination and scratch address first. The geometries are pointed to, not
    // copied, so they have to outlive the Vulkan call.
    VkAccelerationStructureBuildGeometryInfoKHR info = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    info.type = type;
    // Size query and build both get their flags here from the same two preferences. Vulkan expects
    // them to match, since the flags influence how much memory a build needs.
    info.flags = rtlayout::buildFlags(preferFastBuild, preferFastTrace);
    info.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    info.geometryCount = geometryCount;
    info.pGeometries = geometries;
    return info;
}

// The one geometry of a top-level build: the instance records themselves
// at `address`, not an array of pointers to them.
VkAccelerationStructureGeometryKHR instancesGeometry(uint64_t address) {
    VkAccelerationStructureGeometryKHR geometry = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR};
    geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
    geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
    geometry.geometry.instances.arrayOfPointers = VK_FALSE;
    // Geometry data is a union, and the geometry type set above tells the driver to read its
    // instances member.
    geometry.geometry.instances.data.deviceAddress = address;
    return geometry;
}

// Views the byte vector that fillBottomLevelRecords packed as an array of geometry records. The
// pointer holds only until buildData is resized or cleared, and it covers meshCount records only
// if the vector was filled for Vulkan.
const VkAccelerationStructureGeometryKHR *geometryRecords(const RenderBottomLevelASBuildInfo &buildInfo) {
    return reinterpret_cast<const VkAccelerationStructureGeometryKHR *>(buildInfo.buildData.data());
}

} // namespace

// VulkanAccelerationStructure

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice *device, const RenderAccelerationStructureDesc &desc)
    : device(device), type(desc.type) {
    // The structure owns no memory: it is a view of a range in the caller's buffer, so that buffer
    // has to outlive it.
    const auto *buffer = static_cast<const VulkanBuffer *>(desc.buffer.ref);
    if (buffer == nullptr || buffer->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "An acceleration structure needs a created buffer to live in.\n");
        return;
    }
    VkAccelerationStructureCreateInfoKHR info = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR};
    info.buffer = buffer->vk;
    // Vulkan requires this offset to be a multiple of 256 bytes. It is passed on as given, so
    // whoever places several structures in one buffer must align each of them.
    info.offset = desc.buffer.offset;
    // The size must cover what the build will write, which is the accelerationStructureSize the
    // build information functions report.
    info.size = desc.size;
    info.type = vkrt::toVk(desc.type);
    const VkResult res = device->vkd.vkCreateAccelerationStructureKHR(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateAccelerationStructureKHR", res);
        // A null handle marks the failed structure: the destructor skips it and the build commands
        // return without recording.
        vk = VK_NULL_HANDLE;
    }
}

// Vulkan forbids destroying a structure that submitted commands still use, and nothing here waits
// for them, so the owner must let the GPU finish first.
VulkanAccelerationStructure::~VulkanAccelerationStructure() {
    if (vk != VK_NULL_HANDLE) {
        device->vkd.vkDestroyAccelerationStructureKHR(device->vk, vk, nullptr);
    }
}

// Build information

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                             uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    if (!requireRaytracing("Bottom-level build information")) {
        return;
    }
    // The records have to be filled before the size query, which reads the geometries, the mesh
    // count and the triangle counts out of buildInfo.
    vkrt::fillBottomLevelRecords(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace);
    // The count is buildInfo.meshCount and not the parameter, since meshes without geometry get no
    // record. With three meshes passed and one of them empty, the driver must be told two, or it
    // would read past the records.
    const VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = buildGeometryInfo(
        VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR, preferFastBuild, preferFastTrace, buildInfo.meshCount, geometryRecords(buildInfo));
    VkAccelerationStructureBuildSizesInfoKHR sizes = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    // The query takes one maximum triangle count per geometry, in the same order as the records.
    // It reads no vertex or index memory, so the sizes can be known before any buffer is filled.
    vkd.vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                                                buildInfo.meshPrimitiveCounts.data(), &sizes);
    // Only buildScratchSize is kept, because the builds recorded here use the build mode and never
    // update an existing structure.
    buildInfo.scratchSize = rtlayout::roundUpSize(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = rtlayout::roundUpSize(sizes.accelerationStructureSize);
}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                          uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    if (!requireRaytracing("Top-level build information")) {
        return;
    }
    vkrt::fillTopLevelRecords(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    // The sizes do not depend on where the instance records will be.
    const VkAccelerationStructureGeometryKHR geometry = instancesGeometry(0);
    // A top-level build has exactly one geometry, however many instances there are. The number of
    // instances is given as that geometry's primitive count instead.
    const VkAccelerationStructureBuildGeometryInfoKHR geometryInfo =
        buildGeometryInfo(VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR, preferFastBuild, preferFastTrace, 1, &geometry);
    VkAccelerationStructureBuildSizesInfoKHR sizes = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    vkd.vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo, &instanceCount,
                                                &sizes);
    buildInfo.scratchSize = rtlayout::roundUpSize(sizes.buildScratchSize);
    buildInfo.accelerationStructureSize = rtlayout::roundUpSize(sizes.accelerationStructureSize);
}

// VulkanRaytracingPipeline

namespace {

// Passed as a function pointer to describeRaytracingPipeline, which can then work without knowing
// the shader class. It does not test for null; that function does so before calling it.
VkShaderModule moduleOf(const RenderShader *shader) { return static_cast<const VulkanShader *>(shader)->vk; }

} // namespace

VulkanRaytracingPipeline::VulkanRaytracingPipeline(VulkanDevice *device, const RenderRaytracingPipelineDesc &desc)
    : VulkanPipeline(device, Type::Raytracing) {
    // The create info points into these vectors, so they must stay unchanged until the pipeline is
    // created. One set per thread lets later pipelines reuse the allocations without a lock.
    thread_local vkrt::RaytracingPipelineParts parts;
    const auto *layout = static_cast<const VulkanPipelineLayout *>(desc.pipelineLayout);
    if (layout == nullptr || layout->vk == VK_NULL_HANDLE) {
        fprintf(stderr, "A ray-tracing pipeline needs a created layout.\n");
        return;
    }
    if (!vkrt::describeRaytracingPipeline(desc, moduleOf, parts)) {
        fprintf(stderr, "No ray-tracing pipeline: %s.\n", parts.error.c_str());
        return;
    }
    VkRayTracingPipelineCreateInfoKHR info = {VK_STRUCTURE_TYPE_RAY_TRACING_PIPELINE_CREATE_INFO_KHR};
    info.stageCount = uint32_t(parts.stages.size());
    info.pStages = parts.stages.data();
    info.groupCount = uint32_t(parts.groups.size());
    info.pGroups = parts.groups.data();
    // Passed on unclamped, so it has to stay within the device's maxRayRecursionDepth.
    info.maxPipelineRayRecursionDepth = desc.maxRecursionDepth;
    info.layout = layout->vk;
    // The two null handles stand for no deferred operation and no pipeline cache, so compilation
    // is finished when the call returns.
    const VkResult res = device->vkd.vkCreateRayTracingPipelinesKHR(device->vk, VK_NULL_HANDLE, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateRayTracingPipelinesKHR", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Copied, because the next pipeline described on this thread clears parts. The program map and
    // the group count are set only once creation has succeeded.
    programs = parts.programs;
    groupCount = info.groupCount;
}

VulkanRaytracingPipeline::~VulkanRaytracingPipeline() {
    if (vk != VK_NULL_HANDLE) {
        device->vkd.vkDestroyPipeline(device->vk, vk, nullptr);
    }
}

// Finds the group index the constructor stored under a symbol's export name, or its import name if
// it has none, or under a hit group's name. The index counts groups of this pipeline and means
// nothing to another one.
RenderPipelineProgram VulkanRaytracingPipeline::getProgram(const std::string &name) const {
    auto found = programs.find(name);
    if (found == programs.end()) {
        // An index no group has: a table given it leaves the entry empty.
        fprintf(stderr, "The ray-tracing pipeline has no program %s.\n", name.c_str());
        return {UINT32_MAX};
    }
    return found->second;
}

// Shader binding tables

void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                             const RenderPipeline *pipeline, RenderDescriptorSet **, uint32_t) {
    // Holds the handles only between the driver's answer and the copy into the table, so each
    // thread can keep one buffer and reuse it.
    thread_local std::vector<uint8_t> handles;
    if (!requireRaytracing("A shader binding table")) {
        return;
    }
    const auto *vulkanPipeline = static_cast<const VulkanPipeline *>(pipeline);
    // The type is tested before the downcast below, which would otherwise read a group count from
    // a pipeline of another class.
    if (vulkanPipeline == nullptr || vulkanPipeline->type != VulkanPipeline::Type::Raytracing) {
        fprintf(stderr, "A shader binding table needs a ray-tracing pipeline.\n");
        return;
    }
    const auto *raytracingPipeline = static_cast<const VulkanRaytracingPipeline *>(vulkanPipeline);
    const uint32_t handleSize = rtPipelineProperties.shaderGroupHandleSize;
    // The driver writes the handles back to back in group order without padding: five groups of
    // 32-byte handles take 160 bytes. The padding between entries is added later, when the table
    // is written.
    handles.assign(size_t(raytracingPipeline->groupCount) * handleSize, 0);
    const VkResult res = vkd.vkGetRayTracingShaderGroupHandlesKHR(vk, raytracingPipeline->vk, 0, raytracingPipeline->groupCount,
                                                                  handles.size(), handles.data());
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkGetRayTracingShaderGroupHandlesKHR", res);
        return;
    }
    // The stride satisfies both the handle and the base alignment, so any entry is a valid address
    // for a region to start at.
    const uint32_t stride = vkrt::shaderGroupStride(handleSize, rtPipelineProperties.shaderGroupHandleAlignment,
                                                    rtPipelineProperties.shaderGroupBaseAlignment);
    if (!vkrt::writeShaderBindingTable(tableInfo, groups, handles.data(), raytracingPipeline->groupCount, handleSize, stride)) {
        fprintf(stderr, "A shader binding table named a program its pipeline does not have; its entry is left empty.\n");
    }
}

// Recording

void VulkanCommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                                  const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) {
    // The capability is tested first, so a device without ray tracing prints its message even when
    // the table is null. A null table on a capable device is skipped silently.
    if (!commandQueue->device->requireRaytracing("traceRays") || shaderBindingTable.ref == nullptr) {
        return;
    }
    const vkrt::TraceRaysRegions regions =
        vkrt::traceRaysRegions(rtlayout::referenceAddress(shaderBindingTable), shaderBindingGroupsInfo);
    // The rays run with the pipeline bound at the ray-tracing bind point, so that pipeline has to
    // be bound before this call and be the one whose handles fill the table.
    vkd->vkCmdTraceRaysKHR(vk, &regions.rayGen, &regions.miss, &regions.hitGroup, &regions.callable, width, height, depth);
}

void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                           RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) {
    thread_local std::vector<VkAccelerationStructureBuildRangeInfoKHR> ranges;
    const auto *structure = static_cast<const VulkanAccelerationStructure *>(dstAccelerationStructure);
    if (!commandQueue->device->requireRaytracing("buildBottomLevelAS") || structure == nullptr || structure->vk == VK_NULL_HANDLE) {
        return;
    }
    // The driver reads meshCount records and the loop below makes one range per count, so the
    // three sizes must agree. For two meshes that means two counts and two whole records in
    // buildData; anything else would let the driver read past an array.
    if (buildInfo.meshPrimitiveCounts.size() != buildInfo.meshCount ||
        buildInfo.buildData.size() != size_t(buildInfo.meshCount) * sizeof(VkAccelerationStructureGeometryKHR)) {
        fprintf(stderr, "buildBottomLevelAS was given build information the device did not fill.\n");
        return;
    }
    ranges.clear();
    for (uint32_t count : buildInfo.meshPrimitiveCounts) {
        // Each range holds the triangle count, then the primitive offset, first vertex and
        // transform offset. Those three are zero because the addresses in the geometry record
        // already say where the data starts.
        ranges.push_back({count, 0, 0, 0});
    }
    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo =
        buildGeometryInfo(VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR, buildInfo.preferFastBuild, buildInfo.preferFastTrace,
                          buildInfo.meshCount, geometryRecords(buildInfo));
    geometryInfo.dstAccelerationStructure = structure->vk;
    // The scratch range needs at least buildInfo.scratchSize bytes, and builds that may overlap on
    // the GPU must not share it.
    geometryInfo.scratchData.deviceAddress = rtlayout::referenceAddress(scratchBuffer);
    // Vulkan takes an array of range pointers, one per structure being built. With a single
    // structure, the address of this one pointer serves as that array.
    const VkAccelerationStructureBuildRangeInfoKHR *rangeInfos = ranges.data();
    // Only records the build. A barrier is needed before a top-level build or a trace reads the
    // result, and none is recorded here.
    vkd->vkCmdBuildAccelerationStructuresKHR(vk, 1, &geometryInfo, &rangeInfos);
}

void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                                        RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) {
    const auto *structure = static_cast<const VulkanAccelerationStructure *>(dstAccelerationStructure);
    if (!commandQueue->device->requireRaytracing("buildTopLevelAS") || structure == nullptr || structure->vk == VK_NULL_HANDLE) {
        return;
    }
    // This is the real address, in place of the zero used for the size query. By the time the GPU
    // runs the build, the buffer must hold the bytes from instancesBufferData, and Vulkan wants
    // the address to be a multiple of 16.
    const VkAccelerationStructureGeometryKHR geometry = instancesGeometry(rtlayout::referenceAddress(instancesBuffer));
    VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = buildGeometryInfo(
        VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR, buildInfo.preferFastBuild, buildInfo.preferFastTrace, 1, &geometry);
    geometryInfo.dstAccelerationStructure = structure->vk;
    geometryInfo.scratchData.deviceAddress = rtlayout::referenceAddress(scratchBuffer);
    // The single geometry's primitive count is the number of instances, so 10 instances give one
    // range of 10 primitives.
    const VkAccelerationStructureBuildRangeInfoKHR range = {buildInfo.instanceCount, 0, 0, 0};
    const VkAccelerationStructureBuildRangeInfoKHR *rangeInfos = &range;
    vkd->vkCmdBuildAccelerationStructuresKHR(vk, 1, &geometryInfo, &rangeInfos);
}

} // namespace strov
