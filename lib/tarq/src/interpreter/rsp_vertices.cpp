// Vertex loading: the RSP copies vertices into its slots and appends each
// one to the workload with indices to the transform, fog, light and look-at
// records in force, recording those records once per change.
#include <cmath>
#include <cstring>

#include "rsp_memory.h"
#include "tarq/gbi.h"
#include "tarq/interpreter.h"
#include "tarq/matrix.h"
#include "tarq/rsp.h"
#include "tarq/state.h"

namespace Tarq {

namespace {

// The sum is taken in 64 bits, so a count near the top of 32 bits cannot wrap round and pass. A
// count of zero passes when the first slot exists.
bool batchFits(uint32_t count, uint32_t first) {
    return first < RSP::VertexSlots && uint64_t(first) + count <= RSP::VertexSlots;
}

// Multiplies a row vector by the upper three rows only. The translation in m[12] to m[14] is left
// out, which suits directions.
float3 rowTimes3x4(const float3 &v, const float4x4 &m) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]};
}

float4 pointTimes(float x, float y, float z, const float4x4 &m) {
    const float *e = m.m;
    return {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
            x * e[2] + y * e[6] + z * e[10] + e[14], x * e[3] + y * e[7] + z * e[11] + e[15]};
}

// A record is held as 32-bit words with their bytes reversed, so the offset is flipped within its
// word: offset 0 reads index 3 and offset 9 reads index 10.
uint8_t recordByte(const std::array<uint8_t, 16> &record, uint32_t offset) { return record[offset ^ 3]; }

// The byte at the lower offset is the high one, and the result is signed: bytes 0xFF and 0xFE give
// -2.
int16_t recordHalf(const std::array<uint8_t, 16> &record, uint32_t offset) {
    return int16_t(uint16_t(recordByte(record, offset) << 8 | recordByte(record, offset + 1)));
}

// A zero in m[15] means w does not carry a constant, as in a perspective matrix. The test on m[5]
// keeps a matrix of zeros from counting as perspective.
uint32_t projectionType(const float4x4 &projectionPart) {
    return projectionPart.m[15] == 0.0f && std::fabs(projectionPart.m[5]) > 1e-6f ? Projection::Perspective
                                                                                  : Projection::Orthographic;
}

} // namespace

// Only the marks are cleared. The slots keep their raw words until a later load overwrites them.
void RSP::invalidateVertices() {
    validVertices.reset();
    usedVertices.reset();
}

// The plain load: 16-byte records are copied as they lie in RDRAM. The physical address goes along
// because processVertices uses it with the stride to find this batch's place in the override
// arrays. A batch that does not fit is dropped whole.
void RSP::setVertex(uint32_t address, uint32_t count, uint32_t first) {
    if (!batchFits(count, first)) {
        return;
    }
    const uint32_t physical = fromSegmented(address);
    const uint8_t *source = state->fromRDRAM(physical, 16 * count);
    std::memcpy(&vertices[first], source, 16 * size_t(count));
    processVertices(physical, first, first + count, 16, true);
}

// Expands 12-byte records into the 16-byte slot layout, so that processVertices can read them like
// a plain load. The colour is fetched from the table set beforehand in colorTableAddress.
void RSP::setVertexColorIndexed(uint32_t address, uint32_t count, uint32_t first) {
    if (!batchFits(count, first)) {
        return;
    }
    const RDRAMReader memory(*state);
    const uint32_t physical = fromSegmentedUnmasked(address) & 0xFFFFFCu;
    const uint32_t table = fromSegmented(colorTableAddress);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t p = physical + 12 * i;
        // Byte 7 is a byte offset into the table, not an entry number: a value of 8 picks the four
        // bytes at table + 8.
        const uint32_t c = table + memory.u8(p + 7);
        RawVertex &v = vertices[first + i];
        v.words[0] = uint32_t(memory.u16(p)) << 16 | memory.u16(p + 2);
        v.words[1] = uint32_t(memory.u16(p + 4)) << 16;
        v.words[2] = uint32_t(memory.u16(p + 8)) << 16 | memory.u16(p + 10);
        v.words[3] = uint32_t(memory.u8(c)) << 24 | uint32_t(memory.u8(c + 1)) << 16 |
                     uint32_t(memory.u8(c + 2)) << 8 | memory.u8(c + 3);
    }
    processVertices(physical, first, first + count, 12, true);
}

