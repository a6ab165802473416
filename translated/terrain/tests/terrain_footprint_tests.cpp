// The view footprint against an oracle in double precision over a sweep of
// cameras, its bounds on wide views, and the cases of its edge and span
// walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "terrain/tests/mips/footprint_cases.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

// Runs the view footprint on five view points, the eye first, and checks the cell rectangle it
// stores and the two byte grids of height bounds over that rectangle. The camera cases work out
// the same answer in double precision: faces makes the six triangles of the view pyramid, overlaps
// finds the cells each one reaches, face_values gives the bytes it may leave there, and
// expect_oracle compares cell by cell. Other cases call the triangle routine func_80039668 or the
// edge walks directly, and so plant the rectangle, spans or empty grids themselves. Canary words
// around the tables catch stray writes.
constexpr std::uint32_t side = TerrainFootprint::side;

struct P2 {
    double x, z;
};

// Whether triangle t and the square [x0, x1] x [z0, z1] overlap, by
// separating axes.
bool overlaps(const P2 t[3], double x0, double x1, double z0, double z1) {
    const P2 sq[4] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    const auto separated = [&](double ax, double az) {
        double tmin = 1e300, tmax = -1e300, smin = 1e300, smax = -1e300;
        for (int i = 0; i < 3; ++i) {
            const double d = t[i].x * ax + t[i].z * az;
            tmin = std::min(tmin, d);
            tmax = std::max(tmax, d);
        }
        for (const P2& s : sq) {
            const double d = s.x * ax + s.z * az;
            smin = std::min(smin, d);
            smax = std::max(smax, d);
        }
        // The comparisons are strict, so shapes that only touch count as overlapping, and an axis
        // of zero length separates nothing. A triangle squashed to a line can therefore be tested
        // too.
        return tmax < smin || smax < tmin;
    };
    if (separated(1, 0) || separated(0, 1)) return false;
    for (int i = 0; i < 3; ++i) {
        const P2 a = t[i], b = t[(i + 1) % 3];
        // The axis is the edge turned by a quarter. Its sign does not matter, because separated
        // looks for a gap on both sides.
        if (separated(-(b.z - a.z), b.x - a.x)) return false;
    }
    return true;
}

// One triangle of the view pyramid. t is its projection onto the x, z plane, (nx, ny, nz) its unit
// normal and k the plane's constant, so a point of the plane has y = (k - nx * x - nz * z) / ny.
struct Face {
    P2 t[3];
    double nx, ny, nz, k;
    bool high;     // the upper bound grid
    bool skipped;  // near vertical with a tiny projected area
};

class Footprint : public VisibilityTest {
protected:
    void SetUp() override {
        VisibilityTest::SetUp();
        plant_map(96, 96);
    }

    void run_footprint(const float* p) {
        // p holds five points as x, y, z triples: the eye, then the four far corners in order
        // around their quad.
        for (int i = 0; i < 15; ++i) write_float(Plan::points + 4 * i, p[i]);
        set_args({Plan::points});
        call(func_80039C3C);
    }

