#pragma once
// The ready-made widgets that carry no value the user edits: buttons,
// clickable areas, flex containers, scrolling areas, labels and images,
// and the theme's two colour functions. Each is made under a parent while
// a UI context is open on the calling thread and is handed to that
// context (`ContextId::add`), which owns it from then on. Setters never run
// callbacks; input does, in the order the callbacks were added.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "element.h"
#include "style.h"

namespace vantorui {

// The channel-wise blend a + t·(b − a), exact at t = 0 and t = 1, each
// channel truncated and kept to 8 bits.
Color lerp_color(const Color& a, const Color& b, float t);
// The focus pulse: a triangle wave between (162, 239, 246) at the start of
// each period and (23, 214, 232) at its middle, on the UI clock
// (ui_clock.h). `period_ms` must not be 0.
Color get_pulse_color(std::uint32_t period_ms);

// The focus pulse's period.
inline constexpr std::uint32_t pulse_period_ms = 750;

// Primary and Secondary have colour schemes; the others are left without
// border and background colours (the prompt colours them itself).
enum class ButtonStyle : std::uint32_t { Primary = 0, Secondary = 1, Tertiary = 2, Success = 3, Danger = 4, Warning = 5 };

class Button : public Element {
public:
    Button(Element* parent, std::string_view text, ButtonStyle style);
    ~Button() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Button"; }

    void add_pressed_callback(std::function<void()> callback);

    ButtonStyle style;
    Style hover_style;
    Style focus_style;
    Style disabled_style;
    Style hover_disabled_style;
    std::vector<std::function<void()>> pressed_callbacks;
};

// An area that reports left-button presses and, when draggable, drags.
// Presses and drag moves reach every enclosing Clickable too.
class Clickable : public Element {
public:
    Clickable(Element* parent, bool draggable);
    ~Clickable() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Clickable"; }

    void add_pressed_callback(std::function<void(float x, float y)> callback);
    void add_dragged_callback(std::function<void(float x, float y, DragPhase phase)> callback);

    std::vector<std::function<void(float, float)>> pressed_callbacks;
    std::vector<std::function<void(float, float, DragPhase)>> dragged_callbacks;
};

class Container : public Element {
public:
    Container(Element* parent, FlexDirection direction, JustifyContent justify, std::uint32_t events_enabled);
    ~Container() override;

    std::string_view get_type_name() override { return "Container"; }
};

enum class ScrollDirection : std::uint32_t { Horizontal = 0, Vertical = 1 };

// Fills its parent and scrolls along its direction; other direction
// values fill without scrolling.
class ScrollContainer : public Element {
public:
    ScrollContainer(Element* parent, ScrollDirection direction);
    ~ScrollContainer() override;

    std::string_view get_type_name() override { return "ScrollContainer"; }
};

enum class LabelStyle : std::uint32_t { Small = 0, Normal = 1, Large = 2, ExtraLarge = 3 };

class Label : public Element {
public:
    Label(Element* parent, LabelStyle style);
    // The text appears as written: markup in it is escaped.
    Label(Element* parent, std::string_view text, LabelStyle style);
    ~Label() override;

    std::string_view get_type_name() override { return "Label"; }
};

// An image of a texture the render interface serves by name.
class Image : public Element {
public:
    Image(Element* parent, std::string_view source);
    ~Image() override;

    std::string_view get_type_name() override { return "ImageView"; }
    void set_src(std::string_view source);
};

}  // namespace vantorui
