// Painting through the CPU rasteriser against Chromium's screenshot of the
// same document, and images drawn at their intrinsic size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "log_capture.h"
#include "aesk_testing/uiengine/rasteriser.h"
#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/context.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;
using uiengine_tests::Image;
using uiengine_tests::Rasteriser;

// One size serves Chromium's screenshot, the engine's window and the rasteriser's canvas, so pixel
// (x, y) means the same spot in both pictures. The furthest box, "wide", ends at x 470 and y 290,
// which keeps the boxes clear of the picture's edge, where uniform_around() refuses pixels.
constexpr int page_width = 480, page_height = 320;

// Each box is placed absolutely so that what is compared is painting, not
// layout. Opacity sits on boxes whose children do not overlap anything they
// paint over, where a browser's group opacity and multiplied vertex
// colours agree.
constexpr const char* paint_rml = R"rml(<rml><body>
<div id="plain" class="box" style="left: 10px; top: 10px; background-color: #3366cc"></div>
<div id="sides" class="box" style="left: 100px; top: 10px; background-color: #eeeeee; border-width: 6px 10px 14px 4px; border-color: #cc0000 #00aa00 #0000cc #cccc00"></div>
<div id="round" class="box" style="left: 190px; top: 10px; background-color: #884422; border: 8px solid #224488; border-radius: 24px"></div>
<div id="corners" class="box" style="left: 280px; top: 10px; background-color: #228844; border: 10px solid #114422; border-top-left-radius: 35px; border-top-right-radius: 8px; border-bottom-left-radius: 20px"></div>
<div id="circle" class="box" style="left: 370px; top: 10px; background-color: #aa22aa; border-radius: 50%"></div>
<div id="faded" class="box" style="left: 10px; top: 100px; background-color: #0000ff; opacity: 0.5"></div>
<div id="group" class="box" style="left: 100px; top: 100px; opacity: 0.5"><div id="inner" style="width: 40px; height: 40px; margin: 10px; background-color: #00aa00; opacity: 0.6"></div></div>
<div id="under" class="box" style="left: 190px; top: 100px; background-color: #ffcc00"></div>
<div id="over" class="box" style="left: 220px; top: 130px; background-color: rgba(0, 0, 255, 0.5); border: 5px solid rgba(0, 0, 0, 0.25)"></div>
<div id="clip" style="position: absolute; left: 330px; top: 100px; width: 100px; height: 60px; overflow: hidden; border: 4px solid #444444; background-color: #ffffff">
 <div id="clipped" style="position: absolute; left: 50px; top: 20px; width: 200px; height: 200px; background-color: #ff6600"></div>
</div>
<div id="wide" style="position: absolute; left: 10px; top: 200px; width: 460px; height: 90px; background-color: #cceeff; border: 3px solid #003366; border-radius: 12px 40px"></div>
</body></rml>)rml";

// Both renderers get this same text: the engine as a style sheet, Chromium inside its style
// element. With border-box sizing a border eats into the 60 by 60 pixels instead of adding to
// them: "sides" keeps 60 - 4 - 10 = 46 by 60 - 6 - 14 = 40 inside its borders.
constexpr const char* paint_rcss = "* { box-sizing: border-box; } .box { position: absolute; width: 60px; height: 60px; }";

// Builds Chromium's page from the engine's own markup, so the two cannot drift apart. The body
// element is cut out of paint_rml and set below a style block that clears the browser's default
// margins and paints the page white. The zero-width solid border in that block matters for
// "sides", which gives widths and colours but no border style: CSS would draw no border there
// without a style.
std::string chromium_paint_page() {
    std::string rml = paint_rml;
    // Both tags must be present in paint_rml, since neither search result is checked. The 7 added
    // to the end is the length of "</body>", so the closing tag is copied too.
    const std::size_t begin = rml.find("<body");
    const std::size_t end = rml.find("</body>") + 7;
    return std::string("<!DOCTYPE html><html><head><meta charset='utf-8'><style>\n") +
           "html, body { margin: 0; background: #ffffff; }\n"
           "* { margin: 0; padding: 0; border: 0 solid black; box-sizing: border-box; }\n" +
           paint_rcss + "\n</style></head>\n" + rml.substr(begin, end - begin) + "</html>\n";
}

