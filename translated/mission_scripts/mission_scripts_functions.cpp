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

std::span<const FunctionEntry> mission_scripts_functions() {
    return functions;
}

}  // namespace translated
