// The vertex and colour batches: closing one and opening the next in the
// middle of the command stream, the slot assignment of one primitive's
// vertices, and the re-pointing of a cached mesh's loads at its current copy.
#include <cstdio>

#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "display_list/display_list_blocks.h"
#include "display_list/display_list_writer.h"
#include "halden/reported_once.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using translated::support::stack_arg;
using namespace translated::display_list;
using namespace translated::records;
namespace cmd = translated::records::commands;

namespace {

// What the two closes differ in.
struct BatchKind {
    const char* routine;
    std::uint32_t pending_load;
    std::uint32_t data;
    std::uint32_t count;
    std::uint32_t position_kind;  // added to the position record
    GeneratedFunction* allocator;
};

void write_load(std::uint8_t* rdram, const char* routine, std::uint32_t pending_load, cmd::Words load) {
    put_command(rdram, routine, mips::lw(rdram, addr(pending_load)), load);
}

// Steps after the load is written: the block-end test, the position record
// in record mode, the next load's slot and a fresh data block.
gpr open_next(std::uint8_t* rdram, RegisterContext* ctx, const BatchKind& kind, gpr wp, gpr flags) {
    wp = make_room(rdram, ctx, kind.routine, wp, 8);
    if ((flags & ModelMesh::record_mode) != 0) {
        append_record(rdram, ctx, kind.routine, position_records, func_80008634, (wp & 0xFFFFFF) | kind.position_kind);
    }
    mips::sw(rdram, addr(kind.pending_load), wp);
    mips::sb(rdram, addr(kind.count), 0);
    mips::sw(rdram, addr(kind.data), translated::support::call(rdram, ctx, kind.allocator, {}));
    return mips::addu(wp, 8);
}

constexpr BatchKind vertex_batch{"func_800089B4", BatchState::pending_vertex_load, BatchState::vertex_data,
                                 BatchState::vertex_count, 0, func_80008418};
constexpr BatchKind colour_batch{"func_8000A9D0", BatchState::pending_colour_load, BatchState::colour_data,
                                 BatchState::colour_count, 0x01000000, func_800084CC};

}  // namespace

[[gnu::noinline]] void func_800089B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800089B4");
    const gpr wp = ctx->r[mips::a0];
    const gpr flags = ctx->r[mips::a1];
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t n = mips::lo32(mips::lbu(rdram, addr(BatchState::vertex_count)));
    write_load(rdram, vertex_batch.routine, BatchState::pending_vertex_load,
               cmd::vertex_load(n, mips::lo32(mips::lw(rdram, addr(BatchState::vertex_data)))));
    // The counter skips 0, so that a slot entry cleared to 0 never matches.
    gpr counter = mips::lhu(rdram, addr(BatchState::vertex_load_counter));
    counter = (counter + 1) & 0xFFFF;
    if (counter == 0) counter = 1;
    mips::sh(rdram, addr(BatchState::vertex_load_counter), counter);
    ctx->r[mips::v0] = open_next(rdram, ctx, vertex_batch, wp, flags);
}

[[gnu::noinline]] void func_8000A9D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000A9D0");
    const gpr wp = ctx->r[mips::a0];
    const gpr flags = ctx->r[mips::a1];
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t m = mips::lo32(mips::lbu(rdram, addr(BatchState::colour_count)));
    write_load(rdram, colour_batch.routine, BatchState::pending_colour_load,
               cmd::colour_load(m, mips::lo32(mips::lw(rdram, addr(BatchState::colour_data)))));
    ctx->r[mips::v0] = open_next(rdram, ctx, colour_batch, wp, flags);
}

namespace {

constexpr std::uint32_t new_vertex = 0xFF;

// The slot of vertex v in the open batch, or new_vertex. An index past the
// map is never in it: such a vertex always takes a new slot.
std::uint32_t slot_in_batch(std::uint8_t* rdram, std::uint32_t v, std::uint32_t counter) {
    if (v >= VertexSlotMap::vertex_indices) return new_vertex;
    const std::uint32_t s = mips::lo32(mips::lbu(rdram, addr(VertexSlotMap::slot_of_vertex + v)));
    if (s >= BatchState::vertex_slots) return new_vertex;
    const gpr entry = addr(VertexSlotMap::entry(s));
    if (mips::lhu(rdram, entry + VertexSlotMap::entry_vertex) != v ||
        mips::lhu(rdram, entry + VertexSlotMap::entry_counter) != counter) {
        return new_vertex;
    }
    return s;
}

// A primitive has at most 4 vertices, and the caller's dest and slot arrays
// hold 4. More (a mod may pass any count) would run the slots past the
// batch's vertex block and alias its entries: the first 4 are taken, and the
// first such call says so.
std::uint32_t vertex_count_taken(std::uint32_t n) {
    constexpr std::uint32_t most = 4;
    if (n <= most) return n;
    static vantor::ReportedOnce said;
    if (said.first("vertex count")) {
        std::printf("[aesk] func_80008AF4: %u vertices for one primitive, more than %u: the first %u taken\n", n, most,
                    most);
        std::fflush(stdout);
    }
    return most;
}

}  // namespace