// Whether every pixel within `radius` of (x, y) has the colour of (x, y):
// edges, where browsers antialias, are left out of the comparison.
bool uniform_around(const Image& image, int x, int y, int radius) {
    // Neighbours are compared with the centre and not with one another, in red, green and blue;
    // alpha is not looked at. A difference of 1 per channel still counts as the same colour.
    const std::uint8_t* centre = image.pixel(x, y);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // A neighbourhood that leaves the image counts as not uniform. This also keeps pixel()
            // from being asked for coordinates outside the picture.
            if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) return false;
            const std::uint8_t* p = image.pixel(nx, ny);
            for (int k = 0; k < 3; ++k) {
                if (std::abs(p[k] - centre[k]) > 1) return false;
            }
        }
    }
    return true;
}

// Paints paint_rml with the engine and with Chromium, then compares the two pictures box by box,
// leaving out pixels near an edge. Each box is reported under its id, and both pictures are saved
// if anything differs.
TEST(Raster, BoxesBordersRadiiAndOpacityMatchChromiumInsideEachBox) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    aesk_testing::TempFolder folder("raster");
    uiengine_tests::write_file(folder / "page.html", chromium_paint_page());
    const auto reference = uiengine_tests::chromium_screenshot(folder / "page.html", page_width, page_height);
    ASSERT_TRUE(reference.has_value());
    ASSERT_EQ(reference->width, page_width);
    ASSERT_EQ(reference->height, page_height);

    Context context("main", page_width, page_height);
    // The capture starts before the document loads, so a complaint from loading, from parsing the
    // sheet or from painting fails the check after render().
    uiengine_tests::LogCapture log;
    ElementDocument* doc = context.load_document_from_memory(paint_rml, "paint.rml");
    ASSERT_NE(doc, nullptr);
    doc->add_style_sheet(StyleSheet::parse(paint_rcss, "paint.rcss"));
    Rasteriser raster(page_width, page_height);
    context.render(raster);
    // front() is evaluated only if the expectation fails, which is when there is a line to show;
    // on an empty vector it would be undefined.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    const Image& ours = raster.canvas();

    // "inner" and "clipped" are not listed because their visible pixels lie within "group" and
    // "clip" and are compared there. "under" and "over" share a 30 by 30 corner, which is compared
    // in both rounds and shows half-transparent blue over yellow.
    const char* ids[] = {"plain", "sides", "round", "corners", "circle", "faded", "group", "under", "over", "clip", "wide"};
    int mismatched_total = 0;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        const LayoutBox& b = doc->get_element_by_id(id)->box();
        int compared = 0, mismatched = 0;
        std::string first;
        for (int y = static_cast<int>(b.top); y < static_cast<int>(b.top + b.height); ++y) {
            for (int x = static_cast<int>(b.left); x < static_cast<int>(b.left + b.width); ++x) {
                // Only Chromium's picture decides which pixels count, so an edge the engine puts
                // elsewhere is not excused. Radius 2 asks for a 5 by 5 patch of one colour: of the
                // 60 by 60 "plain" box 56 by 56 = 3136 pixels remain, and borders thinner than 5
                // pixels, such as the 3 pixels of "wide", are never compared.
                if (!uniform_around(*reference, x, y, 2)) continue;
                ++compared;
                const std::uint8_t* r = reference->pixel(x, y);
                const std::uint8_t* o = ours.pixel(x, y);
                // Up to 3 steps per channel are allowed, for blending that rounds differently. In
                // "group" the inner box has an opacity of 0.5 × 0.6 = 0.3, so its red over white
                // is 255 × 0.7 = 178.5, which either side may round its own way.
                if (std::abs(r[0] - o[0]) > 3 || std::abs(r[1] - o[1]) > 3 || std::abs(r[2] - o[2]) > 3) {
                    if (mismatched++ == 0) {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): ours " + std::to_string(o[0]) + "," +
                                std::to_string(o[1]) + "," + std::to_string(o[2]) + " Chromium's " + std::to_string(r[0]) +
                                "," + std::to_string(r[1]) + "," + std::to_string(r[2]);
                    }
                }
            }
        }
        // Most of every box is away from an edge.
        EXPECT_GT(compared, static_cast<int>(b.width * b.height * 0.5f));
        // An expectation and not an assertion, so the remaining boxes are still compared and the
        // pictures below still get written.
        EXPECT_EQ(mismatched, 0) << "first at " << first;
        mismatched_total += mismatched;
    }
    // Written under relative names to the working directory and not to the temporary folder that
    // holds the page.
    if (mismatched_total != 0) {
        uiengine_tests::write_png("raster_engine.png", ours);
        uiengine_tests::write_png("raster_chromium.png", *reference);
        ADD_FAILURE() << "both pictures are written to raster_engine.png and raster_chromium.png";
    }
}

