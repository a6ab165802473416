/*
 * Fills the byte records and flags that ray-tracing builds and dispatches read, without calling a
 * graphics API itself. Instance records are packed field by field into a zeroed byte vector, and a
 * shader binding table is laid out as four consecutive regions whose entries the back end writes
 * afterwards through forEachShaderBindingEntry.
 */
#include "raytracing_layout.h"

#include <cstring>

namespace strov::rtlayout {

uint32_t buildFlags(bool preferFastBuild, bool preferFastTrace) {
    return (preferFastTrace ? BuildPreferFastTrace : 0u) | (preferFastBuild ? BuildPreferFastBuild : 0u);
}

uint32_t geometryFlags(bool opaque) { return GeometryNoDuplicateAnyHit | (opaque ? GeometryOpaque : 0u); }

uint64_t referenceAddress(const RenderBufferReference &reference) {
    return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

bool meshHasGeometry(const RenderBottomLevelASMesh &mesh) { return mesh.vertexCount > 0; }

uint32_t meshTriangleCount(const RenderBottomLevelASMesh &mesh) {
    return (mesh.indexBuffer.ref != nullptr ? mesh.indexCount : mesh.vertexCount) / 3;
}

void writeInstanceRecord(uint8_t *destination, const RenderTopLevelASInstance &instance, uint64_t bottomLevelAddress) {
    // transform (48 bytes), then two words that each pack 24 bits under 8,
    // then the bottom-level address; little-endian like both APIs' hosts.
    const uint32_t idAndMask = (instance.instanceID & 0xFFFFFFu) | (instance.instanceMask << 24);
    // The mask keeps an index wider than 24 bits from spilling into the flags in the top byte.
    const uint32_t contributionAndFlags = (instance.instanceContributionToHitGroupIndex & 0xFFFFFFu) | (instance.flags << 24);
    memcpy(destination, instance.transform, 48);
    memcpy(destination + 48, &idAndMask, 4);
    memcpy(destination + 52, &contributionAndFlags, 4);
    memcpy(destination + 56, &bottomLevelAddress, 8);
}

void writeInstanceRecords(std::vector<uint8_t> &data, uint64_t recordsSize, const RenderTopLevelASInstance *instances,
                          uint32_t instanceCount) {
    data.assign(recordsSize, 0);
    for (uint32_t i = 0; i < instanceCount; i++) {
        // An instance without a bottom-level buffer gets address 0. The index is widened before
        // the multiplication, so the byte offset can't overflow 32 bits.
        writeInstanceRecord(data.data() + uint64_t(i) * InstanceRecordSize, instances[i], referenceAddress(instances[i].bottomLevelAS));
    }
}

void layoutShaderBindingTable(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups, uint32_t stride) {
    const RenderShaderBindingGroup *regionGroups[] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
    RenderShaderBindingGroupInfo *regions[] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss, &tableInfo.groups.hitGroup,
                                               &tableInfo.groups.callable};
    uint64_t total = 0;
    for (int r = 0; r < 4; r++) {
        *regions[r] = {};
        const uint32_t count = regionGroups[r]->programsCount;
        if (count == 0) {
            continue;
        }
        // Offsets count only regions that have entries. With stride 64 and counts 1, 3, 0 and 1
        // the offsets are 0, 64, 0 and 256; the total of 320 bytes then rounds up to 512 of table
        // data.
        regions[r]->offset = total;
        regions[r]->size = uint64_t(stride) * count;
        regions[r]->stride = stride;
        total += regions[r]->size;
    }
    tableInfo.tableBufferData.assign(roundUpSize(total), 0);
}

} // namespace strov::rtlayout
