// The cascade: the values the engine computes for documents and sheets,
// against Chromium's getComputedStyle of the same documents, and the rules
// a sheet is read with.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/uiengine/chromium_page.h"
#include "log_capture.h"
#include "aesk_testing/uiengine/reference_tools.h"
#include "uiengine/context.h"
#include "uiengine/style_sheet.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

std::string number_text(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// A computed value written as getComputedStyle writes it.
std::string css_text(Element& e, PropertyId id, const Context& context) {
    const Property& p = e.property(id);
    switch (p.unit) {
        case Unit::Colour: {
            const Colour c = p.as_colour();
            const std::string rgb = std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue);
            if (c.alpha == 255) return "rgb(" + rgb + ")";
            return "rgba(" + rgb + ", " + number_text(c.alpha / 255.0f) + ")";
        }
        case Unit::Px: return number_text(p.as_float()) + "px";
        case Unit::Dp: return number_text(p.as_float() * context.dp_ratio()) + "px";
        case Unit::Number: return number_text(p.as_float());
        case Unit::String: return p.as_string();
        case Unit::Keyword: {
            // The number behind this keyword is printed as it is, since the browser reports
            // weights as numbers such as 700.
            if (id == PropertyId::FontWeight) return std::to_string(p.as_keyword());
            // Looks the keyword's number up in the property's own parser table to get its name
            // back. A "?" matches no value from Chromium, so one that cannot be written out fails
            // the comparison instead of passing.
            for (const auto& [parser, parameters] : definition(id).parsers) {
                if (parser != "keyword") continue;
                for (const auto& [name, value] : parameters) {
                    if (value == p.as_keyword()) return name;
                }
            }
            return "?";
        }
        default: return "?";
    }
}

// This list both builds the page script and drives the checks, so an id added here is compared on
// both sides. Its values need a unit that css_text() can write.
const PropertyId compared[] = {
    PropertyId::Color,      PropertyId::BackgroundColor, PropertyId::PaddingLeft,   PropertyId::MarginTop,
    PropertyId::Opacity,    PropertyId::LetterSpacing,   PropertyId::FontStyle,     PropertyId::FontWeight,
    PropertyId::FontSize,   PropertyId::TextAlign,       PropertyId::TextTransform, PropertyId::Display,
    PropertyId::Visibility, PropertyId::BorderTopWidth,  PropertyId::BorderLeftColor,
};

struct CascadeDocument {
    const char* name;
    const char* rml;
    const char* rcss;
};

