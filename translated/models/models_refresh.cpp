// The refresh of a cached mesh: the primitive records of its build walked
// in the order the build placed their vertices and colours, each
// primitive's share rewritten in the copy that the previous frame does not
// read, and the copy bit flipped.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "models/models.h"
#include "models/models_support.h"
#include "records/display_list.h"
#include "records/render_state.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::models;
using namespace translated::records;

namespace {

// The word func_8000CAB4 records between the material and depth parts; it is not the address of
// any primitive.
constexpr std::uint32_t separator = 0xFFFFFFFFu;

// A position in a chain read from its oldest block towards its head.
struct ChainPosition {
    // Zero means there is no block, either because the chain was empty or because it has run out.
    gpr block = 0;
    // With no block this is just the header offset, so block must be tested before the result is
    // used for access.
    gpr data() const { return mips::addu(block, DisplayListBlock::data); }
};

// Chains are headed by their newest block, while the records follow the order of building, so
// reading starts at the far end.
gpr oldest(std::uint8_t* rdram, const char* routine, gpr chain) { return chain == 0 ? 0 : last_block(rdram, routine, chain); }

// The next newer block, or a stop: the build left as many blocks as the
// records walk through, so running out means the chains were changed.
void move_on(std::uint8_t* rdram, const char* routine, ChainPosition& at) {
    // Zero stays zero, so running out is still visible when the caller tests the position later.
    at.block = at.block == 0 ? 0 : block_previous(rdram, routine, at.block);
}

// With neither mark or both set on the mesh, every primitive is refreshed. With exactly one, only
// primitives carrying the same mark are: mesh mark a alone skips a primitive that has just mark b.
bool selected(std::uint32_t mesh_flags, std::uint32_t primitive_flags) {
    const bool a = (mesh_flags & ModelMesh::refresh_marked_a) != 0;
    const bool b = (mesh_flags & ModelMesh::refresh_marked_b) != 0;
    if (a == b) return true;
    return (primitive_flags & (a ? MeshPrimitive::refresh_mark_a : MeshPrimitive::refresh_mark_b)) != 0;
}

// The allocator returns the address of the data, so the header offset is taken off to get the
// block. The cast comes before the negation because an unsigned negation would give a huge
// positive offset.
gpr fresh_block(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* allocator) {
    return mips::addu(call(rdram, ctx, allocator, {}), -static_cast<std::int32_t>(DisplayListBlock::data));
}

}  // namespace

