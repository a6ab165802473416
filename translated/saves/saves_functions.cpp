/*
 * Pairs each translated save routine with the section, start address and byte size it has in the
 * MIPS program, and hands the table out as a read-only view. The rows stand in ascending address
 * order without gaps: 0x80062380 plus 0x22C is 0x800625AC, the start of the second row, and so on
 * down to the last. A changed size or a row out of place breaks that chain, so adding or splitting
 * a routine means adjusting the neighbouring row as well.
 */
#include "saves/saves.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80062380, section_main, 0x80062380, 0x22C},
    {func_800625AC, section_main, 0x800625AC, 0x1A0},
    {func_8006274C, section_main, 0x8006274C, 0x84},
    {func_800627D0, section_main, 0x800627D0, 0x2D4},
    {func_80062AA4, section_main, 0x80062AA4, 0x1A4},
    {func_80062C48, section_main, 0x80062C48, 0x1A4},
    {func_80062DEC, section_main, 0x80062DEC, 0x108},
    {func_80062EF4, section_main, 0x80062EF4, 0xD4},
    {func_80062FC8, section_main, 0x80062FC8, 0xFC},
    {func_800630C4, section_main, 0x800630C4, 0x274},
    {func_80063338, section_main, 0x80063338, 0x10},
    {func_80063348, section_main, 0x80063348, 0x10},
    {func_80063358, section_main, 0x80063358, 0x118},
    {func_80063470, section_main, 0x80063470, 0x94},
    {func_80063504, section_main, 0x80063504, 0x34},
    {func_80063538, section_main, 0x80063538, 0x9C},
    {func_800635D4, section_main, 0x800635D4, 0x4C},
    {func_80063620, section_main, 0x80063620, 0x7C},
    {func_8006369C, section_main, 0x8006369C, 0xC},
    {func_800636A8, section_main, 0x800636A8, 0xB0},
    {func_80063758, section_main, 0x80063758, 0x48},
    {func_800637A0, section_main, 0x800637A0, 0x7C},
    {func_8006381C, section_main, 0x8006381C, 0x40},
    {func_8006385C, section_main, 0x8006385C, 0x28},
    {func_80063884, section_main, 0x80063884, 0x20},
    {func_800638A4, section_main, 0x800638A4, 0x3C},
    {func_800638E0, section_main, 0x800638E0, 0x48},
    {func_80063928, section_main, 0x80063928, 0x38},
    {func_80063960, section_main, 0x80063960, 0x98},
    {func_800639F8, section_main, 0x800639F8, 0x6C},
    {func_80063A64, section_main, 0x80063A64, 0x44},
    {func_80063AA8, section_main, 0x80063AA8, 0x40},
    {func_80063AE8, section_main, 0x80063AE8, 0x28},
    {func_80063B10, section_main, 0x80063B10, 0x74},
    {func_80063B84, section_main, 0x80063B84, 0x54},
    {func_80063BD8, section_main, 0x80063BD8, 0x8C},
    {func_80063C64, section_main, 0x80063C64, 0xCC},
    {func_80063D30, section_main, 0x80063D30, 0x58},
    {func_80063D88, section_main, 0x80063D88, 0xBC},
    {func_80063E44, section_main, 0x80063E44, 0x14},
    {func_80063E58, section_main, 0x80063E58, 0x4C},
    {func_80063EA4, section_main, 0x80063EA4, 0x50},
    {func_80063EF4, section_main, 0x80063EF4, 0x28},
    {func_80063F1C, section_main, 0x80063F1C, 0x74},
};

}  // namespace

// The span points into the constant table above, which has static storage, so it stays valid for
// the whole run and the caller has nothing to free. Its length follows the number of rows.
std::span<const FunctionEntry> saves_functions() {
    return functions;
}

}  // namespace translated
