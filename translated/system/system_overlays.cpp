/*
 * Switches the code overlay in the shared load area by describing the wanted image in a segment
 * list and having that list copied from the cartridge. load_overlay builds the list in its own
 * stack frame, and dma_segment_list_guess runs the copies and then clears the zero area.
 * current_overlay remembers what is loaded, so a repeated request copies nothing.
 */
#include "system/system_overlays.h"

#include "records/code_segments.h"
#include "sdk/sdk_routines.h"
#include "common/game_hooks.h"
#include "system/system_calls.h"
#include "system/system_dma.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

constexpr std::int32_t load_frame = 144;
constexpr std::int32_t list_frame = 40;

}  // namespace

// An id without an overlay is refused before anything is copied: the game
// would copy from a list it never filled.
[[gnu::noinline]] void load_overlay(std::uint8_t* rdram, RegisterContext* ctx) {
    // The hook sees every request, even one for the overlay already in place.
    translated::support::game_hooks().overlay_load(rdram, ctx);
    mips::prologue("load_overlay");
    Frame frame(ctx, load_frame);
    mips::sw(rdram, frame.slot(0x80), ctx->r[mips::s0]);
    mips::sw(rdram, frame.slot(0x84), ctx->r[mips::s1]);
    mips::sw(rdram, frame.slot(0x88), ctx->r[mips::s2]);
    mips::sw(rdram, frame.slot(0x8C), ctx->r[mips::ra]);
    const gpr id = ctx->r[mips::a0];
    if (mips::lw(rdram, addr(current_overlay)) != id || lo32(id) >= overlay_count) {
        if (lo32(id) >= overlay_count) stop("load_overlay", "no overlay has the id", lo32(id));
        const OverlayImage& o = overlay_images[lo32(id)];
        const gpr list = frame.slot(16);
        mips::sw(rdram, list + SegmentList::cartridge, mips::sx32(cartridge_domain + o.rom));
        mips::sw(rdram, list + SegmentList::destination, addr(overlay_area));
        mips::sw(rdram, list + SegmentList::size, mips::sx32(o.size));
        mips::sw(rdram, list + SegmentList::count, 1);
        mips::sw(rdram, list + SegmentList::zero_start, mips::sx32(o.zero_start));
        mips::sw(rdram, list + SegmentList::zero_size, mips::sx32(o.zero_size));
        // The caches must let go of the area before the copy: stale instruction lines would run
        // the old overlay, and dirty data lines written back later would overwrite the new bytes.
        // Writeback comes before invalidation, which would otherwise throw away unsaved data.
        for (GeneratedFunction* flush : {osInvalICache_vantor, osWritebackDCacheAll_vantor, osInvalDCache_vantor}) {
            call(rdram, ctx, flush, {addr(overlay_area), overlay_flush_size});
        }
        call(rdram, ctx, dma_segment_list_guess, {list});
        // Recorded only once the copy and the clearing have returned.
        mips::sw(rdram, addr(current_overlay), id);
    }
    ctx->r[mips::s0] = mips::lw(rdram, frame.slot(0x80));
    ctx->r[mips::s1] = mips::lw(rdram, frame.slot(0x84));
    ctx->r[mips::s2] = mips::lw(rdram, frame.slot(0x88));
    ctx->r[mips::ra] = mips::lw(rdram, frame.slot(0x8C));
}

[[gnu::noinline]] void dma_segment_list_guess(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("dma_segment_list_guess");
    Frame frame(ctx, list_frame);
    const gpr list = checked("dma_segment_list_guess", ctx->r[mips::a0], SegmentList::record_size);
    const auto count = static_cast<std::int32_t>(mips::lw(rdram, list + SegmentList::count));
    // The list holds parallel arrays of words, hence the step of 4. At most eight entries are
    // copied; a zero or negative count copies none.
    for (std::int32_t i = 0; i < count && i < 8; ++i) {
        call(rdram, ctx, dma_rom_to_ram_guess,
             {mips::lw(rdram, list + SegmentList::cartridge + 4 * i), mips::lw(rdram, list + SegmentList::destination + 4 * i),
              mips::lw(rdram, list + SegmentList::size + 4 * i)});
    }
    const gpr zero = mips::lw(rdram, list + SegmentList::zero_start);
    // A zero start address means there is nothing to clear.
    if (zero != 0) call(rdram, ctx, memset_guess, {zero, 0, mips::lw(rdram, list + SegmentList::zero_size)});
    ctx->r[mips::v0] = 1;
}
