#pragma once
// Textures: the size of one element of each render format, the TMEM hash
// that identifies a texture, and the texture cache: one GPU texture per hash
// the game drew with, uploaded and decoded on the cache's own thread, looked
// up by hash and evicted by age, with the state of the replacement pool.
//
// Texture packs replace cached textures by their hash: images are read on
// the cache thread, by the stream workers in the background, or before a
// pack load returns, and shown once they are on the GPU.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/file_system.h"
#include "tarq/low_mip_cache.h"
#include "tarq/rdp_records.h"
#include "tarq/replacement_database.h"
#include "tarq/replacement_directory.h"
#include "tarq/vector_types.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;
class StreamWorker;
struct TextureCacheDescriptorSet;
struct TMEMHashContext;

// Bytes of one element of `format`: one texel, or one 4 x 4 block of a
// block-compressed format. 1 for a value outside the format list.
uint32_t strovFormatBytesPerPixel(strov::RenderFormat format);

// One cached TMEM texture or one replacement image.
struct Texture {
    // The workload number in which the upload was queued.
    uint64_t creationFrame = 0;
    // RGBA8 texels of a decoded TMEM texture, or a replacement's image.
    std::unique_ptr<strov::RenderTexture> texture;
    // One R8_UINT texel per TMEM byte; absent for replacements.
    std::unique_ptr<strov::RenderTexture> tmem;
    // What the shaders sample: R8_UINT for raw TMEM, RGBA8 once decoded.
    strov::RenderFormat format = strov::RenderFormat::UNKNOWN;
    uint32_t width = 0, height = 0;
    uint32_t tlut = 0;
    TileDescriptor tile;
    // A replacement's mip count; 0 for TMEM textures.
    uint32_t mipmaps = 0;
    // The bytes a replacement charges to the pool.
    uint64_t memorySize = 0;
    // What was uploaded, so older hash versions can be computed later.
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;
};

struct TextureUpload {
    uint64_t hash = 0;
    uint64_t creationFrame = 0;
    uint32_t width = 0, height = 0;
    uint32_t tlut = 0;
    TileDescriptor tile;
    // Empty when the caller had only a hash.
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;
};

// What a lookup reports of a cached texture.
struct TextureUse {
    uint32_t index = 0;
    float2 scale = {1.0f, 1.0f};
    // Width, height and 1 (the texture's own) or mip levels (a replacement).
    float3 size;
    bool hasReplacement = false;
    bool hasMipmaps = false;
    bool halfShift = false;
};

// One pack image for the stream workers to read.
struct StreamRequest {
    uint32_t packIndex = 0;
    std::string relativePath;
    bool preload = false;
};

// A streamed image on the GPU, waiting for the cache thread to register it.
struct StreamResult {
    std::unique_ptr<Texture> texture;
    uint32_t packIndex = 0;
    std::string relativePath;
    bool preload = false;
};

// A replacement image of the pool applied to a cached texture at publishing.
struct ReplacementApply {
    uint64_t hash = 0;
    Texture *texture = nullptr;
    bool halfShift = false;
    bool counted = false;
};

// The replacement pool of the loaded texture packs. Replacements some cached
// texture uses are retained; the others wait on the idle list, least
// recently released first, until the pool is over its limit.
class ReplacementMap {
public:
    struct LoadedReplacement {
        uint32_t packIndex = 0;
        std::string relativePath;
        std::unique_ptr<Texture> texture;
        uint32_t references = 0;
        bool poolManaged = false;
        std::list<Texture *>::iterator idle;
    };

    std::unordered_map<uint64_t, LoadedReplacement> loaded;
    // Pool-managed replacements to their key in `loaded`.
    std::unordered_map<const Texture *, uint64_t> poolIndex;
    std::list<Texture *> idleList;
    // Sorted, distinct hash versions of the loaded packs.
    std::vector<uint32_t> hashVersions;
    // By pack: relative paths already asked for.
    std::vector<std::unordered_set<std::string>> requestedPaths;
    // By relative path, from every pack's low-mip cache.
    LowMipTextureMap lowMipTextures;
    // By pack index: its files, its resolved hashes and their hash version.
    // The file systems change under the stream queue's mutex as well, and
    // are shared with the readers that outlive an unload.
    std::vector<std::shared_ptr<FileSystem>> fileSystems;
    std::vector<ReplacementResolvedMap> resolvedMaps;
    std::vector<uint32_t> packHashVersions;
    // By pack: checks waiting for a path to finish loading, and the path
    // each waiting texture hash waits on. A texture waits for one image at a
    // time: a newer check of its hash takes the older one's place.
    std::vector<std::unordered_multimap<std::string, ReplacementResolvedPath>> waitingChecks;
    std::vector<std::unordered_map<uint64_t, std::string>> waitingPaths;
    // Keys of images decoded or being decoded, not registered yet, by the
    // cache thread or the editor: nobody else loads these paths meanwhile.
    std::unordered_set<uint64_t> pendingLoads;
    // Editor calls waiting for one of them, for the inspector and the tests.
    uint32_t pendingLoadWaiters = 0;
    std::vector<ReplacementDirectory> directories;
    uint64_t usedBytes = 0, cachedBytes = 0, limitBytes = 0;
    // Up by one at every unload: work begun before it is stale.
    std::atomic<uint64_t> generation = 0;
    // The database a single loaded folder is edited in.
    ReplacementDatabase editableDatabase;
    bool editable = false;

