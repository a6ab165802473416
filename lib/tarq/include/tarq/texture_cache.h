#pragma once
// Textures: the size of one element of each render format, and the texture
// cache with its upload thread and streaming workers.
//
// The cache is in its least form: nothing loads textures into it yet, so its
// threads only wait to be stopped. It keeps the threads, the replacement
// budget and the debug switch that the application sets.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/rdp_records.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;
class ParkedThread;
struct TMEMHashContext;

// Bytes of one element of `format`: one texel, or one 4 x 4 block of a
// block-compressed format. 1 for a value outside the format list.
uint32_t strovFormatBytesPerPixel(strov::RenderFormat format);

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

    RenderWorker *directWorker = nullptr;
    RenderWorker *copyWorker = nullptr;
    const ShaderLibrary *shaderLibrary = nullptr;
    uint64_t replacementPoolMaxSize = 0;
    // Flipped by a developer hot key; the framebuffer renderer reads it each
    // frame to choose which of the cache's two texture lists it uses. Atomic
    // because that read runs on another thread.
    std::atomic<uint8_t> debugTextureList = 0;

    // Starts the "Tarq Texture" thread and `streamWorkerCount` "Tarq Stream
    // Worker" threads.
    TextureCache(RenderWorker *directWorker, RenderWorker *copyWorker, uint32_t streamWorkerCount,
                 const ShaderLibrary *shaderLibrary);
    // Stops and joins every thread.
    ~TextureCache();
    TextureCache(const TextureCache &) = delete;
    TextureCache &operator=(const TextureCache &) = delete;

    // The memory budget of replacement textures, in bytes.
    void setReplacementPoolMaxSize(uint64_t bytes);

    uint32_t streamWorkerCount() const { return uint32_t(streamThreads.size()); }

private:
    std::unique_ptr<ParkedThread> textureThread;
    std::vector<std::unique_ptr<ParkedThread>> streamThreads;
};

} // namespace Tarq
