#pragma once
// The retrace group: retrace-callback slots, display-list block lists and
// word streams, the retrace thread and the framebuffer ring.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "vantor/context.h"

// ---- retrace callbacks, block lists, word streams --------------------------

// a0 routine: stored in the first free callback slot; v0 = 1, or 0 when all
// four are taken.
[[gnu::noinline]] void func_80012AAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 routine: the first slot holding it is cleared; v0 = a0, or 0 when none.
[[gnu::noinline]] void func_80012AE4(std::uint8_t* rdram, RegisterContext* ctx);
// Clears the four callback slots.
[[gnu::noinline]] void func_80012B18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 first block of a chain: the chain goes to the front of the free list.
[[gnu::noinline]] void func_80012B40(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = bytes on the free list (264 per block).
[[gnu::noinline]] void func_80012B88(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = a block taken off the front of the free list.
[[gnu::noinline]] void func_80012BAC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 value, a1 flags, a2 tag: with flag bit 30, (a2 << 24) + (a0 & 0xFFFFFF)
// is appended to stream B.
[[gnu::noinline]] void func_80012C3C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word, a1 selector flag: patches the two command tables.
[[gnu::noinline]] void func_80012CE0(std::uint8_t* rdram, RegisterContext* ctx);
// The time between the last two retraces seen.
[[gnu::noinline]] void func_80012D80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flags, a1 word: with flag bit 30, a1 is appended to stream A.
[[gnu::noinline]] void func_80012DC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flags: with flag bit 30, 0 is appended to stream A.
[[gnu::noinline]] void func_80012E44(std::uint8_t* rdram, RegisterContext* ctx);
// As func_80012DC0.
[[gnu::noinline]] void func_80012EBC(std::uint8_t* rdram, RegisterContext* ctx);
// As func_80012E44.
[[gnu::noinline]] void func_80012F40(std::uint8_t* rdram, RegisterContext* ctx);
// a0 display list, a1 index record, a2 vertex count, a3 result word, sp+16
// flags: reserves vertex slots; v0 = a0, or the flush's display list.
[[gnu::noinline]] void func_80012FB8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the retrace thread and the framebuffer ring ---------------------------

// The retrace thread's function; never returns.
[[gnu::noinline]] void thread_80014260_pri75(std::uint8_t* rdram, RegisterContext* ctx);
// Presents the first drawn framebuffer.
[[gnu::noinline]] void func_80016340(std::uint8_t* rdram, RegisterContext* ctx);
// a0 byte 0 wait, 1 do not: v0 = the framebuffer now acquired, or 0.
[[gnu::noinline]] void func_8001649C(std::uint8_t* rdram, RegisterContext* ctx);
// The graphics task left waiting for a free framebuffer, sent at a retrace.
[[gnu::noinline]] void func_800165E0(std::uint8_t* rdram, RegisterContext* ctx);
// Each yields once to peer threads.
[[gnu::noinline]] void func_800166E8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80016704(std::uint8_t* rdram, RegisterContext* ctx);
// Takes / gives back the ring lock.
[[gnu::noinline]] void func_80016720(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80016748(std::uint8_t* rdram, RegisterContext* ctx);
// Waits for the next retrace.
[[gnu::noinline]] void func_80016770(std::uint8_t* rdram, RegisterContext* ctx);
// The acquired framebuffer is drawn.
[[gnu::noinline]] void func_800167B8(std::uint8_t* rdram, RegisterContext* ctx);
// Leaves the frame's submission to the retrace thread.
[[gnu::noinline]] void func_80016808(std::uint8_t* rdram, RegisterContext* ctx);
// Waits until a deferred submission has gone out.
[[gnu::noinline]] void func_80016820(std::uint8_t* rdram, RegisterContext* ctx);
// Forgets any deferred submission.
[[gnu::noinline]] void func_800168B8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the retrace status byte XOR 1.
[[gnu::noinline]] void func_800168CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1, a2 words: frame number, flip ticks, graphics time of the frame on
// screen (zeros until two flips took effect).
[[gnu::noinline]] void func_800168DC(std::uint8_t* rdram, RegisterContext* ctx);
// Yields once to peer threads.
[[gnu::noinline]] void func_80016AB8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = framebuffer size in bytes.
[[gnu::noinline]] void func_80016BD8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = the first free framebuffer, waiting retraces until there is one.
[[gnu::noinline]] void func_80016C20(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> retrace_functions();

}  // namespace translated

namespace translated::retrace {

// ---- game_render_state ------------------------------------------------------

struct RenderState {
    static constexpr std::uint32_t address = 0x8010C430;
    static constexpr std::uint32_t width = 0x00;           // u32
    static constexpr std::uint32_t height = 0x04;          // u32
    static constexpr std::uint32_t bits_per_pixel = 0x10;  // s16
    static constexpr std::uint32_t frame_number = 0x58;    // u32
    static constexpr std::uint32_t dp_done_wanted = 0x65;  // byte
    static constexpr std::uint32_t task_submitted = 0x66;  // byte
    static constexpr std::uint32_t callbacks = 0x6C;       // 4 x u32
    static constexpr std::uint32_t submission_waiting = 0x90;      // byte
    static constexpr std::uint32_t submission_outstanding = 0x91;  // byte
    static constexpr std::uint32_t previous_retrace = 0xC8;        // s32, -1 = none
    static constexpr std::uint32_t retrace_interval = 0xCC;        // s32
};

inline constexpr std::uint32_t callback_slots = RenderState::address + RenderState::callbacks;
inline constexpr std::uint32_t callback_count = 4;
inline constexpr std::uint32_t previous_retrace = RenderState::address + RenderState::previous_retrace;
inline constexpr std::uint32_t retrace_interval = RenderState::address + RenderState::retrace_interval;

// ---- command tables patched before a frame ----------------------------------

// Commands whose second word receives an address.
inline constexpr std::uint32_t address_patch_count = 0x800FFBC6;  // u16
inline constexpr std::uint32_t address_patch_table = 0x800FFC00;  // u32 addresses
// Commands whose second word carries the buffer selector in bits 24-25.
inline constexpr std::uint32_t selector_patch_count = 0x800FF18C;  // u16
inline constexpr std::uint32_t selector_patch_table = 0x800FFB40;  // u32 addresses
inline constexpr std::uint32_t selector_mask = 0xFCFFFFFF;
inline constexpr std::uint32_t selector_set = 0x02000000;
inline constexpr std::uint32_t selector_clear = 0x03000000;

// ---- display-list blocks and word streams -----------------------------------

struct DisplayListBlock {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t data = 0x08;
    static constexpr std::uint32_t words = 64;
    static constexpr std::uint32_t size = 264;
};

inline constexpr std::uint32_t free_blocks = 0x80107FA0;

// A stream of words written into display-list blocks.
struct WordStream {
    std::uint32_t block;      // u32: data address of the current block
    std::uint32_t count;      // byte: words in it
    std::uint32_t allocator;  // routine that links a fresh block into the stream's list
};
inline constexpr WordStream stream_a{0x80107FA8, 0x80107FAC, 0x80008580};
inline constexpr WordStream stream_b{0x8010EC88, 0x8010EC8C, 0x80008634};
inline constexpr std::uint32_t stream_flag = 0x40000000;

// The vertex batch.
inline constexpr std::uint32_t vertex_base = 0x8010C02C;   // u32
inline constexpr std::uint32_t vertex_count = 0x8010C030;  // byte
inline constexpr std::uint32_t vertex_slots = 64;

// Routines of the graphics code, reached by address.
inline constexpr std::uint32_t recycle_blocks_routine = 0x8001C560;
inline constexpr std::uint32_t vertex_flush_routine = 0x8000A9D0;

// ---- the framebuffer ring ---------------------------------------------------

struct FramebufferRing {
    static constexpr std::uint32_t address = 0x8011AA98;
    static constexpr std::uint32_t slots = 3;
    static constexpr std::uint32_t framebuffers = 0x00;  // 3 x u32
    static constexpr std::uint32_t ages = 0x0C;          // 3 x u16
    static constexpr std::uint32_t states = 0x12;        // 3 x byte
    static constexpr std::uint32_t slot_count = 0x15;    // byte, 2 or 3
    static constexpr std::uint32_t since_flip = 0x16;    // byte
    static constexpr std::uint32_t frame_interval = 0x17;  // byte
    static constexpr std::uint32_t flip_time = 0x18;     // u32
    static constexpr std::uint32_t flip_ticks = 0x1C;    // s32, -1 until two flips
    static constexpr std::uint32_t shown_gfx_time = 0x20;  // u32
    static constexpr std::uint32_t shown_frame = 0x24;   // u32
    static constexpr std::uint32_t frame_numbers = 0x28;  // 3 x u32
    static constexpr std::uint32_t gfx_times = 0x34;     // 3 x u32
};

enum SlotState : std::uint8_t {
    slot_free = 0,
    slot_acquired = 1,
    slot_drawn = 2,
    slot_presented = 3,
    slot_flip_requested = 4,
    slot_on_screen = 5,
};

inline constexpr std::uint32_t retrace_time = 0x8011AAD8;      // u32
inline constexpr std::uint32_t callbacks_start = 0x8011AAE0;   // u32
inline constexpr std::uint32_t callbacks_ticks = 0x8011AADC;   // u32
inline constexpr std::uint32_t retrace_status = 0x8011A92C;    // byte
inline constexpr std::uint32_t retrace_waiter_flag = 0x8002E798;  // byte
inline constexpr std::uint32_t reset_pending = 0x8010C0BC;     // byte
inline constexpr std::uint32_t display_list_word = 0x8010C0B0;  // u32

// Message queues: address, buffer; each holds one message.
inline constexpr std::uint32_t retrace_queue = 0x80105F78;
inline constexpr std::uint32_t retrace_buffer = 0x8010C0C0;
inline constexpr std::uint32_t retrace_notify_queue = 0x8011A8F0;
inline constexpr std::uint32_t retrace_notify_buffer = 0x8011A908;
inline constexpr std::uint32_t ring_lock_queue = 0x8011A910;
inline constexpr std::uint32_t ring_lock_buffer = 0x8011A928;

// The retrace thread.
inline constexpr std::uint32_t retrace_thread = 0x8010E920;
inline constexpr std::uint32_t retrace_thread_entry = 0x80014260;
inline constexpr std::uint32_t retrace_thread_stack = 0x8010E520;
inline constexpr std::uint32_t retrace_thread_priority = 0x75;

// The deferred graphics submission.
inline constexpr std::uint32_t boot_microcode = 0x8007A010;
inline constexpr std::uint32_t boot_microcode_size = 0xD0;
inline constexpr std::uint32_t submission_vi_features = 0x1C0;

}  // namespace translated::retrace
