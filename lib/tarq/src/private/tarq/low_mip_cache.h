#pragma once
// A pack's low-mip cache, "tarq-low-mip-cache.bin": small mip levels of the
// pack's replacement images, shown while the full image streams in. The file
// is a run of "LOMC" records laid out to be its own upload buffer (every
// level at a multiple of 512 bytes from the file's start, rows at multiples
// of 256), so it is copied to the device once and each level is one texture
// copy out of it. The record walk needs no device and checks every record
// before anything is created.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "strov/render_interface.h"

namespace Tarq {

struct Texture;

// A low-mip texture by pack-relative path ("/" separators), and whether the
// cache thread has made it readable by shaders yet.
struct LowMipTexture {
    std::unique_ptr<Texture> texture;
    bool transitioned = false;
};
using LowMipTextureMap = std::unordered_map<std::string, LowMipTexture>;

struct LowMipLevelPlan {
    // Where the level's data begins in the file, and its bytes.
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t rowPitch = 0;
    uint32_t width = 0, height = 0;
};

struct LowMipRecordPlan {
    std::string path;
    uint32_t width = 0, height = 0;
    uint32_t dxgiFormat = 0;
    strov::RenderFormat format = strov::RenderFormat::UNKNOWN;
    // Bytes of one texel, or of one 4 x 4 block.
    uint32_t elementBytes = 0;
    bool blockCompressed = false;
    std::vector<LowMipLevelPlan> levels;
    // A later record of the same file has this path: it wins.
    bool superseded = false;
    // The bytes of the levels, charged to the replacement pool.
    uint64_t memorySize() const;
};

// Walks every record of the file. False when the walk does not end exactly
// at `byteCount`, or a record has a wrong magic, a version above 3, a format
// without a render format, a side of 0 or above 16384, no level or more
// than its size has, a row pitch that is not a multiple of 256 or is
// shorter than a row, or a level smaller than its rows x pitch.
bool planLowMipCache(const uint8_t *bytes, uint64_t byteCount, std::vector<LowMipRecordPlan> &records);

namespace LowMipCache {

// Adds a texture for every record of the file whose path `lowMipTextures`
// does not hold yet, copied from `uploadBuffer` (replaced by a buffer
// holding the file, which the caller keeps until the list has run), and
// adds their bytes to `memoryUsed`. On false neither the map nor the list
// has been touched.
bool load(strov::RenderDevice *device, strov::RenderCommandList *commandList, const uint8_t *bytes, uint64_t byteCount,
          std::unique_ptr<strov::RenderBuffer> &uploadBuffer, LowMipTextureMap &lowMipTextures, uint64_t &memoryUsed);

} // namespace LowMipCache

} // namespace Tarq
