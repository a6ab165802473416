#include "translated/memory_plan.h"

namespace translated {

std::span<const FunctionEntry> memory_plan_functions() {
    return {};
}

}  // namespace translated
