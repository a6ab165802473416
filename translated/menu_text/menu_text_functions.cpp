// Where each text routine lies in the main segment, with its MIPS size (the
// gap to the next routine; the last one ends where the boot microcode
// begins).
#include "menu_text/menu_text.h"
#include "records/addresses.h"

namespace translated {

namespace {

constexpr FunctionEntry functions[] = {
    {func_800779E4, section_main, 0x800779E4, 0x2C0},
    {func_800797DC, section_main, 0x800797DC, 0xF0},
};

}  // namespace

std::span<const FunctionEntry> menu_text_functions() {
    return functions;
}

}  // namespace translated
