// Layout: the boxes the engine computes for small documents, against
// Chromium's getBoundingClientRect() of the same documents, and the limits
// that keep bad sizes and deep trees harmless.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/uiengine/chromium_page.h"
#include "log_capture.h"
#include "uiengine/context.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

// The path has no trailing slash; the uses below add one in front of the file name.
const std::string assets = UIENGINE_TEST_ASSETS;

// The return type has to be void, because a failing ASSERT_TRUE leaves the function with a plain
// return. That return ends only this helper, not the test that called it.
void load_test_fonts(Context& context) {
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        // The suffix completes the file name, so "Bold" loads LatoLatin-Bold.ttf. Text widths
        // decide where lines wrap, so bold and regular text must each find a face of their own to
        // match the page.
        ASSERT_TRUE(context.load_font_face(assets + "/LatoLatin-" + style + ".ttf"));
    }
    ASSERT_TRUE(context.load_font_face(assets + "/DejaVuSans.ttf", true));
}

// What Chromium needs to read the documents as the engine does: the body is
// the window (1920 × 1080, the containing block of absolute boxes) and starts
// a formatting context of its own, minimum sizes start at zero, and "Lato"
// is the four Debian faces the engine loads.
std::string page_css() {
    // The universal selector has the lowest specificity, so a min-width in a document's own inline
    // style still wins over this zero. Without the zero, Chromium would give flex items their
    // automatic content-based minimum and they would stop shrinking earlier.
    std::string css =
        "html, body { width: 1920px; height: 1080px; } body { display: flow-root; position: relative; }\n"
        "* { min-width: 0; min-height: 0; }\n";
    // Each pair holds the installed face's name and the descriptors it is registered under. They
    // must agree, or Chromium would pick the wrong face for a weight or synthesise one.
    const std::pair<const char*, const char*> faces[] = {
        {"Lato-Regular", "font-weight: 400; font-style: normal"},
        {"Lato-Bold", "font-weight: 700; font-style: normal"},
        {"Lato-Italic", "font-weight: 400; font-style: italic"},
        {"Lato-BoldItalic", "font-weight: 700; font-style: italic"},
    };
    // All four rules share one family name and differ in weight and style. The first comes out as
    // @font-face { font-family: Lato; src: local('Lato-Regular'); font-weight: 400; font-style:
    // normal; }.
    for (const auto& [name, style] : faces) {
        css += std::string("@font-face { font-family: Lato; src: local('") + name + "'); " + style + "; }\n";
    }
    return css;
}

// One document that is laid out twice, once by the engine and once by Chromium. The pointers refer
// to string literals, and the last two members have defaults so that an entry without scrolling
// can leave them out.
struct LayoutDocument {
    // Shown in the trace of a failure, to tell which entry of the table it came from.
    const char* name;
    const char* rml;
    const char* rcss;
    // Set on the engine's element and, before anything is measured, in the page.
    const char* scrolled_id = nullptr;
    // Read only when scrolled_id is set.
    float scroll_top = 0.0f;
};

// Goes in front of a document's own rules, on both sides. Sizes therefore include padding and
// border unless a class switches back: in "box_sizing", #bb is 300 wide, while #cb, with
// content-box, is 300 + 40 + 6 = 346.
constexpr const char* base_sheet = "body { font-family: Lato; font-size: 16px; } * { box-sizing: border-box; }\n";

