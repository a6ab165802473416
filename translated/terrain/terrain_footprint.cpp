// The view's footprint in the cell grid: the bounding rectangle of the view
// pyramid, and per cell the range of heights inside the view, from the
// planes of the pyramid's six faces rasterised row by row. Faces looking
// down bound the heights from above, faces looking up from below.
//
// The grids and the cell table have room for 64 x 64 cells and the spans
// for 80 rows, and a wide view reaches farther: the rectangle keeps the 64
// columns and rows nearest the eye's cell, a triangle's rows that begin
// below the rectangle are cut off at its first row, and no triangle writes
// more than 80 span rows.
#include <algorithm>
#include <cmath>

#include "common/routine_support.h"
#include "math/math.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using translated::support::call;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

constexpr std::int32_t side = static_cast<std::int32_t>(TerrainFootprint::side);
constexpr std::uint32_t rows = TerrainFootprint::span_rows;

std::int32_t trunc(float v) { return static_cast<std::int32_t>(mips::trunc_w_s(v)); }
float to_float(std::int32_t v) { return mips::cvt_s_w(static_cast<std::uint32_t>(v)); }

// The cell of a coordinate. The rectangle's own points are never negative
// and for them this is the truncation; a triangle that a window leaves
// reaching past the rectangle's first column or row must not have its
// parts just outside counted in column or row 0.
std::int64_t cell_of(float v) {
    const std::int64_t t = trunc(v);
    return v < to_float(static_cast<std::int32_t>(t)) ? t - 1 : t;
}

struct Point {
    float x, y, z;
};

Point load_point(std::uint8_t* rdram, gpr at) {
    return {load_float(rdram, at), load_float(rdram, at + 4), load_float(rdram, at + 8)};
}
void store_point(std::uint8_t* rdram, gpr at, const Point& p) {
    store_float(rdram, at, p.x);
    store_float(rdram, at + 4, p.y);
    store_float(rdram, at + 8, p.z);
}

// One edge's spans, left or right, from span row n on; the row index never
// passes the table's last row.
std::uint32_t edge_spans(std::uint8_t* rdram, gpr table, bool left, const Point& f, const Point& t, std::uint32_t n) {
    if (t.z <= f.z) return n;
    const auto put = [&](std::uint32_t i, std::int64_t v) { mips::sh(rdram, mips::addu(table, 2 * i), static_cast<std::uint32_t>(v)); };
    const auto get = [&](std::uint32_t i) { return static_cast<std::int16_t>(mips::load_u16(rdram, mips::addu(table, 2 * i))); };
    const float g = (t.x - f.x) / (t.z - f.z);
    const std::int64_t zs = cell_of(f.z);
    const std::int64_t ze = cell_of(t.z);
    // The far end of each row bounds it on the side where the edge moves
    // outward, the near end (and an earlier edge's value) on the other.
    const bool far_ends = left ? (g < 0.0f) : (g >= 0.0f);
    if (far_ends) {
        for (std::int64_t z = zs + 1; z <= ze; ++z) {
            if (n >= rows) return rows - 1;
            put(n, cell_of((to_float(static_cast<std::int32_t>(z)) - f.z) * g + f.x));
            ++n;
        }
        if (n >= rows) return rows - 1;
        put(n, cell_of(t.x));
        return n;
    }
    if (n == 0) {
        put(0, cell_of(f.x));
    } else {
        const float existing = to_float(get(n));
        if (left ? (f.x < existing) : (existing < f.x)) put(n, cell_of(f.x));
    }
    for (std::int64_t z = zs + 1; z <= ze; ++z) {
        if (n + 1 >= rows) return n;
        ++n;
        put(n, cell_of((to_float(static_cast<std::int32_t>(z)) - f.z) * g + f.x));
    }
    return n;
}

std::uint32_t left_spans(std::uint8_t* rdram, const Point& f, const Point& t, std::uint32_t n) {
    return edge_spans(rdram, addr(TerrainFootprint::span_left), true, f, t, n);
}
std::uint32_t right_spans(std::uint8_t* rdram, const Point& f, const Point& t, std::uint32_t n) {
    return edge_spans(rdram, addr(TerrainFootprint::span_right), false, f, t, n);
}

