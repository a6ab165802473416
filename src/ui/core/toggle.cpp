#include "toggle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui_clock.h"
#include "ui_context.h"

namespace vantorui {

namespace {
constexpr Color off_colour{177, 76, 34, 255};
constexpr Color on_colour{34, 177, 76, 255};
constexpr Color off_faded{177, 76, 34, 128};
constexpr Color on_faded{34, 177, 76, 128};
}  // namespace

Toggle::Toggle(Element* parent)
    : Element(parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "button", false) {
    enable_focus();
    set_width(162, Unit::Dp);
    set_height(72, Unit::Dp);
    set_border_radius(36, Unit::Dp);
    set_opacity(0.9f);
    set_cursor(Cursor::Pointer);
    set_border_width(2, Unit::Dp);
    set_border_color(off_colour);
    set_background_color({0, 0, 0, 0});

    checked_style.set_border_color(on_colour);
    hover_style.set_border_color(off_colour);
    hover_style.set_background_color({206, 120, 68, 76});
    focus_style.set_border_color(off_colour);
    focus_style.set_background_color({206, 120, 68, 76});
    checked_hover_style.set_border_color(on_colour);
    checked_hover_style.set_background_color({68, 206, 120, 76});
    checked_focus_style.set_border_color(on_colour);
    checked_focus_style.set_background_color({68, 206, 120, 76});
    disabled_style.set_border_color(off_faded);
    checked_disabled_style.set_border_color(on_faded);
    add_style(&checked_style, "checked");
    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&checked_hover_style, std::vector<std::string_view>{"checked", "hover"});
    add_style(&checked_focus_style, std::vector<std::string_view>{"checked", "focus"});
    add_style(&disabled_style, "disabled");
    add_style(&checked_disabled_style, std::vector<std::string_view>{"checked", "disabled"});

    floater = get_current_context().create_element(this);
    floater->set_position(Position::Relative);
    floater->set_top(2, Unit::Dp);
    floater->set_width(80, Unit::Dp);
    floater->set_height(64, Unit::Dp);
    floater->set_border_radius(32, Unit::Dp);
    floater->set_background_color(off_colour);
    floater_checked_style.set_background_color(on_colour);
    floater_disabled_style.set_background_color(off_faded);
    floater_checked_disabled_style.set_background_color(on_faded);
    floater->add_style(&floater_checked_style, "checked");
    floater->add_style(&floater_disabled_style, "disabled");
    floater->add_style(&floater_checked_disabled_style, std::vector<std::string_view>{"checked", "disabled"});

    checked = false;
    floater_left = knob_off_left;
    floater->set_left(floater_left, Unit::Dp);
    set_style_enabled("checked", false);
    floater->set_style_enabled("checked", false);
}

Toggle::~Toggle() = default;

void Toggle::set_checked(bool c) { set_checked_internal(c, false, false, false); }

void Toggle::add_checked_callback(std::function<void(bool)> callback) { checked_callbacks.push_back(std::move(callback)); }

void Toggle::set_checked_internal(bool c, bool animate, bool force, bool callbacks) {
    if (c == checked && !force) return;
    checked = c;
    if (animate) {
        last_update_time = ui_elapsed_ns();
        queue_update();
    } else {
        floater_left = c ? knob_on_left : knob_off_left;
    }
    floater->set_left(floater_left, Unit::Dp);
    if (callbacks) {
        for (std::size_t i = 0, n = checked_callbacks.size(); i < n; ++i) checked_callbacks[i](c);
    }
    set_style_enabled("checked", c);
    floater->set_style_enabled("checked", c);
}

void Toggle::step_animation() {
    const std::int64_t now = ui_elapsed_ns();
    const float dt = std::max(0.0f, static_cast<float>(now - last_update_time) / 1e9f);
    last_update_time = now;
    const float target = checked ? knob_on_left : knob_off_left;
    const float reach = knob_speed * dt;
    if (floater_left < target) {
        floater_left = std::min(target, floater_left + reach);
    } else {
        floater_left = std::max(target, floater_left - reach);
    }
    if (std::fabs(target - floater_left) < 0.0001f) {
        floater_left = target;
    } else {
        queue_update();
    }
    floater->set_left(floater_left, Unit::Dp);
}

void Toggle::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Click:
            if (is_enabled()) set_checked_internal(!checked, true, false, true);
            break;
        case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.variant).active); break;
        case EventType::Hover: {
            const bool on = std::get<EventHover>(event.variant).active && is_enabled();
            set_style_enabled("hover", on);
            floater->set_style_enabled("hover", on);
            break;
        }
        case EventType::Enable: {
            const bool active = std::get<EventEnable>(event.variant).active;
            set_style_enabled("disabled", !active);
            floater->set_style_enabled("disabled", !active);
            set_cursor(active ? Cursor::Pointer : Cursor::None);
            set_focus(active ? FocusMode::Auto : FocusMode::None);
            break;
        }
        case EventType::Update: step_animation(); break;
        default: break;
    }
}

}  // namespace vantorui
