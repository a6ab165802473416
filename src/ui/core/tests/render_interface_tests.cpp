// The UI's render interface on lavapipe with the validation layer: frames
// drawn into an offscreen B8G8R8A8 target over a known background, read
// back and held against the blend formula, ImageMagick's reading of the
// same image files, and the single-sample picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/strov/offscreen_frame.h"
#include "aesk_testing/temp_folder.h"
#include "strov_forwarding_device.h"
#include "strov_validation.h"
#include "ui_render_interface.h"

using namespace strov;
using uiengine::TextureHandle;
using uiengine::Vertex;

namespace {

// Width and height of the target SetUp makes. The tests split it at x = 16 and probe fixed pixels
// such as (24, 10) and (31, 31), so those literals have to change along with it.
constexpr int side = 32;

using Rgba = std::array<int, 4>;

// Asks for 8 samples like a device that has them, and makes 4-sample
// resources of them on lavapipe, which has no 8: the 8-sample path runs
// whole, validated, and its picture is checked.
struct EightSampleDevice : test::ForwardingDevice {
    using ForwardingDevice::ForwardingDevice;
    // The mask holds one bit per sample count, with the count as its value, so OR-ing in 8 adds 8
    // samples and keeps whatever the real device reports.
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override {
        return real->getSampleCountsSupported(format) | 8;
    }
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override {
        // Recorded before the swap below, so a test sees the count that was asked for (8) and not
        // the 4 that gets made.
        textureSamples.push_back(desc.multisampling.sampleCount);
        RenderTextureDesc changed = desc;
        // Textures and pipelines must be swapped alike: Vulkan requires a pipeline's sample count
        // to match that of the attachments it draws into.
        if (changed.multisampling.sampleCount == 8) changed.multisampling.sampleCount = 4;
        return real->createTexture(changed);
    }
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) override {
        pipelineSamples.push_back(desc.multisampling.sampleCount);
        RenderGraphicsPipelineDesc changed = desc;
        if (changed.multisampling.sampleCount == 8) changed.multisampling.sampleCount = 4;
        return real->createGraphicsPipeline(changed);
    }
    // One entry per creation call, in call order. The eight-sample test compares the pipeline list
    // as a whole and counts the 8s in the texture list.
    std::vector<uint32_t> textureSamples, pipelineSamples;
};

// An interface that claims Direct3D 12's shader format.
struct DxilInterface : RenderInterface {
    // Only the shader format is set; the other capabilities keep their defaults and are not taken
    // from `real`. The wrapped interface is not owned, and device creation and device names are
    // passed on to it.
    explicit DxilInterface(RenderInterface *real) : real(real) { capabilities.shaderFormat = RenderShaderFormat::DXIL; }
    std::unique_ptr<RenderDevice> createDevice(const std::string &name) override { return real->createDevice(name); }
    const std::vector<std::string> &getDeviceNames() const override { return real->getDeviceNames(); }
    const RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
    RenderInterface *real;
    RenderInterfaceCapabilities capabilities;
};

// Colour channels are narrowed to bytes, so they must lie in 0..255. The default texture point is
// the middle, which is the centre of a 1 x 1 texture.
Vertex vertex(float x, float y, Rgba colour, float u = 0.5f, float v = 0.5f) {
    return {x, y, uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), uint8_t(colour[3]), u, v};
}

// Two triangles over the rectangle, all of one colour and one texture point.
void drawRect(uiengine::RenderInterface &ui, float x0, float y0, float x1, float y1, Rgba colour,
              TextureHandle texture = uiengine::white_texture, float u = 0.5f, float v = 0.5f, float tx = 0, float ty = 0) {
    // The corners run top left, top right, bottom right, bottom left, and the indices cut along
    // the diagonal from 0 to 2. As all four share one (u, v), every covered pixel samples the same
    // texture point, and one probe stands for the whole rectangle.
    const Vertex vertices[4] = {vertex(x0, y0, colour, u, v), vertex(x1, y0, colour, u, v), vertex(x1, y1, colour, u, v),
                                vertex(x0, y1, colour, u, v)};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    ui.render_geometry(vertices, 4, indices, 6, texture, tx, ty);
}

// Source over destination with a colour not yet multiplied by its alpha, rounded to the nearest
// byte. Red 255 at alpha 128 over 51 gives 128 + 51 × 0.498 = 153.4, so 153.
int blendChannel(int src, int srcAlpha, int dst) {
    const double a = srcAlpha / 255.0;
    return int(std::lround(src * a + dst * (1.0 - a)));
}

// The alpha channel follows another rule than the colours: the source alpha is added whole and not
// scaled by itself. Alpha 191 over 128 gives 191 + 128 × 0.251 = 223.1, so 223.
Rgba blend(Rgba src, Rgba dst) {
    const double a = src[3] / 255.0;
    return {blendChannel(src[0], src[3], dst[0]), blendChannel(src[1], src[3], dst[1]), blendChannel(src[2], src[3], dst[2]),
            int(std::lround(src[3] + dst[3] * (1.0 - a)))};
}

