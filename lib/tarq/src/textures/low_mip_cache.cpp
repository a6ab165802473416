// A low-mip cache onto the device: the whole file becomes one upload buffer
// and each record's levels are copied straight out of it.
#include <cstring>

#include "tarq/low_mip_cache.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace LowMipCache {

// Loads the low-mip textures of one cache file and adds them to the map by path. planLowMipCache
// validates the file first; the file is then copied unchanged into an upload buffer, so the plan's
// file offsets serve as buffer offsets too. Every failure returns before the first command is
// recorded, leaving the map, memoryUsed and uploadBuffer as they were. The copies read the buffer
// when the command list executes, so the caller must keep uploadBuffer until that has finished.
bool load(strov::RenderDevice *device, strov::RenderCommandList *commandList, const uint8_t *bytes, uint64_t byteCount,
          std::unique_ptr<strov::RenderBuffer> &uploadBuffer, LowMipTextureMap &lowMipTextures, uint64_t &memoryUsed) {
    using namespace strov;
    std::vector<LowMipRecordPlan> records;
    if (!planLowMipCache(bytes, byteCount, records)) {
        return false;
    }
    // Points into records, which must not change size from here on.
    std::vector<const LowMipRecordPlan *> loading;
    for (const LowMipRecordPlan &record : records) {
        // Earlier packs keep their entries; within one file the last record
        // of a path wins.
        if (!record.superseded && lowMipTextures.count(record.path) == 0) {
            // Copies count rows in the render format's elements.
            if (strovFormatBytesPerPixel(record.format) != record.elementBytes) {
                return false;
            }
            loading.push_back(&record);
        }
    }
    // Nothing new is still a success, and uploadBuffer is left alone.
    if (loading.empty()) {
        return true;
    }

    std::unique_ptr<RenderBuffer> buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(byteCount));
    void *mapped = buffer != nullptr ? buffer->map() : nullptr;
    if (mapped == nullptr) {
        return false;
    }
    std::memcpy(mapped, bytes, byteCount);
    buffer->unmap();

    // Runs parallel to loading: textures[i] belongs to loading[i], which the copies and the map
    // insertion depend on.
    std::vector<std::unique_ptr<Texture>> textures;
    uint64_t bytesAdded = 0;
    for (const LowMipRecordPlan *record : loading) {
        auto texture = std::make_unique<Texture>();
        texture->texture = device->createTexture(
            RenderTextureDesc::Texture2D(record->width, record->height, uint32_t(record->levels.size()), record->format));
        if (texture->texture == nullptr) {
            return false;
        }
        texture->format = record->format;
        texture->width = record->width;
        texture->height = record->height;
        texture->mipmaps = uint32_t(record->levels.size());
        texture->memorySize = record->memorySize();
        bytesAdded += texture->memorySize;
        textures.push_back(std::move(texture));
    }

    // One call for every texture of the file.
    std::vector<RenderTextureBarrier> barriers;
    for (const auto &texture : textures) {
        barriers.push_back({texture->texture.get(), RenderTextureLayout::COPY_DEST});
    }
    commandList->barriers(RenderBarrierStage::COPY, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
    for (size_t i = 0; i < loading.size(); i++) {
        const LowMipRecordPlan &record = *loading[i];
        for (uint32_t k = 0; k < uint32_t(record.levels.size()); k++) {
            const LowMipLevelPlan &level = record.levels[k];
            // The footprint wants its row width in texels, not bytes. A pitch of 512 with 8-byte
            // blocks is 64 blocks, or 256 texels; a pitch of 256 with 4-byte texels is 64.
            const uint32_t rowWidth = level.rowPitch / record.elementBytes * (record.blockCompressed ? 4 : 1);
            commandList->copyTextureRegion(
                RenderTextureCopyLocation::Subresource(textures[i]->texture.get(), k),
                RenderTextureCopyLocation::PlacedFootprint(buffer.get(), record.format, level.width, level.height, 1,
                                                           rowWidth, level.offset));
        }
    }
    for (size_t i = 0; i < loading.size(); i++) {
        // Moves the textures away, so it has to follow the copies that use their pointers.
        lowMipTextures[loading[i]->path] = LowMipTexture{std::move(textures[i]), false};
    }
    memoryUsed += bytesAdded;
    uploadBuffer = std::move(buffer);
    return true;
}

} // namespace LowMipCache

} // namespace Tarq