    // XXH3-64 of the pack index (4 bytes) and the path's bytes.
    static uint64_t key(uint32_t packIndex, const std::string &relativePath);

    void retainTexture(const Texture *texture);
    void releaseTexture(const Texture *texture);
    // Registers `texture` under (pack, path); when that key is taken the
    // registered one stays and `texture` goes to `deferred`.
    void addLoadedTexture(std::unique_ptr<Texture> texture, uint32_t packIndex, const std::string &relativePath,
                          bool poolManaged, std::vector<std::unique_ptr<Texture>> &deferred);
    Texture *findLoadedTexture(uint32_t packIndex, const std::string &relativePath) const;
    // Makes `check` wait for its path, in place of an earlier check of its
    // hash; dropping forgets the hash's waiting check, and taking answers
    // (removes and appends to `answered`) every check waiting for a path.
    void addWaitingCheck(const ReplacementResolvedPath &check);
    void dropWaitingCheck(uint32_t packIndex, uint64_t hash);
    void takeWaitingChecks(uint32_t packIndex, const std::string &relativePath,
                           std::vector<ReplacementResolvedPath> &answered);
    // A path that did not load: its waiting checks give up, and the next
    // check of it asks for it again.
    void forgetFailedPath(uint32_t packIndex, const std::string &relativePath);
    // Drops idle replacements, oldest first, while the pool is over its limit.
    void evictIdle(std::vector<std::unique_ptr<Texture>> &deferred);
    void clear(std::vector<std::unique_ptr<Texture>> &deferred);
    // Whether some loaded pack resolves `hash`, whatever its hash version.
    bool hasReplacement(uint64_t hash) const;
    // The editable database as indented JSON; false when the stream failed.
    bool saveDatabase(std::ostream &stream) const;
    // Keeps the editable entries with a path or a resolved file in pack 0.
    void removeUnusedEntries();
};

// The cached textures by a dense index, the one draw calls carry. Guarded by
// the cache's map mutex; indices freed by eviction are reused last-in
// first-out and their versions keep counting.
class TextureMap {
public:
    std::unordered_map<uint64_t, uint32_t> hashMap;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<float3> textureSizes;
    // Owned by the replacement map.
    std::vector<Texture *> replacements;
    std::vector<float3> replacementSizes;
    std::vector<bool> halfShifts;
    std::vector<bool> counted;
    std::vector<float2> scales;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> freeIndices;
    // Up by one whenever a texture enters an index or its replacement changes.
    std::vector<uint32_t> versions;
    std::vector<uint64_t> creationFrames;
    uint32_t globalVersion = 0;
    // (index, last use), least recently used first.
    std::list<std::pair<uint32_t, uint64_t>> useList;
    std::vector<std::list<std::pair<uint32_t, uint64_t>>::iterator> useEntries;
    // Out of the table, destroyed when the lock counter next returns to 0.
    std::vector<std::unique_ptr<Texture>> deferredDeletions;
    ReplacementMap replacementMap;
    // Flipped by a developer hot key without the mutex; off shows every
    // texture without its replacement.
    std::atomic<bool> replacementsEnabled = true;

    TextureMap() = default;
    ~TextureMap();
    TextureMap(const TextureMap &) = delete;
    TextureMap &operator=(const TextureMap &) = delete;

    void add(uint64_t hash, uint64_t creationFrame, std::unique_ptr<Texture> texture);
    bool use(uint64_t hash, uint64_t frame, TextureUse &use);
    void replace(uint64_t hash, Texture *replacement, bool halfShift, bool counted);
    // Evicts what has been idle for its threshold: 8 frames, or as many
    // frames as it was in use, up to 128. Returns whether any went.
    bool evict(uint64_t frame, std::vector<uint64_t> &evictedHashes);
    Texture *get(uint32_t index) const;
    uint32_t size() const { return uint32_t(textures.size()); }
};

