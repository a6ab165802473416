// A tile's normals and static vertex colours against their closed forms
// recomputed in double: every vertex of a random map with its neighbours,
// the refilling of the block free stack from the least recently used
// tiles, and the sun, square and sphere volumes with the channels' limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

// Checks the lighting of terrain tiles from normals to finished colours, each against a closed
// form in double. A test plants a random map and a tile pool, then has the vertex sets built from
// the coarsest to the finest; each step takes blocks for the normals from the shared free stack,
// and the colour passes read those normals back. Later fixtures build on this one: first the
// drawing routine with its lit copies, then the moving surface plane, whose records lend their
// heights, blocks and colours to the tiles. The state in a tile's low two flag bits links the
// stages, falling from 3, nothing built, to 0.
constexpr std::uint32_t normals = 0x80710000u;  // the normal pool
constexpr std::uint32_t sun = 0x80720000u;
constexpr std::uint32_t volumes = 0x80720100u;
constexpr std::uint32_t list = 0x80721000u;
constexpr std::uint32_t out = 0x80721100u;
constexpr std::uint32_t normal = 0x80721200u;
constexpr std::uint32_t mixed = 0x80721300u;
constexpr std::uint32_t stack_top = 0x80730000u;

// One set of constants for both sides: SetUp plants it in the game's data and the reference
// formulas compute with it. The limit is the exception, as byte_of has 255 written out, so a
// change of the limit must be made there too.
struct Pass {
    float k = 1.0f, dot_floor = 0.0f, near = 0.01f, limit = 255.0f, split = 2147483648.0f;
    float offsets[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    float y_first = 0.5f;  // Ym = (y_first x scale) x offsets[2]
};
// Ordered from coarse to fine: the corners, then the vertices added at step 1, then those of step
// 0. A vertex whose coarsest step is s therefore uses index 2 - s.
constexpr float normal_y[3] = {8.0f, 6.0f, 4.0f};

// Adds lighting data to the visibility fixture. Call plant_random_map before tile(), because
// tile() computes the descriptor address from the map width kept here.
class TileLighting : public VisibilityTest {
protected:
    void SetUp() override {
        VisibilityTest::SetUp();
        ctx.r[mips::sp] = static_cast<std::int32_t>(stack_top);
        const Pass p;
        const auto& s = TerrainLightingData::statics;
        const translated::testing::GameDatum data[] = {
            float_datum(TerrainLightingData::normal_y_corners, normal_y[0], "the corners' normal height"),
            float_datum(TerrainLightingData::normal_y_step1, normal_y[1], "the step-1 normal height"),
            float_datum(TerrainLightingData::normal_y_step0, normal_y[2], "the step-0 normal height"),
            float_datum(s.k, p.k, "one"),
            float_datum(s.dot_floor, p.dot_floor, "facing"),
            float_datum(s.near, p.near, "a tenth of a cell"),
            float_datum(s.limit[0], p.limit, "a byte"),
            float_datum(s.limit[1], p.limit, "a byte"),
            float_datum(s.limit[2], p.limit, "a byte"),
            float_datum(s.split[0], p.split, "2^31"),
            float_datum(s.split[1], p.split, "2^31"),
            float_datum(s.split[2], p.split, "2^31"),
            float_datum(s.y_first, p.y_first, "half"),
            float_datum(s.offset[1], p.offsets[1], "a quarter cell"),
            float_datum(s.offset[2], p.offsets[2], "half a cell"),
            float_datum(s.offset[3], p.offsets[3], "three quarters"),
            float_datum(s.offset[4], p.offsets[4], "a cell"),
        };
        translated::testing::plant(rdram, data);
        const auto& l = TerrainLightingData::lit;
        // The pass for moving lights reads constants of its own. They get the same values as the
        // static ones, so the same formula can judge both passes.
        const translated::testing::GameDatum lit[] = {
            float_datum(l.k, p.k, "one"),
            float_datum(l.dot_floor, p.dot_floor, "facing"),
            float_datum(l.near, p.near, "a tenth of a cell"),
            float_datum(l.limit[0], p.limit, "a byte"),
            float_datum(l.limit[1], p.limit, "a byte"),
            float_datum(l.limit[2], p.limit, "a byte"),
            float_datum(l.split[0], p.split, "2^31"),
            float_datum(l.split[1], p.split, "2^31"),
            float_datum(l.split[2], p.split, "2^31"),
            float_datum(l.y_first, p.y_first, "half"),
            float_datum(l.offset[1], p.offsets[1], "a quarter cell"),
            float_datum(l.offset[2], p.offsets[2], "half a cell"),
            float_datum(l.offset[3], p.offsets[3], "three quarters"),
            float_datum(l.offset[4], p.offsets[4], "a cell"),
        };
        translated::testing::plant(rdram, lit);
        translated::testing::plant_trig_game_data(rdram);
        write_u32(TerrainMap::at(TerrainMap::file_lights), sun);
        set_sun({40.0f, 30.0f, 20.0f}, {0.0f, 1.0f, 0.0f});
        set_ambient({10.0f, 20.0f, 30.0f});
    }

    // The sun record has its colour at offset 0 and its direction at 0x10, the same layout that
    // volume() uses for colour and centre.
    void set_sun(std::array<float, 3> colour, std::array<float, 3> direction) {
        for (int i = 0; i < 3; ++i) {
            write_float(sun + 4 * i, colour[i]);
            write_float(sun + 0x10 + 4 * i, direction[i]);
        }
    }
    void set_ambient(std::array<float, 3> a) {
        for (int i = 0; i < 3; ++i) write_float(TerrainMap::at(TerrainMap::ambient) + 4 * i, a[i]);
    }
    // Fills volume record k and returns its address, which is the form both the zero-ended lists
    // and the payloads of the link nodes take. The square flag selects between the two falloff
    // formulas of reference().
    std::uint32_t volume(std::uint32_t k, std::array<float, 3> colour, bool square, std::array<float, 3> centre, float R) {
        const std::uint32_t v = volumes + TerrainVolumeRecord::size * k;
        for (int i = 0; i < 3; ++i) {
            write_float(v + 4 * i, colour[i]);
            write_float(v + 0x10 + 4 * i, centre[i]);
        }
        write_u8(v + TerrainVolumeRecord::type, 1);
        write_u8(v + TerrainVolumeRecord::whole_square, square ? 1 : 0);
        write_float(v + TerrainVolumeRecord::radius, R);
        return v;
    }

    // A W x H map whose cell (x, y) has descriptor x + W y of random heights,
    // and a pool of n records with its normal pool.
    void plant_random_map(std::uint32_t W, std::uint32_t H, std::uint32_t seed) {
        plant_map(W, H);
        // A fixed seed makes this generator give the same heights in each run. They cover the
        // whole signed byte, -128 to 127, and a copy stays in heights_ so the expected values do
        // not depend on what the game reads.
        std::mt19937 rng(seed);
        heights_.assign(W * H, {});
        for (std::uint32_t c = 0; c < W * H; ++c) {
            set_cell(c % W, c / W, c);
            set_descriptor(c, -100, 100);
            for (std::uint32_t k = 0; k < 25; ++k) {
                heights_[c][k] = static_cast<std::int8_t>(static_cast<int>(rng() % 256) - 128);
                write_u8(Plan::descriptors + TerrainTileDescriptor::size * c + TerrainTileDescriptor::heights + k,
                         static_cast<std::uint8_t>(heights_[c][k]));
            }
        }
        W_ = W;
        H_ = H;
    }
    void plant_pool_with_normals(std::uint32_t n) {
        plant_pool(n, 64);
        write_u32(TerrainTilePool::normal_pool, normals);
    }
    // Record i standing for cell (x, y), of step `step`, fresh.
    std::uint32_t tile(std::uint32_t i, std::int32_t x, std::int32_t y, std::uint32_t step = 0) {
        const std::uint32_t r = record(i);
        write_u16(r + TerrainTileRecord::cell_x, static_cast<std::uint16_t>(x));
        write_u16(r + TerrainTileRecord::cell_y, static_cast<std::uint16_t>(y));
        // Flags of 3 mean that no vertex set is built yet. The three build routines take the state
        // down to 2, 1 and 0.
        write_u16(r + TerrainTileRecord::flags, 3);
        write_u8(r + TerrainTileRecord::draw_state, static_cast<std::uint8_t>(step));
        // The tile reads the heights inside its descriptor directly. Tests that want other heights
        // replace this pointer afterwards.
        write_u32(r + TerrainTileRecord::heights,
                  Plan::descriptors + TerrainTileDescriptor::size * (x + W_ * y) + TerrainTileDescriptor::heights);
        return r;
    }
    void build(GeneratedFunction* f, std::uint32_t r) {
        set_args({r, TerrainMap::address});
        call(f);
    }

