/*
 * Lists the camera routines in a constant table, pairing each function with its section, its MIPS
 * address and its size in bytes, and hands the table out as one span. The entries are sorted by
 * address and leave no gaps: 0x800440D0 plus 0x398 is 0x80044468, where the second entry starts. A
 * routine added or resized must keep that chain, since a size is the distance to the following
 * entry's address.
 */
#include "camera/camera.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine; the last one's is the end of
// its body.
constexpr FunctionEntry functions[] = {
    {func_800440D0, section_main, 0x800440D0, 0x398},
    {func_80044468, section_main, 0x80044468, 0x24C},
    {func_800446B4, section_main, 0x800446B4, 0x984},
    {func_80045038, section_main, 0x80045038, 0x298},
    {func_800452D0, section_main, 0x800452D0, 0x2F8},
    {func_800455C8, section_main, 0x800455C8, 0xC68},
    {func_80046230, section_main, 0x80046230, 0x220},
    {func_80046450, section_main, 0x80046450, 0x220},
    {func_80046670, section_main, 0x80046670, 0x720},
    {func_80046D90, section_main, 0x80046D90, 0x2F4},
    {func_80047084, section_main, 0x80047084, 0x3D8},
    {func_8004745C, section_main, 0x8004745C, 0x164},
    {func_800475C0, section_main, 0x800475C0, 0x9BC},
    {func_80047F7C, section_main, 0x80047F7C, 0x360},
    {func_800482DC, section_main, 0x800482DC, 0x264},
    {func_80048540, section_main, 0x80048540, 0x418},
    {func_80048958, section_main, 0x80048958, 0x378},
    {func_80048CD0, section_main, 0x80048CD0, 0x8C0},
    {func_80049590, section_main, 0x80049590, 0x1CC},
    {func_8004975C, section_main, 0x8004975C, 0x4C0},
    {func_80049C1C, section_main, 0x80049C1C, 0x2E4},
    {func_80049F00, section_main, 0x80049F00, 0x33C},
    {func_8004A23C, section_main, 0x8004A23C, 0x174},
    {func_8004A3B0, section_main, 0x8004A3B0, 0xD4},
    {func_8004A484, section_main, 0x8004A484, 0x228},
    {func_8004A6AC, section_main, 0x8004A6AC, 0x60},
    {func_8004A70C, section_main, 0x8004A70C, 0x6C},
    {func_8004A778, section_main, 0x8004A778, 0x70},
    {func_8004A7E8, section_main, 0x8004A7E8, 0xDC},
    {func_8004A8C4, section_main, 0x8004A8C4, 0x1B8},
    {func_8004AA7C, section_main, 0x8004AA7C, 0x80},
    {func_8004AAFC, section_main, 0x8004AAFC, 0x80},
    {func_8004AB7C, section_main, 0x8004AB7C, 0x74},
    {func_8004ABF0, section_main, 0x8004ABF0, 0xC4},
    {func_8004ACB4, section_main, 0x8004ACB4, 0xC0},
};

}  // namespace

// The span refers to the constant array itself, which lives as long as the program, so a caller
// may keep it without copying and must not free it.
std::span<const FunctionEntry> camera_functions() {
    return functions;
}

}  // namespace translated
