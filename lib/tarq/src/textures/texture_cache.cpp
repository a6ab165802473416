#include "tarq/texture_cache.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "stream_worker.h"
#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "tarq/utilities.h"

namespace Tarq {

uint32_t strovFormatBytesPerPixel(strov::RenderFormat format) {
    using F = strov::RenderFormat;
    switch (format) {
    case F::R32G32B32A32_TYPELESS:
    case F::R32G32B32A32_FLOAT:
    case F::R32G32B32A32_UINT:
    case F::R32G32B32A32_SINT:
        return 16;
    case F::R32G32B32_TYPELESS:
    case F::R32G32B32_FLOAT:
    case F::R32G32B32_UINT:
    case F::R32G32B32_SINT:
        return 12;
    case F::R16G16B16A16_TYPELESS:
    case F::R16G16B16A16_FLOAT:
    case F::R16G16B16A16_UNORM:
    case F::R16G16B16A16_UINT:
    case F::R16G16B16A16_SNORM:
    case F::R16G16B16A16_SINT:
    case F::R32G32_TYPELESS:
    case F::R32G32_FLOAT:
    case F::R32G32_UINT:
    case F::R32G32_SINT:
    // Depth and stencil are kept in one 64-bit element.
    case F::D32_FLOAT_S8_UINT:
        return 8;
    case F::R8G8B8A8_TYPELESS:
    case F::R8G8B8A8_UNORM:
    case F::R8G8B8A8_UINT:
    case F::R8G8B8A8_SNORM:
    case F::R8G8B8A8_SINT:
    case F::B8G8R8A8_UNORM:
    case F::R16G16_TYPELESS:
    case F::R16G16_FLOAT:
    case F::R16G16_UNORM:
    case F::R16G16_UINT:
    case F::R16G16_SNORM:
    case F::R16G16_SINT:
    case F::R32_TYPELESS:
    case F::D32_FLOAT:
    case F::R32_FLOAT:
    case F::R32_UINT:
    case F::R32_SINT:
        return 4;
    case F::R8G8_TYPELESS:
    case F::R8G8_UNORM:
    case F::R8G8_UINT:
    case F::R8G8_SNORM:
    case F::R8G8_SINT:
    case F::R16_TYPELESS:
    case F::R16_FLOAT:
    case F::D16_UNORM:
    case F::R16_UNORM:
    case F::R16_UINT:
    case F::R16_SNORM:
    case F::R16_SINT:
        return 2;
    case F::R8_TYPELESS:
    case F::R8_UNORM:
    case F::R8_UINT:
    case F::R8_SNORM:
    case F::R8_SINT:
        return 1;
    // Block-compressed formats: the size of one 4 x 4 block.
    case F::BC1_TYPELESS:
    case F::BC1_UNORM:
    case F::BC1_UNORM_SRGB:
    case F::BC4_TYPELESS:
    case F::BC4_UNORM:
    case F::BC4_SNORM:
        return 8;
    case F::BC2_TYPELESS:
    case F::BC2_UNORM:
    case F::BC2_UNORM_SRGB:
    case F::BC3_TYPELESS:
    case F::BC3_UNORM:
    case F::BC3_UNORM_SRGB:
    case F::BC5_TYPELESS:
    case F::BC5_UNORM:
    case F::BC5_SNORM:
    case F::BC6H_TYPELESS:
    case F::BC6H_UF16:
    case F::BC6H_SF16:
    case F::BC7_TYPELESS:
    case F::BC7_UNORM:
    case F::BC7_UNORM_SRGB:
        return 16;
    case F::UNKNOWN:
        break;
    }
    // Callers divide and multiply by the result: 1 keeps them in range for
    // a value outside the list.
    return 1;
}


// Replacement pool.

uint64_t ReplacementMap::key(uint32_t packIndex, const std::string &relativePath) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, &packIndex, sizeof(packIndex));
    XXH3_64bits_update(&state, relativePath.data(), relativePath.size());
    return XXH3_64bits_digest(&state);
}

void ReplacementMap::retainTexture(const Texture *texture) {
    const auto pooled = poolIndex.find(texture);
    if (pooled == poolIndex.end()) {
        return;
    }
    LoadedReplacement &entry = loaded.at(pooled->second);
    if (entry.references == 0) {
        idleList.erase(entry.idle);
        entry.idle = idleList.end();
        usedBytes += entry.texture->memorySize;
    }
    entry.references++;
}

