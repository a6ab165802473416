/*
 * Ties each cutscene routine of the second overlay to the address and byte size it has in the MIPS
 * program, and hands the table out as one read-only span. Each row holds the C++ function, its
 * section, its start address and its length. Address and length together give the range a routine
 * covers: 0x80096D50 plus 0x8A0 is 0x800975F0, where the next row starts. The rows are grouped by
 * purpose towards the end, so they are not in address order throughout.
 */
#include "cutscene/cutscene.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl2_play_cutscene_guess, section_overlay2, 0x80096D50, 0x8A0},
    {ovl2_func_800975F0, section_overlay2, 0x800975F0, 0x2E4},
    {ovl2_func_800978D4, section_overlay2, 0x800978D4, 0x3E0},
    {ovl2_func_80097CB4, section_overlay2, 0x80097CB4, 0x2DC},
    {ovl2_func_80097F90, section_overlay2, 0x80097F90, 0x124},
    {ovl2_func_800980B4, section_overlay2, 0x800980B4, 0xD4},
    {ovl2_func_80098188, section_overlay2, 0x80098188, 0x22C},
    {ovl2_func_800983B4, section_overlay2, 0x800983B4, 0x2D4},
    {ovl2_func_80098688, section_overlay2, 0x80098688, 0x594},
    {ovl2_func_80098C1C, section_overlay2, 0x80098C1C, 0x7D4},
    {ovl2_func_800993F0, section_overlay2, 0x800993F0, 0x590},
    {ovl2_func_80099980, section_overlay2, 0x80099980, 0xBEC},
    {ovl2_func_8009A56C, section_overlay2, 0x8009A56C, 0x310},
    {ovl2_func_8009A87C, section_overlay2, 0x8009A87C, 0x210},
    {ovl2_func_8009AA8C, section_overlay2, 0x8009AA8C, 0x2C0},
    {ovl2_func_8009AD4C, section_overlay2, 0x8009AD4C, 0x438},
    {ovl2_func_8009B184, section_overlay2, 0x8009B184, 0x338},
    {ovl2_func_8009B4BC, section_overlay2, 0x8009B4BC, 0x164},
    {ovl2_func_8009B620, section_overlay2, 0x8009B620, 0x1F8},
    {ovl2_func_8009BC50, section_overlay2, 0x8009BC50, 0x109C},
    {ovl2_func_8009CCEC, section_overlay2, 0x8009CCEC, 0x868},
    {ovl2_func_8009D554, section_overlay2, 0x8009D554, 0x1E8},
    {ovl2_func_8009D73C, section_overlay2, 0x8009D73C, 0x730},
    {ovl2_func_8009DE6C, section_overlay2, 0x8009DE6C, 0x398},
    {ovl2_func_8009F908, section_overlay2, 0x8009F908, 0x64},
    {ovl2_func_8009FA08, section_overlay2, 0x8009FA08, 0x108},
    {ovl2_func_8009FB10, section_overlay2, 0x8009FB10, 0x8},
    {ovl2_func_8009FB18, section_overlay2, 0x8009FB18, 0x44},
    {ovl2_func_8009FB5C, section_overlay2, 0x8009FB5C, 0x54},
    {ovl2_func_8009FBB0, section_overlay2, 0x8009FBB0, 0x78},
    {ovl2_func_8009FC28, section_overlay2, 0x8009FC28, 0x1CC},
    {ovl2_func_8009FDF4, section_overlay2, 0x8009FDF4, 0x11C},
    {ovl2_func_8009FF10, section_overlay2, 0x8009FF10, 0x98},
    {ovl2_func_8009FFA8, section_overlay2, 0x8009FFA8, 0x28},
    {ovl2_func_8009FFD0, section_overlay2, 0x8009FFD0, 0x4C},
    {ovl2_func_800A001C, section_overlay2, 0x800A001C, 0x50},
    {ovl2_func_800A006C, section_overlay2, 0x800A006C, 0x60},
    {ovl2_func_800A00CC, section_overlay2, 0x800A00CC, 0x78},
    {ovl2_func_800A0144, section_overlay2, 0x800A0144, 0xFC},
    {ovl2_func_800A0240, section_overlay2, 0x800A0240, 0x2C},
    {ovl2_func_800A026C, section_overlay2, 0x800A026C, 0x44},
    {ovl2_func_800A02B0, section_overlay2, 0x800A02B0, 0x98},
    {ovl2_func_800A0348, section_overlay2, 0x800A0348, 0xA8},
    {ovl2_func_800A03F0, section_overlay2, 0x800A03F0, 0x138},
    {ovl2_func_800A0528, section_overlay2, 0x800A0528, 0x10},
    {ovl2_func_800A0538, section_overlay2, 0x800A0538, 0xBC},
    {ovl2_func_800A05F4, section_overlay2, 0x800A05F4, 0x50},
    {ovl2_func_800A0650, section_overlay2, 0x800A0650, 0x40},
    // The pictures.
    {ovl2_func_8009EF54, section_overlay2, 0x8009EF54, 0x5A4},
    {ovl2_func_8009F4F8, section_overlay2, 0x8009F4F8, 0x360},
    {ovl2_func_800A0644, section_overlay2, 0x800A0644, 0xC},
    // The opening's driver.
    {ovl2_func_8009E204, section_overlay2, 0x8009E204, 0x46C},
    // The model names for the main segment.
    {ovl2_func_8009B818, section_overlay2, 0x8009B818, 0x438},
    {ovl2_func_8009F96C, section_overlay2, 0x8009F96C, 0x8C},
    {ovl2_func_8009F9F8, section_overlay2, 0x8009F9F8, 0x10},
};

}  // namespace

// The span points into the constant array above, which lasts as long as the program, so a caller
// may keep it and nothing is copied. Its length follows from the array, so a new row needs no
// count changed. A search that relies on rising addresses must sort first: the row for 0x8009EF54
// comes after the one for 0x800A0650. The range from 0x8009B620 likewise ends at 0x8009B818, whose
// row stands in the last group.
std::span<const FunctionEntry> cutscene_functions() {
    return functions;
}

}  // namespace translated
