#pragma once
// The bench of path following: a straight node of length 100 flown at
// speed 10 (param 0.1 a unit of time; the node's end at 1.0), entered
// through the short entry, stepped through the dispatcher, with the reports
// and hits sent to the object's task recorded frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_motion/tests/curve_constants.h"
#include "mission_motion/tests/motion_fixture.h"
#include "records/collision.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace mission_motion_testing {

using F = PathFollowData;

class PathFollow : public MotionTest {
protected:
    static constexpr std::uint32_t local_events = 0x10;  // the node's local table, from its base

    void SetUp() override {
        MotionTest::SetUp();
        if (HasFatalFailure()) return;
        for (auto [at, v] : {std::pair{F::ramp_end, 1.0f}, {F::ramp_phase_scale, 1.0f}, {F::ramp_sine_scale, 1.5707964f},
                             {F::node_end, 1.0f}, {F::first_event_none, 100.0f}, {F::curve_second, 0.0f},
                             {F::event_after_last, 100.0f}, {F::radial_scale, 1.0f}})
            write_float(at, v);
        plant_curve_constants(rdram);
        for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
            write_u8(MissionVariables::byte_at(n), 0);
            write_u32(MissionVariables::word_at(n), 0);
        }
        write_u16(block + B::object_flags, 0);
        write_u8(block + B::remove_request, 0);
        for (std::uint32_t i = 0; i < PathRecord::exit_count; ++i) write_u32(node + PathRecord::exit(i) + PathExit::kind, 0);
        write_u32(node + PathRecord::local_events_offset, local_events);
        reports.clear();
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            if (message == task_msg_motion_report) reports.push_back({frame_, read_u8(argument + MotionReport::kind)});
            if (message == task_msg_hit)
                hits.push_back({frame_, read_u16(argument + HitRecord::sender), read_u16(argument + HitRecord::owner),
                                read_u16(argument + HitRecord::kind), read_u16(argument + HitRecord::amount),
                                read_u32(argument + HitRecord::detail)});
            return 1u;
        };
    }
    void TearDown() override {
        on_message = nullptr;
        if (rdram != nullptr && file_ != 0) call_v0(func_8000227C, {file_});
        MotionTest::TearDown();
    }
    void enter(const std::vector<float>& events = {}, float start_time = 0.0f, float height = 0.0f) {
        make_node({0, height, 0}, {0, height, 100}, 100.0f, events);
        set_args({block, node, fbits(10.0f), fbits(start_time)});
        set_stack_arg(2, fbits(0.0f));
        call_game(ovl0_func_800EB1FC);
        // The short entry leaves the curve point as it was: where the body now is.
        put(field(PM::curve_position), get(body + ObjectBody::position));
        write_float(field(PM::sway_amplitude_base), 0.0f);
        write_float(field(PM::sway_amplitude_override), 0.0f);
        write_float(field(PM::sway_amplitude), 0.0f);
        write_float(field(PM::kick_strength), 0.0f);
        write_float(field(PM::radial_offset), 0.0f);
    }
    void step(float dt = 1.0f) {
        ++frame_;
        set_args({block, fbits(dt)});
        call_game(ovl0_func_800EB59C);
    }
    float param() const { return motion_float(PM::param); }

    // Events of type 26 (a report of six words) as the level's placed
    // records, the node's event list naming them through its local table.
    void plant_events(std::uint32_t count, std::uint16_t type = PathEvent::report_words) {
        LevelPlan plan;
        for (std::uint32_t i = 0; i < count; ++i) {
            PlannedRecord r;
            r.kind = type;
            r.words[PathEvent::argument(0)] = 0x40;
            plan.placed.push_back(r);
        }
        file_ = call_v0(func_800020C0, {mission_level_size(plan), 1});
        ASSERT_NE(file_, 0u);
        const PlantedLevel level = write_mission_level(rdram, file_, plan);
        level_placed_ = level.placed.at(0);
        keep_heap_use();
        for (std::uint32_t i = 0; i < count; ++i) {
            write_u16(events + PathEventEntry::size * i + PathEventEntry::local_event, static_cast<std::uint16_t>(i));
            write_u16(node + PathRecord::local_events_base + local_events + 4 * i + 2, static_cast<std::uint16_t>(i));
        }
    }

    struct Report {
        int frame;
        std::uint32_t kind;
        bool operator==(const Report&) const = default;
    };
    struct Hit {
        int frame;
        std::uint32_t sender, owner, kind, amount, detail;
        bool operator==(const Hit&) const = default;
    };
    std::vector<Report> reports;
    std::vector<Hit> hits;
    int frame_ = 0;
    std::uint32_t file_ = 0, level_placed_ = 0;
};

}  // namespace mission_motion_testing