// Each 24-byte record holds a normal vertex followed by an earlier position at offset 16. The
// velocity is the difference: x of 100 now and 90 before gives 10.
void RSP::setVertexWithVelocity(uint32_t address, uint32_t count, uint32_t first) {
    if (!batchFits(count, first)) {
        return;
    }
    const RDRAMReader memory(*state);
    const uint32_t physical = fromSegmented(address);
    DrawData &data = state->currentWorkload().drawData;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t p = physical + 24 * i;
        std::memcpy(&vertices[first + i], state->fromRDRAM(p, 16), 16);
        data.srcVel.insert(data.srcVel.end(), {float(memory.s16(p) - memory.s16(p + 16)),
                                               float(memory.s16(p + 2) - memory.s16(p + 18)),
                                               float(memory.s16(p + 4) - memory.s16(p + 20))});
        data.srcTcVel.insert(data.srcTcVel.end(), {0.0f, 0.0f});
    }
    // The velocities were appended above, so processVertices is told not to add zeros. A second
    // set would put srcVel out of step with the other vertex arrays.
    processVertices(physical, first, first + count, 24, false);
}

// Loads records from host memory. An empty batch returns before the copy, so the pointer is not
// touched for it.
void RSP::setVertexHost(uint32_t physicalAddress, const void *records, uint32_t count, uint32_t first) {
    if (!batchFits(count, first) || count == 0) {
        return;
    }
    std::memcpy(&vertices[first], records, 16 * size_t(count));
    processVertices(physicalAddress, first, first + count, 8, true);
    // These coordinates come without the texture scale.
    std::vector<float> &tc = state->currentWorkload().drawData.srcTc;
    // processVertices has just appended two floats for each vertex, so this batch's coordinates
    // are the last 2 x count of the array. The loop replaces them with the signed halves divided
    // by 32: 0x0040 becomes 2.0.
    const size_t start = tc.size() - 2 * size_t(count);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t st = vertices[first + i].words[2];
        tc[start + 2 * i] = int16_t(st >> 16) / 32.0f;
        tc[start + 2 * i + 1] = int16_t(st) / 32.0f;
    }
}