// The ids tie the two sides together, so an element to be compared needs one that is unique in its
// document. The expected numbers come from Chromium, but can be worked out by hand. #grow has 600
// - 12 = 588 inside; the bases 117.6, 100 and 50 leave 320.4, shared 1:2 by the first two, giving
// 224.4, 313.6 and 50. In #shrink the third item would fall below its 140 minimum, so it is fixed
// there and the others shrink again, to 116 and 32.
const LayoutDocument documents[] = {
    {"flex_grow_shrink_basis",
     R"(<rml><body>
<div id="grow" class="row" style="width: 600px">
 <div id="g1" style="flex: 1 1 20%"></div><div id="g2" style="flex: 2 1 100px"></div><div id="g3" style="width: 50px"></div>
</div>
<div id="shrink" class="row" style="width: 300px">
 <div id="s1" style="flex: 0 1 200px"></div><div id="s2" style="flex: 0 2 200px"></div><div id="s3" style="flex: 0 1 50%; min-width: 140px"></div>
</div>
<div id="padded" class="row" style="width: 300px">
 <div id="pd1" style="flex: 0 1 200px; padding: 0 40px"></div><div id="pd2" style="flex: 0 1 200px"></div>
</div>
<div id="padded-column" style="display: flex; flex-direction: column; height: 150px; width: 100px">
 <div id="pc1" style="flex: 0 1 100%"></div><div id="pc2" style="padding: 20px 0; border-top: 6px solid red; height: 60px"></div>
</div>
<div id="clamp" class="row" style="width: 500px">
 <div id="c1" style="flex-grow: 1; max-width: 100px"></div><div id="c2" style="flex-grow: 1"></div><div id="c3" style="flex: 1 0 auto; padding-left: 30dp">auto basis</div>
</div>
</body></rml>)",
     R"(.row { display: flex; height: 40px; margin-top: 10px; padding: 4px; border: 2px solid red; }
.row > div { height: 20px; background-color: #ccc; })"},

    {"directions_and_gaps",
     R"(<rml><body>
<div id="row" class="box" style="flex-direction: row; column-gap: 12px"><div id="r1" class="a"></div><div id="r2" class="b"></div><div id="r3" class="a"></div></div>
<div id="row-reverse" class="box" style="flex-direction: row-reverse; gap: 8px 20px"><div id="rr1" class="a"></div><div id="rr2" class="b"></div></div>
<div id="column" class="box" style="flex-direction: column; row-gap: 6px"><div id="c1" class="a"></div><div id="c2" class="b"></div></div>
<div id="column-reverse" class="box" style="flex-direction: column-reverse; height: 200px; row-gap: 10%"><div id="cr1" class="a"></div><div id="cr2" class="b"></div></div>
<div id="column-auto" class="box" style="flex-direction: column; width: 300px; align-items: flex-start"><div id="ca1">label text</div><div id="ca2" style="height: 30px; width: 40%"></div></div>
</body></rml>)",
     R"(.box { display: flex; width: 400px; margin-top: 5px; padding: 3px 6px; border-width: 1px 2px 3px 4px; }
.a { width: 50px; height: 30px; } .b { width: 80px; height: 20px; })"},

    {"justify_content",
     R"(<rml><body>
<div id="j0" class="row" style="justify-content: flex-start"><div id="j0a"></div><div id="j0b"></div><div id="j0c"></div></div>
<div id="j1" class="row" style="justify-content: flex-end"><div id="j1a"></div><div id="j1b"></div><div id="j1c"></div></div>
<div id="j2" class="row" style="justify-content: center"><div id="j2a"></div><div id="j2b"></div><div id="j2c"></div></div>
<div id="j3" class="row" style="justify-content: space-between"><div id="j3a"></div><div id="j3b"></div><div id="j3c"></div></div>
<div id="j4" class="row" style="justify-content: space-around"><div id="j4a"></div><div id="j4b"></div><div id="j4c"></div></div>
<div id="j5" class="row" style="justify-content: space-evenly"><div id="j5a"></div><div id="j5b"></div><div id="j5c"></div></div>
<div id="j6" class="row" style="justify-content: center; flex-direction: row-reverse"><div id="j6a"></div><div id="j6b"></div></div>
</body></rml>)",
     R"(.row { display: flex; width: 410px; height: 20px; padding: 0 5px; }
.row > div { width: 50px; height: 10px; margin: 0 3px; })"},

    {"align_items",
     R"(<rml><body>
<div id="a0" class="row" style="align-items: flex-start"><div id="a0a" class="x"></div><div id="a0b" class="y"></div></div>
<div id="a1" class="row" style="align-items: flex-end"><div id="a1a" class="x"></div><div id="a1b" class="y"></div></div>
<div id="a2" class="row" style="align-items: center"><div id="a2a" class="x"></div><div id="a2b" class="y"></div></div>
<div id="a3" class="row" style="align-items: stretch"><div id="a3a" class="x" style="height: auto"></div><div id="a3b" class="y"></div><div id="a3c" class="x" style="height: auto; max-height: 40px"></div></div>
<div id="a4" class="row" style="align-items: baseline"><div id="a4a" style="font-size: 30px">Big</div><div id="a4b" style="padding-top: 12px">small</div><div id="a4c" class="y"></div></div>
<div id="a5" class="row" style="align-items: center; height: auto"><div id="a5a" class="x" style="margin-top: auto"></div><div id="a5b" class="y" style="height: 50px"></div></div>
<div id="a6" class="col" style="align-items: center"><div id="a6a" class="x"></div><div id="a6b" class="y" style="margin-left: auto"></div></div>
</body></rml>)",
     R"(.row { display: flex; width: 300px; height: 80px; margin-bottom: 4px; }
