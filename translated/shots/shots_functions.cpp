/*
 * Lists each routine of the header with its section, its address and its size in bytes, and hands
 * the table out as a read-only view. The rows stand in ascending address order, and a new routine
 * needs both its declaration in the header and its row here.
 */
#include "shots/shots.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80053E30, section_main, 0x80053E30, 0x50},
    {func_80053E80, section_main, 0x80053E80, 0x254},
    {func_800540D4, section_main, 0x800540D4, 0x10D8},
    {func_800551AC, section_main, 0x800551AC, 0x18C},
    {func_80055338, section_main, 0x80055338, 0x8D8},
    {func_80055C10, section_main, 0x80055C10, 0x43C},
    {func_8005604C, section_main, 0x8005604C, 0x2B0},
    {func_800562FC, section_main, 0x800562FC, 0x108},
    {func_80056438, section_main, 0x80056438, 0x88},
    {func_800564C0, section_main, 0x800564C0, 0x88},
    {func_80056578, section_main, 0x80056578, 0x158},
    {func_800566D0, section_main, 0x800566D0, 0x610},
    {func_80056CE0, section_main, 0x80056CE0, 0x22C},
    {func_80056F0C, section_main, 0x80056F0C, 0x2FC},
    {func_80057208, section_main, 0x80057208, 0xD3C},
    {func_80057F44, section_main, 0x80057F44, 0x3C},
    {func_80058B64, section_main, 0x80058B64, 0x3C},
};

}  // namespace

// The view points at a constant array with static storage, so it stays valid for the whole run,
// and its length follows the array.
std::span<const FunctionEntry> shots_functions() {
    return functions;
}

}  // namespace translated
