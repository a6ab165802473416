// The height under a point with its flat or smoothed normal, and the
// flagged tiles, on planted grids of 5 x 3 cells with an origin off zero.
#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include "aesk_testing/translated/write_set.h"
#include "ground/tests/ground_fixture.h"
#include "records/terrain.h"

namespace {

using namespace ground_test;
using translated::testing::AddressRange;
using translated::testing::RdramSnapshot;

// Off zero, and above it: a negative origin makes the far fold reach into
// the grid (the case of its own below).
constexpr float origin_x = 3.0f, origin_z = 5.5f;

// Every world vertex its own height, shared along the tiles' edges.
GroundGrid rough_grid(std::uint32_t seed, float step = 0.25f, float base = -40.0f) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    g.origin_x = origin_x;
    g.origin_z = origin_z;
    g.height_step = step;
    g.height_base = base;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> h(-100, 100);
    for (int k = 0; k <= 12; ++k)
        for (int i = 0; i <= 20; ++i) g.set_vertex(i, k, static_cast<std::int8_t>(h(random)));
    return g;
}

GeneratedFunction* const both[] = {func_8005C7E0, func_8005CBD0};

class GroundHeight : public GroundTest {};

TEST_F(GroundHeight, EveryLatticePointIsItsHeightTimesTheStepPlusTheBase) {
    plant(rough_grid(1));
    for (GeneratedFunction* f : both) {
        for (int k = 0; k < 12; ++k) {
            for (int i = 0; i < 20; ++i) {
                const float y = height(f, origin_x + 0.5f * i, origin_z + 0.5f * k);
                ASSERT_EQ(y, float(vertex(i, k) * 0.25 - 40.0)) << i << ", " << k;
            }
        }
    }
}

TEST_F(GroundHeight, MatchesTheBarycentricHeightOnRandomPoints) {
    plant(rough_grid(2));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> ux(origin_x, origin_x + 10.0), uz(origin_z, origin_z + 6.0);
    for (int n = 0; n < 1000; ++n) {
        const float x = float(ux(random)), z = float(uz(random));
        const double expected = oracle(x, z);
        for (GeneratedFunction* f : both) ASSERT_NEAR(height(f, x, z), expected, 1e-4) << x << ", " << z;
    }
}

TEST_F(GroundHeight, IsContinuousAcrossTheDiagonalAndTheTileEdges) {
    plant(rough_grid(4));
    // Points one float step either side of a quad diagonal and of the tile
    // edges along x and along z.
    const float points[][2] = {{origin_x + 2.75f, origin_z + 1.25f}, {origin_x + 4.0f, origin_z + 1.3f},
                               {origin_x + 5.1f, origin_z + 2.0f}, {origin_x + 6.0f, origin_z + 4.0f}};
    for (GeneratedFunction* f : both) {
        for (const auto& p : points) {
            const float x = p[0], z = p[1];
            const float here = height(f, x, z);
            for (float dx : {-1.0f, 1.0f}) {
                for (float dz : {-1.0f, 1.0f}) {
                    const float nx = std::nextafter(x, x + dx), nz = std::nextafter(z, z + dz);
                    // A jump would be a quarter unit at least (one height step).
                    EXPECT_NEAR(height(f, nx, nz), here, 2e-3) << x << ", " << z;
                }
            }
        }
    }
}

// A quad whose two triangles tilt differently: on the diagonal both give
// the same height, but the flat normal tells which one answered. (The
// smoothed normal's two blends agree on the diagonal.)
TEST_F(GroundHeight, APointOnTheDiagonalTakesTheFirstTriangle) {
    GroundGrid g = rough_grid(5, 1.0f, 0.0f);
    g.set_vertex(4, 4, 0);   // B
    g.set_vertex(5, 4, 10);  // A
    g.set_vertex(5, 5, 30);  // C
    g.set_vertex(4, 5, -20); // D
    plant(g);
    const float x = origin_x + 2.125f, z = origin_z + 2.125f;  // fx = fz = 0.25
    height(func_8005C7E0, x, z, sample_at);
    // Triangle 1's normal (B - A, 1, A - C), normalised.
    const double n = std::sqrt(100.0 + 1.0 + 400.0);
    const Normal flat = normal();
    EXPECT_NEAR(flat.x, -10.0 / n, 1e-6);
    EXPECT_NEAR(flat.y, 1.0 / n, 1e-6);
    EXPECT_NEAR(flat.z, -20.0 / n, 1e-6);
}