    // Read as signed, because the rectangle can start at a negative cell.
    std::int32_t rect(std::uint32_t field) const { return static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + field)); }

    static std::vector<Face> faces(const float q[5][3]) {
        // Four sides around the eye, then the far quad cut in two. Every edge shared by two
        // triangles is walked once each way, so the normals agree on which side is outside.
        // Reordering one triangle would flip its ny and move it to the other grid.
        static constexpr int order[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {3, 2, 1}};
        std::vector<Face> out;
        for (const auto& o : order) {
            double v[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) v[i][j] = q[o[i]][j];
            }
            const double e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
            const double e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
            double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // With a unit normal the 0.02 band below measures only steepness, whatever the size of
            // the face.
            for (double& c : n) c /= len;
            Face f{};
            for (int i = 0; i < 3; ++i) f.t[i] = {v[i][0], v[i][2]};
            f.nx = n[0];
            f.ny = n[1];
            f.nz = n[2];
            f.k = n[0] * v[0][0] + n[1] * v[0][1] + n[2] * v[0][2];
            f.high = f.ny <= 0;
            // This is the length of the cross product in x, z, twice the triangle's projected
            // area. Exactly 0 is not skipped, since the lower limit is strict.
            const double area = std::fabs(e2[0] * e1[2] - e2[2] * e1[0]);
            f.skipped = f.ny > -0.02 && f.ny < 0.02 && area > 0.0 && area < 0.5;
            out.push_back(f);
        }
        return out;
    }

    // The bytes face f may leave in cell (c, r): the plane's height at the
    // corner the normal points to, times m, truncated and clamped; a value
    // within rounding of an integer may land on either side.
    static std::set<std::int32_t> face_values(const Face& f, std::int32_t c, std::int32_t r, double m) {
        // With ny below 0 this corner is where the plane is highest in the cell, and with ny above
        // 0 where it is lowest. The byte therefore bounds the plane over the whole cell, not just
        // at its middle.
        const double x = f.nx > 0 ? c + 1 : c;
        const double z = f.nz > 0 ? r + 1 : r;
        const double y = (f.k - f.nx * x - f.nz * z) / f.ny * m;
        // y is already scaled here. A value of 12.0 gets a slack of about 0.0011 and allows 11 or
        // 12, while 12.4 allows only 12.
        const double slack = 1e-3 + 1e-5 * std::fabs(y);
        std::set<std::int32_t> out;
        for (double v : {y - slack, y, y + slack}) {
            double t = std::trunc(v);
            // -128 is kept free as the mark of an empty cell. A height of 40 at scale 4 is 160 and
            // lands on 126.
            t = std::clamp(t, -127.0, 126.0);
            out.insert(static_cast<std::int32_t>(t));
        }
        return out;
    }

    // Checks both grids over the rectangle against the oracle; counts the
    // cells held to one face's exact value.
    void expect_oracle(const float* p, const std::string& name, int* exact) {
        const std::int32_t x0 = rect(TerrainFootprint::rect_x0), z0 = rect(TerrainFootprint::rect_z0);
        const std::int32_t Wv = rect(TerrainFootprint::rect_columns), Dv = rect(TerrainFootprint::rect_rows);
        float q[5][3];
        for (int i = 0; i < 5; ++i) {
            // Moves the points to the rectangle's origin, so column c covers x from c to c + 1.
            // With x0 = -3 a point at x = -2 moves to 1.0. The subtraction is done in float,
            // before the oracle goes over to double.
            q[i][0] = p[3 * i] - static_cast<float>(x0);
            q[i][1] = p[3 * i + 1];
            q[i][2] = p[3 * i + 2] - static_cast<float>(z0);
        }
        const std::vector<Face> fs = faces(q);
        // The grids hold heights times 4, cut to whole numbers: 2.6 becomes trunc(10.4) = 10.
        const double m = 8.0 / 2.0;
        constexpr double eps = 1e-3;
        for (std::int32_t r = 0; r < Dv; ++r) {
            for (std::int32_t c = 0; c < Wv; ++c) {
                for (bool high : {true, false}) {
                    const std::int8_t got = static_cast<std::int8_t>(
                        read_u8((high ? TerrainFootprint::bound_high : TerrainFootprint::bound_low) + side * r + c));
                    std::vector<const Face*> maybe, surely;
                    for (const Face& f : fs) {
                        if (f.high != high || f.skipped) continue;
                        // The cell grown by eps finds the faces that may reach it, the cell shrunk
                        // by eps those that must. A face in the first list only passes within
                        // rounding of the cell's border.
                        if (overlaps(f.t, c - eps, c + 1 + eps, r - eps, r + 1 + eps)) maybe.push_back(&f);
                        if (overlaps(f.t, c + eps, c + 1 - eps, r + eps, r + 1 - eps)) surely.push_back(&f);
                    }
                    const std::string where = name + " cell " + std::to_string(c) + "," + std::to_string(r) + (high ? " high" : " low");
                    if (maybe.empty()) {
                        // No face of this grid comes near the cell, so it must still hold the
                        // empty mark.
                        ASSERT_EQ(got, -128) << where;
                        continue;
                    }
                    std::set<std::int32_t> allowed;
                    // Where several faces of one grid reach a cell, the value of any of them is
                    // accepted; the check does not say which one wins.
                    for (const Face* f : maybe) {
                        const auto v = face_values(*f, c, r, m);
                        allowed.insert(v.begin(), v.end());
                    }
                    // A face that only grazes the cell may have missed it, so the empty mark is
                    // accepted as well.
                    if (surely.size() != maybe.size()) allowed.insert(-128);
                    if (maybe.size() == 1 && surely.size() == 1) ++*exact;
                    ASSERT_TRUE(allowed.count(got) == 1) << where << ": " << static_cast<int>(got);
                }
            }
        }
    }
};

