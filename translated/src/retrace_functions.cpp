#include "translated/retrace.h"

namespace translated {

std::span<const FunctionEntry> retrace_functions() {
    return {};
}

}  // namespace translated
