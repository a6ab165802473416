/*
 * Gathers triangles into a pending draw call and files it in the current workload when the state
 * it depends on changes. Changes are marked in pendingDrawStatus; checkDrawStatusChanges flushes
 * the group drawn under the old values, and updateDrawCall then copies the changed values from the
 * RSP and RDP into the call and clears the marks. The call keeps its other values from one group
 * to the next, so that order matters. The rest of the code serves the same State object: setting
 * up the renderer and its sample count, call ranges, the display list return stack, interrupts,
 * bounded RDRAM access and developer warnings.
 */
#include "tarq/state.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "tarq/interpreter.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

// The bit is set before the callback runs, so a callback that looks at the register finds it.
// Either pointer may be null, and its step is then skipped.
void raiseInterrupt(uint32_t *miIntrReg, uint32_t bit, void (*checkInterrupts)()) {
    if (miIntrReg != nullptr) {
        // The console's threads read and clear the register meanwhile.
        std::atomic_ref<uint32_t>(*miIntrReg).fetch_or(bit);
    }
    if (checkInterrupts != nullptr) {
        checkInterrupts();
    }
}

} // namespace

// Attributes without a case, such as PrimDepth, Convert and Key, come out as "Unknown".
const char *drawAttributeName(uint32_t attribute) {
    switch (attribute) {
    case 0:
        return "Zero";
    case 1:
        return "UID";
    case 2:
        return "Tris";
    case DrawAttributeScissor:
        return "Scissor";
    case DrawAttributeCombine:
        return "Combine";
    case DrawAttributeTexture:
        return "Texture";
    case DrawAttributeOtherMode:
        return "OtherMode";
    case DrawAttributeGeometryMode:
        return "GeometryMode";
    case DrawAttributePrimColor:
        return "PrimColor";
    case DrawAttributeEnvColor:
        return "EnvColor";
    case DrawAttributeFogColor:
        return "FogColor";
    case DrawAttributeFillColor:
        return "FillColor";
    case DrawAttributeBlendColor:
        return "BlendColor";
    case DrawAttributeLights:
        return "Lights";
    case DrawAttributeVertexTest:
        return "Extended";
    default:
        return "Unknown";
    }
}

// Extracts a bit field from the first command word: shift 16 and width 8 on 0x12345678 give 0x34.
// A width of 32 becomes 0 under the mask and is taken as the whole word, because shifting 1u by 32
// is undefined.
uint32_t readWord0Bits(const uint8_t *command, uint32_t shift, uint32_t width) {
    width &= 31;
    const uint32_t mask = width == 0 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (readWord(command, 0) >> (shift & 31)) & mask;
}

uint32_t readWord1Bits(const uint8_t *command, uint32_t shift, uint32_t width) {
    width &= 31;
    const uint32_t mask = width == 0 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (readWord(command, 1) >> (shift & 31)) & mask;
}

// 0xFC00 is -0x400 in 16 bits, so a step of the same size in the reverse direction counts too.
// Both entries must match; the zeros left by flushDrawGroup do not.
bool hasUnitTextureSteps(const DrawCall &drawCall) {
    auto unit = [](uint16_t step) { return step == 0x400 || step == 0xFC00; };
    return unit(drawCall.rectOrigins[0]) && unit(drawCall.rectOrigins[1]);
}

State::State(uint8_t *rdram, uint32_t rdramSize, uint32_t *miIntrReg, void (*checkInterrupts)())
    : rdram(rdram), rdramSize(rdramSize), miIntrReg(miIntrReg), checkInterrupts(checkInterrupts),
      rsp(std::make_unique<RSP>(this)), rdp(std::make_unique<RDP>(this)) {
    rdp->reset();
    returnAddressStack.reserve(MaxReturnDepth);
}

State::~State() = default;

// Takes over the core and rebuilds what depends on its device. updateMultisampling comes last,
// since it resets the renderer and framebuffer manager made here.
void State::setup(const Core &setupCore) {
    core = setupCore;
    if (core.device != nullptr) {
        // Framebuffers go before the targets they were made over.
        framebufferRenderer.reset();
        renderFramebufferManager.reset();
        drawBufferViews = std::make_unique<DrawBufferViews>(core.device);
        // The renderer's programs come from the shader library; without one
        // the State renders nothing itself.
        if (core.shaderLibrary != nullptr) {
            framebufferRenderer = std::make_unique<FramebufferRenderer>(core.device, core.shaderLibrary);
        }
        renderFramebufferManager = std::make_unique<RenderFramebufferManager>(core.device);
    }
    renderTargetManager.setUsesHDR(core.shaderLibrary != nullptr && core.shaderLibrary->usesHDR);
    updateMultisampling();
}