    // h(i, j) of the reference, with the neighbour rule.
    int h(std::int32_t x, std::int32_t y, std::int32_t i, std::int32_t j) const {
        // Neighbouring tiles share their border vertices, so the vertex beyond the left border is
        // column 3 of the tile to the left, not its column 4. On the edge of the map the tile
        // stands in for the missing neighbour: at x = 0, column -1 is the tile's own column 3.
        if (j < 0) return cell(x > 0 ? x - 1 : x, y)[5 * i + 3];
        if (j > 4) return cell(x < static_cast<std::int32_t>(W_) - 1 ? x + 1 : x, y)[5 * i + 1];
        // The same rule by rows: row -1 is row 3 of the tile above, whose entries begin at 15, and
        // row 5 is row 1 of the tile below, whose entries begin at 5.
        if (i < 0) return cell(x, y > 0 ? y - 1 : y)[15 + j];
        if (i > 4) return cell(x, y < static_cast<std::int32_t>(H_) - 1 ? y + 1 : y)[5 + j];
        return cell(x, y)[5 * i + j];
    }
    const std::array<std::int8_t, 25>& cell(std::int32_t x, std::int32_t y) const { return heights_[x + W_ * y]; }

    // Finds the set that owns vertex k, takes the block id from that set's slot in the record and
    // adds the vertex's place within the block. A normal is three floats, hence the 12 bytes per
    // entry.
    std::array<double, 3> read_normal(std::uint32_t r, std::uint32_t k) const {
        for (const TerrainVertexSet& set : terrain_vertex_sets) {
            for (std::uint32_t v = 0; v < set.count; ++v) {
                if (set.vertices[v] != k) continue;
                const std::uint32_t b = read_u16(r + TerrainTileRecord::block_ids + 2 * set.block);
                const std::uint32_t at = normals + 12 * (b + set.first_entry + v);
                return {read_float(at), read_float(at + 4), read_float(at + 8)};
            }
        }
        ADD_FAILURE() << "vertex " << k << " in no set";
        return {};
    }

    // Indexed by x + W_ y, with 25 heights per cell in rows of five.
    std::vector<std::array<std::int8_t, 25>> heights_;
    std::uint32_t W_ = 0, H_ = 0;
};

// The coarsest step at which vertex k is still drawn: a tile at step s uses the vertices for which
// this is at least s. A vertex in no set gives -1 and so falls below each step.
double coarsest(std::uint32_t k) {
    for (const TerrainVertexSet& set : terrain_vertex_sets) {
        for (std::uint32_t v = 0; v < set.count; ++v) {
            if (set.vertices[v] == k) return set.coarsest_step;
        }
    }
    return -1;
}

TEST_F(TileLighting, EveryNormalOfARandomMapIsItsClosedForm) {
    constexpr std::uint32_t W = 8, H = 6;
    plant_random_map(W, H, 106);
    // 48 tiles take five blocks each, 240 of the 260 that a pool of 130 records provides, so no
    // tile has to give up its blocks during the test.
    plant_pool_with_normals(130);
    std::uint32_t expected_count = 260;
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::int32_t x = c % W, y = c / W;
        SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
        const std::uint32_t r = tile(5 + c, x, y);
        std::vector<std::uint32_t> states;
        // The order matters: the routines go from the coarsest set to the finest, and the state
        // after each shows that exactly one more level is done.
        for (GeneratedFunction* f : {func_80040BE4, func_80040F8C, func_80041388}) {
            build(f, r);
            states.push_back(read_u16(r + TerrainTileRecord::flags) & 3);
        }
        EXPECT_EQ(states, (std::vector<std::uint32_t>{2, 1, 0}));
        // The ids popped from the top of the stack, in the order asked.
        const auto id = [&](std::uint32_t depth) { return 1 + 5 * (expected_count - depth); };
        EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 0), id(1));
        EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 2), id(2));
        EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 4), id(3));
        EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 6), id(4));
        EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 8), id(5));
        expected_count -= 5;
        EXPECT_EQ(read_u16(TerrainTilePool::free_count), expected_count);
        for (std::int32_t k = 0; k < 25; ++k) {
            const std::int32_t i = k / 5, j = k % 5;
            // Half the planted height for the vertex's level: 4 for the corners, 3 for the step-1
            // vertices and 2 for those of step 0.
            const double Y = static_cast<double>(normal_y[static_cast<int>(2 - coarsest(k))]) / 2.0;
            // The normal leans towards the lower side. With a left height of 3, a right height of
            // 0, equal heights above and below and Y = 4, the length is 5 and the normal is 0.6,
            // 0.8, 0.
            const double dx = h(x, y, i, j - 1) - h(x, y, i, j + 1);
            const double dz = h(x, y, i - 1, j) - h(x, y, i + 1, j);
            const double L = std::sqrt(dx * dx + Y * Y + dz * dz);
            const std::array<double, 3> want{dx / L, Y / L, dz / L};
            const std::array<double, 3> got = read_normal(r, k);
            for (int e = 0; e < 3; ++e) {
                EXPECT_NEAR(got[e], want[e], 1e-6 * std::max(1.0, std::fabs(want[e]))) << "vertex " << k << " component " << e;
            }
        }
    }
}

TEST_F(TileLighting, ABuiltBlockIsKeptAndAnEmptyStackWithNothingToTakeBuildsNothing) {
    plant_random_map(3, 3, 7);
    // Records 0 to 4 are not among the tiles that can give up blocks, so with six records only
    // record 5 is left, and that is the tile asking for one.
    plant_pool_with_normals(6);  // one member, which is the tile itself
    const std::uint32_t r = tile(5, 1, 1);
    write_u16(TerrainTilePool::free_count, 0);
    build(func_80040BE4, r);
    // Without a block the state must stay at 3, so that a later call can try again.
    EXPECT_EQ(read_u16(r + TerrainTileRecord::flags) & 3, 3u);
    EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids), 0u);
    // With an id already there, nothing is popped.
    write_u16(r + TerrainTileRecord::block_ids, 6);
    write_u16(TerrainTilePool::free_count, 4);
    build(func_80040BE4, r);
    // The block already held is filled and the state moves on, while the count of four free blocks
    // stays as it was.
    EXPECT_EQ(read_u16(r + TerrainTileRecord::flags) & 3, 2u);
    EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids), 6u);
    EXPECT_EQ(read_u16(TerrainTilePool::free_count), 4u);
}

// One case of refilling the free stack. Each member is a tile record from number 5 on, in the
// order in which the routine meets them.
struct Refill {
    const char* name;
    std::uint32_t free_before;
    // Per LRU member: its ids' count (0..5), its flags and whether it is a
    // root with children.
    std::vector<std::array<std::uint32_t, 3>> members;
    // The expected return value: 1 once more than nine ids are free, 0 when the members run out
    // before that.
    std::uint32_t v0;
    // Whether each member must have given up its blocks. A member left alone has to keep its ids
    // and flags unchanged.
    std::vector<bool> emptied;
};
void PrintTo(const Refill& c, std::ostream* os) { *os << c.name; }

class TerrainRefill : public TileLighting, public ::testing::WithParamInterface<Refill> {};

TEST_P(TerrainRefill, TakesIdsFromTheOldestTilesUntilMoreThanNineAreFree) {
    const Refill& c = GetParam();
    const std::uint32_t n = 5 + static_cast<std::uint32_t>(c.members.size());
    plant_pool_with_normals(n);
    write_u16(TerrainTilePool::free_count, static_cast<std::uint16_t>(c.free_before));
    // Ids are given out five apart from 500, so each is unique and its place on the stack tells
    // which tile and which slot it came from.
    std::uint32_t next_id = 500;
    std::vector<std::vector<std::uint32_t>> ids(c.members.size());
    for (std::uint32_t m = 0; m < c.members.size(); ++m) {
        const std::uint32_t r = record(5 + m);
        for (std::uint32_t k = 0; k < c.members[m][0]; ++k) {
            ids[m].push_back(next_id);
            write_u16(r + TerrainTileRecord::block_ids + 2 * k, static_cast<std::uint16_t>(next_id));
            next_id += 5;
        }
        write_u16(r + TerrainTileRecord::flags, static_cast<std::uint16_t>(c.members[m][1]));
        if (c.members[m][2] != 0) write_u16(r + TerrainTileRecord::family_next, 2);  // any child
    }
    call(func_80040AD0);
    EXPECT_EQ(v0(), c.v0);
    std::vector<std::uint32_t> pushed;
    std::uint32_t expected_free = c.free_before;
    for (std::uint32_t m = 0; m < c.members.size(); ++m) {
        SCOPED_TRACE("member " + std::to_string(m));
        const std::uint32_t r = record(5 + m);
        if (c.emptied[m]) {
            for (std::uint32_t id : ids[m]) {
                // The ids must land on top of the entries already free, tile by tile and slot by
                // slot.
                EXPECT_EQ(read_u16(Plan::stack + 2 * expected_free), id);
                ++expected_free;
            }
            for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 2 * k), 0u);
            // A tile without blocks has nothing built any more, so its state returns to 3 while
            // its other flag bits stay.
            EXPECT_EQ(read_u16(r + TerrainTileRecord::flags), c.members[m][1] | 3);
        } else {
            for (std::uint32_t k = 0; k < ids[m].size(); ++k) EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 2 * k), ids[m][k]);
            EXPECT_EQ(read_u16(r + TerrainTileRecord::flags), c.members[m][1]);
        }
    }
    EXPECT_EQ(read_u16(TerrainTilePool::free_count), expected_free);
}

