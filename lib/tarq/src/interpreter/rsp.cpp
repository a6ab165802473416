/*
 * Holds the RSP side of the interpreter's state: stacks of matrices, viewports, modes and
 * transform groups, plus segments, lights, fog and texture settings. Command handlers resolve an
 * address through the segment table, read RDRAM and store the result in the top entry of a stack
 * or in a plain field. Most then raise a changed flag or tell State which draw attribute moved, so
 * that dependent work can wait until something is drawn. The combined matrix is such a derived
 * value: updateCombinedMatrix rebuilds it from the two stack tops and clears its flags. Other
 * modes and image addresses are also passed on to the RDP.
 */
#include "tarq/rsp.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "rsp_memory.h"
#include "tarq/fixed_matrix.h"
#include "tarq/gbi.h"
#include "tarq/interpreter.h"
#include "tarq/matrix.h"
#include "tarq/projection.h"
#include "tarq/state.h"
#include "tarq/transform_interpolation.h"

namespace Tarq {

namespace {

static_assert(offsetof(TransformGroup, edit) - offsetof(TransformGroup, interpolation) == 12,
              "the 13 flag bytes of a transform group are copied as one block");

// The copy starts at `interpolation` and its last byte, flags[12], lands on `edit`, which the
// assertion above pins 12 bytes further on. A field added between the two would shift that, so the
// flag layout and the count of 13 must change together.
void setGroupFlags(TransformGroup &group, const uint8_t flags[13]) { std::memcpy(&group.interpolation, flags, 13); }

// A microcode without the constant gets 0, which as a mask matches no bit. Tests of the form (bits
// & mask) == mask hold for 0, so they need their own check for zero.
uint32_t constant(const GBI &gbi, GBIConstant id) {
    const auto found = gbi.constants.find(id);
    return found == gbi.constants.end() ? 0 : found->second;
}

// Pushing duplicates the top entry, so the current value stays the same until something edits the
// copy. It reads stack[count - 1] and so needs a count of at least 1; a full stack is left as it
// is.
template <typename T, size_t N> void pushEntry(std::array<T, N> &stack, int32_t &count) {
    if (count < int32_t(N)) {
        stack[count] = stack[count - 1];
        count++;
    }
}

// The bottom entry is never removed, which keeps the count at 1 or more for pushEntry and the
// current-entry accessors. The result tells the caller whether the top changed and flags have to
// be raised.
bool popEntry(int32_t &count) {
    if (count < 2) {
        return false;
    }
    count--;
    return true;
}

} // namespace

float4x4 matrixInverseOrIdentity(const float4x4 &m) {
    float4x4 inverseTranspose;
    if (!matrixInverseTranspose(m, inverseTranspose)) {
        return matrixIdentity;
    }
    float4x4 r;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            // The helper yields the inverse already transposed, so swapping row and column here
            // turns it back into the plain inverse.
            r.m[row * 4 + column] = inverseTranspose.m[column * 4 + row];
        }
    }
    return r;
}

RSP::RSP(State *owner) : state(owner) { reset(); }

void RSP::reset() {
    // Each stack starts with one live entry rather than empty, because the top is read without a
    // check for emptiness.
    modelViewCount = projectionCount = viewportCount = otherModeCount = geometryModeCount = 1;
    modelViewStack.fill({});
    modelViewSegmentedAddresses.fill(0);
    modelViewPhysicalAddresses.fill(0);
    projections[0] = {};
    viewports[0] = {{0, 0, 0}, {0, 0, 0}};
    clipRatios = {1, 1, -1, -1};
    vertices = {};
    vertexIndices.fill(0);
    usedVertices.reset();
    validVertices.reset();
    for (auto &light : lights) {
        light.fill(0);
    }
    segments.fill(0);
    combinedMatrix = {};
    textureTile = textureLevels = textureOn = 0;
    textureScaleS = textureScaleT = 0;
    viewProjIndex = worldIndex = fogIndex = lightIndex = lookAtCode = 0;
    lightRecordCount = 0;
    projectionIndex = -1;
    projectionChanged = projectionInverseValid = viewportChanged = modelViewChanged = combinedForced = 0;
    lightsChanged = 0;
    numLights = 0;
    fogRecord = lightRecordStart = lightRecordTotal = lookAtRecord = 0;
    fog = {0.0f, 0.0f};
    lookAtX = {};
    lookAtY = {};
    otherModes[0] = {0, 0x00080CFF};
    geometryModes[0] = 0x00800000;
    // Fog and look-at start out as changed, unlike the matrices and lights, which start with their
    // flags cleared.
    fogChanged = 1;
    lookAtChanged = 1;
    resetExtended();
}