::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 1) {
    // The default tolerance of 1 allows for the GPU and this arithmetic rounding differently.
    // Tests pass 0 where no rounding is involved, as with opaque colours or an untouched
    // background. The first channel that is off ends the check, but the message shows all four.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << "), expected (" << expected[0] << ", " << expected[1]
                                                 << ", " << expected[2] << ", " << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A file that cannot be opened gives an empty vector and no error here.
std::vector<uint8_t> fileBytes(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class UiRenderInterface : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked about here before a target is made on the device.
        if (IsSkipped() || HasFatalFailure()) return;
        makeTarget(side, side);
    }

    void TearDown() override {
        // The order matters: the interface was initialised on the device or on the eight-sample
        // wrapper, so it goes before the wrapper, and the base TearDown comes last because all
        // three were made on its device.
        ui.reset();
        eightSamples.reset();
        target.reset();
        ValidatedDeviceTest::TearDown();
    }

    void makeTarget(uint32_t width, uint32_t height) {
        // The first call creates the target and later ones resize it, so a test can change the
        // size midway while `ui` lives on.
        if (target == nullptr) {
            target = std::make_unique<aesk_testing::OffscreenFrame>(device.get(), width, height);
        } else {
            target->resize(width, height);
        }
    }

    // Null arguments choose the fixture's own device and render interface; `on` replaces the first
    // and `through` the second. SetUp leaves this call to the tests, which must make it before
    // frame() or engineSide(), as both use `ui` unchecked.
    void makeUi(RenderDevice *on = nullptr, RenderInterface *through = nullptr) {
        ui = std::make_unique<vantorui::RmlRenderInterface_Tarq>();
        ui->init(through != nullptr ? through : renderInterface.get(), on != nullptr ? on : device.get());
    }

    uiengine::RenderInterface &engineSide() { return *ui->get_rml_interface(); }

    // One frame over `background`, as the present path records it, then the
    // target read back. `between` runs after the frame is recorded and
    // before it is submitted.
    void frame(Rgba background, const std::function<void(uiengine::RenderInterface &)> &draw,
               const std::function<void()> &between = {}, int width = -1, int height = -1) {
        // Bytes become the 0..1 floats a clear takes. The target stores 8 bits a channel, so an
        // untouched pixel reads back as the byte it started from.
        const std::array<float, 4> clear = {background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f,
                                            background[3] / 255.0f};
        target->run(clear,
                    [&](RenderCommandList *list, RenderFramebuffer *framebuffer) {
                        // Any negative size stands for the target's own. Zero is passed on as it
                        // is, which is how a test gets a frame of no pixels.
                        ui->start(list, width < 0 ? int(target->width) : width, height < 0 ? int(target->height) : height);
                        // All engine calls happen between start() and end(), so a `draw` callback
                        // that reads stats() sees the state after start() has done its work and
                        // before end() has.
                        draw(engineSide());
                        ui->end(list, framebuffer);
                    },
                    between);
    }

    Rgba pixel(uint32_t x, uint32_t y) const { return target->pixel(x, y); }

    // Members are destroyed in reverse, so this order also takes `ui` down first, then the
    // wrapper, then the target, as TearDown does.
    std::unique_ptr<aesk_testing::OffscreenFrame> target;
    std::unique_ptr<EightSampleDevice> eightSamples;
    std::unique_ptr<vantorui::RmlRenderInterface_Tarq> ui;
};

struct BlendCase {
    Rgba background;
    Rgba colour;
};

TEST_F(UiRenderInterface, GeometryBlendsOverTheFrameByItsAlpha) {
    makeUi();
    // The alphas cover half, opaque, none and nearly none, and the backgrounds include an empty
    // and a half-transparent one. At alpha 0 the colour (200, 100, 50) must leave no trace; black
    // at alpha 1 over white must give 254.
    const BlendCase cases[] = {
        {{51, 102, 153, 255}, {255, 0, 0, 128}},   {{51, 102, 153, 255}, {10, 200, 30, 255}},
        {{51, 102, 153, 255}, {200, 100, 50, 0}},  {{0, 0, 0, 0}, {255, 255, 255, 64}},
        {{90, 20, 200, 128}, {30, 240, 120, 191}}, {{255, 255, 255, 255}, {0, 0, 0, 1}},
    };
    for (const BlendCase &c : cases) {
        // Only the left half is covered, so each frame shows both a blended pixel and an untouched
        // one.
        frame(c.background, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, 16, side, c.colour); });
        EXPECT_TRUE(near(pixel(4, 10), blend(c.colour, c.background))) << "inside, colour alpha " << c.colour[3];
        EXPECT_TRUE(near(pixel(24, 10), c.background, 0)) << "outside keeps the frame";
    }
    // Lavapipe offers no 8 samples, so this is the path without multisampling.
    EXPECT_EQ(ui->stats().sample_count, 1u);
    EXPECT_TRUE(ui->stats().draws);
}

