#pragma once
// The memory-plan group: where framebuffers, the depth buffer and the
// game's buffers go, and the display-mode switch.
#include <cstdint>
#include <span>

#include "translated/code_sections.h"
#include "vantor/context.h"

namespace translated {

std::span<const FunctionEntry> memory_plan_functions();

}  // namespace translated
