#pragma once
// The game heap: block lists in RDRAM with 16-byte headers, a main list, an
// optional second arena and an optional third arena inside a framebuffer,
// serialised by a one-token message queue.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/heap_block.h"
#include "records/render_state.h"
#include "sections/code_sections.h"

// Initialise: a0 reserved-range count, a1 range array, a2 heap start, a3 heap end.
[[gnu::noinline]] void func_80002550(std::uint8_t* rdram, RegisterContext* ctx);
// Allocate: a0 size, a1 option word; v0 body address or 0.
[[gnu::noinline]] void func_800020C0(std::uint8_t* rdram, RegisterContext* ctx);
// Free: a0 body address (0 ignored).
[[gnu::noinline]] void func_8000227C(std::uint8_t* rdram, RegisterContext* ctx);
// Reset: a0 range count, a1 range array, a2 the existing head, a3 new heap end.
[[gnu::noinline]] void func_80002708(std::uint8_t* rdram, RegisterContext* ctx);
// Build an arena: a0 head word, a1 range count, a2 ranges, a3 start,
// sp+16 end, sp+20 low byte 1 = new list, 0 = extend the list at a3.
[[gnu::noinline]] void func_80002B70(std::uint8_t* rdram, RegisterContext* ctx);
// Second arena: a0 start, a1 size (either 0 removes it); v0 = 1.
[[gnu::noinline]] void func_80002AC8(std::uint8_t* rdram, RegisterContext* ctx);
// Third arena inside a free framebuffer, made on demand.
[[gnu::noinline]] void func_80001F90(std::uint8_t* rdram, RegisterContext* ctx);
// Forgets the third arena.
[[gnu::noinline]] void func_80002D40(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the largest free block of the main list and the second arena.
[[gnu::noinline]] void func_80002A48(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the console's memory size.
[[gnu::noinline]] void func_80002B44(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> heap_functions();

namespace heap {

// Flags of a HeapBlock.
inline constexpr std::uint32_t flag_free = 0x1;
inline constexpr std::uint32_t flag_used = 0x2;
inline constexpr std::uint32_t flag_fixed = 0x4;
inline constexpr std::uint32_t flag_end = 0x8;

// Option word of an allocation.
inline constexpr std::uint32_t option_third_arena = 0x4;
inline constexpr std::uint32_t option_last_fit = 0x8;
inline constexpr std::uint32_t option_second_first = 0x10;
inline constexpr std::uint32_t option_keep_on_reset = 0x80;

}  // namespace heap
}  // namespace translated
