/*
 * Turns pointer, wheel, key and text input into events on elements, and keeps the hover, press,
 * drag and focus state that spans several calls. A move hit-tests the documents and stores the
 * chain from the element under the pointer up to its root; button and wheel calls act on that
 * stored chain without testing again, so a move has to come first. Keys go to the focused element,
 * or failing that to the topmost visible document, and Tab and the arrows then move the focus.
 * Listeners can remove elements, so lasting state is kept in handles that can turn up empty, and
 * forget() takes a subtree out of that state.
 */
#include "uiengine/input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "input_internal.h"
#include "uiengine/context.h"
#include "uiengine/controls.h"
#include "uiengine/document.h"
#include "uiengine/event.h"
#include "uiengine/log.h"

namespace uiengine {
namespace {

// Pixels scrolled per unit of wheel movement.
constexpr float wheel_step = 40.0f;

// An element contains itself, and a null `e` is contained in nothing. forget() relies on the
// latter when it passes in handles that are empty.
bool contains(const Element& root, const Element* e) {
    for (; e != nullptr; e = e->parent()) {
        if (e == &root) return true;
    }
    return false;
}

// One axis that is not visible is enough: element_at_point then cuts the clip on all four sides.
bool clips(const Element& e) {
    return e.computed(PropertyId::OverflowX).as_keyword() != keyword::OverflowVisible ||
           e.computed(PropertyId::OverflowY).as_keyword() != keyword::OverflowVisible;
}

// Vertical only. A box with hidden overflow clips, but neither the wheel nor scroll_into_view
// moves it.
bool scrolls(const Element& e) {
    const int y = e.computed(PropertyId::OverflowY).as_keyword();
    return y == keyword::OverflowAuto || y == keyword::OverflowScroll;
}

// The state is inherited: a button inside a disabled container counts as disabled though it lacks
// the pseudo-class itself.
bool disabled(const Element* e) {
    for (; e != nullptr; e = e->parent()) {
        if (e->has_pseudo_class(PseudoClass::Disabled)) return true;
    }
    return false;
}

// Walks up from `a`, itself included, to the first element that also holds `b`. For two children
// of one button that is the button; for elements of separate trees it is null.
Element* common_ancestor(Element* a, Element* b) {
    for (Element* x = a; x != nullptr; x = x->parent()) {
        if (contains(*x, b)) return x;
    }
    return nullptr;
}

// Dispatches and then lets the target react, unless a listener prevented it.
bool send(Element& target, Event& event) {
    // A listener may remove the target during the dispatch, so the handle is tested before the
    // default action touches it.
    ElementHandle alive(&target);
    const bool propagated = target.dispatch_event(event);
    if (!event.default_prevented() && alive) target.process_default_action(event);
    return propagated;
}

bool is_form_control(const Element& e) {
    const std::string& t = e.tag();
    return t == "input" || t == "select" || t == "textarea" || t == "button";
}

}  // namespace

Input::Input(Context& context) : context_(context) {}

// The chain runs leaf first. The result is null both when the chain is empty and when the leaf's
// own handle has emptied, even if its ancestors are still there.
Element* Input::hover() const { return hover_chain_.empty() ? nullptr : hover_chain_.front().get(); }

std::vector<Element*> Input::hover_chain() const {
    std::vector<Element*> out;
    for (const auto& h : hover_chain_) {
        if (Element* e = h.get()) out.push_back(e);
    }
    return out;
}

// The focus is one per context, so a document that does not own the focused element gets null.
Element* Input::focus_leaf(const ElementDocument& document) const {
    Element* f = focus_.get();
    return f != nullptr && f->owner_document() == &document ? f : nullptr;
}

// Documents are tried from last to first and the first with a hit wins. Within a document the walk
// runs to its end, because an element visited later is painted over an earlier one and replaces it
// as the hit.
Element* Input::element_at_point(float x, float y) {
    context_.update();
    // The last element in painting order whose border box holds the point,
    // inside the clip of every box around it that clips.
    struct Step {
        Element* element;
        float left, top, right, bottom;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t d = context_.document_count(); d-- > 0;) {
        ElementDocument* doc = context_.document(d);
        Element* hit = nullptr;
        // Each step carries the clip its element inherits. The document starts with an unbounded
        // one, so only boxes that clip ever narrow it.
        std::vector<Step> steps = {{doc, -inf, -inf, inf, inf}};
        while (!steps.empty()) {
            const Step s = steps.back();
            steps.pop_back();
            Element& e = *s.element;
            const LayoutBox& b = e.laid_out_box();
            // A box that is not present takes its whole subtree out of the test, since its
            // children are never pushed.
            if (e.is_text() || !b.present) continue;
            // Left and top edges are inside, right and bottom edges are not: a box at left 10 with
            // width 20 holds x = 29 but not x = 30, which leaves that pixel to a neighbour
            // starting there.
            const bool inside = x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
            const bool in_clip = x >= s.left && x < s.right && y >= s.top && y < s.bottom;
            // A failed test rules out this element alone. Its children are still pushed, so a
            // visible child of an invisible parent, or one that overflows its parent's box, can be
            // hit.
            if (inside && in_clip && e.computed(PropertyId::Visibility).as_keyword() == keyword::Visible) hit = &e;
            Step inner = s;
            // The element itself is tested against the inherited clip, and only its children
            // against the narrowed one. With a clip from 0 to 100 and a box from 80 to 130, the
            // children are left with 80 to 100.
            if (clips(e)) {
                inner.left = std::max(s.left, b.left);
                inner.top = std::max(s.top, b.top);
                inner.right = std::min(s.right, b.left + b.width);
                inner.bottom = std::min(s.bottom, b.top + b.height);
            }
            // Pushed in reverse so that the first child is popped first and later siblings
            // overwrite its hit.
            for (auto it = e.children().rbegin(); it != e.children().rend(); ++it) {
                inner.element = it->get();
                steps.push_back(inner);
            }
        }
        if (hit != nullptr) return hit;
    }
    return nullptr;
}

// Events carry the last stored pointer position, so callers update mouse_x_ and mouse_y_
// beforehand. Returns whether the default is still allowed; a button of -1 is passed for events
// that no button caused.
bool Input::dispatch_mouse(Element& target, EventId id, int button, int modifiers) {
    Event event(id);
    event.set_parameter("mouse_x", mouse_x_);
    event.set_parameter("mouse_y", mouse_y_);
    event.set_parameter("button", button);
    event.set_parameter("modifiers", modifiers);
    send(target, event);
    return !event.default_prevented();
}

// The target hears the click first. If a listener prevents it, or the target is gone afterwards,
// the label around it does nothing.
void Input::click(Element& target, int modifiers) {
    ElementHandle alive(&target);
    if (!dispatch_mouse(target, EventId::Click, 0, modifiers) || !alive) return;
    // A click on a label (outside its control) focuses and clicks the control.
    Element* label = alive.get();
    while (label != nullptr && label->tag() != "label") label = label->parent();
    if (label == nullptr) return;
    Element* control = label_control(*label);
    // A click that began inside the control has already reached it. Forwarding it again would, for
    // example, toggle a checkbox within its label twice.
    if (control == nullptr || contains(*control, alive.get()) || disabled(control)) return;
    ElementHandle control_alive(control);
    focus_element(control);
    // The handle is read again because focusing runs listeners. The forwarded click goes straight
    // to dispatch_mouse, so it does not start another search for a label.
    if (Element* c = control_alive.get()) dispatch_mouse(*c, EventId::Click, 0, modifiers);
}

void Input::set_hover_chain(Element* leaf) {
    Element* old = hover();
    // A null leaf with a non-empty chain must not return here: the old leaf may be gone while its
    // ancestors still carry the hover class, and the code below clears it.
    if (old == leaf && (leaf != nullptr || hover_chain_.empty())) return;
    std::vector<ElementHandle> next;
    for (Element* e = leaf; e != nullptr; e = e->parent()) next.push_back(e->handle());
    if (old != nullptr) dispatch_mouse(*old, EventId::Mouseout, -1, 0);
    // Only elements missing from the new chain lose the class. Moving between two buttons of one
    // panel leaves the panel hovered throughout.
    for (const auto& h : hover_chain_) {
        if (Element* e = h.get(); e != nullptr && std::find(next.begin(), next.end(), e) == next.end())
            e->set_pseudo_class(PseudoClass::Hover, false);
    }
    for (const auto& h : next) {
        if (Element* e = h.get()) e->set_pseudo_class(PseudoClass::Hover, true);
    }
    // Stored before the mouseover goes out, so a listener that asks for hover() gets the new leaf.
    hover_chain_ = std::move(next);
    if (Element* now = hover()) dispatch_mouse(*now, EventId::Mouseover, -1, 0);
}

bool Input::process_mouse_move(int x, int y, int modifiers) {
    mouse_x_ = x;
    mouse_y_ = y;
    Element* leaf = element_at_point(static_cast<float>(x), static_cast<float>(y));
    if (Element* d = drag_.get()) {
        // The larger of the two axis distances counts, and it has to exceed the threshold. With a
        // threshold of 4, a move of 3 across and 4 down starts nothing, while 5 across alone
        // starts the drag.
        if (!dragging_ && std::max(std::abs(x - press_x_), std::abs(y - press_y_)) > drag_threshold_) {
            dragging_ = true;
            dispatch_mouse(*d, EventId::Dragstart, 0, modifiers);
        }
    }
    set_hover_chain(leaf);
    // The tracked range gets the position whether or not the pointer is still over it, and only x
    // matters to it.
    if (auto* range = dynamic_cast<InputControl*>(tracking_.get())) range->move_pointer(static_cast<float>(x));
    if (Element* h = hover()) dispatch_mouse(*h, EventId::Mousemove, -1, modifiers);
    // The handle is read again, since the listeners called above may have ended the drag. The move
    // that sends dragstart goes on to send the first drag as well.
    if (Element* d = drag_.get(); d != nullptr && dragging_) dispatch_mouse(*d, EventId::Drag, 0, modifiers);
    return hover() != nullptr;
}

// The position is reset first, so the mouseout carries -1, -1. A press, drag or range in progress
// is left alone and ends with the button's release.
void Input::process_mouse_leave() {
    mouse_x_ = mouse_y_ = -1;
    set_hover_chain(nullptr);
}

bool Input::process_mouse_button_down(int button, int modifiers) {
    Element* target = hover();
    if (target == nullptr) return false;
    if (button == 0) {
        for (const auto& h : hover_chain_) {
            if (Element* e = h.get()) e->set_pseudo_class(PseudoClass::Active, true);
        }
        // A copy, because the hover chain may change before the release, which must clear the
        // active class from the elements that were pressed.
        active_chain_ = hover_chain_;
        pressed_ = target->handle();
        press_x_ = mouse_x_;
        press_y_ = mouse_y_;
        // A drag is only a candidate at this point: the nearest element around the target with a
        // non-zero drag property is noted, and process_mouse_move starts the drag once the
        // threshold is passed.
        drag_.reset();
        dragging_ = false;
        for (Element* e = target; e != nullptr; e = e->parent()) {
            if (e->property(PropertyId::Drag).as_keyword() != 0) {
                drag_ = e->handle();
                break;
            }
        }
    }
    ElementHandle alive = target->handle();
    dispatch_mouse(*target, EventId::Mousedown, button, modifiers);
    if (button == 0 && alive) {
        // As in a browser, the press moves the focus to the nearest element
        // around the target that takes it, else away.
        Element* focusable = nullptr;
        for (Element* e = alive.get(); e != nullptr && focusable == nullptr; e = e->parent()) {
            // An element that refuses focus does not end the search; its ancestors are still
            // tried.
            if (e->property(PropertyId::Focus).as_keyword() == 0) continue;
            if (e->property(PropertyId::TabIndex).as_keyword() == 1 || is_form_control(*e)) focusable = e;
        }
        // With nothing focusable around the target the focus is cleared, but a press on a disabled
        // control leaves it where it was.
        if (focusable == nullptr || !disabled(focusable)) focus_element(focusable);
        // A press on a range follows the pointer until the release, wherever the pointer goes.
        for (Element* e = alive.get(); e != nullptr; e = e->parent()) {
            // The nearest range settles the search even when it is disabled, so no range further
            // out is tracked in its place.
            if (auto* range = dynamic_cast<InputControl*>(e); range != nullptr && range->type() == "range") {
                if (!disabled(range)) {
                    tracking_ = range->handle();
                    range->begin_pointer(*alive.get(), static_cast<float>(mouse_x_));
                }
                break;
            }
        }
    }
    return true;
}

// The member is emptied before end_pointer runs, so whatever that call sets off finds no range
// being tracked.
void Input::end_tracking() {
    ElementHandle tracked = std::move(tracking_);
    tracking_.reset();
    if (auto* range = dynamic_cast<InputControl*>(tracked.get())) range->end_pointer();
}

bool Input::process_mouse_button_up(int button, int modifiers) {
    Element* target = hover();
    if (button == 0) {
        for (const auto& h : active_chain_) {
            if (Element* e = h.get()) e->set_pseudo_class(PseudoClass::Active, false);
        }
        active_chain_.clear();
    }
    // A release that ends a drag makes no click. The drag state is cleared before any event goes
    // out, and the order is mouseup, the end of range tracking, then dragend to the dragged
    // element.
    if (button == 0 && dragging_) {
        dragging_ = false;
        ElementHandle d = std::move(drag_);
        drag_.reset();
        pressed_.reset();
        if (target != nullptr) dispatch_mouse(*target, EventId::Mouseup, button, modifiers);
        end_tracking();
        if (Element* e = d.get()) dispatch_mouse(*e, EventId::Dragend, button, modifiers);
        return target != nullptr;
    }
    drag_.reset();
    // A release over no element cancels the press, so there is no click, but a tracked range is
    // still told that the pointer is done.
    if (target == nullptr) {
        pressed_.reset();
        if (button == 0) end_tracking();
        return false;
    }
    ElementHandle alive = target->handle();
    dispatch_mouse(*target, EventId::Mouseup, button, modifiers);
    if (button == 0) {
        // As in a browser, a range's "change" comes after the mouseup, before the click.
        end_tracking();
        Element* pressed = pressed_.get();
        pressed_.reset();
        Element* released = alive.get();
        // Press and release may fall on different elements: pressing a button's icon and releasing
        // on its text clicks the button. If either element is gone after the mouseup, nothing is
        // clicked.
        Element* clicked = pressed != nullptr && released != nullptr ? common_ancestor(pressed, released) : nullptr;
        if (clicked != nullptr && !disabled(clicked)) click(*clicked, modifiers);
    }
    return true;
}

bool Input::process_mouse_wheel(float delta_y, int modifiers) {
    Element* target = hover();
    if (target == nullptr) return false;
    Event event(EventId::Mousescroll);
    event.set_parameter("mouse_x", mouse_x_);
    event.set_parameter("mouse_y", mouse_y_);
    event.set_parameter("wheel_delta_y", delta_y);
    event.set_parameter("modifiers", modifiers);
    ElementHandle alive = target->handle();
    // Dispatched directly rather than through send(), as the default for the wheel is the
    // scrolling below.
    target->dispatch_event(event);
    if (event.default_prevented()) return true;
    // The innermost box that scrolls and can still move that way takes it.
    for (Element* e = alive.get(); e != nullptr; e = e->parent()) {
        if (!scrolls(*e)) continue;
        const LayoutBox& b = e->box();
        // Copied out before the write, since `b` refers to the live box. If the scroll position
        // reads the same afterwards, this box could not move that way and the next one out is
        // tried; a delta of 1 asks for 40 pixels.
        const float before = b.scroll_top;
        e->set_scroll_top(before + delta_y * wheel_step);
        if (e->laid_out_box().scroll_top != before) break;
    }
    return true;
}

// Returns true when the focus ends up as asked, including for null and for the element already
// focused, which sends no events. A refusal returns false before the old element is touched, so it
// keeps the focus.
bool Input::focus_element(Element* element) {
    Element* old = focus_.get();
    if (element == old) return true;
    if (element != nullptr) {
        if (element->owner_document() == nullptr || element->property(PropertyId::Focus).as_keyword() == 0) return false;
        for (Element* e = element; e != nullptr; e = e->parent()) {
            if (!e->is_visible()) return false;
        }
    }
    // Emptied before the old element is told, so listeners for its change and blur see nothing
    // focused.
    focus_.reset();
    if (old != nullptr) {
        old->set_pseudo_class(PseudoClass::Focus, false);
        // A text control's "change" comes before its blur, as in a browser.
        Event blur(EventId::Blur);
        ElementHandle old_alive(old);
        // The reverse of the order in send(): the default action runs first, and it can remove the
        // element, so the handle is checked before the blur is dispatched.
        old->process_default_action(blur);
        if (Element* e = old_alive.get()) e->dispatch_event(blur);
    }
    if (element == nullptr) return true;
    focus_ = element->handle();
    element->set_pseudo_class(PseudoClass::Focus, true);
    ElementHandle alive = focus_;
    Event event(EventId::Focus);
    send(*element, event);
    if (Element* e = alive.get()) scroll_into_view(*e);
    return true;
}

void Input::scroll_into_view(Element& element) {
    const LayoutBox b = element.box();
    if (!b.present) return;
    for (Element* e = element.parent(); e != nullptr; e = e->parent()) {
        if (!scrolls(*e)) continue;
        const LayoutBox& s = e->box();
        const float client_top = s.top + s.border.top;
        const float client_height = s.height - s.border.top - s.border.bottom;
        // Read anew at each ancestor, because scrolling an inner box has moved the element
        // relative to the outer ones.
        const LayoutBox now = element.box();
        if (now.top < client_top) {
            e->set_scroll_top(s.scroll_top - (client_top - now.top));
        } else if (now.top + now.height > client_top + client_height) {
            // The smaller distance wins. In a view from 100 to 300, an element from 350 to 390
            // scrolls by 90, just enough to show its bottom; one from 150 to 450 scrolls by 50,
            // which puts its top at the view's top instead of pushing it out.
            e->set_scroll_top(s.scroll_top + std::min(now.top - client_top, now.top + now.height - client_top - client_height));
        }
    }
}

namespace {

// Focus left behind in a document since hidden neither keeps the keys nor
// is where navigation starts.
Element* shown_focus(Element* focus) {
    if (focus == nullptr) return nullptr;
    ElementDocument* doc = focus->owner_document();
    return doc == nullptr || doc->is_visible() ? focus : nullptr;
}

}  // namespace

// The pointer's position plays no part in the choice.
Element* Input::document_under_focus_or_pointer() const {
    if (Element* f = shown_focus(focus_.get())) return f;
    // With nothing focused, keys go to the topmost document on screen: a
    // hidden one must not hear them.
    for (std::size_t d = context_.document_count(); d-- > 0;) {
        ElementDocument* doc = context_.document(d);
        if (doc != nullptr && doc->is_visible()) return doc;
    }
    return nullptr;
}

// Listeners and the target's default action come first, then the dump key, then navigation, and
// last the click that Enter or Space stands for. Each stage runs only if the earlier ones did not
// take the key.
bool Input::process_key_down(Key key, int modifiers) {
    Element* target = document_under_focus_or_pointer();
    if (target == nullptr) return false;
    Event event(EventId::Keydown);
    event.set_parameter("key_identifier", static_cast<int>(key));
    event.set_parameter("modifiers", modifiers);
    ElementHandle alive = target->handle();
    send(*target, event);
    if (event.default_prevented()) return true;
    if (key == Key::F8 && dump_key_) {
        // One report per line, as every sink expects.
        const std::string dump = tree_dump();
        std::size_t start = 0;
        // The last line ends at dump.size(), which sets `start` one past it and stops the loop.
        // For "a\nb" the pieces are 0 to 1 and 2 to 3, then `start` is 4.
        while (start <= dump.size()) {
            const std::size_t end = std::min(dump.find('\n', start), dump.size());
            log_message(LogLevel::Warning, std::string_view(dump).substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
    if (navigate(key, modifiers)) return true;
    // The listeners may have moved the focus or removed the target, so the click needs the same
    // element still focused. A document that received the key as the fallback is not clicked.
    if ((key == Key::Enter || key == Key::Space) && alive && alive.get() == focus_.get() && alive->owner_document() != alive.get()) {
        // Enter on the focused element is a click on it; Space clicks buttons, checkboxes and radios, as in a browser.
        const std::string* type = alive->get_attribute("type");
        const bool toggles = alive->tag() == "input" && type != nullptr && (*type == "checkbox" || *type == "radio");
        if ((key == Key::Enter && alive->tag() != "input") || (key == Key::Space && (alive->tag() == "button" || toggles))) {
            if (!disabled(alive.get())) click(*alive.get(), modifiers);
        }
    }
    return true;
}

bool Input::process_key_up(Key key, int modifiers) {
    Element* target = document_under_focus_or_pointer();
    if (target == nullptr) return false;
    Event event(EventId::Keyup);
    event.set_parameter("key_identifier", static_cast<int>(key));
    event.set_parameter("modifiers", modifiers);
    send(*target, event);
    return true;
}

// Unlike keys, text has no fallback to a document: without a focused element it is not consumed.
bool Input::process_text_input(std::string_view text) {
    Element* target = focus_.get();
    if (target == nullptr) return false;
    Event event(EventId::Textinput);
    event.set_parameter("text", sanitize_utf8(text));
    send(*target, event);
    return true;
}

// True means the key was used up, even when the focus did not move, as at the last control in a
// direction. False lets process_key_down go on to other uses of the key.
bool Input::navigate(Key key, int modifiers) {
    Element* current = shown_focus(focus_.get());
    if (key == Key::Tab) {
        Element* from = current;
        if (from == nullptr) from = document_under_focus_or_pointer();
        if (from == nullptr) return false;
        if (Element* next = find_next_tab_element(*from, (modifiers & modifier::Shift) == 0)) focus_element(next);
        return true;
    }
    PropertyId nav;
    switch (key) {
        case Key::Up: nav = PropertyId::NavUp; break;
        case Key::Down: nav = PropertyId::NavDown; break;
        case Key::Left: nav = PropertyId::NavLeft; break;
        case Key::Right: nav = PropertyId::NavRight; break;
        default: return false;
    }
    if (current == nullptr) return false;
    // The property takes one of two forms here: a string naming the target's id, with or without a
    // leading '#', or keyword 1 for the automatic search. Other keywords leave the key unused.
    const Property& p = current->property(nav);
    if (p.unit == Unit::String) {
        std::string_view id = p.as_string();
        if (!id.empty() && id.front() == '#') id.remove_prefix(1);
        if (Element* target = current->owner_document()->get_element_by_id(id)) focus_element(target);
        return true;
    }
    if (p.as_keyword() != 1) return false;  // none (horizontal and vertical are not spatial here)
    // Auto: the nearest element that can take focus beyond the current one's
    // edge in that direction, distance along the way counting less than
    // distance across it.
    const LayoutBox from = current->box();
    const float cx = from.left + from.width / 2, cy = from.top + from.height / 2;
    Element* best = nullptr;
    float best_score = std::numeric_limits<float>::infinity();
    std::vector<Element*> pending = {current->owner_document()};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        const int test = focus_test(*e);
        // A result of 2 drops the whole subtree, while 1 only rules out the element, whose
        // children have been queued by the time that is checked.
        if (test == 2) continue;
        for (const auto& c : e->children()) pending.push_back(c.get());
        if (test != 0 || e == current) continue;
        const LayoutBox& b = e->box();
        if (!b.present) continue;
        // Across the way, the gap between the two boxes' sides (none when
        // they overlap): a wide control straight above counts as straight
        // above, however far its centre lies to one side.
        const auto gap = [](float a0, float a1, float b0, float b1) { return std::max(0.0f, std::max(b0 - a1, a0 - b1)); };
        // Sides from 0 to 100 and from 130 to 180 give a gap of 30; overlapping sides give 0.
        const float across_x = gap(from.left, from.left + from.width, b.left, b.left + b.width);
        const float across_y = gap(from.top, from.top + from.height, b.top, b.top + b.height);
        float along = 0, across = 0;
        switch (nav) {
            case PropertyId::NavDown: along = b.top - (from.top + from.height); across = across_x; break;
            case PropertyId::NavUp: along = from.top - (b.top + b.height); across = across_x; break;
            case PropertyId::NavRight: along = b.left - (from.left + from.width); across = across_y; break;
            default: along = from.left - (b.left + b.width); across = across_y; break;
        }
        // Half a pixel of overlap is tolerated, so boxes that touch but have fractional edges
        // still count as lying beyond: edges at 100 and 99.6 give -0.4, which passes.
        if (along < -0.5f) continue;
        // Of boxes as near, the one whose middle lies nearest the way on.
        const float off_centre = nav == PropertyId::NavDown || nav == PropertyId::NavUp ? std::abs(b.left + b.width / 2 - cx)
                                                                                      : std::abs(b.top + b.height / 2 - cy);
        // A step across rows weighs far more for Left and Right than a step
        // across columns for Up and Down, as in browsers: sideways keys keep
        // to their row while it has something that way.
        const bool sideways = nav == PropertyId::NavLeft || nav == PropertyId::NavRight;
        // With 10 along, 20 across and 50 off centre, Down scores 10 + 40 + 0.5 = 50.5 and beats a
        // box straight below at distance 60. The same figures for Right score 610.5 and lose to
        // one 60 away in the row.
        const float score = along + (sideways ? 30.0f : 2.0f) * across + 0.01f * off_centre;
        if (score < best_score) {
            best_score = score;
            best = e;
        }
    }
    if (best != nullptr) focus_element(best);
    return true;
}

std::string Input::cursor() const {
    Element* h = hover();
    return h != nullptr ? h->property(PropertyId::Cursor).as_string() : std::string();
}

// Lays out first so that the boxes are current. Each element gets one line, indented two spaces
// per level with documents at level 1, and a stack stands in for recursion.
std::string Input::tree_dump() {
    context_.update();
    std::string out = "context " + context_.name();
    struct Step {
        Element* element;
        int depth;
    };
    for (std::size_t d = 0; d < context_.document_count(); ++d) {
        std::vector<Step> steps = {{context_.document(d), 1}};
        while (!steps.empty()) {
            const Step s = steps.back();
            steps.pop_back();
            Element& e = *s.element;
            const LayoutBox& b = e.laid_out_box();
            out += "\n" + std::string(static_cast<std::size_t>(s.depth) * 2, ' ');
            if (e.is_text()) {
                out += "\"" + e.text() + "\"";
            } else {
                out += "<" + e.tag();
                if (!e.id().empty()) out += " id=" + e.id();
                for (const std::string& c : e.classes()) out += " ." + c;
                out += ">";
                static const std::pair<PseudoClass, const char*> states[] = {
                    {PseudoClass::Hover, ":hover"}, {PseudoClass::Focus, ":focus"}, {PseudoClass::Active, ":active"},
                    {PseudoClass::Checked, ":checked"}, {PseudoClass::Disabled, ":disabled"}};
                for (const auto& [state, name] : states) {
                    if (e.has_pseudo_class(state)) out += std::string(" ") + name;
                }
            }
            if (b.present) {
                char box[96];
                // %g prints at most six significant digits, so four numbers fit the buffer
                // whatever their size.
                std::snprintf(box, sizeof box, " %g,%g %gx%g", b.left, b.top, b.width, b.height);
                out += box;
            } else {
                out += " (not displayed)";
            }
            // Reversed so that the stack hands the children back in document order.
            for (auto it = e.children().rbegin(); it != e.children().rend(); ++it) steps.push_back({it->get(), s.depth + 1});
        }
    }
    return out;
}

// Has to run while the subtree's elements still exist, since it finds them by walking their parent
// links and clears their pseudo-classes. It sends no events: a focused element gets no blur and a
// dragged one no dragend.
void Input::forget(Element& subtree) {
    auto drop = [&](ElementHandle& h) {
        if (contains(subtree, h.get())) h.reset();
    };
    if (contains(subtree, focus_.get())) {
        focus_->set_pseudo_class(PseudoClass::Focus, false);
        focus_.reset();
    }
    drop(pressed_);
    drop(tracking_);
    if (contains(subtree, drag_.get())) {
        drag_.reset();
        dragging_ = false;
    }
    for (auto* chain : {&hover_chain_, &active_chain_}) {
        const PseudoClass pseudo = chain == &hover_chain_ ? PseudoClass::Hover : PseudoClass::Active;
        // The chain runs leaf to root: it keeps what lies above the subtree.
        auto first_kept = std::find_if(chain->begin(), chain->end(), [&](const ElementHandle& h) {
            return h.get() != nullptr && !contains(subtree, h.get());
        });
        // For a chain of icon, button, panel and root, forgetting the button clears the class on
        // the icon and the button and leaves panel and root. hover() then reports the panel until
        // the next move.
        for (auto it = chain->begin(); it != first_kept; ++it) {
            if (Element* e = it->get()) e->set_pseudo_class(pseudo, false);
        }
        chain->erase(chain->begin(), first_kept);
    }
}

// A bad sequence costs one replacement character and one byte, after which reading resumes at the
// next byte. E2 82 41 becomes two replacements and an "A", so a valid character after a broken one
// is kept.
std::string sanitize_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked before any continuation byte is read, and `good` in the loop's
        // condition keeps a truncated sequence from being read past the end.
        bool good = length > 0 && i + length <= text.size();
        // Takes the payload bits of the lead byte; each continuation adds six. E2 82 AC goes from
        // 0x2 through 0x82 to 0x20AC. C0 80 would give 0, which two bytes may not encode, and is
        // rejected below.
        std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; good && k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            good = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        if (good && ((length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
                     (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            good = false;
        if (good) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

void forget_subtree(Context& context, Element& subtree) { context.input().forget(subtree); }

// Returns 0 for an element that takes the focus, 1 for one that does not but whose children may,
// and 2 when the whole subtree is to be skipped.
int focus_test(Element& element) {
    if (!element.is_visible()) return 2;
    if (element.property(PropertyId::Focus).as_keyword() == 0) return 2;
    return element.computed(PropertyId::TabIndex).as_keyword() == 1 ? 0 : 1;
}

// An element is tested before its descendants in both directions; only the order among siblings is
// reversed.
Element* search_focus_subtree(Element& element, bool forward) {
    // Depth first without recursion: each step is one element to test.
    std::vector<Element*> pending = {&element};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        if (e->is_text()) continue;
        const int test = focus_test(*e);
        if (test == 2) continue;
        if (test == 0) return e;
        const auto& children = e->children();
        // The stack pops what was pushed last, so going forward needs the children pushed in
        // reverse, and going backward in order.
        if (forward) {
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
        } else {
            for (const auto& c : children) pending.push_back(c.get());
        }
    }
    return nullptr;
}

// Tries the descendants (forward only), then the siblings beyond the current element at each level
// up, then the document itself, and finally wraps round to the far end. The wrap can come back to
// `current` when nothing else takes the focus.
Element* find_next_tab_element(Element& current, bool forward) {
    if (forward) {
        for (const auto& c : current.children()) {
            if (Element* hit = search_focus_subtree(*c, true)) return hit;
        }
    }
    ElementDocument* document = current.owner_document();
    Element* child = &current;
    for (Element* parent = current.parent(); parent != nullptr; child = parent, parent = parent->parent()) {
        const auto& siblings = parent->children();
        const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == child; });
        if (at == siblings.end()) continue;
        if (forward) {
            for (auto it = at + 1; it != siblings.end(); ++it) {
                if (Element* hit = search_focus_subtree(**it, true)) return hit;
            }
        } else {
            // A reverse iterator made from `at` starts at the element before it: among A, B and C
            // with `at` on B, the search begins at A.
            for (auto it = std::make_reverse_iterator(at); it != siblings.rend(); ++it) {
                if (Element* hit = search_focus_subtree(**it, false)) return hit;
            }
        }
    }
    if (document == nullptr) return nullptr;
    if (&current != document && focus_test(*document) == 0) return document;
    const auto& top = document->children();
    if (forward) {
        for (const auto& c : top) {
            if (Element* hit = search_focus_subtree(*c, true)) return hit;
        }
    } else {
        for (auto it = top.rbegin(); it != top.rend(); ++it) {
            if (Element* hit = search_focus_subtree(**it, false)) return hit;
        }
    }
    return nullptr;
}

}  // namespace uiengine
