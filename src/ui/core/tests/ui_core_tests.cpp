// The menus' inline handlers, the program's custom tags and the focus search,
// on documents read by the engine.
#include <gtest/gtest.h>

#include "custom_elements.h"
#include "ui_event_listeners.h"
#include "uiengine/context.h"
#include "uiengine/input.h"

namespace {

using uiengine::Context;
using uiengine::Element;
using uiengine::ElementDocument;
using uiengine::Event;
using uiengine::EventId;

// One handler run, copied out as strings so that a record stays readable after the event and its
// element are gone.
struct Call {
    std::string handler;
    std::string parameter;
    std::string target;
};
// File-wide because the handlers are plain functions with no object to write to; SetUp empties it,
// so a test sees its own calls alone.
std::vector<Call> calls;

// The recorded id is that of the element the event was sent to, not of the element carrying the
// attribute, which is how the test tells a bubbled click from a direct one.
void on_select(const std::string& parameter, Event& event) { calls.push_back({"select", parameter, event.target()->id()}); }
void on_other(const std::string& parameter, Event& event) { calls.push_back({"other", parameter, event.target()->id()}); }

class InlineHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        vantorui::register_event(instancer, "select", on_select);
        vantorui::register_event(instancer, "select", on_other);  // the first registration stays
        // Has to happen before a test loads its document, as loading turns the onclick attributes
        // into listeners through this instancer.
        previous = uiengine::set_event_listener_instancer(&instancer);
    }
    // The instancer is a member of the fixture and dies with it, so the engine must be given back
    // the earlier one first.
    void TearDown() override { uiengine::set_event_listener_instancer(previous); }

    vantorui::UiEventListenerInstancer instancer;
    uiengine::EventListenerInstancer* previous = nullptr;
};

TEST_F(InlineHandlers, AttributesFromDocumentsMarkupAndCodeShareOneListenerPerValue) {
    Context context("main", 640, 480);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><body>
  <button id="one" onclick="select:more:text"/>
  <button id="two" onclick="select:more:text"/>
  <button id="bare" onclick="select"/>
  <button id="unknown" onclick="nothing:1"/>
  <div id="holder"/>
</body></rml>)", "menu.rml");
    ASSERT_NE(doc, nullptr);
    Element* one = doc->get_element_by_id("one");
    Element* two = doc->get_element_by_id("two");
    // Four onclick attributes leave two entries: "one" and "two" share "select:more:text", "bare"
    // adds "select", and "nothing:1" names no registered handler, so nothing is stored for it.
    EXPECT_EQ(instancer.listeners.size(), 2u);
    EXPECT_EQ(instancer.listeners.count("nothing:1"), 0u);
    EXPECT_EQ(doc->get_element_by_id("unknown")->event_listener_count("click"), 0u);

    // Rehashing the node-based map leaves the handed-out listener in place.
    uiengine::EventListener* shared = &instancer.listeners.at("select:more:text");
    // No element refers to the fillers, so on_other must still never show up in the recorded
    // calls.
    for (int i = 0; i < 200; ++i) instancer.listeners.try_emplace("filler" + std::to_string(i), on_other, "");
    EXPECT_EQ(&instancer.listeners.at("select:more:text"), shared);

    // These two attributes arrive after loading, one through markup and one through code. The
    // inner element listens for mousedown alone, so a click on it can be recorded only by its
    // parent.
    doc->get_element_by_id("holder")->set_inner_rml(R"(<div id="inner" onmousedown="select:x"/>)");
    doc->get_element_by_id("holder")->set_attribute("onclick", "select:set");
    // Six clicks give five records, since "unknown" has no listener and neither has its parent.
    // The mousedown afterwards adds the sixth, and holder, with no onmousedown, adds nothing to
    // it.
    for (const char* id : {"one", "two", "bare", "unknown", "inner", "holder"}) {
        Event click(EventId::Click);
        doc->get_element_by_id(id)->dispatch_event(click);
    }
    Event down(EventId::Mousedown);
    doc->get_element_by_id("inner")->dispatch_event(down);

    // The parameter is the rest of the attribute from its first colon on, colon included:
    // "select:more:text" runs "select" with ":more:text", and a bare "select" passes an empty
    // string.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"select", ":more:text", "one"}, {"select", ":more:text", "two"}, {"select", "", "bare"},
        {"select", ":set", "inner"},  // bubbling to holder's onclick
        {"select", ":set", "holder"},   {"select", ":x", "inner"},
    };
    // Stops the test on a mismatch, because the loop below uses the index of a call to read the
    // expected rows.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(std::tie(calls[i].handler, calls[i].parameter, calls[i].target),
                  std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])))
            << i;
    }
    (void)one;
    (void)two;

    // Replacing the attribute replaces its listener; removing it detaches it.
    Element* holder = doc->get_element_by_id("holder");
    holder->set_attribute("onclick", "select:again");
    EXPECT_EQ(holder->event_listener_count("click"), 1u);
    holder->remove_attribute("onclick");
    EXPECT_EQ(holder->event_listener_count("click"), 0u);
}

