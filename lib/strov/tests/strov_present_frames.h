// Frames into a swap chain as the renderer's present thread makes them: one
// acquire semaphore, one render semaphore per swap-chain texture, and a
// fence wait after each submission.
#pragma once

#include <memory>
#include <vector>

#include "strov/render_interface.h"

namespace strov::fixtures {

struct PresentFrames {
    RenderDevice *device = nullptr;
    RenderCommandQueue *queue = nullptr;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderCommandSemaphore> acquired;
    std::vector<std::unique_ptr<RenderCommandSemaphore>> rendered;
    // The framebuffer of the last frame, over the texture it cleared.
    std::unique_ptr<RenderFramebuffer> framebuffer;

    PresentFrames(RenderDevice *device, RenderCommandQueue *queue)
        : device(device), queue(queue), list(queue->createCommandList()), fence(device->createCommandFence()),
          acquired(device->createCommandSemaphore()) {}

    // Presents wait on semaphores nothing on the CPU can wait for, so the old
    // ones go only once `waitIdle` has run; then one per new texture.
    template <typename WaitIdle>
    bool resize(RenderSwapChain *swapChain, WaitIdle waitIdle) {
        waitIdle();
        rendered.clear();
        framebuffer.reset();
        if (!swapChain->resize()) {
            return false;
        }
        for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
            rendered.push_back(device->createCommandSemaphore());
        }
        return true;
    }

    // Acquires, clears the texture to `color` and presents it. False when
    // the acquire or the present fails.
    bool clearAndPresent(RenderSwapChain *swapChain, RenderColor color) {
        uint32_t index = 0;
        if (!swapChain->acquireTexture(acquired.get(), &index) || index >= rendered.size()) {
            return false;
        }
        RenderTexture *texture = swapChain->getTexture(index);
        const RenderTexture *colors[] = {texture};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffer = device->createFramebuffer(framebufferDesc);

        list->begin();
        const RenderTextureBarrier toColor = {texture, RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, color);
        const RenderTextureBarrier toPresent = {texture, RenderTextureLayout::PRESENT};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        RenderCommandSemaphore *waits[] = {acquired.get()};
        RenderCommandSemaphore *signals[] = {rendered[index].get()};
        queue->executeCommandLists(lists, 1, waits, 1, signals, 1, fence.get());
        queue->waitForCommandFence(fence.get());
        return swapChain->present(index, signals, 1);
    }
};

} // namespace strov::fixtures
