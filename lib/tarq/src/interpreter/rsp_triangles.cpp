// Triangles by vertex slot, the edits of loaded vertices and the depth
// branches. Culling is the GPU's: a triangle's indices are emitted unless
// both faces are culled, and its facing only decides whether it grows the
// drawn areas of the framebuffer pair.
#include <algorithm>
#include <cmath>

#include "tarq/rsp.h"
#include "tarq/state.h"
#include "tarq/user_configuration.h"

namespace Tarq {

namespace {

// Screen positions far outside any target; a clamp keeps the 10.2
// conversions of huge finite positions defined.
constexpr float ScreenLimit = 65536.0f;

// These return quarter-pixel units, like the scissor. 10.3 truncates to 41, while quarterCeil goes
// up to the next whole pixel, 11, and returns 44, so a box's far edge covers every pixel touched.
int32_t quarterTrunc(float v) { return int32_t(std::trunc(std::clamp(v, -ScreenLimit, ScreenLimit) * 4.0f)); }
int32_t quarterCeil(float v) { return int32_t(std::ceil(std::clamp(v, -ScreenLimit, ScreenLimit))) * 4; }
int32_t nearestQuarter(float v) { return int32_t(std::lround(std::clamp(v, -ScreenLimit, ScreenLimit) * 4.0f)); }

// With m[15] at zero, w has no constant term and depends on position, which marks a perspective
// projection. A y scale near zero rules out degenerate matrices, which count as orthographic.
uint32_t triangleProjectionType(const float4x4 &projectionPart) {
    return projectionPart.m[15] == 0.0f && std::fabs(projectionPart.m[5]) > 1e-6f ? Projection::Perspective
                                                                                  : Projection::Orthographic;
}

} // namespace

// With `raw` set, a, b and c are vertex indices of the workload; otherwise they are slots,
// translated through vertexIndices further down.
void RSP::drawIndexedTriCore(uint32_t a, uint32_t b, uint32_t c, bool raw) {
    const uint32_t g = geometryMode();
    // The zero check matters: a microcode without this constant has mask 0, and (g & 0) == 0 would
    // then drop every triangle.
    if (cullBothMask != 0 && (g & cullBothMask) == cullBothMask) {
        return;
    }
    Workload &workload = state->currentWorkload();
    DrawData &data = workload.drawData;
    if (raw) {
        // Indices the GPU would read out of range are not emitted.
        const size_t vertexCount = data.srcWorldIndices.size();
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            return;
        }
    } else if (!(vertexUsable(a) && vertexUsable(b) && vertexUsable(c))) {
        // A slot not loaded since the workload began has no vertex here.
        return;
    }
    RDP &rdp = *state->rdp;
    rdp.checkFramebufferPair();
    const uint32_t type = triangleProjectionType(currentProjection().projectionPart);
    if (!workload.currentFramebufferPair().lastProjectionMatches(viewProjIndex, type)) {
        // The flush comes before addProjection, so triangles already gathered stay with the
        // projection they were drawn under.
        state->flushDrawGroup();
        addProjection(type);
    }
    FramebufferPair &pair = workload.currentFramebufferPair();
    DrawCall &call = state->call;
    if (call.textureOn != textureOn || call.textureTile != textureTile || call.textureLevels != textureLevels) {
        call.textureOn = textureOn;
        call.textureTile = textureTile;
        call.textureLevels = textureLevels;
        state->updateDrawStatusAttribute(DrawAttributeTexture);
    }
    // Pending state changes have to reach the draw call before this triangle's indices are added,
    // or it would be drawn with the old state.
    if (state->checkDrawStatusChanges()) {
        state->updateDrawCall();
    }

