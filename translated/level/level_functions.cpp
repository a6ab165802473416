/*
 * Gathers the level group's routines into one constant table and hands it out as a span. Each
 * entry ties a C++ function to the main section, its console address and its size in bytes.
 * Entries stand in ascending address order.
 */
#include "level/level.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_800392C0, section_main, 0x800392C0, 0xA0},
    {func_8003AEBC, section_main, 0x8003AEBC, 0x144},
    {func_8003B000, section_main, 0x8003B000, 0x144},
    {func_8003C758, section_main, 0x8003C758, 0x200},
    {func_8003CA98, section_main, 0x8003CA98, 0xA4},
    {func_8003CB3C, section_main, 0x8003CB3C, 0xC},
    {func_8003CB48, section_main, 0x8003CB48, 0x18},
    {func_8003D9B0, section_main, 0x8003D9B0, 0x164},
    {func_8003DB14, section_main, 0x8003DB14, 0xBE4},
    {func_8003E6F8, section_main, 0x8003E6F8, 0x438},
    {func_8003EB30, section_main, 0x8003EB30, 0x358},
    {func_8003EE88, section_main, 0x8003EE88, 0x50},
    {func_8003EED8, section_main, 0x8003EED8, 0x28},
    {func_8003EF00, section_main, 0x8003EF00, 0xC8},
    {func_8003EFC8, section_main, 0x8003EFC8, 0x108},
    {func_8003F0D0, section_main, 0x8003F0D0, 0x6C},
    {func_8003F13C, section_main, 0x8003F13C, 0x94},
    {func_8003F1D0, section_main, 0x8003F1D0, 0x50},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run and
// copies nothing.
std::span<const FunctionEntry> level_functions() {
    return functions;
}

}  // namespace translated
