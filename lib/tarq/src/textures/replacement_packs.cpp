// Loading, unloading and editing the texture packs of the cache. These only
// prepare the pack tables and ask the cache thread to look every cached
// texture up again; reading and applying images is the cache thread's and
// the stream workers' work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "hostos/file.h"
#include "tarq/low_mip_cache.h"
#include "tarq/render_worker.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"

#include "../packs/pack_paths.h"

namespace Tarq {

namespace {

const char *const databaseName = "tarq.json";
const char *const lowMipCacheName = "tarq-low-mip-cache.bin";

// Hash versions a database may name; 0 is no version at all.
bool usableHashVersion(uint32_t version) { return version >= 1 && version <= TextureCache::HashVersion; }

bool readFile(FileSystem &fileSystem, const std::string &path, std::vector<uint8_t> &bytes) {
    const uint64_t size = fileSystem.getSize(path);
    if (size == 0) {
        return false;
    }
    bytes.resize(size);
    return fileSystem.load(path, bytes.data(), size);
}

} // namespace

void TextureCache::dropFileSystems() {
    std::vector<std::shared_ptr<FileSystem>> dropped;
    {
        std::lock_guard lock(streamQueueMutex);
        dropped.swap(textureMap.replacementMap.fileSystems);
    }
    // A worker still reading one holds it until its read ends.
}

void TextureCache::dropOpenedPacks() {
    ReplacementMap &map = textureMap.replacementMap;
    std::vector<ReplacementDirectory> directories = std::move(map.directories);
    map.clear(textureMap.deferredDeletions);
    pendingLoadFinished.notify_all();
    // What was asked to load stays known, as after a load that worked.
    map.directories = std::move(directories);
    dropFileSystems();
    map.resolvedMaps.clear();
    map.packHashVersions.clear();
}

bool TextureCache::loadReplacementDirectory(const ReplacementDirectory &directory) {
    return loadReplacementDirectories({directory});
}

bool TextureCache::loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories) {
    clearReplacementDirectories();
    std::unique_lock lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    map.directories = directories;
    std::vector<std::unique_ptr<strov::RenderBuffer>> lowMipUploads;
    bool recording = false;
    try {
        for (const ReplacementDirectory &directory : directories) {
            // Follows symbolic links; an error other than a missing path
            // throws and ends the load below.
            const std::filesystem::file_status status = std::filesystem::status(directory.path);
            std::shared_ptr<FileSystem> fileSystem;
            if (std::filesystem::is_regular_file(status)) {
                fileSystem = FileSystemZip::create(directory.path, directory.basePath);
                if (fileSystem == nullptr) {
                    std::fprintf(stderr, "Failed to load file system as a pack for replacements.\n");
                    dropOpenedPacks();
                    return false;
                }
            } else if (std::filesystem::is_directory(status)) {
                if (!std::filesystem::exists(directory.path)) {
                    std::fprintf(stderr, "Failed to load file system as a directory for replacements.\n");
                    dropOpenedPacks();
                    return false;
                }
                fileSystem = std::make_shared<FileSystemDirectory>(directory.path);
                map.editable = directories.size() == 1;
            } else {
                std::fprintf(stderr, "Failed to identify what type of filesystem the path is.\n");
                dropOpenedPacks();
                return false;
            }
            {
                // Stream workers take the pack's file system under this one.
                std::lock_guard queueLock(streamQueueMutex);
                map.fileSystems.push_back(std::move(fileSystem));
            }
            map.resolvedMaps.emplace_back();
            map.packHashVersions.push_back(0);
            map.requestedPaths.emplace_back();
            map.waitingChecks.emplace_back();
            map.waitingPaths.emplace_back();
        }

        if (packWorker != nullptr) {
            packWorker->commandList->begin();
            recording = true;
        }
        std::set<uint32_t> versions;
        std::vector<uint8_t> bytes;
        uint64_t lowMipBytes = 0;
        for (size_t p = map.fileSystems.size(); p-- > 0;) {
            FileSystem &fileSystem = *map.fileSystems[p];
            std::optional<ReplacementDatabase> database;
            if (readFile(fileSystem, databaseName, bytes)) {
                try {
                    database = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false)
                                   .get<ReplacementDatabase>();
                } catch (const nlohmann::json::exception &error) {
                    std::fprintf(stderr, "JSON parsing error: %s\n", error.what());
                }
            }
            // Version 0 is no hash at all, and above 5 is not known: both
            // replace nothing.
            if (database && usableHashVersion(database->configuration.hashVersion)) {
                database->resolvePaths(fileSystem, uint32_t(p), map.resolvedMaps[p], false, nullptr,
                                       &map.requestedPaths[p]);
                map.packHashVersions[p] = database->configuration.hashVersion;
                versions.insert(database->configuration.hashVersion);
                if (map.editable) {
                    map.editableDatabase = std::move(*database);
                }
            } else if (map.editable) {
                // Saving writes this into the folder: it must not be an
                // earlier pack's.
                map.editableDatabase = ReplacementDatabase();
            }
            if (recording && readFile(fileSystem, lowMipCacheName, bytes)) {
                lowMipUploads.emplace_back();
                if (!LowMipCache::load(packWorker->device, packWorker->commandList.get(), bytes.data(), bytes.size(),
                                       lowMipUploads.back(), map.lowMipTextures, lowMipBytes)) {
                    std::fprintf(stderr, "Failed to load low mip cache.\n");
                }
            }
        }
        if (recording) {
            packWorker->commandList->end();
            recording = false;
            if (!map.lowMipTextures.empty()) {
                packWorker->execute();
                packWorker->wait();
                map.usedBytes += lowMipBytes;
                map.cachedBytes += lowMipBytes;
            }
        }
        lowMipUploads.clear();
        map.hashVersions.assign(versions.begin(), versions.end());
    } catch (const std::exception &error) {
        // A file-system error (a symbolic link loop inside a folder pack,
        // say) ends this load, never the program.
        std::fprintf(stderr, "%s\n", error.what());
        if (recording) {
            packWorker->commandList->end();
        }
        dropOpenedPacks();
        return false;
    }

    std::vector<StreamRequest> preloads;
    for (size_t p = 0; p < map.requestedPaths.size(); p++) {
        for (const std::string &path : map.requestedPaths[p]) {
            preloads.push_back({uint32_t(p), path, true});
        }
    }
    if (!preloads.empty()) {
        // The map mutex stays held: draw lookups and the cache thread wait
        // meanwhile, so the time is told.
        const auto start = std::chrono::steady_clock::now();
        queueStreamRequests(preloads);
        waitForStreaming(false);
        const auto waited = std::chrono::steady_clock::now() - start;
        preloadWaitNanoseconds = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count());
        std::fprintf(stderr, "Texture packs: %zu preloads held the texture map for %.3f ms.\n", preloads.size(),
                     double(preloadWaitNanoseconds.load()) / 1e6);
    } else {
        preloadWaitNanoseconds = 0;
    }
    requeueReplacements(true, 0);
    return true;
}

