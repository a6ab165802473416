#pragma once
// The boot group: the game's entry, boot, the idle and main threads and the
// game job.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/boot_config.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// The game's entry: sets the stack and runs boot.
[[gnu::noinline]] void vantor_entrypoint(std::uint8_t* rdram, RegisterContext* ctx);
// Clears the zero-initialised data and starts the idle thread.
[[gnu::noinline]] void boot(std::uint8_t* rdram, RegisterContext* ctx);
// a0 start (16-byte aligned), a1 length: zeroes the length rounded up to 16.
[[gnu::noinline]] void clear_mem(std::uint8_t* rdram, RegisterContext* ctx);
// Thread bodies; they never return.
[[gnu::noinline]] void idle_thread(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void main_thread(std::uint8_t* rdram, RegisterContext* ctx);
// The game job: a0 its job record; returns when the game's main routine does.
[[gnu::noinline]] void func_80001450(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the boot configuration record.
[[gnu::noinline]] void func_80001440(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 1; marks the start-up step done.
[[gnu::noinline]] void func_80003AB0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = 0; handed to the file system as a routine address.
[[gnu::noinline]] void func_80001E60(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> boot_functions();

}  // namespace translated

namespace translated::boot {

inline constexpr std::uint32_t idle_thread_pause_argument = 0xFE;

// The game job's shape.
inline constexpr std::uint32_t game_job_capacity = 8;
inline constexpr std::uint32_t game_job_stack = 0x2000;
inline constexpr std::uint32_t game_job_priority = 10;

// A thread that start-up makes: record, entry, stack top and priority; id
// and argument are 0.
struct ThreadPlan {
    std::uint32_t record;
    std::uint32_t entry;
    std::uint32_t stack_top;
    std::uint32_t priority;
};
inline constexpr ThreadPlan idle_plan{records::idle_thread_record, records::idle_thread_entry, records::idle_thread_stack, 10};
inline constexpr ThreadPlan main_plan{records::main_thread_record, records::main_thread_entry, records::main_thread_stack, 9};
inline constexpr ThreadPlan reset_watcher_plan{records::reset_watcher_record, records::reset_watcher_entry,
                                               records::reset_watcher_stack, 127};

// osCreateThread and osStartThread for one plan, from a routine whose frame
// has room for the two stack arguments at sp+16.
void create_and_start(std::uint8_t* rdram, RegisterContext* ctx, const ThreadPlan& plan);

}  // namespace translated::boot