    uint32_t corners[3] = {a, b, c};
    // Swapping two corners reverses the winding, so front culling turns into back culling. The
    // indices and the facing test below then need to handle only one case.
    if ((g & cullBothMask) == cullFrontMask && cullFrontMask != 0) {
        std::swap(corners[0], corners[2]);
    }
    if (!raw) {
        for (uint32_t &corner : corners) {
            // Marks the slot as drawn from, so that a later edit goes to a copy in detachVertex
            // and does not alter this triangle.
            usedVertices.set(corner);
            corner = vertexIndices[corner];
        }
    }
    for (uint32_t corner : corners) {
        rdp.extendTileBounds(data.srcTc[2 * size_t(corner)], data.srcTc[2 * size_t(corner) + 1]);
        data.srcFaceIndices.push_back(corner);
        const uint16_t world = data.srcWorldIndices[corner];
        // The call tracks the range of world matrix indices its vertices use.
        call.minIndex = std::min(call.minIndex, world);
        call.maxIndex = std::max(call.maxIndex, world);
    }
    // The triangle is now fully recorded; the returns below only keep it from growing the drawn
    // areas.
    call.triangleCount++;

    const float4 &p0 = data.posScreen[corners[0]];
    const float4 &p1 = data.posScreen[corners[1]];
    const float4 &p2 = data.posScreen[corners[2]];
    // A vertex at w = 0 has no screen position and draws nothing we can
    // bound.
    for (const float4 *p : {&p0, &p1, &p2}) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
            return;
        }
    }
    if ((g & cullBothMask) != 0) {
        const float ux = p1.x - p0.x, uy = p1.y - p0.y, wx = p2.x - p0.x, wy = p2.y - p0.y;
        // For p0 (0,0), p1 (10,0), p2 (0,10) this gives -100 and the triangle counts as culled;
        // with p1 and p2 exchanged it gives 100. A triangle without area gives 0 and passes, as
        // the single-point ones from testVertex do.
        const float cross = uy * wx - wy * ux;
        if (cross < 0.0f || std::isnan(cross)) {
            return;
        }
    }
    const FixedRect &scissor = rdp.scissor();
    if (scissor.isEmpty()) {
        return;
    }
    pair.fbScissor.merge(scissor);
    const FixedRect box(std::min({quarterTrunc(p0.x), quarterTrunc(p1.x), quarterTrunc(p2.x)}),
                        std::min({quarterTrunc(p0.y), quarterTrunc(p1.y), quarterTrunc(p2.y)}),
                        std::max({quarterCeil(p0.x), quarterCeil(p1.x), quarterCeil(p2.x)}),
                        std::max({quarterCeil(p0.y), quarterCeil(p1.y), quarterCeil(p2.y)}));
    const RSPViewport &v = currentViewport();
    // The viewport edges, widened by the clip ratios. With centre 160, scale 160 and ratios 1 and
    // -1, x runs from 0 to 320 pixels, or 0 to 1280 in quarter units.
    const int32_t x1 = nearestQuarter(v.translate.x - clipRatios[0] * v.scale.x);
    const int32_t y1 = nearestQuarter(v.translate.y - clipRatios[1] * v.scale.y);
    const int32_t x2 = nearestQuarter(v.translate.x - clipRatios[2] * v.scale.x);
    const int32_t y2 = nearestQuarter(v.translate.y - clipRatios[3] * v.scale.y);
    // A negative viewport scale swaps the edges, so they are put in order before the rectangle is
    // built.
    const FixedRect clip(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    const FixedRect area = clip.intersection(scissor.intersection(box));
    if (!area.isEmpty()) {
        pair.colorArea.merge(area);
        if (otherMode().l & 0x20) {
            pair.depthArea.merge(area);
        }
    }
}

// Draws one vertex as a triangle with three equal corners, under test mode 1. The mode is reported
// to State both before and after, so this triangle does not share its state with its neighbours.
void RSP::testVertex(uint32_t slot) {
    if (!vertexUsable(slot)) {
        return;
    }
    vertexTestMode = 1;
    // testVertexEnd needs the vertex index rather than the slot, because the slot may hold another
    // vertex by then.
    vertexTestIndex = vertexIndices[slot];
    state->updateDrawStatusAttribute(DrawAttributeVertexTest);
    drawIndexedTriCore(slot, slot, slot, false);
    vertexTestMode = 0;
    state->updateDrawStatusAttribute(DrawAttributeVertexTest);
}

