/*
 * Ties the front end's shared routines to the overlay section, address and byte size they stand
 * for, and hands the table out. Sizes run to the next routine: 0x8009F838 plus 0x64 gives
 * 0x8009F89C, the second entry.
 */
#include "frontend_shared/frontend_shared.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_8009F838, section_overlay1, 0x8009F838, 0x64},
    {ovl1_func_8009F89C, section_overlay1, 0x8009F89C, 0x1CC},
    {ovl1_func_800AAD70, section_overlay1, 0x800AAD70, 0x160},
    {ovl1_func_800AAED0, section_overlay1, 0x800AAED0, 0xCC},
    {ovl1_func_800AAF9C, section_overlay1, 0x800AAF9C, 0x14},
    {ovl1_func_800AAFB0, section_overlay1, 0x800AAFB0, 0x30},
    {ovl1_func_800AAFE0, section_overlay1, 0x800AAFE0, 0x138},
    {ovl1_func_800AB118, section_overlay1, 0x800AB118, 0x58},
    {ovl1_func_800AB170, section_overlay1, 0x800AB170, 0xB0},
    {ovl1_func_800AB220, section_overlay1, 0x800AB220, 0xC4},
    {ovl1_func_800AB2E4, section_overlay1, 0x800AB2E4, 0x6C},
};

}  // namespace

std::span<const FunctionEntry> frontend_shared_functions() {
    // The span views a constexpr array of static storage, so it stays valid for the whole run.
    return functions;
}

}  // namespace translated
