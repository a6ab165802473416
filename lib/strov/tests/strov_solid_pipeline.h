// The solid-colour pipeline that tests and benchmarks draw with: positions
// from one vertex buffer, the colour from push constants.
#pragma once

#include "strov/render_interface.h"

namespace strov::fixtures {

inline RenderGraphicsPipelineDesc solidPipelineDesc(const RenderPipelineLayout *layout, const RenderShader *vertexShader,
                                                    const RenderShader *pixelShader, const RenderInputSlot *inputSlot,
                                                    const RenderInputElement *inputElement, RenderFormat format,
                                                    uint32_t sampleCount = 1) {
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout;
    desc.vertexShader = vertexShader;
    desc.pixelShader = pixelShader;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = format;
    desc.multisampling.sampleCount = sampleCount;
    desc.inputSlots = inputSlot;
    desc.inputSlotsCount = 1;
    desc.inputElements = inputElement;
    desc.inputElementsCount = 1;
    return desc;
}

} // namespace strov::fixtures
