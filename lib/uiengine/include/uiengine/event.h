#pragma once
// Events: a type, a target, and the flow a browser gives them — capture
// from the document down to the target's parent, the target itself (its
// capture listeners first), then bubbling back up for the types that
// bubble. Any listener may end the flow.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace uiengine {

class Element;

enum class EventPhase : std::uint8_t { None = 0, Capture = 1, Target = 2, Bubble = 4 };

enum class EventId : std::uint8_t {
    Click, Mousedown, Mouseup, Mouseover, Mouseout, Mousemove, Mousescroll,
    Focus, Blur, Keydown, Keyup, Textinput, Change, Drag, Dragstart, Dragend, Tabchange,
    // Any other type, kept by name.
    Custom,
};

std::string_view event_type_name(EventId id);
// Custom for a name that is none of the types above.
EventId event_id(std::string_view type);
// Focus and blur stay on their target (after the capture phase); the rest bubble.
bool event_bubbles(EventId id);

// "mouse_x", "mouse_y", "button", "key_identifier", "modifiers", "value",
// "tab_index", "wheel_delta" and the like: a few named values per event.
using EventValue = std::variant<int, float, std::string>;

class Event {
public:
    explicit Event(EventId id);
    // A type by name; a known name gets its id.
    explicit Event(std::string_view type);

    EventId id() const { return id_; }
    std::string_view type() const;
    bool bubbles() const { return bubbles_; }
    void set_bubbles(bool bubbles) { bubbles_ = bubbles; }

    Element* target() const { return target_; }
    Element* current_element() const { return current_; }
    EventPhase phase() const { return phase_; }

    // Ends the flow after the listeners of the current element; the
    // immediate form also skips that element's remaining listeners.
    void stop_propagation() { propagating_ = false; }
    void stop_immediate_propagation() { propagating_ = false; immediate_ = false; }
    bool is_propagating() const { return propagating_; }
    // Keeps the engine from its own reaction (a control's edit, Tab moving
    // the focus, Enter clicking) without ending the flow.
    void prevent_default() { default_prevented_ = true; }
    bool default_prevented() const { return default_prevented_; }
    bool is_immediate_propagating() const { return immediate_; }

    // Names are kept as given: pass string literals or other text that
    // outlives the event. A name set twice keeps the last value.
    void set_parameter(std::string_view name, EventValue value);
    const EventValue* parameter(std::string_view name) const;
    // The value as a number or as text; `fallback` when absent. Numbers read
    // as text are written in decimal, text read as a number is parsed.
    int get_int(std::string_view name, int fallback = 0) const;
    float get_float(std::string_view name, float fallback = 0.0f) const;
    std::string get_string(std::string_view name, std::string_view fallback = {}) const;

private:
    friend class EventDispatch;
    static constexpr std::size_t max_parameters = 8;
    struct Parameter {
        std::string_view name;
        EventValue value;
    };

    EventId id_;
    bool bubbles_;
    bool propagating_ = true;
    bool immediate_ = true;
    bool default_prevented_ = false;
    EventPhase phase_ = EventPhase::None;
    Element* target_ = nullptr;
    Element* current_ = nullptr;
    std::string custom_type_;
    std::array<Parameter, max_parameters> parameters_{};
    std::size_t parameter_count_ = 0;
};

class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void process_event(Event& event) = 0;
    // When the listener is added to and removed from an element (also when
    // the element goes away).
    virtual void on_attach(Element& element) { (void)element; }
    virtual void on_detach(Element& element) { (void)element; }
};

// Turns the value of an attribute "on" + type ("onclick" = "select:3") into
// the listener attached for it; null attaches nothing. The engine asks the
// installed instancer for such attributes of documents, inner markup and
// set_attribute; the instancer owns what it hands out and outlives the
// elements using it.
class EventListenerInstancer {
public:
    virtual ~EventListenerInstancer() = default;
    virtual EventListener* instance_event_listener(std::string_view value, Element& element) = 0;
};

// Installed while the engine is set up; null removes it. Returns the previous one.
EventListenerInstancer* set_event_listener_instancer(EventListenerInstancer* instancer);

// The event whose data-event-* statements run on this thread now (its
// current element the one whose attribute made the call); null outside.
const Event* event_at_data_bindings();

}  // namespace uiengine