class TextureCache {
public:
    // What the display-list side hashes with; packs name older versions.
    static constexpr uint32_t HashVersion = 5;

    // The identity of a texture: XXH3-64 of the TMEM bytes `tile` samples
    // over `width` x `height` texels, the palette entries they use when
    // `tlut` is not 0, and the tile's shape, in hash version `version` (1 to
    // 5). Reads only inside the 4096 bytes at `tmem`; allocates nothing.
    static uint64_t hashTMEM(const uint8_t *tmem, const TileDescriptor &tile, uint16_t width, uint16_t height,
                             uint32_t tlut, uint32_t version);
    static void hashTMEMRange(TMEMHashContext &context, uint32_t start, uint32_t offset, uint32_t length, bool oddRow);
    // The widest vectors, in bits, that marking the palette entries of long
    // runs of 8-bit texels may use: 512 where the processor has them, else
    // 256. Narrowed by tests, so both forms are checked on one machine;
    // returns the width then in use. The hashes are the same either way.
    static uint32_t limitMarkingVectors(uint32_t bits);

    RenderWorker *directWorker = nullptr;
    RenderWorker *copyWorker = nullptr;
    const ShaderLibrary *shaderLibrary = nullptr;
    TextureMap textureMap;
    std::mutex textureMapMutex;

    // Starts the "Tarq Texture" thread and `streamWorkerCount` "Tarq Stream"
    // workers. Without workers the cache keeps its table alone: textures are
    // published with no GPU objects and streamed files are read, not decoded.
    TextureCache(RenderWorker *directWorker, RenderWorker *copyWorker, uint32_t streamWorkerCount,
                 const ShaderLibrary *shaderLibrary);
    // Stops and joins every thread, then releases every texture.
    ~TextureCache();
    TextureCache(const TextureCache &) = delete;
    TextureCache &operator=(const TextureCache &) = delete;

    // Copies `byteCount` bytes (0: none) into a new upload for the cache
    // thread. A decoded texture of width or height 0 is refused; a size past
    // the device's largest 2D texture is clamped to it. False when either
    // happened.
    bool queueGPUUploadTMEM(uint64_t hash, uint64_t creationFrame, const uint8_t *bytes, uint32_t byteCount,
                            uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor &tile,
                            bool decodeTMEM);
    // Returns once every upload queued before and during the call is published.
    void waitForGPUUploads();
    bool useTexture(uint64_t hash, uint64_t frame, TextureUse &use);
    bool useTexture(uint64_t hash, uint64_t frame, uint32_t &index);
    Texture *getTexture(uint32_t index);
    bool evict(uint64_t frame, std::vector<uint64_t> &evictedHashes);
    // Holding the counter keeps every texture pointer obtained meanwhile alive.
    void incrementLock();
    void decrementLock();
    // The memory budget of replacement textures, in bytes.
    void setReplacementPoolMaxSize(uint64_t bytes);
    void getReplacementStatistics(uint64_t &usedBytes, uint64_t &cachedBytes, uint64_t &limitBytes);
    // Microseconds per replacement read; 0 before any.
    uint64_t averageStreamTime();
    // Reads by the stream workers since the packs were last unloaded,
    // counted whether or not the file was there, and their total time.
    void getStreamStatistics(uint64_t &reads, uint64_t &totalMicroseconds);
    // Returns once no stream worker is busy; dropping forgets what is still
    // queued. A read in progress completes and hands its image over.
    void waitForStreaming(bool dropQueued);
    // Queued behind what is there and served newest first.
    void queueStreamRequests(const std::vector<StreamRequest> &requests);
    size_t pendingStreamRequests();

