// The object grid: the link table's free list, filing a record in the cell
// under its position, and the sweep that spawns what the activation centre
// has come near.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level/level_support.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"

using namespace translated::records;
using translated::support::call;
using translated::support::call_address;
using translated::support::image_float;
using translated::support::load_float;
using mips::addr;
using mips::gpr;
using mips::lo32;

namespace {

// Ends a chain: it is the next of a last node, the previous of a first node, and the head of an
// empty list. The sweep compares cell heads with it too, so the loader's empty_cell must be the
// same value.
constexpr std::uint32_t none = GridLinkNode::none;

// Does no range check; an index read from console memory goes through checked_node instead.
gpr node_at(gpr table, std::uint32_t index) { return table + GridLinkNode::size * index; }

gpr grid_field(std::uint32_t field) { return addr(ObjectGrid::at(field)); }

// trunc(v), then kept within [0, count - 1].
std::uint32_t clamped_index(float v, std::uint32_t count) {
    // Truncation is toward zero, so with a count of 16, -3.2 and -0.5 both give 0, 3.5 gives 3 and
    // 20.0 gives 15. The count must not be 0, or count - 1 wraps; both callers test columns and
    // rows first.
    const auto i = static_cast<std::int32_t>(mips::trunc_w_s(v));
    if (i < 0) return 0;
    if (static_cast<std::uint32_t>(i) >= count) return count - 1;
    return static_cast<std::uint32_t>(i);
}

// A node index that a chain or the free list names must lie in the table.
gpr checked_node(const char* routine, gpr table, std::uint32_t index, std::uint32_t count) {
    // Callers compare an index with none before they come here, since none stands for no node at
    // all.
    if (index >= count) translated::support::stop(routine, "a link node past the link table:", index);
    return node_at(table, index);
}

}  // namespace

// Allocates the nodes in one block and strings them into a single free chain in index order, with
// node 0 at its head. func_8003D9B0 takes nodes from that head and the sweep gives them back to
// it.
[[gnu::noinline]] void func_800392C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800392C0");
    const std::uint32_t n = lo32(ctx->r[mips::a0]);
    // With no node the set-up would write node -1.
    if (n == 0) translated::support::stop("func_800392C0", "a link table of no nodes:", n);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t size = n * GridLinkNode::size;
    const gpr table = call(rdram, ctx, func_800020C0, {size, 0});
    mips::sw(rdram, addr(GridLinkTable::nodes), table);
    // The table's address is stored before this test. After a failure the chain and its heads are
    // not written; filing and the sweep compare the stored address with 0 before they use it.
    if (!translated::support::allocated("func_800392C0", table, size)) return;
    translated::support::checked("func_800392C0", table, size);
    for (std::uint32_t i = 0; i < n; ++i) {
        const gpr node = node_at(table, i);
        // For node 0, i - 1 wraps, and for the last node i + 1 is n, one past the table. Both ends
        // are overwritten after the loop.
        mips::sh(rdram, node + GridLinkNode::previous, i - 1);
        mips::sh(rdram, node + GridLinkNode::next, i + 1);
        mips::sw(rdram, node + GridLinkNode::payload, 0);
    }
    // With n = 3 the next fields become 1, 2, none and the previous fields none, 0, 1. With n = 1
    // node 0 gets none on both sides.
    mips::sh(rdram, node_at(table, n - 1) + GridLinkNode::next, none);
    mips::sh(rdram, node_at(table, 0) + GridLinkNode::previous, none);
    mips::sh(rdram, addr(GridLinkTable::free_head), 0);
    mips::sh(rdram, addr(GridLinkTable::spare_head), none);
}

