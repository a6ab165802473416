/*
 * Pairs each translated routine of the missions overlay with its address in section_overlay0 and
 * hands the table out as a read-only span. Rows stand in ascending address order, and their size
 * of 0 leaves a routine's end to the start of the next registered one: 0x800A4D84 runs to
 * 0x800A4E48, which is 0xC4 bytes. A row therefore also bounds the routine before it, so dropping
 * one lengthens its neighbour as well as losing an entry. The function pointer and the address in
 * a row must name the same routine, since nothing here compares them.
 */
#include "mission_kinds/mission_kinds.h"

namespace translated {

namespace {

// Overlay routines span to the next registered routine: no size is given.
constexpr FunctionEntry functions[] = {
    {ovl0_func_800A29D8, section_overlay0, 0x800A29D8, 0},
    {ovl0_func_800A4D84, section_overlay0, 0x800A4D84, 0},
    {ovl0_func_800A4E48, section_overlay0, 0x800A4E48, 0},
    {ovl0_func_800A5098, section_overlay0, 0x800A5098, 0},
    {ovl0_func_800A54D8, section_overlay0, 0x800A54D8, 0},
    {ovl0_func_800A5598, section_overlay0, 0x800A5598, 0},
    {ovl0_func_800A55DC, section_overlay0, 0x800A55DC, 0},
    {ovl0_func_800A5640, section_overlay0, 0x800A5640, 0},
    {ovl0_func_800A572C, section_overlay0, 0x800A572C, 0},
    {ovl0_func_800A577C, section_overlay0, 0x800A577C, 0},
    {ovl0_func_800A57C0, section_overlay0, 0x800A57C0, 0},
    {ovl0_func_800A5878, section_overlay0, 0x800A5878, 0},
    {ovl0_func_800A5950, section_overlay0, 0x800A5950, 0},
    {ovl0_func_800A5C18, section_overlay0, 0x800A5C18, 0},
    {ovl0_func_800A6350, section_overlay0, 0x800A6350, 0},
    {ovl0_func_800A65E4, section_overlay0, 0x800A65E4, 0},
    {ovl0_func_800A6AC4, section_overlay0, 0x800A6AC4, 0},
    {ovl0_func_800A6EEC, section_overlay0, 0x800A6EEC, 0},
    {ovl0_func_800A6F50, section_overlay0, 0x800A6F50, 0},
    {ovl0_func_800A71DC, section_overlay0, 0x800A71DC, 0},
    {ovl0_func_800A7A58, section_overlay0, 0x800A7A58, 0},
    {ovl0_func_800A7E30, section_overlay0, 0x800A7E30, 0},
    {ovl0_func_800A8020, section_overlay0, 0x800A8020, 0},
    {ovl0_func_800A87F0, section_overlay0, 0x800A87F0, 0},
    {ovl0_func_800A8C18, section_overlay0, 0x800A8C18, 0},
    {ovl0_func_800A8C50, section_overlay0, 0x800A8C50, 0},
    {ovl0_func_800A8E50, section_overlay0, 0x800A8E50, 0},
    {ovl0_func_800A90CC, section_overlay0, 0x800A90CC, 0},
    {ovl0_func_800A947C, section_overlay0, 0x800A947C, 0},
    {ovl0_func_800A9B08, section_overlay0, 0x800A9B08, 0},
    {ovl0_func_800A9F34, section_overlay0, 0x800A9F34, 0},
    {ovl0_func_800A9F48, section_overlay0, 0x800A9F48, 0},
    {ovl0_func_800AA080, section_overlay0, 0x800AA080, 0},
    {ovl0_func_800AA2B0, section_overlay0, 0x800AA2B0, 0},
    {ovl0_func_800AAC60, section_overlay0, 0x800AAC60, 0},
    {ovl0_func_800AAFD0, section_overlay0, 0x800AAFD0, 0},
    {ovl0_func_800AB5C8, section_overlay0, 0x800AB5C8, 0},
    {ovl0_func_800ABA80, section_overlay0, 0x800ABA80, 0},
    {ovl0_func_800ABCB0, section_overlay0, 0x800ABCB0, 0},
    {ovl0_func_800AC090, section_overlay0, 0x800AC090, 0},
    {ovl0_func_800AC200, section_overlay0, 0x800AC200, 0},
    {ovl0_func_800AC45C, section_overlay0, 0x800AC45C, 0},
    {ovl0_func_800ACCA0, section_overlay0, 0x800ACCA0, 0},
    {ovl0_func_800ACEC8, section_overlay0, 0x800ACEC8, 0},
    {ovl0_func_800AD3D0, section_overlay0, 0x800AD3D0, 0},
    {ovl0_func_800AD60C, section_overlay0, 0x800AD60C, 0},
    {ovl0_func_800AD930, section_overlay0, 0x800AD930, 0},
    {ovl0_func_800ADB98, section_overlay0, 0x800ADB98, 0},
    {ovl0_func_800ADEB0, section_overlay0, 0x800ADEB0, 0},
    {ovl0_func_800AE2E0, section_overlay0, 0x800AE2E0, 0},
    {ovl0_func_800AE514, section_overlay0, 0x800AE514, 0},
    {ovl0_func_800AE8F4, section_overlay0, 0x800AE8F4, 0},
    {ovl0_func_800AEBD0, section_overlay0, 0x800AEBD0, 0},
    {ovl0_func_800AEFF8, section_overlay0, 0x800AEFF8, 0},
    {ovl0_func_800AF0F0, section_overlay0, 0x800AF0F0, 0},
    {ovl0_func_800AF33C, section_overlay0, 0x800AF33C, 0},
    {ovl0_func_800AF8C8, section_overlay0, 0x800AF8C8, 0},
    {ovl0_func_800AFB48, section_overlay0, 0x800AFB48, 0},
    {ovl0_func_800AFE70, section_overlay0, 0x800AFE70, 0},
    {ovl0_func_800B099C, section_overlay0, 0x800B099C, 0},
};

}  // namespace

// A routine added to the header needs its own row in the table to be included here. The short tail
// at 0x800A9F34 has one too: it ends 0x800A9B08 after 0x42C bytes, where without it that routine
// would run on to 0x800A9F48.
std::span<const FunctionEntry> mission_kinds_functions() {
    // The span takes its length from the array, so a new row needs no count changed. It owns
    // nothing and points at static constant storage, so callers may keep it for the life of the
    // program.
    return functions;
}

}  // namespace translated
