/*
 * Holds what one frame records for later rendering: framebuffer pairs, their projections and draw
 * calls, lights, memory snapshots and the flat arrays the draws index into. Data enters from the
 * top down: addFramebufferPair opens a pair, addProjection a projection in it, and addDrawCall
 * files the draw there while it updates the pair's summary flags. Counts, not vector sizes, say
 * what is live, since storage outlasts the frame. Workload::reset must therefore run before a new
 * frame, which begin does.
 */
#include "tarq/workload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tarq/matrix.h"
#include "tarq/raster_shader_cache.h"

namespace Tarq {

namespace {

// The other modes' colour dither setting "off".
constexpr uint32_t DitherDisabled = 3;

// Grow-only arrays with a live count: the storage behind the count stays
// and keeps its own inner storage for the next frame.
template <typename T>
T &growTo(std::vector<T> &array, uint32_t count) {
    // The count must be at least one, as the last live element is returned. An array of 4 that
    // needs a fifth reserves 10. The reference lasts until the array grows again, and a reused
    // element still holds its old values.
    if (array.size() < count) {
        if (array.capacity() < count) {
            array.reserve(size_t{count} * 2);
        }
        array.resize(count);
    }
    return array[count - 1];
}

// Memory is kept as 32-bit words in swapped byte order, so address 0 reads byte 3 and address 5
// reads byte 6.
uint8_t rdramByte(const uint8_t *rdram, uint32_t address) { return rdram[address ^ 3]; }

}  // namespace

// Slots are reused from earlier frames, so every count and rectangle starts over here, while
// drawCalls and lights keep their storage for growTo.
void Projection::init(uint32_t newTransformIndex, uint32_t newType) {
    type = newType;
    transformIndex = newTransformIndex;
    drawCallCount = 0;
    lightCount = 0;
    ownLightCount = NoPresetLights;
    flag = 0;
    scissor.reset();
    lightList.reset();
}

void Projection::addDrawCall(const DrawCall &call) {
    drawCallCount++;
    growTo(drawCalls, drawCallCount) = call;
    // A draw with an empty scissor is still recorded but must not stretch the projection's merged
    // rectangle.
    if (!call.scissor.isEmpty()) {
        scissor.merge(call.scissor);
    }
}

void Projection::addLight(const ProjectionLight &light) {
    lightCount++;
    growTo(lights, lightCount) = light;
}

void FramebufferPair::init() {
    flags = 0;
    flushReason = 0;
    displayListAddress = 0;
    displayListCounter = 0;
    projectionCount = 0;
    reserved = 0;
    drawCallCount = 0;
    depthRead = 0;
    depthWrite = 0;
    earlierPairsFirst = 0;
    // Starts true because addDrawCall can only clear it; a pair without draws therefore still has
    // it set.
    onlyFillRectangles = 1;
    std::fill(std::begin(ditherCounts), std::end(ditherCounts), 0u);
    discardAddresses.clear();
    startOperations.clear();
    endOperations.clear();
    fbScissor.reset();
    colorArea.reset();
    depthArea.reset();
}

uint32_t FramebufferPair::addProjection(uint32_t transformIndex, uint32_t type) {
    projectionCount++;
    // growTo may hand back a projection from an earlier frame, so init must run on it before
    // anything is added.
    growTo(projections, projectionCount).init(transformIndex, type);
    return projectionCount - 1;
}

bool FramebufferPair::lastProjectionMatches(uint32_t transformIndex, uint32_t type) const {
    if (projectionCount == 0) {
        return false;
    }
    // Only the newest projection is compared. Joining an older one would move a draw ahead of
    // those recorded in between.
    const Projection &last = projections[projectionCount - 1];
    return last.transformIndex == transformIndex && last.type == type;
}

void FramebufferPair::addDrawCall(const DrawCall &call) {
    // Needs a projection to have been added first. The pair's colour format and size must be set
    // too, as the dither choice below reads them.
    Projection &projection = projections[projectionCount - 1];
    projection.addDrawCall(call);
    depthRead |= (call.otherModeL >> 4) & 1;
    depthWrite |= (call.otherModeL >> 5) & 1;
    // The two cycle type bits are 0 for one cycle, 1 for two, 2 for copy and 3 for fill. One draw
    // of another kind clears the flag for the whole pair.
    const bool fillCycle = ((call.otherModeH >> 20) & 3) == 3;
    onlyFillRectangles = onlyFillRectangles && projection.type == Projection::Rectangle && fillCycle;
    drawCallCount++;
    // Fill and copy modes write their pixels as they come; only the one- and
    // two-cycle pipelines dither, so only their draws say how the image is
    // dithered. A draw the raster program dithered already holds the image's
    // values and asks for none.
    if (((call.otherModeH >> 20) & 3) < 2) {
        const bool dithered =
            ditheredByRasterProgram(call.otherModeL, call.otherModeH, rasterDitherColorSize(colorFormat, colorSize));
        ditherCounts[dithered ? DitherDisabled : (call.otherModeH >> 6) & 3]++;
    }
}

bool FramebufferPair::hasBlendedRectangles() const {
    // False comes back only for a pair whose single draw is a rectangle with one of the blend
    // settings tested below. Empty pairs and pairs with several draws leave here with true.
    if (drawCallCount != 1) {
        return true;
    }
    for (uint32_t p = 0; p < projectionCount; ++p) {
        const Projection &projection = projections[p];
        if (projection.type != Projection::Rectangle || projection.drawCallCount == 0) {
            continue;
        }
        const DrawCall &call = projection.drawCalls[0];
        const uint32_t cycleType = (call.otherModeH >> 20) & 3;
        int32_t cycles = cycleType == 0 ? 1 : cycleType == 1 ? 2 : 0;
        // Without forced blending the last cycle does not count: two cycles become one, and one
        // becomes none, which skips the draw.
        if (((call.otherModeL >> 14) & 1) == 0) {
            cycles = std::max(cycles - 1, 0);
        }
        if (cycles == 0) {
            continue;
        }
        // Constant alpha, blend colour, memory alpha: a rectangle laid over
        // what is already there.
        const bool firstCycle = (call.otherModeL & 0x0CCC0000u) == 0x0C840000u;
        // Each mask picks three two-bit selectors of its cycle, and both patterns ask for 3, 2 and
        // 1 in them. The second cycle is tested only when two cycles remain.
        const bool secondCycle = (call.otherModeL & 0x03330000u) == 0x03210000u && cycles != 1;
        if (firstCycle || secondCycle) {
            return false;
        }
    }
    return true;
}

void LightList::reset() {
    directional.clear();
    spare.clear();
    ambientSum = {};
    ambientCount = 0;
}

void LightList::addDirectionalLight(const uint8_t *rdram, uint32_t address, bool skipPointLights) {
    // Byte 3 of the light record is nonzero for a point light. Bytes 0 to 2 hold the colour and
    // bytes 8 to 10 the signed direction.
    if (skipPointLights && rdramByte(rdram, address + 3) != 0) {
        return;
    }
    const float4 c = {rdramByte(rdram, address) / 255.0f, rdramByte(rdram, address + 1) / 255.0f,
                      rdramByte(rdram, address + 2) / 255.0f, 0.0f};
    // The weight is the squared length of the colour, so bright lights dominate: pure red weighs
    // 1, half grey 0.75 and black nothing.
    const float w = c.x * c.x + c.y * c.y + c.z * c.z;
    const float4 d = {static_cast<int8_t>(rdramByte(rdram, address + 8)) / 127.0f,
                      static_cast<int8_t>(rdramByte(rdram, address + 9)) / 127.0f,
                      static_cast<int8_t>(rdramByte(rdram, address + 10)) / 127.0f, 0.0f};
    for (Directional &entry : directional) {
        // Exact comparison of floats works because equal direction bytes give equal quotients.
        // Lights from one direction merge into one entry.
        if (entry.direction.x == d.x && entry.direction.y == d.y && entry.direction.z == d.z) {
            entry.colorSum.x += c.x * w;
            entry.colorSum.y += c.y * w;
            entry.colorSum.z += c.z * w;
            entry.weight += w;
            return;
        }
    }
    directional.push_back({d, {c.x * w, c.y * w, c.z * w, 0.0f}, w});
}

void LightList::addAmbientLight(const uint8_t *rdram, uint32_t address) {
    ambientSum.x += rdramByte(rdram, address) / 255.0f;
    ambientSum.y += rdramByte(rdram, address + 1) / 255.0f;
    ambientSum.z += rdramByte(rdram, address + 2) / 255.0f;
    ambientCount++;
}

ProjectionLight LightList::estimate(float intensity, float distance) const {
    const Directional *best = nullptr;
    float bestWeight = 0.0f;
    for (const Directional &entry : directional) {
        // The strict test against a start of zero keeps black lights out, so the division by
        // weight below cannot be by zero. On a tie the earlier entry stays.
        if (entry.weight > bestWeight) {
            best = &entry;
            bestWeight = entry.weight;
        }
    }
    float3 d = {0.5f, 1.0f, 0.0f};
    float3 color = {0.8f, 0.7f, 0.6f};
    if (best != nullptr) {
        d = {best->direction.x, best->direction.y, best->direction.z};
        // Undoes the weighting: reds of 1 and 0.5 sum to 1.125 with a weight of 1.25, which gives
        // 0.9.
        color = {best->colorSum.x / best->weight, best->colorSum.y / best->weight, best->colorSum.z / best->weight};
    }
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    ProjectionLight light;
    light.position = {d.x / length * distance, d.y / length * distance, d.z / length * distance};
    light.direction = d;
    light.diffuseColor = {color.x * intensity, color.y * intensity, color.z * intensity};
    light.attenuationRadius = 1e11f;
    // Radius and distance grow together, so the light looks equally large from the origin at any
    // distance.
    light.pointRadius = 0.01f * distance;
    light.spotFalloffCosine = 1.0f;
    light.spotMaxCosine = 1.0f;
    light.specularColor = {color.x * intensity * 0.5f, color.y * intensity * 0.5f, color.z * intensity * 0.5f};
    light.shadowOffset = 0.0f;
    light.attenuationExponent = 1.0f;
    light.flickerIntensity = 0.0f;
    light.groupBits = 1;
    return light;
}

void ByteLog::init() {
    used = 0;
    bytes.clear();
    entries.clear();
}

// Unlike init, this leaves the byte array at its full size, so the next frame's appends need not
// grow and fill it again.
void ByteLog::reset() {
    used = 0;
    entries.clear();
}

bool ByteLog::append(uint32_t operation, uint32_t address, const void *data, uint32_t length) {
    // In 64 bits: used + length and the growth by half again both pass
    // 32 bits long before memory runs out.
    const uint64_t end = uint64_t{used} + length;
    const uint64_t cap = std::min<uint64_t>(limit, UINT32_MAX);
    // A refused append changes nothing: the earlier entries and the used count stay as they were.
    if (end > cap) {
        return false;
    }
    if (bytes.size() < end) {
        // Grows by half again: 100 bytes used plus 20 new ones make room for 180, but no more than
        // the cap.
        bytes.resize(static_cast<size_t>(std::min(end * 3 / 2, cap)));
    }
    const uint32_t pos = used;
    used = static_cast<uint32_t>(end);
    if (length != 0) {
        std::memcpy(bytes.data() + pos, data, length);
    }
    // Entries hold an offset, not a pointer, because a later resize may move the bytes.
    entries.push_back({operation, address, pos, length});
    return true;
}

std::optional<ByteLog::Entry> ByteLog::find(uint32_t operation, uint32_t address) const {
    // Searches from the newest entry back, so the latest bytes logged at or before the operation
    // win. The address must match exactly; a range that merely covers it is not found.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->address == address && it->operation <= operation) {
            return *it;
        }
    }
    return std::nullopt;
}