// The lowest vertex first, the cyclic order kept.
void lowest_first(Point& a, Point& b, Point& c) {
    for (int turns = 0; turns < 3 && (a.z > b.z || a.z > c.z); ++turns) {
        const Point first = a;
        a = b;
        b = c;
        c = first;
    }
}

struct Plane {
    float nx, ny, nz, k;
};

// The spans of triangle (T0, T1, T2), T0 lowest; the last left span row.
std::uint32_t triangle_spans(std::uint8_t* rdram, const Point& t0, const Point& t1, const Point& t2) {
    std::uint32_t s = 0;
    std::uint32_t j = 0;
    const float to_1 = (t1.x - t0.x) / (t1.z - t0.z);
    const float to_2 = (t2.x - t0.x) / (t2.z - t0.z);
    if (t1.z <= t2.z) {
        if (to_2 < to_1) {
            s = left_spans(rdram, t0, t2, 0);
            j = right_spans(rdram, t0, t1, 0);
            right_spans(rdram, t1, t2, j);
        } else {
            j = left_spans(rdram, t0, t1, 0);
            s = left_spans(rdram, t1, t2, j);
            right_spans(rdram, t0, t2, 0);
        }
    } else {
        if (to_1 - to_2 >= 0.0f) {
            j = left_spans(rdram, t0, t2, 0);
            s = left_spans(rdram, t2, t1, j);
            right_spans(rdram, t0, t1, 0);
        } else {
            s = left_spans(rdram, t0, t1, 0);
            j = right_spans(rdram, t0, t2, 0);
            right_spans(rdram, t2, t1, j);
        }
    }
    return s;
}

struct Fill {
    gpr grid;
    float upper, lower, m;
    std::int32_t columns, rect_rows;
};

void fill_rows(std::uint8_t* rdram, const Plane& p, const Fill& fill, std::int64_t first_row, std::uint32_t s) {
    const gpr left = addr(TerrainFootprint::span_left);
    const gpr right = addr(TerrainFootprint::span_right);
    for (std::uint32_t i = 0; i <= s && i < rows; ++i) {
        const std::int64_t r = first_row + i;
        if (r < 0 || r >= fill.rect_rows) continue;
        const std::int32_t l = static_cast<std::int16_t>(mips::load_u16(rdram, left + 2 * i));
        const std::int32_t h = static_cast<std::int16_t>(mips::load_u16(rdram, right + 2 * i));
        if (l > h) continue;
        const float zf = to_float(static_cast<std::int32_t>(p.nz > 0.0f ? r + 1 : r));
        const gpr row = mips::addu(fill.grid, static_cast<std::uint32_t>(side * r));
        for (std::int32_t x = std::max(l, 0); x <= std::min(h, fill.columns - 1); ++x) {
            const float xf = to_float(p.nx > 0.0f ? x + 1 : x);
            float y = (((p.k / p.ny) - (p.nx * xf) / p.ny) - (zf * p.nz) / p.ny) * fill.m;
            y = to_float(trunc(y));
            if (y > fill.upper) {
                y = fill.upper;
            } else if (y < fill.lower) {
                y = fill.lower;
            }
            mips::sb(rdram, row + x, static_cast<std::uint32_t>(trunc(y)));
        }
    }
}

// A triangle that begins below the rectangle and reaches past the span
// rows is cut at the rectangle's first row; what is left is the part above
// it, as one or two triangles of the same plane.
void fill_clipped(std::uint8_t* rdram, const Plane& p, const Fill& fill, const Point& t0, const Point& t1, const Point& t2) {
    const auto cut = [](const Point& a, const Point& b) {
        const float f = (0.0f - a.z) / (b.z - a.z);
        return Point{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0.0f};
    };
    const Point v[3] = {t0, t1, t2};
    Point kept[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const Point& a = v[i];
        const Point& b = v[(i + 1) % 3];
        if (a.z >= 0.0f) kept[count++] = a;
        if ((a.z >= 0.0f) != (b.z >= 0.0f)) kept[count++] = cut(a, b);
    }
    for (int i = 1; i + 1 < count; ++i) {
        Point a = kept[0], b = kept[i], c = kept[i + 1];
        lowest_first(a, b, c);
        fill_rows(rdram, p, fill, cell_of(a.z), triangle_spans(rdram, a, b, c));
    }
}

}  // namespace

