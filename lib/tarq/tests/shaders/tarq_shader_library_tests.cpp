// The shader library on the real device (lavapipe) with the validation layer:
// both set-up steps at one sample and with a 4-sample record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "aesk_testing/host_guards.h"
#include "strov_forwarding_device.h"
#include "strov_validation.h"
#include "tarq/shader_library.h"
#include "vulkan/vulkan_objects.h"

using namespace Tarq;

namespace {

// Runs the library's two set-up steps and inspects the samplers, pipelines and layouts left in its
// members. The first test uses the fixture's device directly; the others put FailingDevice in
// front of it, which counts creations, can turn one of them into null, and wraps each pipeline and
// layout with a serial number. serialOf and stateOf read those wrappers back, so they work only on
// members built through that device. Where a test uses both steps, setupCommonShaders runs before
// setupMultisamplingShaders.
class TarqShaderLibrary : public strov::test::ValidatedDeviceTest {};

// The 25 members that the first step fills. The pointers lead into the library, so the list must
// not outlive it. fbWriteDepthMS belongs here despite its suffix, since it does not depend on the
// sample count given to the second step.
std::vector<const FixedPipeline *> commonMembers(const ShaderLibrary &l) {
    return {&l.bicubicScaling, &l.boxFilter, &l.raytracingCompose, &l.fbChangesClear, &l.fbReadChanges, &l.fbReadAll,
            &l.fbReinterpret, &l.fbWriteColor, &l.fbWriteDepth, &l.fbWriteDepthMS, &l.textureFilter, &l.histogramAverage,
            &l.histogramClear, &l.histogramSet, &l.idle, &l.luminanceHistogram, &l.rspModify, &l.rspProcess,
            &l.rspSmoothNormal, &l.rspWorld, &l.textureDecode, &l.textureCopy, &l.videoInterfaceLinear,
            &l.videoInterfaceNearest, &l.videoInterfacePixelScaling};
}

// The eight members that the second step builds at any sample count. The three it builds only for
// more than one sample are checked by name in the tests.
std::vector<const FixedPipeline *> multisampledMembers(const ShaderLibrary &l) {
    return {&l.fbChangesDrawColor, &l.fbChangesDrawDepth, &l.depthToColorCopy, &l.colorToDepthCopy, &l.postProcess,
            &l.raytracingDebug, &l.rspVertexTestZ, &l.rspVertexTestZMS};
}

TEST_F(TarqShaderLibrary, SetsUpAtOneAndFourSamplesWithoutValidationMessages) {
    // The flag changes the colour format of several pipelines, so both variants have to be built.
    for (bool usesHDR : {false, true}) {
        SCOPED_TRACE(usesHDR);
        ShaderLibrary library(usesHDR, false);
        library.setupCommonShaders(renderInterface.get(), device.get());
        for (const FixedPipeline *member : commonMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
            EXPECT_NE(member->pipelineLayout, nullptr);
        }
        // These two are the ends of the creation order: nearest wrapWrap is made first and linear
        // borderBorder last, as the twentieth.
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

        // The supported counts are a bit mask in which bit value 4 stands for four samples. Both
        // formats must have it, because some members draw to a colour and a depth target together.
        const bool fourSamples = (device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                                 (device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & 4) != 0;
        if (!fourSamples) {
            // Moves on to the other HDR setting instead of leaving the test, so the one-sample
            // checks still run for both.
            continue;
        }
        // Built directly, as lavapipe cannot place samples: count 4, locations off.
        strov::RenderMultisampling four;
        four.sampleCount = 4;
        // Called again on the same library, so this also covers replacing members that already
        // hold pipelines.
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), four);
        EXPECT_NE(library.depthToColorCopyMS.pipeline, nullptr);
        EXPECT_NE(library.colorToDepthCopyMS.pipeline, nullptr);
        EXPECT_NE(library.textureCopyResolve.pipeline, nullptr);

        // Back to one sample: the only-multisampled members keep what they held.
        const strov::RenderPipeline *resolve = library.textureCopyResolve.pipeline.get();
        // The second step replaces what it builds but does not clear what it skips, so going back
        // to one sample must leave the resolve pipeline in place.
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        EXPECT_EQ(library.textureCopyResolve.pipeline.get(), resolve);
        for (const FixedPipeline *member : multisampledMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
        }
    }
}