TEST_F(UiRenderInterface, ScissorRegionsClipAndStayInsideTheTarget) {
    makeUi();
    const Rgba background = {0, 0, 255, 255}, red = {255, 0, 0, 255};
    struct Case {
        int x, y, w, h;
        int insideX, insideY, outsideX, outsideY;
    };
    // Each row holds a region, then a pixel inside it and one outside. The second region spans -10
    // to 10 on both axes: moving its origin to 0 but keeping the width of 20 would wrongly colour
    // (12, 12). Vulkan accepts no negative scissor offset, so the region has to be cut to the
    // target first. The third runs from 24 to 124 and must end at 32.
    const Case cases[] = {
        {8, 4, 8, 8, 10, 6, 20, 6},       // plain
        {-10, -10, 20, 20, 2, 2, 12, 12}, // starts off the target
        {24, 24, 100, 100, 30, 30, 20, 20},  // ends past it
    };
    for (const Case &c : cases) {
        frame(background, [&](uiengine::RenderInterface &r) {
            r.enable_scissor_region(true);
            r.set_scissor_region(c.x, c.y, c.w, c.h);
            drawRect(r, 0, 0, side, side, red);
        });
        EXPECT_TRUE(near(pixel(c.insideX, c.insideY), red, 0)) << c.x << "," << c.y;
        EXPECT_TRUE(near(pixel(c.outsideX, c.outsideY), background, 0)) << c.x << "," << c.y;
    }
    // Off, the whole window is drawn again.
    frame(background, [&](uiengine::RenderInterface &r) {
        r.enable_scissor_region(false);
        drawRect(r, 0, 0, side, side, red);
    });
    EXPECT_TRUE(near(pixel(31, 31), red, 0));
    // A region of no pixels draws nothing, and is no device error.
    frame(background, [&](uiengine::RenderInterface &r) {
        r.enable_scissor_region(true);
        // Starts at 40 on a target of 32, so nothing is left once it is cut to the target.
        r.set_scissor_region(40, 40, 5, 5);
        drawRect(r, 0, 0, side, side, red);
    });
    EXPECT_TRUE(near(pixel(16, 16), background, 0));
}

TEST_F(UiRenderInterface, TexelsAreModulatedByTheVertexColour) {
    makeUi();
    // 2 x 2 texels, each sampled at its centre.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 100, 50, 128};
    TextureHandle handle = 0;
    ASSERT_TRUE(engineSide().generate_texture(handle, texels, 2, 2));
    EXPECT_GE(handle, 2u) << "generated handles start after the two built-in ones";
    const Rgba tint = {128, 255, 64, 255};
    const Rgba background = {0, 0, 0, 255};
    frame(background, [&](uiengine::RenderInterface &r) {
        // With two texels a side, 0.25 and 0.75 are the texel centres, where even a linear filter
        // returns one texel unmixed.
        drawRect(r, 0, 0, 16, 16, tint, handle, 0.25f, 0.25f);
        drawRect(r, 16, 0, 32, 16, tint, handle, 0.75f, 0.25f);
        drawRect(r, 0, 16, 16, 32, tint, handle, 0.25f, 0.75f);
        drawRect(r, 16, 16, 32, 32, tint, handle, 0.75f, 0.75f);
    });
    // The colour the shader should put out for texel `t`, counted row by row: texel times tint,
    // channel by channel. Texel 3 gives 200 × 128 / 255 = 100, 100, 50 × 64 / 255 = 13 and alpha
    // 128, which blend() then lays over the background.
    auto modulate = [&](int t) {
        const uint8_t *p = texels + t * 4;
        return Rgba{int(std::lround(p[0] * tint[0] / 255.0)), int(std::lround(p[1] * tint[1] / 255.0)),
                    int(std::lround(p[2] * tint[2] / 255.0)), int(std::lround(p[3] * tint[3] / 255.0))};
    };
    EXPECT_TRUE(near(pixel(8, 8), blend(modulate(0), background)));
    EXPECT_TRUE(near(pixel(24, 8), blend(modulate(1), background)));
    EXPECT_TRUE(near(pixel(8, 24), blend(modulate(2), background)));
    EXPECT_TRUE(near(pixel(24, 24), blend(modulate(3), background)));
}

