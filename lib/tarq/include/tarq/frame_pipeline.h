#pragma once
// The frame pipeline: workloads handed from display-list interpretation to
// the "Tarq Workload" thread, present requests handed to the "Tarq Present"
// thread, and the resources both share with the application.
//
// Least form: the workload thread does not render its workloads yet, it
// only takes the configuration the application hands over and reports each
// workload done. Ids, waits and threads behave as the application relies
// on. The present queue is in present_queue.h.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/buffer_uploader.h"
#include "tarq/developer_overlay.h"
#include "tarq/render_target.h"
#include "tarq/user_configuration.h"
#include "tarq/utilities.h"
#include "tarq/video_interface.h"
#include "tarq/workload.h"

namespace Tarq {

struct RenderWorker;
class ApplicationWindow;
class ShaderLibrary;
class RasterShaderCache;
class TextureCache;
class ParkedThread;
class PresentQueue;
struct SharedQueueResources;

// The ring of four workload slots between the display-list side, which fills
// the slot at the write cursor, and "Tarq Workload", which renders the slots
// behind it. The slot finished last is never written: the next workload is
// matched against it.
class WorkloadQueue {
public:
    static constexpr uint32_t SlotCount = 4;

    struct Core {
        strov::RenderDevice *device = nullptr;
        RenderWorker *workerGraphics = nullptr;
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
    // Returns once the processed workload id reaches `id`, or at once when
    // the queue is not running.
    void waitForWorkloadId(uint64_t id);
    // Returns once no workload is waiting or being processed.
    void waitForIdle();
    // Drops the framebuffers and multisampled targets kept for the old
    // multisampling pattern.
    void updateMultisampling();

    uint64_t processedWorkloadId();

private:
    void threadLoop();
    void processWorkload(const Workload &workload);

    std::mutex ringMutex;
    std::condition_variable ringChanged;
    uint32_t readCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t releaseCursor = SlotCount - 1;
    bool busy = false;
    uint64_t processed = 0;
    // The present id of the last workload, for the progress records.
    uint64_t lastPresentId = 0;
    bool running = false;
    std::thread workloadThread;
    std::unique_ptr<ParkedThread> idleThread;
};

} // namespace Tarq