void DrawData::reset() {
    auto clearAll = [](auto &...arrays) { (arrays.clear(), ...); };
    clearAll(srcPos, srcVel, srcTc, srcTcVel, srcCol, srcViewProjIndices, srcWorldIndices, srcFogIndices,
             srcLightIndices, srcLightCounts, srcLookAtIndices, srcFaceIndices, srcModifyPos, posTransformed,
             posScreen, rdpParams, callPresetRecords, renderParams, viewTransforms, projTransforms,
             viewProjTransforms, interpViewTransforms, interpProjTransforms, interpViewProjTransforms,
             prevViewTransforms, prevProjTransforms, prevViewProjTransforms, worldTransforms, prevWorldMats,
             invTWorldMats, worldMats, rdpTiles, interpRdpTiles, gpuTiles, callTiles, viewports,
             viewportClipRatios, viewportOrigins, fogs, lights, lookAts, interpLookAts, loadOperations, triPos,
             triTc, triCol, transformGroups, transformGroupIndices, viewProjGroupIndices,
             worldTransformSegmentedAddresses, worldTransformPhysicalAddresses, worldTransformVertexStarts);
    // Entry 0 of the transform and viewport arrays is a default, so index 0 is valid before the
    // game loads anything and the first real matrix gets index 1. Arrays that run in parallel must
    // each receive their entry here. Fogs, lights and look-ats have no default and start at 0.
    viewTransforms.push_back(matrixIdentity);
    projTransforms.push_back(matrixIdentity);
    viewProjTransforms.push_back(matrixIdentity);
    worldTransforms.push_back(matrixIdentity);
    viewports.push_back({});
    viewportClipRatios.push_back({1, 1, -1, -1});
    viewportOrigins.push_back(0);
    transformGroups.push_back({});
    transformGroupIndices.push_back(0);
    viewProjGroupIndices.push_back(0);
    worldTransformSegmentedAddresses.push_back(0);
    worldTransformPhysicalAddresses.push_back(0);
    worldTransformVertexStarts.push_back(0);
}

