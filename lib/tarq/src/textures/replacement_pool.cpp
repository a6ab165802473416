// The replacement pool: the images of the loaded packs, which cached
// textures retain and release, the checks waiting for an image to load, and
// the editable database of a single loaded folder.
#include "tarq/texture_cache.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Tarq {

// The pack index is hashed before the path, so the same path in two packs gives two keys. The path
// counts byte for byte, so a backslash and a forward slash make different keys; addReplacement
// converts its path first.
uint64_t ReplacementMap::key(uint32_t packIndex, const std::string &relativePath) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, &packIndex, sizeof(packIndex));
    XXH3_64bits_update(&state, relativePath.data(), relativePath.size());
    return XXH3_64bits_digest(&state);
}

// A pooled image is either idle, with no references and a place in idleList, or referenced and
// counted in usedBytes. Textures outside poolIndex, such as low-mip placeholders, are passed over.
void ReplacementMap::retainTexture(const Texture *texture) {
    const auto pooled = poolIndex.find(texture);
    if (pooled == poolIndex.end()) {
        return;
    }
    LoadedReplacement &entry = loaded.at(pooled->second);
    // Only the first reference changes the lists and sizes: three retains of a 25600-byte image
    // add 25600 once. Off the idle list, it can't be evicted.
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
        // Newly idle images join the back and evictIdle takes from the front, so the longest idle
        // goes first. The stored iterator lets retainTexture unlink the image without a search.
        entry.idle = idleList.insert(idleList.end(), entry.texture.get());
        usedBytes -= entry.texture->memorySize;
    }
}

// Takes ownership in both outcomes, so a caller must look the image up again afterwards instead of
// keeping its own pointer. A pool-managed image starts idle and can be evicted until it is
// retained; any other stays out of poolIndex and is held until clear.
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
    // A hash waits for one path per pack at most, even when the new check names another path than
    // the old one.
    dropWaitingCheck(check.packIndex, check.hash);
    waitingChecks[check.packIndex].emplace(check.path, check);
    waitingPaths[check.packIndex].emplace(check.hash, check.path);
}

// waitingPaths leads from the hash to the path, and only the checks under that path are searched.
// If two textures wait for the same image, dropping one leaves the other waiting.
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

// Appends to answered without emptying it, so a caller reusing the vector clears it first. Both
// tables lose the checks together.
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
        // A path left here would count as already requested, and actOnChecks would let later
        // checks wait without queuing a read.
        requestedPaths[packIndex].erase(relativePath);
    }
}

// Images in use are not touched, so cachedBytes can stay above the limit once nothing is idle.
// With a limit of 100, 130 cached and idle images of 20, 20 and 40, the first two go and the loop
// stops at 90.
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
        // This comes before the poolIndex erase, because pooled still supplies the key.
        loaded.erase(pooled->second);
        poolIndex.erase(pooled);
    }
}

// Leaves fileSystems, resolvedMaps and packHashVersions to the caller; the file systems are
// swapped out under the stream queue mutex.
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
    // Threads that let go of the map mutex compare this number afterwards: actOnChecks then
    // discards the image it read, and addReplacement stops waiting for a pending one.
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
        // Dumping throws on text that is not valid UTF-8, which ends as false here. The flush by
        // endl lets the final stream check see a failed write.
        stream << json.dump(4) << std::endl;
    } catch (const nlohmann::json::exception &error) {
        std::fprintf(stderr, "JSON writing error: %s\n", error.what());
        return false;
    }
    return stream.good();
}

// An entry with its own path is kept without checking that the file exists. One without a path
// stays only if its hash resolved to a file in pack 0, the one editable folder. Only the database
// in memory changes.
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

} // namespace Tarq
