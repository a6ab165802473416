#pragma once
// The retrace group: retrace-callback slots, display-list block lists and
// records, the retrace thread and the framebuffer ring.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/display_list.h"
#include "records/model_mesh.h"
#include "records/framebuffer_ring.h"
#include "records/render_state.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- retrace callbacks, block lists, record blocks ---------------------------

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
// is appended to the position records.
[[gnu::noinline]] void func_80012C3C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 word, a1 selector flag: patches the two command tables.
[[gnu::noinline]] void func_80012CE0(std::uint8_t* rdram, RegisterContext* ctx);
// The time between the last two retraces seen.
[[gnu::noinline]] void func_80012D80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flags, a1 word: with flag bit 30, a1 is appended to the primitive records.
[[gnu::noinline]] void func_80012DC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 flags: with flag bit 30, 0 is appended to the primitive records.
[[gnu::noinline]] void func_80012E44(std::uint8_t* rdram, RegisterContext* ctx);
// As func_80012DC0.
[[gnu::noinline]] void func_80012EBC(std::uint8_t* rdram, RegisterContext* ctx);
// As func_80012E44.
[[gnu::noinline]] void func_80012F40(std::uint8_t* rdram, RegisterContext* ctx);
// a0 display list, a1 index record, a2 colour count, a3 result word, sp+16
// flags: reserves colour slots; v0 = a0, or the colour close's display list.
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

inline constexpr std::uint32_t selector_mask = 0xFCFFFFFF;
inline constexpr std::uint32_t selector_set = 0x02000000;
inline constexpr std::uint32_t selector_clear = 0x03000000;


inline constexpr std::uint32_t retrace_thread_priority = 0x75;
// The VI features of the deferred graphics submission.
inline constexpr std::uint32_t submission_vi_features = 0x1C0;

}  // namespace translated::retrace
