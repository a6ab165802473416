// What the cache thread does with a replacement check: which pack replaces a
// texture, and whether its image is shown now, read at once, waited for or
// streamed, with a low-mip placeholder meanwhile.
#include "tarq/texture_cache.h"

#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"

namespace Tarq {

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

} // namespace Tarq
