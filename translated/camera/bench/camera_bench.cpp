// A frame of the cameras: func_8004ABF0 with all ten cameras of the view in
// use (chasing, attached, orbiting, free, blending) and 20 solid objects on
// the blocker list, every query a stand-in; the time is a frame's (goal:
// 20 us).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "camera/camera.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t handler_vram = translated::testing::TaskMachine::handler_vram;
constexpr std::uint32_t anchor_at = 0x80600000u, target_at = 0x80600040u;

// The stand-ins and their table come first: the binder starts the lookup over.
struct CameraWorldBound {
    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;
    CameraWorldBound() : binder((world.add_stand_ins(stand_ins), stand_ins.entries())) {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct CameraMachine : CameraWorldBound, translated::testing::TaskMachine {
    CameraMachine() {
        translated::testing::plant_camera_game_data(rdram);
        call(func_8004745C, {});
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void vec(std::uint32_t a, float x, float y, float z) {
        f32(a, x);
        f32(a + 4, y);
        f32(a + 8, z);
    }
    void u16(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void identity(std::uint32_t m, float x, float y, float z) {
        for (int k = 0; k < 12; ++k) f32(m + 4 * k, (k == 0 || k == 4 || k == 8) ? 1.0f : 0.0f);
        vec(m + 36, x, y, z);
    }
};

void BM_CameraFrame(benchmark::State& state) {
    CameraMachine m;
    m.world.ground.base = 1000.0f;
    m.identity(anchor_at, 0, 900, 0);
    m.identity(target_at, 0, 900, 200);
    const std::uint32_t kinds[10][2] = {{3, 1}, {1, 1}, {0, 0}, {2, 1}, {3, 1}, {0, 4}, {4, 1}, {0, 4}, {3, 1}, {2, 1}};
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t c = i < 6 ? PresetCameraBank::at(0, i) : SpecialCameraBank::at(0, i - 6);
        m.u16(c + CameraRecord::flags, CameraRecord::flag_in_use | (i < 6 ? 0 : CameraRecord::flag_special));
        m.u16(c + CameraRecord::kind, kinds[i][0]);
        m.u16(c + CameraRecord::mode, kinds[i][1]);
        m.word(c + CameraRecord::anchor, anchor_at);
        m.word(c + CameraRecord::target, target_at);
        m.vec(c + CameraRecord::position, 10.0f * i, 850, -300);
        m.f32(c + CameraRecord::distance, 120);
        m.f32(c + CameraRecord::gain, 2);
        m.f32(c + CameraRecord::yaw_rate, 0.5f);
        m.f32(c + CameraRecord::blend_duration, 1e9f);
        m.word(c + CameraRecord::blend_source, PresetCameraBank::at(0, 1));
        m.word(c + CameraRecord::blend_destination, PresetCameraBank::at(0, 2));
    }
    const std::uint32_t current = PresetCameraBank::at(0, 0);
    m.u16(current + CameraRecord::flags, CameraRecord::flag_in_use | CameraRecord::flag_line_of_sight);
    // Twenty solid objects, none on the line of sight, so that every one is tested.
    std::uint32_t list = no_task;
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::uint32_t task = m.call(func_800373BC, {handler_vram, 0, 0, 3});
        const std::uint32_t record = m.call(func_8003750C, {task});
        const std::uint32_t instance = 0x80620000u + 0x100 * i;
        m.word(record + GameTaskRecord::instance, instance);
        m.world.spheres.push_back({instance, 5000.0f + 100 * i, 0, 0, 10});
        if (list == no_task) list = m.call(func_80037558, {0, task});
        else m.call(func_80035A54, {list, record});
    }
    m.u16(CameraGlobals::camera_blocker_list, list);
    for (auto _ : state) {
        m.ctx.f[12].fl = 1.0f / 30;
        func_8004ABF0(m.rdram, &m.ctx);
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
