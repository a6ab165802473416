#pragma once
// What the host offers the tests that need an X server, a Vulkan device or a
// reference program;
// the guards of host_guards.h act on it.
#include <string>

#include "hostos/environment.h"

namespace aesk_testing {

// Empty when an X server is there to connect to at DISPLAY; otherwise why
// there is none.
std::string display_missing();

// Empty when the host has a Vulkan device; otherwise why there is none.
std::string vulkan_device_missing();

// Empty when `program` is found on PATH as an executable file; otherwise
// why it is not.
std::string program_missing(const std::string& program);

// Whether the environment switch `name` is set to anything but "" or "0".
bool switch_on(hostos::VariableName name);

}  // namespace aesk_testing
