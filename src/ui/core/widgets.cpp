/*
 * Builds the look of the basic widgets and turns input events into state styles and callbacks.
 * Constructors set the resting look through the element's own setters. Button also fills four
 * extra styles and registers them under state names, which `process_event` later switches on and
 * off by the same strings, so the names must match. Callbacks run in the order they were added,
 * and presses and drags are dropped while the widget is disabled. The two colour functions stand
 * apart: the pulse picks a fraction from the UI clock and blends with `lerp_color`.
 */
#include "widgets.h"

#include <cmath>
#include <utility>

#include "ui_clock.h"

namespace vantorui {

namespace {

// Blends one channel, then truncates toward zero. A fraction outside [0, 1] wraps instead of
// clamping: from 200 to 250 at t = 2 the value is 300, and its low byte, 44, is returned.
std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float t) {
    const float value = std::lerp(static_cast<float>(a), static_cast<float>(b), t);
    // Outside what an int holds (a fraction far from [0, 1], or none at
    // all) the conversion has no defined result; such fractions give the
    // nearest end of that range instead.
    if (!(value > -2147483520.0f)) return static_cast<std::uint8_t>(std::isnan(value) ? a : 0);
    // 2147483520 is the largest float below 2^31, so whatever passes both tests fits the cast. NaN
    // fails every ordered comparison and has already left through the negated test above.
    if (value >= 2147483520.0f) return 0xFF;
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xFF);
}

// The event types `Button::process_event` has cases for; keep the two in step when adding one.
constexpr std::uint32_t button_events = event_mask(EventType::Click) | event_mask(EventType::Focus) |
                                        event_mask(EventType::Hover) | event_mask(EventType::Enable);

constexpr Color with_alpha(Color c, std::uint8_t alpha) { return {c.r, c.g, c.b, alpha}; }

// The Button's and the Clickable's answer to an `Enable` event: the
// "disabled" state, the pointer cursor and focusability.
void apply_enabled_state(Element& element, bool enabled) {
    // "hover" is left as it was, so a button disabled under the pointer has both states on, which
    // is the pair `hover_disabled_style` is registered for.
    element.set_style_enabled("disabled", !enabled);
    if (enabled) {
        element.set_cursor(Cursor::Pointer);
        element.set_focus(FocusMode::Auto);
    } else {
        element.set_cursor(Cursor::None);
        element.set_focus(FocusMode::None);
    }
}

}  // namespace

Color lerp_color(const Color& a, const Color& b, float t) {
    return {lerp_channel(a.r, b.r, t), lerp_channel(a.g, b.g, t), lerp_channel(a.b, b.b, t), lerp_channel(a.a, b.a, t)};
}

Color get_pulse_color(std::uint32_t period_ms) {
    // Zero would divide by zero in the remainder below, so it falls back to the default period.
    if (period_ms == 0) period_ms = pulse_period_ms;
    const std::int64_t ms = ui_elapsed_ns() / 1000000;
    const std::uint64_t phase = static_cast<std::uint64_t>(ms) % period_ms;
    // Falls from 1 to 0 over the first half of the period and climbs back over the second. With a
    // period of 750, phase 0 gives 1, phase 375 gives 0, and phase 187 gives about 0.501, a red of
    // 92.
    const float t = std::fabs(2.0f * static_cast<float>(phase) / static_cast<float>(period_ms) - 1.0f);
    return lerp_color({23, 214, 232, 255}, {162, 239, 246, 255}, t);
}


Button::Button(Element* parent, std::string_view text, ButtonStyle button_style)
    : Element(parent, button_events, "button", true), style(button_style) {
    enable_focus();
    set_text(text);

    set_display(Display::Block);
    set_padding(23, Unit::Dp);
    set_border_width(1.1f, Unit::Dp);
    set_border_radius(12, Unit::Dp);
    set_font_size(28, Unit::Dp);
    set_letter_spacing(3.08f, Unit::Dp);
    set_line_height(28, Unit::Dp);
    set_font_style(FontStyle::Normal);
    set_font_weight(700);
    set_cursor(Cursor::Pointer);
    set_color({204, 204, 204, 255});
    set_tab_index(TabIndex::Auto);

    hover_style.set_color({242, 242, 242, 255});
    focus_style.set_color({242, 242, 242, 255});
    disabled_style.set_color({204, 204, 204, 128});
    hover_disabled_style.set_color({242, 242, 242, 128});

    const bool schemed = style == ButtonStyle::Primary || style == ButtonStyle::Secondary;
    if (schemed) {
        const Color base = style == ButtonStyle::Primary ? Color{185, 125, 242, 255} : Color{23, 214, 232, 255};
        struct Scheme {
            Style* target;
            std::uint8_t border;
            std::uint8_t background;
        };
        // Border and background share the scheme's base colour and differ in alpha alone. The
        // element is itself a `Style`, so `this` takes the resting look: Secondary rests with a
        // border of (23, 214, 232, 204) and goes to alpha 255 on hover or focus.
        const Scheme schemes[] = {{this, 204, 13},           {&hover_style, 255, 76},         {&focus_style, 255, 76},
                                  {&disabled_style, 51, 3}, {&hover_disabled_style, 63, 19}};
        for (const Scheme& s : schemes) {
            s.target->set_border_color(with_alpha(base, s.border));
            s.target->set_background_color(with_alpha(base, s.background));
        }
    }

    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
    // Tied to both names together, for a button that is hovered and disabled at once.
    add_style(&hover_disabled_style, std::vector<std::string_view>{"hover", "disabled"});
}

