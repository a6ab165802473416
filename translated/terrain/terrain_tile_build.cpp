// Making a visible tile ready to draw for its detail step: normals and
// static colours built on first need, the surface colours for tiles that
// reach the plane, a placeholder drawn with its parent's colours, and a
// per-frame copy of the colours lit by the lights filed in the tile's cell.
#include "common/routine_support.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"
#include "terrain/terrain_colour_pass.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::load_float;
using translated::support::stop;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

constexpr std::uint32_t none = GridLinkNode::none;
constexpr std::uint32_t most_lights = 8;
constexpr std::int32_t frame_size = 96, frame_ra = 92;
// The list takes nine words, bytes 0x20 to 0x43 of the frame, so it ends below the return address
// kept at 92.
constexpr std::int32_t list_at = 0x20;  // in the frame: 8 words and the 0

std::uint32_t u16(std::uint8_t* rdram, gpr a) { return mips::load_u16(rdram, a); }
std::uint32_t state_of(std::uint8_t* rdram, gpr t) { return u16(rdram, t + TerrainTileRecord::flags) & TerrainTileRecord::state_mask; }
std::uint32_t step_of(std::uint8_t* rdram, gpr t) { return lo32(mips::lbu(rdram, t + TerrainTileRecord::draw_state)); }

// The builders a tile's step still needs, then its colours.
void build_for_step(std::uint8_t* rdram, RegisterContext* ctx, gpr t, std::uint32_t s, bool only_up_to_two) {
    const gpr map = addr(TerrainMap::address);
    // The state is read from the record again for the second test, so a change made by the first
    // call decides whether the second runs. At step 1 and state 3 the first call is made, the
    // second needs state 2 by then, and the step 0 call is left out. With only_up_to_two set, a
    // step above 2 skips the first builder but still reaches func_80041E68.
    if ((!only_up_to_two || s <= 2) && state_of(rdram, t) == 3) call(rdram, ctx, func_80040BE4, {t, map});
    if (s < 2 && state_of(rdram, t) == 2) call(rdram, ctx, func_80040F8C, {t, map});
    if (s == 0) call(rdram, ctx, func_80041388, {t, map});
    call(rdram, ctx, func_80041E68, {t});
}

void placeholder(const char* routine, std::uint8_t* rdram, RegisterContext* ctx, gpr t) {
    if ((u16(rdram, t + TerrainTileRecord::flags) & TerrainTileRecord::flag_surface_full) != 0) {
        mips::sw(rdram, t + TerrainTileRecord::colour_words, call(rdram, ctx, func_8003D5A4, {t}));
        return;
    }
    const std::uint32_t parent = u16(rdram, t + TerrainTileRecord::parent);
    if (parent >= mips::load_u32(rdram, addr(TerrainTilePool::count))) stop(routine, "a placeholder whose parent is past the pool:", parent);
    const gpr pp = checked(routine, mips::addu(mips::lw(rdram, addr(TerrainTilePool::pool)), TerrainTileRecord::size * parent),
                           TerrainTileRecord::size);
    // The parent's colours are about to be shared, so a parent whose state is not 0 is built
    // first. The test is against 0 and not against the parent's step, and the parent's built byte
    // is left alone.
    if ((u16(rdram, pp + TerrainTileRecord::flags) & TerrainTileRecord::flag_surface_full) == 0 && state_of(rdram, pp) != 0) {
        build_for_step(rdram, ctx, pp, step_of(rdram, pp), true);
    }
    // This stores an address inside the parent's record, not a copy, so a later change to the
    // parent's colours shows in the placeholder too.
    mips::sw(rdram, t + TerrainTileRecord::colour_words, pp + TerrainTileRecord::colours);
}

}  // namespace

