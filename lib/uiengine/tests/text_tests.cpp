// Text: shaping and kerning against HarfBuzz's own hb-shape, line breaks of
// laid-out text, and glyphs drawn through the atlas against hb-view.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "font_engine.h"
#include "log_capture.h"
#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/context.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

// The directory comes from a macro set at build time. This string has to stay above the two font
// paths, because objects in one source file are initialised from top to bottom and both paths are
// built from it.
const std::string assets = UIENGINE_TEST_ASSETS;
const std::string lato = assets + "/LatoLatin-Regular.ttf";
const std::string dejavu = assets + "/DejaVuSans.ttf";

// Loads the four Lato styles, then DejaVu with the flag set, which file_of later relies on to tell
// the two families apart. A failed ASSERT leaves only this helper, not the calling test, and the
// macro needs the void return type.
void load_test_fonts(Context& context) {
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        ASSERT_TRUE(context.load_font_face(assets + "/LatoLatin-" + style + ".ttf"));
    }
    ASSERT_TRUE(context.load_font_face(dejavu, true));
}

// One glyph as hb-shape reports it. The cluster is a byte offset into the text given to hb-shape,
// so it restarts at 0 for each call.
struct RefGlyph {
    std::uint32_t glyph;
    std::uint32_t cluster;
    float advance;
};

// hb-shape's glyphs in font units, or at a pixel size in whole pixels.
std::vector<RefGlyph> hb_shape(const std::string& font, const std::string& text, int size = 0,
                               const std::string& features = "") {
    // Numeric glyph ids and UTF-8 byte clusters make the output comparable with ShapedGlyph. The
    // "--" ends the options, so a text that starts with a dash is still read as text. Further
    // options go in right after the program name, ahead of that marker.
    std::vector<std::string> argv = {"hb-shape", "--output-format=json", "--no-glyph-names", "--utf8-clusters", font, "--", text};
    if (size > 0) argv.insert(argv.begin() + 1, "--font-size=" + std::to_string(size));
    if (!features.empty()) argv.insert(argv.begin() + 1, "--features=" + features);
    const auto output = uiengine_tests::run(argv);
    std::vector<RefGlyph> out;
    // A failed run gives an empty list, which the callers' count or width checks then report.
    if (!output) return out;
    // The three groups are glyph id, cluster and advance. The offsets dx and dy have to be present
    // but are not captured, so no test compares them.
    static const std::regex glyph(R"re(\{"g":(\d+),"cl":(\d+),"dx":-?\d+,"dy":-?\d+,"ax":(-?\d+))re");
    for (auto it = std::sregex_iterator(output->begin(), output->end(), glyph); it != std::sregex_iterator(); ++it) {
        out.push_back({static_cast<std::uint32_t>(std::stoul((*it)[1])), static_cast<std::uint32_t>(std::stoul((*it)[2])),
                       std::stof((*it)[3])});
    }
    return out;
}

// Weight and slant are ignored: a face without the fallback flag maps to the Regular file, so the
// answer only suits faces selected at weight 400, upright.
const std::string& file_of(const FontFace* face) {
    static const std::string none;
    if (face == nullptr) return none;
    return face->fallback ? dejavu : lato;
}

