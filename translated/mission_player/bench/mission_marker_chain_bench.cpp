// The marker chain's frame with all 60 markers: laying (the newest
// stretched, the other 58 pulled over the target's four points and rebuilt)
// and dropping (every marker falling over the terrain's query and
// rebuilt), each with the 60 draws that follow (goal: a frame and its draws
// under 40 us together); the draws alone as well. The view looks away, so
// the draws stop at the visibility test.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "assets/tests/assets_frame_data.h"
#include "mission_player/mission_player.h"
#include "mission_player/tests/marker_chain_world.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/marker_chain.h"
#include "records/math_records.h"

using namespace translated::records;

namespace {

using C = MarkerChain;
using K = MarkerChainConstants;

struct ChainBound {
    translated::testing::CodeBinder binder;
    ChainBound() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct ChainMachine : ChainBound, translated::testing::TaskMachine {
    static constexpr std::uint32_t model = 0x80600100u, point = 0x80600200u, frame = 0x80600240u, pass = 0x80600280u;
    static constexpr std::uint32_t targets = 0x80600300u, camera = 0x80600400u, view = 0x80600600u, draw = 0x80600800u;

    ChainMachine() {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(32, 32);
        translated::testing::plant_ground_grid(rdram, grid);
        translated::testing::plant(rdram, assets_test::frame_game_data());
        marker_chain_test::plant_marker_chain_world(rdram, model, 500.0f);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        f32(camera + CameraRecord::position, 10.0f);
        f32(camera + CameraRecord::position + 4, -30.0f);
        f32(camera + CameraRecord::position + 8, 10.0f);
        assets_test::set_up_view(rdram, view);
        f32(view + view_record::matrix, -1.0f);
        f32(view + view_record::matrix + 32, -1.0f);
        word(draw, view);
        for (std::uint32_t j = 0; j < C::target_points; ++j) {
            f32(targets + C::target_point_size * j, 20.0f + 4.0f * static_cast<float>(j));
            f32(targets + C::target_point_size * j + 4, -15.0f);
            f32(targets + C::target_point_size * j + 8, 40.0f);
        }
        call(ovl0_func_8009F418, {});
        // Begun on a circle over the grid.
        for (std::uint32_t a = 0; a < C::start_frame_size; a += 4) word(frame + a, 0);
        f32(frame, 52.0f);
        f32(frame + 4, -20.0f);
        f32(frame + 8, 32.0f);
        call(ovl0_func_8009F570, {frame, 0, pass});
        // Around a circle over the grid, a unit a frame.
        for (int i = 1; i <= 300 && mips::lbu(rdram, mips::addr(C::at(C::count))) < C::marker_count; ++i) at(0.05f * static_cast<float>(i));
    }
    void at(float angle) {
        f32(point, 32.0f + 20.0f * std::cos(angle));
        f32(point + 4, -20.0f);
        f32(point + 8, 32.0f + 20.0f * std::sin(angle));
        call(ovl0_func_8009E6F8, {point, targets, std::bit_cast<std::uint32_t>(1.0f / 30)});
    }
    void frame_of(float dt) { call(ovl0_func_8009E6F8, {point, targets, std::bit_cast<std::uint32_t>(dt)}); }
    void draws() { call(ovl0_func_8009F03C, {draw}); }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
};

// A chain short of its sixty measures something else.
bool full(benchmark::State& state, const ChainMachine& m) {
    if (mips::lbu(m.rdram, mips::addr(C::at(C::count))) == C::marker_count) return true;
    state.SkipWithError("the chain did not reach its sixty markers");
    return false;
}

void per_call(benchmark::State& state) {
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChainLayingWithDraws(benchmark::State& state) {
    ChainMachine m;
    if (!full(state, m)) return;
    for (auto _ : state) {
        m.frame_of(1.0f / 30);
        m.draws();
    }
    per_call(state);
}
BENCHMARK(BM_ChainLayingWithDraws);

void BM_ChainDroppingWithDraws(benchmark::State& state) {
    ChainMachine m;
    if (!full(state, m)) return;
    m.call(ovl0_func_8009F600, {});
    // A step so small that the markers keep falling for the whole run.
    for (auto _ : state) {
        m.frame_of(1e-7f);
        m.draws();
    }
    per_call(state);
}
BENCHMARK(BM_ChainDroppingWithDraws);

void BM_ChainDraws(benchmark::State& state) {
    ChainMachine m;
    if (!full(state, m)) return;
    for (auto _ : state) m.draws();
    per_call(state);
}
BENCHMARK(BM_ChainDraws);

}  // namespace
