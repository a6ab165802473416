// The shader library on the real device (lavapipe) with the validation layer:
// both set-up steps at one sample and with a 4-sample record.
#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/shader_library.h"
#include "vulkan/vulkan_objects.h"

using namespace Tarq;

namespace {

class TarqShaderLibrary : public strov::test::ValidatedDeviceTest {};

std::vector<const FixedPipeline *> commonMembers(const ShaderLibrary &l) {
    return {&l.bicubicScaling, &l.boxFilter, &l.raytracingCompose, &l.fbChangesClear, &l.fbReadChanges, &l.fbReadAll,
            &l.fbReinterpret, &l.fbWriteColor, &l.fbWriteDepth, &l.fbWriteDepthMS, &l.textureFilter, &l.histogramAverage,
            &l.histogramClear, &l.histogramSet, &l.idle, &l.luminanceHistogram, &l.rspModify, &l.rspProcess,
            &l.rspSmoothNormal, &l.rspWorld, &l.textureDecode, &l.textureCopy, &l.videoInterfaceLinear,
            &l.videoInterfaceNearest, &l.videoInterfacePixelScaling};
}

std::vector<const FixedPipeline *> multisampledMembers(const ShaderLibrary &l) {
    return {&l.fbChangesDrawColor, &l.fbChangesDrawDepth, &l.depthToColorCopy, &l.colorToDepthCopy, &l.postProcess,
            &l.raytracingDebug, &l.rspVertexTestZ, &l.rspVertexTestZMS};
}

TEST_F(TarqShaderLibrary, SetsUpAtOneAndFourSamplesWithoutValidationMessages) {
    for (bool usesHDR : {false, true}) {
        SCOPED_TRACE(usesHDR);
        ShaderLibrary library(usesHDR, false);
        library.setupCommonShaders(renderInterface.get(), device.get());
        for (const FixedPipeline *member : commonMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
            EXPECT_NE(member->pipelineLayout, nullptr);
        }
        EXPECT_NE(library.linearSamplers.borderBorder, nullptr);
        EXPECT_NE(library.nearestSamplers.wrapWrap, nullptr);

        library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        for (const FixedPipeline *member : multisampledMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
        }
        // One sample: the only-multisampled members stay empty.
        EXPECT_EQ(library.depthToColorCopyMS.pipeline, nullptr);
        EXPECT_EQ(library.colorToDepthCopyMS.pipeline, nullptr);
        EXPECT_EQ(library.textureCopyResolve.pipeline, nullptr);

        const bool fourSamples = (device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                                 (device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & 4) != 0;
        if (!fourSamples) {
            continue;
        }
        // Built directly, as lavapipe cannot place samples: count 4, locations off.
        strov::RenderMultisampling four;
        four.sampleCount = 4;
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), four);
        EXPECT_NE(library.depthToColorCopyMS.pipeline, nullptr);
        EXPECT_NE(library.colorToDepthCopyMS.pipeline, nullptr);
        EXPECT_NE(library.textureCopyResolve.pipeline, nullptr);

        // Back to one sample: the only-multisampled members keep what they held.
        const strov::RenderPipeline *resolve = library.textureCopyResolve.pipeline.get();
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        EXPECT_EQ(library.textureCopyResolve.pipeline.get(), resolve);
        for (const FixedPipeline *member : multisampledMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
        }
    }
}

} // namespace
