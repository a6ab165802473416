// The descriptor-set layouts of the fixed shaders, described without a
// device: the ranges each class adds, the descriptor indices it records and
// the immutable samplers it takes from the library.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

using namespace Tarq;
using strov::RenderDescriptorRangeType;

namespace {

// Builds every descriptor set with a null device and compares what its constructor recorded with
// values written by hand. For the fixed sets, a row of Layouts supplies a factory, the expected
// ranges as text and the index members; the first test turns the real ranges into the same text
// with rangesOf and recomputes the indices with runningIndices. The other tests cover what a row
// cannot express: which sampler object a range holds, how the common set changes without
// raytracing, and how the texture set follows the device's capabilities. Sets that take samplers
// get a library filled with fakes.
struct FakeSampler : strov::RenderSampler {};

// A library whose samplers are distinct objects, so that a range can be
// traced back to the sampler it holds.
std::unique_ptr<ShaderLibrary> libraryWithSamplers() {
    // No set-up step runs on this library, so its samplers would stay empty; the loops below fill
    // them by hand.
    auto library = std::make_unique<ShaderLibrary>(false, false);
    for (SamplerLibrary *samplers : {&library->linearSamplers, &library->nearestSamplers}) {
        // The list holds the addresses of the owning pointers, so the assignment writes into the
        // library itself: ten members in each of two libraries, 20 objects. None may be left out,
        // because samplerAt returns null for a missing range and that would compare equal to an
        // empty member.
        for (auto *member : {&samplers->wrapWrap, &samplers->wrapMirror, &samplers->wrapClamp, &samplers->mirrorWrap,
                             &samplers->mirrorMirror, &samplers->mirrorClamp, &samplers->clampWrap, &samplers->clampMirror,
                             &samplers->clampClamp, &samplers->borderBorder}) {
            *member = std::make_unique<FakeSampler>();
        }
    }
    return library;
}

// One letter per range type: constant buffer C, formatted buffer F, read-write
// formatted buffer G, texture T, read-write texture W, sampler S, structured
// buffer B, read-write structured buffer R, byte-address buffer A, read-write
// byte-address buffer Z, acceleration structure X; then the binding, and the
// count when it is not 1.
std::string rangesOf(const ShaderDescriptorSet &set) {
    // Indexed by the numeric value of the range type, so the letters must stand in the order of
    // the enumerators, with '?' for value 0. A type inserted in the middle of the enum shifts
    // every letter after it.
    static const char letters[] = "?CFGTWSBRAZX";
    std::ostringstream out;
    for (const strov::RenderDescriptorRange &range : set.descriptorRanges) {
        // A fresh stream reports position 0, so the separator is skipped before the first range
        // and the text has no leading space.
        if (out.tellp() > 0) out << ' ';
        out << letters[uint32_t(range.type)] << range.binding;
        // A texture range at binding 1 with count 1 prints "T1"; one at binding 0 with count 8192
        // prints "T0x8192".
        if (range.count != 1) out << 'x' << range.count;
    }
    return out.str();
}

// The first descriptor index of every range: the running count of the
// descriptors added before it.
std::vector<uint32_t> runningIndices(const ShaderDescriptorSet &set) {
    std::vector<uint32_t> indices;
    uint32_t index = 0;
    for (const strov::RenderDescriptorRange &range : set.descriptorRanges) {
        indices.push_back(index);
        // Advances by descriptors, not by ranges or bindings. "T1 W2 S3" gives 0, 1, 2 although
        // the bindings start at 1; a range of count 8 would push the next index up by 8.
        index += range.count;
    }
    return indices;
}

// One row of the table: how to make a set and what it must contain. The ranges are compared as
// text, so a mismatch prints in a readable form.
struct LayoutCase {
    const char *name;
    // Every factory takes the library, even where the set has no use for it, so that all rows
    // share one signature.
    std::function<std::unique_ptr<ShaderDescriptorSet>(const ShaderLibrary *)> make;
    const char *ranges;
    // The index members in the order their ranges were added.
    std::function<std::vector<uint32_t>(const ShaderDescriptorSet &)> members;
};

// The cast is unchecked: a row must name the same type in its factory and in its member list, or
// the members are read from the wrong object.
template <typename Set> const Set &as(const ShaderDescriptorSet &set) { return static_cast<const Set &>(set); }

// For sets whose constructor takes the device alone; null means that only the description is
// built.
#define PLAIN(T) [](const ShaderLibrary *) -> std::unique_ptr<ShaderDescriptorSet> { return std::make_unique<T>(nullptr); }
// For sets that pick their own immutable samplers and therefore need the library as well as the
// device.
#define WITH_LIBRARY(T) \
    [](const ShaderLibrary *library) -> std::unique_ptr<ShaderDescriptorSet> { return std::make_unique<T>(library, nullptr); }
// The reference is called s because the member lists in the rows are written as s.name. The list
// is variadic since its commas would otherwise split it into separate macro arguments.
#define MEMBERS(T, ...) \
    [](const ShaderDescriptorSet &base) { const T &s = as<T>(base); return std::vector<uint32_t>{__VA_ARGS__}; }

// Bindings and indices often differ: FbChangesCount is "F1 F2 R3", yet its members must hold 0, 1
// and 2. Where the sampler comes first, as in RaytracingCompose with "S0 T1 ...", gSampler is
// index 0 and the textures follow.
const LayoutCase Layouts[] = {
    {"Rescale", WITH_LIBRARY(RescaleDescriptorSet), "T1 W2 S3", MEMBERS(RescaleDescriptorSet, s.gInput, s.gOutput, s.gSampler)},
    {"Misalignment", PLAIN(MisalignmentDescriptorSet), "T1 W2", MEMBERS(MisalignmentDescriptorSet, s.gInput, s.gOutput)},
    {"RaytracingCompose", WITH_LIBRARY(RaytracingComposeDescriptorSet), "S0 T1 T2 T3 T4 T5 T6 T7",
     MEMBERS(RaytracingComposeDescriptorSet, s.gSampler, s.gUnused, s.gDiffuse, s.gDirectLight, s.gIndirectLight,
             s.gReflection, s.gRefraction, s.gTransparent)},
    {"FbChangesClear", PLAIN(FbChangesClearDescriptorSet), "R0", MEMBERS(FbChangesClearDescriptorSet, s.gOutputCount)},
    {"FbChangesCount", PLAIN(FbChangesCountDescriptorSet), "F1 F2 R3",
     MEMBERS(FbChangesCountDescriptorSet, s.gNewInput, s.gCurInput, s.gOutputCount)},
    {"FbReadChanges", PLAIN(FbReadChangesDescriptorSet), "W0 W1 W2",
     MEMBERS(FbReadChangesDescriptorSet, s.gOutputChangeColor, s.gOutputChangeDepth, s.gOutputChangeBoolean)},
    {"FbReinterpret", PLAIN(FbReinterpretDescriptorSet), "T1 T2 W3",
     MEMBERS(FbReinterpretDescriptorSet, s.gInputColor, s.gInputTLUT, s.gOutput)},
    {"FbWrite", PLAIN(FbWriteDescriptorSet), "G1", MEMBERS(FbWriteDescriptorSet, s.gOutput)},
    {"FbWriteInput", PLAIN(FbWriteInputDescriptorSet), "T0", MEMBERS(FbWriteInputDescriptorSet, s.gInput)},
    {"TextureFilter", WITH_LIBRARY(TextureFilterDescriptorSet), "T1 W2 S3",
     MEMBERS(TextureFilterDescriptorSet, s.gInput, s.gOutput, s.gSampler)},
    {"HistogramAverage", PLAIN(HistogramAverageDescriptorSet), "A1 W2",
     MEMBERS(HistogramAverageDescriptorSet, s.LuminanceHistogram, s.LuminanceOutput)},
    {"HistogramClear", PLAIN(HistogramClearDescriptorSet), "Z0", MEMBERS(HistogramClearDescriptorSet, s.LuminanceHistogram)},
    {"HistogramSet", PLAIN(HistogramSetDescriptorSet), "W1", MEMBERS(HistogramSetDescriptorSet, s.LuminanceOutput)},
    {"LuminanceHistogram", PLAIN(LuminanceHistogramDescriptorSet), "T1 Z2",
     MEMBERS(LuminanceHistogramDescriptorSet, s.HDRTexture, s.LuminanceHistogram)},
    {"RSPModify", PLAIN(RSPModifyDescriptorSet), "F1 R2", MEMBERS(RSPModifyDescriptorSet, s.srcModifyPos, s.screenPos)},
    {"RSPProcess", PLAIN(RSPProcessDescriptorSet),
     "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 B13 B14 B15 B16 B17 B18 R19 R20 R21",
     MEMBERS(RSPProcessDescriptorSet, s.srcPos, s.srcVel, s.srcTc, s.srcTcVel, s.srcCol, s.srcNorm, s.srcViewProjIndices,
             s.srcWorldIndices, s.srcFogIndices, s.srcLightIndices, s.srcLightCounts, s.srcLookAtIndices,
             s.rspViewportVector, s.rspFogVector, s.rspLightVector, s.rspLookAtVector, s.viewProjTransforms,
             s.worldTransforms, s.dstPos, s.dstTc, s.dstCol)},
    {"RSPSmoothNormal", PLAIN(RSPSmoothNormalDescriptorSet), "B1 B2 B3 R4",
     MEMBERS(RSPSmoothNormalDescriptorSet, s.srcWorldPos, s.srcCol, s.srcFaceIndices, s.dstWorldNorm)},
    {"RSPWorld", PLAIN(RSPWorldDescriptorSet), "F1 F2 F3 F4 B5 B6 B7 R8 R9 R10",
     MEMBERS(RSPWorldDescriptorSet, s.srcPos, s.srcVel, s.srcNorm, s.srcIndices, s.worldMats, s.invTWorldMats,
             s.prevWorldMats, s.dstPos, s.dstNorm, s.dstVel)},
    {"SingleTexture", PLAIN(SingleTextureDescriptorSet), "T1", MEMBERS(SingleTextureDescriptorSet, s.gInput)},
    {"VideoInterface",
     [](const ShaderLibrary *library) -> std::unique_ptr<ShaderDescriptorSet> {
         // This set is handed a sampler instead of the library. The text form does not show which
         // one it holds, so the choice matters only in the sampler test below.
         return std::make_unique<VideoInterfaceDescriptorSet>(library->nearestSamplers.borderBorder.get(), nullptr);
     },
     "T1 S2", MEMBERS(VideoInterfaceDescriptorSet, s.gInput, s.gSampler)},
    {"TextureCache", PLAIN(TextureCacheDescriptorSet), "T1 W2", MEMBERS(TextureCacheDescriptorSet, s.TMEM, s.RGBA32)},
    {"FbChangesDraw", PLAIN(FbChangesDrawDescriptorSet), "T1 T2 T3",
     MEMBERS(FbChangesDrawDescriptorSet, s.gColor, s.gDepth, s.gBoolean)},
    {"TextureCopy", PLAIN(TextureCopyDescriptorSet), "T1", MEMBERS(TextureCopyDescriptorSet, s.gInput)},
    {"PostProcess", WITH_LIBRARY(PostProcessDescriptorSet), "C0 T1 T2 T3 S4",
     MEMBERS(PostProcessDescriptorSet, s.RtParams, s.gInput, s.gFlow, s.gLumaAvg, s.gSampler)},
    {"RSPVertexTestZ", PLAIN(RSPVertexTestZDescriptorSet), "B1 B2 R3",
     MEMBERS(RSPVertexTestZDescriptorSet, s.screenPos, s.srcFaceIndices, s.dstFaceIndices)},
    {"FramebufferRendererFramebuffer", PLAIN(FramebufferRendererDescriptorFramebufferSet), "C0 T1 T2",
     MEMBERS(FramebufferRendererDescriptorFramebufferSet, s.FbParams, s.gTexture1, s.gBackgroundDepth)},
};

// Runs each row against one shared library; the trace names the row when an expectation fails.
TEST(ShaderLayouts, EachSetAddsItsRangesAndRecordsRunningIndices) {
    const auto library = libraryWithSamplers();
    for (const LayoutCase &layout : Layouts) {
        SCOPED_TRACE(layout.name);
        const auto set = layout.make(library.get());
        EXPECT_EQ(rangesOf(*set), layout.ranges);
        // Whole vectors are compared, so a range without a listed member fails by length, and two
        // members swapped in the class fail by value.
        EXPECT_EQ(layout.members(*set), runningIndices(*set));
        // Without a device the description is complete and no set exists.
        EXPECT_EQ(set->descriptorSet, nullptr);
        EXPECT_FALSE(set->open);
        // The description points into the set's own vector. Adding a range after the pointer was
        // taken could reallocate the storage and leave the pointer stale, which this comparison
        // would show.
        EXPECT_EQ(set->descriptorSetDesc.descriptorRanges, set->descriptorRanges.data());
        EXPECT_EQ(set->descriptorSetDesc.descriptorRangesCount, set->descriptorRanges.size());
        EXPECT_FALSE(set->descriptorSetDesc.lastRangeIsBoundless);
    }
}

// Bindings run from 1 to 21 in this set, so the last range is 21 by binding but 20 by index. Code
// that writes descriptors with the recorded members relies on the second number.
TEST(ShaderLayouts, ProcessSetCountsDescriptorsNotBindings) {
    const RSPProcessDescriptorSet set(nullptr);
    EXPECT_EQ(set.dstCol, 20u);
    EXPECT_EQ(set.descriptorRanges.back().binding, 21u);
}

// Which sampler object each sampler range holds, by the library it came from.
TEST(ShaderLayouts, ImmutableSamplersComeFromTheLibrary) {
    const auto library = libraryWithSamplers();
    // Returns null both when no sampler range has the binding and when the range carries no
    // immutable sampler, so either case fails against a real fake.
    const auto samplerAt = [](const ShaderDescriptorSet &set, uint32_t binding) -> const strov::RenderSampler * {
        for (const strov::RenderDescriptorRange &range : set.descriptorRanges) {
            if (range.binding == binding && range.type == RenderDescriptorRangeType::SAMPLER) {
                // The range points at an array of sampler pointers; the first entry is enough for
                // the ranges checked here.
                return range.immutableSampler != nullptr ? range.immutableSampler[0] : nullptr;
            }
        }
        return nullptr;
    };
    // The set is a temporary that dies at the end of the statement. The returned pointer stays
    // valid because the sampler belongs to the library.
    EXPECT_EQ(samplerAt(RescaleDescriptorSet(library.get(), nullptr), 3), library->nearestSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(TextureFilterDescriptorSet(library.get(), nullptr), 3), library->nearestSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(RaytracingComposeDescriptorSet(library.get(), nullptr), 0), library->linearSamplers.clampClamp.get());
    EXPECT_EQ(samplerAt(PostProcessDescriptorSet(library.get(), nullptr), 4), library->linearSamplers.clampClamp.get());
    // Uses the linear border sampler where the table row uses the nearest one, which shows that
    // the set keeps what its caller passes.
    EXPECT_EQ(samplerAt(VideoInterfaceDescriptorSet(library->linearSamplers.borderBorder.get(), nullptr), 2),
              library->linearSamplers.borderBorder.get());

    const FramebufferRendererDescriptorCommonSet common(library.get(), false, nullptr);
    // Two libraries of nine samplers occupy bindings 7 to 24: linear 7 to 15, then nearest 16 to
    // 24. borderBorder is not among them.
    uint32_t binding = 7;
    for (const SamplerLibrary *samplers : {&library->linearSamplers, &library->nearestSamplers}) {
        // The order of this list is the order of the bindings; linear clampClamp falls on 15 and
        // nearest wrapWrap on 16.
        for (const auto *member : {&samplers->wrapWrap, &samplers->wrapMirror, &samplers->wrapClamp, &samplers->mirrorWrap,
                                   &samplers->mirrorMirror, &samplers->mirrorClamp, &samplers->clampWrap,
                                   &samplers->clampMirror, &samplers->clampClamp}) {
            EXPECT_EQ(samplerAt(common, binding), member->get()) << "binding " << binding;
            binding++;
        }
    }
}

TEST(ShaderLayouts, CommonSetWithoutRaytracingDropsBinding26) {
    // A null library is enough here, as only bindings, types and indices are looked at.
    const FramebufferRendererDescriptorCommonSet with(nullptr, true, nullptr);
    const FramebufferRendererDescriptorCommonSet without(nullptr, false, nullptr);
    // Asserted rather than expected, because the loops below index the vectors by these sizes.
    ASSERT_EQ(with.descriptorRanges.size(), 67u);
    ASSERT_EQ(without.descriptorRanges.size(), 66u);

    std::vector<uint32_t> bindingsWith, bindingsWithout;
    for (const auto &range : with.descriptorRanges) bindingsWith.push_back(range.binding);
    for (const auto &range : without.descriptorRanges) bindingsWithout.push_back(range.binding);
    for (uint32_t b = 1; b <= 67; b++) {
        EXPECT_EQ(bindingsWith[b - 1], b);
    }
    // Binding 26 sits at position 25. With it erased the two lists must match, so the other
    // bindings keep their numbers: 27 stays 27 while its index drops from 26 to 25.
    bindingsWith.erase(bindingsWith.begin() + 25);
    EXPECT_EQ(bindingsWithout, bindingsWith);
    EXPECT_EQ(with.descriptorRanges[25].type, RenderDescriptorRangeType::ACCELERATION_STRUCTURE);
    EXPECT_EQ(with.gRaytracingScene, 25u);
    // The member reads 0 when the range is not added. That is also the index of the first range,
    // so the value alone does not tell whether a scene exists.
    EXPECT_EQ(without.gRaytracingScene, 0u);

    // Every index after binding 25 is one lower without the scene.
    const std::vector<uint32_t> before = {with.FrParams, with.gLinearClampClampSampler, with.gNearestWrapWrapSampler, with.RtParams};
    // Members ahead of the scene must not move; RtParams at index 24 is the last of them.
    const std::vector<uint32_t> beforeWithout = {without.FrParams, without.gLinearClampClampSampler,
                                                 without.gNearestWrapWrapSampler, without.RtParams};
    EXPECT_EQ(before, beforeWithout);
    EXPECT_EQ(with.RtParams, 24u);
    const std::vector<uint32_t> later = {with.gByteAddressBuffers[0], with.gStructuredBuffers[4], with.gReadWriteFormattedBuffers[0],
                                         with.gReadWriteTexture45, with.gShadingPosition, with.gDiffuse, with.gLockMask,
                                         with.gDepth, with.gFilteredDirectLight, with.gFilteredIndirectLight, with.gTexture67};
    const std::vector<uint32_t> laterWithout = {
        without.gByteAddressBuffers[0], without.gStructuredBuffers[4], without.gReadWriteFormattedBuffers[0],
        without.gReadWriteTexture45, without.gShadingPosition, without.gDiffuse, without.gLockMask,
        without.gDepth, without.gFilteredDirectLight, without.gFilteredIndirectLight, without.gTexture67};
    for (size_t i = 0; i < later.size(); i++) {
        // The removed range held one descriptor, so the shift is exactly one: gTexture67 is 66
        // with the scene and 65 without it.
        EXPECT_EQ(laterWithout[i] + 1, later[i]) << i;
    }
    EXPECT_EQ(with.gShadingPosition, 45u);
    EXPECT_EQ(with.gTexture67, 66u);
    // Each read-write texture sits at its binding's position in the set.
    EXPECT_EQ(with.descriptorRanges[with.gDepth].binding, 60u);
    EXPECT_EQ(with.descriptorRanges[with.gFilteredIndirectLight].binding, 66u);
}

// Keeps all limits equal and varies only descriptor indexing, so a difference between two texture
// sets comes from that flag.
strov::RenderDeviceCapabilities lavapipeLimits(bool descriptorIndexing) {
    strov::RenderDeviceCapabilities caps;
    caps.descriptorIndexing = descriptorIndexing;
    caps.maxPerStageSampledImages = 128;
    caps.maxPerStageResources = 128;
    caps.maxPerStageStorageImages = 64;
    caps.maxPerStageStorageBuffers = 32;
    caps.maxPerStageSamplers = 32;
    caps.maxPerStageUniformBuffers = 15;
    return caps;
}

// With indexing the range declares 8192 descriptors and the requested size travels separately in
// boundlessRangeSize; without it both become the page size.
TEST(ShaderLayouts, TextureSetIsBoundlessOnlyWithDescriptorIndexing) {
    const FramebufferRendererDescriptorTextureSet boundless(lavapipeLimits(true), nullptr, 0);
    EXPECT_EQ(boundless.textureCount, 0u);
    EXPECT_EQ(rangesOf(boundless), "T0x8192");
    EXPECT_EQ(boundless.gTextures, 0u);
    // gTextures and gTMEM are two names for the same range, hence the same index.
    EXPECT_EQ(boundless.gTMEM, 0u);
    EXPECT_TRUE(boundless.descriptorSetDesc.lastRangeIsBoundless);
    EXPECT_EQ(boundless.descriptorSetDesc.boundlessRangeSize, 0u);

    // A null device is treated as one with descriptor indexing: the declared count stays 8192 and
    // the requested 300 shows up only as the boundless size.
    const FramebufferRendererDescriptorTextureSet noDevice(nullptr, 300);
    EXPECT_EQ(rangesOf(noDevice), "T0x8192");
    EXPECT_EQ(noDevice.descriptorSetDesc.boundlessRangeSize, 300u);

    // Without indexing: one page of the programs' arrays.
    const FramebufferRendererDescriptorTextureSet page(lavapipeLimits(false), nullptr, 0);
    EXPECT_EQ(FramebufferTexturePageSize, 8u);
    EXPECT_EQ(rangesOf(page), "T0x8");
    // The request was 0, yet the size is 8: a page has a fixed length whatever the caller asks
    // for.
    EXPECT_EQ(page.descriptorSetDesc.boundlessRangeSize, 8u);
    EXPECT_TRUE(framebufferTexturePagesFit(lavapipeLimits(false)));

    // Sets 0 and 3 hold 51 resources, three of them sampled images, and the
    // colour target one more: the two pages need 68 resources and 19
    // sampled images.
    strov::RenderDeviceCapabilities tight = lavapipeLimits(false);
    // Worked out: 51 + 1 + 2 * 8 = 68 resources, so 67 is one short.
    tight.maxPerStageResources = 67;
    EXPECT_FALSE(framebufferTexturePagesFit(tight));
    tight.maxPerStageResources = 68;
    EXPECT_TRUE(framebufferTexturePagesFit(tight));
    // Resources stay at 68, so only this limit decides: 3 + 2 * 8 = 19 sampled images. The colour
    // target counts as a resource but not as a sampled image.
    tight.maxPerStageSampledImages = 18;
    EXPECT_FALSE(framebufferTexturePagesFit(tight));
    tight.maxPerStageSampledImages = 19;
    EXPECT_TRUE(framebufferTexturePagesFit(tight));
}

} // namespace