[[gnu::noinline]] void func_80039374(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80039374");
    const Point f = load_point(rdram, ctx->r[mips::a0]);
    const Point t = load_point(rdram, ctx->r[mips::a1]);
    const std::uint32_t n = std::min<std::uint32_t>(mips::lo32(ctx->r[mips::a2]), rows - 1);
    ctx->r[mips::v0] = left_spans(rdram, f, t, n);
}

[[gnu::noinline]] void func_800394E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800394E8");
    const Point f = load_point(rdram, ctx->r[mips::a0]);
    const Point t = load_point(rdram, ctx->r[mips::a1]);
    const std::uint32_t n = std::min<std::uint32_t>(mips::lo32(ctx->r[mips::a2]), rows - 1);
    ctx->r[mips::v0] = right_spans(rdram, f, t, n);
}

[[gnu::noinline]] void func_80039668(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80039668");
    Point t0 = load_point(rdram, ctx->r[mips::a0]);
    Point t1 = load_point(rdram, ctx->r[mips::a1]);
    Point t2 = load_point(rdram, ctx->r[mips::a2]);
    const float m = translated::support::gpr_float(ctx->r[mips::a3]);
    lowest_first(t0, t1, t2);
    const translated::support::Frame frame(rdram, ctx, 72, 68);
    const gpr e1 = frame.slot(16), e2 = frame.slot(28), n = frame.slot(40);
    store_point(rdram, e1, {t1.x - t0.x, t1.y - t0.y, t1.z - t0.z});
    store_point(rdram, e2, {t2.x - t0.x, t2.y - t0.y, t2.z - t0.z});
    call(rdram, ctx, func_80013F98, {n, e1, e2});
    call(rdram, ctx, func_800188D0, {n});
    const Point a = load_point(rdram, e1), b = load_point(rdram, e2);
    Plane p{};
    const Point normal = load_point(rdram, n);
    p.nx = normal.x;
    p.ny = normal.y;
    p.nz = normal.z;
    const double ny = static_cast<double>(p.ny);
    const float area = std::fabs(b.x * a.z - b.z * a.x);
    if (ny > translated::support::image_double(rdram, TerrainVisibilityData::flat_normal_low) &&
        ny < translated::support::image_double(rdram, TerrainVisibilityData::flat_normal_high) &&
        area > image_float(rdram, TerrainVisibilityData::area_low) && area < image_float(rdram, TerrainVisibilityData::area_high)) {
        return;
    }
    p.k = -((p.ny * -t0.y + p.nx * -t0.x) + p.nz * -t0.z);
    Fill fill{};
    if (p.ny <= 0.0f) {
        fill.grid = addr(TerrainFootprint::bound_high);
        fill.upper = image_float(rdram, TerrainVisibilityData::high_upper);
        fill.lower = image_float(rdram, TerrainVisibilityData::high_lower);
    } else {
        fill.grid = addr(TerrainFootprint::bound_low);
        fill.upper = image_float(rdram, TerrainVisibilityData::low_upper);
        fill.lower = image_float(rdram, TerrainVisibilityData::low_lower);
    }
    fill.m = m;
    const gpr rect = addr(TerrainFootprint::view_rect);
    fill.columns = std::clamp(static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_columns)), 0, side);
    fill.rect_rows = std::clamp(static_cast<std::int32_t>(mips::load_u32(rdram, rect + TerrainFootprint::rect_rows)), 0, side);
    const std::int64_t first_row = cell_of(t0.z);
    const std::int64_t last_row = cell_of(std::max(t1.z, t2.z));
    if (first_row < 0 && last_row - first_row >= static_cast<std::int64_t>(rows)) {
        fill_clipped(rdram, p, fill, t0, t1, t2);
        return;
    }
    fill_rows(rdram, p, fill, first_row, triangle_spans(rdram, t0, t1, t2));
}