TEST_F(UiRenderInterface, HandleZeroIsWhiteMadeOnFirstUseAndReleasesOfTheBuiltInsDoNothing) {
    makeUi();
    // Initialising makes no texture, not even the white one; the first draw that needs it does.
    EXPECT_EQ(ui->stats().textures, 0u);
    const Rgba colour = {40, 80, 120, 255};
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, side, side, colour); });
    EXPECT_TRUE(near(pixel(5, 5), colour, 0)) << "the white texture leaves the vertex colour";
    EXPECT_EQ(ui->stats().textures, 1u) << "only the white texture was needed";
    // Both are released after white has been made and drawn. The counts must not move, and the
    // next frame must still draw with both handles.
    engineSide().release_texture(uiengine::white_texture);
    engineSide().release_texture(uiengine::transparent_texture);
    EXPECT_EQ(ui->stats().textures, 1u);
    EXPECT_EQ(ui->stats().retired_textures, 0u);
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        drawRect(r, 0, 0, 16, side, colour);
        drawRect(r, 16, 0, 32, side, colour, uiengine::transparent_texture);
    });
    EXPECT_TRUE(near(pixel(5, 5), colour, 0));
    EXPECT_TRUE(near(pixel(20, 5), {0, 0, 0, 255}, 0)) << "the transparent texture shows nothing";
}

TEST_F(UiRenderInterface, TransformAndTranslationMoveTheGeometry) {
    makeUi();
    // Column-major: translate by (8, 4).
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 8, 4, 0, 1};
    const Rgba red = {255, 0, 0, 255}, black = {0, 0, 0, 255};
    frame(black, [&](uiengine::RenderInterface &r) {
        r.set_transform(shift);
        // A 4 x 4 square at (0, 0), translated by (2, 2), then shifted.
        drawRect(r, 0, 0, 4, 4, red, uiengine::white_texture, 0.5f, 0.5f, 2, 2);
        r.set_transform(nullptr);
    });
    // The square ends up at x 10 to 14 and y 6 to 10: 0 to 4, plus (2, 2), plus (8, 4). Two probes
    // lie just inside opposite corners and two just outside, so losing either move or applying one
    // twice fails.
    EXPECT_TRUE(near(pixel(11, 7), red, 0));
    EXPECT_TRUE(near(pixel(13, 9), red, 0));
    EXPECT_TRUE(near(pixel(9, 5), black, 0));
    EXPECT_TRUE(near(pixel(14, 10), black, 0));
}

TEST_F(UiRenderInterface, AMebibyteOfVerticesGrowsTheBufferWhileEarlierDrawsKeepTheOldOne) {
    makeUi();
    const auto before = ui->stats();
    // The starting sizes in bytes, which the draws below have to outgrow.
    EXPECT_EQ(before.vertex_buffer_size, 10240u);
    EXPECT_EQ(before.index_buffer_size, 4096u);
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    // 1 MiB of vertices: degenerate triangles, then one green square.
    const int count = (1 << 20) / int(sizeof(Vertex));
    std::vector<Vertex> vertices(size_t(count), vertex(0, 0, green));
    vertices[size_t(count) - 4] = vertex(8, 8, green);
    vertices[size_t(count) - 3] = vertex(16, 8, green);
    vertices[size_t(count) - 2] = vertex(16, 16, green);
    vertices[size_t(count) - 1] = vertex(8, 16, green);
    std::vector<uint32_t> indices;
    // A triangle that repeats one index covers no pixels. One triple for every third vertex makes
    // about as many indices as vertices, so the index buffer is outgrown too. The loop stops short
    // of the last four vertices, which form the green square.
    for (uint32_t i = 0; i + 4 < uint32_t(count); i += 3) indices.insert(indices.end(), {i, i, i});
    const uint32_t q = uint32_t(count) - 4;
    indices.insert(indices.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
    vantorui::RmlRenderInterface_Tarq::Stats during;
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        // Red is written before the growth and blue after it. Red shows that the old buffers
        // outlive the draws recorded from them, and blue that later draws find their data behind
        // the big one in the new buffers.
        drawRect(r, 0, 0, 8, 8, red);
        r.render_geometry(vertices.data(), count, indices.data(), int(indices.size()), uiengine::white_texture, 0, 0);
        drawRect(r, 16, 16, 24, 24, blue);
        // Taken inside the frame, because the retired buffers are let go when the next one starts.
        during = ui->stats();
    });
    EXPECT_TRUE(near(pixel(4, 4), red, 0)) << "drawn from the retired buffer";
    EXPECT_TRUE(near(pixel(12, 12), green, 0));
    EXPECT_TRUE(near(pixel(20, 20), blue, 0));
    EXPECT_GE(during.vertex_buffer_size, uint32_t(1 << 20));
    EXPECT_EQ(during.retired_buffers, 2u) << "the vertex and the index buffer";
    EXPECT_EQ(during.buffer_regrowths, 2u);
    // Warm now: another such frame grows nothing, and the old buffers went
    // at its start.
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        r.render_geometry(vertices.data(), count, indices.data(), int(indices.size()), uiengine::white_texture, 0, 0);
        during = ui->stats();
    });
    // The retired count falls back to zero, while the regrowth count runs on over the interface's
    // life and so stays at 2 when nothing grows.
    EXPECT_EQ(during.retired_buffers, 0u);
    EXPECT_EQ(during.buffer_regrowths, 2u);
    EXPECT_TRUE(near(pixel(12, 12), green, 0));
}

