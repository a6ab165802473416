/*
 * Gathers the terrain routines into one constant table, each row tying a translated function to
 * its section, its start address and its size in bytes. Rows run in ascending address order and
 * don't overlap, but they don't cover the range without holes: the row at 0x8003AB80 ends at
 * 0x8003AEBC, while the next starts at 0x8003B144. An address inside the overall range may
 * therefore belong to no row. The table is private to the file, and the span returned at the end
 * is the way to reach it.
 */
#include "terrain/terrain.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80039374, section_main, 0x80039374, 0x174},
    {func_800394E8, section_main, 0x800394E8, 0x180},
    {func_80039668, section_main, 0x80039668, 0x5D4},
    {func_80039C3C, section_main, 0x80039C3C, 0x2E4},
    {func_80039F20, section_main, 0x80039F20, 0x62C},
    {func_8003A54C, section_main, 0x8003A54C, 0x634},
    {func_8003AB80, section_main, 0x8003AB80, 0x33C},
    {func_8003B144, section_main, 0x8003B144, 0x970},
    {func_8003BAB4, section_main, 0x8003BAB4, 0x4C0},
    {func_8003BF74, section_main, 0x8003BF74, 0x7E4},
    {func_8003C958, section_main, 0x8003C958, 0x140},
    {func_8003CB60, section_main, 0x8003CB60, 0x390},
    {func_8003CEF0, section_main, 0x8003CEF0, 0x4D0},
    {func_8003D3C0, section_main, 0x8003D3C0, 0x1E4},
    {func_8003D5A4, section_main, 0x8003D5A4, 0xFC},
    {func_8003D6A0, section_main, 0x8003D6A0, 0x174},
    {func_8003D814, section_main, 0x8003D814, 0x19C},
    {func_8003F220, section_main, 0x8003F220, 0x2B4},
    {func_8003F4D4, section_main, 0x8003F4D4, 0x330},
    {func_8003F804, section_main, 0x8003F804, 0xD4},
    {func_8003F8D8, section_main, 0x8003F8D8, 0x440},
    {func_8003FD18, section_main, 0x8003FD18, 0x264},
    {func_8003FF7C, section_main, 0x8003FF7C, 0x758},
    {func_800406D4, section_main, 0x800406D4, 0x258},
    {func_8004092C, section_main, 0x8004092C, 0x54},
    {func_80040980, section_main, 0x80040980, 0x4C},
    {func_800409CC, section_main, 0x800409CC, 0x104},
    {func_80040AD0, section_main, 0x80040AD0, 0x114},
    {func_80040BE4, section_main, 0x80040BE4, 0x3A8},
    {func_80040F8C, section_main, 0x80040F8C, 0x3FC},
    {func_80041388, section_main, 0x80041388, 0x70C},
    {func_80041A94, section_main, 0x80041A94, 0x3D4},
    {func_80041E68, section_main, 0x80041E68, 0x750},
    {func_800425B8, section_main, 0x800425B8, 0x3C8},
    {func_80042A18, section_main, 0x80042A18, 0x2EC},
    {func_80042D04, section_main, 0x80042D04, 0x9A4},
    {func_800436A8, section_main, 0x800436A8, 0x3F4},
    {func_80043A9C, section_main, 0x80043A9C, 0x534},
    {func_80043FD0, section_main, 0x80043FD0, 0x100},
};

}  // namespace

// The span views the static array without copying it, so it stays valid for the whole run, and its
// length follows the rows by itself.
std::span<const FunctionEntry> terrain_functions() {
    return functions;
}

}  // namespace translated