void RSP::resetExtended() {
    vertexTestMode = 0;
    vertexTestIndex = 0;
    viewportOriginMode = 0x800;
    viewportOffsetX = viewportOffsetY = 0;
    viewportOrigins[0] = 0x800;
    // Both group stacks fall back to a single default group, and whatever had been pushed is
    // dropped.
    for (GroupStack *stack : {&worldGroups, &projectionGroups}) {
        stack->count = 1;
        stack->changed = 0;
        stack->groups[0] = TransformGroup{};
        stack->recordedIndex = 0;
    }
    extMatrix1 = extMatrix2 = extProduct = matrixIdentity;
    // The inverses are stored beside their matrices and must match them; the identity is its own
    // inverse, so no computation is needed here.
    extMatrix1Inverse = extMatrix2Inverse = extProductInverse = matrixIdentity;
    extProduct3x4 = matrixIdentity;
    vertexOverrides = {};
    forceBranch = 0;
}

// The masks are looked up once per microcode, so matrix and triangle commands can test plain
// integers instead of searching the constant map each time.
void RSP::setGBI(const GBI &gbi) {
    noNearClipping = (gbi.flags >> 8) & 0xFF;
    cullBothMask = constant(gbi, G_CULL_BOTH);
    cullFrontMask = constant(gbi, G_CULL_FRONT);
    projectionMask = constant(gbi, G_MTX_PROJECTION);
    loadMask = constant(gbi, G_MTX_LOAD);
    pushMask = constant(gbi, G_MTX_PUSH);
    smoothShadingMask = constant(gbi, G_SHADING_SMOOTH);
}

void RSP::setNoNearClipping(bool enabled) {
    const uint8_t value = enabled ? 1 : 0;
    if (value != noNearClipping) {
        // The flush has to come before the write, so that triangles gathered so far are closed
        // under the old setting. An unchanged value skips it and does not split the draw.
        state->flushDrawGroup();
        noNearClipping = value;
    }
}

// Bits 24 to 27 choose the segment and the low 24 bits are the offset: with segments[6] at
// 0x200000, address 0x06001000 becomes 0x201000. Under extended addressing an address with its top
// bit set is already resolved and bypasses the table.
uint32_t RSP::fromSegmentedUnmasked(uint32_t address) const {
    if (state->extendedAddressing && (address & 0x80000000u)) {
        return address;
    }
    return (address & 0xFFFFFFu) + segments[(address >> 24) & 0xF];
}

uint32_t RSP::fromSegmented(uint32_t address) const {
    const uint32_t physical = fromSegmentedUnmasked(address);
    // The test is made on the sum, so a segment base with the top bit set takes this path as well:
    // base 0x80400000 plus offset 0x1000 gives 0x00401000. Such addresses keep their low bits,
    // while ordinary ones are cut to 24 bits and rounded down to a multiple of 8.
    if (state->extendedAddressing && (physical & 0x80000000u)) {
        return physical & 0x7FFFFFFFu;
    }
    return physical & 0xFFFFF8u;
}

void RSP::setSegment(uint32_t index, uint32_t base) { segments[index & 0xF] = base; }

float4x4 RSP::readFloatMatrix(uint32_t physical) const {
    const uint8_t *p = state->fromRDRAM(physical, 64);
    float4x4 m;
    // RDRAM holds host-order words, so the sixteen floats can be copied as they stand, with no
    // byte swapping.
    std::memcpy(m.m, p, 64);
    return m;
}

void RSP::matrix(uint32_t address, uint8_t parameters) {
    const uint32_t physical = fromSegmented(address);
    updateMatrix(fixedMatrixToFloat(state->fromRDRAM(physical, 64)), address, parameters);
}

void RSP::matrixFloat(uint32_t address, uint8_t parameters) {
    updateMatrix(readFloatMatrix(fromSegmented(address)), address, parameters);
}

