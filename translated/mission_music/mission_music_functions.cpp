/*
 * Ties the mission music's native functions to their places in the overlay. Each table entry pairs
 * a function with section_overlay0, its address there and a size of zero, and
 * mission_music_functions hands the whole table out for registration. The entries stand in
 * ascending address order, so the routine at 0x800DEC10, for example, is followed by the one at
 * 0x800DECC0, 0xB0 bytes on.
 */
#include "mission_music/mission_music.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800DEC10, section_overlay0, 0x800DEC10, 0},
    {ovl0_func_800DECC0, section_overlay0, 0x800DECC0, 0},
    {ovl0_func_800DF670, section_overlay0, 0x800DF670, 0},
    {ovl0_func_800DF750, section_overlay0, 0x800DF750, 0},
    {ovl0_func_800DF84C, section_overlay0, 0x800DF84C, 0},
    {ovl0_func_800DFA28, section_overlay0, 0x800DFA28, 0},
    {ovl0_func_800E01F0, section_overlay0, 0x800E01F0, 0},
    {ovl0_func_800E0514, section_overlay0, 0x800E0514, 0},
    {ovl0_func_800E083C, section_overlay0, 0x800E083C, 0},
    {ovl0_func_800E09F4, section_overlay0, 0x800E09F4, 0},
    {ovl0_func_800E0B08, section_overlay0, 0x800E0B08, 0},
    {ovl0_func_800E0C70, section_overlay0, 0x800E0C70, 0},
    {ovl0_func_800E0DB8, section_overlay0, 0x800E0DB8, 0},
    {ovl0_func_800E1230, section_overlay0, 0x800E1230, 0},
    {ovl0_func_800E141C, section_overlay0, 0x800E141C, 0},
    {ovl0_func_800E1600, section_overlay0, 0x800E1600, 0},
    {ovl0_func_800E1654, section_overlay0, 0x800E1654, 0},
    {ovl0_func_800E1674, section_overlay0, 0x800E1674, 0},
    {ovl0_func_800E1744, section_overlay0, 0x800E1744, 0},
    {ovl0_func_800E1794, section_overlay0, 0x800E1794, 0},
};

}  // namespace

std::span<const FunctionEntry> mission_music_functions() {
    // The span only points at the static table, which lives as long as the program, so callers may
    // keep it.
    return functions;
}

}  // namespace translated
