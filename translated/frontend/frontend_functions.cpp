/*
 * Lists the translated routines of one overlay and hands the list to whoever registers or looks
 * them up. A row ties a C++ function to the section it belongs to, its MIPS start address and its
 * length in bytes, so the row alone is enough to map a MIPS address to the code that replaces it.
 * The rows live in a constant table private to this file, and a single accessor lends out a view
 * of it. They are not in address order, so a lookup must not assume sorted input.
 */
#include "frontend/frontend.h"
#include "frontend/frontend_extras.h"
#include "frontend/frontend_text_screen.h"
#include "frontend/mission_outcome.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800B6588, section_overlay1, 0x800B6588, 0x784},
    {ovl1_func_800B6D0C, section_overlay1, 0x800B6D0C, 0x11C},
    {ovl1_func_800B6E28, section_overlay1, 0x800B6E28, 0x388},
    {ovl1_func_800B71B0, section_overlay1, 0x800B71B0, 0x140},
    {ovl1_func_800B72F0, section_overlay1, 0x800B72F0, 0x130},
    {ovl1_func_800B7420, section_overlay1, 0x800B7420, 0x1CC},
    {ovl1_func_800B75EC, section_overlay1, 0x800B75EC, 0xAAC},
    {ovl1_func_800B92F0, section_overlay1, 0x800B92F0, 0x37C},
    {ovl1_func_800BB57C, section_overlay1, 0x800BB57C, 0x80},
    {ovl1_func_800BBFC8, section_overlay1, 0x800BBFC8, 0xBC},
    {ovl1_func_800BC268, section_overlay1, 0x800BC268, 0x12C},
    {ovl1_func_800B8098, section_overlay1, 0x800B8098, 0x498},
    {ovl1_func_800B8530, section_overlay1, 0x800B8530, 0xC4},
    {ovl1_func_800B85F4, section_overlay1, 0x800B85F4, 0x2D8},
    {ovl1_func_800B88CC, section_overlay1, 0x800B88CC, 0x590},
    {ovl1_func_800B8E5C, section_overlay1, 0x800B8E5C, 0x494},
    {ovl1_func_800B966C, section_overlay1, 0x800B966C, 0x500},
    {ovl1_func_800B9B6C, section_overlay1, 0x800B9B6C, 0xF4},
    {ovl1_func_800B9C60, section_overlay1, 0x800B9C60, 0x240},
    {ovl1_func_800B9EA0, section_overlay1, 0x800B9EA0, 0xEC4},
    {ovl1_func_800BAD64, section_overlay1, 0x800BAD64, 0x1A4},
    {ovl1_func_800BAF08, section_overlay1, 0x800BAF08, 0x57C},
    {ovl1_func_800BB5FC, section_overlay1, 0x800BB5FC, 0xA4},
    {ovl1_func_800BB6A0, section_overlay1, 0x800BB6A0, 0xA0},
    {ovl1_func_800BC084, section_overlay1, 0x800BC084, 0xD4},
    {ovl1_func_800BC158, section_overlay1, 0x800BC158, 0xA4},
    {ovl1_func_800BC1FC, section_overlay1, 0x800BC1FC, 0x6C},
    {ovl1_func_800BC468, section_overlay1, 0x800BC468, 0xE8},
    {ovl1_func_800BC550, section_overlay1, 0x800BC550, 0x3C},
    {ovl1_func_800BC58C, section_overlay1, 0x800BC58C, 0x2C},
    {ovl1_frontend_main_guess, section_overlay1, 0x800BC620, 0x500},
    {ovl1_func_800BCB20, section_overlay1, 0x800BCB20, 0x15C},
    {ovl1_func_800BCC7C, section_overlay1, 0x800BCC7C, 0x33C},
    {ovl1_func_800BCFB8, section_overlay1, 0x800BCFB8, 0x1A0},
    {ovl1_func_800BD158, section_overlay1, 0x800BD158, 0x114},
    {ovl1_func_800BD26C, section_overlay1, 0x800BD26C, 0x198},
    {ovl1_func_800BD404, section_overlay1, 0x800BD404, 0xC0},
    {ovl1_func_800BD4C4, section_overlay1, 0x800BD4C4, 0x8},
    {ovl1_func_800BD4CC, section_overlay1, 0x800BD4CC, 0x110},
    {ovl1_func_800BD5DC, section_overlay1, 0x800BD5DC, 0x30},
    {ovl1_func_800BD60C, section_overlay1, 0x800BD60C, 0xAC},
    {ovl1_func_800BD6B8, section_overlay1, 0x800BD6B8, 0x40},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it and has nothing to release. A new routine needs its own row with a size that ends where
// its code ends: 0x800BD4C4 with size 0x8 stops at 0x800BD4CC, the start of the following row.
std::span<const FunctionEntry> frontend_functions() {
    return functions;
}

}  // namespace translated
