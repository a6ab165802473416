/*
 * Ties each translated speech routine to its place in the game's main section: a constant table
 * pairs the function with its MIPS address and size, in ascending address order with each range
 * ending where the next begins, and speech_functions hands that table out for address lookups.
 */
#include "speech/speech.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {static_0_8008EF30, section_main, 0x8008EF30, 0xE8},
    {func_8008F018, section_main, 0x8008F018, 0x220},
    {func_8008F238, section_main, 0x8008F238, 0xD4},
    {func_8008F30C, section_main, 0x8008F30C, 0x90},
    {func_8008F39C, section_main, 0x8008F39C, 0x98},
    {func_8008F434, section_main, 0x8008F434, 0x144},
    {func_8008F578, section_main, 0x8008F578, 0x300},
    {func_8008F878, section_main, 0x8008F878, 0x190},
    {func_8008FA08, section_main, 0x8008FA08, 0x168},
    {func_8008FB70, section_main, 0x8008FB70, 0x124},
    {func_8008FC94, section_main, 0x8008FC94, 0xB8},
    {func_8008FD4C, section_main, 0x8008FD4C, 0x8C},
    {func_8008FDD8, section_main, 0x8008FDD8, 0x38},
    {func_8008FE10, section_main, 0x8008FE10, 0x308},
    {func_80090118, section_main, 0x80090118, 0xCC},
    {func_800901E4, section_main, 0x800901E4, 0x1C},
    {func_80090200, section_main, 0x80090200, 0xC},
    {func_8009020C, section_main, 0x8009020C, 0x64},
    {func_80090270, section_main, 0x80090270, 0x214},
    {func_80090484, section_main, 0x80090484, 0x3CC},
    {func_80090850, section_main, 0x80090850, 0xF80},
    {func_800917D0, section_main, 0x800917D0, 0x280},
    {func_80091A50, section_main, 0x80091A50, 0x318},
    {func_80091D68, section_main, 0x80091D68, 0x90},
};

}  // namespace

// The span views the constant table, which has static storage, so it stays valid for the whole run
// and nothing is copied. A routine added to the group also needs a row in the table to appear
// here.
std::span<const FunctionEntry> speech_functions() { return functions; }

}  // namespace translated
