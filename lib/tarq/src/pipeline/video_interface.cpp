/*
 * Turns the registers of one displayed frame into the size and start address of its framebuffer,
 * the rectangle it fills in the window, and the draw that shows it. fieldWidth feeds fieldLines,
 * and fbSize and fbAddress use both, so size and address rest on the same guess about interlaced
 * fields. render takes its rectangles from computeRects and keeps one descriptor set between
 * calls. VIHistory stands apart from that path and remembers the last three register sets and
 * counts.
 */
#include "tarq/video_interface.h"

#include <algorithm>
#include <cmath>

#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace {

// An interlaced picture whose register width is well over the width shown
// keeps both fields side by side in one row: a field is half of it.
uint32_t fieldWidth(const VI &vi) {
    uint32_t width = vi.width;
    if ((vi.status & VI::StatusSerrate) != 0) {
        // The x scale has ten fraction bits: a span of 640 at scale 512 shows 320 pixels. A
        // register width of 640 gives 341 after the division by 1.875, which is more than 320, so
        // the field is 320 wide.
        const float shown = float(vi.hSpan()) / (1024.0f / float(vi.xScale & 0xFFF));
        if (float(width) / 1.875f > shown) {
            width >>= 1;
        }
    }
    return width;
}

// Framebuffer rows of the picture before rounding; 0 when nothing is shown.
int32_t fieldLines(const VI &vi, uint32_t width) {
    const uint32_t yScale = vi.yScale & 0xFFF;
    if (width == 0 || vi.width == 0 || yScale == 0) {
        return 0;
    }
    const float lines = float(vi.vSpan());
    // A span of 474 at scale 1024 with the full width gives 474 / 2 = 237 rows. A halved field
    // width halves the divisor and so doubles the rows.
    const float rows = lines / (2.0f * (1024.0f / float(yScale)) * (float(width) / float(vi.width)));
    return int32_t(std::lroundf(rows));
}

} // namespace

float VI::gamma() const { return (status & StatusGamma) != 0 ? 1.0f / 2.2f : 1.0f; }

bool VI::visible() const { return ((hStart >> 16) & 0x3FF) != 0 && pixelType() != 0; }

