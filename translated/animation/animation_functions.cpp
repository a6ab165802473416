// Where each animation routine lies in the main segment, with its MIPS size
// (the gap to the next routine).
#include "animation/animation.h"

namespace translated {

namespace {

// The seek has no address of its own in the symbols: its name is the label
// that ends the boot microcode's text, which lies at 0x8007A010 for 0xD0
// bytes, so the routine starts at 0x8007A0E0.
constexpr FunctionEntry functions[] = {
    {rspbootTextEnd, section_main, 0x8007A0E0, 0x1D0},
    {func_8007A2B0, section_main, 0x8007A2B0, 0x60},
    {func_8007A310, section_main, 0x8007A310, 0x1C8},
    {func_8007A4D8, section_main, 0x8007A4D8, 0x68},
    {func_8007A540, section_main, 0x8007A540, 0xD0},
    {func_8007A610, section_main, 0x8007A610, 0x12C},
    {func_8007A73C, section_main, 0x8007A73C, 0x11C},
    {func_8007A858, section_main, 0x8007A858, 0x88},
    {func_8007A8E0, section_main, 0x8007A8E0, 0x78},
    {func_8007A958, section_main, 0x8007A958, 0xF0},
    {func_8007AA48, section_main, 0x8007AA48, 0x250},
    {func_8007AC98, section_main, 0x8007AC98, 0x210},
    {func_8007AEA8, section_main, 0x8007AEA8, 0x7C8},
};

}  // namespace

std::span<const FunctionEntry> animation_functions() {
    return functions;
}

}  // namespace translated