// In the units the height is sampled in (quads across, world height up).
TEST_F(GroundHeight, TheFlatNormalIsPerpendicularToItsTrianglesEdges) {
    plant(rough_grid(6, 0.375f, 12.0f));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        const int i = int(u(random) * 20), k = int(u(random) * 12);
        const double fx = u(random), fz = u(random);
        const float x = float(origin_x + 0.5 * (i + fx)), z = float(origin_z + 0.5 * (k + fz));
        height(func_8005C7E0, x, z, sample_at);
        const Normal m = normal();
        const double s = 0.375;
        const double b = vertex(i, k) * s, a = vertex(i + 1, k) * s, c = vertex(i + 1, k + 1) * s, d = vertex(i, k + 1) * s;
        // Triangle 1 has the edges B to A and A to C, triangle 2 B to D and D to C.
        const bool first = float(2 * (x - origin_x)) - float(i) - (float(2 * (z - origin_z)) - float(k)) >= 0.0f;
        const double e1[3] = {first ? 1.0 : 0.0, first ? a - b : d - b, first ? 0.0 : 1.0};
        const double e2[3] = {first ? 0.0 : 1.0, first ? c - a : c - d, first ? 1.0 : 0.0};
        for (const auto& e : {e1, e2}) EXPECT_NEAR(m.x * e[0] + m.y * e[1] + m.z * e[2], 0.0, 1e-5) << x << ", " << z;
        EXPECT_NEAR(double(m.x) * m.x + double(m.y) * m.y + double(m.z) * m.z, 1.0, 1e-5);
    }
}

// Cells from -1 to W along x and -1 to D along z, the limit words moved out
// so that nothing folds back.
TEST_F(GroundHeight, CellsOffTheGridAnswerZeroWithAnUprightNormal) {
    GroundGrid g = rough_grid(8);
    plant(g);
    plant_datum(TerrainMap::at(TerrainMap::max_x), 100.0f);
    plant_datum(TerrainMap::at(TerrainMap::max_z), 100.0f);
    plant_datum(GroundData::flat_outside_normal_y, 0.625f);
    plant_datum(GroundData::smooth_outside_normal_y, 0.875f);
    struct Case {
        float x, z;
        bool inside;
    } cases[] = {
        {origin_x + 9.9f, origin_z + 1.0f, true},   {origin_x + 10.0f, origin_z + 1.0f, false},
        {origin_x + 1.0f, origin_z + 5.9f, true},   {origin_x + 1.0f, origin_z + 6.0f, false},
        {origin_x + 9.9f, origin_z + 5.9f, true},   {origin_x + 10.2f, origin_z + 6.2f, false},
    };
    for (GeneratedFunction* f : both) {
        const float up = f == func_8005C7E0 ? 0.625f : 0.875f;
        for (const Case& c : cases) {
            const float y = height(f, c.x, c.z, sample_at);
            if (c.inside) {
                EXPECT_NEAR(y, oracle(c.x, c.z), 1e-4) << c.x << ", " << c.z;
                continue;
            }
            EXPECT_EQ(y, 0.0f);
            EXPECT_EQ(read_float(sample_at), c.x);
            EXPECT_EQ(read_float(sample_at + 4), 0.0f);
            EXPECT_EQ(read_float(sample_at + 8), c.z);
            const Normal n = normal();
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_EQ(n.y, up);
            EXPECT_EQ(n.z, 0.0f);
        }
    }
}

