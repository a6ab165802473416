/*
 * Ties each routine of this group to its section, its address in the console's memory and its size
 * in bytes, and hands the table out as one read-only view. The entries stand in ascending address
 * order, and each name repeats its address, so a new entry must agree in both.
 */
#include "menu_support/menu_support.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80058CC0, section_main, 0x80058CC0, 0x124},
    {func_80058DE4, section_main, 0x80058DE4, 0xC4},
    {func_80058EA8, section_main, 0x80058EA8, 0x144},
    {func_80058FEC, section_main, 0x80058FEC, 0x5C},
    {func_80059048, section_main, 0x80059048, 0x34},
    {func_8005907C, section_main, 0x8005907C, 0x50},
    {func_800590CC, section_main, 0x800590CC, 0x4C},
    {func_80059118, section_main, 0x80059118, 0xE8},
    {func_8006E830, section_main, 0x8006E830, 0x74},
    {func_8006E8A4, section_main, 0x8006E8A4, 0x15C},
    {func_8006EA00, section_main, 0x8006EA00, 0x44},
    {func_8006EA44, section_main, 0x8006EA44, 0x2C},
    {func_8006EA70, section_main, 0x8006EA70, 0x30},
    {func_8006EAA0, section_main, 0x8006EAA0, 0x20},
    {func_8006EAC0, section_main, 0x8006EAC0, 0x68},
    {func_8006EB28, section_main, 0x8006EB28, 0x90},
    {func_8006EBB8, section_main, 0x8006EBB8, 0x40},
    {func_8006EBF8, section_main, 0x8006EBF8, 0x48},
    {func_8006EC40, section_main, 0x8006EC40, 0x170},
    {func_8006EDB0, section_main, 0x8006EDB0, 0x610},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and the receiver frees
// nothing.
std::span<const FunctionEntry> menu_support_functions() {
    return functions;
}

}  // namespace translated
