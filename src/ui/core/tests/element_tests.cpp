// Elements on the engine: engine events (from synthetic SDL input) turned
// into the element's events, state styles, enabling, texts, input values,
// geometry, the mods' callback queue and destruction.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <limits>

#include "aesk_testing/ui/fake_ui_host.h"
#include "mod_callback_queue.h"
#include "aesk_testing/ui/recording_element.h"
#include "aesk_testing/ui/sdl_events.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "uiengine/sdl_input.h"

namespace {

using namespace vantorui;
using aesk_testing::FakeUiHost;
using aesk_testing::RecordingElement;
using P = uiengine::PropertyId;

// One bit per event type, joined with OR. An element records just the types in its mask, so tests
// that check for a missing event pass a narrower mask or 0.
constexpr std::uint32_t all_input = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                    event_mask(EventType::Hover) | event_mask(EventType::Enable) |
                                    event_mask(EventType::Drag) | event_mask(EventType::Text) |
                                    event_mask(EventType::Navigate) | event_mask(EventType::MouseButton);

using aesk_testing::motion;
using aesk_testing::mouse_button;

// Builds a key event with everything but type, key symbol and state left at zero, so no modifier
// counts as held. The state follows from the type, which keeps the two from contradicting each
// other.
SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Returns copies in the order they were recorded, so the result stays valid after the element's
// own list is cleared or grows.
std::vector<Event> of_type(const RecordingElement& element, EventType type) {
    std::vector<Event> out;
    for (const Event& e : element.events) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

// Gives each test an engine host and a fresh, open context. Test bodies may close the context for
// a while, but they build and change elements with it open.
class Elements : public ::testing::Test {
protected:
    void SetUp() override {
        context = create_context();
        context.open();
        QueuedCallback drained;
        // The callback queue does not belong to the fixture, so records left by an earlier test
        // would be counted here; it is emptied until a dequeue fails.
        while (ui_callback_queue.try_dequeue(drained)) {
        }
    }
    // The try form copes with a test that stopped on a failed ASSERT while its context was closed.
    // It runs before the members are destroyed, so the host is still there.
    void TearDown() override { try_close_current_context(); }

    // The context takes ownership; the returned pointer is borrowed and ends with destroy_resource
    // or the context. Text is refused unless `text` is true.
    RecordingElement* make(Element* parent, std::uint32_t mask, bool text = false) {
        return context.add(std::make_unique<RecordingElement>(parent, mask, text));
    }
    Element* root() { return context.get_root_element(); }

    // Input reaches the engine as the frame delivers it: with the context
    // held and laid out.
    void feed(const std::vector<SDL_Event>& events) {
        // Closed first because the frame hold below takes the context itself; the id is kept so
        // the same one can be reopened.
        const ContextId open = try_close_current_context();
        {
            // The inner block ends the hold before the context is reopened.
            ContextFrameHold hold({context});
            // Lays the elements out before the input arrives, so that pointer positions are tested
            // against current sizes.
            host.engine.update();
            for (const SDL_Event& e : events) uiengine::sdl::process_event(host.engine, e);
        }
        if (!open.is_none()) open.open();
    }

    // Constructed with the fixture, so the engine exists before SetUp creates the context.
    FakeUiHost host;
    ContextId context;
};

TEST_F(Elements, MouseButtonsBecomeMouseButtonEventsOnlyForTheFirstThree) {
    auto* box = make(root(), all_input);
    box->set_width(100, Unit::Px);
    box->set_height(100, Unit::Px);
    struct Case {
        const char* name;
        Uint8 sdl_button;
        int expected;  // -1: none
    };
    // The expected numbers are not SDL's order: SDL counts left 1, middle 2, right 3, while the
    // events give left 0, right 1, middle 2. The two extra buttons must give no event at all.
    const Case cases[] = {
        {"left", SDL_BUTTON_LEFT, 0},  {"right", SDL_BUTTON_RIGHT, 1}, {"middle", SDL_BUTTON_MIDDLE, 2},
        {"x1", SDL_BUTTON_X1, -1},     {"x2 (button 4)", SDL_BUTTON_X2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One box serves all cases, so the list is cleared to count this case's events alone.
        box->events.clear();
        feed({mouse_button(SDL_MOUSEBUTTONDOWN, c.sdl_button, 30, 40), mouse_button(SDL_MOUSEBUTTONUP, c.sdl_button, 30, 40)});
        const auto buttons = of_type(*box, EventType::MouseButton);
        if (c.expected < 0) {
            EXPECT_TRUE(buttons.empty());
            continue;
        }
        // ASSERT rather than EXPECT, since the next lines index both entries and would read past
        // the end of a shorter list.
        ASSERT_EQ(buttons.size(), 2u);
        const auto& down = std::get<EventMouseButton>(buttons[0].variant);
        const auto& up = std::get<EventMouseButton>(buttons[1].variant);
        EXPECT_EQ(down.button, c.expected);
        EXPECT_TRUE(down.pressed);
        EXPECT_EQ(up.button, c.expected);
        EXPECT_FALSE(up.pressed);
        EXPECT_FLOAT_EQ(down.x, 30.0f);
        EXPECT_FLOAT_EQ(down.y, 40.0f);
    }
}

TEST_F(Elements, AClickBubblesToTheParentButHoverComesOnlyFromTheElementsOwnTargets) {
    auto* parent = make(root(), all_input);
    parent->set_width(400, Unit::Px);
    parent->set_height(300, Unit::Px);
    auto* child = make(parent, all_input);
    child->set_width(100, Unit::Px);
    child->set_height(100, Unit::Px);
    // The point (50, 60) lies inside the 100 by 100 child and so inside the 400 by 300 parent too,
    // which is what gives a bubbled hover the chance to show up.
    feed({motion(50, 60)});
    EXPECT_EQ(of_type(*child, EventType::Hover).size(), 1u);
    // of_type returns a temporary, but it lives to the end of the full expression, long enough to
    // read the flag from it.
    EXPECT_TRUE(std::get<EventHover>(of_type(*child, EventType::Hover)[0].variant).active);
    EXPECT_TRUE(of_type(*parent, EventType::Hover).empty()) << "the child's mouseover bubbled";

    feed({mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60),
          mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 60)});
    ASSERT_EQ(of_type(*child, EventType::Click).size(), 1u);
    const auto clicks = of_type(*parent, EventType::Click);
    ASSERT_EQ(clicks.size(), 1u);
    // The bubbled click carries the pointer's position, the same numbers the child was clicked at.
    EXPECT_FLOAT_EQ(std::get<EventClick>(clicks[0].variant).x, 50.0f);
    EXPECT_FLOAT_EQ(std::get<EventClick>(clicks[0].variant).y, 60.0f);

    // Now outside the child but still inside the parent: the child's hover ends and the parent's
    // own begins, giving the child a second event and the parent its first.
    feed({motion(300, 200)});
    const auto child_hover = of_type(*child, EventType::Hover);
    ASSERT_EQ(child_hover.size(), 2u);
    EXPECT_FALSE(std::get<EventHover>(child_hover[1].variant).active);
    const auto parent_hover = of_type(*parent, EventType::Hover);
    ASSERT_EQ(parent_hover.size(), 1u) << "its own mouseover, not the child's mouseout";
    EXPECT_TRUE(std::get<EventHover>(parent_hover[0].variant).active);
}

// Builds the chain outer, middle, silent, leaf. Silent has an empty mask and sits between the
// focused leaf and the listeners, so the test also shows that an ancestor without the bit does not
// stop the event.
TEST_F(Elements, ArrowKeysWithAFocusedDescendantNavigateEveryListeningAncestor) {
    auto* outer = make(root(), event_mask(EventType::Navigate));
    auto* middle = make(outer, event_mask(EventType::Navigate));
    auto* silent = make(middle, 0);
    auto* leaf = make(silent, event_mask(EventType::Focus));
    leaf->set_width(50, Unit::Px);
    leaf->set_height(50, Unit::Px);
    leaf->enable_focus();
    // Turns off focus movement in all four directions, so the leaf keeps the focus from one arrow
    // key to the next.
    leaf->set_nav_none(NavDirection::Up);
    leaf->set_nav_none(NavDirection::Down);
    leaf->set_nav_none(NavDirection::Left);
    leaf->set_nav_none(NavDirection::Right);
    context.close();
    {
        ContextFrameHold hold({context});
        host.engine.update();
        // If this fails, the test returns at once: the hold is released by its destructor, and the
        // context stays closed, which TearDown accepts.
        ASSERT_TRUE(leaf->focus());
    }
    context.open();
    const auto focus = of_type(*leaf, EventType::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_TRUE(std::get<EventFocus>(focus[0].variant).active);

    struct Case {
        SDL_Keycode sym;
        NavDirection direction;
    };
    const Case cases[] = {{SDLK_LEFT, NavDirection::Left},
                          {SDLK_RIGHT, NavDirection::Right},
                          {SDLK_UP, NavDirection::Up},
                          {SDLK_DOWN, NavDirection::Down}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        outer->events.clear();
        middle->events.clear();
        // Sends the release as well; the count of one below then proves that just the press
        // navigates.
        feed({key(SDL_KEYDOWN, c.sym), key(SDL_KEYUP, c.sym)});
        for (RecordingElement* ancestor : {outer, middle}) {
            ASSERT_EQ(ancestor->events.size(), 1u);
            EXPECT_EQ(ancestor->events[0].type, EventType::Navigate);
            EXPECT_EQ(std::get<EventNavigate>(ancestor->events[0].variant).direction, c.direction);
        }
        EXPECT_TRUE(silent->events.empty());
    }
    outer->events.clear();
    feed({key(SDL_KEYDOWN, SDLK_a)});
    EXPECT_TRUE(outer->events.empty()) << "other keys navigate nowhere";
}

TEST_F(Elements, DraggingGivesBeginMovesAndEndWithThePointersPosition) {
    auto* handle = make(root(), event_mask(EventType::Drag));
    handle->set_width(300, Unit::Px);
    handle->set_height(100, Unit::Px);
    handle->set_drag(DragMode::Drag);
    // The press at (20, 20) starts nothing yet. The first motion after it, to (40, 25), begins the
    // drag, which is why the Begin event is expected at x = 40 and not 20; the release at (60, 30)
    // ends it.
    feed({motion(20, 20), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20), motion(40, 25), motion(60, 30),
          mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 30)});
    std::vector<DragPhase> phases;
    for (const Event& e : of_type(*handle, EventType::Drag)) phases.push_back(std::get<EventDrag>(e.variant).phase);
    // Begin, at least one Move and End. The exact number of moves is left open.
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases.front(), DragPhase::Begin);
    EXPECT_EQ(phases.back(), DragPhase::End);
    // Skips the first and last entries, which were checked above; with three phases it looks at
    // index 1 alone.
    for (std::size_t i = 1; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], DragPhase::Move);
    const auto drags = of_type(*handle, EventType::Drag);
    EXPECT_FLOAT_EQ(std::get<EventDrag>(drags.front().variant).x, 40.0f);
    EXPECT_FLOAT_EQ(std::get<EventDrag>(drags.back().variant).x, 60.0f);
    EXPECT_FLOAT_EQ(std::get<EventDrag>(drags.back().variant).y, 30.0f);
}

