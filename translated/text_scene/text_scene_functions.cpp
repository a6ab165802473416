/*
 * Provides the table that ties each of the scene's host functions to its overlay section, its
 * address and its size in bytes. From the second row on, the rows adjoin, so a size can be proved
 * by the next address: 0x800A8B80 + 0xA48 = 0x800A95C8.
 */
#include "text_scene/text_scene.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800A5174, section_overlay1, 0x800A5174, 0x28},
    {ovl1_func_800A8B80, section_overlay1, 0x800A8B80, 0xA48},
    {ovl1_func_800A95C8, section_overlay1, 0x800A95C8, 0xDC},
    {ovl1_func_800A96A4, section_overlay1, 0x800A96A4, 0x6A4},
    {ovl1_func_800A9D48, section_overlay1, 0x800A9D48, 0x530},
    {ovl1_func_800AA278, section_overlay1, 0x800AA278, 0x2F8},
    {ovl1_func_800AA570, section_overlay1, 0x800AA570, 0x3B8},
    {ovl1_func_800AA928, section_overlay1, 0x800AA928, 0x174},
    {ovl1_func_800AAA9C, section_overlay1, 0x800AAA9C, 0x4C},
    {ovl1_func_800AAAE8, section_overlay1, 0x800AAAE8, 0x3C},
    {ovl1_func_800AAB24, section_overlay1, 0x800AAB24, 0x6C},
    {ovl1_func_800AAB90, section_overlay1, 0x800AAB90, 0xD0},
    {ovl1_func_800AAC60, section_overlay1, 0x800AAC60, 0x78},
    {ovl1_func_800AACD8, section_overlay1, 0x800AACD8, 0x1C},
    {ovl1_func_800AACF4, section_overlay1, 0x800AACF4, 0x3C},
    {ovl1_func_800AAD30, section_overlay1, 0x800AAD30, 0x40},
};

}  // namespace

// The span points at the constant table itself, which lasts as long as the program, so callers may
// keep it.
std::span<const FunctionEntry> text_scene_functions() {
    return functions;
}

}  // namespace translated
