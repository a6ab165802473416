#pragma once
// The ring of four workload slots between the display-list side (the State
// on the Gfx Thread), which fills the slot at the write cursor, and "Tarq
// Workload", which renders the slots behind it; and "Tarq Idle", which keeps
// the GPU clocked up between workloads.
//
// The slot finished last is never written: the next workload is matched
// against it. Each workload becomes one displayed frame, or several
// interpolated ones when the game runs slower than the refresh target; the
// present thread takes them through the progress records of
// SharedQueueResources.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/buffer_uploader.h"
#include "tarq/frame_matching.h"
#include "tarq/render_target.h"
#include "tarq/user_configuration.h"
#include "tarq/workload.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;
class RasterShaderCache;
class TextureCache;
class PresentQueue;
struct SharedQueueResources;

// The output targets of one workload, derived from the configuration, the
// swap chain and the VI resolution at the workload's start.
struct WorkloadTargets {
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    // The aspect ratio the game's image is taken to have, that of the VI
    // resolution, and the one the frame is rendered at.
    float sourceAspectRatio = 1.0f;
    float viAspectRatio = 1.0f;
    float targetAspectRatio = 1.0f;
    // targetAspectRatio / sourceAspectRatio.
    float aspectScale = 1.0f;
    // How far extended-display-list widening goes, 0 to 1.
    float extAspectPercentage = 1.0f;
    // Refresh-rate target in Hz; 0 shows each workload once.
    uint32_t targetRate = 0;
    uint8_t postBlendNoise = 0;
    uint8_t postBlendNoiseNegative = 0;
};

// What the targets are computed from besides the VI: copies taken under the
// configuration mutex.
struct WorkloadTargetSources {
    UserConfiguration userConfig;
    EnhancementConfiguration enhancementConfig;
    EmulatorConfiguration emulatorConfig;
    uint32_t swapChainWidth = 0;
    uint32_t swapChainHeight = 0;
    // 0 when the display does not say.
    uint32_t displayRefreshRate = 0;
    bool letterboxed = false;
};

// `visibleAspect` is the VI's visible-area aspect ratio, 0 when it gives none.
WorkloadTargets computeWorkloadTargets(const WorkloadTargetSources &sources, uint32_t viWidth, uint32_t viHeight,
                                       float visibleAspect);

// The scale a framebuffer of `height` rows is rendered at. One at least half
// again as tall as the VI picture (a 640x480 buffer on a 240-line VI) is
// rendered at half the scale, and downsampled half as much.
struct PairScale {
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
};
PairScale pairRenderScale(const WorkloadTargets &targets, uint32_t viHeight, uint32_t height);

// How many displayed frames each workload becomes and at which weights:
// the game's frames are laid on the target rate's, and a workload shows
// those of the target frames that fall into its game frame.
class FrameSchedule {
public:
    struct Plan {
        uint32_t frames = 1;
        bool interpolating = false;
        // Seconds one displayed frame lasts.
        float frameDuration = 0.033333335f;
    };
    struct Weights {
        float current = 1.0f;
        float previous = 0.0f;
    };

    // A target rate of 0, a repeat, a game rate at or above the target, or
    // no interpolation candidate give one frame and start the schedule over.
    Plan plan(uint32_t gameRate, uint32_t targetRate, bool repeat, bool candidateEmpty);
    // The weights of the next interpolated frame; moves past it.
    Weights nextWeights(uint32_t gameRate, uint32_t targetRate);
    // Moves past `count` frames that are not rendered.
    void skip(uint32_t gameRate, uint32_t count) { shown += int64_t(gameRate) * count; }

    // Set when the present thread lagged behind: the next workload with two
    // or more frames gives one up.
    bool presentBehind = false;

private:
    int64_t accumulated = 0;
    int64_t shown = 0;
    uint32_t priorGameRate = 0;
    uint32_t priorTargetRate = 0;
};

// Whether frame `index` (> 0) of a workload cannot begin on schedule: the
// workload's frames are fitted into its game frame. Times in microseconds;
// `elapsed` counts from the schedule's start, `budget` is what the game frame
// had left then, `slot` the budget's share of one frame.
bool frameMissesSchedule(uint32_t index, int64_t elapsed, int64_t slot, int64_t budget, int64_t cost, uint32_t count);

// One displayed frame as workload processing renders it.
struct DisplayedFrame {
    uint32_t slot = 0;
    uint32_t index = 0;
    float curFrameWeight = 1.0f;
    float prevFrameWeight = 0.0f;
    float frameDuration = 0.0f;
    bool interpolating = false;
    // Frame matching ran for the workload.
    bool matched = false;
    // The interpolated frame's own target, none for the framebuffers' own.
    RenderTarget *interpolationTarget = nullptr;
    // 1-based entry of the interpolation targets, 0 without one.
    uint32_t targetNumber = 0;
};

