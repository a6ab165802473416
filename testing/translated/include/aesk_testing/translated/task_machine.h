#pragma once
// The machine a benchmark of the engine runs on: RDRAM with the game heap
// and the task system made by the game's own inits, one trivial handler
// bound by address that every task of the benchmark runs, and calls in the
// game's calling form.
#include <cstdint>
#include <initializer_list>

#include "aesk_testing/bench/rdram_machine.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "tasks/tasks.h"
#include "veskor/threads.h"
#include "halden/sections.h"

namespace translated::testing {

struct TaskMachine : aesk_testing::RdramMachine {
    static constexpr std::uint32_t handler_vram = 0x80780000u;

    static void trivial_handler(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 1; }

    TaskMachine() {
        veskor::mark_game_side_thread();
        vantor::bind_function_address(handler_vram, trivial_handler);
        word(records::boot_config_pointer, records::BootConfig::address);
        word(records::BootConfig::address + records::BootConfig::flags, records::BootConfig::flag_single_framebuffer);
        call(func_80002550, {0, 0, 0x80400000u, 0x80500000u});
        call(func_80035930, {});
        call(func_80037124, {});
    }
};

}  // namespace translated::testing
