// The event flow: the events pointer input raises, in the order Chromium
// raises them for real input on the same document, and what a listener can
// do to the flow (end it, remove itself, destroy its element) safely.
#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "chromium_input.h"
#include "aesk_testing/uiengine/chromium_page.h"
#include "log_capture.h"
#include "uiengine/context.h"
#include "uiengine/event.h"
#include "uiengine/input.h"

namespace {

using namespace uiengine;
using uiengine_tests::InputStep;

// Fixed boxes let the test points be worked out by hand. In page pixels a covers 20 to 180 across
// and 20 to 120 down, a1 covers 30 to 90 and 30 to 70, so (45,45) hits a1 and (150,100) hits only
// a. (300,60) is in b, (50,210) in f1, (230,210) in f2x inside f2, and (600,500) is outside root.
// Moving a box means checking every step again.
const char* const boxes_rml = R"(<rml><head></head><body>
<div id="root" style="position: absolute; left: 0px; top: 0px; width: 400px; height: 300px;">
 <div id="a" style="position: absolute; left: 20px; top: 20px; width: 160px; height: 100px;">
  <div id="a1" style="position: absolute; left: 10px; top: 10px; width: 60px; height: 40px;"></div>
 </div>
 <div id="b" style="position: absolute; left: 220px; top: 20px; width: 160px; height: 100px;"></div>
 <div id="f1" tabindex="0" class="focusable" style="position: absolute; left: 20px; top: 200px; width: 100px; height: 40px;"></div>
 <div id="f2" tabindex="0" class="focusable" style="position: absolute; left: 220px; top: 200px; width: 100px; height: 40px;">
  <div id="f2x" style="position: absolute; left: 5px; top: 5px; width: 20px; height: 20px;"></div>
 </div>
</div>
</body></rml>)";
// Browsers have no tab-index style property, so the markup also carries the tabindex attribute.
// Both must mark the same elements, or the two sides would focus differently.
const char* const boxes_rcss = ".focusable { tab-index: auto; }";

// The script in chromium_events_page repeats this list. A type present in only one of them would
// make the two records differ.
const char* const recorded_types[] = {"mouseover", "mouseout", "mousemove", "mousedown", "mouseup", "click", "focus", "blur"};

// These are the numbers of the DOM's eventPhase: 1 capturing, 2 at the target, 3 bubbling. The
// script logs that number, so the engine's enum has to be mapped to it before the records can be
// compared.
int dom_phase(EventPhase p) { return p == EventPhase::Capture ? 1 : p == EventPhase::Target ? 2 : 3; }

// Replays the steps in the engine and returns one entry per listener call: type, target id, id of
// the element listening, phase. A click on a1 heard by root while capturing reads "click a1 root
// 1". The format must stay equal to the one the script builds.
std::vector<std::string> engine_record(const std::vector<InputStep>& steps) {
    Context context("events", 800, 600);
    // The sheet goes in just before </head>, so the markup must keep its head element even though
    // it is empty.
    ElementDocument* doc = context.load_document_from_memory(
        std::string(boxes_rml).insert(std::string(boxes_rml).find("</head>"), std::string("<style>") + boxes_rcss + "</style>"),
        "boxes.rml");
    EXPECT_NE(doc, nullptr);
    std::vector<std::string> log;
    if (doc == nullptr) return log;
    // The walk uses its own stack and visits children in no particular order. That does not matter
    // to the record, as the event's path decides when each element's listeners run.
    std::vector<Element*> pending = {doc};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        for (const auto& c : e->children()) pending.push_back(c.get());
        // The body has no id and gets no listeners, so events that reach only the body leave no
        // entry.
        if (e->id().empty()) continue;
        for (const char* type : recorded_types) {
            // Both flags are registered, capture first, as in the script. An element that is the
            // target therefore logs twice with phase 2.
            for (bool capture : {true, false}) {
                e->add_event_listener(type, [&log](Event& ev) {
                    log.push_back(std::string(ev.type()) + " " + ev.target()->id() + " " + ev.current_element()->id() +
                                  " " + std::to_string(dom_phase(ev.phase())));
                }, capture);
            }
        }
    }
    Input& input = context.input();
    for (const InputStep& s : steps) {
        // Buttons are sent without a position, so the engine presses wherever the last move left
        // the pointer. Each press and release in the cases therefore needs an earlier move to the
        // same point.
        switch (s.kind) {
            case InputStep::Move: input.process_mouse_move(s.x, s.y); break;
            case InputStep::Press: input.process_mouse_button_down(0); break;
            case InputStep::Release: input.process_mouse_button_up(0); break;
            default: break;
        }
    }
    return log;
}