// Grown draw by draw, buffers would still fall short of a frame's worth for
// frames on end; a frame that outgrew them sizes them for the next.
TEST_F(UiRenderInterface, AFrameThatOutgrewTheBuffersSizesThemForTheNext) {
    makeUi();
    const Rgba green = {0, 255, 0, 255};
    // 16 quads a draw, the first a square at (0, 0), the others empty.
    std::vector<Vertex> vertices(64, vertex(0, 0, green));
    vertices[1] = vertex(4, 0, green);
    vertices[2] = vertex(4, 4, green);
    vertices[3] = vertex(0, 4, green);
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < 16; ++q) indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    // A frame holds 300 × 64 = 19200 vertices and 300 × 96 = 28800 indices. The indices alone take
    // 115200 bytes, against a first buffer of 4096, though each single draw needs only 384.
    constexpr int draws = 300;
    auto drawAll = [&](uiengine::RenderInterface &r) {
        for (int i = 0; i < draws; ++i) {
            r.render_geometry(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()),
                              uiengine::white_texture, 0, 0);
        }
    };
    frame({0, 0, 0, 255}, drawAll);
    // The first frame outgrows the buffers; by the end of this second one they must hold a whole
    // frame's data, which the sizes below check.
    frame({0, 0, 0, 255}, drawAll);
    const auto warm = ui->stats();
    EXPECT_GE(warm.vertex_buffer_size, draws * vertices.size() * sizeof(Vertex));
    EXPECT_GE(warm.index_buffer_size, draws * indices.size() * sizeof(uint32_t));
    for (int i = 0; i < 3; ++i) frame({0, 0, 0, 255}, drawAll);
    // The count never goes down, so an equal value means that none of the three further frames
    // grew a buffer.
    EXPECT_EQ(ui->stats().buffer_regrowths, warm.buffer_regrowths);
    EXPECT_TRUE(near(pixel(2, 2), green, 0));
    EXPECT_TRUE(near(pixel(6, 6), {0, 0, 0, 255}, 0));
}

TEST_F(UiRenderInterface, StagingRowsAreAlignedTo256Bytes) {
    // A row takes 4 bytes a texel, rounded up to a multiple of 256: 300 texels are 1200 bytes and
    // become 1280, 64 are exactly 256 and stay, and 65 are 260 and become 512.
    EXPECT_EQ(vantorui::staging_row_pitch(300), 1280u);
    EXPECT_EQ(vantorui::staging_row_pitch(64), 256u);
    EXPECT_EQ(vantorui::staging_row_pitch(65), 512u);
    EXPECT_EQ(vantorui::staging_row_pitch(1), 256u);
    makeUi();
    // 300 x 2 texels: red on row 0, a ramp on row 1.
    std::vector<uint8_t> texels(300 * 2 * 4);
    for (int x = 0; x < 300; ++x) {
        uint8_t *top = &texels[size_t(x) * 4];
        top[0] = 255, top[1] = 0, top[2] = 0, top[3] = 255;
        uint8_t *bottom = &texels[(300 + size_t(x)) * 4];
        // Red wraps at 256, so green tells the repeats apart: column 43 is (43, 21) and column 299
        // is (43, 149).
        bottom[0] = uint8_t(x % 256), bottom[1] = uint8_t(x / 2), bottom[2] = 7, bottom[3] = 255;
    }
    TextureHandle handle = 0;
    ASSERT_TRUE(engineSide().generate_texture(handle, texels.data(), 300, 2));
    // Two rows of 1280 bytes are 2560, and half as much again makes 3840.
    EXPECT_EQ(ui->stats().staging_size, 1280u * 2 * 3 / 2) << "1.5 times what the first upload needed";
    const int columns[] = {0, 123, 299};
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        for (int i = 0; i < 3; ++i) {
            // The centre of the column, so neighbouring texels do not mix in. 0.25 and 0.75 below
            // are the centres of the two rows.
            const float u = (columns[i] + 0.5f) / 300.0f;
            drawRect(r, float(i * 8), 0, float(i * 8 + 8), 8, {255, 255, 255, 255}, handle, u, 0.25f);
            drawRect(r, float(i * 8), 8, float(i * 8 + 8), 16, {255, 255, 255, 255}, handle, u, 0.75f);
        }
    });
    for (int i = 0; i < 3; ++i) {
        const uint8_t *bottom = &texels[(300 + size_t(columns[i])) * 4];
        EXPECT_TRUE(near(pixel(uint32_t(i * 8 + 4), 4), {255, 0, 0, 255}, 0)) << columns[i];
        EXPECT_TRUE(near(pixel(uint32_t(i * 8 + 4), 12), {bottom[0], bottom[1], bottom[2], 255}, 0)) << columns[i];
    }
    // A smaller upload reuses the staging buffer.
    const uint8_t one[4] = {1, 2, 3, 4};
    ASSERT_TRUE(engineSide().generate_texture(handle, one, 1, 1));
    // One texel needs a single row of 256 bytes, which fits in the 3840 already there.
    EXPECT_EQ(ui->stats().staging_size, 1280u * 2 * 3 / 2);
}