// The far side folds when the distance from the origin reaches the limit
// word, which holds origin + 2 W: with the origin at -3 a point 8 units in
// folds (8 >= 7) to the first tile, where a comparison of x itself (5 < 7)
// would have sampled the fifth column.
TEST_F(GroundHeight, TheFarFoldComparesTheDistanceFromTheOriginWithTheLimitWord) {
    GroundGrid g = rough_grid(9);
    g.origin_x = -3.0f;
    plant(g);
    for (GeneratedFunction* f : both) {
        EXPECT_EQ(height(f, -3.0f + 8.25f, origin_z + 1.0f), height(f, -3.0f + 0.25f, origin_z + 1.0f));
        EXPECT_EQ(height(f, -3.0f + 6.9f, origin_z + 1.0f), float(oracle(-3.0f + 6.9f, origin_z + 1.0f)));
        EXPECT_NE(height(f, -3.0f + 8.25f, origin_z + 1.0f), float(oracle(-3.0f + 8.25f, origin_z + 1.0f)));
        // Along z the origin is 5.5 and the limit word 11.5: 6.75 units in
        // is not folded and lies past the last row.
        EXPECT_EQ(height(f, origin_x + 1.0f, origin_z + 6.75f), 0.0f);
    }
    // With the origin at +3 the limit word is 13: 10.5 units in is not
    // folded, and lies past the last column.
    plant(rough_grid(9));
    for (GeneratedFunction* f : both) EXPECT_EQ(height(f, origin_x + 10.5f, origin_z + 1.0f), 0.0f);
}

// Each function folds a point left of the origin with its own two words:
// planted here as one tile (0.5, 2) for the flat and two tiles (0.25, 4)
// for the smoothed normal.
TEST_F(GroundHeight, APointBelowTheOriginFoldsWithTheFunctionsOwnWords) {
    plant(rough_grid(10));
    plant_datum(GroundData::smooth_fold_x.below_scale, 0.25f);
    plant_datum(GroundData::smooth_fold_x.below_offset, 4.0f);
    plant_datum(GroundData::smooth_fold_z.below_scale, 0.25f);
    plant_datum(GroundData::smooth_fold_z.below_offset, 4.0f);
    const float x = origin_x - 0.5f, z = origin_z - 1.25f;
    EXPECT_NEAR(height(func_8005C7E0, x, z), oracle(origin_x + 1.5f, origin_z + 0.75f), 1e-4);
    EXPECT_NEAR(height(func_8005CBD0, x, z), oracle(origin_x + 3.5f, origin_z + 2.75f), 1e-4);
}

TEST_F(GroundHeight, OnEqualHeightsTheNormalsAreUpright) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    for (auto& t : g.tiles)
        for (auto& row : t.heights)
            for (auto& h : row) h = 17;
    plant(g);
    plant_datum(GroundData::flat_one_first, 2.0f);
    plant_datum(GroundData::flat_one_second, 2.0f);
    plant_datum(GroundData::flat_normal_y_squared, 9.0f);
    plant_datum(GroundData::smooth_one_first, 0.5f);
    plant_datum(GroundData::smooth_one_second, 0.5f);
    for (float x : {0.3f, 3.7f, 9.1f}) {
        for (float z : {0.2f, 2.9f, 5.8f}) {
            EXPECT_EQ(height(func_8005C7E0, x, z, sample_at), 17.0f);
            Normal n = normal();
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_FLOAT_EQ(n.y, 2.0f / 3.0f);
            EXPECT_EQ(n.z, 0.0f);
            EXPECT_EQ(height(func_8005CBD0, x, z, sample_at), 17.0f);
            n = normal();
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_FLOAT_EQ(n.y, 0.5f);
            EXPECT_EQ(n.z, 0.0f);
        }
    }
}

