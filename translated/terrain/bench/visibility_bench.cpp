// The terrain's per-frame hot path: the view footprint and the visible cell
// selection over a 96 x 96 map, a view turning through 360 degrees at the
// console's reach and widened 2.4 times, as the median and the 99th
// percentile of a frame (the sorted insertion's worst case shows in the
// latter; goal: at most 0.3 ms at 2.4); a touch of an attached record; and
// one ageing of 300 records spread over the lists; and the whole terrain
// pass of a frame from the camera (goal: a 99th percentile of at most
// 0.8 ms at 2.4), its tiles built once and then taken from the cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/math_game_data.h"
#include "common/game_hooks.h"
#include "records/camera.h"
#include "records/hook_frames.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

using namespace translated::records;
using mips::addr;

namespace {

// Builds a synthetic map, record pool and link nodes in emulated memory and drives the translated
// visibility routines over them. The selection benchmark writes view points straight into memory,
// while the pass benchmark writes a camera and lets the pass work from it; both turn through 72
// headings of 5 degrees. The remaining two attach records to cells and then time a touch or an
// ageing. Records keep their links from one call to the next, so the order of attaching, touching
// and ageing decides what each timing sees.
constexpr std::uint32_t W = 96, H = 96;
constexpr std::uint32_t types_at = 0x80500000u, descriptors_at = 0x80510000u, heads_at = 0x80520000u;
constexpr std::uint32_t nodes_at = 0x80530000u, refs_at = 0x80540000u, pool_at = 0x80600000u;
constexpr std::uint32_t stack_at = 0x80690000u, slots_at = 0x806A0000u, work_at = 0x806B0000u, origin_at = 0x806F0000u;
constexpr std::uint32_t normals_at = 0x80700000u, sun_at = 0x80770000u, camera_at = 0x80771000u, near_at = 0x80771400u;
constexpr std::uint32_t lit_at = 0x80771500u;

struct Machine : aesk_testing::RdramMachine {
    void single(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, addr(a), v); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, addr(a), v); }

    // Makes a pool of n records and a free chain of `nodes` link nodes. Records 0 to 4 are set
    // apart, so n must be above 5 and leaves n - 5 usable records: 2995 of 3000, or 295 of 300.
    Machine(std::uint32_t n, std::uint32_t nodes) {
        word(TerrainVisibilityData::flat_normal_high, 0x3F947AE1u);  // 0.02 as a double
        word(TerrainVisibilityData::flat_normal_high + 4, 0x47AE147Bu);
        // The same double with only the sign bit changed, so -0.02. The high word goes to the
        // lower address, as the big-endian console stores a double.
        word(TerrainVisibilityData::flat_normal_low, 0xBF947AE1u);
        word(TerrainVisibilityData::flat_normal_low + 4, 0x47AE147Bu);
        single(TerrainVisibilityData::area_high, 0.5f);
        single(TerrainVisibilityData::area_low, 0.0f);
        single(TerrainVisibilityData::high_upper, 126.0f);
        single(TerrainVisibilityData::high_lower, -127.0f);
        single(TerrainVisibilityData::low_upper, 126.0f);
        single(TerrainVisibilityData::low_lower, -127.0f);
        single(TerrainVisibilityData::height_units, 8.0f);
        single(TerrainVisibilityData::centre_z, 0.5f);
        single(TerrainVisibilityData::centre_x, 0.5f);
        single(TerrainVisibilityData::drawing_scale, 16.0f);
        single(TerrainVisibilityData::column_step, 1.0f);
        single(TerrainVisibilityData::row_step, 1.0f);
        single(TerrainVisibilityData::height_k1, 0.5f);
        single(TerrainVisibilityData::height_k2, 2.0f);
        single(TerrainVisibilityData::touch_t1, 0.5f);
        single(TerrainVisibilityData::touch_t2, 0.5f);
        single(TerrainMap::at(TerrainMap::vertical_scale), 2.0f);
        word(TerrainMap::at(TerrainMap::tile_types), types_at);
        word(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
        word(TerrainMap::at(TerrainMap::chain_heads), heads_at);
        word(TerrainMap::at(TerrainMap::texture_refs), refs_at);
        half(TerrainMap::at(TerrainMap::width), W);
        half(TerrainMap::at(TerrainMap::height), H);
        single(TerrainMap::at(TerrainMap::min_x), -96.0f);
        single(TerrainMap::at(TerrainMap::min_z), -96.0f);
        // Rolling ground: heights from 0 to 40 height units.
        for (std::uint32_t d = 0; d < 16; ++d) {
            const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
            half(at + TerrainTileDescriptor::texture, 0xFFFF);
            byte(at + TerrainTileDescriptor::lowest, 2 * d);
            byte(at + TerrainTileDescriptor::highest, 2 * d + 10);
        }
        for (std::uint32_t c = 0; c < W * H; ++c) {
            // Squares of 6 x 6 cells share a descriptor, and the next square along either axis
            // takes the following one, 2 height units higher, until 15 wraps to 0. Cell (47, 47)
            // gives 7 + 7 = 14, and cell (48, 48) gives 16 % 16 = 0.
            half(types_at + 2 * c, ((c % W) / 6 + (c / W) / 6) % 16);
            half(heads_at + 2 * c, 0xFFFF);
        }
        word(TerrainTilePool::pool, pool_at);
        word(TerrainTilePool::count, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t r = pool_at + TerrainTileRecord::size * i;
            const bool member = i >= 5;
            half(r + TerrainTileRecord::own_index, i);
            // Links the members in index order. The first and last get neighbours here that are
            // wrong for the ends of the list, 4 and n, which the lines after the loop replace.
            half(r + TerrainTileRecord::previous, member ? i - 1 : 0xFFFF);
            half(r + TerrainTileRecord::next, member ? i + 1 : 0xFFFF);
            for (std::uint32_t f : {TerrainTileRecord::family_previous, TerrainTileRecord::family_next, TerrainTileRecord::parent,
                                    TerrainTileRecord::link_node}) {
                half(r + f, 0xFFFF);
            }
        }
        // Closes the list between records 3 and 4: 3, 5, 6 and so on to n - 1, then 4. This has to
        // follow the loop, which writes these four links with other values.
        half(pool_at + TerrainTileRecord::size * 5 + TerrainTileRecord::previous, 3);
        half(pool_at + TerrainTileRecord::size * (n - 1) + TerrainTileRecord::next, 4);
        half(pool_at + TerrainTileRecord::size * 3 + TerrainTileRecord::next, 5);
        half(pool_at + TerrainTileRecord::size * 4 + TerrainTileRecord::previous, n - 1);
        word(TerrainTilePool::free_stack, stack_at);
        word(TerrainTilePool::block_id_total, 2 * n);
        // No block ids are free at this point, although the total is set; prepare_pass supplies
        // them for the benchmark that builds tiles.
        half(TerrainTilePool::free_count, 0);
        word(GridLinkTable::nodes, nodes_at);
        for (std::uint32_t i = 0; i < nodes; ++i) {
            half(nodes_at + GridLinkNode::size * i + GridLinkNode::previous, i == 0 ? 0xFFFF : i - 1);
            half(nodes_at + GridLinkNode::size * i + GridLinkNode::next, i + 1 == nodes ? 0xFFFF : i + 1);
        }
        half(GridLinkTable::free_head, 0);
        word(TerrainStreaming::slots, slots_at);
        word(TerrainStreaming::slot_count, 5);
        for (std::uint32_t k = 0; k < 5; ++k) {
            // Slots 3 and 4 point at each other with nothing between them, and slots 0 to 2 stay
            // unlinked. The descriptors all have 0xFFFF as their texture.
            half(slots_at + TerrainTextureSlot::size * k + TerrainTextureSlot::previous, k == 4 ? 3 : 0xFFFF);
            half(slots_at + TerrainTextureSlot::size * k + TerrainTextureSlot::next, k == 3 ? 4 : 0xFFFF);
        }
        word(TerrainView::work_entries, work_at);
        half(TerrainData::tile_count, n);
    }

    // What the whole pass needs besides: the block ids and normals to
    // build the tiles with, the constants of the corners and the detail
    // steps, and a camera over the map's middle.
    void prepare_pass(std::uint32_t n) {
        // Two ids per record, five apart. With n = 3000 the last is 1 + 5 * 5999 = 29996, which
        // still fits 16 bits; n above 6553 would overflow the entries.
        for (std::uint32_t k = 0; k < 2 * n; ++k) half(stack_at + 2 * k, 1 + 5 * k);
        half(TerrainTilePool::free_count, 2 * n);
        word(TerrainTilePool::normal_pool, normals_at);
        word(TerrainMap::at(TerrainMap::file_lights), sun_at);
        word(TerrainTilePool::lit_colours, lit_at);
        word(TerrainTilePool::lit_colours_second, lit_at);
        translated::testing::plant_trig_game_data(rdram);
        single(translated::records::identity43_one, 1.0f);
        single(TerrainVisibilityData::grid_scale, 1.0f);
        single(TerrainPassData::corner_x, 0.75f);
        single(TerrainPassData::corner_y, 0.5f);
        single(TerrainPassData::corner_z, 0.5f);
        // Together with the divisor 180 below, this makes the factor from degrees to radians.
        single(TerrainPassData::angle_scale, 3.14159265f);
        single(TerrainPassData::angle_divisor, 180.0f);
        single(TerrainPassData::far_angle, 90.0f);
        single(TerrainPassData::origin_scale, 0.5f);
        single(TerrainPassData::morph_scale, 4096.0f);
        single(TerrainPassData::morph_split, 2147483648.0f);
        const float thresholds[5] = {150.0f, 80.0f, 40.0f, 12.0f, -1.0f};
        // Entry 0 of the table is left alone; the values go to entries 1 to 5 in falling order.
        // The last, -1, lies below every distance, since a distance is not negative.
        for (int k = 0; k < 5; ++k) single(TerrainDistances::lod_thresholds + 4 * (k + 1), thresholds[k]);
        single(TerrainDistances::near_split, 30.0f);
        single(TerrainView::range_setting, 1.0f);
        single(TerrainView::distance, 24.0f);
        // The same -96 as min_x and min_z, and the amount camera() takes from its grid position.
        // The three have to move together, or the camera would no longer stand over the map's
        // middle.
        single(TerrainMap::at(TerrainMap::origin_x), -96.0f);
        single(TerrainMap::at(TerrainMap::origin_z), -96.0f);
        // Only the pointer is set here. The matrix and position behind it come from camera(),
        // which has to run before the first pass.
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera_at);
    }
    // The camera at (48.3, 12, 47.7) of the grid along heading a, pitched
    // 30 degrees down.
    void camera(double a) {
        const double pitch = -0.5236;
        // Forward, right and up are unit vectors at right angles. At heading 0 they are (0, -0.5,
        // 0.866), (1, 0, 0) and (0, 0.866, 0.5).
        const double f[3] = {std::cos(pitch) * std::sin(a), std::sin(pitch), std::cos(pitch) * std::cos(a)};
        const double r[3] = {std::cos(a), 0.0, -std::sin(a)};
        const double u[3] = {-std::sin(pitch) * std::sin(a), std::cos(pitch), -std::sin(pitch) * std::cos(a)};
        // World coordinates: grid x 48.3 becomes -47.7 and grid z 47.7 becomes -48.3. The height
        // is not shifted.
        const double eye[3] = {48.3 - 96.0, 12.0, 47.7 - 96.0};
        for (int i = 0; i < 3; ++i) {
            // Column 0 takes right, column 1 up and column 2 forward; i runs over x, y and z.
            single(camera_at + CameraRecord::matrix + translated::records::mtx43::rotation(i, 0), static_cast<float>(r[i]));
            single(camera_at + CameraRecord::matrix + translated::records::mtx43::rotation(i, 1), static_cast<float>(u[i]));
            single(camera_at + CameraRecord::matrix + translated::records::mtx43::rotation(i, 2), static_cast<float>(f[i]));
            single(camera_at + CameraRecord::translation + 4 * i, static_cast<float>(eye[i]));
        }
    }

    // A view from (48, 12, 48) along heading a, pitched 30 degrees down,
    // reaching 24 cells, its spread widened.
    void view(double a, double widen) {
        // The spread is the half width per unit of distance: 0.75 gives 18 cells to each side at
        // distance 24, and 2.4 times that gives 43.2. The rise stays at 0.5, so widening leaves
        // the height of the view alone.
        const double pitch = -0.5236, distance = 24.0, spread = 0.75 * widen, rise = 0.5;
        const double f[3] = {std::cos(pitch) * std::sin(a), std::sin(pitch), std::cos(pitch) * std::cos(a)};
        const double r[3] = {std::cos(a), 0.0, -std::sin(a)};
        const double u[3] = {-std::sin(pitch) * std::sin(a), std::cos(pitch), -std::sin(pitch) * std::cos(a)};
        // Grid coordinates, without the -96 that camera() applies.
        const double eye[3] = {48.3, 12.0, 47.7};
        // The signs go round the far rectangle: left top, right top, right bottom, left bottom.
        // Neighbouring corners stay neighbours in memory.
        const double sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
        for (int k = 0; k < 3; ++k) single(TerrainFootprint::view_points + 4 * k, static_cast<float>(eye[k]));
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 3; ++k) {
                const double v = eye[k] + distance * (f[k] + sx[c] * spread * r[k] + sy[c] * rise * u[k]);
                // Points are three floats, 12 bytes each. Point 0 is the eye, so corner c goes to
                // place c + 1.
                single(TerrainFootprint::view_points + 12 * (c + 1) + 4 * k, static_cast<float>(v));
            }
        }
    }
};

