// One framebuffer pair as a pass of the framebuffer renderer, with the
// adaptation of the console's 4:3 image to a wider target.
#include "tarq/framebuffer_renderer.h"

namespace Tarq {

void FramebufferRenderer::renderFramebufferPair(const PairRenderRequest &) {}

strov::RenderRect FramebufferRenderer::adjustScissor(const FixedRect &, float2, uint32_t, float, float, int32_t, uint16_t,
                                                     uint16_t) {
    return {};
}

} // namespace Tarq