TEST_F(UiRenderInterface, GeneratingNoPixelsGivesTheWhiteHandle) {
    makeUi();
    const uint8_t texel[4] = {0, 0, 0, 0};
    const int sizes[][2] = {{0, 5}, {5, 0}, {0, 0}};
    for (const auto &size : sizes) {
        // 77 is a value no call here should give back, so the check below proves that the handle
        // was written.
        TextureHandle handle = 77;
        EXPECT_TRUE(engineSide().generate_texture(handle, texel, size[0], size[1]));
        EXPECT_EQ(handle, uiengine::white_texture);
    }
    // Handing out the white handle does not make the white texture; only drawing with it does.
    EXPECT_EQ(ui->stats().textures, 0u);
}

TEST_F(UiRenderInterface, AnUnqueuedNameGivesTheTransparentTexture) {
    makeUi();
    TextureHandle handle = 77;
    int width = 0, height = 0;
    // A name that was never queued still counts as a successful load, of a 1 x 1 texture. Bytes
    // that fail to decode return false instead.
    EXPECT_TRUE(engineSide().load_texture(handle, width, height, "nobody-queued-this"));
    EXPECT_EQ(handle, uiengine::transparent_texture);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
}

TEST_F(UiRenderInterface, AReQueuedNameServesLaterLoadsWhileTheLoadedTextureStaysUntilReleased) {
    makeUi();
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    // Tightly packed RGBA rows, w × h × 4 bytes, the size queue_image_from_pixels expects.
    auto solid = [](Rgba c, int w, int h) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
        return bytes;
    };
    ui->queue_image_from_pixels("thumb", solid(red, 2, 3), 2, 3);
    TextureHandle first = 0, second = 0;
    int width = 0, height = 0;
    ASSERT_TRUE(engineSide().load_texture(first, width, height, "thumb"));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    // Queuing under a name in use replaces the image for later loads only. The two images differ
    // in size, 2 x 3 and 4 x 1, so the reported width and height tell which one was served.
    ui->queue_image_from_pixels("thumb", solid(green, 4, 1), 4, 1);
    ASSERT_TRUE(engineSide().load_texture(second, width, height, "thumb"));
    EXPECT_NE(first, second);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 1);
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        drawRect(r, 0, 0, 16, side, {255, 255, 255, 255}, first);
        drawRect(r, 16, 0, 32, side, {255, 255, 255, 255}, second);
    });
    EXPECT_TRUE(near(pixel(4, 4), red, 0)) << "the first texture keeps its pixels";
    EXPECT_TRUE(near(pixel(20, 4), green, 0));
    // After a release the name loads again, from the image it has now.
    engineSide().release_texture(first);
    TextureHandle third = 0;
    ASSERT_TRUE(engineSide().load_texture(third, width, height, "thumb"));
    // `first` has just been released, so a scheme that recycled handles would give its number back
    // here.
    EXPECT_GT(third, second) << "handles are never reused";
    EXPECT_EQ(width, 4);
}

TEST_F(UiRenderInterface, APngDecodesToTheBytesImageMagickReads) {
    AESK_NEEDS_PROGRAM("convert", "imagemagick");
    makeUi();
    aesk_testing::TempFolder folder("ui-png");
    const std::filesystem::path png = folder / "picture.png";
    // 5 x 3: the colour changes down the rows, the alpha across the columns.
    aesk_testing::checked_shell_output("convert -size 5x3 gradient:red-blue \\( -size 3x5 gradient:white-gray25 -rotate 90 "
                                       "\\) -alpha off -compose CopyOpacity -composite -depth 8 -define png:color-type=6 '" +
                                       png.string() + "'");
    // The expected texels are read back from the finished file and not worked out from the
    // gradients, so the test does not depend on how those are computed.
    const std::vector<uint8_t> expected = aesk_testing::checked_shell_bytes("convert '" + png.string() + "' -depth 8 rgba:-", 5 * 3 * 4);
    ui->queue_image_from_bytes("picture", fileBytes(png));
    TextureHandle handle = 0;
    int width = 0, height = 0;
    ASSERT_TRUE(engineSide().load_texture(handle, width, height, "picture"));
    ASSERT_EQ(width, 5);
    ASSERT_EQ(height, 3);
    // Each texel sampled at its centre onto a transparent background, where
    // the blend leaves colour × alpha and the alpha itself.
    makeTarget(5 * 4, 3 * 4);
    // Over an opaque background the resulting alpha would be 255 whatever the texel's was. Over an
    // empty one it comes through: (200, 0, 0, 128) reads back as (100, 0, 0, 128).
    frame({0, 0, 0, 0}, [&](uiengine::RenderInterface &r) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                drawRect(r, float(x * 4), float(y * 4), float(x * 4 + 4), float(y * 4 + 4), {255, 255, 255, 255}, handle,
                         (x + 0.5f) / 5.0f, (y + 0.5f) / 3.0f);
            }
        }
    });
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint8_t *e = &expected[size_t(y * 5 + x) * 4];
            EXPECT_TRUE(near(pixel(uint32_t(x * 4 + 1), uint32_t(y * 4 + 1)), blend({e[0], e[1], e[2], e[3]}, {0, 0, 0, 0})))
                << x << "," << y;
        }
    }
}