// Takes the first free node and puts it at the front of the chain of the cell under the position,
// so the record filed last is met first. The record's address is stored, not its contents, so the
// record must outlive its node.
[[gnu::noinline]] void func_8003D9B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003D9B0");
    static const char* const routine = "func_8003D9B0";
    const gpr record = ctx->r[mips::a0];
    const gpr position = translated::support::checked(routine, ctx->r[mips::a1], 12);
    const std::uint32_t columns = lo32(mips::lw(rdram, grid_field(ObjectGrid::columns)));
    const std::uint32_t rows = lo32(mips::lw(rdram, grid_field(ObjectGrid::rows)));
    const gpr cells = mips::lw(rdram, grid_field(ObjectGrid::cells));
    // No cells (their allocation failed) or no table: nothing is filed.
    const gpr table = mips::lw(rdram, addr(GridLinkTable::nodes));
    // Leaving on zero columns or rows also keeps clamped_index from being called with a count of
    // 0.
    if (cells == 0 || table == 0 || columns == 0 || rows == 0) return;
    // The distance from the grid's corner is turned into cells: with min_x 0 and 1/128 cells per
    // unit, x = 448 gives 3.5 and so column 3. A position outside the grid is filed in the nearest
    // edge cell.
    const std::uint32_t column = clamped_index(
        (load_float(rdram, position + 0) - load_float(rdram, grid_field(ObjectGrid::min_x))) *
            image_float(rdram, LevelData::file_cells_per_unit_x),
        columns);
    const std::uint32_t row = clamped_index(
        (load_float(rdram, position + 8) - load_float(rdram, grid_field(ObjectGrid::min_z))) *
            image_float(rdram, LevelData::file_cells_per_unit_z),
        rows);
    // Cells run row by row: with 16 columns, row 2 and column 3 give cell 35.
    const std::uint32_t cell = row * columns + column;
    const std::uint32_t head = mips::lhu(rdram, addr(GridLinkTable::free_head));
    // With every node in use the record is left out of the grid, and the caller gets no sign of
    // it.
    if (head == none) return;
    const std::uint32_t count = translated::level::link_node_count(rdram, routine);
    const gpr node = checked_node(routine, table, head, count);
    // Taken from the free chain before its next field is reused for the cell chain; the following
    // free node becomes the head and so loses its previous.
    const std::uint32_t next_free = mips::lhu(rdram, node + GridLinkNode::next);
    mips::sh(rdram, addr(GridLinkTable::free_head), next_free);
    if (next_free != none) mips::sh(rdram, checked_node(routine, table, next_free, count) + GridLinkNode::previous, none);
    const gpr cell_head = translated::support::checked(routine, cells + 2 * cell, 2);
    const std::uint32_t old = mips::lhu(rdram, cell_head);
    // If the cell's chain began with node 7 and node 4 was free, the cell head becomes 4, node 4's
    // next becomes 7 and node 7's previous becomes 4.
    mips::sh(rdram, node + GridLinkNode::next, old);
    if (old != none) mips::sh(rdram, checked_node(routine, table, old, count) + GridLinkNode::previous, head);
    mips::sh(rdram, node + GridLinkNode::previous, none);
    mips::sh(rdram, node + GridLinkNode::cell, cell);
    // The sweep activates only nodes of this kind, and reads their payload as a record address.
    mips::sh(rdram, node + GridLinkNode::kind, GridLinkNode::kind_level_record);
    mips::sw(rdram, node + GridLinkNode::payload, record);
    mips::sh(rdram, cell_head, head);
}

// Compares squared distances on the ground plane, so no root is needed. Height plays no part
// except in mission 10. A position exactly on the limit counts as in range.
[[gnu::noinline]] void func_8003F13C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F13C");
    const gpr c = translated::support::checked("func_8003F13C", ctx->r[mips::a0], 12);
    const gpr p = translated::support::checked("func_8003F13C", ctx->r[mips::a1], 12);
    // Both differences are scaled before squaring, so range_squared is in scaled units: at a scale
    // of 1/128, 256 units along x alone give 2, and 4 once squared.
    const float k = image_float(rdram, LevelData::range_scale);
    const float dx = (load_float(rdram, c + ActivationPoint::x) - load_float(rdram, p + ActivationPoint::x)) * k;
    const float dz = (load_float(rdram, c + ActivationPoint::z) - load_float(rdram, p + ActivationPoint::z)) * k;
    if (dz * dz + dx * dx > image_float(rdram, LevelData::range_squared)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // Here a position above mission10_height is out of range however near it is on the ground; one
    // exactly at that height is still in.
    if (lo32(mips::lw(rdram, addr(mission_number))) == LevelData::mission10) {
        ctx->r[mips::v0] = load_float(rdram, p + ActivationPoint::y) > image_float(rdram, LevelData::mission10_height) ? 0 : 1;
        return;
    }
    ctx->r[mips::v0] = 1;
}