// Across a tile edge the smoothed normal reads the neighbour's second
// column or row in from the edge; at the grid's border, the own tile's.
TEST_F(GroundHeight, TheSmoothedNormalReadsTheNeighboursSecondColumnOrRow) {
    struct Case {
        const char* what;
        float x, z;             // a point in a quad next to the edge
        int cx, cz, c, r;       // the neighbour's vertex read
        int cx3, cz3, c3, r3;   // the one the shared edge would suggest
        int tilts;              // at the border: the raised vertex tilts x (1) or z (2) up
    } cases[] = {
        {"left", 2.1f, 2.6f, 0, 1, 2, 1, 0, 1, 3, 1, 0},
        {"right", 3.9f, 2.6f, 2, 1, 1, 1, 2, 1, 0, 1, 0},
        {"up", 2.6f, 2.1f, 1, 0, 1, 2, 1, 0, 1, 3, 0},
        {"down", 2.6f, 3.9f, 1, 2, 1, 1, 1, 2, 1, 0, 0},
        {"left border", 0.1f, 2.6f, 0, 1, 2, 1, 0, 1, 3, 1, 1},
        {"up border", 2.6f, 0.1f, 1, 0, 1, 2, 1, 0, 1, 3, 2},
    };
    for (const Case& k : cases) {
        GroundGrid g = GroundGrid::distinct(3, 3);
        plant(g);
        height(func_8005CBD0, k.x, k.z, sample_at);
        const Normal flat = normal();
        g.tile_at(k.cx3, k.cz3).heights[k.r3][k.c3] = 50;
        plant(g);
        height(func_8005CBD0, k.x, k.z, sample_at);
        Normal n = normal();
        EXPECT_EQ(n.x, flat.x) << k.what;
        EXPECT_EQ(n.z, flat.z) << k.what;
        g.tile_at(k.cx, k.cz).heights[k.r][k.c] = 50;
        plant(g);
        height(func_8005CBD0, k.x, k.z, sample_at);
        n = normal();
        EXPECT_FALSE(n.x == flat.x && n.z == flat.z) << k.what;
        // The corner on the border takes the raised vertex as its missing
        // neighbour: its normal, most of the blend here, leans away from it.
        if (k.tilts == 1) { EXPECT_GT(n.x, 0.5f) << k.what; }
        if (k.tilts == 2) { EXPECT_GT(n.z, 0.5f) << k.what; }
        // The height itself never reads past its quad's corners.
        EXPECT_EQ(height(func_8005CBD0, k.x, k.z), 0.0f) << k.what;
    }
}

// The smoothed normal against its definition in double: the corner normals
// from their neighbours' differences, blended by the height's weights.
TEST_F(GroundHeight, TheSmoothedNormalBlendsTheCornerNormals) {
    plant(rough_grid(11, 0.5f, 0.0f));
    std::mt19937 random(12);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const auto v = [&](int i, int k) { return vertex(std::clamp(i, 0, 20), std::clamp(k, 0, 12)); };
    for (int n = 0; n < 200; ++n) {
        // Inside the tiles, away from the edges' second-column rule.
        const int cx = int(u(random) * 5), cz = int(u(random) * 3), qx = 1 + int(u(random) * 2), qz = 1 + int(u(random) * 2);
        const int i = 4 * cx + qx, k = 4 * cz + qz;
        const double fx = u(random), fz = u(random);
        const float x = float(origin_x + 0.5 * (i + fx)), z = float(origin_z + 0.5 * (k + fz));
        height(func_8005CBD0, x, z, sample_at);
        const auto corner = [&](int a, int b) {
            const double s = 1.0 / 0.5, nx = v(a - 1, b) - v(a + 1, b), nz = v(a, b - 1) - v(a, b + 1);
            const double l = std::sqrt(nx * nx + s * s + nz * nz);
            return std::array<double, 3>{nx / l, s / l, nz / l};
        };
        const double gx = 2 * (double(x) - origin_x) - i, gz = 2 * (double(z) - origin_z) - k;
        std::array<double, 3> m;
        if (gx >= gz) {
            const auto a = corner(i + 1, k), b = corner(i, k), c = corner(i + 1, k + 1);
            for (int j = 0; j < 3; ++j) m[j] = a[j] + (1 - gx) * (b[j] - a[j]) + gz * (c[j] - a[j]);
        } else {
            const auto a = corner(i, k + 1), b = corner(i + 1, k + 1), c = corner(i, k);
            for (int j = 0; j < 3; ++j) m[j] = a[j] + gx * (b[j] - a[j]) + (1 - gz) * (c[j] - a[j]);
        }
        const double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        const Normal got = normal();
        EXPECT_NEAR(got.x, m[0] / l, 1e-5);
        EXPECT_NEAR(got.y, m[1] / l, 1e-5);
        EXPECT_NEAR(got.z, m[2] / l, 1e-5);
    }
}