void TextureCache::clearReplacementDirectories() {
    waitForStreaming(true);
    {
        std::lock_guard lock(streamStatisticsMutex);
        streamTotalMicroseconds = 0;
        streamReads = 0;
    }
    std::vector<StreamResult> results;
    {
        std::lock_guard lock(uploadQueueMutex);
        results.swap(streamResults);
        // Checks of the packs that go; a load queues its own.
        replacementChecks.clear();
    }
    results.clear();
    std::lock_guard lock(textureMapMutex);
    for (uint32_t index = 0; index < textureMap.size(); index++) {
        if (textureMap.replacements[index] != nullptr) {
            textureMap.replacements[index] = nullptr;
            textureMap.halfShifts[index] = false;
            textureMap.counted[index] = false;
            textureMap.versions[index]++;
        }
    }
    textureMap.globalVersion++;
    ReplacementMap &map = textureMap.replacementMap;
    map.clear(textureMap.deferredDeletions);
    // An editor call waiting for a pending image of these packs goes on.
    pendingLoadFinished.notify_all();
    dropFileSystems();
    map.resolvedMaps.clear();
    map.packHashVersions.clear();
}

void TextureCache::requeueReplacements(bool dropPendingChecks, uint64_t onlyHash) {
    std::vector<ReplacementResolvedPath> checks;
    for (uint32_t index = 0; index < textureMap.size(); index++) {
        const Texture *texture = textureMap.textures[index].get();
        if (texture == nullptr) {
            continue;
        }
        findReplacements(textureMap.hashes[index], texture->width, texture->height, texture->tlut, texture->tile,
                         texture->bytesTMEM, texture->decodeTMEM, checks, onlyHash);
    }
    {
        std::lock_guard lock(uploadQueueMutex);
        if (dropPendingChecks) {
            replacementChecks.clear();
        }
        replacementChecks.insert(replacementChecks.end(), std::make_move_iterator(checks.begin()),
                                 std::make_move_iterator(checks.end()));
    }
    uploadQueueChanged.notify_all();
}

