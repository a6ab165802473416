#include "stream_worker.h"

#include <chrono>
#include <optional>
#include <system_error>

#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"
#include "tarq/thread_control.h"

namespace Tarq {

StreamWorker::StreamWorker(TextureCache *cache) : cache(cache) {
    if (cache->directWorker != nullptr) {
        worker = std::make_unique<RenderWorker>(cache->directWorker->device, "Tarq Stream Worker",
                                                strov::RenderCommandListType::COPY);
    }
    running = true;
    thread = std::thread([this] { threadLoop(); });
}

StreamWorker::~StreamWorker() {
    {
        // Under the queue's mutex, so the flag cannot change between a
        // waiting worker's test and its sleep.
        std::lock_guard lock(cache->streamQueueMutex);
        running = false;
    }
    cache->streamQueueChanged.notify_all();
    thread.join();
    uploadBuffer.reset();
    worker.reset();
}

void StreamWorker::threadLoop() {
    Thread::setCurrentThreadName("Tarq Stream");
    // Below normal: streaming must not take time from the game's threads.
    Thread::setCurrentThreadPriority(Thread::Priority::Low);
    std::vector<uint8_t> bytes;
    while (running) {
        std::optional<StreamRequest> request;
        uint64_t key = 0;
        // Held for the read: an unload may drop the pack meanwhile.
        std::shared_ptr<FileSystem> fileSystem;
        {
            std::unique_lock lock(cache->streamQueueMutex);
            cache->streamBusyCount--;
            cache->streamWorkerIdle.notify_all();
            cache->streamQueueChanged.wait(lock, [this] { return !running || !cache->streamQueue.empty(); });
            cache->streamBusyCount++;
            if (!cache->streamQueue.empty()) {
                // Newest first: what the game drew last is wanted soonest.
                request = std::move(cache->streamQueue.back());
                cache->streamQueue.pop_back();
                key = ReplacementMap::key(request->packIndex, request->relativePath);
                cache->streamingKeys.insert(key);
                // The pack list changes only under this mutex too.
                const auto &fileSystems = cache->textureMap.replacementMap.fileSystems;
                if (request->packIndex < fileSystems.size()) {
                    fileSystem = fileSystems[request->packIndex];
                }
            }
        }
        if (!request) {
            continue;
        }
        if (cache->beforeStreamRead) {
            cache->beforeStreamRead(request->relativePath);
        }
        const auto start = std::chrono::steady_clock::now();
        bool read = false;
        if (fileSystem != nullptr) {
            const uint64_t size = fileSystem->getSize(request->relativePath);
            if (size != 0) {
                bytes.resize(size);
                read = fileSystem->load(request->relativePath, bytes.data(), size);
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        {
            std::lock_guard lock(cache->streamStatisticsMutex);
            cache->streamTotalMicroseconds +=
                uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
            cache->streamReads++;
        }
        std::unique_ptr<Texture> texture;
        if (read && worker != nullptr) {
            strov::RenderCommandList *list = worker->commandList.get();
            list->begin();
            texture = decodeReplacementImage(worker->device, list, bytes.data(), bytes.size(), uploadBuffer);
            list->end();
            if (texture != nullptr) {
                cache->decodedReplacements++;
                worker->execute();
                worker->wait();
            }
        }
        {
            // Handed over also without an image, so the checks waiting for
            // this path are told.
            std::lock_guard lock(cache->uploadQueueMutex);
            cache->streamResults.push_back({std::move(texture), request->packIndex, request->relativePath,
                                            request->preload});
        }
        cache->uploadQueueChanged.notify_all();
        {
            // Handed over before it counts as read: a waiter on this path
            // finds it in the results.
            std::lock_guard lock(cache->streamQueueMutex);
            cache->streamingKeys.erase(cache->streamingKeys.find(key));
        }
    }
    bytes = {};
}

} // namespace Tarq
