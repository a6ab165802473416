/*
 * Ties the retrace group's routines to their places in the game's main section, so that code
 * holding a game address can be matched to the C++ function that stands for it. Each row pairs a
 * function with its section, start address and size in bytes. The rows rise by address without
 * overlapping: func_80012B40 starts at 0x80012B40 and its 72 bytes end at 0x80012B88, where the
 * next row begins.
 */
#include "retrace/retrace.h"

namespace translated {

namespace {

// MIPS sizes as the routines have them; where unknown, up to the next known
// routine.
constexpr FunctionEntry functions[] = {
    {func_80012AAC, section_main, 0x80012AAC, 56},
    {func_80012AE4, section_main, 0x80012AE4, 52},
    {func_80012B18, section_main, 0x80012B18, 40},
    {func_80012B40, section_main, 0x80012B40, 72},
    {func_80012B88, section_main, 0x80012B88, 36},
    {func_80012BAC, section_main, 0x80012BAC, 144},
    {func_80012C3C, section_main, 0x80012C3C, 164},
    {func_80012CE0, section_main, 0x80012CE0, 160},
    {func_80012D80, section_main, 0x80012D80, 64},
    {func_80012DC0, section_main, 0x80012DC0, 132},
    {func_80012E44, section_main, 0x80012E44, 120},
    {func_80012EBC, section_main, 0x80012EBC, 132},
    {func_80012F40, section_main, 0x80012F40, 120},
    {func_80012FB8, section_main, 0x80012FB8, 244},
    {thread_80014260_pri75, section_main, 0x80014260, 0x304},
    {func_80016340, section_main, 0x80016340, 0x15C},
    {func_8001649C, section_main, 0x8001649C, 0x144},
    {func_800165E0, section_main, 0x800165E0, 0xE8},
    {func_800166E8, section_main, 0x800166E8, 0x1C},
    {func_80016704, section_main, 0x80016704, 0x1C},
    {func_80016720, section_main, 0x80016720, 0x28},
    {func_80016748, section_main, 0x80016748, 0x28},
    {func_80016770, section_main, 0x80016770, 0x48},
    {func_800167B8, section_main, 0x800167B8, 0x50},
    {func_80016808, section_main, 0x80016808, 0x18},
    {func_80016820, section_main, 0x80016820, 0x98},
    {func_800168B8, section_main, 0x800168B8, 0x14},
    {func_800168CC, section_main, 0x800168CC, 0x10},
    {func_800168DC, section_main, 0x800168DC, 0x3C},
    {func_80016AB8, section_main, 0x80016AB8, 0x1C},
    {func_80016BD8, section_main, 0x80016BD8, 0x48},
    {func_80016C20, section_main, 0x80016C20, 0xAC},
};

}  // namespace

// The span points straight at the constexpr table, which has static storage, so it stays valid for
// the whole run and nothing is copied. A routine missing from the table is missing from the span
// too.
std::span<const FunctionEntry> retrace_functions() {
    return functions;
}

}  // namespace translated
