/*
 * Turns the table of native OS routines into main-segment entries and names two queues to the OS
 * layer. The entry list is built from the bindings on the first request and then reused;
 * function_groups hands it to the section table, which subtracts the segment's start from each
 * address and sorts. The queue registration stands apart and uses none of this.
 */
#include "sections/os_bindings.h"

#include <vector>

#include "records/addresses.h"
#include "vantor/cart.h"
#include "vantor/os_routines.h"
#include "veskor/queues.h"

namespace translated {

namespace {

// One native routine and the absolute address it answers at. A routine may appear in one row only:
// the section tests reject a function pointer that is listed twice, even at two different
// addresses.
struct OsBinding {
    GeneratedFunction* function;
    std::uint32_t address;  // of the routine it replaces
};

// In the order of the game's copy of the OS. The console routines the game
// itself calls through an address are named with the game's other fixed
// addresses; the rest are found only here.
const OsBinding bindings[] = {
    {osAiSetFrequency_vantor, 0x80023EF0},
    {osAiSetNextBuffer_vantor, 0x80024010},
    {osEepromLongRead_vantor, 0x800242B0},
    {osEepromLongWrite_vantor, 0x80024320},
    {osEepromProbe_vantor, 0x80024410},
    {osEepromRead_vantor, 0x80024490},
    {osEepromWrite_vantor, 0x8002485C},
    {osContStartQuery_vantor, 0x80024A70},
    {osContGetQuery_vantor, 0x80024AF4},
    {osContStartReadData_vantor, 0x80024B20},
    {osContGetReadData_vantor, 0x80024BB0},
    {osContInit_vantor, 0x80024D00},
    {osCreateMesgQueue_vantor, 0x80025150},
    {osCreateThread_vantor, 0x80025180},
    {osDestroyThread_vantor, 0x80025250},
    {osGetTime_vantor, 0x80025D30},
    {osGetCount_vantor, 0x80025DB0},
    {osInitialize_vantor, 0x80025E20},
    {osDisableInt_vantor, 0x80026050},
    {osRestoreInt_vantor, 0x80026074},
    {osInvalDCache_vantor, 0x80026090},
    {osInvalICache_vantor, 0x80026140},
    {osJamMesg_vantor, 0x800261C0},
    {osMotorAccess_vantor, 0x80026300},
    {osMotorInit_vantor, 0x80026440},
    {osPfsAllocateFile_vantor, records::pak_allocate_file},
    {osPfsDeleteFile_vantor, records::pak_delete_file},
    {osPfsFindFile_vantor, records::pak_find_file},
    {osPfsInitPak_vantor, records::pak_init},
    {osPfsReadWriteFile_vantor, records::pak_read_write_file},
    {osPfsRepairId_vantor, records::pak_repair},
    {osPiStartDma_vantor, 0x80029D70},
    {osCreatePiManager_vantor, 0x80029E50},
    {osRecvMesg_vantor, 0x8002AB90},
    {osSendMesg_vantor, 0x8002ADF0},
    {osSetEventMesg_vantor, 0x8002AF30},
    {osSetIntMask_vantor, 0x8002AF90},
    {osSetThreadPri_vantor, 0x8002B0A0},
    {osSetTimer_vantor, 0x8002B160},
    {osSpTaskLoad_vantor, 0x8002B6E0},
    {osSpTaskStartGo_vantor, 0x8002B898},
    {unused_sp_task_routine_vantor, 0x8002B9F0},
    {osSpTaskYield_vantor, 0x8002BA40},
    {osSpTaskYielded_vantor, 0x8002BA60},
    {osStartThread_vantor, 0x8002BAE0},
    {osStopThread_vantor, 0x8002BBF0},
    {osViBlack_vantor, 0x8002C080},
    {osCreateViManager_vantor, 0x8002C1F0},
    {osVirtualToPhysical_vantor, 0x8002C500},
    {osViSetEvent_vantor, 0x8002C620},
    {osViSetMode_vantor, 0x8002C680},
    {osViSetSpecialFeatures_vantor, 0x8002C6D0},
    {osViSwapBuffer_vantor, 0x8002C830},
    {osWritebackDCache_vantor, 0x8002CBB0},
    {osWritebackDCacheAll_vantor, 0x8002CC30},
};

}  // namespace

// The span points into a static vector that is not changed after it is built, so callers may keep
// it for the rest of the run.
std::span<const FunctionEntry> os_bindings_functions() {
    static const std::vector<FunctionEntry> entries = [] {
        std::vector<FunctionEntry> out;
        for (const OsBinding& b : bindings) {
            // The row for osGetTime_vantor becomes {osGetTime_vantor, section_main, 0x80025D30,
            // 0}. The 0 reaches the runtime unchanged because spans are derived for the overlays
            // alone; a binding therefore takes up no room, and the overlap test lets the next
            // routine start anywhere from its address on.
            out.push_back({b.function, section_main, b.address, 0});
        }
        return out;
    }();
    return entries;
}

// Both addresses go over in a single call, so changing one queue means passing the other again
// with it.
void register_logged_queues() {
    veskor::set_logged_queues(records::logged_queue_a, records::logged_queue_b);
}

}  // namespace translated
