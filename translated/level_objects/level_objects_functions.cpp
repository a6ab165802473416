/*
 * Ties each translated routine declared in level_objects.h to its section, its MIPS address and
 * its size in bytes. The entries stand in rising address order, and the namespace function at the
 * end hands out the whole table. A routine added to the header needs its entry here to be part of
 * that list. Sizes can be checked against neighbours: 0x80059200 plus 0xAC is 0x800592AC, the next
 * entry.
 */
#include "level_objects/level_objects.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80059200, section_main, 0x80059200, 0xAC},
    {func_800592AC, section_main, 0x800592AC, 0xB4},
    {func_80059DD4, section_main, 0x80059DD4, 0x300},
    {func_8005A0D4, section_main, 0x8005A0D4, 0xDC},
    {func_8005A1B0, section_main, 0x8005A1B0, 0x98},
    {func_8005A248, section_main, 0x8005A248, 0xE4},
    {func_8005A32C, section_main, 0x8005A32C, 0x8},
    {func_8005A334, section_main, 0x8005A334, 0x6C},
    {func_8005A3A0, section_main, 0x8005A3A0, 0x80},
    {func_8005FA80, section_main, 0x8005FA80, 0x180},
    {func_8005FC00, section_main, 0x8005FC00, 0x250},
    {func_8005FE50, section_main, 0x8005FE50, 0x10},
    {func_8005FE60, section_main, 0x8005FE60, 0x10},
    {func_8005FE70, section_main, 0x8005FE70, 0x68},
    {func_8005FED8, section_main, 0x8005FED8, 0x60},
    {func_8005FF38, section_main, 0x8005FF38, 0x2C},
    {func_8005FF64, section_main, 0x8005FF64, 0x2C},
    {func_8005FF90, section_main, 0x8005FF90, 0x2C},
    {func_8005FFBC, section_main, 0x8005FFBC, 0x2C},
    {func_8005FFE8, section_main, 0x8005FFE8, 0x64},
    {func_8006004C, section_main, 0x8006004C, 0x38},
    {func_80060084, section_main, 0x80060084, 0x2C},
    {func_800600B0, section_main, 0x800600B0, 0x64},
    {func_80060114, section_main, 0x80060114, 0x7C},
    {func_80061320, section_main, 0x80061320, 0x28},
    {func_80061348, section_main, 0x80061348, 0x28},
    {func_80061370, section_main, 0x80061370, 0x2C},
    {func_8006139C, section_main, 0x8006139C, 0x28},
    {func_800613C4, section_main, 0x800613C4, 0x28},
};

}  // namespace

// The span points at the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const FunctionEntry> level_objects_functions() {
    return functions;
}

}  // namespace translated
