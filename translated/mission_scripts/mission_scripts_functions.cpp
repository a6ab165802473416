/*
 * Lists translated routines of overlay section 0 in a constant table and hands it out as a
 * read-only view. Each row pairs a C++ function with its section and the address the game knows it
 * by, with 0 in the size field. Rows stand in ascending address order, so a routine's extent can
 * be read from its neighbour: 0x800F0A98 runs up to 0x800F0AC0, which is 0x28 bytes. The script
 * tests walk this same view and call every row by its address, so a new row comes under their
 * argument-register check without further work.
 */
#include "mission_scripts/mission_scripts.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800F0A98, section_overlay0, 0x800F0A98, 0},
    {ovl0_func_800F0AC0, section_overlay0, 0x800F0AC0, 0},
    {ovl0_func_800F2C50, section_overlay0, 0x800F2C50, 0},
    {ovl0_func_800F2D5C, section_overlay0, 0x800F2D5C, 0},
    {ovl0_func_800F34AC, section_overlay0, 0x800F34AC, 0},
    {ovl0_func_800F34F4, section_overlay0, 0x800F34F4, 0},
    {ovl0_func_800F3514, section_overlay0, 0x800F3514, 0},
    {ovl0_func_800F351C, section_overlay0, 0x800F351C, 0},
    {ovl0_func_800F3560, section_overlay0, 0x800F3560, 0},
    {ovl0_func_800F3698, section_overlay0, 0x800F3698, 0},
    {ovl0_func_800F36B8, section_overlay0, 0x800F36B8, 0},
    {ovl0_func_800F36F4, section_overlay0, 0x800F36F4, 0},
    {ovl0_func_800F3714, section_overlay0, 0x800F3714, 0},
    {ovl0_func_800F3734, section_overlay0, 0x800F3734, 0},
    {ovl0_func_800F3758, section_overlay0, 0x800F3758, 0},
    {ovl0_func_800F3778, section_overlay0, 0x800F3778, 0},
    {ovl0_func_800F37A4, section_overlay0, 0x800F37A4, 0},
    {ovl0_func_800F37AC, section_overlay0, 0x800F37AC, 0},
    {ovl0_func_800F3808, section_overlay0, 0x800F3808, 0},
    {ovl0_func_800F3890, section_overlay0, 0x800F3890, 0},
    {ovl0_func_800F3AB4, section_overlay0, 0x800F3AB4, 0},
    {ovl0_func_800F428C, section_overlay0, 0x800F428C, 0},
    {ovl0_func_800F42AC, section_overlay0, 0x800F42AC, 0},
    {ovl0_func_800F42CC, section_overlay0, 0x800F42CC, 0},
    {ovl0_func_800F42EC, section_overlay0, 0x800F42EC, 0},
    {ovl0_func_800F430C, section_overlay0, 0x800F430C, 0},
    {ovl0_func_800F432C, section_overlay0, 0x800F432C, 0},
    {ovl0_func_800F434C, section_overlay0, 0x800F434C, 0},
    {ovl0_func_800F436C, section_overlay0, 0x800F436C, 0},
    {ovl0_func_800F43B0, section_overlay0, 0x800F43B0, 0},
    {ovl0_func_800F43F4, section_overlay0, 0x800F43F4, 0},
    {ovl0_func_800F4438, section_overlay0, 0x800F4438, 0},
    {ovl0_func_800F4470, section_overlay0, 0x800F4470, 0},
    {ovl0_func_800F44B4, section_overlay0, 0x800F44B4, 0},
    {ovl0_func_800F44F8, section_overlay0, 0x800F44F8, 0},
    {ovl0_func_800F451C, section_overlay0, 0x800F451C, 0},
    {ovl0_func_800F455C, section_overlay0, 0x800F455C, 0},
    {ovl0_func_800F4580, section_overlay0, 0x800F4580, 0},
    {ovl0_func_800F45C0, section_overlay0, 0x800F45C0, 0},
    {ovl0_func_800F45E4, section_overlay0, 0x800F45E4, 0},
    {ovl0_func_800F4624, section_overlay0, 0x800F4624, 0},
    {ovl0_func_800F462C, section_overlay0, 0x800F462C, 0},
    {ovl0_func_800F5DD0, section_overlay0, 0x800F5DD0, 0},
    {ovl0_func_800F5F8C, section_overlay0, 0x800F5F8C, 0},
    {ovl0_func_800F602C, section_overlay0, 0x800F602C, 0},
    {ovl0_func_800F6034, section_overlay0, 0x800F6034, 0},
    {ovl0_func_800F603C, section_overlay0, 0x800F603C, 0},
    {ovl0_func_800F606C, section_overlay0, 0x800F606C, 0},
    {ovl0_func_800F6088, section_overlay0, 0x800F6088, 0},
    {ovl0_func_800F60A4, section_overlay0, 0x800F60A4, 0},
};

}  // namespace

// The view points at a constexpr array with static storage, so it stays valid for the whole run
// and callers may keep it without copying. It carries its own length, so adding or removing a row
// needs no separate count to be updated.
std::span<const FunctionEntry> mission_scripts_functions() {
    return functions;
}

}  // namespace translated
