/*
 * Ties the HUD, menu, radar and view model routines declared in the header to their places in
 * overlay 0 and hands the table out as one read-only span. Each row pairs a function with its
 * section and the address that also appears in its name, so the two must agree when a row is added
 * or edited. A routine that is declared but has no row here is absent from the span.
 */
#include "mission_hud/mission_hud.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800B1540, section_overlay0, 0x800B1540, 0},
    {ovl0_func_800B58EC, section_overlay0, 0x800B58EC, 0},
    {ovl0_func_800B7D60, section_overlay0, 0x800B7D60, 0},
    {ovl0_func_800B7E7C, section_overlay0, 0x800B7E7C, 0},
    {ovl0_func_800B8150, section_overlay0, 0x800B8150, 0},
    {ovl0_func_800B88C4, section_overlay0, 0x800B88C4, 0},
    {ovl0_func_800B89E8, section_overlay0, 0x800B89E8, 0},
    {ovl0_func_800B8AF4, section_overlay0, 0x800B8AF4, 0},
    {ovl0_func_800B8B04, section_overlay0, 0x800B8B04, 0},
    {ovl0_func_800B8B30, section_overlay0, 0x800B8B30, 0},
    {ovl0_func_800B33F0, section_overlay0, 0x800B33F0, 0},
    {ovl0_func_800B35C8, section_overlay0, 0x800B35C8, 0},
    {ovl0_func_800B4218, section_overlay0, 0x800B4218, 0},
    {ovl0_func_800B5D80, section_overlay0, 0x800B5D80, 0},
    {ovl0_func_800B5A60, section_overlay0, 0x800B5A60, 0},
    {ovl0_func_800B5C0C, section_overlay0, 0x800B5C0C, 0},
    {ovl0_func_800B7840, section_overlay0, 0x800B7840, 0},
    {ovl0_func_800B663C, section_overlay0, 0x800B663C, 0},
    {ovl0_func_800B6E30, section_overlay0, 0x800B6E30, 0},
    {ovl0_func_800B71C8, section_overlay0, 0x800B71C8, 0},
    {ovl0_func_800B6A90, section_overlay0, 0x800B6A90, 0},
    {ovl0_func_800B1724, section_overlay0, 0x800B1724, 0},
    {ovl0_func_800B1464, section_overlay0, 0x800B1464, 0},
    {ovl0_func_800B0E30, section_overlay0, 0x800B0E30, 0},
    {ovl0_func_800B5938, section_overlay0, 0x800B5938, 0},
    {ovl0_func_800B7D18, section_overlay0, 0x800B7D18, 0},
    {ovl0_func_800B7D48, section_overlay0, 0x800B7D48, 0},
    {ovl0_func_800B57FC, section_overlay0, 0x800B57FC, 0},
    {ovl0_func_800B5878, section_overlay0, 0x800B5878, 0},
    {ovl0_func_800B7C70, section_overlay0, 0x800B7C70, 0},
    {ovl0_func_800B58A8, section_overlay0, 0x800B58A8, 0},
    {ovl0_func_800B5984, section_overlay0, 0x800B5984, 0},
    {ovl0_func_800B7B74, section_overlay0, 0x800B7B74, 0},
    {ovl0_func_800B7BE4, section_overlay0, 0x800B7BE4, 0},
    {ovl0_func_800B7BF0, section_overlay0, 0x800B7BF0, 0},
};

}  // namespace

// The span points straight at the constant table, which lives as long as the program, so a caller
// may keep it without copying. The rows are not sorted by address: 0x800B8B30 is followed by
// 0x800B33F0, so a search that needs order must sort its own copy first.
std::span<const FunctionEntry> mission_hud_functions() {
    return functions;
}

}  // namespace translated