TEST_F(GroundHeight, WritesTheSampleAndNothingElse) {
    plant(rough_grid(13));
    // The stack under sp is the routines' own.
    const AddressRange stack{default_stack_top - 0x1000, 0x1000};
    for (GeneratedFunction* f : both) {
        for (float x : {1.0f, std::nanf("")}) {
            RdramSnapshot before(rdram);
            height(f, x, origin_z + 1.0f);
            EXPECT_TRUE(before.changed_outside(rdram, {stack}).empty());
            translated::testing::fill_canary(rdram, {sample_at - 8, 40});
            RdramSnapshot canary(rdram);
            height(f, x, origin_z + 1.0f, sample_at);
            EXPECT_TRUE(canary.changed_outside(rdram, {stack, {sample_at, GroundSample::size}}).empty());
            for (std::uint32_t a = sample_at; a < sample_at + GroundSample::size; ++a) EXPECT_NE(read_u8(a), 0xA5) << std::hex << a;
        }
    }
}

TEST_F(GroundHeight, NotANumberOrAnInfinityIsOffTheGrid) {
    plant(rough_grid(14));
    const float nan = std::nanf(""), inf = INFINITY;
    const float points[][2] = {{nan, 1.0f + origin_z}, {1.0f, nan}, {inf, 7.0f}, {-inf, 7.0f}, {1.0f, inf}, {1.0f, -inf}};
    for (GeneratedFunction* f : both) {
        for (const auto& p : points) {
            EXPECT_EQ(height(f, p[0], p[1], sample_at), 0.0f);
            EXPECT_EQ(read_float(sample_at + 4), 0.0f);
            EXPECT_EQ(normal().y, 1.0f);
        }
    }
}

TEST_F(GroundHeight, AnEmptyGridIsAllOffTheGrid) {
    GroundGrid g;
    g.width = 0;
    g.depth = 0;
    g.cells_at = 0x00001000u;  // no cell may be read
    plant(g);
    for (GeneratedFunction* f : both) EXPECT_EQ(height(f, 0.5f, 0.5f, sample_at), 0.0f);
    EXPECT_FALSE(flagged(0.5f, 0.5f));
}

using GroundHeightDeath = GroundHeight;

TEST_F(GroundHeightDeath, ACellOutsideTheConsolesMemoryStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant(rough_grid(15));
    for (GeneratedFunction* f : {func_8005C7E0, func_8005CBD0, func_8005E338}) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                // The last cells run past the end.
                write_u32(TerrainMap::at(TerrainMap::tile_types), 0x80000000u + 0x00800000u - 4);
                height(f, origin_x + 9.0f, origin_z + 5.0f);
            },
            ::testing::ExitedWithCode(1), "func_8005(C7E0|CBD0|E338): record outside RDRAM");
    }
}

TEST_F(GroundHeightDeath, ATileOutsideTheConsolesMemoryStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GroundGrid g = rough_grid(16);
    g.cells[0] = 0x1FFF;  // the last tile a cell can name
    plant(g);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(TerrainMap::at(TerrainMap::descriptors), 0x807F0000u);
            height(func_8005C7E0, origin_x + 0.2f, origin_z + 0.2f);
        },
        ::testing::ExitedWithCode(1), "func_8005C7E0: record outside RDRAM");
}

class GroundFlags : public GroundTest {};

TEST_F(GroundFlags, TheSurfaceFlagsAndTheLevelDecide) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    g.origin_x = origin_x;
    g.origin_z = origin_z;
    g.tile_at(0, 0).flags = 0x18;  // both bits: the first decides
    g.tile_at(0, 0).heights[1][2] = -100;
    g.tile_at(1, 0).flags = 0x10;
    g.tile_at(1, 0).heights[1][2] = 20;  // quad column 2, row 1
    g.tile_at(1, 0).heights[2][1] = 19;  // quad column 1, row 2
    g.tile_at(2, 0).flags = 0x08 ^ 0xFF ^ 0x10;  // every other bit
    g.tile_at(2, 0).heights[1][2] = 100;
    plant(g);
    mips::store_u32(rdram, mips::addr(translated::records::SurfaceGlobals::level), static_cast<std::uint32_t>(20));
    const auto at = [&](int cx, float qx, float qz) { return flagged(origin_x + 2.0f * cx + 0.5f * qx, origin_z + 0.5f * qz); };
    EXPECT_TRUE(at(0, 2.5f, 1.5f));
    EXPECT_TRUE(at(1, 2.5f, 1.5f));   // 20 >= 20
    EXPECT_FALSE(at(1, 1.5f, 2.5f));  // 19 < 20
    EXPECT_FALSE(at(2, 2.5f, 1.5f));
    EXPECT_FALSE(at(3, 2.5f, 1.5f));
    mips::store_u32(rdram, mips::addr(translated::records::SurfaceGlobals::level), static_cast<std::uint32_t>(-101));
    EXPECT_TRUE(at(1, 1.5f, 2.5f));  // a signed comparison
}