// Works in one of two ways. If the copy to be rewritten already has blocks, only the positions or
// colours marked for refresh are written in place. If not, new blocks are allocated and filled,
// with unrefreshed data copied from the other copy. Both ways replay the build's placing rules, so
// v and k must advance exactly as they did then.
[[gnu::noinline]] void func_8000C48C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000C48C");
    const char* routine = "func_8000C48C";
    const gpr I = ctx->r[mips::a1];
    const gpr mesh = checked(routine, ctx->r[mips::a2], ModelMesh::size);
    const gpr view = ctx->r[mips::a3];
    // Two neighbouring bytes: the mask of fresh vertices written by func_8000C260, and after it
    // their count.
    constexpr std::int32_t mask_slot = 0x28;
    Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr mask = frame.slot(mask_slot);
    mips::sw(rdram, mesh + ModelMesh::frame_stamp, mips::lw(rdram, addr(RenderState::at(RenderState::view_stamp))));
    clear_lit_vertices(rdram);
    transform_lights(rdram, ctx, routine, mips::lw(rdram, mesh + ModelMesh::lights), I, false);
    const std::uint32_t state = mips::load_u32(rdram, mesh + ModelMesh::state);
    // The top bit before the flip names the copy rewritten now; 1 - c is the other one, which is
    // only read.
    const std::uint32_t c = state >> 31;
    mips::store_u32(rdram, mesh + ModelMesh::state, state ^ ModelMesh::second_copy_current);
    // Set here for the early return, and again at the other exits because the calls in between may
    // change v0.
    ctx->r[mips::v0] = 1;
    const gpr records_chain = mips::lw(rdram, mesh + ModelMesh::primitive_records);
    if (records_chain == 0) return;
    RecordReader records(rdram, routine, records_chain);
    const std::uint32_t flags = mips::load_u32(rdram, mesh + ModelMesh::flags);
    const auto share = [&](gpr primitive, gpr cd, gpr cs, gpr vd, gpr vs) {
        call(rdram, ctx, func_8000B1B4, {primitive, cd, cs, vd},
             {vs, view, mesh, mips::lbu(rdram, mask), mips::lbu(rdram, frame.slot(mask_slot + 1))});
    };
    // Has func_8000C260 assign slots and write the mask, then keeps the count beside it, where
    // share picks up both. It must therefore run before share for the same primitive.
    const auto slots_of = [&](gpr primitive, std::uint32_t used) {
        const std::uint32_t n = mips::lo32(call(rdram, ctx, func_8000C260, {primitive, mask, used}));
        mips::sb(rdram, frame.slot(mask_slot + 1), n);
        return n;
    };
    const auto colours_of = [&](gpr primitive) {
        return colour_slots(mips::load_u32(rdram, checked(routine, primitive, 4)));
    };
    const gpr own_vertices = mips::lw(rdram, mesh + ModelMesh::vertex_chains + 4 * c);
    std::uint32_t v = 0, k = 0, record = 0;

    if (own_vertices != 0) {
        const bool positions = (flags & ModelMesh::refresh_positions) != 0;
        const bool colours = (flags & ModelMesh::refresh_colours) != 0;
        ChainPosition V{positions ? oldest(rdram, routine, own_vertices) : 0};
        ChainPosition C{colours ? oldest(rdram, routine, mips::lw(rdram, mesh + ModelMesh::colour_chains + 4 * c)) : 0};
        while (records.next(record)) {
            if (record == separator) {
                // Each list of the build had its own blocks, so both counts restart and both
                // chains move on, but only for the kinds being refreshed.
                if (colours) {
                    k = 0;
                    move_on(rdram, routine, C);
                }
                if (positions) {
                    advance_load_counter(rdram);
                    move_on(rdram, routine, V);
                    v = 0;
                }
                continue;
            }
            const gpr primitive = mips::sx32(record);
            const std::uint32_t nc = colours ? colours_of(primitive) : 0;
            // Without a position refresh slots_of does not run, and share would otherwise pass on
            // bytes left in the frame.
            mips::sb(rdram, mask, 0);
            mips::sb(rdram, frame.slot(mask_slot + 1), 0);
            const std::uint32_t nv = positions ? slots_of(primitive, v) : 0;
            // A primitive's colours are not split between blocks: if they do not all fit, they
            // start at slot 0 of the next one.
            if (colours && k + nc > BatchState::colour_slots) {
                k = 0;
                move_on(rdram, routine, C);
            }
            // Agrees with func_8000C260: when the fresh vertices do not fit, it returns the full
            // vertex count, which is no smaller and so exceeds the limit here too. Its slots then
            // start at 0, as v does.
            if (positions && v + nv > BatchState::vertex_slots) {
                v = 0;
                move_on(rdram, routine, V);
            }
            if ((colours && C.block == 0) || (positions && V.block == 0)) {
                warn_once(routine, "kept data shorter than its primitive records; refresh cut short in mesh", mips::lo32(mesh));
                break;
            }
            // A primitive that is passed over still advances k and v below, or all later ones
            // would be written to the wrong places.
            if (selected(flags, mips::load_u32(rdram, primitive))) {
                // Zero sources mean there is nothing to copy. The destination of a kind not being
                // refreshed may be meaningless, but func_8000B1B4 then leaves it untouched.
                share(primitive, mips::addu(C.data(), 4 * k), 0, mips::addu(V.data(), BatchState::vertex_size * v), 0);
            }
            k += nc;
            v += nv;
        }
        // The slot map now names this refresh's last vertex block under the
        // current counter; a mesh built next in the frame would take those
        // slots for its own vertices without loading them. The rebuild from
        // the other copy advances the counter at its end, and so does this.
        if (positions) advance_load_counter(rdram);
        ctx->r[mips::v0] = 1;
        return;
    }

    // Allocation goes through these two slots, so they are pointed at the mesh's own chains before
    // the first block is requested.
    mips::sw(rdram, addr(dl_side_a_slot), mesh + ModelMesh::vertex_chains + 4 * c);
    mips::sw(rdram, addr(dl_side_b_slot), mesh + ModelMesh::colour_chains + 4 * c);
    gpr new_v = fresh_block(rdram, ctx, func_80008418);
    gpr new_c = fresh_block(rdram, ctx, func_800084CC);
    ChainPosition old_v{oldest(rdram, routine, mips::lw(rdram, mesh + ModelMesh::vertex_chains + 4 * (1 - c)))};
    ChainPosition old_c{oldest(rdram, routine, mips::lw(rdram, mesh + ModelMesh::colour_chains + 4 * (1 - c)))};
    while (records.next(record)) {
        if (record == separator) {
            k = 0;
            new_c = fresh_block(rdram, ctx, func_800084CC);
            move_on(rdram, routine, old_c);
            v = 0;
            new_v = fresh_block(rdram, ctx, func_80008418);
            advance_load_counter(rdram);
            move_on(rdram, routine, old_v);
            continue;
        }
        const gpr primitive = mips::sx32(record);
        // Both kinds are counted whatever the refresh flags say, because the new copy has to be
        // filled completely.
        const std::uint32_t nc = colours_of(primitive);
        const std::uint32_t nv = slots_of(primitive, v);
        if (k + nc > BatchState::colour_slots) {
            k = 0;
            new_c = fresh_block(rdram, ctx, func_800084CC);
            move_on(rdram, routine, old_c);
        }
        if (v + nv > BatchState::vertex_slots) {
            v = 0;
            new_v = fresh_block(rdram, ctx, func_80008418);
            move_on(rdram, routine, old_v);
        }
        if (old_c.block == 0 || old_v.block == 0) {
            warn_once(routine, "kept data shorter than its primitive records; refresh cut short in mesh", mips::lo32(mesh));
            break;
        }
        // No mark is tested here: the new blocks hold nothing yet, so every primitive must be
        // written or copied. Old and new use the same offsets, as both follow the same placing.
        share(primitive, mips::addu(new_c, DisplayListBlock::data + 4 * k), mips::addu(old_c.data(), 4 * k),
              mips::addu(new_v, DisplayListBlock::data + BatchState::vertex_size * v),
              mips::addu(old_v.data(), BatchState::vertex_size * v));
        k += nc;
        v += nv;
    }
    advance_load_counter(rdram);
    const std::uint32_t parity = mips::lo32(mips::lbu(rdram, addr(RenderState::at(RenderState::frame_parity)))) & 1;
    // Points allocation back at the heads for this frame's parity; otherwise later blocks would be
    // linked into this mesh's chains. The cut-short case passes here as well.
    mips::sw(rdram, addr(dl_side_a_slot), addr(dl_side_a_heads + 4 * parity));
    mips::sw(rdram, addr(dl_side_b_slot), addr(dl_side_b_heads + 4 * parity));
    ctx->r[mips::v0] = 1;
}

