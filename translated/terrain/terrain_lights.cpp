// The light tasks: a coloured sphere, fixed or animated from a colour table,
// that files itself in every terrain cell it reaches as a kind-1 node behind
// the cell's terrain node, and one vertex's colour lit by such lights.
#include <algorithm>

#include "common/routine_support.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/terrain.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "terrain/terrain_colour_pass.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using translated::support::stop;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// These names go to the checks as the routine to report, so a helper used by both routines takes
// the name as an argument.
constexpr const char* handler_name = "func_80043A9C";
constexpr const char* insert_name = "func_800436A8";
// Marks an empty cell, either end of a chain, an empty free list and the end of a light's own node
// list.
constexpr std::uint32_t none = GridLinkNode::none;
using D_ = LightTaskData;
using L_ = LightParameters;

std::uint32_t u16(std::uint8_t* rdram, gpr a) { return mips::load_u16(rdram, a); }

// Node indexes are 15 bits wide, so callers must test for none before they come here; the index is
// then scaled by the node size and the result checked.
gpr node_at(const char* routine, std::uint8_t* rdram, std::uint32_t k) {
    if (k >= 0x8000) stop(routine, "a link node index past its table:", k);
    const gpr table = mips::lw(rdram, addr(GridLinkTable::nodes));
    return checked(routine, mips::addu(table, GridLinkNode::size * k), GridLinkNode::size);
}
gpr free_head() { return addr(GridLinkTable::free_head); }

// Taking nodes from the free list or putting them back leaves the back link of its first node
// stale. One call after the whole batch repairs it, and an empty list needs no write.
void settle_free_head(const char* routine, std::uint8_t* rdram) {
    const std::uint32_t f = u16(rdram, free_head());
    if (f != none) mips::sh(rdram, node_at(routine, rdram, f) + GridLinkNode::previous, none);
}

// The heads are 16-bit values, one per cell, indexed by row * width + column; the result is the
// address of the head, not the node index in it.
gpr chain_head(const char* routine, std::uint8_t* rdram, std::uint32_t cell) {
    const gpr heads = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::chain_heads)));
    return checked(routine, mips::addu(heads, 2 * cell), 2);
}

// Takes every node of the light's list out of its chain onto the free list.
void release(std::uint8_t* rdram, gpr D) {
    // The list ends at none or, when full, at its last place, where no terminator is stored. Its
    // entries aren't erased here, so func_800436A8 must refill it before another release, or nodes
    // already on the free list would be unlinked again.
    for (std::uint32_t i = 0; i < D_::most_nodes; ++i) {
        const std::uint32_t k = u16(rdram, D + D_::nodes + 2 * i);
        if (k == none) break;
        const gpr w = node_at(handler_name, rdram, k);
        const std::uint32_t previous = u16(rdram, w + GridLinkNode::previous);
        const std::uint32_t next = u16(rdram, w + GridLinkNode::next);
        if (next != none) mips::sh(rdram, node_at(handler_name, rdram, next) + GridLinkNode::previous, previous);
        // A node with nothing before it is the cell's head, so the cell number kept in the node is
        // needed to find which head to move on. If it was also the last node, the head becomes
        // none and the cell is empty.
        if (previous == none) {
            mips::sh(rdram, chain_head(handler_name, rdram, u16(rdram, w + GridLinkNode::cell)), next);
        } else {
            mips::sh(rdram, node_at(handler_name, rdram, previous) + GridLinkNode::next, next);
        }
        // The forward link is reused for the free list, which is why both neighbours were read and
        // joined first. Nodes go on at the front: freeing 5 and then 9 leaves 9 as head, followed
        // by 5.
        mips::sh(rdram, w + GridLinkNode::next, u16(rdram, free_head()));
        mips::sh(rdram, free_head(), k);
    }
    settle_free_head(handler_name, rdram);
}

