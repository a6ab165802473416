/*
 * Pairs each native routine of the models group with the section, start address and byte size of
 * the MIPS routine it stands for, and hands the table out as a read-only span. Rows ascend by
 * address without gaps or overlaps: 0x8000AAE8 plus 0x6CC gives 0x8000B1B4, where the next row
 * starts.
 */
#include "models/models.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8000AAE8, section_main, 0x8000AAE8, 0x6CC},
    {func_8000B1B4, section_main, 0x8000B1B4, 0x314},
    {func_8000B4C8, section_main, 0x8000B4C8, 0x174},
    {func_8000B63C, section_main, 0x8000B63C, 0x268},
    {func_8000B8A4, section_main, 0x8000B8A4, 0x2AC},
    {func_8000BB50, section_main, 0x8000BB50, 0x2C8},
    {func_8000BE18, section_main, 0x8000BE18, 0xB8},
    {func_8000BED0, section_main, 0x8000BED0, 0x390},
    {func_8000C260, section_main, 0x8000C260, 0x22C},
    {func_8000C48C, section_main, 0x8000C48C, 0x628},
    {func_8000CAB4, section_main, 0x8000CAB4, 0xAD8},
    {func_8000D58C, section_main, 0x8000D58C, 0x6C8},
    {func_8000DC54, section_main, 0x8000DC54, 0x44C},
    {func_8000E0A0, section_main, 0x8000E0A0, 0x294},
    {func_8000E334, section_main, 0x8000E334, 0x77C},
    {func_8000EAB0, section_main, 0x8000EAB0, 0x1154},
    {func_8000FC04, section_main, 0x8000FC04, 0x128},
    {func_8000FD2C, section_main, 0x8000FD2C, 0x1BC},
    {func_8000FEE8, section_main, 0x8000FEE8, 0x34C},
    {func_80010234, section_main, 0x80010234, 0x190},
    {func_800103C4, section_main, 0x800103C4, 0x1C4},
    {func_80010588, section_main, 0x80010588, 0xC94},
    {func_8001121C, section_main, 0x8001121C, 0x178},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run and callers need no
// copy.
std::span<const FunctionEntry> models_functions() { return functions; }

}  // namespace translated
