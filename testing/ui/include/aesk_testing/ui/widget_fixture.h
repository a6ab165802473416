#pragma once
// Widgets in one context on the headless engine, driven as the draw hook
// drives them: input with the context held and laid out, then the queued
// updates and texts, then layout again; the UI clock is the test's own and
// moves only when the test steps it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/ui/fake_ui_host.h"
#include "aesk_testing/ui/sdl_events.h"
#include "ui_clock.h"
#include "ui_context.h"
#include "uiengine/document.h"
#include "uiengine/sdl_input.h"

namespace aesk_testing {

inline std::atomic<std::int64_t>& test_clock_ns() {
    static std::atomic<std::int64_t> now{0};
    return now;
}

inline std::int64_t read_test_clock() { return test_clock_ns().load(); }

inline SDL_Event key_event(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Down and up.
inline std::vector<SDL_Event> key_press(SDL_Keycode sym) {
    return {key_event(SDL_KEYDOWN, sym), key_event(SDL_KEYUP, sym)};
}

inline std::vector<SDL_Event> left_click(int x, int y) {
    return {motion(x, y), mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y),
            mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y)};
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_clock_ns() = 1'000'000'000;
        vantorui::set_ui_elapsed_source(read_test_clock);
        context = vantorui::create_context();
        context.open();
    }
    void TearDown() override {
        vantorui::try_close_current_context();
        vantorui::set_ui_elapsed_source(nullptr);
    }

    vantorui::Element* root() { return context.get_root_element(); }

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        return context.add(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // One frame: the events routed, the updates and texts delivered, the
    // document laid out. The test's context stays open around it.
    void frame(const std::vector<SDL_Event>& events = {}) {
        const vantorui::ContextId open = vantorui::try_close_current_context();
        {
            vantorui::ContextFrameHold hold({context});
            host.engine.update();
            for (const SDL_Event& e : events) uiengine::sdl::process_event(host.engine, e);
            context.open();
            context.process_updates();
            context.close();
            host.engine.update();
        }
        if (!open.is_none()) open.open();
    }

    void step_clock_ms(double ms) { test_clock_ns() += static_cast<std::int64_t>(ms * 1e6); }

    // The centre of an element in window pixels, after layout.
    static std::pair<int, int> centre(vantorui::Element& element) {
        return {static_cast<int>(element.get_absolute_left() + element.get_client_width() / 2),
                static_cast<int>(element.get_absolute_top() + element.get_client_height() / 2)};
    }

    FakeUiHost host;
    vantorui::ContextId context;
};

}  // namespace aesk_testing