const CascadeDocument documents[] = {
    {"specificity_and_combinators",
     R"(<rml><head><link type="text/rcss" href="sheet.rcss"/></head>
<body id="window" mouse-active="">
 <div id="panel" class="panel">
  <div id="list" class="list">
   <div id="row1" class="row"><span id="t1" class="label">a</span></div>
   <div id="row2" class="row selected" data-kind="toggle"><span id="t2">b</span></div>
  </div>
  <div id="row3" class="row" style="color: #336699; padding-left: 7px">c</div>
  <vantor-box id="custom" class="row">d</vantor-box>
 </div>
</body></rml>)",
     R"(* { letter-spacing: 1px; }
div { padding-left: 1px; }
.row { color: #ff0000; padding-left: 2px; }
div.row { padding-left: 3px; }
.list > .row { background-color: #00ff00; }
.panel > .row { background-color: #0000ff; }
.panel .row { opacity: 0.5; }
#row1 { color: #00ff00; }
.row { color: #800000; }
[data-kind] { font-style: italic; }
[data-kind=toggle] span { font-weight: bold; }
[data-kind=other] { font-size: 30px; }
[mouse-active] .row { text-align: center; }
.selected, #t1 { font-size: 20px; }
body { font-size: 18px; }
#panel { text-transform: uppercase; }
span { display: inline-block; }
.label { display: block; }
vantor-box { margin-top: 4dp; border-top: 3px solid rgb(1, 2, 3); }
)"},
    {"inheritance",
     R"(<rml><head><link type="text/rcss" href="sheet.rcss"/></head>
<body id="root" class="theme">
 <div id="outer" style="color: #102030; letter-spacing: 2px">
  <p id="middle" class="quiet"><span id="leaf">x</span><label id="leaf2" class="loud">y</label></p>
 </div>
 <div id="hidden-box" class="gone"><span id="under-hidden">z</span></div>
</body></rml>)",
     R"(.theme { color: #abcdef; font-size: 14px; padding-left: 9px; text-align: right; }
.quiet { opacity: 0.25; font-style: italic; background-color: #fafafa; }
.loud { font-weight: 700; text-transform: lowercase; }
.gone { visibility: hidden; }
p > span { margin-top: 2px; }
div span { letter-spacing: normal; }
.theme label { color: rgb(10, 20, 30); }
)"},
};

TEST(Cascade, ComputedValuesMatchChromium) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    for (const CascadeDocument& d : documents) {
        SCOPED_TRACE(d.name);
        // Both files sit in one folder because the document names its sheet by a relative href.
        aesk_testing::TempFolder folder("cascade");
        uiengine_tests::write_file(folder / "doc.rml", d.rml);
        uiengine_tests::write_file(folder / "sheet.rcss", d.rcss);
        Context context("main", 1920, 1080);
        LogCapture log;
        ElementDocument* doc = context.load_document(folder / "doc.rml");
        ASSERT_NE(doc, nullptr);
        // The message reads lines[0] only when the check fails, and then a line exists.
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];

        std::string script = "const s = getComputedStyle(e);\n";
        for (PropertyId id : compared) {
            const std::string name(property_name(id));
            script += "out(e.id, '" + name + "', s.getPropertyValue('" + name + "'));\n";
        }
        const auto values = uiengine_tests::run_chromium_page(uiengine_tests::chromium_page(d.rml, d.rcss, script));
        ASSERT_TRUE(values.has_value());
        // Guards against a page that yields next to nothing, for which the loop below would pass
        // without comparing.
        ASSERT_GE(values->size(), 5u);
        for (const auto& [id, expected] : *values) {
            Element* e = doc->get_element_by_id(id);
            ASSERT_NE(e, nullptr) << id;
            for (PropertyId p : compared) {
                const std::string name(property_name(p));
                EXPECT_EQ(css_text(*e, p, context), expected.at(name)) << "#" << id << " " << name;
            }
        }
    }
}

// States set through the API select the pseudo-class rules.
TEST(Cascade, PseudoClassesFollowStatesSetThroughTheApi) {
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    // The red part of each text colour tells which rule won: 1 is the plain class, 6 is :disabled.
    // A lone .b weighs 100, .b:hover 200 and .b:hover:active 300.
    doc->add_style_sheet(StyleSheet::parse(R"(
        .b { color: #010101; }
        .b:hover { color: #020202; }
        .b:focus { color: #030303; }
        .b:hover:active { color: #040404; }
        .b:checked { background-color: #050505; }
        .b:disabled { color: #060606; }
        .p:hover .c { opacity: 0.5; }
    )", "states.rcss"));
    Element* parent = doc->append_new("div");
    parent->set_class("p", true);
    Element* b = parent->append_new("button");
    b->set_class("b", true);
    b->set_class("c", true);
    // One set of states with the expected results: the red part of the colour, an alpha of 255
    // only where :checked applies, and an opacity of 0.5 where the parent is hovered, since b
    // carries class c too.
    struct Row {
        std::uint8_t states;
        bool parent_hover;
        std::uint8_t colour;
        std::uint8_t background_alpha;
        float opacity;
    };
    using enum PseudoClass;
    const auto bits = [](std::initializer_list<PseudoClass> list) {
        std::uint8_t out = 0;
        for (PseudoClass p : list) out |= static_cast<std::uint8_t>(p);
        return out;
    };
    // Active alone stays at 1, because :hover:active asks for both bits. Disabled with hover is a
    // tie at 200, which the later :disabled rule wins with 6.
    const Row rows[] = {
        {0, false, 1, 0, 1.0f},
        {bits({Hover}), false, 2, 0, 1.0f},
        {bits({Focus}), false, 3, 0, 1.0f},
        {bits({Hover, Focus}), false, 3, 0, 1.0f},  // same specificity: the later rule
        {bits({Hover, Active}), false, 4, 0, 1.0f},
        {bits({Active}), false, 1, 0, 1.0f},
        {bits({Checked}), true, 1, 255, 0.5f},
        {bits({Disabled, Hover}), false, 6, 0, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.states));
        // All five states are set or cleared on every row, so none is carried over from the row
        // before.
        for (PseudoClass p : {Hover, Focus, Active, Checked, Disabled}) {
            b->set_pseudo_class(p, (row.states & static_cast<std::uint8_t>(p)) != 0);
        }
        parent->set_pseudo_class(Hover, row.parent_hover);
        // No update() is called here: reading a property has to bring the values up to date by
        // itself after a state changed.
        EXPECT_EQ(b->property(PropertyId::Color).as_colour().red, row.colour);
        EXPECT_EQ(b->property(PropertyId::BackgroundColor).as_colour().alpha, row.background_alpha);
        EXPECT_EQ(b->property(PropertyId::Opacity).as_float(), row.opacity);
    }
}

TEST(Cascade, BadRulesAndDeclarationsAreSkippedWithOneWarningEach) {
    LogCapture log;
    const auto sheet = StyleSheet::parse(
        "div { color: red; }\n"
        "div > > p { color: blue; }\n"
        "div { colour: blue; padding-left: 5px; }\n"
        "div { display: grid; margin-top: 2px }\n"
        "@media screen { div { color: blue; } }\n"
        "p::before { color: blue; }\n"
        "div { width 10px; opacity: 0.5; }\n"
        "span:unknown { color: blue; }\n"
        "div { border-left-color: #12345; }\n"
        "div { text-align: center;",
        "vantor.rcss");
    const std::vector<std::string> expected = {
        "vantor.rcss:2: ", "vantor.rcss:3: ", "vantor.rcss:4: ", "vantor.rcss:5: ", "vantor.rcss:6: ",
        "vantor.rcss:7: ", "vantor.rcss:8: ", "vantor.rcss:9: ", "vantor.rcss:10: ",
    };
    // This has to be an ASSERT, because the loop indexes log.lines by the size of expected.
    ASSERT_EQ(log.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.lines[i].substr(0, expected[i].size()), expected[i]) << log.lines[i];
    }
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    doc->add_style_sheet(sheet);
    Element* div = doc->append_new("div");
    EXPECT_EQ(div->property(PropertyId::Color).as_colour(), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(div->property(PropertyId::PaddingLeft).as_float(), 5.0f);
    EXPECT_EQ(div->property(PropertyId::MarginTop).as_float(), 2.0f);
    EXPECT_EQ(div->property(PropertyId::Opacity).as_float(), 0.5f);
    EXPECT_EQ(div->property(PropertyId::Display).as_keyword(), keyword::Block);
    EXPECT_EQ(div->property(PropertyId::BorderLeftColor).as_colour(), (Colour{0, 0, 0, 255}));
}

// One sheet parsed from memory serves many documents; values set from code
// override its rules as inline style does, whatever their specificity.
TEST(Cascade, SharedSheetAndValuesFromCodeOverrideRules) {
    const auto sheet = StyleSheet::parse("#a.x[data-y] { color: #111111; } div { color: #222222; }", "vantor.rcss");
    Context context("main", 1280, 720);
    ElementDocument* first = context.create_document();
    ElementDocument* second = context.create_document();
    first->add_style_sheet(sheet);
    second->add_style_sheet(sheet);
    Element* a = first->append_new("div");
    a->set_id("a");
    a->set_class("x", true);
    a->set_attribute("data-y", true);
    Element* other = second->append_new("div");
    EXPECT_EQ(a->property(PropertyId::Color).as_colour().red, 0x11);
    EXPECT_EQ(other->property(PropertyId::Color).as_colour().red, 0x22);
    // The sheet rule behind 0x11 weighs 10200, but a local value is looked at before the sheets
    // and wins over any weight.
    a->set_property(PropertyId::Color, Property::colour({0x33, 0x33, 0x33, 255}));
    EXPECT_EQ(a->property(PropertyId::Color).as_colour().red, 0x33);
    // With the attribute gone [data-y] no longer matches, and with the local value gone the div
    // rule is what remains.
    a->set_attribute("data-y", false);
    a->remove_property(PropertyId::Color);
    EXPECT_EQ(a->property(PropertyId::Color).as_colour().red, 0x22);
}

// A paint-only change computes the new value without marking layout.
TEST(Cascade, PaintOnlyChangesLeaveLayoutClean) {
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    Element* div = doc->append_new("div");
    context.update();
    (void)div->property(PropertyId::Color);
    // The flag is later compared with this state and not with false, so the test does not depend
    // on whether the update left layout clean.
    const bool dirty_before = doc->layout_dirty();
    div->set_property("color", "red");
    div->set_property("opacity", "0.5");
    div->set_property("background-color", "blue");
    // Reading the opacity forces the values to be computed; without it the flag could be unchanged
    // merely because nothing had run yet.
    EXPECT_EQ(div->property(PropertyId::Opacity).as_float(), 0.5f);
    EXPECT_EQ(doc->layout_dirty(), dirty_before);
    div->set_property("width", "10px");
    (void)div->property(PropertyId::Width);
    EXPECT_TRUE(doc->layout_dirty());
}

TEST(Cascade, MutatedSheetsNeverFaultTheReader) {
    const std::string base = documents[0].rcss;
    const std::string alphabet = "{}:;,.#[]=>*@\"' /\nabc0";
    // The fixed seed repeats the same 2000 sheets on each run, so a failure can be reproduced.
    std::mt19937 random(4545);
    Context context("main", 640, 480);
    LogCapture log;
    ElementDocument* doc = context.load_document_from_memory(documents[0].rml, "doc.rml");
    ASSERT_NE(doc, nullptr);
    for (int round = 0; round < 2000; ++round) {
        std::string text = base;
        // The bound is drawn again on every pass; at least one and at most four edits are made.
        for (int e = 0; e < 1 + static_cast<int>(random() % 4); ++e) {
            // The size cannot reach zero: four edits remove at most 32 characters, far fewer than
            // the sheet has.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text.erase(at, 1 + random() % 8); break;
                case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        doc->set_style_sheets({StyleSheet::parse(text, "fuzz.rcss")});
        // The update matches the mutated selectors against the tree, so the matcher is exercised
        // along with the reader.
        context.update();
    }
    // Broken sheets are expected to give warnings, so only errors count.
    EXPECT_EQ(log.errors, 0);
}

}  // namespace
