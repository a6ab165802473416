// The segment against the ground: a walk over the cells the segment crosses
// in order, each piece of it tested against its cell's tile in that tile's
// quad and height-step units, until a contact or the segment's end.
#include <algorithm>
#include <cmath>

#include "ground/ground.h"

#include "common/routine_support.h"
#include "records/ground.h"
#include "records/level.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

// Finds where a segment first meets the terrain grid and reports it as a fraction of the segment's
// vector. func_8005D7A0 turns the world segment into cells and height steps, then loops: it picks
// the nearer cell boundary, hands that piece to func_8005D4D4, and maps the answer back to the
// whole segment. Position, remaining vector and the fraction already walked must advance together
// at each crossing, since later pieces are measured from them. On a hit, func_8005C7E0 samples the
// ground at the contact, and the record receives the fraction and distance.
float image(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
float map_float(std::uint8_t* rdram, std::uint32_t field) { return image(rdram, TerrainMap::at(field)); }
// Truncation goes toward zero, so -1.5 gives -1 and the fraction left over, -0.5, is negative.
// That is why the walk treats coordinates below zero separately.
float whole(float v) { return mips::cvt_s_w(mips::trunc_w_s(v)); }
std::int32_t truncated(float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); }

constexpr std::int32_t walk_frame_size = 152;
// Offset 148, the last word of the 152-byte frame.
constexpr std::int32_t walk_ra_slot = 0x94;

}  // namespace

// Returns in f0 the smallest fraction of the piece at which it meets one of the tile's 32 triangle
// planes, or tile_one if it meets none. x and z are in quads from the tile's corner, y in height
// steps.
[[gnu::noinline]] void func_8005D4D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005D4D4");
    const char* routine = "func_8005D4D4";
    float x0 = mips::fpr_s(ctx, 12);
    const float y0 = mips::fpr_s(ctx, 14);
    float z0 = support::gpr_float(ctx->r[mips::a2]);
    const float dx = support::gpr_float(ctx->r[mips::a3]);
    const float dy = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float dz = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    const gpr tile = support::checked(routine, support::stack_arg(rdram, ctx, 2), TerrainTileDescriptor::size);
    // A piece that leaves the tile on its low side was measured from the
    // neighbour's corner.
    const float low = image(rdram, GroundData::tile_low_side);
    if (low > x0 + dx) x0 += image(rdram, GroundData::tile_shift_x);
    if (low > z0 + dz) z0 += image(rdram, GroundData::tile_shift_z);
    float h[5][5];  // [row][column]
    // Heights are signed bytes, so the load has to keep the sign: a vertex may lie below the base
    // height.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            h[r][c] = mips::cvt_s_w(mips::lo32(mips::lb(rdram, tile + TerrainTileDescriptor::height(r, c))));
    const float one = image(rdram, GroundData::tile_one);
    float best = one;
    // A contact counts anywhere in the quad under test, whichever of its two
    // triangles the plane belongs to.
    const auto consider = [&](float num, float den, std::int32_t j, std::int32_t i) {
        // num is the plane's height less the piece's at its start, den how fast the piece gains on
        // the plane. A contact therefore needs a start on or under the plane and an end above it.
        // With a level plane at 10, y0 = 4 and dy = 12, num is 6, den 12 and t 0.5. Since den must
        // exceed a num of at least zero, the division never sees zero, and a NaN fails the test.
        if (!(num >= 0.0f && den > num)) return;
        const float t = num / den;
        // Planes are unbounded, so the contact point itself must truncate to the quad under test.
        // The strict comparison keeps the earliest contact whatever order the quads come in.
        if (best > t && truncated(x0 + t * dx) == j && truncated(z0 + t * dz) == i) best = t;
    };
    // A contact lies on the piece (0 <= t < 1), so only the quads its extent
    // touches, one more either side for the rounding, can take it.
    const auto span = [](float a, float d, std::int32_t& first, std::int32_t& last) {
        first = 0, last = 3;
        // Values that are not finite or are very large keep the full range 0 to 3, which also
        // keeps them out of the integer conversions below.
        if (!std::isfinite(a) || !std::isfinite(d) || std::fabs(a) > 64.0f || std::fabs(d) > 64.0f) return;
        const float lo = std::min(a, a + d), hi = std::max(a, a + d);
        // A piece from 0.2 to 0.7 gives -1 to 1, clamped to quads 0 and 1. A piece wholly off the
        // tile can leave first above last, and the loops then do nothing.
        first = std::max(first, truncated(lo) - 1);
        last = std::min(last, truncated(hi) + 1);
    };
    std::int32_t j0, j1, i0, i1;
    span(x0, dx, j0, j1);
    span(z0, dz, i0, i1);
    for (std::int32_t i = i0; i <= i1; ++i) {
        const float fi = mips::cvt_s_w(static_cast<std::uint32_t>(i));
        for (std::int32_t j = j0; j <= j1; ++j) {
            const float fj = mips::cvt_s_w(static_cast<std::uint32_t>(j));
            // a is the quad's corner at (j, i), c the next along x, e the next along z, and b the
            // one opposite a.
            const float b = h[i + 1][j + 1], c = h[i][j + 1], e = h[i + 1][j], a = h[i][j];
            // The plane through b, c and e, extended from b's corner back to the start of the
            // piece.
            consider(b - y0 + (one + fj - x0) * (e - b) + (one + fi - z0) * (c - b), (e - b) * dx + dy + (c - b) * dz, j, i);
            // The plane through a, c and e, measured from a's corner. The two triangles share the
            // diagonal from c to e.
            consider(a - y0 + (fj - x0) * (a - c) + (fi - z0) * (a - e), dy + (a - c) * dx + (a - e) * dz, j, i);
        }
    }
    mips::set_fpr_s(ctx, 0, best);
}

