#pragma once
// The display-list state: the RSP and RDP models that display lists change,
// the draw-call groups they close into the current workload, the
// per-walk bookkeeping, the interrupts the renderer raises to the console,
// the values extended commands set, and the preset collections.
//
// Every setter of the RDP marks a draw attribute; the next primitive then
// closes the open group as one draw call and copies the changed state into
// the next group, so everything drawn with unchanged state is one call.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/draw_data.h"
#include "tarq/frame_pipeline.h"
#include "tarq/matrix.h"
#include "tarq/present_queue.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/framebuffer_operations.h"
#include "tarq/framebuffer_renderer.h"
#include "tarq/preset_draw_call.h"
#include "tarq/preset_material.h"
#include "tarq/presets.h"
#include "tarq/profiling_timer.h"
#include "tarq/rdp.h"
#include "tarq/render_target.h"
#include "tarq/texture_dumper.h"
#include "tarq/rsp.h"
#include "tarq/user_configuration.h"
#include "tarq/workload.h"

namespace Tarq {

class Application;
struct RenderWorker;
class ApplicationWindow;
class Interpreter;
class ShaderLibrary;
class RasterShaderCache;
class TextureCache;

// A draw-call group's reasons to exist: bit n set = draw attribute n changed.
struct DrawStatus {
    uint32_t mask = 0;

    void reset() { mask = 0; }
    void setMask(uint32_t value) { mask = value; }
    bool isChanged(uint32_t attribute) const { return (mask >> (attribute & 31)) & 1; }
    bool isAnyChanged() const { return mask != 0; }
};

const char *drawAttributeName(uint32_t attribute);

// Bit fields of a command's two host-order words; shift and width modulo 32.
uint32_t readWord0Bits(const uint8_t *command, uint32_t shift, uint32_t width);
uint32_t readWord1Bits(const uint8_t *command, uint32_t shift, uint32_t width);
inline uint32_t readWord(const uint8_t *command, uint32_t index) {
    uint32_t value;
    __builtin_memcpy(&value, command + index * 4, 4);
    return value;
}

// True when a rectangle's texture steps are one texel per pixel, forwards or
// mirrored, in both directions.
bool hasUnitTextureSteps(const DrawCall &call);

// Warning kinds of the workload list: a texture tile (first index: its
// callTiles index) and a blender setting (pair, projection, call).
constexpr uint32_t TileWarning = 1;
constexpr uint32_t BlenderWarning = 2;
void addTileWarning(Workload &workload, const std::string &message, uint32_t tileIndex);

class State {
public:
    // MI interrupt bits the renderer raises.
    static constexpr uint32_t MI_INTR_SP = 0x01;
    static constexpr uint32_t MI_INTR_DP = 0x20;
    static constexpr uint32_t InitialDrawStatus = 0x0FFFFFFF;
    // Walk bounds: a list that branches to itself, or calls without end,
    // stops here instead of holding the graphics task forever.
    static constexpr uint64_t MaxCommandsPerWalk = uint64_t{1} << 22;
    static constexpr size_t MaxReturnDepth = 64;

    struct Core {
        Application *application = nullptr;
        ApplicationWindow *window = nullptr;
        Interpreter *interpreter = nullptr;
        strov::RenderDevice *device = nullptr;
        strov::RenderSwapChain *swapChain = nullptr;
        RenderWorker *framebufferGraphicsWorker = nullptr;
        const ShaderLibrary *shaderLibrary = nullptr;
        std::array<BufferUploader *, 3> bufferUploaders = {};
        WorkloadQueue *workloadQueue = nullptr;
        PresentQueue *presentQueue = nullptr;
        SharedQueueResources *sharedResources = nullptr;
        RasterShaderCache *rasterShaderCache = nullptr;
        TextureCache *textureCache = nullptr;
        EmulatorConfiguration *emulatorConfig = nullptr;
        EnhancementConfiguration *enhancementConfig = nullptr;
        UserConfiguration *userConfig = nullptr;
        ProfilingTimer *displayListTimer = nullptr;
        ProfilingTimer *screenUpdateTimer = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
        // True once the program quits: a frame waiting for the uber
        // pipelines is dropped then. Null: never.
        bool (*quitRequested)() = nullptr;
    };

    // Where the draw calls of one command (an S2DEX background) lie in the
    // workload, for the inspector.
    using CallRange = Workload::CallRange;