// New matrices multiply from the left, so the latest one applies to a vertex first. For
// projections the product is kept whole and also as a view part and a projection part, which
// drawIndexedTriCore uses to classify the projection.
void RSP::updateMatrix(const float4x4 &m, uint32_t address, uint8_t parameters) {
    const uint32_t physical = fromSegmented(address);
    if (parameters & projectionMask) {
        ProjectionEntry &e = currentProjection();
        if (parameters & loadMask) {
            e.projection = m;
            // A projective matrix may have a camera transform baked in, so it is split in two.
            // Anything else is kept whole as the projection part, with an identity view.
            if (matrixIsProjective(m)) {
                const ViewProjection split = splitViewProjection(m);
                e.viewPart = split.view;
                e.projectionPart = split.projection;
            } else {
                e.projectionPart = m;
                e.viewPart = matrixIdentity;
            }
        } else {
            e.projection = matrixMultiply(m, e.projection);
            // An affine matrix multiplied onto the projection is treated as camera movement. Since
            // m * (view * projection) equals (m * view) * projection, folding it into the view
            // part leaves the product of both parts correct.
            if (matrixIsAffine(m) && !matrixIsIdentity(m)) {
                e.viewPart = matrixMultiply(m, e.viewPart);
            } else {
                e.projectionPart = matrixMultiply(m, e.projectionPart);
            }
        }
        e.segmentedAddress = address;
        e.physicalAddress = physical;
        projectionChanged = 1;
        projectionInverseValid = 0;
    } else {
        // The push comes first, so that the load or multiply below changes the copy and a later
        // pop brings the old matrix back. On a full stack the top itself is changed.
        if ((parameters & pushMask) && modelViewCount < ModelViewStackSize) {
            pushEntry(modelViewStack, modelViewCount);
        }
        float4x4 &top = currentModelView();
        top = (parameters & loadMask) ? m : matrixMultiply(m, top);
        // pushEntry copies only the matrix, so the address entries of a newly pushed level hold
        // nothing useful until they are written here.
        modelViewSegmentedAddresses[modelViewCount - 1] = address;
        modelViewPhysicalAddresses[modelViewCount - 1] = physical;
    }
    // Raised for projection changes too, because the combined matrix depends on both stacks.
    modelViewChanged = 1;
}

// Stops at the last matrix, so an oversized count ends early and a pop with nothing to remove
// raises no flag.
void RSP::popMatrix(uint32_t count) {
    for (uint32_t i = 0; i < count && modelViewCount > 1; i++) {
        modelViewCount--;
        modelViewChanged = 1;
    }
}

void RSP::pushMatrices() { pushEntry(projections, projectionCount); }

void RSP::popMatrices() {
    if (popEntry(projectionCount)) {
        // Only the projection stack was popped, but the combined matrix was built from the old
        // projection and is now stale.
        modelViewChanged = 1;
        projectionChanged = 1;
        projectionInverseValid = 0;
    }
}

void RSP::forceMatrix(uint32_t address) {
    combinedMatrix = fixedMatrixToFloat(state->fromRDRAM(fromSegmented(address), 64));
    // Clears the mark that the combined matrix is out of date, since the loaded matrix stands in
    // for the product of the stacks. combinedForced records that origin until updateCombinedMatrix
    // next runs.
    modelViewChanged = 0;
    combinedForced = 1;
}

// Patches two neighbouring 16-bit halves of a fixed-point matrix in place. The signed offset picks
// the matrix: -0x80 to -0x41 is the model-view, -0x40 to -1 the projection and 0 to 0x3F the
// combined matrix; other offsets are ignored.
void RSP::setMatrixWord(uint16_t offset, uint32_t value) {
    const int32_t o = int16_t(offset);
    if (o < -0x80 || o > 0x3F) {
        return;
    }
    float4x4 *target;
    int32_t k;
    if (o >= 0) {
        target = &combinedMatrix;
        k = o;
        combinedForced = 1;
    } else if (o >= -0x40) {
        target = &currentProjection().projection;
        k = o + 0x40;
        projectionChanged = 1;
        projectionInverseValid = 0;
        // The combined matrix is made from the projection too.
        modelViewChanged = 1;
    } else {
        target = &currentModelView();
        k = o + 0x80;
        modelViewChanged = 1;
    }
    // A fixed-point matrix stores sixteen integer halves in its first 32 bytes and the sixteen
    // fractions after them. Offset 0x24 is thus a fraction with j = 4, which gives row 0, column
    // 2, and the word covers columns 2 and 3.
    const bool fraction = k >= 0x20;
    const int32_t j = fraction ? k - 0x20 : k;
    const int row = j >> 3;
    const int column = (j >> 1) & 3;
    const uint16_t high = uint16_t(value >> 16), low = uint16_t(value);
    // A word at an odd half-word offset has no element right of its last
    // column; its low half is dropped.
    const bool second = column < 3;
    if (fraction) {
        fixedMatrixSetFraction(*target, row, column, high);
        if (second) {
            fixedMatrixSetFraction(*target, row, column + 1, low);
        }
    } else {
        fixedMatrixSetInteger(*target, row, column, int16_t(high));
        if (second) {
            fixedMatrixSetInteger(*target, row, column + 1, int16_t(low));
        }
    }
}