void ReplacementMap::releaseTexture(const Texture *texture) {
    const auto pooled = poolIndex.find(texture);
    if (pooled == poolIndex.end()) {
        return;
    }
    LoadedReplacement &entry = loaded.at(pooled->second);
    if (entry.references == 0) {
        return;
    }
    entry.references--;
    if (entry.references == 0) {
        entry.idle = idleList.insert(idleList.end(), entry.texture.get());
        usedBytes -= entry.texture->memorySize;
    }
}

void ReplacementMap::addLoadedTexture(std::unique_ptr<Texture> texture, uint32_t packIndex,
                                      const std::string &relativePath, bool poolManaged,
                                      std::vector<std::unique_ptr<Texture>> &deferred) {
    const uint64_t k = key(packIndex, relativePath);
    if (loaded.contains(k)) {
        // Loaded here while its preload was still streaming: the first stays.
        deferred.push_back(std::move(texture));
        return;
    }
    LoadedReplacement &entry = loaded[k];
    entry.packIndex = packIndex;
    entry.relativePath = relativePath;
    entry.poolManaged = poolManaged;
    entry.idle = idleList.end();
    Texture *raw = texture.get();
    entry.texture = std::move(texture);
    if (poolManaged) {
        entry.idle = idleList.insert(idleList.end(), raw);
        poolIndex[raw] = k;
        cachedBytes += raw->memorySize;
    }
}

Texture *ReplacementMap::findLoadedTexture(uint32_t packIndex, const std::string &relativePath) const {
    const auto found = loaded.find(key(packIndex, relativePath));
    return found != loaded.end() ? found->second.texture.get() : nullptr;
}

void ReplacementMap::addWaitingCheck(const ReplacementResolvedPath &check) {
    if (check.packIndex >= waitingChecks.size()) {
        return;
    }
    dropWaitingCheck(check.packIndex, check.hash);
    waitingChecks[check.packIndex].emplace(check.path, check);
    waitingPaths[check.packIndex].emplace(check.hash, check.path);
}

void ReplacementMap::dropWaitingCheck(uint32_t packIndex, uint64_t hash) {
    if (packIndex >= waitingPaths.size()) {
        return;
    }
    const auto path = waitingPaths[packIndex].find(hash);
    if (path == waitingPaths[packIndex].end()) {
        return;
    }
    auto &waiting = waitingChecks[packIndex];
    const auto [first, last] = waiting.equal_range(path->second);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.hash == hash) {
            waiting.erase(entry);
            break;
        }
    }
    waitingPaths[packIndex].erase(path);
}

void ReplacementMap::takeWaitingChecks(uint32_t packIndex, const std::string &relativePath,
                                       std::vector<ReplacementResolvedPath> &answered) {
    if (packIndex >= waitingChecks.size()) {
        return;
    }
    auto &waiting = waitingChecks[packIndex];
    const auto [first, last] = waiting.equal_range(relativePath);
    for (auto entry = first; entry != last; ++entry) {
        waitingPaths[packIndex].erase(entry->second.hash);
        answered.push_back(std::move(entry->second));
    }
    waiting.erase(first, last);
}

void ReplacementMap::forgetFailedPath(uint32_t packIndex, const std::string &relativePath) {
    std::vector<ReplacementResolvedPath> dropped;
    takeWaitingChecks(packIndex, relativePath, dropped);
    if (packIndex < requestedPaths.size()) {
        requestedPaths[packIndex].erase(relativePath);
    }
}

void ReplacementMap::evictIdle(std::vector<std::unique_ptr<Texture>> &deferred) {
    while (cachedBytes > limitBytes && !idleList.empty()) {
        Texture *texture = idleList.front();
        idleList.pop_front();
        const auto pooled = poolIndex.find(texture);
        LoadedReplacement &entry = loaded.at(pooled->second);
        if (entry.packIndex < requestedPaths.size()) {
            // Asked for again, it streams again.
            requestedPaths[entry.packIndex].erase(entry.relativePath);
        }
        cachedBytes -= std::min(cachedBytes, texture->memorySize);
        deferred.push_back(std::move(entry.texture));
        loaded.erase(pooled->second);
        poolIndex.erase(pooled);
    }
}

void ReplacementMap::clear(std::vector<std::unique_ptr<Texture>> &deferred) {
    for (auto &[k, entry] : loaded) {
        deferred.push_back(std::move(entry.texture));
    }
    for (auto &[path, lowMip] : lowMipTextures) {
        deferred.push_back(std::move(lowMip.texture));
    }
    loaded.clear();
    poolIndex.clear();
    idleList.clear();
    lowMipTextures.clear();
    hashVersions.clear();
    requestedPaths.clear();
    waitingChecks.clear();
    waitingPaths.clear();
    pendingLoads.clear();
    directories.clear();
    usedBytes = 0;
    cachedBytes = 0;
    editable = false;
    generation++;
}