TEST_F(Elements, AChangeGivesTextOnlyWithAValueAndTheTextBit) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        const char* value;  // null: no attribute
        bool text_event;
    };
    const Case cases[] = {
        {"value and bit", event_mask(EventType::Text), "typed", true},
        {"no value", event_mask(EventType::Text), nullptr, false},
        {"no bit", event_mask(EventType::Click), "typed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field per case, because the mask is fixed at construction and a value set earlier
        // would spoil the "no value" case.
        auto* field = make(root(), c.mask);
        if (c.value != nullptr) field->set_input_text(c.value);
        context.close();
        {
            ContextFrameHold hold({context});
            // The change is dispatched straight to the engine element, so the result depends on
            // the value and mask, not on typing or focus.
            uiengine::Event change(uiengine::EventId::Change);
            field->base->dispatch_event(change);
        }
        context.open();
        const auto texts = of_type(*field, EventType::Text);
        ASSERT_EQ(texts.size(), c.text_event ? 1u : 0u);
        if (c.text_event) {
            EXPECT_EQ(std::get<EventText>(texts[0].variant).text, c.value);
        }
    }
}

TEST_F(Elements, TheHookRunsInTheElementsContextAndThePreviousOneComesBack) {
    // Closed around create_context, so the second context is created with none open, as the first
    // was in SetUp.
    context.close();
    const ContextId other = create_context();
    context.open();
    auto* field = make(root(), event_mask(EventType::Focus));
    field->enable_focus();
    field->set_width(10, Unit::Px);
    field->set_height(10, Unit::Px);
    // Notes which context is current at the moment the hook runs, then records the event as usual.
    struct Watching : RecordingElement {
        using RecordingElement::RecordingElement;
        void process_event(const Event& event) override {
            seen_in = get_current_context();
            RecordingElement::process_event(event);
        }
        ContextId seen_in;
    };
    auto* watched = context.add(std::make_unique<Watching>(root(), event_mask(EventType::Focus)));
    watched->enable_focus();
    watched->set_width(10, Unit::Px);
    watched->set_height(10, Unit::Px);
    context.close();
    // From here the wrong context is open on purpose: the hook must see the element's own context,
    // and `other` must be current again once focus() returns.
    other.open();
    // The engine is reached while another context is open on this thread.
    host.engine.update();
    ASSERT_TRUE(watched->focus());
    EXPECT_EQ(watched->seen_in, context);
    EXPECT_EQ(get_current_context(), other);
    other.close();
    context.open();
}