    uint8_t *rdram = nullptr;
    // The committed RDRAM: every address a handler follows is kept inside.
    uint32_t rdramSize = 0;
    uint32_t *miIntrReg = nullptr;
    void (*checkInterrupts)() = nullptr;
    Core core;
    // Declared first so that it is destroyed last, after the RDP.
    std::unique_ptr<RSP> rsp;
    std::unique_ptr<RDP> rdp;
    DrawCall call;
    DrawStatus pendingDrawStatus{InitialDrawStatus};
    CallRange callRange;
    uint8_t lightsPending = 0;
    FramebufferManager framebufferManager;
    std::vector<FramebufferOperation> pendingFramebufferOperations;
    // The operations of one RDRAM check, before they join the pending ones.
    std::vector<FramebufferOperation> uploadOperations;
    std::vector<Framebuffer *> changedFramebuffers;
    std::vector<uint32_t> pendingDiscardAddresses;
    std::vector<const uint8_t *> returnAddressStack;
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    uint32_t rdpHalf1 = 0, rdpHalf2 = 0;
    uint8_t framebufferCheckPending = 1;
    uint32_t lastWorkloadIndex = 0;
    uint32_t sampleCountIndex = 0;
    // Values the extended commands set.
    float2 texCoordWrap = {8092.0f, 8092.0f};
    uint16_t extendedRefreshRate = 0xFFFF;
    uint8_t renderToRAMOverride = 0xFF;
    uint8_t vertexTestActive = 0;
    float ditherNoiseStrength = 1.0f;
    uint8_t extendedAddressing = 0;

    // The pause switch of the draw-call debugger: while set, graphics tasks
    // only raise their interrupts.
    std::atomic<bool> debuggerPaused = false;
    // Set by the game editor when it changed the user configuration, so the
    // application saves it once the workload thread has taken it.
    std::atomic<bool> configurationChanged = false;
    uint64_t lastWorkloadId = 0;
    uint64_t lastPresentId = 0;
    // The registers of the last screen update, as they were handed in.
    VI lastVI;
    // The screen update's bookkeeping: the hash of the shown image as RDRAM
    // last held it, the updates since the VI last changed, the recent
    // changes, and the time between changes.
    uint64_t lastImageHash = 0;
    // Colour images the tasks since the last present drew into: a picture
    // drawn into the image on screen is shown at the next VI update even
    // though neither the VI nor RDRAM changed.
    std::unordered_set<uint32_t> drawnSincePresent;
    // The last present handed over (none yet while !shownValid): its
    // registers, and whether it showed RDRAM's bytes (no framebuffer at its
    // address) with what hash.
    bool shownValid = false;
    VI shownVI;
    bool shownFromRAM = false;
    uint64_t shownImageHash = 0;
    uint32_t viCount = 0;
    VIHistory viHistory;
    ProfilingTimer viChangedTimer{120};
    // The draw-call debugger's pair (-1: none) and its colour address: shown
    // instead of the VI's framebuffer while set.
    int32_t debugPairIndex = -1;
    uint32_t debugAddress = 0;
    // The rest of the debugger's record, handed to every finished or
    // repeated workload: where between the last two game frames a paused
    // picture stands (1: the current one), and the free camera that
    // replaces one perspective group's view while it is on.
    float debugDisplayWeight = 1.0f;
    bool freeCameraEnabled = false;
    uint32_t freeCameraGroup = 0;
    float4x4 freeCameraView = matrixIdentity;
    float4x4 freeCameraProjection = matrixIdentity;
    strov::RenderMultisampling multisampling;
    // Lighting the full sync derives for every frame: one light estimated
    // from each perspective projection's own lights while the estimate is
    // on, and the share of the console's lighting each call keeps.
    float lightEstimateScale = 1.5f;
    float lightEstimateDistance = 25000.0f;
    uint8_t lightEstimateEnabled = 0;
    uint8_t ambientScaleEnabled = 0;
    float ambientScale = 1.0f;

    // What rendering to RDRAM during a full sync draws with, made by setup
    // on the device; the screen update brings CPU writes into the same
    // targets. The targets go after the framebuffers over them.
    RenderTargetManager renderTargetManager;
    // The depth target of pairs without a depth image; made on first need.
    std::unique_ptr<RenderTarget> dummyTarget;
    std::unique_ptr<RenderFramebufferManager> renderFramebufferManager;
    std::unique_ptr<DrawBufferViews> drawBufferViews;
    std::unique_ptr<FramebufferRenderer> framebufferRenderer;
    // The dither seed of each read-back; grows by one per read-back.
    uint32_t readbackCounter = 0;

    // Hashes every textured tile, queues new ones to the texture cache and
    // writes texture dumps while `textureDumpFolder` is set (empty: off).
    TextureDumper textureDumper;
    std::filesystem::path textureDumpFolder;

    // Presets, empty until something adds to them.
    DrawCallPresetMatcher drawCallPresetMatcher;
    DrawCallPresetLibrary drawCallPresetLibrary;
    std::map<std::string, PresetLights> lightsPresets;
    std::map<std::string, PresetMaterial> materialPresets;
    std::map<std::string, PresetScene> scenePresets;

