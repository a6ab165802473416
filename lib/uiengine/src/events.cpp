/*
 * Keeps the listeners of elements, delivers events to them and defines events with their typed
 * parameters. A dispatch records the path from target to root, walks it down for capture, serves
 * the target, then walks up for bubbling; data bindings come after an element's own bubbling
 * listeners. Listeners may remove others or destroy elements meanwhile, so entries are nulled
 * while their list is being walked, and freed lists are parked until the outermost dispatch on the
 * thread returns. The thread's nesting depth decides between parking and freeing.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <deque>

#include "event_internal.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/element.h"

namespace uiengine {
namespace {

// A name's position is the numeric value of its EventId, since both lookups below cast between
// index and id. The assertion after the table checks the count only, so a new name must go in the
// same place as its enumerator.
constexpr std::string_view type_names[] = {
    "click", "mousedown", "mouseup", "mouseover", "mouseout", "mousemove", "mousescroll",
    "focus", "blur", "keydown", "keyup", "textinput", "change", "drag", "dragstart", "dragend", "tabchange",
};
static_assert(std::size(type_names) == static_cast<std::size_t>(EventId::Custom));

// Borrowed, not owned, and one for all threads, unlike the thread_local state below. While it is
// null, attributes make no listeners.
EventListenerInstancer* installed_instancer = nullptr;

// Nesting of dispatches on this thread, and the listener lists of elements
// destroyed meanwhile, freed when the outermost dispatch returns.
thread_local int dispatch_depth = 0;
// Non-null only while deliver_to_bindings calls into the context. A nested dispatch replaces it
// and puts the outer event back afterwards.
thread_local const Event* event_at_bindings = nullptr;
thread_local std::vector<std::unique_ptr<ElementListeners>> released_while_dispatching;
// One path buffer per nesting level, kept with its capacity so a warm
// dispatch allocates nothing. A deque, so a listener's nested dispatch that
// adds a level leaves the outer levels' buffers where they are.
thread_local std::deque<std::vector<ElementHandle>> path_buffers;

// Erases nulled entries once no delivery is walking the list: deliver goes by index, and erasing
// would shift entries under it.
void compact(ElementListeners& list) {
    if (list.delivering > 0 || !list.removed) return;
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                      [](const ElementListeners::Entry& e) { return e.listener == nullptr; }),
                       list.entries.end());
    list.removed = false;
}

// A nulled entry matches nothing, which is how a listener removed in mid-delivery gets skipped.
// Names are compared for custom types only, as the id settles the others.
bool matches(const ElementListeners::Entry& entry, EventId id, std::string_view type) {
    return entry.listener != nullptr && entry.id == id && (id != EventId::Custom || entry.type == type);
}

}  // namespace

std::string_view event_type_name(EventId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(type_names) ? type_names[index] : std::string_view();
}

// The comparison is exact, so "Click" is not "click" but a custom type.
EventId event_id(std::string_view type) {
    for (std::size_t i = 0; i < std::size(type_names); ++i) {
        if (type_names[i] == type) return static_cast<EventId>(i);
    }
    return EventId::Custom;
}

const Event* event_at_data_bindings() { return event_at_bindings; }

// Focus and blur still pass through the ancestors in the capture phase; only the way back up is
// left out.
bool event_bubbles(EventId id) { return id != EventId::Focus && id != EventId::Blur; }

EventListenerInstancer* set_event_listener_instancer(EventListenerInstancer* instancer) {
    return std::exchange(installed_instancer, instancer);
}

Event::Event(EventId id) : id_(id), bubbles_(event_bubbles(id)) {}

// bubbles_ is worked out from id_, so id_ must be declared before it in the class.
Event::Event(std::string_view type) : id_(event_id(type)), bubbles_(event_bubbles(id_)) {
    if (id_ == EventId::Custom) custom_type_ = std::string(type);
}

// For a custom type the view points into this event and must not outlive it.
std::string_view Event::type() const { return id_ == EventId::Custom ? std::string_view(custom_type_) : event_type_name(id_); }

void Event::set_parameter(std::string_view name, EventValue value) {
    for (std::size_t i = 0; i < parameter_count_; ++i) {
        if (parameters_[i].name == name) {
            parameters_[i].value = std::move(value);
            return;
        }
    }
    // With the array full a new name is dropped silently, while a name already present can still
    // be overwritten by the loop above.
    if (parameter_count_ == max_parameters) return;
    parameters_[parameter_count_++] = {name, std::move(value)};
}

const EventValue* Event::parameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameter_count_; ++i) {
        if (parameters_[i].name == name) return &parameters_[i].value;
    }
    return nullptr;
}

int Event::get_int(std::string_view name, int fallback) const {
    const EventValue* v = parameter(name);
    if (v == nullptr) return fallback;
    if (const int* i = std::get_if<int>(v)) return *i;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (const float* f = std::get_if<float>(v)) return static_cast<int>(*f);
    const std::string& s = std::get<std::string>(*v);
    int out = fallback;
    // Reads a leading number and leaves out untouched if there is none or it does not fit an int:
    // "12px" gives 12, while "px" and " 12" give the fallback.
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

float Event::get_float(std::string_view name, float fallback) const {
    const EventValue* v = parameter(name);
    if (v == nullptr) return fallback;
    if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
    if (const float* f = std::get_if<float>(v)) return *f;
    const std::string& s = std::get<std::string>(*v);
    char* end = nullptr;
    const float out = std::strtof(s.c_str(), &end);
    // strtof leaves end at the start when it read no number. Text after a number is ignored, so
    // "1.5em" gives 1.5.
    return end == s.c_str() ? fallback : out;
}

std::string Event::get_string(std::string_view name, std::string_view fallback) const {
    const EventValue* v = parameter(name);
    if (v == nullptr) return std::string(fallback);
    if (const int* i = std::get_if<int>(v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(v)) {
        // to_string writes six decimals, so trailing zeros and then a bare point are cut:
        // "1.500000" becomes "1.5", and "2.000000" becomes "2." and then "2".
        std::string s = std::to_string(*f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    return std::get<std::string>(*v);
}

ElementHandle::ElementHandle(Element* element) {
    if (element != nullptr) *this = element->handle();
}

ElementHandle Element::handle() {
    // Made on first use and shared by all handles to this element, so taking further handles
    // allocates no new anchor.
    if (!anchor_) {
        anchor_ = std::make_shared<ElementAnchor>();
        anchor_->element = this;
    }
    ElementHandle out;
    out.anchor_ = anchor_;
    return out;
}

bool Element::is_visible() {
    return property(PropertyId::Visibility).as_keyword() == keyword::Visible &&
           computed(PropertyId::Display).as_keyword() != keyword::DisplayNone;
}

void Element::add_event_listener(std::string_view type, EventListener* listener, bool in_capture_phase) {
    if (listener == nullptr) return;
    if (!listeners_) listeners_ = std::make_unique<ElementListeners>();
    const EventId id = event_id(type);
    // The same listener, type and phase are registered once, and a repeat does not call on_attach
    // again. Nulled entries do not count, so a listener removed in mid-delivery can be added back
    // at once.
    for (const auto& e : listeners_->entries) {
        if (e.listener == listener && e.capture == in_capture_phase && matches(e, id, type)) return;
    }
    // Appending during a delivery is allowed. The running pass took its count beforehand, so the
    // new entry is first seen by the next pass over this list, which may be the bubbling pass of
    // the same event.
    listeners_->entries.push_back({id, id == EventId::Custom ? std::string(type) : std::string(), listener,
                                   in_capture_phase, nullptr, {}});
    listener->on_attach(*this);
}

EventListener* Element::add_event_listener(std::string_view type, std::function<void(Event&)> callback,
                                           bool in_capture_phase) {
    class FunctionListener final : public EventListener {
    public:
        explicit FunctionListener(std::function<void(Event&)> f) : f_(std::move(f)) {}
        void process_event(Event& event) override { f_(event); }

    private:
        std::function<void(Event&)> f_;
    };
    auto owned = std::make_unique<FunctionListener>(std::move(callback));
    EventListener* raw = owned.get();
    add_event_listener(type, raw, in_capture_phase);
    // The listener is newly made, so the duplicate check cannot have refused it and the last entry
    // is its own. The pointer returned is what remove_event_listener needs.
    listeners_->entries.back().owned = std::move(owned);
    return raw;
}

void Element::remove_event_listener(std::string_view type, EventListener* listener, bool in_capture_phase) {
    if (!listeners_ || listener == nullptr) return;
    const EventId id = event_id(type);
    for (auto& e : listeners_->entries) {
        if (e.listener != listener || e.capture != in_capture_phase || !matches(e, id, type)) continue;
        // Nulled before on_detach runs, so the entry no longer matches if that call comes back to
        // this element.
        e.listener = nullptr;
        listener->on_detach(*this);
        // An owned listener may be the one running now; it goes with the list.
        if (e.owned && dispatch_depth > 0) {
            // Moving the object into a list of its own keeps it alive until the outermost dispatch
            // ends, although the entry here gives it up at once.
            released_while_dispatching.push_back(std::make_unique<ElementListeners>());
            released_while_dispatching.back()->entries.push_back(
                {id, {}, nullptr, in_capture_phase, std::move(e.owned), {}});
        }
        e.owned.reset();
        listeners_->removed = true;
        compact(*listeners_);
        return;
    }
}

std::size_t Element::event_listener_count(std::string_view type) const {
    if (!listeners_) return 0;
    const EventId id = event_id(type);
    return static_cast<std::size_t>(std::count_if(listeners_->entries.begin(), listeners_->entries.end(),
                                                  [&](const auto& e) { return matches(e, id, type); }));
}

void Element::update_attribute_listener(std::string_view attribute, const std::string* value) {
    if (listeners_) {
        for (auto& e : listeners_->entries) {
            // The listener made from the attribute's earlier value goes first; a null value asks
            // for nothing more than that.
            if (e.listener == nullptr || e.attribute != attribute) continue;
            EventListener* old = e.listener;
            e.listener = nullptr;
            listeners_->removed = true;
            old->on_detach(*this);
        }
        compact(*listeners_);
    }
    if (value == nullptr || installed_instancer == nullptr) return;
    EventListener* listener = installed_instancer->instance_event_listener(*value, *this);
    if (listener == nullptr) return;
    // Drops the "on", so "onclick" gives "click". The attribute must have at least two characters,
    // or substr throws.
    const std::string_view type = attribute.substr(2);
    add_event_listener(type, listener, false);
    // Searched from the back, because the new entry is the last one unless the listener was
    // already registered.
    for (auto it = listeners_->entries.rbegin(); it != listeners_->entries.rend(); ++it) {
        if (it->listener == listener && !it->capture) {
            it->attribute = std::string(attribute);
            break;
        }
    }
}

void release_listeners(Element& element, std::unique_ptr<ElementListeners> listeners) {
    if (!listeners) return;
    for (auto& e : listeners->entries) {
        if (e.listener != nullptr) e.listener->on_detach(element);
        // A deliver loop still walking this list finds only null entries from here on and runs
        // none of them.
        e.listener = nullptr;
    }
    if (dispatch_depth > 0) released_while_dispatching.push_back(std::move(listeners));
}

// Delivery of one event along the path from the document to its target.
class EventDispatch {
public:
    static bool run(Element& target, Event& event) {
        // The depth before the increment is the index of this level's buffer: 0 for the outermost
        // dispatch, 1 for one started by its listener.
        if (path_buffers.size() <= static_cast<std::size_t>(dispatch_depth)) path_buffers.resize(dispatch_depth + 1);
        ++dispatch_depth;
        {
            std::vector<ElementHandle>& path = path_buffers[dispatch_depth - 1];
            path.clear();
            // path[0] is the target and the last item the root. The path is fixed here, so moving
            // elements later does not change it. It holds handles because a listener may destroy
            // any element on it.
            for (Element* e = &target; e != nullptr; e = e->parent()) path.push_back(e->handle());
            event.target_ = &target;
            event.propagating_ = true;
            event.immediate_ = true;

            event.phase_ = EventPhase::Capture;
            // Counts down from the root and stops short of index 0: with three elements it visits
            // 2 and then 1.
            for (std::size_t i = path.size(); i-- > 1 && event.propagating_;) deliver(path[i].get(), event, true);
            if (event.propagating_) {
                event.phase_ = EventPhase::Target;
                deliver(path[0].get(), event, true);
                // Within the target the checks read immediate_, not propagating_, so stopping
                // propagation alone does not hold back its remaining listeners. The handle is
                // asked again each time, as the call before may have destroyed the element.
                if (event.immediate_) deliver(path[0].get(), event, false);
                if (event.immediate_) deliver_to_bindings(path[0].get(), event);
            }
            if (event.bubbles_) {
                event.phase_ = EventPhase::Bubble;
                for (std::size_t i = 1; i < path.size() && event.propagating_; ++i) {
                    deliver(path[i].get(), event, false);
                    if (event.immediate_) deliver_to_bindings(path[i].get(), event);
                }
            }
            event.phase_ = EventPhase::None;
            event.current_ = nullptr;
            path.clear();
        }
        // An inner dispatch must not free the parked lists, since the listener that started it may
        // live in one of them.
        if (--dispatch_depth == 0) released_while_dispatching.clear();
        return event.propagating_;
    }

private:
    // An element's data-event-* statements and a bound control's write-back
    // act as its last bubbling listener, as an inline handler would.
    static void deliver_to_bindings(Element* element, Event& event) {
        if (element == nullptr) return;
        if (Context* context = element->context()) {
            event.current_ = element;
            const Event* outer = event_at_bindings;
            event_at_bindings = &event;
            context->handle_data_event(*element, event.type());
            event_at_bindings = outer;
        }
    }

    static void deliver(Element* element, Event& event, bool capture) {
        if (element == nullptr || !element->listeners_) return;
        event.current_ = element;
        event.immediate_ = true;
        // The list outlives the element if a listener destroys it (see
        // release_listeners), so only the list is read once a listener ran.
        ElementListeners& list = *element->listeners_;
        // A count rather than a flag: a listener may dispatch to the same element again, and the
        // end of that inner pass must not let compact run under the outer one.
        ++list.delivering;
        const std::size_t count = list.entries.size();
        for (std::size_t i = 0; i < count && event.immediate_; ++i) {
            // This reference points into the vector, which a listener may grow, so it must not be
            // used after process_event.
            const auto& entry = list.entries[i];
            if (entry.capture != capture || !matches(entry, event.id_, event.type())) continue;
            entry.listener->process_event(event);
        }
        --list.delivering;
        compact(list);
    }
};

bool Element::dispatch_event(Event& event) { return EventDispatch::run(*this, event); }

}  // namespace uiengine