// Finds which of a primitive's vertices are not yet in the vertex slots, assigns slots to those
// and updates the map. The mask gets one bit per vertex to be written, and the result is how many
// there are.
[[gnu::noinline]] void func_8000C260(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000C260");
    const char* routine = "func_8000C260";
    const Primitive p = primitive_at(rdram, routine, ctx->r[mips::a0]);
    const gpr mask = checked(routine, ctx->r[mips::a1], 1);
    const std::uint32_t used = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    std::uint32_t counter = mips::lo32(mips::lhu(rdram, addr(BatchState::vertex_load_counter)));
    bool fresh[4] = {};
    std::uint32_t vertex[4] = {};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < p.vertices; ++i) {
        vertex[i] = mips::lo32(mips::lhu(rdram, p.indices + 2 * i));
        bool found = false;
        // An index past the map cannot be looked up, so such a vertex counts as fresh each time.
        if (vertex[i] < VertexSlotMap::vertex_indices) {
            const std::uint32_t s = mips::lo32(mips::lbu(rdram, addr(VertexSlotMap::slot_of_vertex + vertex[i])));
            if (s < BatchState::vertex_slots) {
                const gpr entry = addr(VertexSlotMap::entry(s));
                // The byte map alone may be out of date. The slot must still name this vertex and
                // have been filled under the current counter.
                found = mips::lhu(rdram, entry + VertexSlotMap::entry_vertex) == vertex[i] &&
                        mips::lhu(rdram, entry + VertexSlotMap::entry_counter) == counter;
            }
        }
        // The map is not changed during this loop, so a fresh vertex named twice by one primitive
        // is counted twice.
        fresh[i] = !found;
        count += fresh[i] ? 1 : 0;
    }
    const auto give = [&](std::uint32_t i, std::uint32_t slot) {
        if (vertex[i] < VertexSlotMap::vertex_indices) mips::sb(rdram, addr(VertexSlotMap::slot_of_vertex + vertex[i]), slot);
        const gpr entry = addr(VertexSlotMap::entry(slot));
        mips::sh(rdram, entry + VertexSlotMap::entry_vertex, vertex[i]);
        mips::sh(rdram, entry + VertexSlotMap::entry_counter, counter);
    };
    if (count == 0) {
        mips::sb(rdram, mask, 0);
        ctx->r[mips::v0] = 0;
        return;
    }
    // With 10 slots used and vertices 0 and 2 of three fresh, these get slots 10 and 11, the mask
    // is binary 101 and the result 2.
    if (used + count <= BatchState::vertex_slots) {
        std::uint32_t bits = 0, slot = used;
        for (std::uint32_t i = 0; i < p.vertices; ++i) {
            if (!fresh[i]) continue;
            give(i, slot++);
            bits |= 1u << i;
        }
        mips::sb(rdram, mask, bits);
        ctx->r[mips::v0] = count;
        return;
    }
    // Without room a new batch begins. The new counter makes all entries stale, so even vertices
    // found above are given slots again, from 0. The counter must be read again before give stores
    // it.
    advance_load_counter(rdram);
    counter = mips::lo32(mips::lhu(rdram, addr(BatchState::vertex_load_counter)));
    for (std::uint32_t i = 0; i < p.vertices; ++i) give(i, i);
    // All four bits are set even for a triangle; func_8000B1B4 looks only at bits below the vertex
    // count.
    mips::sb(rdram, mask, 0xF);
    ctx->r[mips::v0] = p.vertices;
}

