#pragma once
// The pieces the mod menu builds its list from: a focusable, draggable row
// per mod, the picture of a mod inside it (thumbnail, name, short
// description; also the floating copy that follows a dragged row), and the
// gap between rows that opens smoothly where a dragged row would land. The
// rows know nothing of mods: the menu fills them and hears their index.
#include <cstdint>
#include <functional>

#include "element.h"
#include "widgets.h"

namespace vantorui {

class ModEntryView : public Element {
public:
    explicit ModEntryView(Element* parent);
    ~ModEntryView() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntryView"; }

    Image* thumbnail_image = nullptr;
    Element* body = nullptr;
    Label* name_label = nullptr;
    Label* description_label = nullptr;
    Style checked_style;
    Style hover_style;
    Style checked_hover_style;
    Style focus_style;
};

class ModEntryButton : public Element {
public:
    ModEntryButton(Element* parent, std::uint32_t index);
    ~ModEntryButton() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntryButton"; }

    std::uint32_t index = 0;
    ModEntryView* view = nullptr;
    std::function<void(std::uint32_t)> selected_callback;
    std::function<void(std::uint32_t, const EventDrag&)> dragged_callback;
};

class ModEntrySpacer : public Element {
public:
    explicit ModEntrySpacer(Element* parent);
    ~ModEntrySpacer() override;

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "ModEntrySpacer"; }

    // Aims at `target` from now on: within 0.01 of it the height is set at
    // once, otherwise the spacer animates there in its own updates.
    void move_to(float target);
    // Height and target set at once, with no animation.
    void snap_to(float value);

    // A row's height: the thumbnail and the view's padding above and below.
    static constexpr float open_height = 128.0f;
    // Dp per second.
    static constexpr float speed = 1000.0f;

    float height = 0.0f;
    float target_height = 0.0f;
    std::int64_t last_update_time = 0;
};

}  // namespace vantorui
