// The cache's own calls: starting and stopping its threads, queueing uploads
// and stream requests, looking textures up, evicting them, and the pool's
// and the stream workers' statistics.
#include "tarq/texture_cache.h"

#include <algorithm>

#include "stream_worker.h"
#include "tarq/render_worker.h"
#include "tarq/shader_descriptor_sets.h"

namespace Tarq {

TextureCache::TextureCache(RenderWorker *directWorker, RenderWorker *copyWorker, uint32_t streamWorkerCount,
                           const ShaderLibrary *shaderLibrary)
    : directWorker(directWorker), copyWorker(copyWorker), shaderLibrary(shaderLibrary) {
    // With either worker absent no device object is created, and maxTextureDimension and the null
    // pool stay as they were; the threads below start all the same.
    if (directWorker != nullptr && copyWorker != nullptr) {
        strov::RenderDevice *device = directWorker->device;
        commandSemaphore = device->createCommandSemaphore();
        strov::RenderPoolDesc pool;
        pool.heapType = strov::RenderHeapType::UPLOAD;
        pool.useLinearAlgorithm = true;
        pool.allowOnlyBuffers = true;
        uploadPool = device->createPool(pool);
        packWorker = std::make_unique<RenderWorker>(copyWorker->device, "Texture Pack", strov::RenderCommandListType::COPY);
        const uint32_t limit = device->getCapabilities().maxTextureDimension2D;
        // A device that reports 0 leaves the default limit in place, as clamping to 0 would reduce
        // every upload to an empty size.
        if (limit != 0) {
            maxTextureDimension = limit;
        }
    }
    // Set before the thread starts, so a destructor that runs at once still
    // stops it.
    threadRunning = true;
    textureThread = std::thread([this] { textureThreadLoop(); });
    // Each worker counts as busy until it first waits for a request.
    streamBusyCount = int32_t(streamWorkerCount);
    // The full count has to stand before the first worker exists, because each worker's loop
    // begins by taking one off. With 4 workers it falls from 4 to 0 as they reach their first
    // wait, and a waitForStreaming call made before that blocks until then.
    for (uint32_t i = 0; i < streamWorkerCount; i++) {
        streamWorkers.push_back(std::make_unique<StreamWorker>(this));
    }
}

// The order matters: stream workers push into streamResults and signal the upload thread, so they
// are joined first, then the upload thread, and only then is the data both of them use released.
TextureCache::~TextureCache() {
    // Emptying the queue first keeps the workers from reading a long backlog before they can be
    // joined.
    waitForStreaming(true);
    streamWorkers.clear();
    {
        std::lock_guard lock(uploadQueueMutex);
        threadRunning = false;
    }
    uploadQueueChanged.notify_all();
    textureThread.join();
    // No thread of the cache runs from here on, so these are cleared without their mutexes. The
    // buffers go before the pool.
    descriptorSets.clear();
    uploadBuffers.clear();
    replacementUploadBuffers.clear();
    streamResults.clear();
    uploadPool.reset();
    packWorker.reset();
    commandSemaphore.reset();
    // The textures go with the table.
}

// Copies the bytes and queues the upload for the texture thread. For a decoded texture, false
// means either that it was queued at a clamped size or that a zero size kept it out of the queue.
// A raw upload returns true even when its size was clamped.
bool TextureCache::queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t *bytes,
                                      uint32_t byteCount, uint32_t width, uint32_t height, uint32_t tlut,
                                      const TileDescriptor &tile, bool decodeTMEM) {
    TextureUpload upload;
    upload.hash = hash;
    upload.creationFrame = creationFrame;
    upload.width = std::min(width, maxTextureDimension);
    upload.height = std::min(height, maxTextureDimension);
    upload.tlut = tlut;
    upload.tile = tile;
    upload.decodeTMEM = decodeTMEM;
    const bool sizeKept = !decodeTMEM || (width == upload.width && height == upload.height && width != 0 && height != 0);
    // A texture has at most TMEM's bytes; a decoded one reads all of them.
    byteCount = bytes != nullptr ? std::min<uint32_t>(byteCount, 4096) : 0;
    // The queue owns its copy, so the caller may overwrite TMEM as soon as this returns. Null
    // bytes give an empty copy.
    upload.bytesTMEM.assign(bytes, bytes + byteCount);
    if (decodeTMEM) {
        if (upload.width == 0 || upload.height == 0) {
            // Nothing to decode into: a device cannot create a 0 x 0 texture.
            return false;
        }
        // Short input is padded with zeros: 1000 bytes given become 1000 bytes and 3096 zeros, so
        // the decoder can read any TMEM address.
        upload.bytesTMEM.resize(4096, 0);
    }
    {
        std::lock_guard lock(uploadQueueMutex);
        uploadQueue.push_back(std::move(upload));
    }
    uploadQueueChanged.notify_all();
    return sizeKept;
}

