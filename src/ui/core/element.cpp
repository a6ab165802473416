/*
 * Ties an element of the program to one engine element: it builds or wraps it, keeps its
 * properties and state styles applied, and takes it down with its children. Engine events enter at
 * ProcessEvent, which enters the owning context; translate_event turns them into Event values, and
 * handle_event queues the registered callbacks before it runs process_event. The children list and
 * recorded_by_ are two ends of one link and must change together. Most calls on the engine element
 * are made only while base_handle_ tests true.
 */
#include "element.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "mod_callback_queue.h"
#include "ui_context.h"
#include "ui_context_internal.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"

namespace vantorui {

using uiengine::EventId;
using uiengine::Property;
using P = uiengine::PropertyId;

namespace {

struct ListenedEvent {
    std::uint32_t mask;
    std::string_view type;
};

// One mask bit can stand for several engine types: Drag alone adds three listeners. Registering
// and unregistering walk this same table, so both cover the same types. Enable has no row, because
// propagate_disabled raises it directly.
constexpr ListenedEvent listened_events[] = {
    {event_mask(EventType::Click), "click"},         {event_mask(EventType::MouseButton), "mousedown"},
    {event_mask(EventType::MouseButton), "mouseup"}, {event_mask(EventType::Focus), "focus"},
    {event_mask(EventType::Focus), "blur"},          {event_mask(EventType::Hover), "mouseover"},
    {event_mask(EventType::Hover), "mouseout"},      {event_mask(EventType::Drag), "drag"},
    {event_mask(EventType::Drag), "dragstart"},      {event_mask(EventType::Drag), "dragend"},
    {event_mask(EventType::Text), "change"},         {event_mask(EventType::Navigate), "keydown"},
};

// Negative, NaN and out-of-range values have no defined conversion.
std::uint32_t saturate_u32(double value) {
    // Written as a negated test because every comparison with NaN is false: NaN, zero and
    // negatives all return 0 here.
    if (!(value > 0.0)) return 0;
    // 4294967296 is 2^32, the first value that does not fit. 4294967295.9 passes and truncates to
    // 4294967295.
    if (value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Doubles beyond the float range become infinity of the same sign, so 1e39 gives positive
// infinity, and NaN stays NaN.
float saturate_float(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

// Wraps an element that this object does not own. With shim set, the destructor leaves the
// listeners, the children and the engine element alone.
Element::Element(uiengine::Element* wrapped) : base(wrapped), shim(true) {
    if (base != nullptr) base_handle_ = base->handle();
}

// The pointer and its handle change together, since the other methods test the handle before they
// use base. A null argument leaves an empty handle.
void Element::wrap(uiengine::Element* wrapped) {
    base = wrapped;
    base_handle_ = wrapped != nullptr ? wrapped->handle() : uiengine::ElementHandle();
}

Element::Element(Element* parent, std::uint32_t events, std::string tag, bool text_allowed) : can_set_text(text_allowed) {
    const ContextId context = get_current_context();
    // While a document loads its context has none yet: its custom
    // elements build their children from the engine's factories directly.
    uiengine::ElementDocument* document = context.get_document();
    base_owning = document != nullptr ? document->create_element(tag) : uiengine::create_element(tag);
    base = base_owning.get();
    if (parent != nullptr) {
        // Ownership passes to the engine's tree here. If the parent's handle is empty, base_owning
        // keeps the new element instead, and the destructor tells the two cases apart by it.
        if (parent->base_handle_) base = parent->base->append_child(std::move(base_owning));
        // A parent that takes text does not record the child. clear_children, remove_child and
        // propagate_disabled work from the recorded list, so they do not reach such a child.
        if (!parent->can_set_text) {
            parent->children.push_back(this);
            recorded_by_ = parent;
        }
        if (parent->shim) context.add_top_level_element(this);
    }
    // Must come before the calls below: set_property and register_event_listeners skip the engine
    // element while the handle is empty.
    base_handle_ = base->handle();
    set_display(Display::Block);
    set_property(P::BoxSizing, Property::key(uiengine::keyword::BorderBox));
    register_event_listeners(events);
}

// Listeners come off first, while the engine element still exists. Then the children go, then the
// element leaves its engine parent, and last this object is taken out of the lists that name it,
// so that neither keeps a dangling pointer.
Element::~Element() {
    unregister_event_listeners();
    if (!shim) {
        clear_children();
        if (!base_owning && base_handle_) {
            if (uiengine::Element* parent = base->parent()) parent->remove_child(base);
        }
    } else {
        // A wrapper leaves its children to their context; a short-lived one
        // (a custom element's while it builds) must not stay named in them.
        for (Element* child : children) child->recorded_by_ = nullptr;
    }
    if (recorded_by_ != nullptr) {
        auto& siblings = recorded_by_->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (top_level_of_ != nullptr) {
        auto& list = top_level_of_->top_level_elements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// The value goes to the engine and into the element's own Style map. The stored copy lets
// apply_styles bring back the element's own value after a state style that covered it is switched
// off.
void Element::set_property(P property_id, const Property& property) {
    if (base_handle_) base->set_property(property_id, property);
    Style::set_property(property_id, property);
}

// Children go before their parents and siblings in order, without recursion,
// so a deep tree cannot exhaust the stack: each element's recorded children
// are already gone when it is destroyed.
void Element::clear_children() {
    if (children.empty()) return;
    const ContextId context = get_current_context();
    struct Frame {
        Element* element;
        std::size_t next;
    };
    // The list is detached before anything is destroyed, so nothing that runs during the teardown
    // finds half-destroyed children in it.
    std::vector<Element*> top = std::move(children);
    children.clear();
    std::vector<Frame> stack;
    for (Element* child : top) {
        child->recorded_by_ = nullptr;
        stack.push_back({child, 0});
        while (!stack.empty()) {
            // This reference is good only until the push_back below, which may move the frames;
            // the loop therefore continues at once and takes a new one. With children A (holding
            // a1 and a2) and B, the order of destruction is a1, a2, A, B.
            Frame& frame = stack.back();
            if (frame.next < frame.element->children.size()) {
                Element* next = frame.element->children[frame.next++];
                stack.push_back({next, 0});
                continue;
            }
            Element* done = frame.element;
            stack.pop_back();
            // These pointers are stale by now, as the children were destroyed in earlier rounds.
            // Emptying the list makes clear_children return at once when the destructor calls it.
            done->children.clear();
            // Without this the destructor would erase the element from its parent's list while
            // frame.next still indexes that list. With two children, erasing the first would leave
            // one entry and next at 1, and the second would be skipped.
            done->recorded_by_ = nullptr;
            context.destroy_resource(done->resource_id);
        }
    }
}

// Looks at direct recorded children only and returns false if none has this id. The link is cut on
// both sides before the resource is destroyed.
bool Element::remove_child(ResourceId child) {
    auto it = std::find_if(children.begin(), children.end(), [&](Element* e) { return e->resource_id == child; });
    if (it == children.end()) return false;
    Element* removed = *it;
    children.erase(it);
    removed->recorded_by_ = nullptr;
    get_current_context().destroy_resource(removed->resource_id);
    return true;
}

void Element::add_style(Style* style, std::string_view state) { add_style(style, std::vector<std::string_view>{state}); }

// The counter holds how many of the style's states are still off, and the style counts as active
// at zero. With states hover and focus and only focus on, it starts at 1. An empty list starts at
// 0, so the style is active from the start. Nothing is applied here; that waits for the next
// apply_styles.
void Element::add_style(Style* style, const std::vector<std::string_view>& states) {
    const std::size_t index = styles.size();
    std::uint32_t inactive = 0;
    for (std::string_view state : states) {
        style_name_index_map.emplace(state, index);
        if (style_active_set.count(state) == 0) ++inactive;
    }
    styles.push_back(style);
    styles_counter.push_back(inactive);
}

void Element::set_style_enabled(std::string_view state, bool on) {
    const bool active = style_active_set.count(state) != 0;
    // A repeated call must stop here: switching the same state on twice would lower the counters
    // twice and throw them out of step with the active set.
    if (on == active) return;
    if (on) {
        style_active_set.insert(state);
    } else {
        style_active_set.erase(state);
    }
    auto [first, last] = style_name_index_map.equal_range(state);
    for (auto it = first; it != last; ++it) {
        if (on) {
            --styles_counter[it->second];
        } else {
            ++styles_counter[it->second];
        }
    }
    apply_styles();
}

bool Element::is_style_enabled(std::string_view state) const { return style_active_set.count(state) != 0; }

// The element's own properties go first, then the active styles in the order they were added, so a
// later style wins. The result counts engine sets, not distinct properties: one that is reset to
// its own value and then overridden again counts twice.
std::size_t Element::apply_styles() {
    std::size_t set = apply_style(*this);
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles_counter[i] == 0) set += apply_style(*styles[i]);
    }
    return set;
}

// All current values are read before anything is set: each set makes the
// document's styles stale, and reading after it would compute them again.
std::size_t Element::apply_style(const Style& style) {
    if (!base_handle_) return 0;
    std::vector<const std::pair<const P, Property>*> differing;
    for (const auto& entry : style.property_map()) {
        if (!base->property(entry.first).same_value(entry.second)) differing.push_back(&entry);
    }
    // Sets on base rather than through this object's set_property, which would write state values
    // into the element's own map. The maps stay unchanged, so the collected pointers remain valid.
    for (const auto* entry : differing) base->set_property(entry->first, entry->second);
    return differing.size();
}

// Only the element's own wish changes here. Under a disabled parent it stays disabled, and the
// stored wish takes effect once the parent is enabled.
void Element::set_enabled(bool on) {
    enabled = on;
    propagate_disabled(disabled_from_parent);
}

void Element::propagate_disabled(bool parent_disabled) {
    // A work list rather than recursion: the state flows down every level.
    std::vector<std::pair<Element*, bool>> pending{{this, parent_disabled}};
    while (!pending.empty()) {
        auto [element, from_parent] = pending.back();
        pending.pop_back();
        // Stored even when the effective state does not change, because set_enabled later reads it
        // back.
        element->disabled_from_parent = from_parent;
        const bool now = from_parent || !element->enabled;
        // The children's state derives from this one, so if it is unchanged the whole branch can
        // be left as it is.
        if (now == element->disabled) continue;
        element->disabled = now;
        if (element->base_handle_) element->base->set_attribute("disabled", now);
        if ((element->events_enabled & event_mask(EventType::Enable)) != 0) {
            element->handle_event(Event{EventType::Enable, EventEnable{!now}});
        }
        // Pushed in reverse because the list is taken from the back; siblings are thus visited
        // first to last.
        for (auto it = element->children.rbegin(); it != element->children.rend(); ++it) pending.push_back({*it, now});
    }
}

void Element::enable_focus() {
    set_tab_index_auto();
    set_focus(FocusMode::Auto);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_nav_auto(NavDirection::Left);
    set_nav_auto(NavDirection::Right);
}

bool Element::focus() {
    if (!base_handle_ || base->context() == nullptr) return false;
    return base->context()->input().focus_element(base);
}

void Element::blur() {
    if (!base_handle_ || base->context() == nullptr) return;
    uiengine::Input& input = base->context()->input();
    // Clears the focus only if this element holds it, so a late blur does not take it from another
    // element.
    if (input.focus() == base) input.focus_element(nullptr);
}

// Turns plain text into inner markup: a<b followed by a newline becomes a&lt;b<br/>. Working byte
// by byte is fine for UTF-8, whose multi-byte sequences contain no ASCII bytes.
std::string Element::escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\n': out += "<br/>"; break;
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// The text is escaped now but only queued, so the engine element does not show it on return.
// Elements not built to take text ignore the call.
void Element::set_text(std::string_view text) {
    if (!can_set_text) return;
    get_current_context().queue_set_text(this, escape_text(text));
}

std::string Element::get_input_text() const {
    if (!base_handle_) return {};
    const std::string* value = base->get_attribute("value");
    return value != nullptr ? *value : std::string();
}

void Element::set_input_text(std::string_view text) { set_attribute("value", text); }

void Element::set_attribute(std::string_view name, std::string_view value) {
    if (base_handle_) base->set_attribute(name, value);
}

// Fractions are cut off and out-of-range values clamped: 2.9 gives 2 and -3.5 gives 0. A value
// that is not a number gives 0.
std::uint32_t Element::get_input_value_u32() {
    const ElementValue value = get_input_value();
    if (const auto* u = std::get_if<std::uint32_t>(&value)) return *u;
    if (const auto* f = std::get_if<float>(&value)) return saturate_u32(*f);
    if (const auto* d = std::get_if<double>(&value)) return saturate_u32(*d);
    return 0;
}

float Element::get_input_value_float() {
    const ElementValue value = get_input_value();
    // Above 2^24 a float cannot hold every integer, so 16777217 comes back as 16777216.
    if (const auto* u = std::get_if<std::uint32_t>(&value)) return static_cast<float>(*u);
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* d = std::get_if<double>(&value)) return saturate_float(*d);
    return 0.0f;
}

float Element::get_absolute_left() { return base_handle_ ? base->absolute_left() : 0.0f; }
float Element::get_absolute_top() { return base_handle_ ? base->absolute_top() : 0.0f; }
float Element::get_client_width() { return base_handle_ ? base->client_width() : 0.0f; }
float Element::get_client_height() { return base_handle_ ? base->client_height() : 0.0f; }

void Element::queue_update() { get_current_context().queue_update(resource_id); }

void Element::register_callback(ContextId context, std::uint32_t callback, std::uint32_t userdata) {
    callbacks.push_back(UICallback{context, callback, userdata});
}

void Element::handle_event(const Event& event) {
    // The hook may register callbacks; those see the next event.
    const std::size_t count = callbacks.size();
    for (std::size_t i = 0; i < count; ++i) enqueue_mod_ui_callback(resource_id, event, callbacks[i]);
    process_event(event);
}

void Element::set_id(std::string text) {
    id = std::move(text);
    if (base_handle_) base->set_id(id);
}

void Element::register_event_listeners(std::uint32_t mask) {
    // Kept even without an engine element, since propagate_disabled and translate_event test its
    // Enable and Text bits.
    events_enabled = mask;
    if (!base_handle_) return;
    for (const ListenedEvent& e : listened_events) {
        if ((mask & e.mask) != 0) base->add_event_listener(e.type, &listener_, false);
    }
}

void Element::unregister_event_listeners() {
    // The wrapping constructor adds no listeners, so a shim has none to remove. For the rest,
    // events_enabled must still be the mask they were registered with.
    if (!base_handle_ || shim) return;
    for (const ListenedEvent& e : listened_events) {
        if ((events_enabled & e.mask) != 0) base->remove_event_listener(e.type, &listener_, false);
    }
}

void Element::ProcessEvent(uiengine::Event& event) {
    const uiengine::Element* current = event.current_element();
    const uiengine::ElementDocument* document = current != nullptr ? current->owner_document() : nullptr;
    detail::EventScope scope;
    // If the context cannot be entered, the event is dropped. Once entered, it must be left again
    // after the translation.
    if (!detail::enter_event_context(document, scope)) return;
    translate_event(event);
    detail::leave_event_context(scope);
}

// The first switch runs in any phase, so a click on a child that bubbles up is handled here too.
// The second runs only when this element is the target, so moving over a child does not report a
// hover on its parent.
void Element::translate_event(uiengine::Event& event) {
    const auto position = [&event](float& x, float& y) {
        x = event.get_float("mouse_x", 0.0f);
        y = event.get_float("mouse_y", 0.0f);
    };
    float x = 0.0f;
    float y = 0.0f;
    switch (event.id()) {
        case EventId::Mousedown:
        case EventId::Mouseup: {
            // The default of 3 lies outside the accepted 0 to 2, so an event that names no button
            // is ignored.
            const int button = event.get_int("button", 3);
            if (button >= 0 && button <= 2) {
                position(x, y);
                handle_event(Event{EventType::MouseButton,
                                   EventMouseButton{x, y, button, event.id() == EventId::Mousedown}});
            }
            break;
        }
        case EventId::Click:
            position(x, y);
            handle_event(Event{EventType::Click, EventClick{x, y}});
            break;
        case EventId::Drag:
            position(x, y);
            handle_event(Event{EventType::Drag, EventDrag{x, y, DragPhase::Move}});
            break;
        case EventId::Keydown: {
            const int key = event.get_int("key_identifier", 0) & 0xFF;
            NavDirection direction;
            bool arrow = true;
            if (key == static_cast<int>(uiengine::Key::Up)) {
                direction = NavDirection::Up;
            } else if (key == static_cast<int>(uiengine::Key::Right)) {
                direction = NavDirection::Right;
            } else if (key == static_cast<int>(uiengine::Key::Down)) {
                direction = NavDirection::Down;
            } else if (key == static_cast<int>(uiengine::Key::Left)) {
                direction = NavDirection::Left;
            } else {
                arrow = false;
                // Only gives the variable a value; with arrow false it is not read.
                direction = NavDirection::Up;
            }
            if (arrow) handle_event(Event{EventType::Navigate, EventNavigate{direction}});
            break;
        }
        default: break;
    }
    if (event.phase() != uiengine::EventPhase::Target) return;
    switch (event.id()) {
        case EventId::Mouseover: handle_event(Event{EventType::Hover, EventHover{true}}); break;
        case EventId::Mouseout: handle_event(Event{EventType::Hover, EventHover{false}}); break;
        case EventId::Focus: handle_event(Event{EventType::Focus, EventFocus{true}}); break;
        case EventId::Blur: handle_event(Event{EventType::Focus, EventFocus{false}}); break;
        case EventId::Dragstart:
            position(x, y);
            handle_event(Event{EventType::Drag, EventDrag{x, y, DragPhase::Begin}});
            break;
        case EventId::Dragend:
            position(x, y);
            handle_event(Event{EventType::Drag, EventDrag{x, y, DragPhase::End}});
            break;
        case EventId::Change:
            if ((events_enabled & event_mask(EventType::Text)) != 0 && base_handle_) {
                // The text comes from the element's value attribute, not from the event, and
                // without that attribute no Text event is raised.
                if (const std::string* value = base->get_attribute("value")) {
                    handle_event(Event{EventType::Text, EventText{*value}});
                }
            }
            break;
        default: break;
    }
}

}  // namespace vantorui