TEST_F(Footprint, ASweepOfCamerasMatchesTheOracle) {
    int exact = 0;
    for (unsigned i = 0; i < FOOTPRINT_CASE_COUNT; ++i) {
        float p[15];
        footprint_case(i, 1.0f, p);
        run_footprint(p);
        const std::string name = "case " + std::to_string(i);
        // The rectangle is the points' bounding box in whole cells.
        const float min_x = std::min({p[0], p[3], p[6], p[9], p[12]}), max_x = std::max({p[0], p[3], p[6], p[9], p[12]});
        const float min_z = std::min({p[2], p[5], p[8], p[11], p[14]}), max_z = std::max({p[2], p[5], p[8], p[11], p[14]});
        // floor is right for these cameras; a minimum that is a negative whole number starts one
        // cell lower, as a later case shows.
        ASSERT_EQ(rect(TerrainFootprint::rect_x0), static_cast<std::int32_t>(std::floor(min_x))) << name;
        ASSERT_EQ(rect(TerrainFootprint::rect_z0), static_cast<std::int32_t>(std::floor(min_z))) << name;
        // The far side is the cell after the one holding the maximum. Points from 2.3 to 5.0 start
        // at 2 and take 5 + 1 - 2 = 4 columns.
        ASSERT_EQ(rect(TerrainFootprint::rect_columns), static_cast<std::int32_t>(std::floor(max_x)) + 1 - rect(TerrainFootprint::rect_x0)) << name;
        ASSERT_EQ(rect(TerrainFootprint::rect_rows), static_cast<std::int32_t>(std::floor(max_z)) + 1 - rect(TerrainFootprint::rect_z0)) << name;
        expect_oracle(p, name, &exact);
        // A fatal assertion inside expect_oracle returns only from that function, so the sweep has
        // to stop itself here.
        if (HasFatalFailure()) return;
    }
    // Most cells are inside one face's projection with room to spare.
    EXPECT_GT(exact, 50000);
}

