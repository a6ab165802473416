#pragma once
// The mission's frame over the cameras' world: the views as a mission
// starts them, the craft's effect set with no tasks, an empty model
// registry, a display-list pool, every object group a list of its own, the
// phase constants planted, the level's link-node table with no terrain
// cells, and a frame cap: a request handler that ends the loop after
// frame_cap frames, so that no run can hang a test.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "assets/assets.h"
#include "camera/tests/camera_fixture.h"
#include "level/level.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/render_state.h"
#include "tasks/tasks.h"

namespace mission_frame_test {

using namespace translated::records;
using M = MissionFrame;

// A request handler takes the bit's number and the frame step's bits and
// gives 1 when done.
inline constexpr translated::testing::RegisterUse request_reads[] = {{translated::testing::reg_a0, "the bit's number"},
                                                                     {translated::testing::reg_a1, "the frame step's bits"}};
inline constexpr translated::testing::RegisterUse request_sets[] = {{translated::testing::reg_v0, "1 done, 0 again next frame"}};

// No display thread runs: each wait for a retrace (func_80016770) stands
// for one that has taken the shown framebuffers off the screen and handed
// the deferred graphics task over.
inline void stand_for_retrace(std::uint8_t* rdram, std::string_view entered) {
    if (entered != "func_80016770") return;
    for (std::uint32_t i = 0; i < FramebufferRing::slots; ++i) mips::sb(rdram, mips::addr(FramebufferRing::at(FramebufferRing::states) + i), 0);
    mips::sb(rdram, mips::addr(RenderState::at(RenderState::submission_waiting)), 0);
}

// The graphics set-up's two matrix areas, the frame's matrices written
// from the first.
inline void plant_matrix_areas(std::uint8_t* rdram, const std::uint32_t (&areas)[2]) {
    translated::testing::plant(rdram, {{RenderState::at(RenderState::matrix_areas), areas[0], 4, "the first matrix area"},
                                       {RenderState::at(RenderState::matrix_areas) + 4, areas[1], 4, "the second"},
                                       {matrix_write_ptr, areas[0], 4, "the frame's matrices from the first"}});
}

// The frame step's measure: t seconds since the last frame (ticks over
// ticks per second) and display periods of q seconds.
inline void plant_frame_time(std::uint8_t* rdram, std::uint32_t ticks, std::uint32_t ticks_per_second, float q) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {{RenderState::at(RenderState::submission_outstanding), 0, 1, "nothing outstanding"},
                                       {RenderState::at(RenderState::retrace_interval), ticks, 4, "the ticks since the last frame"},
                                       {FrameCycleData::ticks_per_second, ticks_per_second, 4, "the ticks of a second"},
                                       {tv_index, 0, 1, "the first television standard"},
                                       float_datum(frame_time_other, q, "the display period"),
                                       float_datum(FrameCycleData::period_divisor, 1.0f, "periods as they are")});
}
// The step's rounding fraction and its limits.
inline void plant_step_rule(std::uint8_t* rdram, float fraction, float lower, float upper) {
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(MissionFrame::step_rounding_fraction, fraction, "the rounding fraction"),
                                       float_datum(MissionFrame::step_lower, lower, "the least step"),
                                       float_datum(MissionFrame::step_upper, upper, "the most step")});
}

class MissionWorld : public camera_test::CameraTest {
protected:
    static constexpr std::uint32_t descriptor_at = 0x80620000u;
    static constexpr std::uint32_t pool_at = 0x80700000u;
    static constexpr std::uint32_t cap_handler = 0x800F7000u;
    static constexpr std::uint32_t cap_bit = 5;
    static constexpr std::uint32_t matrix_areas[2] = {0x80500000u, 0x80502000u};
    // As many as one light can take.
    static constexpr std::uint32_t link_nodes = 64;

    // Stand-ins a test adds before the world binds.
    virtual void add_world_stand_ins() {}