bool ReplacementMap::hasReplacement(uint64_t hash) const {
    for (size_t p = resolvedMaps.size(); p-- > 0;) {
        if (resolvedMaps[p].contains(hash)) {
            return true;
        }
    }
    return false;
}

bool ReplacementMap::saveDatabase(std::ostream &stream) const {
    try {
        const nlohmann::json json = editableDatabase;
        stream << json.dump(4) << std::endl;
    } catch (const nlohmann::json::exception &error) {
        std::fprintf(stderr, "JSON writing error: %s\n", error.what());
        return false;
    }
    return stream.good();
}

void ReplacementMap::removeUnusedEntries() {
    const ReplacementResolvedMap *resolved = resolvedMaps.empty() ? nullptr : &resolvedMaps[0];
    std::vector<ReplacementTexture> kept;
    for (ReplacementTexture &texture : editableDatabase.textures) {
        bool keep = !texture.path.empty();
        if (!keep && resolved != nullptr) {
            const auto found = resolved->find(ReplacementDatabase::stringToHash(texture.hashes.tarq));
            keep = found != resolved->end() && !found->second.path.empty();
        }
        if (keep) {
            kept.push_back(std::move(texture));
        }
    }
    editableDatabase.textures = std::move(kept);
    editableDatabase.buildHashMap();
}

// The table of cached textures.

TextureMap::~TextureMap() = default;

void TextureMap::add(uint64_t hash, uint64_t creationFrame, std::unique_ptr<Texture> texture) {
    uint32_t index;
    const auto existing = hashMap.find(hash);
    if (existing != hashMap.end()) {
        // Queued twice: the newer upload takes the index over, so no index
        // is left behind whose eviction would drop the hash of another.
        index = existing->second;
        deferredDeletions.push_back(std::move(textures[index]));
        if (counted[index] && replacements[index] != nullptr) {
            replacementMap.releaseTexture(replacements[index]);
        }
    } else if (!freeIndices.empty()) {
        index = freeIndices.back();
        freeIndices.pop_back();
    } else {
        index = uint32_t(textures.size());
        textures.emplace_back();
        textureSizes.emplace_back();
        replacements.push_back(nullptr);
        replacementSizes.emplace_back();
        halfShifts.push_back(false);
        counted.push_back(false);
        scales.push_back({1.0f, 1.0f});
        hashes.push_back(0);
        versions.push_back(0);
        creationFrames.push_back(0);
        useEntries.push_back(useList.end());
    }
    hashMap[hash] = index;
    textureSizes[index] = {float(texture->width), float(texture->height), 1.0f};
    textures[index] = std::move(texture);
    replacements[index] = nullptr;
    halfShifts[index] = false;
    counted[index] = false;
    scales[index] = {1.0f, 1.0f};
    hashes[index] = hash;
    creationFrames[index] = creationFrame;
    versions[index]++;
    globalVersion++;
    if (useEntries[index] != useList.end()) {
        useList.erase(useEntries[index]);
    }
    useEntries[index] = useList.insert(useList.end(), {index, creationFrame});
}

bool TextureMap::use(uint64_t hash, uint64_t frame, TextureUse &use) {
    use.scale = {1.0f, 1.0f};
    use.hasMipmaps = false;
    use.halfShift = false;
    use.hasReplacement = false;
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        use.index = 0;
        return false;
    }
    const uint32_t index = found->second;
    use.index = index;
    if (replacementsEnabled.load(std::memory_order_relaxed) && replacements[index] != nullptr) {
        use.hasReplacement = true;
        use.scale = scales[index];
        use.size = replacementSizes[index];
        use.hasMipmaps = replacements[index]->mipmaps >= 2;
        use.halfShift = halfShifts[index];
    } else {
        use.size = textureSizes[index];
    }
    auto &entry = useEntries[index];
    entry->second = frame;
    useList.splice(useList.end(), useList, entry);
    return true;
}

void TextureMap::replace(uint64_t hash, Texture *replacement, bool halfShift, bool isCounted) {
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        return;
    }
    const uint32_t index = found->second;
    if (replacements[index] == replacement) {
        halfShifts[index] = halfShift;
        return;
    }
    if (counted[index] && replacements[index] != nullptr) {
        replacementMap.releaseTexture(replacements[index]);
    }
    replacements[index] = replacement;
    halfShifts[index] = halfShift;
    counted[index] = isCounted;
    const Texture *own = textures[index].get();
    if (replacement != nullptr && own != nullptr) {
        scales[index] = {own->width != 0 ? float(replacement->width) / float(own->width) : 1.0f,
                         own->height != 0 ? float(replacement->height) / float(own->height) : 1.0f};
        replacementSizes[index] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    } else {
        scales[index] = {1.0f, 1.0f};
        replacementSizes[index] = {};
    }
    versions[index]++;
    globalVersion++;
    if (isCounted && replacement != nullptr) {
        replacementMap.retainTexture(replacement);
    }
}

