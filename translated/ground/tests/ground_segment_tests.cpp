// The segment against the ground: the walk over the cells against a dense
// march along the segment over the sampled surface, and the walk's and the
// tile test's own cases.
#include <random>

#include "aesk_testing/translated/write_set.h"
#include "ground/tests/ground_fixture.h"

namespace {

using namespace ground_test;
using translated::testing::AddressRange;
using translated::testing::GroundTile;
using translated::testing::RdramSnapshot;

constexpr float origin_x = 3.0f, origin_z = 5.5f, step = 0.25f, base = -40.0f;
constexpr std::uint32_t hit_at = 0x80200100u;

// A ridge along z at world column 10, rising along z: every quad planar,
// so that the march over the triangles and the tile test's planes agree.
// Each tile's floor byte is its lowest height, as the loader keeps it.
GroundGrid ridge_grid() {
    GroundGrid g = GroundGrid::distinct(5, 3);
    g.origin_x = origin_x;
    g.origin_z = origin_z;
    g.height_step = step;
    g.height_base = base;
    for (int k = 0; k <= 12; ++k)
        for (int i = 0; i <= 20; ++i) g.set_vertex(i, k, static_cast<std::int8_t>(80 - 15 * std::abs(i - 10) + 3 * k));
    for (GroundTile& t : g.tiles) {
        std::int8_t low = 127;
        for (auto& row : t.heights)
            for (std::int8_t h : row) low = std::min(low, h);
        t.floor = low;
    }
    return g;
}

class GroundSegment : public GroundTest {
protected:
    // The first parameter at which the segment passes from above the ground
    // (y at or below the height) to below it, marched in steps of 1/n.
    struct March {
        std::optional<double> t;
        double deepest;  // the most y - ground seen: near 0 means grazing
    };
    March march(const double (&p)[3], const double (&v)[3], int n = 40000) const {
        March m{std::nullopt, -1e30};
        double before = 0.0;
        for (int s = 0; s <= n; ++s) {
            const double t = double(s) / n;
            const double f = p[1] + t * v[1] - oracle(p[0] + t * v[0], p[2] + t * v[2]);
            m.deepest = std::max(m.deepest, f);
            if (s > 0 && before <= 0.0 && f > 0.0 && !m.t) m.t = t;
            before = f;
        }
        return m;
    }
};

TEST_F(GroundSegment, AgreesWithADenseMarchOverTheSurface) {
    plant(ridge_grid());
    std::mt19937 random(21);
    std::uniform_real_distribution<double> ux(origin_x + 0.01, origin_x + 9.99), uz(origin_z + 0.01, origin_z + 5.99),
        uy(base - 25.0, base + 35.0);
    int hits = 0, misses = 0;
    for (int n = 0; n < 300; ++n) {
        const double p[3] = {float(ux(random)), float(uy(random)), float(uz(random))};
        const double e[3] = {float(ux(random)), float(uy(random)), float(uz(random))};
        const double v[3] = {float(e[0] - p[0]), float(e[1] - p[1]), float(e[2] - p[2])};
        if (p[1] - oracle(p[0], p[2]) > 0.0) continue;  // starts under the ground
        const March m = march(p, v);
        if (std::fabs(m.deepest) < 0.05) continue;      // grazes: either answer is fair
        const bool hit = segment(p, v, hit_at);
        ASSERT_EQ(hit, m.t.has_value()) << p[0] << " " << p[1] << " " << p[2] << " + " << v[0] << " " << v[1] << " " << v[2];
        if (!hit) {
            ++misses;
            continue;
        }
        ++hits;
        const double quad = 0.5 / std::hypot(v[0], v[2]);
        const float t = read_float(hit_at + GroundHit::parameter);
        EXPECT_NEAR(t, *m.t, quad);
        // The contact's sample is the ground's under it; its distance t |v|.
        const float x = read_float(hit_at), z = read_float(hit_at + 8);
        EXPECT_EQ(x, float(p[0]) + t * float(v[0]));
        EXPECT_EQ(z, float(p[2]) + t * float(v[2]));
        EXPECT_NEAR(read_float(hit_at + 4), oracle(x, z), 1e-3);
        EXPECT_NEAR(read_float(hit_at + GroundHit::distance), t * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1e-4);
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
}

// A segment straight down: no cell to walk, a contact at once.
TEST_F(GroundSegment, NoHorizontalExtentIsAContactAtTheStart) {
    plant(ridge_grid());
    const double p[3] = {origin_x + 4.3, base - 50.0, origin_z + 2.2}, v[3] = {0.0, 3.0, 0.0};
    ASSERT_TRUE(segment(p, v, hit_at));
    EXPECT_EQ(read_float(hit_at + GroundHit::parameter), 0.0f);
    EXPECT_EQ(read_float(hit_at + GroundHit::distance), 0.0f);
    EXPECT_EQ(read_float(hit_at + 4), height(func_8005C7E0, float(p[0]), float(p[2])));
}

// The segment crosses the flat surface at height 0 in the middle of cell
// (2, 1), whose floor byte says whether the tile is tested at all.
TEST_F(GroundSegment, APieceAtOrBelowTheFloorIsNotTested) {
    for (int floor : {-128, 0, 9, 10, 60}) {
        GroundGrid g = GroundGrid::distinct(5, 3);
        g.tile_at(2, 1).floor = static_cast<std::int8_t>(floor);
        plant(g);
        const double p[3] = {4.2, -10.0, 2.5}, v[3] = {1.5, 20.0, 0.5};
        EXPECT_EQ(segment(p, v, hit_at), floor < 10) << floor;
        if (floor < 10) { EXPECT_FLOAT_EQ(read_float(hit_at + GroundHit::parameter), 0.5f); }
    }
}

// Around the cell array, cells naming a tile whose ground reaches far up:
// a walk that read past the grid's edge would meet it.
class GroundSegmentEdges : public GroundSegment {
protected:
    void SetUp() override {
        GroundSegment::SetUp();
        GroundGrid g = GroundGrid::distinct(5, 3);
        g.tiles.emplace_back();
        GroundTile& wall = g.tiles.back();
        for (auto& row : wall.heights)
            for (auto& h : row) h = -128;
        plant(g);
        for (int i = -16; i < 0; ++i) write_u16(g.cells_at + 2 * i, 15);
        for (int i = 15; i < 32; ++i) write_u16(g.cells_at + 2 * i, 15);
    }
};

TEST_F(GroundSegmentEdges, AStartOffTheGridWalksFromTheEdgeCellAndStaysInTheArray) {
    // Each segment comes down through the wall's height (-128) at the given
    // parameter, while off the grid: at its start or at its end.
    const double starts[][5] = {
        {-5.0, 1.0, 12.0, 0.5, 0.05},    // from the left, across
        {-0.5, 5.0, 30.0, 0.2, 0.95},    // from the left in the last row, out on the right
        {9.0, 5.5, 6.0, 0.0, 0.95},      // from the last cell out on the right
        {3.0, 9.0, 0.5, -8.0, 0.05},     // from below the last row, across
        {15.0, 8.0, -17.0, -9.0, 0.05},  // from beyond both ...
        {1.0, 1.0, -17.0, -9.0, 0.95},   // ... and out at the first corner
        {3.0, -3.0, 0.5, 5.0, 0.05},     // from before the first row
        {3.0, 5.0, 0.5, 8.0, 0.95},      // out past the last row
    };
    for (const auto& s : starts) {
        const double p[3] = {s[0], -130.0, s[1]}, v[3] = {s[2], 2.0 / s[4], s[3]};
        EXPECT_FALSE(segment(p, v)) << s[0] << ", " << s[1];
    }
    // The wall tile itself, named by cell (2, 1) inside, is met.
    write_u16(grid.cells_at + 2 * 7, 15);
    const double p[3] = {-5.0, -130.0, 2.5}, v[3] = {12.0, 2.5, 0.5};
    EXPECT_TRUE(segment(p, v));
}

// Going down from x exactly on the boundary of columns 1 and 2: the walk
// starts in column 1, where the ground is higher, and meets it.
TEST_F(GroundSegment, GoingDownFromABoundaryStartsInTheCellBelow) {
    GroundGrid g = GroundGrid::distinct(5, 3);
    for (auto& row : g.tile_at(1, 1).heights)
        for (auto& h : row) h = -50;
    g.tile_at(1, 1).floor = -50;
    plant(g);
    const double p[3] = {4.0, -60.0, 2.5}, v[3] = {-1.0, 20.0, 0.0};
    ASSERT_TRUE(segment(p, v, hit_at));
    EXPECT_FLOAT_EQ(read_float(hit_at + GroundHit::parameter), 0.5f);
    // The same along z, from the boundary of rows 0 and 1.
    for (auto& row : g.tile_at(1, 0).heights)
        for (auto& h : row) h = -50;
    g.tile_at(1, 1) = GroundTile{};
    plant(g);
    const double q[3] = {2.5, -60.0, 2.0}, w[3] = {0.0, 20.0, -1.0};
    ASSERT_TRUE(segment(q, w, hit_at));
    EXPECT_FLOAT_EQ(read_float(hit_at + GroundHit::parameter), 0.5f);
}

// One quad raised at its far corner: the plane of its far triangle crosses
// the segment above its near triangle, earlier than that triangle's own
// surface, and the tile test takes it.
TEST_F(GroundSegment, TheTileTestAcceptsAContactAnywhereInItsQuad) {
    GroundTile t;
    t.heights[1][1] = 100;
    const std::uint32_t tile = 0x80210000u;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) write_u8(tile + TerrainTileDescriptor::height(r, c), std::uint8_t(t.heights[r][c]));
    mips::set_fpr_s(&ctx, 12, 0.25f);
    mips::set_fpr_s(&ctx, 14, -60.0f);
    set_args({0, 0, std::bit_cast<std::uint32_t>(0.25f), std::bit_cast<std::uint32_t>(0.0f)});
    set_stack_arg(0, std::bit_cast<std::uint32_t>(160.0f));
    set_stack_arg(1, std::bit_cast<std::uint32_t>(0.0f));
    set_stack_arg(2, tile);
    call(func_8005D4D4);
    EXPECT_EQ(mips::fpr_s(&ctx, 0), 0.0625f);  // not 0.375, the near triangle's
    // Leaving the tile on its low side, the piece is measured from the
    // next tile's corner: 4 quads on.
    mips::set_fpr_s(&ctx, 12, 0.0f);
    set_args({0, 0, std::bit_cast<std::uint32_t>(2.5f), std::bit_cast<std::uint32_t>(-2.0f)});
    write_u8(tile + TerrainTileDescriptor::height(2, 3), std::uint8_t(-100));
    call(func_8005D4D4);
    const float t3 = mips::fpr_s(&ctx, 0);
    EXPECT_GT(t3, 0.0f);
    EXPECT_LT(t3, 1.0f);
    // x at the contact lies in column 2 or 3, read from x0 = 4.
    EXPECT_GE(4.0f - 2.0f * t3, 2.0f);
}

TEST_F(GroundSegment, WritesTheHitRecordAndNothingElse) {
    plant(ridge_grid());
    const AddressRange stack{default_stack_top - 0x1000, 0x1000};
    const double p[3] = {origin_x + 1.0, base - 30.0, origin_z + 1.0}, v[3] = {8.0, 60.0, 4.0};
    segment(p, v);  // the points planted first
    RdramSnapshot before(rdram);
    EXPECT_TRUE(segment(p, v));
    EXPECT_TRUE(before.changed_outside(rdram, {stack}).empty());
    translated::testing::fill_canary(rdram, {hit_at - 8, 48});
    RdramSnapshot canary(rdram);
    EXPECT_TRUE(segment(p, v, hit_at));
    EXPECT_TRUE(canary.changed_outside(rdram, {stack, {hit_at, GroundHit::size}}).empty());
    for (std::uint32_t a = hit_at; a < hit_at + GroundHit::size; ++a) EXPECT_NE(read_u8(a), 0xA5) << std::hex << a;
    // A miss writes nothing.
    const double q[3] = {origin_x + 1.0, base - 60.0, origin_z + 1.0}, w[3] = {8.0, 1.0, 4.0};
    segment(q, w);
    RdramSnapshot miss(rdram);
    EXPECT_FALSE(segment(q, w, hit_at));
    EXPECT_TRUE(miss.changed_outside(rdram, {stack}).empty());
}

TEST_F(GroundSegment, AnEmptyGridOrANumberThatIsNotOneMeetsNothing) {
    plant(ridge_grid());
    const double p[3] = {origin_x + 1.0, base - 30.0, origin_z + 1.0}, v[3] = {8.0, 60.0, 4.0};
    for (int i = 0; i < 6; ++i) {
        double q[3] = {p[0], p[1], p[2]}, w[3] = {v[0], v[1], v[2]};
        (i < 3 ? q : w)[i % 3] = i % 2 == 0 ? std::nan("") : INFINITY;
        EXPECT_FALSE(segment(q, w, hit_at)) << i;
    }
    GroundGrid g;
    g.width = 0;
    g.cells_at = 0x00001000u;  // no cell may be read
    plant(g);
    EXPECT_FALSE(segment(p, v, hit_at));
}

using GroundSegmentDeath = GroundSegment;

TEST_F(GroundSegmentDeath, ACellOutsideTheConsolesMemoryStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant(ridge_grid());
    const double p[3] = {origin_x + 9.0, base - 30.0, origin_z + 5.0}, v[3] = {0.5, 60.0, 0.25};
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(TerrainMap::at(TerrainMap::tile_types), 0x80000000u + 0x00800000u - 4);
            segment(p, v);
        },
        ::testing::ExitedWithCode(1), "func_8005D7A0: record outside RDRAM");
}

}  // namespace
