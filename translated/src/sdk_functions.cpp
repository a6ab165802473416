#include "translated/sdk_routines.h"

namespace translated {

namespace {

constexpr FunctionEntry functions[] = {
    {func_80013944, section_main, 0x80013944, 164},
};

}  // namespace

std::span<const FunctionEntry> sdk_functions() {
    return functions;
}

}  // namespace translated