// The real device, except that the n-th creation of one kind of object comes
// back null, as a back end reports a failed creation. Pipelines and layouts
// come wrapped, each with a serial number, so a test can see what a
// pipeline was made with and when each object is released.
enum class Kind { Sampler, Shader, Layout, Pipeline };

// Filled in for graphics pipelines only; a compute pipeline keeps the unknown formats and 0
// samples.
struct GraphicsState {
    strov::RenderFormat target = strov::RenderFormat::UNKNOWN, depth = strov::RenderFormat::UNKNOWN;
    uint32_t samples = 0;
};

// Owns the real pipeline and stands in for it in the library. It writes to a list it does not own,
// so the device holding that list has to live longer.
struct WatchedPipeline : strov::RenderPipeline {
    std::unique_ptr<strov::RenderPipeline> real;
    std::vector<int> *released;
    int serial;
    GraphicsState state;
    WatchedPipeline(std::unique_ptr<strov::RenderPipeline> real, std::vector<int> *released, int serial)
        : real(std::move(real)), released(released), serial(serial) {}
    // The serial is noted in the destructor body, before the real pipeline is destroyed as a
    // member. The list therefore shows the order in which the library lets go of its objects.
    ~WatchedPipeline() override { released->push_back(serial); }
    void setName(const std::string &name) const override { real->setName(name); }
    strov::RenderPipelineProgram getProgram(const std::string &name) const override { return real->getProgram(name); }
};

// Shares the list and the serial counter with the pipelines, so that the order between a pipeline
// and its layout can be seen too.
struct WatchedLayout : strov::RenderPipelineLayout {
    std::unique_ptr<strov::RenderPipelineLayout> real;
    std::vector<int> *released;
    int serial;
    WatchedLayout(std::unique_ptr<strov::RenderPipelineLayout> real, std::vector<int> *released, int serial)
        : real(std::move(real)), released(released), serial(serial) {}
    ~WatchedLayout() override { released->push_back(serial); }
};

// The cast is unchecked and the pointer is dereferenced, so the pipeline must be non-null and must
// come from FailingDevice.
int serialOf(const std::unique_ptr<strov::RenderPipeline> &p) { return static_cast<const WatchedPipeline *>(p.get())->serial; }
int serialOf(const std::unique_ptr<strov::RenderPipelineLayout> &l) { return static_cast<const WatchedLayout *>(l.get())->serial; }
const GraphicsState &stateOf(const FixedPipeline &member) { return static_cast<const WatchedPipeline *>(member.pipeline.get())->state; }

// Sits between the library and the real device. Each creation method first asks fails, then
// forwards, and pipelines and layouts are wrapped on the way back.
struct FailingDevice : strov::test::ForwardingDevice {
    Kind failKind;
    // Counted from 1 within one kind, so -1 never matches and gives a device that only records.
    int failAt;
    int counts[4] = {};
    int serials = 0;
    // The data pointer and size of each shader request, noted before the failure check, so a
    // request that fails is listed as well.
    std::vector<std::pair<const void *, uint64_t>> shaderData;
    // Serials of released pipelines and layouts, in order; every test makes
    // the device before the library, so it outlives the objects.
    std::vector<int> released;

    FailingDevice(strov::RenderDevice *real, Kind kind, int at) : ForwardingDevice(real), failKind(kind), failAt(at) {}

    // The count goes up on every call, whatever kind is set to fail, because the increment stands
    // in the first operand. Only the one matching creation fails; with kind Layout and 9, layouts
    // 1 to 8 and 10 onwards reach the real device.
    bool fails(Kind kind) { return ++counts[int(kind)] == failAt && kind == failKind; }

