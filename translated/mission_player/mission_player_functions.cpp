/*
 * Gives out one constant table that ties translated C++ functions of overlay 0 to their section
 * and to the game address that is also in their names. The rows rise by address, so a doubled or
 * misplaced one is easy to spot. Since the size is 0, a routine's extent depends on what is
 * registered after it: the one at 0x8009AE20 reaches to 0x8009B110, which is 0x2F0 bytes, as long
 * as nothing is registered between them. Direct C++ calls, such as the handler's call of
 * ovl0_func_8009BDC0, do not pass through this table.
 */
#include "mission_player/mission_player.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_8009AE20, section_overlay0, 0x8009AE20, 0},
    {ovl0_func_8009B110, section_overlay0, 0x8009B110, 0},
    {ovl0_func_8009B26C, section_overlay0, 0x8009B26C, 0},
    {ovl0_func_8009B62C, section_overlay0, 0x8009B62C, 0},
    {ovl0_func_8009B690, section_overlay0, 0x8009B690, 0},
    {ovl0_func_8009B6BC, section_overlay0, 0x8009B6BC, 0},
    {ovl0_func_8009B700, section_overlay0, 0x8009B700, 0},
    {ovl0_func_8009B84C, section_overlay0, 0x8009B84C, 0},
    {ovl0_func_8009B9B0, section_overlay0, 0x8009B9B0, 0},
    {ovl0_func_8009BB50, section_overlay0, 0x8009BB50, 0},
    {ovl0_func_8009BDC0, section_overlay0, 0x8009BDC0, 0},
    {ovl0_func_8009C0B4, section_overlay0, 0x8009C0B4, 0},
    {ovl0_func_8009D610, section_overlay0, 0x8009D610, 0},
    {ovl0_func_8009DA94, section_overlay0, 0x8009DA94, 0},
    {ovl0_func_8009E084, section_overlay0, 0x8009E084, 0},
    {ovl0_func_8009E608, section_overlay0, 0x8009E608, 0},
    {ovl0_func_8009E660, section_overlay0, 0x8009E660, 0},
    {ovl0_func_8009E6F8, section_overlay0, 0x8009E6F8, 0},
    {ovl0_func_8009F03C, section_overlay0, 0x8009F03C, 0},
    {ovl0_func_8009F20C, section_overlay0, 0x8009F20C, 0},
    {ovl0_func_8009F418, section_overlay0, 0x8009F418, 0},
    {ovl0_func_8009F4EC, section_overlay0, 0x8009F4EC, 0},
    {ovl0_func_8009F4F8, section_overlay0, 0x8009F4F8, 0},
    {ovl0_func_8009F560, section_overlay0, 0x8009F560, 0},
    {ovl0_func_8009F570, section_overlay0, 0x8009F570, 0},
    {ovl0_func_8009F600, section_overlay0, 0x8009F600, 0},
    {ovl0_func_8009F638, section_overlay0, 0x8009F638, 0},
    {ovl0_func_8009F670, section_overlay0, 0x8009F670, 0},
    {ovl0_func_8009F69C, section_overlay0, 0x8009F69C, 0},
    {ovl0_func_8009F6D0, section_overlay0, 0x8009F6D0, 0},
    {ovl0_func_8009F8A4, section_overlay0, 0x8009F8A4, 0},
    {ovl0_func_8009FB10, section_overlay0, 0x8009FB10, 0}, {ovl0_func_8009FC40, section_overlay0, 0x8009FC40, 0},
    {ovl0_func_8009FFD8, section_overlay0, 0x8009FFD8, 0},
    {ovl0_func_800A0238, section_overlay0, 0x800A0238, 0},
    {ovl0_func_800A0334, section_overlay0, 0x800A0334, 0},
    {ovl0_func_800A1148, section_overlay0, 0x800A1148, 0},
    {ovl0_func_800A12A0, section_overlay0, 0x800A12A0, 0},
    {ovl0_func_800A1638, section_overlay0, 0x800A1638, 0},
    {ovl0_func_800A1CB4, section_overlay0, 0x800A1CB4, 0},
    {ovl0_func_800A2080, section_overlay0, 0x800A2080, 0},
    {ovl0_func_800A261C, section_overlay0, 0x800A261C, 0},
    {ovl0_func_800A31E0, section_overlay0, 0x800A31E0, 0},
    {ovl0_func_800F0AD0, section_overlay0, 0x800F0AD0, 0},
    {ovl0_func_800F19C0, section_overlay0, 0x800F19C0, 0},
    {ovl0_func_800F1D88, section_overlay0, 0x800F1D88, 0},
    {ovl0_func_800F2268, section_overlay0, 0x800F2268, 0},
    {ovl0_func_800F2380, section_overlay0, 0x800F2380, 0},
    {ovl0_func_800F2510, section_overlay0, 0x800F2510, 0},
    {ovl0_func_800F2B00, section_overlay0, 0x800F2B00, 0},
    {ovl0_func_800F2B68, section_overlay0, 0x800F2B68, 0},
    {ovl0_func_800F2BD8, section_overlay0, 0x800F2BD8, 0},
    {ovl0_func_800F2C00, section_overlay0, 0x800F2C00, 0},
    {ovl0_func_800F2C28, section_overlay0, 0x800F2C28, 0},
};

}  // namespace

// The span is a view of the constant array and not a copy. The array has static storage, so the
// view stays valid for the whole run and the caller has nothing to free. Its length comes from the
// array itself, so a new row is included without a count to update. A row needs a function with
// the usual signature of memory and register context.
std::span<const FunctionEntry> mission_player_functions() {
    return functions;
}

}  // namespace translated
