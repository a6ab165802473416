#include "spinner/spinner.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8006C620, section_main, 0x8006C620, 0x134C},
    {func_8006D96C, section_main, 0x8006D96C, 0x3E0},
    {func_8006DD4C, section_main, 0x8006DD4C, 0x84},
    {func_8006E5E4, section_main, 0x8006E5E4, 0x134},
    {func_8006E718, section_main, 0x8006E718, 0x48},
};

}  // namespace

std::span<const FunctionEntry> spinner_functions() {
    return functions;
}

}  // namespace translated
