/*
 * Turns the renderer's ray-tracing descriptions into the plain records Vulkan takes, without
 * calling the driver. For acceleration structures it packs geometry or instance records into the
 * build information, which the device then completes with sizes. For pipelines it numbers stages
 * and groups and maps each program name to its group index. That index later picks the handle
 * copied into a shader binding table, and the table's layout in turn gives the address regions of
 * a dispatch. Group order therefore ties these steps together: pipeline, handles and table must
 * all use the same numbering.
 */
#include "vulkan_raytracing_tables.h"

#include <cstring>

#include "raytracing_layout.h"
#include "vulkan_tables.h"

namespace strov::vkrt {

VkAccelerationStructureTypeKHR toVk(RenderAccelerationStructureType type) {
    switch (type) {
    case RenderAccelerationStructureType::TOP_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    case RenderAccelerationStructureType::BOTTOM_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    default: return VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR;
    }
}

VkIndexType indexType(RenderFormat format) {
    switch (format) {
    case RenderFormat::R32_UINT: return VK_INDEX_TYPE_UINT32;
    case RenderFormat::R16_UINT: return VK_INDEX_TYPE_UINT16;
    case RenderFormat::R8_UINT: return VK_INDEX_TYPE_UINT8_EXT;
    default: return VK_INDEX_TYPE_MAX_ENUM;
    }
}

VkAccelerationStructureGeometryKHR triangleGeometry(const RenderBottomLevelASMesh &mesh, uint64_t vertexAddress,
                                                    uint64_t indexAddress) {
    VkAccelerationStructureGeometryKHR geometry = {VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR};
    geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
    geometry.flags = rtlayout::geometryFlags(mesh.isOpaque);
    VkAccelerationStructureGeometryTrianglesDataKHR &triangles = geometry.geometry.triangles;
    triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
    triangles.vertexFormat = vktables::toVk(mesh.vertexFormat);
    triangles.vertexData.deviceAddress = vertexAddress;
    triangles.vertexStride = mesh.vertexStride;
    // Vulkan wants the highest vertex index, not the count, so 300 vertices give 299. The count
    // must be at least one, as zero would wrap around to 4294967295.
    triangles.maxVertex = mesh.vertexCount - 1;
    if (mesh.indexBuffer.ref != nullptr) {
        triangles.indexType = indexType(mesh.indexFormat);
        triangles.indexData.deviceAddress = indexAddress;
    } else {
        // Without indices every three consecutive vertices form a triangle, and indexAddress is
        // ignored.
        triangles.indexType = VK_INDEX_TYPE_NONE_KHR;
    }
    return geometry;
}

void fillBottomLevelRecords(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes, uint32_t meshCount,
                            bool preferFastBuild, bool preferFastTrace) {
    constexpr size_t RecordSize = sizeof(VkAccelerationStructureGeometryKHR);
    // Starting from empty lets the same build information be filled again without keeping records
    // of the previous meshes.
    buildInfo.buildData.clear();
    buildInfo.meshPrimitiveCounts.clear();
    buildInfo.primitiveCount = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh &mesh = meshes[i];
        // Skipped meshes leave no gap, so a geometry's index can differ from its mesh's. If the
        // second of three meshes is empty, the third becomes geometry 1, and that is the index
        // shaders see.
        if (!rtlayout::meshHasGeometry(mesh)) {
            continue;
        }
        const VkAccelerationStructureGeometryKHR geometry =
            triangleGeometry(mesh, rtlayout::referenceAddress(mesh.vertexBuffer), rtlayout::referenceAddress(mesh.indexBuffer));
        const size_t at = buildInfo.buildData.size();
        buildInfo.buildData.resize(at + RecordSize);
        // The vector stores plain bytes, so the record is copied in whole and read back later
        // through a cast to the Vulkan type.
        memcpy(buildInfo.buildData.data() + at, &geometry, RecordSize);
        const uint32_t triangles = rtlayout::meshTriangleCount(mesh);
        buildInfo.meshPrimitiveCounts.push_back(triangles);
        // The total over the kept meshes: 100 and 50 triangles give 150, while meshPrimitiveCounts
        // keeps the two apart for the driver.
        buildInfo.primitiveCount += triangles;
    }
    // Counts the records written, not the meshes passed in. The build command compares it with
    // both vectors before recording.
    buildInfo.meshCount = uint32_t(buildInfo.meshPrimitiveCounts.size());
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

void fillTopLevelRecords(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances, uint32_t instanceCount,
                         bool preferFastBuild, bool preferFastTrace) {
    // The shared layout code writes the instance records without the Vulkan type, so a size
    // mismatch has to stop the build here; the GPU would otherwise read every instance after the
    // first from the wrong place.
    static_assert(sizeof(VkAccelerationStructureInstanceKHR) == rtlayout::InstanceRecordSize);
    // The product is taken in 64 bits so that large instance counts cannot overflow: 10 instances
    // give 640 bytes.
    rtlayout::writeInstanceRecords(buildInfo.instancesBufferData, uint64_t(instanceCount) * rtlayout::InstanceRecordSize, instances,
                                   instanceCount);
    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

// With 32-byte handles, a handle alignment of 32 and a base alignment of 64, the first step gives
// 32 and the second 64. An alignment of zero is treated as one and changes nothing.
uint32_t shaderGroupStride(uint32_t handleSize, uint32_t handleAlignment, uint32_t baseAlignment) {
    const uint64_t aligned = alignUp(handleSize, handleAlignment > 0 ? handleAlignment : 1);
    return uint32_t(alignUp(aligned, baseAlignment > 0 ? baseAlignment : 1));
}

bool writeShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                             const uint8_t *handles, uint32_t groupCount, uint32_t handleSize, uint32_t stride) {
    rtlayout::layoutShaderBindingTable(tableInfo, groups, stride);
    // Copying no more than the stride keeps a handle from spilling into the next entry.
    const uint32_t copied = handleSize < stride ? handleSize : stride;
    bool whole = true;
    rtlayout::forEachShaderBindingEntry(tableInfo, groups, [&](uint8_t *entry, uint32_t programIndex) {
        if (programIndex >= groupCount) {
            // One unknown program does not stop the rest: its entry is left as the layout step
            // made it, and the remaining entries are still filled.
            whole = false;
            return;
        }
        // The source is packed by handle size while the entries lie a stride apart. Program 3 with
        // 32-byte handles is read from byte 96, whatever the stride.
        memcpy(entry, handles + uint64_t(programIndex) * handleSize, copied);
    });
    return whole;
}

TraceRaysRegions traceRaysRegions(uint64_t tableAddress, const RenderShaderBindingGroupsInfo &groups) {
    auto region = [tableAddress](const RenderShaderBindingGroupInfo &info) {
        VkStridedDeviceAddressRegionKHR r = {};
        // The start index moves the address by whole entries: a table at 4096 with offset 128,
        // start index 1 and stride 64 gives 4288. An empty region gets address 0 instead of one
        // that points at another region's entries.
        r.deviceAddress = info.size != 0 ? tableAddress + info.offset + uint64_t(info.startIndex) * info.stride : 0;
        r.stride = info.stride;
        r.size = info.size;
        return r;
    };
    TraceRaysRegions regions = {region(groups.rayGen), region(groups.miss), region(groups.hitGroup), region(groups.callable)};
    // Vulkan wants the ray-generation region's size equal to its stride.
    regions.rayGen.size = regions.rayGen.stride;
    return regions;
}

namespace {

// Zero is no shader stage, so it marks an unknown type, which describeRaytracingPipeline reports
// as an error.
VkShaderStageFlagBits stageOf(RenderRaytracingPipelineLibrarySymbolType type) {
    switch (type) {
    case RenderRaytracingPipelineLibrarySymbolType::RAYGEN: return VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::MISS: return VK_SHADER_STAGE_MISS_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::CLOSEST_HIT: return VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::ANY_HIT: return VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::INTERSECTION: return VK_SHADER_STAGE_INTERSECTION_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::CALLABLE: return VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    default: return VkShaderStageFlagBits(0);
    }
}

// These stages are started directly from a table entry, so each needs a group of its own.
// Closest-hit, any-hit and intersection shaders are reached only through a hit group.
bool hasGeneralGroup(RenderRaytracingPipelineLibrarySymbolType type) {
    return type == RenderRaytracingPipelineLibrarySymbolType::RAYGEN || type == RenderRaytracingPipelineLibrarySymbolType::MISS ||
           type == RenderRaytracingPipelineLibrarySymbolType::CALLABLE;
}

// Zero is a valid stage index, so every slot must be marked unused explicitly; a zeroed group
// would refer to stage 0 in all four.
VkRayTracingShaderGroupCreateInfoKHR unusedGroup(VkRayTracingShaderGroupTypeKHR type) {
    VkRayTracingShaderGroupCreateInfoKHR group = {VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR};
    group.type = type;
    group.generalShader = VK_SHADER_UNUSED_KHR;
    group.closestHitShader = VK_SHADER_UNUSED_KHR;
    group.anyHitShader = VK_SHADER_UNUSED_KHR;
    group.intersectionShader = VK_SHADER_UNUSED_KHR;
    return group;
}

} // namespace

bool describeRaytracingPipeline(const RenderRaytracingPipelineDesc &desc, ShaderModuleOf moduleOf, RaytracingPipelineParts &parts) {
    // The parts may hold an earlier pipeline, so everything is emptied first. After a failed call
    // they can be partly filled and must not be used.
    parts.stages.clear();
    parts.groups.clear();
    parts.mapEntries.clear();
    parts.specData.clear();
    parts.specInfos.clear();
    parts.programs.clear();
    parts.error.clear();

    // Sized once, so that the infos and the stages may point into them.
    size_t symbolCount = 0;
    size_t constantCount = 0;
    for (uint32_t l = 0; l < desc.librariesCount; l++) {
        const RenderRaytracingPipelineLibrary &library = desc.libraries[l];
        symbolCount += library.symbolsCount;
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            constantCount += library.symbols[s].specConstantsCount;
        }
    }
    // Pointers into these three vectors are taken while they grow, and a reallocation would leave
    // them dangling. The counting loop above must therefore cover everything the loop below
    // pushes.
    parts.mapEntries.reserve(constantCount);
    parts.specData.reserve(constantCount);
    parts.specInfos.reserve(symbolCount);

