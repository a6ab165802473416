// Painting through a recording render interface: what is drawn, in which
// order, under which scissor region, with which colours and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "log_capture.h"
#include "uiengine/context.h"
#include "uiengine/render_interface.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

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
    // Sources whose load succeeds, and what each handle given out stands
    // for ("atlas" or the source), while it is not released.
    std::set<std::string, std::less<>> loadable;
    std::map<TextureHandle, std::string> live;
    // Alpha of each generated texture, by handle.
    struct Pixels {
        int width = 0, height = 0;
        std::vector<std::uint8_t> alpha;
    };
    std::map<TextureHandle, Pixels> generated_pixels;
    TextureHandle next_loaded = 1000;

    void render_geometry(const Vertex* v, int nv, const std::uint32_t* idx, int ni, TextureHandle texture, float,
                         float) override {
        Draw d{{v, v + nv}, {idx, idx + ni}, texture, std::nullopt};
        if (scissor_on_) d.scissor = scissor_;
        for (std::uint32_t i : d.indices) EXPECT_LT(i, static_cast<std::uint32_t>(nv));
        draws.push_back(std::move(d));
    }
    void enable_scissor_region(bool enable) override { scissor_on_ = enable; }
    void set_scissor_region(int x, int y, int w, int h) override { scissor_ = {x, y, w, h}; }
    bool load_texture(TextureHandle& handle, int& width, int& height, std::string_view source) override {
        if (loadable.count(source) == 0) return false;
        handle = next_loaded++;
        width = height = 16;
        live[handle] = std::string(source);
        return true;
    }
    bool generate_texture(TextureHandle& handle, const std::uint8_t* rgba, int width, int height) override {
        handle = 2 + static_cast<TextureHandle>(generated++);
        live[handle] = "atlas";
        Pixels& p = generated_pixels[handle];
        p.width = width;
        p.height = height;
        for (int i = 0; i < width * height; ++i) p.alpha.push_back(rgba[i * 4 + 3]);
        return true;
    }
    void release_texture(TextureHandle handle) override {
        ++released;
        live.erase(handle);
    }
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

// Letter spacing given in dp or em is drawn at the width layout gave it: on
// a window 720 pixels high 3dp is 2px, and 0.1em of 20px text 2px, so each
// label draws its glyphs where the same label spaced by 2px does, inside
// the box laid out for it.
TEST(Paint, LetterSpacingIsDrawnInTheUnitsLayoutReadIt) {
    const char* const spacings[] = {"3dp", "0.1em"};
    for (const char* spacing : spacings) {
        SCOPED_TRACE(spacing);
        Context context("main", 1280, 720);
        ASSERT_TRUE(context.load_font_face(assets + "/LatoLatin-Regular.ttf"));
        ElementDocument* doc = context.create_document();
        Element* labels[2] = {};
        const std::string values[2] = {spacing, "2px"};
        for (int i = 0; i < 2; ++i) {
            labels[i] = doc->append_new("div");
            labels[i]->set_property("font-size", "20px");
            labels[i]->set_property("display", "inline-block");
            labels[i]->set_property("letter-spacing", values[i]);
            labels[i]->append_child(doc->create_text("Install Mods"));
        }
        Recorder recorder;
        context.render(recorder);
        ASSERT_EQ(recorder.draws.size(), 2u);
        const Draw& spaced = recorder.draws[0];
        const Draw& reference = recorder.draws[1];
        EXPECT_NEAR(labels[0]->box().width, labels[1]->box().width, 0.01f);
        ASSERT_EQ(spaced.vertices.size(), reference.vertices.size());
        // Glyphs snap to whole pixels from where their label starts: a pixel
        // apart at most, where a wrong spacing adds up glyph by glyph.
        for (std::size_t v = 0; v < spaced.vertices.size(); ++v) {
            EXPECT_NEAR(spaced.vertices[v].x - spaced.vertices[0].x, reference.vertices[v].x - reference.vertices[0].x, 1.01f)
                << v;
        }
        EXPECT_LE(spaced.max_x(), labels[0]->box().left + labels[0]->box().width + 1.0f);
    }
}

