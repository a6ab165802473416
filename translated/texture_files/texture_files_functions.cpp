/*
 * Lists the group's routines in rising address order, tying each function to its section, its
 * address there and its size in bytes, and hands the list out as one span. For example, 0x8004C218
 * plus 0x64 is 0x8004C27C, the next entry.
 */
#include "texture_files/texture_files.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8004BBF8, section_main, 0x8004BBF8, 0x10C},
    {func_8004BE50, section_main, 0x8004BE50, 0x170},
    {func_8004BFC0, section_main, 0x8004BFC0, 0x258},
    {func_8004C218, section_main, 0x8004C218, 0x64},
    {func_8004C27C, section_main, 0x8004C27C, 0x90},
    {func_8004C30C, section_main, 0x8004C30C, 0x94},
    {func_8004C3A0, section_main, 0x8004C3A0, 0x78},
    {func_8004C418, section_main, 0x8004C418, 0x3C},
    {func_8004C454, section_main, 0x8004C454, 0x28},
    {func_8004C47C, section_main, 0x8004C47C, 0x14C},
    {func_8004C5C8, section_main, 0x8004C5C8, 0x128},
    {func_8004C6F0, section_main, 0x8004C6F0, 0x2E8},
    {func_8004C9D8, section_main, 0x8004C9D8, 0x2B0},
    {func_8004CC88, section_main, 0x8004CC88, 0x50},
    {func_8004CCD8, section_main, 0x8004CCD8, 0x118},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const FunctionEntry> texture_files_functions() {
    return functions;
}

}  // namespace translated
