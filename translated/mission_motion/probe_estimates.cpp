// The probe fan measures only a few of the grid's directions; around a
// terrain hit the surface is taken as locally flat, and the free distances
// of the neighbouring directions follow from the hit distance and the
// surface's tilt. One routine for the level probes, one for the lower ones.
#include <cstdint>

#include "mission_motion/mission_motion.h"

#include "common/routine_support.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using PP = ProbeParameters;
using G = ProbeGrid;
using K = ProbeEstimateData;

namespace {

constexpr std::int32_t estimate_frame_size = 0x20;
constexpr std::int32_t estimate_ra_slot = 0x1C;

// The distances of one hit and the cell writes from them. Each write takes
// its literals from the routine's pool in turn, as the compiler laid them
// out: a conversion's 2^31, or for a cell that may be an average, the
// direct conversion's, the weight and the average's.
struct Estimate {
    std::uint8_t* rdram;
    gpr grid;
    float k, length, d;
    float up, down, left, right;  // du, dd, dl (lower columns), dh
    std::uint32_t pool;

    std::uint32_t cell(std::uint32_t i) const { return mips::lbu(rdram, grid + i); }
    bool clear(std::uint32_t i) const { return cell(i) == G::clear; }
    float literal() {
        const float v = image(rdram, pool);
        pool += 4;
        return v;
    }
    void skip(std::uint32_t words) { pool += 4 * words; }
    void put(std::uint32_t i, std::uint32_t value) { mips::sb(rdram, grid + i, value & 0xFF); }
    // The cell of a distance: the low 8 bits of its byte scale, truncated.
    void distance(std::uint32_t i, float x) { put(i, mips::trunc_u_s(k * x, literal())); }
    void corner(std::uint32_t i, float e, float f) { distance(i, corner_distance(e, f)); }
    float corner_distance(float e, float f) const {
        const float c = e * f / d;
        return c > length ? length : c;
    }
    // The average of two cells by the weight at `weight` (the pool's word
    // there is passed over).
    void average(std::uint32_t i, std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        skip(1);
        const float sum = mips::cvt_s_w(cell(a) + cell(b));
        put(i, mips::trunc_u_s(sum * image(rdram, weight), literal()));
    }
    // The cell of a distance while `test` is clear, else the average.
    void distance_or_average(std::uint32_t i, std::uint32_t test, float x, std::uint32_t a, std::uint32_t b,
                             std::uint32_t weight) {
        if (clear(test)) {
            distance(i, x);
            skip(2);
        } else {
            skip(1);
            average(i, a, b, weight);
        }
    }
    void corner_or_average(std::uint32_t i, float e, float f, std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        distance_or_average(i, i, corner_distance(e, f), a, b, weight);
    }
};

// The distances from the hit distance (a2) and normal (a1), and the pool at
// the probe's first write; false for a probe number other than 0, 1 and 2.
bool derive(std::uint8_t* rdram, RegisterContext* ctx, const char* name, const K::Routine& r,
            const std::uint32_t (&pool_words)[3], Estimate& e, std::uint32_t& probe) {
    probe = mips::lo32(ctx->r[mips::a0]);
    const gpr normal = support::checked(name, ctx->r[mips::a1], 12);
    const float d = bits(ctx->r[mips::a2]);
    const gpr p = support::checked(name, ctx->r[mips::a3], PP::grid + G::cells);
    const float length = lf(rdram, p + PP::length);
    const float k = image(rdram, r.byte_scale) / length;
    const float va = image(rdram, r.angle_divisor);
    const float tilt = support::call_float(rdram, ctx, func_80016CE0, lf(rdram, normal + 8));
    const float v = (image(rdram, r.vertical_base) - tilt / va) * d;
    auto clamped = [length](float x) { return x < 0.0f ? 0.0f : (x > length ? length : x); };
    const float up = clamped(d + v), down = clamped(d - v);
    const float slant = support::call_float(rdram, ctx, func_80016CE0, lf(rdram, normal));
    const float h = slant / va * (length - d);
    e = Estimate{rdram, p + PP::grid, k, length, d, up, down, d + h, d - h, r.literals};
    if (probe > 2) return false;
    for (std::uint32_t s = 0; s < probe; ++s) e.skip(pool_words[s]);
    return true;
}

// A side probe's column (1 left, 5 right) with its inner neighbour (towards
// the centre) and outer one, the distances towards each, and the weights of
// its averages in the order its writes use them. The two sides mirror each
// other cell for cell.
struct Side {
    std::uint32_t column, inner, outer;
    float toward_inner, toward_outer;
    std::uint32_t weights[3];
};

// The level probes' side: its own column's upper and lower cells, the
// inner level cell (an average once the centre is measured), the outer
// level cell, the inner corners (averages of the cells beside them once
// measured) and the outer corners.
void level_side(Estimate& e, const Side& s) {
    constexpr auto cell = &G::cell;
    e.distance(cell(s.column, G::upper_row), e.up);
    e.distance(cell(s.column, G::lower_row), e.down);
    e.distance_or_average(cell(s.inner, G::level_row), G::centre, s.toward_inner, G::centre,
                          cell(s.column, G::level_row), s.weights[0]);
    e.distance(cell(s.outer, G::level_row), s.toward_outer);
    e.corner_or_average(cell(s.inner, G::upper_row), e.up, s.toward_inner, cell(s.column, G::upper_row),
                        cell(G::ahead_column, G::upper_row), s.weights[1]);
    e.corner_or_average(cell(s.inner, G::lower_row), e.down, s.toward_inner, cell(s.column, G::lower_row),
                        cell(G::ahead_column, G::lower_row), s.weights[2]);
    e.corner(cell(s.outer, G::upper_row), e.up, s.toward_outer);
    e.corner(cell(s.outer, G::lower_row), e.down, s.toward_outer);
}

// The lower probes' side: the level cell above, the inner cells (averages
// of the measured ones beside them once the centre is measured), the outer
// lower cell and the outer level corner.
void lower_side(Estimate& e, const Side& s) {
    constexpr auto cell = &G::cell;
    e.distance(cell(s.column, G::level_row), e.up);
    if (e.clear(G::centre)) {
        e.distance(cell(s.inner, G::lower_row), s.toward_inner);
        e.corner(cell(s.inner, G::level_row), e.up, s.toward_inner);
        e.skip(4);
    } else {
        e.skip(2);
        e.average(cell(s.inner, G::level_row), G::centre, cell(s.column, G::level_row), s.weights[0]);
        e.average(cell(s.inner, G::lower_row), cell(G::ahead_column, G::lower_row), cell(s.column, G::lower_row),
                  s.weights[1]);
    }
    e.distance(cell(s.outer, G::lower_row), s.toward_outer);
    e.corner(cell(s.outer, G::level_row), e.up, s.toward_outer);
}

}  // namespace

