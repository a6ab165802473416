// The terrain's lighting per frame: func_80042D04 over the visible tiles of
// a 96 x 96 map (24 x 24 tiles, steps by distance, built once) with 0, 8
// and 32 lights filed over them, as µs a frame with the number of lit
// vertex colours (func_80042A18 calls) it made (goal with 8 lights: at most
// 0.5 ms); and one step of the surface wave, func_8003CEF0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/math_game_data.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using mips::addr;

namespace {

// Lays out a whole terrain map in emulated console memory and times the translated routines
// against it. Building the machine writes the constants, the map and the tile pool, and then runs
// func_80042D04 once on each tile of the block, so the timed loops start from tiles that are
// already built. Lights go in afterwards through func_800436A8. Each benchmark makes its own
// machine ahead of its loop, and set-up and routines meet only in that machine's memory and
// registers.
constexpr std::uint32_t W = 96, H = 96, side = 24, first = 36;
constexpr std::uint32_t types_at = 0x80500000u, descriptors_at = 0x80510000u, heads_at = 0x80520000u;
constexpr std::uint32_t nodes_at = 0x80530000u, pool_at = 0x80600000u, stack_at = 0x80690000u;
constexpr std::uint32_t normals_at = 0x806A0000u, lit_at = 0x80700000u, lights_at = 0x80780000u, sun_at = 0x80790000u;
// Tile i uses record 5 + i, so 576 tiles need 581 records. The first 576 of the 4000 link nodes
// tie the tiles to their cells; the other 3424 form the free chain.
constexpr std::uint32_t tiles = side * side, n = tiles + 5, node_count = 4000;

struct Machine : aesk_testing::RdramMachine {
    // Stores the float's bits unchanged: 1.0f goes in as 0x3F800000, where a plain conversion to
    // an integer would store 1.
    void single(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, addr(a), v); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, addr(a), v); }
    std::uint32_t half(std::uint32_t a) const { return mips::load_u16(rdram, addr(a)); }
    static std::uint32_t record(std::uint32_t i) { return pool_at + TerrainTileRecord::size * i; }

    void pass(const TerrainLightingData::Pass& p) {
        single(p.k, 1.0f);
        single(p.dot_floor, 0.0f);
        single(p.near, 0.01f);
        for (int i = 0; i < 3; ++i) {
            single(p.limit[i], 255.0f);
            single(p.split[i], 2147483648.0f);
        }
        single(p.y_first, 0.5f);
        // Entry 0 only keeps the indices in step with p.offset; the loop starts at 1 and leaves
        // p.offset[0] unwritten.
        const float offsets[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        for (int i = 1; i < 5; ++i) single(p.offset[i], offsets[i]);
    }

    // The order counts: the loop over the block already runs func_80042D04, so the constants, the
    // map, the pool and the id stack are written ahead of it. A value moved below that loop would
    // be absent from the first build.
    Machine() {
        pass(TerrainLightingData::statics);
        pass(TerrainLightingData::lit);
        single(TerrainLightingData::normal_y_corners, 8.0f);
        single(TerrainLightingData::normal_y_step1, 6.0f);
        single(TerrainLightingData::normal_y_step0, 4.0f);
        single(TerrainLightingData::light_grid, 1.0f);
        single(TerrainLightingData::light_height, 0.25f);
        single(TerrainLightingData::light_half, 0.5f);
        single(TerrainLightingData::light_one, 1.0f);
        single(TerrainMap::at(TerrainMap::vertical_scale), 2.0f);
        word(TerrainMap::at(TerrainMap::tile_types), types_at);
        word(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
        word(TerrainMap::at(TerrainMap::chain_heads), heads_at);
        half(TerrainMap::at(TerrainMap::width), W);
        half(TerrainMap::at(TerrainMap::height), H);
        word(TerrainMap::at(TerrainMap::file_lights), sun_at);
        for (int i = 0; i < 3; ++i) {
            single(TerrainMap::at(TerrainMap::ambient) + 4 * i, 30.0f);
            single(sun_at + 4 * i, 120.0f);
        }
        single(sun_at + 0x14, 1.0f);
        // The fixed seed gives the same heights on every run with the same C library, so timings
        // stay comparable. The heights fall in 0 to 39, inside the bounds 0 and 40 written for
        // each descriptor.
        std::srand(96);
        for (std::uint32_t d = 0; d < 16; ++d) {
            const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
            byte(at + TerrainTileDescriptor::lowest, 0);
            byte(at + TerrainTileDescriptor::highest, 40);
            for (std::uint32_t k = 0; k < 25; ++k) byte(at + TerrainTileDescriptor::heights + k, std::rand() % 40);
        }
        for (std::uint32_t c = 0; c < W * H; ++c) {
            // 7 and 16 share no factor, so 16 cells in a row name all 16 descriptors: 0, 7, 14, 5
            // and so on.
            half(types_at + 2 * c, (c * 7) % 16);
            half(heads_at + 2 * c, 0xFFFF);
        }
        word(TerrainTilePool::pool, pool_at);
        word(TerrainTilePool::count, n);
        word(TerrainTilePool::normal_pool, normals_at);
        word(TerrainTilePool::free_stack, stack_at);
        word(TerrainTilePool::block_id_total, 2 * n);
        // Two ids for each record, five apart: 1, 6, 11 and so on up to 5806, which fits the
        // 16-bit entries.
        for (std::uint32_t k = 0; k < 2 * n; ++k) half(stack_at + 2 * k, 1 + 5 * k);
        half(TerrainTilePool::free_count, 2 * n);
        word(GridLinkTable::nodes, nodes_at);
        // The visible tiles, each attached through its terrain node and
        // built for its step (by distance from the block's middle).
        for (std::uint32_t i = 0; i < tiles; ++i) {
            const std::uint32_t x = first + i % side, y = first + i / side, r = record(5 + i);
            half(r + TerrainTileRecord::cell_x, x);
            half(r + TerrainTileRecord::cell_y, y);
            half(r + TerrainTileRecord::flags, 3);
            half(r + TerrainTileRecord::parent, 0xFFFF);
            half(r + TerrainTileRecord::family_next, 0xFFFF);
            const int dx = static_cast<int>(i % side) - 12, dz = static_cast<int>(i / side) - 12;
            // The distance is the sum of both offsets from the middle. Offsets 3 and 2 give 5 / 6
            // = 0, offsets 6 and 0 give 1, and a sum of 12 or more gives 2, where min holds it;
            // the far corner would otherwise reach 4.
            byte(r + TerrainTileRecord::draw_state, std::min(2, (std::abs(dx) + std::abs(dz)) / 6));
            // Uses the same (c * 7) % 16 as the type map, so the record and its cell agree on the
            // descriptor. Cell (36, 36) is number 3492 and gets 12 both ways. Change the two
            // together.
            word(r + TerrainTileRecord::heights, descriptors_at + TerrainTileDescriptor::size * (((y * W + x) * 7) % 16) + 5);
            half(r + TerrainTileRecord::link_node, i);
            const std::uint32_t node = nodes_at + GridLinkNode::size * i;
            half(node + GridLinkNode::previous, 0xFFFF);
            half(node + GridLinkNode::next, 0xFFFF);
            half(node + GridLinkNode::kind, 0);
            // Replaces the empty mark 0xFFFF with the node's index and the top bit. Indices stop
            // at 575, so they never touch that bit.
            half(heads_at + 2 * (y * W + x), 0x8000 | i);
            call(func_80042D04, {r});
        }
        // Chains the nodes the tiles did not take, with 0xFFFF at both ends. It has to start at
        // `tiles`, or a free node would also be a tile's node.
        for (std::uint32_t i = tiles; i < node_count; ++i) {
            const std::uint32_t node = nodes_at + GridLinkNode::size * i;
            half(node + GridLinkNode::previous, i == tiles ? 0xFFFF : i - 1);
            half(node + GridLinkNode::next, i + 1 == node_count ? 0xFFFF : i + 1);
        }
        half(GridLinkTable::free_head, tiles);
        word(TerrainLighting::current, lit_at);
    }

    // `count` lights of radius 3 spread over the block.
    void add_lights(std::uint32_t count) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t D = lights_at + LightTaskData::size * k;
            for (int i = 0; i < 3; ++i) single(D + 4 * i, 60.0f + 5 * i);
            // The steps 5 and 11 scatter the lights: light 0 is at (38.5, 38.5), light 1 at (43.5,
            // 49.5). The places repeat after 20 lights, so 32 lights share 20 places.
            single(D + LightTaskData::x, first + 2.5f + (k * 5) % 20);
            single(D + LightTaskData::y, 4.0f);
            single(D + LightTaskData::z, first + 2.5f + (k * 11) % 20);
            single(D + LightTaskData::radius, 3.0f);
            call(func_800436A8, {D, D + LightTaskData::nodes});
        }
    }
};