class WorkloadQueue {
public:
    static constexpr uint32_t SlotCount = 4;

    struct Core {
        strov::RenderDevice *device = nullptr;
        RenderWorker *workerGraphics = nullptr;
        // Frame matching's velocities, the call textures, and one spare.
        std::array<BufferUploader *, 3> bufferUploaders = {};
        PresentQueue *presentQueue = nullptr;
        SharedQueueResources *sharedResources = nullptr;
        RasterShaderCache *rasterShaderCache = nullptr;
        TextureCache *textureCache = nullptr;
        const ShaderLibrary *shaderLibrary = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
    };

    Core core;
    // The workload thread's own copy of the user configuration.
    UserConfiguration userConfig;
    std::array<Workload, SlotCount> workloads;
    // The inspector's switches.
    std::atomic<uint8_t> ubershadersOnly = 0;
    std::atomic<uint8_t> ubershadersVisible = 0;
    // Called on "Tarq Workload" after each rendered displayed frame. Set
    // before setup.
    std::function<void(const DisplayedFrame &)> frameObserver;
    // Microseconds of a monotonic clock, for fitting the displayed frames of
    // a workload into its game frame. Set before setup.
    std::function<int64_t()> clockMicroseconds;

    WorkloadQueue();
    // Stops and joins "Tarq Workload" and "Tarq Idle"; workloads still
    // queued are dropped.
    ~WorkloadQueue();
    WorkloadQueue(const WorkloadQueue &) = delete;
    WorkloadQueue &operator=(const WorkloadQueue &) = delete;

    // Starts "Tarq Workload" and "Tarq Idle". Call once.
    void setup(const Core &core);
    // The slot the display-list side fills.
    Workload &currentWorkload() { return workloads[writeCursor]; }
    // Hands the current slot over and moves to the next, waiting while that
    // one is still the slot kept for matching. A queue that is not running
    // renders nothing, so its slots are free at once.
    void advanceToNextWorkload();
    // The slot handed over last.
    uint32_t lastWorkloadIndex() const { return writeCursor == 0 ? SlotCount - 1 : writeCursor - 1; }
    // Takes the slot handed over last once more (a paused game's frame).
    void repeatLastWorkload();
    // Returns once the first frame of workload `id` was rendered, or at once
    // when the queue is not running.
    void waitForWorkloadId(uint64_t id);
    // Returns once no workload is waiting or being processed.
    void waitForIdle();
    // Ends the queue without waiting: every wait on it (an advance on a
    // full ring, an id wait, the thread's own waits) returns, and the
    // threads end after the workload they are in.
    void requestStop();
    // requestStop, then joins both threads. The present thread's waits on
    // this queue return from here on, so it may be stopped afterwards while
    // this object still exists.
    void stop();
    // Drops the framebuffers and targets kept for the old multisampling
    // pattern. Both queues must be idle.
    void updateMultisampling();

    uint64_t processedWorkloadId();

private:
    struct Impl;

    void threadLoop();
    void idleLoop();
    void runWorkload(uint32_t index, bool repeat);
    void updateTargets(const Workload &workload);
    void scanCandidates(const Workload &workload);
    // Renders one displayed frame of the slots `current` lists: the buffer
    // processors, the pairs' targets and their contents, the pairs' passes,
    // all on one command list of the worker, waited for before it returns.
    void processWorkload(const DisplayedFrame &frame, FrameMatching &current, FrameMatching &previous,
                         const FrameMatching::Result &matching);
    void setupDevice();
    void publishProcessed(uint64_t id);

    std::mutex ringMutex;
    std::condition_variable ringChanged;
    uint32_t readCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t releaseCursor = SlotCount - 1;
    bool busy = false;

    std::mutex idMutex;
    std::condition_variable idChanged;
    uint64_t processed = 0;
    // The present id of the last workload, for the progress records.
    uint64_t lastPresentId = 0;

    std::mutex idleMutex;
    std::condition_variable idleChanged;
    bool idleActive = false;
    // The worker's command list, between the idle dispatch and workload
    // processing.
    std::mutex workerMutex;

    std::atomic<bool> running = false;
    // The GPU objects and per-frame state of the workload thread.
    std::unique_ptr<Impl> impl;
    std::thread workloadThread;
    std::thread idleThread;
};

} // namespace Tarq