void RSP::updateCombinedMatrix() {
    combinedMatrix = matrixMultiply(currentModelView(), currentProjection().projection);
    modelViewChanged = 0;
    combinedForced = 0;
}

void RSP::loadExtMatrix(uint32_t address, float4x4 &m, float4x4 &inverse) {
    m = readFloatMatrix(fromSegmented(address));
    inverse = matrixInverseOrIdentity(m);
    // `m` and `inverse` refer to the members themselves, so the product already sees the newly
    // loaded matrix. It must stay below the load.
    extProduct = matrixMultiply(extMatrix1, extMatrix2);
    extProduct3x4 = extProduct;
    // Clearing the last row removes the translation, which leaves a variant that only rotates and
    // scales.
    extProduct3x4.m[12] = extProduct3x4.m[13] = extProduct3x4.m[14] = 0.0f;
    extProduct3x4.m[15] = 1.0f;
    extProductInverse = matrixInverseOrIdentity(extProduct);
    projectionChanged = modelViewChanged = lightsChanged = lookAtChanged = 1;
}

void RSP::setExtMatrix1(uint32_t address) { loadExtMatrix(address, extMatrix1, extMatrix1Inverse); }

void RSP::setExtMatrix2(uint32_t address) { loadExtMatrix(address, extMatrix2, extMatrix2Inverse); }

void RSP::loadViewport(uint32_t address) {
    setViewport(address, viewportOriginMode, viewportOffsetX, viewportOffsetY);
}

void RSP::setViewport(uint32_t address, uint16_t originMode, int16_t offsetX, int16_t offsetY) {
    const RDRAMReader memory(*state);
    const uint32_t p = fromSegmented(address);
    RSPViewport &v = currentViewport();
    // X and y are stored in quarter pixels, so a raw 640 means 160 pixels; z is scaled by 1024
    // instead, which branchZ multiplies back.
    v.scale = {memory.s16(p) / 4.0f, memory.s16(p + 2) / 4.0f, memory.s16(p + 4) / 1024.0f};
    // The origin and the offsets are applied to the raw quarter-pixel value, before the division,
    // so an offset of 4 moves the viewport by one pixel.
    const int32_t tx = state->rdp->applyOrigin(memory.s16(p + 8), originMode) + offsetX;
    v.translate = {tx / 4.0f, (memory.s16(p + 10) + offsetY) / 4.0f, memory.s16(p + 12) / 1024.0f};
    viewportOrigins[viewportCount - 1] = originMode;
    viewportChanged = 1;
}

void RSP::pushViewport() {
    if (viewportCount < StackSize) {
        // Must run before pushEntry raises the count: here viewportCount is still the index of the
        // new entry. The bound keeps a push on a full stack from writing past the origins.
        viewportOrigins[viewportCount] = viewportOrigins[viewportCount - 1];
    }
    pushEntry(viewports, viewportCount);
}

void RSP::popViewport() {
    if (popEntry(viewportCount)) {
        viewportChanged = 1;
    }
}

// Affects only viewports loaded afterwards through loadViewport; the current one keeps its
// position, so no flag is raised.
void RSP::setViewportOrigin(uint16_t originMode, int16_t offsetX, int16_t offsetY) {
    viewportOriginMode = originMode;
    viewportOffsetX = offsetX;
    viewportOffsetY = offsetY;
}