// The limit is tested between tiles, and a tile gives up all its ids or none. From 0 free, two
// tiles with five ids each make 10 and the third is kept. From 2, a surface tile and a root with
// children are passed over, then 3 and 5 ids make 10. With 1 + 0 + 2 = 3 the members run out and
// the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Lists, TerrainRefill,
    ::testing::Values(
        Refill{"more_than_nine_free_takes_nothing", 10, {{5, 0, 0}}, 1, {false}},
        Refill{"stops_in_the_middle", 0, {{5, 0, 0}, {5, 1, 0}, {5, 0, 0}, {5, 0, 0}}, 1, {true, true, false, false}},
        Refill{"passes_roots_and_surface_tiles", 2,
               {{5, 0x40, 0}, {5, 0, 1}, {3, 2, 0}, {5, 0, 0}, {5, 0, 0}}, 1, {false, false, true, true, false}},
        Refill{"runs_out", 0, {{1, 0, 0}, {0, 3, 0}, {2, 0, 0}}, 0, {true, false, true}},
        Refill{"nine_free_takes_one_tile", 9, {{1, 0, 0}, {5, 0, 0}}, 1, {true, false}}));

// ---- the colours ------------------------------------------------------------------

struct Light {
    // Describes a light for the reference formula; used both for static volumes and for the lights
    // of tasks, in grid units.
    std::array<float, 3> colour;
    bool square;
    std::array<float, 3> centre;
    float R;
};

// The reference colour, in double.
std::array<double, 3> reference(const std::array<double, 3>& ambient, const std::array<double, 3>& sun_colour,
                                const std::array<double, 3>& sun_dir, const std::array<double, 3>& n,
                                const std::array<double, 3>& P, const std::vector<Light>& lights) {
    const Pass p;
    std::array<double, 3> c = ambient;
    // The sun counts only when its direction and the normal point the same way. A product of zero
    // or less leaves the ambient colour.
    const double d = sun_dir[0] * n[0] + sun_dir[1] * n[1] + sun_dir[2] * n[2];
    if (d > 0) {
        for (int i = 0; i < 3; ++i) c[i] += sun_colour[i] * d;
    }
    for (const Light& L : lights) {
        if (L.square) {
            // A square ignores height and fades with the larger of the two distances. At 0.5 and
            // 0.25 from the centre with R = 2 the factor is the root of 1 - 0.25, about 0.866. A
            // vertex exactly at R gets nothing.
            const double ax = std::fabs(P[0] - L.centre[0]), az = std::fabs(P[2] - L.centre[2]);
            if (ax >= L.R || az >= L.R) continue;
            const double f = std::sqrt(p.k - std::max(ax, az) / L.R);
            for (int i = 0; i < 3; ++i) c[i] += L.colour[i] * f;
        } else {
            // D runs from the light to the vertex, so a light counts when it lies on the side the
            // normal points away from. For an upward normal that is a light below the vertex.
            const double D[3] = {P[0] - L.centre[0], P[1] - L.centre[1], P[2] - L.centre[2]};
            const double dot = n[0] * D[0] + n[1] * D[1] + n[2] * D[2];
            const double q = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
            if (dot <= p.dot_floor || static_cast<double>(L.R) * L.R <= q) continue;
            // For a unit normal this is the cosine times 1 - distance / R. With D = (-0.5, 1, 0)
            // and R = 3, dot is 1 and q is 1.25, giving 0.894 - 0.333, about 0.56. Very close to
            // the centre the factor is simply 1, which also avoids dividing by a distance near
            // zero.
            const double f = q < p.near ? 1.0 : (p.k / std::sqrt(q) - p.k / L.R) * dot;
            for (int i = 0; i < 3; ++i) c[i] += L.colour[i] * f;
        }
    }
    return c;
}

// Limits a channel to a byte and cuts the fraction: 96.6 gives 96, -1 gives 0, and anything from
// 255 up gives 255.
int byte_of(double v) {
    if (v >= 255.0) return 255;
    if (v < 0) return 0;
    return static_cast<int>(v) & 0xFF;
}

struct ColourCase {
    const char* name;
    std::array<float, 3> normal, position, sun_dir;
    std::vector<Light> lights;
    // Holds the exact bytes where the case can be worked out by hand. There the test allows no
    // difference, while the reference allows one.
    std::array<int, 3> exact;  // -1: the reference decides
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class TerrainVertexColour : public TileLighting, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TerrainVertexColour, IsTheDoubleRecomputation) {
    const ColourCase& c = GetParam();
    set_sun({40.0f, 30.0f, 20.0f}, c.sun_dir);
    for (int i = 0; i < 3; ++i) write_float(normal + 4 * i, c.normal[i]);
    for (std::uint32_t k = 0; k < c.lights.size(); ++k) {
        const Light& L = c.lights[k];
        write_u32(list + 4 * k, volume(k, L.colour, L.square, L.centre, L.R));
    }
    // A zero word ends the list of volumes, so a case without lights passes a list that is only
    // this word.
    write_u32(list + 4 * c.lights.size(), 0);
    write_u32(out, 0xA5A5A5A5u);
    // The position travels as the raw bits of three floats in integer arguments, hence the casts.
    set_args({out, normal, list, std::bit_cast<std::uint32_t>(c.position[0]), std::bit_cast<std::uint32_t>(c.position[1]),
              std::bit_cast<std::uint32_t>(c.position[2])});
    call(func_80041A94);
    const auto d = [](const std::array<float, 3>& a) { return std::array<double, 3>{a[0], a[1], a[2]}; };
    const std::array<double, 3> want =
        reference({10, 20, 30}, {40, 30, 20}, d(c.sun_dir), d(c.normal), d(c.position), c.lights);
    for (int i = 0; i < 3; ++i) {
        const int got = read_u8(out + i);
        if (c.exact[i] >= 0) {
            EXPECT_EQ(got, c.exact[i]) << "channel " << i;
        } else {
            // The result is cut to a whole number, so a tiny difference between float and double
            // just around an integer can move it by one.
            EXPECT_NEAR(got, byte_of(want[i]), 1) << "channel " << i << " reference " << want[i];
        }
    }
    EXPECT_EQ(read_u8(out + 3), 0xA5) << "the fourth byte is left alone";
}

constexpr std::array<float, 3> up{0.0f, 1.0f, 0.0f};
// The position of the vertex in most of the cases below, not the origin of the map.
constexpr std::array<float, 3> origin{2.0f, 0.0f, 3.0f};

