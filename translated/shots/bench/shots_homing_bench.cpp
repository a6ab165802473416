// The homing shots' path sweeps of one frame: 50 shots each sweeping the
// blocker list of 100 solid objects, every one a planted instance's
// bounding sphere, half of them on the shots' path; half the shots meet one
// and stop, the others walk the whole list (goal: under 1 ms a frame).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "records/camera.h"
#include "records/collision.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "shots/shots.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t handler_vram = translated::testing::TaskMachine::handler_vram;
constexpr std::uint32_t blocks = 0x80600000u, hit = 0x8060F000u;
constexpr std::uint32_t shot_count = 50, object_count = 100;

// The stand-ins and their table come first: the binder starts the lookup over.
struct WorldBound {
    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    WorldBound() : binder((world.add_stand_ins(stand_ins), world.entries(stand_ins))) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct SweepMachine : WorldBound, translated::testing::TaskMachine {
    SweepMachine() {
        translated::testing::plant_camera_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        call(func_80053E30, {});
        for (std::uint32_t i = 0; i < object_count; ++i) {
            const std::uint32_t task = call(func_800373BC, {handler_vram, 0, 0, 3});
            const std::uint32_t record = call(func_8003750C, {task});
            const std::uint32_t instance = 0x80620000u + 0x100 * i;
            word(record + GameTaskRecord::instance, instance);
            // Even objects lie across the shots' paths, odd ones beside them.
            const float x = (i % 2 == 0) ? 0.0f : 500.0f;
            world.spheres.push_back({instance, x, 0, 5.0f + 10.0f * i, 2});
            call(func_80035A54, {static_cast<std::uint32_t>(mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list))), record});
        }
        world.plant_instances(rdram);
        for (std::uint32_t s = 0; s < shot_count; ++s) {
            const std::uint32_t D = block(s);
            // Even shots meet the first object on their path; odd ones miss
            // every object and walk the whole list.
            vec(D + ProjectileBlock::position, s % 2 == 0 ? 0.0f : 250.0f, 0, 0);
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

void BM_HomingSweepsSphereOnly(benchmark::State& state) {
    SweepMachine m;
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
BENCHMARK(BM_HomingSweepsSphereOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