Button::~Button() = default;

void Button::add_pressed_callback(std::function<void()> callback) { pressed_callbacks.push_back(std::move(callback)); }

void Button::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Click:
            if (!is_enabled()) return;
            // A callback may add another; that one waits for the next press.
            for (std::size_t i = 0, n = pressed_callbacks.size(); i < n; ++i) pressed_callbacks[i]();
            break;
        // Unlike hover, focus follows the event alone, whether or not the button is enabled.
        case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.variant).active); break;
        case EventType::Hover:
            // A disabled button never gains the hover state; a hover event arriving then switches
            // it off.
            set_style_enabled("hover", std::get<EventHover>(event.variant).active && is_enabled());
            break;
        case EventType::Enable: apply_enabled_state(*this, std::get<EventEnable>(event.variant).active); break;
        default: break;
    }
}

// The Drag event and the drag mode are requested together, and just for a draggable area;
// otherwise callbacks in `dragged_callbacks` have no requested event to run them.
Clickable::Clickable(Element* parent, bool draggable)
    : Element(parent,
              event_mask(EventType::Click) | event_mask(EventType::Hover) | event_mask(EventType::Enable) |
                  event_mask(EventType::MouseButton) | (draggable ? event_mask(EventType::Drag) : 0u),
              "div", false) {
    set_cursor(Cursor::Pointer);
    if (draggable) set_drag(DragMode::Drag);
}

Clickable::~Clickable() = default;

void Clickable::add_pressed_callback(std::function<void(float, float)> callback) {
    pressed_callbacks.push_back(std::move(callback));
}

void Clickable::add_dragged_callback(std::function<void(float, float, DragPhase)> callback) {
    dragged_callbacks.push_back(std::move(callback));
}

void Clickable::process_event(const Event& event) {
    switch (event.type) {
        case EventType::MouseButton: {
            const auto& button = std::get<EventMouseButton>(event.variant);
            // Reports when button 0 goes down, not on a completed click; releases and other
            // buttons are ignored.
            if (!is_enabled() || button.button != 0 || !button.pressed) return;
            for (std::size_t i = 0, n = pressed_callbacks.size(); i < n; ++i) pressed_callbacks[i](button.x, button.y);
            break;
        }
        case EventType::Drag: {
            if (!is_enabled()) return;
            const auto& drag = std::get<EventDrag>(event.variant);
            // The count is read before the loop, so a callback added during a drag event first
            // runs on the next one.
            for (std::size_t i = 0, n = dragged_callbacks.size(); i < n; ++i) dragged_callbacks[i](drag.x, drag.y, drag.phase);
            break;
        }
        case EventType::Hover:
            set_style_enabled("hover", std::get<EventHover>(event.variant).active && is_enabled());
            break;
        case EventType::Enable: apply_enabled_state(*this, std::get<EventEnable>(event.variant).active); break;
        default: break;
    }
}

// `events` goes to the base unchanged. Container has no `process_event` of its own, so handling
// them is up to a derived class.
Container::Container(Element* parent, FlexDirection direction, JustifyContent justify, std::uint32_t events)
    : Element(parent, events, "div", false) {
    set_display(Display::Flex);
    set_flex_direction(direction);
    set_justify_content(justify);
}

Container::~Container() = default;

ScrollContainer::ScrollContainer(Element* parent, ScrollDirection direction) : Element(parent, 0, "div", false) {
    set_flex(1, 1, 100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    if (direction == ScrollDirection::Horizontal) {
        // The cap on the scrolling axis holds the box to its parent's size, so longer content
        // overflows and scrolls instead of stretching it.
        set_max_width(100, Unit::Percent);
        set_overflow_x(Overflow::Auto);
    } else if (direction == ScrollDirection::Vertical) {
        set_max_height(100, Unit::Percent);
        set_overflow_y(Overflow::Auto);
    }
}

ScrollContainer::~ScrollContainer() = default;

Label::Label(Element* parent, LabelStyle style) : Element(parent, 0, "div", true) {
    struct TextStyle {
        bool own_colour;
        float size;
        float spacing;
        std::uint16_t weight;
    };
    // Indexed by the value of `LabelStyle`, so the rows must keep the enum's order. Large, value
    // 2, gives 28 dp text with 3.08 dp spacing at weight 700.
    static constexpr TextStyle text_styles[] = {
        {true, 18, 2.52f, 400}, {false, 20, 0, 400}, {false, 28, 3.08f, 700}, {false, 36, 2.52f, 700}};
    const auto index = static_cast<std::uint32_t>(style);
    // A value past the table leaves size, spacing, line height and weight unset.
    if (index < std::size(text_styles)) {
        const TextStyle& s = text_styles[index];
        // Small alone sets a colour; the other styles leave it untouched.
        if (s.own_colour) set_color({185, 125, 242, 255});
        set_font_size(s.size, Unit::Dp);
        set_letter_spacing(s.spacing, Unit::Dp);
        set_line_height(s.size, Unit::Dp);
        set_font_weight(s.weight);
    }
    set_font_style(FontStyle::Normal);
}

// Delegates first, so the styling is in place before the text is set.
Label::Label(Element* parent, std::string_view text, LabelStyle style) : Label(parent, style) { set_text(text); }

Label::~Label() = default;

Image::Image(Element* parent, std::string_view source) : Element(parent, 0, "img", false) { set_src(source); }

Image::~Image() = default;

// Can be called again later to show another image in the same element.
void Image::set_src(std::string_view source) { set_attribute("src", source); }

}  // namespace vantorui