TEST(Text, ShapingAndKerningMatchHbShape) {
    AESK_NEEDS_PROGRAM("hb-shape", "libharfbuzz-bin");
    Context context("main", 1920, 1080);
    load_test_fonts(context);
    FontEngine& fonts = context.fonts();
    const FontFace* face = fonts.select("Lato", 400, false);
    ASSERT_NE(face, nullptr);
    struct Row {
        const char* text;
        float letter_spacing;
    };
    // The rows cover kerned pairs, accented letters, a symbol outside Lato, and ligature
    // candidates. "office fluff" comes twice because letter spacing is expected to switch its
    // ligatures off.
    const Row rows[] = {
        {"AVATAR Wave", 0.0f},        {"To Yo Ta Vo LT", 0.0f},      {"Kerning: WAVE, Tokyo.", 0.0f},
        {"Größe Ærø ŽŠČ naïve", 0.0f}, {"Smile \xE2\x98\xBA here", 0.0f}, {"office fluff", 0.0f},
        {"office fluff", 2.0f},
    };
    for (const Row& row : rows) {
        for (int size : {18, 20, 28, 36}) {
            SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(size) + " spacing " +
                         std::to_string(row.letter_spacing));
            std::vector<ShapedGlyph> glyphs;
            const float width = fonts.shape(row.text, {face, static_cast<float>(size), row.letter_spacing}, &glyphs);
            // The measured width is the cached one and the sum of the glyphs.
            EXPECT_EQ(fonts.shape(row.text, {face, static_cast<float>(size), row.letter_spacing}), width);
            float sum = 0.0f;
            for (const ShapedGlyph& g : glyphs) sum += g.x_advance;
            EXPECT_NEAR(sum, width, 1e-3f);
            // Each run of one face against hb-shape of that face's file.
            const std::string text = row.text;
            std::size_t g = 0;
            while (g < glyphs.size()) {
                // hb-shape works with one font at a time, so a row is cut where the face changes.
                // If only the smile in "Smile ☺ here" comes from the fallback, the runs start at
                // bytes 0, 6 and 9, and the middle one is text.substr(6, 3). The scan accepts
                // glyph g itself, so each pass moves forward.
                std::size_t end = g;
                while (end < glyphs.size() && glyphs[end].face == glyphs[g].face) ++end;
                const std::uint32_t begin_byte = glyphs[g].cluster;
                const std::uint32_t end_byte = end < glyphs.size() ? glyphs[end].cluster : static_cast<std::uint32_t>(text.size());
                const std::string run = text.substr(begin_byte, end_byte - begin_byte);
                const std::string& file = file_of(glyphs[g].face);
                // The reference must drop the same ligatures as the engine does under letter
                // spacing, or the glyph counts would differ.
                const std::string features = row.letter_spacing != 0.0f ? "-liga,-clig" : "";
                const auto units = hb_shape(file, run, 0, features);
                const auto pixels = hb_shape(file, run, size, features);
                // These two are fatal because the loop below indexes units, pixels and glyphs with
                // the same k.
                ASSERT_EQ(units.size(), end - g) << run;
                ASSERT_EQ(pixels.size(), end - g) << run;
                // Font units to pixels: at size 20 with 2000 units per em the scale is 0.01, so an
                // advance of 1200 units is 12 pixels.
                const float scale = static_cast<float>(size) / glyphs[g].face->units_per_em;
                for (std::size_t k = 0; k < units.size(); ++k) {
                    const ShapedGlyph& mine = glyphs[g + k];
                    // Letter spacing is added once per cluster, on its last glyph. When two glyphs
                    // share a cluster, the first is expected to have its plain advance. The test
                    // for the last k comes first and keeps units[k + 1] in range.
                    const bool cluster_ends = k + 1 == units.size() || units[k + 1].cluster != units[k].cluster;
                    const float spacing = cluster_ends ? row.letter_spacing : 0.0f;
                    EXPECT_EQ(mine.glyph, units[k].glyph) << run << " glyph " << k;
                    // The engine counts clusters from the start of the row and hb-shape from the
                    // start of the run, hence the added begin_byte.
                    EXPECT_EQ(mine.cluster, units[k].cluster + begin_byte) << run << " glyph " << k;
                    EXPECT_NEAR(mine.x_advance, units[k].advance * scale + spacing, 1e-3f) << run << " glyph " << k;
                    // At a pixel size hb-shape rounds the advance and the
                    // kerning each to whole pixels.
                    EXPECT_NEAR(mine.x_advance, pixels[k].advance + spacing, 1.0f) << run << " glyph " << k;
                }
                g = end;
            }
        }
    }
    // The smile is not in Lato: hb-shape gives Lato's missing glyph, and the
    // engine takes it from the fallback face.
    const auto missing = hb_shape(lato, "\xE2\x98\xBA");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].glyph, 0u);
    std::vector<ShapedGlyph> smile;
    fonts.shape("\xE2\x98\xBA", {face, 20.0f, 0.0f}, &smile);
    ASSERT_EQ(smile.size(), 1u);
    EXPECT_TRUE(smile[0].face->fallback);
    EXPECT_NE(smile[0].glyph, 0u);
}

