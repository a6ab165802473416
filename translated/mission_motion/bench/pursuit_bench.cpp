// The cost of pursuit flight: µs per frame of one pursuer and of 20, each
// with the full probe fan over 3 probe groups of 20 objects on the landed
// ground and shape tests (goal: 20 pursuers below 0.3 ms a frame), with the
// ray casts a frame counted.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/collision_models.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_motion/bench/motion_bench_support.h"
#include "mission_motion/mission_motion.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using namespace translated::records;
using B = MissionObjectBlock;
using M = PursuitMotion;

namespace {

std::uint32_t fb(float v) { return std::bit_cast<std::uint32_t>(v); }

using mission_motion_bench::Overlay;

struct Pursuers : Overlay, translated::testing::TaskMachine {
    // Sixty instances 0x400 bytes apart end at 0x8066F000. The camera record must stay within
    // 0x200 bytes, because the name comes right after it.
    static constexpr std::uint32_t blocks = 0x80600000u, bodies = 0x80630000u, instances = 0x80660000u;
    static constexpr std::uint32_t camera = 0x80650000u, name = 0x80650200u;
    static constexpr std::uint32_t groups[3] = {20, 21, 22};
    std::uint32_t count;
    translated::testing::CameraWorld world;

    // Builds the scene from the outside in: constants, ground, probe groups, target and camera,
    // and last the pursuers, whose entry call needs their own block and body already filled.
    explicit Pursuers(std::uint32_t n) : count(n) {
        translated::testing::plant_camera_game_data(rdram);
        translated::testing::plant(rdram, {translated::testing::float_datum(unit_axis_half_angle, 0.5f, "radians"),
                                           translated::testing::float_datum(normalised_axis_half_angle, 0.5f, "radians")});
        translated::testing::plant_collision_game_data(rdram);
        // Every constant of the entry, the fan and the frame a plain 1 but
        // the few a flight needs otherwise: 2^31 after each cell scale.
        for (std::uint32_t at = PursuitEntryData::return_fraction; at <= PursuitFlightData::hit_scale + 4; at += 4)
            word(at, fb(1.0f));
        word(PursuitEntryData::length_per_reaction, fb(60.0f));
        word(PursuitEntryData::most_turn_rate, fb(3.0f));
        word(PursuitEntryData::first_distance, fb(1000.0f));
        for (const ProbeFanData::Probe& p : ProbeFanData::terrain) {
            word(p.cell_scale, fb(255.0f));
            // The word after each scale is 2 to the 31st, one past the largest signed word, and
            // replaces the 1 left by the fill.
            word(p.cell_scale + 4, fb(2147483648.0f));
        }
        for (const ProbeFanData::Probe& p : ProbeFanData::objects) {
            word(p.cell_scale, fb(255.0f));
            word(p.cell_scale + 4, fb(2147483648.0f));
        }
        word(ProbeFanData::lower_cell_scale, fb(255.0f));
        word(ProbeFanData::lower_cell_scale + 4, fb(2147483648.0f));
        word(PursuitFlightData::begin_divisor, fb(255.0f));
        word(PursuitFlightData::running_divisor, fb(255.0f));
        word(PursuitFlightData::wobble_centre, fb(64.0f));
        word(PursuitFlightData::idle_distance, fb(1000.0f));
        word(PursuitFlightData::far_chase_distance, fb(300.0f));
        word(PursuitFlightData::close_chase_distance, fb(300.0f));
        word(PursuitFlightData::hit_scale + 4, fb(2147483648.0f));
        for (const ProbeEstimateData::Routine& r : {ProbeEstimateData::level, ProbeEstimateData::lower}) {
            for (std::uint32_t i = 0; i < 40; ++i) word(r.literals + 4 * i, fb(2147483648.0f));
            word(r.byte_scale, fb(255.0f));
        }
        // The chooser computes length * byte / 255, so a byte of 255 stands for the full probe
        // length. The cell scales above carry the same 255.
        for (std::uint32_t at : {AvoidanceData::centre_divisor, AvoidanceData::cell_divisor}) word(at, fb(255.0f));
        word(AvoidanceData::free_start, fb(1.0f));
        word(AvoidanceData::blocked_start, fb(0.5f));
        word(AvoidanceData::yaw_divisor, fb(1.0f));
        // The ground with a cliff, three groups of 20 spheres on the way.
        world.raise_terrain(150.0f, 192.0f);
        world.plant_terrain(rdram);
        // The list is made of byte pairs, a group number and a kind, closed by a single end byte.
        // Three groups take six bytes plus the end.
        std::uint32_t list = ProbeGroupList::address;
        for (std::uint32_t g = 0; g < 3; ++g) {
            // Handles are kept as halfwords, so the returned word is cut to 16 bits before it is
            // stored and passed on.
            const std::uint32_t head = call(func_800359C8, {0}) & 0xFFFF;
            mips::sh(rdram, mips::addr(ObjectListHeads::at(groups[g])), head);
            mips::sb(rdram, mips::addr(list++), groups[g]);
            mips::sb(rdram, mips::addr(list++), g);  // kind 0 the parts, others the sphere
            for (std::uint32_t i = 0; i < 20; ++i) {
                const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 10}) & 0xFFFF;
                // Each object has its own 0x400-byte slot: group 2, object 19 is slot 59, at
                // offset 0xEC00. Its second half, from 0x200, is handed over as well.
                const std::uint32_t inst = instances + 0x400 * (20 * g + i);
                // The spheres stand between the pursuers and the target: x from 20 to 134, y 880,
                // 890 or 900 by group, z from 150 to 198.
                world.spheres.push_back({inst, 20.0f + 6.0f * float(i), 880.0f + 10.0f * float(g), 150.0f + 8.0f * float(i % 7), 3.0f,
                                         {{0, 0, {-2, -2, -2}, {2, 2, 2}}}, inst + 0x200});
                word(call(func_8003750C, {t}) + GameTaskRecord::instance, inst);
                // The task's record is given its instance before it joins the group's list.
                call(func_80035A54, {head, call(func_8003750C, {t})});
            }
        }
        mips::sb(rdram, mips::addr(list), ProbeGroupList::end);
        // Writes out the spheres gathered in the loops, so it has to come after the last
        // push_back.
        world.plant_instances(rdram);
        // The target ahead, the view's camera far from close pursuit.
        const std::uint32_t target = call(func_800373BC, {handler_vram, 0, 0, 10}) & 0xFFFF;
        mips::sh(rdram, mips::addr(ObjectStateRecord::at(0) + ObjectStateRecord::own_task), target);
        // The target is at (180, 900, 200), level with the pursuers and straight ahead of them
        // along x.
        word(ObjectStateRecord::at(0) + ObjectStateRecord::position, fb(180.0f));
        word(ObjectStateRecord::at(0) + ObjectStateRecord::position + 4, fb(900.0f));
        word(ObjectStateRecord::at(0) + ObjectStateRecord::position + 8, fb(200.0f));
        for (std::uint32_t at = 0; at < CameraRecord::size; at += 4) word(camera + at, 0);
        // Set after the record is cleared. View 0 is then pointed at this camera.
        word(camera + CameraRecord::slot, 9);
        word(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        mips::sb(rdram, mips::addr(name), 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 10}) & 0xFFFF;
            const std::uint32_t b = block(i), body = bodies + 0x40 * i;
            word(call(func_8003750C, {t}) + GameTaskRecord::object, body);
            for (std::uint32_t at = 0; at < B::size; at += 4) word(b + at, 0);
            mips::sh(rdram, mips::addr(b + B::own_handle), t);
            // Pursuers start 2 apart, from x = -40 to x = -2 for twenty. That is 220 down to 182
            // from the target, inside the chase distances of 300 planted above.
            word(body + ObjectBody::position, fb(-40.0f + 2.0f * float(i)));
            word(body + ObjectBody::position + 4, fb(900.0f));
            word(body + ObjectBody::position + 8, fb(200.0f));
            word(body + ObjectBody::forward, fb(1.0f));
            word(body + ObjectBody::up + 4, fb(1.0f));
            // Started last, when the handle, position and axes are in place; clearing the block
            // after this call would undo the entry.
            call(ovl0_func_800E75B0, {b, name, fb(20.0f), fb(2.0f)}, {0});
        }
    }
    std::uint32_t block(std::uint32_t i) const { return blocks + 0x200 * i; }
};

