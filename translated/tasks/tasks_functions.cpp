/*
 * Tabulates the task routines for the rest of the program: each row pairs a host function with its
 * section, its MIPS address and its size in bytes. The rows stand in ascending address order, and
 * a size may reach exactly to the next row, as 0x80035930 + 0x98 = 0x800359C8 does.
 * tasks_functions() hands the table out as a read-only span.
 */
#include "tasks/tasks.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80035930, section_main, 0x80035930, 0x98},
    {func_800359C8, section_main, 0x800359C8, 0x8C},
    {func_80035A54, section_main, 0x80035A54, 0x14C},
    {func_80035BA0, section_main, 0x80035BA0, 0x10C},
    {func_80035CAC, section_main, 0x80035CAC, 0x170},
    {func_80035E1C, section_main, 0x80035E1C, 0x1C4},
    {func_80035FE0, section_main, 0x80035FE0, 0x164},
    {func_80036144, section_main, 0x80036144, 0x180},
    {func_800362C4, section_main, 0x800362C4, 0x1D4},
    {func_80036498, section_main, 0x80036498, 0x108},
    {func_80036FC8, section_main, 0x80036FC8, 0x30},
    {func_80036FF8, section_main, 0x80036FF8, 0x12C},
    {func_80037124, section_main, 0x80037124, 0x84},
    {func_800371A8, section_main, 0x800371A8, 0xC4},
    {func_8003726C, section_main, 0x8003726C, 0x150},
    {func_800373BC, section_main, 0x800373BC, 0x150},
    {func_8003750C, section_main, 0x8003750C, 0x20},
    {func_8003752C, section_main, 0x8003752C, 0x2C},
    {func_80037558, section_main, 0x80037558, 0x90},
    {func_800375E8, section_main, 0x800375E8, 0x74},
    {func_8003765C, section_main, 0x8003765C, 0x84},
    {func_800390BC, section_main, 0x800390BC, 0x1C},
};

}  // namespace

std::span<const FunctionEntry> tasks_functions() {
    // The span views an array of static lifetime, so it stays valid after the call.
    return functions;
}

}  // namespace translated