// The cases sit on the borders of the formulas. Half the sun adds 20, 15 and 10 to the ambient 10,
// 20 and 30. A sphere 0.05 below the vertex has q = 0.0025, under the near limit, and adds its
// full colour. In channel_at_the_limit 10 + 245 is exactly 255, and in channel_negative 10 - 11
// drops below zero.
INSTANTIATE_TEST_SUITE_P(
    Volumes, TerrainVertexColour,
    ::testing::Values(
        ColourCase{"sun_facing", up, origin, {0.0f, 0.5f, 0.0f}, {}, {30, 35, 40}},
        ColourCase{"sun_behind_gives_ambient", up, origin, {0.0f, -1.0f, 0.0f}, {}, {10, 20, 30}},
        ColourCase{"sun_edge_on_gives_ambient", up, origin, {1.0f, 0.0f, 0.0f}, {}, {10, 20, 30}},
        ColourCase{"square_inside", up, origin, {0, -1, 0}, {{{100, 50, 25}, true, {2.5f, 9.0f, 3.25f}, 2.0f}}, {-1, -1, -1}},
        ColourCase{"square_at_the_radius_in_x", up, origin, {0, -1, 0}, {{{100, 50, 25}, true, {4.0f, 0, 3.0f}, 2.0f}}, {10, 20, 30}},
        ColourCase{"square_at_the_radius_in_z", up, origin, {0, -1, 0}, {{{100, 50, 25}, true, {2.0f, 0, 1.0f}, 2.0f}}, {10, 20, 30}},
        // The light below the vertex: D points up with the normal.
        ColourCase{"sphere_lit", up, origin, {0, -1, 0}, {{{100, 50, 25}, false, {2.5f, -1.0f, 3.0f}, 3.0f}}, {-1, -1, -1}},
        ColourCase{"sphere_dot_at_the_floor", up, origin, {0, -1, 0}, {{{100, 50, 25}, false, {2.5f, 0.0f, 3.0f}, 3.0f}}, {10, 20, 30}},
        ColourCase{"sphere_at_r_squared", up, origin, {0, -1, 0}, {{{100, 50, 25}, false, {2.0f, -2.0f, 3.0f}, 2.0f}}, {10, 20, 30}},
        ColourCase{"sphere_below_the_near_limit", up, origin, {0, -1, 0}, {{{100, 50, 25}, false, {2.0f, -0.05f, 3.0f}, 2.0f}}, {110, 70, 55}},
        ColourCase{"channel_at_the_limit", up, origin, {0, -1, 0}, {{{245, 0, 0}, false, {2.0f, -0.05f, 3.0f}, 2.0f}}, {255, 20, 30}},
        ColourCase{"channel_negative", up, origin, {0, -1, 0}, {{{-11, -100, 0}, false, {2.0f, -0.05f, 3.0f}, 2.0f}}, {0, 0, 30}},
        ColourCase{"many", {0.6f, 0.64f, 0.48f}, {1.25f, 2.0f, 0.5f}, {0.3f, 0.9f, 0.1f},
                   {{{30, 40, 50}, false, {1.0f, 1.0f, 0.0f}, 3.0f}, {{20, 10, 5}, true, {1.0f, 0, 0.75f}, 1.0f},
                    {{5, 6, 7}, false, {0.0f, 0.5f, 0.0f}, 4.0f}},
                   {-1, -1, -1}}));

TEST_F(TileLighting, TheColourPassUsesNineVolumesAndTheTilesOwnHeights) {
    constexpr std::uint32_t W = 4, H = 4;
    plant_random_map(W, H, 5);
    plant_pool_with_normals(20);
    const std::uint32_t r = tile(5, 1, 2);
    // A tile at step 0 is coloured at all 25 vertices, so the normals of all three levels have to
    // exist first.
    for (GeneratedFunction* f : {func_80040BE4, func_80040F8C, func_80041388}) build(f, r);
    // The cell's chain: its terrain node, then ten volumes with a light
    // node between the third and the fourth. Each volume adds 1 to red
    // wherever the vertex is (a wide square), so the count shows.
    const std::uint32_t c = 1 + W * 2;
    write_u16(Plan::heads + 2 * c, 0x8000 | 0);
    std::vector<std::uint32_t> chain{0};
    // Nodes 1 to 11 are ten volumes and, as node 4, one light. Only nine volumes may count, and
    // the light must neither count nor end the walk.
    for (std::uint32_t k = 1; k <= 11; ++k) chain.push_back(k);
    for (std::uint32_t i = 0; i < chain.size(); ++i) {
        const std::uint32_t node = Plan::nodes + GridLinkNode::size * chain[i];
        write_u16(node + GridLinkNode::previous, i == 0 ? 0xFFFF : chain[i - 1]);
        write_u16(node + GridLinkNode::next, i + 1 == chain.size() ? 0xFFFF : chain[i + 1]);
        const bool light = chain[i] == 4;
        write_u16(node + GridLinkNode::kind, i == 0 ? 0 : light ? 1 : 2);
        write_u32(node + GridLinkNode::payload, light ? 0x80000000u : volume(chain[i], {1, 0, 0}, true, {1.5f, 0, 2.5f}, 100.0f));
    }
    // The tile is drawn with mixed heights of its own, not the descriptor's.
    for (std::uint32_t k = 0; k < 25; ++k) write_u8(mixed + k, static_cast<std::uint8_t>(k * 3));
    write_u32(r + TerrainTileRecord::heights, mixed);
    // A black sun that also points away leaves the ambient red of 100 and the volumes as the only
    // contributions.
    set_sun({0, 0, 0}, {0, -1, 0});
    set_ambient({100.0f, 0.0f, 0.0f});
    // Sphere volumes would need y; a square ignores it, so add one sphere
    // check: the sum of red is 100 + 9 x sqrt(1 - max/R).
    for (std::uint32_t k = 0; k < 25; ++k) write_u32(r + TerrainTileRecord::colours + 4 * k, 0x000000FFu);
    set_args({r});
    call(func_80041E68);
    for (std::uint32_t k = 0; k < 25; ++k) {
        const double vx = 1 + Pass{}.offsets[k % 5], vz = 2 + Pass{}.offsets[k / 5];
        const double m = std::max(std::fabs(vx - 1.5), std::fabs(vz - 2.5));
        // With a radius of 100 each volume adds almost exactly 1: the middle vertex gets 109, and
        // the others about 108.98, cut to 108. A tenth volume would raise each of these by one.
        const double red = 100 + 9 * std::sqrt(1.0 - m / 100.0);
        EXPECT_EQ(read_u8(r + TerrainTileRecord::colours + 4 * k), static_cast<int>(red)) << "vertex " << k;
        // The fourth byte of a colour word is not part of the colour and has to keep its value.
        EXPECT_EQ(read_u8(r + TerrainTileRecord::colours + 4 * k + 3), 0xFFu) << "vertex " << k;
    }
}

TEST_F(TileLighting, TheColourPassLightsWithTheMixedHeightsAndTheStepsVertices) {
    constexpr std::uint32_t W = 4, H = 4;
    plant_random_map(W, H, 9);
    plant_pool_with_normals(20);
    // At step 1 the vertices that only step 0 uses are left out, so the first two builds supply
    // the normals needed here.
    const std::uint32_t r = tile(5, 2, 1, 1);
    build(func_80040BE4, r);
    build(func_80040F8C, r);
    // Heights from -60 to 60, unlike those of the descriptor. Half of that is the height in grid
    // units, so reading the wrong heights changes the sphere's share.
    for (std::uint32_t k = 0; k < 25; ++k) write_u8(mixed + k, static_cast<std::uint8_t>(static_cast<int>(k) * 5 - 60));
    write_u32(r + TerrainTileRecord::heights, mixed);
    for (std::uint32_t k = 0; k < 25; ++k) write_u32(r + TerrainTileRecord::colours + 4 * k, 0x123456FFu);
    // One sphere above the tile: its share depends on the vertex height.
    const std::uint32_t v = volume(0, {120, 60, 30}, false, {2.5f, -8.0f, 1.5f}, 12.0f);
    write_u16(Plan::heads + 2 * (2 + W * 1), 0x8000 | 0);
    write_u16(Plan::nodes + GridLinkNode::next, 1);
    write_u16(Plan::nodes + GridLinkNode::size + GridLinkNode::kind, 2);
    write_u16(Plan::nodes + GridLinkNode::size + GridLinkNode::next, 0xFFFF);
    write_u32(Plan::nodes + GridLinkNode::size + GridLinkNode::payload, v);
    set_sun({40, 30, 20}, {0.2f, 0.9f, 0.1f});
    set_args({r});
    call(func_80041E68);
    // Height units to grid units: 0.5 times the vertical scale of 2, times the middle offset of
    // 0.5, which gives 0.5.
    const double Ym = (0.5 * 2.0) * 0.5;
    for (std::int32_t k = 0; k < 25; ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        if (coarsest(k) < 1) {
            // A vertex outside the tile's step keeps its whole old word, which shows that it was
            // not written at all.
            EXPECT_EQ(read_u32(r + TerrainTileRecord::colours + 4 * k), 0x123456FFu) << "not of step 1";
            continue;
        }
        const std::array<double, 3> n = read_normal(r, k);
        const std::array<double, 3> P{2 + Pass{}.offsets[k % 5], (k * 5 - 60) * Ym, 1 + Pass{}.offsets[k / 5]};
        const std::array<double, 3> want =
            reference({10, 20, 30}, {40, 30, 20}, {0.2f, 0.9f, 0.1f}, n, P, {{{120, 60, 30}, false, {2.5f, -8.0f, 1.5f}, 12.0f}});
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_u8(r + TerrainTileRecord::colours + 4 * k + i), byte_of(want[i]), 1);
    }
}