// Builds the same document for the browser. The script uses an element e that it does not declare
// itself and keeps an existing __log, so running it for several elements adds to one record.
std::string chromium_events_page() {
    std::string script = "window.__log = window.__log || [];\n"
                         "for (const t of ['mouseover','mouseout','mousemove','mousedown','mouseup','click','focus','blur'])\n"
                         "  for (const capture of [true, false])\n"
                         "    e.addEventListener(t, ev => window.__log.push(ev.type + ' ' + ev.target.id + ' ' +\n"
                         "      ev.currentTarget.id + ' ' + ev.eventPhase), capture);\n";
    return uiengine_tests::chromium_page(boxes_rml, boxes_rcss, script, "*:focus { outline: none; }");
}

// One list of steps drives both the browser and the engine; no expected events are written down,
// because the browser's record is the expectation.
struct OrderCase {
    const char* name;
    std::vector<InputStep> steps;
};

InputStep move(int x, int y) { return InputStep::move(x, y); }
InputStep press(int x, int y) { return InputStep::press(x, y); }
InputStep release(int x, int y) { return InputStep::release(x, y); }

TEST(EventOrder, MatchesChromiumForHoverPressClickAndFocus) {
    AESK_NEEDS_PROGRAM("chromium", "chromium");
    // Some cases turn on where the points fall. In the third the press hits a1 and the release
    // hits a, so the click belongs to a, their nearest common ancestor. In the fourth the second
    // press hits f2x, which cannot take focus, so focus has to go to f2 around it.
    const std::vector<OrderCase> cases = {
        {"pointer into a child, to a sibling, out", {move(600, 500), move(45, 45), move(300, 60), move(600, 500)}},
        {"press and release on a child", {move(600, 500), move(45, 45), press(45, 45), release(45, 45)}},
        {"press on a child, release on its parent", {move(45, 45), press(45, 45), move(150, 100), release(150, 100)}},
        {"click on a focusable element, then on another",
         {move(600, 500), move(50, 210), press(50, 210), release(50, 210), move(230, 210), press(230, 210),
          release(230, 210)}},
        {"click on a focusable element, then on a plain one", {move(50, 210), press(50, 210), release(50, 210),
                                                              move(45, 45), press(45, 45), release(45, 45)}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reference = uiengine_tests::chromium_record(chromium_events_page(), c.steps, 800, 600);
        ASSERT_TRUE(reference.has_value());
        // Without this check an empty browser record would match an engine that raised nothing,
        // and the case would pass while testing nothing.
        ASSERT_FALSE(reference->empty());
        EXPECT_EQ(engine_record(c.steps), *reference);
    }
}

TEST(EventFlow, ListenersEndTheFlowAndSurviveChangesWhileDelivering) {
    Context context("flow", 400, 300);
    ElementDocument* doc = context.create_document();
    Element* outer = doc->append_new("div");
    Element* inner = outer->append_new("div");
    std::vector<std::string> log;
    // The returned listener keeps the text pointer by value and the log by reference, so it suits
    // string literals and must not outlive the log.
    auto note = [&log](const char* what) { return [&log, what](Event&) { log.push_back(what); }; };

    // A capture listener that ends the flow keeps the target from it.
    EventListener* stop = outer->add_event_listener("custom", [&](Event& e) { log.push_back("stop"); e.stop_propagation(); }, true);
    inner->add_event_listener("custom", note("inner"));
    Event custom("custom");
    // The capture listener on outer runs before the target is reached. The false result tells the
    // caller that a listener ended the flow.
    EXPECT_FALSE(inner->dispatch_event(custom));
    EXPECT_EQ(log, std::vector<std::string>{"stop"});
    // Removal passes the same type and capture flag the listener was added with.
    outer->remove_event_listener("custom", stop, true);
    log.clear();

    // The same element's other listeners still run after stop_propagation,
    // not after stop_immediate_propagation.
    inner->add_event_listener("click", [&](Event& e) { log.push_back("first"); e.stop_propagation(); });
    inner->add_event_listener("click", note("second"));
    outer->add_event_listener("click", note("outer"));
    Event click(EventId::Click);
    inner->dispatch_event(click);
    // Both listeners on inner run, in the order they were added, and the one on outer never does.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();

    // A listener that removes itself, and one that destroys the elements
    // the event is travelling through (AddressSanitizer watches this).
    EventListener* once = nullptr;
    // The lambda captures the variable by reference, because the pointer it needs is only known
    // once add_event_listener has returned. It is set well before the dispatch below reads it.
    once = inner->add_event_listener("mousedown", [&](Event&) {
        log.push_back("once");
        inner->remove_event_listener("mousedown", once);
    });
    // This has to run although the listener before it has just removed itself from the same list.
    // Removing outer then deletes inner too, the element whose listener is still executing.
    inner->add_event_listener("mousedown", [&](Event&) {
        log.push_back("destroy");
        doc->remove_child(outer);
    });
    // This one must stay silent, since its element is gone by the time the event would bubble to
    // it. The document outlives the removal and still gets its turn.
    outer->add_event_listener("mousedown", note("outer bubble"));
    doc->add_event_listener("mousedown", note("document bubble"));
    // The handle is taken beforehand because the plain pointers to inner and outer dangle after
    // the dispatch. From then on only the handle may be asked about inner.
    ElementHandle inner_handle = inner->handle();
    Event down(EventId::Mousedown);
    inner->dispatch_event(down);
    EXPECT_FALSE(inner_handle);
    EXPECT_EQ(log, (std::vector<std::string>{"once", "destroy", "document bubble"}));
}

TEST(WeakHandles, ReadNullOnceTheElementIsDestroyedAndRemovalUnlinksInput) {
    // The context is held by pointer so that the test can destroy it midway, while an element
    // taken from its document is still alive.
    auto context = std::make_unique<Context>("handles", 400, 300);
    ElementDocument* doc = context->load_document_from_memory(
        R"(<rml><body><div id="panel" style="width: 200px; height: 200px;"><div id="button" style="tab-index: auto; width: 100px; height: 50px;"></div></div></body></rml>)",
        "handles.rml");
    ASSERT_NE(doc, nullptr);
    Element* panel = doc->get_element_by_id("panel");
    Element* button = doc->get_element_by_id("button");
    // The copy is a handle of its own and must be cleared along with the one it was made from,
    // which is checked after the removal.
    ElementHandle panel_handle(panel), button_handle(button), copy = button_handle;
    EXPECT_EQ(copy.get(), button);

    Input& input = context->input();
    // The press has no coordinates, so the move comes first and puts the pointer on the button.
    // Focus, hover and the active state then all refer to the element about to be deleted.
    input.process_mouse_move(10, 10);
    input.process_mouse_button_down(0);
    EXPECT_EQ(input.focus(), button);
    EXPECT_EQ(input.hover(), button);
    EXPECT_TRUE(button->has_pseudo_class(PseudoClass::Active));

    // Removal leaves nothing of the subtree in the context's input.
    doc->remove_child(panel);
    // Deleting the panel clears the handles to it and to the button nested inside it.
    EXPECT_FALSE(panel_handle);
    EXPECT_FALSE(copy);
    EXPECT_EQ(input.focus(), nullptr);
    // The focus remembered for the document is asked for separately from the context's focus; both
    // have to let go.
    EXPECT_EQ(input.focus_leaf(*doc), nullptr);
    // Hover falls back to the document at once, without waiting for another mouse move.
    EXPECT_EQ(input.hover(), doc);
    // The release comes after the pressed element has died, and the move follows it, so any
    // pointer to the button left in the input would be used here.
    input.process_mouse_button_up(0);
    input.process_mouse_move(20, 20);

    // An element taken out (not destroyed) is forgotten too, then destroyed
    // after its document.
    Element* kept = doc->append_new("div");
    // The size is needed for (30,30) to hit the element, and tab-index for the press to focus it.
    kept->set_property("width", "100px");
    kept->set_property("height", "100px");
    kept->set_property("tab-index", "auto");
    input.process_mouse_move(30, 30);
    input.process_mouse_button_down(0);
    EXPECT_EQ(input.focus(), kept);
    // Ownership passes to the test and the element stays alive, so its own focus and hover states
    // have to be cleared as well as the input's pointers.
    std::unique_ptr<Element> taken = doc->take_child(kept);
    // A handle can also be made for an element that has no parent or document.
    ElementHandle taken_handle(taken.get());
    EXPECT_EQ(input.focus(), nullptr);
    EXPECT_FALSE(taken->has_pseudo_class(PseudoClass::Focus));
    EXPECT_FALSE(taken->has_pseudo_class(PseudoClass::Hover));
    ElementHandle doc_handle(doc);
    // This destroys the document with its context. The input reference above dangles from here on
    // and must not be used again.
    context.reset();
    EXPECT_FALSE(doc_handle);
    EXPECT_TRUE(taken_handle);
    // The element goes last, after the context it once belonged to, so its destructor must not
    // reach back into that context.
    taken.reset();
    EXPECT_FALSE(taken_handle);
}

}  // namespace

