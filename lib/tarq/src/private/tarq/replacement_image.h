#pragma once
// Replacement images: the bytes of a pack file (PNG or DDS) turned into a GPU
// texture of the texture cache. PNGs are decoded on the CPU to RGBA8; DDS
// files are copied as they are. Either way the upload is recorded into the
// caller's command list, which the caller executes and waits for while it
// keeps the upload buffer alive; the new texture is left in the
// copy-destination layout.
#include <cstdint>
#include <memory>
#include <mutex>

#include "strov/render_interface.h"

namespace Tarq {

struct Texture;

// The widest and tallest image a pack may hold. The packaged stb_image is
// built with limits of its own, so the size is checked here before it
// decodes.
constexpr uint32_t ReplacementImageMaxSide = 16384;

struct DecodedImage {
    struct Free {
        // Returns the pixels to stb_image.
        void operator()(uint8_t *pixels) const;
    };
    uint32_t width = 0, height = 0;
    // width x height RGBA8 texels, rows packed.
    std::unique_ptr<uint8_t, Free> pixels;
};

// Whether `bytes` start with the PNG signature's first four bytes.
bool isPNGFile(const uint8_t *bytes, uint64_t byteCount);
// The size a PNG's header declares, without decoding it; false when the
// header is unreadable or a side is 0 or above ReplacementImageMaxSide.
bool readPNGSize(const uint8_t *bytes, uint64_t byteCount, uint32_t &width, uint32_t &height);
// Decodes a PNG to four 8-bit channels once its size has passed the check.
bool decodePNGImage(const uint8_t *bytes, uint64_t byteCount, DecodedImage &image);

// Bytes a row of `width` RGBA8 texels takes in an upload buffer: a multiple
// of 256.
uint64_t alignedRGBA8Pitch(uint32_t width);
// Writes `height` rows of `width` RGBA8 texels, `sourcePitch` bytes apart in
// `pixels`, at alignedRGBA8Pitch(width) bytes apart to `destination`.
void copyRGBA8Rows(const uint8_t *pixels, uint32_t width, uint32_t height, uint64_t sourcePitch, uint8_t *destination);

// An upload buffer of `size` bytes: from `pool` under `poolMutex` when a pool
// is given, else from the device.
std::unique_ptr<strov::RenderBuffer> createReplacementUploadBuffer(strov::RenderDevice *device, uint64_t size,
                                                                   strov::RenderPool *pool, std::mutex *poolMutex);

struct ReplacementTextureUpload {
    // Fills `texture` from RGBA8 `pixels` of `width` x `height` whose rows are
    // `rowPitch` bytes apart: an R8G8B8A8_UNORM texture with one level, and an
    // upload buffer of height x (width x 4 aligned up to 256) bytes, which is
    // also the texture's memory size. The buffer comes from `pool` under
    // `poolMutex` when a pool is given. False when the device gave no
    // texture or no mappable buffer.
    static bool setup(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                      const uint8_t *pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                      std::unique_ptr<strov::RenderBuffer> &uploadBuffer, strov::RenderPool *pool = nullptr,
                      std::mutex *poolMutex = nullptr);
};

// A new texture from the whole file in `bytes`, or none when it is neither
// a PNG nor a DDS file, or does not load. A file that starts "DDS " is only
// ever read as DDS.
std::unique_ptr<Texture> decodeReplacementImage(strov::RenderDevice *device, strov::RenderCommandList *commandList,
                                                const uint8_t *bytes, uint64_t byteCount,
                                                std::unique_ptr<strov::RenderBuffer> &uploadBuffer,
                                                strov::RenderPool *pool = nullptr, std::mutex *poolMutex = nullptr);

} // namespace Tarq