Workload::Workload() { reset(); }

void Workload::begin(uint64_t counter) {
    reset();
    // Set after reset, which zeroes the counter.
    displayListCounter = counter;
}

void Workload::reset() {
    displayListCounter = 0;
    framebufferPairCount = 0;
    closedPairCount = 0;
    drawCallCount = 0;
    gameRate = 0;
    workloadId = 0;
    testZIndexCount = 0;
    ditherNoiseStrength = 1.0f;
    warnings.clear();
    callRanges.clear();
    presetRecords.clear();
    ramSnapshots.reset();
    transformAddresses.clear();
    secondaryMap.clear();
    if (framebufferPairs.empty()) {
        framebufferPairs.reserve(2);
        framebufferPairs.resize(1);
    }
    // Slot 0 exists even while the live count is 0, and is cleared here so that nothing of the
    // last frame shows through it.
    framebufferPairs[0].init();
    drawData.reset();
    drawDataCounts = {};
    indexSpaceFull = {};
    // The output buffers stay for the next frame, their vertices do not: a
    // full sync of the new frame processes its own from the first.
    resetProcessedVertices();
    resetWorldVertices();
}

bool Workload::addFramebufferPair(uint32_t colorAddress, uint8_t colorFormat, uint8_t colorSize,
                                  uint16_t colorWidth, uint32_t depthAddress) {
    bool added = false;
    FramebufferPair *pair;
    // An empty last pair is taken over instead of leaving a pair without work behind, and false
    // tells the caller that no index was added.
    if (framebufferPairCount > 0 && framebufferPairs[framebufferPairCount - 1].isEmpty()) {
        pair = &framebufferPairs[framebufferPairCount - 1];
    } else {
        framebufferPairCount++;
        pair = &growTo(framebufferPairs, framebufferPairCount);
        added = true;
    }
    pair->init();
    pair->colorAddress = colorAddress;
    pair->colorFormat = colorFormat;
    pair->colorSize = colorSize;
    pair->colorWidth = colorWidth;
    pair->depthAddress = depthAddress;
    return added;
}