namespace {

// Keyboard navigation over one document: Tab order, nav-* and Enter.
const char* const nav_rml = R"(<rml><head><style>
  .b { tab-index: auto; height: 40px; width: 100px; }
  .row { display: flex; flex-direction: row; column-gap: 20px; }
  #c:focus { color: #ff0000; }
  #drag { drag: drag; width: 100px; height: 40px; }
</style></head><body>
  <div class="row"><div id="a" class="b" style="nav-down: #e; nav-right: auto;"/><div id="b" class="b" style="nav-down: auto;"/><div id="c" class="b" style="nav-up: none;"/></div>
  <div id="hidden" style="display: none;"><div id="h" class="b"/></div>
  <div class="row"><div id="d" class="b"/><div id="e" class="b" style="nav-down: auto;"/></div>
  <div id="drag"/>
</body></rml>)";

// The last field is the id that must hold the focus after the key; for a key that moves nothing it
// equals the start.
struct NavCase {
    const char* name;
    const char* start;  // focused before the key
    Key key;
    int modifiers;
    const char* expected;
};

TEST(Navigation, TabNavAndEnterMoveAndClickTheFocus) {
    // The Tab order is a, b, c, d, e: h is left out because its parent is not displayed, so Tab
    // from c gives d. Down from a goes to e because the style names it, although d lies straight
    // below. Down from b finds e, which has the same place in its row. Below e there is only the
    // drag box, which has no tab-index, so the focus stays.
    const NavCase cases[] = {
        {"tab to the next", "a", Key::Tab, 0, "b"},
        {"tab skips a hidden subtree", "c", Key::Tab, 0, "d"},
        {"tab from the last wraps to the first", "e", Key::Tab, 0, "a"},
        {"shift tab from the first wraps to the last", "a", Key::Tab, modifier::Shift, "e"},
        {"nav-down to an id", "a", Key::Down, 0, "e"},
        {"nav-up none stays", "c", Key::Up, 0, "c"},
        {"nav-down auto picks the nearest below", "b", Key::Down, 0, "e"},
        {"nav-right auto picks the nearest to the right", "a", Key::Right, 0, "b"},
        {"nav-down auto with nothing below stays", "e", Key::Down, 0, "e"},
        {"nav unset stays", "d", Key::Left, 0, "d"},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps the focus left by one key out of the next.
        Context context("nav", 800, 600);
        ElementDocument* doc = context.load_document_from_memory(nav_rml, "nav.rml");
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(context.input().focus_element(doc->get_element_by_id(c.start)));
        context.input().process_key_down(c.key, c.modifiers);
        ASSERT_NE(context.input().focus(), nullptr);
        EXPECT_EQ(context.input().focus()->id(), c.expected);
    }

    Context context("nav", 800, 600);
    ElementDocument* doc = context.load_document_from_memory(nav_rml, "nav.rml");
    ASSERT_NE(doc, nullptr);
    Element* c = doc->get_element_by_id("c");
    // An element inside a subtree that is not displayed refuses the focus, and the call says so by
    // returning false.
    EXPECT_FALSE(context.input().focus_element(doc->get_element_by_id("h")));
    int clicks = 0;
    c->add_event_listener("click", [&](Event&) { ++clicks; });
    context.input().focus_element(c);
    // Enter on the focused element raises exactly one click, through the same listeners a mouse
    // click would reach.
    context.input().process_key_down(Key::Enter);
    EXPECT_EQ(clicks, 1);
    // The :focus rule applies to the focused element only.
    EXPECT_EQ(c->property(PropertyId::Color).as_colour(), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(doc->get_element_by_id("b")->property(PropertyId::Color).as_colour(), (Colour{0, 0, 0, 255}));
    // Tab moves the focus on to d, so the :focus rule must stop applying to c and its colour
    // return to black.
    context.input().process_key_down(Key::Tab);
    EXPECT_EQ(c->property(PropertyId::Color).as_colour(), (Colour{0, 0, 0, 255}));
}

// Up from a button in a footer: the wide slider just above it, whose middle
// lies far to the right, is nearer than the small tab straight above it at
// the top of the page. Among boxes as near, the one more in line wins.
TEST(Navigation, SpatialNavigationMeasuresTheGapBetweenTheBoxes) {
    Context context("spatial", 800, 600);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>
  div { position: absolute; tab-index: auto; nav-up: auto; nav-down: auto; }
</style></head><body>
  <div id="tab" style="left: 10px; top: 10px; width: 60px; height: 30px;"/>
  <div id="slider" style="left: 100px; top: 400px; width: 500px; height: 20px;"/>
  <div id="left" style="left: 0px; top: 460px; width: 90px; height: 20px;"/>
  <div id="right" style="left: 110px; top: 460px; width: 90px; height: 20px;"/>
  <div id="close" style="left: 20px; top: 500px; width: 100px; height: 30px;"/>
</body></rml>)",
                                                             "spatial.rml");
    ASSERT_NE(doc, nullptr);
    // The boxes are laid out here, before any key asks for the nearest one.
    context.update();
    // The button spans 20 to 120 across. Both "left" (0 to 90) and "right" (110 to 200) end 20
    // pixels above it, but "left" shares 70 pixels of its width and "right" only 10.
    ASSERT_TRUE(context.input().focus_element(doc->get_element_by_id("close")));
    context.input().process_key_down(Key::Up);
    ASSERT_NE(context.input().focus(), nullptr);
    // Both boxes above overlap the footer button's sides; "left" is more in
    // line with it.
    EXPECT_EQ(context.input().focus()->id(), "left");
    // From "left" the slider is 40 pixels up and starts 10 pixels to the side, while the tab is
    // directly in line but 420 pixels up. Measuring from middle to middle would favour the tab.
    context.input().process_key_down(Key::Up);
    EXPECT_EQ(context.input().focus()->id(), "slider");
    context.input().process_key_down(Key::Up);
    EXPECT_EQ(context.input().focus()->id(), "tab");
}

