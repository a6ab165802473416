// The point queries on the map's height field. A tile covers two world
// units, so a coordinate relative to the grid's origin is doubled into quad
// units: the whole part, with C division by 4, gives the cell and the quad
// in it, the rest the place inside the quad.
#include <cmath>

#include "ground/ground.h"

#include "common/routine_support.h"
#include "records/ground.h"
#include "records/level.h"
#include "records/terrain.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

float image(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
float map_float(std::uint8_t* rdram, std::uint32_t field) { return image(rdram, TerrainMap::at(field)); }

struct Place {
    std::int32_t cell, quad;
    float fraction;
};

// One coordinate folded back inside the map's span and split; a NaN or an
// infinity truncates to the lowest integer and so lies outside.
Place place(std::uint8_t* rdram, float v, std::uint32_t origin, std::uint32_t limit, const GroundFold& fold) {
    float d = v - map_float(rdram, origin);
    if (d < 0.0f) {
        const float whole = mips::cvt_s_w(mips::trunc_w_s(d * image(rdram, fold.below_scale)));
        d = image(rdram, fold.below_offset) + (d - 2.0f * whole);
    } else if (d >= map_float(rdram, limit)) {
        const float whole = mips::cvt_s_w(mips::trunc_w_s(d * image(rdram, fold.beyond_scale)));
        d = d - 2.0f * whole;
    }
    const float s = 2.0f * d;
    const auto c = static_cast<std::int32_t>(mips::trunc_w_s(s));
    // INT_MIN / 4 and % 4 are defined; only the quotient's sign matters.
    return {c / 4, c % 4, s - mips::cvt_s_w(static_cast<std::uint32_t>(c))};
}

struct Point {
    Place x, z;
};

Point point(std::uint8_t* rdram, RegisterContext* ctx, const GroundFold& fx, const GroundFold& fz) {
    return {place(rdram, mips::fpr_s(ctx, 12), TerrainMap::min_x, TerrainMap::max_x, fx),
            place(rdram, mips::fpr_s(ctx, 14), TerrainMap::min_z, TerrainMap::max_z, fz)};
}

std::int32_t width(std::uint8_t* rdram) { return static_cast<std::int32_t>(mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::width)))); }
std::int32_t depth(std::uint8_t* rdram) { return static_cast<std::int32_t>(mips::lhu(rdram, addr(TerrainMap::at(TerrainMap::height)))); }

bool inside(std::uint8_t* rdram, std::int32_t cx, std::int32_t cz) {
    return cx >= 0 && cx < width(rdram) && cz >= 0 && cz < depth(rdram);
}

// The tile of a cell, any cell: the callers keep inside the grid.
gpr tile_of(std::uint8_t* rdram, const char* routine, std::int32_t cx, std::int32_t cz) {
    const gpr cells = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::tile_types)));
    const gpr cell = support::checked(routine, cells + 2 * (static_cast<gpr>(cx) + static_cast<gpr>(cz) * width(rdram)), 2);
    const gpr tiles = mips::lw(rdram, addr(TerrainMap::at(TerrainMap::descriptors)));
    const std::uint32_t index = mips::lo32(mips::lhu(rdram, cell)) & TerrainMap::descriptor_mask;
    return support::checked(routine, tiles + static_cast<gpr>(TerrainTileDescriptor::size) * index, TerrainTileDescriptor::size);
}

// The lattice height of column c and row r of a tile; a quad coordinate
// below 0 (a fold that lands left of the origin) reaches before the lattice.
float lattice(std::uint8_t* rdram, const char* routine, gpr tile, std::int32_t c, std::int32_t r) {
    const gpr at = support::checked(routine, tile + TerrainTileDescriptor::heights + c + 5 * r, 1);
    return mips::cvt_s_w(mips::lo32(mips::lb(rdram, at)));
}

void write_sample(std::uint8_t* rdram, gpr record, float x, float y, float z, float nx, float ny, float nz) {
    const float values[6] = {x, y, z, nx, ny, nz};
    for (int i = 0; i < 6; ++i) support::store_float(rdram, record + 4 * i, values[i]);
}

