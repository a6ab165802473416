#include "translated/boot.h"

namespace translated {

std::span<const FunctionEntry> boot_functions() {
    return {};
}

}  // namespace translated
