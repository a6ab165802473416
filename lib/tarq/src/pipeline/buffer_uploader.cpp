/*
 * Copies arrays from the CPU into GPU buffers in two stages: a worker thread fills mapped upload
 * buffers, and the caller then records copies into the device buffers. The order is submit, wait,
 * then the before-barriers, copy and after-barriers calls on a command list. Several submits may
 * precede one recording; their entries gather in one list, which the first submit after the
 * recording clears. The source arrays must stay alive and unchanged until wait returns. `pending`
 * is written with both mutexes held, uploadMutex taken first, so holding either one is enough to
 * read it.
 */
#include "tarq/buffer_uploader.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "tarq/render_worker.h"
#include "tarq/thread_control.h"

namespace Tarq {

namespace {

bool sends(const BufferUploadEntry &entry) {
    return entry.slot != nullptr && entry.data != nullptr && entry.begin < entry.end;
}

}  // namespace

// The thread starts during construction and at once uses the mutex, conditions and flags, so those
// members have to be initialised before it.
BufferUploader::BufferUploader(strov::RenderDevice *device) : device(device), thread([this] { threadLoop(); }) {}

// A job already being copied is finished first, since the thread holds uploadMutex while copying.
// One that it has not taken is dropped.
BufferUploader::~BufferUploader() {
    {
        // Under the lock, so the thread cannot miss the change between its
        // check and its wait.
        std::lock_guard lock(uploadMutex);
        running = false;
    }
    workChanged.notify_all();
    thread.join();
    // A submit or wait blocked on the job that will never be copied now.
    {
        std::scoped_lock lock(uploadMutex, doneMutex);
        pending = false;
    }
    jobTaken.notify_all();
    doneChanged.notify_all();
}

// Adds half again as headroom, so an array that grows a little does not remake its buffers each
// time, then rounds up to a multiple of 256. Size 1000 gives 1500 and then 1536; size 0 gives the
// minimum of 256.
uint64_t BufferUploader::capacityFor(uint64_t size) {
    uint64_t capacity = (3 * size) / 2;
    if (capacity < 257) {
        capacity = 256;
    }
    return (capacity + 255) & ~uint64_t(255);
}

namespace {

// Makes the slot when it has no buffers, or grows it when the array no
// longer fits; a remade slot is sent whole, since its new buffers hold
// nothing. True when the slot was remade.
bool prepareSlot(strov::RenderDevice *device, BufferUploadEntry &entry) {
    if (entry.slot == nullptr || device == nullptr) {
        return false;
    }
    BufferSlot &slot = *entry.slot;
    // Measured from the start of the array, not from `begin`, because data keeps the same byte
    // offset in the source, the upload buffer and the device buffer.
    const uint64_t size = entry.end * entry.stride;
    const bool outgrown = sends(entry) && slot.capacity < size;
    if (slot.deviceBuffer != nullptr && !outgrown) {
        return false;
    }
    slot.views.clear();
    const uint64_t capacity = BufferUploader::capacityFor(size);
    if (capacity > BufferUploader::LargeCapacity) {
        fprintf(stderr, "(AESK) large buffer: %llu bytes (index range %zu-%zu, stride %zu)\n",
                (unsigned long long)capacity, size_t(entry.begin), size_t(entry.end), size_t(entry.stride));
    }
    slot.uploadBuffer = device->createBuffer(strov::RenderBufferDesc::UploadBuffer(capacity));
    slot.deviceBuffer = device->createBuffer(strov::RenderBufferDesc::DefaultBuffer(capacity, entry.bufferFlags));
    slot.capacity = capacity;
    if (slot.deviceBuffer != nullptr) {
        for (strov::RenderFormat format : entry.viewFormats) {
            slot.views.push_back(slot.deviceBuffer->createBufferFormattedView(format));
        }
    }
    entry.begin = 0;
    return true;
}

}  // namespace

void BufferUploader::submit(RenderWorker *worker, const std::vector<BufferUploadEntry> &list) {
    {
        std::unique_lock lock(uploadMutex);
        // Replacing a job the thread has not taken would lose its arrays,
        // and the GPU would keep the stale contents.
        jobTaken.wait(lock, [&] { return !pending || !running; });
        if (recorded) {
            entries.clear();
            recorded = false;
        }
        // One scratch list per submitting thread, reused.
        thread_local std::vector<BufferSlot *> remade;
        remade.clear();
        const size_t earlier = entries.size();
        entries.insert(entries.end(), list.begin(), list.end());
        for (size_t i = earlier; i < entries.size(); i++) {
            if (prepareSlot(worker != nullptr ? worker->device : device, entries[i])) {
                remade.push_back(entries[i].slot);
            }
        }
        // Earlier jobs wrote into buffers just replaced; the new entry sends
        // the whole array again.
        const auto stale = std::remove_if(entries.begin(), entries.begin() + earlier, [](const BufferUploadEntry &old) {
            return std::find(remade.begin(), remade.end(), old.slot) != remade.end();
        });
        // Position of the new job's first entry once the stale ones are erased: with 5 earlier
        // entries and 2 of them stale it is 3. The thread copies from here on, as entries before
        // it were copied by earlier jobs.
        jobStart = earlier - size_t(entries.begin() + earlier - stale);
        entries.erase(stale, entries.begin() + earlier);
        std::lock_guard done(doneMutex);
        pending = true;
    }
    workChanged.notify_all();
}

// Takes doneMutex alone, so a waiter does not compete for uploadMutex, which the thread holds
// during the copy. Returns at once when no job is pending.
void BufferUploader::wait() {
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return !pending; });
}

