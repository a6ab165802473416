#include "kind20/kind20.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80059360, section_main, 0x80059360, 0xA74},
    {func_800613F0, section_main, 0x800613F0, 0x1F0},
    {func_800615E0, section_main, 0x800615E0, 0xDA0},
};

}  // namespace

std::span<const FunctionEntry> kind20_functions() {
    return functions;
}

}  // namespace translated
