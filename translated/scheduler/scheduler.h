#pragma once
// The scheduler group: the RSP task scheduler, the DP thread and the
// microcode choice.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/render_state.h"
#include "records/scheduler_message.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// The scheduler thread's function; never returns.
[[gnu::noinline]] void sp_scheduler_thread(std::uint8_t* rdram, RegisterContext* ctx);
// The DP thread's function; never returns.
[[gnu::noinline]] void thread_80016ad4_pri7a(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = an audio OSTask: queues it to the scheduler, blocking while the queue is full.
[[gnu::noinline]] void func_80016BA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = microcode text address, a1 = microcode data address of the graphics task.
[[gnu::noinline]] void set_gfx_ucode(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> scheduler_functions();

namespace scheduler {

inline constexpr std::uint32_t thread_priority = 0x7A;
inline constexpr std::uint32_t scheduler_capacity = 8;

// Console events the two threads bind.
inline constexpr std::uint32_t event_sp = 4;
inline constexpr std::uint32_t event_dp = 9;

// What the next SP completion ends (RenderState::completion_ends).
inline constexpr std::uint32_t ends_queued = 0;
inline constexpr std::uint32_t ends_displacing_audio = 1;
inline constexpr std::uint32_t ends_idle_audio = 2;

}  // namespace scheduler
}  // namespace translated
