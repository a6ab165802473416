// The ray-tracing records both back ends share, free of any graphics API:
// Vulkan's VkAccelerationStructureInstanceKHR and Direct3D 12's
// D3D12_RAYTRACING_INSTANCE_DESC are the same 64 bytes, both APIs give the
// build flags the same values, and a shader binding table is laid out the
// same way once the back end has said how long one entry is.
#pragma once

#include <cstdint>

#include "strov/alignment.h"
#include "strov/render_interface.h"

namespace strov::rtlayout {

constexpr uint32_t InstanceRecordSize = 64;
// Structure and scratch sizes, and the table data, are kept in whole 256-byte units.
constexpr uint64_t SizeAlignment = 256;

// Build flags: PREFER_FAST_TRACE and PREFER_FAST_BUILD.
constexpr uint32_t BuildPreferFastTrace = 0x4;
constexpr uint32_t BuildPreferFastBuild = 0x8;
// Geometry flags: OPAQUE and NO_DUPLICATE_ANY_HIT_INVOCATION.
constexpr uint32_t GeometryOpaque = 0x1;
constexpr uint32_t GeometryNoDuplicateAnyHit = 0x2;

inline uint64_t roundUpSize(uint64_t size) { return alignUp(size, SizeAlignment); }

uint32_t buildFlags(bool preferFastBuild, bool preferFastTrace);
uint32_t geometryFlags(bool opaque);

// The GPU address a reference names: its buffer's address plus its offset,
// 0 without a buffer.
uint64_t referenceAddress(const RenderBufferReference &reference);

// A mesh without vertices has no geometry record: the last vertex index of
// its record would wrap around.
bool meshHasGeometry(const RenderBottomLevelASMesh &mesh);
// Whole triangles of a mesh: its indices when it is indexed, else its vertices.
uint32_t meshTriangleCount(const RenderBottomLevelASMesh &mesh);

// Writes one 64-byte instance record.
void writeInstanceRecord(uint8_t *destination, const RenderTopLevelASInstance &instance, uint64_t bottomLevelAddress);
// Sizes `data` to `recordsSize` bytes (at least 64 per instance) of zeros and
// writes each instance's record into it.
void writeInstanceRecords(std::vector<uint8_t> &data, uint64_t recordsSize, const RenderTopLevelASInstance *instances,
                          uint32_t instanceCount);

// Places the four regions at `stride` bytes an entry, one after the other
// (an empty region at offset 0 with no size and no stride), and refills the
// table data with zeros to their total rounded up to 256 bytes.
void layoutShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups, uint32_t stride);

// Calls write(entry, programIndex) for every entry of a laid-out table, in
// region order; `entry` points at the entry's first byte in the table data.
template <typename WriteEntry>
void forEachShaderBindingEntry(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                               WriteEntry &&write) {
    const RenderShaderBindingGroup *regionGroups[] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
    const RenderShaderBindingGroupInfo *regions[] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss,
                                                     &tableInfo.groups.hitGroup, &tableInfo.groups.callable};
    for (int r = 0; r < 4; r++) {
        for (uint32_t j = 0; j < regionGroups[r]->programsCount; j++) {
            write(tableInfo.tableBufferData.data() + regions[r]->offset + uint64_t(j) * regions[r]->stride,
                  regionGroups[r]->programs[j].programIndex);
        }
    }
}

} // namespace strov::rtlayout
