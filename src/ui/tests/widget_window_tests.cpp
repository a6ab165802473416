// The widgets in a real SDL window on an X server of the test's own (with a
// window manager, as a player's desktop has): xdotool clicks, types
// and presses arrows into the window, the test pumps SDL's events into the
// UI as the shell's pump does, and the UI draws its frames on lavapipe, read
// back: typed text reaches a text input's callbacks, a password input paints
// no clear text, and a focused radio option pulses without new layout.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/ui/widget_fixture.h"
#include "aesk_testing/wait.h"
#include "host_fixture.h"
#include "radio.h"
#include "text_input.h"
#include "ui_clock.h"
#include "uiengine/context.h"
#include "uiengine/document.h"
#include "uiengine/input.h"
#include "vantor/game_registry.h"

using namespace strov;

namespace {

using namespace ui_host_test;
using namespace vantorui;

constexpr int window_width = 1280, window_height = 720;

class WidgetWindow : public UiHost {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_PROGRAM("xdotool", "xdotool");
        UiHost::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The window and its input belong to the run on the test's own
        // desktop: on the suite's shared server other tests' windows may
        // lie over this one and take its clicks.
        if (!aesk_testing::on_private_desktop()) return;
        aesk_testing::test_clock_ns() = 0;
        set_ui_elapsed_source(aesk_testing::read_test_clock);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("widget window test", 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        pump(1);
        const auto found = aesk_testing::program_output({"xdotool", "search", "--sync", "--name", "^widget window test$"});
        ASSERT_TRUE(found.has_value() && !found->empty()) << "xdotool finds no window";
        window_id_ = found->substr(0, found->find('\n'));
        makeTarget(window_width, window_height);
        init();
        ASSERT_TRUE(vantor::begin_game("test"));
        pump(3);
        // Keys reach the window only once the window manager has handed it
        // the keyboard and SDL has heard so; until then a key goes elsewhere.
        ASSERT_TRUE(aesk_testing::wait_until([&] {
            xdotool({"windowfocus", "--sync", window_id_});
            pump(1);
            return SDL_GetKeyboardFocus() == window_;
        })) << "the window never had the keyboard";
    }

    void TearDown() override {
        set_ui_elapsed_source(nullptr);
        UiHost::TearDown();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        const auto output = aesk_testing::program_output(arguments);
        ASSERT_TRUE(output.has_value()) << "xdotool " << arguments[1] << " failed";
    }

    // xdotool types characters the keyboard map lacks by mapping a spare
    // key to each for a moment: SDL must read the key while that mapping
    // holds, so its events are taken in as they come while it types (a
    // frame on the software device takes longer than the mapping lasts),
    // and the frames route them afterwards.
    void type_while_pumping(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        auto typing = std::async(std::launch::async, [arguments] { return aesk_testing::program_output(arguments); });
        while (typing.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) vantorui::queue_event(event);
        }
        ASSERT_TRUE(typing.get().has_value()) << "xdotool " << arguments[1] << " failed";
        pump(2);
    }

    // Frames with what SDL received handed to the UI first, as the shell's
    // pump hands it.
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) vantorui::queue_event(event);
            frame();
        }
    }

    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pump(1);
            if (done()) return true;
        }
        return false;
    }

    // The window pixel position of an element's centre, as last laid out.
    std::pair<int, int> centre(Element* element) {
        std::lock_guard lock(ui_mutex());
        std::lock_guard engine(*main_context());
        return {int(element->base->absolute_left() + element->base->client_width() / 2),
                int(element->base->absolute_top() + element->base->client_height() / 2)};
    }

    void click(Element* element) {
        const auto [x, y] = centre(element);
        xdotool({"mousemove", "--window", window_id_, std::to_string(x), std::to_string(y), "click", "1"});
    }

    // Focuses an element as a player does with the mouse. The UI starts in
    // keyboard mode, where a click only switches to mouse mode and leaves
    // nothing focused; only a click in mouse mode focuses. Whether the
    // window system reports where the pointer rests when the window appears
    // under it (far enough from the window's corner to switch modes by
    // itself) differs from one desktop to the next, so the first click is
    // made and seen to switch (the UI shows the cursor) before the click
    // that focuses.
    void click_to_focus(Element* element) {
        click(element);
        ASSERT_TRUE(pump_until([&] { return shell.cursor_visible; })) << "the click did not switch to mouse mode";
        click(element);
        ASSERT_TRUE(pump_until([&] { return focused() == element->base; })) << "the click never focused the element";
    }

    // The drawn box of an element: its pixels, RGB.
    std::vector<uint8_t> box_pixels(Element* element, int width) {
        float left = 0, top = 0, height = 0;
        {
            std::lock_guard lock(ui_mutex());
            std::lock_guard engine(*main_context());
            left = element->base->absolute_left();
            top = element->base->absolute_top();
            height = element->base->client_height();
        }
        std::vector<uint8_t> out;
        for (int y = int(top); y < int(top + height); ++y) {
            for (int x = int(left); x < int(left) + width; ++x) {
                const uint8_t* p = &pixels[(size_t(y) * targetWidth + size_t(x)) * 4];
                out.insert(out.end(), p, p + 3);
            }
        }
        return out;
    }

    uiengine::Element* focused() {
        std::lock_guard lock(ui_mutex());
        return main_context()->input().focus();
    }

    // The widgets on a black panel, in a context of their own, shown.
    template <typename Build>
    ContextId show_widgets(Build build) {
        const ContextId context = create_context();
        context.open();
        Element* panel = context.create_element(context.get_root_element());
        panel->set_width(100, Unit::Percent);
        panel->set_height(100, Unit::Percent);
        panel->set_background_color({0, 0, 0, 255});
        panel->set_padding(40, Unit::Px);
        panel->set_color({255, 255, 255, 255});
        build(context, panel);
        context.close();
        show_context(context);
        pump(2);
        return context;
    }

    SDL_Window* window_ = nullptr;
    std::string window_id_;
};