// Past the arrays lie cells naming a flagged tile: a point off the grid
// must not read them.
TEST_F(GroundFlags, APointOffTheGridIsNotFlagged) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    g.origin_x = origin_x;
    g.origin_z = origin_z;
    g.tiles.resize(16);
    g.tiles[15].flags = 0x08;
    plant(g);
    plant_datum(TerrainMap::at(TerrainMap::max_x), 100.0f);
    plant_datum(TerrainMap::at(TerrainMap::max_z), 100.0f);
    for (int i = -8; i < 48; ++i) mips::sh(rdram, mips::addr(g.cells_at) + 2 * i, i >= 0 && i < 15 ? i : 15);
    EXPECT_FALSE(flagged(origin_x + 1.0f, origin_z + 1.0f));
    // Cells (5, 2) and (0, 3), one past the array's last.
    EXPECT_FALSE(flagged(origin_x + 10.5f, origin_z + 5.0f));
    EXPECT_FALSE(flagged(origin_x + 1.0f, origin_z + 6.5f));
}

// A point off the grid is folded first, with the flag query's own words
// (0.25 and 4 here, where the height queries keep 0.5 and 2), and is
// answered by the tile it lands on; one the fold leaves off the grid is
// not flagged. Cells (1, 1), (3, 1) and (3, 2) are flagged, and so is the
// tile the cells past the array name.
TEST_F(GroundFlags, APointOffTheGridIsFoldedOntoTheTileItLandsOn) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    g.origin_x = origin_x;
    g.origin_z = origin_z;
    const std::pair<int, int> marked[] = {{1, 1}, {3, 1}, {3, 2}};
    for (const auto& [cx, cz] : marked) g.tile_at(cx, cz).flags = 0x08;
    g.tiles.resize(16);
    g.tiles[15].flags = 0x08;
    plant(g);
    for (int i = 15; i < 64; ++i) mips::sh(rdram, mips::addr(g.cells_at) + 2 * i, 15);
    for (const auto& fold : {GroundData::flag_fold_x, GroundData::flag_fold_z}) {
        plant_datum(fold.below_scale, 0.25f);
        plant_datum(fold.below_offset, 4.0f);
        plant_datum(fold.beyond_scale, 0.25f);
    }
    // dx < 0: 4 + (dx - 2 trunc(dx / 4)); dx >= the limit word (origin +
    // 2 W = 13, origin + 2 D = 11.5): dx - 2 trunc(dx / 4).
    struct Case {
        const char* name;
        float dx, dz;
        bool flagged;
    } cases[] = {
        {"inside, cell (1, 1)", 2.5f, 2.5f, true},
        {"inside, cell (0, 1)", 0.5f, 2.5f, false},
        {"left of the origin: 3.5, cell (1, 1); the height queries' words give cell (0, 1)", -0.5f, 2.5f, true},
        {"left of the origin, a whole step: 4 + (-4 + 2), cell (1, 1)", -4.0f, 2.5f, true},
        {"at the limit: 13.5 - 6, cell (3, 1); the height queries' words give cell (0, 1)", 13.5f, 2.5f, true},
        {"x past the limit word, the distance not: cell (5, 2), off; a fold of x gives cell (3, 2)", 10.5f, 4.5f, false},
        {"before the first row: 3.25, row 1; the height queries' words give row 0", 2.5f, -0.75f, true},
        {"at the limit along z: 11.5 - 4, row 3, still off", 2.5f, 11.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flagged(origin_x + c.dx, origin_z + c.dz), c.flagged);
    }
}

}  // namespace
