/*
 * Ties each overlay routine of the object kinds to section_overlay0 and to the address that its
 * name carries. The table is constant data in ascending address order, which matters because a
 * routine's extent runs to the next registered one. The accessor at the end is the way to it from
 * outside, so a routine that is declared in the header but has no entry here is not handed out.
 */
#include "mission_object_kinds/mission_object_kinds.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800B9680, section_overlay0, 0x800B9680, 0},
    {ovl0_func_800B98B8, section_overlay0, 0x800B98B8, 0},
    {ovl0_func_800B9A38, section_overlay0, 0x800B9A38, 0},
    {ovl0_func_800B9DC4, section_overlay0, 0x800B9DC4, 0},
    {ovl0_func_800BA238, section_overlay0, 0x800BA238, 0},
    {ovl0_func_800BA750, section_overlay0, 0x800BA750, 0},
    {ovl0_func_800BA850, section_overlay0, 0x800BA850, 0},
    {ovl0_func_800BBA70, section_overlay0, 0x800BBA70, 0},
    // kind 14
    {ovl0_func_800BBB50, section_overlay0, 0x800BBB50, 0},
    {ovl0_func_800BBC8C, section_overlay0, 0x800BBC8C, 0},
    {ovl0_func_800BBE48, section_overlay0, 0x800BBE48, 0},
    {ovl0_func_800BC010, section_overlay0, 0x800BC010, 0},
    {ovl0_func_800BC4D8, section_overlay0, 0x800BC4D8, 0},
    // kind 31
    {ovl0_func_800C0870, section_overlay0, 0x800C0870, 0},
    {ovl0_func_800C0B5C, section_overlay0, 0x800C0B5C, 0},
    {ovl0_func_800C11E8, section_overlay0, 0x800C11E8, 0},
    {ovl0_func_800C1670, section_overlay0, 0x800C1670, 0},
    {ovl0_func_800C44CC, section_overlay0, 0x800C44CC, 0},
    // route objects
    {ovl0_func_800C4610, section_overlay0, 0x800C4610, 0},
    {ovl0_func_800C4850, section_overlay0, 0x800C4850, 0},
    {ovl0_func_800C49EC, section_overlay0, 0x800C49EC, 0},
    {ovl0_func_800C4BB0, section_overlay0, 0x800C4BB0, 0},
    {ovl0_func_800C4D3C, section_overlay0, 0x800C4D3C, 0},
    {ovl0_func_800C5220, section_overlay0, 0x800C5220, 0},
    // kind 42
    {ovl0_func_800CDD10, section_overlay0, 0x800CDD10, 0},
    {ovl0_func_800CE100, section_overlay0, 0x800CE100, 0},
    {ovl0_func_800CEC6C, section_overlay0, 0x800CEC6C, 0},
};

}  // namespace

// The span points at the constant table itself, so it stays valid for the whole run and nobody has
// to free it.
std::span<const FunctionEntry> mission_object_kinds_functions() { return functions; }

}  // namespace translated