TEST_F(WidgetWindow, TypedTextReachesTheInputsCallbacksOncePerChange) {
    AESK_ON_PRIVATE_DESKTOP();
    TextInput* input = nullptr;
    std::vector<std::string> changes;
    show_widgets([&](ContextId context, Element* panel) {
        input = context.add(std::make_unique<TextInput>(panel, true));
        input->set_width(400, Unit::Px);
        input->set_height(40, Unit::Px);
        input->add_text_changed_callback([&](const std::string& text) { changes.push_back(text); });
    });
    ASSERT_NO_FATAL_FAILURE(click_to_focus(input));
    type_while_pumping({"type", "--delay", "150", "a\xC3\xA9\xE2\x82\xAC"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(pump_until([&] { return !changes.empty(); })) << "no change reached the callbacks";
    xdotool({"key", "BackSpace"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(pump_until([&] { return changes.size() >= 2; }));
    pump(3);
    EXPECT_EQ(changes, (std::vector<std::string>{"a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9"}));
    EXPECT_EQ(input->get_text(), "a\xC3\xA9");
}

TEST_F(WidgetWindow, APasswordInputPaintsNoClearText) {
    AESK_ON_PRIVATE_DESKTOP();
    TextInput* fields[4] = {};
    show_widgets([&](ContextId context, Element* panel) {
        const char* texts[4] = {"WWWWMM", "iiiill", "WWWWMM", "iiiill"};
        for (int i = 0; i < 4; ++i) {
            fields[i] = context.add(std::make_unique<TextInput>(panel, i >= 2));
            fields[i]->set_width(400, Unit::Px);
            fields[i]->set_height(40, Unit::Px);
            fields[i]->set_margin_bottom(20, Unit::Px);
            fields[i]->set_text(texts[i]);
        }
    });
    pump(2);
    const auto password_wide = box_pixels(fields[0], 400);
    const auto password_narrow = box_pixels(fields[1], 400);
    const auto clear_wide = box_pixels(fields[2], 400);
    const auto clear_narrow = box_pixels(fields[3], 400);
    ASSERT_FALSE(password_wide.empty());
    EXPECT_NE(clear_wide, clear_narrow) << "the clear fields show nothing to tell apart";
    EXPECT_EQ(password_wide, password_narrow) << "the password fields show what they hold";
    EXPECT_NE(password_wide, std::vector<uint8_t>(password_wide.size(), 0)) << "the password fields show nothing";
}

TEST_F(WidgetWindow, AFocusedOptionPulsesBetweenTheTwoColoursWithoutNewLayout) {
    AESK_ON_PRIVATE_DESKTOP();
    Radio* radio = nullptr;
    const ContextId context = show_widgets([&](ContextId, Element* panel) {
        radio = get_current_context().add(std::make_unique<Radio>(panel));
        for (const char* name : {"Off", "Low", "High"}) radio->add_option(name);
    });
    ASSERT_NO_FATAL_FAILURE(click_to_focus(radio->options[0]));
    ASSERT_EQ(SDL_GetKeyboardFocus(), window_) << "the click took the keyboard away";
    xdotool({"key", "--window", window_id_, "Right"});
    ASSERT_TRUE(pump_until([&] { return focused() == radio->options[1]->base; })) << "Right did not move the focus";
    pump(2);
    const uiengine::ElementDocument* document = context.get_document();
    std::uint64_t passes = 0;
    {
        std::lock_guard lock(ui_mutex());
        passes = document->layout_passes();
    }
    struct Phase {
        std::int64_t ms;
        int r, g, b;
    };
    // Full pulse colours at these times; a glyph's fully covered pixels
    // have them, its edges less over black.
    const Phase phases[] = {{100, 124, 232, 242}, {375, 23, 214, 232}, {562, 92, 226, 238}, {750, 162, 239, 246}};
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.ms);
        aesk_testing::test_clock_ns() = phase.ms * 1'000'000;
        pump(1);
        const auto box = box_pixels(radio->options[1], 60);
        size_t best = 0;
        for (size_t i = 0; i < box.size(); i += 3) {
            if (box[i + 1] > box[best + 1]) best = i;
        }
        const int r = box[best], g = box[best + 1], b = box[best + 2];
        EXPECT_GE(r, 23 - 3);
        EXPECT_LE(r, 162 + 3);
        EXPECT_GE(b, 232 - 4);
        EXPECT_NEAR(r, phase.r, 4);
        EXPECT_NEAR(g, phase.g, 4);
        EXPECT_NEAR(b, phase.b, 4);
    }
    std::lock_guard lock(ui_mutex());
    EXPECT_EQ(document->layout_passes(), passes) << "a pulse frame laid the document out again";
}

}  // namespace