// Laid-out text breaks where greedy filling with hb-shape's widths breaks:
// each line fits, and the line with the next word would not.
TEST(Text, LineBreaksFollowShapedWidths) {
    AESK_NEEDS_PROGRAM("hb-shape", "libharfbuzz-bin");
    const std::string sentence =
        "Choose the game image to start, then press Start Game. Mods found in the mods folder appear in the list "
        "below; toggle them before the game runs.";
    Context context("main", 1920, 1080);
    load_test_fonts(context);
    for (const int size : {18, 20, 28, 36}) {
        for (const int width : {150, 333, 700}) {
            SCOPED_TRACE(std::to_string(size) + " px in " + std::to_string(width));
            ElementDocument* doc = context.create_document();
            Element* div = doc->append_new("div");
            div->set_property("font-family", "Lato");
            div->set_property("font-size", std::to_string(size) + "px");
            div->set_property("width", std::to_string(width) + "px");
            Element* text = div->append_child(doc->create_text(sentence));
            (void)div->box();
            // The fragments are read only after the discarded box() call above, which is made for
            // the layout it brings about.
            const auto& fragments = text->fragments();
            // At least two lines are needed, or no break would be tested at all.
            ASSERT_GT(fragments.size(), 1u);
            const std::string& shown = text->display_text();
            std::string joined;
            for (std::size_t i = 0; i < fragments.size(); ++i) {
                const TextFragment& f = fragments[i];
                const std::string line = shown.substr(f.begin, f.end - f.begin);
                // Lines are rejoined with a single space, so equality with the sentence at the end
                // shows that each break used up one space and lost no other character.
                joined += (joined.empty() ? "" : " ") + line;
                float reference = 0.0f;
                // 2000 is Lato's units per em: at 18 px an advance of 1000 units gives 1000 * 18 /
                // 2000 = 9 pixels.
                for (const RefGlyph& g : hb_shape(lato, line)) reference += g.advance * size / 2000.0f;
                EXPECT_NEAR(f.width, reference, 0.01f) << line;
                EXPECT_LE(f.width, static_cast<float>(width)) << line;
                if (i + 1 < fragments.size()) {
                    const TextFragment& next = fragments[i + 1];
                    const std::string rest = shown.substr(next.begin, next.end - next.begin);
                    // Takes the next line's first word. When that line is a single word, find
                    // returns npos and substr takes it whole. The longer line is shaped as one
                    // string, so the space and any kerning around it count too.
                    const std::string longer = line + " " + rest.substr(0, rest.find(' '));
                    float longer_width = 0.0f;
                    for (const RefGlyph& g : hb_shape(lato, longer)) longer_width += g.advance * size / 2000.0f;
                    EXPECT_GT(longer_width, static_cast<float>(width)) << longer;
                    EXPECT_GT(next.baseline, f.baseline);
                }
            }
            EXPECT_EQ(joined, sentence);
            context.unload_document(doc);
        }
    }
}

