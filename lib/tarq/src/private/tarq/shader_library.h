#pragma once
// The renderer's fixed pipelines: everything that does not depend on a draw
// call's combiner and other-mode state, with the two sampler libraries the
// descriptor-set layouts take their immutable samplers from.
#include <memory>

#include "strov/render_interface.h"
#include "tarq/multisampling_pattern.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/sampler_library.h"

namespace Tarq {

// The format of the renderer's colour targets: high precision with HDR.
strov::RenderFormat colorBufferFormat(bool usesHDR);

struct FixedPipeline {
    std::unique_ptr<strov::RenderPipeline> pipeline;
    std::unique_ptr<strov::RenderPipelineLayout> pipelineLayout;
};

class ShaderLibrary {
public:
    SamplerLibrary linearSamplers;
    SamplerLibrary nearestSamplers;
    // The VI pass's plain bilinear lookup: without the linear samplers'
    // anisotropy, which would mix rows and columns even at 1:1.
    std::unique_ptr<strov::RenderSampler> videoInterfaceSampler;
    bool usesHDR = false;
    bool usesHardwareResolve = false;

    // Released from the last to the first.
    FixedPipeline bicubicScaling, boxFilter, raytracingCompose, raytracingDebug, fbChangesClear, fbChangesDrawColor,
        fbChangesDrawDepth, fbReadChanges, fbReadAll, fbReinterpret, fbWriteColor, fbWriteDepth, fbWriteDepthMS,
        textureFilter, histogramAverage, histogramClear, histogramSet, idle, luminanceHistogram, postProcess, rspModify,
        rspProcess, rspSmoothNormal, rspVertexTestZ, rspVertexTestZMS, rspWorld, colorToDepthCopy, depthToColorCopy,
        colorToDepthCopyMS, depthToColorCopyMS, textureDecode, textureCopy, textureCopyResolve, videoInterfaceLinear,
        videoInterfaceNearest, videoInterfacePixelScaling;

    // `usesHDR`: colour targets have high precision; `usesHardwareResolve`:
    // multisampled targets are resolved by the device rather than a shader.
    ShaderLibrary(bool usesHDR, bool usesHardwareResolve);
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary &) = delete;
    ShaderLibrary &operator=(const ShaderLibrary &) = delete;

    // Both throw std::runtime_error naming the member whose sampler, layout
    // or pipeline the device could not create, so a failure ends set-up
    // instead of surfacing later as a null pipeline bound on another thread.
    // Once `stopped` (when given) returns true they create no further
    // pipeline and return with the rest left empty: the program quits, and
    // the library is only destroyed.
    void setupCommonShaders(strov::RenderInterface *renderInterface, strov::RenderDevice *device,
                            bool (*stopped)() = nullptr);
    // May run again after the multisampling changed; replaces what it built.
    void setupMultisamplingShaders(strov::RenderInterface *renderInterface, strov::RenderDevice *device,
                                   const strov::RenderMultisampling &multisampling, bool (*stopped)() = nullptr);
};

} // namespace Tarq
