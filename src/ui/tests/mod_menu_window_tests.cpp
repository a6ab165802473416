// The mod menu in a real SDL window on an X server of the test's own:
// xdotool clicks the enable toggle and drags a row (press, moves in steps,
// release), the test pumps SDL's events into the UI as the shell's pump
// does, and the frames drawn on lavapipe are read back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/wait.h"
#include "mod_menu_fixture.h"

namespace mod_menu_test {
namespace {

using P = uiengine::PropertyId;
constexpr int window_width = 1280, window_height = 720;

// Gives a mod with no dependencies and no thumbnail; a test sets those on the returned value where
// it needs them. For id "a" the name is "Mod a".
FixtureMod plain(const std::string& id) {
    FixtureMod m;
    m.id = id;
    m.name = "Mod " + id;
    m.short_description = "short " + id;
    return m;
}

// SetUp opens the window and learns its X id, show starts the menu in it, and a test then
// alternates xdotool commands with pumping. xdotool only talks to the X server, so nothing it does
// reaches the menu until pump has moved SDL's events over and drawn a frame.
class ModMenuWindow : public ModMenuHost {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_PROGRAM("xdotool", "xdotool");
        ModMenuHost::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so its
        // outcome is asked for here before a window is made.
        if (IsSkipped() || HasFatalFailure()) return;
        // Away from the private desktop no window is made: window_ stays null and window_id_
        // empty.
        if (!aesk_testing::on_private_desktop()) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("mod menu window test", 0, 0, window_width, window_height, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        mod_shell.shown_window = window_;
        SDL_Event event;
        // The events that creating the window has queued are dropped, so that the first pump does
        // not hand them to the UI.
        while (SDL_PollEvent(&event)) {
        }
        // With --sync the search waits until a window matches. The anchors keep it from matching a
        // longer title.
        const auto found =
            aesk_testing::program_output({"xdotool", "search", "--sync", "--name", "^mod menu window test$"});
        ASSERT_TRUE(found.has_value() && !found->empty()) << "xdotool finds no window";
        // The search prints one id per line and the first is kept. Without a newline, find gives
        // npos and substr takes the whole text.
        window_id_ = found->substr(0, found->find('\n'));
    }

    // The menu goes first, while its window still exists, and the shell's pointer is cleared
    // before the window behind it is destroyed. This also runs after a SetUp that returned early,
    // hence the null check.
    void TearDown() override {
        ModMenuHost::TearDown();
        mod_shell.shown_window = nullptr;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void show(const std::vector<FixtureMod>& mods) {
        start(mods, window_width, window_height);
        pump(2);
        xdotool({"windowfocus", "--sync", window_id_});
    }

    // The assertion returns from this helper alone, so the calling test carries on with the
    // failure recorded. After the insert, arguments[1] is the xdotool command, which the message
    // names.
    void xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_TRUE(aesk_testing::program_output(arguments).has_value()) << "xdotool " << arguments[1] << " failed";
    }

    // Every waiting event is queued before the frame is drawn, so one frame sees all the input
    // that has arrived by then.
    void pump(int count) {
        for (int i = 0; i < count; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) vantorui::queue_event(event);
            frame();
        }
    }

    // Frames are drawn while waiting, because the awaited states change through the UI's own work.
    // The condition is first asked after one frame; after ten seconds without success the answer
    // is false.
    bool pump_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            pump(1);
            if (done()) return true;
        }
        return false;
    }

    // The lock covers all the geometry reads, so they belong to one layout. The result serves as
    // window coordinates because show starts the menu at the window's own size.
    std::pair<int, int> centre(vantorui::Element& e) {
        std::lock_guard lock(vantorui::ui_mutex());
        return {static_cast<int>(e.get_absolute_left() + e.get_client_width() / 2),
                static_cast<int>(e.get_absolute_top() + e.get_client_height() / 2)};
    }

    // Drawing a frame after each move lets the UI see a path of single steps instead of one jump.
    void move_pointer(int x, int y) {
        xdotool({"mousemove", "--window", window_id_, std::to_string(x), std::to_string(y)});
        pump(1);
    }

    SDL_Window* window_ = nullptr;
    std::string window_id_;
};