// Gives the index the next entry will have, without adding it. Sizes 0 to 65535 fit in 16 bits; at
// 65536 the array is marked full and stays so until reset.
std::optional<uint16_t> Workload::nextIndex(IndexedArray array) {
    size_t size = 0;
    switch (array) {
    case IndexedArray::ViewProj:
        size = drawData.viewProjTransforms.size();
        break;
    case IndexedArray::World:
        size = drawData.worldTransforms.size();
        break;
    case IndexedArray::Fog:
        size = drawData.fogs.size();
        break;
    case IndexedArray::Light:
        size = drawData.lights.size();
        break;
    case IndexedArray::LookAt:
        size = drawData.lookAts.size();
        break;
    case IndexedArray::Count:
        return std::nullopt;
    }
    bool &full = indexSpaceFull[static_cast<size_t>(array)];
    if (size <= 0xFFFF && !full) {
        return static_cast<uint16_t>(size);
    }
    if (!full) {
        full = true;
        // The names follow the order of IndexedArray. Count has no name, and has already returned
        // above.
        static const char *const names[] = {"view-projection transforms", "world transforms", "fogs", "lights",
                                            "look-at directions"};
        Warning warning;
        warning.kind = IndexSpaceWarning;
        warning.text = std::string("More than 65536 ") + names[static_cast<size_t>(array)] +
                       " in one frame: later ones are not recorded.";
        std::fprintf(stderr, "%s\n", warning.text.c_str());
        warnings.push_back(std::move(warning));
    }
    return std::nullopt;
}

}  // namespace Tarq