// One iteration is a whole turn of 72 frames, so the library's own time is per turn and includes
// the set-up of the views and the ageing. The figures for a single frame are the two counters.
void BM_FootprintAndCells(benchmark::State& state) {
    const double widen = static_cast<double>(state.range(0)) / 10.0;
    Machine m(3000, 3000);
    constexpr int frames = 72;
    std::vector<double> us;
    for (auto _ : state) {
        for (int frame = 0; frame < frames; ++frame) {
            m.view(frame * 6.283185307179586 / frames, widen);
            const auto start = std::chrono::steady_clock::now();
            // The footprint comes first, since the cell selection that follows works on the view
            // prepared by it.
            m.call(func_80039C3C, {TerrainFootprint::view_points});
            benchmark::DoNotOptimize(m.call(func_80039F20, {TerrainFootprint::view_points, origin_at}));
            const auto end = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            // Ages the records between frames, after the clock has stopped, so that the next
            // heading meets lists that have moved on.
            m.call(func_800406D4, {});
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    // With one turn, 72 * 99 / 100 is 71, the slowest frame. Only from 101 samples on does the
    // index drop below the last one.
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_FootprintAndCells)->Arg(10)->Arg(24)->Unit(benchmark::kMicrosecond);

// The port's widening of the far corners, as its range hook does it.
float widening = 1.0f;
// Scales one float in the caller's stack frame in place, so it is only valid while the stack
// pointer still belongs to that frame. The factor comes from `widening` because the hook's
// arguments have no room for it.
void widen_range(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr at = ctx->r[mips::sp] + TerrainRangeFrame::far_corner_x;
    mips::store_u32(rdram, at, std::bit_cast<std::uint32_t>(std::bit_cast<float>(mips::load_u32(rdram, at)) * widening));
}

void BM_TerrainPass(benchmark::State& state) {
    widening = static_cast<float>(state.range(0)) / 10.0f;
    Machine m(3000, 3000);
    m.prepare_pass(3000);
    translated::support::GameHooks& hooks = translated::support::game_hooks();
    // The hooks are shared by the whole process, so they are copied here and put back after the
    // loop. Otherwise the widening would reach the benchmarks that run later.
    const translated::support::GameHooks saved = hooks;
    hooks.terrain_range = widen_range;
    constexpr int frames = 72;
    const auto frame = [&](int k) {
        m.camera(k * 6.283185307179586 / frames);
        // Cleared before each pass, so that no frame starts from what an earlier one left in this
        // word.
        m.word(near_at, 0);
        // The float goes in as raw bits: after integer arguments, the console's calling convention
        // passes it in a general register.
        return m.call(func_8003AB80, {origin_at, near_at, std::bit_cast<std::uint32_t>(30.0f)});
    };
    // Every tile of the sweep built once, as after the first turn.
    for (int k = 0; k < frames; ++k) {
        // Ageing follows each of these frames, whereas the timed loop below runs the passes
        // without it.
        frame(k);
        m.call(func_800406D4, {});
    }
    std::vector<double> us;
    for (auto _ : state) {
        for (int k = 0; k < frames; ++k) {
            const auto start = std::chrono::steady_clock::now();
            // The sample includes writing the camera and clearing the near word, as both happen
            // inside frame().
            benchmark::DoNotOptimize(frame(k));
            const auto end = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    hooks = saved;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_TerrainPass)->Arg(10)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_Touch(benchmark::State& state) {
    // Of the 300 records 295 can be attached, enough for the 200 cells used here: rows 0 and 1 in
    // full and 8 cells of row 2.
    Machine m(300, 300);
    std::vector<std::uint32_t> records;
    for (std::uint32_t c = 0; c < 200; ++c) {
        const std::uint32_t r = m.call(func_8003F8D8, {c % W, c / W, 1});
        // 0x3F800000 is 1.0f as bits. This first touch happens outside the timing, so the loop
        // measures records that have been touched before.
        m.call(func_8003FF7C, {r, 0x3F800000u});
        records.push_back(r);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        m.call(func_8003FF7C, {records[i], 0x3F800000u});
        // Goes round all 200 records, so consecutive calls never touch the same one.
        i = (i + 1) % records.size();
    }
}
BENCHMARK(BM_Touch)->Unit(benchmark::kNanosecond);

void BM_Ageing(benchmark::State& state) {
    Machine m(300, 300);
    std::vector<std::uint32_t> records;
    // 295 is every usable record of a pool of 300. A larger pool needs this number raised too, or
    // the lists would hold untouched spare records.
    for (std::uint32_t c = 0; c < 295; ++c) {
        const std::uint32_t r = m.call(func_8003F8D8, {c % W, c / W, 1});
        m.call(func_8003FF7C, {r, 0x3F800000u});
        records.push_back(r);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // A third of the records touched a frame: every list holds about
        // a hundred when the lists age.
        state.PauseTiming();
        // Carries on where the last iteration stopped. Three rounds touch records 0 to 293, and
        // the fourth begins at 294 and wraps to 0, so the touches stay evenly spread.
        for (int k = 0; k < 98; ++k) {
            m.call(func_8003FF7C, {records[next], 0x3F800000u});
            next = (next + 1) % records.size();
        }
        state.ResumeTiming();
        m.call(func_800406D4, {});
    }
}
BENCHMARK(BM_Ageing)->Unit(benchmark::kMicrosecond);

}  // namespace