    // `rdram` holds `rdramSize` committed bytes; `miIntrReg` is the MI
    // interrupt register; `checkInterrupts` (may be null) is called after the
    // renderer raised a bit in it.
    State(uint8_t *rdram, uint32_t rdramSize, uint32_t *miIntrReg, void (*checkInterrupts)());
    ~State();
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    void setup(const Core &core);

    // The slot at the workload ring's write cursor; before setup the State
    // records into a workload of its own.
    Workload &currentWorkload();
    Interpreter *interpreter() const { return core.interpreter; }

    void updateDrawStatusAttribute(uint32_t attribute) { pendingDrawStatus.mask |= 1u << (attribute & 31); }
    // Closes the open group when an attribute is pending.
    bool checkDrawStatusChanges();
    void flushDrawGroup();
    // Opens the next group with the state whose attributes are pending.
    void updateDrawCall();
    void beginCallRange(const void *key);
    void endCallRange();
    // False when the stack is at its bound; the call is then not made.
    bool pushReturnAddress(const uint8_t *cursor);
    const uint8_t *popReturnAddress();

    // Raise the DP or SP interrupt and let the console check its interrupts.
    void dpInterrupt();
    void spInterrupt();
    void setExtendedOpcode(uint8_t opcode);
    void disableExtendedGBI();
    void setExtendedRefreshRate(uint16_t rate) { extendedRefreshRate = rate; }
    void setRenderToRAMOverride(uint8_t value) { renderToRAMOverride = value; }
    void setDitherNoiseStrength(float value) { ditherNoiseStrength = value; }
    void setExtendedAddressing(bool enabled) { extendedAddressing = enabled ? 1 : 0; }
    void setTexCoordWrap(float s, float t) { texCoordWrap = {s, t}; }

    // Host pointer of an RDRAM address, clamped so that `length` bytes from
    // it lie in the committed RDRAM.
    const uint8_t *fromRDRAM(uint32_t address, uint32_t length = 8) const;
    uint32_t clampRDRAMAddress(uint32_t address, uint32_t length) const;
    bool isRDRAMRange(uint32_t address, uint32_t length) const {
        return length <= rdramSize && address <= rdramSize - length;
    }
    // True when `length` bytes at `pointer` lie in the committed RDRAM.
    bool isRDRAMPointer(const uint8_t *pointer, uint32_t length) const;

    // Ends the current framebuffer pair with a reason (1: a load read its
    // colour image, 2: its depth image, 3: new colour image, 4: new depth
    // image, 5: full sync).
    void endFramebufferPair(uint32_t reason);
    void checkFramebufferRAM();

    // The drawn extent of a pair in whole pixels and its framebuffers.
    struct PairExtent {
        uint32_t colorWidth = 0, colorHeight = 0;
        uint32_t depthWidth = 0;
        Framebuffer *color = nullptr;
        Framebuffer *depth = nullptr;
        int32_t colorTop = 0, colorBottom = 0, depthTop = 0, depthBottom = 0;
    };
    // False when the pair drew nothing; the pair's framebuffers are looked
    // up (and sized) in the framebuffer manager.
    bool computePairExtent(uint32_t pairIndex, PairExtent &extent);
    // Replays the TMEM loads of the pair's draw calls and resolves their
    // tiles' textures; both cursors run on over the pairs of one full sync.
    void resolvePairTextures(Workload &workload, uint32_t pairIndex, uint32_t &loadCursor, uint32_t &tileCursor);
    // A new folder dumps every texture met afterwards again; empty stops.
    void setTextureDumpFolder(const std::filesystem::path &folder);
    bool copyWithGPU() const { return core.emulatorConfig == nullptr || core.emulatorConfig->copyWithGPU; }
    bool developerMode() const { return core.userConfig != nullptr && core.userConfig->developerMode; }
    // A developer-mode warning whose first index is `index`.
    void warnIndexed(uint32_t index, const std::string &text);
    // Ends the frame's drawing: finishes the current workload (shader keys,
    // texture checks, uploads, materials and lights, ids), hands it to the
    // ring and begins the next; the extended state ends with it.
    void fullSync();

    // One VI update: keeps the VI history, brings CPU writes of the shown
    // framebuffer to its GPU copy, and queues a present when the picture
    // changed; while paused, repeats the last workload and present. `early`
    // is true for the full sync's call under "Present Early"; the
    // application passes false. Before setup only the VI history is kept.
    void updateScreen(const VI &vi, bool early);
    // Whether a present of `vi` would show again the picture last presented:
    // blank both times, or RDRAM's bytes both times, the same bytes, the
    // same geometry.
    bool showsTheShownPicture(const VI &vi, bool fromRAM, uint64_t imageHash) const;
    // Rebuilds the multisampling settings from the antialiasing setting and
    // whether the device can place samples; the targets, framebuffers and
    // dummies made for the old settings go.
    void updateMultisampling();

