#include "translated/system_functions.h"

namespace translated {

namespace {

// MIPS sizes run up to the next routine of the group where it is known.
constexpr FunctionEntry functions[] = {
    {fs_dma_start_guess, section_main, 0x80003BB0, 0x1B8},
    {fs_dma_wait_guess, section_main, 0x80003D68, 0x1EC},
    {func_80003F54, section_main, 0x80003F54, 0x100},
    {dma_rom_to_ram_guess, section_main, 0x80005930, 0x24},
    {func_80005A6C, section_main, 0x80005A6C, 0x10},
    {func_80005CA0, section_main, 0x80005CA0, 0x12C},
    {func_80005DCC, section_main, 0x80005DCC, 0x1B4},
    {func_80005F80, section_main, 0x80005F80, 0x70},
    {func_80005FF0, section_main, 0x80005FF0, 0x60},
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
