// The visible cells of a frame: every cell of the view rectangle whose
// tile's height range meets the bounds the footprint left in it gets its
// tile record, a work entry with its squared distance from the eye and its
// drawing position, and joins the list sorted by distance. Cells outside
// the map read the nearest edge cell's tile type.
#include <algorithm>

#include "common/routine_support.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::float_gpr;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

// Also the row stride of the bound grids and the cell table, whatever the width of the current
// rectangle.
constexpr std::int32_t side = static_cast<std::int32_t>(TerrainFootprint::side);

// Converts the low 32 bits as a signed integer, so the 64-bit value given has to fit in that
// range.
float to_float(std::int64_t v) { return mips::cvt_s_w(static_cast<std::uint32_t>(v)); }

float distance(std::uint8_t* rdram, gpr e) { return load_float(rdram, e + TerrainWorkEntry::distance); }
// Next leads to the farther neighbour and previous to the nearer one; 0 ends the list in both
// directions.
gpr next_of(std::uint8_t* rdram, gpr e) { return mips::lw(rdram, e + TerrainWorkEntry::next); }
gpr previous_of(std::uint8_t* rdram, gpr e) { return mips::lw(rdram, e + TerrainWorkEntry::previous); }
void set_next(std::uint8_t* rdram, gpr e, gpr v) { mips::sw(rdram, e + TerrainWorkEntry::next, v); }
void set_previous(std::uint8_t* rdram, gpr e, gpr v) { mips::sw(rdram, e + TerrainWorkEntry::previous, v); }

// Puts e into the list sorted by distance, walking from the entry put in
// last: an equal distance goes nearer when walking farther, farther when
// walking nearer.
void insert(std::uint8_t* rdram, gpr e, gpr last, gpr& far) {
    // The first entry is both ends of the list. Only this case and the append at the far end below
    // change far.
    if (last == 0) {
        far = e;
        set_previous(rdram, e, 0);
        set_next(rdram, e, 0);
        return;
    }
    const float d = distance(rdram, e);
    gpr current = last;
    // With distances 4, 9, 16 and last at 9, a new 12 goes between 9 and 16. A new 9 is not
    // greater, so it takes the other walk and lands between 4 and the old 9.
    if (d > distance(rdram, last)) {
        for (;;) {
            const gpr x = next_of(rdram, current);
            if (x == 0) {
                set_next(rdram, e, 0);
                far = e;
                set_previous(rdram, e, current);
                set_next(rdram, current, e);
                return;
            }
            if (distance(rdram, x) >= d) {
                set_next(rdram, e, x);
                set_previous(rdram, x, e);
                set_previous(rdram, e, current);
                set_next(rdram, current, e);
                return;
            }
            current = x;
        }
    }
    for (;;) {
        const gpr x = previous_of(rdram, current);
        // The start of the list is reached, so e becomes the nearest entry. The far end is
        // untouched, because the entry walked from stays farther or equal.
        if (x == 0) {
            set_previous(rdram, e, 0);
            set_next(rdram, e, current);
            set_previous(rdram, current, e);
            return;
        }
        if (d >= distance(rdram, x)) {
            set_previous(rdram, e, x);
            set_next(rdram, x, e);
            set_next(rdram, e, current);
            set_previous(rdram, current, e);
            return;
        }
        current = x;
    }
}

// The tile-type entry of column x0 in row y, the map's edge standing for
// the cells beyond it.
gpr row_cursor(gpr map, std::int64_t x0, std::int64_t y, std::int64_t W, std::int64_t H) {
    // A negative column or row adds no offset, which leaves the cursor on the first one. On a map
    // of 10 by 8, column 12 in row -2 gives entry 9 of row 0.
    gpr m = map;
    if (x0 >= W) {
        m = mips::addu(map, static_cast<std::uint32_t>(2 * (W - 1)));
    } else if (x0 >= 0) {
        m = mips::addu(map, static_cast<std::uint32_t>(2 * x0));
    }
    if (y >= H) {
        m = mips::addu(m, static_cast<std::uint32_t>(2 * (H - 1) * W));
    } else if (y >= 0) {
        m = mips::addu(m, static_cast<std::uint32_t>(2 * y * W));
    }
    return m;
}

}  // namespace