.col { display: flex; flex-direction: column; width: 300px; }
.x { width: 40px; height: 20px; } .y { width: 60px; height: 30px; })"},

    {"auto_margins_and_clamps",
     R"(<rml><body>
<div id="panel" style="max-width: 700px; margin: 0 auto; padding: 20px; border: 4px solid black">
 <div id="p1" style="width: 50%; margin-left: auto"></div>
 <div id="p2" style="width: 200px; margin: 10px auto 0 auto"></div>
 <div id="p3" style="width: 90%; max-width: 300px; min-height: 25px"></div>
 <div id="p4" style="width: 10px; min-width: 120px; height: 500px; max-height: 15%"></div>
</div>
<div id="centre" style="display: flex; height: 200px; width: 100%">
 <div id="c1" style="width: 100px; height: 50px; margin: auto"></div>
</div>
<div id="push" style="display: flex; width: 500px">
 <div id="push1" style="width: 60px; height: 10px"></div><div id="push2" style="width: 60px; height: 10px; margin-left: auto"></div>
</div>
</body></rml>)",
     R"(#p1, #p2, #p3, #p4 { height: 10px; })"},

    {"positioning",
     R"(<rml><body>
<div id="frame" style="position: relative; width: 800px; height: 400px; margin-left: 40px; padding: 10px; border: 5px solid black">
 <div id="abs1" style="position: absolute; left: 10%; top: 25%; width: 50%; height: 20%"></div>
 <div id="abs2" style="position: absolute; right: 5%; bottom: 10px; width: 100px; height: 30px"></div>
 <div id="abs3" style="position: absolute; left: 20px; right: 20px; top: 50%; height: 10px"></div>
 <div id="flow" style="height: 30px; width: 200px"></div>
 <div id="rel" style="position: relative; left: 10%; top: -5px; width: 100px; height: 20px">
  <div id="abs4" style="position: absolute; left: 100%; top: 0; width: 25%; height: 50%"></div>
 </div>
 <div id="stat" style="position: absolute; width: 40px; height: 40px"></div>
</div>
<div id="corner" style="position: absolute; right: 0; bottom: 0; width: 10%; height: 5%"></div>
</body></rml>)",
     ""},

    {"box_sizing",
     R"(<rml><body>
<div id="bb" style="width: 300px; height: 100px; padding: 10px 20px; border: 3px solid red"><div id="bb1" style="height: 50%"></div></div>
<div id="cb" class="content" style="width: 300px; height: 100px; padding: 10px 20px; border: 3px solid red"><div id="cb1" style="height: 50%"></div></div>
<div id="cbmax" class="content" style="max-width: 200px; padding: 0 30px; height: 12px"></div>
<div id="bbmin" style="width: 10px; min-width: 100px; padding: 0 40px; border-left: 30px solid red; height: 12px"></div>
<div id="huge" style="width: 1e30px; height: 12px; max-width: 600px"></div>
</body></rml>)",
     R"(.content { box-sizing: content-box; })"},

    {"inline_text",
     R"(<rml><body>
<div id="para" style="width: 260px; padding: 4px; line-height: 1.5">The quick brown fox jumps over the lazy dog, <span id="em" style="padding: 0 6px; font-weight: bold">twice over</span> and then rests by the river bank for a while.</div>
<div id="centred" style="width: 400px; text-align: center; font-size: 20px"><span id="word">Settings</span></div>
<div id="right" style="width: 400px; text-align: right; font-size: 28px"><span id="rword">Launcher</span></div>
<div id="lines" style="width: 120px; font-size: 18px; line-height: 24px">one<br/>two three four five six</div>
<div id="chips" style="width: 300px; font-size: 18px"><div id="chip1" class="chip">Video</div><div id="chip2" class="chip">Audio</div><div id="chip3" class="chip">Controls</div> tail</div>
</body></rml>)",
     R"(.chip { display: inline-block; width: 120px; height: 30px; padding: 4px; margin: 2px; })"},

    // Borders take whole pixels: under one pixel one, above it cut down.
    {"border_widths",
     R"(<rml><body>
<div id="thin" class="framed" style="border: 0.4px solid red"></div>
<div id="odd" class="framed" style="border-top: 1.1px solid red; border-right: 2.7px solid red; border-bottom: 3.5dp solid red; border-left: 0.9dp solid red"></div>
<div id="row" style="display: flex; width: 400px"><div id="item" class="framed" style="flex: 1 1 0px; border-left: 1.6px solid red"></div><div id="next" class="framed"></div></div>
</body></rml>)",
     R"(.framed { box-sizing: content-box; width: 100px; height: 30px; padding: 2px; margin-bottom: 3px; })"},

    // A percentage height against a containing block whose height is not
    // definite is auto, whether that block is in a flow or a flex item;
    // a stretched item's height and a definite flex container's flexed
    // item heights are definite.
    {"percent_heights_of_auto_parents",
     R"(<rml><body>
<div id="flow" style="width: 300px"><div id="flow1" style="height: 50%">text</div></div>
<div id="holder" style="width: 600px; padding: 4px">
<div id="menu" style="display: flex; flex-direction: column; height: 100%">
 <div id="body" style="display: flex; flex: 1 1 100%; height: 100%">
  <div id="list" style="flex-basis: 100%; height: 100%"><div class="tall"></div></div>
  <div id="panel" style="display: flex; flex-direction: column; flex: 1 1 200%; height: 100%">
   <div id="head" style="height: 30px"></div>
   <div id="scroll" style="flex: 1 1 100%; height: 100%; max-height: 100%; overflow-y: auto">words</div>
   <div id="foot" style="height: 20px"></div>
  </div>
  <div id="stretched" style="width: 50px"><div id="half" style="height: 50%"></div></div>
 </div>
 <div id="tail" style="height: 12px"></div>
</div>
</div>
<div id="fixed" style="display: flex; flex-direction: column; width: 200px; height: 300px">
 <div id="grow" style="flex-grow: 1"><div id="quarter" style="height: 25%"></div></div>
 <div id="still" style="height: 40px"><div id="still1" style="height: 50%"></div></div>
</div>
<div id="rows" style="display: flex; width: 400px; align-items: flex-start">
 <div id="top" style="width: 60px"><div class="tall"></div><div id="none" style="height: 50%"></div></div>
 <div id="own" style="width: 60px; height: 100px"><div id="own1" style="height: 30%"></div></div>
</div>
</body></rml>)",
     R"(.tall { height: 90px; width: 20px; })"},

    {"overflow_scroll",
     R"(<rml><body>
<div id="scroller" style="overflow: auto; width: 300px; height: 200px; padding: 8px; border: 2px solid black">
 <div id="s1" class="item"></div><div id="s2" class="item"></div><div id="s3" class="item"></div><div id="s4" class="item"></div><div id="s5" class="item"></div>
</div>
<div id="after" style="height: 10px"></div>
</body></rml>)",
     R"(.item { height: 90px; margin-bottom: 10px; width: 50%; })",
     "scroller", 120.0f},
};

