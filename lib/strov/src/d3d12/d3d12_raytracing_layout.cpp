/*
 * Writes the geometry, instance and shader records that Direct3D 12 ray tracing reads, as plain
 * bytes in CPU memory and without calling the API. The fill functions turn mesh and instance lists
 * into records inside the build information, together with the counts and preferences that later
 * build inputs are formed from. For binding tables, `fillRootArguments` first places descriptor
 * handles by root parameter, and `writeShaderBindingTable` then copies them behind each program's
 * identifier. Both must be given the same root count, since it also sets the record stride.
 */
#include "d3d12_raytracing_layout.h"

#include <cstring>

#include "raytracing_layout.h"

namespace strov::d3d12rt {

// The count is widened first so that the product cannot overflow 32 bits.
uint64_t instancesBufferSize(uint32_t instanceCount) {
    return rtlayout::roundUpSize(uint64_t(instanceCount) * rtlayout::InstanceRecordSize);
}

namespace {

// Copies bytes because the destination is a plain byte array, which may not be aligned for T.
template <typename T> void put(uint8_t *destination, uint32_t offset, T value) { memcpy(destination + offset, &value, sizeof(T)); }

} // namespace

void writeTriangleGeometry(uint8_t *destination, const RenderBottomLevelASMesh &mesh, uint32_t dxgiIndexFormat,
                           uint32_t dxgiVertexFormat, uint64_t indexAddress, uint64_t vertexAddress) {
    const bool indexed = mesh.indexBuffer.ref != nullptr;
    // Clearing first gives every field that is not written below a defined value of 0.
    memset(destination, 0, GeometryDescSize);
    put<uint32_t>(destination, 0, GeometryTypeTriangles);
    put<uint32_t>(destination, 4, rtlayout::geometryFlags(mesh.isOpaque));
    // Transform3x4 at 8 stays 0: no transform.
    put<uint32_t>(destination, 16, indexed ? dxgiIndexFormat : 0u);
    put<uint32_t>(destination, 20, dxgiVertexFormat);
    // Count, format and address of the indices go to 0 together, so a mesh without an index buffer
    // is read as a plain vertex list even if its `indexCount` is set.
    put<uint32_t>(destination, 24, indexed ? mesh.indexCount : 0u);
    put<uint32_t>(destination, 28, mesh.vertexCount);
    put<uint64_t>(destination, 32, indexed ? indexAddress : 0u);
    put<uint64_t>(destination, 40, vertexAddress);
    put<uint64_t>(destination, 48, mesh.vertexStride);
}

void fillBottomLevelRecords(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes, uint32_t meshCount,
                            bool preferFastBuild, bool preferFastTrace, DxgiFormatOf dxgiFormat) {
    buildInfo.buildData.clear();
    buildInfo.meshPrimitiveCounts.clear();
    uint32_t records = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh &mesh = meshes[i];
        if (!rtlayout::meshHasGeometry(mesh)) {
            continue;
        }
        // Records are packed without gaps: if the second of three meshes has no geometry, the
        // first and third become records 0 and 1. Resizing may move the buffer, so the destination
        // is worked out afresh each time.
        buildInfo.buildData.resize(size_t(records + 1) * GeometryDescSize);
        writeTriangleGeometry(buildInfo.buildData.data() + size_t(records) * GeometryDescSize, mesh, dxgiFormat(mesh.indexFormat),
                              dxgiFormat(mesh.vertexFormat), rtlayout::referenceAddress(mesh.indexBuffer),
                              rtlayout::referenceAddress(mesh.vertexBuffer));
        records++;
    }
    // `buildBottomLevelAS` compares this count with the size of `buildData`, so it must be the
    // number of records and not the parameter `meshCount`.
    buildInfo.meshCount = records;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

void fillTopLevelRecords(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances, uint32_t instanceCount,
                         bool preferFastBuild, bool preferFastTrace) {
    rtlayout::writeInstanceRecords(buildInfo.instancesBufferData, instancesBufferSize(instanceCount), instances, instanceCount);
    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

uint32_t shaderRecordStride(uint32_t rootParameterCount) {
    // With a 32-byte identifier and three 8-byte root arguments a record needs 56 bytes, which
    // rounds up to 64.
    return uint32_t(alignUp(ShaderIdentifierSize + uint64_t(RootArgumentSize) * rootParameterCount, ShaderRecordAlignment));
}

void fillRootArguments(uint64_t *arguments, uint32_t rootCount, const uint32_t *setViewTableIndices,
                       const uint32_t *setSamplerTableIndices, const SetTableHandles *sets, uint32_t setCount) {
    for (uint32_t r = 0; r < rootCount; r++) {
        arguments[r] = 0;
    }
    for (uint32_t i = 0; i < setCount; i++) {
        const SetTableHandles &set = sets[i];
        if (!set.given) {
            continue;
        }
        // A table index of `rootCount` or more is skipped, which keeps the write inside
        // `arguments`.
        if (set.hasViews && setViewTableIndices[i] < rootCount) {
            arguments[setViewTableIndices[i]] = set.viewHandle;
        }
        if (set.hasSamplers && setSamplerTableIndices[i] < rootCount) {
            arguments[setSamplerTableIndices[i]] = set.samplerHandle;
        }
    }
}

bool writeShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                             const uint8_t *const *identifiers, uint32_t identifierCount, const uint64_t *rootArguments,
                             uint32_t rootCount) {
    // The layout has to come first, because the loop below visits the entries it places.
    rtlayout::layoutShaderBindingTable(tableInfo, groups, shaderRecordStride(rootCount));
    bool whole = true;
    rtlayout::forEachShaderBindingEntry(tableInfo, groups, [&](uint8_t *entry, uint32_t programIndex) {
        if (programIndex >= identifierCount || identifiers[programIndex] == nullptr) {
            whole = false;
            // Leaves only this entry; the loop goes on with the next one.
            return;
        }
        memcpy(entry, identifiers[programIndex], ShaderIdentifierSize);
        if (rootCount > 0) {
            memcpy(entry + ShaderIdentifierSize, rootArguments, size_t(rootCount) * RootArgumentSize);
        }
    });
    return whole;
}

} // namespace strov::d3d12rt