void BM_PursuitFrame(benchmark::State& state) {
    Pursuers p(1);
    const std::uint32_t step = fb(1.0f / 60);
    std::size_t casts = 0;
    {
        // The recorder lives in this inner scope, so it is gone before the timed loop and tracing
        // adds nothing to the measured time.
        translated::testing::CallRecorder recorder(p.rdram, p.ctx);
        recorder.trace(true);
        // This traced frame is a real one: it moves the pursuer one step before timing starts.
        p.call(ovl0_func_800EB59C, {p.block(0), step});
        casts = recorder.named({"ovl0_func_800E3610"}).size();
    }
    for (auto _ : state) p.call(ovl0_func_800EB59C, {p.block(0), step});
    // The count comes from that first frame alone, while later frames may cast a different number
    // of rays as the pursuer moves.
    state.counters["ray_casts_per_frame"] = static_cast<double>(casts);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PursuitFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameOf20Pursuers(benchmark::State& state) {
    Pursuers p(20);
    const std::uint32_t step = fb(1.0f / 60);
    // One iteration moves all 20 pursuers once, and their flight continues across iterations, so
    // the time is an average over changing positions.
    for (auto _ : state)
        for (std::uint32_t i = 0; i < p.count; ++i) p.call(ovl0_func_800EB59C, {p.block(i), step});
    state.SetItemsProcessed(state.iterations());
}
// In this unit the goal of 0.3 ms reads as 300.
BENCHMARK(BM_FrameOf20Pursuers)->Unit(benchmark::kMicrosecond);

}  // namespace