TEST_F(TileLighting, ABlockIdPastThePoolStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant_random_map(2, 2, 3);
    plant_pool_with_normals(6);
    const std::uint32_t r = tile(5, 0, 0);
    // 5000 is 0x1388, the number in the expected message, and lies far beyond the blocks that six
    // records provide.
    write_u16(r + TerrainTileRecord::block_ids, 5000);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            build(func_80040BE4, r);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80040BE4: a normal block id past its pool: 0x00001388");
}

TEST_F(TileLighting, ATileOutsideItsMapStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant_random_map(2, 2, 3);
    plant_pool_with_normals(6);
    const std::uint32_t r = tile(5, 0, 0);
    // Changed after tile() has set the heights pointer, so that pointer still leads to a real
    // descriptor and the cell number alone is out of range.
    write_u16(r + TerrainTileRecord::cell_x, 7);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            build(func_80040BE4, r);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80040BE4: a tile outside its map, at cell");
}


// ---- building the tiles ------------------------------------------------------------

constexpr std::uint32_t lit_buffer = 0x80740000u;  // 8 entries
// Plain records in the layout of a light task's data. No task runs here; the chains point at these
// records directly.
constexpr std::uint32_t lights = 0x80741000u;      // light_task_data records, 0xB4 apart
constexpr std::uint32_t sentinel = 0x5A5A5AFFu;

// Tests the routine that prepares a tile for drawing. Eight entries for lit copies stand ready,
// each of 25 colour words, 100 bytes.
class TileBuilding : public TileLighting {
protected:
    void SetUp() override {
        TileLighting::SetUp();
        plant_random_map(6, 5, 113);
        plant_pool_with_normals(40);
        write_u32(TerrainLighting::current, lit_buffer);
        write_u32(TerrainLighting::entries_left, 8);
        // A pattern in each word of the buffer, so expect_lit can tell a vertex that was skipped
        // from one that was written.
        for (std::uint32_t w = 0; w < 8 * 25; ++w) write_u32(lit_buffer + 4 * w, 0xDEADBEEFu);
    }

    // Record i for cell (x, y) at step s, attached through link node i.
    std::uint32_t drawn(std::uint32_t i, std::int32_t x, std::int32_t y, std::uint32_t s) {
        const std::uint32_t r = tile(i, x, y, s);
        for (std::uint32_t k = 0; k < 25; ++k) write_u32(r + TerrainTileRecord::colours + 4 * k, sentinel);
        // The record and its terrain node share the number i, and the chain starts out with that
        // node alone. A test adds lights by calling chain() again after this.
        write_u16(r + TerrainTileRecord::link_node, static_cast<std::uint16_t>(i));
        chain(i, {});
        return r;
    }
    // Node `head` heads a chain followed by nodes of the given kinds
    // (numbered from 40 + 10 head); kind-1 nodes point at successive lights.
    void chain(std::uint32_t head, std::vector<std::uint32_t> kinds) {
        // Nodes behind head 5 are numbered from 90 and those behind head 6 from 100, so a chain
        // may have up to ten followers before it runs into the next one.
        std::vector<std::uint32_t> ids{head};
        for (std::uint32_t k = 0; k < kinds.size(); ++k) ids.push_back(40 + 10 * head + k);
        for (std::uint32_t i = 0; i < ids.size(); ++i) {
            const std::uint32_t n = Plan::nodes + GridLinkNode::size * ids[i];
            write_u16(n + GridLinkNode::previous, i == 0 ? 0xFFFF : ids[i - 1]);
            write_u16(n + GridLinkNode::next, i + 1 == ids.size() ? 0xFFFF : ids[i + 1]);
            write_u16(n + GridLinkNode::kind, i == 0 ? 0 : kinds[i - 1]);
            // The payload is numbered by place in the chain, whatever the node's kind: in 1, 1, 1,
            // 2, 1 the last light is light 4, not light 3.
            write_u32(n + GridLinkNode::payload, i == 0 ? 0 : light(i - 1));
        }
    }
    static std::uint32_t light(std::uint32_t k) { return lights + LightTaskData::size * k; }
    // Light k: colour and sphere, grid units.
    void set_light(std::uint32_t k, std::array<float, 3> colour, std::array<float, 3> centre, float R) {
        // Takes the same fields a running light task keeps, already in grid units, so no
        // conversion comes into play here.
        for (int i = 0; i < 3; ++i) {
            write_float(light(k) + 4 * i, colour[i]);
            write_float(light(k) + LightTaskData::x + 4 * i, centre[i]);
        }
        write_float(light(k) + LightTaskData::radius, R);
    }
    void draw(std::uint32_t r) {
        set_args({r});
        call(func_80042D04);
    }
    std::vector<std::uint32_t> words(std::uint32_t at) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t k = 0; k < 25; ++k) out.push_back(read_u32(at + 4 * k));
        return out;
    }
    // The lit copy against func_80042A18's closed form, per used vertex.
    void expect_lit(std::uint32_t r, std::uint32_t L, const std::vector<Light>& used, std::uint32_t step);
    // The five block ids of a record. An id of 0 means that the slot has no block.
    std::vector<std::uint32_t> blocks(std::uint32_t r) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t k = 0; k < 5; ++k) out.push_back(read_u16(r + TerrainTileRecord::block_ids + 2 * k));
        return out;
    }
};

TEST_F(TileBuilding, FromStepTwoToZeroInOneFrameEverythingIsBuilt) {
    // The tile starts with nothing built, so a single draw at step 0 has to go through all three
    // levels.
    const std::uint32_t r = drawn(5, 2, 3, 0);
    draw(r);
    EXPECT_EQ(read_u16(r + TerrainTileRecord::flags) & 3, 0u);
    for (std::uint32_t b : blocks(r)) EXPECT_NE(b, 0u);
    EXPECT_EQ(read_u8(r + TerrainTileRecord::built), 1u);
    for (std::uint32_t k = 0; k < 25; ++k) {
        if (k == 0) continue;  // its fourth byte is the built mark
        EXPECT_NE(read_u32(r + TerrainTileRecord::colours + 4 * k), sentinel) << "vertex " << k;
    }
    // Without a light in the chain the tile is drawn from the colours in its own record, and no
    // lit entry is used.
    EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), r + TerrainTileRecord::colours);
}

TEST_F(TileBuilding, BackFromStepZeroToTwoNothingIsRebuilt) {
    const std::uint32_t r = drawn(5, 1, 1, 0);
    draw(r);
    const std::vector<std::uint32_t> colours = words(r + TerrainTileRecord::colours), ids = blocks(r);
    const std::vector<std::uint8_t> normal_bytes = read_bytes(normals, 12 * 200);
    // Other heights now: a rebuild would show.
    write_u32(r + TerrainTileRecord::heights, mixed);
    for (std::uint32_t k = 0; k < 25; ++k) write_u8(mixed + k, 77);
    // A coarser step than the one already built. The state of 0 covers it, so the changed heights
    // must not reach the colours and no block may be taken.
    write_u8(r + TerrainTileRecord::draw_state, 2);
    const std::uint32_t free = read_u16(TerrainTilePool::free_count);
    draw(r);
    EXPECT_EQ(words(r + TerrainTileRecord::colours), colours);
    EXPECT_EQ(blocks(r), ids);
    EXPECT_EQ(read_bytes(normals, 12 * 200), normal_bytes);
    EXPECT_EQ(read_u16(TerrainTilePool::free_count), free);
}

