#pragma once
// Present requests from the screen update to "Tarq Present", which shows the
// framebuffer the VI registers point at on the swap chain: the framebuffer's
// own target or the interpolated frames the workload thread rendered of it,
// or, for a picture no framebuffer describes, the RDRAM bytes themselves.
// Each frame is the VI pass, then the UI hook and the inspector over it,
// paced to the refresh-rate target.
//
// Locks: the ring mutex and the id mutex are each taken alone. The present
// thread holds the processing mutex for a whole present and, inside it, one
// at a time: the shared configuration mutex, the WriteChanges mutex, the
// framebuffer-storage mutex (until the first frame of a framebuffer that is
// not interpolated is drawn; the inspector mutex may be taken within it), the
// progress mutex.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/developer_overlay.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/profiling_timer.h"
#include "tarq/render_target.h"
#include "tarq/user_configuration.h"
#include "tarq/video_interface.h"
#include "tarq/workload.h"

namespace Tarq {

struct RenderWorker;
class ApplicationWindow;
class ShaderLibrary;
class WorkloadQueue;
struct SharedQueueResources;

// One request to show the picture of a screen update.
struct Present {
    VI vi;
    // The shown image's RDRAM bytes, for a picture no framebuffer describes.
    std::vector<uint8_t> rdramImage;
    // CPU writes into a framebuffer, drawn into its target before it is
    // shown; their pool entries are the WriteChanges pool's.
    std::vector<FramebufferOperation> writeChanges;
    // A framebuffer to show instead of the one at the origin, while the
    // debugger limits rendering to some pairs.
    uint32_t debugAddress = 0;
    bool debugAddressValid = false;
    // Shown again while the game is paused.
    bool repeat = false;
    uint64_t presentId = 0;
    // The last workload queued before this present.
    uint64_t workloadId = 0;
};

class PresentQueue {
public:
    static constexpr uint32_t SlotCount = 4;

    struct Core {
        ApplicationWindow *window = nullptr;
        strov::RenderDevice *device = nullptr;
        // May be null: presents then only publish their ids.
        strov::RenderSwapChain *swapChain = nullptr;
        RenderWorker *workerGraphics = nullptr;
        WorkloadQueue *workloadQueue = nullptr;
        SharedQueueResources *sharedResources = nullptr;
        const ShaderLibrary *shaderLibrary = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
    };

    static constexpr strov::RenderColor ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};

    Core core;
    std::array<Present, SlotCount> presents;
    // The developer overlay while it is open; the window thread's filters
    // take the mutex again from inside a handler, hence recursive.
    std::unique_ptr<Inspector> inspector;
    std::recursive_mutex inspectorMutex;
    // Guards the slots' writeChanges lists and writeChangesPool.
    std::mutex writeChangesMutex;
    // Toggled by a developer hot key: the picture is always the RDRAM copy.
    std::atomic<bool> presentFromRAM = false;
    // The record of a picture no framebuffer describes.
    Framebuffer ramFramebuffer;
    // RDRAM uploads of the present thread, and the screen update's
    // WriteChanges uploads.
    RenderTargetPool ramPool;
    RenderTargetPool writeChangesPool;
    // Time between presents.
    ProfilingTimer presentTimer{120};
    // The VI registers of the last pictures shown, with the width shown.
    VIHistory viHistory;

    PresentQueue();
    // Stops and joins "Tarq Present"; presents still queued are dropped.
    ~PresentQueue();
    PresentQueue(const PresentQueue &) = delete;
    PresentQueue &operator=(const PresentQueue &) = delete;

    // Starts "Tarq Present". Call once.
    void setup(const Core &core);
    // Stops and joins "Tarq Present"; waits on the queue return at once
    // afterwards, so the workload thread may still call them while it
    // stops in turn.
    void stop();
    // As stop, for a quit: a present the driver has not given back within
    // `patience` is not waited for (a window system that went away can keep
    // the driver's present spinning for many seconds). False then: the
    // thread is left running, and the queue and everything it presents with
    // must stay until the process ends.
    bool stopWithin(std::chrono::milliseconds patience);
    // The slot the screen update fills.
    Present &currentPresent() { return presents[writeCursor]; }
    // Hands the current slot over, waiting while the ring is full. Once the
    // queue stopped, nothing consumes the ring and it never waits.
    void advanceToNextPresent();
    // Shows the slot handed over last once more (a paused game's picture).
    void repeatLastPresent();
    uint32_t lastPresentIndex() const { return writeCursor == 0 ? SlotCount - 1 : writeCursor - 1; }
    // Returns once no present is being handled.
    void waitForIdle();
    // Returns once the presented id reaches `id`, or when the queue stops.
    void waitForPresentId(uint64_t id);

    uint64_t presentedId();
    // Frames that reached the swap chain.
    uint64_t swapChainPresentCount() const { return presentCount.load(); }
    // Presents skipped without drawing: overtaken by a newer one, or with
    // nowhere to draw.
    uint64_t skippedPresentCount() const { return skipCount.load(); }
    uint64_t overtakenPresentCount() const { return overtakenCount.load(); }
    // Timer::current when the last frame was handed to the swap chain, after
    // pacing. Only for the present thread itself (its draw hook).
    uint64_t lastPresentTimestamp() const { return lastPresentTime; }

private:
    void threadLoop();
    void processPresent(Present &present, bool &swapChainValid);
    void updateDisplayRate(uint32_t lastSwapRate);
    void publishPresentedId(uint64_t id);

    uint32_t readCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t releaseCursor = 0;
    std::mutex ringMutex;
    std::condition_variable ringChanged;
    // Set by the present thread as the last thing it does, under ringMutex.
    bool threadEnded = false;

    uint64_t lastPresentedId = 0;
    std::mutex idMutex;
    std::condition_variable idChanged;

    std::mutex processingMutex;
    std::atomic<bool> running = false;
    std::atomic<uint64_t> presentCount = 0;
    std::atomic<uint64_t> skipCount = 0;
    std::atomic<uint64_t> overtakenCount = 0;

    // Present-thread state.
    std::vector<std::unique_ptr<strov::RenderFramebuffer>> swapChainFramebuffers;
    std::unique_ptr<strov::RenderCommandSemaphore> acquireSemaphore;
    // Only added, never replaced: a present may still wait on one, and
    // nothing on the CPU can wait for that.
    std::vector<std::unique_ptr<strov::RenderCommandSemaphore>> releaseSemaphores;
    VIRenderer viRenderer;
    uint64_t lastPresentTime = 0;
    bool presentWait = false;
    bool displayTiming = false;
    std::thread thread;
};

} // namespace Tarq
