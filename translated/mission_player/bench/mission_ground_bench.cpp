// The ground routine of the player's object, ovl0_func_800A0334, over a
// sloping map grid: microseconds per call for class code 3 low enough to
// follow the terrain (two probes, the kept normals, both blends, a burst
// through the ground-effect spawner) and for class code 0 high over the ground
// (goal: under 3 us each); of the play-area limit, ovl0_func_8009F8A4,
// for an object outside the area that is turned back; and of the wreck
// step, ovl0_func_800A261C, sliding.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/task_machine.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

using namespace translated::records;

namespace {

using R = ObjectStateRecord;

struct GroundMachine : translated::testing::TaskMachine {
    static constexpr std::uint32_t record = R::at(0), state = record + R::start_block;
    static constexpr std::uint32_t camera = 0x80611000u, angles = 0x80620000u, bytes = 0x80620010u;

    explicit GroundMachine(std::uint16_t class_code, float height) {
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        translated::testing::plant_ground_game_data(rdram);
        translated::testing::GroundGrid grid = translated::testing::GroundGrid::distinct(8, 8);
        grid.height_step = 0.25f;
        for (int i = 0; i <= 32; ++i)
            for (int k = 0; k <= 32; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>(i));
        translated::testing::plant_ground_grid(rdram, grid);
        for (std::uint32_t f : {MissionAreaBounds::min_x, MissionAreaBounds::min_z, MissionAreaBounds::low})
            f32(MissionAreaBounds::at(f), -1000.0f);
        for (std::uint32_t f : {MissionAreaBounds::max_x, MissionAreaBounds::max_z, MissionAreaBounds::high})
            f32(MissionAreaBounds::at(f), 1000.0f);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        mips::sh(rdram, mips::addr(record + R::camera_set), class_code);
        mips::sh(rdram, mips::addr(record + R::camera_flags), R::camera_buttons_allowed);
        word(record + R::object_index, 0);
        f32(record + R::speed, 4.0f);
        f32(record + R::ceiling, 1000.0f);
        f32(record + R::forward + 8, 1.0f);
        f32(record + R::up + 4, 1.0f);
        // Over (6, 8), the near probe's terrain 3 units higher than height.
        mips::set_fpr_s(&ctx, 12, 6.0f);
        mips::set_fpr_s(&ctx, 14, 8.0f + 4.0f / 30);
        ctx.r[mips::a3] = 0;
        func_8005CBD0(rdram, &ctx);
        place(6.0f, mips::fpr_s(&ctx, 0) - height, 8.0f);
    }
    void place(float x, float y, float z) {
        f32(record + R::position, x);
        f32(record + R::position + 4, y);
        f32(record + R::position + 8, z);
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void ground(float dt) {
        call(ovl0_func_800A0334, {state, std::bit_cast<std::uint32_t>(dt), angles + 4, angles}, {angles + 8, bytes, bytes + 1});
    }
};

void report(benchmark::State& state) {
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GroundFollowingClass3(benchmark::State& state) {
    GroundMachine m(3, 3.25f);
    const float dt = 1.0f / 30;
    const std::uint32_t y = m.word(GroundMachine::record + R::position + 4);
    for (auto _ : state) {
        m.word(GroundMachine::record + R::position + 4, y);
        m.ground(dt);
    }
    report(state);
}
BENCHMARK(BM_GroundFollowingClass3);

void BM_GroundHighClass0(benchmark::State& state) {
    GroundMachine m(0, 20.0f);
    const float dt = 1.0f / 30;
    for (auto _ : state) m.ground(dt);
    report(state);
}
BENCHMARK(BM_GroundHighClass0);

void BM_PlayAreaLimitOutside(benchmark::State& state) {
    GroundMachine m(0, 20.0f);
    m.place(1500.0f, -20.0f, 300.0f);
    m.f32(GroundMachine::record + R::matrix, 1.0f);
    for (auto _ : state) m.call(ovl0_func_8009F8A4, {GroundMachine::state, std::bit_cast<std::uint32_t>(1.0f / 30)});
    report(state);
}
BENCHMARK(BM_PlayAreaLimitOutside);

// The wreck step sliding over the same terrain under an orbiting camera:
// the slide and its damping, the terrain, the turn, the publication and the
// view roll, the timer kept running.
void BM_WreckSliding(benchmark::State& state) {
    GroundMachine m(0, 0.0f);
    constexpr std::uint32_t instance = 0x80612000u;
    m.word(GroundMachine::record + R::model_instance, instance);
    mips::sh(m.rdram, mips::addr(GroundMachine::record + R::camera_flags), R::control_wrecked);
    mips::sh(m.rdram, mips::addr(GroundMachine::camera + CameraRecord::mode), CameraRecord::mode_orbit);
    const float dt = 1.0f / 30;
    for (auto _ : state) {
        m.f32(GroundMachine::record + R::state_timer, 5.0f);
        m.f32(GroundMachine::record + R::velocity, 2.0f);
        m.f32(GroundMachine::record + R::position, 6.0f);
        m.f32(GroundMachine::camera + CameraRecord::yaw_rate, 0.5f);
        m.call(ovl0_func_800A261C, {GroundMachine::state, std::bit_cast<std::uint32_t>(dt)});
    }
    report(state);
}
BENCHMARK(BM_WreckSliding);

}  // namespace

BENCHMARK_MAIN();