// Counts its constructions, so that the count and the dynamic_cast together show that the
// registered maker ran and not the engine's default for unknown tags.
class StandInModMenu : public Element {
public:
    explicit StandInModMenu(std::string tag) : Element(std::move(tag)) { ++made; }
    static inline int made = 0;
};

TEST(CustomTags, DocumentsAndMarkupBuildTheTableElements) {
    // The count is static and outlives a test, so a repeated run in one process has to start it
    // again from zero.
    StandInModMenu::made = 0;
    vantorui::register_custom_elements();
    // Set after the program's own tags are registered; the count of 1 below shows that this maker
    // is the one used for the tag.
    vantorui::set_custom_element_instancer("vantor-mod-menu",
                                           [](std::string_view tag) { return std::make_unique<StandInModMenu>(std::string(tag)); });
    Context context("main", 640, 480);
    ElementDocument* doc = context.load_document_from_memory(
        R"(<rml><body><div id="tab"><vantor-mod-menu id="mods"/></div><VANTOR-CONFIG-SUB-MENU id="sub"/></body></rml>)",
        "config_menu.rml");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(StandInModMenu::made, 1);
    Element* mods = doc->get_element_by_id("mods");
    ASSERT_NE(dynamic_cast<StandInModMenu*>(mods), nullptr);
    EXPECT_EQ(mods->tag(), "vantor-mod-menu");
    EXPECT_EQ(mods->parent()->id(), "tab");
    // The document writes this tag in capitals, so the match ignores case and the element keeps
    // the lower-case name.
    EXPECT_EQ(doc->get_element_by_id("sub")->tag(), "vantor-config-sub-menu");
    // This replaces the content mods belongs to, so that pointer must not be used from here on.
    doc->get_element_by_id("tab")->set_inner_rml("<vantor-mod-menu/>");
    EXPECT_EQ(StandInModMenu::made, 2);
}

TEST(FocusSearch, TestsAndTabOrderOverDocuments) {
    Context context("main", 640, 480);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>
  .t { tab-index: auto; }
  .hidden { visibility: hidden; }
  .gone { display: none; }
  .nofocus { focus: none; }
</style></head><body>
  <div id="first" class="t"/>
  <div id="hidden" class="hidden"><div id="h1" class="t"/><div id="h2" class="t"/></div>
  <div id="group"><div id="gone" class="t gone"/><div id="middle" class="t"/></div>
  <div id="nofocus" class="t nofocus"/>
  <div id="last" class="t"/>
</body></rml>)", "focus.rml");
    ASSERT_NE(doc, nullptr);
    auto by = [&](const char* id) { return doc->get_element_by_id(id); };
    struct TestRow {
        const char* id;
        int expected;
    };
    // The results read 0 for an element that can take focus, 1 for one that cannot but whose
    // children are still searched, and 2 for one left out with its whole subtree. "h1" gives 2
    // because visibility is inherited from its parent.
    for (const TestRow& r : {TestRow{"first", 0}, {"hidden", 2}, {"h1", 2}, {"group", 1}, {"gone", 2}, {"nofocus", 2}}) {
        EXPECT_EQ(vantorui::can_focus_element(by(r.id)), r.expected) << r.id;
    }
    EXPECT_EQ(vantorui::search_focus_subtree(by("hidden"), true), nullptr);
    // The flag is the direction: true finds the first match in document order, false the last.
    EXPECT_EQ(vantorui::search_focus_subtree(doc, true), by("first"));
    EXPECT_EQ(vantorui::search_focus_subtree(doc, false), by("last"));

    struct TabRow {
        const char* from;
        bool forward;
        const char* to;
    };
    // Forward from "first" the search passes the hidden subtree and "gone" to reach "middle", then
    // passes "nofocus" to reach "last", and wraps to "first". "h1" cannot take focus itself but
    // still serves as a starting point.
    for (const TabRow& r : {TabRow{"first", true, "middle"}, {"middle", true, "last"}, {"last", true, "first"},
                            {"first", false, "last"}, {"last", false, "middle"}, {"h1", true, "middle"}}) {
        EXPECT_EQ(vantorui::find_next_tab_element(by(r.from), r.forward), by(r.to)) << r.from << (r.forward ? " >" : " <");
    }
    EXPECT_EQ(vantorui::find_next_tab_element(doc, true), by("first"));

    // A single tabbable element is its own next; none gives none.
    for (const char* id : {"first", "middle"}) by(id)->set_property("tab-index", "none");
    EXPECT_EQ(vantorui::find_next_tab_element(by("last"), true), by("last"));
    by("last")->set_property("tab-index", "none");
    // The search wraps around the document, so it has to notice that it is back at its start;
    // otherwise it would not return here.
    EXPECT_EQ(vantorui::find_next_tab_element(by("last"), true), nullptr);
    EXPECT_EQ(vantorui::find_next_tab_element(doc, false), nullptr);
}

}  // namespace
