/*
 * Runs a repeating cycle of element work on one context: open it, build a styled panel with a
 * label, retire an old panel, close it. The round number drives position, colour, hover style and
 * enabled state, so successive rounds differ predictably.
 */
#pragma once
// One mod's game thread as the thread tests run it: builds, restyles and
// takes apart elements of its own context, with a context open at a time.
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "aesk_testing/ui/recording_element.h"
#include "ui_context.h"

namespace aesk_testing {

inline constexpr std::uint32_t listened =
    vantorui::event_mask(vantorui::EventType::Click) | vantorui::event_mask(vantorui::EventType::Hover) |
    vantorui::event_mask(vantorui::EventType::MouseButton) | vantorui::event_mask(vantorui::EventType::Enable);

inline void mod_thread(vantorui::ContextId context, int rounds, float offset) {
    std::deque<vantorui::Element*> alive;
    for (int round = 0; round < rounds; ++round) {
        context.open();
        vantorui::Element* root = context.get_root_element();
        auto* panel = context.add(std::make_unique<aesk_testing::RecordingElement>(root, listened, false));
        panel->set_position(vantorui::Position::Absolute);
        // Seven positions ten pixels apart: round 9 gives 9 % 7 = 2, so offset + 20.
        panel->set_left(offset + static_cast<float>(round % 7) * 10, vantorui::Unit::Px);
        panel->set_top(20, vantorui::Unit::Px);
        panel->set_width(60, vantorui::Unit::Px);
        panel->set_height(60, vantorui::Unit::Px);
        // The red channel wraps after 255, so round 256 starts again at 0.
        panel->set_background_color({static_cast<std::uint8_t>(round), 40, 90, 255});
        panel->register_callback(context, 0x80400000u + static_cast<std::uint32_t>(round), 1);
        auto* label = context.add(std::make_unique<aesk_testing::RecordingElement>(panel, 0, true));
        label->set_text("round " + std::to_string(round));
        vantorui::Style* hover = context.create_style();
        hover->set_opacity(0.5f);
        panel->add_style(hover, "hover");
        panel->set_style_enabled("hover", round % 2 == 0);
        panel->set_enabled(round % 3 != 0);
        panel->queue_update();
        alive.push_back(panel);
        // The seventh panel pushes out the oldest, so destruction starts in round 6 and up to six
        // panels are still alive on return.
        if (alive.size() > 6) {
            context.destroy_resource(alive.front());
            alive.pop_front();
        }
        // Closing before the yield lets another thread take its turn while this one holds no open
        // context.
        context.close();
        std::this_thread::yield();
    }
}

}  // namespace aesk_testing
