// The homing shots' path sweeps of one frame: 50 shots each sweeping the
// blocker list of 100 solid objects, every one a planted instance, half of
// them on the shots' paths; half the shots meet one and stop, the others
// walk the whole list (goal: under 1 ms a frame). Sphere-only models, and
// models whose box and cylinder parts decide: there the walking shots cross
// every bounding sphere on their path and miss its parts, the worst case.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "shots/shots.h"

using namespace translated::records;
using translated::testing::CollisionModelPart;

namespace {

constexpr std::uint32_t handler_vram = translated::testing::TaskMachine::handler_vram;
constexpr std::uint32_t blocks = 0x80600000u, hit = 0x8060F000u;
constexpr std::uint32_t instances = 0x80620000u, parts = 0x80630000u;
constexpr std::uint32_t shot_count = 50, object_count = 100;
constexpr float walking_x = 250.0f;

enum class Models { spheres, parts };

struct SweepMachine : translated::testing::BoundCameraWorld, translated::testing::TaskMachine {
    explicit SweepMachine(Models models) {
        translated::testing::plant_camera_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant_collision_game_data(rdram);
        call(func_80053E30, {});
        for (std::uint32_t i = 0; i < object_count; ++i) {
            const std::uint32_t task = call(func_800373BC, {handler_vram, 0, 0, 3});
            const std::uint32_t record = call(func_8003750C, {task});
            const std::uint32_t instance = instances + 0x100 * i;
            word(record + GameTaskRecord::instance, instance);
            const bool met = i % 2 == 0;
            if (models == Models::spheres) {
                // Even objects lie across the shots' paths, odd ones beside them.
                world.spheres.push_back({instance, met ? 0.0f : 500.0f, 0, 5.0f + 10.0f * i, 2});
            } else {
                // Even objects: a box beside the path and a cylinder on it.
                // Odd ones: the walking shots cross the sphere between the
                // box and the cylinder.
                const std::vector<CollisionModelPart> p = {
                    {CollisionPart::box, 0, {1.5f, -1, -1}, {2.5f, 1, 1}},
                    {CollisionPart::cylinder, 0, {met ? 0.0f : -2.0f, -1, 0}, {2, met ? 1.0f : 0.25f, 0}},
                };
                world.spheres.push_back({instance, met ? 0.0f : walking_x, 0, 5.0f + 10.0f * i, 3, p, parts + 0x100 * i});
            }
            call(func_80035A54, {static_cast<std::uint32_t>(mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list))), record});
        }
        world.plant_instances(rdram);
        for (std::uint32_t s = 0; s < shot_count; ++s) {
            const std::uint32_t D = block(s);
            // Even shots meet the first object on their path; odd ones miss
            // every object and walk the whole list.
            vec(D + ProjectileBlock::position, s % 2 == 0 ? 0.0f : walking_x, 0, 0);
            vec(D + ProjectileBlock::velocity, 0, 0, 300);
        }
    }
    static std::uint32_t block(std::uint32_t s) { return blocks + 0x100 * s; }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void vec(std::uint32_t a, float x, float y, float z) {
        f32(a, x);
        f32(a + 4, y);
        f32(a + 8, z);
    }
};

void sweep_frames(benchmark::State& state, Models models) {
    SweepMachine m(models);
    const auto head = static_cast<std::uint32_t>(mips::lhu(m.rdram, mips::addr(CameraGlobals::camera_blocker_list)));
    const std::uint32_t dt = std::bit_cast<std::uint32_t>(1.0f / 30);
    std::uint32_t met = 0;
    for (auto _ : state) {
        met = 0;
        for (std::uint32_t s = 0; s < shot_count; ++s)
            met += m.call(func_800562FC, {SweepMachine::block(s) + ProjectileBlock::position, 0xFFFF, dt, 0xFFFF}, {head, hit}) !=
                   0xFFFF;
        benchmark::ClobberMemory();
    }
    state.counters["shots_hitting"] = met;
}

void BM_HomingSweepsSphereOnly(benchmark::State& state) { sweep_frames(state, Models::spheres); }
BENCHMARK(BM_HomingSweepsSphereOnly)->Unit(benchmark::kMicrosecond);

void BM_HomingSweepsBoxAndCylinderParts(benchmark::State& state) { sweep_frames(state, Models::parts); }
BENCHMARK(BM_HomingSweepsBoxAndCylinderParts)->Unit(benchmark::kMicrosecond);

}  // namespace
