#include "translated/retrace.h"

namespace translated {

namespace {

// MIPS sizes as the routines have them; where unknown, up to the next known
// routine.
constexpr FunctionEntry functions[] = {
    {func_80012AAC, section_main, 0x80012AAC, 56},
    {func_80012AE4, section_main, 0x80012AE4, 52},
    {func_80012B18, section_main, 0x80012B18, 40},
    {func_80012B40, section_main, 0x80012B40, 72},
    {func_80012B88, section_main, 0x80012B88, 36},
    {func_80012BAC, section_main, 0x80012BAC, 144},
    {func_80012C3C, section_main, 0x80012C3C, 164},
    {func_80012CE0, section_main, 0x80012CE0, 160},
    {func_80012D80, section_main, 0x80012D80, 64},
    {func_80012DC0, section_main, 0x80012DC0, 132},
    {func_80012E44, section_main, 0x80012E44, 120},
    {func_80012EBC, section_main, 0x80012EBC, 132},
    {func_80012F40, section_main, 0x80012F40, 120},
    {func_80012FB8, section_main, 0x80012FB8, 244},
};

}  // namespace

std::span<const FunctionEntry> retrace_functions() {
    return functions;
}

}  // namespace translated