TEST_F(Footprint, WideViewsStayWithinTheGridsAndTheSpans) {
    for (float widen : {1.5f, 2.4f}) {
        for (unsigned i = 0; i < FOOTPRINT_CASE_COUNT; ++i) {
            const std::string name = "widened " + std::to_string(widen) + " case " + std::to_string(i);
            // Canaries from the word before the spans to the end of the map
            // record behind the cell table.
            constexpr std::uint32_t first = TerrainFootprint::span_left - 4;
            constexpr std::uint32_t last = TerrainMap::address + TerrainMap::size;
            std::vector<std::uint8_t> saved = read_bytes(TerrainMap::address, TerrainMap::size);
            // Mixing the address into the pattern makes every word different, so a word copied
            // from elsewhere in the range shows up too. The map record is in use and is compared
            // with its saved bytes instead.
            for (std::uint32_t a = first; a < TerrainMap::address; a += 4) write_u32(a, 0x5AA55AA5u ^ a);
            float p[15];
            footprint_case(i, widen, p);
            run_footprint(p);
            const std::int32_t Wv = rect(TerrainFootprint::rect_columns), Dv = rect(TerrainFootprint::rect_rows);
            const std::int32_t x0 = rect(TerrainFootprint::rect_x0), z0 = rect(TerrainFootprint::rect_z0);
            // However wide the view, the rectangle is held to 64 cells each way, and the checks
            // below require the eye's cell to stay inside it.
            ASSERT_LE(Wv, 64) << name;
            ASSERT_LE(Dv, 64) << name;
            // The eye's cell is in the rectangle.
            EXPECT_LE(x0, static_cast<std::int32_t>(std::floor(p[0]))) << name;
            EXPECT_GT(x0 + Wv, static_cast<std::int32_t>(std::floor(p[0]))) << name;
            EXPECT_LE(z0, static_cast<std::int32_t>(std::floor(p[2]))) << name;
            EXPECT_GT(z0 + Dv, static_cast<std::int32_t>(std::floor(p[2]))) << name;
            EXPECT_EQ(read_u32(first), 0x5AA55AA5u ^ first) << name;
            // b runs through both grids in one go, which relies on the low grid following the high
            // one directly.
            for (std::uint32_t b = 0; b < 2 * side * side; ++b) {
                const std::uint32_t cell = b % (side * side);
                const std::uint32_t r = cell / side, c = cell % side;
                // Only cells inside the rectangle may be written. All others must still hold the
                // canary, so clearing the whole grid would fail here.
                if (static_cast<std::int32_t>(r) < Dv && static_cast<std::int32_t>(c) < Wv) continue;
                const std::uint32_t a = TerrainFootprint::bound_high + b;
                // Picks one byte out of the big-endian canary word: byte offset 0 is the top byte,
                // shifted down by 24, and offset 3 the lowest, not shifted.
                ASSERT_EQ(read_u8(a), static_cast<std::uint8_t>((0x5AA55AA5u ^ (a & ~3u)) >> (8 * (3 - (a & 3))))) << name << " byte " << b;
            }
            for (std::uint32_t a = TerrainFootprint::cell_table; a < TerrainMap::address; a += 4) {
                ASSERT_EQ(read_u32(a), 0x5AA55AA5u ^ a) << name;
            }
            EXPECT_EQ(read_bytes(TerrainMap::address, last - TerrainMap::address), saved) << name;
            if (HasFatalFailure()) return;
            // Within the rectangle the far cells are gone but the near ones
            // are as the oracle has them.
            int exact = 0;
            expect_oracle(p, name, &exact);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(Footprint, AFlatTriangleOfOneZFillsRowTruncZFromTheSpans) {
    // The triangle routine is called without func_80039C3C, which otherwise stores the rectangle,
    // so a full-sized one is planted.
    write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_columns, 64);
    write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_rows, 64);
    // All three edges have the same z and none of them writes a span, so the routine fills from
    // these planted bounds.
    write_u16(TerrainFootprint::span_left, 2);
    write_u16(TerrainFootprint::span_right, 4);
    for (std::uint32_t b = 0; b < side * side; ++b) write_u8(TerrainFootprint::bound_low + b, 0x80);
    for (std::uint32_t b = 0; b < side * side; ++b) write_u8(TerrainFootprint::bound_high + b, 0x80);
    // (1, 2, 5.5), (9, 2, 5.5), (3, 6, 5.5): a vertical face in the plane
    // z = 5.5, n = (0, 0, 1); n.y = 0 lies in the near-vertical band but the
    // projected area 0 is not above the lower limit 0, so it is drawn.
    const float v[3][3] = {{1.0f, 2.0f, 5.5f}, {9.0f, 2.0f, 5.5f}, {3.0f, 6.0f, 5.5f}};
    constexpr std::uint32_t at = 0x80590000u;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) write_float(at + 12 * i + 4 * j, v[i][j]);
    }
    // The fourth argument is the height scale, passed as the bits of a float. It is the same 4
    // that expect_oracle uses.
    set_args({at, at + 12, at + 24, std::bit_cast<std::uint32_t>(4.0f)});
    call(func_80039668);
    EXPECT_EQ(read_u16(TerrainFootprint::span_left), 2);
    EXPECT_EQ(read_u16(TerrainFootprint::span_right), 4);
    // n.y is 0: the upper grid, row trunc(5.5) = 5, columns 2..4; the
    // height k / n.y is not a number and lands as the conversion has it.
    for (std::uint32_t b = 0; b < side * side; ++b) {
        const std::uint32_t r = b / side, c = b % side;
        const bool written = r == 5 && c >= 2 && c <= 4;
        EXPECT_EQ(read_u8(TerrainFootprint::bound_high + b) != 0x80, written) << b;
        ASSERT_EQ(read_u8(TerrainFootprint::bound_low + b), 0x80) << b;
    }
}