TEST_F(TileBuilding, APlaceholderUsesItsBuiltParentsColoursAndChangesNoBlock) {
    const std::uint32_t p = drawn(5, 0, 0, 1);
    draw(p);
    const std::vector<std::uint32_t> ids = blocks(p);
    const std::uint32_t t = drawn(6, 0, 0, 0);
    // Marks the tile as a placeholder with nothing built. Its parent is given by pool index, here
    // record 5.
    write_u16(t + TerrainTileRecord::flags, TerrainTileRecord::flag_placeholder | 3);
    write_u16(t + TerrainTileRecord::parent, 5);
    const std::uint32_t free = read_u16(TerrainTilePool::free_count);
    // The parent built for step 1 (state 1) is built once more for its own
    // step; the tile itself gets nothing.
    draw(t);
    EXPECT_EQ(read_u32(t + TerrainTileRecord::colour_words), p + TerrainTileRecord::colours);
    EXPECT_EQ(blocks(t), (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(blocks(p), ids);
    EXPECT_EQ(read_u16(TerrainTilePool::free_count), free);
    // Fully built, the parent is not touched at all.
    write_u16(p + TerrainTileRecord::flags, read_u16(p + TerrainTileRecord::flags) & ~3u);
    const std::vector<std::uint32_t> colours = words(p + TerrainTileRecord::colours);
    set_ambient({200, 200, 200});
    draw(t);
    EXPECT_EQ(words(p + TerrainTileRecord::colours), colours);
    // The unused copy does the same.
    set_args({t});
    // Goes through a second routine with the same argument. It has to arrive at the same colour
    // pointer as the draw.
    call(func_80043FD0);
    EXPECT_EQ(read_u32(t + TerrainTileRecord::colour_words), p + TerrainTileRecord::colours);
}


struct LightChain {
    const char* name;
    // The kinds of the nodes in chain order: 1 is a light, 2 a static volume.
    std::vector<std::uint32_t> kinds;  // after the terrain node
    std::uint32_t lights_used;         // 0: no copy
};
void PrintTo(const LightChain& c, std::ostream* os) { *os << c.name; }
class TileLights : public TileBuilding, public ::testing::WithParamInterface<LightChain> {};

TEST_P(TileLights, ALitCopyOfTheLightsDirectlyBehindTheTerrainNode) {
    const LightChain& c = GetParam();
    const std::uint32_t r = drawn(5, 3, 2, 1);
    chain(5, c.kinds);
    std::vector<Light> all;
    // Fills more lights than the longest chain uses, each with its own colour and centre, so
    // taking a wrong light or one too many changes the result.
    for (std::uint32_t k = 0; k < 12; ++k) {
        const std::array<float, 3> colour{10.0f + k, 20.0f + 2 * k, 5.0f + 3 * k};
        const std::array<float, 3> centre{3.5f + 0.1f * k, -20.0f, 2.5f - 0.05f * k};
        set_light(k, colour, centre, 40.0f);
        all.push_back({colour, false, centre, 40.0f});
    }
    draw(r);
    const std::uint32_t words_at = read_u32(r + TerrainTileRecord::colour_words);
    // With no light directly behind the terrain node, the tile keeps its own colours and the count
    // of entries stays at 8.
    if (c.lights_used == 0) {
        EXPECT_EQ(words_at, r + TerrainTileRecord::colours);
        EXPECT_EQ(read_u32(TerrainLighting::entries_left), 8u);
        return;
    }
    EXPECT_EQ(read_u32(TerrainLighting::entries_left), 7u);
    // The count is lowered first and then used as the index: with 8 entries left, the tile gets
    // number 7 at offset 700.
    EXPECT_EQ(words_at, lit_buffer + 100 * 7) << "handed from the top";
    // The lights in use stand at the front of the chain, so cutting the list to its first entries
    // keeps exactly those.
    all.resize(c.lights_used);
    expect_lit(r, words_at, all, 1);
}

// Only the unbroken run of lights behind the terrain node counts, and at most eight of them. A
// volume ends the run: in three_then_a_volume the light after it is left out, and in
// a_volume_first nothing is lit.
INSTANTIATE_TEST_SUITE_P(
    Chains, TileLights,
    ::testing::Values(LightChain{"no_node_after_the_terrain_node", {}, 0}, LightChain{"a_volume_first", {2, 1, 1}, 0},
                      LightChain{"one_light", {1}, 1}, LightChain{"three_then_a_volume", {1, 1, 1, 2, 1}, 3},
                      LightChain{"nine_in_a_row", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 8}));

void TileBuilding::expect_lit(std::uint32_t r, std::uint32_t L, const std::vector<Light>& used, std::uint32_t step) {
    const Pass p;
    const double Ym = (p.y_first * 2.0) * p.offsets[2];
    // Cell numbers are signed halfwords and need their sign back before they are used as
    // positions.
    const std::int32_t x = static_cast<std::int16_t>(read_u16(r + TerrainTileRecord::cell_x));
    const std::int32_t y = static_cast<std::int16_t>(read_u16(r + TerrainTileRecord::cell_y));
    const std::uint32_t heights = read_u32(r + TerrainTileRecord::heights);
    for (std::uint32_t k = 0; k < 25; ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        if (coarsest(k) < step) {
            EXPECT_EQ(read_u32(L + 4 * k), 0xDEADBEEFu) << "not of the step";
            continue;
        }
        const std::array<double, 3> n = read_normal(r, k);
        const std::array<double, 3> P{x + p.offsets[k % 5], static_cast<std::int8_t>(read_u8(heights + k)) * Ym, y + p.offsets[k / 5]};
        std::array<double, 3> c{};
        // Starts from the finished bytes of the tile, not from a new sum. Ambient light, sun and
        // volumes are already in them, with their fractions cut off.
        for (int i = 0; i < 3; ++i) c[i] = read_u8(r + TerrainTileRecord::colours + 4 * k + i);
        for (const Light& l : used) {
            // The sphere formula of reference() once more, since a moving light has no square
            // form.
            const double D[3] = {P[0] - l.centre[0], P[1] - l.centre[1], P[2] - l.centre[2]};
            const double dot = n[0] * D[0] + n[1] * D[1] + n[2] * D[2];
            const double q = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
            if (dot <= p.dot_floor || static_cast<double>(l.R) * l.R <= q) continue;
            const double fct = q < p.near ? 1.0 : (p.k / std::sqrt(q) - p.k / l.R) * dot;
            for (int i = 0; i < 3; ++i) c[i] += l.colour[i] * fct;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_u8(L + 4 * k + i), byte_of(c[i]), 1) << "channel " << i << " reference " << c[i];
    }
}

TEST_F(TileBuilding, APlaceholdersParentPastThePoolStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t t = drawn(6, 0, 0, 0);
    write_u16(t + TerrainTileRecord::flags, TerrainTileRecord::flag_placeholder | 3);
    // 900 is 0x384, the number in the expected message, in a pool of 40 records.
    write_u16(t + TerrainTileRecord::parent, 900);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            draw(t);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80042D04: a placeholder whose parent is past the pool: 0x00000384");
}

TEST_F(TileBuilding, WithNoLitEntryLeftATileIsDrawnWithItsOwnColours) {
    const std::uint32_t r = drawn(5, 3, 2, 2);
    chain(5, {1});
    set_light(0, {50, 50, 50}, {3.5f, -20.0f, 2.5f}, 40.0f);
    // With the count at zero the tile falls back to its own colours, and the count must not go
    // below zero.
    write_u32(TerrainLighting::entries_left, 0);
    draw(r);
    EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), r + TerrainTileRecord::colours);
    EXPECT_EQ(read_u32(TerrainLighting::entries_left), 0u);
}

TEST_F(TileBuilding, TheOtherBufferIsUsedAsTheFrameSelectsIt) {
    // The entry is taken from whichever buffer is current. With three entries left it is number 2,
    // so the copy lies 200 bytes into that buffer.
    for (std::uint32_t current : {lit_buffer, lit_buffer + 0x2000}) {
        write_u32(TerrainLighting::current, current);
        write_u32(TerrainLighting::entries_left, 3);
        const std::uint32_t r = drawn(5, 1, 1, 2);
        chain(5, {1});
        set_light(0, {50, 50, 50}, {1.5f, -20.0f, 1.5f}, 40.0f);
        draw(r);
        EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), current + 200);
    }
}

// ---- the surface plane -------------------------------------------------------------

