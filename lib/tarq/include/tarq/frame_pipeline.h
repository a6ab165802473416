#pragma once
// The frame pipeline: workloads handed from display-list interpretation to
// the "Tarq Workload" thread, present requests handed to the "Tarq Present"
// thread, and the resources both share with the application.
//
// Least forms: the workload thread does not render its workloads yet, it
// only takes the configuration the application hands over and reports each
// workload done; the present thread clears the next swap-chain texture to
// black, lets the UI draw over it and presents it. Ids, waits and threads
// behave as the application relies on.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
#include "tarq/workload.h"
#include "tarq/workload_queue.h"

namespace Tarq {

struct RenderWorker;
class ApplicationWindow;
class ShaderLibrary;
class RasterShaderCache;
class TextureCache;
class PresentQueue;
struct SharedQueueResources;

// The video interface registers of one screen update, masked as the
// hardware reads them.
struct VIRegisters {
    uint32_t status = 0;
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t intr = 0;
    uint32_t currentLine = 0;
    uint32_t timing = 0;
    uint32_t vSync = 0;
    uint32_t hSync = 0;
    uint32_t leap = 0;
    uint32_t hStart = 0;
    uint32_t vStart = 0;
    uint32_t vBurst = 0;
    uint32_t xScale = 0;
    uint32_t yScale = 0;

    bool operator==(const VIRegisters &) const = default;
};

// Entries handed from one thread to a consumer thread of its own, with the
// id of the last entry done, so that others can wait for it. An entry has
// an `id` that grows with each submission.
template <typename Entry>
class EntryQueue {
public:
    // Either every entry in order, or only the newest of those waiting: a
    // consumer that shows frames skips one overtaken before it was shown.
    enum class Order { Each, NewestOnly };

    EntryQueue() = default;
    // Stops the consumer first if it still runs.
    ~EntryQueue() { stop(); }
    EntryQueue(const EntryQueue &) = delete;
    EntryQueue &operator=(const EntryQueue &) = delete;

    // Starts the consumer thread, which names itself and hands each entry
    // to `process`.
    template <typename Process>
    void start(const char *threadName, Order order, Process process) {
        {
            std::lock_guard lock(mutex);
            running = true;
        }
        thread = std::thread([this, threadName, order, process] {
            Thread::setCurrentThreadName(threadName);
            std::unique_lock lock(mutex);
            while (true) {
                changed.wait(lock, [&] { return !running || !pending.empty(); });
                if (!running) {
                    return;
                }
                const Entry entry = order == Order::Each ? pending.front() : pending.back();
                if (order == Order::Each) {
                    pending.pop_front();
                } else {
                    pending.clear();
                }
                busy = true;
                lock.unlock();
                process(entry);
                lock.lock();
                busy = false;
                doneId = entry.id;
                changed.notify_all();
            }
        });
    }

    // Wakes every waiter and joins the consumer; entries still waiting are
    // dropped.
    void stop() {
        {
            std::lock_guard lock(mutex);
            running = false;
        }
        changed.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void submit(const Entry &entry) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(entry);
        }
        changed.notify_all();
    }

    // Returns once the entry `id` is done, or at once when no consumer runs.
    void waitForId(uint64_t id) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !running || doneId >= id; });
    }

    // Returns once nothing waits or is being processed, or at once when no
    // consumer runs.
    void waitForIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !running || (pending.empty() && !busy); });
    }

    uint64_t lastDoneId() {
        std::lock_guard lock(mutex);
        return doneId;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> pending;
    bool running = false;
    bool busy = false;
    uint64_t doneId = 0;
    std::thread thread;
};

// A request to show the frame of one workload.
struct Present {
    uint64_t id = 0;
    uint64_t workloadId = 0;
    VIRegisters vi;
};

class PresentQueue {
public:
    struct Core {
        ApplicationWindow *window = nullptr;
        strov::RenderDevice *device = nullptr;
        // May be null: presents then only advance the presented id.
        strov::RenderSwapChain *swapChain = nullptr;
        RenderWorker *workerGraphics = nullptr;
        WorkloadQueue *workloadQueue = nullptr;
        SharedQueueResources *sharedResources = nullptr;
        const ShaderLibrary *shaderLibrary = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
    };

    static constexpr strov::RenderColor ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};

    Core core;
    // The developer overlay while it is open; guarded by inspectorMutex.
    std::unique_ptr<Inspector> inspector;
    std::mutex inspectorMutex;
    // Toggled by a developer hot key and read on every present: while set,
    // the image uploaded from RDRAM is shown instead of the renderer's own
    // framebuffer for the VI origin.
    std::atomic<uint8_t> showRDRAMImage = 0;

    PresentQueue();
    // Stops and joins "Tarq Present"; requests still queued are dropped.
    ~PresentQueue();
    PresentQueue(const PresentQueue &) = delete;
    PresentQueue &operator=(const PresentQueue &) = delete;

    // Starts "Tarq Present". Call once.
    void setup(const Core &core);
    void submit(const Present &present);
    // Returns once the presented id reaches `id`, or at once when the queue
    // is not running. A present that could not reach the window (no swap
    // chain, an empty one, a failed acquire) still counts as presented.
    void waitForPresentId(uint64_t id);
    // Returns once no present is queued or in progress.
    void waitForIdle();

    uint64_t presentedPresentId();
    // Presents that reached the swap chain.
    uint64_t swapChainPresentCount();

private:
    bool presentFrame();
    bool prepareSwapChain();

    std::atomic<uint64_t> presentCount = 0;
    // Present-thread state: one acquire semaphore, one render semaphore and
    // one framebuffer per swap-chain texture.
    bool swapChainReady = false;
    std::unique_ptr<strov::RenderCommandSemaphore> acquireSemaphore;
    std::vector<std::unique_ptr<strov::RenderCommandSemaphore>> renderSemaphores;
    std::vector<std::unique_ptr<strov::RenderFramebuffer>> framebuffers;
    // Last, so that it stops before the state its thread uses goes.
    EntryQueue<Present> presents;
};

} // namespace Tarq