// Reads the entry list without locking, like the copy step, so it belongs after wait and must not
// overlap a submit. Entries with nothing to send get no barrier, matching those the copy skips.
void BufferUploader::recordBarriers(RenderWorker *worker, uint32_t stages, uint32_t access) {
    // One list per recording thread, reused from call to call.
    thread_local std::vector<strov::RenderBufferBarrier> barriers;
    barriers.clear();
    for (const BufferUploadEntry &entry : entries) {
        if (sends(entry) && entry.slot->deviceBuffer != nullptr) {
            barriers.push_back({entry.slot->deviceBuffer.get(), access});
        }
    }
    if (!barriers.empty()) {
        worker->commandList->barriers(stages, barriers.data(), uint32_t(barriers.size()), nullptr, 0);
    }
}

void BufferUploader::commandListBeforeBarriers(RenderWorker *worker) {
    recordBarriers(worker, strov::RenderBarrierStage::COPY, strov::RenderBufferAccess::WRITE);
}

void BufferUploader::commandListCopyBuffers(RenderWorker *worker) {
    for (const BufferUploadEntry &entry : entries) {
        if (!sends(entry)) {
            continue;
        }
        const BufferSlot &slot = *entry.slot;
        if (slot.deviceBuffer == nullptr || slot.uploadBuffer == nullptr) {
            continue;
        }
        // With stride 64 and range 2 to 5, this copies 192 bytes at offset 128 in both buffers.
        const uint64_t offset = entry.begin * entry.stride;
        worker->commandList->copyBufferRegion({slot.deviceBuffer.get(), offset}, {slot.uploadBuffer.get(), offset},
                                              (entry.end - entry.begin) * entry.stride);
    }
}

void BufferUploader::commandListAfterBarriers(RenderWorker *worker) {
    recordBarriers(worker, strov::RenderBarrierStage::ALL, strov::RenderBufferAccess::READ);
    std::lock_guard lock(uploadMutex);
    // Marks the list as used up. Entries stay in place until the next submit clears them; without
    // the flag they would be recorded again with the next job.
    recorded = true;
}

void BufferUploader::threadLoop() {
    Thread::setCurrentThreadName("Tarq Buffer");
    std::unique_lock lock(uploadMutex);
    while (running) {
        workChanged.wait(lock, [&] { return !running || pending; });
        if (!running) {
            return;
        }
        for (size_t i = jobStart; i < entries.size(); i++) {
            const BufferUploadEntry &entry = entries[i];
            strov::RenderBuffer *upload = entry.slot->uploadBuffer.get();
            if (!sends(entry) || upload == nullptr) {
                continue;
            }
            const uint64_t first = entry.begin * entry.stride;
            const uint64_t last = entry.end * entry.stride;
            auto *mapped = static_cast<uint8_t *>(upload->map(0, nullptr));
            // An entry whose buffer cannot be mapped is passed over, and the job still completes,
            // so threads blocked in wait or submit are released.
            if (mapped == nullptr) {
                continue;
            }
            memcpy(mapped + first, static_cast<const uint8_t *>(entry.data) + first, last - first);
            const strov::RenderRange written = {first, last};
            upload->unmap(0, &written);
        }
        {
            // Nested inside uploadMutex, in the same order as submit and the destructor; taking
            // the two the other way round could deadlock.
            std::lock_guard done(doneMutex);
            pending = false;
        }
        doneChanged.notify_all();
        jobTaken.notify_all();
    }
}

}  // namespace Tarq
