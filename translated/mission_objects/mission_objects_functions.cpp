/*
 * Ties each translated routine of overlay 0 listed here to its address in the game's memory and
 * lends the rows out through one accessor. The rows stand in rising address order, from 0x800B0B40
 * to 0x800EBA00, and the address in a routine's name matches the one in its row, so a misplaced
 * row shows up by eye. With the last field at 0, a routine's extent depends on its neighbours: the
 * one at 0x800E1824 reaches no further than 0x800E182C, 8 bytes on. Dropping a row would therefore
 * stretch the span of the routine before it.
 */
#include "mission_objects/mission_objects.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800B0B40, section_overlay0, 0x800B0B40, 0},
    {ovl0_func_800DD438, section_overlay0, 0x800DD438, 0},
    {ovl0_func_800DDBD0, section_overlay0, 0x800DDBD0, 0},
    {ovl0_func_800DDE48, section_overlay0, 0x800DDE48, 0},
    {ovl0_func_800DDF98, section_overlay0, 0x800DDF98, 0},
    {ovl0_func_800DDFD4, section_overlay0, 0x800DDFD4, 0},
    {ovl0_func_800DE048, section_overlay0, 0x800DE048, 0},
    {ovl0_func_800DE144, section_overlay0, 0x800DE144, 0},
    {ovl0_func_800DE180, section_overlay0, 0x800DE180, 0},
    {ovl0_func_800DE89C, section_overlay0, 0x800DE89C, 0},
    {ovl0_func_800E1824, section_overlay0, 0x800E1824, 0},
    {ovl0_func_800E182C, section_overlay0, 0x800E182C, 0},
    {ovl0_func_800E1840, section_overlay0, 0x800E1840, 0},
    {ovl0_func_800E18A0, section_overlay0, 0x800E18A0, 0},
    {ovl0_func_800E217C, section_overlay0, 0x800E217C, 0},
    {ovl0_func_800E226C, section_overlay0, 0x800E226C, 0},
    {ovl0_func_800E2468, section_overlay0, 0x800E2468, 0},
    {ovl0_func_800E2664, section_overlay0, 0x800E2664, 0},
    {ovl0_func_800E2884, section_overlay0, 0x800E2884, 0},
    {ovl0_func_800E2A60, section_overlay0, 0x800E2A60, 0},
    {ovl0_func_800E2C68, section_overlay0, 0x800E2C68, 0},
    {ovl0_func_800E2DE0, section_overlay0, 0x800E2DE0, 0},
    {ovl0_func_800E3088, section_overlay0, 0x800E3088, 0},
    {ovl0_func_800E3340, section_overlay0, 0x800E3340, 0},
    {ovl0_func_800E3968, section_overlay0, 0x800E3968, 0},
    {ovl0_func_800E3AE0, section_overlay0, 0x800E3AE0, 0},
    {ovl0_func_800E3B5C, section_overlay0, 0x800E3B5C, 0},
    {ovl0_func_800E3BD8, section_overlay0, 0x800E3BD8, 0},
    {ovl0_func_800E3C0C, section_overlay0, 0x800E3C0C, 0},
    {ovl0_func_800E3C88, section_overlay0, 0x800E3C88, 0},
    {ovl0_func_800E3CF4, section_overlay0, 0x800E3CF4, 0},
    {ovl0_func_800E3DFC, section_overlay0, 0x800E3DFC, 0},
    {ovl0_func_800E3EE4, section_overlay0, 0x800E3EE4, 0},
    {ovl0_func_800E402C, section_overlay0, 0x800E402C, 0},
    {ovl0_func_800E4134, section_overlay0, 0x800E4134, 0},
    {ovl0_func_800E424C, section_overlay0, 0x800E424C, 0},
    {ovl0_func_800E42DC, section_overlay0, 0x800E42DC, 0},
    {ovl0_func_800E431C, section_overlay0, 0x800E431C, 0},
    {ovl0_func_800E4368, section_overlay0, 0x800E4368, 0},
    {ovl0_func_800E4374, section_overlay0, 0x800E4374, 0},
    {ovl0_func_800E4474, section_overlay0, 0x800E4474, 0},
    {ovl0_func_800E44EC, section_overlay0, 0x800E44EC, 0},
    {ovl0_func_800E4510, section_overlay0, 0x800E4510, 0},
    {ovl0_func_800E4590, section_overlay0, 0x800E4590, 0},
    {ovl0_func_800E45A0, section_overlay0, 0x800E45A0, 0},
    {ovl0_func_800E45B0, section_overlay0, 0x800E45B0, 0},
    {ovl0_func_800E4674, section_overlay0, 0x800E4674, 0},
    {ovl0_func_800E4758, section_overlay0, 0x800E4758, 0},
    {ovl0_func_800E4824, section_overlay0, 0x800E4824, 0},
    {ovl0_func_800E4860, section_overlay0, 0x800E4860, 0},
    {ovl0_func_800E48B4, section_overlay0, 0x800E48B4, 0},
    {ovl0_func_800E49FC, section_overlay0, 0x800E49FC, 0},
    {ovl0_func_800E4AA0, section_overlay0, 0x800E4AA0, 0},
    {ovl0_func_800E4AAC, section_overlay0, 0x800E4AAC, 0},
    {ovl0_func_800E4AB8, section_overlay0, 0x800E4AB8, 0},
    {ovl0_func_800E4B98, section_overlay0, 0x800E4B98, 0},
    {ovl0_func_800E4C30, section_overlay0, 0x800E4C30, 0},
    {ovl0_func_800E4D44, section_overlay0, 0x800E4D44, 0},
    {ovl0_func_800E4D4C, section_overlay0, 0x800E4D4C, 0},
    {ovl0_func_800EBA00, section_overlay0, 0x800EBA00, 0},
};

}  // namespace

// The array sits in an unnamed namespace and so has internal linkage; other translation units
// reach the rows through this function. The elements are const, so a caller can read or copy them
// but not change them through the span.
std::span<const FunctionEntry> mission_objects_functions() {
    // The span takes its length from the array type, so adding or removing a row needs no separate
    // count to be kept in step. It copies nothing and stays valid for the whole run, because a
    // namespace-scope array has static storage duration.
    return functions;
}

}  // namespace translated
