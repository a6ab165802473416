// Plain X windows: what the server says of the window made, resized and
// destroyed (xwininfo, its own client, is the reference), and what reading
// the window back gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "hostos/spawn.h"
#include "hostos/x11_window.h"

namespace {

// xwininfo's report of the window; empty when it knows no such window.
std::string window_info(unsigned long window) {
    // The longest id is "0x", 16 hex digits of a 64-bit unsigned long and the terminator, 19
    // characters in all, so 32 leaves room.
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    const hostos::ProgramResult result = hostos::run_program({"xwininfo", "-id", id});
    // A failed run becomes an empty string whatever xwininfo printed; the check after
    // destroy_x11_window compares with exactly that.
    return result.exit_status == 0 ? result.standard_output : std::string();
}

// The added newline pins the end of the line, so "  Width: 48" does not match a report of "
// Width: 480". The start is not pinned, which is why callers spell out the leading spaces as well.
bool says(const std::string& info, const std::string& line) {
    return info.find(line + "\n") != std::string::npos;
}

TEST(HostX11Window, TheServerShowsTheWindowAsMadeResizedAndDestroyed) {
    AESK_NEEDS_DISPLAY();
    AESK_NEEDS_PROGRAM("xwininfo", "x11-utils");
    void* display = hostos::open_x11_display();
    ASSERT_NE(display, nullptr);
    const unsigned long window = hostos::create_x11_window(display, 48, 32);
    ASSERT_NE(window, 0u);

    std::string info = window_info(window);
    EXPECT_TRUE(says(info, "  Width: 48")) << info;
    EXPECT_TRUE(says(info, "  Height: 32")) << info;
    EXPECT_TRUE(says(info, "  Map State: IsViewable")) << info;
    EXPECT_TRUE(says(info, "  Backing Store State: Always")) << info;

    // The area read back is the one xwininfo reports, made and resized.
    const auto expect_area = [&](const std::string& report) {
        // The position is compared with what xwininfo reports rather than with fixed numbers,
        // because the test does not choose where the window lands. An ASSERT in here leaves only
        // the lambda, and the test goes on after it.
        const std::optional<hostos::X11WindowArea> area = hostos::x11_window_area(display, window);
        ASSERT_TRUE(area.has_value());
        EXPECT_TRUE(says(report, "  Absolute upper-left X:  " + std::to_string(area->x))) << report;
        EXPECT_TRUE(says(report, "  Absolute upper-left Y:  " + std::to_string(area->y))) << report;
        EXPECT_TRUE(says(report, "  Width: " + std::to_string(area->width))) << report;
        EXPECT_TRUE(says(report, "  Height: " + std::to_string(area->height))) << report;
    };
    expect_area(info);

    hostos::resize_x11_window(display, window, 64, 40);
    // The report is a snapshot in a string, so it has to be fetched again after the resize; the
    // lambda asks for the area afresh on each call.
    info = window_info(window);
    EXPECT_TRUE(says(info, "  Width: 64")) << info;
    EXPECT_TRUE(says(info, "  Height: 40")) << info;
    expect_area(info);

    // The window is destroyed and looked up while the display is still open. A server normally
    // drops a client's windows when its connection closes, so closing first would hide a destroy
    // that did nothing.
    hostos::destroy_x11_window(display, window);
    EXPECT_EQ(window_info(window), "") << "the window is still there";
    hostos::close_x11_display(display);
}

TEST(HostX11Window, APaintedWindowReadsBackWhiteWhereverAsked) {
    AESK_NEEDS_DISPLAY();
    void* display = hostos::open_x11_display();
    ASSERT_NE(display, nullptr);
    const unsigned long window = hostos::create_x11_window(display, 40, 24);
    hostos::keep_x11_window_contents(display, window);
    hostos::paint_x11_window_white(display, window);
    struct Case {
        int x, y;
        std::uint32_t width, height;
    };
    // The whole window, its last pixel (39 + 1 = 40, 23 + 1 = 24, so the area ends exactly at the
    // corner) and a block inside that touches no edge.
    const Case cases[] = {{0, 0, 40, 24}, {39, 23, 1, 1}, {10, 5, 7, 3}};
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> pixels = hostos::read_x11_window(display, window, c.x, c.y, c.width, c.height);
        // Comparing whole vectors checks the pixel count along with the colour: the first case
        // needs exactly 960 entries, the last 21. The top byte of each pixel must be zero.
        EXPECT_EQ(pixels, std::vector<std::uint32_t>(std::size_t(c.width) * c.height, 0xFFFFFFu))
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
    // Grown, the new part shows the background too.
    hostos::resize_x11_window(display, window, 50, 30);
    // Pixel (49, 29) is the last one of the 50x30 window and lies outside the old 40x24 area, and
    // nothing has painted since the resize.
    EXPECT_EQ(hostos::read_x11_window(display, window, 49, 29, 1, 1), std::vector<std::uint32_t>{0xFFFFFFu});
    hostos::destroy_x11_window(display, window);
    hostos::close_x11_display(display);
}

}  // namespace
