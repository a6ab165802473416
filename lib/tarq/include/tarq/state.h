#pragma once
// The display-list state: the RSP and RDP state that display lists change,
// the interrupts the renderer raises to the console, the hand-over of
// finished workloads and present requests to the frame pipeline, and the
// preset collections.
//
// Least form: no draw calls are built yet. A screen update hands one
// workload and one present request to the queues, and the interrupts,
// multisampling settings and preset collections are as the application and
// the inspector use them.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "strov/render_interface.h"
#include "tarq/frame_pipeline.h"
#include "tarq/preset_draw_call.h"
#include "tarq/preset_material.h"
#include "tarq/presets.h"
#include "tarq/user_configuration.h"
#include "tarq/utilities.h"

namespace Tarq {

struct Application;
struct RenderWorker;
class ApplicationWindow;
class Interpreter;
class ShaderLibrary;
class RasterShaderCache;
class TextureCache;
class State;

// The RDP's part of the state.
class RDP {
public:
    State *state = nullptr;
    // Set once the RDP takes the instruction set of raw RDP command buffers.
    bool usesRDPInstructionSet = false;

    explicit RDP(State *state);
    void setGBIForRDP();
};

class State {
public:
    // MI interrupt bits the renderer raises.
    static constexpr uint32_t MI_INTR_SP = 0x01;
    static constexpr uint32_t MI_INTR_DP = 0x20;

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
    };

    uint8_t *rdram = nullptr;
    uint32_t *miIntrReg = nullptr;
    void (*checkInterrupts)() = nullptr;
    Core core;
    std::unique_ptr<RDP> rdp;
    // The pause switch of the draw-call debugger: while set, graphics tasks
    // only raise their interrupts.
    std::atomic<bool> debuggerPaused = false;
    // Set by the game editor when it changed the user configuration, so the
    // application saves it once the workload thread has taken it.
    std::atomic<bool> configurationChanged = false;
    uint64_t lastWorkloadId = 0;
    uint64_t lastPresentId = 0;
    // The registers of the last screen update, as they were handed in.
    VIRegisters lastScreenVI;
    strov::RenderMultisampling multisampling;

    // Presets, empty until something adds to them.
    DrawCallPresetMatcher drawCallPresetMatcher;
    DrawCallPresetLibrary drawCallPresetLibrary;
    std::map<std::string, PresetLights> lightsPresets;
    std::map<std::string, PresetMaterial> materialPresets;
    std::map<std::string, PresetScene> scenePresets;

    // `miIntrReg` is the MI interrupt register; `checkInterrupts` (may be
    // null) is called after the renderer raised a bit in it.
    State(uint8_t *rdram, uint32_t *miIntrReg, void (*checkInterrupts)());
    ~State();
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    void setup(const Core &core);
    // Raise the DP or SP interrupt and let the console check its interrupts.
    void dpInterrupt();
    void spInterrupt();
    // Hands the finished workload and its present request to the queues.
    // `fromEarlyPresent` is true when the present comes ahead of the VI
    // update; the application passes false. Before setup only the registers
    // are kept.
    void updateScreen(const VIRegisters &vi, bool fromEarlyPresent);
    // Rebuilds the multisampling settings from the antialiasing setting and
    // whether the device can place samples.
    void updateMultisampling();
    // The inspector's game editor window, drawn on the present thread.
    void inspect();
};

} // namespace Tarq