bool TextureMap::evict(uint64_t frame, std::vector<uint64_t> &evictedHashes) {
    evictedHashes.clear();
    auto entry = useList.begin();
    while (entry != useList.end()) {
        const auto [index, lastUse] = *entry;
        const uint64_t age = lastUse - creationFrames[index];
        const uint64_t threshold = age <= 8 ? 8 : std::min<uint64_t>(age, 128);
        // A last use after `frame` (a caller going back in time) is not idle.
        if (frame >= lastUse && frame - lastUse >= threshold) {
            deferredDeletions.push_back(std::move(textures[index]));
            scales[index] = {1.0f, 1.0f};
            hashMap.erase(hashes[index]);
            evictedHashes.push_back(hashes[index]);
            hashes[index] = 0;
            creationFrames[index] = 0;
            freeIndices.push_back(index);
            entry = useList.erase(entry);
            useEntries[index] = useList.end();
            if (counted[index] && replacements[index] != nullptr) {
                replacementMap.releaseTexture(replacements[index]);
            }
            replacements[index] = nullptr;
            halfShifts[index] = false;
            counted[index] = false;
            continue;
        }
        if (lastUse == frame) {
            // Everything behind it was used in this frame too.
            break;
        }
        ++entry;
    }
    return !evictedHashes.empty();
}

Texture *TextureMap::get(uint32_t index) const { return index < textures.size() ? textures[index].get() : nullptr; }

// The cache.

TextureCache::TextureCache(RenderWorker *directWorker, RenderWorker *copyWorker, uint32_t streamWorkerCount,
                           const ShaderLibrary *shaderLibrary)
    : directWorker(directWorker), copyWorker(copyWorker), shaderLibrary(shaderLibrary) {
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
    for (uint32_t i = 0; i < streamWorkerCount; i++) {
        streamWorkers.push_back(std::make_unique<StreamWorker>(this));
    }
}

TextureCache::~TextureCache() {
    waitForStreaming(true);
    streamWorkers.clear();
    {
        std::lock_guard lock(uploadQueueMutex);
        threadRunning = false;
    }
    uploadQueueChanged.notify_all();
    textureThread.join();
    descriptorSets.clear();
    uploadBuffers.clear();
    replacementUploadBuffers.clear();
    streamResults.clear();
    uploadPool.reset();
    packWorker.reset();
    commandSemaphore.reset();
    // The textures go with the table.
}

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
    upload.bytesTMEM.assign(bytes, bytes + byteCount);
    if (decodeTMEM) {
        if (upload.width == 0 || upload.height == 0) {
            // Nothing to decode into: a device cannot create a 0 x 0 texture.
            return false;
        }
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

bool TextureCache::useTexture(uint64_t hash, uint64_t frame, TextureUse &use) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.use(hash, frame, use);
}

bool TextureCache::useTexture(uint64_t hash, uint64_t frame, uint32_t &index) {
    TextureUse use;
    const bool found = useTexture(hash, frame, use);
    index = use.index;
    return found;
}

Texture *TextureCache::getTexture(uint32_t index) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.get(index);
}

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
        if (lockCounter == 0) {
            released.swap(textureMap.deferredDeletions);
        }
    }
    // Destroyed outside the mutex: lookups need not wait for the device.
}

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

uint64_t TextureCache::averageStreamTime() {
    std::lock_guard lock(streamStatisticsMutex);
    return streamTotalMicroseconds == 0 || streamReads == 0 ? 0 : streamTotalMicroseconds / streamReads;
}

void TextureCache::getStreamStatistics(uint64_t &reads, uint64_t &totalMicroseconds) {
    std::lock_guard lock(streamStatisticsMutex);
    reads = streamReads;
    totalMicroseconds = streamTotalMicroseconds;
}

void TextureCache::waitForStreaming(bool dropQueued) {
    std::unique_lock lock(streamQueueMutex);
    if (dropQueued) {
        streamQueue = {};
    }
    // Waiting on the workers' signal rather than polling: a worker tells
    // whenever it goes back to waiting.
    streamWorkerIdle.wait(lock, [this, dropQueued] {
        return streamBusyCount <= 0 && (dropQueued || streamQueue.empty() || streamWorkers.empty());
    });
}