// The answer off the grid: height 0 and an upright normal.
void outside(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t normal_y) {
    const gpr record = ctx->r[mips::a3];
    if (record != 0) {
        support::checked(routine, record, GroundSample::size);
        write_sample(rdram, record, mips::fpr_s(ctx, 12), 0.0f, mips::fpr_s(ctx, 14), 0.0f, image(rdram, normal_y), 0.0f);
    }
    mips::set_fpr_s(ctx, 0, 0.0f);
}

float vertical_scale(std::uint8_t* rdram, std::uint32_t multiplier) {
    return image(rdram, multiplier) * map_float(rdram, TerrainMap::vertical_scale);
}

}  // namespace

[[gnu::noinline]] void func_8005C7E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C7E0");
    const char* routine = "func_8005C7E0";
    const Point p = point(rdram, ctx, GroundData::flat_fold_x, GroundData::flat_fold_z);
    if (!inside(rdram, p.x.cell, p.z.cell)) return outside(rdram, ctx, routine, GroundData::flat_outside_normal_y);
    const gpr tile = tile_of(rdram, routine, p.x.cell, p.z.cell);
    const auto h = [&](std::int32_t c, std::int32_t r) { return lattice(rdram, routine, tile, p.x.quad + c, p.z.quad + r); };
    const float k = vertical_scale(rdram, GroundData::flat_vertical_scale);
    const float fx = p.x.fraction, fz = p.z.fraction;
    float height, nx, ny, nz;
    if (fx - fz >= 0.0f) {
        const float a = h(1, 0), b = h(0, 0), c = h(1, 1), one = image(rdram, GroundData::flat_one_first);
        height = a + (one - fx) * (b - a) + fz * (c - a);
        nx = k * (b - a), ny = one, nz = k * (a - c);
    } else {
        const float d = h(0, 1), c = h(1, 1), b = h(0, 0), one = image(rdram, GroundData::flat_one_second);
        height = d + fx * (c - d) + (one - fz) * (b - d);
        nx = k * (d - c), ny = one, nz = k * (b - d);
    }
    const float y = k * height + map_float(rdram, TerrainMap::base_height);
    const gpr record = ctx->r[mips::a3];
    if (record != 0) {
        support::checked(routine, record, GroundSample::size);
        const float length = std::sqrt(nx * nx + image(rdram, GroundData::flat_normal_y_squared) + nz * nz);
        write_sample(rdram, record, mips::fpr_s(ctx, 12), y, mips::fpr_s(ctx, 14), nx / length, ny / length, nz / length);
    }
    mips::set_fpr_s(ctx, 0, y);
}

