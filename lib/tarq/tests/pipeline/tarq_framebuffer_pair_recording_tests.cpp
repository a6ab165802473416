// A framebuffer pair turned into the renderer's instances, without a device:
// the widescreen adaptation of viewports, scissors, rectangles and clears,
// the vertex depth test's index ranges and the instance budget.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tarq/framebuffer_renderer.h"

using namespace Tarq;

namespace {

constexpr uint32_t NativeWidth = 320;
constexpr uint32_t NativeHeight = 240;
constexpr float Source = 4.0f / 3.0f;

// The console screen at twice its size, and widened to 8:3: 1280 x 480
// pixels, 320 of them added on each side.
struct Screen {
    float2 scale;
    float targetAspect;
};
constexpr Screen Narrow = {{2.0f, 2.0f}, Source};
constexpr Screen Wide = {{4.0f, 2.0f}, Source * 2.0f};

constexpr uint32_t FillMode = 3u << 20;
constexpr uint32_t OneCycle = 0;

// A viewport of the console's RSP: centre and half size in pixels.
RSPViewport viewport(float cx, float cy, float hw, float hh) {
    RSPViewport v;
    v.translate = {cx, cy, 0.0f};
    v.scale = {hw, hh, 1.0f};
    return v;
}

struct PairBuilder {
    Workload workload;
    FramebufferPair *pair = nullptr;

    explicit PairBuilder(FixedRect fbScissor = FixedRect(0, 0, NativeWidth * 4, NativeHeight * 4)) {
        workload.framebufferPairs.resize(1);
        pair = &workload.framebufferPairs[0];
        pair->init();
        pair->colorSize = 2;
        pair->colorWidth = NativeWidth;
        pair->fbScissor = fbScissor;
    }

    // A projection over viewport `v` with origin `origin`.
    void perspective(const RSPViewport &v, uint16_t origin) {
        const uint32_t t = uint32_t(workload.drawData.viewports.size());
        workload.drawData.viewports.push_back(v);
        workload.drawData.viewportClipRatios.push_back({1, 1, -1, -1});
        workload.drawData.viewportOrigins.push_back(origin);
        pair->addProjection(t, Projection::Perspective);
    }
    void rectangles() { pair->addProjection(0, Projection::Rectangle); }