void TextureCache::queueStreamRequests(const std::vector<StreamRequest> &requests) {
    if (requests.empty()) {
        return;
    }
    {
        std::lock_guard lock(streamQueueMutex);
        streamQueue.insert(streamQueue.end(), requests.begin(), requests.end());
    }
    streamQueueChanged.notify_all();
}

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

namespace {

// The decoder's push constants.
struct TextureDecodeCB {
    uint32_t resolution[2];
    uint32_t fmt, siz, address, stride, tlut, palette;
};
static_assert(sizeof(TextureDecodeCB) == 32);

// Names of the GPU objects; the counters run over the whole process.
std::atomic<uint64_t> tmemTextureCounter = 0;
std::atomic<uint64_t> rgba32TextureCounter = 0;

} // namespace

void TextureCache::findReplacements(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut,
                                    const TileDescriptor &tile, const std::vector<uint8_t> &bytesTMEM,
                                    bool computeOlderVersions, std::vector<ReplacementResolvedPath> &checks,
                                    uint64_t onlyHash) {
    const ReplacementMap &map = textureMap.replacementMap;
    // Indexed by hash version; only the versions of loaded packs are hashed.
    uint64_t candidates[HashVersion + 1] = {};
    for (const uint32_t version : map.hashVersions) {
        if (version < 1 || version > HashVersion) {
            continue;
        }
        const bool older = computeOlderVersions && version < HashVersion && bytesTMEM.size() >= 4096;
        candidates[version] = older ? hashTMEM(bytesTMEM.data(), tile, uint16_t(width), uint16_t(height), tlut, version)
                                    : hash;
    }
    for (size_t p = map.resolvedMaps.size(); p-- > 0;) {
        const uint32_t version = p < map.packHashVersions.size() ? map.packHashVersions[p] : 0;
        if (version < 1 || version > HashVersion) {
            // No usable database: the pack replaces nothing.
            continue;
        }
        const uint64_t candidate = candidates[version];
        if (onlyHash != 0 && candidate != onlyHash) {
            continue;
        }
        const auto found = map.resolvedMaps[p].find(candidate);
        if (found != map.resolvedMaps[p].end()) {
            checks.push_back(found->second);
            // The cached texture's own hash is the one it is replaced under.
            checks.back().hash = hash;
            return;
        }
    }
}

