#pragma once
// Native stand-ins for the console OS routines the game carries, in the
// calling form of translated code. Translated code calls them directly; the
// game's code-section table also binds each one to the address of the routine
// it replaces in the game's copy of the OS, so calls through a register reach
// it through the function lookup. Which address holds which routine is the
// game's; the runtime knows none of them.
#include <cstdint>

#include "halden/context.h"
#include "halden/rdram.h"

// Routines that stand for OS code with no effect in this system: start-up of
// the OS and its device managers, interrupt masking around short critical
// sections (one game thread runs at a time), cache maintenance (there is no
// cache) and the RSP task load and yield request (tasks run on the host).
void osInitialize_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osDisableInt_vantor(std::uint8_t* rdram, RegisterContext* ctx);  // __osDisableInt
void osRestoreInt_vantor(std::uint8_t* rdram, RegisterContext* ctx);  // __osRestoreInt
void osInvalDCache_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osInvalICache_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osCreatePiManager_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSpTaskLoad_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// The routine of the game's RSP task code that follows the task start and
// precedes the yield request. No translated routine calls it; it is bound so
// that a call through its address still has a target.
void unused_sp_task_routine_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSpTaskYield_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osCreateViManager_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osWritebackDCache_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osWritebackDCacheAll_vantor(std::uint8_t* rdram, RegisterContext* ctx);

// Routines whose only effect is their answer in v0. No controller pak is
// emulated, so every pak routine answers "no pak" (1); the interrupt mask
// reads as all off and a graphics task never yields (0).
void osPfsAllocateFile_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osPfsDeleteFile_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osPfsFindFile_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osPfsInitPak_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osPfsReadWriteFile_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osPfsRepairId_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSetIntMask_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSpTaskYielded_vantor(std::uint8_t* rdram, RegisterContext* ctx);
// Answers 1 and stands for no address: for translated code that calls it by name.
void os_return_one_unbound(std::uint8_t* rdram, RegisterContext* ctx);

// Routines served by the console OS services.
void osAiSetFrequency_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osAiSetNextBuffer_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osContStartQuery_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osContGetQuery_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osContStartReadData_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osContGetReadData_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osContInit_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osCreateMesgQueue_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osCreateThread_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osDestroyThread_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osGetTime_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osGetCount_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osJamMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osMotorAccess_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osMotorInit_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osRecvMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSendMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSetEventMesg_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSetThreadPri_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSetTimer_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osSpTaskStartGo_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osStartThread_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osStopThread_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osViBlack_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osViSetEvent_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osViSetMode_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osViSetSpecialFeatures_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osViSwapBuffer_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void osVirtualToPhysical_vantor(std::uint8_t* rdram, RegisterContext* ctx);

// Called by name from the game's wait loops; bound to no address.
void yield_to_peers_vantor(std::uint8_t* rdram, RegisterContext* ctx);
void set_vi_feature_flags(std::uint8_t* rdram, RegisterContext* ctx);

namespace vantor {

// Runs after the controller read routine has written the game's pad records,
// with the emulated address of the first, so that the port layer can record or
// replay input over them. Installed at start-up; without one the records pass
// unchanged.
using InputTickHook = void(std::uint8_t* rdram, std::uint32_t pad_address);
void install_input_tick_hook(InputTickHook* hook);

}  // namespace vantor
