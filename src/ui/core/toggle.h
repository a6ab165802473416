#pragma once
// An on/off switch whose knob slides between 4 dp (off) and 78 dp (on) at
// 740 dp per second, one step per UI update on the UI clock; a click while
// it slides turns it back from where it is. The checked callbacks run at
// the click. `set_checked` puts the knob at its end at once, silently.
#include <cstdint>
#include <functional>
#include <vector>

#include "element.h"

namespace vantorui {

class Toggle : public Element {
public:
    explicit Toggle(Element* parent);
    ~Toggle() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Toggle"; }

    void set_checked(bool checked);
    bool is_checked() const { return checked; }
    void add_checked_callback(std::function<void(bool)> callback);
    // The knob's left offset in dp.
    float knob_left() const { return floater_left; }

    static constexpr float knob_off_left = 4.0f;
    static constexpr float knob_on_left = 78.0f;
    static constexpr float knob_speed = 740.0f;

    Element* floater = nullptr;
    float floater_left = knob_off_left;
    std::int64_t last_update_time = 0;
    std::vector<std::function<void(bool)>> checked_callbacks;
    Style checked_style;
    Style hover_style;
    Style focus_style;
    Style checked_hover_style;
    Style checked_focus_style;
    Style disabled_style;
    Style checked_disabled_style;
    Style floater_checked_style;
    Style floater_disabled_style;
    Style floater_checked_disabled_style;
    bool checked = false;

private:
    void set_checked_internal(bool c, bool animate, bool force, bool callbacks);
    void step_animation();
};

}  // namespace vantorui
