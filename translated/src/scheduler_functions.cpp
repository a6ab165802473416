#include "translated/scheduler.h"

namespace translated {

std::span<const FunctionEntry> scheduler_functions() {
    return {};
}

}  // namespace translated
