#include "tarq/frame_pipeline.h"

#include <algorithm>

#include "tarq/shared_queue_resources.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"

namespace Tarq {

// PresentQueue

PresentQueue::PresentQueue() = default;

PresentQueue::~PresentQueue() {
    presents.stop();
    // A present's wait on its render semaphore ends at no point the CPU can
    // see; one more submission on the same queue, waited for, comes after
    // it, so the semaphores are free once that is done.
    if (core.workerGraphics != nullptr && !renderSemaphores.empty()) {
        RenderWorkerExecution drain(core.workerGraphics);
    }
    framebuffers.clear();
    renderSemaphores.clear();
    acquireSemaphore.reset();
    std::lock_guard lock(inspectorMutex);
    inspector.reset();
}

void PresentQueue::setup(const Core &setupCore) {
    core = setupCore;
    if (core.swapChain != nullptr && core.device != nullptr) {
        acquireSemaphore = core.device->createCommandSemaphore();
    }
    presents.start("Tarq Present", EntryQueue<Present>::Order::NewestOnly, [this](const Present &) {
        if (core.swapChain != nullptr && core.workerGraphics != nullptr && prepareSwapChain() && presentFrame()) {
            presentCount++;
        }
    });
}

void PresentQueue::submit(const Present &present) { presents.submit(present); }

void PresentQueue::waitForPresentId(uint64_t id) { presents.waitForId(id); }

void PresentQueue::waitForIdle() { presents.waitForIdle(); }

uint64_t PresentQueue::presentedPresentId() { return presents.lastDoneId(); }

uint64_t PresentQueue::swapChainPresentCount() { return presentCount; }

bool PresentQueue::prepareSwapChain() {
    strov::RenderSwapChain *swapChain = core.swapChain;
    if (swapChainReady && !swapChain->needsResize()) {
        return !swapChain->isEmpty();
    }
    // Every frame waits for its submission, so the old textures are free;
    // their framebuffers go before the textures do.
    framebuffers.clear();
    swapChainReady = swapChain->resize();
    if (!swapChainReady) {
        return false;
    }
    framebuffers.resize(swapChain->getTextureCount());
    // A present may still wait on a render semaphore, and nothing on the
    // CPU can wait for that: they are only added, never replaced.
    while (renderSemaphores.size() < swapChain->getTextureCount()) {
        renderSemaphores.push_back(core.device->createCommandSemaphore());
    }
    return !swapChain->isEmpty();
}

bool PresentQueue::presentFrame() {
    strov::RenderSwapChain *swapChain = core.swapChain;
    uint32_t index = 0;
    if (!swapChain->acquireTexture(acquireSemaphore.get(), &index) || index >= framebuffers.size()) {
        // Asked again before the next frame.
        swapChainReady = false;
        return false;
    }
    strov::RenderTexture *texture = swapChain->getTexture(index);
    if (framebuffers[index] == nullptr) {
        const strov::RenderTexture *colors[] = {texture};
        strov::RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffers[index] = core.device->createFramebuffer(framebufferDesc);
    }
    strov::RenderFramebuffer *framebuffer = framebuffers[index].get();

    // Read on every present; with no framebuffers of its own yet the
    // renderer shows the same clear either way.
    (void)showRDRAMImage.load();

    RenderWorker *worker = core.workerGraphics;
    strov::RenderCommandList *list = worker->commandList.get();
    list->begin();
    const strov::RenderTextureBarrier toColor = {texture, strov::RenderTextureLayout::COLOR_WRITE};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
    list->setFramebuffer(framebuffer);
    list->clearColor(0, ClearColor);
    if (RenderHookDraw *drawHook = getDrawHook()) {
        drawHook(list, framebuffer);
    }
    const strov::RenderTextureBarrier toPresent = {texture, strov::RenderTextureLayout::PRESENT};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
    list->end();

    const strov::RenderCommandList *lists[] = {list};
    strov::RenderCommandSemaphore *waits[] = {acquireSemaphore.get()};
    strov::RenderCommandSemaphore *signals[] = {renderSemaphores[index].get()};
    worker->commandQueue->executeCommandLists(lists, 1, waits, 1, signals, 1, worker->commandFence.get());
    worker->wait();
    const bool presented = swapChain->present(index, signals, 1);
    if (!presented) {
        swapChainReady = false;
    }
    swapChain->wait();
    return presented;
}

} // namespace Tarq
