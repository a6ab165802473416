/*
 * Ties the audio driver's translated routines to the MIPS addresses they stand for, so that a bare
 * address can be matched to a C++ body. Each row gives the function, its section, its address and
 * its MIPS size in bytes. The rows rise by address and form three runs: 0x8007E170 to 0x80081F68,
 * 0x80086E4C to 0x80087328, and a single routine at 0x80095030. Inside a run, address plus size
 * gives the next row's address, as 0x8007E170 + 0x110 gives 0x8007E280. A row that is added or
 * resized has to keep that chain unbroken.
 */
#include "audio_driver/audio_driver.h"

namespace translated {

namespace {

// MIPS sizes run up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_8007E170, section_main, 0x8007E170, 0x110},
    {func_8007E280, section_main, 0x8007E280, 0x214},
    {func_8007E494, section_main, 0x8007E494, 0x1DC},
    {func_8007E670, section_main, 0x8007E670, 0x280},
    {func_8007E8F0, section_main, 0x8007E8F0, 0x338},
    {func_8007EC28, section_main, 0x8007EC28, 0x18C},
    {func_8007EDB4, section_main, 0x8007EDB4, 0x1D0},
    {func_8007EF84, section_main, 0x8007EF84, 0x110},
    {func_8007F094, section_main, 0x8007F094, 0x144},
    {func_8007F1D8, section_main, 0x8007F1D8, 0x110},
    {func_8007F2E8, section_main, 0x8007F2E8, 0x98},
    {func_8007F380, section_main, 0x8007F380, 0x594},
    {func_8007F914, section_main, 0x8007F914, 0x96C},
    {func_80080280, section_main, 0x80080280, 0x2FC},
    {func_8008057C, section_main, 0x8008057C, 0x88},
    {func_80080604, section_main, 0x80080604, 0x4E0},
    {func_80080AE4, section_main, 0x80080AE4, 0x254},
    {func_80080D38, section_main, 0x80080D38, 0x168},
    {func_80080EA0, section_main, 0x80080EA0, 0x1CC},
    {func_8008106C, section_main, 0x8008106C, 0x188},
    {func_800811F4, section_main, 0x800811F4, 0x18C},
    {func_80081380, section_main, 0x80081380, 0x48},
    {func_800813C8, section_main, 0x800813C8, 0x40},
    {func_80081408, section_main, 0x80081408, 0x28},
    {func_80081430, section_main, 0x80081430, 0x28},
    {func_80081458, section_main, 0x80081458, 0x48},
    {func_800814A0, section_main, 0x800814A0, 0xB4},
    {func_80081554, section_main, 0x80081554, 0x2C},
    {func_80081580, section_main, 0x80081580, 0x8},
    {func_80081588, section_main, 0x80081588, 0x58},
    {func_800815E0, section_main, 0x800815E0, 0x60},
    {func_80081640, section_main, 0x80081640, 0x54},
    {func_80081694, section_main, 0x80081694, 0x30},
    {func_800816C4, section_main, 0x800816C4, 0x60},
    {func_80081724, section_main, 0x80081724, 0x6C},
    {func_80081790, section_main, 0x80081790, 0x48},
    {func_800817D8, section_main, 0x800817D8, 0x90},
    {func_80081868, section_main, 0x80081868, 0x1C},
    {func_80081884, section_main, 0x80081884, 0x3C},
    {func_800818C0, section_main, 0x800818C0, 0x2C},
    {func_800818EC, section_main, 0x800818EC, 0x1C},
    {func_80081908, section_main, 0x80081908, 0x48},
    {func_80081950, section_main, 0x80081950, 0x44},
    {func_80081994, section_main, 0x80081994, 0x8},
    {func_8008199C, section_main, 0x8008199C, 0x8},
    {func_800819A4, section_main, 0x800819A4, 0x8},
    {func_800819AC, section_main, 0x800819AC, 0x8},
    {func_800819B4, section_main, 0x800819B4, 0x1C},
    {func_800819D0, section_main, 0x800819D0, 0x80},
    {func_80081A50, section_main, 0x80081A50, 0x354},
    {func_80081DA4, section_main, 0x80081DA4, 0x108},
    {func_80081EAC, section_main, 0x80081EAC, 0x5C},
    {func_80081F08, section_main, 0x80081F08, 0x60},
    {func_80086E4C, section_main, 0x80086E4C, 0x64},
    {func_80086EB0, section_main, 0x80086EB0, 0x9C},
    {func_80086F4C, section_main, 0x80086F4C, 0x28},
    {func_80086F74, section_main, 0x80086F74, 0x24},
    {func_80086F98, section_main, 0x80086F98, 0x24},
    {func_80086FBC, section_main, 0x80086FBC, 0xC8},
    {func_80087084, section_main, 0x80087084, 0x10},
    {func_80087094, section_main, 0x80087094, 0x60},
    {func_800870F4, section_main, 0x800870F4, 0xC},
    {func_80087100, section_main, 0x80087100, 0xD8},
    {func_800871D8, section_main, 0x800871D8, 0x3C},
    {func_80087214, section_main, 0x80087214, 0xD8},
    {func_800872EC, section_main, 0x800872EC, 0x3C},
    {func_80095030, section_main, 0x80095030, 0x20},
};

}  // namespace

// Hands the table out as a read-only view, so the array itself can stay in the unnamed namespace.
// Defining a routine does not put it in the view; it also needs a row above, whose address is the
// one carried in the function's name.
std::span<const FunctionEntry> audio_driver_functions() {
    // The span is only a pointer and a length over an array with static storage, so it stays valid
    // for the whole run, and its length follows the rows with no separate count to keep.
    return functions;
}

}  // namespace translated