void RSP::testVertexEnd() {
    vertexTestMode = 2;
    state->updateDrawStatusAttribute(DrawAttributeVertexTest);
    // Drawn raw, since the saved value is an index and not a slot. An index beyond the workload's
    // vertices is ignored by the range check there.
    drawIndexedTriCore(vertexTestIndex, vertexTestIndex, vertexTestIndex, true);
    vertexTestMode = 0;
    state->updateDrawStatusAttribute(DrawAttributeVertexTest);
}

// Returns the index of a vertex that may be edited freely, or UINT32_MAX for a slot that is not
// loaded. A vertex no triangle has used is edited in place; one already drawn is copied to the
// end, so that earlier triangles keep their values.
uint32_t RSP::detachVertex(uint16_t slot) {
    if (!vertexUsable(slot)) {
        return UINT32_MAX;
    }
    if (!usedVertices[slot]) {
        return vertexIndices[slot];
    }
    DrawData &data = state->currentWorkload().drawData;
    const size_t i = vertexIndices[slot];
    // Appends one vertex's elements to an array: for i = 5 and width 3 it copies elements 15 to
    // 17. The arrays run in parallel, so a new per-vertex array must be added to the list below,
    // or indices would drift apart.
    auto copy = [i](auto &array, size_t width) {
        for (size_t k = 0; k < width; k++) {
            array.push_back(array[width * i + k]);
        }
    };
    copy(data.srcPos, 3);
    copy(data.srcVel, 3);
    copy(data.srcCol, 4);
    copy(data.srcTc, 2);
    copy(data.srcTcVel, 2);
    copy(data.srcViewProjIndices, 1);
    copy(data.srcWorldIndices, 1);
    copy(data.srcFogIndices, 1);
    copy(data.srcLightIndices, 1);
    copy(data.srcLightCounts, 1);
    copy(data.srcLookAtIndices, 1);
    copy(data.posTransformed, 1);
    copy(data.posScreen, 1);
    vertexIndices[slot] = uint32_t(data.srcWorldIndices.size() - 1);
    // No triangle uses the copy yet, so further edits go straight to it until it is drawn.
    usedVertices.reset(slot);
    return vertexIndices[slot];
}

void RSP::modifyVertex(uint16_t slot, uint16_t where, uint32_t value) {
    const uint32_t i = detachVertex(slot);
    if (i == UINT32_MAX) {
        return;
    }
    DrawData &data = state->currentWorkload().drawData;
    const uint32_t d = uint32_t(where) - 16;
    // Rotating right by two turns `where` values 16, 20, 24 and 28 into kinds 0 to 3. An unaligned
    // value such as 18 moves its low bits to the top and becomes 0x80000000, and one below 16
    // wraps to a huge number, so both reach the default case.
    const uint32_t kind = (d >> 2) | (d << 30);
    switch (kind) {
    case 0:
        data.srcCol[4 * i] = uint8_t(value >> 24);
        data.srcCol[4 * i + 1] = uint8_t(value >> 16);
        data.srcCol[4 * i + 2] = uint8_t(value >> 8);
        data.srcCol[4 * i + 3] = uint8_t(value);
        // The references to fog and lights are dropped with the old colour, so the vertex no
        // longer points at the records it was loaded with.
        data.srcFogIndices[i] = 0;
        data.srcLightIndices[i] = 0;
        data.srcLightCounts[i] = 0;
        break;
    case 1:
        // Texture coordinates have five fraction bits: the word 0x00400020 gives s = 2 and t = 1.
        data.srcTc[2 * i] = int16_t(value >> 16) / 32.0f;
        data.srcTc[2 * i + 1] = int16_t(value) / 32.0f;
        data.srcLookAtIndices[i] = 0;
        break;
    case 2:
        // The edit is stored as a key and the raw word; an even key, 2 * i, marks x and y and an
        // odd one marks z. The screen position is updated as well, since the triangle bounds and
        // branchZ read it here.
        data.srcModifyPos.insert(data.srcModifyPos.end(), {2 * i, value});
        data.posScreen[i].x = int16_t(value >> 16) / 4.0f;
        data.posScreen[i].y = int16_t(value) / 4.0f;
        break;
    case 3:
        data.srcModifyPos.insert(data.srcModifyPos.end(), {2 * i + 1, value});
        data.posScreen[i].z = float(value) / 65536.0f;
        break;
    default:
        break;
    }
}