void RSP::setClipRatio(uint32_t index, int16_t value) {
    if (index < clipRatios.size()) {
        clipRatios[index] = value;
        viewportChanged = 1;
    }
}

void RSP::setClipRatios(int16_t value) {
    // The first two ratios are positive and the last two negated because drawIndexedTriCore
    // subtracts ratio times scale from the centre: ratio 1 gives the left or top edge, -1 the
    // right or bottom one.
    clipRatios = {value, value, int16_t(-value), int16_t(-value)};
    viewportChanged = 1;
}

void RSP::setLight(uint32_t index, uint32_t address) {
    if (index >= LightSlots) {
        return;
    }
    // The 16 bytes stay in RDRAM's word order, which setLightColor relies on when it overwrites
    // whole words.
    std::memcpy(lights[index].data(), state->fromRDRAM(fromSegmented(address), 16), 16);
    lightsChanged = 1;
}

void RSP::setLightColor(uint32_t index, uint32_t color) {
    if (index >= LightSlots) {
        return;
    }
    // The record keeps RDRAM's host-order words: the colour word and its
    // copy are whole words 0 and 1.
    std::memcpy(lights[index].data(), &color, 4);
    std::memcpy(lights[index].data() + 4, &color, 4);
    lightsChanged = 1;
}

void RSP::setLightCount(uint32_t count) {
    // Eight slots hold the directional lights and the ambient light after
    // them; families pass counts that wrap (F3D's (w1 >> 5) - 1 is 255 below
    // 32), which would read far past the slots.
    numLights = std::min(count & 0xFF, MaxDirectionalLights);
    lightsChanged = 1;
}

void RSP::setLookAt(uint32_t which, uint32_t address) {
    const RDRAMReader memory(*state);
    const uint32_t p = fromSegmented(address);
    // The direction is three signed bytes, so 0x81 has to become -127 rather than 129.
    float3 d = {float(int8_t(memory.u8(p + 8))), float(int8_t(memory.u8(p + 9))), float(int8_t(memory.u8(p + 10)))};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero vector is kept as zero, since dividing by its length would fill it with NaN.
    if (length > 0.0f) {
        d = {d.x / length, d.y / length, d.z / length};
    }
    (which == 0 ? lookAtX : lookAtY) = d;
    lookAtChanged = 1;
}

void RSP::setLookAtVectors(const float3 &x, const float3 &y) {
    lookAtX = x;
    lookAtY = y;
    lookAtChanged = 1;
}

void RSP::setFog(int16_t multiplier, int16_t offset) {
    fog = {float(multiplier), float(offset)};
    fogChanged = 1;
}

// The mode edits change only the top entry and then notify State; the next triangle picks that up
// through checkDrawStatusChanges.
void RSP::setGeometryMode(uint32_t bits) {
    currentGeometryMode() |= bits;
    state->updateDrawStatusAttribute(DrawAttributeGeometryMode);
}

void RSP::clearGeometryMode(uint32_t bits) {
    currentGeometryMode() &= ~bits;
    state->updateDrawStatusAttribute(DrawAttributeGeometryMode);
}

void RSP::modifyGeometryMode(uint32_t andMask, uint32_t orBits) {
    uint32_t &mode = currentGeometryMode();
    // Bits outside andMask are cleared first, so a bit named in orBits ends up set whatever the
    // mask says.
    mode = (mode & andMask) | orBits;
    state->updateDrawStatusAttribute(DrawAttributeGeometryMode);
}

void RSP::pushGeometryMode() { pushEntry(geometryModes, geometryModeCount); }

void RSP::popGeometryMode() {
    if (popEntry(geometryModeCount)) {
        state->updateDrawStatusAttribute(DrawAttributeGeometryMode);
    }
}

void RSP::setOtherMode(uint32_t h, uint32_t l) {
    // OtherMode is filled low word first, the reverse of this method's parameter order.
    currentOtherMode() = {l, h};
    state->rdp->setOtherMode(h, l);
}

namespace {

// Clears a field and ORs in data that is already shifted into place. With length 2, shift 4 and
// data 0x20 the mask is 0x30, so 0x15 becomes 0x25. Lengths and shifts of 32 or more are handled
// apart because shifting a 32-bit value that far is undefined.
uint32_t replaceBits(uint32_t word, uint32_t length, uint32_t shift, uint32_t data) {
    const uint32_t ones = length >= 32 ? 0xFFFFFFFFu : (1u << length) - 1;
    const uint32_t mask = shift >= 32 ? 0 : ones << shift;
    return (word & ~mask) | data;
}

} // namespace

