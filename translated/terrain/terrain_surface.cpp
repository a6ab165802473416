// The surface plane: the level's surface entry flags every tile whose
// heights reach the plane, moves those heights onto the band around it,
// marks the cells (drawn at full detail, so out of the edge fitting), and
// prepares the plane's own small map of four tiles for the drawing.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level/level.h"
#include "records/level.h"
#include "records/terrain.h"
#include "sdk/sdk_routines.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::load_float;
using translated::support::store_float;
using translated::support::image_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

constexpr const char* surface = "func_8003CB60";

// Truncates toward zero and keeps the low eight bits, so a negative height survives as two's
// complement: -3.7 becomes -3, stored as 0xFD, which a signed byte read turns back into -3.
std::uint32_t truncated_byte(float v) { return mips::trunc_w_s(v) & 0xFF; }

}  // namespace

// Takes the map record in a0 and the number of tile descriptors in a1. The passes depend on their
// order: descriptors are flagged first, the cell pass reads those flags and counts crossing cells,
// and that count sizes the two blocks func_8003D3C0 fills later.
[[gnu::noinline]] void func_8003CB60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003CB60");
    const gpr map_record = ctx->r[mips::a0];
    const std::uint32_t count = lo32(ctx->r[mips::a1]);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    // Cleared before the early returns, so a level with no surface entry, or with a zero value in
    // it, leaves 0 here.
    mips::sb(rdram, addr(SurfaceGlobals::present), 0);
    const gpr entry = call(rdram, ctx, func_8003EED8, {addr(TerrainData::surface_name)});
    if (entry == 0) return;
    translated::support::checked(surface, entry, SurfaceEntry::second + 4);
    const auto V = static_cast<std::int32_t>(lo32(mips::lw(rdram, entry + SurfaceEntry::value)));
    if (V == 0) return;
    // The entry's value is subtracted from the base, so a larger value puts the plane lower.
    const std::int32_t L = static_cast<std::int32_t>(SurfaceGlobals::level_base) - V;
    const auto T = static_cast<std::int32_t>(lo32(mips::lw(rdram, entry + SurfaceEntry::half_band)));
    mips::sw(rdram, addr(SurfaceGlobals::level), static_cast<std::uint32_t>(L));
    const float t = static_cast<float>(T), l = static_cast<float>(L);
    store_float(rdram, addr(SurfaceGlobals::half_band), t);
    store_float(rdram, addr(SurfaceGlobals::first), load_float(rdram, entry + SurfaceEntry::first));
    store_float(rdram, addr(SurfaceGlobals::second), load_float(rdram, entry + SurfaceEntry::second));
    store_float(rdram, addr(SurfaceGlobals::world_half_band),
                t * load_float(rdram, map_record + TerrainMap::vertical_scale) *
                    image_float(rdram, TerrainData::surface_band_scale));

    const gpr descriptors = mips::lw(rdram, map_record + TerrainMap::descriptors);
    // One check covers the whole array; both loops below may then index it as long as the index
    // stays below count.
    translated::support::checked(surface, descriptors, TerrainTileDescriptor::size * count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const gpr d = descriptors + TerrainTileDescriptor::size * k;
        const std::int32_t lo = static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::lowest));
        const std::int32_t hi = static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::highest));
        const std::uint32_t flags = mips::lbu(rdram, d + TerrainTileDescriptor::flags);
        // Even the lowest height is at or above the plane, so both bounds are replaced. With L =
        // 10 and T = 2, a tile spanning 12 to 20 is stored as 8 to 12.
        if (lo >= L) {
            mips::sb(rdram, d + TerrainTileDescriptor::flags, flags | TerrainTileDescriptor::reaches_surface);
            mips::sb(rdram, d + TerrainTileDescriptor::lowest, truncated_byte(l - t));
            mips::sb(rdram, d + TerrainTileDescriptor::highest, truncated_byte(t + l));
            mips::sb(rdram, addr(SurfaceGlobals::present), 1);
        } else if (L <= hi) {
            mips::sb(rdram, d + TerrainTileDescriptor::flags, flags | TerrainTileDescriptor::crosses_surface);
            mips::sb(rdram, d + TerrainTileDescriptor::highest, truncated_byte(t + l));
            mips::sb(rdram, addr(SurfaceGlobals::present), 1);
        }
    }

    const std::uint32_t W = mips::load_u16(rdram, map_record + TerrainMap::width);
    const std::uint32_t H = mips::load_u16(rdram, map_record + TerrainMap::height);
    const gpr tile_types = translated::support::checked(surface, mips::lw(rdram, map_record + TerrainMap::tile_types), 2 * W * H);
    std::uint32_t crossing = 0;
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t v = mips::load_u16(rdram, tile_types + 2 * c);
        const std::uint32_t d = v & TerrainMap::descriptor_mask;
        if (d >= count) translated::support::stop(surface, "a cell naming no descriptor:", d);
        const std::uint32_t flags = mips::lbu(rdram, descriptors + TerrainTileDescriptor::size * d + TerrainTileDescriptor::flags);
        if (flags & (TerrainTileDescriptor::reaches_surface | TerrainTileDescriptor::crosses_surface)) {
            mips::sh(rdram, tile_types + 2 * c,
                     (v | SurfaceGlobals::map_bit) & ~(TerrainMap::low_mark_bit | TerrainMap::high_mark_bit));
        }
        // Counts cells, not descriptors: several cells may share one crossing descriptor, and each
        // of their tiles takes its own mixed copy.
        if (flags & TerrainTileDescriptor::crosses_surface) ++crossing;
    }
    if (crossing != 0) {
        const std::uint32_t size = SurfaceGlobals::block_bytes_per_cell * crossing;
        // One block for each value of the buffer index. func_8003CEF0 flips that index, so a frame
        // fills one block while the heights mixed for the frame before stay intact in the other.
        for (std::uint32_t b = 0; b < 2; ++b) {
            const gpr block = call(rdram, ctx, func_800020C0, {size, 0});
            mips::sw(rdram, addr(SurfaceGlobals::blocks + 4 * b), block);
            translated::support::allocated(surface, block, size);
        }
    }

    // Must come before the stores below: the call is handed the whole record, and the fields in
    // which the plane differs from the level's map are set afterwards.
    call(rdram, ctx, func_80013944, {addr(SurfaceGlobals::terrain), map_record, TerrainMap::size});
    const gpr st = addr(SurfaceGlobals::terrain);
    mips::sw(rdram, st + TerrainMap::tile_types, addr(SurfaceGlobals::map));
    mips::sw(rdram, st + TerrainMap::descriptors, addr(SurfaceGlobals::descriptors));
    mips::sw(rdram, st + TerrainMap::chain_heads, 0);
    mips::sh(rdram, st + TerrainMap::width, SurfaceGlobals::side);
    mips::sh(rdram, st + TerrainMap::height, SurfaceGlobals::side);
    // Tile k sits at column k % 2 and row k / 2, so tile 2 is at (0, 1) and tile 3 at (1, 1).
    for (std::uint32_t k = 0; k < SurfaceGlobals::tile_count; ++k) {
        const gpr r = addr(SurfaceGlobals::tile(k));
        mips::sh(rdram, r + TerrainTileRecord::cell_x, k % 2);
        mips::sh(rdram, r + TerrainTileRecord::cell_y, k / 2);
        mips::sb(rdram, r + TerrainTileRecord::draw_state, 0);
        for (std::uint32_t i = 0; i < TerrainTileRecord::block_id_count; ++i) mips::sh(rdram, r + TerrainTileRecord::block_ids + 2 * i, 0);
        mips::sh(rdram, r + TerrainTileRecord::flags, 0);
        mips::sh(rdram, r + TerrainTileRecord::link_node, GridLinkNode::none);
    }
    for (std::uint32_t y = 0; y < SurfaceGlobals::side; ++y) {
        for (std::uint32_t x = 0; x < SurfaceGlobals::side; ++x) {
            // The descriptor numbers repeat every two cells in both directions: (0, 0) names 3,
            // (1, 0) names 2, (0, 1) names 1 and (1, 1) names 0.
            mips::sh(rdram, addr(SurfaceGlobals::map + 2 * (SurfaceGlobals::side * y + x)), 2 * ((y + 1) % 2) + (x + 1) % 2);
        }
    }
    mips::sb(rdram, addr(SurfaceGlobals::cleared_byte), 0);
    mips::sw(rdram, addr(SurfaceGlobals::cleared_word), 0);
    store_float(rdram, addr(SurfaceGlobals::cleared_floats), 0.0f);
    store_float(rdram, addr(SurfaceGlobals::cleared_floats + 4), 0.0f);
}