// One line drawn from the atlas at whole-pixel pen positions matches
// hb-view's rendering of the same line, and drawing it again packs nothing.
TEST(Text, AtlasLineMatchesHbView) {
    AESK_NEEDS_PROGRAM("hb-view", "libharfbuzz-bin");
    Context context("main", 1920, 1080);
    load_test_fonts(context);
    FontEngine& fonts = context.fonts();
    const FontFace* face = fonts.select("Lato", 400, false);
    const std::string line = "Launcher Settings Wave";
    const int size = 36;
    aesk_testing::TempFolder folder("text");
    const auto png = folder / "line.png";
    // With no margin the image starts at the line's own extents, so both drawings share an origin.
    ASSERT_TRUE(uiengine_tests::run({"hb-view", "--font-size=" + std::to_string(size), "--margin=0", "-O", "png", "-o",
                                     png.string(), lato, "--", line}));
    const auto reference = uiengine_tests::read_png(png);
    ASSERT_TRUE(reference.has_value());
    // hb-view's image is the line's extents: the ascender at the top.
    const int width = reference->width, height = reference->height;
    // Distance in pixels from the image's top down to the baseline, which draw() uses to place the
    // glyphs.
    const float ascent = face->ascender * size / face->units_per_em;
    std::vector<ShapedGlyph> glyphs;
    fonts.shape(line, {face, static_cast<float>(size), 0.0f}, &glyphs);
    GlyphAtlas& atlas = fonts.atlas(face, static_cast<float>(size));
    // Composes the line into a greyscale image of the reference's size. It is called twice: first
    // to fill the atlas and give the pixels to compare, then to show that the atlas stays
    // unchanged.
    auto draw = [&]() {
        std::vector<int> image(static_cast<std::size_t>(width) * height, 0);
        float pen = 0.0f;
        for (const ShapedGlyph& g : glyphs) {
            const AtlasGlyph& a = fonts.glyph(atlas, g.glyph);
            // left moves the bitmap right from the pen, while top and y_offset move it up, so they
            // are subtracted in an image whose rows run downwards. With the baseline at row 36 and
            // a top of 26, the bitmap starts at row 10.
            const int x0 = static_cast<int>(std::lround(pen + g.x_offset)) + a.left;
            const int y0 = static_cast<int>(std::lround(ascent - g.y_offset)) - a.top;
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    const int px = x0 + x, py = y0 + y;
                    if (px < 0 || py < 0 || px >= width || py >= height) continue;
                    int& d = image[static_cast<std::size_t>(py) * width + px];
                    // Coverage adds up where neighbouring glyphs overlap and is capped at 255,
                    // full ink.
                    d = std::min(255, d + atlas.coverage[static_cast<std::size_t>(a.y + y) * atlas.width + a.x + x]);
                }
            }
            // The pen keeps its fraction and only the drawing position is rounded, so rounding
            // errors do not add up along the line.
            pen += g.x_advance;
        }
        return image;
    };
    const std::vector<int> mine = draw();
    long total = 0, ink = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // hb-view draws dark on white, so the channel is inverted to give coverage like ours.
            const int theirs = 255 - reference->pixel(x, y)[0];
            const int ours = mine[static_cast<std::size_t>(y) * width + x];
            total += std::abs(theirs - ours);
            ink += theirs;
        }
    }
    // Guards the division below. The limit is relative: a summed difference of 5000 over 100000 of
    // ink is 0.05 and passes.
    ASSERT_GT(ink, 0);
    // Pen positions rounded to whole pixels move edges by up to half a
    // pixel; the shapes themselves must agree.
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(ink), 0.1) << "difference per unit of ink";
    // Drawing the line again finds every glyph in the atlas.
    const std::uint64_t version = atlas.version;
    const std::uint64_t misses = atlas.misses;
    (void)draw();
    EXPECT_EQ(atlas.version, version);
    EXPECT_EQ(atlas.misses, misses);
}

// A family that is not loaded stands in with the default face, reported once.
TEST(Text, MissingFamilyFallsBackWithOneWarning) {
    Context context("main", 1920, 1080);
    load_test_fonts(context);
    // Capture starts after the fonts are loaded, so the counts below cover only the selects and
    // the failed load.
    LogCapture log;
    const FontFace* a = context.fonts().select("'No Such Face', Lato", 700, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->family, "Lato");
    EXPECT_EQ(a->weight, 700);
    const FontFace* b = context.fonts().select("No Such Face", 400, true);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->italic);
    EXPECT_FALSE(b->fallback);
    (void)context.fonts().select("No Such Face", 400, false);
    // Three selects named the missing family, with different weights and slants, and together they
    // log one line.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(context.load_font_face(assets + "/missing.ttf"));
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
