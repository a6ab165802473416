#pragma once
// One element of a document: a tag with attributes, owned children, local
// properties (inline style and values set from code) and, once the context
// has updated, its computed values.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiengine/property.h"

namespace uiengine {

class Context;
class DataBindings;
class Element;
class ElementDocument;
class Event;
class EventListener;
struct ElementListeners;
struct LayoutMemo;

// What a weak handle holds: the element while it lives, null after.
struct ElementAnchor {
    Element* element = nullptr;
};

// A weak reference to an element: reads null once the element is destroyed,
// so code that remembers an element (the focus to restore, a hover chain, a
// binding) never reaches freed memory.
class ElementHandle {
public:
    ElementHandle() = default;
    explicit ElementHandle(Element* element);
    Element* get() const { return anchor_ ? anchor_->element : nullptr; }
    Element* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { anchor_.reset(); }
    bool operator==(const ElementHandle& other) const { return get() == other.get(); }
    bool operator==(const Element* element) const { return get() == element; }

private:
    friend class Element;
    std::shared_ptr<ElementAnchor> anchor_;
};

// Widths of a box's four sides, in pixels.
struct Edges {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
};

// Where layout put an element, in pixels of its context.
struct LayoutBox {
    // False for elements that are not displayed (or not reached by layout).
    bool present = false;
    // The border box; left and top are absolute, scrolling of the boxes
    // around it applied.
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    Edges margin;
    Edges border;
    Edges padding;
    // The extent of the scrollable content, at least the client size, and
    // how far it is scrolled.
    float scroll_width = 0.0f;
    float scroll_height = 0.0f;
    float scroll_left = 0.0f;
    float scroll_top = 0.0f;
    // Distances from the border box's top to its first and last line's
    // baseline; negative when it has none.
    float first_baseline = -1.0f;
    float last_baseline = -1.0f;
    // The position before scrolling, relative to the border box of the
    // element it is placed in (its parent, or for absolutely positioned
    // boxes their containing block).
    const Element* offset_parent = nullptr;
    float offset_left = 0.0f;
    float offset_top = 0.0f;
};

// One line's piece of a text element, relative to the text's offset parent.
struct TextFragment {
    std::size_t begin = 0;  // byte range of the element's transformed text
    std::size_t end = 0;
    float left = 0.0f;
    float baseline = 0.0f;
    float width = 0.0f;
};

// Pseudo-classes a sheet can select on; the interaction layer sets them.
enum class PseudoClass : std::uint8_t { Hover = 1, Focus = 2, Active = 4, Checked = 8, Disabled = 16 };

class Element {
public:
    explicit Element(std::string tag);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& tag() const { return tag_; }
    Element* parent() const { return parent_; }
    ElementDocument* owner_document() const;
    Context* context() const;

    // Children, owned. Appending an element that has a parent moves it.
    const std::vector<std::unique_ptr<Element>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Element* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    Element* append_child(std::unique_ptr<Element> child);
    Element* insert_before(std::unique_ptr<Element> child, const Element* before);
    // Detaches and hands back; null when `child` is not a child.
    std::unique_ptr<Element> take_child(const Element* child);
    // Detaches and deletes the subtree; false when `child` is not a child.
    bool remove_child(const Element* child);
    // Creates an element with `tag` through the factories and appends it.
    Element* append_new(std::string_view tag);

    // Text elements (tag "#text") carry one run of text, entities resolved.
    bool is_text() const { return tag_ == "#text"; }
    const std::string& text() const { return text_; }
    void set_text(std::string text);

