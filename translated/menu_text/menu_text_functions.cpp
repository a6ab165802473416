// Where each text routine lies in the main segment, with its MIPS size (the
// gap to the next routine; the last one ends where the boot microcode
// begins).
#include "menu_text/menu_text.h"
#include "records/addresses.h"

namespace translated {

namespace {

// Each row gives the host routine, its section, its console address and its size in bytes. The
// rows run in address order without gap or overlap: 0x80077130 + 0x6C8 = 0x800777F8, the start of
// the second row. A changed address therefore needs the size of the row before it changed too.
// Only the last row computes its size, from the address where the boot microcode starts, because
// no later routine bounds it.
constexpr FunctionEntry functions[] = {
    {func_80077130, section_main, 0x80077130, 0x6C8},
    {func_800777F8, section_main, 0x800777F8, 0x1EC},
    {func_800779E4, section_main, 0x800779E4, 0x2C0},
    {func_80077CA4, section_main, 0x80077CA4, 0x1D4},
    {func_80077E78, section_main, 0x80077E78, 0x4BC},
    {func_80078334, section_main, 0x80078334, 0x290},
    {func_800785C4, section_main, 0x800785C4, 0x2B0},
    {func_80078874, section_main, 0x80078874, 0x178},
    {func_800789EC, section_main, 0x800789EC, 0x260},
    {func_80078C4C, section_main, 0x80078C4C, 0x194},
    {func_80078DE0, section_main, 0x80078DE0, 0x858},
    {func_80079638, section_main, 0x80079638, 0x1A4},
    {func_800797DC, section_main, 0x800797DC, 0xF0},
    {func_800798CC, section_main, 0x800798CC, 0x94},
    {func_80079960, section_main, 0x80079960, 0x2C},
    {func_8007998C, section_main, 0x8007998C, 0x24},
    {func_800799B0, section_main, 0x800799B0, 0x30},
    {func_800799E0, section_main, 0x800799E0, 0x90},
    {func_80079A70, section_main, 0x80079A70, 0x130},
    {func_80079BA0, section_main, 0x80079BA0, 0x1C},
    {func_80079BBC, section_main, 0x80079BBC, 0xC},
    {func_80079BC8, section_main, 0x80079BC8, 0x44},
    {func_80079C0C, section_main, 0x80079C0C, 0x28},
    {func_80079C34, section_main, 0x80079C34, 0x24},
    {func_80079C58, section_main, 0x80079C58, 0xC},
    {func_80079C64, section_main, 0x80079C64, 0x38},
    {func_80079C9C, section_main, 0x80079C9C, 0x54},
    {func_80079CF0, section_main, 0x80079CF0, 0x20},
    {func_80079D10, section_main, 0x80079D10, 0x18},
    {func_80079D28, section_main, 0x80079D28, 0x74},
    {func_80079D9C, section_main, 0x80079D9C, 0xBC},
    {func_80079E58, section_main, 0x80079E58, 0x70},
    {func_80079EC8, section_main, 0x80079EC8, 0x9C},
    {func_80079F64, section_main, 0x80079F64, 0x58},
    {func_80079FBC, section_main, 0x80079FBC, records::boot_microcode - 0x80079FBC},
};

}  // namespace

// The table has static storage, so the returned view stays valid for the whole run. Its length
// comes from the array itself, and a row added above is included without a count to update
// elsewhere.
std::span<const FunctionEntry> menu_text_functions() {
    return functions;
}

}  // namespace translated