    std::unique_ptr<strov::RenderPipeline> watched(std::unique_ptr<strov::RenderPipeline> pipeline) {
        // A null from the real device is passed on as null. Wrapped, it would look like a success
        // to the library.
        if (pipeline == nullptr) {
            return nullptr;
        }
        // Serials start at 1 and never repeat within one device. An address could be reused for a
        // later object, so it would not identify one as reliably.
        return std::make_unique<WatchedPipeline>(std::move(pipeline), &released, ++serials);
    }
    // The real device knows only its own layouts, so the wrapper must be taken off before a
    // description is forwarded. This assumes that the layout was made by this same device.
    static const strov::RenderPipelineLayout *unwrapped(const strov::RenderPipelineLayout *layout) {
        return layout != nullptr ? static_cast<const WatchedLayout *>(layout)->real.get() : nullptr;
    }

    std::unique_ptr<strov::RenderShader> createShader(const void *data, uint64_t size, const char *entry,
                                                      strov::RenderShaderFormat format) override {
        shaderData.emplace_back(data, size);
        return fails(Kind::Shader) ? nullptr : real->createShader(data, size, entry, format);
    }
    std::unique_ptr<strov::RenderSampler> createSampler(const strov::RenderSamplerDesc &d) override {
        // Samplers and shaders are returned unwrapped, so descriptions that refer to them can go
        // to the real device without translation.
        return fails(Kind::Sampler) ? nullptr : real->createSampler(d);
    }
    std::unique_ptr<strov::RenderPipeline> createComputePipeline(const strov::RenderComputePipelineDesc &d) override {
        if (fails(Kind::Pipeline)) {
            return nullptr;
        }
        // The description arrives const, so a copy is changed; the layout pointer is the only
        // field that differs.
        strov::RenderComputePipelineDesc desc = d;
        desc.pipelineLayout = unwrapped(d.pipelineLayout);
        return watched(real->createComputePipeline(desc));
    }
    std::unique_ptr<strov::RenderPipeline> createGraphicsPipeline(const strov::RenderGraphicsPipelineDesc &d) override {
        if (fails(Kind::Pipeline)) {
            return nullptr;
        }
        strov::RenderGraphicsPipelineDesc desc = d;
        desc.pipelineLayout = unwrapped(d.pipelineLayout);
        auto pipeline = watched(real->createGraphicsPipeline(desc));
        if (pipeline != nullptr) {
            // Taken from the request rather than from the finished pipeline, and only for the
            // first render target.
            static_cast<WatchedPipeline *>(pipeline.get())->state = {d.renderTargetFormat[0], d.depthTargetFormat,
                                                                      d.multisampling.sampleCount};
        }
        return pipeline;
    }
    std::unique_ptr<strov::RenderPipelineLayout> createPipelineLayout(const strov::RenderPipelineLayoutDesc &d) override {
        if (fails(Kind::Layout)) {
            return nullptr;
        }
        // The layout may come back null from the real device too; the check below keeps it from
        // being wrapped.
        auto layout = real->createPipelineLayout(d);
        if (layout == nullptr) {
            return nullptr;
        }
        return std::make_unique<WatchedLayout>(std::move(layout), &released, ++serials);
    }
};

