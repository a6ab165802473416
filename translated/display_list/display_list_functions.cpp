/*
 * Ties display-list routines to the MIPS address ranges they stand for, in a constant table handed
 * out as a read-only span. Each row pairs a host function with its section, start address and size
 * in bytes, so code that takes the span can go from an address to a callable function. The rows
 * run in ascending address order and their ranges do not overlap: 0x80008020 plus 0xB4 ends at
 * 0x800080D4, where the next row starts. Gaps remain between groups, as after 0x8000A9D0 plus
 * 0x118. A new row should keep its name, address and size in step with each other.
 */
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
    {func_80008890, section_main, 0x80008890, 0x124},
    {func_800089B4, section_main, 0x800089B4, 0x140},
    {func_80008AF4, section_main, 0x80008AF4, 0x328},
    {func_80008E1C, section_main, 0x80008E1C, 0x58C},
    {func_800093A8, section_main, 0x800093A8, 0x41C},
    {func_800097C4, section_main, 0x800097C4, 0x178},
    {func_8000993C, section_main, 0x8000993C, 0x500},
    {func_80009E3C, section_main, 0x80009E3C, 0x134},
    {func_80009F70, section_main, 0x80009F70, 0x334},
    {func_8000A2A4, section_main, 0x8000A2A4, 0x104},
    {func_8000A3A8, section_main, 0x8000A3A8, 0x628},
    {func_8000A9D0, section_main, 0x8000A9D0, 0x118},
    {func_80011394, section_main, 0x80011394, 0xA24},
    {func_80011DB8, section_main, 0x80011DB8, 0x558},
    {func_80012310, section_main, 0x80012310, 0x1EC},
    {func_800124FC, section_main, 0x800124FC, 0x1FC},
    {func_800126F8, section_main, 0x800126F8, 0x84},
    {func_8001277C, section_main, 0x8001277C, 0x30},
    {func_800127AC, section_main, 0x800127AC, 0xA8},
    {func_80012854, section_main, 0x80012854, 0xAC},
    {func_80012900, section_main, 0x80012900, 0x10},
    {func_80012910, section_main, 0x80012910, 0x20},
    {func_80012930, section_main, 0x80012930, 0x3C},
    {func_8001296C, section_main, 0x8001296C, 0x1C},
    {func_80012988, section_main, 0x80012988, 0x10},
    {func_80012998, section_main, 0x80012998, 0x1C},
    {func_800129B4, section_main, 0x800129B4, 0x10},
    {func_800129C4, section_main, 0x800129C4, 0x10},
    {func_800129D4, section_main, 0x800129D4, 0x10},
    {func_800129E4, section_main, 0x800129E4, 0x10},
    {func_800129F4, section_main, 0x800129F4, 0x4C},
    {func_80012A40, section_main, 0x80012A40, 0x10},
    {func_80012A50, section_main, 0x80012A50, 0x28},
    {func_80012A78, section_main, 0x80012A78, 0x34},
    {func_8001C560, section_main, 0x8001C560, 0xE4},
    {func_8001D7E0, section_main, 0x8001D7E0, 0x18},
    {func_8001D7F8, section_main, 0x8001D7F8, 0x34},
    {func_8001D904, section_main, 0x8001D904, 0x20},
    {func_8001D924, section_main, 0x8001D924, 0x40},
    {func_8001D964, section_main, 0x8001D964, 0x1CC},
    {func_8001DB30, section_main, 0x8001DB30, 0x58},
    {func_8001DB88, section_main, 0x8001DB88, 0x28},
    {func_8001DBB0, section_main, 0x8001DBB0, 0x30},
    {func_8001DBE0, section_main, 0x8001DBE0, 0x1C4},
    {func_8001DDA4, section_main, 0x8001DDA4, 0x18C},
    {func_8001DF30, section_main, 0x8001DF30, 0x3CC},
    {func_8001E2FC, section_main, 0x8001E2FC, 0x24},
    {func_8001E320, section_main, 0x8001E320, 0x20},
    {func_8001E340, section_main, 0x8001E340, 0x28},
    {func_8001E368, section_main, 0x8001E368, 0x18},
    {func_8001E380, section_main, 0x8001E380, 0x4C4},
    {func_8001E844, section_main, 0x8001E844, 0x20C},
};

}  // namespace

// The one way out of this file for the table, which has internal linkage. Callers get a view and
// own nothing; the element type is const, so rows cannot be changed through it.
std::span<const FunctionEntry> display_list_functions() {
    // The array converts to a span that takes its length from the array type, so adding a row
    // needs no count to be updated. The array has static storage, so the span does not dangle
    // after the return.
    return functions;
}

}  // namespace translated
