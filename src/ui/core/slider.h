#pragma once
// A number on a track: a value text, the track and its knob. Pressing or
// dragging along the track sets the value from the pointer; Left and Right
// step it by the step, within the range. Values snap to multiples of the
// step counted from 0 (0: no snapping). The knob pulses while focused.
// Numbers that are not finite (mods can pass them) are ignored, so what
// is stored stays finite.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets.h"

namespace vantorui {

// "%.1f", "%d%%" or "%d" of the value; other values format as Integer.
enum class SliderType : std::uint32_t { Double = 0, Percent = 1, Integer = 2 };

class Slider : public Element {
public:
    Slider(Element* parent, SliderType type);
    ~Slider() override;

    void process_event(const Event& event) override;
    ElementValue get_input_value() override { return value; }
    // Any number, like `set_value`; none does nothing.
    void set_input_value(const ElementValue& value) override;
    std::string_view get_type_name() override { return "Slider"; }

    // The numbers only: neither the knob nor the text moves.
    void set_min_value(double v);
    void set_max_value(double v);
    void set_step_value(double v);
    // Snaps and stores, moves the knob, writes the text; no callbacks.
    void set_value(double v);
    double get_value() const { return value; }
    void add_value_changed_callback(std::function<void(double)> callback);
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

    // The value text as it is written for `value` and `type`.
    static std::string format_value(SliderType type, double value);

    SliderType type;
    Label* value_label = nullptr;
    Clickable* bar_clickable = nullptr;
    Clickable* bar = nullptr;
    Clickable* circle = nullptr;
    double value = 50.0;
    double min_value = 0.0;
    double max_value = 100.0;
    double step_value = 0.0;
    std::vector<std::function<void(double)>> value_changed_callbacks;
    std::function<void(bool)> focus_callback;

private:
    void set_from_pointer(float x);
    void set_value_internal(double v, bool force, bool callbacks);
    double snap(double v) const;
    void place_knob();
    void update_value_text();
};

}  // namespace vantorui
