#pragma once
// Small services of the system layer: the reset watcher and reset-pending
// flag, the halt routine, the television-standard index and its frame time,
// the elapsed-time counter and the game's random numbers.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/vi_mode.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// The reset watcher's thread function; never returns.
[[gnu::noinline]] void func_80001D90(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the reset-pending byte.
[[gnu::noinline]] void func_80001D80(std::uint8_t* rdram, RegisterContext* ctx);
// Waits for one message on audio_done_queue; the message is dropped.
[[gnu::noinline]] void func_80001E68(std::uint8_t* rdram, RegisterContext* ctx);
// Halt: a0, a1, a2 fill the halt message in low memory; never returns.
[[gnu::noinline]] void func_80002D4C(std::uint8_t* rdram, RegisterContext* ctx);
// f0 = the frame time of the television standard.
[[gnu::noinline]] void func_80002DD0(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the television-standard index.
[[gnu::noinline]] void func_80002DFC(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the time since the previous call.
[[gnu::noinline]] void func_80002E0C(std::uint8_t* rdram, RegisterContext* ctx);
// Sets the television-standard index from the runtime's standard word.
[[gnu::noinline]] void func_80002E98(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the next random number, 0 to 0x7FFF.
[[gnu::noinline]] void func_80003B60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 = the new random seed.
[[gnu::noinline]] void func_80003B90(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> frame_functions();

namespace frame {

inline constexpr std::uint32_t event_pre_reset = 14;

// The halt routine's stack frame: outgoing arguments, the message buffer,
// the saved return address.
inline constexpr std::uint32_t halt_frame_size = 552;
inline constexpr std::uint32_t halt_buffer_offset = 0x20;
inline constexpr std::uint32_t halt_buffer_size = 512;
inline constexpr std::uint32_t halt_ra_offset = 0x220;

}  // namespace frame

}  // namespace translated