class SurfaceWave : public TileBuilding {
protected:
    // The two steps in z differ on purpose, so using the step of the wrong half gives visibly
    // different heights.
    static constexpr float speed_factor = 0.5f, step_x = 0.7f, step_z = 0.4f, step_z2 = 0.3f;
    static constexpr std::int32_t level = 20;
    static constexpr std::uint32_t mixed_blocks = 0x80750000u;
    void SetUp() override {
        TileBuilding::SetUp();
        translated::testing::plant(rdram, {float_datum(SurfaceGlobals::speed_factor, speed_factor, "half the speed a unit of time"),
                                           float_datum(SurfaceGlobals::phase_step_x, step_x, "along a row"),
                                           float_datum(SurfaceGlobals::phase_step_z, step_z, "down the first half"),
                                           float_datum(SurfaceGlobals::phase_step_z_second, step_z2, "down the second half")});
        write_u8(SurfaceGlobals::enabled, 1);
        write_u8(SurfaceGlobals::buffer_index, 0);
        write_float(SurfaceGlobals::speed_x, 1.5f);
        write_float(SurfaceGlobals::speed_z, -0.75f);
        write_float(SurfaceGlobals::amplitude, 9.0f);
        write_float(SurfaceGlobals::phase_x, 0.2f);
        write_float(SurfaceGlobals::phase_z, 1.1f);
        write_u32(SurfaceGlobals::level, level);
        write_u32(SurfaceGlobals::mixed_count, 0);
        write_u32(SurfaceGlobals::mixed_peak, 0);
        // surface_terrain as the level's set-up leaves it.
        const std::uint32_t st = SurfaceGlobals::terrain;
        // Copies the whole map record first and then replaces the fields that differ. In the other
        // order the copy would overwrite the surface's own pointers and size.
        for (std::uint32_t w = 0; w < TerrainMap::size; w += 4) write_u32(st + w, read_u32(TerrainMap::address + w));
        write_u32(st + TerrainMap::tile_types, SurfaceGlobals::map);
        write_u32(st + TerrainMap::descriptors, SurfaceGlobals::descriptors);
        write_u32(st + TerrainMap::chain_heads, 0);
        write_u16(st + TerrainMap::width, 4);
        write_u16(st + TerrainMap::height, 4);
        for (std::uint32_t q = 0; q < 4; ++q) {
            const std::uint32_t r = SurfaceGlobals::tile(q);
            for (std::uint32_t b = 0; b < TerrainTileRecord::size; b += 4) write_u32(r + b, 0);
            write_u16(r + TerrainTileRecord::cell_x, q % 2);
            write_u16(r + TerrainTileRecord::cell_y, q / 2);
            // The surface records belong to no cell chain, so they have no link node.
            write_u16(r + TerrainTileRecord::link_node, 0xFFFF);
        }
        for (std::uint32_t y = 0; y < 4; ++y) {
            // The 4 by 4 map repeats the patch in both directions: cells (1, 1), (2, 1), (1, 2)
            // and (2, 2) name descriptors 0, 1, 2 and 3, and (3, 1) is 0 again.
            for (std::uint32_t x = 0; x < 4; ++x) write_u16(SurfaceGlobals::map + 2 * (4 * y + x), 2 * ((y + 1) % 2) + (x + 1) % 2);
        }
        set_mixed_capacity(4);
    }
    // The two mixed buffers as heap blocks of `cells` entries.
    void set_mixed_capacity(std::uint32_t cells) {
        for (std::uint32_t b = 0; b < 2; ++b) {
            const std::uint32_t body = mixed_blocks + 0x1000 * b + 16;
            // The size stands in the block's header, 12 bytes before the body, and is the only
            // thing that tells how many tiles fit: 25 bytes each.
            write_u32(body - 16 + 4, 25 * cells);
            write_u32(SurfaceGlobals::blocks + 4 * b, body);
            // Fills 64 bytes beyond the stated size as well, so that a write past the end can be
            // seen.
            for (std::uint32_t i = 0; i < 25 * cells + 64; ++i) write_u8(body + i, 0xCC);
        }
    }
    void wave(float dt) {
        // The elapsed time is passed in a floating-point register, not in the integer arguments.
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8003CEF0);
    }
    std::int8_t wave_height(std::uint32_t b, std::uint32_t q, std::uint32_t k) const {
        // A wave buffer is laid out as four tile descriptors of 30 bytes, with the 25 heights
        // behind the first 5 bytes.
        return static_cast<std::int8_t>(read_u8(SurfaceGlobals::wave_buffer(b) + 30 * q + 5 + k));
    }
};

TEST_F(SurfaceWave, DisabledDoesNothingNotEvenTheToggle) {
    write_u8(SurfaceGlobals::enabled, 0);
    // Takes the whole range of surface variables, buffer number and phases included, since a
    // disabled surface must leave each of them as it was.
    const std::vector<std::uint8_t> before = read_bytes(SurfaceGlobals::sine_row, 0x80128200u - SurfaceGlobals::sine_row);
    wave(1.0f);
    EXPECT_EQ(read_bytes(SurfaceGlobals::sine_row, 0x80128200u - SurfaceGlobals::sine_row), before);
}

TEST_F(SurfaceWave, TheHeightsAreTheWaveAndTheRecordsAreRebuilt) {
    // A time of zero is included: the phases then stand still, but the buffers still change over
    // and the records are built again.
    for (float dt : {0.5f, 0.0f, 0.25f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        // The wave goes into the buffer that was not in use, so the number alternates 1, 0, 1 over
        // the three calls.
        const std::uint32_t b = read_u8(SurfaceGlobals::buffer_index) == 0 ? 1 : 0;
        // The phases advance by speed times factor times time: in the first call x goes from 0.2
        // to 0.575 and z from 1.1 to 0.9125.
        const double px = read_float(SurfaceGlobals::phase_x) + 1.5 * speed_factor * dt;
        const double pz = read_float(SurfaceGlobals::phase_z) + speed_factor * -0.75 * dt;
        // Cleared so that the mark found afterwards must come from this call and not from the one
        // before.
        for (std::uint32_t q = 0; q < 4; ++q) write_u8(SurfaceGlobals::tile(q) + TerrainTileRecord::built, 0);
        wave(dt);
        EXPECT_EQ(read_u8(SurfaceGlobals::buffer_index), b);
        EXPECT_EQ(read_u32(SurfaceGlobals::terrain + TerrainMap::descriptors), SurfaceGlobals::wave_buffer(b));
        for (std::uint32_t q = 0; q < 4; ++q) {
            // The lower tiles begin where row 4 of the upper ones ends, four steps on, and
            // continue with the second step. The shared row therefore has the same height in both.
            const double wz0 = q < 2 ? pz : pz + 4 * step_z;
            const double stepz = q < 2 ? step_z : step_z2;
            for (std::uint32_t k = 0; k < 25; ++k) {
                // A row of the patch has eight samples. The left tile uses 0 to 4 and the right
                // one 4 to 7 and then 0 again, which closes the wave along x.
                const std::uint32_t i = (q % 2 == 0 ? k % 5 : (4 + k % 5) % 8);
                const double h = 9.0 * std::sin(wz0 + stepz * (k / 5)) * std::sin(px + step_x * i) + level;
                // The height is cut to a whole number, so a small difference in the sine may move
                // it by one.
                EXPECT_NEAR(wave_height(b, q, k), std::trunc(h), 1.0) << "descriptor " << q << " vertex " << k;
            }
            const std::uint32_t r = SurfaceGlobals::tile(q);
            EXPECT_EQ(read_u32(r + TerrainTileRecord::heights), SurfaceGlobals::wave_buffer(b) + 30 * q + 5);
            EXPECT_EQ(read_u16(r + TerrainTileRecord::flags) & 3, 0u);
            EXPECT_EQ(read_u8(r + TerrainTileRecord::built), 1u);
        }
        for (std::uint32_t row = 0; row < 5; ++row) {
            for (std::uint32_t half : {0u, 2u}) {
                // Both seams in x must agree exactly, the one inside the patch and the one where
                // it repeats, or neighbouring surface tiles would show a gap.
                EXPECT_EQ(wave_height(b, half, 5 * row + 4), wave_height(b, half + 1, 5 * row + 0));
                EXPECT_EQ(wave_height(b, half + 1, 5 * row + 4), wave_height(b, half, 5 * row + 0));
            }
        }
    }
}

TEST_F(SurfaceWave, SurfaceTilesTakeTheWaveTheSurfaceBlocksAndColours) {
    // The wave must run first, because it builds the four surface records from which the tile
    // takes its blocks and colours.
    wave(0.1f);
    const std::uint32_t r = drawn(5, 3, 2, 0);
    write_u16(r + TerrainTileRecord::flags, TerrainTileRecord::flag_surface_full | 3);
    set_args({r});
    call(func_8003D3C0);
    // The lowest bits of the cell choose the record: (3, 2) is odd in x and even in y, so it is
    // record 1.
    const std::uint32_t q = 1 + 0;  // (3 & 1) + 2 (2 & 1)
    const std::uint32_t b = read_u8(SurfaceGlobals::buffer_index);
    EXPECT_EQ(read_u32(r + TerrainTileRecord::heights), SurfaceGlobals::wave_buffer(b) + 30 * q + 5);
    // The tile borrows the ids of the surface record and takes none from the stack itself.
    EXPECT_EQ(blocks(r), blocks(SurfaceGlobals::tile(q)));
    draw(r);
    EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), SurfaceGlobals::tile(q) + TerrainTileRecord::colours);
    EXPECT_EQ(read_u16(r + TerrainTileRecord::flags) & 3, 3u) << "a surface tile is never built itself";
}