[[gnu::noinline]] void func_80039C3C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80039C3C");
    const gpr points = ctx->r[mips::a0];
    const float m = image_float(rdram, TerrainVisibilityData::height_units) /
                    load_float(rdram, addr(TerrainMap::at(TerrainMap::vertical_scale)));
    Point p[TerrainFootprint::point_count];
    for (std::uint32_t i = 0; i < TerrainFootprint::point_count; ++i) p[i] = load_point(rdram, points + 12 * i);
    float min_x = p[0].x, max_x = p[0].x, min_z = p[0].z, max_z = p[0].z;
    for (std::uint32_t i = 1; i < TerrainFootprint::point_count; ++i) {
        if (p[i].x < min_x) {
            min_x = p[i].x;
        } else if (p[i].x > max_x) {
            max_x = p[i].x;
        }
        if (p[i].z < min_z) {
            min_z = p[i].z;
        } else if (p[i].z > max_z) {
            max_z = p[i].z;
        }
    }
    const auto low = [](float v) { return static_cast<std::int64_t>(trunc(v)) - (v < 0.0f ? 1 : 0); };
    const auto high = [](float v) { return static_cast<std::int64_t>(trunc(v)) + 1 - (v < 0.0f ? 1 : 0); };
    // The 64 nearest the eye's cell along each axis: a window around it,
    // moved to lie within the footprint where the footprint allows.
    const auto window = [](std::int64_t first, std::int64_t end, std::int64_t eye, std::int64_t* count) {
        if (end - first <= side) {
            *count = std::max<std::int64_t>(end - first, 0);
            return first;
        }
        const std::int64_t start = std::clamp(eye - side / 2, first, end - side);
        *count = side;
        return start;
    };
    std::int64_t columns = 0, row_count = 0;
    const std::int64_t x0 = window(low(min_x), high(max_x), low(p[0].x), &columns);
    const std::int64_t z0 = window(low(min_z), high(max_z), low(p[0].z), &row_count);
    const gpr rect = addr(TerrainFootprint::view_rect);
    mips::sw(rdram, rect + TerrainFootprint::rect_x0, static_cast<std::uint32_t>(x0));
    mips::sw(rdram, rect + TerrainFootprint::rect_z0, static_cast<std::uint32_t>(z0));
    mips::sw(rdram, rect + TerrainFootprint::rect_columns, static_cast<std::uint32_t>(columns));
    mips::sw(rdram, rect + TerrainFootprint::rect_rows, static_cast<std::uint32_t>(row_count));
    const translated::support::Frame frame(rdram, ctx, 96, 92);
    gpr q[TerrainFootprint::point_count];
    const float fx = to_float(static_cast<std::int32_t>(x0)), fz = to_float(static_cast<std::int32_t>(z0));
    for (std::uint32_t i = 0; i < TerrainFootprint::point_count; ++i) {
        q[i] = frame.slot(16 + 12 * static_cast<std::int32_t>(i));
        store_point(rdram, q[i], {p[i].x - fx, p[i].y, p[i].z - fz});
    }
    for (std::int64_t r = 0; r < row_count; ++r) {
        for (std::int64_t c = 0; c < columns; ++c) {
            const std::uint32_t i = static_cast<std::uint32_t>(side * r + c);
            mips::sb(rdram, addr(TerrainFootprint::bound_low + i), 0x80);
            mips::sb(rdram, addr(TerrainFootprint::bound_high + i), 0x80);
        }
    }
    const gpr mm = translated::support::float_gpr(m);
    constexpr int faces[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {3, 2, 1}};
    for (const auto& f : faces) call(rdram, ctx, func_80039668, {q[f[0]], q[f[1]], q[f[2]], mm});
}
