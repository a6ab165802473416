#pragma once
// A row of named options of which one is chosen, and its options. The
// first option added is chosen; Left and Right move between the options;
// navigation set on the group reaches its edge options; focus arriving at
// the group goes to the chosen option one update later; a choice made by
// the user calls the index-changed callbacks once. A caller may also ask
// for no choice at all (`select_none`), for a stored value that names no
// option: the index then reads as the option count, and any pick reports.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "widgets.h"

namespace vantorui {

class RadioOption : public Element {
public:
    RadioOption(Element* parent, std::string_view name, std::uint32_t index);
    ~RadioOption() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "LabelRadioOption"; }

    void set_pressed_callback(std::function<void(std::uint32_t)> callback) { pressed_callback = std::move(callback); }
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }
    std::uint32_t get_index() const { return index; }

    Style hover_style;
    Style checked_style;
    Style focus_style;
    std::function<void(std::uint32_t)> pressed_callback;
    std::function<void(bool)> focus_callback;
    std::uint32_t index = 0;
};

class Radio : public Container {
public:
    explicit Radio(Element* parent);
    ~Radio() override;

    void set_nav_auto(NavDirection direction) override;
    void set_nav_none(NavDirection direction) override;
    void set_nav(NavDirection direction, Element* target) override;
    void set_nav_manual(NavDirection direction, std::string_view target) override;
    void process_event(const Event& event) override;
    // The chosen index as the unsigned alternative (the option count with
    // none chosen).
    ElementValue get_input_value() override;
    // Any number, floats truncated toward zero; like `set_index`.
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() override { return "LabelRadio"; }

    RadioOption* add_option(std::string_view name);
    // Chooses without callbacks and without moving focus; an index that
    // names no option is ignored.
    void set_index(std::uint32_t index);
    // No option chosen until the user or `set_index` chooses one.
    void select_none();
    // The chosen option's index; the option count while none is chosen.
    std::uint32_t get_index() const;
    bool has_selection() const { return !options.empty() && !no_selection; }
    void add_index_changed_callback(std::function<void(std::uint32_t)> callback);
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

    std::vector<RadioOption*> options;
    std::uint32_t index = 0;
    std::vector<std::function<void(std::uint32_t)>> index_changed_callbacks;
    std::function<void(bool)> focus_callback;
    bool focus_pending = false;
    bool no_selection = false;

private:
    void select_from_input(std::uint32_t chosen);
    void check(std::uint32_t chosen);
    // The setting for `direction` given to the options it reaches: every
    // option for Up and Down, the last for Right, the first for Left.
    template <typename Apply>
    void forward_nav(NavDirection direction, Apply apply);
};

}  // namespace vantorui
