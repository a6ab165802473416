#pragma once
// The display-list group: the block pool and its chains, the allocators of
// the main and side chains, the frame release and the deferred release of
// cached mesh chains, the recycling of cached texture-load lists by age, the
// vertex and colour batches, and the render state's setters and render-mode
// writers; the frame cycle, the assembly of the frame's top-level list and
// the 3D views with their clears and borders; the graphics set-up and the
// debug overlays.
#include <cstdint>
#include <span>

#include "records/addresses.h"
#include "records/display_list.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/texture_load_cache.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- blocks and chains -------------------------------------------------------

// Points dl_head_slot, dl_tail_slot and the four side-slot words at the
// current frame parity's head and tail words.
[[gnu::noinline]] void func_80008020(std::uint8_t* rdram, RegisterContext* ctx);
// Returns the five chains of the current parity to the free list (main, A,
// B, D, C), clears their heads, then func_80008020.
[[gnu::noinline]] void func_800080D4(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = block + 8 of a block appended to the chain of dl_head_slot and
// dl_tail_slot; dl_block_end = block + 0x100.
[[gnu::noinline]] void func_80008338(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = block + 8 of a block pushed on the front of side chain A, B, C, D.
[[gnu::noinline]] void func_80008418(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800084CC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80008580(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80008634(std::uint8_t* rdram, RegisterContext* ctx);
// Releases every chain of the deferred-release table and empties it.
[[gnu::noinline]] void func_800086E8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 ModelMesh: v0 = 1 when its seven kept chains were queued for release.
[[gnu::noinline]] void func_80012854(std::uint8_t* rdram, RegisterContext* ctx);

// ---- vertex and colour batches ------------------------------------------------------------

// a0 ModelMesh: re-points the load commands of its kept lists at its
// current copy of vertex and colour data, oldest block first.
[[gnu::noinline]] void func_80008890(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer, a1 mesh state: closes the open vertex (colour) batch and
// opens the next at the write position; v0 = the pointer after its slot.
[[gnu::noinline]] void func_800089B4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8000A9D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer, a1 dest[4], a2 slot[4], a3 n, sp+16 vertex indices,
// sp+20 mesh state: a slot of the open vertex batch for each vertex; v0 =
// the write pointer, moved on when the batch was closed.
[[gnu::noinline]] void func_80008AF4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- cached texture-load lists ---------------------------------------------------

// v0 = first block of the evicted list (the oldest with a non-zero age), or 0.
[[gnu::noinline]] void func_8001C560(std::uint8_t* rdram, RegisterContext* ctx);
// Ages every cached list by one frame, releasing those that reached 1800.
[[gnu::noinline]] void func_8001D964(std::uint8_t* rdram, RegisterContext* ctx);
// a0 texture record index: v0 = a free entry pushed on the front of its list, or 0.
[[gnu::noinline]] void func_8001DB30(std::uint8_t* rdram, RegisterContext* ctx);

// ---- render state ------------------------------------------------------------------------

// Setters; all return v0 = 1 and take byte arguments' low 8 bits.
// a0 ModelMesh: clears its state and frame stamp.
[[gnu::noinline]] void func_80012900(std::uint8_t* rdram, RegisterContext* ctx);
// Forgets every cached texture-load list.
[[gnu::noinline]] void func_80012910(std::uint8_t* rdram, RegisterContext* ctx);
// a0-a2 fog colour, a3 near (float bits), sp+16 density: far = near + K / density.
[[gnu::noinline]] void func_80012930(std::uint8_t* rdram, RegisterContext* ctx);
// a0-a2 fog colour.
[[gnu::noinline]] void func_8001296C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mesh mode switch.
[[gnu::noinline]] void func_80012988(std::uint8_t* rdram, RegisterContext* ctx);
// a0-a2 clear colour.
[[gnu::noinline]] void func_80012998(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clear enable, depth clear, colour clear.
[[gnu::noinline]] void func_800129B4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800129C4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800129D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clear-rectangle list or 0.
[[gnu::noinline]] void func_800129E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 mode, a1-a3 and sp+16 the view rectangle, sp+20.. the colour: borders on.
[[gnu::noinline]] void func_800129F4(std::uint8_t* rdram, RegisterContext* ctx);
// Borders off.
[[gnu::noinline]] void func_80012A40(std::uint8_t* rdram, RegisterContext* ctx);
// a0 index: blend word A, B from the image's tables.
[[gnu::noinline]] void func_80012A50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80012A78(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer, a1 mesh flags, a2 mode bits: the cycle type and the
// render mode from the first, second table; v0 = the pointer after them.
[[gnu::noinline]] void func_8001DBE0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001DDA4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the frame cycle ---------------------------------------------------------------------

// Pre-frame: waits while the framebuffer manager holds the frame; v0 = 1.
[[gnu::noinline]] void func_8001277C(std::uint8_t* rdram, RegisterContext* ctx);
// Frame reset: the full-screen rectangle, the current parity's chains
// released, bins and counts cleared, the parity's matrix area, the border
// request, the cached texture-load lists aged; v0 = 1.
[[gnu::noinline]] void func_800097C4(std::uint8_t* rdram, RegisterContext* ctx);
// Frame submission: the frame's list to the scheduler as the graphics task,
// the parity flipped; v0 = 1.
[[gnu::noinline]] void func_8000A3A8(std::uint8_t* rdram, RegisterContext* ctx);
// Drain before a mode change: both owed messages taken, every framebuffer
// off the display queue.
[[gnu::noinline]] void func_8000A2A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the 40-byte frame statistics record; v0 = 1.
[[gnu::noinline]] void func_80009F70(std::uint8_t* rdram, RegisterContext* ctx);
// The frame mark = the low OS time; v0 = the low OS time; v0 = ticks since the mark.
[[gnu::noinline]] void func_8001E2FC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001E320(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001E340(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the frame's top-level list ----------------------------------------------------------

// Flush: one piece of the top-level list for every view set up so far; v0 = 1.
[[gnu::noinline]] void func_8000993C(std::uint8_t* rdram, RegisterContext* ctx);
// Flush, then bins and counts cleared for a new group of views; v0 = 1.
[[gnu::noinline]] void func_800127AC(std::uint8_t* rdram, RegisterContext* ctx);
// Close: the last flush, the overlays, full sync and end; v0 = 1.
[[gnu::noinline]] void func_80009E3C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- 3D views ------------------------------------------------------------------------------

// a0 SceneView: sets up and draws one view; v0 = 1, or 0 when the model
// walk stopped.
[[gnu::noinline]] void func_80011394(std::uint8_t* rdram, RegisterContext* ctx);
// a0 colour clear, a1 depth clear (bytes): the clear of each clear rectangle.
[[gnu::noinline]] void func_80008E1C(std::uint8_t* rdram, RegisterContext* ctx);
// The fill of the borders around the view rectangle.
[[gnu::noinline]] void func_800093A8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- graphics set-up ------------------------------------------------------------------

// The set-up list: a0 width, a1 height, a2 and a3 the extra line counts,
// sp+16.. the words of records/graphics_setup.h. v0 = 1, or 0 when slot 0
// cannot be filled (no texture slots).
[[gnu::noinline]] void func_80011DB8(std::uint8_t* rdram, RegisterContext* ctx);
// The first set-up (with the cached texture-load pool and the yield buffer)
// and the re-set-up after a screen-mode change (drain, black display, the
// lists forgotten, the font again); the same list, the same result.
[[gnu::noinline]] void func_80012310(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800124FC(std::uint8_t* rdram, RegisterContext* ctx);
// Gives the common body's heap blocks back, the display black; v0 = 1.
[[gnu::noinline]] void func_800126F8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 = free bytes of texture memory.
[[gnu::noinline]] void func_8001D7E0(std::uint8_t* rdram, RegisterContext* ctx);
// Gives the record and palette-slot arrays of texture memory back.
[[gnu::noinline]] void func_8001D7F8(std::uint8_t* rdram, RegisterContext* ctx);
// Forgets every cached texture-load list; v0 = 1.
[[gnu::noinline]] void func_8001D904(std::uint8_t* rdram, RegisterContext* ctx);
// Allocates and threads the cached texture-load pool; v0 = 1, or 0 (pool 0).
[[gnu::noinline]] void func_8001D924(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record index: v0 = its width, height.
[[gnu::noinline]] void func_8001DB88(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_8001DBB0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- debug overlays ------------------------------------------------------------------

// a0 on: the time bars on (non-zero) or off.
[[gnu::noinline]] void func_8001E368(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer, a1 ticks, a2 top row, a3 red, sp+16 green, sp+20 blue:
// one time bar over its two bands; v0 = the write pointer after it.
[[gnu::noinline]] void func_8001DF30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 write pointer: the queued debug text, the queue emptied; v0 = the
// write pointer after it.
[[gnu::noinline]] void func_8001E380(std::uint8_t* rdram, RegisterContext* ctx);
// a0 file-system context: the debug font loaded into the first free slot.
[[gnu::noinline]] void func_8001E844(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> display_list_functions();

}  // namespace translated
