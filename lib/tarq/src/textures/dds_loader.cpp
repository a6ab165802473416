// DDS replacement images onto the device: the planned levels are copied
// into one upload buffer and from there into the texture's mip levels.
#include <cstring>

#include "tarq/dds.h"
#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"

namespace Tarq {

// Creates the texture, fills the upload buffer and records the copies; nothing has run on the
// device when it returns. The caller must therefore keep uploadBuffer alive until the command list
// has finished. A false return can come after the texture was created, leaving its fields partly
// filled.
bool uploadDDSTexture(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                      const uint8_t *bytes, const DDSTexturePlan &plan,
                      std::unique_ptr<strov::RenderBuffer> &uploadBuffer, strov::RenderPool *pool,
                      std::mutex *poolMutex) {
    using namespace strov;
    // The copies count rows in the render format's elements; a format whose
    // element is not the file's texel or block would read the wrong bytes.
    if (plan.format == RenderFormat::UNKNOWN || plan.levels.empty() ||
        strovFormatBytesPerPixel(plan.format) != plan.elementBytes) {
        return false;
    }
    RenderTextureDesc desc = RenderTextureDesc::Texture2D(plan.width, plan.height, uint32_t(plan.levels.size()),
                                                          plan.format);
    // The plan decides the dimension, replacing the one the Texture2D helper chose.
    desc.dimension = plan.dimension;
    texture->texture = device->createTexture(desc);
    if (texture->texture == nullptr) {
        return false;
    }
    texture->format = plan.format;
    texture->width = plan.width;
    texture->height = plan.height;
    texture->mipmaps = uint32_t(plan.levels.size());

    uploadBuffer = createReplacementUploadBuffer(device, plan.bufferSize, pool, poolMutex);
    uint8_t *mapped = uploadBuffer != nullptr ? static_cast<uint8_t *>(uploadBuffer->map()) : nullptr;
    if (mapped == nullptr) {
        return false;
    }
    texture->memorySize = plan.bufferSize;
    copyDDSLevels(bytes, plan, mapped);
    uploadBuffer->unmap();

    // Copies need the texture in the COPY_DEST layout. It is still in that layout on return, so
    // another barrier has to come before it is sampled.
    const RenderTextureBarrier toCopy = {texture->texture.get(), RenderTextureLayout::COPY_DEST};
    commandList->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
    const uint32_t blockWidth = plan.descriptor.blockWidth;
    for (uint32_t i = 0; i < uint32_t(plan.levels.size()); i++) {
        const DDSLevelPlan &level = plan.levels[i];
        // The footprint wants the row length in texels, padding included. With 8-byte blocks 4
        // texels wide, a pitch of 256 bytes is 32 blocks or 128 texels, even if the level itself
        // is narrower.
        const uint32_t rowWidth = level.rowPitch / plan.elementBytes * blockWidth;
        commandList->copyTextureRegion(
            RenderTextureCopyLocation::Subresource(texture->texture.get(), i),
            RenderTextureCopyLocation::PlacedFootprint(uploadBuffer.get(), plan.format, level.width, level.height, 1,
                                                       rowWidth, level.offset));
    }
    return true;
}

// Plans from the raw bytes first, so a file that can't be planned returns false before the texture
// or upload buffer is touched.
bool loadDDSTexture(Texture *texture, strov::RenderDevice *device, strov::RenderCommandList *commandList,
                    const uint8_t *bytes, uint64_t byteCount, std::unique_ptr<strov::RenderBuffer> &uploadBuffer,
                    strov::RenderPool *pool, std::mutex *poolMutex) {
    DDSTexturePlan plan;
    if (!planDDSTexture(bytes, byteCount, plan)) {
        return false;
    }
    return uploadDDSTexture(texture, device, commandList, bytes, plan, uploadBuffer, pool, poolMutex);
}

} // namespace Tarq
