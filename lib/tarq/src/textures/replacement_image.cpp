// Replacement images onto the device: decoded PNG texels and DDS files go
// through one upload buffer each into a new texture.
#include <cstring>

#include "tarq/dds.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"

namespace Tarq {

// Without a pool the buffer comes straight from the device and no lock is taken. With one,
// poolMutex, if given, stays locked until the function returns, so callers sharing it take turns
// allocating.
std::unique_ptr<strov::RenderBuffer> createReplacementUploadBuffer(strov::RenderDevice *device, uint64_t size,
                                                                   strov::RenderPool *pool, std::mutex *poolMutex) {
    const strov::RenderBufferDesc desc = strov::RenderBufferDesc::UploadBuffer(size);
    if (pool == nullptr) {
        return device->createBuffer(desc);
    }
    std::unique_lock<std::mutex> lock;
    if (poolMutex != nullptr) {
        lock = std::unique_lock(*poolMutex);
    }
    return pool->createBuffer(desc);
}

// Records the copy but does not run it: uploadBuffer must live until the command list has
// executed, because the copy reads from it. On success the texture is left in the COPY_DEST
// layout, and the barrier for sampling it is the caller's to add. On false nothing was recorded,
// though texture may already be partly filled in.
bool ReplacementTextureUpload::setup(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                                     const uint8_t *pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                                     std::unique_ptr<strov::RenderBuffer> &uploadBuffer, strov::RenderPool *pool,
                                     std::mutex *poolMutex) {
    using namespace strov;
    texture->format = RenderFormat::R8G8B8A8_UNORM;
    texture->width = width;
    texture->height = height;
    texture->mipmaps = 1;
    texture->texture = device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8G8B8A8_UNORM));
    if (texture->texture == nullptr) {
        return false;
    }

    // Copies read rows at a multiple of 256 bytes.
    const uint64_t alignedPitch = alignedRGBA8Pitch(width);
    const uint64_t uploadSize = alignedPitch * height;
    // The padded size is what the pool adds to and takes from its byte counts. A 100 by 50 image
    // has rows of 400 bytes, padded to 512, so it counts as 25600 bytes, not 20000.
    texture->memorySize = uploadSize;
    uploadBuffer = createReplacementUploadBuffer(device, uploadSize, pool, poolMutex);
    uint8_t *mapped = uploadBuffer != nullptr ? static_cast<uint8_t *>(uploadBuffer->map()) : nullptr;
    if (mapped == nullptr) {
        return false;
    }
    copyRGBA8Rows(pixels, width, height, rowPitch, mapped);
    uploadBuffer->unmap();

    const RenderTextureBarrier toCopy = {texture->texture.get(), RenderTextureLayout::COPY_DEST};
    commandList->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    // The footprint takes its row length in texels, so the pitch is divided by 4: 512 bytes become
    // 128 texels.
    commandList->copyTextureRegion(
        RenderTextureCopyLocation::Subresource(texture->texture.get(), 0),
        RenderTextureCopyLocation::PlacedFootprint(uploadBuffer.get(), RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                                   uint32_t(alignedPitch / 4), 0));
    return true;
}

std::unique_ptr<Texture> decodeReplacementImage(strov::RenderDevice *device, strov::RenderCommandList *commandList,
                                                const uint8_t *bytes, uint64_t byteCount,
                                                std::unique_ptr<strov::RenderBuffer> &uploadBuffer,
                                                strov::RenderPool *pool, std::mutex *poolMutex) {
    static const uint8_t ddsMagic[4] = {'D', 'D', 'S', ' '};
    // The length test comes first so that a file shorter than four bytes is not compared past its
    // end.
    if (byteCount >= 4 && std::memcmp(bytes, ddsMagic, 4) == 0) {
        // Never read as anything else, whatever its other bytes are.
        auto texture = std::make_unique<Texture>();
        if (!loadDDSTexture(texture.get(), device, commandList, bytes, byteCount, uploadBuffer, pool, poolMutex)) {
            return nullptr;
        }
        return texture;
    }
    if (!isPNGFile(bytes, byteCount)) {
        return nullptr;
    }
    DecodedImage image;
    if (!decodePNGImage(bytes, byteCount, image)) {
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    // The decoded rows are passed as tightly packed, four bytes a texel. The image may be freed on
    // return, since the recorded copy reads the upload buffer.
    if (!ReplacementTextureUpload::setup(texture.get(), device, commandList, image.pixels.get(), image.width,
                                         image.height, image.width * 4, uploadBuffer, pool, poolMutex)) {
        return nullptr;
    }
    return texture;
}

} // namespace Tarq