void TextureCache::setReplacementDefaultOperation(ReplacementOperation operation) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable || map.resolvedMaps.empty()) {
        return;
    }
    map.editableDatabase.configuration.defaultOperation = operation;
    map.editableDatabase.resolveOperations(map.resolvedMaps[0]);
    requeueReplacements(false, 0);
}

void TextureCache::setReplacementDefaultShift(ReplacementShift shift) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable || map.resolvedMaps.empty()) {
        return;
    }
    map.editableDatabase.configuration.defaultShift = shift;
    map.editableDatabase.resolveShifts(map.resolvedMaps[0]);
    requeueReplacements(false, 0);
}

void TextureCache::setReplacement(uint64_t hash, const ReplacementTexture &texture) {
    ReplacementMap &map = textureMap.replacementMap;
    map.editableDatabase.addReplacement(texture);
    const auto resolved = map.resolvedMaps[0].find(hash);
    if (resolved == map.resolvedMaps[0].end()) {
        // Nothing of the pack shows it yet: only the database changes.
        return;
    }
    ReplacementResolvedPath &entry = resolved->second;
    entry.entryOperation = texture.operation;
    entry.entryShift = texture.shift;
    entry.operation = map.editableDatabase.resolveOperation(entry.path, texture.operation);
    entry.shift = map.editableDatabase.resolveShift(entry.path, texture.shift);
    requeueReplacements(false, hash);
}

void TextureCache::setReplacementOperation(uint64_t hash, ReplacementOperation operation) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable || map.resolvedMaps.empty()) {
        return;
    }
    ReplacementTexture texture = map.editableDatabase.getReplacement(hash);
    if (texture.hashes.tarq.empty()) {
        return;
    }
    texture.operation = operation;
    setReplacement(hash, texture);
}

void TextureCache::setReplacementShift(uint64_t hash, ReplacementShift shift) {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable || map.resolvedMaps.empty()) {
        return;
    }
    ReplacementTexture texture = map.editableDatabase.getReplacement(hash);
    if (texture.hashes.tarq.empty()) {
        return;
    }
    texture.shift = shift;
    setReplacement(hash, texture);
}

void TextureCache::pruneReplacements() {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable) {
        return;
    }
    map.removeUnusedEntries();
}

