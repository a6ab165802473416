#pragma once
// The program's error routines, callable from any thread.
#include <cstdint>
#include <string>

namespace veskor {

// Writes the text and a line feed to standard error, then shows it to the user
// through the error-display callback when one is installed.
void show_error_message(const char* text);

// Reports where an unrecoverable error happened and ends the process at once
// with `status`; no static destructors run.
[[noreturn]] void error_exit(const char* file, int line, const char* function, int status);

// Display name of a graphics API value (0 Auto, 1 D3D12, 2 Vulkan, 3 Metal).
std::string api_display_name(std::int32_t api);

}  // namespace veskor
