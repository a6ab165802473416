#pragma once
// The retrace group: retrace-callback slots, display-list block lists and
// word streams, the retrace thread and the framebuffer ring.
#include <cstdint>
#include <span>

#include "translated/code_sections.h"
#include "vantor/context.h"

namespace translated {

std::span<const FunctionEntry> retrace_functions();

}  // namespace translated
