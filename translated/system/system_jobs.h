#pragma once
// Jobs: game threads that each own a message queue and one heap block, found
// by a small id, talked to with message records that carry a serial number
// and the sender's reply queue; and the periodic timer thread.
#include <cstdint>

#include "records/addresses.h"
#include "records/game_job.h"
#include "halden/context.h"

// v0 = 1: empties the job list and the serial counter.
[[gnu::noinline]] void func_80007330(std::uint8_t* rdram, RegisterContext* ctx);
// a0 capacity, a1 stack size, a2 priority, a3 entry; v0 = the new id.
[[gnu::noinline]] void func_80007358(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: starts the job's thread.
[[gnu::noinline]] void func_800074CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: v0 = 1 when a message waits (it stays queued), else 0.
[[gnu::noinline]] void func_80007578(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: non-blocking receive; v0 = the message or 0.
[[gnu::noinline]] void func_800075F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: blocking receive; v0 = the message.
[[gnu::noinline]] void func_80007654(std::uint8_t* rdram, RegisterContext* ctx);
// a0 sender id, a1 destination id, a2 message, a3 options (bit 0 retry).
[[gnu::noinline]] void func_800076A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 message: marks it answered and puts it at the head of its reply queue.
[[gnu::noinline]] void func_8000776C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id, a1 message: blocking send, the record untouched.
[[gnu::noinline]] void func_800077A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id: destroys the job and frees its block.
[[gnu::noinline]] void func_800077EC(std::uint8_t* rdram, RegisterContext* ctx);
// As func_800076A8, then waits for the answer to this message.
[[gnu::noinline]] void func_80007878(std::uint8_t* rdram, RegisterContext* ctx);
// a0 id, a1 priority.
[[gnu::noinline]] void func_8000798C(std::uint8_t* rdram, RegisterContext* ctx);
// Yields once to the other ready threads.
[[gnu::noinline]] void func_800079DC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 message: v0 = its result word.
[[gnu::noinline]] void func_80007A9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 routine, a1 interval in ms: starts the periodic timer thread.
[[gnu::noinline]] void func_80007AB0(std::uint8_t* rdram, RegisterContext* ctx);
// Body of the periodic timer thread.
[[gnu::noinline]] void func_80007BAC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::system {

inline constexpr std::uint32_t job_state_destroyed = 0;
inline constexpr std::uint32_t job_state_created = 1;
inline constexpr std::uint32_t job_state_started = 2;
inline constexpr std::uint32_t job_block_options = 0x81;
inline constexpr std::uint32_t stack_guard = 0xCDCDCDCD;

inline constexpr std::uint32_t message_flag_waits = 0x80;
inline constexpr std::uint32_t message_flag_answered = 0x40;
inline constexpr std::uint32_t send_option_retry = 0x1;

// The periodic timer thread.
inline constexpr std::uint32_t periodic_stack_block_size = 8192;
inline constexpr std::uint32_t periodic_stack_used = 1024;
inline constexpr std::uint32_t periodic_priority = 20;
inline constexpr std::uint32_t periodic_block_options = 0x80;
inline constexpr std::uint32_t count_ticks_per_ms = 46875;

}  // namespace translated::system
