/*
 * Supplies default behaviour for the hook table and keeps the function lookup matched to the
 * shared overlay area. The index last registered sits in one atomic that starts at 0; a load
 * naming another valid index unloads the area, loads that overlay's sections and only then records
 * the index.
 */
#include "common/game_hooks.h"
#include "vantor/os_routines.h"

#include <atomic>
#include <cstdio>

#include "records/code_segments.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "vantor/os_routines.h"

namespace translated::support {

namespace {

using records::overlay_area;
using records::overlay_count;
using records::overlay_images;

// The runtime registers the missions overlay at the game's start.
std::atomic<std::uint32_t> registered_overlay{0};

}  // namespace

void no_game_hook(std::uint8_t*, RegisterContext*) {}

void audio_scan_needed(std::uint8_t*, RegisterContext* ctx) { ctx->r[mips::v0] = 0; }

void yield_in_poll(std::uint8_t* rdram, RegisterContext* ctx) { yield_to_peers_vantor(rdram, ctx); }

void zero_rdp_sample(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr words = ctx->r[mips::a0];
    if (!mips::in_rdram(words, 16)) return;
    for (mips::gpr offset = 0; offset < 16; offset += 4) mips::sw(rdram, words + offset, 0);
}

void keep_lookup_in_step_with_overlay(std::uint8_t*, RegisterContext* ctx) {
    // Taken as unsigned, so an index of -1 becomes 0xFFFFFFFF and is turned away by the same upper
    // bound.
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]);
    if (index >= overlay_count || registered_overlay.load() == index) return;
    // The largest overlay's extent: whatever was registered there goes.
    vantor::unload_sections(overlay_area, overlay_images[0].size);
    vantor::load_sections(overlay_images[index].rom, overlay_area, overlay_images[index].size);
    registered_overlay.store(index);
    std::fprintf(stderr, "[aesk] overlay %d registered\n", static_cast<int>(index));
}

// overlay_count is an index that the range test turns away first, so the next valid index always
// differs from it and registers.
void forget_registered_overlay() { registered_overlay.store(overlay_count); }

void reset_registered_overlay() { registered_overlay.store(0); }

GameHooks& game_hooks() {
    static GameHooks hooks;
    return hooks;
}

}  // namespace translated::support
