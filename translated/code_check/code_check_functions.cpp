// Where each routine of the code check lies in the main segment, with its
// MIPS size (the gap to the next routine; the font loader follows).
#include "code_check/code_check.h"

namespace translated {

namespace {

constexpr FunctionEntry functions[] = {
    {func_80076E00, section_main, 0x80076E00, 0x214},
    {func_80077014, section_main, 0x80077014, 0x40},
    {func_80077054, section_main, 0x80077054, 0x4C},
    {func_800770A0, section_main, 0x800770A0, 0x90},
};

}  // namespace

std::span<const FunctionEntry> code_check_functions() {
    return functions;
}

}  // namespace translated