// Colour entry n of the table; an animation run below its start reads in
// front of the table, as the game does. A light handed no table (the
// scene's colour table could not be had, which its set-up reported) keeps
// the colour it has and goes on running.
void colour_from_table(std::uint8_t* rdram, gpr D, std::int32_t n) {
    const gpr table = mips::lw(rdram, D + D_::table);
    if (table == 0) return;
    // Entries are four bytes apart and the first three are used, so n = 3 reads bytes 12 to 14.
    // They are stored as floats on the same 0 to 255 scale.
    const gpr entry = checked(handler_name, mips::addu(table, lo32(n * 4)), 3);
    for (std::uint32_t i = 0; i < 3; ++i) store_float(rdram, D + D_::colour + 4 * i, mips::cvt_s_w(lo32(mips::lbu(rdram, entry + i))));
}

// Changes just the parts whose flag is set. A new colour alone doesn't mark the light as moved, so
// its nodes stay where they are.
void take_parameters(std::uint8_t* rdram, gpr D, gpr L) {
    checked(handler_name, L, L_::size);
    const std::uint32_t flags = u16(rdram, L + L_::flags);
    if ((flags & L_::has_place) != 0) {
        // Place and radius are turned into grid units relative to the map's origin, so that x and
        // z can be compared directly with column and row numbers.
        const float c = image_float(rdram, TerrainLightingData::light_grid);
        const gpr map = addr(TerrainMap::address);
        store_float(rdram, D + D_::x, (load_float(rdram, L + L_::x) - load_float(rdram, map + TerrainMap::origin_x)) * c);
        store_float(rdram, D + D_::y, (load_float(rdram, L + L_::y) - load_float(rdram, map + TerrainMap::base_height)) * c);
        store_float(rdram, D + D_::z, (load_float(rdram, L + L_::z) - load_float(rdram, map + TerrainMap::origin_z)) * c);
        store_float(rdram, D + D_::radius, c * load_float(rdram, L + L_::radius));
        // The cells aren't touched here; the next step message sees this bit and files the light
        // anew, so several moves between two steps cost one refiling.
        mips::sw(rdram, D + D_::flags, mips::lw(rdram, D + D_::flags) | D_::moved);
    }
    if ((flags & L_::has_colour) != 0) {
        if ((flags & L_::animated) != 0) {
            // The colour field has two readings: the address of a table when the light is
            // animated, otherwise the three colour bytes themselves.
            mips::sw(rdram, D + D_::table, mips::lw(rdram, L + L_::colour));
            const std::uint32_t first = lo32(mips::lbu(rdram, L + L_::first));
            mips::sb(rdram, D + D_::first, first);
            mips::sb(rdram, D + D_::end, mips::lbu(rdram, L + L_::end));
            store_float(rdram, D + D_::position, mips::cvt_s_w(first));
            store_float(rdram, D + D_::speed, load_float(rdram, L + L_::speed));
            colour_from_table(rdram, D, static_cast<std::int32_t>(first));
            // The bits are added to the stored word, which keeps the moved bit that the placement
            // above may just have set.
            mips::sw(rdram, D + D_::flags, mips::lw(rdram, D + D_::flags) | (flags & (L_::animated | L_::one_shot)));
        } else {
            for (std::uint32_t i = 0; i < 3; ++i) {
                store_float(rdram, D + D_::colour + 4 * i, mips::cvt_s_w(lo32(mips::lbu(rdram, L + L_::colour + i))));
            }
        }
    }
}

}  // namespace

