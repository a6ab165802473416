/*
 * Lists the main menu's routines in one constant table and hands it out as a span. Each row ties a
 * C++ function to its section, the address it answers for and the number of bytes it covers there;
 * every row is in section_overlay1. The rows rise by address and do not overlap: 0x800AF1C8 plus
 * 0x208 is 0x800AF3D0, the next row. They need not touch: the row at 0x800B2FAC ends at
 * 0x800B312C, and the next begins at 0x800B3150. A new routine needs a row with all four values,
 * put in at its address.
 */
#include "main_menu/main_menu.h"

namespace translated {

namespace {

// MIPS sizes up to the next routine; an overlay's spans are derived anew.
constexpr FunctionEntry functions[] = {
    {ovl1_func_800AB350, section_overlay1, 0x800AB350, 0x3978},
    {ovl1_func_800AECC8, section_overlay1, 0x800AECC8, 0x224},
    {ovl1_func_800AEEEC, section_overlay1, 0x800AEEEC, 0x2DC},
    {ovl1_func_800AF1C8, section_overlay1, 0x800AF1C8, 0x208},
    {ovl1_func_800AF3D0, section_overlay1, 0x800AF3D0, 0x80},
    {ovl1_func_800AF450, section_overlay1, 0x800AF450, 0x3CC},
    {ovl1_func_800AF81C, section_overlay1, 0x800AF81C, 0x200},
    {ovl1_func_800AFA1C, section_overlay1, 0x800AFA1C, 0x148},
    {ovl1_func_800AFB64, section_overlay1, 0x800AFB64, 0x248},
    {ovl1_func_800AFDAC, section_overlay1, 0x800AFDAC, 0x1BC},
    {ovl1_func_800AFF68, section_overlay1, 0x800AFF68, 0x280},
    {ovl1_func_800B01E8, section_overlay1, 0x800B01E8, 0x154},
    {ovl1_func_800B033C, section_overlay1, 0x800B033C, 0x26C},
    {ovl1_func_800B05A8, section_overlay1, 0x800B05A8, 0x250},
    {ovl1_func_800B07F8, section_overlay1, 0x800B07F8, 0x2B4},
    {ovl1_func_800B0AAC, section_overlay1, 0x800B0AAC, 0x258},
    {ovl1_func_800B0D04, section_overlay1, 0x800B0D04, 0x1214},
    {ovl1_func_800B1F18, section_overlay1, 0x800B1F18, 0x160},
    {ovl1_func_800B2078, section_overlay1, 0x800B2078, 0x6C8},
    {ovl1_func_800B2740, section_overlay1, 0x800B2740, 0x374},
    {ovl1_func_800B2AB4, section_overlay1, 0x800B2AB4, 0x1B0},
    {ovl1_func_800B2C64, section_overlay1, 0x800B2C64, 0x1CC},
    {ovl1_func_800B2E30, section_overlay1, 0x800B2E30, 0x17C},
    {ovl1_func_800B2FAC, section_overlay1, 0x800B2FAC, 0x180},
    {ovl1_func_800B3150, section_overlay1, 0x800B3150, 0x284},
    {ovl1_func_800B33D4, section_overlay1, 0x800B33D4, 0x144},
    {ovl1_func_800B3518, section_overlay1, 0x800B3518, 0x5FC},
    {ovl1_func_800B3B14, section_overlay1, 0x800B3B14, 0x448},
    {ovl1_func_800B3F5C, section_overlay1, 0x800B3F5C, 0x398},
    {ovl1_func_800B42F4, section_overlay1, 0x800B42F4, 0x220},
    {ovl1_func_800B4514, section_overlay1, 0x800B4514, 0x2C0},
    {ovl1_func_800B47D4, section_overlay1, 0x800B47D4, 0x20C},
    {ovl1_func_800B49E0, section_overlay1, 0x800B49E0, 0x700},
    {ovl1_func_800B50E0, section_overlay1, 0x800B50E0, 0x618},
    {ovl1_func_800B56F8, section_overlay1, 0x800B56F8, 0xCE4},
    {ovl1_func_800B63DC, section_overlay1, 0x800B63DC, 0x120},
    {ovl1_func_800BB484, section_overlay1, 0x800BB484, 0x1C},
    {ovl1_func_800BB4A0, section_overlay1, 0x800BB4A0, 0x38},
    {ovl1_func_800BB4D8, section_overlay1, 0x800BB4D8, 0xA4},
    {ovl1_func_800BB740, section_overlay1, 0x800BB740, 0x88},
    {ovl1_func_800BB7C8, section_overlay1, 0x800BB7C8, 0x14C},
    {ovl1_func_800BB914, section_overlay1, 0x800BB914, 0x68},
    {ovl1_func_800BB97C, section_overlay1, 0x800BB97C, 0x88},
    {ovl1_func_800BBA04, section_overlay1, 0x800BBA04, 0xC},
    {ovl1_func_800BBA10, section_overlay1, 0x800BBA10, 0x12C},
    {ovl1_func_800BBB3C, section_overlay1, 0x800BBB3C, 0x38},
    {ovl1_func_800BBB74, section_overlay1, 0x800BBB74, 0x60},
    {ovl1_func_800BBBD4, section_overlay1, 0x800BBBD4, 0x1C},
    {ovl1_func_800BBBF0, section_overlay1, 0x800BBBF0, 0x6C},
    {ovl1_func_800BBC5C, section_overlay1, 0x800BBC5C, 0x48},
    {ovl1_func_800BBCA4, section_overlay1, 0x800BBCA4, 0x18},
    {ovl1_func_800BBCBC, section_overlay1, 0x800BBCBC, 0xBC},
    {ovl1_func_800BBD78, section_overlay1, 0x800BBD78, 0x124},
    {ovl1_func_800BBE9C, section_overlay1, 0x800BBE9C, 0x12C},
    {ovl1_func_800BC394, section_overlay1, 0x800BC394, 0x94},
    {ovl1_func_800BC428, section_overlay1, 0x800BC428, 0x20},
    {ovl1_func_800BC448, section_overlay1, 0x800BC448, 0x20},
    {ovl1_func_800BC5B8, section_overlay1, 0x800BC5B8, 0x68},
};

}  // namespace

// The span holds only the table's address and length. It stays valid for the whole run because the
// array has static storage; a table built inside the function would be gone when it returns. The
// length is taken from the array itself, so adding or removing a row needs no count changed by
// hand, and the const element type keeps callers from altering the rows. The array's name is local
// to this file, so other files reach it through this function.
std::span<const FunctionEntry> main_menu_functions() {
    return functions;
}

}  // namespace translated
