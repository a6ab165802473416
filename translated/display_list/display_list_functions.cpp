#include "display_list/display_list.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80008020, section_main, 0x80008020, 0xB4},
    {func_800080D4, section_main, 0x800080D4, 0x264},
    {func_80008338, section_main, 0x80008338, 0xE0},
    {func_80008418, section_main, 0x80008418, 0xB4},
    {func_800084CC, section_main, 0x800084CC, 0xB4},
    {func_80008580, section_main, 0x80008580, 0xB4},
    {func_80008634, section_main, 0x80008634, 0xB4},
    {func_800086E8, section_main, 0x800086E8, 0x1A8},
    {func_80012854, section_main, 0x80012854, 0xAC},
    {func_8001C560, section_main, 0x8001C560, 0x364},
    {func_8001D964, section_main, 0x8001D964, 0x1CC},
    {func_8001DB30, section_main, 0x8001DB30, 0xB0},
};

}  // namespace

std::span<const FunctionEntry> display_list_functions() {
    return functions;
}

}  // namespace translated
