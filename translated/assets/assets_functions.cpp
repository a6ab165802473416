/*
 * Ties each routine of the asset group to its section, its MIPS address and its size in bytes, and
 * gives the whole table out as one span. The rows are constant data in rising address order, and
 * the address repeats the one in the routine's name. Where two routines adjoin, address plus size
 * gives the next row: 0x8004ADA0 + 0x354 is 0x8004B0F4. Elsewhere there are gaps, as after
 * 0x8004BE04, so a size must not be used to find the next row. Routines that assets.h does not
 * declare, such as func_8004ADA0, need the second header.
 */
#include "assets/assets.h"
#include "assets/assets_shine.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8004ADA0, section_main, 0x8004ADA0, 0x354},
    {func_8004B0F4, section_main, 0x8004B0F4, 0x314},
    {func_8004B408, section_main, 0x8004B408, 0x378},
    {func_8004B780, section_main, 0x8004B780, 0x300},
    {func_8004BA80, section_main, 0x8004BA80, 0x178},
    {func_8004BD04, section_main, 0x8004BD04, 0x50},
    {func_8004BD54, section_main, 0x8004BD54, 0xB0},
    {func_8004BE04, section_main, 0x8004BE04, 0x4C},
    {func_8004CDF0, section_main, 0x8004CDF0, 0xB0},
    {func_8004DBE0, section_main, 0x8004DBE0, 0x10C},
    {func_8004DCEC, section_main, 0x8004DCEC, 0x91C},
    {func_8004E608, section_main, 0x8004E608, 0x10C},
    {func_8004E714, section_main, 0x8004E714, 0x488},
    {func_8004EB9C, section_main, 0x8004EB9C, 0x210},
    {func_8004EDAC, section_main, 0x8004EDAC, 0x254},
    {func_8004F000, section_main, 0x8004F000, 0x1DC},
    {func_8004F1DC, section_main, 0x8004F1DC, 0x1D4},
    {func_8004F3B0, section_main, 0x8004F3B0, 0x140},
    {func_8004F4F0, section_main, 0x8004F4F0, 0x3DC},
    {func_8004F8CC, section_main, 0x8004F8CC, 0x2F8},
    {func_8004FBC4, section_main, 0x8004FBC4, 0x21C},
    {func_8004FDE0, section_main, 0x8004FDE0, 0x274},
    {func_80050054, section_main, 0x80050054, 0x158},
    {func_800501AC, section_main, 0x800501AC, 0x1F8},
    {func_800503A4, section_main, 0x800503A4, 0x694},
    {func_80050A38, section_main, 0x80050A38, 0xC0},
    {func_80050AF8, section_main, 0x80050AF8, 0x178},
    {func_80050C70, section_main, 0x80050C70, 0x28},
    {func_80050C98, section_main, 0x80050C98, 0xC4},
    {func_80050D5C, section_main, 0x80050D5C, 0x64},
    {func_80050DC0, section_main, 0x80050DC0, 0x44},
    {func_80050E04, section_main, 0x80050E04, 0x74},
    {func_80050E78, section_main, 0x80050E78, 0x24},
    {func_80050E9C, section_main, 0x80050E9C, 0x8C},
    {func_80050F28, section_main, 0x80050F28, 0x64},
    {func_80050F8C, section_main, 0x80050F8C, 0x140},
    {func_800510CC, section_main, 0x800510CC, 0x88},
    {func_80051154, section_main, 0x80051154, 0x80},
    {func_800511D4, section_main, 0x800511D4, 0x50},
    {func_80051224, section_main, 0x80051224, 0x2C},
    {func_80051250, section_main, 0x80051250, 0x94},
    {func_800512E4, section_main, 0x800512E4, 0xCC},
    {func_800513B0, section_main, 0x800513B0, 0xD4},
    {func_80051484, section_main, 0x80051484, 0xF4},
    {func_80051578, section_main, 0x80051578, 0x60},
    {func_800515D8, section_main, 0x800515D8, 0x88},
    {func_80051660, section_main, 0x80051660, 0x110},
    {func_80051770, section_main, 0x80051770, 0x60},
    {func_800517D0, section_main, 0x800517D0, 0x60},
};

}  // namespace

// The span points at the constant array itself, which lasts as long as the program, so a caller
// may keep it. Its length follows the array, so a new row needs no count changed. The array is
// private to this unit, which makes this function the only way to reach it.
std::span<const FunctionEntry> assets_functions() {
    return functions;
}

}  // namespace translated
