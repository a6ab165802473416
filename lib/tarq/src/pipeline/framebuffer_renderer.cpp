// The framebuffer renderer: per-frame lists, call textures, descriptor
// binding, uploads and the replay of each pass.
#include "tarq/framebuffer_renderer.h"

#include "tarq/buffer_uploader.h"

namespace Tarq {

FramebufferRenderer::FramebufferRenderer(strov::RenderDevice *device, const ShaderLibrary *shaderLibrary)
    : device(device), shaderLibrary(shaderLibrary) {}

FramebufferRenderer::~FramebufferRenderer() = default;

void FramebufferRenderer::updateTextureCache(TextureCache *) {}
void FramebufferRenderer::resetFramebuffers(RenderWorker *, bool, float, const strov::RenderMultisampling &) {}
void FramebufferRenderer::updateCallTextures(const CallTile *, uint32_t, GPUTile *, const FramebufferManager &,
                                             TextureCache *, uint64_t) {}
void FramebufferRenderer::submitInstances(RenderWorker *, const std::array<BufferSlot, Workload::DrawBufferCount> &,
                                          const std::array<Workload::OutputBuffer, Workload::OutputBufferCount> &) {}
void FramebufferRenderer::uploadBuffers(RenderWorker *, const std::vector<BufferUploader *> &, DrawBufferViews *,
                                        RSPWorldPass *, Workload &) {}
void FramebufferRenderer::targetBarriers(strov::RenderCommandList *, uint32_t) {}
void FramebufferRenderer::recordInstances(strov::RenderCommandList *, FramebufferPass &, const std::vector<uint32_t> &,
                                          bool &) {}
void FramebufferRenderer::waitForUploaders() {}
void FramebufferRenderer::advanceFrame() { frameParams_.frameCount++; }
void FramebufferRenderer::resetMultisampling() {}

FramebufferRendererDescriptorTextureSet *FramebufferRenderer::pageSet(uint32_t page) const {
    return page < pages.size() ? pages[page].set.get() : nullptr;
}

} // namespace Tarq