void TextureCache::waitForGPUUploads() {
    std::unique_lock lock(uploadQueueMutex);
    uploadQueueFinished.wait(lock, [this] { return uploadQueue.empty() || !threadRunning; });
}

// A hit is also a write: it moves the entry's last use to `frame`, which postpones its eviction.
bool TextureCache::useTexture(uint64_t hash, uint64_t frame, TextureUse &use) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.use(hash, frame, use);
}

// A miss sets index to 0, which is also a valid index, so the return value has to be tested.
bool TextureCache::useTexture(uint64_t hash, uint64_t frame, uint32_t &index) {
    TextureUse use;
    const bool found = useTexture(hash, frame, use);
    index = use.index;
    return found;
}

// The pointer stays owned by the map and is used after the mutex is released. Callers bracket that
// use with incrementLock and decrementLock, since an evicted texture is parked in
// deferredDeletions until the count returns to 0.
Texture *TextureCache::getTexture(uint32_t index) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.get(index);
}

// The hashes returned here belong in TextureDumper::forgetHashes; a dumper that still remembers
// them would not queue those textures again.
bool TextureCache::evict(uint64_t frame, std::vector<uint64_t> &evictedHashes) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.evict(frame, evictedHashes);
}

void TextureCache::incrementLock() {
    std::lock_guard lock(textureMapMutex);
    lockCounter++;
}

void TextureCache::decrementLock() {
    std::vector<std::unique_ptr<Texture>> released;
    {
        std::lock_guard lock(textureMapMutex);
        lockCounter--;
        // Locks nest: with two holders the first decrement goes from 2 to 1 and frees nothing, and
        // the second frees everything parked so far.
        if (lockCounter == 0) {
            released.swap(textureMap.deferredDeletions);
        }
    }
    // Destroyed outside the mutex: lookups need not wait for the device.
}

// Stores the limit and nothing more; no texture is released by this call.
void TextureCache::setReplacementPoolMaxSize(uint64_t bytes) {
    std::lock_guard lock(textureMapMutex);
    textureMap.replacementMap.limitBytes = bytes;
}

void TextureCache::getReplacementStatistics(uint64_t &usedBytes, uint64_t &cachedBytes, uint64_t &limitBytes) {
    std::lock_guard lock(textureMapMutex);
    const ReplacementMap &map = textureMap.replacementMap;
    usedBytes = map.usedBytes;
    cachedBytes = map.cachedBytes;
    limitBytes = map.limitBytes;
}

// Whole microseconds, rounded down: 10 over 4 reads gives 2. The workers count failed reads as
// well, so those weigh on the average.
uint64_t TextureCache::averageStreamTime() {
    std::lock_guard lock(streamStatisticsMutex);
    return streamTotalMicroseconds == 0 || streamReads == 0 ? 0 : streamTotalMicroseconds / streamReads;
}

void TextureCache::getStreamStatistics(uint64_t &reads, uint64_t &totalMicroseconds) {
    std::lock_guard lock(streamStatisticsMutex);
    reads = streamReads;
    totalMicroseconds = streamTotalMicroseconds;
}

// Blocks until no worker is busy and, unless the queue is dropped, until it is empty. A worker
// hands its result over before it turns idle, so on return the finished reads have reached
// streamResults, though the texture thread may not have taken them yet.
void TextureCache::waitForStreaming(bool dropQueued) {
    std::unique_lock lock(streamQueueMutex);
    if (dropQueued) {
        streamQueue = {};
    }
    // Waiting on the workers' signal rather than polling: a worker tells
    // whenever it goes back to waiting.
    streamWorkerIdle.wait(lock, [this, dropQueued] {
        // Without stream workers nothing would ever drain the queue, so a non-empty one does not
        // hold the caller then.
        return streamBusyCount <= 0 && (dropQueued || streamQueue.empty() || streamWorkers.empty());
    });
}

void TextureCache::queueStreamRequests(const std::vector<StreamRequest> &requests) {
    if (requests.empty()) {
        return;
    }
    {
        std::lock_guard lock(streamQueueMutex);
        // Workers take from the back, so the last request of a batch is read first: A, B, C are
        // started as C, B, A.
        streamQueue.insert(streamQueue.end(), requests.begin(), requests.end());
    }
    streamQueueChanged.notify_all();
}

// Leaves out requests a worker has already taken; those are listed in streamingKeys until their
// result is handed over.
size_t TextureCache::pendingStreamRequests() {
    std::lock_guard lock(streamQueueMutex);
    return streamQueue.size();
}

bool TextureCache::hasReplacement(uint64_t hash) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.replacementMap.hasReplacement(hash);
}

size_t TextureCache::uploadBufferCount() {
    std::lock_guard lock(uploadPoolMutex);
    return uploadBuffers.size();
}

size_t TextureCache::descriptorSetCount() {
    std::lock_guard lock(uploadPoolMutex);
    return descriptorSets.size();
}

} // namespace Tarq
