/*
 * Holds the table that ties each listed music routine to its C++ function, code section, MIPS
 * address and size in bytes, and hands it out as a span. The entries run in ascending address
 * order without gaps: 0x8007B670 plus 0x608 is 0x8007BC78, the next entry. An entry added between
 * two others therefore means shortening the size of the one before it.
 */
#include "music/music.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8007B670, section_main, 0x8007B670, 0x608},
    {func_8007BC78, section_main, 0x8007BC78, 0x440},
    {func_8007C0B8, section_main, 0x8007C0B8, 0x78},
    {func_8007C130, section_main, 0x8007C130, 0x114},
    {func_8007C244, section_main, 0x8007C244, 0x1B0},
    {func_8007C3F4, section_main, 0x8007C3F4, 0x1B8},
    {func_8007C5AC, section_main, 0x8007C5AC, 0x338},
    {func_8007C8E4, section_main, 0x8007C8E4, 0x164},
    {func_8007CA48, section_main, 0x8007CA48, 0x200},
    {func_8007CC48, section_main, 0x8007CC48, 0x218},
    {func_8007CE60, section_main, 0x8007CE60, 0x100},
    {func_8007CF60, section_main, 0x8007CF60, 0xC4},
    {func_8007D024, section_main, 0x8007D024, 0xCC},
    {func_8007D0F0, section_main, 0x8007D0F0, 0x20C},
    {func_8007D2FC, section_main, 0x8007D2FC, 0x618},
    {func_8007D914, section_main, 0x8007D914, 0x2E4},
    {func_8007DBF8, section_main, 0x8007DBF8, 0x74},
    {func_8007DC6C, section_main, 0x8007DC6C, 0x88},
    {func_8007DCF4, section_main, 0x8007DCF4, 0x44},
    {func_8007DD38, section_main, 0x8007DD38, 0x64},
    {func_8007DD9C, section_main, 0x8007DD9C, 0x98},
    {func_8007DE34, section_main, 0x8007DE34, 0xA0},
    {func_8007DED4, section_main, 0x8007DED4, 0x70},
    {func_8007DF44, section_main, 0x8007DF44, 0x104},
    {func_8007E048, section_main, 0x8007E048, 0xB0},
    {func_8007E0F8, section_main, 0x8007E0F8, 0x58},
    {func_8007E150, section_main, 0x8007E150, 0x20},
};

}  // namespace

// The span refers to the constant array above, which lives as long as the program, so a caller may
// keep it.
std::span<const FunctionEntry> music_functions() { return functions; }

}  // namespace translated
