/*
 * Draws a test's frame into an offscreen texture and copies the finished image to memory, where
 * single pixels can be checked. Recording and execution are separate steps: record fills the one
 * command list, and submit runs it, waits on the fence and converts the bytes. Run does both, with
 * room for a callback in between. The texture, framebuffer and size change together in resize,
 * while the pixels change only when a frame with a readback is submitted.
 */
#pragma once
// A frame as the present path records it, offscreen: a B8G8R8A8 target
// with its framebuffer standing for the swap chain's image, cleared to the
// "game's" colour, whatever the test draws over it, then read back as RGBA.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "strov/render_interface.h"

namespace aesk_testing {

class OffscreenFrame {
public:
    using Draw = std::function<void(strov::RenderCommandList* list, strov::RenderFramebuffer* framebuffer)>;

    OffscreenFrame(strov::RenderDevice* device, std::uint32_t width, std::uint32_t height) : device_(device) {
        queue = device->createCommandQueue(strov::RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        resize(width, height);
    }

    void resize(std::uint32_t new_width, std::uint32_t new_height) {
        // The framebuffer is built on the old target, so it goes before the assignment below
        // destroys that texture.
        framebuffer.reset();
        target = device_->createTexture(strov::RenderTextureDesc::Texture2D(
            new_width, new_height, 1, strov::RenderFormat::B8G8R8A8_UNORM, strov::RenderTextureFlag::RENDER_TARGET));
        const strov::RenderTexture* colors[] = {target.get()};
        strov::RenderFramebufferDesc desc;
        desc.colorAttachments = colors;
        desc.colorAttachmentsCount = 1;
        framebuffer = device_->createFramebuffer(desc);
        width = new_width;
        height = new_height;
    }

    // Records the frame (read back when `read_back`), without submitting.
    void record(std::array<float, 4> background, const Draw& draw, bool read_back = true) {
        using namespace strov;
        list->begin();
        RenderTextureBarrier barrier = {target.get(), RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, {background[0], background[1], background[2], background[3]});
        draw(list.get(), framebuffer.get());
        // Dropping the old buffer is what tells submit that this frame has no readback; pixels
        // then keeps the last frame that was read.
        readback_.reset();
        if (read_back) {
            readback_ = device_->createBuffer(RenderBufferDesc::ReadbackBuffer(byte_count()));
            barrier.layout = RenderTextureLayout::COPY_SOURCE;
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
            // The final width is the row length in texels, so rows follow each other without
            // padding, as byte_count and pixel assume.
            list->copyTextureRegion(
                RenderTextureCopyLocation::PlacedFootprint(readback_.get(), RenderFormat::B8G8R8A8_UNORM, width, height, 1, width),
                RenderTextureCopyLocation::Subresource(target.get()));
        }
        list->end();
    }

    // Runs what was recorded to its end; the pixels, as RGBA, when it was
    // read back.
    void submit() {
        const strov::RenderCommandList* lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // The copy into the readback buffer is complete only after this wait, so mapping comes
        // later.
        queue->waitForCommandFence(fence.get());
        if (readback_ == nullptr) return;
        pixels.resize(byte_count());
        const auto* mapped = static_cast<const std::uint8_t*>(readback_->map());
        // Swaps blue and red: stored bytes 10, 20, 30, 255 become 30, 20, 10, 255.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = mapped[i + 2];
            pixels[i + 1] = mapped[i + 1];
            pixels[i + 2] = mapped[i];
            pixels[i + 3] = mapped[i + 3];
        }
        readback_->unmap();
    }

    // `between` runs after the frame is recorded and before it is submitted.
    void run(std::array<float, 4> background, const Draw& draw, const std::function<void()>& between = {}) {
        record(background, draw);
        if (between) between();
        submit();
    }

    // Needs a submitted readback of the current size, and x and y inside it, as nothing is
    // checked. At width 320, pixel (2, 1) starts at byte (320 + 2) * 4 = 1288.
    std::array<int, 4> pixel(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::uint32_t width = 0, height = 0;
    std::unique_ptr<strov::RenderCommandQueue> queue;
    std::unique_ptr<strov::RenderCommandList> list;
    std::unique_ptr<strov::RenderCommandFence> fence;
    // Declared before the framebuffer so that it is destroyed after it.
    std::unique_ptr<strov::RenderTexture> target;
    std::unique_ptr<strov::RenderFramebuffer> framebuffer;
    std::vector<std::uint8_t> pixels;

private:
    std::uint64_t byte_count() const { return std::uint64_t(width) * height * 4; }

    // Not owned: the device must outlive this object, whose members were created from it.
    strov::RenderDevice* device_;
    std::unique_ptr<strov::RenderBuffer> readback_;
};

}  // namespace aesk_testing
