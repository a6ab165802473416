/*
 * Lists the translated routines of this kind in one constant table, each with its function,
 * section, address and byte size, and hands the table out as a read-only span. Rows run upward by
 * address without gaps, so address plus size gives the next row's address: 0x80070DF0 + 0x250 =
 * 0x80071040.
 */
#include "kind55/kind55.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80070DF0, section_main, 0x80070DF0, 0x250},
    {func_80071040, section_main, 0x80071040, 0x1C4},
    {func_80071204, section_main, 0x80071204, 0x1C4},
    {func_800713C8, section_main, 0x800713C8, 0x138},
    {func_80071500, section_main, 0x80071500, 0x138},
    {func_80071638, section_main, 0x80071638, 0x29C},
    {func_800718D4, section_main, 0x800718D4, 0x438},
    {func_80071D0C, section_main, 0x80071D0C, 0x2B4},
    {func_80071FC0, section_main, 0x80071FC0, 0x3AC},
    {func_8007236C, section_main, 0x8007236C, 0x578},
    {func_800728E4, section_main, 0x800728E4, 0x1CC},
    {func_80072AB0, section_main, 0x80072AB0, 0x1F4},
    {func_80072CA4, section_main, 0x80072CA4, 0x20C},
    {func_80072EB0, section_main, 0x80072EB0, 0x1A4},
    {func_80073054, section_main, 0x80073054, 0x30C},
    {func_80073360, section_main, 0x80073360, 0x720},
    {func_80073A80, section_main, 0x80073A80, 0x11B4},
    {func_80074C34, section_main, 0x80074C34, 0x129C},
    {func_80075ED0, section_main, 0x80075ED0, 0x778},
    {func_80076648, section_main, 0x80076648, 0x628},
    {func_80076C70, section_main, 0x80076C70, 0xC},
    {func_80076C7C, section_main, 0x80076C7C, 0x12C},
    {func_80076DA8, section_main, 0x80076DA8, 0x58},
};

}  // namespace

// The span views the constant array itself, so it stays valid for the whole run, and its length
// follows the number of rows.
std::span<const FunctionEntry> kind55_functions() {
    return functions;
}

}  // namespace translated
