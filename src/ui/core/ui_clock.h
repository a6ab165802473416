#pragma once
// The one clock the widgets animate by: nanoseconds since the program's
// time base, as veskor keeps it. Tests put a source of their own in its
// place and step it; any thread may read it.
#include <cstdint>

namespace vantorui {

std::int64_t ui_elapsed_ns();

// Null restores veskor's time base.
using UiElapsedSource = std::int64_t (*)();
void set_ui_elapsed_source(UiElapsedSource source);

}  // namespace vantorui