// Chromium's rectangle for one element, as floats like the engine's box. The member order matters,
// because it is filled by position.
struct Measured {
    float x, y, w, h;
};

// The same markup and rules go to the engine and to a Chromium page, which reports its numbers by
// element id; each reported id is then looked up in the engine's document. A new Context per
// document keeps fonts, styles and scroll positions from carrying over.
TEST(Layout, BoxesMatchChromium) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    for (const LayoutDocument& d : documents) {
        SCOPED_TRACE(d.name);
        // This size must equal the one given to run_chromium_page and the one in page_css(), since
        // percentages resolve against it. #corner, for instance, is 10% by 5% of the window: 192
        // by 54, with its left edge at 1728 and its top at 1026.
        Context context("main", 1920, 1080);
        load_test_fonts(context);
        // Created after the fonts are loaded, so the check at the end of the loop concerns the
        // document, its style sheet and its layout.
        LogCapture log;
        // The document's rules come last, so at equal specificity they override the base sheet.
        const std::string rcss = std::string(base_sheet) + d.rcss;
        const std::string rml = std::string(d.rml);
        ElementDocument* doc = context.load_document_from_memory(rml, "layout.rml");
        // An ASSERT in the test body ends the whole test, so the documents after this one are not
        // tried. The EXPECT checks further down go on and report each box that is off.
        ASSERT_NE(doc, nullptr);
        doc->add_style_sheet(StyleSheet::parse(rcss, "layout.rcss"));
        std::string script;
        if (d.scrolled_id != nullptr) {
            // Both sides scroll before any box is compared. The children of the scroller move and
            // the scroller itself stays: #s1 starts 2 + 8 = 10 below the scroller's top edge, and
            // after scrolling by 120 it lies 110 above it.
            doc->get_element_by_id(d.scrolled_id)->set_scroll_top(d.scroll_top);
            // The script runs with e as the element at hand, hence the test on its id. This line
            // stands ahead of the measuring lines so that the scroll is in place before they read
            // anything.
            script += "if (e.id === '" + std::string(d.scrolled_id) + "') e.scrollTop = " + std::to_string(d.scroll_top) + ";\n";
        }
        // getBoundingClientRect() gives the border box relative to the viewport, with scrolling
        // applied, so the engine's left, top, width and height must mean the same. The keys passed
        // to out() are the ones looked up below with v.at().
        script +=
            "const r = e.getBoundingClientRect();\n"
            "out(e.id, 'x', r.x); out(e.id, 'y', r.y); out(e.id, 'w', r.width); out(e.id, 'h', r.height);\n"
            "out(e.id, 'sw', e.scrollWidth); out(e.id, 'sh', e.scrollHeight);\n"
            "out(e.id, 'cw', e.clientWidth); out(e.id, 'ch', e.clientHeight);\n";
        const auto values = uiengine_tests::run_chromium_page(
            uiengine_tests::chromium_page(rml, rcss, script, page_css()), 1920, 1080);
        ASSERT_TRUE(values.has_value());
        // With an empty result the loop below would compare nothing and the test would pass.
        ASSERT_GE(values->size(), 3u);
        for (const auto& [id, v] : *values) {
            Element* e = doc->get_element_by_id(id);
            // Has to be an ASSERT, because the element is dereferenced right after.
            ASSERT_NE(e, nullptr) << id;
            const LayoutBox& b = e->box();
            // The values arrive as text. A missing key or a value that is not a number makes at()
            // or stof() throw, which fails the test instead of comparing against a made-up number.
            const Measured expected{std::stof(v.at("x")), std::stof(v.at("y")), std::stof(v.at("w")), std::stof(v.at("h"))};
            // Half a pixel leaves room for rounding, yet still catches a wrong rule. In
            // "border_widths", #thin must be 100 + 4 + 2 = 106 wide, with each 0.4px border taken
            // as one pixel; using 0.4 as it stands would give 104.8 and fail.
            EXPECT_NEAR(b.left, expected.x, 0.5f) << "#" << id << " x";
            EXPECT_NEAR(b.top, expected.y, 0.5f) << "#" << id << " y";
            EXPECT_NEAR(b.width, expected.w, 0.5f) << "#" << id << " width";
            EXPECT_NEAR(b.height, expected.h, 0.5f) << "#" << id << " height";
            // Scroll and client sizes are compared only for elements that clip or scroll their
            // content, such as #scroller and #scroll.
            if (e->computed(PropertyId::OverflowY).as_keyword() != keyword::OverflowVisible) {
                // Chromium reports these in whole pixels.
                EXPECT_NEAR(b.scroll_height, std::stof(v.at("sh")), 1.0f) << "#" << id << " scroll height";
                EXPECT_NEAR(b.scroll_width, std::stof(v.at("sw")), 1.0f) << "#" << id << " scroll width";
                // The client size leaves out the border but keeps the padding: #scroller is 200
                // high with 2px borders, so 196 is expected.
                EXPECT_NEAR(e->client_height(), std::stof(v.at("ch")), 1.0f) << "#" << id << " client height";
                EXPECT_NEAR(e->client_width(), std::stof(v.at("cw")), 1.0f) << "#" << id << " client width";
            }
        }
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

// Scrolling moves boxes without another layout, and clamps to the range.
TEST(Layout, ScrollingMovesBoxesWithoutRelayout) {
    // No fonts are loaded, because the document holds only empty blocks with set heights.
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    Element* scroller = doc->append_new("div");
    scroller->set_property("overflow", "auto");
    scroller->set_property("height", "100px");
    Element* inner = scroller->append_new("div");
    inner->set_property("height", "250px");
    // Reading a position forces the first layout. It has to come before the pass counter is read,
    // or that layout would be counted against the scrolling.
    EXPECT_EQ(inner->absolute_top(), 0.0f);
    const std::uint64_t passes = doc->layout_passes();
    // The offset asked for and the one that must result.
    struct Row {
        float asked;
        float scrolled;
    };
    // The content is 250 high in a 100 high box, so the range is 0 to 150: 40 is kept, 1000
    // becomes 150, and -5 becomes 0. NaN, which fails every ordered comparison, must also end as 0
    // and not spread into positions.
    for (const Row row : {Row{40.0f, 40.0f}, Row{1000.0f, 150.0f}, Row{-5.0f, 0.0f}, Row{NAN, 0.0f}}) {
        scroller->set_scroll_top(row.asked);
        EXPECT_EQ(scroller->box().scroll_top, row.scrolled) << row.asked;
        // The child moves up by exactly the offset, so 40 puts it at -40. For an offset of zero
        // the right side is -0.0f, which compares equal to 0.0f.
        EXPECT_EQ(inner->absolute_top(), -row.scrolled) << row.asked;
    }
    // Positions were read after each scroll, so a layout put off until the next read would show up
    // in this count.
    EXPECT_EQ(doc->layout_passes(), passes);
    // A change of colour or opacity alone lays nothing out again either.
    inner->set_property("background-color", "#ff0000");
    inner->set_property("opacity", "0.5");
    // Gives the context the chance to lay out. Without this call an unchanged counter would say
    // little about the two properties set above.
    context.update();
    EXPECT_EQ(doc->layout_passes(), passes);
    inner->set_property("height", "260px");
    context.update();
    // The counterpart to the checks above: a height change must cost exactly one pass, which also
    // shows that the counter does move.
    EXPECT_EQ(doc->layout_passes(), passes + 1);
}

// Sizes far beyond any screen, and trees deeper than layout goes, end in
// finite boxes and one warning, never a fault.
TEST(Layout, HugeSizesAndDeepTreesStayBounded) {
    Context context("main", 1920, 1080);
    ElementDocument* doc = context.create_document();
    Element* huge = doc->append_new("div");
    // Typed values are used here because NaN and infinity are not ordinary style text. 3e38 still
    // fits in a float, whose limit is about 3.4e38, but doubling it, or adding a similar size,
    // overflows to infinity.
    huge->set_property(PropertyId::Width, Property::length(3e38f, Unit::Px));
    huge->set_property(PropertyId::Height, Property::length(-3e38f, Unit::Dp));
    huge->set_property(PropertyId::PaddingLeft, Property::length(NAN, Unit::Px));
    huge->set_property(PropertyId::FlexGrow, Property::number(INFINITY));
    huge->set_property("display", "flex");
    // A huge grow factor on the child makes the flex arithmetic multiply and divide by extreme
    // numbers too.
    huge->append_new("div")->set_property("flex-grow", "1e30");
    Element* deep = doc->append_new("div");
    // deep moves down one level each time and ends at the innermost element, with 10000 levels
    // between it and the div created above.
    for (int i = 0; i < 10000; ++i) deep = deep->append_new("div");
    deep->set_property("height", "10px");
    // Starts after the tree is built, so the count below covers only what layout logs.
    LogCapture log;
    // Asking for one box lays out the document, the deep chain included. That is why the nesting
    // warning is expected although this element is not nested.
    const LayoutBox& b = huge->box();
    // isfinite() is false for NaN as well as for infinity, so this also covers the NaN padding.
    EXPECT_TRUE(std::isfinite(b.width) && std::isfinite(b.height));
    EXPECT_LE(b.width, 1e7f);
    // The negative height must not come through as a negative box.
    EXPECT_GE(b.height, 0.0f);
    for (const auto& c : huge->children()) EXPECT_TRUE(std::isfinite(c->box().width));
    // An element below the depth limit gets no box at all, and present tells this apart from a box
    // of size zero.
    EXPECT_FALSE(deep->box().present);
    // One warning for the whole chain, not one per level, and the further box reads above must not
    // repeat it. It is an ASSERT because the next line indexes the list.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("nested deeper"), std::string::npos) << log.lines[0];
}

// Every box and text piece of a document, in document order.
std::vector<std::vector<float>> all_boxes(ElementDocument& document) {
    // One row per element: six numbers for the box, then five for each text piece, so an element
    // with two pieces has 16. Comparing two results therefore also catches a different number of
    // elements or of line fragments.
    std::vector<std::vector<float>> out;
    // An explicit stack takes the place of recursion.
    std::vector<Element*> pending = {&document};
    // Brings the layout up to date once, before the walk. The loop then reads only stored results
    // through laid_out_box() and fragments().
    document.box();
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        const LayoutBox& b = e->laid_out_box();
        // The present flag comes first, so an element hidden by display: none differs from one
        // that merely has the same numbers.
        std::vector<float> row = {b.present ? 1.0f : 0.0f, b.left, b.top, b.width, b.height, b.scroll_height};
        for (const TextFragment& f : e->fragments()) {
            // The text offsets become floats so that a row has a single type; whole numbers up to
            // 2^24 survive that exactly.
            row.insert(row.end(), {static_cast<float>(f.begin), static_cast<float>(f.end), f.left, f.baseline, f.width});
        }
        out.push_back(std::move(row));
        // Pushed in reverse because the last one pushed is taken first. For children A and B, B
        // goes in before A, so A and everything under it come out ahead of B.
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it) pending.push_back(it->get());
    }
    return out;
}