TEST_F(Footprint, ANegativeWholeMinimumWidensTheRectangleByOne) {
    // Eye at (-2.0, 5, 3.5), corners reaching x = 4.5 and z up to 9.25.
    const float p[15] = {-2.0f, 5.0f, 3.5f, 1.0f, 0.0f, 9.25f, 4.5f, 0.0f, 9.0f, 4.0f, 0.0f, 4.0f, 0.5f, 0.0f, 4.0f};
    run_footprint(p);
    // floor(-2.0) would be -2. With the start at -3 the eye sits at grid x = 1.0, which leaves
    // column 0 empty.
    EXPECT_EQ(rect(TerrainFootprint::rect_x0), -3);
    EXPECT_EQ(rect(TerrainFootprint::rect_columns), 8);  // x1 = 5
    EXPECT_EQ(rect(TerrainFootprint::rect_z0), 3);
    EXPECT_EQ(rect(TerrainFootprint::rect_rows), 7);  // z1 = 10
    // Column 0 (grid x -3) lies wholly left of every face.
    for (std::uint32_t r = 0; r < 7; ++r) {
        EXPECT_EQ(read_u8(TerrainFootprint::bound_high + side * r), 0x80);
        EXPECT_EQ(read_u8(TerrainFootprint::bound_low + side * r), 0x80);
    }
}

TEST_F(Footprint, ANearVerticalFaceIsSkippedOnlyWithATinyProjectedArea) {
    struct Case {
        float e1x;
        bool drawn;
    };
    // e1 = (e1x, 40, 0), e2 = (0, 40, 0.6): n.y about -0.01, projected area
    // |e2.x e1.z - e2.z e1.x| = 0.6 e1x.
    for (const Case c : {Case{0.5f, false}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.e1x);
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_columns, 64);
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_rows, 64);
        for (std::uint32_t b = 0; b < side * side; ++b) {
            write_u8(TerrainFootprint::bound_low + b, 0x80);
            write_u8(TerrainFootprint::bound_high + b, 0x80);
        }
        const float v[3][3] = {{10.0f, 0.0f, 10.0f}, {10.0f + c.e1x, 40.0f, 10.0f}, {10.0f, 40.0f, 10.6f}};
        constexpr std::uint32_t at = 0x80590000u;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) write_float(at + 12 * i + 4 * j, v[i][j]);
        }
        set_args({at, at + 12, at + 24, std::bit_cast<std::uint32_t>(4.0f)});
        call(func_80039668);
        // Cell (10, 10) holds the first vertex, and n.y is negative, so a drawn face must leave
        // its mark in the upper grid.
        EXPECT_EQ(read_u8(TerrainFootprint::bound_high + side * 10 + 10) != 0x80, c.drawn);
    }
}

// The edge walks: each row's bound is the edge's x at the row's end where
// it is smaller (left) or larger (right), the end point bounding the last.
TEST_F(Footprint, EdgeWalksBoundEachRowByTheEdgeAtItsEnds) {
    struct Case {
        float fx, fz, tx, tz;
    };
    // The edges lean right, lean left and stand upright, and one crosses almost five columns
    // within half a unit of z. The third ends at z = 3.0 exactly, so its last row, 3, is bounded
    // by the end point alone.
    const Case cases[] = {
        {1.3f, 0.25f, 7.6f, 4.5f},  {7.6f, 0.25f, 1.3f, 4.5f}, {2.2f, 1.5f, 2.2f, 3.0f},
        {5.1f, 0.7f, 9.9f, 1.2f},   {3.3f, 2.0f, 0.4f, 6.0f},  {4.4f, 0.1f, 12.7f, 9.3f},
    };
    constexpr std::uint32_t at = 0x80590000u;
    for (const Case& k : cases) {
        for (bool left : {true, false}) {
            SCOPED_TRACE(std::to_string(k.fx) + "," + std::to_string(k.fz) + " to " + std::to_string(k.tx) + "," +
                         std::to_string(k.tz) + (left ? " left" : " right"));
            const std::uint32_t table = left ? TerrainFootprint::span_left : TerrainFootprint::span_right;
            for (std::uint32_t i = 0; i < 80; ++i) write_u16(table + 2 * i, 0x7777);
            write_words(at, {std::bit_cast<std::uint32_t>(k.fx), 0, std::bit_cast<std::uint32_t>(k.fz),
                             std::bit_cast<std::uint32_t>(k.tx), 0, std::bit_cast<std::uint32_t>(k.tz)});
            set_args({at, at + 12, 0});
            call(left ? func_80039374 : func_800394E8);
            const int first = static_cast<int>(std::trunc(k.fz)), last = static_cast<int>(std::trunc(k.tz));
            // The third argument is the table index for the first row, and the result is the index
            // of the last row written, not a count. From z = 0.25 to 4.5 rows 0 to 4 are written
            // and 4 comes back.
            ASSERT_EQ(static_cast<int>(v0()), last - first);
            for (int row = first; row <= last; ++row) {
                // The edge over the row's z range, clipped to the edge.
                const double za = std::max<double>(row, k.fz), zb = std::min<double>(row + 1, k.tz);
                const auto x_at = [&](double z) { return k.fx + (k.tx - k.fx) * (z - k.fz) / (k.tz - k.fz); };
                const double a = x_at(za), b = x_at(zb);
                // For the first edge row 1 runs from x = 2.41 at z = 1 to x = 3.89 at z = 2, so
                // the left bound is 2 and the right bound 3.
                const int want = static_cast<int>(std::trunc(left ? std::min(a, b) : std::max(a, b)));
                EXPECT_EQ(static_cast<std::int16_t>(read_u16(table + 2 * (row - first))), want) << "row " << row;
            }
            // The entry after the last row must still hold the filler, so the walk stops at the
            // end point's row.
            EXPECT_EQ(read_u16(table + 2 * (last - first + 1)), 0x7777);
        }
    }
}

