// One frame of the mission's loop over the cameras' world, with 200 tasks
// of the trivial handler spread over the update and draw groups and the
// neighbours as they have landed; the loop's own work is the goal (below
// 0.1 ms a frame), the neighbours' counted with it. The routines entered in
// a frame are counted too. No display thread runs: each wait for a retrace
// stands for one that has freed the shown framebuffers and handed the
// deferred graphics task over.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_machine.h"
#include "assets/assets.h"
#include "camera/camera.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/boot_config.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/frame_lists.h"
#include "records/frame_cycle.h"
#include "records/framebuffer_ring.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/render_state.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using M = MissionFrame;

constexpr std::uint32_t cap_handler = 0x800F7000u;
constexpr std::uint32_t cap_bit = 5;
constexpr std::uint32_t descriptor_at = 0x80620000u;
constexpr std::uint32_t pool_at = 0x80700000u;
constexpr std::uint32_t matrix_areas[2] = {0x80500000u, 0x80502000u};

std::uint8_t* traced_rdram = nullptr;
std::uint64_t entered = 0;

// A routine entered: counted, and a retrace wait answered.
void on_routine(const char* name) {
    ++entered;
    if (std::string_view(name) != "func_80016770") return;
    for (std::uint32_t i = 0; i < FramebufferRing::slots; ++i) {
        mips::sb(traced_rdram, mips::addr(FramebufferRing::at(FramebufferRing::states) + i), 0);
    }
    mips::sb(traced_rdram, mips::addr(RenderState::at(RenderState::submission_waiting)), 0);
}

// Each frame ends the loop: the request handler is the frame's cap.
void cap(std::uint8_t* rdram, RegisterContext* ctx) {
    const mips::gpr flags = mips::addr(mission_flags);
    mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_leave);
    ctx->r[mips::v0] = 0;
}

struct MissionMachine : translated::testing::TaskMachine {
    translated::testing::CameraWorld world;
    translated::testing::StandIns stand_ins;
    translated::testing::CodeBinder binder;

    MissionMachine() : binder((world.add_stand_ins(stand_ins), world.entries(stand_ins))) {
        binder.install();
        binder.bind_overlay(missions_overlay);
        // The binder starts the lookup over: the tasks' handler again.
        vantor::bind_function_address(handler_vram, trivial_handler);
        vantor::bind_function_address(cap_handler, cap);
        translated::testing::plant_camera_game_data(rdram);
        world.plant_terrain(rdram);
        mips::sh(rdram, mips::addr(CameraGlobals::camera_blocker_list), no_task);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::width), 320);
        mips::sh(rdram, mips::addr(BootConfig::address + BootConfig::height), 240);
        call(func_8004745C, {});
        call(func_8004DBE0, {});
        word(RenderState::at(RenderState::matrix_areas), matrix_areas[0]);
        word(RenderState::at(RenderState::matrix_areas) + 4, matrix_areas[1]);
        translated::testing::thread_block_pool(rdram, &ctx, pool_at, 256);
        word(descriptor_at, 0);
        word(CraftEffectSet::at(0) + CraftEffectSet::descriptor, descriptor_at);
        word(CraftEffectSet::at(0) + CraftEffectSet::first_handles, descriptor_at + 4);
        word(CraftEffectSet::at(0) + CraftEffectSet::second_handles, descriptor_at + 4);
        mips::sb(rdram, mips::addr(MissionRequestTable::at(0) + MissionRequestTable::bit_number), cap_bit);
        word(MissionRequestTable::at(0) + MissionRequestTable::handler, cap_handler);
        mips::sb(rdram, mips::addr(MissionRequestTable::at(1) + MissionRequestTable::bit_number), MissionRequestTable::end_marker);
        word(CameraGlobals::mission_end_code, 2);  // a phase without a step
        word(GameProgress::address + GameProgress::flags, 0);
        mips::sh(rdram, mips::addr(M::view_task), no_task);
        mips::sb(rdram, mips::addr(tv_index), 0);
        word(FrameCycleData::ticks_per_second, 60);
        word(RenderState::at(RenderState::retrace_interval), 1);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            mips::sh(rdram, mips::addr(ObjectListHeads::at(g)), call(func_800359C8, {0}));
        }
        // 200 tasks over the groups that hear the update or the draw.
        for (std::uint32_t i = 0; i < 200; ++i) {
            const std::uint32_t g = i % 2 == 0 ? M::updated_groups[i / 2 % std::size(M::updated_groups)]
                                               : M::drawn_groups[i / 2 % std::size(M::drawn_groups)];
            const std::uint32_t task = call(func_800373BC, {handler_vram, 0, 0, 3});
            call(func_80035A54, {mips::lo32(mips::lhu(rdram, mips::addr(ObjectListHeads::at(g)))), call(func_8003750C, {task})});
        }
    }
    void frame() {
        word(mission_flags, 0);
        word(CameraGlobals::mission_event_flags, 1u << cap_bit);
        word(M::blank_frames, 0);
        mips::sb(rdram, mips::addr(RenderState::at(RenderState::submission_outstanding)), 0);
        call(ovl0_func_800EC264, {});
    }
};

void BM_MissionFrame(benchmark::State& state) {
    MissionMachine m;
    traced_rdram = m.rdram;
    vantor::install_function_trace_hook(on_routine);
    vantor::function_trace_mode = 1;
    m.frame();
    entered = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        m.frame();
        ++frames;
    }
    state.counters["routines_per_frame"] = frames ? static_cast<double>(entered) / static_cast<double>(frames) : 0.0;
    vantor::function_trace_mode = 0;
    vantor::install_function_trace_hook(nullptr);
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
