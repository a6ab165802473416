#pragma once
// The ten samplers of one filter, one per pair of U and V address modes.
// The fixed descriptor-set layouts take them as immutable samplers.
#include <memory>

#include "strov/render_interface.h"

namespace Tarq {

struct SamplerLibrary {
    // The first word names the U address mode, the second the V one.
    std::unique_ptr<strov::RenderSampler> wrapWrap;
    std::unique_ptr<strov::RenderSampler> wrapMirror;
    std::unique_ptr<strov::RenderSampler> wrapClamp;
    std::unique_ptr<strov::RenderSampler> mirrorWrap;
    std::unique_ptr<strov::RenderSampler> mirrorMirror;
    std::unique_ptr<strov::RenderSampler> mirrorClamp;
    std::unique_ptr<strov::RenderSampler> clampWrap;
    std::unique_ptr<strov::RenderSampler> clampMirror;
    std::unique_ptr<strov::RenderSampler> clampClamp;
    std::unique_ptr<strov::RenderSampler> borderBorder;

    SamplerLibrary() = default;
    // Creates the ten samplers in member order. A sampler the device cannot
    // create throws std::runtime_error naming it.
    SamplerLibrary(strov::RenderDevice *device, strov::RenderFilter filter, bool anisotropyEnabled);
    SamplerLibrary(SamplerLibrary &&) = default;
    SamplerLibrary &operator=(SamplerLibrary &&) = default;

    // The description every sampler of a library starts from; only the U and
    // V address modes differ between them.
    static strov::RenderSamplerDesc baseDesc(strov::RenderFilter filter, bool anisotropyEnabled);
};

} // namespace Tarq