TEST_F(Elements, AStyleForTwoStatesAppliesFromTheNextChangeAfterBothAreOn) {
    auto* element = make(root(), 0);
    Style* wide = context.create_style();
    wide->set_width(77, Unit::Px);
    // Reads the engine element afresh on each call, so the checks see what was applied rather than
    // what the style's map holds.
    const auto width = [&] { return element->base->property(P::Width); };
    const uiengine::Property wide_width = uiengine::Property::length(77, uiengine::Unit::Px);

    // A list of states means all of them must be on: hover alone is not enough, hover with
    // disabled is.
    element->add_style(wide, std::vector<std::string_view>{"hover", "disabled"});
    element->set_style_enabled("hover", true);
    EXPECT_FALSE(width().same_value(wide_width)) << "one of two states";
    element->set_style_enabled("disabled", true);
    EXPECT_TRUE(width().same_value(wide_width));

    // Switching on what is on applies nothing again.
    element->base->set_property(P::Width, uiengine::Property::length(5, uiengine::Unit::Px));
    element->set_style_enabled("hover", true);
    EXPECT_FLOAT_EQ(width().as_float(), 5.0f);
    element->set_style_enabled("focus", false);
    EXPECT_FLOAT_EQ(width().as_float(), 5.0f) << "switching off what is off does nothing";

    // Added while both its states are on, a style waits for a change.
    Style* tall = context.create_style();
    tall->set_height(33, Unit::Px);
    element->add_style(tall, std::vector<std::string_view>{"hover", "disabled"});
    EXPECT_FALSE(element->base->property(P::Height).same_value(uiengine::Property::length(33, uiengine::Unit::Px)));
    // Neither style names "checked", yet the change triggers a full pass: the waiting height of 33
    // arrives, and the width marker 5 is replaced by 77.
    element->set_style_enabled("checked", true);
    EXPECT_TRUE(element->base->property(P::Height).same_value(uiengine::Property::length(33, uiengine::Unit::Px)));
    EXPECT_TRUE(width().same_value(wide_width)) << "the own map first, then the styles in order";

    // Off again: the counter rises and the value it set stays until set again.
    element->set_style_enabled("hover", false);
    EXPECT_TRUE(width().same_value(wide_width));
    EXPECT_TRUE(element->is_style_enabled("disabled"));
    EXPECT_FALSE(element->is_style_enabled("hover"));
}

