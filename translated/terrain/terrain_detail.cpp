// The detail of the visible tiles and their drawing chain: from the farthest
// tile toward the eye each tile gets a detail step from the squared distance
// thresholds (the level only grows along the walk), a morph value in the
// two bands where a step fades into the next, the overrides of the marked
// cells, its missing geometry, and its place in the chain, far to near, cut
// once at the near split. Two neighbour passes then keep the tiles' shared
// edges from cracking.
#include "common/routine_support.h"
#include "records/game_progress.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load_float;
using mips::addr;
using mips::gpr;

namespace {

constexpr const char* routine = "func_8003A54C";

// T[k] for k = 1 .. last_threshold: the word after the last one is the
// view distance, never a threshold, whatever the table ends with.
constexpr std::uint32_t last_threshold = (TerrainView::distance - TerrainDistances::lod_thresholds) / 4 - 1;

float threshold(std::uint8_t* rdram, std::uint32_t k) {
    return image_float(rdram, TerrainDistances::lod_thresholds + 4 * k);
}

gpr tile_of(std::uint8_t* rdram, gpr e) {
    return checked(routine, mips::lw(rdram, checked(routine, e, TerrainWorkEntry::size) + TerrainWorkEntry::tile),
                   TerrainTileRecord::size);
}

void set_steps(std::uint8_t* rdram, gpr E, std::uint32_t step, std::uint32_t morph) {
    for (std::uint32_t k = 0; k < 5; ++k) {
        mips::sb(rdram, E + TerrainDrawEntry::step + k, step);
        mips::sh(rdram, E + TerrainDrawEntry::morph + 2 * k, morph);
    }
}

// The marked cells' corners in colours that show the mark: a medium cell's
// corners keep one channel each, a coarse cell's turn white, black, yellow
// and magenta.
void mark_medium(std::uint8_t* rdram, gpr t) {
    for (std::uint32_t at : {0x55u, 0x56u, 0x64u, 0x66u, 0xA4u, 0xA6u, 0xB5u, 0xB6u}) mips::sb(rdram, t + at, 0);
}
void mark_coarse(std::uint8_t* rdram, gpr t) {
    constexpr std::uint32_t corners[4] = {0x54, 0x64, 0xA4, 0xB4};
    constexpr std::uint8_t colours[4][3] = {{0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0xFF, 0xFF, 0}, {0xFF, 0, 0xFF}};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) mips::sb(rdram, t + corners[c] + k, colours[c][k]);
    }
}

struct Rect {
    std::int32_t columns, rows;
};

// The work entry of the cell at (row, column) of the view rectangle, 0 when
// the cell has none this frame.
gpr cell_entry(std::uint8_t* rdram, std::int32_t row, std::int32_t column) {
    return mips::lw(rdram, addr(TerrainFootprint::cell_table) +
                               static_cast<std::uint32_t>(4 * (TerrainFootprint::side * row + column)));
}

std::int32_t s32(std::uint8_t* rdram, gpr at) { return static_cast<std::int32_t>(mips::load_u32(rdram, at)); }

}  // namespace