// Writes one primitive's share of a copy. Vertices and colours are handled separately: each is
// computed anew if the mesh asks for it, copied if a source is given, and otherwise left as it is.
[[gnu::noinline]] void func_8000B1B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000B1B4");
    const char* routine = "func_8000B1B4";
    const Primitive p = primitive_at(rdram, routine, ctx->r[mips::a0]);
    const gpr cd = ctx->r[mips::a1], cs = ctx->r[mips::a2];
    gpr vd = ctx->r[mips::a3];
    const gpr vs = stack_arg(rdram, ctx, 0);
    const gpr view = stack_arg(rdram, ctx, 1);
    const gpr mesh = checked(routine, stack_arg(rdram, ctx, 2), ModelMesh::size);
    const std::uint32_t mask = mips::lo32(stack_arg(rdram, ctx, 3)) & 0xFF;
    const std::uint32_t count = mips::lo32(stack_arg(rdram, ctx, 4)) & 0xFF;
    Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t flags = mips::load_u32(rdram, mesh + ModelMesh::flags);
    if ((flags & ModelMesh::refresh_positions) != 0) {
        for (std::uint32_t i = 0; i < p.vertices; ++i) {
            // The destination moves only for vertices in the mask, which packs them in the order
            // func_8000C260 gave out slots: mask 101 writes vertex 0 and then vertex 2 directly
            // behind it.
            if ((mask & (1u << i)) == 0) continue;
            write_vertex(rdram, routine, mesh, mips::lo32(mips::lhu(rdram, p.indices + 2 * i)), vd,
                         ModelData::refresh_vertex_scale);
            vd = mips::addu(vd, BatchState::vertex_size);
        }
    } else if (vs != 0) {
        // The copy needs no mask, since the source block is already packed the same way and count
        // covers exactly this primitive's fresh vertices.
        const std::uint32_t bytes = BatchState::vertex_size * count;
        checked(routine, vs, bytes);
        checked(routine, vd, bytes);
        for (std::uint32_t i = 0; i < bytes; i += 4) mips::store_u32(rdram, vd + i, mips::load_u32(rdram, vs + i));
    }
    if ((flags & ModelMesh::refresh_colours) == 0) {
        // A zero source means the refresh is in place and the colours already there still hold.
        if (cs != 0) {
            const std::uint32_t bytes = 4 * p.colours;
            checked(routine, cs, bytes);
            checked(routine, cd, bytes);
            for (std::uint32_t i = 0; i < bytes; i += 4) mips::store_u32(rdram, cd + i, mips::load_u32(rdram, cs + i));
        }
        return;
    }
    write_colours(rdram, ctx, routine, p, cd, mesh, view);
}