TEST_F(Elements, ApplyingAStyleSetsOnlyWhatDiffers) {
    auto* element = make(root(), 0);
    element->set_height(20, Unit::Px);
    Style* style = context.create_style();
    style->set_height(20, Unit::Px);  // as the element has it
    style->set_display(Display::Block);  // as the element was made
    style->set_width(40, Unit::Px);  // different
    style->set_height(20, Unit::Dp);  // same number, other unit
    // The style holds three entries, as the second height replaced the first: display is equal,
    // while width 40 Px and height 20 Dp differ from the element, giving 2.
    EXPECT_EQ(element->apply_style(*style), 2u);
    EXPECT_EQ(element->apply_style(*style), 0u) << "all equal now";
    // Forty properties of its own, one changed under it: one is set again.
    Style* many = context.create_style();
    // Copies the element's current values for ids 0 to 39, so applying them must find no
    // difference. Left has to be among those ids, or the final count would be 0 instead of 1.
    for (int i = 0; i < 40; ++i) many->set_property(static_cast<P>(i), element->base->property(static_cast<P>(i)));
    EXPECT_EQ(element->apply_style(*many), 0u);
    element->base->set_property(P::Left, uiengine::Property::length(9, uiengine::Unit::Px));
    EXPECT_EQ(element->apply_style(*many), 1u);
}