void ovl0_func_800E78B4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E78B4");
    support::Frame frame(rdram, ctx, estimate_frame_size, estimate_ra_slot);
    Estimate e{};
    std::uint32_t probe = 0;
    if (!derive(rdram, ctx, "ovl0_func_800E78B4", K::level, K::level_pool_words, e, probe)) return;
    const float du = e.up, dd = e.down, dl = e.left, dh = e.right;
    if (probe == 0) {  // cell 10
        e.distance(9, du);
        e.distance(11, dd);
        e.distance_or_average(7, 4, dl, 4, 10, K::level_ahead_left);
        e.distance_or_average(13, 16, dh, 16, 10, K::level_ahead_right);
        e.corner(6, du, dl);
        e.corner(12, du, dh);
        e.corner(8, dd, dl);
        e.corner(14, dd, dh);
    } else if (probe == 1) {  // cell 4
        level_side(e, {1, 2, 0, dh, dl, {K::level_left_inner, K::level_left_upper, K::level_left_lower}});
    } else {  // cell 16
        level_side(e, {5, 4, 6, dl, dh, {K::level_right_inner, K::level_right_upper, K::level_right_lower}});
    }
}

void ovl0_func_800E84D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E84D4");
    support::Frame frame(rdram, ctx, estimate_frame_size, estimate_ra_slot);
    Estimate e{};
    std::uint32_t probe = 0;
    if (!derive(rdram, ctx, "ovl0_func_800E84D4", K::lower, K::lower_pool_words, e, probe)) return;
    // The probe looks along the lower row: the row above it is the level one.
    const float du = e.up, dl = e.left, dh = e.right;
    if (probe == 0) {  // cell 11
        e.distance(10, du);
        e.distance(8, dl);
        e.distance(14, dh);
        e.corner(7, du, dl);
        e.corner(13, du, dh);
    } else if (probe == 1) {  // cell 5
        lower_side(e, {1, 2, 0, dh, dl, {K::lower_left_upper, K::lower_left_level, 0}});
    } else {  // cell 17
        lower_side(e, {5, 4, 6, dl, dh, {K::lower_right_upper, K::lower_right_level, 0}});
    }
}
