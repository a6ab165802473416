/*
 * Turns pointer positions, arrow steps and values set by callers into one stored number, and shows
 * it as a knob position and a text. All of them end in `set_value_internal`, which snaps, stores,
 * redraws and, for user input only, calls the callbacks. The range limits pointer and arrow input
 * and the knob's place, but not what `set_value` stores. The knob's "focus" style also serves as
 * the flag that keeps the pulse going from one Update to the next.
 */
#include "slider.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "ui_context.h"

namespace vantorui {

namespace {

constexpr Color knob_colour{204, 204, 204, 255};
constexpr Color disabled_knob_colour{102, 102, 102, 255};

// Truncated toward zero and kept within 32 bits, so that "%d" always gets
// a value it can print.
int truncate_to_int(double v) {
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

template <typename... Args>
std::string print(const char* format, Args... args) {
    char small[32];
    const int length = std::snprintf(small, sizeof small, format, args...);
    if (length < 0) return {};
    // `length` leaves out the terminating zero, so 31 characters still fit the buffer and 32 take
    // the longer path.
    if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
    // The largest doubles take over 300 digits; each of them is shown.
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

Slider::Slider(Element* parent, SliderType slider_type)
    : Element(parent,
              event_mask(EventType::Focus) | event_mask(EventType::Enable) | event_mask(EventType::Update) |
                  event_mask(EventType::Navigate),
              "div", false),
      type(slider_type) {
    set_cursor(Cursor::Pointer);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_text_align(TextAlign::Left);
    set_min_width(120, Unit::Dp);
    enable_focus();
    // Left and Right step the value in `process_event`, so they get no navigation target here.
    set_nav_none(NavDirection::Left);
    set_nav_none(NavDirection::Right);

    const ContextId context = get_current_context();
    value_label = context.add(std::make_unique<Label>(this, "0", LabelStyle::Normal));
    value_label->set_margin_right(20, Unit::Dp);
    value_label->set_min_width(60, Unit::Dp);
    value_label->set_max_width(60, Unit::Dp);

    bar_clickable = context.add(std::make_unique<Clickable>(this, true));
    bar_clickable->set_flex(1, 0);
    bar_clickable->add_pressed_callback([this](float x, float) { set_from_pointer(x); });
    bar_clickable->add_dragged_callback([this](float x, float, DragPhase) { set_from_pointer(x); });

    bar = context.add(std::make_unique<Clickable>(bar_clickable, true));
    bar->set_width(100, Unit::Percent);
    bar->set_height(2, Unit::Dp);
    bar->set_margin_top(8, Unit::Dp);
    bar->set_background_color({255, 255, 255, 50});
    bar->add_pressed_callback([this](float x, float) { set_from_pointer(x); });
    bar->add_dragged_callback([this](float x, float, DragPhase) { set_from_pointer(x); });

    circle = context.add(std::make_unique<Clickable>(bar, true));
    circle->set_position(Position::Relative);
    circle->set_width(16, Unit::Dp);
    circle->set_height(16, Unit::Dp);
    // These margins centre the 16 dp knob: (2 - 16) / 2 = -7 on the 2 dp bar, and -8 on each side
    // puts its middle, not its edge, at the `left` percentage.
    circle->set_margin_top(-7, Unit::Dp);
    circle->set_margin_right(-8, Unit::Dp);
    circle->set_margin_left(-8, Unit::Dp);
    circle->set_background_color(knob_colour);
    circle->set_border_radius(8, Unit::Dp);
    circle->set_cursor(Cursor::Pointer);
    circle->add_pressed_callback([this](float, float) { focus(); });
    circle->add_dragged_callback([this](float x, float, DragPhase) { set_from_pointer(x); });

    // Forced, because `value` already equals the argument and the call would otherwise return
    // before placing the knob and replacing the label's "0".
    set_value_internal(value, true, false);
}

Slider::~Slider() = default;

// Set the range and step before the value: a stored value is not snapped or redrawn when they
// change, and `set_value` with an unchanged result redraws nothing.
void Slider::set_min_value(double v) {
    if (std::isfinite(v)) min_value = v;
}

void Slider::set_max_value(double v) {
    if (std::isfinite(v)) max_value = v;
}

void Slider::set_step_value(double v) {
    if (std::isfinite(v)) step_value = v;
}

void Slider::set_value(double v) { set_value_internal(v, false, false); }

void Slider::set_input_value(const ElementValue& input) {
    if (const auto* u = std::get_if<std::uint32_t>(&input)) {
        set_value(static_cast<double>(*u));
    } else if (const auto* f = std::get_if<float>(&input)) {
        set_value(static_cast<double>(*f));
    } else if (const auto* d = std::get_if<double>(&input)) {
        set_value(*d);
    }
}

void Slider::add_value_changed_callback(std::function<void(double)> callback) {
    value_changed_callbacks.push_back(std::move(callback));
}

// To the nearest multiple of the step, halfway cases away from zero. The
// quotient is rounded as a 64-bit integer only where it fits one; beyond
// that every double is a whole number already.
double Slider::snap(double v) const {
    if (step_value == 0.0) return v;
    // With a step of 5, 12.5 gives 2.5, which rounds to 3 and yields 15; -12.5 yields -15.
    const double q = v / step_value;
    if (!std::isfinite(q) || std::fabs(q) >= 9.2e18) return v;
    double snapped = static_cast<double>(std::llround(q)) * step_value;
    // Rounding up may pass the largest double; the multiple toward zero
    // still exists.
    if (!std::isfinite(snapped)) snapped = std::trunc(q) * step_value;
    return snapped;
}

void Slider::set_value_internal(double v, bool force, bool callbacks) {
    if (!std::isfinite(v)) return;
    v = snap(v);
    // Compared after snapping, so a drag within one step reports nothing: with a step of 10 and a
    // value of 50, 52 snaps back to 50.
    if (v == value && !force) return;
    // Stored first, since the knob and the text are both made from `value`; the callbacks come
    // last and find all three in agreement.
    value = v;
    place_knob();
    update_value_text();
    if (callbacks) {
        for (std::size_t i = 0, n = value_changed_callbacks.size(); i < n; ++i) value_changed_callbacks[i](v);
    }
}

void Slider::place_knob() {
    double ratio = 0.0;
    const double range = max_value - min_value;
    if (std::isfinite(range)) {
        // An empty range leaves the knob at the start.
        if (range != 0.0) ratio = (value - min_value) / range;
    } else {
        // A range wider than a double holds, measured in halves.
        ratio = (value * 0.5 - min_value * 0.5) / (max_value * 0.5 - min_value * 0.5);
    }
    // A value outside the range puts the knob at the nearer end; the negated test sends NaN to the
    // start too.
    if (!(ratio > 0.0)) ratio = 0.0;
    if (ratio > 1.0) ratio = 1.0;
    circle->set_left(static_cast<float>(ratio * 100.0), Unit::Percent);
}

std::string Slider::format_value(SliderType type, double v) {
    switch (type) {
        case SliderType::Double: return print("%.1f", v);
        // Whole-number formats cut the fraction while "%.1f" rounds: 42.96 shows as "42%" or
        // "43.0".
        case SliderType::Percent: return print("%d%%", truncate_to_int(v));
        default: return print("%d", truncate_to_int(v));
    }
}

void Slider::update_value_text() { value_label->set_text(format_value(type, value)); }

void Slider::set_from_pointer(float x) {
    const float width = bar_clickable->get_client_width();
    // `x` is an absolute position, measured against the outer clickable whichever part was hit.
    // With left 200, width 400 and `x` 300 the ratio is 0.25, which is 25 in a range of 0 to 100.
    // A track without width gives the minimum.
    double ratio = width > 0.0f ? (static_cast<double>(x) - bar_clickable->get_absolute_left()) / width : 0.0;
    if (!(ratio > 0.0)) ratio = 0.0;
    if (ratio > 1.0) ratio = 1.0;
    const double range = max_value - min_value;
    // When the range overflows, each end is weighted separately, so the infinite difference is not
    // used.
    const double v = std::isfinite(range) ? min_value + ratio * range : min_value * (1.0 - ratio) + max_value * ratio;
    set_value_internal(v, false, true);
    focus();
}

void Slider::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Focus: {
            const bool active = std::get<EventFocus>(event.variant).active;
            circle->set_style_enabled("focus", active);
            // Starts the pulse. Losing focus needs no update of its own: the one already queued
            // finds the style off and restores the plain colour.
            if (active) queue_update();
            if (focus_callback) focus_callback(active);
            break;
        }
        case EventType::Enable: {
            const bool active = std::get<EventEnable>(event.variant).active;
            circle->set_enabled(active);
            set_cursor(active ? Cursor::Pointer : Cursor::None);
            set_focus(active ? FocusMode::Auto : FocusMode::None);
            circle->set_background_color(active ? knob_colour : disabled_knob_colour);
            break;
        }
        case EventType::Update:
            // Tested before focus, so a disabled knob stays grey and stops queuing updates.
            if (!is_enabled()) {
                circle->set_background_color(disabled_knob_colour);
            } else if (circle->is_style_enabled("focus")) {
                circle->set_background_color(get_pulse_color(pulse_period_ms));
                queue_update();
            } else {
                circle->set_background_color(knob_colour);
            }
            break;
        case EventType::Navigate: {
            if (step_value == 0.0) return;
            double target = value;
            switch (std::get<EventNavigate>(event.variant).direction) {
                case NavDirection::Right: target = value + step_value; break;
                case NavDirection::Left: target = value - step_value; break;
                default: return;
            }
            // With a value of 95, a step of 10 and a maximum of 100, Right aims at 105 and is held
            // to 100; another Right leaves the target equal to the value and reports nothing.
            if (target > max_value) {
                target = max_value;
            } else if (target < min_value) {
                target = min_value;
            }
            if (target != value) set_value_internal(target, false, true);
            break;
        }
        default: break;
    }
}

}  // namespace vantorui