TEST_F(UiRenderInterface, CorruptImageBytesGiveNoTexture) {
    makeUi();
    // A valid PNG signature and the start of a header chunk that announces 13 bytes, of which
    // three follow. It is recognisable as PNG but cannot be decoded, while "text" below does not
    // begin like an image at all.
    std::vector<uint8_t> corrupt = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2, 3};
    ui->queue_image_from_bytes("broken", corrupt);
    ui->queue_image_from_bytes("text", {'h', 'e', 'l', 'l', 'o'});
    for (const char *name : {"broken", "text"}) {
        TextureHandle handle = 77;
        int width = 0, height = 0;
        EXPECT_FALSE(engineSide().load_texture(handle, width, height, name)) << name;
    }
    EXPECT_EQ(ui->stats().textures, 0u);
}

TEST_F(UiRenderInterface, RawPixelsThatMakeNoImageGiveTheTransparentTextureAndOneLine) {
    makeUi();
    struct Case {
        int width, height;
        size_t bytes;
    };
    // Zero and negative sides, then byte counts one below and one above the 64 that 4 x 4 needs.
    // The negative ones come with the 32 bytes their magnitudes would need, and 16385 x 1 with its
    // exact count, so only the size can refuse them. 65536 x 65536 is 2^32 pixels, which wraps to
    // 0 in 32 bits, so the size has to be worked out in a wider type.
    const Case cases[] = {
        {0, 4, 0},        {4, 0, 0},         {-2, 4, 32},         {4, -2, 32},        {4, 4, 63},
        {4, 4, 65},       {16385, 1, 16385 * 4}, {65536, 65536, 16}, {1 << 30, 4, 16}, {4, 4, 0},
    };
    for (const Case &c : cases) {
        ui->queue_image_from_pixels("bad", std::vector<uint8_t>(c.bytes, 0xAB), c.width, c.height);
        TextureHandle handle = 77;
        int width = 0, height = 0;
        // Capturing starts after the queuing, so the one line counted below is written by the
        // load.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(engineSide().load_texture(handle, width, height, "bad"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, uiengine::transparent_texture) << c.width << " x " << c.height << " in " << c.bytes;
        EXPECT_EQ(width, 1);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("\"bad\""), std::string::npos) << said;
    }
    EXPECT_EQ(ui->stats().textures, 0u);
}

TEST_F(UiRenderInterface, ATextureReleasedAfterItWasDrawnLivesUntilTheNextFrame) {
    makeUi();
    const uint8_t texel[4] = {0, 255, 0, 255};
    TextureHandle handle = 0;
    ASSERT_TRUE(engineSide().generate_texture(handle, texel, 1, 1));
    // Released while the recorded list that samples it is still to run, as
    // a mod thread may between the frame's end and its submission.
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, side, side, {255, 255, 255, 255}, handle); },
          [&] {
              // The handle is given up at once, but the texture must move to the retired list:
              // destroying it here would leave the recorded commands sampling an image that is
              // gone.
              engineSide().release_texture(handle);
              EXPECT_EQ(ui->stats().retired_textures, 1u);
          });
    EXPECT_TRUE(near(pixel(5, 5), {0, 255, 0, 255}, 0));
    // Read inside the callback, after start(), which is where the retired texture is let go.
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &) { EXPECT_EQ(ui->stats().retired_textures, 0u); });
}