    // Replaces every pack by `directories`, the last one winning where
    // several replace a texture; images to preload are on the GPU when it
    // returns. False, with no pack active, when a path is not a pack.
    bool loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories);
    bool loadReplacementDirectory(const ReplacementDirectory &directory);
    // Unloads every pack; no cached texture keeps a replacement.
    void clearReplacementDirectories();
    bool hasReplacement(uint64_t hash);
    // Editing, only while one folder is loaded alone; pack 0's database.
    bool saveReplacementDatabase();
    void setReplacementDefaultOperation(ReplacementOperation operation);
    void setReplacementDefaultShift(ReplacementShift shift);
    void setReplacementOperation(uint64_t hash, ReplacementOperation operation);
    void setReplacementShift(uint64_t hash, ReplacementShift shift);
    void pruneReplacements();
    // Makes the image at `relativePath` the replacement of `hash`, in the
    // database and at once in the cache. False when it does not decode.
    bool addReplacement(uint64_t hash, const std::string &relativePath, ReplacementShift shift);
    // Nanoseconds the last pack load held the map mutex waiting for preloads.
    uint64_t lastPreloadWaitNanoseconds() const { return preloadWaitNanoseconds.load(); }

    // Appends to `checks` the first pack match of a texture, from the last
    // pack down, each pack under its own hash version; `onlyHash` (not 0)
    // keeps only a match of that hash. The caller holds the map mutex.
    void findReplacements(uint64_t hash, uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor &tile,
                          const std::vector<uint8_t> &bytesTMEM, bool computeOlderVersions,
                          std::vector<ReplacementResolvedPath> &checks, uint64_t onlyHash = 0);

    uint32_t streamWorkerCount() const { return uint32_t(streamWorkers.size()); }
    // The largest width or height an upload is given.
    uint32_t maxTextureSize() const { return maxTextureDimension; }
    // Decoded textures created and upload buffers and descriptor sets held,
    // for the inspector and the tests.
    uint64_t decodedTextureCount() const { return decodedTextures.load(); }
    // Pack images decoded on any thread, kept or not.
    uint64_t decodedReplacementCount() const { return decodedReplacements.load(); }

    // Called just before an image is read, by the cache thread (a check that
    // loads it at once) and by the stream workers, with no mutex held; tests
    // hold a thread there to order it against the others. Set before the
    // work that reaches it is queued.
    std::function<void(const std::string &relativePath)> beforeCacheThreadRead;
    std::function<void(const std::string &relativePath)> beforeStreamRead;
    size_t uploadBufferCount();
    size_t descriptorSetCount();

private:
    friend class StreamWorker;

    void textureThreadLoop();
    // `generation` is the packs' when the batch took its work; work of
    // packs unloaded since then is dropped.
    void processBatch(std::vector<TextureUpload> &batch, std::vector<ReplacementResolvedPath> &checks,
                      std::vector<StreamResult> &results, uint64_t generation);
    void findBatchReplacements(std::vector<std::pair<uint64_t, std::unique_ptr<Texture>>> &created,
                               std::vector<ReplacementResolvedPath> &checks, uint64_t &generation);
    // Decides what each check shows now; the map mutex is not held.
    // Images decoded in vain go to `discarded`, kept until their copy ran.
    void actOnChecks(std::vector<ReplacementResolvedPath> &checks, uint64_t generation,
                     std::vector<ReplacementApply> &applies, std::vector<strov::RenderTextureBarrier> &after,
                     std::vector<std::unique_ptr<Texture>> &discarded);
    // Both with the map mutex held.
    void setReplacement(uint64_t hash, const ReplacementTexture &texture);
    void requeueReplacements(bool dropPendingChecks, uint64_t onlyHash);
    // Ends a load that could not open its packs.
    void dropOpenedPacks();
    void dropFileSystems();

    std::vector<TextureUpload> uploadQueue;
    std::vector<ReplacementResolvedPath> replacementChecks;
    std::vector<StreamResult> streamResults;
    std::vector<std::unique_ptr<strov::RenderBuffer>> replacementUploadBuffers;
    std::vector<std::unique_ptr<strov::RenderBuffer>> uploadBuffers;
    std::vector<std::unique_ptr<TextureCacheDescriptorSet>> descriptorSets;
    std::mutex uploadQueueMutex;
    std::condition_variable uploadQueueChanged;
    std::condition_variable uploadQueueFinished;
    std::mutex uploadPoolMutex;
    std::unique_ptr<strov::RenderCommandSemaphore> commandSemaphore;
    std::unique_ptr<strov::RenderPool> uploadPool;
    std::deque<StreamRequest> streamQueue;
    std::mutex streamQueueMutex;
    std::condition_variable streamQueueChanged;
    // Told whenever a worker goes back to waiting.
    std::condition_variable streamWorkerIdle;
    int32_t streamBusyCount = 0;
    // Keys of the requests the workers are reading.
    std::unordered_multiset<uint64_t> streamingKeys;
    // Told, under the map mutex, when a pending load is registered.
    std::condition_variable pendingLoadFinished;
    std::mutex streamStatisticsMutex;
    uint64_t streamTotalMicroseconds = 0, streamReads = 0;
    // Records pack loads: low-mip caches and images added from the editor.
    std::unique_ptr<RenderWorker> packWorker;
    std::atomic<uint64_t> preloadWaitNanoseconds = 0;
    int32_t lockCounter = 0;
    uint32_t maxTextureDimension = 16384;
    std::atomic<uint64_t> decodedTextures = 0;
    std::atomic<uint64_t> decodedReplacements = 0;
    std::atomic<bool> threadRunning = false;
    std::thread textureThread;
    std::vector<std::unique_ptr<StreamWorker>> streamWorkers;
};

} // namespace Tarq
