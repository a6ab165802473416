/*
 * Lists the picture decoder's routines as a constant table, pairing each translated function with
 * its overlay section, its MIPS address and its size in bytes, and hands the table out as a span.
 * The entries ascend by address without gaps: 0x800A5920 plus 0x2D0 is 0x800A5BF0, the next entry.
 * A changed address or size must keep that chain whole.
 */
#include "picture_decoder/picture_decoder.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800A5920, section_overlay1, 0x800A5920, 0x2D0},
    {ovl1_func_800A5BF0, section_overlay1, 0x800A5BF0, 0x1A8},
    {ovl1_func_800A5D98, section_overlay1, 0x800A5D98, 0x17C},
    {ovl1_func_800A5F14, section_overlay1, 0x800A5F14, 0x14C},
    {ovl1_func_800A6060, section_overlay1, 0x800A6060, 0x374},
    {ovl1_func_800A63D4, section_overlay1, 0x800A63D4, 0x150},
    {ovl1_func_800A6524, section_overlay1, 0x800A6524, 0x184},
    {ovl1_func_800A66A8, section_overlay1, 0x800A66A8, 0x2B8},
    {ovl1_func_800A6960, section_overlay1, 0x800A6960, 0x1F8},
    {ovl1_func_800A6B58, section_overlay1, 0x800A6B58, 0x4E4},
    {ovl1_func_800A703C, section_overlay1, 0x800A703C, 0x1D0},
    {ovl1_func_800A720C, section_overlay1, 0x800A720C, 0x1C8},
    {ovl1_func_800A73D4, section_overlay1, 0x800A73D4, 0x13C},
    {ovl1_func_800A7510, section_overlay1, 0x800A7510, 0x1A8},
    {ovl1_func_800A76B8, section_overlay1, 0x800A76B8, 0xE8},
    {ovl1_func_800A77A0, section_overlay1, 0x800A77A0, 0xDC},
    {ovl1_func_800A787C, section_overlay1, 0x800A787C, 0x1D8},
    {ovl1_func_800A7A54, section_overlay1, 0x800A7A54, 0x1B8},
    {ovl1_func_800A7C0C, section_overlay1, 0x800A7C0C, 0xE0C},
    {ovl1_func_800A8A18, section_overlay1, 0x800A8A18, 0x104},
    {ovl1_func_800A8B1C, section_overlay1, 0x800A8B1C, 0x80},
};

}  // namespace

// The span only views the table, which has static storage, so callers may keep it and have nothing
// to free.
std::span<const FunctionEntry> picture_decoder_functions() {
    return functions;
}

}  // namespace translated