// What a draw shows, with its texture named by what it holds, so that the
// draws of two contexts compare. Glyphs sit where their atlas packed them,
// which differs between contexts: they compare by the coverage each quad
// shows instead of by texture coordinates.
struct Shown {
    std::vector<std::array<float, 4>> positions;  // x, y, u, v (u, v 0 for glyphs)
    std::vector<std::uint8_t> glyphs;
    std::vector<std::array<int, 4>> colours;
    std::vector<std::uint32_t> indices;
    std::string texture;
    std::optional<std::array<int, 4>> scissor;
    bool operator==(const Shown&) const = default;
};

// Failures name each draw by its texture, size and first vertex.
void PrintTo(const Shown& s, std::ostream* out) {
    *out << s.texture << " " << s.positions.size() << "v";
    if (!s.positions.empty()) {
        *out << " at " << s.positions[0][0] << "," << s.positions[0][1] << " rgba " << s.colours[0][0] << ","
             << s.colours[0][1] << "," << s.colours[0][2] << "," << s.colours[0][3];
    }
    if (s.scissor) *out << " scissor " << (*s.scissor)[0] << "," << (*s.scissor)[1];
}

std::vector<Shown> shown(const Recorder& recorder) {
    std::vector<Shown> out;
    for (const Draw& d : recorder.draws) {
        Shown s;
        for (const Vertex& v : d.vertices) {
            s.positions.push_back({v.x, v.y, v.u, v.v});
            s.colours.push_back({v.red, v.green, v.blue, v.alpha});
        }
        s.indices = d.indices;
        const auto pixels = recorder.generated_pixels.find(d.texture);
        if (pixels != recorder.generated_pixels.end()) {
            const Recorder::Pixels& p = pixels->second;
            for (std::size_t q = 0; q + 3 < d.vertices.size(); q += 4) {
                const int x0 = static_cast<int>(std::lround(d.vertices[q].u * p.width));
                const int y0 = static_cast<int>(std::lround(d.vertices[q].v * p.height));
                const int x1 = static_cast<int>(std::lround(d.vertices[q + 2].u * p.width));
                const int y1 = static_cast<int>(std::lround(d.vertices[q + 2].v * p.height));
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) s.glyphs.push_back(p.alpha[static_cast<std::size_t>(y) * p.width + x]);
                }
            }
            for (auto& position : s.positions) position[2] = position[3] = 0.0f;
        }
        const auto it = recorder.live.find(d.texture);
        s.texture = d.texture == white_texture         ? "white"
                    : d.texture == transparent_texture ? "transparent"
                    : it != recorder.live.end()        ? it->second
                                                       : "released";
        s.scissor = d.scissor;
        out.push_back(std::move(s));
    }
    return out;
}