void RSP::setOtherModeL(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode &mode = currentOtherMode();
    mode.l = replaceBits(mode.l, length, shift, data);
    state->rdp->setOtherMode(mode.h, mode.l);
}

void RSP::setOtherModeH(uint32_t length, uint32_t shift, uint32_t data) {
    OtherMode &mode = currentOtherMode();
    mode.h = replaceBits(mode.h, length, shift, data);
    state->rdp->setOtherMode(mode.h, mode.l);
}

void RSP::pushOtherMode() { pushEntry(otherModes, otherModeCount); }

void RSP::popOtherMode() {
    if (popEntry(otherModeCount)) {
        // The RDP holds its own copy of the modes, so the restored entry has to be sent to it
        // again.
        state->rdp->setOtherMode(otherMode().h, otherMode().l);
    }
}

void RSP::setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT) {
    textureTile = tile;
    // The command names the highest level, while the field counts levels: level 0 means one. No
    // attribute is reported here, because drawIndexedTriCore compares these fields with the
    // current call.
    textureLevels = uint8_t(level + 1);
    textureOn = on;
    textureScaleS = scaleS;
    textureScaleT = scaleT;
}

void RSP::setObjRenderMode(uint32_t mode) {
    objRenderMode = mode;
    state->updateDrawStatusAttribute(DrawAttributeObjRenderMode);
}

void RSP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    // The unmasked form keeps the address's low bits and any top bit, which fromSegmented would
    // strip.
    state->rdp->setColorImage(fmt, siz, width, fromSegmentedUnmasked(address));
}

void RSP::setDepthImage(uint32_t address) { state->rdp->setDepthImage(fromSegmentedUnmasked(address)); }

void RSP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp->setTextureImage(fmt, siz, width, fromSegmentedUnmasked(address));
}

// Without `edit` this sets the group for transforms still to come. With it, `id` is instead the
// address of a matrix already recorded in this workload, and the groups of the transforms loaded
// from there get new flags.
void RSP::setTransformGroup(uint32_t id, bool push, uint32_t which, const uint8_t flags[13], bool edit) {
    GroupStack &stack = which == 0 ? worldGroups : projectionGroups;
    if (!edit) {
        // The pushed entry is not a copy of the one below; its id and flags are written right
        // after. On a full stack the current group is overwritten.
        if (push && stack.count < GroupStackSize) {
            stack.count++;
        }
        TransformGroup &group = stack.current();
        group.groupId = id;
        setGroupFlags(group, flags);
        stack.changed = 1;
        return;
    }
    Workload &workload = state->currentWorkload();
    DrawData &data = workload.drawData;
    workload.transformAddresses.forEach(fromSegmented(id), [&](uint32_t value) {
        uint32_t groupIndex;
        if (which != 0 && value < data.viewProjGroupIndices.size()) {
            groupIndex = data.viewProjGroupIndices[value];
        } else if (value < data.transformGroupIndices.size()) {
            groupIndex = data.transformGroupIndices[value];
        } else {
            return;
        }
        // Only groups that were marked editable accept new flags. The copied block includes the
        // `edit` byte, so an edit that carries another value there closes the group to later
        // edits.
        if (groupIndex < data.transformGroups.size() && data.transformGroups[groupIndex].edit == 1) {
            setGroupFlags(data.transformGroups[groupIndex], flags);
        }
    });
}

void RSP::popTransformGroups(uint32_t count, uint32_t which) {
    GroupStack &stack = which == 0 ? worldGroups : projectionGroups;
    for (uint32_t i = 0; i < count && stack.count > 1; i++) {
        stack.count--;
        stack.changed = 1;
    }
}

void RSP::setVertexOverride(uint32_t entry, bool enabled, uint32_t arrayAddress, uint32_t baseAddress) {
    // Two overrides exist: positions and velocities.
    if (entry >= vertexOverrides.size()) {
        return;
    }
    vertexOverrides[entry] = {arrayAddress, baseAddress, uint8_t(enabled ? 1 : 0)};
}

} // namespace Tarq