void RSP::setVertexColorTexcoord(uint16_t slot, uint32_t color, float s, float t) {
    const uint32_t i = detachVertex(slot);
    if (i == UINT32_MAX) {
        return;
    }
    DrawData &data = state->currentWorkload().drawData;
    data.srcCol[4 * i] = uint8_t(color >> 24);
    data.srcCol[4 * i + 1] = uint8_t(color >> 16);
    data.srcCol[4 * i + 2] = uint8_t(color >> 8);
    data.srcCol[4 * i + 3] = uint8_t(color);
    data.srcTc[2 * i] = s;
    data.srcTc[2 * i + 1] = t;
    // As in modifyVertex, the old records are released because colour and coordinates now come
    // directly from the caller.
    data.srcFogIndices[i] = data.srcLightIndices[i] = data.srcLookAtIndices[i] = 0;
    data.srcLightCounts[i] = 0;
}

// Moves a vertex by `dx` pixels on screen by finding the matching shift of its source position,
// and keeps the source, transformed and screen positions in step.
void RSP::nudgeVertexX(uint16_t slot, float dx) {
    const uint32_t i = detachVertex(slot);
    if (i == UINT32_MAX) {
        return;
    }
    const float m = combinedMatrix.m[0], sx = currentViewport().scale.x;
    // Both values are divisors below; with either near zero, no finite shift would give the wanted
    // movement.
    if (std::fabs(m) < 1e-8f || std::fabs(sx) < 1e-8f) {
        return;
    }
    DrawData &data = state->currentWorkload().drawData;
    // Screen x is clip x / w * sx plus the centre, and clip x grows by m per source unit. With w =
    // 2, dx = 4, sx = 160 and m = 0.5 the shift is 0.1: clip x gains 0.05, and 0.05 / 2 * 160 is 4
    // pixels.
    const float d = data.posTransformed[i].w * dx / (sx * m);
    data.srcPos[3 * size_t(i)] += d;
    data.posTransformed[i].x += d * m;
    data.posScreen[i].x += dx;
}

// Leaves the cursor one 8-byte command before the target, so that the step past the current
// command lands on it.
void RSP::branchTo(uint32_t address, const uint8_t *&cursor) {
    // Kept as an address; the walk checks the target before it reads.
    cursor = reinterpret_cast<const uint8_t *>(reinterpret_cast<uintptr_t>(state->rdram) + fromSegmented(address) - 8);
}

void RSP::branchZ(uint32_t address, uint16_t slot, uint32_t depth, const uint8_t *&cursor) {
    if (slot >= VertexSlots) {
        return;
    }
    const bool forced = forceBranch || (state->core.enhancementConfig != nullptr &&
                                        state->core.enhancementConfig->forceBranch);
    // A forced branch is taken even when the slot holds no usable vertex; without forcing, such a
    // slot never branches.
    bool taken = forced;
    if (!taken && vertexUsable(slot)) {
        const float z = state->currentWorkload().drawData.posScreen[vertexIndices[slot]].z;
        // The depth is 16.16 fixed point, and z was divided by 1024 through the viewport. For z =
        // 0.5 the limit is 512, so depth 0x02010000 (513) branches and 0x02000000 (512) does not.
        taken = float(depth) * (1.0f / 65536.0f) > z * 1024.0f;
    }
    if (taken) {
        branchTo(address, cursor);
    }
}

void RSP::branchW(uint32_t address, uint16_t slot, uint32_t depth, const uint8_t *&cursor) {
    if (slot >= VertexSlots) {
        return;
    }
    const bool forced = forceBranch || (state->core.enhancementConfig != nullptr &&
                                        state->core.enhancementConfig->forceBranch);
    bool taken = forced;
    if (!taken && vertexUsable(slot)) {
        // Here the depth is a whole number compared directly with the vertex's w, so nearer
        // vertices, with a smaller w, take the branch.
        taken = float(depth) > state->currentWorkload().drawData.posTransformed[vertexIndices[slot]].w;
    }
    if (taken) {
        branchTo(address, cursor);
    }
}

} // namespace Tarq