    void SetUp() override {
        stand_ins.add({"CAP", cap_handler, translated::section_overlay0, 0, {}, {0}, {},
                       [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                           steps.push_back(r.a_float(1));
                           if (++frames_seen >= frame_cap) write_u32(mission_flags, read_u32(mission_flags) | mission_flag_leave);
                       }},
                      cap_contract_);
        add_world_stand_ins();
        CameraTest::SetUp();
        if (HasFatalFailure()) return;
        call(func_8004DBE0);  // the model registry, empty
        // Every mission's terrain load makes the link table that lights and
        // level records file their nodes from; no level runs without one.
        call_v0(func_800392C0, {link_nodes});
        plant_matrix_areas(rdram, matrix_areas);
        translated::testing::thread_block_pool(rdram, &ctx, pool_at, 256);
        write_u32(descriptor_at, 0);
        write_u32(CraftEffectSet::at(0) + CraftEffectSet::descriptor, descriptor_at);
        write_u32(CraftEffectSet::at(0) + CraftEffectSet::first_handles, descriptor_at + 4);
        write_u32(CraftEffectSet::at(0) + CraftEffectSet::second_handles, descriptor_at + 4);
        write_u16(BootConfig::address + BootConfig::width, 320);
        write_u16(BootConfig::address + BootConfig::height, 240);
        write_float(M::letterbox_range, 0.5f);
        write_float(M::letterbox_angle, 40.0f);
        write_float(M::normal_range, 1.0f);
        write_float(M::normal_angle, 60.0f);
        write_u32(mission_flags, 0);
        write_u8(M::player_index, 0);
        write_u8(GamePlayState::address + GamePlayState::tries_left, 3);
        write_u8(M::phase_step, 5);
        write_float(M::phase_timer, 9.0f);
        write_u32(GameProgress::address + GameProgress::flags, 0);
        requests({{cap_bit, cap_handler}});
        write_u32(CameraGlobals::mission_event_flags, 1u << cap_bit);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), call_v0(func_800359C8, {0}));
        write_u16(M::view_task, no_task);
        stand_ins.clear();
    }

    struct Request {
        std::uint32_t bit, handler;
    };
    void requests(const std::vector<Request>& entries) {
        std::uint32_t i = 0;
        for (const Request& e : entries) {
            write_u8(MissionRequestTable::at(i) + MissionRequestTable::bit_number, e.bit);
            write_u32(MissionRequestTable::at(i) + MissionRequestTable::handler, e.handler);
            ++i;
        }
        write_u8(MissionRequestTable::at(i) + MissionRequestTable::bit_number, MissionRequestTable::end_marker);
    }
    void frame_time(std::uint32_t ticks, std::uint32_t ticks_per_second, float q) {
        plant_frame_time(rdram, ticks, ticks_per_second, q);
    }
    void step_rule(float fraction, float lower, float upper) { plant_step_rule(rdram, fraction, lower, upper); }
    // The frames most tests run: phase 2, which has no step of its own, at
    // sixty frames a second, the steps rounded to a quarter period and kept
    // between a hundred and twentieth and four sixtieths of a second.
    void plain_frames() {
        write_u32(CameraGlobals::mission_end_code, 2);
        frame_time(1, 60, 1.0f / 60);
        step_rule(0.25f, 1.0f / 120, 4.0f / 60);
    }
    // The loop run for `frames` frames, the calls of the named routines
    // kept, no display thread running.
    std::vector<translated::testing::RecordedCall> run(std::uint32_t frames, std::initializer_list<std::string_view> names) {
        frame_cap = frames;
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.entered = [this](std::string_view name) { stand_for_retrace(rdram, name); };
        recorder.trace(true);
        call(ovl0_func_800EC264);
        recorder.trace(false);
        EXPECT_EQ(frames_seen, frames);
        return recorder.named(names);
    }
    std::uint32_t phase() const { return read_u32(CameraGlobals::mission_end_code); }
    std::uint32_t group(std::uint32_t g) const { return read_u16(ObjectListHeads::at(g)); }

    std::vector<float> steps;  // the frame steps the cap saw
    std::uint32_t frames_seen = 0, frame_cap = 1;

private:
    translated::testing::StandInContract cap_contract_{cap_handler, "the tests' frame cap", translated::section_overlay0,
                                                       request_reads, 0, request_sets};
};

}  // namespace mission_frame_test
