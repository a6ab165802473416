/*
 * Lists the overlay's picture routines for whoever registers them, each entry tying a translated
 * function to its section, its MIPS address and its byte size. Entries run in ascending address
 * order, and a size normally reaches exactly the next entry: 0x800A3760 plus 0x468 is 0x800A3BC8.
 * The one gap is 0x28 bytes before 0x800A519C, so an entry's end must not be taken from its
 * neighbour's start.
 */
#include "pictures/pictures.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800A3760, section_overlay1, 0x800A3760, 0x468},
    {ovl1_func_800A3BC8, section_overlay1, 0x800A3BC8, 0x2B8},
    {ovl1_func_800A3E80, section_overlay1, 0x800A3E80, 0x5A4},
    {ovl1_func_800A4424, section_overlay1, 0x800A4424, 0x35C},
    {ovl1_func_800A4780, section_overlay1, 0x800A4780, 0x1D4},
    {ovl1_func_800A4954, section_overlay1, 0x800A4954, 0x2D8},
    {ovl1_func_800A4C2C, section_overlay1, 0x800A4C2C, 0x174},
    {ovl1_func_800A4DA0, section_overlay1, 0x800A4DA0, 0x50},
    {ovl1_func_800A4DF0, section_overlay1, 0x800A4DF0, 0x14},
    {ovl1_func_800A4E04, section_overlay1, 0x800A4E04, 0x34},
    {ovl1_func_800A4E38, section_overlay1, 0x800A4E38, 0x0C},
    {ovl1_func_800A4E44, section_overlay1, 0x800A4E44, 0x148},
    {ovl1_func_800A4F8C, section_overlay1, 0x800A4F8C, 0x5C},
    {ovl1_func_800A4FE8, section_overlay1, 0x800A4FE8, 0x48},
    {ovl1_func_800A5030, section_overlay1, 0x800A5030, 0x48},
    {ovl1_func_800A5078, section_overlay1, 0x800A5078, 0xB4},
    {ovl1_func_800A512C, section_overlay1, 0x800A512C, 0x48},
    {ovl1_func_800A519C, section_overlay1, 0x800A519C, 0x120},
    {ovl1_func_800A52BC, section_overlay1, 0x800A52BC, 0xFC},
    {ovl1_func_800A53B8, section_overlay1, 0x800A53B8, 0x10},
    {ovl1_func_800A53C8, section_overlay1, 0x800A53C8, 0x60},
    {ovl1_func_800A5428, section_overlay1, 0x800A5428, 0xB8},
    {ovl1_func_800A54E0, section_overlay1, 0x800A54E0, 0x68},
    {ovl1_func_800A5548, section_overlay1, 0x800A5548, 0x98},
    {ovl1_func_800A55E0, section_overlay1, 0x800A55E0, 0x44},
    {ovl1_func_800A5624, section_overlay1, 0x800A5624, 0x1C},
    {ovl1_func_800A5640, section_overlay1, 0x800A5640, 0x12C},
    {ovl1_func_800A576C, section_overlay1, 0x800A576C, 0x1B4},
};

}  // namespace

// The span views the constant array above, which lives as long as the program, so callers may keep
// it; nothing is copied and its length follows the table by itself.
std::span<const FunctionEntry> pictures_functions() {
    return functions;
}

}  // namespace translated
