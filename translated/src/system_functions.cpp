#include "translated/system_functions.h"

namespace translated {

namespace {

// MIPS sizes run up to the next routine of the group.
constexpr FunctionEntry functions[] = {
    {func_80007330, section_main, 0x80007330, 0x28},
    {func_80007358, section_main, 0x80007358, 0x174},
    {func_800074CC, section_main, 0x800074CC, 0xAC},
    {func_80007578, section_main, 0x80007578, 0x7C},
    {func_800075F4, section_main, 0x800075F4, 0x60},
    {func_80007654, section_main, 0x80007654, 0x54},
    {func_800076A8, section_main, 0x800076A8, 0xC4},
    {func_8000776C, section_main, 0x8000776C, 0x34},
    {func_800077A0, section_main, 0x800077A0, 0x4C},
    {func_800077EC, section_main, 0x800077EC, 0x8C},
    {func_80007878, section_main, 0x80007878, 0x114},
    {func_8000798C, section_main, 0x8000798C, 0x50},
    {func_800079DC, section_main, 0x800079DC, 0xC0},
    {func_80007A9C, section_main, 0x80007A9C, 0x14},
    {func_80007AB0, section_main, 0x80007AB0, 0xFC},
    {func_80007BAC, section_main, 0x80007BAC, 0x44},
};

}  // namespace

std::span<const FunctionEntry> system_functions() {
    return functions;
}

}  // namespace translated
