#pragma once
// The game heap: block lists in RDRAM with 16-byte headers, a main list, an
// optional second arena and an optional third arena inside a framebuffer,
// serialised by a one-token message queue.
#include <cstdint>
#include <span>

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

// Header at the start of every block; the body follows it.
struct HeapBlock {
    static constexpr std::uint32_t flags = 0x0;  // u16
    static constexpr std::uint32_t tag = 0x2;    // u16: low half of the allocation's option word
    static constexpr std::uint32_t size = 0x4;   // u32: body size
    static constexpr std::uint32_t header_size = 16;
};

inline constexpr std::uint32_t flag_free = 0x1;
inline constexpr std::uint32_t flag_used = 0x2;
inline constexpr std::uint32_t flag_fixed = 0x4;
inline constexpr std::uint32_t flag_end = 0x8;

// Option word of an allocation.
inline constexpr std::uint32_t option_third_arena = 0x4;
inline constexpr std::uint32_t option_last_fit = 0x8;
inline constexpr std::uint32_t option_second_first = 0x10;
inline constexpr std::uint32_t option_keep_on_reset = 0x80;

// Reserved range {start, size}, 8 bytes.
struct ReservedRange {
    static constexpr std::uint32_t start = 0x0;
    static constexpr std::uint32_t size = 0x4;
    static constexpr std::uint32_t record_size = 8;
};

// Heap globals.
inline constexpr std::uint32_t lock_queue = 0x80101AD0;
inline constexpr std::uint32_t lock_buffer = 0x80101AE8;
inline constexpr std::uint32_t third_head = 0x80101AEC;
inline constexpr std::uint32_t second_head = 0x80101AF0;
inline constexpr std::uint32_t ranges_word = 0x80101AF8;
inline constexpr std::uint32_t range_count_word = 0x80101AFC;
inline constexpr std::uint32_t start_word = 0x80101B00;
inline constexpr std::uint32_t end_word = 0x80101B04;
inline constexpr std::uint32_t main_head = 0x80101B08;

// What the heap reads of its neighbours.
inline constexpr std::uint32_t boot_config_pointer = 0x801018A0;  // address of the boot configuration
inline constexpr std::uint32_t boot_flags_offset = 0x44;
inline constexpr std::uint32_t boot_flag_no_third_arena = 0x80;
inline constexpr std::uint32_t boot_flag_whole_framebuffer_arena = 0x200;
inline constexpr std::uint32_t boot_flag_4mib = 0x2000;
inline constexpr std::uint32_t third_arena_blocked_byte = 0x8010C492;  // game_render_state +0x62
inline constexpr std::uint32_t plan_heap_end = 0x80107FD4;
inline constexpr std::uint32_t memory_size_word = 0x80000318;

// Framebuffer routines the third arena asks, reached at their addresses.
inline constexpr std::uint32_t free_framebuffer_routine = 0x80016C20;
inline constexpr std::uint32_t framebuffer_size_routine = 0x80016BD8;

}  // namespace heap
}  // namespace translated
