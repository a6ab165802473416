// Documents and elements: what an RML file builds, what the element API
// changes, and what malformed markup is refused with.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "aesk_testing/temp_folder.h"
#include "log_capture.h"
#include "uiengine/context.h"

namespace {

using namespace uiengine;
using uiengine_tests::LogCapture;

// Two tests use this text: one checks the tree it builds, the other takes it as the base for
// random edits, so a change here reaches both. It mixes a declaration, a comment, named and
// numeric entities, a bare attribute and self-closing tags on purpose.
const char* const menu_rml = R"(<?xml version="1.0"?>
<rml>
<head>
  <title>Settings &amp; more</title>
  <link type="text/rcss" href="vantor.rcss"/>
  <style>
    body > .row { color: red; }
  </style>
</head>
<body id="window" class="menu dark" data-model="general_model">
  <!-- the rows -->
  <div id="list" class="rows">
    <label class="row" onclick="select" data-index="3" disabled>Speed &lt; 2 &quot;x&quot;</label>
    <p>Line one<br/>line two &#233;&#x4E2D;</p>
  </div>
  <img src="?/mods/x/thumb" />
</body>
</rml>
)";

TEST(Documents, FileBuildsTheTreeWithEveryAttributeAsText) {
    aesk_testing::TempFolder folder("rml");
    const auto path = folder / "config_menu.rml";
    std::ofstream(path) << menu_rml;
    // The sheet is written beside the document because the link's href is relative. The test ends
    // by requiring an empty log, so the whole load has to pass without a warning.
    std::ofstream(folder / "vantor.rcss") << ".row { color: blue; }";
    Context context("main", 1920, 1080);
    LogCapture log;
    ElementDocument* doc = context.load_document(path);
    // The first captured line explains a failed load. The emptiness check is needed because the
    // message must not index an empty vector.
    ASSERT_NE(doc, nullptr) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(doc->title(), "Settings & more");
    EXPECT_EQ(doc->tag(), "body");
    EXPECT_EQ(doc->id(), "window");
    EXPECT_TRUE(doc->has_class("menu"));
    EXPECT_TRUE(doc->has_class("dark"));
    EXPECT_EQ(*doc->get_attribute("data-model"), "general_model");
    EXPECT_EQ(doc->owner_document(), doc);
    EXPECT_EQ(doc->context(), &context);

    // Only the div and the img count: the comment and the line breaks between the tags leave no
    // child nodes. The same holds for the two children of "list" below.
    ASSERT_EQ(doc->child_count(), 2u);
    Element* list = doc->get_element_by_id("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parent(), doc);
    EXPECT_EQ(list->owner_document(), doc);
    ASSERT_EQ(list->child_count(), 2u);
    Element* label = list->child(0);
    EXPECT_EQ(label->tag(), "label");
    EXPECT_EQ(*label->get_attribute("onclick"), "select");
    EXPECT_EQ(*label->get_attribute("data-index"), "3");
    EXPECT_TRUE(label->has_attribute("disabled"));
    ASSERT_EQ(label->child_count(), 1u);
    EXPECT_TRUE(label->child(0)->is_text());
    EXPECT_EQ(label->child(0)->text(), "Speed < 2 \"x\"");

    Element* p = list->child(1);
    ASSERT_EQ(p->child_count(), 3u);
    EXPECT_EQ(p->child(0)->text(), "Line one");
    EXPECT_EQ(p->child(1)->tag(), "br");
    // Numeric references come out as UTF-8: decimal 233 is U+00E9, bytes C3 A9, and hex 4E2D
    // becomes E4 B8 AD.
    EXPECT_EQ(p->child(2)->text(), "line two \xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(*doc->child(1)->get_attribute("src"), "?/mods/x/thumb");
    EXPECT_TRUE(log.lines.empty());
}

TEST(Documents, InnerMarkupReadsAndWritesEscapesAndBreaks) {
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    EXPECT_EQ(doc->tag(), "body");
    Element* div = doc->append_new("div");
    ASSERT_TRUE(div->set_inner_rml("a&lt;b&gt;<br/>"));
    ASSERT_EQ(div->child_count(), 2u);
    EXPECT_EQ(div->child(0)->text(), "a<b>");
    EXPECT_EQ(div->child(1)->tag(), "br");
    // Writing escapes the text again, so the markup read in is the markup given back.
    EXPECT_EQ(div->inner_rml(), "a&lt;b&gt;<br/>");

    ASSERT_TRUE(div->set_inner_rml("<span class=\"x\" title=\"&quot;q&quot; &amp;\">t &amp; u</span>"));
    EXPECT_EQ(div->inner_rml(), "<span class=\"x\" title=\"&quot;q&quot; &amp;\">t &amp; u</span>");

    LogCapture log;
    // Refused markup must leave the old children in place. A reader that cleared the element
    // before it had parsed everything would pass this line and fail the last check.
    EXPECT_FALSE(div->set_inner_rml("<b>unclosed"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(div->inner_rml(), "<span class=\"x\" title=\"&quot;q&quot; &amp;\">t &amp; u</span>");
}

// Counts live instances, to see a removed subtree deleted.
int live_tracked = 0;
// The count is a global that no test resets, so a test using this class has to destroy every
// instance it makes, or the next count starts wrong.
class Tracked : public Element {
public:
    explicit Tracked(std::string_view tag) : Element(std::string(tag)) { ++live_tracked; }
    ~Tracked() override { --live_tracked; }
};

TEST(Documents, RegisteredTagsBuildTheirElementsAndRemovalDeletesTheSubtree) {
    // The factory is registered outside any context and before the load, since the parser needs it
    // when it meets the tag.
    register_element_factory("tracked-box", [](std::string_view tag) { return std::make_unique<Tracked>(tag); });
    Context context("main", 1280, 720);
    ElementDocument* doc = context.load_document_from_memory(
        "<rml><body><div id='a'><tracked-box><tracked-box id='inner'/></tracked-box></div><tracked-box/></body></rml>",
        "mem.rml");
    ASSERT_NE(doc, nullptr);
    // The three are the box inside "a", the "inner" box nested in it and the box that follows "a"
    // in the body.
    EXPECT_EQ(live_tracked, 3);
    EXPECT_NE(dynamic_cast<Tracked*>(doc->get_element_by_id("inner")), nullptr);
    Element* a = doc->get_element_by_id("a");
    // A refused removal deletes nothing, so the pointer passed in stays valid and the count stays
    // at three.
    EXPECT_FALSE(a->remove_child(doc->child(1)));  // not a's child
    EXPECT_TRUE(doc->remove_child(a));
    // Deleting "a" takes its two nested boxes along; only the box directly under the body is left.
    EXPECT_EQ(live_tracked, 1);
    EXPECT_EQ(doc->get_element_by_id("inner"), nullptr);

    // Moving an element between parents keeps it alive and re-parents it.
    Element* box = doc->child(0);
    Element* holder = doc->append_new("div");
    // take_child hands over ownership and append_child takes it on, so no moment exists when
    // nobody owns the box. The raw pointer stays the same throughout.
    Element* moved = holder->append_child(doc->take_child(box));
    EXPECT_EQ(moved, box);
    EXPECT_EQ(box->parent(), holder);
    EXPECT_EQ(box->owner_document(), doc);
    EXPECT_EQ(live_tracked, 1);
    // From here the test owns the box. It belongs to no document, and resetting the pointer is
    // what deletes it.
    std::unique_ptr<Element> detached = holder->take_child(box);
    EXPECT_EQ(detached->owner_document(), nullptr);
    detached.reset();
    EXPECT_EQ(live_tracked, 0);
}

// The line is counted from 1 and is the one the error must name; the cause is only a part of the
// message, so the wording around it may change.
struct BadRow {
    const char* rml;
    int line;
    const char* cause;
};

TEST(Documents, MalformedMarkupGivesNoDocumentAndOneLine) {
    const BadRow rows[] = {
        {"<rml><body>\n<div>\n</body></rml>", 3, "</body> closes <div> opened on line 2"},
        {"<rml><body>\n\n<div>", 3, "<div> is never closed"},
        {"<rml><body></body></rml>\n</span>", 2, "stray </span>"},
        {"<rml><body>\n&nbsp;</body></rml>", 2, "unknown entity &nbsp;"},
        {"<rml><body>a & b</body></rml>", 1, "'&' starts no entity"},
        {"<rml><body>\n<div id=>x</div></body></rml>", 2, "attribute value is missing"},
        {"<rml><body><div\n id='a' id='b'>x</div></body></rml>", 2, "attribute 'id' is given twice"},
        {"<rml><body>\n<div id='a>x</div></body></rml>", 2, "'<' inside an attribute value"},
        {"<rml><body><div id=\"a\"class='b'/></body></rml>", 1, "need a space"},
        {"<rml><body><div !='x'/></body></rml>", 1, "bad attribute name"},
        {"<body></body>", 1, "one <rml> element"},
        {"<rml><head></head></rml>", 1, "has no <body>"},
        {"<rml><body>\n<p>&#xD800;</p></body></rml>", 2, "is no character"},
        {"<rml><body>< p</body></rml>", 1, "starts no tag"},
    };
    for (const BadRow& row : rows) {
        SCOPED_TRACE(row.rml);
        // A new context and log for each row keep one row's document or error line from counting
        // in the next.
        Context context("main", 1280, 720);
        LogCapture log;
        EXPECT_EQ(context.load_document_from_memory(row.rml, "bad.rml"), nullptr);
        EXPECT_EQ(context.document_count(), 0u);
        ASSERT_EQ(log.lines.size(), 1u);
        // For the first row this gives "bad.rml:3: ", which has to open the line.
        const std::string prefix = "bad.rml:" + std::to_string(row.line) + ": ";
        EXPECT_EQ(log.lines[0].substr(0, prefix.size()), prefix) << log.lines[0];
        EXPECT_NE(log.lines[0].find(row.cause), std::string::npos) << log.lines[0];
    }
}

TEST(Documents, NestingTenThousandDeepCostsNoStack) {
    // Parsing, lookup by id, inherited style, writing, update and unloading all meet this depth,
    // so a step that recursed once per level would risk running out of stack.
    std::string rml = "<rml><body>";
    for (int i = 0; i < 10000; ++i) rml += "<div>";
    rml += "<span id='deep'>x</span>";
    for (int i = 0; i < 10000; ++i) rml += "</div>";
    rml += "</body></rml>";
    Context context("main", 1280, 720);
    ElementDocument* doc = context.load_document_from_memory(rml, "deep.rml");
    ASSERT_NE(doc, nullptr);
    Element* deep = doc->get_element_by_id("deep");
    ASSERT_NE(deep, nullptr);
    deep->set_property("color", "red");
    EXPECT_EQ(deep->property(PropertyId::Color).as_colour(), (Colour{255, 0, 0, 255}));
    // Each div writes 5 + 6 = 11 characters, and <span id="deep">x</span> writes 24, so the total
    // is 110024. The colour set from code adds nothing to the markup.
    EXPECT_EQ(doc->inner_rml().size(), 10000u * 11 + 24);
    context.update();
    context.unload_document(doc);
}

TEST(Properties, SetByIdOrNameAndReadBackLocalInheritedOrInitial) {
    Context context("main", 1280, 720);
    ElementDocument* doc = context.create_document();
    Element* outer = doc->append_new("div");
    Element* inner = outer->append_new("span");
    outer->set_property("color", "#102030");
    outer->set_property(PropertyId::Width, Property::length(32, Unit::Percent));
    // With three values the left side takes the second: top 1px, right and left 2dp, bottom 3%.
    outer->set_property("padding", "1px 2dp 3%");
    EXPECT_EQ(inner->property(PropertyId::Color).as_colour(), (Colour{0x10, 0x20, 0x30, 255}));  // inherited
    EXPECT_EQ(inner->property(PropertyId::Width).as_keyword(), keyword::Auto);                    // not inherited
    EXPECT_EQ(outer->property(PropertyId::Width).unit, Unit::Percent);
    EXPECT_EQ(outer->property(PropertyId::PaddingTop).unit, Unit::Px);
    EXPECT_EQ(outer->property(PropertyId::PaddingRight).unit, Unit::Dp);
    EXPECT_EQ(outer->property(PropertyId::PaddingBottom).as_float(), 3.0f);
    EXPECT_EQ(outer->property(PropertyId::PaddingLeft).unit, Unit::Dp);
    // These pin the enum's numeric values, so reordering or renumbering the units fails here.
    EXPECT_EQ(static_cast<int>(Unit::Px), 64);
    EXPECT_EQ(static_cast<int>(Unit::Dp), 128);
    EXPECT_EQ(static_cast<int>(Unit::Percent), 32);

    LogCapture log;
    // Three kinds of failure, one log line each: a bad value, an unknown property name and an
    // unknown keyword.
    EXPECT_FALSE(outer->set_property("color", "#GG0000"));  // a failing colour keeps the old one
    EXPECT_FALSE(outer->set_property("colour", "red"));
    EXPECT_FALSE(outer->set_property("display", "grid"));
    EXPECT_EQ(log.lines.size(), 3u);
    // Read through the child, this shows that the outer colour survived and is still inherited.
    EXPECT_EQ(inner->property(PropertyId::Color).as_colour(), (Colour{0x10, 0x20, 0x30, 255}));

    // Inline style is local, as values set from code are.
    inner->set_attribute("style", "display: block; opacity: 0.25; nonsense; flex: 2 1 50%");
    // Only "nonsense" is reported; the declarations before and after it still apply.
    EXPECT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(inner->local_property(PropertyId::Display)->as_keyword(), keyword::Block);
    EXPECT_EQ(inner->property(PropertyId::Opacity).as_float(), 0.25f);
    // The third part of the flex shorthand is the basis, here 50%.
    EXPECT_EQ(inner->property(PropertyId::FlexBasis).unit, Unit::Percent);
    // With the local value gone and none set on an ancestor, the read falls back to the initial 1.
    inner->remove_property(PropertyId::Opacity);
    EXPECT_EQ(inner->property(PropertyId::Opacity).as_float(), 1.0f);
}

// Mutated documents never fault the reader: each gives a document or
// exactly one error line (a document may come with warnings of its sheets).
TEST(Documents, MutatedDocumentsGiveADocumentOrOneLine) {
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 random(45);
    const std::string base = menu_rml;
    const std::string alphabet = "<>/=&;\"' #abx\n";
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size is never zero: four edits remove at most 32 characters from a much longer
            // base.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text.erase(at, 1 + random() % 8); break;
                case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
                default: text[at] = alphabet[random() % alphabet.size()]; break;
            }
        }
        Context context("main", 640, 480);
        LogCapture log;
        ElementDocument* doc = context.load_document_from_memory(text, "fuzz.rml");
        // Warnings also land in log.lines, so a document that loads is held only to zero errors,
        // while a refused one must leave exactly one line.
        ASSERT_EQ(log.errors, doc == nullptr ? 1 : 0) << text;
        if (doc == nullptr) {
            ASSERT_EQ(log.lines.size(), 1u) << text;
        }
        // A damaged document that still loads has to survive styling and layout as well.
        if (doc != nullptr) context.update();
    }
}

}  // namespace