// After a layout, each change must show in the next one: the boxes are
// those of a context that was changed before its first layout.
TEST(Layout, EveryChangeAfterALayoutShowsInTheNext) {
    // The markup gives each case something to act on. The list is half the window wide, so going
    // from 1920 to 1280 takes it from 960 to 640. No element starts with .wide; it stands after
    // .row so that, once added, its left padding wins at equal specificity.
    const char* rml = R"(<rml><head><style>
body { font-family: Lato; font-size: 20dp; }
.list { display: flex; flex-direction: column; row-gap: 4dp; width: 50%; }
.row { display: flex; flex-direction: row; align-items: center; padding: 8dp; }
.name { flex: 1 1 auto; }
.value { width: 120dp; text-align: right; }
.wide { padding-left: 40px; }
</style></head><body>
<div id="list" class="list">
 <div id="first" class="row"><div id="name" class="name">Option one</div><div class="value">On</div></div>
 <div class="row"><div class="name">Second option, a longer one that has to wrap somewhere</div><div class="value">Off</div></div>
 <p id="inline">Plain <span id="span">inline</span> words</p>
</div>
</body></rml>)";
    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto element = [](ElementDocument& d, const char* id) {
        Element* e = d.get_element_by_id(id);
        EXPECT_NE(e, nullptr) << id;
        return e;
    };
    using Change = std::function<void(Context&, ElementDocument&)>;
    // A change gets both the context and the document, since some cases act on the window or the
    // fonts and others on elements. It runs on two separate documents, so it must look its
    // elements up anew each time.
    const struct Case {
        const char* name;
        Change change;
        // When set, the second font is left out at the start and the change itself loads it.
        bool late_fallback = false;
    } cases[] = {
        {"text", [&](Context&, ElementDocument& d) { element(d, "name")->child(0)->set_text("Option one, renamed at length"); }},
        {"width", [&](Context&, ElementDocument& d) { element(d, "list")->set_property("width", "300px"); }},
        {"class", [&](Context&, ElementDocument& d) { element(d, "first")->set_class("wide", true); }},
        {"font size", [&](Context&, ElementDocument& d) { element(d, "span")->set_property("font-size", "40px"); }},
        {"letter spacing", [&](Context&, ElementDocument& d) { element(d, "list")->set_property("letter-spacing", "3px"); }},
        {"text transform", [&](Context&, ElementDocument& d) { element(d, "inline")->set_property("text-transform", "uppercase"); }},
        {"window size", [&](Context& c, ElementDocument&) { c.set_dimensions(1280, 720); }},
        {"display", [&](Context&, ElementDocument& d) { element(d, "first")->set_property("display", "none"); }},
        {"added", [&](Context&, ElementDocument& d) { element(d, "list")->set_inner_rml("<div class=\"row\">New row</div>"); }},
        {"fallback face", [&](Context& c, ElementDocument& d) {
             // The escapes are the UTF-8 bytes of U+263A. The laid-out document already has this
             // text by now, but the reference document gets it only here.
             element(d, "name")->child(0)->set_text("Option \xE2\x98\xBA");
             ASSERT_TRUE(c.load_font_face(assets + "/DejaVuSans.ttf", true));
         }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Builds both documents of a case in the same way, so the moment of the change is the only
        // difference between them.
        auto make = [&](Context& context) {
            EXPECT_TRUE(context.load_font_face(assets + "/LatoLatin-Regular.ttf"));
            if (!test.late_fallback) { EXPECT_TRUE(context.load_font_face(assets + "/DejaVuSans.ttf", true)); }
            return context.load_document_from_memory(rml, "change.rml");
        };
        LogCapture quiet;
        Context laid_out("main", 1920, 1080);
        ElementDocument* doc = make(laid_out);
        ASSERT_NE(doc, nullptr);
        // Puts the symbol in before the first layout, so that for this document the font is the
        // only thing that changes afterwards. If the text changed as well, that alone could cause
        // the new layout and hide a font load that does not.
        if (test.late_fallback) element(*doc, "name")->child(0)->set_text("Option \xE2\x98\xBA");
        // Also forces the first layout. Without it the change would land on a document with no
        // earlier results, and nothing out of date could show.
        const auto before = all_boxes(*doc);
        test.change(laid_out, *doc);
        const auto after = all_boxes(*doc);
        Context reference("main", 1920, 1080);
        ElementDocument* reference_doc = make(reference);
        ASSERT_NE(reference_doc, nullptr);
        // Applied before any box of this document is read, so its first layout already sees the
        // change.
        test.change(reference, *reference_doc);
        // Compared exactly, with no tolerance: both sides come from the same engine with the same
        // final input, so even a small difference means that something was kept from the earlier
        // layout.
        EXPECT_EQ(after, all_boxes(*reference_doc));
        // Makes sure that the change has a visible effect. If it had none, the check above would
        // pass even with boxes that were never updated.
        EXPECT_NE(after, before);
    }
}

}  // namespace