// An element counts as enabled when its own flag and those of its ancestors are on. The middle one
// has no Enable bit, so it must pass the state down without recording an event itself.
TEST_F(Elements, DisablingReachesEveryLevelAndAnEnabledChildStaysDisabledUnderIt) {
    auto* top = make(root(), event_mask(EventType::Enable));
    auto* middle = make(top, 0);
    auto* bottom = make(middle, event_mask(EventType::Enable));
    top->set_enabled(false);
    for (RecordingElement* e : {top, middle, bottom}) {
        EXPECT_TRUE(e->base->has_attribute("disabled"));
        EXPECT_FALSE(e->is_enabled());
    }
    for (RecordingElement* e : {top, bottom}) {
        ASSERT_EQ(e->events.size(), 1u);
        EXPECT_EQ(e->events[0].type, EventType::Enable);
        EXPECT_FALSE(std::get<EventEnable>(e->events[0].variant).active);
    }
    EXPECT_TRUE(middle->events.empty()) << "no Enable bit";
    // Sets the middle's own flag, but the disabled top still wins. Nothing changes in effect for
    // the bottom element, so it gets no second event.
    middle->set_enabled(true);
    EXPECT_TRUE(middle->base->has_attribute("disabled"));
    EXPECT_TRUE(bottom->base->has_attribute("disabled"));
    EXPECT_EQ(bottom->events.size(), 1u);
    top->set_enabled(true);
    for (RecordingElement* e : {top, middle, bottom}) EXPECT_FALSE(e->base->has_attribute("disabled"));
    ASSERT_EQ(bottom->events.size(), 2u);
    EXPECT_TRUE(std::get<EventEnable>(bottom->events[1].variant).active);
    // Two flags are now off; turning the top back on clears just its own, so the middle and what
    // lies under it stay disabled.
    middle->set_enabled(false);
    top->set_enabled(false);
    top->set_enabled(true);
    EXPECT_TRUE(middle->base->has_attribute("disabled")) << "its own flag still says no";
    EXPECT_TRUE(bottom->base->has_attribute("disabled"));
}

