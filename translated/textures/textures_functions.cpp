/*
 * Pairs each texture routine declared in textures.h with its section, its address and its size in
 * bytes, and hands the table out as a read-only view. The entries rise by address, and the address
 * in a routine's name is the one in its entry. A size may end before the next entry: 0x8001C4CC
 * with 0x94 ends at 0x8001C560, while the next one here starts at 0x8001C644. A routine added to
 * the header needs its own entry to appear in this view.
 */
#include "textures/textures.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80018A80, section_main, 0x80018A80, 0xF8},
    {func_80018B78, section_main, 0x80018B78, 0x244},
    {func_80018DBC, section_main, 0x80018DBC, 0x13C},
    {func_80018EF8, section_main, 0x80018EF8, 0xE4},
    {func_80018FDC, section_main, 0x80018FDC, 0x1A0},
    {func_8001917C, section_main, 0x8001917C, 0xDC},
    {func_80019258, section_main, 0x80019258, 0xE4},
    {func_8001933C, section_main, 0x8001933C, 0xE60},
    {func_8001A19C, section_main, 0x8001A19C, 0x398},
    {func_8001A534, section_main, 0x8001A534, 0x1BD0},
    {func_8001C104, section_main, 0x8001C104, 0x3C8},
    {func_8001C4CC, section_main, 0x8001C4CC, 0x94},
    {func_8001C644, section_main, 0x8001C644, 0x280},
    {func_8001C8C4, section_main, 0x8001C8C4, 0x140},
    {func_8001CA04, section_main, 0x8001CA04, 0xB4},
    {func_8001CAB8, section_main, 0x8001CAB8, 0x180},
    {func_8001CC38, section_main, 0x8001CC38, 0x16C},
    {func_8001CDA4, section_main, 0x8001CDA4, 0x104},
    {func_8001CEA8, section_main, 0x8001CEA8, 0xEC},
    {func_8001CF94, section_main, 0x8001CF94, 0x2F0},
    {func_8001D284, section_main, 0x8001D284, 0x70},
    {func_8001D2F4, section_main, 0x8001D2F4, 0x50},
    {func_8001D344, section_main, 0x8001D344, 0x130},
    {func_8001D474, section_main, 0x8001D474, 0xAC},
    {func_8001D520, section_main, 0x8001D520, 0x80},
    {func_8001D5A0, section_main, 0x8001D5A0, 0x8C},
    {func_8001D62C, section_main, 0x8001D62C, 0xFC},
    {func_8001D728, section_main, 0x8001D728, 0x3C},
    {func_8001D764, section_main, 0x8001D764, 0x8},
    {func_8001D76C, section_main, 0x8001D76C, 0x20},
    {func_8001D78C, section_main, 0x8001D78C, 0x8},
    {func_8001D794, section_main, 0x8001D794, 0x4C},
    {func_8001D82C, section_main, 0x8001D82C, 0xD8},
    {func_8001EA50, section_main, 0x8001EA50, 0xA0},
};

}  // namespace

std::span<const FunctionEntry> textures_functions() {
    // The array has static storage, so the returned span stays valid for the whole run and callers
    // need not copy it.
    return functions;
}

}  // namespace translated