// Vertices of one tile by its draw state: 5 x 5, 3 x 3, or the 2 x 2 corners for anything above 1.
std::uint32_t step_vertices(std::uint32_t s) { return s == 0 ? 25 : s == 1 ? 9 : 4; }

void BM_TileBuilding(benchmark::State& state) {
    Machine m;
    m.add_lights(static_cast<std::uint32_t>(state.range(0)));
    std::vector<double> us;
    std::uint32_t lit_calls = 0;
    for (auto _ : state) {
        // Refilled for each frame with room for every tile, before the clock starts, so one
        // frame's use does not carry over to the next.
        m.word(TerrainLighting::entries_left, tiles);
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < tiles; ++i) m.call(func_80042D04, {Machine::record(5 + i)});
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        lit_calls = 0;
        for (std::uint32_t i = 0; i < tiles; ++i) {
            const std::uint32_t r = Machine::record(5 + i);
            // A tile counts as lit when its colours lie at or above lit_at; the pool and the
            // normals lie below that address. The count runs after the clock has stopped and
            // starts from 0 each frame, so the counter shows the last frame and not a sum.
            if (m.word(r + TerrainTileRecord::colour_words) >= lit_at) {
                lit_calls += step_vertices(mips::lbu(m.rdram, addr(r + TerrainTileRecord::draw_state)));
            }
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["lit_vertex_calls"] = lit_calls;
}
BENCHMARK(BM_TileBuilding)->Arg(0)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_SurfaceWave(benchmark::State& state) {
    Machine m;
    translated::testing::plant_trig_game_data(m.rdram);
    m.single(SurfaceGlobals::speed_factor, 0.5f);
    m.single(SurfaceGlobals::phase_step_x, 0.7f);
    m.single(SurfaceGlobals::phase_step_z, 0.4f);
    m.single(SurfaceGlobals::phase_step_z_second, 0.3f);
    m.byte(SurfaceGlobals::enabled, 1);
    m.single(SurfaceGlobals::speed_x, 1.5f);
    m.single(SurfaceGlobals::speed_z, -0.75f);
    m.single(SurfaceGlobals::amplitude, 9.0f);
    m.word(SurfaceGlobals::level, 20);
    // Copies the whole map record first and then overrides the types, descriptors and size with
    // those of a 4 x 4 map. The other way round, the copy would undo the overrides.
    for (std::uint32_t w = 0; w < TerrainMap::size; w += 4) m.word(SurfaceGlobals::terrain + w, m.word(TerrainMap::address + w));
    m.word(SurfaceGlobals::terrain + TerrainMap::tile_types, SurfaceGlobals::map);
    m.word(SurfaceGlobals::terrain + TerrainMap::descriptors, SurfaceGlobals::descriptors);
    m.half(SurfaceGlobals::terrain + TerrainMap::width, 4);
    m.half(SurfaceGlobals::terrain + TerrainMap::height, 4);
    for (std::uint32_t q = 0; q < 4; ++q) {
        m.half(SurfaceGlobals::tile(q) + TerrainTileRecord::cell_x, q % 2);
        m.half(SurfaceGlobals::tile(q) + TerrainTileRecord::cell_y, q / 2);
    }
    // Rows alternate between 3 2 3 2 and 1 0 1 0, so each 2 x 2 group of cells holds the four
    // types once.
    for (std::uint32_t c = 0; c < 16; ++c) m.half(SurfaceGlobals::map + 2 * c, 2 * ((c / 4 + 1) % 2) + (c % 4 + 1) % 2);
    for (auto _ : state) {
        // The first float argument travels in register f12, which a callee may overwrite, so it is
        // set again before each call.
        mips::set_fpr_s(&m.ctx, 12, 1.0f / 30.0f);
        func_8003CEF0(m.rdram, &m.ctx);
    }
}
BENCHMARK(BM_SurfaceWave)->Unit(benchmark::kMicrosecond);

}  // namespace
