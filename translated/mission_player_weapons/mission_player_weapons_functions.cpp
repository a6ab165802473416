/*
 * Registers the overlay's weapon routines, pairing each with its section and console address so
 * that a call to that address can be matched to its translation. The entries stand in ascending
 * address order.
 */
#include "mission_player_weapons/mission_player_weapons.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800ED9E0, section_overlay0, 0x800ED9E0, 0},
    {ovl0_func_800EDCC8, section_overlay0, 0x800EDCC8, 0},
    {ovl0_func_800EDE20, section_overlay0, 0x800EDE20, 0},
    {ovl0_func_800EE124, section_overlay0, 0x800EE124, 0},
    {ovl0_func_800EE2E0, section_overlay0, 0x800EE2E0, 0},
    {ovl0_func_800EEEDC, section_overlay0, 0x800EEEDC, 0},
    {ovl0_func_800F0000, section_overlay0, 0x800F0000, 0},
    {ovl0_func_800F00CC, section_overlay0, 0x800F00CC, 0},
    {ovl0_func_800F0864, section_overlay0, 0x800F0864, 0},
    {ovl0_func_800F090C, section_overlay0, 0x800F090C, 0},
    {ovl0_func_800F09F4, section_overlay0, 0x800F09F4, 0},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const FunctionEntry> mission_player_weapons_functions() {
    return functions;
}

}  // namespace translated
