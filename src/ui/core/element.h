#pragma once
// The program's handle on one engine element: it wraps an element that
// exists (a context's root, a custom element's host) or creates one under
// a parent Element. Properties set on it take effect at once and are kept
// for re-applying; state styles apply while all their named states are on;
// engine events become `Event`s that go to the mods' callbacks (queued)
// and then to the element's event hook. Every operation runs on the thread
// that has the element's UI context open.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "style.h"
#include "uiengine/element.h"
#include "uiengine/event.h"

namespace vantorui {

struct UiContextRecord;

enum class EventType : std::uint32_t {
    None = 0,
    Click = 1,
    Focus = 2,
    Hover = 3,
    Enable = 4,
    Drag = 5,
    Text = 6,
    Update = 7,
    Navigate = 8,
    MouseButton = 9,
};

// Bit n of an element's event mask stands for `EventType` n.
constexpr std::uint32_t event_mask(EventType type) { return 1u << static_cast<std::uint32_t>(type); }

enum class DragPhase : std::uint32_t { None = 0, Begin = 1, Move = 2, End = 3 };

struct EventClick {
    float x = 0.0f;
    float y = 0.0f;
};
struct EventFocus {
    bool active = false;
};
struct EventHover {
    bool active = false;
};
struct EventEnable {
    bool active = false;
};
struct EventDrag {
    float x = 0.0f;
    float y = 0.0f;
    DragPhase phase = DragPhase::None;
};
struct EventText {
    std::string text;
};
struct EventNavigate {
    NavDirection direction = NavDirection::Up;
};
struct EventMouseButton {
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t button = 0;
    bool pressed = false;
};

struct Event {
    EventType type = EventType::Update;
    std::variant<EventClick, EventFocus, EventHover, EventEnable, EventDrag, EventText, EventNavigate,
                 EventMouseButton, std::monostate>
        variant = std::monostate{};
};

struct UICallback {
    ContextId context;
    std::uint32_t callback = 0;
    std::uint32_t userdata = 0;
};

using ElementValue = std::variant<std::uint32_t, float, double, std::monostate>;

class Element : public Style {
public:
    // Wraps an existing engine element: no listener, never destroys it or
    // its children while `shim` is set.
    explicit Element(uiengine::Element* wrapped);
    // Creates an engine element of `tag` under `parent` (or alone when null)
    // in the open context's document, listening for the events of the mask.
    Element(Element* parent, std::uint32_t events_enabled, std::string tag, bool can_set_text);
    ~Element() override;

    void set_property(uiengine::PropertyId id, const uiengine::Property& property) override;
    bool is_element() const override { return true; }

    // The event hook: widgets and menus react here.
    virtual void process_event(const Event& event) { (void)event; }
    virtual ElementValue get_input_value() { return std::monostate{}; }
    virtual void set_input_value(const ElementValue& value) { (void)value; }
    virtual std::string_view get_type_name() { return "Element"; }

    void clear_children();
    bool remove_child(ResourceId child);

    // State names are views of texts of static lifetime.
    void add_style(Style* style, std::string_view state);
    void add_style(Style* style, const std::vector<std::string_view>& states);
    void set_style_enabled(std::string_view state, bool enabled);
    bool is_style_enabled(std::string_view state) const;
    // Returns how many properties it set.
    std::size_t apply_styles();
    // Sets the entries whose value or unit differs from what the engine
    // element has now; returns how many it set.
    std::size_t apply_style(const Style& style);

    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled && !disabled_from_parent; }
    void propagate_disabled(bool parent_disabled);

    void enable_focus();
    bool focus();
    void blur();

    void set_text(std::string_view text);
    static std::string escape_text(std::string_view text);
    std::string get_input_text() const;
    void set_input_text(std::string_view text);
    void set_attribute(std::string_view name, std::string_view value);

    std::uint32_t get_input_value_u32();
    float get_input_value_float();

    float get_absolute_left();
    float get_absolute_top();
    float get_client_width();
    float get_client_height();

    void queue_update();
    void register_callback(ContextId context, std::uint32_t callback, std::uint32_t userdata);
    void handle_event(const Event& event);
    void set_id(std::string id);
    const std::string& get_id() const { return id; }

    // Whether the engine element still exists.
    bool has_base() const { return static_cast<bool>(base_handle_); }
    // A wrapping element takes the engine element that now stands for it.
    void wrap(uiengine::Element* wrapped);

    // The engine's event, turned into this element's events.
    void ProcessEvent(uiengine::Event& event);

    uiengine::Element* base = nullptr;
    std::unique_ptr<uiengine::Element> base_owning;
    std::uint32_t events_enabled = 0;
    std::vector<Style*> styles;
    std::vector<std::uint32_t> styles_counter;
    std::unordered_set<std::string_view> style_active_set;
    std::unordered_multimap<std::string_view, std::size_t> style_name_index_map;
    std::vector<UICallback> callbacks;
    std::vector<Element*> children;
    std::string id;
    bool shim = false;
    bool enabled = true;
    bool disabled = false;
    bool disabled_from_parent = false;
    bool can_set_text = false;

private:
    friend struct UiContextRecord;
    friend struct ContextId;

    class Listener final : public uiengine::EventListener {
    public:
        explicit Listener(Element& owner) : owner_(owner) {}
        void process_event(uiengine::Event& event) override { owner_.ProcessEvent(event); }

    private:
        Element& owner_;
    };

    void register_event_listeners(std::uint32_t mask);
    void unregister_event_listeners();
    void translate_event(uiengine::Event& event);

    Listener listener_{*this};
    // Reads null once the engine element is gone (text replaced the
    // parent's content, the document went), so nothing here touches it then.
    uiengine::ElementHandle base_handle_;
    // The context whose list of top-level elements names this element.
    UiContextRecord* top_level_of_ = nullptr;
    // The element whose `children` records this one: an element destroyed
    // on its own leaves no stale entry there.
    Element* recorded_by_ = nullptr;
};

}  // namespace vantorui
