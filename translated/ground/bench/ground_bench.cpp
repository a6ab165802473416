// Cost per call of the ground queries on a 128 x 128 grid of rolling
// tiles: the height with the flat and the smoothed normal at random points,
// with the call trace off and on (mode 2, a hook that only counts), and the
// segment against the ground over 1, 10 and 100 cells.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/ground_grid.h"
#include "ground/ground.h"

namespace {

using translated::testing::GroundGrid;

constexpr std::uint32_t sample_at = 0x80200000u, start_at = 0x80200040u, vector_at = 0x80200050u, hit_at = 0x80200060u;
std::uint64_t traced = 0;

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        GroundGrid g = GroundGrid::distinct(128, 128);
        g.tiles.resize(256);  // 256 shared tiles, as a map has
        for (std::size_t i = 0; i < g.cells.size(); ++i) g.cells[i] = std::uint16_t(i % 256);
        for (std::size_t t = 0; t < g.tiles.size(); ++t)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) g.tiles[t].heights[r][c] = std::int8_t(40.0 * std::sin(0.3 * (c + t) + 0.7 * r));
        g.height_step = 0.5f;
        g.cells_at = 0x80400000u;
        g.tiles_at = 0x80410000u;
        translated::testing::plant_ground_grid(rdram, g);
        translated::testing::plant_ground_game_data(rdram);
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

std::vector<float> random_points() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> u(0.0f, 256.0f);
    std::vector<float> p(2048);
    for (float& v : p) v = u(random);
    return p;
}

void height_bench(benchmark::State& state, GeneratedFunction* f, bool trace) {
    Machine m;
    const std::vector<float> p = random_points();
    vantor::install_function_trace_hook([](const char*) { ++traced; });
    vantor::function_trace_mode.store(trace ? 2 : 0);
    std::size_t i = 0;
    for (auto _ : state) {
        mips::set_fpr_s(&m.ctx, 12, p[i]);
        mips::set_fpr_s(&m.ctx, 14, p[i + 1]);
        m.ctx.r[mips::a3] = mips::addr(sample_at);
        f(m.rdram, &m.ctx);
        benchmark::DoNotOptimize(mips::fpr_s(&m.ctx, 0));
        i = (i + 2) % p.size();
    }
    vantor::function_trace_mode.store(0);
}

void BM_FlatHeight(benchmark::State& state) { height_bench(state, func_8005C7E0, state.range(0) != 0); }
void BM_SmoothHeight(benchmark::State& state) { height_bench(state, func_8005CBD0, state.range(0) != 0); }
BENCHMARK(BM_FlatHeight)->Arg(0)->Arg(2);
BENCHMARK(BM_SmoothHeight)->Arg(0)->Arg(2);

// A segment of the given length in cells, diagonal, over the ground but
// under the tiles' floor bytes: it walks all of them and tests every tile.
void BM_Segment(benchmark::State& state) {
    Machine m;
    const float cells = float(state.range(0));
    const float length = 2.0f * cells / std::sqrt(2.0f);
    const float p[3] = {20.3f, -60.0f, 20.7f}, v[3] = {length, 0.0f, length};
    for (int k = 0; k < 3; ++k) {
        m.f32(start_at + 4 * k, p[k]);
        m.f32(vector_at + 4 * k, v[k]);
    }
    for (auto _ : state) benchmark::DoNotOptimize(m.call(func_8005D7A0, {start_at, vector_at, 0x80128C28u, hit_at}));
}
BENCHMARK(BM_Segment)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

