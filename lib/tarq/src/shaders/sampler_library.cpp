/*
 * Creates ten samplers that share one filter: nine for the pairings of wrap, mirror and clamp, and
 * one that uses the border mode on both axes. The constructor takes a common description from
 * `baseDesc`, changes the two address modes for each table row and stores the result in the member
 * the row points at. Construction either fills all ten members or throws.
 */
#include "tarq/sampler_library.h"

#include <cfloat>
#include <stdexcept>
#include <string>

namespace Tarq {

// Leaves `addressU` and `addressV` for the caller to set before it creates a sampler.
strov::RenderSamplerDesc SamplerLibrary::baseDesc(strov::RenderFilter filter, bool anisotropyEnabled) {
    strov::RenderSamplerDesc desc;
    desc.minFilter = filter;
    desc.magFilter = filter;
    desc.mipmapMode = strov::RenderMipmapMode::LINEAR;
    desc.addressW = strov::RenderTextureAddressMode::CLAMP;
    // A negative bias picks a more detailed mip level: a computed level of 1.0 is sampled at 0.75.
    desc.mipLODBias = -0.25f;
    desc.maxAnisotropy = 16;
    desc.anisotropyEnabled = anisotropyEnabled;
    desc.comparisonFunc = strov::RenderComparisonFunction::NEVER;
    desc.comparisonEnabled = false;
    // Matters to `borderBorder` alone, the one row with the border mode.
    desc.borderColor = strov::RenderBorderColor::OPAQUE_BLACK;
    desc.minLOD = 0.0f;
    desc.maxLOD = FLT_MAX;
    desc.shaderVisibility = strov::RenderShaderVisibility::ALL;
    return desc;
}

SamplerLibrary::SamplerLibrary(strov::RenderDevice *device, strov::RenderFilter filter, bool anisotropyEnabled) {
    using Mode = strov::RenderTextureAddressMode;
    struct Entry {
        std::unique_ptr<strov::RenderSampler> SamplerLibrary::*member;
        const char *name;
        Mode u, v;
    };
    static const Entry entries[] = {
        {&SamplerLibrary::wrapWrap, "wrapWrap", Mode::WRAP, Mode::WRAP},
        {&SamplerLibrary::wrapMirror, "wrapMirror", Mode::WRAP, Mode::MIRROR},
        {&SamplerLibrary::wrapClamp, "wrapClamp", Mode::WRAP, Mode::CLAMP},
        {&SamplerLibrary::mirrorWrap, "mirrorWrap", Mode::MIRROR, Mode::WRAP},
        {&SamplerLibrary::mirrorMirror, "mirrorMirror", Mode::MIRROR, Mode::MIRROR},
        {&SamplerLibrary::mirrorClamp, "mirrorClamp", Mode::MIRROR, Mode::CLAMP},
        {&SamplerLibrary::clampWrap, "clampWrap", Mode::CLAMP, Mode::WRAP},
        {&SamplerLibrary::clampMirror, "clampMirror", Mode::CLAMP, Mode::MIRROR},
        {&SamplerLibrary::clampClamp, "clampClamp", Mode::CLAMP, Mode::CLAMP},
        {&SamplerLibrary::borderBorder, "borderBorder", Mode::BORDER, Mode::BORDER},
    };
    strov::RenderSamplerDesc desc = baseDesc(filter, anisotropyEnabled);
    for (const Entry &entry : entries) {
        desc.addressU = entry.u;
        desc.addressV = entry.v;
        this->*entry.member = device->createSampler(desc);
        // Members filled by earlier rows are released when the constructor throws.
        if (this->*entry.member == nullptr) {
            throw std::runtime_error(std::string("the sampler ") + entry.name + " could not be created");
        }
    }
}

} // namespace Tarq
