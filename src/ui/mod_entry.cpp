/*
 * Implements the list's row picture, the row that wraps it, and the animated gap. The row receives
 * focus, hover and drag events, turns the first two into style names on its view, and reports its
 * index through callbacks. The view and the gap animate in the same way: each handles an Update
 * event and queues another for as long as it has something left to animate.
 */
#include "mod_entry.h"

#include <algorithm>
#include <cmath>

#include "ui_clock.h"
#include "ui_context.h"

namespace vantorui {

namespace {

template <typename T, typename... Args>
T* add_child(Args&&... args) {
    return get_current_context().add(std::make_unique<T>(std::forward<Args>(args)...));
}

}  // namespace

ModEntryView::ModEntryView(Element* parent) : Element(parent, event_mask(EventType::Update), "div", false) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    set_height_auto();
    set_padding(4, Unit::Dp);
    // The row's states show mainly in this left border, whose colour each of the styles below
    // changes.
    set_border_left_width(2, Unit::Dp);
    set_border_color({242, 242, 242, 12});
    set_background_color({242, 242, 242, 12});
    set_cursor(Cursor::Pointer);
    set_color({242, 242, 242, 255});

    checked_style.set_border_color({242, 242, 242, 160});
    checked_style.set_color({255, 255, 255, 255});
    checked_style.set_background_color({26, 24, 32, 255});
    hover_style.set_border_color({242, 242, 242, 64});
    checked_hover_style.set_border_color({242, 242, 242, 255});
    focus_style.set_border_color({23, 214, 232, 244});

    thumbnail_image = add_child<Image>(this, "");
    thumbnail_image->set_width(120, Unit::Dp);
    thumbnail_image->set_height(120, Unit::Dp);
    // The minimum size keeps the thumbnail square when long text competes for the row's width. Its
    // 120 plus the padding of 4 above and below gives 128, which ModEntrySpacer::open_height must
    // match.
    thumbnail_image->set_min_width(120, Unit::Dp);
    thumbnail_image->set_min_height(120, Unit::Dp);
    thumbnail_image->set_background_color({190, 184, 219, 25});

    body = add_child<Element>(this, 0u, "div", false);
    body->set_width_auto();
    body->set_margin_left(16, Unit::Dp);
    body->set_padding_top(8, Unit::Dp);
    body->set_padding_bottom(8, Unit::Dp);
    // Capped at the thumbnail's height with the overflow hidden, so a long description is cut off
    // instead of making the row taller than 128.
    body->set_max_height(120, Unit::Dp);
    body->set_overflow_y(Overflow::Hidden);

    name_label = add_child<Label>(body, LabelStyle::Large);
    description_label = add_child<Label>(body, LabelStyle::Normal);
    description_label->set_margin_top(4, Unit::Dp);
    description_label->set_color({204, 204, 204, 255});

    // Styles are registered by address, which is why process_event can change focus_style
    // afterwards and have apply_styles show it. The entry with two names is for a row that is both
    // checked and hovered.
    add_style(&checked_style, "checked");
    add_style(&hover_style, "hover");
    add_style(&checked_hover_style, std::vector<std::string_view>{"checked", "hover"});
    add_style(&focus_style, "focus");
}

ModEntryView::~ModEntryView() = default;

void ModEntryView::process_event(const Event& event) {
    // Once "focus" is switched off, the update still queued ends here without queuing another,
    // which stops the pulse.
    if (event.type != EventType::Update || !is_style_enabled("focus")) return;
    focus_style.set_color(get_pulse_color(pulse_period_ms));
    apply_styles();
    queue_update();
}

ModEntryButton::ModEntryButton(Element* parent, std::uint32_t row_index)
    : Element(parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Drag),
              "div", false),
      index(row_index) {
    set_drag(DragMode::Drag);
    enable_focus();
    view = add_child<ModEntryView>(this);
}

ModEntryButton::~ModEntryButton() = default;

void ModEntryButton::process_event(const Event& event) {
    switch (event.type) {
        case EventType::Focus: {
            const bool active = std::get<EventFocus>(event.variant).active;
            if (selected_callback) selected_callback(index);
            view->set_style_enabled("focus", active);
            // Starts the view's pulse, which from then on keeps itself going; without this first
            // update the focus colour would stay still.
            view->queue_update();
            break;
        }
        case EventType::Hover: view->set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
        case EventType::Drag:
            if (dragged_callback) dragged_callback(index, std::get<EventDrag>(event.variant));
            break;
        default: break;
    }
}

ModEntrySpacer::ModEntrySpacer(Element* parent) : Element(parent, event_mask(EventType::Update), "div", false) {}

ModEntrySpacer::~ModEntrySpacer() = default;

void ModEntrySpacer::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    const std::int64_t now = ui_elapsed_ns();
    // The subtraction is done on the integers, because a float could not hold a large nanosecond
    // count precisely enough to tell two frames apart.
    float dt = static_cast<float>(now - last_update_time) / 1'000'000'000.0f;
    // A negative step would move the height away from its target.
    if (dt < 0.0f) dt = 0.0f;
    last_update_time = now;
    // The step is limited to the distance left, so the height never overshoots. Opening from 0 to
    // 128 with 16 ms frames adds 1000 * 0.016 = 16 per update and arrives after eight; closing
    // subtracts the same amounts.
    if (height > target_height) {
        height += std::max(target_height - height, -speed * dt);
    } else {
        height += std::min(target_height - height, speed * dt);
    }
    set_height(height, Unit::Dp);
    if (std::fabs(target_height - height) < 0.01f) {
        height = target_height;
        set_height(height, Unit::Dp);
    } else {
        queue_update();
    }
}

void ModEntrySpacer::move_to(float target) {
    target_height = target;
    // Restarts the clock, so time spent idle before this call does not count as one huge first
    // step. The height is kept, so a change of target in mid-animation continues from where the
    // gap is.
    last_update_time = ui_elapsed_ns();
    if (std::fabs(target_height - height) < 0.01f) {
        height = target_height;
        set_height(height, Unit::Dp);
    } else {
        queue_update();
    }
}

void ModEntrySpacer::snap_to(float value) {
    height = value;
    // Moving the target as well means an update still queued finds no distance left and ends the
    // animation.
    target_height = value;
    set_height(height, Unit::Dp);
}

}  // namespace vantorui