// Without a workload queue the State records into a workload of its own, so callers have one in
// either case.
Workload &State::currentWorkload() {
    return core.workloadQueue != nullptr ? core.workloadQueue->currentWorkload() : ownWorkload;
}

// Only flushes; the marks stay set until updateDrawCall has used them. Returns whether there was a
// change, even if no triangles were pending.
bool State::checkDrawStatusChanges() {
    if (!pendingDrawStatus.isAnyChanged()) {
        return false;
    }
    flushDrawGroup();
    return true;
}

// Files the pending triangles as one draw call under the latest projection of the current pair,
// then empties the group but keeps its state. With no triangles it does nothing, so extra calls
// are harmless.
void State::flushDrawGroup() {
    if (call.triangleCount == 0) {
        return;
    }
    Workload &workload = currentWorkload();
    if (workload.framebufferPairCount == 0) {
        // Geometry before any image was set still lands in a live pair.
        workload.addFramebufferPair(rdp->colorImage.address, rdp->colorImage.fmt, rdp->colorImage.siz,
                                    rdp->colorImage.width, rdp->depthImageAddress);
    }
    FramebufferPair &pair = workload.currentFramebufferPair();
    // A pair without a projection gets one here, because the code below indexes projections with
    // projectionCount - 1.
    if (pair.projectionCount == 0) {
        pair.addProjection(0, Projection::Rectangle);
    }
    // These three are read from the RSP at flush time rather than through updateDrawCall, so the
    // group must be flushed before they change.
    call.noNearClipping = rsp->noNearClipping;
    call.cullBothMask = rsp->cullBothMask;
    call.smoothShadingMask = rsp->smoothShadingMask;
    call.callIndex = workload.drawCallCount++;
    pair.addDrawCall(call);
    if (lightsPending == 1) {
        addGroupLights(pair.projections[pair.projectionCount - 1].lightList);
    }
    if (callRange.key != nullptr) {
        // The first call filed in a range fixes where the range starts. Later ones only raise the
        // count.
        if (callRange.count == 0) {
            callRange.pairIndex = workload.framebufferPairCount - 1;
            callRange.projectionIndex = pair.projectionCount - 1;
            callRange.callIndex = pair.projections[pair.projectionCount - 1].drawCallCount - 1;
        }
        callRange.count++;
    }
    // Mode 1 switches the test on and mode 2 off. Calls in between add their indices to the total:
    // two triangles add 6. The calls that switch it add none.
    if (call.vertexTestMode == 2) {
        vertexTestActive = 0;
    } else if (call.vertexTestMode == 1) {
        vertexTestActive = 1;
    } else if (vertexTestActive == 1) {
        workload.testZIndexCount += 3 * call.triangleCount;
    }
    call.rectOrigins[0] = 0;
    call.rectOrigins[1] = 0;
    call.loadIndex = 0;
    call.loadCount = 0;
    // An empty range: the lowest index starts at the top and the highest at the bottom, so the
    // first vertex sets both.
    call.minIndex = 0xFFFF;
    call.maxIndex = 0;
    call.triangleCount = 0;
}

// The ambient record lies right after the directional ones. With two lights the directional
// records are at offsets 0 and 16 and the ambient one at 32.
void State::addGroupLights(LightList &list) const {
    const GBI *gbi = core.interpreter != nullptr ? core.interpreter->currentGBI : nullptr;
    const bool pointLighting =
        gbi != nullptr && gbi->pointLighting == 1 && (rsp->geometryMode() & RSP::GeometryPositionalLighting) != 0;
    // The RSP keeps its light records as RDRAM holds them, so they read
    // like RDRAM at offsets 16 x light.
    const uint8_t *records = reinterpret_cast<const uint8_t *>(rsp->lights.data());
    for (uint32_t i = 0; i < rsp->numLights; i++) {
        list.addDirectionalLight(records, 16 * i, pointLighting);
    }
    list.addAmbientLight(records, 16 * rsp->numLights);
}