    // The render-to-RDRAM steps of the full sync. The pair's targets, grown
    // to its framebuffers and to each other (false: it drew nothing).
    bool prepareFramebufferPairTargets(uint32_t pairIndex);
    // Depth targets grow to their colour targets; with `drop` the
    // framebuffers over every target that grew are dropped.
    void resizeFramebufferTargets(bool drop);
    // Renders the pairs from the last rendered one up to `end` (not
    // included), reads them back and writes them into RDRAM.
    void renderFramebufferPairs(uint32_t end);
    // The inspector's game editor window, drawn on the present thread.
    void inspect();
    // A developer-mode warning on the current workload.
    void warn(const char *text);

    // 1, 2, 4 or 8 samples select shader variants 0-3; other counts keep
    // the variant.
    void applySampleCount(uint32_t sampleCount);

    // The VI state of the history that shows the last picture drawn into a
    // colour image of `workload`, for "Present Early"; none when no pair is.
    // Its fbAddress() names that colour image.
    std::optional<VI> findEarlyPresent(const Workload &workload);

private:
    // What a full sync reads of the configuration once at its start.
    struct FullSyncSettings {
        bool renderToRAM = false;
        bool developerMode = false;
        bool threePointFiltering = true;
        UserConfiguration::Upscale2D upscale2D = UserConfiguration::Upscale2D::ScaledOnly;
        bool scaleLOD = false;
        bool presentEarly = false;
        bool usesHDR = false;
    };

    // The steps of fullSync, in the order it takes them.
    void closeWorkloadPairs(Workload &workload);
    FullSyncSettings readFullSyncSettings() const;
    void checkCallTiles(Workload &workload, const FullSyncSettings &settings);
    void prepareDrawCalls(Workload &workload, const FullSyncSettings &settings);
    // False when the program quit before the uber pipelines were made: the
    // frame must not be drawn.
    bool uploadDrawData(Workload &workload, bool renderNow);
    void resolveWorkloadTextures(Workload &workload, uint32_t loadCursor, uint32_t tileCursor);
    bool canRenderToRAM() const;
    void renderWorkloadToRAM(Workload &workload, uint32_t loadCursor, uint32_t tileCursor);
    void beginRenderBatch(Workload &workload);
    void uploadMissingRows(Framebuffer &framebuffer, RenderTarget &target, uint32_t usage, uint8_t imageFmt,
                           uint32_t pairIndex);
    bool prepareTargetContent(Framebuffer &framebuffer, RenderTarget &target, uint32_t usage, bool reset,
                              uint8_t imageFmt, uint32_t pairIndex);
    void flushDrawDataUploads();
    void evictTextures(Workload &workload, const FullSyncSettings &settings, bool rendered);
    void stampWorkload(Workload &workload, const FullSyncSettings &settings);
    void addSceneLights(Workload &workload);
    void applyMaterials(Workload &workload);
    // The debugger's record into a workload the render threads take next.
    void copyDebuggerRecord(Workload &workload) const;
    void handOverWorkload();
    void beginNextWorkload();
    void resetExtendedState();
    // Appends while the workload's list has room; a list that keeps
    // producing warnings must not grow without end.
    static void appendWarning(Workload &workload, Workload::Warning warning);

    // Rebuilds the open group's tile records and load range.
    void updateCallTextures();

    // The RSP's lights into the light list of the projection a group closed
    // into.
    void addGroupLights(LightList &list) const;
    // Hands the framebuffer operations and discards queued since the last
    // pair closed to `pair`, which runs them first.
    void movePendingOperations(FramebufferPair &pair);

    Workload ownWorkload;
    std::vector<uint64_t> evictedTextureHashes;
    // The full sync's per-frame lists, kept for their storage.
    std::vector<DrawCallTextureRecord> callTextureRecords;
    std::unordered_set<uint32_t> earlyPresentSeenAddresses;

    // One full sync's rendering into RDRAM.
    struct PairTargets {
        RenderTargetKey colorKey, depthKey;
        RenderTarget *color = nullptr;
        RenderTarget *depth = nullptr;
        RenderFramebufferEntry *entry = nullptr;
        uint32_t pass = 0;
        bool prepared = false;
    };
    struct RenderToRAMContext {
        Workload *workload = nullptr;
        uint32_t startCursor = 0;
        bool drawDataRecorded = false;
        std::vector<PairTargets> targets;
        std::vector<BufferUploader *> uploaders;
        GrownTargets grownTargets;
    };
    RenderToRAMContext renderContext;
    uint32_t resizedUploadsWarned = 0;
    // Load operations of the workload at the last texture step.
    uint32_t loadCountAtTextureStep = 0;
};

} // namespace Tarq