    // Maps names to stage indices for the hit groups, whereas parts.programs maps names to group
    // indices. The two numberings drift apart: for ray-generation, closest-hit and miss symbols
    // the stages are 0, 1 and 2, but the miss group is 1.
    std::unordered_map<std::string, uint32_t> stageIndices;
    for (uint32_t l = 0; l < desc.librariesCount; l++) {
        const RenderRaytracingPipelineLibrary &library = desc.libraries[l];
        const VkShaderModule module = library.shader != nullptr ? moduleOf(library.shader) : VK_NULL_HANDLE;
        if (module == VK_NULL_HANDLE) {
            parts.error = "ray-tracing library " + std::to_string(l) + " has no program";
            return false;
        }
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol &symbol = library.symbols[s];
            if (symbol.importName == nullptr) {
                parts.error = "a ray-tracing symbol has no name";
                return false;
            }
            // The export name lets one entry point be used several times under different names,
            // for example with other specialization constants. Hit groups and program lookups must
            // then use that name.
            const std::string name = symbol.exportName != nullptr ? symbol.exportName : symbol.importName;
            const VkShaderStageFlagBits stage = stageOf(symbol.type);
            if (stage == 0) {
                parts.error = "ray-tracing symbol " + name + " has the unknown type " + std::to_string(uint32_t(symbol.type));
                return false;
            }
            const uint32_t k = uint32_t(parts.stages.size());
            if (hasGeneralGroup(symbol.type)) {
                // The group's index is its position in the vector, so it has to be taken before
                // the push below.
                parts.programs[name] = {uint32_t(parts.groups.size())};
                VkRayTracingShaderGroupCreateInfoKHR group = unusedGroup(VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR);
                group.generalShader = k;
                parts.groups.push_back(group);
            }
            VkPipelineShaderStageCreateInfo stageInfo = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
            stageInfo.stage = stage;
            stageInfo.module = module;
            // The library's own function name is the SPIR-V entry point.
            stageInfo.pName = symbol.importName;
            if (symbol.specConstantsCount > 0) {
                const size_t first = parts.mapEntries.size();
                for (uint32_t j = 0; j < symbol.specConstantsCount; j++) {
                    // Offsets count from the symbol's own first value, because pData below starts
                    // there. If an earlier symbol used two constants, this one starts at element 2
                    // of specData, yet its first offset is 0.
                    parts.mapEntries.push_back({symbol.specConstants[j].index, 4 * j, 4});
                    parts.specData.push_back(symbol.specConstants[j].value);
                }
                VkSpecializationInfo info = {};
                info.mapEntryCount = symbol.specConstantsCount;
                info.pMapEntries = parts.mapEntries.data() + first;
                info.dataSize = size_t(symbol.specConstantsCount) * 4;
                info.pData = parts.specData.data() + first;
                parts.specInfos.push_back(info);
                stageInfo.pSpecializationInfo = &parts.specInfos.back();
            }
            parts.stages.push_back(stageInfo);
            // If a name repeats, hit groups find the last stage that has it, while the earlier
            // stage stays in the list.
            stageIndices[name] = k;
        }
    }

    // Hit groups come after all libraries, so they may name symbols from any of them, and their
    // indices follow the general groups.
    for (uint32_t h = 0; h < desc.hitGroupsCount; h++) {
        const RenderRaytracingPipelineHitGroup &hitGroup = desc.hitGroups[h];
        if (hitGroup.hitGroupName == nullptr) {
            parts.error = "a hit group has no name";
            return false;
        }
        uint32_t shaders[3] = {VK_SHADER_UNUSED_KHR, VK_SHADER_UNUSED_KHR, VK_SHADER_UNUSED_KHR};
        const char *names[3] = {hitGroup.closestHitName, hitGroup.anyHitName, hitGroup.intersectionName};
        for (int n = 0; n < 3; n++) {
            // Each of the three shaders is optional, and a missing one stays marked unused. A name
            // that is given but unknown is an error instead.
            if (names[n] == nullptr) {
                continue;
            }
            auto found = stageIndices.find(names[n]);
            if (found == stageIndices.end()) {
                parts.error = std::string("hit group ") + hitGroup.hitGroupName + " names the unknown symbol " + names[n];
                return false;
            }
            shaders[n] = found->second;
        }
        VkRayTracingShaderGroupCreateInfoKHR group = unusedGroup(VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR);
        group.closestHitShader = shaders[0];
        group.anyHitShader = shaders[1];
        group.intersectionShader = shaders[2];
        // Hit groups share the name map with the general groups, so a hit group named like a
        // ray-generation, miss or callable symbol replaces that entry.
        parts.programs[hitGroup.hitGroupName] = {uint32_t(parts.groups.size())};
        parts.groups.push_back(group);
    }
    return true;
}

} // namespace strov::vkrt
