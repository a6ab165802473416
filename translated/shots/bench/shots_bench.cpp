// A frame of shots: the step of 60 shots with 20 solid objects on the
// blocker list, each one a planted instance's bounding sphere, with the number of
// tests made per frame (about a third of 60 x 20; goal: 0.2 ms a frame);
// and one step of a projectile over the same blockers.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "shots/tests/shots_game_data.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t handler_vram = translated::testing::TaskMachine::handler_vram;
// Scratch blocks for the calls: fire() fills args and firing, and each benchmark writes its time
// step to step_word.
constexpr std::uint32_t args = 0x80600000u, firing = 0x80600040u, step_word = 0x80600080u;

// Builds the world both benchmarks run in. The game data is planted first, then the terrain, then
// the 20 blockers, each with a task, a record and an instance address. The sphere list in world
// and the game's blocker list are filled side by side and must describe the same objects.
struct ShotMachine : translated::testing::BoundCameraWorld, translated::testing::TaskMachine {
    ShotMachine() {
        translated::testing::plant_camera_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        shots_test::plant_shots_game_data(rdram);
        // Shots that never shrink, on a ground far below.
        translated::testing::plant(rdram, {translated::testing::float_datum(ShotConstants::other_lifetime, 1e30f, "never shrinks"),
                                           translated::testing::float_datum(ShotConstants::player_lifetime, 1e30f, "never shrinks")});
        world.terrain = translated::testing::CameraWorld::plain_terrain(1e30f);
        world.plant_terrain(rdram);
        call(func_80053E30, {});
        for (std::uint32_t i = 0; i < 20; ++i) {
            const std::uint32_t task = call(func_800373BC, {handler_vram, 0, 0, 3});
            const std::uint32_t record = call(func_8003750C, {task});
            const std::uint32_t instance = 0x80620000u + 0x100 * i;
            word(record + GameTaskRecord::instance, instance);
            // Shots start at x = 0 and head along z, while these spheres of radius 10 stand at x =
            // 5000 to 6900, far off that line.
            world.spheres.push_back({instance, 5000.0f + 100 * i, 0, 0, 10});
            call(func_80035A54, {half(CameraGlobals::camera_blocker_list), record});
        }
        // Comes after the loop because it writes out the spheres gathered there.
        world.plant_instances(rdram);
    }
    std::uint32_t half(std::uint32_t a) { return mips::lhu(rdram, mips::addr(a)); }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void vec(std::uint32_t a, float x, float y, float z) {
        f32(a, x);
        f32(a + 4, y);
        f32(a + 8, z);
    }
    // Overwrites the same two blocks on every call, so each shot must be spawned before the next
    // fire(). The z argument sets only the starting position; direction and speed are the same for
    // all.
    void fire(std::uint32_t code, float z) {
        vec(firing + FiringFrame::position, 0, 0, z);
        vec(firing + FiringFrame::forward, 0, 0, 1);
        vec(firing + FiringFrame::up, 0, -1, 0);
        vec(firing + FiringFrame::velocity, 0, 0, 300);
        vec(args + SpawnArgs::scale, 1, 1, 1);
        word(args + SpawnArgs::frame, firing);
        f32(args + SpawnArgs::speed, 300);
        word(args + SpawnArgs::type_code, code);
        word(args + SpawnArgs::owner, 0xFFFF0000u);
        word(args + SpawnArgs::power, 0x00280000u);
    }
    // The segment tests of one call, counted as the routine starts.
    static inline std::size_t segment_tests = 0;
    // The hook is a plain function that receives only a name, so the count is kept in a static
    // member rather than in the machine. Names are compared as text, not by pointer.
    static void on_routine(const char* name) {
        if (std::strcmp(name, "func_8005F388") == 0) ++segment_tests;
    }
    // Tracing is on only while the body runs. Counting therefore happens outside the timed loop,
    // whose steps don't pay for the hook.
    template <typename Body>
    std::size_t tests_of(Body body) {
        segment_tests = 0;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
        body();
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        return segment_tests;
    }
};

void BM_ShotsFrame(benchmark::State& state) {
    ShotMachine m;
    for (std::uint32_t i = 0; i < 60; ++i) {
        // Code 1 is replaced by 0, so the mix is 0, 0, 2, 3, 4, 5, 6, 7 and repeats. Starting
        // points are 10 apart, from z = 0 to 590.
        m.fire(i % 8 == 1 ? 0 : i % 8, 10.0f * i);
        m.call(func_800373BC, {shot_handler, args, 2, 12});
    }
    m.f32(step_word, 1.0f / 30);
    std::uint32_t frame = 0;
    const auto step_all = [&] {
        // The counter runs on through the counted and the timed steps, so successive frames keep
        // passing through the phases.
        m.word(game_frame_counter, frame++);
        for (std::uint32_t list : {ObjectListHeads::other_shots, ObjectListHeads::shots})
            m.call(func_80035CAC, {m.half(ObjectListHeads::at(list)), task_msg_step, step_word});
    };
    // Three frames, one of each phase, give the tests a frame makes.
    const std::size_t made = m.tests_of([&] { step_all(), step_all(), step_all(); });
    for (auto _ : state) {
        step_all();
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
    // Averages the three counted frames. Testing every shot against every blocker would give 60 *
    // 20 = 1200.
    state.counters["tests_per_frame"] = double(made) / 3.0;
}
BENCHMARK(BM_ShotsFrame)->Unit(benchmark::kMicrosecond);

void BM_ProjectileStep(benchmark::State& state) {
    ShotMachine m;
    m.fire(9, 0);
    const std::uint32_t h = m.call(func_800373BC, {ProjectileData::handler, args, task_flag_heap_data, 12});
    // Follows the new task's handle to its record and from there to its data block, where the loop
    // resets the projectile.
    const std::uint32_t D = mips::lw(m.rdram, mips::addr(m.call(func_8003750C, {h}) + GameTaskRecord::data));
    m.f32(step_word, 1.0f / 30);
    for (auto _ : state) {
        // Position and velocity are put back before each step, so every iteration times the same
        // start. Otherwise the projectile would fly on, by 300 / 30 = 10 units a step at this
        // speed, and later iterations would measure another situation.
        m.vec(D + ProjectileData::position, 0, 0, 0);
        m.vec(D + ProjectileData::velocity, 0, 0, 300);
        m.call(func_80035CAC, {h, task_msg_step, step_word});
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProjectileStep)->Unit(benchmark::kMicrosecond);

}  // namespace

