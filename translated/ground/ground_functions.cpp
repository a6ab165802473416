#include "ground/ground.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8005C7E0, section_main, 0x8005C7E0, 0x3F0},
    {func_8005CBD0, section_main, 0x8005CBD0, 0x904},
    {func_8005D4D4, section_main, 0x8005D4D4, 0x2CC},
    {func_8005D7A0, section_main, 0x8005D7A0, 0xB98},
    {func_8005E338, section_main, 0x8005E338, 0x1F8},
};

}  // namespace

std::span<const FunctionEntry> ground_functions() {
    return functions;
}

}  // namespace translated
