#pragma once
// Moves CPU arrays into device-local GPU buffers in two halves. The
// uploader's own "Tarq Buffer" thread copies the changed element range of
// each array into a CPU-visible upload buffer; the owner later records, on
// its own command list, barriers, the buffer-to-buffer copies and barriers
// again. The owner prepares other work meanwhile and waits only before it
// submits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "strov/render_interface.h"

namespace Tarq {

struct RenderWorker;

// A GPU array owned by the caller (a workload's draw-data buffer, a
// renderer's parameter buffer). Both buffers only grow.
struct BufferSlot {
    std::unique_ptr<strov::RenderBuffer> uploadBuffer;
    std::unique_ptr<strov::RenderBuffer> deviceBuffer;
    std::vector<std::unique_ptr<strov::RenderBufferFormattedView>> views;
    uint64_t capacity = 0;

    BufferSlot() = default;
    BufferSlot(BufferSlot &&) noexcept = default;
    // The views name the old buffers, so they go before the buffers are
    // replaced (member order would free the buffers first).
    BufferSlot &operator=(BufferSlot &&other) noexcept {
        if (this != &other) {
            views.clear();
            uploadBuffer = std::move(other.uploadBuffer);
            deviceBuffer = std::move(other.deviceBuffer);
            views = std::move(other.views);
            capacity = other.capacity;
        }
        return *this;
    }
};

// One array of a submission: elements [begin, end) of `data` go to the same
// offsets of the slot's device buffer.
struct BufferUploadEntry {
    // Null: nothing to send (the slot is still made when it has none).
    const void *data = nullptr;
    uint64_t begin = 0;
    // The array's element count.
    uint64_t end = 0;
    uint64_t stride = 0;
    // strov::RenderBufferFlag bits of the device buffer.
    uint32_t bufferFlags = 0;
    // One formatted view of the device buffer per format.
    std::vector<strov::RenderFormat> viewFormats;
    BufferSlot *slot = nullptr;
};

class BufferUploader {
public:
    // Capacities above this are reported on standard error when made.
    static constexpr uint64_t LargeCapacity = uint64_t(64) << 20;

    strov::RenderDevice *device = nullptr;

    // Starts "Tarq Buffer".
    explicit BufferUploader(strov::RenderDevice *device);
    // Stops and joins the thread; a job not copied yet is dropped.
    ~BufferUploader();
    BufferUploader(const BufferUploader &) = delete;
    BufferUploader &operator=(const BufferUploader &) = delete;

    // Keeps a copy of `entries`, makes or grows the slots that need it (on
    // the worker's device) and hands the copy to the thread. A job still
    // waiting to be copied is waited for first, so its arrays still reach
    // their upload buffers. The source arrays must stay unchanged until
    // wait() returns.
    void submit(RenderWorker *worker, const std::vector<BufferUploadEntry> &entries);
    // Returns once the last submitted job has been copied.
    void wait();

    // The three recording steps, in this order, after wait(). They cover
    // every job submitted since the after-barriers were last recorded, so a
    // second submit before the owner recorded still reaches the device
    // buffers.
    void commandListBeforeBarriers(RenderWorker *worker);
    void commandListCopyBuffers(RenderWorker *worker);
    void commandListAfterBarriers(RenderWorker *worker);

    // The capacity a slot gets for `size` bytes: half as much again, at least
    // 256, in whole multiples of 256.
    static uint64_t capacityFor(uint64_t size);

private:
    void threadLoop();
    void recordBarriers(RenderWorker *worker, uint32_t stages, uint32_t access);

    std::atomic<bool> running = true;
    // A submitted job the thread has not copied yet. Written under both
    // mutexes, so either one suffices to read it.
    bool pending = false;
    std::mutex uploadMutex;
    std::mutex doneMutex;
    std::condition_variable workChanged;
    std::condition_variable doneChanged;
    // Signalled under uploadMutex when a job has been copied, for a submit
    // that found the previous one still pending.
    std::condition_variable jobTaken;
    // The jobs to record; the thread copies those from jobStart on.
    std::vector<BufferUploadEntry> entries;
    size_t jobStart = 0;
    // Set by the after-barriers: the next submit starts a new list.
    bool recorded = false;
    // Last, so that everything it uses exists while it runs.
    std::thread thread;
};

}  // namespace Tarq
