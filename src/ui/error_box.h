#pragma once
// The error display: "[ERROR] " and the text on standard output, then SDL's
// modal box, shown only on a desktop (x11, wayland) and held until the
// player closes it or the program quits; headless, the line alone, so that
// nothing waits for a click.

namespace vantorui {

void show_error_box(const char* text);
// The box alone, its line printed before.
void show_error_box_only(const char* text);
// The line alone.
void print_error_line(const char* text);

}  // namespace vantorui