// Right from the first of a footer's buttons: the next button on its row,
// far to the right, before a control above it that lies nearer; and Left
// from that one back along the row. Across rows a step sideways costs much
// more than one along it, as in browsers.
TEST(Navigation, SidewaysKeysKeepToTheRow) {
    Context context("sideways", 1280, 720);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>
  div { position: absolute; tab-index: auto; nav-left: auto; nav-right: auto; }
</style></head><body>
  <div id="switch" style="left: 470px; top: 480px; width: 110px; height: 48px;"/>
  <div id="configure" style="left: 1020px; top: 480px; width: 130px; height: 50px;"/>
  <div id="install" style="left: 130px; top: 550px; width: 160px; height: 50px;"/>
  <div id="refresh" style="left: 805px; top: 550px; width: 110px; height: 50px;"/>
  <div id="folder" style="left: 930px; top: 550px; width: 220px; height: 50px;"/>
</body></rml>)",
                                                             "sideways.rml");
    ASSERT_NE(doc, nullptr);
    // Positions have to be known before the keys below compare them.
    context.update();
    ASSERT_TRUE(context.input().focus_element(doc->get_element_by_id("install")));
    // Each step starts where the last one ended. From install, refresh is 515 pixels to the right
    // on the same row, while switch is only 180 to the right but 22 pixels higher; the row must
    // win. The last Left is the same choice in reverse: install is 515 pixels away and switch 225.
    const std::pair<Key, const char*> steps[] = {
        {Key::Right, "refresh"}, {Key::Right, "folder"}, {Key::Left, "refresh"}, {Key::Left, "install"}};
    for (const auto& [key, expected] : steps) {
        context.input().process_key_down(key);
        ASSERT_NE(context.input().focus(), nullptr);
        EXPECT_EQ(context.input().focus()->id(), expected);
    }
    // From the row above, sideways stays on that row too.
    ASSERT_TRUE(context.input().focus_element(doc->get_element_by_id("switch")));
    // Here refresh, one row down, is 225 pixels to the right and configure 440, and the farther
    // one on the row still wins.
    context.input().process_key_down(Key::Right);
    EXPECT_EQ(context.input().focus()->id(), "configure");
}