[[gnu::noinline]] void func_80008AF4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008AF4");
    const char* routine = "func_80008AF4";
    gpr wp = ctx->r[mips::a0];
    const gpr dest = ctx->r[mips::a1];
    const gpr slots = ctx->r[mips::a2];
    const std::uint32_t n = vertex_count_taken(mips::lo32(ctx->r[mips::a3]) & 0xFF);
    const gpr indices = stack_arg(rdram, ctx, 0);
    const gpr flags = stack_arg(rdram, ctx, 1);
    translated::support::Frame frame(rdram, ctx, 0x30, 0x2C);
    checked(routine, indices, 2 * n);
    checked(routine, dest, 4 * n);
    checked(routine, slots, n);

    std::uint32_t found[256];
    std::uint32_t fresh = 0;
    std::uint32_t counter = mips::lo32(mips::lhu(rdram, addr(BatchState::vertex_load_counter)));
    for (std::uint32_t i = 0; i < n; ++i) {
        found[i] = slot_in_batch(rdram, mips::lo32(mips::lhu(rdram, indices + 2 * i)), counter);
        if (found[i] == new_vertex) ++fresh;
    }
    const std::int32_t in_use = static_cast<std::int32_t>(mips::lbu(rdram, addr(BatchState::vertex_count)));
    if (fresh > 0 && static_cast<std::int32_t>(BatchState::vertex_slots) - in_use < static_cast<std::int32_t>(fresh)) {
        wp = translated::support::call(rdram, ctx, func_800089B4, {wp, flags});
        // The new batch's entries carry the counter the close advanced to,
        // so that the primitives after this one find their vertices in it.
        counter = mips::lo32(mips::lhu(rdram, addr(BatchState::vertex_load_counter)));
        for (std::uint32_t i = 0; i < n; ++i) found[i] = new_vertex;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t s = found[i];
        if (s == new_vertex) {
            const std::uint32_t v = mips::lo32(mips::lhu(rdram, indices + 2 * i));
            s = mips::lo32(mips::lbu(rdram, addr(BatchState::vertex_count)));
            if (v < VertexSlotMap::vertex_indices) mips::sb(rdram, addr(VertexSlotMap::slot_of_vertex + v), s);
            const gpr entry = addr(VertexSlotMap::entry(s & (BatchState::vertex_slots - 1)));
            mips::sh(rdram, entry + VertexSlotMap::entry_vertex, v);
            mips::sh(rdram, entry + VertexSlotMap::entry_counter, counter);
            mips::sb(rdram, addr(BatchState::vertex_count), s + 1);
        }
        const gpr data = mips::lw(rdram, addr(BatchState::vertex_data));
        mips::sw(rdram, dest + 4 * i, mips::addu(data, BatchState::vertex_size * s));
        mips::sb(rdram, slots + i, s);
    }
    ctx->r[mips::v0] = wp;
}

[[gnu::noinline]] void func_80008890(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80008890");
    const char* routine = "func_80008890";
    const gpr mesh = checked(routine, ctx->r[mips::a0], ModelMesh::size);
    const gpr flags = mips::lw(rdram, mesh + ModelMesh::flags);
    const gpr refresh = ModelMesh::refresh_colours | ModelMesh::refresh_positions;
    if ((flags & ModelMesh::kept_lists) == 0 || (flags & refresh) == 0) return;
    mips::sw(rdram, mesh + ModelMesh::flags, flags & ~refresh);
    const gpr copy = (mips::lw(rdram, mesh + ModelMesh::state) & ModelMesh::second_copy_current) == 0 ? 4 : 0;
    // Each chain from its oldest block, which is its last.
    auto oldest = [&](gpr chain) { return chain == 0 ? chain : last_block(rdram, routine, chain); };
    gpr v = oldest(mips::lw(rdram, mesh + ModelMesh::vertex_chains + copy));
    gpr c = oldest(mips::lw(rdram, mesh + ModelMesh::colour_chains + copy));
    gpr t = oldest(mips::lw(rdram, mesh + ModelMesh::position_records));
    std::uint32_t i = 0;
    while (v != 0 || c != 0) {
        const gpr e = mips::lw(rdram, checked(routine, t + DisplayListBlock::data + 4 * i, 4));
        if (++i == DisplayListBlock::words) {
            t = block_previous(rdram, routine, t);
            i = 0;
        }
        const gpr load = addr(0x80000000u | (mips::lo32(e) & 0xFFFFFF));
        const std::uint32_t kind = mips::lo32(e) >> 24;
        if (kind == 0) {
            const gpr older = block_previous(rdram, routine, v);
            mips::sw(rdram, checked(routine, load + 4, 4), mips::addu(v, DisplayListBlock::data));
            v = older;
        } else if (kind == 1) {
            const gpr older = block_previous(rdram, routine, c);
            mips::sw(rdram, checked(routine, load + 4, 4), mips::addu(c, DisplayListBlock::data));
            c = older;
        }
    }
}