// Handles the light task's messages and answers 1 for each of them. Creation and parameter
// messages only record what is wanted; the step message advances the animation and does the filing
// through func_800436A8, and the end message takes the light out of the cells.
[[gnu::noinline]] void func_80043A9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80043A9C");
    const gpr task = checked(handler_name, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = lo32(ctx->r[mips::a1]);
    const gpr argument = ctx->r[mips::a2];
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    const gpr D = checked(handler_name, mips::lw(rdram, task + GameTaskRecord::data), D_::size);
    switch (message) {
    case task_msg_create:
        call(rdram, ctx, func_80035A54, {u16(rdram, addr(ObjectListHeads::at(D_::list_index))), task});
        mips::sw(rdram, D + D_::flags, 0);
        // The node list must read as empty from the start, because the first step after a
        // placement releases it before anything has been filed.
        mips::sh(rdram, D + D_::nodes, none);
        mips::sb(rdram, D + D_::started, 1);
        mips::sb(rdram, D + D_::cleared, 0);
        if (argument == 0) {
            mips::sw(rdram, D + D_::flags, D_::bare_start);
        } else {
            const gpr flags = checked(handler_name, argument, L_::size) + L_::flags;
            // A new light needs both place and colour, so both bits are forced on. This writes to
            // the caller's own parameter block, which keeps them afterwards.
            mips::sh(rdram, flags, u16(rdram, flags) | L_::has_place | L_::has_colour);
            call(rdram, ctx, func_80043A9C, {task, D_::parameters_message, argument});
        }
        break;
    case D_::parameters_message:
        if (argument != 0) take_parameters(rdram, D, argument);
        break;
    case task_msg_step: {
        // The argument of a step is the address of a float that scales the animation speed.
        const float s = load_float(rdram, checked(handler_name, argument, 4));
        const std::uint32_t flags = lo32(mips::lw(rdram, D + D_::flags));
        if ((flags & D_::animated) != 0) {
            float t = load_float(rdram, D + D_::position) + load_float(rdram, D + D_::speed) * s;
            store_float(rdram, D + D_::position, t);
            auto n = static_cast<std::int32_t>(mips::trunc_w_s(t));
            // The end entry is exclusive: the run shows entries first to end - 1.
            if (n >= static_cast<std::int32_t>(lo32(mips::lbu(rdram, D + D_::end)))) {
                if ((flags & D_::one_shot) != 0) {
                    // A one-shot run leaves here, before the colour is read or a pending move
                    // handled, so the light keeps its last colour.
                    call(rdram, ctx, func_80036144, {u16(rdram, task + GameTaskRecord::own)});
                    ctx->r[mips::v0] = 1;
                    return;
                }
                // The run restarts at its first entry and keeps only the fraction. With first 2
                // and end 6, a position of 6.25 becomes 2.25, and so does 8.25, since whole
                // entries of overshoot are dropped.
                t = (t - mips::cvt_s_w(lo32(n))) + mips::cvt_s_w(lo32(mips::lbu(rdram, D + D_::first)));
                store_float(rdram, D + D_::position, t);
                n = static_cast<std::int32_t>(mips::trunc_w_s(t));
            }
            colour_from_table(rdram, D, n);
        }
        if ((lo32(mips::lw(rdram, D + D_::flags)) & D_::moved) != 0) {
            mips::sw(rdram, D + D_::flags, lo32(mips::lw(rdram, D + D_::flags)) & ~D_::moved);
            // The old nodes must go back before the new filing, which overwrites the list that
            // names them and may need those same nodes from the pool.
            release(rdram, D);
            call(rdram, ctx, func_800436A8, {D, D + D_::nodes});
        }
        break;
    }
    case task_msg_end:
        // The nodes carry the address of this light's data, so they have to leave the chains when
        // the task ends.
        release(rdram, D);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}

// Files the light in a1's list and in the cells: it walks the square of cells around the sphere,
// rejects those out of reach first on the ground plane and then by height, and links one free node
// into each remaining chain.
[[gnu::noinline]] void func_800436A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800436A8");
    const gpr D = checked(insert_name, ctx->r[mips::a0], D_::size);
    const gpr list = checked(insert_name, ctx->r[mips::a1], 2 * D_::most_nodes);
    const gpr map = addr(TerrainMap::address);
    const float x = load_float(rdram, D + D_::x), y = load_float(rdram, D + D_::y), z = load_float(rdram, D + D_::z);
    const float r = load_float(rdram, D + D_::radius);
    const std::int32_t W = u16(rdram, map + TerrainMap::width), H = u16(rdram, map + TerrainMap::height);
    const float half = image_float(rdram, TerrainLightingData::light_half);
    const float one = image_float(rdram, TerrainLightingData::light_one);
    // v brings the signed height bytes of a tile descriptor into the same units as the light's y.
    const float v = (image_float(rdram, TerrainLightingData::light_height) * load_float(rdram, map + TerrainMap::vertical_scale)) * half;
    const auto clamp_low = [](float f) { return std::max(static_cast<std::int32_t>(mips::trunc_w_s(f)), 0); };
    const auto clamp_high = [](float f, std::int32_t n) {
        const auto t = static_cast<std::int32_t>(mips::trunc_w_s(f));
        return t >= n ? n - 1 : t;
    };
    // With x = 5.5, r = 2 and W = 64 the columns run from 3 to 7. A light wholly off the map gives
    // a low bound above the high one, so the loops don't run and the list ends up empty.
    const std::int32_t z0 = clamp_low(z - r), z1 = clamp_high(z + r, H);
    const std::int32_t x0 = clamp_low(x - r), x1 = clamp_high(x + r, W);
    const gpr tile_types = mips::lw(rdram, map + TerrainMap::tile_types);
    const gpr descriptors = mips::lw(rdram, map + TerrainMap::descriptors);
    std::uint32_t k = 0;
    const auto finish = [&](bool terminate) {
        // While k is below most_nodes there is room for the terminator; a full list has none, and
        // release stops by count instead.
        if (terminate) mips::sh(rdram, list + 2 * k, none);
        settle_free_head(insert_name, rdram);
    };
    // Without chain heads no cell can hold the light.
    if (mips::lw(rdram, map + TerrainMap::chain_heads) == 0) return finish(true);
    for (std::int32_t row = z0; row <= z1; ++row) {
        for (std::int32_t column = x0; column <= x1; ++column) {
            const std::uint32_t c = lo32(row * W + column);
            float dz = z - mips::cvt_s_w(lo32(row));
            // An offset beyond half is measured from the cell's far edge instead of its near one,
            // so cells on either side of the light are judged by the edge facing it.
            if (dz > half) dz = dz - one;
            float dx = x - mips::cvt_s_w(lo32(column));
            if (dx > half) dx = dx - one;
            if (!(dx * dx + dz * dz < r * r)) continue;
            const std::uint32_t e = u16(rdram, checked(insert_name, mips::addu(tile_types, 2 * c), 2)) & TerrainMap::descriptor_mask;
            const gpr d = checked(insert_name, mips::addu(descriptors, TerrainTileDescriptor::size * e), TerrainTileDescriptor::size);
            // dy is the distance from y to the tile's height range, 0 inside it. With lowest 2,
            // highest 6 and v = 0.5 the range is 1 to 3: y = 0 gives 1, y = 2 gives 0 and y = 4
            // gives 1.
            float dy = mips::cvt_s_w(lo32(mips::lb(rdram, d + TerrainTileDescriptor::lowest))) * v - y;
            if (dy < 0.0f) {
                dy = y - mips::cvt_s_w(lo32(mips::lb(rdram, d + TerrainTileDescriptor::highest))) * v;
                if (dy < 0.0f) dy = 0.0f;
            }
            if (!((dx * dx + dz * dz) + dy * dy < r * r)) continue;
            const std::uint32_t w = u16(rdram, free_head());
            // An exhausted pool ends the filing early; cells already linked stay lit and the list
            // is closed after them.
            if (w == none) return finish(true);
            const gpr W_node = node_at(insert_name, rdram, w);
            mips::sh(rdram, list + 2 * k++, w);
            // The free head must move on before the node's forward link is overwritten below.
            mips::sh(rdram, free_head(), u16(rdram, W_node + GridLinkNode::next));
            const gpr head = chain_head(insert_name, rdram, c);
            const std::uint32_t h = u16(rdram, head);
            if (h == none) {
                mips::sh(rdram, head, w & 0x7FFF);
                mips::sh(rdram, W_node + GridLinkNode::previous, none);
                mips::sh(rdram, W_node + GridLinkNode::next, none);
            } else {
                // The top bit of a head isn't part of the node index, so it is masked off before
                // the walk.
                std::uint32_t at = h & 0x7FFF;
                for (std::uint32_t steps = 0;; ++steps) {
                    // There are at most 0x8000 node indexes, so a longer walk must be going round
                    // in a loop.
                    if (steps > 0x8000) stop(insert_name, "a cell chain that does not end, at node", at);
                    const gpr n = node_at(insert_name, rdram, at);
                    // The new node goes before the first node that isn't terrain, which keeps
                    // terrain in front. With terrain node 4 followed by light 9, node 7 gives 4,
                    // 7, 9.
                    if (u16(rdram, n + GridLinkNode::kind) != GridLinkNode::kind_terrain) {
                        const std::uint32_t previous = u16(rdram, n + GridLinkNode::previous);
                        mips::sh(rdram, W_node + GridLinkNode::previous, previous);
                        if (previous == none) {
                            mips::sh(rdram, head, w);
                        } else {
                            mips::sh(rdram, node_at(insert_name, rdram, previous) + GridLinkNode::next, w);
                        }
                        mips::sh(rdram, n + GridLinkNode::previous, w);
                        mips::sh(rdram, W_node + GridLinkNode::next, at);
                        break;
                    }
                    const std::uint32_t next = u16(rdram, n + GridLinkNode::next);
                    // A chain of terrain nodes alone takes the light at its end.
                    if (next == none) {
                        mips::sh(rdram, n + GridLinkNode::next, w);
                        mips::sh(rdram, W_node + GridLinkNode::previous, at);
                        mips::sh(rdram, W_node + GridLinkNode::next, none);
                        break;
                    }
                    at = next;
                }
            }
            mips::sh(rdram, W_node + GridLinkNode::kind, GridLinkNode::kind_light);
            // release reads this cell number back when the node heads its chain.
            mips::sh(rdram, W_node + GridLinkNode::cell, c);
            mips::sw(rdram, W_node + GridLinkNode::payload, D);
            if (k == D_::most_nodes) return finish(false);
        }
    }
    finish(true);
}