// Takes pointers to the start and vector in a0 and a1, a value handed on to func_8005C7E0 in a2,
// and an optional result record in a3. Returns 1 in v0 on a contact, otherwise 0 with the record
// untouched.
[[gnu::noinline]] void func_8005D7A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005D7A0");
    const char* routine = "func_8005D7A0";
    support::Frame frame(rdram, ctx, walk_frame_size, walk_ra_slot);
    const gpr start = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr vector = support::checked(routine, ctx->r[mips::a1], 12);
    const gpr passed = ctx->r[mips::a2], record = ctx->r[mips::a3];
    const float px = support::load_float(rdram, start), py = support::load_float(rdram, start + 4),
                pz = support::load_float(rdram, start + 8);
    const float vx = support::load_float(rdram, vector), vy = support::load_float(rdram, vector + 4),
                vz = support::load_float(rdram, vector + 8);
    const auto w = static_cast<std::int32_t>(mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::width))));
    const auto d = static_cast<std::int32_t>(mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::height))));
    const auto miss = [&] { ctx->r[mips::v0] = 0; };
    // An empty grid has no cell to start in, and a coordinate that is not a
    // number never reaches the segment's end.
    if (w == 0 || d == 0) return miss();
    const float per_cell = image(rdram, GroundData::cells_per_unit);
    const float per_step = image(rdram, GroundData::steps_per_height);
    const float scale = map_float(rdram, TerrainMap::vertical_scale);
    float cxf = (px - map_float(rdram, TerrainMap::min_x)) * per_cell;
    float czf = (pz - map_float(rdram, TerrainMap::min_z)) * per_cell;
    // A start of exactly zero with a negative vector would make start_cell answer -1, so an image
    // constant takes its place first.
    if (cxf == 0.0f) cxf = image(rdram, GroundData::zero_start_x);
    if (czf == 0.0f) czf = image(rdram, GroundData::zero_start_z);
    float dxr = vx * per_cell, dzr = vz * per_cell;
    float y = (py - map_float(rdram, TerrainMap::base_height)) / scale * per_step;
    float dyr = vy / scale * per_step;
    // A vertical scale of zero also ends here, because the divisions by it leave an infinity or a
    // NaN.
    for (float v : {cxf, czf, dxr, dzr, y, dyr})
        if (!std::isfinite(v)) return miss();
    const float fw = mips::cvt_s_w(static_cast<std::uint32_t>(w)), fd = mips::cvt_s_w(static_cast<std::uint32_t>(d));
    bool outside = false;
    // Starts off the grid are clamped to the border cell. On a boundary with a negative direction
    // the segment enters the lower cell: 2.0 moving down starts in cell 1, moving up in cell 2.
    const auto start_cell = [&](float f, float df, float limit, std::int32_t count) {
        if (f < 0.0f) {
            outside = true;
            return 0;
        }
        if (f >= limit) {
            outside = true;
            return count - 1;
        }
        const std::int32_t c = truncated(f);
        return df < 0.0f && f == whole(f) ? c - 1 : c;
    };
    const std::int32_t column = start_cell(cxf, dxr, fw, w), row = start_cell(czf, dzr, fd, d);
    // The end counts as outside even on the far edge. With five columns, a segment from 3.5 to 5.0
    // reaches column 5, and the flag keeps the cell address on column 4.
    if (cxf + dxr >= fw || cxf + dxr < 0.0f || czf + dzr >= fd || czf + dzr < 0.0f) outside = true;
    const gpr cells = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    const gpr tiles = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    gpr cell = cells + 2 * (static_cast<gpr>(column) + static_cast<gpr>(row) * w);
    const float quads = image(rdram, GroundData::quads_per_cell);
    // Left of the origin the distance up to the next boundary is its whole
    // part less the coordinate, or a whole cell from a boundary; taking the
    // whole part with the other sign would overshoot by twice it and leave
    // the cell address behind.
    const auto up_from_below = [&](float f, std::uint32_t up) {
        const float w = whole(f);
        return image(rdram, up) + (w == f ? 1.0f : w - f);
    };
    // Signed distance to the next boundary in the direction of travel: from 2.25 it is 0.75 going
    // up and -0.25 going down. Exactly on a boundary going down it would be zero and the walk
    // would stand still, so the image's constant is used.
    const auto boundary = [&](float f, float df, std::uint32_t down, std::uint32_t up, std::uint32_t on) {
        if (f < 0.0f) return df < 0.0f ? image(rdram, down) - (f - whole(f)) : up_from_below(f, up);
        const float e = whole(f) + (df >= 0.0f ? 1.0f : 0.0f) - f;
        return e == 0.0f ? image(rdram, on) : e;
    };
    // Position inside the cell, in quads: with four quads to a cell, 2.25 becomes 1.0. Below zero
    // the fraction is negative, and the offset brings it into the cell.
    const auto local = [&](float f, std::uint32_t offset) {
        const float fraction = f - whole(f);
        return (f < 0.0f ? image(rdram, offset) + fraction : fraction) * quads;
    };
    // The argument order must match what func_8005D4D4 reads: x0 and y in f12 and f14, z0 and dx
    // in a2 and a3, the rest on the stack. y is captured by reference, so it is the height at the
    // current crossing.
    const auto tile_test = [&](gpr tile, float x0, float z0, float dx, float dy, float dz) {
        mips::set_fpr_s(ctx, 12, x0);
        mips::set_fpr_s(ctx, 14, y);
        support::call(rdram, ctx, func_8005D4D4, {start, vector, support::float_gpr(z0), support::float_gpr(dx)},
                      {support::float_gpr(dy), support::float_gpr(dz), tile});
        return mips::fpr_s(ctx, 0);
    };
    // Each step crosses a cell boundary of the segment's span: more steps
    // than that mean constants that never reach the end.
    const double most_steps = std::fabs(double(dxr)) + std::fabs(double(dzr)) + 8.0 * (w + d) + 64.0;
    float t0 = 0.0f, t = 0.0f;
    for (double steps = 0;; ++steps) {
        if (steps > most_steps) support::stop(routine, "segment walk never ends, steps", static_cast<std::uint32_t>(steps));
        const float ex = boundary(cxf, dxr, GroundData::below_down_x, GroundData::below_up_x, GroundData::on_boundary_x);
        const float ez = boundary(czf, dzr, GroundData::below_down_z, GroundData::below_up_z, GroundData::on_boundary_z);
        // l and n are the shares of the remaining vector used up on reaching the next x and z
        // boundary. An axis with no movement takes a constant instead of dividing by zero.
        const float l = dxr == 0.0f ? image(rdram, GroundData::still_x) : ex / dxr;
        const float n = dzr == 0.0f ? image(rdram, GroundData::still_z) : ez / dzr;
        const std::uint32_t index = mips::lo32(mips::lhu(rdram, support::checked(routine, cell, 2))) & TerrainMap::descriptor_mask;
        const gpr tile = support::checked(routine, tiles + static_cast<gpr>(TerrainTileDescriptor::size) * index, TerrainTileDescriptor::size);
        const float floor = mips::cvt_s_w(mips::lo32(mips::lb(rdram, tile + TerrainTileDescriptor::lowest)));
        // Neither boundary comes before the end, so the whole remainder lies in this cell and is
        // the last piece.
        if (double(l) >= support::image_double(rdram, GroundData::end_x) && n >= image(rdram, GroundData::end_z)) {
            if (dxr == 0.0f && dzr == 0.0f) {
                // With no horizontal movement left the tile is not tested, and t is the fraction
                // already walked.
                t = t0;
            } else if (y > floor || y + dyr > floor) {
                const float r = tile_test(tile, local(cxf, GroundData::end_offset_x), local(czf, GroundData::end_offset_z),
                                          dxr * quads, dyr, dzr * quads);
                // r is a share of the remainder, so it is scaled by what is left: t0 = 0.5 and r =
                // 0.5 give 0.75.
                t = r < image(rdram, GroundData::end_contact) ? (r - r * t0) + t0 : image(rdram, GroundData::no_contact);
            } else {
                t = image(rdram, GroundData::no_contact);
            }
            break;
        }
        if (n > l) {
            if (y > floor || y + dyr * l > floor) {
                const float r = tile_test(tile, local(cxf, GroundData::column_offset_x), local(czf, GroundData::column_offset_z),
                                          quads * ex, dyr * l, dzr * l * quads);
                const float unit = image(rdram, GroundData::column_contact);
                if (r < unit) {
                    // r covers only this piece, which is l of the remainder. With unit 1 and t0, l
                    // and r all 0.5, t is 0.5 + 0.5 * 0.25 = 0.625.
                    t = (unit - t0) * (r * l) + t0;
                    break;
                }
            }
            // From here the position moves to the crossing and the vector shrinks by the same
            // amount, so their sum stays the segment's end. Each position must be advanced before
            // its own remainder is reduced.
            t0 = (image(rdram, GroundData::column_unit) - t0) * l + t0;
            cxf += ex;
            dxr -= ex;
            y += dyr * l;
            dyr -= dyr * l;
            czf += dzr * l;
            dzr -= dzr * l;
            const std::int32_t c = truncated(cxf);
            // Off the grid the address waits on the border cell. Coming from -1.5, the crossings
            // at -1 and 0 leave it on column 0, and the one at 1 moves it to column 1.
            if (!(outside && (c <= 0 || c >= w))) cell += dxr >= 0.0f ? 2 : -2;
        } else {
            if (y > floor || y + dyr * n > floor) {
                const float r = tile_test(tile, local(cxf, GroundData::row_offset_x), local(czf, GroundData::row_offset_z),
                                          dxr * n * quads, dyr * n, quads * ez);
                const float unit = image(rdram, GroundData::row_contact);
                if (r < unit) {
                    t = (unit - t0) * (r * n) + t0;
                    break;
                }
            }
            t0 = (image(rdram, GroundData::row_unit) - t0) * n + t0;
            czf += ez;
            dzr -= ez;
            y += dyr * n;
            dyr -= dyr * n;
            cxf += dxr * n;
            dxr -= dxr * n;
            const std::int32_t r = truncated(czf);
            // One row is w cells of two bytes each.
            if (!(outside && (r <= 0 || r >= d))) cell += dzr >= 0.0f ? 2 * w : -2 * w;
        }
    }
    const bool hit = t < image(rdram, GroundData::hit_below);
    if (hit && record != 0) {
        support::checked(routine, record, GroundHit::size);
        // The contact uses the untouched world start and vector, as t is a fraction of the full
        // vector.
        mips::set_fpr_s(ctx, 12, px + t * vx);
        mips::set_fpr_s(ctx, 14, pz + t * vz);
        support::call(rdram, ctx, func_8005C7E0, {start, vector, passed, record});
        support::store_float(rdram, record + GroundHit::parameter, t);
        // For a vector (3, 4, 0) and t = 0.5 the distance is 2.5.
        support::store_float(rdram, record + GroundHit::distance, t * std::sqrt(vx * vx + vy * vy + vz * vz));
    }
    // Set last, because the sampling call shares this register context.
    ctx->r[mips::v0] = hit ? 1 : 0;
}
