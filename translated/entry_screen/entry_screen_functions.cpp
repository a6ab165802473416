/*
 * Lists the entry screen's translated routines for lookup, each with its overlay section, its
 * address and its size in bytes. The rows rise by address without gaps: 0x8009FCE0 plus 0x760 is
 * 0x800A0440, the next row's address, so a changed row must still meet its neighbour.
 */
#include "entry_screen/entry_screen.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_8009FCE0, section_overlay1, 0x8009FCE0, 0x760},
    {ovl1_func_800A0440, section_overlay1, 0x800A0440, 0x2EC},
    {ovl1_func_800A072C, section_overlay1, 0x800A072C, 0xAA4},
    {ovl1_func_800A11D0, section_overlay1, 0x800A11D0, 0x508},
    {ovl1_func_800A16D8, section_overlay1, 0x800A16D8, 0x1A4},
    {ovl1_func_800A187C, section_overlay1, 0x800A187C, 0x100},
    {ovl1_func_800A197C, section_overlay1, 0x800A197C, 0xBA4},
    {ovl1_func_800A2520, section_overlay1, 0x800A2520, 0x22C},
    {ovl1_func_800A274C, section_overlay1, 0x800A274C, 0x1B0},
    {ovl1_func_800A28FC, section_overlay1, 0x800A28FC, 0x1E4},
    {ovl1_func_800A2AE0, section_overlay1, 0x800A2AE0, 0x198},
    {ovl1_func_800A2C78, section_overlay1, 0x800A2C78, 0x1FC},
    {ovl1_func_800A2E74, section_overlay1, 0x800A2E74, 0x1A0},
    {ovl1_func_800A3014, section_overlay1, 0x800A3014, 0x5E0},
    {ovl1_func_800A35F4, section_overlay1, 0x800A35F4, 0x5C},
    {ovl1_func_800A3650, section_overlay1, 0x800A3650, 0x44},
    {ovl1_func_800A3694, section_overlay1, 0x800A3694, 0xCC},
};

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const FunctionEntry> entry_screen_functions() {
    return functions;
}

}  // namespace translated