    // Attributes are kept as text; "id", "class" and "style" are also read.
    const std::string& id() const { return id_; }
    void set_id(std::string_view id) { set_attribute("id", id); }
    void set_attribute(std::string_view name, std::string_view value);
    // true sets it present with an empty value, false removes it.
    void set_attribute(std::string_view name, bool present);
    void set_attribute(std::string_view name, const char* value) { set_attribute(name, std::string_view(value)); }
    void remove_attribute(std::string_view name);
    bool has_attribute(std::string_view name) const;
    // Null when absent.
    const std::string* get_attribute(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& attributes() const { return attributes_; }

    bool has_class(std::string_view name) const;
    void set_class(std::string_view name, bool on);
    const std::vector<std::string>& classes() const { return classes_; }

    void set_pseudo_class(PseudoClass pseudo, bool on);
    bool has_pseudo_class(PseudoClass pseudo) const { return (pseudo_classes_ & static_cast<std::uint8_t>(pseudo)) != 0; }
    std::uint8_t pseudo_classes() const { return pseudo_classes_; }

    // Local properties override every sheet, as inline style does.
    void set_property(PropertyId id, const Property& property);
    // From text: a property or a shorthand; false with one warning when the
    // name is unknown or the value does not parse (nothing changes then).
    bool set_property(std::string_view name, std::string_view value);
    void remove_property(PropertyId id);
    const Property* local_property(PropertyId id) const;
    const PropertyMap& local_properties() const { return local_; }
    // The value in effect: local, else from the sheets, else inherited or
    // initial. Brings the document's styles up to date first.
    const Property& property(PropertyId id);
    // Without updating: what the last style update computed.
    const Property& computed(PropertyId id) const { return computed_[static_cast<std::size_t>(id)]; }

    // Inner markup: elements, text and <br/>, with &lt; &gt; &amp; &quot;.
    std::string inner_rml() const;
    // Replaces the children; false with one error line (children kept) when
    // the markup is malformed.
    bool set_inner_rml(std::string_view rml);

    Element* get_element_by_id(std::string_view id);

    // Events (see event.h). A listener not owned by the element must outlive
    // its registration; one given as a function is owned. The same listener,
    // type and phase is registered once.
    void add_event_listener(std::string_view type, EventListener* listener, bool in_capture_phase = false);
    EventListener* add_event_listener(std::string_view type, std::function<void(Event&)> callback,
                                      bool in_capture_phase = false);
    void remove_event_listener(std::string_view type, EventListener* listener, bool in_capture_phase = false);
    // Runs the capture, target and bubble phases from the document down to
    // this element and back; false when a listener ended the flow.
    bool dispatch_event(Event& event);
    // Listeners registered for `type` in either phase.
    std::size_t event_listener_count(std::string_view type) const;

    // The element's own reaction to an event that reached it as target,
    // after the listeners, unless one prevented it (controls edit here).
    virtual void process_default_action(Event& event) { (void)event; }

    // A weak handle to this element.
    ElementHandle handle();

    // Visible and displayed, by the computed values of the element itself.
    bool is_visible();

    // Geometry, after bringing styles and layout of the document up to date.
    const LayoutBox& box();
    // The border box's absolute position.
    float absolute_left() { return box().left; }
    float absolute_top() { return box().top; }
    // The padding box's size (there are no scrollbars to take away).
    float client_width();
    float client_height();
    // Scrolling clamps to the range the content gives; it moves boxes
    // without laying anything out again.
    void set_scroll_left(float x);
    void set_scroll_top(float y);
    // What the last layout computed, without updating.
    const LayoutBox& laid_out_box() const { return box_; }
    // Text elements: the text as drawn (transformed) and its line pieces.
    const std::string& display_text() const { return display_text_; }
    const std::vector<TextFragment>& fragments() const { return fragments_; }

protected:
    // After a child was inserted under this element.
    virtual void on_child_added(Element& child) { (void)child; }
    // The children inner markup writes: the element's own structure (a
    // control's parts, a tab set's holders) is left out, so the markup
    // reads back into the same element.
    virtual void markup_children(std::vector<const Element*>& out) const {
        for (const auto& c : children_) out.push_back(c.get());
    }
    // After an attribute was set or removed (`name` in lower case), from
    // markup, code or a data binding alike.
    virtual void on_attribute_changed(std::string_view name) { (void)name; }
    // After the text of a text element somewhere below this one changed (a
    // data binding fills it in). The nearest ancestor that takes it answers
    // true, and no farther one is told.
    virtual bool on_text_changed_below() { return false; }

private:
    friend class ElementDocument;
    friend class StyleEngine;
    friend class LayoutEngine;
    friend class ElementHandle;
    friend class EventDispatch;
    friend class DataBindings;

    void attach(Element* parent);
    void set_document_recursive(ElementDocument* document);
    void mark_style_dirty();
    void mark_layout_dirty();
    // Replaces the listener an "on…" attribute made; null when removed.
    void update_attribute_listener(std::string_view attribute, const std::string* value);

    std::string tag_;
    std::string text_;
    std::string id_;
    std::vector<std::string> classes_;
    std::map<std::string, std::string, std::less<>> attributes_;
    std::uint8_t pseudo_classes_ = 0;
    Element* parent_ = nullptr;
    ElementDocument* document_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;
    PropertyMap local_;
    std::array<Property, property_count> computed_;
    LayoutBox box_;
    std::string display_text_;
    std::vector<TextFragment> fragments_;
    std::shared_ptr<ElementAnchor> anchor_;
    std::unique_ptr<ElementListeners> listeners_;
    // Set while data bindings hold views of this element.
    DataBindings* data_bindings_ = nullptr;
    // Once data binding has looked at this element.
    bool data_walked_ = false;
    // Whether this element and everything under it wait for their styles
    // to be computed again; all of it does until the first update.
    bool restyle_ = true;
    // What the layout pass under way has worked out of this element's
    // values; stale once another pass starts.
    mutable std::unique_ptr<LayoutMemo> layout_memo_;
};

// Builds the element of a registered tag; tags without a factory get a
// plain Element. Registered while the engine is set up.
using ElementFactory = std::function<std::unique_ptr<Element>(std::string_view tag)>;
void register_element_factory(std::string_view tag, ElementFactory factory);
std::unique_ptr<Element> create_element(std::string_view tag);

}  // namespace uiengine