uint32_t VI::fbSiz() const {
    switch (pixelType()) {
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// Origin, status and current line are left out, so two frames that show different buffers through
// the same window compare equal. The masks drop register bits outside the compared fields.
bool VI::hasSameOutput(const VI &other) const {
    return width == other.width && (hStart & 0x03FF03FF) == (other.hStart & 0x03FF03FF) &&
           (vStart & 0x03FF03FF) == (other.vStart & 0x03FF03FF) &&
           (xScale & 0x0FFF0FFF) == (other.xScale & 0x0FFF0FFF) && (yScale & 0x0FFF0FFF) == (other.yScale & 0x0FFF0FFF);
}

VISize VI::fbSize() const {
    const uint32_t w = fieldWidth(*this);
    const int32_t lines = fieldLines(*this, w);
    if (w == 0 || lines <= 0) {
        return {};
    }
    // The rows the VI reads are a multiple of four (237 shown lines come
    // from a 240-row framebuffer).
    const uint32_t height = uint32_t(std::lroundf(float(lines + 2) * 0.25f)) * 4;
    return {w, height};
}

uint32_t VI::fbAddress() const {
    if ((status & 2) == 0) {
        return origin;
    }
    uint32_t w = width;
    if ((status & StatusSerrate) != 0) {
        const uint32_t field = fieldWidth(*this);
        // The halved width counts only when the picture has rows; otherwise the row step stays the
        // full register width.
        if (field < width && fieldLines(*this, field) > 0) {
            w = field;
        }
    }
    // The origin register points one row into the picture, two in the odd
    // field of an interlaced one.
    uint32_t row = w << (pixelType() - 1);
    if ((status & StatusSerrate) != 0 && (current & 1) != 0) {
        row *= 2;
    }
    // An origin smaller than the step is returned as it is, because the unsigned subtraction would
    // wrap.
    return origin < row ? origin : origin - row;
}

float VI::xScaleFactor() const { return 1024.0f / float(xScale & 0xFFF); }

float VI::yScaleFactor() const { return 1024.0f / float(yScale & 0xFFF); }

void VIHistory::pushVI(const VI &vi, uint32_t value) {
    // The index moves before the write, so it names the newest entry and the fourth push
    // overwrites the first.
    index = (index + 1) % 3;
    entries[index] = {vi, value};
}

void VIHistory::pushCount(uint32_t count) {
    countIndex = (countIndex + 1) % 3;
    counts[countIndex] = count;
}

uint32_t VIHistory::refreshRate() const {
    const uint32_t c = counts[0];
    // A rate is given only when all three remembered counts agree, so one uneven frame yields 0.
    // Counts of 2 and 3 give 30 and 20.
    if (c == 0 || counts[1] != c || counts[2] != c) {
        return 0;
    }
    return 60 / c;
}

VIRenderer::VIRenderer() = default;

VIRenderer::~VIRenderer() = default;

void VIRenderer::computeRects(const VI &vi, float2 resolutionScale, uint32_t downsampleMultiplier,
                              bool removeBlackBorders, uint32_t targetWidth, uint32_t targetHeight,
                              strov::RenderViewport &viewport, strov::RenderRect &scissor) {
    const float W = float(targetWidth);
    const float H = float(targetHeight);
    const int32_t hSpan = vi.hSpan();
    const int32_t vSpan = vi.vSpan();
    const bool spansPositive = hSpan > 0 && vSpan > 0;

    float cw = 320.0f, ch = 240.0f;
    if (removeBlackBorders) {
        const VISize size = vi.fbSize();
        // A picture of no size has nothing to fit: the console's own frame
        // keeps the rectangle finite.
        if (size.width != 0 && size.height != 0) {
            cw = float(size.width);
            ch = float(size.height);
            if (spansPositive) {
                // The width comes from the shape of the shown span, not from the framebuffer
                // width, so pixels that are not square keep their proportions.
                cw = ch * float(hSpan) / float(vSpan);
            }
        }
    }

    const float d = float(std::max<uint32_t>(downsampleMultiplier, 1));
    float ew = resolutionScale.x * cw / d;
    float eh = resolutionScale.y * ch / d;
    // The negated test also catches NaN, which fails every comparison; the unscaled size then
    // takes over.
    if (!(std::isfinite(ew) && std::isfinite(eh) && ew > 0.0f && eh > 0.0f)) {
        ew = cw;
        eh = ch;
    }

    float k = 0.0f;
    if (W > 0.0f && H > 0.0f) {
        // Fits the picture inside the window: 320x240 in 1920x1080 is bound by height, k is 4.5
        // and x runs from 240 to 1680. The downsample divisor cancels out here, as only the ratio
        // of ew to eh matters.
        k = ew / eh < W / H ? H / eh : W / ew;
    }
    float x0 = W / 2.0f - ew * k / 2.0f, x1 = W / 2.0f + ew * k / 2.0f;
    float y0 = H / 2.0f - eh * k / 2.0f, y1 = H / 2.0f + eh * k / 2.0f;

    // A picture wider than the console ever showed stays within 4:3 of the
    // height once its borders are cut away.
    if (removeBlackBorders && spansPositive && float(hSpan) / float(vSpan) > 1.6f) {
        const float limit = std::min(H * 1.3333334f, W);
        if (x1 - x0 > limit) {
            // Both axes shrink about the centre by the same factor, so the shape is kept:
            // 1920x1080 in a 1080-high window becomes 1440x810.
            const float f = limit / (x1 - x0);
            x0 = W / 2.0f + (x0 - W / 2.0f) * f;
            x1 = W / 2.0f + (x1 - W / 2.0f) * f;
            y0 = H / 2.0f + (y0 - H / 2.0f) * f;
            y1 = H / 2.0f + (y1 - H / 2.0f) * f;
        }
    }

    viewport = {x0, y0, x1 - x0, y1 - y0, 0.0f, 1.0f};
    scissor = {int32_t(std::lroundf(x0)), int32_t(std::lroundf(y0)), int32_t(std::lroundf(x1)),
               int32_t(std::lroundf(y1))};
}

void VIRenderer::render(const VIRenderParams &params) {
    const ShaderLibrary &library = *params.shaderLibrary;
    const FixedPipeline *fixed = &library.videoInterfaceNearest;
    const strov::RenderSampler *sampler = library.nearestSamplers.borderBorder.get();
    if (params.outputMode == 1) {
        fixed = &library.videoInterfaceLinear;
        sampler = library.videoInterfaceSampler.get();
    } else if (params.outputMode == 2) {
        fixed = &library.videoInterfacePixelScaling;
        sampler = library.videoInterfaceSampler.get();
    }

    // The sampler is fixed when the set is built, so a change of pipeline layout rebuilds it. The
    // texture can differ on every call and is set each time.
    if (descriptorSet == nullptr || descriptorSetLayout != fixed->pipelineLayout.get()) {
        descriptorSet.reset();
        descriptorSet = std::make_unique<VideoInterfaceDescriptorSet>(sampler, params.device);
        descriptorSetLayout = fixed->pipelineLayout.get();
    }
    descriptorSet->descriptorSet->setTexture(descriptorSet->gInput, params.texture,
                                             strov::RenderTextureLayout::SHADER_READ);

    strov::RenderCommandList *list = params.commandList;
    strov::RenderViewport viewport;
    strov::RenderRect scissor;
    computeRects(params.vi, params.resolutionScale, params.downsampleMultiplier, params.removeBlackBorders != 0,
                 params.swapChain->getWidth(), params.swapChain->getHeight(), viewport, scissor);
    // No framebuffer is bound here, so the caller must have set one on the list, of the swap
    // chain's size.
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);

    struct {
        float videoResolution[2];
        float textureResolution[2];
        float gamma;
    } constants;
    const VISize size = params.vi.fbSize();
    const float d = float(std::max<uint32_t>(params.downsampleMultiplier, 1));
    constants.videoResolution[0] = float(size.width) * params.resolutionScale.x / d;
    constants.videoResolution[1] = float(size.height) * params.resolutionScale.y / d;
    constants.textureResolution[0] = float(params.textureWidth);
    constants.textureResolution[1] = float(params.textureHeight);
    constants.gamma = params.vi.gamma();

    list->setPipeline(fixed->pipeline.get());
    list->setGraphicsPipelineLayout(fixed->pipelineLayout.get());
    list->setGraphicsDescriptorSet(descriptorSet->descriptorSet.get(), 0);
    list->setGraphicsPushConstants(0, &constants);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    // No vertex buffer is bound; the vertex shader has to make the three corners from the vertex
    // index.
    list->drawInstanced(3, 1, 0, 0);
}

} // namespace Tarq