[[gnu::noinline]] void func_8005CBD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005CBD0");
    const char* routine = "func_8005CBD0";
    constexpr std::int32_t frame_size = 120;  // the game's frame: its neighbourhood lives there
    support::Frame frame(ctx, frame_size);
    const Point p = point(rdram, ctx, GroundData::smooth_fold_x, GroundData::smooth_fold_z);
    const std::int32_t cx = p.x.cell, cz = p.z.cell, qx = p.x.quad, qz = p.z.quad;
    if (!inside(rdram, cx, cz)) return outside(rdram, ctx, routine, GroundData::smooth_outside_normal_y);
    const gpr own = tile_of(rdram, routine, cx, cz);
    // n[4 r + c]: the vertex at column qx - 1 + c, row qz - 1 + r. Across a
    // tile edge the game reads the neighbour's second column or row in from
    // the shared edge, not the first; at the grid's border it reads its own.
    float n[16] = {};
    for (std::int32_t r = 1; r <= 2; ++r)
        for (std::int32_t c = 1; c <= 2; ++c) n[4 * r + c] = lattice(rdram, routine, own, qx - 1 + c, qz - 1 + r);
    const gpr left = qx == 0 ? (cx == 0 ? own : tile_of(rdram, routine, cx - 1, cz)) : own;
    const gpr right = qx == 3 ? (cx == width(rdram) - 1 ? own : tile_of(rdram, routine, cx + 1, cz)) : own;
    const gpr up = qz == 0 ? (cz == 0 ? own : tile_of(rdram, routine, cx, cz - 1)) : own;
    const gpr down = qz == 3 ? (cz == depth(rdram) - 1 ? own : tile_of(rdram, routine, cx, cz + 1)) : own;
    const std::int32_t left_column = qx == 0 ? 2 : qx - 1, right_column = qx == 3 ? 1 : qx + 2;
    const std::int32_t up_row = qz == 0 ? 2 : qz - 1, down_row = qz == 3 ? 1 : qz + 2;
    for (std::int32_t r = 1; r <= 2; ++r) {
        n[4 * r] = lattice(rdram, routine, left, left_column, qz - 1 + r);
        n[4 * r + 3] = lattice(rdram, routine, right, right_column, qz - 1 + r);
    }
    for (std::int32_t c = 1; c <= 2; ++c) {
        n[c] = lattice(rdram, routine, up, qx - 1 + c, up_row);
        n[12 + c] = lattice(rdram, routine, down, qx - 1 + c, down_row);
    }
    const float s = image(rdram, GroundData::smooth_normal_y) / map_float(rdram, TerrainMap::vertical_scale);
    struct V {
        float x, y, z;
    };
    const auto corner = [&](int k) {
        const V v{n[k - 1] - n[k + 1], s, n[k - 4] - n[k + 4]};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return V{v.x / length, v.y / length, v.z / length};
    };
    const float fx = p.x.fraction, fz = p.z.fraction;
    // A vertex value, or a normal component, on the point's triangle.
    const auto blend = [](float base, float u, float first, float w, float second) {
        return base + u * (first - base) + w * (second - base);
    };
    float height, one;
    V normal;
    if (fx - fz >= 0.0f) {
        one = image(rdram, GroundData::smooth_one_first);
        const float u = one - fx;
        height = blend(n[6], u, n[5], fz, n[10]);
        if (ctx->r[mips::a3] != 0) {
            const V a = corner(6), b = corner(5), c = corner(10);
            normal = {blend(a.x, u, b.x, fz, c.x), blend(a.y, u, b.y, fz, c.y), blend(a.z, u, b.z, fz, c.z)};
        }
    } else {
        one = image(rdram, GroundData::smooth_one_second);
        const float w = one - fz;
        height = blend(n[9], fx, n[10], w, n[5]);
        if (ctx->r[mips::a3] != 0) {
            const V a = corner(9), b = corner(10), c = corner(5);
            normal = {blend(a.x, fx, b.x, w, c.x), blend(a.y, fx, b.y, w, c.y), blend(a.z, fx, b.z, w, c.z)};
        }
    }
    const float y = vertical_scale(rdram, GroundData::smooth_vertical_scale) * height + map_float(rdram, TerrainMap::base_height);
    const gpr record = ctx->r[mips::a3];
    if (record != 0) {
        support::checked(routine, record, GroundSample::size);
        const float m = one / std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        write_sample(rdram, record, mips::fpr_s(ctx, 12), y, mips::fpr_s(ctx, 14), normal.x * m, normal.y * m, normal.z * m);
    }
    mips::set_fpr_s(ctx, 0, y);
}

[[gnu::noinline]] void func_8005E338(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005E338");
    const char* routine = "func_8005E338";
    const Point p = point(rdram, ctx, GroundData::flag_fold_x, GroundData::flag_fold_z);
    // The game reads whatever lies past the arrays for a point off the grid;
    // its callers do pass such points, and off the grid nothing is flagged.
    if (!inside(rdram, p.x.cell, p.z.cell)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr tile = tile_of(rdram, routine, p.x.cell, p.z.cell);
    const std::uint32_t flags = mips::lo32(mips::lbu(rdram, tile + TerrainTileDescriptor::flags));
    std::uint32_t result = 0;
    if ((flags & TerrainTileDescriptor::reaches_surface) != 0) {
        result = 1;
    } else if ((flags & TerrainTileDescriptor::crosses_surface) != 0) {
        const gpr at = support::checked(routine, tile + TerrainTileDescriptor::heights + p.x.quad + 5 * p.z.quad, 1);
        const auto level = static_cast<std::int32_t>(support::load(rdram, SurfaceGlobals::level));
        result = mips::lb(rdram, at) >= level ? 1 : 0;
    }
    ctx->r[mips::v0] = result;
}
