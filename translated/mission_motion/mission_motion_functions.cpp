/*
 * Ties the address of a routine in overlay 0 to the translated C++ function that stands in for it.
 * The rows sit in a constant table in rising address order, and the number in a row repeats the
 * one in its function's name. The accessor at the end hands out a view of that table, so nothing
 * is built or registered here. A routine declared in the header needs its own row as well, since
 * the declaration alone does not put it in the table.
 */
#include "mission_motion/mission_motion.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800E3610, section_overlay0, 0x800E3610, 0},
    {ovl0_func_800E4D80, section_overlay0, 0x800E4D80, 0},
    {ovl0_func_800E4FCC, section_overlay0, 0x800E4FCC, 0},
    {ovl0_func_800E57C8, section_overlay0, 0x800E57C8, 0},
    {ovl0_func_800E5C24, section_overlay0, 0x800E5C24, 0},
    {ovl0_func_800E69C4, section_overlay0, 0x800E69C4, 0},
    {ovl0_func_800E6EF4, section_overlay0, 0x800E6EF4, 0},
    {ovl0_func_800E75B0, section_overlay0, 0x800E75B0, 0},
    {ovl0_func_800E78B4, section_overlay0, 0x800E78B4, 0},
    {ovl0_func_800E84D4, section_overlay0, 0x800E84D4, 0},
    {ovl0_func_800E8CB0, section_overlay0, 0x800E8CB0, 0},
    {ovl0_func_800E97F4, section_overlay0, 0x800E97F4, 0},
    {ovl0_func_800E9F18, section_overlay0, 0x800E9F18, 0},
    {ovl0_func_800EAFFC, section_overlay0, 0x800EAFFC, 0},
    {ovl0_func_800EB004, section_overlay0, 0x800EB004, 0},
    {ovl0_func_800EB1FC, section_overlay0, 0x800EB1FC, 0},
    {ovl0_func_800EB33C, section_overlay0, 0x800EB33C, 0},
    {ovl0_func_800EB37C, section_overlay0, 0x800EB37C, 0},
    {ovl0_func_800EB3A4, section_overlay0, 0x800EB3A4, 0},
    {ovl0_func_800EB454, section_overlay0, 0x800EB454, 0},
    {ovl0_func_800EB4A0, section_overlay0, 0x800EB4A0, 0},
    {ovl0_func_800EB550, section_overlay0, 0x800EB550, 0},
    {ovl0_func_800EB59C, section_overlay0, 0x800EB59C, 0},
    {ovl0_func_800EB640, section_overlay0, 0x800EB640, 0},
    {ovl0_func_800EB67C, section_overlay0, 0x800EB67C, 0},
    {ovl0_func_800EB694, section_overlay0, 0x800EB694, 0},
    {ovl0_func_800EB6BC, section_overlay0, 0x800EB6BC, 0},
    {ovl0_func_800EB774, section_overlay0, 0x800EB774, 0},
    {ovl0_func_800EB7B8, section_overlay0, 0x800EB7B8, 0},
    {ovl0_func_800EB8F0, section_overlay0, 0x800EB8F0, 0},
};

}  // namespace

// The span points into an array of static storage, so it stays valid for the whole run and the
// caller has nothing to free. Its length comes from the array type, so a new row needs no count
// changed.
std::span<const FunctionEntry> mission_motion_functions() {
    return functions;
}

}  // namespace translated
