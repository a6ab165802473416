#include "sky/sky.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_800519A0, section_main, 0x800519A0, 0x394},
    {func_80051D34, section_main, 0x80051D34, 0x680},
    {func_800523B4, section_main, 0x800523B4, 0x830},
    {func_80052BE4, section_main, 0x80052BE4, 0x178},
    {func_80052D5C, section_main, 0x80052D5C, 0x7B4},
    {func_80053510, section_main, 0x80053510, 0x7F0},
};

}  // namespace

std::span<const FunctionEntry> sky_functions() {
    return functions;
}

}  // namespace translated
