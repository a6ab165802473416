/*
 * Ties translated C++ routines to the MIPS code they stand for, one table row per routine: the
 * function itself, its section, its start address and its length in bytes. The rows cover the file
 * system group and its neighbours, all in section_main, sorted by rising address with no two
 * ranges overlapping. Nothing here runs a routine; the table is constant data, and other code
 * reaches it through the one accessor at the end. A new row belongs at its place by address, with
 * a size that stops at or before the next row's start: 0x80003BB0 plus 0x1B8 gives 0x80003D68,
 * where the next row begins.
 */
#include "system/system_functions.h"

namespace translated {

namespace {

// MIPS sizes run up to the next routine of the group where it is known.
constexpr FunctionEntry functions[] = {
    {load_overlay, section_main, 0x800012D0, 0x100},
    {dma_segment_list_guess, section_main, 0x80003AD0, 0x90},
    {fs_dma_start_guess, section_main, 0x80003BB0, 0x1B8},
    {fs_dma_wait_guess, section_main, 0x80003D68, 0x1EC},
    {func_80003F54, section_main, 0x80003F54, 0x1E8},
    {func_8000413C, section_main, 0x8000413C, 0x1C0},
    {func_800042FC, section_main, 0x800042FC, 0xCC},
    {func_800043C8, section_main, 0x800043C8, 0xCC},
    {fs_read_compressed_guess, section_main, 0x80004494, 0x5FC},
    {fs_loader_thread_guess, section_main, 0x80004A90, 0x288},
    {fs_init_guess, section_main, 0x80004D18, 0x20C},
    {func_80004F24, section_main, 0x80004F24, 0x1A0},
    {func_800050C4, section_main, 0x800050C4, 0x118},
    {func_800051DC, section_main, 0x800051DC, 0x1C4},
    {func_800053A0, section_main, 0x800053A0, 0xEC},
    {func_8000548C, section_main, 0x8000548C, 0x114},
    {func_800055A0, section_main, 0x800055A0, 0x160},
    {func_80005700, section_main, 0x80005700, 0x8},
    {func_80005708, section_main, 0x80005708, 0x40},
    {func_80005748, section_main, 0x80005748, 0x68},
    {func_800057B0, section_main, 0x800057B0, 0xB4},
    {func_80005864, section_main, 0x80005864, 0xCC},
    {dma_rom_to_ram_guess, section_main, 0x80005930, 0x24},
    {func_80005A24, section_main, 0x80005A24, 0x48},
    {func_80005A6C, section_main, 0x80005A6C, 0x10},
    {func_80005A7C, section_main, 0x80005A7C, 0x34},
    {func_80005AB0, section_main, 0x80005AB0, 0x80},
    {func_80005CA0, section_main, 0x80005CA0, 0x12C},
    {func_80005DCC, section_main, 0x80005DCC, 0x1B4},
    {func_80005F80, section_main, 0x80005F80, 0x70},
    {func_80005FF0, section_main, 0x80005FF0, 0x5C},
    {func_8000604C, section_main, 0x8000604C, 0x44},
    {func_80006090, section_main, 0x80006090, 0x23C},
    {func_800062CC, section_main, 0x800062CC, 0x37C},
    {func_80006648, section_main, 0x80006648, 0x280},
    {func_800068C8, section_main, 0x800068C8, 0x1A0},
    {func_80006A68, section_main, 0x80006A68, 0x42C},
    {func_80006E94, section_main, 0x80006E94, 0x34},
    {func_80006EC8, section_main, 0x80006EC8, 0x19C},
    {func_80007064, section_main, 0x80007064, 0x168},
    {func_800071CC, section_main, 0x800071CC, 0x164},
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

// The array has internal linkage, so this view is how other source files get at it. It is
// read-only and owns nothing, and it stays valid for the whole run because the array has static
// storage.
std::span<const FunctionEntry> system_functions() {
    // The span takes its length from the array type, so adding or removing a row needs no separate
    // count to be updated.
    return functions;
}

}  // namespace translated