TEST_F(UiRenderInterface, AnUnknownHandleDrawsWhiteWithOneLine) {
    makeUi();
    const Rgba colour = {10, 20, 30, 255};
    testing::internal::CaptureStderr();
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        drawRect(r, 0, 0, 16, side, colour, 12345);
        // A second, different unknown handle in the same frame: the one line is for both, not one
        // for each.
        drawRect(r, 16, 0, 32, side, colour, 999);
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(near(pixel(4, 4), colour, 0));
    EXPECT_TRUE(near(pixel(20, 4), colour, 0));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(UiRenderInterface, GeometryThatDoesNotFitIsDroppedBeforeAnythingGrows) {
    makeUi();
    const Vertex vertices[3] = {vertex(0, 0, {255, 0, 0, 255}), vertex(32, 0, {255, 0, 0, 255}),
                                vertex(0, 32, {255, 0, 0, 255})};
    const uint32_t pastTheEnd[3] = {0, 1, 3};
    const uint32_t fine[3] = {0, 1, 2};
    testing::internal::CaptureStderr();
    // Five draws that must each be dropped: an index one past the last vertex, a negative vertex
    // count, a negative index count, a count far beyond the array whose byte size exceeds 32 bits,
    // and no vertices at all. The count has to be judged before the array is read or a buffer
    // sized from it.
    frame({0, 0, 0, 255}, [&](uiengine::RenderInterface &r) {
        r.render_geometry(vertices, 3, pastTheEnd, 3, uiengine::white_texture, 0, 0);
        r.render_geometry(vertices, -3, fine, 3, uiengine::white_texture, 0, 0);
        r.render_geometry(vertices, 3, fine, -1, uiengine::white_texture, 0, 0);
        r.render_geometry(vertices, 0x7FFFFFFF, fine, 3, uiengine::white_texture, 0, 0);
        r.render_geometry(nullptr, 3, fine, 3, uiengine::white_texture, 0, 0);
    });
    const std::string said = testing::internal::GetCapturedStderr();
    // (2, 2) lies inside the triangle, so any of the draws getting through would turn it red.
    EXPECT_TRUE(near(pixel(2, 2), {0, 0, 0, 255}, 0));
    EXPECT_EQ(ui->stats().buffer_regrowths, 0u);
    // At most one line for all five, so bad geometry repeated every frame cannot flood the log.
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(UiRenderInterface, AFrameOfNoPixelsDrawsNothing) {
    makeUi();
    // Only the size told to start() is zero; the target keeps its 32 x 32 pixels, so the
    // background can still be read back.
    frame({9, 9, 9, 255}, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, side, side, {255, 0, 0, 255}); }, {}, 0, 0);
    EXPECT_TRUE(near(pixel(5, 5), {9, 9, 9, 255}, 0));
    // And the next real frame draws as usual.
    frame({9, 9, 9, 255}, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, side, side, {255, 0, 0, 255}); });
    EXPECT_TRUE(near(pixel(5, 5), {255, 0, 0, 255}, 0));
}

TEST_F(UiRenderInterface, TheEightSamplePathResolvesAndBlendsOverTheFrame) {
    // Asked of the real device, since the wrapper turns each request for 8 samples into one for 4.
    if ((device->getSampleCountsSupported(RenderFormat::B8G8R8A8_UNORM) & 4) == 0) {
        GTEST_SKIP() << "the device has no 4-sample targets to stand in for 8";
    }
    eightSamples = std::make_unique<EightSampleDevice>(device.get());
    makeUi(eightSamples.get());
    EXPECT_EQ(ui->stats().sample_count, 8u);
    EXPECT_EQ(eightSamples->pipelineSamples, (std::vector<uint32_t>{1, 1, 8})) << "drawing, laying over, multisampled";
    const Rgba background = {51, 102, 153, 255};
    const Rgba colour = {255, 0, 0, 128};
    // The second round draws into the multisampled target the first one left. If it were not
    // cleared again, the half-transparent red would add up and the pixel would miss its expected
    // value.
    for (int round = 0; round < 2; ++round) {
        frame(background, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, 16, side, colour); });
        // One unit more than usual, because the colour is blended twice: into the multisampled
        // target, then over the frame.
        EXPECT_TRUE(near(pixel(4, 10), blend(colour, background), 2)) << "inside";
        EXPECT_TRUE(near(pixel(24, 10), background, 0)) << "outside: the cleared target adds nothing";
    }
    EXPECT_EQ(std::count(eightSamples->textureSamples.begin(), eightSamples->textureSamples.end(), 8u), 1)
        << "the targets are made once for a size";
    // A new size makes new targets.
    makeTarget(24, 16);
    frame(background, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, 8, 16, colour); });
    EXPECT_TRUE(near(pixel(2, 2), blend(colour, background), 2));
    EXPECT_TRUE(near(pixel(20, 2), background, 0));
    EXPECT_EQ(std::count(eightSamples->textureSamples.begin(), eightSamples->textureSamples.end(), 8u), 2);
}

TEST_F(UiRenderInterface, WithoutProgramsForTheShaderFormatItLogsOnceAndDrawsNothing) {
    DxilInterface dxil(renderInterface.get());
    testing::internal::CaptureStderr();
    // The device stays the real one and only the interface reports DXIL, so the missing programs
    // are noticed while initialising, which is what the capture surrounds.
    makeUi(nullptr, &dxil);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(ui->stats().draws);
    // start(), the draw and end() must all stay callable without pipelines and leave the
    // background as it was.
    frame({9, 9, 9, 255}, [&](uiengine::RenderInterface &r) { drawRect(r, 0, 0, side, side, {255, 0, 0, 255}); });
    EXPECT_TRUE(near(pixel(5, 5), {9, 9, 9, 255}, 0));
}

}  // namespace
