#pragma once
// Plain windows on the X server, and reading back what a window shows: for
// programs that present into a window of their own making (the swap-chain
// tests and benchmarks) or check what reached a window on the screen. A
// connection is an Xlib Display* and a window an XID, passed as void* and
// unsigned long (strov's RenderWindow takes them so), so that no caller sees
// Xlib's macros.
#include <cstdint>
#include <optional>
#include <vector>

namespace hostos {

// A connection to the X server that DISPLAY names; null when none answers.
void* open_x11_display();
void close_x11_display(void* display);

// Returns once the server has handled every request sent on the connection.
void sync_x11_display(void* display);

// A window of `width` x `height` at the root window's corner, mapped: returns
// once the server says it is mapped. The server keeps its contents while
// other windows cover it (backing store), so what is drawn stays readable.
unsigned long create_x11_window(void* display, std::uint32_t width, std::uint32_t height);

// Each returns once the server has done it.
void resize_x11_window(void* display, unsigned long window, std::uint32_t width, std::uint32_t height);
void destroy_x11_window(void* display, unsigned long window);

// Where the server has the window now: its top-left corner on the root
// window and its size, whatever the toolkit that made it believes; nothing
// when the server knows no such window.
struct X11WindowArea {
    int x = 0;
    int y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
std::optional<X11WindowArea> x11_window_area(void* display, unsigned long window);

// Has the server keep the contents of a window made elsewhere (by SDL)
// while other windows cover it.
void keep_x11_window_contents(void* display, unsigned long window);

// Paints the window white now, and wherever it shows its background later.
void paint_x11_window_white(void* display, unsigned long window);

// Paints the window's background over its contents and has the server tell
// the window's owner that they are gone (Expose), as when it is uncovered;
// returns once the server has done it.
void expose_x11_window(void* display, unsigned long window);

// What the window shows in the `width` x `height` rectangle at (x, y), as
// 0xRRGGBB row by row, after every request sent so far is handled; empty
// when the server cannot read it.
std::vector<std::uint32_t> read_x11_window(void* display, unsigned long window, int x, int y, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace hostos