// Copies only what is marked as changed into the pending call. It overwrites the call in place, so
// the group drawn with the old values must have been flushed first.
void State::updateDrawCall() {
    const DrawStatus status = pendingDrawStatus;
    RDP &r = *rdp;
    if (status.isChanged(DrawAttributeCombine)) {
        // The stack indices count entries, so the top is at index - 1 and a stack must hold at
        // least one. The other RDP stacks below are read the same way.
        call.combine = r.combineStack[r.combineIndex - 1];
    }
    if (status.isChanged(DrawAttributeOtherMode)) {
        call.otherModeL = r.otherModeL;
        call.otherModeH = r.otherModeH;
    }
    if (status.isChanged(DrawAttributePrimColor)) {
        const float4 &lod = r.primLODStack[r.primIndex - 1];
        call.primColor = r.primColorStack[r.primIndex - 1];
        call.primLOD = {lod.x, lod.y};
    }
    if (status.isChanged(DrawAttributePrimDepth)) {
        const float4 &depth = r.primDepthStack[r.primDepthIndex - 1];
        call.primDepth = {depth.x, depth.y};
    }
    if (status.isChanged(DrawAttributeEnvColor)) {
        call.envColor = r.envColorStack[r.envIndex - 1];
    }
    if (status.isChanged(DrawAttributeFogColor)) {
        call.fogColor = r.fogColorStack[r.fogIndex - 1];
    }
    if (status.isChanged(DrawAttributeFillColor)) {
        call.fillColor = r.fillColor();
    }
    if (status.isChanged(DrawAttributeBlendColor)) {
        call.blendColor = r.blendColorStack[r.blendIndex - 1];
    }
    if (status.isChanged(DrawAttributeConvert)) {
        for (size_t i = 0; i < 6; i++) {
            call.convertK[i] = int32_t(r.convertK[i]);
        }
    }
    if (status.isChanged(DrawAttributeKey)) {
        call.keyCenter = {r.keyCenter.x, r.keyCenter.y, r.keyCenter.z};
        call.keyScale = {r.keyScale.x, r.keyScale.y, r.keyScale.z};
        call.keyWidth = {r.keyWidth.x, r.keyWidth.y, r.keyWidth.z};
    }
    if (status.isChanged(DrawAttributeScissor)) {
        const int32_t i = r.scissorIndex - 1;
        call.scissor = r.scissorStack[i];
        call.scissorMode = r.scissorModes[i];
        call.scissorLeftOrigin = r.scissorLeftOrigins[i];
        call.scissorRightOrigin = r.scissorRightOrigins[i];
    }
    // A change to any of the three refreshes the textures, once, after the combine and other modes
    // above have been brought up to date.
    if (status.isChanged(DrawAttributeCombine) || status.isChanged(DrawAttributeOtherMode) ||
        status.isChanged(DrawAttributeTexture)) {
        updateCallTextures();
    }
    if (status.isChanged(DrawAttributeExtendedFlags)) {
        call.extendedFlags = r.extendedFlags;
    }
    if (status.isChanged(DrawAttributeGeometryMode)) {
        call.geometryMode = rsp->geometryMode();
    }
    if (status.isChanged(DrawAttributeLights)) {
        lightsPending = rsp->numLights > 0 ? 1 : 0;
    }
    if (status.isChanged(DrawAttributeObjRenderMode)) {
        call.objRenderMode = rsp->objRenderMode;
    }
    if (status.isChanged(DrawAttributeVertexTest)) {
        call.vertexTestMode = rsp->vertexTestMode;
        call.vertexTestIndex = rsp->vertexTestIndex;
    }
    // The inspector lists, per call, the changes that opened it.
    call.drawStatus = status.mask;
    pendingDrawStatus.reset();
}

// Opening the range that is already open does nothing. Otherwise the flush runs while the old key
// still stands, so triangles drawn before this point are not counted in the new range.
void State::beginCallRange(const void *key) {
    if (key == callRange.key) {
        return;
    }
    flushDrawGroup();
    callRange.count = 0;
    callRange.key = key;
}

void State::endCallRange() {
    if (callRange.key == nullptr) {
        return;
    }
    // The flush comes before the key is cleared, so that the last group still counts. A range in
    // which nothing was drawn is not stored.
    flushDrawGroup();
    if (callRange.count != 0) {
        currentWorkload().callRanges.push_back(callRange);
    }
    callRange.key = nullptr;
}