[[gnu::noinline]] void func_8003A54C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr first = ctx->r[mips::a0];
    const gpr near_word = ctx->r[mips::a1];
    if (first == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const float near_split = image_float(rdram, TerrainDistances::near_split);
    const float morph_scale = image_float(rdram, TerrainPassData::morph_scale);
    const float morph_split = image_float(rdram, TerrainPassData::morph_split);
    const bool debug_colours =
        (mips::load_u32(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word)) & option_debug_colours) != 0;
    const auto morph_of = [&](float f) { return mips::trunc_u_s(f * morph_scale, morph_split) & 0xFFFF; };

    std::uint32_t level = 0, sum = 0;
    gpr split = 0, near = 0;
    gpr e = first;
    for (;;) {
        const gpr t = tile_of(rdram, e);
        const gpr E = t + TerrainTileRecord::draw_entry;
        const std::uint32_t fl = mips::load_u16(rdram, t + TerrainTileRecord::flags);
        const float d = load_float(rdram, e + TerrainWorkEntry::distance);
        while (level < last_threshold && d < threshold(rdram, level + 1)) {
            ++level;
            if (level == 3) split = mips::lw(rdram, e + TerrainWorkEntry::next);
        }
        std::uint32_t step = 0;
        float f = 0.0f;
        if (level == 0) {
            step = 2;
            sum += 1;
        } else if (level <= 2) {
            step = 1;
            if (level == 1) f = (d - threshold(rdram, 2)) / (threshold(rdram, 1) - threshold(rdram, 2));
            sum += 2;
        } else {
            if (level == 3) f = (d - threshold(rdram, 4)) / (threshold(rdram, 3) - threshold(rdram, 4));
            sum += 3;
        }
        if ((fl & TerrainTileRecord::flag_medium) != 0) {
            step = 1;
            f = 0.0f;
            if (debug_colours) mark_medium(rdram, t);
        } else if ((fl & TerrainTileRecord::flag_coarse) != 0) {
            step = 2;
            f = 0.0f;
            if (debug_colours) mark_coarse(rdram, t);
        }
        set_steps(rdram, E, step, step == 2 ? 0 : morph_of(f));
        if ((fl & (TerrainTileRecord::flag_surface_full | TerrainTileRecord::flag_surface_cross)) != 0) {
            call(rdram, ctx, func_8003D3C0, {t});
        }
        call(rdram, ctx, func_80042D04, {t});

        const gpr n = mips::lw(rdram, e + TerrainWorkEntry::previous);
        if (n == 0) {
            mips::sw(rdram, E + TerrainDrawEntry::next, 0);
            break;
        }
        const gpr tn = tile_of(rdram, n);
        mips::sw(rdram, tn + TerrainTileRecord::draw_entry + TerrainDrawEntry::previous, E);
        mips::sw(rdram, E + TerrainDrawEntry::next, tn + TerrainTileRecord::draw_entry);
        if (near == 0 && d < near_split) {
            mips::sw(rdram, tn + TerrainTileRecord::draw_entry + TerrainDrawEntry::previous, 0);
            mips::sw(rdram, E + TerrainDrawEntry::next, 0);
            near = tn + TerrainTileRecord::draw_entry;
            mips::sw(rdram, checked(routine, near_word, 4), near);
        }
        e = n;
    }

    const gpr rect = addr(TerrainFootprint::view_rect);
    const Rect view{s32(rdram, rect + TerrainFootprint::rect_columns), s32(rdram, rect + TerrainFootprint::rect_rows)};
    const auto draw_entry_at = [&](std::int32_t row, std::int32_t column) -> gpr {
        const gpr c = cell_entry(rdram, row, column);
        return c == 0 ? 0 : tile_of(rdram, c) + TerrainTileRecord::draw_entry;
    };
    const auto position = [&](gpr entry, std::int32_t& row, std::int32_t& column) {
        row = s32(rdram, entry + TerrainWorkEntry::row);
        column = s32(rdram, entry + TerrainWorkEntry::column);
        // An entry of this frame lies in the rectangle, which the grids bound.
        if (row < 0 || column < 0 || row >= static_cast<std::int32_t>(TerrainFootprint::side) ||
            column >= static_cast<std::int32_t>(TerrainFootprint::side)) {
            translated::support::stop(routine, "a work entry outside the view rectangle:", static_cast<std::uint32_t>(entry));
        }
    };

    // A finest tile beside a coarsest one would leave a crack no edge step
    // can close: such a tile drops to the middle step.
    for (gpr x = e; x != 0 && x != split; x = mips::lw(rdram, x + TerrainWorkEntry::next)) {
        const gpr E = tile_of(rdram, x) + TerrainTileRecord::draw_entry;
        if (mips::lbu(rdram, E + TerrainDrawEntry::step) != 0) continue;
        std::int32_t r, c;
        position(x, r, c);
        const std::pair<std::int32_t, std::int32_t> around[4] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        const bool exists[4] = {r >= 1, r < view.rows - 1, c >= 1, c < view.columns - 1};
        for (int k = 0; k < 4; ++k) {
            if (!exists[k]) continue;
            const gpr N = draw_entry_at(around[k].first, around[k].second);
            if (N != 0 && mips::lbu(rdram, N + TerrainDrawEntry::step) == 2) {
                set_steps(rdram, E, 1, 0);
                break;
            }
        }
    }

    // Each shared edge takes the step and morph of the coarser tile; on a
    // tie the tile at the lower row or column keeps its own.
    constexpr std::uint32_t column_before = TerrainDrawEntry::edge_steps + 0, column_after = TerrainDrawEntry::edge_steps + 1;
    constexpr std::uint32_t row_before = TerrainDrawEntry::edge_steps + 2, row_after = TerrainDrawEntry::edge_steps + 3;
    const auto morph_at = [](std::uint32_t step_byte) { return TerrainDrawEntry::morph + 2 * (step_byte - TerrainDrawEntry::step); };
    const auto match = [&](gpr E, gpr N, std::uint32_t own, std::uint32_t theirs) {
        if (mips::lbu(rdram, N + TerrainDrawEntry::step) < mips::lbu(rdram, E + TerrainDrawEntry::step)) {
            mips::sb(rdram, N + theirs, mips::lbu(rdram, E + own));
            mips::sh(rdram, N + morph_at(theirs), mips::lhu(rdram, E + morph_at(own)));
        } else {
            mips::sb(rdram, E + own, mips::lbu(rdram, N + theirs));
            mips::sh(rdram, E + morph_at(own), mips::lhu(rdram, N + morph_at(theirs)));
        }
    };
    for (gpr x = first; x != 0; x = mips::lw(rdram, x + TerrainWorkEntry::previous)) {
        const gpr E = tile_of(rdram, x) + TerrainTileRecord::draw_entry;
        std::int32_t r, c;
        position(x, r, c);
        if (r > 0) {
            if (const gpr N = draw_entry_at(r - 1, c); N != 0) match(E, N, row_before, row_after);
        }
        if (c > 0) {
            if (const gpr N = draw_entry_at(r, c - 1); N != 0) match(E, N, column_before, column_after);
        }
    }

    mips::sw(rdram, tile_of(rdram, first) + TerrainTileRecord::draw_entry + TerrainDrawEntry::previous, 0);
    ctx->r[mips::v0] = sum;
}
