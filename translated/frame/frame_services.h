#pragma once
// Small services of the system layer: the reset watcher and reset-pending
// flag, the halt routine, the television-standard index and its frame time,
// the elapsed-time counter and the game's random numbers.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

// The reset watcher's thread function; never returns.
[[gnu::noinline]] void func_80001D90(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the reset-pending byte.
[[gnu::noinline]] void func_80001D80(std::uint8_t* rdram, RegisterContext* ctx);
// Waits for one message on the queue at 0x8010C3F8; the message is dropped.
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

// Game data of these services.
inline constexpr std::uint32_t reset_pending = 0x8010C0BC;          // byte
inline constexpr std::uint32_t tv_index = 0x80101B10;               // byte
inline constexpr std::uint32_t tv_standard = 0x80000300;            // u32, written by the runtime
inline constexpr std::uint32_t halt_area = 0x8000031C;
inline constexpr std::uint32_t halt_area_size = 228;                // up to 0x80000400
inline constexpr std::uint32_t halt_format = 0x80000440;            // text of the game image
inline constexpr std::uint32_t frame_time_other = 0x80000450;       // float
inline constexpr std::uint32_t frame_time_index1 = 0x80000454;      // float
inline constexpr std::uint32_t previous_count = 0x8002E5B0;         // u32
inline constexpr std::uint32_t elapsed_divisor = 0x800300A0;        // u64, high word first
inline constexpr std::uint32_t random_seed = 0x80003BA0;            // u32
inline constexpr std::uint32_t wait_queue = 0x8010C3F8;             // OSMesgQueue
inline constexpr std::uint32_t reset_queue = 0x800FFBC8;            // OSMesgQueue, capacity 1
inline constexpr std::uint32_t reset_buffer = 0x800FF188;
inline constexpr std::uint32_t event_pre_reset = 14;
// Video-mode records of the game image for standards 1, 0 and 2.
inline constexpr std::uint32_t vi_mode_standard1 = 0x800302E0;
inline constexpr std::uint32_t vi_mode_standard0 = 0x80030740;
inline constexpr std::uint32_t vi_mode_standard2 = 0x80030BA0;

// The halt routine's stack frame: outgoing arguments, the message buffer,
// the saved return address.
inline constexpr std::uint32_t halt_frame_size = 552;
inline constexpr std::uint32_t halt_buffer_offset = 0x20;
inline constexpr std::uint32_t halt_buffer_size = 512;
inline constexpr std::uint32_t halt_ra_offset = 0x220;

}  // namespace frame

}  // namespace translated
