#pragma once
// The video group: video start-up, the VI mode records, the option step
// and blanking.
#include <cstdint>
#include <span>

#include "translated/code_sections.h"
#include "vantor/context.h"

namespace translated {

std::span<const FunctionEntry> video_functions();

}  // namespace translated