// With nothing focused a key goes to the topmost document on screen; one
// made later but hidden hears nothing, and Tab starts in the shown one.
TEST(Navigation, WithNothingFocusedKeysGoToTheTopmostShownDocument) {
    // Both documents come from the same markup and share their ids, so the test has to compare the
    // owning document as well as the id.
    Context context("keys", 800, 600);
    ElementDocument* shown = context.load_document_from_memory(nav_rml, "shown.rml");
    ElementDocument* hidden = context.load_document_from_memory(nav_rml, "hidden.rml");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Hiding the body takes the whole document off the screen, although it stays loaded and was
    // made last.
    hidden->set_property(PropertyId::Display, Property::key(keyword::DisplayNone));
    int shown_keys = 0, hidden_keys = 0;
    shown->add_event_listener("keydown", [&](Event&) { ++shown_keys; });
    hidden->add_event_listener("keydown", [&](Event&) { ++hidden_keys; });
    context.update();
    context.input().process_key_down(Key::F);
    EXPECT_EQ(shown_keys, 1);
    EXPECT_EQ(hidden_keys, 0);
    // With no focus to start from, Tab picks the first focusable element of the shown document.
    // The key also raises a keydown there, which the final count includes.
    context.input().process_key_down(Key::Tab);
    ASSERT_NE(context.input().focus(), nullptr);
    EXPECT_EQ(context.input().focus()->owner_document(), shown);
    EXPECT_EQ(context.input().focus()->id(), "a");
    // Shown again, the later document is on top.
    context.input().focus_element(nullptr);
    // The focus was cleared first because a focused element in the other document would receive
    // the key instead. Removing the local value brings the display back, and the order of loading
    // decides again.
    hidden->remove_property(PropertyId::Display);
    context.input().process_key_down(Key::F);
    EXPECT_EQ(hidden_keys, 1);
    EXPECT_EQ(shown_keys, 2) << "F and Tab";
}

