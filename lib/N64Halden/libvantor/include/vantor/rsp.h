#pragma once
// Non-graphics RSP tasks (the game's audio tasks) run on the host through
// translated microcode over an emulated RSP data memory.
#include <cstdint>

#include "veskor/callbacks.h"
#include "veskor/os_task.h"

namespace vantor {

// The RSP's 4096-byte data memory, in RDRAM's word order: DMEM byte a lives
// at a XOR 3.
inline constexpr std::uint32_t dmem_size = 0x1000;
std::uint8_t* rsp_dmem();

// Keeps the application's microcode picker.
void store_microcode_lookup(const veskor::RspCallbacks& callbacks);

// The routine set handed to the console OS services.
void init_rsp_tables();
// Runs a task through the microcode the picker names for it. A task whose type
// has no microcode is completed without running, and the first such task of
// each type is reported; false only when a microcode stopped unexpectedly.
bool run_rsp_task(std::uint8_t* rdram, const OSTask* task);
veskor::RspRoutines rsp_routine_set();

}  // namespace vantor
