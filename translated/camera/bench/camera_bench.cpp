// A frame of the cameras: func_8004ABF0 with all ten cameras of the view in
// use (chasing, attached, orbiting, free, blending) and 20 solid objects on
// the blocker list, the objects real instances; the time is a frame's (goal:
// 20 us); the aim and look-around of one camera; and the drawing passes of
// one view.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "camera/camera.h"
#include "display_list/display_list.h"
#include "records/boot_config.h"
#include "records/frame_lists.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "aesk_testing/translated/view_game_data.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t handler_vram = translated::testing::TaskMachine::handler_vram;
// Two matrices 0x40 bytes apart; each takes 12 floats, 48 bytes, so they do not overlap.
constexpr std::uint32_t anchor_at = 0x80600000u, target_at = 0x80600040u;

// Joins the camera world and the task machine on one RDRAM. The constructor puts the game data and
// a 320 by 224 screen in place before it calls func_8004745C.
struct CameraMachine : translated::testing::BoundCameraWorld, translated::testing::TaskMachine {
    CameraMachine() {
        translated::testing::plant_camera_game_data(rdram);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::width), 320);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::height), 224);
        call(func_8004745C, {});
    }
    void f32(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    void vec(std::uint32_t a, float x, float y, float z) {
        f32(a, x);
        f32(a + 4, y);
        f32(a + 8, z);
    }
    void u16(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    // Writes a 3 by 3 identity in words 0 to 8, with the ones at 0, 4 and 8, and the position in
    // words 9 to 11, from byte 36. The loop also zeroes the position words, so vec has to come
    // after it.
    void identity(std::uint32_t m, float x, float y, float z) {
        for (int k = 0; k < 12; ++k) f32(m + 4 * k, (k == 0 || k == 4 || k == 8) ? 1.0f : 0.0f);
        vec(m + 36, x, y, z);
    }
};

void BM_CameraFrame(benchmark::State& state) {
    CameraMachine m;
    m.world.plant_terrain(m.rdram);
    m.identity(anchor_at, 0, 900, 0);
    m.identity(target_at, 0, 900, 200);
    // Each pair is the kind and the mode of one camera, in the order the loop below fills them.
    const std::uint32_t kinds[10][2] = {{3, 1}, {1, 1}, {0, 0}, {2, 1}, {3, 1}, {0, 4}, {4, 1}, {0, 4}, {3, 1}, {2, 1}};
    for (std::uint32_t i = 0; i < 10; ++i) {
        // Cameras 0 to 5 go to the preset bank and 6 to 9 to slots 0 to 3 of the special bank,
        // where they also get the special flag.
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
        // A duration of 1e9 is far more than the loop's steps of 1/30 add up to, so a blend stays
        // under way for the whole run.
        m.f32(c + CameraRecord::blend_duration, 1e9f);
        m.word(c + CameraRecord::blend_source, PresetCameraBank::at(0, 1));
        m.word(c + CameraRecord::blend_destination, PresetCameraBank::at(0, 2));
    }
    const std::uint32_t current = PresetCameraBank::at(0, 0);
    // Rewrites the flags of camera 0 to add the line-of-sight check. It has to follow the loop,
    // which would otherwise overwrite it.
    m.u16(current + CameraRecord::flags, CameraRecord::flag_in_use | CameraRecord::flag_line_of_sight);
    // Twenty solid objects, none on the line of sight, so that every one is tested.
    std::uint32_t list = no_task;
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::uint32_t task = m.call(func_800373BC, {handler_vram, 0, 0, 3});
        const std::uint32_t record = m.call(func_8003750C, {task});
        const std::uint32_t instance = 0x80620000u + 0x100 * i;
        m.word(record + GameTaskRecord::instance, instance);
        // The spheres stand at 5000, 5100 and so on up to 6900, while the cameras start between 0
        // and 90 along x.
        m.world.spheres.push_back({instance, 5000.0f + 100 * i, 0, 0, 10});
        // The first task creates the list and its handle is kept; the other 19 records are added
        // to that list.
        if (list == no_task) list = m.call(func_80037558, {0, task});
        else m.call(func_80035A54, {list, record});
    }
    m.u16(CameraGlobals::camera_blocker_list, list);
    // Called after the loop, when all twenty spheres are in the world.
    m.world.plant_instances(m.rdram);
    for (auto _ : state) {
        // Set again for every frame, because f12 is an argument register that the callee may
        // overwrite. The cameras are not put back, so each frame goes on from the state the last
        // one left. The clear below is inside the timed part and counts towards the result.
        m.ctx.f[12].fl = 1.0f / 30;
        func_8004ABF0(m.rdram, &m.ctx);
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);

// One aim of a mode-1 chase camera that must turn and roll each time (goal:
// 2 us): its matrix is put back before every call.
void BM_AimChaseTurnAndRoll(benchmark::State& state) {
    CameraMachine m;
    m.identity(target_at, 30, 900, 200);
    // The watched matrix rolled a little about z.
    m.f32(target_at + 0, 0.9950042f);
    // These are the cosine and sine of 0.1 radian, about 5.7 degrees, in the upper left 2 by 2
    // part of the matrix; the z row stays as identity wrote it.
    m.f32(target_at + 4, -0.0998334f);
    m.f32(target_at + 12, 0.0998334f);
    m.f32(target_at + 16, 0.9950042f);
    const std::uint32_t c = PresetCameraBank::at(0, 1);
    m.u16(c + CameraRecord::flags, CameraRecord::flag_in_use);
    m.u16(c + CameraRecord::kind, CameraRecord::kind_chase);
    m.u16(c + CameraRecord::mode, CameraRecord::mode_turn_toward);
    m.word(c + CameraRecord::target, target_at);
    m.f32(c + CameraRecord::roll_weight, 0.5f);
    // The time step travels as raw float bits in a2: under the o32 convention a float goes in an
    // integer register when the first argument is not a float. func_8004ABF0 takes its step first
    // and so gets it in f12.
    const std::uint32_t args[3] = {CameraViewRecord::address, c, std::bit_cast<std::uint32_t>(1.0f / 30)};
    for (auto _ : state) {
        m.identity(c + CameraRecord::matrix, 0, 850, -300);
        // The argument registers are loaded before every call, since the callee may change them.
        // sx32 sign-extends each word, the form a 64-bit MIPS register holds a 32-bit value in.
        for (int k = 0; k < 3; ++k) m.ctx.r[mips::a0 + k] = mips::sx32(args[k]);
        func_800455C8(m.rdram, &m.ctx);
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AimChaseTurnAndRoll)->Unit(benchmark::kNanosecond);

// One aim of a blend camera half-way between two ends whose angles are
// interpolated (goal: 2 us).
void BM_AimBlend(benchmark::State& state) {
    CameraMachine m;
    const std::uint32_t a = PresetCameraBank::at(0, 1), b = PresetCameraBank::at(0, 2), c = SpecialCameraBank::at(0, 0);
    m.identity(a + CameraRecord::matrix, 0, 900, 0);
    m.identity(b + CameraRecord::matrix, 100, 900, 0);
    // Turns the second end a quarter turn about y: its rows become (0, 0, 1), (0, 1, 0) and (-1,
    // 0, 0), the middle one left from identity. The two ends thus differ by 90 degrees and by 100
    // units in x.
    m.f32(b + CameraRecord::matrix + 0, 0.0f);
    m.f32(b + CameraRecord::matrix + 8, 1.0f);
    m.f32(b + CameraRecord::matrix + 24, -1.0f);
    m.f32(b + CameraRecord::matrix + 32, 0.0f);
    m.u16(c + CameraRecord::flags, CameraRecord::flag_in_use);
    m.u16(c + CameraRecord::kind, CameraRecord::kind_blend);
    m.word(c + CameraRecord::blend_source, a);
    m.word(c + CameraRecord::blend_destination, b);
    m.f32(c + CameraRecord::blend_elapsed, 0.5f);
    m.f32(c + CameraRecord::blend_duration, 1.0f);
    const std::uint32_t args[3] = {CameraViewRecord::address, c, std::bit_cast<std::uint32_t>(1.0f / 30)};
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) m.ctx.r[mips::a0 + k] = mips::sx32(args[k]);
        func_800455C8(m.rdram, &m.ctx);
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AimBlend)->Unit(benchmark::kNanosecond);

// One look-around of the current camera steered by a held stick.
void BM_LookAround(benchmark::State& state) {
    CameraMachine m;
    const std::uint32_t c = PresetCameraBank::at(0, 1);
    // The steered camera is made the view's current one, and the object state, the button mask and
    // the stick values are set to match before the loop. They are written once and held through
    // all iterations.
    m.word(CameraViewRecord::address + CameraViewRecord::current_camera, c);
    m.u16(c + CameraRecord::flags, CameraRecord::flag_in_use);
    m.u16(c + CameraRecord::mode, 1);
    m.identity(c + CameraRecord::matrix, 0, 850, -300);
    m.u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::camera_buttons_allowed);
    m.u16(CameraGlobals::player_buttons_table + PadCopy::buttons, translated::testing::CameraGameData::look_around_mask);
    m.f32(CameraGlobals::camera_stick_values, 0.5f);
    m.f32(CameraGlobals::camera_stick_values + 4, -0.25f);
    for (auto _ : state) {
        m.ctx.r[mips::a0] = mips::sx32(c);
        m.ctx.r[mips::a1] = mips::sx32(std::bit_cast<std::uint32_t>(1.0f / 30));
        func_80046670(m.rdram, &m.ctx);
        m.stand_ins.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LookAround)->Unit(benchmark::kNanosecond);

// The drawing passes of one view: all five, on the real 3D view set-up, each
// layer an empty model tree; the frame's blocks go back between iterations
// (goal: 50 us).
void BM_ViewPasses(benchmark::State& state) {
    CameraMachine m;
    constexpr std::uint32_t pool = 0x80680000u, nodes = 0x80630000u;
    translated::testing::thread_block_pool(m.rdram, &m.ctx, pool, 256);
    translated::testing::plant_view_game_data(m.rdram);
    m.word(RenderState::at(RenderState::width), 320);
    m.word(RenderState::at(RenderState::height), 240);
    m.word(RenderState::at(RenderState::full_frame_height), 240);
    m.f32(RenderState::at(RenderState::aspect_scale), 1.0f);
    // A 16-bit depth image of 320 by 240 takes 0x25800 bytes, so one placed here ends exactly at
    // 0x80400000.
    m.word(RenderState::at(RenderState::depth_image), 0x803DA800u);
    const std::uint32_t v = CameraViewRecord::address;
    for (std::uint32_t k = 0; k < 5; ++k) {
        const std::uint32_t node = nodes + 0x100 * k;
        // Zeroing the whole node first leaves it without links or content, so each pass walks an
        // empty tree. The ones then go 16 bytes apart, at words 0, 4 and 8, the same diagonal that
        // identity writes.
        for (std::uint32_t b = 0; b < ModelNode::size; b += 4) m.word(node + b, 0);
        for (std::uint32_t d = 0; d < 3; ++d) m.f32(node + ModelNode::matrix + 16 * d, 1.0f);
        // Layer 0 has a field of its own; layers 1 to 4 fill more_layers from its first word, so k
        // = 4 lands at offset 12.
        m.word(k == 0 ? v + CameraViewRecord::draw_layer : v + CameraViewRecord::more_layers + 4 * (k - 1), node);
    }
    for (auto _ : state) {
        // The matrix pointer and both counters are rewound for each frame. Without this, matrices
        // and list entries would pile up from one iteration to the next.
        m.word(matrix_write_ptr, 0x80700000u);
        m.word(view_count, 0);
        m.word(MeshDeferredList::count, 0);
        m.word(CameraViewRecord::address + CameraViewRecord::draw_layer, nodes);
        m.call(func_8004A484, {});
        state.PauseTiming();
        m.stand_ins.clear();
        // Gives the frame's blocks back to the pool of 256, which would run dry over many
        // iterations. Timing is paused around it, so the result covers the passes and the small
        // resets before them.
        func_800080D4(m.rdram, &m.ctx);
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewPasses)->Unit(benchmark::kMicrosecond);

}  // namespace