TEST_F(Footprint, AnEdgeThatDoesNotRiseWritesNothing) {
    constexpr std::uint32_t at = 0x80590000u;
    write_u16(TerrainFootprint::span_left + 6, 0x1234);
    // Both ends have z = 4. Index 3 is byte 6 of the table, and it comes back unchanged because no
    // row was added.
    write_words(at, {std::bit_cast<std::uint32_t>(1.0f), 0, std::bit_cast<std::uint32_t>(4.0f),
                     std::bit_cast<std::uint32_t>(6.0f), 0, std::bit_cast<std::uint32_t>(4.0f)});
    set_args({at, at + 12, 3});
    call(func_80039374);
    EXPECT_EQ(v0(), 3u);
    EXPECT_EQ(read_u16(TerrainFootprint::span_left + 6), 0x1234);
}

TEST_F(Footprint, GarbageInTheViewPointsNeverWritesOutsideTheTables) {
    std::uint32_t state = 12345;
    const auto next = [&] {
        // Unsigned arithmetic wraps at 32 bits, so the fixed start value gives the same 300 rounds
        // on every run.
        state = state * 1664525u + 1013904223u;
        return state;
    };
    constexpr std::uint32_t first = TerrainFootprint::span_left - 4;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> map = read_bytes(TerrainMap::address, TerrainMap::size);
        // The canaries are planted anew in every round, so a failure names the round that did the
        // damage. The word just before the spans catches a small negative index.
        write_u32(first, 0xC0FFEE00u);
        for (std::uint32_t a = TerrainFootprint::cell_table; a < TerrainMap::address; a += 4) write_u32(a, 0xDEAD0000u);
        float p[15];
        for (float& v : p) {
            const std::uint32_t bits = next();
            // Every other round raw bit patterns (NaN, infinities, huge);
            // else values a few hundred cells across.
            v = round % 2 ? std::bit_cast<float>(bits) : static_cast<float>(static_cast<std::int32_t>(bits % 2000) - 1000) * 0.37f;
        }
        run_footprint(p);
        // Such points have no meaningful picture to compare, so only the limits are checked: a
        // size from 0 to 64 each way and untouched memory around the tables.
        ASSERT_LE(rect(TerrainFootprint::rect_columns), 64) << round;
        ASSERT_LE(rect(TerrainFootprint::rect_rows), 64) << round;
        ASSERT_GE(rect(TerrainFootprint::rect_columns), 0) << round;
        ASSERT_GE(rect(TerrainFootprint::rect_rows), 0) << round;
        ASSERT_EQ(read_u32(first), 0xC0FFEE00u) << round;
        for (std::uint32_t a = TerrainFootprint::cell_table; a < TerrainMap::address; a += 4) ASSERT_EQ(read_u32(a), 0xDEAD0000u) << round;
        ASSERT_EQ(read_bytes(TerrainMap::address, TerrainMap::size), map) << round;
    }
}

}  // namespace
}  // namespace terrain_visibility_test