void TextureCache::actOnChecks(std::vector<ReplacementResolvedPath> &checks, uint64_t generation,
                               std::vector<ReplacementApply> &applies, std::vector<strov::RenderTextureBarrier> &after,
                               std::vector<std::unique_ptr<Texture>> &discarded) {
    const bool onDevice = copyWorker != nullptr && uploadPool != nullptr;
    std::vector<StreamRequest> requests;
    std::vector<uint8_t> bytes;
    std::vector<ReplacementResolvedPath> answered;
    std::unique_lock lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    for (const ReplacementResolvedPath &check : checks) {
        if (map.generation != generation) {
            // Checks of packs that are gone.
            break;
        }
        if (check.packIndex >= map.fileSystems.size()) {
            continue;
        }
        // This check is the texture's newest: an older one still waiting
        // would show an image the entry no longer names.
        map.dropWaitingCheck(check.packIndex, check.hash);
        const uint64_t key = ReplacementMap::key(check.packIndex, check.path);
        Texture *used = map.findLoadedTexture(check.packIndex, check.path);
        bool counted = used != nullptr && map.poolIndex.contains(used);
        // Its image is on its way here already: waited for, not read again.
        const bool pending = used == nullptr && map.pendingLoads.contains(key);
        Texture *placeholder = nullptr;
        if (used == nullptr && (pending || check.operation == ReplacementOperation::Stream)) {
            const auto lowMip = map.lowMipTextures.find(check.path);
            if (lowMip != map.lowMipTextures.end() && lowMip->second.texture != nullptr) {
                placeholder = lowMip->second.texture.get();
                if (!lowMip->second.transitioned) {
                    after.push_back({placeholder->texture.get(), strov::RenderTextureLayout::SHADER_READ});
                    lowMip->second.transitioned = true;
                }
            }
        }
        if (used == nullptr && !pending && check.operation != ReplacementOperation::Stream) {
            // Preload, stall or an unresolved auto: read and decoded now, so
            // the texture gets its replacement in this batch.
            if (!onDevice) {
                continue;
            }
            const std::shared_ptr<FileSystem> fileSystem = map.fileSystems[check.packIndex];
            map.pendingLoads.insert(key);
            lock.unlock();
            if (beforeCacheThreadRead) {
                beforeCacheThreadRead(check.path);
            }
            const uint64_t size = fileSystem != nullptr ? fileSystem->getSize(check.path) : 0;
            std::unique_ptr<Texture> texture;
            if (size != 0) {
                bytes.resize(size);
                if (fileSystem->load(check.path, bytes.data(), size)) {
                    replacementUploadBuffers.emplace_back();
                    texture = decodeReplacementImage(copyWorker->device, copyWorker->commandList.get(), bytes.data(),
                                                     bytes.size(), replacementUploadBuffers.back(), uploadPool.get(),
                                                     &uploadPoolMutex);
                    if (texture != nullptr) {
                        decodedReplacements++;
                    }
                }
            }
            lock.lock();
            map.pendingLoads.erase(key);
            pendingLoadFinished.notify_all();
            if (map.generation != generation) {
                discarded.push_back(std::move(texture));
                continue;
            }
            if (texture == nullptr) {
                // Nothing to show, now or streamed: who waited gives up.
                map.forgetFailedPath(check.packIndex, check.path);
                continue;
            }
            if (map.findLoadedTexture(check.packIndex, check.path) != nullptr) {
                // A stream result came first: its copy is still recorded, so
                // it is released only once that ran.
                discarded.push_back(std::move(texture));
            } else {
                after.push_back({texture->texture.get(), strov::RenderTextureLayout::SHADER_READ});
                map.addLoadedTexture(std::move(texture), check.packIndex, check.path, true,
                                     textureMap.deferredDeletions);
            }
            used = map.findLoadedTexture(check.packIndex, check.path);
            counted = map.poolIndex.contains(used);
            // Checks that waited for this path, streamed or handed over, are
            // answered by this image; the stream result is dropped later.
            answered.clear();
            map.takeWaitingChecks(check.packIndex, check.path, answered);
            for (const ReplacementResolvedPath &waiting : answered) {
                applies.push_back({waiting.hash, used, waiting.shift == ReplacementShift::Half, counted});
            }
        } else if (used == nullptr) {
            if (!pending && !map.requestedPaths[check.packIndex].contains(check.path)) {
                map.requestedPaths[check.packIndex].insert(check.path);
                requests.push_back({check.packIndex, check.path, false});
            }
            map.addWaitingCheck(check);
            used = placeholder;
            counted = false;
        }
        if (used != nullptr) {
            applies.push_back({check.hash, used, check.shift == ReplacementShift::Half, counted});
        }
    }
    // Pushed inside the map mutex, which comes before the queue's.
    queueStreamRequests(requests);
}

void TextureCache::findBatchReplacements(std::vector<std::pair<uint64_t, std::unique_ptr<Texture>>> &created,
                                         std::vector<ReplacementResolvedPath> &checks, uint64_t &generation) {
    std::lock_guard lock(textureMapMutex);
    if (textureMap.replacementMap.generation != generation) {
        // The packs the taken checks name are gone; the new ones are looked
        // up from here on.
        checks.clear();
        generation = textureMap.replacementMap.generation;
    }
    for (auto &[hash, texture] : created) {
        // Older hash versions are computed for decoded uploads only.
        findReplacements(hash, texture->width, texture->height, texture->tlut, texture->tile, texture->bytesTMEM,
                         texture->decodeTMEM, checks);
    }
}

