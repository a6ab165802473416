// Where each float-math routine lies in the main segment, with its MIPS size.
#include "math/math.h"

namespace translated {

namespace {

// Each row joins a translated routine to its section, its address there and the length of its MIPS
// code in bytes. Rows ascend by address and no two ranges overlap. The first shows how to check a
// row: 0x80013164 plus 100 bytes is 0x800131C8, where the second starts. Where a name carries an
// address it equals the address column; for the named SDK routines and osExit the column alone
// gives the place. Gaps between rows are normal, since the section holds other code too: the row
// at 0x800138B0 ends at 0x80013924, but the next starts at 0x800139E8.
constexpr FunctionEntry entries[] = {
    {func_80013164, section_main, 0x80013164, 100},
    {func_800131C8, section_main, 0x800131C8, 112},
    {func_80013238, section_main, 0x80013238, 48},
    {func_80013268, section_main, 0x80013268, 1384},
    {func_800137D0, section_main, 0x800137D0, 224},
    {func_800138B0, section_main, 0x800138B0, 116},
    {func_800139E8, section_main, 0x800139E8, 556},
    {func_80013C14, section_main, 0x80013C14, 548},
    {func_80013E38, section_main, 0x80013E38, 188},
    {func_80013EF4, section_main, 0x80013EF4, 164},
    {func_80013F98, section_main, 0x80013F98, 76},
    {func_80016CE0, section_main, 0x80016CE0, 428},
    {func_80016E8C, section_main, 0x80016E8C, 384},
    {func_8001700C, section_main, 0x8001700C, 528},
    {func_8001721C, section_main, 0x8001721C, 384},
    {func_80017578, section_main, 0x80017578, 660},
    {func_8001780C, section_main, 0x8001780C, 1460},
    {func_80017DC0, section_main, 0x80017DC0, 36},
    {func_80017DE4, section_main, 0x80017DE4, 40},
    {func_80017E0C, section_main, 0x80017E0C, 64},
    {func_80017E4C, section_main, 0x80017E4C, 52},
    {func_80017E80, section_main, 0x80017E80, 92},
    {func_80017EDC, section_main, 0x80017EDC, 156},
    {func_80017F78, section_main, 0x80017F78, 156},
    {func_80018014, section_main, 0x80018014, 156},
    {func_800180B0, section_main, 0x800180B0, 64},
    {func_800180F0, section_main, 0x800180F0, 56},
    {func_80018128, section_main, 0x80018128, 140},
    {func_800181B4, section_main, 0x800181B4, 140},
    {func_80018240, section_main, 0x80018240, 140},
    {func_800182CC, section_main, 0x800182CC, 264},
    {func_800183D4, section_main, 0x800183D4, 236},
    {func_800184C0, section_main, 0x800184C0, 124},
    {func_8001853C, section_main, 0x8001853C, 256},
    {func_8001863C, section_main, 0x8001863C, 300},
    {func_80018768, section_main, 0x80018768, 316},
    {func_800188A4, section_main, 0x800188A4, 44},
    {func_800188D0, section_main, 0x800188D0, 72},
    {func_80018918, section_main, 0x80018918, 72},
    {func_80018960, section_main, 0x80018960, 48},
    {func_80018990, section_main, 0x80018990, 32},
    {func_80025000, section_main, 0x80025000, 304},
    {func_80025130, section_main, 0x80025130, 28},
    {guMtxCatL, section_main, 0x80026CC0, 116},
    {guMtxXFML, section_main, 0x80026D34, 140},
    {func_80026DC0, section_main, 0x80026DC0, 208},
    {guMtxXFMF, section_main, 0x80026E90, 160},
    {guMtxIdent, section_main, 0x80026F30, 236},
    {guMtxIdentF, section_main, 0x8002701C, 80},
    {guMtxF2L, section_main, 0x8002706C, 152},
    {func_80027104, section_main, 0x80027104, 152},
    {guPerspective, section_main, 0x800271A0, 440},
    {guPerspectiveF, section_main, 0x80027358, 416},
    {guTranslate, section_main, 0x8002AD10, 124},
    {guScaleF, section_main, 0x8002AD8C, 96},
    {func_8002B2E0, section_main, 0x8002B2E0, 384},
    {osExit, section_main, 0x8002B460, 28},
    {func_8002BAD0, section_main, 0x8002BAD0, 8},
};

}  // namespace

// The span views the constant table itself, so nothing is copied and it stays valid for the whole
// run of the program. Its length comes from the array, so a new row needs no count to be changed.
// The routine must also be declared in math.h, or the table won't compile.
std::span<const FunctionEntry> math_functions() { return entries; }

}  // namespace translated
