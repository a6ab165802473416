#pragma once
// The boot group: the game's entry, boot, the idle and main threads and the
// game job.
#include <cstdint>
#include <span>

#include "translated/code_sections.h"
#include "vantor/context.h"

namespace translated {

std::span<const FunctionEntry> boot_functions();

}  // namespace translated
