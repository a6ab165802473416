#pragma once
// Upload tracking and texture dumps of the display-list side: every textured
// tile is hashed, queued to the texture cache the first time its hash is
// met (and again only after the cache evicted it), and, while a dump folder
// is set, written out once per hash with the RDRAM bytes it was loaded from.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "tarq/rdp_records.h"

namespace Tarq {

class State;
class TextureCache;

class TextureDumper {
public:
    std::unordered_set<uint64_t> uploadedHashes;
    std::unordered_set<uint64_t> dumpedHashes;
    // Uploads whose size the cache refused or clamped, for the state's
    // developer warnings.
    uint32_t resizedUploads = 0;

    // The dump files of `hash`: "%016llx.v5" and one of the extensions.
    static std::string dumpName(uint64_t hash);

    // Hashes the tile as drawn (current hash version) and queues a decoded
    // upload of TMEM for a new hash. `cache` may be null.
    uint64_t hashAndUploadTile(const State &state, const TileDescriptor &tile, TextureCache *cache,
                               uint64_t creationFrame, uint16_t width, uint16_t height, uint32_t tlut);
    // Hashes `length` TMEM bytes from `offset` with the two numbers after
    // them, and queues a raw upload of TMEM for a new hash.
    uint64_t hashAndUploadRange(const State &state, const TileDescriptor &tile, TextureCache *cache,
                                uint64_t creationFrame, uint16_t offset, uint16_t length, uint16_t width,
                                uint16_t height, uint32_t tlut);
    // Queues an upload without bytes for a hash the state already holds.
    void uploadWithHash(TextureCache *cache, uint64_t creationFrame, uint16_t width, uint16_t height, uint64_t hash);
    // The hashes the cache evicted: their next use queues them again.
    void forgetHashes(const std::vector<uint64_t> &hashes);
    // Writes the dump set of `hash` into the state's dump folder, once.
    void dumpTexture(uint64_t hash, const State &state, const TileDescriptor &tile, uint16_t width, uint16_t height,
                     uint32_t tlut);

private:
    void queue(TextureCache *cache, uint64_t hash, uint64_t creationFrame, const uint8_t *bytes, uint32_t byteCount,
               uint16_t width, uint16_t height, uint32_t tlut, const TileDescriptor &tile, bool decode);
};

} // namespace Tarq