TEST_F(SurfaceWave, ACrossingTileMixesItsOwnHeightsBelowTheLevelAndCountsTheEntry) {
    wave(0.1f);
    // Cell (1, 1): heights around the level; cell (2, 1): all below it.
    const std::uint32_t c1 = 1 + 6 * 1, c2 = 2 + 6 * 1;
    for (std::uint32_t k = 0; k < 25; ++k) {
        // Heights 0 to 48 pass the level of 20 at vertex 10. The other cell runs from -10 to 14
        // and stays below it throughout.
        write_u8(Plan::descriptors + 30 * c1 + 5 + k, static_cast<std::uint8_t>(static_cast<int>(k) * 2));
        write_u8(Plan::descriptors + 30 * c2 + 5 + k, static_cast<std::uint8_t>(static_cast<int>(k) - 10));
    }
    const std::uint32_t a = drawn(5, 1, 1, 0), z = drawn(6, 2, 1, 0);
    for (std::uint32_t r : {a, z}) write_u16(r + TerrainTileRecord::flags, TerrainTileRecord::flag_surface_cross | 3);
    // Starts at 1 so that the second entry has to raise the peak to 2.
    write_u32(SurfaceGlobals::mixed_peak, 1);
    for (std::uint32_t r : {a, z}) {
        set_args({r});
        call(func_8003D3C0);
    }
    const std::uint32_t b = read_u8(SurfaceGlobals::buffer_index);
    const std::uint32_t M = read_u32(SurfaceGlobals::blocks + 4 * b);
    EXPECT_EQ(read_u32(a + TerrainTileRecord::heights), M);
    // Entries are handed out in the order of the calls, 25 bytes apart.
    EXPECT_EQ(read_u32(z + TerrainTileRecord::heights), M + 25);
    for (std::uint32_t k = 0; k < 25; ++k) {
        const int own = static_cast<int>(k) * 2;
        // Below the level the ground's height stays, and from the level on the wave replaces it.
        // Vertex 9 keeps its 18, while vertex 10 with 20 already takes the wave. Cell (1, 1) is
        // odd both ways, hence descriptor 3.
        EXPECT_EQ(static_cast<std::int8_t>(read_u8(M + k)), own < level ? own : wave_height(b, 3, k)) << "vertex " << k;
        EXPECT_EQ(static_cast<std::int8_t>(read_u8(M + 25 + k)), static_cast<int>(k) - 10) << "vertex " << k;
    }
    EXPECT_EQ(read_u32(SurfaceGlobals::mixed_count), 2u);
    EXPECT_EQ(read_u32(SurfaceGlobals::mixed_peak), 2u);
    // The colours: the surface record's where the tile reaches the level,
    // its own elsewhere; the tile below keeps all of its own.
    draw(a);
    draw(z);
    const std::uint32_t S = SurfaceGlobals::tile(3) + TerrainTileRecord::colours;
    // Begins at vertex 1 because the fourth byte of word 0 is the built mark, which can differ
    // between the records.
    for (std::uint32_t k = 1; k < 25; ++k) {
        if (static_cast<int>(k) * 2 >= level) EXPECT_EQ(read_u32(a + TerrainTileRecord::colours + 4 * k), read_u32(S + 4 * k)) << k;
        else EXPECT_NE(read_u32(a + TerrainTileRecord::colours + 4 * k), read_u32(S + 4 * k)) << k;
    }
    EXPECT_EQ(read_u32(a + TerrainTileRecord::colour_words), a + TerrainTileRecord::colours);
    // The tile below the level, drawn with its own heights' colours: the
    // same as a tile without the flag.
    const std::vector<std::uint32_t> below = words(z + TerrainTileRecord::colours);
    const std::uint32_t plain = drawn(7, 2, 1, 0);
    // Gives an ordinary tile in the same cell the mixed heights, so that the flag is the only
    // difference between the two.
    write_u32(plain + TerrainTileRecord::heights, M + 25);
    draw(plain);
    std::vector<std::uint32_t> plain_words = words(plain + TerrainTileRecord::colours);
    // Takes word 0 out of the comparison, since it also carries the built mark.
    plain_words[0] = below[0];
    EXPECT_EQ(below, plain_words);
}

// The mixed buffers hold the crossing cells counted at load; a placeholder
// that inherits the flag asks for one more, which must not be written past
// the block: that tile keeps its descriptor's heights this frame.
TEST_F(SurfaceWave, ACrossingTilePastTheLastMixedEntryKeepsItsOwnHeights) {
    // Room for one tile only: the first call takes the entry and the second finds none.
    set_mixed_capacity(1);
    wave(0.1f);
    const std::uint32_t a = drawn(5, 1, 1, 0), z = drawn(6, 2, 1, 0);
    for (std::uint32_t r : {a, z}) write_u16(r + TerrainTileRecord::flags, TerrainTileRecord::flag_surface_cross | 3);
    for (std::uint32_t r : {a, z}) {
        set_args({r});
        call(func_8003D3C0);
    }
    const std::uint32_t M = read_u32(SurfaceGlobals::blocks + 4 * read_u8(SurfaceGlobals::buffer_index));
    EXPECT_EQ(read_u32(a + TerrainTileRecord::heights), M);
    // Cell (2, 1) is number 8, so the pointer must still lead to the heights of that descriptor.
    EXPECT_EQ(read_u32(z + TerrainTileRecord::heights), Plan::descriptors + 30 * (2 + 6) + 5);
    for (std::uint32_t i = 25; i < 25 + 64; ++i) EXPECT_EQ(read_u8(M + i), 0xCCu) << "past the block at " << i;
    // A refused request must not be counted.
    EXPECT_EQ(read_u32(SurfaceGlobals::mixed_count), 1u);
}

// A placeholder outside the map reads the nearest edge cell's descriptor,
// not the word y W + x past the map.
TEST_F(SurfaceWave, APlaceholderOutsideTheMapMixesWithItsEdgeCell) {
    wave(0.1f);
    // Cell (7, 6) is limited in each direction by itself, to (5, 4), which is number 29 and the
    // last cell of the map.
    const std::uint32_t edge = 5 + 6 * 4;  // (5, 4), the corner
    for (std::uint32_t k = 0; k < 25; ++k) write_u8(Plan::descriptors + 30 * edge + 5 + k, static_cast<std::uint8_t>(static_cast<int>(k) - 5));
    // Past the map the tile-type words name descriptor 0.
    for (std::uint32_t i = 30; i < 80; ++i) write_u16(Plan::tile_types + 2 * i, 0);
    const std::uint32_t t = drawn(5, 7, 6, 0);
    write_u16(t + TerrainTileRecord::flags, TerrainTileRecord::flag_surface_cross | TerrainTileRecord::flag_placeholder | 3);
    set_args({t});
    call(func_8003D3C0);
    const std::uint32_t M = read_u32(t + TerrainTileRecord::heights);
    const std::uint32_t b = read_u8(SurfaceGlobals::buffer_index);
    for (std::uint32_t k = 0; k < 25; ++k) {
        // The planted heights end at 19, one below the level, so the result has to equal the edge
        // cell's heights at all 25 vertices.
        const int own = static_cast<int>(k) - 5;
        EXPECT_EQ(static_cast<std::int8_t>(read_u8(M + k)), own < level ? own : wave_height(b, 1 + 0, k)) << "vertex " << k;
    }
}

// A surface tile whose cell holds lights, with no lit entry left, is drawn
// with the surface colours: its own colour words are never built.
TEST_F(SurfaceWave, ASurfaceTileWithLightsAndNoLitEntryIsDrawnWithTheSurfaceColours) {
    wave(0.1f);
    const std::uint32_t r = drawn(5, 2, 2, 1);
    write_u16(r + TerrainTileRecord::flags, TerrainTileRecord::flag_surface_full | 3);
    set_args({r});
    call(func_8003D3C0);
    chain(5, {1});
    set_light(0, {50, 50, 50}, {2.5f, 0.0f, 2.5f}, 40.0f);
    // With no entry to hand out there is no lit copy, and the tile must fall back to the surface
    // record. Cell (2, 2) is even both ways, hence record 0.
    write_u32(TerrainLighting::entries_left, 0);
    draw(r);
    EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), SurfaceGlobals::tile(0) + TerrainTileRecord::colours);
    // With an entry, the copy starts from the surface colours.
    write_u32(TerrainLighting::entries_left, 1);
    draw(r);
    const std::uint32_t L = read_u32(r + TerrainTileRecord::colour_words);
    // One entry left means number 0, so the copy lies at the very start of the buffer.
    EXPECT_EQ(L, lit_buffer);
}

}  // namespace
}  // namespace terrain_visibility_test