// Starts from the base colour at a3 and adds each light of a zero-terminated list of light data
// addresses, for a vertex at x, y, z with the normal at a1. The base is read before the result is
// stored, so both may be the same bytes.
[[gnu::noinline]] void func_80042A18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80042A18");
    constexpr const char* routine = "func_80042A18";
    const gpr out = checked(routine, ctx->r[mips::a0], 3);
    const gpr normal = checked(routine, ctx->r[mips::a1], 12);
    gpr list = ctx->r[mips::a2];
    const gpr base = checked(routine, ctx->r[mips::a3], 3);
    const float x = gpr_float(translated::support::stack_arg(rdram, ctx, 0));
    const float y = gpr_float(translated::support::stack_arg(rdram, ctx, 1));
    const float z = gpr_float(translated::support::stack_arg(rdram, ctx, 2));
    const float nx = load_float(rdram, normal), ny = load_float(rdram, normal + 4), nz = load_float(rdram, normal + 8);
    const terrain::ColourPass pass = terrain::ColourPass::of(rdram, TerrainLightingData::lit);
    terrain::Rgb c{mips::cvt_s_w(lo32(mips::lbu(rdram, base))), mips::cvt_s_w(lo32(mips::lbu(rdram, base + 1))),
                   mips::cvt_s_w(lo32(mips::lbu(rdram, base + 2)))};
    for (std::uint32_t n = 0;; ++n) {
        const gpr L = mips::lw(rdram, checked(routine, list, 4));
        if (L == 0) break;
        if (n > 0x10000) stop(routine, "a light list that does not end, at", lo32(list));
        checked(routine, L, D_::size);
        const terrain::Rgb colour{load_float(rdram, L + D_::colour), load_float(rdram, L + D_::colour + 4),
                                  load_float(rdram, L + D_::colour + 8)};
        // The vector runs from the light to the vertex, so a normal facing the light gives a
        // negative dot. Neither dot nor the squared distance q is normalised before add_sphere
        // receives them with the radius.
        const float Dx = x - load_float(rdram, L + D_::x), Dy = y - load_float(rdram, L + D_::y), Dz = z - load_float(rdram, L + D_::z);
        const float dot = (ny * Dy + nx * Dx) + nz * Dz;
        const float q = (Dy * Dy + Dx * Dx) + Dz * Dz;
        pass.add_sphere(c, colour, dot, q, load_float(rdram, L + D_::radius));
        list = mips::addu(list, 4);
    }
    pass.store(rdram, out, c);
}
