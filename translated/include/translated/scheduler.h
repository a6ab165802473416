#pragma once
// The scheduler group: the RSP task scheduler, the DP thread and the
// microcode choice.
#include <cstdint>
#include <span>

#include "translated/code_sections.h"
#include "vantor/context.h"

namespace translated {

std::span<const FunctionEntry> scheduler_functions();

}  // namespace translated
