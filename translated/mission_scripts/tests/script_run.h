#pragma once
// A mission's script run by the landed frame loop over the mission world:
// the mission started as its set-up ends (slots disarmed, variables, clocks
// and timers cleared, then the set-up hook with the mission's row of the
// routine table), then the loop at a fixed frame time until the frame cap,
// then the end hook. A request handler of the test's own runs first in
// every frame and plants the scenario's variables as the mission clock
// passes their times, and ends the play phase once a loss or the goal is
// asked for; the effects the script asks for are kept with the mission
// clock at which they were asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_script_values.h"
#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_scripts/tests/script_fixture.h"

namespace mission_scripts_test {

// What a script asked for, and when.
struct Effect {
    std::string what;
    std::uint32_t value = 0, second = 0;
    float at = 0.0f;  // the mission clock, not compared
    bool operator==(const Effect& o) const { return what == o.what && value == o.value && second == o.second; }
};
inline std::ostream& operator<<(std::ostream& o, const Effect& e) {
    return o << e.what << "(" << e.value << ", " << e.second << ") at " << e.at;
}
inline Effect line(std::uint32_t clip, float wait) { return {"line", clip, std::bit_cast<std::uint32_t>(wait)}; }
inline Effect loss() { return {"loss"}; }
inline Effect goal() { return {"goal"}; }

// A variable planted once the mission clock has reached `at`.
struct Plant {
    float at;
    bool word;  // else a byte variable
    std::uint32_t n;
    std::int32_t value;
};
inline Plant word_at(float at, std::uint32_t n, std::int32_t value) { return {at, true, n, value}; }
inline Plant byte_at(float at, std::uint32_t n, std::int32_t value) { return {at, false, n, value}; }

// The scripts' routines as the game values' routine table holds them.
using Routines = translated::testing::MissionRoutines;
inline constexpr Routines mission_one = translated::testing::mission_script_routines(1);
inline constexpr Routines mission_two = translated::testing::mission_script_routines(2);
inline constexpr Routines mission_three = translated::testing::mission_script_routines(3);
inline constexpr Routines mission_four = translated::testing::mission_script_routines(4);
inline constexpr Routines mission_five = translated::testing::mission_script_routines(5);
inline constexpr Routines mission_six = translated::testing::mission_script_routines(6);
inline constexpr Routines mission_eight = translated::testing::mission_script_routines(8);
inline constexpr Routines mission_seven = translated::testing::mission_script_routines(7);

class ScriptRun : public mission_frame_test::MissionWorld {
protected:
    static constexpr std::uint32_t scenario_handler = 0x800FA000u;
    static constexpr std::uint32_t scenario_bit = 4;
    static constexpr std::uint32_t mission = 1;

    void add_world_stand_ins() override {
        stand_ins.add({"SCENARIO", scenario_handler, translated::section_overlay0, 0, {}, {0}, {},
                       [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                           (void)r.a(0);
                           (void)r.a(1);
                           on_frame();
                       }},
                      scenario_contract_);
    }
    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        requests({{scenario_bit, scenario_handler}, {cap_bit, cap_handler}});
        write_u32(CameraGlobals::mission_event_flags, (1u << scenario_bit) | (1u << cap_bit));
        plant_script_data(rdram);
        open_speech(rdram);
    }

    // The mission begun: the script's set-up has run, its effects kept.
    void start(const Routines& r) {
        write_u32(MissionRoutineTable::at(mission, 0), r.set_up);
        write_u32(MissionRoutineTable::at(mission, 1), r.resume);
        write_u32(MissionRoutineTable::at(mission, 2), r.end);
        write_u32(MissionRoutineTable::at(mission, 3), r.frame);
        write_u32(mission_number, mission);
        call(ovl0_func_800EBCF4);
        clear_mission(rdram);
        watching([this] { call(ovl0_func_800B8B80); });
    }
    // The loop at frame time dt for `seconds`, then the end hook; the
    // effects of the whole run.
    std::vector<Effect> drive(float dt, float seconds) {
        // The measure of one frame; the limits hold every step to dt.
        frame_time(1, dt == 1.0f / 30 ? 30 : 60, 1.0f / 60);
        step_rule(0.25f, dt, dt);
        frame_cap = static_cast<std::uint32_t>(std::ceil(seconds / dt));
        frames_seen = 0;
        steps.clear();
        watching([this] { call(ovl0_func_800EC264); });
        EXPECT_EQ(frames_seen, frame_cap);
        for (float s : steps) EXPECT_EQ(s, dt) << "each frame's step";
        watching([this] { call(ovl0_func_800B8BF0); });
        return effects;
    }