TEST_F(Elements, TextIsEscapedQueuedAndReadBackAsWritten) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Angle brackets, quotes and ampersands become entities and a newline becomes a line break
    // tag, while an apostrophe and a carriage return pass unchanged.
    const Case cases[] = {
        {"a<b>\n", "a&lt;b&gt;<br/>"},
        {"\"x\" & y", "&quot;x&quot; &amp; y"},
        {"it's\r", "it's\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(Element::escape_text(c.text), c.escaped);

    auto* label = make(root(), 0, true);
    label->set_text("a<b>\n");
    // set_text queues the change, and the children appear when the updates are processed. The
    // markup is then parsed: the entities turn back into "a<b>" as one text child, and the newline
    // becomes a br child.
    context.process_updates();
    ASSERT_EQ(label->base->child_count(), 2u);
    EXPECT_EQ(label->base->child(0)->text(), "a<b>");
    EXPECT_EQ(label->base->child(1)->tag(), "br");

    auto* mute = make(root(), 0, false);
    mute->set_text("ignored");
    context.process_updates();
    EXPECT_EQ(mute->base->child_count(), 0u) << "made without text permission";
}

TEST_F(Elements, EachCallbackQueuesOneRecordInOrderBeforeTheHookRuns) {
    // Reads the queue's size inside the hook, which shows that the records were there before the
    // hook ran and not just after handle_event returned.
    struct Counting : RecordingElement {
        using RecordingElement::RecordingElement;
        void process_event(const Event& event) override {
            queued_at_hook = ui_callback_queue.size_approx();
            RecordingElement::process_event(event);
        }
        std::size_t queued_at_hook = 0;
    };
    auto* element = context.add(std::make_unique<Counting>(root(), event_mask(EventType::Click)));
    context.process_updates();  // its first Update, before any callback
    // Two registrations with different values, so the checks below can tell the order and catch a
    // mix-up of callback and userdata.
    element->register_callback(context, 0x80401000u, 11);
    element->register_callback(context, 0x80402000u, 22);
    element->handle_event(Event{EventType::Click, EventClick{3, 4}});
    EXPECT_EQ(element->queued_at_hook, 2u);
    // Room for one more than expected, so a surplus record would raise the count to 3 instead of
    // staying unnoticed in the queue.
    QueuedCallback records[3];
    ASSERT_EQ(ui_callback_queue.try_dequeue_bulk(records, 3), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].resource, element->resource_id);
        EXPECT_EQ(records[i].event.type, EventType::Click);
        EXPECT_FLOAT_EQ(std::get<EventClick>(records[i].event.variant).y, 4.0f);
        EXPECT_EQ(records[i].callback.context, context);
    }
    EXPECT_EQ(records[0].callback.callback, 0x80401000u);
    EXPECT_EQ(records[0].callback.userdata, 11u);
    EXPECT_EQ(records[1].callback.callback, 0x80402000u);
    EXPECT_EQ(records[1].callback.userdata, 22u);
}

// An element whose input value is whatever the test passes in, so the conversions can be checked
// without a real input control.
class ValueElement : public Element {
public:
    ValueElement(Element* parent, ElementValue value) : Element(parent, 0, "div", false), value_(value) {}
    ElementValue get_input_value() override { return value_; }

private:
    ElementValue value_;
};

// Casting a NaN or an out-of-range double to an unsigned integer is undefined in C++, so the
// conversion has to check first. The table expects 0 for negatives and NaN, 4294967295 for 2^32
// and above, and truncation between: 2.75 gives 2. As a float, 4294967295.5 rounds up to 2^32, and
// 1e300 becomes infinity.
TEST_F(Elements, InputValuesConvertWithoutUndefinedCasts) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        ElementValue value;
        std::uint32_t as_u32;
        float as_float;
    };
    const Case cases[] = {
        {"double -1.5", -1.5, 0, -1.5f},
        {"double 2.75", 2.75, 2, 2.75f},
        {"double 1e12", 1e12, 4294967295u, 1e12f},
        {"double NaN", std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<float>::quiet_NaN()},
        {"double 2^32", 4294967296.0, 4294967295u, 4294967296.0f},
        {"double just below 2^32", 4294967295.5, 4294967295u, 4294967296.0f},
        {"double 1e300", 1e300, 4294967295u, inf},
        {"double -1e300", -1e300, 0, -inf},
        {"float 2.75", 2.75f, 2, 2.75f},
        {"float -0.5", -0.5f, 0, -0.5f},
        {"u32", std::uint32_t{4000000000u}, 4000000000u, 4e9f},
        {"none", std::monostate{}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* element = context.add(std::make_unique<ValueElement>(root(), c.value));
        EXPECT_EQ(element->get_input_value_u32(), c.as_u32);
        const float f = element->get_input_value_float();
        // NaN compares unequal even to itself, so EXPECT_EQ could not pass for that case.
        if (std::isnan(c.as_float)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.as_float);
        }
    }
    EXPECT_EQ(make(root(), 0)->get_input_value_u32(), 0u) << "a plain element holds no value";
}