// After a first frame, each change must show in the next: its draws are
// those of a context that starts out changed. Nothing drawn may use a
// texture that was given back.
TEST(Paint, EveryChangeAfterAFrameShowsInTheNext) {
    const char* rml = R"(<rml><head><style>
div { font-family: Lato; font-size: 20px; }
.on { background-color: #00ff0080; }
#label:hover { color: #0000ff; }
#list.on div { color: #0000ff; }
#list:hover div { color: #00ff00; }
#list > #label { background-color: #123456; }
[data-mark] { opacity: 0.5; }
</style></head><body>
<div id="row" style="background-color: #102030; height: 30px; color: #ffffff">Row one</div>
<div id="list" style="overflow: hidden; height: 40px; width: 300px">
 <div style="height: 30px; background-color: #400000">First</div>
 <div style="height: 30px; background-color: #500000">Second</div>
</div>
<div id="label" style="border-bottom: 2px #ff00ff">Smile &#x263A;</div>
<img id="picture" src="tex:a" style="width: 20px; height: 20px"/>
</body></rml>)";
    using Change = std::function<void(Context&, ElementDocument&, Recorder&)>;
    auto element = [](ElementDocument& d, const char* id) {
        Element* e = d.get_element_by_id(id);
        EXPECT_NE(e, nullptr) << id;
        return e;
    };
    const struct Case {
        const char* name;
        Change change;
        bool visible = true;         // the picture differs from the first
        bool late_fallback = false;  // the fallback face loads as the change
    } cases[] = {
        {"text", [&](Context&, ElementDocument& d, Recorder&) { element(d, "row")->child(0)->set_text("Row two, longer"); }},
        {"colour", [&](Context&, ElementDocument& d, Recorder&) { element(d, "row")->set_property("color", "#ff8000"); }},
        {"background", [&](Context&, ElementDocument& d, Recorder&) { element(d, "row")->set_property("background-color", "#ffffff"); }},
        {"opacity", [&](Context&, ElementDocument& d, Recorder&) { element(d, "list")->set_property("opacity", "0.25"); }},
        {"class", [&](Context&, ElementDocument& d, Recorder&) { element(d, "label")->set_class("on", true); }},
        {"hover", [&](Context&, ElementDocument& d, Recorder&) { element(d, "label")->set_pseudo_class(PseudoClass::Hover, true); }},
        {"font size", [&](Context&, ElementDocument& d, Recorder&) { element(d, "label")->set_property("font-size", "31px"); }},
        {"class above", [&](Context&, ElementDocument& d, Recorder&) { element(d, "list")->set_class("on", true); }},
        {"hover above", [&](Context&, ElementDocument& d, Recorder&) { element(d, "list")->set_pseudo_class(PseudoClass::Hover, true); }},
        {"attribute", [&](Context&, ElementDocument& d, Recorder&) { element(d, "label")->set_attribute("data-mark", "1"); }},
        {"moved", [&](Context&, ElementDocument& d, Recorder&) {
             element(d, "list")->append_child(d.take_child(element(d, "label")));
         }},
        {"sheet", [&](Context&, ElementDocument& d, Recorder&) {
             d.add_style_sheet(StyleSheet::parse("div { border-left: 3px #ffff00; }", "more.rcss"));
         }},
        {"visibility", [&](Context&, ElementDocument& d, Recorder&) { element(d, "label")->set_property("visibility", "hidden"); }},
        {"window size", [&](Context& c, ElementDocument&, Recorder&) { c.set_dimensions(800, 600); }},
        {"scroll", [&](Context&, ElementDocument& d, Recorder&) { element(d, "list")->set_scroll_top(12.0f); }},
        {"removed", [&](Context&, ElementDocument& d, Recorder&) { d.remove_child(element(d, "row")); }},
        {"added", [&](Context&, ElementDocument& d, Recorder&) { d.set_inner_rml("<div>New</div>" + d.inner_rml()); }},
        {"image source", [&](Context&, ElementDocument& d, Recorder&) { element(d, "picture")->set_attribute("src", "tex:b"); }},
        {"image released", [&](Context& c, ElementDocument&, Recorder& r) { c.release_image(r, "tex:a"); }, false},
        {"image released for good", [&](Context& c, ElementDocument&, Recorder& r) {
             c.release_image(r, "tex:a");
             r.loadable.erase("tex:a");
         }},
        {"fallback face", [&](Context& c, ElementDocument&, Recorder&) {
             ASSERT_TRUE(c.load_font_face(assets + "/DejaVuSans.ttf", true));
         }, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Images that cannot be loaded say so; that is not looked at here.
        LogCapture quiet;
        auto make = [&](Context& context, Recorder& recorder) {
            recorder.loadable = {"tex:a", "tex:b"};
            EXPECT_TRUE(context.load_font_face(assets + "/LatoLatin-Regular.ttf"));
            if (!test.late_fallback) { EXPECT_TRUE(context.load_font_face(assets + "/DejaVuSans.ttf", true)); }
            ElementDocument* d = context.load_document_from_memory(rml, "change.rml");
            EXPECT_NE(d, nullptr);
            return d;
        };
        // Drawn, changed, drawn again.
        Context cached("main", 1280, 720);
        Recorder cached_recorder;
        ElementDocument* cached_doc = make(cached, cached_recorder);
        ASSERT_NE(cached_doc, nullptr);
        cached.render(cached_recorder);
        const std::vector<Shown> before = shown(cached_recorder);
        test.change(cached, *cached_doc, cached_recorder);
        cached_recorder.draws.clear();
        cached.render(cached_recorder);
        const std::vector<Shown> after = shown(cached_recorder);
        // Changed before its first frame: nothing drawn before to keep.
        Context reference("main", 1280, 720);
        Recorder reference_recorder;
        ElementDocument* reference_doc = make(reference, reference_recorder);
        ASSERT_NE(reference_doc, nullptr);
        test.change(reference, *reference_doc, reference_recorder);
        reference.render(reference_recorder);

        EXPECT_EQ(after, shown(reference_recorder));
        if (test.visible) { EXPECT_NE(after, before); }
        for (const Shown& s : after) EXPECT_NE(s.texture, "released");
    }
}

}  // namespace