    // The scenario's variables, in time order.
    std::vector<Plant> plants;
    // Called at the start of every frame, after the scenario's planting.
    std::function<void(float clock)> each_frame;
    std::vector<Effect> effects;

    float clock() const { return read_float(MissionFrame::mission_clock); }
    std::uint32_t requested() const { return read_u32(CameraGlobals::mission_event_flags) & ~((1u << scenario_bit) | (1u << cap_bit)); }

private:
    void on_frame() {
        const float now = clock();
        for (const Plant& p : plants) {
            if (p.at > now || p.at <= last_planted_) continue;
            if (p.word) write_u32(MissionVariables::word_at(p.n), static_cast<std::uint32_t>(p.value));
            else write_u8(MissionVariables::byte_at(p.n), static_cast<std::uint8_t>(p.value));
        }
        last_planted_ = now;
        // As the loss and goal requests' handlers would, a raised request
        // ends the play phase (phase 2 has no step of its own).
        if ((requested() & (CameraGlobals::event_end_first | CameraGlobals::event_end_second)) != 0)
            write_u32(CameraGlobals::mission_end_code, 2);
        if (each_frame) each_frame(now);
    }
    void watching(const std::function<void()>& run) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.entered = [this, &recorder](std::string_view name) {
            mission_frame_test::stand_for_retrace(rdram, name);
            const translated::testing::RecordedCall& c = recorder.calls.back();
            const float at = clock();
            if (name == "func_8005B934") effects.push_back({"line", c.a[0], c.a[2], at});
            if (name == "ovl0_func_800B9004") effects.push_back({"loss", 0, 0, at});
            if (name == "ovl0_func_800B9038") effects.push_back({"goal", 0, 0, at});
            if (name == "ovl0_func_800B9150") effects.push_back({"camera " + c.text_a0, 0, 0, at});
            if (name == "ovl0_func_800B9664") effects.push_back({"sequence", c.a[0], 0, at});
            if (name == "ovl0_func_800B962C") effects.push_back({"sequence of " + c.text_a0, c.a[1], 0, at});
            if (name == "ovl0_func_800B8C60") effects.push_back({"wear " + c.text_a0, c.a[1], 0, at});
            if (name == "ovl0_func_800B9244") effects.push_back({"steer " + c.text_a0, c.a[1], c.a[3], at});
            if (name == "ovl0_func_800B9648") effects.push_back({"any-phase sequence of " + c.text_a0, c.a[1], 0, at});
            if (name == "ovl0_func_800B8F14") effects.push_back({"enable", c.a[0], c.a[1], at});
            if (name == "ovl0_func_800B937C") effects.push_back({"move " + c.text_a0, c.a[1], 0, at});
            if (name == "ovl0_func_800B8F7C") effects.push_back({"flag a", c.a[0], 0, at});
            if (name == "ovl0_func_800B8F2C") effects.push_back({"flag b", c.a[1], c.a[0], at});
            recorder.calls.clear();
        };
        recorder.trace(true);
        run();
        recorder.trace(false);
    }
    float last_planted_ = -1.0f;
    translated::testing::StandInContract scenario_contract_{scenario_handler, "the tests' scenario", translated::section_overlay0,
                                                            mission_frame_test::request_reads, 0, mission_frame_test::request_sets};
};

// The effects of one kind.
inline std::vector<Effect> only(const std::vector<Effect>& all, std::string_view prefix) {
    std::vector<Effect> out;
    for (const Effect& e : all)
        if (e.what.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// Two runs of one scenario at different frame times: the same effects in
// the same order, the first and each one after the one before within a
// frame of the coarser step (a chain of pauses, each begun in the frame
// after the last one ended, lags by a frame per link).
inline void expect_same_course(const std::vector<Effect>& fine, const std::vector<Effect>& coarse, float step) {
    ASSERT_EQ(fine, coarse);
    for (std::size_t i = 0; i < fine.size(); ++i) {
        const float gap_fine = fine[i].at - (i == 0 ? 0.0f : fine[i - 1].at);
        const float gap_coarse = coarse[i].at - (i == 0 ? 0.0f : coarse[i - 1].at);
        EXPECT_LE(std::fabs(gap_fine - gap_coarse), step + 1e-4f) << fine[i] << " after the one before";
    }
}

}  // namespace mission_scripts_test