// Refuses a push at MaxReturnDepth, so the caller must check the result. The constructor reserves
// that many entries, and the stack does not reallocate.
bool State::pushReturnAddress(const uint8_t *cursor) {
    if (returnAddressStack.size() >= MaxReturnDepth) {
        return false;
    }
    returnAddressStack.push_back(cursor);
    return true;
}

// Null means the stack was empty: there is no list to return to.
const uint8_t *State::popReturnAddress() {
    if (returnAddressStack.empty()) {
        return nullptr;
    }
    const uint8_t *cursor = returnAddressStack.back();
    returnAddressStack.pop_back();
    return cursor;
}

void State::dpInterrupt() { raiseInterrupt(miIntrReg, MI_INTR_DP, checkInterrupts); }

void State::spInterrupt() { raiseInterrupt(miIntrReg, MI_INTR_SP, checkInterrupts); }

// Without an interpreter the request is dropped. disableExtendedGBI uses the value 0 to switch the
// opcode off.
void State::setExtendedOpcode(uint8_t opcode) {
    if (core.interpreter != nullptr) {
        core.interpreter->extendedOpcode = opcode;
    }
}

void State::disableExtendedGBI() { setExtendedOpcode(0); }

// Moves the start back so that the length fits before the end. With an rdramSize of 0x400000, 16
// bytes at 0x3FFFF8 are read from 0x3FFFF0, so the caller gets the last bytes of RDRAM rather than
// those at the address it asked for.
uint32_t State::clampRDRAMAddress(uint32_t address, uint32_t length) const {
    if (length >= rdramSize) {
        return 0;
    }
    return std::min(address, rdramSize - length);
}

const uint8_t *State::fromRDRAM(uint32_t address, uint32_t length) const {
    return rdram + clampRDRAMAddress(address, length);
}

bool State::isRDRAMPointer(const uint8_t *pointer, uint32_t length) const {
    if (pointer == nullptr || rdram == nullptr) {
        return false;
    }
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t base = reinterpret_cast<uintptr_t>(rdram);
    // The distance is capped before it is narrowed to 32 bits. Otherwise a pointer 4 GiB or more
    // above RDRAM would wrap to a small offset and seem to lie inside.
    return p >= base && isRDRAMRange(uint32_t(std::min<uintptr_t>(p - base, UINT32_MAX)), length);
}


// The index is the power of two of the count, so 8 samples give 3. Any other count leaves the
// previous index in place.
void State::applySampleCount(uint32_t sampleCount) {
    switch (sampleCount) {
    case 1:
        sampleCountIndex = 0;
        break;
    case 2:
        sampleCountIndex = 1;
        break;
    case 4:
        sampleCountIndex = 2;
        break;
    case 8:
        sampleCountIndex = 3;
        break;
    default:
        break;
    }
}

// Targets made for the old sample count cannot be kept. The framebuffers are destroyed before the
// targets they refer to, and the manager gets the new setting only once it is empty. Without a
// configuration or device nothing changes.
void State::updateMultisampling() {
    if (core.userConfig == nullptr || core.device == nullptr) {
        return;
    }
    multisampling = RenderMultisampling(core.userConfig->msaaSampleCount(), core.device->getCapabilities().sampleLocations);
    if (renderFramebufferManager != nullptr) {
        renderFramebufferManager->destroyAll();
    }
    renderTargetManager.destroyAll();
    renderTargetManager.setMultisampling(multisampling);
    dummyTarget.reset();
    if (framebufferRenderer != nullptr) {
        framebufferRenderer->resetMultisampling();
    }
    applySampleCount(multisampling.sampleCount);
}

// The game editor is not built yet; with nothing edited there is nothing to
// flag for saving.
void State::inspect() {}

// The warning goes into the current workload together with the index, and only in developer mode.
void State::warnIndexed(uint32_t index, const std::string &text) {
    if (!developerMode()) {
        return;
    }
    appendWarning(currentWorkload(), {0, text, {index, 0, 0}});
}

void State::setTextureDumpFolder(const std::filesystem::path &folder) {
    textureDumpFolder = folder;
    // Choosing a folder forgets which textures were dumped, so they can be written again there.
    // Clearing the folder keeps the list.
    if (!folder.empty()) {
        textureDumper.dumpedHashes.clear();
    }
}

// Tests the configuration pointer itself, so it can be called before setup has supplied one.
void State::warn(const char *text) {
    if (core.userConfig == nullptr || !core.userConfig->developerMode) {
        return;
    }
    appendWarning(currentWorkload(), {0, text, {}});
}

} // namespace Tarq