// Walks the rectangle row by row with a cursor into the tile types, and the float offsets dx and
// dz beside it. Each accepted cell gets a record, is touched at once and is sorted into the list
// before the next cell is looked at.
[[gnu::noinline]] void func_80039F20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80039F20");
    constexpr const char* routine = "func_80039F20";
    const gpr points = ctx->r[mips::a0];
    const gpr origin = ctx->r[mips::a1];
    const float eye_x = load_float(rdram, points + 0), eye_z = load_float(rdram, points + 8);
    const float origin_x = load_float(rdram, origin + 0), origin_z = load_float(rdram, origin + 8);
    const gpr rect = addr(TerrainFootprint::view_rect);
    // Wide enough that a rectangle at the ends of the grid's range cannot
    // overflow its sums.
    const std::int64_t x0 = static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_x0));
    const std::int32_t Wv = static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_columns));
    const std::int64_t z0 = static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_z0));
    const std::int32_t Dv = static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_rows));
    // A wider row would run into the next one, since the grids are indexed by 64 * row + column.
    if (Wv > side || Dv > side) translated::support::stop(routine, "a view rectangle wider or deeper than 64 cells:", static_cast<std::uint32_t>(std::max(Wv, Dv)));
    const gpr map = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    const gpr descriptors = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    const float min_x = load_float(rdram, addr(TerrainMap::at(TerrainMap::min_x)));
    const float min_z = load_float(rdram, addr(TerrainMap::at(TerrainMap::min_z)));
    const std::int32_t W = mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::width)));
    const std::int32_t H = mips::load_u16(rdram, addr(TerrainMap::at(TerrainMap::height)));
    const std::uint32_t n = mips::load_u16(rdram, addr(TerrainData::tile_count));
    const gpr work = mips::lw(rdram, addr(TerrainView::work_entries));
    if (n > 0) translated::support::checked(routine, work, n * TerrainWorkEntry::size);
    const float drawing_scale = image_float(rdram, TerrainVisibilityData::drawing_scale);
    const float centre_x = image_float(rdram, TerrainVisibilityData::centre_x);
    const float column_step = image_float(rdram, TerrainVisibilityData::column_step);
    const float row_step = image_float(rdram, TerrainVisibilityData::row_step);

    gpr last = 0, far = 0;
    std::uint32_t count = 0;
    bool exhausted = false;
    float dz = (to_float(z0) - eye_z) + image_float(rdram, TerrainVisibilityData::centre_z);
    // Also true when the rectangle just reaches the last column or row: x0 = 4 with 6 columns on a
    // width of 10 lies inside, yet takes the clipped path, which visits the same entries.
    const bool clip = x0 < 0 || x0 >= W || z0 >= H || z0 < 0 || x0 + Wv >= W || z0 + Dv >= H;
    gpr m = row_cursor(map, x0, z0, W, H);
    if (Dv <= 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const translated::support::Frame frame(rdram, ctx, 48, 44);
    const gpr high_grid = addr(TerrainFootprint::bound_high);
    const gpr low_grid = addr(TerrainFootprint::bound_low);
    const gpr table = addr(TerrainFootprint::cell_table);
    for (std::int32_t r = 0; r < Dv; ++r) {
        float dx = (to_float(x0) - eye_x) + centre_x;
        for (std::int32_t c = 0; c < Wv; ++c) {
            const std::uint32_t i = static_cast<std::uint32_t>(side * r + c);
            const gpr cell = table + 4 * i;
            // Writes the reason into both bound grids and clears the cell's work entry, so a later
            // reader finds no entry left from an earlier frame.
            const auto mark = [&](std::uint8_t value) {
                mips::sb(rdram, low_grid + i, value);
                mips::sb(rdram, high_grid + i, value);
                mips::sw(rdram, cell, 0);
            };
            const std::int8_t hi = static_cast<std::int8_t>(mips::lbu(rdram, high_grid + i));
            const std::int8_t lo = static_cast<std::int8_t>(mips::lbu(rdram, low_grid + i));
            if (exhausted) {
                // The work entries are all given out: no cell after this
                // one is drawn this frame, and the neighbour passes see none.
                mark(TerrainFootprint::no_record);
            } else if (hi == TerrainFootprint::uncovered && lo == TerrainFootprint::uncovered) {
                mips::sw(rdram, cell, 0);
            } else {
                const std::uint32_t entry = mips::load_u16(rdram, m);
                const gpr d = mips::addu(descriptors, TerrainTileDescriptor::size * (entry & TerrainMap::descriptor_mask));
                const std::int8_t h0 = static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::lowest));
                const std::int8_t h1 = static_cast<std::int8_t>(mips::lbu(rdram, d + TerrainTileDescriptor::highest));
                // The two closed ranges have to meet: bounds 0 to 10 accept a tile from 10 to 20
                // but reject one from 11 to 20.
                if (!(hi >= h0 && h1 >= lo)) {
                    mark(TerrainFootprint::rejected);
                } else if (++count + TerrainWorkEntry::spare > n) {
                    // Some entries are held back at the end of the array. With 100 entries and a
                    // spare of 2, the 98th cell is still taken and the 99th gives 101 > 100 and
                    // ends the handing out.
                    exhausted = true;
                    mark(TerrainFootprint::no_record);
                } else {
                    const gpr e = mips::addu(work, TerrainWorkEntry::size * (count - 1));
                    // For a cell outside the map this returns a placeholder with its own record,
                    // so one edge tile can be drawn at several positions in the same frame.
                    const gpr t = call(rdram, ctx, func_8003F8D8, {mips::sx32(static_cast<std::uint32_t>(x0 + c)), mips::sx32(static_cast<std::uint32_t>(z0 + r)), 1});
                    mips::sw(rdram, e + TerrainWorkEntry::tile, t);
                    if (t != 0) {
                        mips::sw(rdram, e + TerrainWorkEntry::column, static_cast<std::uint32_t>(c));
                        mips::sw(rdram, e + TerrainWorkEntry::row, static_cast<std::uint32_t>(r));
                        // The square is enough for sorting, as it puts the cells in the same order
                        // as the distance itself.
                        store_float(rdram, e + TerrainWorkEntry::distance, (dz * dz) + (dx * dx));
                        // The touch attaches a fresh record and moves it out of the recycling
                        // order. Without it, the request for the next cell could return the same
                        // record.
                        call(rdram, ctx, func_8003FF7C, {t, float_gpr(1.0f)});
                    }
                    if (mips::lw(rdram, e + TerrainWorkEntry::tile) == 0) {
                        // Gives the work entry back for the next cell. Unlike running out of
                        // entries, a missing record costs only this cell, and the pass goes on.
                        --count;
                        mark(TerrainFootprint::no_record);
                    } else {
                        mips::sw(rdram, cell, e);
                        const gpr E = translated::support::checked(routine, t, TerrainTileRecord::size) + TerrainTileRecord::draw_entry;
                        const float fx = to_float(x0 + c), fz = to_float(z0 + r);
                        // A cell is 2 units wide: with min_x = -100, column 30 starts at -40, and
                        // an origin of -50 leaves 10 to be scaled. The result is truncated toward
                        // zero and stored as 16 bits.
                        mips::sh(rdram, E + TerrainDrawEntry::x,
                                 mips::trunc_w_s(((min_x + (fx + fx)) - origin_x) * drawing_scale * centre_x));
                        mips::sh(rdram, E + TerrainDrawEntry::z,
                                 mips::trunc_w_s(((min_z + (fz + fz)) - origin_z) * drawing_scale * centre_x));
                        mips::sh(rdram, E + TerrainDrawEntry::y, 0);
                        mips::sb(rdram, E + TerrainDrawEntry::step, 0);
                        insert(rdram, e, last, far);
                        // Set only for entries that are in the list, so the next insertion always
                        // starts from a linked one.
                        last = e;
                    }
                }
            }
            // When clipped, the cursor moves only if this column and the next are both in the map.
            // With a width of 10 and x0 = -2, it waits on entry 0 for columns -2 and -1, then
            // steps up to entry 9 and stays there.
            if (!clip || (x0 + c >= 0 && x0 + c + 1 < W)) m = mips::addu(m, 2);
            dx += column_step;
        }
        if (!clip) {
            // The row moved the cursor on by Wv entries, so the remaining W - Wv bring it to the
            // same column one row down.
            m = mips::addu(m, static_cast<std::uint32_t>(2 * (W - Wv)));
        } else {
            const std::int64_t y = z0 + r;
            // The cursor may have been held at an edge, so it is worked out afresh. Rows above the
            // map keep to row 0 and rows past the end to row H - 1; from y = -1 the next row is 0,
            // which the -1 also gives.
            m = row_cursor(map, x0, y + 1 >= H ? H : (y >= 0 ? y + 1 : -1), W, H);
        }
        dz += row_step;
    }
    // The nearer entries are reached from here through their previous links; 0 means that no cell
    // was accepted.
    ctx->r[mips::v0] = far;
}