// Makes an opaque test picture whose colours give away a shift, flip or stretch. Red alternates
// between 20 and 230 in cells of 4 by 4, green grows with x and blue with y. At 32 by 24, pixel
// (5, 2) is in a light cell: red 230, green 5 × 255 / 32 = 39, blue 2 × 255 / 24 = 21.
Image checker(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = dark ? 20 : 230;
            p[1] = static_cast<std::uint8_t>(x * 255 / width);
            p[2] = static_cast<std::uint8_t>(y * 255 / height);
            p[3] = 255;
        }
    }
    return image;
}

// An image takes its texture's size, or keeps its aspect ratio when one
// side is given; a missing one warns once and draws with the transparent
// texture, taking no room.
TEST(Raster, ImagesTakeTheirIntrinsicSize) {
    Context context("main", 200, 120);
    uiengine_tests::LogCapture log;
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><body>
<img id="natural" src="checker"/><img id="scaled" src="checker" style="height: 12px"/><img id="framed" src="checker" style="padding: 2px; border: 1px solid #000000"/>
<div id="after" style="height: 5px"></div><img id="missing" src="nowhere"/><img id="missing2" src="nowhere" style="width: 10px; height: 10px"/>
</body></rml>)",
                                                            "images.rml");
    ASSERT_NE(doc, nullptr);
    // The canvas starts out black so that a spot where nothing visible is drawn reads as zero in
    // its three colours.
    Rasteriser raster(200, 120, 0x000000ffu);
    raster.add_source("checker", checker(32, 24));
    context.render(raster);
    // Two images name the missing source, yet one line is expected. This is an assertion because
    // lines[0] is read next.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("images.rml"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("nowhere"), std::string::npos) << log.lines[0];
    struct Row {
        const char* id;
        float width, height;
    };
    // "scaled" halves its height from 24 to 12, so its width goes from 32 to 16. "framed" adds 2
    // of padding and 1 of border on both sides: 32 + 6 = 38 by 24 + 6 = 30. A missing image keeps
    // a size its style gives it, as "missing2" does.
    const Row rows[] = {{"natural", 32, 24}, {"scaled", 16, 12}, {"framed", 38, 30}, {"missing", 0, 0}, {"missing2", 10, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const LayoutBox& b = doc->get_element_by_id(r.id)->box();
        EXPECT_FLOAT_EQ(b.width, r.width);
        EXPECT_FLOAT_EQ(b.height, r.height);
    }
    // Every texel of the natural-size image lands on its own pixel.
    const Image texture = checker(32, 24);
    // This image has no padding or border, so its box starts at its first texel.
    const LayoutBox& natural = doc->get_element_by_id("natural")->box();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t* o = raster.canvas().pixel(static_cast<int>(natural.left) + x, static_cast<int>(natural.top) + y);
            const std::uint8_t* t = texture.pixel(x, y);
            // Assertions stop at the first wrong pixel, where expectations could report each of
            // the 768.
            ASSERT_EQ(o[0], t[0]) << x << "," << y;
            ASSERT_EQ(o[1], t[1]) << x << "," << y;
            ASSERT_EQ(o[2], t[2]) << x << "," << y;
        }
    }
    // The missing image with a size draws nothing visible: the canvas stays black.
    const LayoutBox& hole = doc->get_element_by_id("missing2")->box();
    // The middle of the 10 by 10 box. The channels add up as int, so the sum is zero only when all
    // three are.
    const std::uint8_t* p = raster.canvas().pixel(static_cast<int>(hole.left) + 5, static_cast<int>(hole.top) + 5);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
    // Painting again loads nothing and warns no more; released, the texture is gone.
    const int live = raster.live_textures();
    // The count taken just before is the baseline: a source loaded a second time would raise it.
    context.render(raster);
    EXPECT_EQ(raster.live_textures(), live);
    EXPECT_EQ(log.lines.size(), 1u);
    context.release_textures(raster);
    EXPECT_EQ(raster.live_textures(), 0);
}

}  // namespace