TEST_F(ModMenuWindow, ClickingTheToggleRaisesTheModAndWhatItNeeds) {
    AESK_ON_PRIVATE_DESKTOP();
    FixtureMod a = plain("a");
    a.dependencies = {"b:1.0.0"};
    a.thumbnail = true;
    show({a, plain("b"), plain("c")});
    const std::vector<std::string> order = listed_ids();
    // Rows are looked up by id, since the list's order need not be that of the vector given to
    // show. An unknown id would give order.size(), which is no valid row.
    const auto index = [&](const char* id) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
    };
    vantorui::ModEntryButton& row = *menu()->mod_entry_buttons[index("a")];
    auto [rx, ry] = centre(row);
    xdotool({"mousemove", "--window", window_id_, std::to_string(rx), std::to_string(ry), "click", "1"});
    ASSERT_TRUE(pump_until([&] { return menu()->active_mod_index == static_cast<std::int32_t>(index("a")); }));
    // Disabled, the picture shows at half strength.
    auto [tx, ty] = centre(*row.view->thumbnail_image);
    pump(1);
    EXPECT_NE(pixel(tx, ty)[0], thumb_rgb[0]);

    // The toggle belongs to the details panel, which serves the active mod, so the row had to be
    // selected before this click.
    auto [kx, ky] = centre(*menu()->details_panel->enable_toggle);
    xdotool({"mousemove", "--window", window_id_, std::to_string(kx), std::to_string(ky), "click", "1"});
    ASSERT_TRUE(pump_until([] { return vantor::mod_enabled("a"); }));
    pump(2);
    // Row b was never clicked: it must be at full opacity because a depends on "b:1.0.0".
    for (const char* id : {"a", "b"}) {
        const uiengine::Property* opacity =
            menu()->mod_entry_buttons[index(id)]->view->property_map().count(P::Opacity)
                ? &menu()->mod_entry_buttons[index(id)]->view->property_map().at(P::Opacity)
                : nullptr;
        ASSERT_NE(opacity, nullptr);
        EXPECT_FLOAT_EQ(opacity->as_float(), 1.0f) << id;
    }
    const auto shown = pixel(tx, ty);
    EXPECT_EQ(shown[0], thumb_rgb[0]);
    EXPECT_EQ(shown[1], thumb_rgb[1]);
    EXPECT_EQ(shown[2], thumb_rgb[2]);
    std::string summary;
    // The file may be written later than the mod is enabled, so it is polled. The newlines on both
    // sides make "a" match only as a whole line, and summary lives outside the lambda so that a
    // failure prints the last text read.
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        summary = mods_json_summary(user.path());
        return summary.find("\na\n") != std::string::npos;
    })) << summary;
}

TEST_F(ModMenuWindow, ARowDraggedToTheTopBecomesTheFirstMod) {
    AESK_ON_PRIVATE_DESKTOP();
    show({plain("a"), plain("b"), plain("c"), plain("d")});
    const std::vector<std::string> before = listed_ids();
    vantorui::ModEntryButton& first = *menu()->mod_entry_buttons[0];
    vantorui::ModEntryButton& third = *menu()->mod_entry_buttons[2];
    const auto [x, y] = centre(third);
    const int top = centre(first).second - 40;
    move_pointer(x, y);
    // The button stays down across the separate xdotool calls until the mouseup below, which makes
    // the moves between them a drag.
    xdotool({"mousedown", "1"});
    pump(1);
    int at = y;
    int last_top = 0;
    bool followed = true;
    // Steps are 20 pixels, the last one cut short: from 300 to a top of 110 the pointer visits
    // 280, 260 and so on to 120, then 110.
    while (at > top) {
        at = std::max(top, at - 20);
        move_pointer(x, at);
        if (menu()->drag_in_progress()) {
            // The floating picture keeps its offset to the pointer.
            const float view_top = menu()->floating_entry_view->property_map().at(P::Top).as_float();
            // Both differences must agree within a pixel. If the pointer started at 300 with the
            // picture's top at 280, a pointer at 260 needs a top of 240, as both have moved by
            // -40.
            followed = followed && std::abs((view_top - menu()->drag_view_start_top) -
                                            (static_cast<float>(at) - menu()->drag_start_y)) < 1.0f;
            last_top = static_cast<int>(view_top);
        }
    }
    EXPECT_TRUE(menu()->drag_in_progress());
    EXPECT_TRUE(followed);
    // It stays 0 if no step found a drag in progress; without this check, followed could be true
    // with nothing compared.
    EXPECT_NE(last_top, 0);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(pump_until([&] { return !menu()->drag_in_progress(); }));
    // Only the dragged row changes its place in the order: from a, b, c, d the third goes first
    // and gives c, a, b, d.
    EXPECT_EQ(listed_ids(), (std::vector<std::string>{before[2], before[0], before[1], before[3]}));
}

}  // namespace
}  // namespace mod_menu_test
