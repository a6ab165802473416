// The motion's per-frame cost: the dispatcher of an object that does not
// move by itself (ns per call), the speed query and the flag update the
// handlers call every frame, and a frame of 100 path followers (us).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/task_machine.h"
#include "heap/heap.h"
#include "mission_motion/bench/motion_bench_support.h"
#include "mission_motion/mission_motion.h"
#include "mission_motion/tests/curve_constants.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "tasks/tasks.h"
#include "records/addresses.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"

using namespace translated::records;
using B = MissionObjectBlock;

namespace {

using mission_motion_bench::Overlay;

// One zeroed block with a mode and a speed, and no task or body behind it. It suits calls that
// need nothing beyond the block; a moving object needs the fuller setup of Followers.
struct Machine : Overlay, translated::testing::TaskMachine {
    static constexpr std::uint32_t block = 0x80600000u;
    explicit Machine(std::uint32_t mode) {
        for (std::uint32_t at = 0; at < B::size; at += 4) word(block + at, 0);
        mips::sb(rdram, mips::addr(block + B::motion_mode), mode);
        // The speed is written whatever the mode, at the place where a path follower keeps it. The
        // block was cleared first, so the order of these steps matters.
        word(block + B::motion_block + PathMotion::speed, std::bit_cast<std::uint32_t>(12.0f));
    }
};

void BM_DispatcherOfAnObjectAtRest(benchmark::State& state) {
    Machine m(MotionMode::none);
    const std::uint32_t step = std::bit_cast<std::uint32_t>(1.0f / 60);
    // The result goes through DoNotOptimize so that the compiler cannot drop it as unused.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB59C, {Machine::block, step}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatcherOfAnObjectAtRest);

void BM_SpeedOfAPathFollower(benchmark::State& state) {
    // The path mode is set by hand, with no node behind it, so this block serves for the query and
    // not for a frame of motion.
    Machine m(MotionMode::path);
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB774, {Machine::block}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeedOfAPathFollower);

void BM_FlagUpdate(benchmark::State& state) {
    Machine m(MotionMode::path);
    // The same two arguments are passed each time, so after the first iteration the call works on
    // the flags that the one before it left.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB67C, {Machine::block, 0x04, 0x10}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlagUpdate);

}  // namespace


namespace {

// 100 path followers, each its own task, block and body, on one straight
// node of two events (a report each) with the sway and the ground
// alignment on: one frame of them all (goal: below 0.15 ms).
struct Followers : Overlay, translated::testing::TaskMachine {
    // Blocks of 0x200 bytes and bodies of 0x40 for 100 followers end at 0x8060C800 and 0x80631900,
    // below the next region. The node, its points and its events share one 0x400-byte stretch.
    static constexpr std::uint32_t blocks = 0x80600000u, bodies = 0x80630000u, node = 0x80640000u;
    static constexpr std::uint32_t points = node + 0x200, events = node + 0x300;
    static constexpr std::uint32_t count = 100;
    std::vector<std::uint32_t> tasks;

    // The order matters: the plan is complete before its size is taken, the node's memory is
    // cleared before it is filled, and the node is ready before the followers are started on it.
    Followers() {
        translated::testing::plant_camera_game_data(rdram);
        // Angles are in radians here: a turn of 1 has a half angle of 0.5, and the degree factors
        // below are planted as 1 to match.
        translated::testing::plant(rdram, {translated::testing::float_datum(unit_axis_half_angle, 0.5f, "radians")});
        for (const auto& r : {apply_rotation_constants[0], apply_rotation_constants[1], apply_rotation_constants[2],
                              set_rotation_constants[0], set_rotation_constants[1], set_rotation_constants[2]})
            translated::testing::plant(rdram, {translated::testing::float_datum(r.degrees_to_radians, 1.0f, "radians"),
                                               translated::testing::float_datum(r.diagonal_one, 1.0f, "one")});
        mission_motion_testing::plant_curve_constants(rdram);
        word(PathFollowData::node_end, std::bit_cast<std::uint32_t>(1.0f));
        // The events sit at 0.3 and 0.7 of a node that ends at 1, so 100 lies beyond any place a
        // follower reaches on it.
        word(PathFollowData::event_after_last, std::bit_cast<std::uint32_t>(100.0f));
        word(PathFollowData::ramp_end, std::bit_cast<std::uint32_t>(1.0f));
        for (std::uint32_t at = SwayData::amplitude_rate; at <= SwayData::turn_angle_scale; at += 4)
            word(at, std::bit_cast<std::uint32_t>(0.5f));
        // Written after the fill above, so the zeros hold even if these two words lie in its
        // range. Two zero words read as 0.0 both as floats and as one double.
        word(SwayData::swing_step_base, 0);
        word(SwayData::swing_step_base + 4, 0);
        // The events: two placed records of type 26.
        translated::testing::LevelPlan plan;
        for (int i = 0; i < 2; ++i) {
            translated::testing::PlannedRecord r;
            r.kind = PathEvent::report_words;
            plan.placed.push_back(r);
        }
        // The size is worked out from the plan, so a record added after this line would not fit
        // the memory asked for.
        const std::uint32_t file = call(func_800020C0, {translated::testing::mission_level_size(plan), 1});
        translated::testing::write_mission_level(rdram, file, plan);
        // The node, repeated for ever.
        for (std::uint32_t at = 0; at < 0x400; at += 4) word(node + at, 0);
        word(node + PathRecord::point_count, 4);
        word(node + PathRecord::points, points);
        // Each point takes 12 bytes and its z is at offset 8, giving z = 0, 33.3, 66.7 and 100: a
        // straight line whose end agrees with the length stored below.
        for (std::uint32_t i = 0; i < 4; ++i) word(points + 12 * i + 8, std::bit_cast<std::uint32_t>(100.0f * i / 3));
        // Four points fill 48 bytes, so this is the y word of the 12-byte entry that follows them.
        word(points + 48 + 4, std::bit_cast<std::uint32_t>(1.0f));
        word(node + PathRecord::length, std::bit_cast<std::uint32_t>(100.0f));
        word(node + PathRecord::event_count, 2);
        word(node + PathRecord::events, events);
        // The offset has to equal the 0x10 used below, where the local event table is written.
        word(node + PathRecord::local_events_offset, 0x10);
        for (std::uint32_t i = 0; i < 2; ++i) {
            word(events + 8 * i, std::bit_cast<std::uint32_t>(0.3f + 0.4f * i));
            mips::sh(rdram, mips::addr(events + 8 * i + PathEventEntry::local_event), i);
            // The entry's local event number and this halfword both run 0, 1, one for each record
            // in the plan.
            mips::sh(rdram, mips::addr(node + PathRecord::local_events_base + 0x10 + 4 * i + 2), i);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 10});
            const std::uint32_t b = blocks + 0x200 * i, body = bodies + 0x40 * i;
            tasks.push_back(t);
            word(call(func_8003750C, {t}) + GameTaskRecord::object, body);
            for (std::uint32_t at = 0; at < B::size; at += 4) word(b + at, 0);
            // The handle goes in after the block is cleared. Through it the task's record, and
            // from there the body, can be found.
            mips::sh(rdram, mips::addr(b + B::own_handle), t);
            mips::sh(rdram, mips::addr(b + B::object_flags), ObjectFlags::ground_height | ObjectFlags::ground_align);
            word(body + ObjectBody::up + 4, std::bit_cast<std::uint32_t>(1.0f));
            word(body + ObjectBody::forward + 8, std::bit_cast<std::uint32_t>(1.0f));
            // The last argument cycles from 1 to 7, so followers differ: number 9 gets 1 + 9 % 7 =
            // 3. They all share the single node.
            call(ovl0_func_800EB004, {b, node, std::bit_cast<std::uint32_t>(10.0f), std::bit_cast<std::uint32_t>(1.0f + i % 7)},
                 {0, 0, 0});
            call(ovl0_func_800EB33C, {b, std::bit_cast<std::uint32_t>(1.0f), 0, std::bit_cast<std::uint32_t>(1.0f)});
        }
    }
};

void BM_FrameOf100PathFollowers(benchmark::State& state) {
    Followers m;
    const std::uint32_t step = std::bit_cast<std::uint32_t>(1.0f / 30);
    // An iteration is one frame of all 100 followers, and each goes on from where the last frame
    // left it. For the cost of one follower, divide by 100.
    for (auto _ : state)
        for (std::uint32_t i = 0; i < Followers::count; ++i) m.call(ovl0_func_800EB59C, {Followers::blocks + 0x200 * i, step});
    state.SetItemsProcessed(state.iterations());
}
// In this unit the goal of 0.15 ms reads as 150.
BENCHMARK(BM_FrameOf100PathFollowers)->Unit(benchmark::kMicrosecond);

}  // namespace