[[gnu::noinline]] void func_80042D04(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80042D04");
    constexpr const char* routine = "func_80042D04";
    const gpr t = checked(routine, ctx->r[mips::a0], TerrainTileRecord::size);
    const translated::support::Frame frame(rdram, ctx, frame_size, frame_ra);
    // The flags are read once, before the builders run. The surface test further down therefore
    // uses the flags as they stood on entry.
    const std::uint32_t fl = u16(rdram, t + TerrainTileRecord::flags);
    if ((fl & TerrainTileRecord::flag_placeholder) != 0) return placeholder(routine, rdram, ctx, t);
    const std::uint32_t s = step_of(rdram, t);
    if ((fl & TerrainTileRecord::flag_surface_full) == 0 && (fl & TerrainTileRecord::state_mask) > s) {
        build_for_step(rdram, ctx, t, s, false);
        mips::sb(rdram, t + TerrainTileRecord::built, 1);
    }
    gpr c = t + TerrainTileRecord::colours;
    if ((fl & (TerrainTileRecord::flag_surface_full | TerrainTileRecord::flag_surface_cross)) != 0) c = call(rdram, ctx, func_8003D5A4, {t});
    const auto draw_with = [&](gpr colours) { mips::sw(rdram, t + TerrainTileRecord::colour_words, colours); };
    // An unattached record has no chain to read lights from.
    const std::uint32_t k = u16(rdram, t + TerrainTileRecord::link_node);
    if (k == none) return draw_with(c);
    const gpr nodes = mips::lw(rdram, addr(GridLinkTable::nodes));
    const auto node = [&](std::uint32_t i) {
        // Bit 15 is not part of a node index. The check also catches 0xFFFF, the value for no
        // node, before it is turned into an address.
        if (i >= 0x8000) stop(routine, "a link node index past its table:", i);
        return checked(routine, mips::addu(nodes, GridLinkNode::size * i), GridLinkNode::size);
    };
    // The tile's own node comes first and its lights directly after it, so one look at the next
    // node tells whether there is anything to light.
    std::uint32_t m = u16(rdram, node(k) + GridLinkNode::next);
    if (m == none || u16(rdram, node(m) + GridLinkNode::kind) != GridLinkNode::kind_light) return draw_with(c);
    // No lit entry left: the tile is drawn unlit, with the colours it has
    // (a surface tile's are the surface record's).
    const gpr left_word = addr(TerrainLighting::entries_left);
    const auto left = static_cast<std::int32_t>(lo32(mips::lw(rdram, left_word)));
    if (left <= 0) return draw_with(c);
    // Entries are handed out from the top down: with 3 left the count becomes 2 and this tile gets
    // entry 2. The last one handed out is entry 0.
    mips::sw(rdram, left_word, lo32(left - 1));
    const gpr L = checked(routine, mips::addu(mips::lw(rdram, addr(TerrainLighting::current)), TerrainTilePool::lit_entry_size * (left - 1)),
                          TerrainTilePool::lit_entry_size);
    draw_with(L);
    const gpr list = frame.slot(list_at);
    std::uint32_t n = 0;
    // Stopping at eight keeps the closing 0 inside the nine words. A ninth light in the chain is
    // ignored, and so is a light filed behind a node of another kind.
    while (m != none && n < most_lights) {
        const gpr w = node(m);
        if (u16(rdram, w + GridLinkNode::kind) != GridLinkNode::kind_light) break;
        mips::sw(rdram, list + 4 * n++, mips::lw(rdram, w + GridLinkNode::payload));
        m = u16(rdram, w + GridLinkNode::next);
    }
    mips::sw(rdram, list + 4 * n, 0);
    const terrain::VertexPlaces places = terrain::VertexPlaces::of(
        rdram, TerrainLightingData::lit, load_float(rdram, addr(TerrainMap::at(TerrainMap::vertical_scale))));
    const float tx = mips::cvt_s_w(lo32(mips::lh(rdram, t + TerrainTileRecord::cell_x)));
    const float tz = mips::cvt_s_w(lo32(mips::lh(rdram, t + TerrainTileRecord::cell_y)));
    const gpr heights = mips::lw(rdram, t + TerrainTileRecord::heights);
    for (const TerrainVertexSet& set : terrain_vertex_sets) {
        // A set is used up to its coarsest step. The lit entry's words for a skipped set are not
        // written here.
        if (s > set.coarsest_step) continue;
        const std::uint32_t b = u16(rdram, t + TerrainTileRecord::block_ids + 2 * set.block);
        for (std::uint32_t v = 0; v < set.count; ++v) {
            const std::uint32_t vertex = set.vertices[v];
            const float h = mips::cvt_s_w(lo32(mips::lb(rdram, checked(routine, mips::addu(heights, vertex), 1))));
            // Vertices number a 5 by 5 grid, so vertex 7 is column 2 of row 1. The lit colour goes
            // to L while c is passed as the source, which keeps the static colours apart from the
            // frame's lit copy.
            call(rdram, ctx, func_80042A18,
                 {L + 4 * vertex, terrain::normal_entry(routine, rdram, b, set.first_entry + v), list, c + 4 * vertex},
                 {float_gpr(tx + places.offset[vertex % 5]), float_gpr(h * places.y), float_gpr(tz + places.offset[vertex / 5])});
        }
    }
}

[[gnu::noinline]] void func_80043FD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80043FD0");
    constexpr const char* routine = "func_80043FD0";
    const gpr t = checked(routine, ctx->r[mips::a0], TerrainTileRecord::size);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // The placeholder flag is not tested on this path, so the caller must pass a record that is
    // full surface or has a parent index inside the pool.
    placeholder(routine, rdram, ctx, t);
}