// The real interface with another shader format reported.
struct FormatInterface : strov::RenderInterface {
    strov::RenderInterface *real;
    // Starts from default values and is not copied from the real interface; a test sets the shader
    // format it wants reported.
    strov::RenderInterfaceCapabilities capabilities;
    explicit FormatInterface(strov::RenderInterface *real) : real(real) {}
    std::unique_ptr<strov::RenderDevice> createDevice(const std::string &name) override { return real->createDevice(name); }
    const std::vector<std::string> &getDeviceNames() const override { return real->getDeviceNames(); }
    const strov::RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

// One failure to provoke: which creation returns null, in which step, and the name that the error
// must contain.
struct FailureRow {
    Kind kind;
    // Counted within the step under test, since a failure in the second step leaves the first one
    // to the real device.
    int at;
    bool multisampling;  // the failure falls in the second step
    const char *named;
};

// Checks that a null object of any kind ends set-up with an exception that names the member being
// built. Sampler 20 is the last of two libraries of ten, and pipeline 25 the last of the first
// step.
TEST_F(TarqShaderLibrary, AFailedCreationEndsSetUpNamingTheMember) {
    // Counted in creation order: samplers nearest then linear, layouts and
    // pipelines as the members are built, programs with the vertex program first.
    const FailureRow rows[] = {
        {Kind::Sampler, 1, false, "wrapWrap"},
        {Kind::Sampler, 20, false, "borderBorder"},
        {Kind::Shader, 1, false, "full-screen vertex program"},
        {Kind::Shader, 2, false, "bicubicScaling"},
        {Kind::Layout, 1, false, "bicubicScaling"},
        {Kind::Layout, 9, false, "fbWriteColor"},
        {Kind::Pipeline, 4, false, "idle"},
        {Kind::Pipeline, 22, false, "textureDecode"},
        {Kind::Pipeline, 25, false, "videoInterfacePixelScaling"},
        {Kind::Pipeline, 1, true, "fbChangesDrawColor"},
        {Kind::Layout, 6, true, "raytracingDebug"},
    };
    for (const FailureRow &row : rows) {
        SCOPED_TRACE(row.named);
        // Made anew for each row so that its counts start at zero, and before the library so that
        // the release list outlives the objects that write to it.
        FailingDevice failing(device.get(), row.kind, row.at);
        ShaderLibrary library(false, false);
        if (row.multisampling) {
            // Uses the real device, so these creations are not counted: pipeline 1 of a
            // second-step row is fbChangesDrawColor, not a member of the first step.
            library.setupCommonShaders(renderInterface.get(), device.get());
        }
        std::string message;
        try {
            if (row.multisampling) {
                library.setupMultisamplingShaders(renderInterface.get(), &failing, strov::RenderMultisampling());
            } else {
                library.setupCommonShaders(renderInterface.get(), &failing);
            }
        } catch (const std::runtime_error &error) {
            // If nothing is thrown the message stays empty, the search below finds no name in it,
            // and the row fails.
            message = error.what();
        }
        EXPECT_NE(message.find(row.named), std::string::npos) << "message: " << message;
    }
}

// The interface decides which program format is used while the device stays the Vulkan one, so the
// two can be made to disagree.
TEST_F(TarqShaderLibrary, AnotherShaderFormatGetsEmptyPrograms) {
    FormatInterface dxil(renderInterface.get());
    dxil.capabilities.shaderFormat = strov::RenderShaderFormat::DXIL;
    // With -1 nothing is made to fail; the device is used for its list of shader requests.
    FailingDevice recording(device.get(), Kind::Shader, -1);
    ShaderLibrary library(false, false);
    std::string message;
    try {
        library.setupCommonShaders(&dxil, &recording);
    } catch (const std::runtime_error &error) {
        message = error.what();
    }
    // The Vulkan back end makes nothing of an empty program, so set-up stops
    // at the first one with its name.
    ASSERT_EQ(recording.shaderData.size(), 1u);
    EXPECT_EQ(recording.shaderData[0].first, nullptr);
    EXPECT_EQ(recording.shaderData[0].second, 0u);
    EXPECT_NE(message.find("full-screen vertex program"), std::string::npos) << message;
    // The shared vertex program comes before any member, so not even the first one has been built.
    EXPECT_EQ(library.bicubicScaling.pipeline, nullptr);
}

// Every member in declaration order.
std::vector<std::pair<const char *, const FixedPipeline *>> declared(const ShaderLibrary &l) {
    // Holds all 36 members, including those filled only by a multisampled step. C++ destroys
    // members in reverse order of declaration, so this list must follow the class: a member added
    // there or moved needs the same change here.
    return {{"bicubicScaling", &l.bicubicScaling}, {"boxFilter", &l.boxFilter}, {"raytracingCompose", &l.raytracingCompose},
            {"raytracingDebug", &l.raytracingDebug}, {"fbChangesClear", &l.fbChangesClear},
            {"fbChangesDrawColor", &l.fbChangesDrawColor}, {"fbChangesDrawDepth", &l.fbChangesDrawDepth},
            {"fbReadChanges", &l.fbReadChanges}, {"fbReadAll", &l.fbReadAll}, {"fbReinterpret", &l.fbReinterpret},
            {"fbWriteColor", &l.fbWriteColor}, {"fbWriteDepth", &l.fbWriteDepth}, {"fbWriteDepthMS", &l.fbWriteDepthMS},
            {"textureFilter", &l.textureFilter}, {"histogramAverage", &l.histogramAverage},
            {"histogramClear", &l.histogramClear}, {"histogramSet", &l.histogramSet}, {"idle", &l.idle},
            {"luminanceHistogram", &l.luminanceHistogram}, {"postProcess", &l.postProcess}, {"rspModify", &l.rspModify},
            {"rspProcess", &l.rspProcess}, {"rspSmoothNormal", &l.rspSmoothNormal}, {"rspVertexTestZ", &l.rspVertexTestZ},
            {"rspVertexTestZMS", &l.rspVertexTestZMS}, {"rspWorld", &l.rspWorld}, {"colorToDepthCopy", &l.colorToDepthCopy},
            {"depthToColorCopy", &l.depthToColorCopy}, {"colorToDepthCopyMS", &l.colorToDepthCopyMS},
            {"depthToColorCopyMS", &l.depthToColorCopyMS}, {"textureDecode", &l.textureDecode}, {"textureCopy", &l.textureCopy},
            {"textureCopyResolve", &l.textureCopyResolve}, {"videoInterfaceLinear", &l.videoInterfaceLinear},
            {"videoInterfaceNearest", &l.videoInterfaceNearest}, {"videoInterfacePixelScaling", &l.videoInterfacePixelScaling}};
}

// Follows the objects through three calls and the library's destruction: first what each graphics
// pipeline was made for, then what a change of sample count replaces, then the order of release.
TEST_F(TarqShaderLibrary, TargetsSamplesAndReleasesFollowTheMembers) {
    using strov::RenderFormat;
    const bool fourSamples = (device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                             (device->getSampleCountsSupported(RenderFormat::D32_FLOAT) & 4) != 0;
    // Required here, unlike in the first test, because the table and the serial lists below read
    // the three members that exist only with several samples.
    ASSERT_TRUE(fourSamples) << "the device cannot make the multisampled members";
    for (bool usesHDR : {false, true}) {
        SCOPED_TRACE(usesHDR);
        FailingDevice watching(device.get(), Kind::Shader, -1);
        // Held by pointer so that the test can destroy it while the device and its release list
        // are still alive.
        auto library = std::make_unique<ShaderLibrary>(usesHDR, false);
        library->setupCommonShaders(renderInterface.get(), &watching);
        strov::RenderMultisampling four;
        four.sampleCount = 4;
        library->setupMultisamplingShaders(renderInterface.get(), &watching, four);

        // The HDR flag selects this format for most colour targets. raytracingCompose and the
        // video interface pipelines keep their own formats in either case.
        const RenderFormat color = usesHDR ? RenderFormat::R16G16B16A16_UNORM : RenderFormat::R8G8B8A8_UNORM;
        const RenderFormat none = RenderFormat::UNKNOWN, depth = RenderFormat::D32_FLOAT;
        const ShaderLibrary &l = *library;
        struct Expected {
            const char *name;
            const FixedPipeline &member;
            RenderFormat target, depth;
            uint32_t samples;
        };
        // Four samples appear only in second-step members. The plain copies and the resolve stay
        // at 1 even though the step was given 4, as does everything from the first step.
        const Expected graphics[] = {
            {"raytracingCompose", l.raytracingCompose, RenderFormat::R32G32B32A32_FLOAT, none, 1},
            {"textureCopy", l.textureCopy, color, none, 1},
            {"videoInterfaceNearest", l.videoInterfaceNearest, RenderFormat::B8G8R8A8_UNORM, none, 1},
            {"videoInterfaceLinear", l.videoInterfaceLinear, RenderFormat::B8G8R8A8_UNORM, none, 1},
            {"videoInterfacePixelScaling", l.videoInterfacePixelScaling, RenderFormat::B8G8R8A8_UNORM, none, 1},
            {"fbChangesDrawColor", l.fbChangesDrawColor, color, none, 4},
            {"fbChangesDrawDepth", l.fbChangesDrawDepth, color, depth, 4},
            {"depthToColorCopy", l.depthToColorCopy, color, none, 1},
            {"colorToDepthCopy", l.colorToDepthCopy, color, depth, 1},
            {"depthToColorCopyMS", l.depthToColorCopyMS, color, none, 4},
            {"colorToDepthCopyMS", l.colorToDepthCopyMS, color, depth, 4},
            {"postProcess", l.postProcess, color, none, 4},
            {"raytracingDebug", l.raytracingDebug, color, none, 4},
            {"textureCopyResolve", l.textureCopyResolve, color, none, 1},
        };
        for (const Expected &e : graphics) {
            SCOPED_TRACE(e.name);
            // Must stop here on null, since stateOf dereferences the pipeline.
            ASSERT_NE(e.member.pipeline, nullptr);
            EXPECT_EQ(stateOf(e.member).target, e.target);
            EXPECT_EQ(stateOf(e.member).depth, e.depth);
            EXPECT_EQ(stateOf(e.member).samples, e.samples);
        }

        // Back to one sample: every member of that step is made again and
        // its 4-sample objects released, except the three only-multisampled
        // ones, which stay.
        const std::vector<const FixedPipeline *> remade = {&l.fbChangesDrawColor, &l.fbChangesDrawDepth, &l.depthToColorCopy,
                                                           &l.colorToDepthCopy,   &l.postProcess,        &l.raytracingDebug,
                                                           &l.rspVertexTestZ,     &l.rspVertexTestZMS};
        const std::vector<const FixedPipeline *> kept = {&l.depthToColorCopyMS, &l.colorToDepthCopyMS, &l.textureCopyResolve};
        std::vector<int> old, keptSerials;
        for (const FixedPipeline *m : remade) {
            // Taken before the rebuild, while the old wrappers still exist; eight members give 16
            // serials.
            old.insert(old.end(), {serialOf(m->pipeline), serialOf(m->pipelineLayout)});
        }
        for (const FixedPipeline *m : kept) {
            keptSerials.insert(keptSerials.end(), {serialOf(m->pipeline), serialOf(m->pipelineLayout)});
        }
        // Drops earlier entries so that the list holds only what the next call releases.
        watching.released.clear();
        library->setupMultisamplingShaders(renderInterface.get(), &watching, strov::RenderMultisampling());
        std::vector<int> released = watching.released;
        // Both lists are sorted because the rebuild may release in any order; only the set of
        // objects counts here. Working on a copy leaves the device's list as it was.
        std::sort(released.begin(), released.end());
        std::sort(old.begin(), old.end());
        // Equality works both ways: nothing old survives, and no first-step member or kept member
        // is released along with it.
        EXPECT_EQ(released, old);
        std::vector<int> stillKept;
        for (const FixedPipeline *m : kept) {
            stillKept.insert(stillKept.end(), {serialOf(m->pipeline), serialOf(m->pipelineLayout)});
        }
        // Equal serials mean the same objects, not equivalent ones made again.
        EXPECT_EQ(stillKept, keptSerials);
        EXPECT_EQ(stateOf(l.fbChangesDrawColor).samples, 1u);
        EXPECT_EQ(stateOf(l.fbChangesDrawDepth).samples, 1u);

        // The library releases its members from the last declared to the
        // first, each pipeline before its layout.
        std::vector<int> expectedOrder;
        // The serials must be read before the reset, as l refers to the library that is about to
        // go. They are read after the rebuild, so remade members count with their new serials.
        const auto members = declared(l);
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            expectedOrder.insert(expectedOrder.end(), {serialOf(it->second->pipeline), serialOf(it->second->pipelineLayout)});
        }
        // Clears the 16 entries of the rebuild, leaving room for the destruction alone: 36
        // members, each with a pipeline and a layout, make 72.
        watching.released.clear();
        library.reset();
        // Compared unsorted, since here the order itself is the subject. It begins with
        // videoInterfacePixelScaling and ends with the layout of bicubicScaling.
        EXPECT_EQ(watching.released, expectedOrder);
    }
}

} // namespace
