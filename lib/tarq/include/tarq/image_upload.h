#pragma once
// Images shown over the game (the UI's pictures, mods' thumbnails) put on
// the renderer's device the way texture packs' images are: a PNG decoded to
// RGBA8 or a DDS file as it is, or RGBA8 pixels given directly. The upload
// is recorded into the caller's command list, which the caller executes and
// waits for while it keeps `uploadBuffer` alive; the new texture is left in
// the copy-destination layout.
#include <cstdint>
#include <memory>

#include "strov/render_interface.h"

namespace Tarq {

struct UploadedImage {
    std::unique_ptr<strov::RenderTexture> texture;
    uint32_t width = 0, height = 0;
};

// No texture when the bytes are neither a PNG nor a DDS file, or do not
// decode.
UploadedImage uploadImageFile(strov::RenderDevice *device, strov::RenderCommandList *commandList, const uint8_t *bytes,
                              uint64_t byteCount, std::unique_ptr<strov::RenderBuffer> &uploadBuffer);

// `height` rows of `width` RGBA8 texels, `rowPitch` bytes apart; the caller
// has checked that they fit the device. No texture when the device gives
// none.
UploadedImage uploadImagePixels(strov::RenderDevice *device, strov::RenderCommandList *commandList,
                                const uint8_t *pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                                std::unique_ptr<strov::RenderBuffer> &uploadBuffer);

} // namespace Tarq
