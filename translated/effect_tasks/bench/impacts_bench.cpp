// Cost of the debris pieces and the random impacts' scan: a simulated frame
// of 200 pieces in flight and bouncing over a planted ground, each stepped
// by its handler's update (goal: under 0.5 ms; the pieces' records and
// blocks are laid out by hand, since the 192 task records could not hold
// 200 pieces and their emitters); one fruitless scan of 2000 named points
// that all lie behind the view, as it repeats every frame (goal: under
// 100 us).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/task_machine.h"
#include "effect_tasks/effect_tasks.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"

namespace {

using namespace translated::records;
using S = DebrisState;

constexpr std::uint32_t records_at = 0x80600000u, blocks_at = 0x80610000u, step = 0x80620000u, viewer = 0x80620100u;
constexpr std::uint32_t level = 0x80621000u, entries = 0x80622000u, points = 0x80630000u;
constexpr std::uint32_t pieces = 200, point_count = 2000;

struct ImpactMachine : translated::testing::TaskMachine {
    ImpactMachine() {
        translated::testing::bind_main_segment();
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid g = translated::testing::GroundGrid::distinct(16, 16);
        g.height_base = 7.0f;
        translated::testing::plant_ground_grid(rdram, g);
        put(unit_axis_half_angle, static_cast<float>(M_PI / 32768));
        put(normalised_axis_half_angle, static_cast<float>(M_PI / 32768));
        put(DebrisData::short_hop_time, 0.05f);
        put(DebrisData::short_hop_speed, 0.04f);
        put(DebrisData::rest_speed, 0.3f);
        put(DebrisData::bounce_lifetime, 0.375f);
        word(AimPointData::current_viewer, viewer);
        for (int k = 0; k < 12; ++k) put(viewer + AimPointData::viewer_matrix + mtx43::element(k), 0.0f);
        for (int k : {0, 4, 8}) put(viewer + AimPointData::viewer_matrix + mtx43::element(k), 1.0f);
    }
    void put(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

void BM_FrameOfDebrisPieces(benchmark::State& state) {
    ImpactMachine m;
    const auto start = [&](std::uint32_t i) {
        const std::uint32_t R = records_at + GameTaskRecord::size * i, D = blocks_at + S::size * i;
        m.word(R + GameTaskRecord::data, D);
        const float x = 2.0f + static_cast<float>(i % 14) * 2.0f, z = 6.0f + static_cast<float>(i / 14) * 1.5f;
        const float at[9] = {x, 3.0f, z, 0, 0, 1, 0, 1, 0};
        for (int k = 0; k < 9; ++k) m.put(D + 4 * k, at[k]);
        m.put(D + S::velocity, 0.5f);
        m.put(D + S::velocity + 4, -2.0f + 0.01f * static_cast<float>(i));
        m.put(D + S::velocity + 8, 0.25f);
        m.word(D + S::instance, 0);
        m.put(D + S::tumble_axis, 1.0f);
        m.put(D + S::tumble_axis + 4, 0.0f);
        m.put(D + S::tumble_axis + 8, 0.0f);
        m.put(D + S::tumble_rate, 300.0f);
        m.put(D + S::since_bounce, 0.0f);
        m.put(D + S::restitution, 0.5f);
        m.put(D + S::gravity, 9.0f);
        m.put(D + S::drag, 0.1f);
        m.put(D + S::lifetime, 1.0e9f);
    };
    for (std::uint32_t i = 0; i < pieces; ++i) start(i);
    m.put(step, 1.0f / 30);
    std::uint32_t frames = 0;
    for (auto _ : state) {
        // Thrown again every few seconds of game time, so that the frames
        // mix flight, bounces and rest.
        if (++frames % 150 == 0) {
            for (std::uint32_t i = 0; i < pieces; ++i) start(i);
        }
        for (std::uint32_t i = 0; i < pieces; ++i) {
            m.call(func_80064180, {records_at + GameTaskRecord::size * i, task_msg_step, step});
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameOfDebrisPieces)->Unit(benchmark::kMillisecond);

void BM_FruitlessScanOf2000Points(benchmark::State& state) {
    ImpactMachine m;
    m.word(mission_number, 13);
    m.put(RandomImpactData::range, 1.0e6f);
    m.word(ObjectGrid::address + ObjectGrid::level, level);
    m.word(level + LevelFile::section_count(LevelFile::points), point_count);
    m.word(level + LevelFile::section_table(LevelFile::points), entries);
    for (std::uint32_t i = 0; i < point_count; ++i) {
        const std::uint32_t e = points + 0x20 * i;
        m.word(entries + 4 * i, e);
        m.put(e + LevelPointRecord::position, static_cast<float>(i % 50));
        m.put(e + LevelPointRecord::position + 4, 0.0f);
        m.put(e + LevelPointRecord::position + 8, -1.0f - static_cast<float>(i / 50));
    }
    float clock = 1.0f;
    for (auto _ : state) {
        clock += 1.0f / 30;
        m.put(game_clock, clock);
        m.call(func_8006AE84, {});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FruitlessScanOf2000Points)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