// Works in two parts: first the grid cells around the centre, whose records must be in range, then
// the pending list, whose records need only their condition. The second part runs even when there
// is no grid.
[[gnu::noinline]] void func_8003E6F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003E6F8");
    static const char* const routine = "func_8003E6F8";
    const translated::support::Frame frame(rdram, ctx, 48, 44);
    const gpr centre = translated::support::checked(routine, ctx->r[mips::a0], 12);
    const std::uint32_t columns = lo32(mips::lw(rdram, grid_field(ObjectGrid::columns)));
    const std::uint32_t rows = lo32(mips::lw(rdram, grid_field(ObjectGrid::rows)));
    const gpr cells = mips::lw(rdram, grid_field(ObjectGrid::cells));
    const gpr table = mips::lw(rdram, addr(GridLinkTable::nodes));
    const bool cutscene = mips::lbu(rdram, addr(game_cutscene_active)) != 0;
    if (cells != 0 && table != 0 && columns != 0 && rows != 0) {
        const float k = image_float(rdram, LevelData::sweep_cells_per_unit);
        const float r = image_float(rdram, LevelData::sweep_radius);
        const float cx = (load_float(rdram, centre + ActivationPoint::x) - load_float(rdram, grid_field(ObjectGrid::min_x))) * k;
        const float cz = (load_float(rdram, centre + ActivationPoint::z) - load_float(rdram, grid_field(ObjectGrid::min_z))) * k;
        // The upper bounds are not visited themselves. With 16 columns, a centre at 7.5 cells and
        // a radius of 4.5, the bounds are 3 and 12, so cells 3 to 11 are walked.
        const std::uint32_t x0 = clamped_index(cx - r, columns), x1 = clamped_index(cx + r, columns);
        const std::uint32_t z0 = clamped_index(cz - r, rows), z1 = clamped_index(cz + r, rows);
        const std::uint32_t count = translated::level::link_node_count(rdram, routine);
        translated::support::checked(routine, cells, 2 * columns * rows);
        for (std::uint32_t z = z0; z < z1; ++z) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const gpr cell_head = cells + 2 * (z * columns + x);
                std::uint32_t walked = 0;
                for (std::uint32_t n = mips::lhu(rdram, cell_head); n != none;) {
                    // A chain without a loop has at most as many nodes as the table, so a longer
                    // one must run in a circle. Only this cell is given up; the sweep goes on with
                    // the next.
                    if (++walked > count) {
                        translated::level::level_note(routine, "a cell chain longer than the link table, cell", z * columns + x);
                        break;
                    }
                    const gpr node = checked_node(routine, table, n, count);
                    // Read before anything is relinked, because giving the node back to the free
                    // list overwrites its next field.
                    const std::uint32_t next = mips::lhu(rdram, node + GridLinkNode::next);
                    const gpr record = mips::lw(rdram, node + GridLinkNode::payload);
                    // Three tests narrow this in turn: the node's kind, the range and the record's
                    // condition. A record out of range is never asked for its condition.
                    bool activate = mips::lhu(rdram, node + GridLinkNode::kind) == GridLinkNode::kind_level_record;
                    if (activate) {
                        translated::support::checked(routine, record, LevelObjectRecord::z + 4);
                        activate = call(rdram, ctx, func_8003F13C, {centre, record + LevelRecord::position}) == 1;
                    }
                    // During a cutscene range alone decides.
                    if (activate && !cutscene) activate = call(rdram, ctx, func_8005A248, {record}) != 0;
                    if (activate) {
                        // The node leaves its cell before the spawn call and joins the free list
                        // only after it, so a filing made during the call could not take this
                        // node.
                        const std::uint32_t previous = mips::lhu(rdram, node + GridLinkNode::previous);
                        if (next != none) mips::sh(rdram, checked_node(routine, table, next, count) + GridLinkNode::previous, previous);
                        if (previous == none) {
                            mips::sh(rdram, cell_head, next);
                        } else {
                            mips::sh(rdram, checked_node(routine, table, previous, count) + GridLinkNode::next, next);
                        }
                        // A removed record loses its node like any other but spawns nothing.
                        if (mips::lhu(rdram, record + LevelRecord::kind) != LevelObjectRecord::removed) {
                            call(rdram, ctx, func_80059DD4, {record});
                        }
                        // Read after the spawn call, so a free list changed during that call is
                        // still linked correctly. The node becomes the new head and is the next
                        // one to be filed with.
                        const std::uint32_t free_head = mips::lhu(rdram, addr(GridLinkTable::free_head));
                        mips::sh(rdram, node + GridLinkNode::next, free_head);
                        if (free_head != none) {
                            mips::sh(rdram, checked_node(routine, table, free_head, count) + GridLinkNode::previous, n);
                        }
                        mips::sh(rdram, addr(GridLinkTable::free_head), n);
                        mips::sh(rdram, node + GridLinkNode::previous, none);
                    }
                    n = next;
                }
            }
        }
    }
    const gpr list = mips::lw(rdram, addr(PendingObjects::list));
    const std::uint32_t pending = lo32(mips::lw(rdram, addr(PendingObjects::count)));
    if (list == 0) return;
    translated::support::checked(routine, list, 4 * pending);
    // Distance is not tested here. A spawned entry is set to 0 in place, so the other entries keep
    // their positions and the count never shrinks.
    for (std::uint32_t i = 0; i < pending; ++i) {
        const gpr entry = list + 4 * i;
        const gpr record = mips::lw(rdram, entry);
        if (record == 0) continue;
        if (call(rdram, ctx, func_8005A248, {record}) == 0) continue;
        call(rdram, ctx, func_80059DD4, {record});
        mips::sw(rdram, entry, 0);
    }
}

// Asks for the centre anew at each call and hands it to the full sweep, grid and pending list
// both.
[[gnu::noinline]] void func_8003F1D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F1D0");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8003E6F8, {translated::level::activation_centre(rdram, ctx, false)});
}

[[gnu::noinline]] void func_8003F0D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003F0D0");
    // Kept aside first, since activation_centre is given the register context and may change a0.
    const gpr position = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    ctx->r[mips::v0] = call(rdram, ctx, func_8003F13C, {translated::level::activation_centre(rdram, ctx, true), position});
}
