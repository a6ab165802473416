// The texture packs' upload path, handed out without the cache's record.
#include "tarq/image_upload.h"

#include "tarq/replacement_image.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

// Runs an image through the texture packs' decoding or setup and returns only the device texture
// with its size. Both entry points end here, where the texture is moved out of its Texture record,
// so the record can be destroyed without taking it along. A missing record or texture gives an
// empty UploadedImage, which is how callers see a failure.
UploadedImage takeTexture(Texture *texture) {
    UploadedImage image;
    if (texture != nullptr && texture->texture != nullptr) {
        image.width = texture->width;
        image.height = texture->height;
        image.texture = std::move(texture->texture);
    }
    return image;
}

} // namespace

UploadedImage uploadImageFile(strov::RenderDevice *device, strov::RenderCommandList *commandList, const uint8_t *bytes,
                              uint64_t byteCount, std::unique_ptr<strov::RenderBuffer> &uploadBuffer) {
    std::unique_ptr<Texture> texture = decodeReplacementImage(device, commandList, bytes, byteCount, uploadBuffer);
    return takeTexture(texture.get());
}

UploadedImage uploadImagePixels(strov::RenderDevice *device, strov::RenderCommandList *commandList,
                                const uint8_t *pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                                std::unique_ptr<strov::RenderBuffer> &uploadBuffer) {
    // A local record is enough, since takeTexture moves the device texture out before it goes.
    Texture texture;
    if (!ReplacementTextureUpload::setup(&texture, device, commandList, pixels, width, height, rowPitch, uploadBuffer)) {
        return {};
    }
    return takeTexture(&texture);
}

} // namespace Tarq
