#pragma once
// Form controls in documents and from code. `input` by its "type": text
// and password (a UTF-8 value with caret and selection, edited by text
// input, keys and the clipboard; "change" with "value" when the focus
// leaves or Enter is pressed after an edit), checkbox and radio ("change"
// with "value" on each click or Space that changes them; radios of one
// name in a document exclude each other), range (a number between "min"
// and "max" on multiples of "step" from "min", set by pressing and
// dragging along it or by keys; "change" when a press ends on a new value
// and on each key that changes it). `select` with `option` children (the
// chosen option's value, its text without one; a click opens and closes
// the list, a click on an option or an arrow key chooses; "change" on each
// new choice).
#include <optional>
#include <string>
#include <string_view>

#include "uiengine/element.h"
#include "uiengine/event.h"

namespace uiengine {

class InputControl : public Element {
public:
    explicit InputControl(std::string tag);

    std::string type() const;
    // The text of a text input; of a checkbox or radio its "value", "on"
    // without one, as a browser gives it; of a range the number, clamped
    // and on a step, in its shortest decimal form (the middle of the range
    // without a value).
    std::string value() const;
    void set_value(std::string_view value);
    bool checked() const;
    void set_checked(bool on);

    // Byte offsets into the value, at character boundaries.
    std::size_t caret() const { return caret_; }
    void select(std::size_t begin, std::size_t end);
    std::string selected_text() const;

    // A range's bounds and step ("min" 0, "max" 100 and at least "min",
    // "step" 1; none for "any").
    double range_min() const;
    double range_max() const;
    std::optional<double> range_step() const;
    // A range's number for `v`: clamped, then on the nearest step.
    double range_clamp(double v) const;

    // A press on a range at the pointer's x (on the thumb it keeps the
    // value), moves while it is held, and its end.
    void begin_pointer(const Element& target, float x);
    void move_pointer(float x);
    void end_pointer();

    void process_default_action(Event& event) override;

protected:
    void on_attribute_changed(std::string_view name) override;
    // Its text and thumb are its own; its value is an attribute.
    void markup_children(std::vector<const Element*>& out) const override { (void)out; }

private:
    void refresh_display();
    void replace_selection(std::string_view text);
    void send_change();
    double range_value() const;
    void set_range_from_point(float x);
    void set_range_value(double v);
    void range_key(Event& event);

    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::string value_at_focus_;
    std::string value_at_press_;
    bool tracking_ = false;
    bool refreshing_ = false;
};

// A `select`: its options live in a child "selectbox" (shown while the list
// is open) after a child "selectvalue" that shows the chosen option. The
// chosen option matches `:checked`; the select's "value" attribute is its
// value, and setting that attribute chooses the option with that value.
class SelectControl : public Element {
public:
    explicit SelectControl(std::string tag);

    Element* value_box() const { return value_box_; }
    Element* option_box() const { return option_box_; }
    int option_count() const { return static_cast<int>(option_box_->child_count()); }
    Element* option(int index) const { return index < 0 ? nullptr : option_box_->child(static_cast<std::size_t>(index)); }
    // -1 with no option chosen.
    int selection() const;
    // Chooses without raising "change", as script does in a browser; out
    // of range chooses nothing.
    void set_selection(int index);
    std::string value() const;
    // Appends an option with inner markup `rml` and `value`; its index.
    int add_option(std::string_view rml, std::string_view value);
    void remove_option(int index);
    bool is_open() const { return open_; }
    void set_open(bool open);

    static std::string option_value(const Element& option);

    void process_default_action(Event& event) override;
    // An option was added or changed its content.
    void option_changed(Element& option);

protected:
    void on_child_added(Element& child) override;
    void on_attribute_changed(std::string_view name) override;
    void markup_children(std::vector<const Element*>& out) const override {
        for (const auto& c : option_box_->children()) out.push_back(c.get());
    }

private:
    void choose(Element* option, bool send);
    void step_selection(int direction, bool to_end);

    Element* value_box_ = nullptr;
    Element* option_box_ = nullptr;
    ElementHandle chosen_;
    bool open_ = false;
    bool writing_value_ = false;
};

// The built-in element of a control tag; null for other tags.
std::unique_ptr<Element> create_control(std::string_view tag);

// The control a `label` names by "for" (never the label itself), else the
// first button, input, select or textarea inside it; null when none.
Element* label_control(Element& label);

}  // namespace uiengine
