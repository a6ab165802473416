// Painting through a recording render interface: what is drawn, in which
// order, under which scissor region, with which colours and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "uiengine/context.h"
#include "uiengine/render_interface.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;

const std::string assets = UIENGINE_TEST_ASSETS;

struct Draw {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    TextureHandle texture;
    std::optional<std::array<int, 4>> scissor;
    float min_x() const { return std::min_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.x < b.x; })->x; }
    float min_y() const { return std::min_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.y < b.y; })->y; }
    float max_x() const { return std::max_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.x < b.x; })->x; }
    float max_y() const { return std::max_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.y < b.y; })->y; }
};

class Recorder final : public RenderInterface {
public:
    std::vector<Draw> draws;
    int generated = 0;
    int released = 0;

    void render_geometry(const Vertex* v, int nv, const std::uint32_t* idx, int ni, TextureHandle texture, float,
                         float) override {
        Draw d{{v, v + nv}, {idx, idx + ni}, texture, std::nullopt};
        if (scissor_on_) d.scissor = scissor_;
        for (std::uint32_t i : d.indices) EXPECT_LT(i, static_cast<std::uint32_t>(nv));
        draws.push_back(std::move(d));
    }
    void enable_scissor_region(bool enable) override { scissor_on_ = enable; }
    void set_scissor_region(int x, int y, int w, int h) override { scissor_ = {x, y, w, h}; }
    bool load_texture(TextureHandle&, int&, int&, std::string_view) override { return false; }
    bool generate_texture(TextureHandle& handle, const std::uint8_t*, int, int) override {
        handle = 2 + static_cast<TextureHandle>(generated++);
        return true;
    }
    void release_texture(TextureHandle) override { ++released; }
    void set_transform(const float*) override {}

private:
    bool scissor_on_ = false;
    std::array<int, 4> scissor_{};
};

// Boxes are told apart by the red channel of their background.
TEST(Paint, DocumentOrderScissorsAndOpacity) {
    Context context("main", 1280, 720);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><body>
<div id="a" style="background-color: #010000; height: 50px"></div>
<div id="clip" style="background-color: #020000; overflow: hidden; width: 200px; height: 100px; padding: 5px; border: 3px solid #030000">
 <div id="b" style="background-color: #040000; height: 300px; opacity: 0.5">
  <div id="c" style="background-color: #050000; height: 20px; opacity: 0.5"></div>
 </div>
 <div id="inner" style="overflow: hidden; position: absolute; left: 150px; top: 60px; width: 100px; height: 100px; background-color: #060000">
  <div id="d" style="background-color: #070000; height: 10px"></div>
 </div>
</div>
<div id="hidden" style="visibility: hidden; background-color: #080000; height: 5px"><div id="e" style="visibility: visible; background-color: #090000; height: 5px"></div></div>
<div id="none" style="display: none; background-color: #0a0000; height: 5px"></div>
<div id="last" style="background-color: #0b0000c0; height: 5px; border-radius: 2px"></div>
</body></rml>)",
                                                             "paint.rml");
    ASSERT_NE(doc, nullptr);
    Recorder recorder;
    context.render(recorder);
    struct Row {
        std::uint8_t red;          // background
        std::optional<std::array<int, 4>> scissor;
        std::uint8_t alpha;        // of the background's vertices
    };
    // The clip box's padding box is at (3, 53) sized 210 × 110; the inner
    // box, placed on the window, is clipped by it too.
    const std::array<int, 4> outer_clip{3, 53, 210, 110};
    const std::array<int, 4> inner_clip{150, 60, 63, 100};
    const Row rows[] = {
        {1, std::nullopt, 255}, {2, std::nullopt, 255}, {4, outer_clip, 128}, {5, outer_clip, 64},
        {6, outer_clip, 255},   {7, inner_clip, 255},   {9, std::nullopt, 255}, {11, std::nullopt, 192},
    };
    // One draw per box: its background fan (centre first), then its border.
    std::vector<const Draw*> backgrounds;
    for (const Draw& d : recorder.draws) backgrounds.push_back(&d);
    ASSERT_EQ(backgrounds.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(static_cast<int>(rows[i].red));
        const Draw& d = *backgrounds[i];
        EXPECT_EQ(d.vertices.front().red, rows[i].red);
        EXPECT_EQ(d.vertices.front().alpha, rows[i].alpha);
        EXPECT_EQ(d.texture, white_texture);
        EXPECT_EQ(d.scissor.has_value(), rows[i].scissor.has_value());
        if (d.scissor && rows[i].scissor) {
            EXPECT_EQ(*d.scissor, *rows[i].scissor);
        }
    }
    // Background and border of one box cover its border box exactly.
    Element* clip = doc->get_element_by_id("clip");
    const LayoutBox& b = clip->box();
    const Draw& clip_draw = *backgrounds[1];
    EXPECT_FLOAT_EQ(clip_draw.min_x(), b.left);
    EXPECT_FLOAT_EQ(clip_draw.min_y(), b.top);
    EXPECT_FLOAT_EQ(clip_draw.max_x(), b.left + b.width);
    EXPECT_FLOAT_EQ(clip_draw.max_y(), b.top + b.height);
}

// Text is drawn from its atlas texture; once warm, painting the same frame
// again generates no texture.
TEST(Paint, TextUsesTheAtlasAndStopsUploadingOnceWarm) {
    Context context("main", 1280, 720);
    ASSERT_TRUE(context.load_font_face(assets + "/LatoLatin-Regular.ttf"));
    ASSERT_TRUE(context.load_font_face(assets + "/DejaVuSans.ttf", true));
    ElementDocument* doc = context.create_document();
    Element* label = doc->append_new("div");
    label->set_property("font-size", "20px");
    label->set_property("color", "#336699");
    label->set_property("opacity", "0.5");
    label->append_child(doc->create_text("Settings \xE2\x98\xBA"));
    Recorder first;
    context.render(first);
    // Two faces, two atlases, one texture each.
    EXPECT_EQ(first.generated, 2);
    ASSERT_EQ(first.draws.size(), 2u);
    for (const Draw& d : first.draws) {
        EXPECT_GE(d.texture, 2u);
        EXPECT_EQ(d.vertices.front().blue, 0x99);
        EXPECT_EQ(d.vertices.front().alpha, 128);
    }
    // Six glyphs of Lato with ink ("tti" is one ligature, as hb-shape has
    // it), one of DejaVu.
    EXPECT_EQ(first.draws[0].indices.size(), 6u * 6u);
    EXPECT_EQ(first.draws[1].indices.size(), 6u);
    Recorder again;
    context.render(again);
    EXPECT_EQ(again.generated, 0);
    EXPECT_EQ(again.draws.size(), 2u);
    label->set_property("color", "#ff0000");
    Recorder recoloured;
    context.render(recoloured);
    EXPECT_EQ(recoloured.generated, 0);
    EXPECT_EQ(doc->layout_passes(), 1u);
    context.release_textures(recoloured);
    EXPECT_EQ(recoloured.released, 2);
}

}  // namespace
