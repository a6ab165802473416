#pragma once
// What the host offers the tests that need an X server or a Vulkan device;
// the guards of host_guards.h act on it.
#include <string>

namespace aesk_testing {

// Empty when an X server is there to connect to at DISPLAY; otherwise why
// there is none.
std::string display_missing();

// Empty when the host has a Vulkan device; otherwise why there is none.
std::string vulkan_device_missing();

// Whether the environment switch `name` is set to anything but "" or "0".
bool switch_on(const char* name);

}  // namespace aesk_testing