bool TextureCache::addReplacement(uint64_t hash, const std::string &relativePath, ReplacementShift shift) {
    const std::string path = withForwardSlashes(relativePath);
    const uint64_t key = ReplacementMap::key(0, path);
    {
        // A worker reading this path hands its image over first; the other
        // requests go on meanwhile, and a queued one for this path is read
        // here instead.
        std::unique_lock lock(streamQueueMutex);
        streamWorkerIdle.wait(lock, [&] { return !streamingKeys.contains(key); });
        std::erase_if(streamQueue, [&](const StreamRequest &request) {
            return !request.preload && request.packIndex == 0 && request.relativePath == path;
        });
    }
    waitForGPUUploads();
    std::unique_lock lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    // Being loaded by the cache thread, or handed to it by an earlier call
    // or a worker: that one image is used.
    const uint64_t generation = map.generation;
    map.pendingLoadWaiters++;
    pendingLoadFinished.wait(lock, [&] { return !map.pendingLoads.contains(key) || map.generation != generation; });
    map.pendingLoadWaiters--;
    if (!map.editable || map.fileSystems.empty() || packWorker == nullptr) {
        return false;
    }
    Texture *loaded = map.findLoadedTexture(0, path);
    std::vector<uint8_t> bytes;
    if (!readFile(*map.fileSystems[0], relativePath, bytes)) {
        if (loaded == nullptr) {
            map.forgetFailedPath(0, path);
        }
        return false;
    }
    std::unique_ptr<Texture> decoded;
    if (loaded == nullptr) {
        std::unique_ptr<strov::RenderBuffer> upload;
        packWorker->commandList->begin();
        decoded = decodeReplacementImage(packWorker->device, packWorker->commandList.get(), bytes.data(), bytes.size(),
                                         upload);
        packWorker->commandList->end();
        if (decoded == nullptr) {
            // Streamed, it would not decode either.
            map.forgetFailedPath(0, path);
            return false;
        }
        decodedReplacements++;
        packWorker->execute();
        packWorker->wait();
    }
    ReplacementTexture texture;
    texture.path = ReplacementDatabase::removeKnownExtension(path);
    texture.hashes.tarq = ReplacementDatabase::hashToString(hash);
    texture.operation = ReplacementOperation::Auto;
    texture.shift = shift;
    map.editableDatabase.addReplacement(texture);
    ReplacementResolvedPath resolved;
    resolved.packIndex = 0;
    resolved.hash = hash;
    resolved.path = path;
    resolved.operation = map.editableDatabase.resolveOperation(texture.path, ReplacementOperation::Auto);
    resolved.entryOperation = ReplacementOperation::Auto;
    resolved.shift = map.editableDatabase.resolveShift(texture.path, shift);
    resolved.entryShift = shift;
    map.resolvedMaps[0][hash] = resolved;
    // A check of the entry's former image still waiting must not show it
    // over this one.
    map.dropWaitingCheck(0, hash);
    {
        std::lock_guard uploadLock(uploadQueueMutex);
        if (loaded == nullptr) {
            // Taken with the check below, and registered before it is acted on.
            streamResults.push_back({std::move(decoded), 0, path, false});
            map.pendingLoads.insert(key);
        }
        // Queued, not left waiting: the cache thread may hold a check of
        // this texture taken before the edit, and acting on that one drops
        // the texture's waiting checks. Queued checks come after it.
        replacementChecks.push_back(resolved);
    }
    uploadQueueChanged.notify_all();
    return true;
}

bool TextureCache::saveReplacementDatabase() {
    std::lock_guard lock(textureMapMutex);
    ReplacementMap &map = textureMap.replacementMap;
    if (!map.editable || map.directories.empty()) {
        return false;
    }
    const std::filesystem::path directory = map.directories[0].path;
    const std::filesystem::path target = directory / databaseName;
    const std::filesystem::path written = directory / (std::string(databaseName) + ".new");
    const std::filesystem::path previous = directory / (std::string(databaseName) + ".old");
    {
        std::ofstream stream(written, std::ios::out | std::ios::trunc);
        if (!stream || !map.saveDatabase(stream)) {
            return false;
        }
        stream.close();
        if (!stream) {
            return false;
        }
    }
    std::error_code error;
    // "tarq.json" is never missing: the old text is copied aside, and the
    // new one takes its name in one rename.
    if (!hostos::sync_file(written)) {
        error = std::make_error_code(std::errc::io_error);
    } else if (std::filesystem::exists(target, error)) {
        if (std::filesystem::copy_file(target, previous, std::filesystem::copy_options::overwrite_existing, error) &&
            !hostos::sync_file(previous)) {
            error = std::make_error_code(std::errc::io_error);
        }
    }
    if (!error) {
        std::filesystem::rename(written, target, error);
    }
    if (!error && !hostos::sync_directory(directory)) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        return false;
    }
    return true;
}

} // namespace Tarq
