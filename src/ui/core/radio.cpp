/*
 * Keeps at most one option of a group in the "checked" state. Input goes from an option's
 * `process_event` through its pressed callback to `select_from_input`, which moves focus, switches
 * the choice in `check` and then reports it; `set_index` and `set_input_value` reach `check`
 * without the report. `index`, `no_selection` and the "checked" style describe one choice and must
 * change together. The focus pulse and the delayed hand-over of focus both run on Update events
 * that the code queues for itself.
 */
#include "radio.h"

#include <cmath>
#include <limits>
#include <utility>

#include "ui_context.h"

namespace vantorui {

namespace {

constexpr std::uint32_t option_events = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                        event_mask(EventType::Hover) | event_mask(EventType::Enable) |
                                        event_mask(EventType::Update) | event_mask(EventType::MouseButton);

// Truncated toward zero; what no index can be (negative, NaN, beyond the
// 32-bit range) names no option.
std::uint32_t index_of(double value) {
    // The negated test also catches NaN. 2.9 gives 2 and -0.5 gives 0, while -1 gives the maximum,
    // which `set_index` ignores because it is not below the option count.
    if (!(value > -1.0) || value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

}  // namespace

RadioOption::RadioOption(Element* parent, std::string_view name, std::uint32_t option_index)
    : Element(parent, option_events, "label", true), index(option_index) {
    enable_focus();
    set_text(name);

    set_cursor(Cursor::Pointer);
    set_font_size(20, Unit::Dp);
    set_letter_spacing(2.8f, Unit::Dp);
    set_line_height(20, Unit::Dp);
    set_font_weight(400);
    set_font_style(FontStyle::Normal);
    // The border is transparent but already 1 dp wide, so "checked" and "focus" change only its
    // colour and the text does not shift.
    set_border_color({242, 242, 242, 0});
    set_border_bottom_width(1, Unit::Dp);
    set_color({255, 255, 255, 153});
    set_padding_bottom(8, Unit::Dp);
    set_text_transform(TextTransform::Uppercase);
    set_height_auto();

    hover_style.set_color({255, 255, 255, 204});
    checked_style.set_color({255, 255, 255, 255});
    checked_style.set_border_color({242, 242, 242, 255});
    focus_style.set_border_color({23, 214, 232, 244});

    // The element keeps pointers to these styles, so they are members that live as long as the
    // option.
    add_style(&hover_style, "hover");
    add_style(&checked_style, "checked");
    add_style(&focus_style, "focus");
}

RadioOption::~RadioOption() = default;

void RadioOption::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Click:
            if (pressed_callback) pressed_callback(index);
            break;
        case EventType::MouseButton: {
            const auto& button = std::get<EventMouseButton>(event.variant);
            // A press of button 0 chooses without waiting for a Click. If a Click follows, the
            // group gets the same index again and `select_from_input` stops before its callbacks,
            // so the choice is reported once.
            if (button.button == 0 && button.pressed && pressed_callback) pressed_callback(index);
            break;
        }
        case EventType::Focus: {
            const bool active = std::get<EventFocus>(event.variant).active;
            set_style_enabled("focus", active);
            if (active) queue_update();
            if (focus_callback) focus_callback(active);
            break;
        }
        case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
        case EventType::Enable: set_style_enabled("disabled", !std::get<EventEnable>(event.variant).active); break;
        case EventType::Update:
            // Only the colour changes, so the document needs no new layout.
            if (is_style_enabled("focus")) {
                // Each Update recolours the text and queues the next one, so the pulse runs until
                // "focus" is switched off.
                focus_style.set_color(get_pulse_color(pulse_period_ms));
                apply_styles();
                queue_update();
            }
            break;
        default: break;
    }
}

Radio::Radio(Element* parent)
    : Container(parent, FlexDirection::Row, JustifyContent::FlexStart,
                event_mask(EventType::Focus) | event_mask(EventType::Update)) {
    set_gap(24, Unit::Dp);
    set_align_items(AlignItems::FlexStart);
    enable_focus();
}

Radio::~Radio() = default;

RadioOption* Radio::add_option(std::string_view name) {
    const ContextId context = get_current_context();
    const auto count = static_cast<std::uint32_t>(options.size());
    auto* option = context.add(std::make_unique<RadioOption>(this, name, count));
    option->set_pressed_callback([this](std::uint32_t chosen) { select_from_input(chosen); });
    option->set_focus_callback([this](bool active) {
        if (focus_callback) focus_callback(active);
    });
    options.push_back(option);
    if (count == 0) {
        // After `select_none` on an empty group, the first option stays unchecked.
        if (!no_selection) {
            index = 0;
            option->set_style_enabled("checked", true);
        }
    } else {
        // For a third option `count` is 2: options[1] gets Right to it, and it gets Left to
        // options[1]. This replaces any Right target the former last option had from the group, so
        // set the group's navigation after adding the options.
        RadioOption* previous = options[count - 1];
        previous->set_nav(NavDirection::Right, option);
        option->set_nav(NavDirection::Left, previous);
    }
    return option;
}

// `chosen` must be below the option count; both callers test that. The old option is unchecked
// while `index` still names it.
void Radio::check(std::uint32_t chosen) {
    if (has_selection() && index < options.size()) options[index]->set_style_enabled("checked", false);
    index = chosen;
    no_selection = false;
    options[chosen]->set_style_enabled("checked", true);
}

void Radio::select_from_input(std::uint32_t chosen) {
    if (chosen >= options.size()) return;
    // Focus moves even when the option is already the chosen one.
    options[chosen]->focus();
    if (has_selection() && chosen == index) return;
    check(chosen);
    for (std::size_t i = 0, n = index_changed_callbacks.size(); i < n; ++i) index_changed_callbacks[i](chosen);
}

void Radio::set_index(std::uint32_t chosen) {
    // Mods pass any number: one that names no option leaves the choice.
    if (chosen >= options.size()) return;
    if (has_selection() && chosen == index) return;
    check(chosen);
}

// `index` keeps its old number, which counts for nothing while `no_selection` is set. Picking that
// same option again therefore passes the equality tests and checks it.
void Radio::select_none() {
    if (has_selection()) options[index]->set_style_enabled("checked", false);
    no_selection = true;
}

std::uint32_t Radio::get_index() const {
    return no_selection || options.empty() ? static_cast<std::uint32_t>(options.size()) : index;
}

void Radio::add_index_changed_callback(std::function<void(std::uint32_t)> callback) {
    index_changed_callbacks.push_back(std::move(callback));
}

ElementValue Radio::get_input_value() { return get_index(); }

void Radio::set_input_value(const ElementValue& value) {
    if (const auto* u = std::get_if<std::uint32_t>(&value)) {
        set_index(*u);
    } else if (const auto* f = std::get_if<float>(&value)) {
        set_index(index_of(*f));
    } else if (const auto* d = std::get_if<double>(&value)) {
        set_index(index_of(*d));
    }
}

template <typename Apply>
void Radio::forward_nav(NavDirection direction, Apply apply) {
    if (options.empty()) return;
    switch (direction) {
        case NavDirection::Up:
        case NavDirection::Down:
            for (RadioOption* option : options) apply(*option);
            break;
        case NavDirection::Right: apply(*options.back()); break;
        case NavDirection::Left: apply(*options.front()); break;
        default: break;
    }
}

void Radio::set_nav_auto(NavDirection direction) {
    Container::set_nav_auto(direction);
    forward_nav(direction, [direction](RadioOption& option) { option.set_nav_auto(direction); });
}

void Radio::set_nav_none(NavDirection direction) {
    Container::set_nav_none(direction);
    forward_nav(direction, [direction](RadioOption& option) { option.set_nav_none(direction); });
}

void Radio::set_nav(NavDirection direction, Element* target) {
    Container::set_nav(direction, target);
    forward_nav(direction, [direction, target](RadioOption& option) { option.set_nav(direction, target); });
}

void Radio::set_nav_manual(NavDirection direction, std::string_view target) {
    Container::set_nav_manual(direction, target);
    forward_nav(direction, [direction, target](RadioOption& option) { option.set_nav_manual(direction, target); });
}

void Radio::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Update:
            if (focus_pending) {
                // Cleared before focusing, so a later Update does not pull focus back to the
                // option.
                focus_pending = false;
                if (!options.empty()) options[has_selection() ? index : 0]->focus();
            }
            break;
        case EventType::Focus: {
            if (options.empty()) return;
            const bool active = std::get<EventFocus>(event.variant).active;
            if (active) {
                // The group gives up focus now and passes it on at the next Update. An empty group
                // has returned above and does not blur, having no option to pass focus to.
                blur();
                focus_pending = true;
                queue_update();
            }
            if (focus_callback) focus_callback(active);
            break;
        }
        default: break;
    }
}

}  // namespace vantorui