TEST(Drag, PastTheThresholdDragsBelowItClicks) {
    struct DragCase {
        int distance;
        std::vector<std::string> expected;
    };
    // The pointer moves twice, first by half the distance. With 2 the offsets are 1 and 2 and stay
    // a click. With 30 the first offset, 15, already starts the drag and sends its first drag
    // event, and the second move sends another. A drag ends with dragend after mouseup and gives
    // no click.
    const DragCase cases[] = {
        {2, {"mousedown", "mouseup", "click"}},
        {30, {"mousedown", "dragstart", "drag", "drag", "mouseup", "dragend"}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.distance);
        Context context("drag", 800, 600);
        ElementDocument* doc = context.load_document_from_memory(nav_rml, "nav.rml");
        ASSERT_NE(doc, nullptr);
        Element* drag = doc->get_element_by_id("drag");
        std::vector<std::string> log;
        for (const char* type : {"mousedown", "mouseup", "click", "dragstart", "drag", "dragend"}) {
            drag->add_event_listener(type, [&log](Event& e) { log.emplace_back(e.type()); });
        }
        const LayoutBox& box = drag->box();
        // Starting 10 pixels inside the 100 pixel wide box, even the long move ends at 40 and is
        // still within it. The missing click is therefore due to the drag and not to a release
        // elsewhere.
        const int x = static_cast<int>(box.left) + 10, y = static_cast<int>(box.top) + 10;
        Input& input = context.input();
        input.process_mouse_move(x, y);
        input.process_mouse_button_down(0);
        input.process_mouse_move(x + c.distance / 2, y);
        input.process_mouse_move(x + c.distance, y);
        input.process_mouse_button_up(0);
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace

namespace {

TEST(TreeDump, F8WritesEveryElementWithItsBoxAndStatesALine) {
    Context context("dump", 400, 300);
    ElementDocument* doc = context.load_document_from_memory(R"(<rml><head><style>div { display: block; }</style></head><body><div id="outer" class="panel wide" style="position: absolute; left: 10px; top: 20px; width: 200px; height: 100px;"><div id="inner" style="position: absolute; left: 5px; top: 6px; width: 50px; height: 40px; tab-index: auto;"/><div id="gone" style="display: none;"><div/></div></div></body></rml>)", "dump.rml");
    ASSERT_NE(doc, nullptr);
    Input& input = context.input();
    // The point lies in inner, which covers 15 to 65 across and 26 to 66 down, so inner and both
    // its ancestors are marked as hovered.
    input.process_mouse_move(20, 30);
    input.focus_element(doc->get_element_by_id("inner"));
    // Each level is indented by two more spaces. Positions are absolute: inner is at 10 + 5 and 20
    // + 6, hence 15,26. An element without display gets no box, and neither does its child, but
    // both still have a line.
    const std::vector<std::string> expected = {
        "context dump",
        "  <body> :hover 0,0 400x300",
        "    <div id=outer .panel .wide> :hover 10,20 200x100",
        "      <div id=inner> :hover :focus 15,26 50x40",
        "      <div id=gone> (not displayed)",
        "        <div> (not displayed)",
    };
    {
        // The inner scope ends this capture before the second one below is made, so the two never
        // overlap.
        uiengine_tests::LogCapture log;
        input.process_key_down(Key::F8);
        // The whole list is compared, so an extra line fails as surely as a missing one.
        EXPECT_EQ(log.lines, expected);
    }
    // Turned off, F8 is an ordinary key that reaches listeners and writes nothing.
    input.set_dump_key_enabled(false);
    int keys = 0;
    doc->add_event_listener("keydown", [&](Event&) { ++keys; });
    uiengine_tests::LogCapture log;
    input.process_key_down(Key::F8);
    EXPECT_TRUE(log.lines.empty());
    // The focus is still on inner, so the key event has bubbled up to the document's listener.
    EXPECT_EQ(keys, 1);
}

}  // namespace
