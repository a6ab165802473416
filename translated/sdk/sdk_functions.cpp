/*
 * Lists the translated SDK routines in one constant table, pairing each host function with its
 * section and its address in the game image, and hands the table out as a read-only span. No code
 * here calls the routines.
 */
#include "sdk/sdk_console.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"

namespace translated {

namespace {

// Entries run in ascending address order without overlap. The last number is the length in bytes:
// 0x80005954 + 56 gives 0x8000598C, the next entry's address. A new row should keep the order, and
// its address must be the one the game's code uses for that routine, whatever the function is
// called; memset_guess, for example, stands at 0x80007FF0.
constexpr FunctionEntry functions[] = {
    {func_80005954, section_main, 0x80005954, 56},
    {func_8000598C, section_main, 0x8000598C, 32},
    {func_800059AC, section_main, 0x800059AC, 120},
    {func_80007BF0, section_main, 0x80007BF0, 48},
    {func_80007C20, section_main, 0x80007C20, 16},
    {func_80007C30, section_main, 0x80007C30, 252},
    {func_80007D2C, section_main, 0x80007D2C, 36},
    {func_80007D50, section_main, 0x80007D50, 60},
    {func_80007D8C, section_main, 0x80007D8C, 124},
    {func_80007E08, section_main, 0x80007E08, 176},
    {func_80007EB8, section_main, 0x80007EB8, 112},
    {func_80007F28, section_main, 0x80007F28, 168},
    {func_80007FD0, section_main, 0x80007FD0, 32},
    {memset_guess, section_main, 0x80007FF0, 48},
    {func_80013944, section_main, 0x80013944, 164},
    {bcmp_vantor, section_main, 0x800240C0, 296},
    {bzero_vantor, section_main, 0x800241F0, 184},
    {func_8002462C, section_main, 0x8002462C, 132},
    {func_800249C4, section_main, 0x800249C4, 160},
    {func_80024E98, section_main, 0x80024E98, 184},
    {func_80025DC0, section_main, 0x80025DC0, 48},
    {func_80025DF0, section_main, 0x80025DF0, 48},
    {bcopy_vantor, section_main, 0x80026880, 848},
    {func_80027810, section_main, 0x80027810, 280},
    {__osIdCheckSum, section_main, 0x800282CC, 72},
    {__osPfsReleasePages, section_main, 0x80028784, 104},
    {func_80028A88, section_main, 0x80028A88, 124},
    {func_80029580, section_main, 0x80029580, 152},
    {func_80029618, section_main, 0x80029618, 176},
    {__osPiInitDomainParams_guess, section_main, 0x80029FDC, 160},
    {func_8002A420, section_main, 0x8002A420, 472},
    {__assert_stub, section_main, 0x8002A7A0, 8},
    {func_8002A900, section_main, 0x8002A900, 24},
    {sprintf_vantor, section_main, 0x8002B650, 92},
    {proutSprintf, section_main, 0x8002B6AC, 52},
    {strlen_vantor, section_main, 0x8002BCA0, 36},
    {func_8002BCC4, section_main, 0x8002BCC4, 56},
    {memcpy_vantor, section_main, 0x8002BCFC, 40},
    {__osGetHWIntrRoutine, section_main, 0x8002C4F0, 16},
    {_Printf, section_main, 0x8002CC60, 1352},
    {func_8002D1A8, section_main, 0x8002D1A8, 1140},
    {_Ldtob, section_main, 0x8002D620, 1060},
    {_Genld, section_main, 0x8002DA44, 1444},
    {_Ldunscale, section_main, 0x8002DFE8, 156},
    {ldiv_vantor, section_main, 0x8002E090, 128},
    {lldiv_vantor, section_main, 0x8002E110, 312},
    {func_8002E250, section_main, 0x8002E250, 556},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed. It refers to
// static storage and stays valid for the whole run.
std::span<const FunctionEntry> sdk_functions() {
    return functions;
}

}  // namespace translated