// Shared end of the vertex loads; the slots from start up to end must already hold their raw
// words. It first records whichever state has changed and settles the indices, then appends the
// vertices with those indices, applies overrides, and last derives the transformed positions and
// texture coordinates. The per-vertex arrays must grow by the same number of vertices, since they
// are read by a common index.
void RSP::processVertices(uint32_t address, uint32_t start, uint32_t end, uint32_t stride, bool zeroVelocities) {
    Workload &workload = state->currentWorkload();
    DrawData &data = workload.drawData;
    ProjectionEntry &projection = currentProjection();
    const uint32_t mode = geometryMode();

    // The group comes before the world transform, because the transform stores recordedIndex.
    if (worldGroups.changed) {
        worldGroups.recordedIndex = uint32_t(data.transformGroups.size());
        data.transformGroups.push_back(worldGroups.current());
        worldGroups.changed = 0;
    }

    // A changed model view wins over a forced combined matrix: it rebuilds combinedMatrix and
    // clears both flags, so the forced one is lost.
    const bool modelView = modelViewChanged != 0, forced = combinedForced != 0;
    if (modelView || forced) {
        float4x4 world;
        if (modelView) {
            combinedMatrix = matrixMultiply(currentModelView(), projection.projection);
            modelViewChanged = 0;
            combinedForced = 0;
            world = matrixMultiply(currentModelView(), extProduct);
        } else {
            combinedForced = 0;
            if (!projectionInverseValid) {
                projection.projectionInverse = matrixInverseOrIdentity(projection.projection);
                projectionInverseValid = 1;
            }
            // A forced matrix already contains the projection. Multiplying by the projection's
            // inverse takes it out again and leaves the world part. The inverse is cached, because
            // it is needed only on this path.
            world = matrixMultiply(matrixMultiply(combinedMatrix, projection.projectionInverse), extProduct);
        }
        // Without an index nothing is recorded, and the vertices go on using the previous
        // worldIndex. The change flags are already cleared, so the next batch does not try again.
        if (const auto index = workload.nextIndex(IndexedArray::World)) {
            worldIndex = *index;
            data.worldTransforms.push_back(world);
            const uint32_t m = uint32_t(modelViewCount - 1);
            // The size is read before the push below, so it is the index this transform is about
            // to get. The vertex start further down works the same way: it names the first vertex
            // that uses the transform.
            workload.transformAddresses.emplace(modelViewPhysicalAddresses[m],
                                                uint32_t(data.transformGroupIndices.size()));
            data.transformGroupIndices.push_back(worldGroups.recordedIndex);
            data.worldTransformSegmentedAddresses.push_back(modelViewSegmentedAddresses[m]);
            data.worldTransformPhysicalAddresses.push_back(modelViewPhysicalAddresses[m]);
            data.worldTransformVertexStarts.push_back(uint32_t(data.srcWorldIndices.size()));
        }
    }

    if (projectionIndex < 0 || projectionChanged || viewportChanged) {
        // Triangles still pending belong to the old projection. flushDrawGroup files them under
        // the pair's latest one, so it must run before a new one is added.
        state->flushDrawGroup();
        addProjection(projectionType(projection.projectionPart));
    }

    if (mode & GeometryLighting) {
        // With lighting off the flag is left alone, so a change made meanwhile is recorded by the
        // first lit batch. Fog and look-at below wait in the same way.
        if (lightsChanged) {
            // The ambient light follows the directional ones, so three lights take four records.
            const uint32_t total = numLights + 1;
            const GBI *gbi = state->interpreter() != nullptr ? state->interpreter()->currentGBI : nullptr;
            const bool positional = (mode & GeometryPositionalLighting) && gbi != nullptr && gbi->pointLighting == 1;
            // The limit keeps the start of the block within the 16 bits that lightIndex has for
            // it. When the block does not fit, the earlier start and total stay in force.
            if (const auto index = workload.nextIndex(IndexedArray::Light);
                index && data.lights.size() + total <= 0x10000) {
                lightRecordStart = *index;
                lightRecordTotal = total;
                for (uint32_t i = 0; i < total; i++) {
                    const std::array<uint8_t, 16> &record = lights[i];
                    RSPLight light;
                    light.col = {recordByte(record, 0) / 255.0f, recordByte(record, 1) / 255.0f,
                                 recordByte(record, 2) / 255.0f};
                    light.colc = {recordByte(record, 4) / 255.0f, recordByte(record, 5) / 255.0f,
                                  recordByte(record, 6) / 255.0f};
                    // In positional mode a non-zero byte 3 marks a point light, whose position is
                    // three 16-bit values. Otherwise bytes 8 to 10 are a signed direction, which
                    // is also turned by extProduct3x4.
                    if (positional && recordByte(record, 3) != 0) {
                        light.posDir = {float(recordHalf(record, 8)), float(recordHalf(record, 10)),
                                        float(recordHalf(record, 12))};
                        light.kc = recordByte(record, 3);
                        light.kl = recordByte(record, 7);
                        light.kq = recordByte(record, 14);
                    } else {
                        const float3 direction = {float(int8_t(recordByte(record, 8))),
                                                  float(int8_t(recordByte(record, 9))),
                                                  float(int8_t(recordByte(record, 10)))};
                        light.posDir = rowTimes3x4(direction, extProduct3x4);
                    }
                    data.lights.push_back(light);
                }
            }
            // Marks the lights as changed for the draw calls too, so that updateDrawCall picks
            // them up.
            state->updateDrawStatusAttribute(DrawAttributeLights);
            lightsChanged = 0;
        }
        lightIndex = uint16_t(lightRecordStart);
        lightRecordCount = uint8_t(lightRecordTotal);
    } else {
        lightIndex = 0;
        lightRecordCount = 0;
    }

    if (mode & GeometryFog) {
        if (fogChanged) {
            // The index is stored plus one in 16 bits, so 0xFFFF itself would wrap to 0, the value
            // for no fog.
            if (const auto index = workload.nextIndex(IndexedArray::Fog); index && *index < 0xFFFF) {
                fogRecord = *index;
                data.fogs.push_back(fog);
            }
            fogChanged = 0;
        }
        fogIndex = uint16_t(fogRecord + 1);
    } else {
        fogIndex = 0;
    }

    const bool textureGen = (mode & GeometryLighting) && (mode & GeometryTextureGen);
    if (textureGen) {
        if (lookAtChanged) {
            if (const auto index = workload.nextIndex(IndexedArray::LookAt); index && *index < 0x3FFF) {
                lookAtRecord = *index;
                data.lookAts.push_back({rowTimes3x4(lookAtX, extProduct3x4), rowTimes3x4(lookAtY, extProduct3x4)});
            }
            lookAtChanged = 0;
        }
        // The low two bits hold the mode and the rest the record: record 5 gives 21, or 23 with
        // linear generation. Zero means no generation. The limit of 0x3FFF above keeps the shifted
        // record within 16 bits.
        lookAtCode = uint16_t(lookAtRecord << 2 | ((mode & GeometryTextureGenLinear) ? 3 : 1));
    } else {
        lookAtCode = 0;
    }

    const size_t firstNew = data.srcWorldIndices.size();
    for (uint32_t v = start; v < end; v++) {
        const RawVertex &raw = vertices[v];
        data.srcPos.insert(data.srcPos.end(),
                           {float(int16_t(raw.words[0] >> 16)), float(int16_t(raw.words[0])),
                            float(int16_t(raw.words[1] >> 16))});
        const uint32_t c = raw.words[3];
        data.srcCol.insert(data.srcCol.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        data.srcViewProjIndices.push_back(viewProjIndex);
        // Maps the slot to its place in the workload. It must be read before the push on the next
        // line, which moves the size on.
        vertexIndices[v] = uint32_t(data.srcWorldIndices.size());
        data.srcWorldIndices.push_back(worldIndex);
        data.srcFogIndices.push_back(fogIndex);
        data.srcLightIndices.push_back(lightIndex);
        data.srcLightCounts.push_back(lightRecordCount);
        data.srcLookAtIndices.push_back(lookAtCode);
        usedVertices.reset(v);
        validVertices.set(v);
        if (zeroVelocities) {
            data.srcVel.insert(data.srcVel.end(), {0.0f, 0.0f, 0.0f});
            data.srcTcVel.insert(data.srcTcVel.end(), {0.0f, 0.0f});
        }
    }

    // Overrides take their floats from an array that the base address lines
    // up with the vertex list; a list below the base or an array reaching
    // past RDRAM overrides nothing.
    for (size_t entry = 0; entry < vertexOverrides.size(); entry++) {
        const VertexOverride &o = vertexOverrides[entry];
        const uint32_t base = fromSegmented(o.baseAddress);
        if (!o.enabled || address < base) {
            continue;
        }
        const RDRAMReader memory(*state);
        const uint64_t arrayAddress = fromSegmented(o.arrayAddress);
        // Entry 0 replaces positions and the later ones velocities. Both arrays have three floats
        // per vertex with this batch at the tail, which holds only because velocities were
        // appended on either loading path.
        std::vector<float> &target = entry == 0 ? data.srcPos : data.srcVel;
        const size_t targetFirst = target.size() - 3 * size_t(end - start);
        for (uint32_t k = 0; k < end - start; k++) {
            // With a base of 0x1000, an address of 0x1040 and a stride of 16, the batch starts at
            // vertex 4. Its third vertex is then number 6, whose floats begin at index 18, or byte
            // 72.
            const uint64_t index = 3 * (uint64_t((address - base) / stride) + k);
            const uint64_t at = arrayAddress + 4 * index;
            if (at + 12 > state->rdramSize) {
                break;
            }
            for (uint32_t j = 0; j < 3; j++) {
                target[targetFirst + 3 * k + j] = memory.f32(uint32_t(at + 4 * j));
            }
        }
    }

    const RSPViewport &viewport = currentViewport();
    // Runs after the overrides, so a replaced position is the one that gets transformed. Screen y
    // is negated because it grows downwards while clip y grows upwards.
    for (size_t n = firstNew; n < data.srcWorldIndices.size(); n++) {
        const float4 clip = pointTimes(data.srcPos[3 * n], data.srcPos[3 * n + 1], data.srcPos[3 * n + 2],
                                       combinedMatrix);
        data.posTransformed.push_back(clip);
        data.posScreen.push_back({clip.x / clip.w * viewport.scale.x + viewport.translate.x,
                                  -clip.y / clip.w * viewport.scale.y + viewport.translate.y,
                                  clip.z / clip.w * viewport.scale.z + viewport.translate.z, 0.0f});
    }
    for (uint32_t v = start; v < end; v++) {
        if (textureGen) {
            // The loaded coordinates are not used with texture generation; the pair carries the
            // texture scales instead.
            data.srcTc.insert(data.srcTc.end(), {float(textureScaleS), float(textureScaleT)});
        } else {
            const uint32_t st = vertices[v].words[2];
            // The divisor is 65536 x 32: the scale is a 16-bit fraction and the coordinate has
            // five fraction bits. A coordinate of 1024 with a scale of 0x8000 gives 16.0.
            data.srcTc.insert(data.srcTc.end(), {int16_t(st >> 16) * float(textureScaleS) / 2097152.0f,
                                                 int16_t(st) * float(textureScaleT) / 2097152.0f});
        }
    }
}

// Opens a projection in the current framebuffer pair. Matrices and viewport are recorded only if
// one of them changed; otherwise the new projection reuses viewProjIndex. The group comes first
// because the record stores its index.
void RSP::addProjection(uint32_t type) {
    Workload &workload = state->currentWorkload();
    DrawData &data = workload.drawData;
    if (projectionGroups.changed) {
        projectionGroups.recordedIndex = uint32_t(data.transformGroups.size());
        data.transformGroups.push_back(projectionGroups.current());
        projectionGroups.changed = 0;
    }
    if (projectionChanged || viewportChanged) {
        if (const auto index = workload.nextIndex(IndexedArray::ViewProj)) {
            const ProjectionEntry &e = currentProjection();
            viewProjIndex = *index;
            workload.transformAddresses.emplace(e.physicalAddress, uint32_t(data.viewProjGroupIndices.size()));
            data.viewTransforms.push_back(matrixMultiply(extMatrix1Inverse, e.viewPart));
            data.projTransforms.push_back(matrixMultiply(extMatrix2Inverse, e.projectionPart));
            data.viewProjTransforms.push_back(matrixMultiply(extProductInverse, e.projection));
            data.viewProjGroupIndices.push_back(projectionGroups.recordedIndex);
            data.viewports.push_back(currentViewport());
            data.viewportOrigins.push_back(viewportOrigins[viewportCount - 1]);
            data.viewportClipRatios.push_back(clipRatios);
        }
        projectionChanged = 0;
        viewportChanged = 0;
    }
    // currentFramebufferPair below needs a pair to exist, so an empty workload has the RDP check
    // for one first.
    if (workload.framebufferPairCount == 0) {
        state->rdp->checkFramebufferPair();
    }
    projectionIndex = int32_t(workload.currentFramebufferPair().addProjection(viewProjIndex, type));
}

} // namespace Tarq