void TextureCache::processBatch(std::vector<TextureUpload> &batch, std::vector<ReplacementResolvedPath> &checks,
                                std::vector<StreamResult> &results, uint64_t generation) {
    std::vector<strov::RenderTextureBarrier> copyBarriers, before, after;
    std::vector<std::unique_ptr<Texture>> discarded;
    if (!results.empty()) {
        std::lock_guard lock(textureMapMutex);
        ReplacementMap &map = textureMap.replacementMap;
        std::vector<ReplacementResolvedPath> answered;
        for (StreamResult &result : results) {
            if (map.generation != generation || result.packIndex >= map.fileSystems.size()) {
                // Its pack is gone, and the checks waiting for it with it.
                if (result.texture != nullptr) {
                    textureMap.deferredDeletions.push_back(std::move(result.texture));
                }
                continue;
            }
            if (map.pendingLoads.erase(ReplacementMap::key(result.packIndex, result.relativePath)) != 0) {
                pendingLoadFinished.notify_all();
            }
            if (result.texture == nullptr) {
                // Unreadable or not an image: what waited keeps what it shows.
                map.forgetFailedPath(result.packIndex, result.relativePath);
                continue;
            }
            if (map.findLoadedTexture(result.packIndex, result.relativePath) != nullptr) {
                // Loaded meanwhile on this thread: checks still waiting, if
                // any, get that image.
                textureMap.deferredDeletions.push_back(std::move(result.texture));
            } else {
                Texture *texture = result.texture.get();
                if (result.preload) {
                    // Never evicted, so charged to the pool from the start.
                    map.usedBytes += texture->memorySize;
                    map.cachedBytes += texture->memorySize;
                }
                after.push_back({texture->texture.get(), strov::RenderTextureLayout::SHADER_READ});
                map.addLoadedTexture(std::move(result.texture), result.packIndex, result.relativePath,
                                     !result.preload, textureMap.deferredDeletions);
            }
            map.takeWaitingChecks(result.packIndex, result.relativePath, answered);
        }
        // Before the batch's own checks: these waited since an earlier batch,
        // so a newer check of the same texture is acted on after them.
        checks.insert(checks.begin(), std::make_move_iterator(answered.begin()),
                      std::make_move_iterator(answered.end()));
    }
    if (batch.empty() && checks.empty() && after.empty()) {
        return;
    }
    std::vector<std::pair<uint64_t, std::unique_ptr<Texture>>> created;
    created.reserve(batch.size());
    for (TextureUpload &upload : batch) {
        auto texture = std::make_unique<Texture>();
        texture->creationFrame = upload.creationFrame;
        texture->format = strov::RenderFormat::R8_UINT;
        texture->width = upload.width;
        texture->height = upload.height;
        texture->tlut = upload.tlut;
        texture->tile = upload.tile;
        texture->decodeTMEM = upload.decodeTMEM;
        texture->bytesTMEM = std::move(upload.bytesTMEM);
        created.emplace_back(upload.hash, std::move(texture));
    }
    std::vector<ReplacementApply> applies;
    const bool onDevice = directWorker != nullptr && copyWorker != nullptr && shaderLibrary != nullptr;
    if (onDevice) {
        const size_t count = created.size();
        {
            std::lock_guard lock(uploadPoolMutex);
            while (uploadBuffers.size() < count) {
                uploadBuffers.push_back(uploadPool->createBuffer(strov::RenderBufferDesc::UploadBuffer(4096)));
            }
            while (descriptorSets.size() < count) {
                descriptorSets.push_back(std::make_unique<TextureCacheDescriptorSet>(directWorker->device));
            }
        }
        strov::RenderCommandList *copyList = copyWorker->commandList.get();
        copyList->begin();
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            const uint32_t bytes = uint32_t(texture.bytesTMEM.size());
            strov::RenderTextureDesc desc =
                strov::RenderTextureDesc::Texture2D(std::max<uint32_t>(bytes, 1), 1, 1, strov::RenderFormat::R8_UINT);
            desc.dimension = strov::RenderTextureDimension::TEXTURE_1D;
            texture.tmem = copyWorker->device->createTexture(desc);
            texture.tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
            if (bytes != 0) {
                void *mapped = uploadBuffers[i]->map();
                std::memcpy(mapped, texture.bytesTMEM.data(), bytes);
                uploadBuffers[i]->unmap();
            }
            copyBarriers.push_back({texture.tmem.get(), strov::RenderTextureLayout::COPY_DEST});
        }
        if (!copyBarriers.empty()) {
            copyList->barriers(strov::RenderBarrierStage::COPY, nullptr, 0, copyBarriers.data(),
                               uint32_t(copyBarriers.size()));
        }
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            const uint32_t bytes = uint32_t(texture.bytesTMEM.size());
            if (bytes != 0) {
                copyList->copyTextureRegion(
                    strov::RenderTextureCopyLocation::Subresource(texture.tmem.get()),
                    strov::RenderTextureCopyLocation::PlacedFootprint(uploadBuffers[i].get(),
                                                                      strov::RenderFormat::R8_UINT, bytes, 1, 1, bytes));
            }
            before.push_back({texture.tmem.get(), strov::RenderTextureLayout::SHADER_READ});
            if (texture.decodeTMEM) {
                texture.format = strov::RenderFormat::R8G8B8A8_UNORM;
                texture.texture = directWorker->device->createTexture(strov::RenderTextureDesc::Texture2D(
                    texture.width, texture.height, 1, strov::RenderFormat::R8G8B8A8_UNORM,
                    strov::RenderTextureFlag::STORAGE | strov::RenderTextureFlag::UNORDERED_ACCESS));
                texture.texture->setName("Texture Cache RGBA32 #" + std::to_string(rgba32TextureCounter++));
                decodedTextures++;
                TextureCacheDescriptorSet &set = *descriptorSets[i];
                set.descriptorSet->setTexture(set.TMEM, texture.tmem.get(), strov::RenderTextureLayout::SHADER_READ);
                set.descriptorSet->setTexture(set.RGBA32, texture.texture.get(), strov::RenderTextureLayout::GENERAL);
                before.push_back({texture.texture.get(), strov::RenderTextureLayout::GENERAL});
            }
        }
        findBatchReplacements(created, checks, generation);
        actOnChecks(checks, generation, applies, after, discarded);
        copyList->end();
        const strov::RenderCommandList *copyLists[] = {copyList};
        strov::RenderCommandSemaphore *semaphores[] = {commandSemaphore.get()};
        copyWorker->commandQueue->executeCommandLists(copyLists, 1, nullptr, 0, semaphores, 1, nullptr);

        strov::RenderCommandList *directList = directWorker->commandList.get();
        directList->begin();
        const uint32_t stages = strov::RenderBarrierStage::GRAPHICS | strov::RenderBarrierStage::COMPUTE;
        if (!before.empty()) {
            directList->barriers(stages, nullptr, 0, before.data(), uint32_t(before.size()));
        }
        for (size_t i = 0; i < count; i++) {
            Texture &texture = *created[i].second;
            if (!texture.decodeTMEM) {
                continue;
            }
            const FixedPipeline &decode = shaderLibrary->textureDecode;
            directList->setPipeline(decode.pipeline.get());
            directList->setComputePipelineLayout(decode.pipelineLayout.get());
            const TextureDecodeCB constants = {{texture.width, texture.height}, texture.tile.fmt,
                                               texture.tile.siz, uint32_t(texture.tile.tmem) * 8,
                                               uint32_t(texture.tile.line) * 8, texture.tlut, texture.tile.palette};
            directList->setComputePushConstants(0, &constants);
            directList->setComputeDescriptorSet(descriptorSets[i]->descriptorSet.get(), 0);
            directList->dispatch((texture.width + 7) >> 3, (texture.height + 7) >> 3, 1);
            after.push_back({texture.texture.get(), strov::RenderTextureLayout::SHADER_READ});
        }
        if (!after.empty()) {
            directList->barriers(stages, nullptr, 0, after.data(), uint32_t(after.size()));
        }
        directList->end();
        const strov::RenderCommandList *directLists[] = {directList};
        directWorker->commandQueue->executeCommandLists(directLists, 1, semaphores, 1, nullptr, 0,
                                                        directWorker->commandFence.get());
        directWorker->wait();
        replacementUploadBuffers.clear();
        discarded.clear();
    } else {
        findBatchReplacements(created, checks, generation);
        actOnChecks(checks, generation, applies, after, discarded);
    }
    // Published only now: a draw call never samples a texture still uploading.
    std::lock_guard lock(textureMapMutex);
    for (auto &[hash, texture] : created) {
        const uint64_t frame = texture->creationFrame;
        textureMap.add(hash, frame, std::move(texture));
    }
    if (textureMap.replacementMap.generation == generation) {
        // Otherwise the packs were unloaded meanwhile and took these images.
        for (const ReplacementApply &apply : applies) {
            textureMap.replace(apply.hash, apply.texture, apply.halfShift, apply.counted);
        }
    }
    textureMap.replacementMap.evictIdle(textureMap.deferredDeletions);
}

