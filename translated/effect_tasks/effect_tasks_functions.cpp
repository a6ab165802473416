/*
 * Lists the group's routines in a constant table and hands it out as a read-only view. Each row
 * ties a translated function to its code section, its address in the original memory layout and
 * its size in bytes. The address must match the one in the function's name, and the size tells how
 * far its code reaches. Nothing here calls the routines; the table just makes them known to
 * whoever takes the view.
 */
#include "effect_tasks/effect_tasks.h"

namespace translated {

namespace {

// MIPS sizes up to the next known routine.
constexpr FunctionEntry functions[] = {
    {func_80056404, section_main, 0x80056404, 0x34},
    {func_80056548, section_main, 0x80056548, 0x30},
    {func_80057F80, section_main, 0x80057F80, 0x270},
    {func_800581F0, section_main, 0x800581F0, 0x498},
    {func_80058688, section_main, 0x80058688, 0x300},
    {func_80058988, section_main, 0x80058988, 0x1DC},
    {func_80058BA0, section_main, 0x80058BA0, 0x3C},
    {func_80058BDC, section_main, 0x80058BDC, 0x5C},
    {func_80058C38, section_main, 0x80058C38, 0x44},
    {func_80058C7C, section_main, 0x80058C7C, 0x44},
    {func_80063F90, section_main, 0x80063F90, 0x1F0},
    {func_80066820, section_main, 0x80066820, 0x30C},
    {func_80066B2C, section_main, 0x80066B2C, 0x160},
    {func_80066C8C, section_main, 0x80066C8C, 0x174},
    {func_80066E00, section_main, 0x80066E00, 0x84},
    {func_80066E84, section_main, 0x80066E84, 0x94},
    {func_80066F18, section_main, 0x80066F18, 0x138},
    {func_80067050, section_main, 0x80067050, 0x134},
    {func_80067184, section_main, 0x80067184, 0x13C},
    {func_800672C0, section_main, 0x800672C0, 0xB0},
    {func_80067370, section_main, 0x80067370, 0x118},
    {func_80067488, section_main, 0x80067488, 0x144},
    {func_800675CC, section_main, 0x800675CC, 0x2C},
    {func_800677F0, section_main, 0x800677F0, 0x1D4},
    {func_80068250, section_main, 0x80068250, 0x254},
    {func_800684A4, section_main, 0x800684A4, 0x234},
    {func_800686D8, section_main, 0x800686D8, 0x274},
    {func_8006894C, section_main, 0x8006894C, 0x2F0},
    {func_80069674, section_main, 0x80069674, 0x1D0},
    {func_80069D30, section_main, 0x80069D30, 0x384},
    {func_8006A6C8, section_main, 0x8006A6C8, 0x47C},
    {func_8006AB44, section_main, 0x8006AB44, 0x224},
    {func_8006AD68, section_main, 0x8006AD68, 0x11C},
    {func_8006C124, section_main, 0x8006C124, 0x58},
    {func_8006C5F0, section_main, 0x8006C5F0, 0x30},
    {func_8006E5C0, section_main, 0x8006E5C0, 0x24},
    {func_8006E760, section_main, 0x8006E760, 0xD0},
    {func_800679C4, section_main, 0x800679C4, 0x88C},
    {func_80068C3C, section_main, 0x80068C3C, 0x4C4},
    {func_80064B88, section_main, 0x80064B88, 0xFDC},
    {func_80065B64, section_main, 0x80065B64, 0x2A4},
    {func_80065E08, section_main, 0x80065E08, 0x620},
    {func_80066428, section_main, 0x80066428, 0x3F8},
    {func_800675F8, section_main, 0x800675F8, 0xE8},
    {func_800676E0, section_main, 0x800676E0, 0x110},
    {func_80064180, section_main, 0x80064180, 0x5F0},
    {func_80069100, section_main, 0x80069100, 0x23C},
    {func_8006933C, section_main, 0x8006933C, 0x338},
    {func_8006A0B4, section_main, 0x8006A0B4, 0x184},
    {func_8006AE84, section_main, 0x8006AE84, 0x644},
    {func_8006B4C8, section_main, 0x8006B4C8, 0x24C},
    {func_8006B714, section_main, 0x8006B714, 0x66C},
    {func_8006BD80, section_main, 0x8006BD80, 0x320},
    {func_8006C4E4, section_main, 0x8006C4E4, 0x10C},
    {func_80064770, section_main, 0x80064770, 0x418},
    {func_80069844, section_main, 0x80069844, 0x4EC},
    {func_8006A238, section_main, 0x8006A238, 0x490},
    {func_8006C0A0, section_main, 0x8006C0A0, 0x84},
    {func_8006C17C, section_main, 0x8006C17C, 0xA0},
    {func_8006C21C, section_main, 0x8006C21C, 0x98},
    {func_8006C2B4, section_main, 0x8006C2B4, 0x44},
    {func_8006C2F8, section_main, 0x8006C2F8, 0x28},
    {func_8006C320, section_main, 0x8006C320, 0x68},
    {func_8006C388, section_main, 0x8006C388, 0x15C},
    {func_8006DDD0, section_main, 0x8006DDD0, 0x740},
    {func_8006E510, section_main, 0x8006E510, 0xB0},
};

}  // namespace

// The rows do not run in address order: after func_8006E760 the list goes back to func_800679C4,
// and later to func_80064B88. A caller that wants to search by address has to sort or index them
// first. Sizes are byte counts, so a row's address plus its size gives its end: 0x80058BA0 + 0x3C
// is 0x80058BDC, where the next row starts.
std::span<const FunctionEntry> effect_tasks_functions() {
    // The array converts to a span that takes its length from the array type, so a new row needs
    // no count changed elsewhere. The array has static storage, which keeps the span valid after
    // the return; the rows themselves are not copied.
    return functions;
}

}  // namespace translated