TEST_F(Elements, GeometryComesFromTheEnginesLayout) {
    auto* first = make(root(), 0);
    first->set_width(120, Unit::Px);
    first->set_height(40, Unit::Px);
    auto* second = make(root(), 0);
    second->set_width(200, Unit::Px);
    second->set_height(50, Unit::Px);
    second->set_padding(5, Unit::Px);
    second->set_margin_top(7, Unit::Px);
    // The test runs no engine update, so the getters must yield a current layout themselves. The
    // left edge is the first element's width, 120; the top is the margin, 7; and the width stays
    // 200, not 210, with 5 of padding on both sides.
    EXPECT_FLOAT_EQ(second->get_absolute_left(), 120.0f) << "beside the first in the flex row";
    EXPECT_FLOAT_EQ(second->get_absolute_top(), 7.0f);
    EXPECT_FLOAT_EQ(second->get_client_width(), 200.0f) << "border-box: the padding is inside";
    EXPECT_FLOAT_EQ(second->get_client_height(), 50.0f);
}

TEST_F(Elements, NavigationTargetsNameTheTargetsIdText) {
    auto* from = make(root(), 0);
    auto* to = make(root(), 0);
    from->set_nav(NavDirection::Right, to);
    EXPECT_EQ(from->base->property(P::NavRight).as_string(), "#" + to->get_id());
    // Built but not yet handed to the context, so its id text is still empty and the target comes
    // out as the bare "#".
    auto unregistered = std::make_unique<RecordingElement>(root(), 0);
    from->set_nav(NavDirection::Left, unregistered.get());
    EXPECT_EQ(from->property_map().at(P::NavLeft).as_string(), "#");
    // Passes ownership to the context; otherwise the element would be destroyed at the end of the
    // test body.
    context.add(std::move(unregistered));
}

TEST_F(Elements, DestructionLeavesWrappedEngineElementsAndRemovesItsOwn) {
    auto* made = make(root(), all_input);
    uiengine::Element* engine_element = made->base;
    // Taken while the element is alive: the handle turns false once the element is gone, whereas
    // the raw pointer must not be used after the destruction.
    auto handle = engine_element->handle();
    context.destroy_resource(made);
    EXPECT_FALSE(handle) << "its engine element went with it";
    EXPECT_EQ(root()->base->child_count(), 0u);

    auto* host_element = root()->base->append_new("div");
    auto weak = host_element->handle();
    {
        // This constructor wraps an existing engine element instead of making one. The block
        // destroys the wrapper, and the handle must still be valid afterwards.
        Element wrapper(host_element);
        EXPECT_TRUE(wrapper.shim);
        EXPECT_TRUE(wrapper.is_element());
    }
    EXPECT_TRUE(weak) << "a wrapping element leaves what it wraps";
    // Without a parent there is no engine tree to own the new element, so base_owning holds it and
    // `base` points to the same object; destroying the resource frees it.
    auto* alone = context.add(std::make_unique<RecordingElement>(nullptr, all_input));
    EXPECT_EQ(alone->base->parent(), nullptr);
    EXPECT_EQ(alone->base, alone->base_owning.get());
    auto alone_handle = alone->base->handle();
    context.destroy_resource(alone);
    EXPECT_FALSE(alone_handle);
}

}  // namespace