void TextureCache::textureThreadLoop() {
    Thread::setCurrentThreadName("Tarq Texture");
    std::vector<TextureUpload> batch;
    std::vector<ReplacementResolvedPath> checks;
    std::vector<StreamResult> results;
    while (true) {
        batch.clear();
        checks.clear();
        results.clear();
        if (!threadRunning) {
            // Uploads still queued are dropped.
            break;
        }
        uint64_t generation = 0;
        {
            std::unique_lock lock(uploadQueueMutex);
            uploadQueueChanged.wait(lock, [this] {
                return !threadRunning || !uploadQueue.empty() || !replacementChecks.empty() || !streamResults.empty();
            });
            // Read as the work is taken: an unload after this point makes
            // the batch drop the checks and results it took.
            generation = textureMap.replacementMap.generation.load();
            // The queue keeps its entries until they are published, so a
            // waiter sees it empty only once they are in the table.
            batch = uploadQueue;
            checks.insert(checks.end(), std::make_move_iterator(replacementChecks.begin()),
                          std::make_move_iterator(replacementChecks.end()));
            replacementChecks.clear();
            results = std::move(streamResults);
            streamResults.clear();
        }
        processBatch(batch, checks, results, generation);
        if (!batch.empty()) {
            std::lock_guard lock(uploadQueueMutex);
            uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + ptrdiff_t(batch.size()));
        }
        uploadQueueFinished.notify_all();
    }
    // Wake waiters on a queue that will not drain any more.
    uploadQueueFinished.notify_all();
}

} // namespace Tarq
