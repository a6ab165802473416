#pragma once
// The scheduler group: the RSP task scheduler, the DP thread and the
// microcode choice.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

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

// The two threads, as the video start-up makes them.
inline constexpr std::uint32_t scheduler_thread = 0x8010F690;
inline constexpr std::uint32_t scheduler_thread_entry = 0x80014564;
inline constexpr std::uint32_t scheduler_thread_stack = 0x8010F090;
inline constexpr std::uint32_t dp_thread = 0x8010EAD0;
inline constexpr std::uint32_t dp_thread_entry = 0x80016AD4;
inline constexpr std::uint32_t dp_thread_stack = 0x8010E920;
inline constexpr std::uint32_t thread_priority = 0x7A;

// What the scheduler's queue carries: the address of one of these.
struct SchedulerMessage {
    static constexpr std::uint32_t kind = 0x00;  // byte
    static constexpr std::uint32_t task = 0x04;  // u32 address of an OSTask
    static constexpr std::uint32_t size = 8;
};

inline constexpr std::uint32_t kind_gfx = 1;
inline constexpr std::uint32_t kind_audio = 2;
inline constexpr std::uint32_t kind_sp_done = 0x81;

// The four fixed messages, rewritten in place for every submission.
inline constexpr std::uint32_t sp_done_message = 0x8011A870;   // bound to the SP event
inline constexpr std::uint32_t audio_message = 0x8011A880;     // filled by func_80016BA0
inline constexpr std::uint32_t retrace_gfx_message = 0x8011A8E0;  // filled by the retrace thread
inline constexpr std::uint32_t frame_gfx_message = 0x801046D0;    // filled by the frame code

// Queues and their buffers.
inline constexpr std::uint32_t scheduler_queue = 0x8010C010;
inline constexpr std::uint32_t scheduler_buffer = 0x8010C4C8;
inline constexpr std::uint32_t scheduler_capacity = 8;
inline constexpr std::uint32_t gfx_done_queue = 0x8010C410;
inline constexpr std::uint32_t gfx_done_buffer = 0x80105F74;
inline constexpr std::uint32_t audio_done_queue = 0x8010C3F8;
inline constexpr std::uint32_t audio_done_buffer = 0x8011A860;
inline constexpr std::uint32_t dp_queue = 0x8010BFF8;
inline constexpr std::uint32_t dp_buffer = 0x8010C428;
inline constexpr std::uint32_t dp_done_queue = 0x8010C3E0;
inline constexpr std::uint32_t dp_done_buffer = 0x8010F85C;

// Console events the two threads bind.
inline constexpr std::uint32_t event_sp = 4;
inline constexpr std::uint32_t event_dp = 9;

// The graphics task record and the two words that choose its microcode.
inline constexpr std::uint32_t gfx_task = 0x8002E758;
inline constexpr std::uint32_t gfx_ucode_text = 0x8002E750;
inline constexpr std::uint32_t gfx_ucode_data = 0x8002E754;

// Bytes of game_render_state (0x8010C430) the scheduler keeps or reads.
inline constexpr std::uint32_t dl_pending = 0x8010C493;     // +0x63, cleared on each DP event
inline constexpr std::uint32_t rsp_busy = 0x8010C494;       // +0x64
inline constexpr std::uint32_t dp_wanted = 0x8010C495;      // +0x65, post dp_done_queue on DP
inline constexpr std::uint32_t completion_ends = 0x8010C497;  // +0x67
inline constexpr std::uint32_t audio_in_flight = 0x8010C498;  // +0x68

// What the next SP completion ends (completion_ends).
inline constexpr std::uint32_t ends_queued = 0;
inline constexpr std::uint32_t ends_displacing_audio = 1;
inline constexpr std::uint32_t ends_idle_audio = 2;

// Scheduler state words.
inline constexpr std::uint32_t gfx_start_time = 0x8011A930;   // u32, low OS time
inline constexpr std::uint32_t gfx_duration = 0x8011A934;     // s32, -1 until the first DP event
inline constexpr std::uint32_t gfx_running = 0x8011A938;      // u32 address
inline constexpr std::uint32_t gfx_waiting = 0x8011A93C;      // u32 address, 0 = none
inline constexpr std::uint32_t audio_waiting = 0x8011A940;    // u32 address, 0 = none
inline constexpr std::uint32_t gfx_done_owed = 0x8011A944;    // byte
inline constexpr std::uint32_t audio_start_time = 0x8011A878;  // u32
inline constexpr std::uint32_t audio_duration = 0x8011AAE8;    // u32
inline constexpr std::uint32_t dp_since_frame_mark = 0x8011AAE4;  // u32
inline constexpr std::uint32_t frame_mark = 0x8011AB10;        // u32, written by the frame code

// Frame routines reached at their addresses: the low OS time, and the
// ticks since the frame mark.
inline constexpr std::uint32_t time_routine = 0x8001E320;
inline constexpr std::uint32_t since_mark_routine = 0x8001E340;

}  // namespace scheduler
}  // namespace translated
