#pragma once
// The console's video interface: which framebuffer in RDRAM is on screen,
// how it is scaled, the gamma and the game's refresh rate, and the pass that
// draws the shown framebuffer into a swap-chain image.
#include <array>
#include <cstdint>
#include <memory>

#include "strov/render_interface.h"
#include "tarq/vector_types.h"

namespace Tarq {

class ShaderLibrary;
struct VideoInterfaceDescriptorSet;

struct VISize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const VISize &) const = default;
};

// The VI registers of one screen update, in the hardware's order.
struct VI {
    uint32_t status = 0;
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t intr = 0;
    uint32_t current = 0;
    uint32_t burst = 0;
    uint32_t vSync = 0;
    uint32_t hSync = 0;
    uint32_t leap = 0;
    uint32_t hStart = 0;
    uint32_t vStart = 0;
    uint32_t vBurst = 0;
    uint32_t xScale = 0;
    uint32_t yScale = 0;

    static constexpr uint32_t StatusGamma = 0x8;
    static constexpr uint32_t StatusSerrate = 0x40;

    bool operator==(const VI &) const = default;

    uint32_t pixelType() const { return status & 3; }
    float gamma() const;
    bool visible() const;
    // The RDP pixel size of the shown image: 2 (16-bit), 3 (32-bit), else 0.
    uint32_t fbSiz() const;
    // Same picture geometry: width, the active area and the scales.
    bool hasSameOutput(const VI &other) const;
    bool differsFrom(const VI &other) const { return !(*this == other); }
    uint32_t fbAddress() const;
    // (0, 0) when nothing would be shown.
    VISize fbSize() const;
    // Output pixels per framebuffer pixel.
    float xScaleFactor() const;
    float yScaleFactor() const;
    float xScaleFraction() const { return float(xScale & 0xFFF) / 1024.0f; }
    float yScaleFraction() const { return float(yScale & 0xFFF) / 1024.0f; }
    // Spans of the active area, in pixels and half-lines; negative when the
    // game wrote an end before the start.
    int32_t hSpan() const { return int32_t(hStart & 0x3FF) - int32_t((hStart >> 16) & 0x3FF); }
    int32_t vSpan() const { return int32_t(vStart & 0x3FF) - int32_t((vStart >> 16) & 0x3FF); }
};

// The last three VI changes with the framebuffer width then shown, and the
// screen updates each of them lasted, from which the game's rate follows.
struct VIHistory {
    struct Entry {
        VI vi;
        uint32_t value = 0;
    };

    std::array<Entry, 3> entries = {};
    uint32_t index = 0;
    std::array<uint32_t, 3> counts = {};
    uint32_t countIndex = 0;

    void pushVI(const VI &vi, uint32_t value);
    void pushCount(uint32_t count);
    // 60 / count when the last three changes lasted the same non-zero count;
    // else 0 (no steady rate).
    uint32_t refreshRate() const;
    const Entry &current() const { return entries[index]; }
};

struct VIRenderParams {
    strov::RenderDevice *device = nullptr;
    strov::RenderCommandList *commandList = nullptr;
    const ShaderLibrary *shaderLibrary = nullptr;
    strov::RenderSwapChain *swapChain = nullptr;
    const strov::RenderTexture *texture = nullptr;
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    // The filtering setting: 0 nearest, 1 linear, 2 pixel scaling.
    uint32_t outputMode = 0;
    VI vi;
    uint8_t removeBlackBorders = 0;
};

class VIRenderer {
public:
    VIRenderer();
    ~VIRenderer();
    VIRenderer(const VIRenderer &) = delete;
    VIRenderer &operator=(const VIRenderer &) = delete;

    // Records the pass into the framebuffer set on the command list; the
    // texture must be in the shader-read layout.
    void render(const VIRenderParams &params);

    // Fits the shown picture into a target of `targetWidth` × `targetHeight`;
    // every result is finite, whatever the registers hold.
    static void computeRects(const VI &vi, float2 resolutionScale, uint32_t downsampleMultiplier,
                             bool removeBlackBorders, uint32_t targetWidth, uint32_t targetHeight,
                             strov::RenderViewport &viewport, strov::RenderRect &scissor);

private:
    std::unique_ptr<VideoInterfaceDescriptorSet> descriptorSet;
    const strov::RenderPipelineLayout *descriptorSetLayout = nullptr;
};

} // namespace Tarq