    DrawCall &call(FixedRect scissor, uint32_t otherModeH = OneCycle, uint32_t triangles = 2) {
        DrawCall c;
        c.scissor = scissor;
        c.rect = scissor;
        c.otherModeH = otherModeH;
        c.triangleCount = triangles;
        c.callIndex = pair->drawCallCount;
        pair->addDrawCall(c);
        Projection &p = pair->projections[pair->projectionCount - 1];
        return p.drawCalls[p.drawCallCount - 1];
    }
};

PairRenderRequest requestFor(const Workload &workload, uint32_t pairIndex, const Screen &screen) {
    PairRenderRequest request;
    request.workload = &workload;
    request.pairIndex = pairIndex;
    request.nativeWidth = NativeWidth;
    request.scaledWidth = uint32_t(std::lround(NativeWidth * screen.scale.x));
    request.scaledHeight = uint32_t(std::lround(NativeHeight * screen.scale.y));
    request.resolutionScale = screen.scale;
    request.sourceAspectRatio = Source;
    request.viAspectRatio = Source;
    request.targetAspectRatio = screen.targetAspect;
    request.extAspectPercentage = 1.0f;
    return request;
}

strov::RenderRect rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

std::string text(const strov::RenderRect &r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

const FixedRect FullScreen(0, 0, NativeWidth * 4, NativeHeight * 4);

} // namespace

// What one pair with one projection records for its single instance.
TEST(TarqFramebufferPairRecording, WidescreenAdaptation) {
    struct Case {
        const char *name;
        Screen screen;
        FixedRect fbScissor;
        std::function<void(PairBuilder &)> build;
        uint32_t kind;
        float scaleX;
        float offsetX;
        strov::RenderRect rect;  // the scissor of a draw, the rectangle of a clear
    };
    const double vw = 1280.0;
    const double d = 320.0;
    const float step = float(1.0 / vw);
    const std::vector<Case> cases = {
        // Both resolution scales equal: nothing is narrowed.
        {"equal aspect, HUD viewport", Narrow, FullScreen,
         [](PairBuilder &b) {
             b.perspective(viewport(60, 60, 40, 40), 2048);
             b.call(FixedRect(80, 80, 400, 400));
         },
         RenderInstance::IndexedDraw, 1.0f, 1.0f / 640.0f, rect(40, 40, 200, 200)},
        // A framebuffer scissor of 320 x 120 is far from 4:3: no narrowing
        // of scissors, while a projection that is not a full-width scene is
        // still squeezed to 4:3.
        {"scissor off the VI aspect, HUD viewport", Wide, FixedRect(0, 0, 1280, 480),
         [](PairBuilder &b) {
             b.perspective(viewport(60, 60, 40, 40), 2048);
             b.call(FixedRect(80, 80, 400, 400));
         },
         RenderInstance::IndexedDraw, 0.5f, step, rect(80, 40, 400, 200)},
        {"scissor off the VI aspect, clear", Wide, FixedRect(0, 0, 1280, 480),
         [](PairBuilder &b) {
             b.rectangles();
             b.call(FixedRect(400, 0, 800, 400), FillMode);
         },
         RenderInstance::Clear, 1.0f, step, rect(400, 0, 800, 200)},
        // A 3D viewport over the whole screen is drawn over the whole width
        // and its scissor stays the whole target.
        {"full-screen 3D viewport", Wide, FullScreen,
         [](PairBuilder &b) {
             b.perspective(viewport(160, 120, 160, 120), 2048);
             b.call(FullScreen);
         },
         RenderInstance::IndexedDraw, 1.0f, step, rect(0, 0, 1280, 480)},
        // A HUD viewport anchored at the left edge (its scissor too) keeps
        // 4:3 and moves left by the added width.
        {"HUD viewport at origin 0", Wide, FullScreen,
         [](PairBuilder &b) {
             b.perspective(viewport(60, 60, 40, 40), 0);
             DrawCall &c = b.call(FixedRect(80, 80, 400, 400));
             c.scissorLeftOrigin = 0;
             c.scissorRightOrigin = 0;
         },
         RenderInstance::IndexedDraw, 0.5f, float(-d / (vw / 2.0) + 1.0 / vw), rect(40, 40, 200, 200)},
        // The same HUD viewport centred: narrowed about the centre.
        {"HUD viewport centred", Wide, FullScreen,
         [](PairBuilder &b) {
             b.perspective(viewport(60, 60, 40, 40), 2048);
             b.call(FixedRect(80, 80, 400, 400));
         },
         RenderInstance::IndexedDraw, 0.5f, step, rect(360, 40, 520, 200)},
        // A fill covering the framebuffer scissor clears the widened width.
        {"fill over the framebuffer scissor", Wide, FullScreen,
         [](PairBuilder &b) {
             b.rectangles();
             b.call(FullScreen, FillMode);
         },
         RenderInstance::Clear, 1.0f, step, rect(0, 0, 1280, 480)},
        // A smaller fill is narrowed about the centre like a HUD element.
        {"fill inside the framebuffer scissor", Wide, FullScreen,
         [](PairBuilder &b) {
             b.rectangles();
             b.call(FixedRect(0, 0, 640, 480), FillMode);
         },
         RenderInstance::Clear, 1.0f, step, rect(320, 0, 640, 240)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PairBuilder builder(c.fbScissor);
        c.build(builder);
        FramebufferRenderer renderer(nullptr, nullptr);
        renderer.renderFramebufferPair(requestFor(builder.workload, 0, c.screen));
        ASSERT_EQ(renderer.instances().size(), 1u);
        const RenderInstance &instance = renderer.instances()[0];
        EXPECT_EQ(instance.kind, c.kind);
        const strov::RenderRect &got = instance.kind == RenderInstance::Clear ? instance.clearRect : instance.scissor;
        EXPECT_EQ(text(got), text(c.rect));
        if (instance.kind == RenderInstance::IndexedDraw) {
            EXPECT_FLOAT_EQ(instance.screenScale.x, c.scaleX);
            EXPECT_FLOAT_EQ(instance.screenOffset.x, c.offsetX);
            EXPECT_FLOAT_EQ(instance.screenScale.y, 1.0f);
        }
        EXPECT_EQ(renderer.pass(0).indexListCount, 1u);
        EXPECT_EQ(renderer.renderIndices().size(), 1u);
    }
}

// A fill's value: the fill colour as RGBA5551 or RGBA8 by the pair's pixel
// size, the highlight colour over it, and the depth value without colour
// target.
TEST(TarqFramebufferPairRecording, ClearValues) {
    PairBuilder builder;
    builder.rectangles();
    builder.call(FullScreen, FillMode).fillColor = 0xF801F801u; // red, alpha 1
    builder.call(FullScreen, FillMode).fillColor = 0x00FF00FFu; // RGBA8 green when 32-bit
    DrawCall &highlighted = builder.call(FullScreen, FillMode);
    highlighted.fillColor = 0xF801F801u;
    highlighted.highlightColor = 0x0000FFFFu;

    FramebufferRenderer renderer(nullptr, nullptr);
    RenderTarget color(0, RenderTarget::ColorUsage, strov::RenderMultisampling(), false);
    PairRenderRequest request = requestFor(builder.workload, 0, Narrow);
    request.targets.colorTarget = &color;
    renderer.renderFramebufferPair(request);
    builder.pair->colorSize = 3;
    renderer.renderFramebufferPair(request);
    request.targets.colorTarget = nullptr;
    builder.pair->colorSize = 2;
    builder.workload.framebufferPairs[0].projections[0].drawCalls[0].fillColor = 0xFFFC;
    renderer.renderFramebufferPair(request);
    ASSERT_EQ(renderer.instances().size(), 9u);

    auto expectColor = [&](uint32_t index, float r, float g, float b, float a) {
        SCOPED_TRACE(index);
        const float *value = renderer.instances()[index].clearColor;
        EXPECT_FLOAT_EQ(value[0], r);
        EXPECT_FLOAT_EQ(value[1], g);
        EXPECT_FLOAT_EQ(value[2], b);
        EXPECT_FLOAT_EQ(value[3], a);
    };
    expectColor(0, 1, 0, 0, 1);
    expectColor(2, 0, 0, 1, 1);
    expectColor(4, 0, 1, 0, 1);
    // Depth 0xFFFC is the far plane's stored value.
    EXPECT_NEAR(renderer.instances()[6].clearDepth, 1.0f, 1e-3f);
    EXPECT_EQ(renderer.passCount(), 3u);
}

// The post-blend noise passes stand in for the noise dither where the
// raster program does not dither: a rectangle with the noise dither gets
// them when it is blended with memory or drawn into a 32-bit image, not
// when the program dithers it into a 16-bit image; other settings and copy
// mode never get them.
TEST(TarqFramebufferPairRecording, PostBlendNoiseOnlyWhereTheProgramDoesNotDither) {
    constexpr uint32_t Noise = 2u << 6, Bayer = 1u << 6, CopyMode = 2u << 20;
    constexpr uint32_t BlendedWithMemory = 1u << 30;
    struct Case {
        const char *label;
        uint32_t colorSize, omH, omL;
        bool postBlend;
    };
    const Case cases[] = {
        {"noise, not blended, 16-bit image", 2, OneCycle | Noise, 0, false},
        {"noise, blended with memory, 16-bit image", 2, OneCycle | Noise, BlendedWithMemory, true},
        {"noise, not blended, 32-bit image", 3, OneCycle | Noise, 0, true},
        {"noise, two-cycle, not blended, 16-bit image", 2, (1u << 20) | Noise, 0, false},
        {"Bayer, blended with memory", 2, OneCycle | Bayer, BlendedWithMemory, false},
        {"noise in copy mode", 2, CopyMode | Noise, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        PairBuilder builder;
        builder.pair->colorSize = uint8_t(c.colorSize);
        builder.rectangles();
        DrawCall &call = builder.call(FullScreen, c.omH);
        call.shaderKey.omH = c.omH;
        call.shaderKey.omL = c.omL;
        FramebufferRenderer renderer(nullptr, nullptr);
        RenderTarget color(0, RenderTarget::ColorUsage, strov::RenderMultisampling(), false);
        PairRenderRequest request = requestFor(builder.workload, 0, Narrow);
        request.targets.colorTarget = &color;
        request.postBlendNoise = 1;
        renderer.renderFramebufferPair(request);
        ASSERT_EQ(renderer.instances().size(), 1u);
        EXPECT_EQ((renderer.instances()[0].flags & RenderInstance::PostBlendNoise) != 0, c.postBlend);
    }
}

// A pair with no width or no rows, as triangles sent before any colour
// image was set leave, has nowhere to draw: its pass stays (passes are
// counted per pair) but records nothing, neither draws nor clears, so no
// empty viewport is ever set.
TEST(TarqFramebufferPairRecording, APairWithNoAreaRecordsNothing) {
    struct Case {
        const char *name;
        uint32_t nativeWidth, scaledWidth, scaledHeight;
    };
    const Case cases[] = {
        {"no width", 0, 0, 480},
        {"no rows", NativeWidth, 640, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PairBuilder builder;
        builder.rectangles();
        builder.call(FullScreen, FillMode);
        builder.call(FullScreen, OneCycle);
        builder.pair->addProjection(0, Projection::Triangle);
        builder.call(FullScreen, OneCycle, 1);
        FramebufferRenderer renderer(nullptr, nullptr);
        PairRenderRequest request = requestFor(builder.workload, 0, Narrow);
        request.nativeWidth = c.nativeWidth;
        request.scaledWidth = c.scaledWidth;
        request.scaledHeight = c.scaledHeight;
        renderer.renderFramebufferPair(request);
        EXPECT_EQ(renderer.passCount(), 1u);
        EXPECT_TRUE(renderer.instances().empty());
        EXPECT_EQ(renderer.pass(0).indexListCount, 0u);
    }
}

// Calls of 4 and 6 triangles behind an open depth test draw from the
// filtered indices, whose range runs on across pairs.
TEST(TarqFramebufferPairRecording, VertexTestIndexRanges) {
    Workload workload;
    workload.framebufferPairs.resize(2);
    for (FramebufferPair &pair : workload.framebufferPairs) {
        pair.init();
        pair.fbScissor = FullScreen;
        pair.colorWidth = NativeWidth;
    }
    workload.drawData.viewports.push_back(viewport(160, 120, 160, 120));
    workload.drawData.viewportClipRatios.push_back({1, 1, -1, -1});
    workload.drawData.viewportOrigins.push_back(2048);
    auto add = [&](FramebufferPair &pair, uint8_t mode, uint32_t triangles, uint32_t faces) {
        DrawCall call;
        call.scissor = FullScreen;
        call.vertexTestMode = mode;
        call.vertexTestIndex = 7;
        call.triangleCount = triangles;
        call.faceIndicesStart = faces;
        pair.addDrawCall(call);
    };
    FramebufferPair &first = workload.framebufferPairs[0];
    first.addProjection(0, Projection::Perspective);
    add(first, 1, 0, 0);
    add(first, 0, 2, 3);
    add(first, 2, 0, 0);
    FramebufferPair &second = workload.framebufferPairs[1];
    second.addProjection(0, Projection::Perspective);
    add(second, 1, 0, 100);
    add(second, 0, 4, 103);
    add(second, 0, 6, 115);
    add(second, 2, 0, 0);
    add(second, 0, 1, 133);

    FramebufferRenderer renderer(nullptr, nullptr);
    renderer.renderFramebufferPair(requestFor(workload, 0, Wide));
    renderer.renderFramebufferPair(requestFor(workload, 1, Wide));
    const std::vector<RenderInstance> &instances = renderer.instances();
    ASSERT_EQ(instances.size(), 8u);
    const RenderInstance &test = instances[3];
    EXPECT_EQ(test.kind, RenderInstance::VertexTest);
    EXPECT_EQ(test.vertexTest.indexCount, 30u);
    EXPECT_EQ(test.vertexTest.dstIndexStart, 6u);
    EXPECT_EQ(test.vertexTest.srcIndexStart, 103u);
    EXPECT_EQ(test.vertexTest.vertexIndex, 7u);
    EXPECT_EQ(instances[4].first, 6u);
    EXPECT_EQ(instances[5].first, 18u);
    EXPECT_EQ(instances[4].flags & RenderInstance::FromTestIndices, RenderInstance::FromTestIndices);
    EXPECT_EQ(instances[6].kind, RenderInstance::Empty);
    // Closed again: the call draws its own faces.
    EXPECT_EQ(instances[7].first, 133u);
    EXPECT_EQ(instances[7].flags & RenderInstance::FromTestIndices, 0);
}

// A budget of 0 records no instance and no list; a budget of 2 the first
// two calls, whatever projection they are in.
TEST(TarqFramebufferPairRecording, InstanceBudget) {
    PairBuilder builder;
    builder.rectangles();
    builder.call(FullScreen, FillMode);
    builder.rectangles();
    builder.call(FullScreen, FillMode);
    builder.call(FullScreen, FillMode);
    for (uint32_t budget : {0u, 2u}) {
        SCOPED_TRACE(budget);
        FramebufferRenderer renderer(nullptr, nullptr);
        PairRenderRequest request = requestFor(builder.workload, 0, Narrow);
        request.instanceBudget = budget;
        renderer.renderFramebufferPair(request);
        EXPECT_EQ(renderer.instances().size(), budget);
        EXPECT_EQ(renderer.renderIndices().size(), budget);
        EXPECT_EQ(renderer.pass(0).indexListCount, budget == 0 ? 0u : 1u);
        EXPECT_EQ(renderer.pass(0).replayOrder.size(), budget == 0 ? 0u : 1u);
    }
}

// Scissors in target pixels: empty input, whole-pixel rounding outward, and
// anchored edges landing on the integer-scaled grid less the offset.
TEST(TarqFramebufferPairRecording, AdjustScissor) {
    struct Case {
        FixedRect rect;
        float2 scale;
        float ratio;
        float h;
        int32_t offset;
        uint16_t left, right;
        strov::RenderRect expected;
    };
    const std::vector<Case> cases = {
        {FixedRect(100, 100, 100, 200), {4.0f, 2.0f}, 0.5f, 1.0f, 0, 0, 0, rect(0, 0, 0, 0)},
        {FullScreen, {2.0f, 2.0f}, 1.0f, 1.0f, 0, 2048, 2048, rect(0, 0, 640, 480)},
        // 10.2 edges round up to whole pixels: 1 -> 1 px, 401 -> 101 px.
        {FixedRect(1, 2, 401, 403), {2.0f, 2.0f}, 1.0f, 1.0f, 0, 2048, 2048, rect(2, 2, 202, 202)},
        // Centred and narrowed: 0 -> 160 - 160 x 0.5 = 80 px, x 4.
        {FullScreen, {4.0f, 2.0f}, 0.5f, 1.0f, 0, 2048, 2048, rect(320, 0, 960, 480)},
        // Anchored left at 0 and right at the right edge (origin 1024).
        {FullScreen, {4.0f, 2.0f}, 0.5f, 1.0f, 0, 0, 1024, rect(0, 0, 1280, 480)},
        // Half the extended aspect: the left anchor halfway to the centre,
        // 80 px; 80 + (0 - 80) x 0.5 = 40 px.
        {FixedRect(0, 0, 640, 480), {4.0f, 2.0f}, 0.5f, 0.5f, 0, 0, 2048, rect(160, 0, 640, 240)},
        // Off the grid of 3: 7 px at 2.75 = 19.25 -> 19 -> 18, then less the offset 3.
        {FixedRect(28, 0, 640, 480), {2.75f, 3.0f}, 1.0f, 1.0f, 3, 0, 2048, rect(15, 0, 440, 360)},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        const strov::RenderRect got =
            FramebufferRenderer::adjustScissor(c.rect, c.scale, NativeWidth, c.ratio, c.h, c.offset, c.left, c.right);
        EXPECT_EQ(text(got), text(c.expected));
    }
}
