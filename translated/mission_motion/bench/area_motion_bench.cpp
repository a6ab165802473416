// The cost of wandering and of the probe grid: ns per frame of one object
// around a centre and inside a box, ns per avoidance choice on a blocked
// grid and per pair of estimates, and one frame of 50 wandering objects
// with 20 choices (goal: below 0.05 ms).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_motion/bench/motion_bench_support.h"
#include "mission_motion/mission_motion.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

using namespace translated::records;
using B = MissionObjectBlock;

namespace {

// Guest memory and call arguments are 32-bit words, so floats travel as their bit patterns.
std::uint32_t fb(float v) { return std::bit_cast<std::uint32_t>(v); }

using mission_motion_bench::Overlay;

// Objects wandering an area round the origin of radius 40 and a box of 80
// by 80 round it, angles in degrees, random turns every second or so.
struct Wanderers : Overlay, translated::testing::TaskMachine {
    // Blocks are 0x200 bytes apart and bodies 0x40, so 50 objects end at 0x80606400 and
    // 0x80630C80, well short of the next region. A larger count or record has to respect these
    // gaps.
    static constexpr std::uint32_t blocks = 0x80600000u, bodies = 0x80630000u;
    static constexpr std::uint32_t area = 0x80640000u, box = 0x80640100u, grids = 0x80650000u;
    std::uint32_t count;

    // Builds the whole world once: constants first, then the area and the box, then each object
    // with the calls that take those addresses. The benchmarks create it outside their timed
    // loops.
    explicit Wanderers(std::uint32_t n) : count(n) {
        using translated::testing::float_datum;
        translated::testing::plant_camera_game_data(rdram);
        // Pi / 360 turns an angle in degrees into half of it in radians: 90 degrees becomes 0.785,
        // which is 45 degrees.
        const float half_degree = static_cast<float>(M_PI / 360.0);
        translated::testing::plant(rdram, {float_datum(unit_axis_half_angle, half_degree, "degrees"),
                                           float_datum(normalised_axis_half_angle, half_degree, "degrees")});
        for (const WanderData& k : {WanderCentreData::turns, WanderBoxData::turns}) {
            word(k.draw_centre, fb(64.0f));
            word(k.rate_scale, fb(1.0f));
            // 57.29578 is 180 / pi, so these scales yield degrees and agree with the half-angle
            // factor planted above.
            word(k.turn_angle_scale, fb(57.29578f));
            word(k.done_threshold, fb(0.5f));
            word(k.outward_angle_scale, fb(57.29578f));
            word(k.second_turn_limit, fb(60.0f));
            word(k.second_turn_from, fb(100.0f));
        }
        word(WanderCentreData::centre_divisor, fb(1.0f));
        word(WanderCentreData::margin, fb(5.0f));
        word(WanderBoxData::centre_fraction, fb(0.5f));
        word(WanderBoxData::lower_margin, fb(-5.0f));
        word(WanderBoxData::upper_margin, fb(5.0f));
        for (const WanderBoxData::WallNormal& w : WanderBoxData::wall_normals) {
            // The x and z members are addresses, and a zero one is skipped. The normal points back
            // into the box: +1 for a wall on the low side, -1 for one on the high side.
            if (w.x != 0) word(w.x, fb((w.code & WanderBoxData::x_below) != 0 ? 1.0f : -1.0f));
            if (w.z != 0) word(w.z, fb((w.code & WanderBoxData::z_below) != 0 ? 1.0f : -1.0f));
        }
        // Words not set afterwards stay zero, which leaves the area centred on the origin.
        for (std::uint32_t at = 0; at < 0x40; at += 4) word(area + at, 0);
        word(area + WanderArea::radius, fb(40.0f));
        for (std::uint32_t at = 0; at < 0x40; at += 4) word(box + at, 0);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // On each of the three axes the box runs from -40 to -40 + 80 = 40.
            word(box + WanderBox::corner + 4 * i, fb(-40.0f));
            word(box + WanderBox::extent + 4 * i, fb(80.0f));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t t = call(func_800373BC, {handler_vram, 0, 0, 10});
            const std::uint32_t b = blocks + 0x200 * i, body = bodies + 0x40 * i;
            // Links the object together: the block holds the task's handle, the handle leads to
            // the task's record, and that record's object word holds the body's address.
            word(call(func_8003750C, {t}) + GameTaskRecord::object, body);
            for (std::uint32_t at = 0; at < B::size; at += 4) word(b + at, 0);
            for (std::uint32_t at = 0; at < ObjectBody::size; at += 4) word(body + at, 0);
            // This has to follow the clearing of the block, which would wipe the handle.
            mips::sh(rdram, mips::addr(b + B::own_handle), t);
            // Start positions repeat every seven objects, from x = 0 to x = 18, all inside both
            // the circle and the box.
            word(body + ObjectBody::position, fb(static_cast<float>(i % 7) * 3.0f));
            word(body + ObjectBody::up + 4, fb(1.0f));
            // The forward vector (0.6, 0, 0.8) has length 1, since 0.36 + 0.64 = 1, and is at
            // right angles to the up vector.
            word(body + ObjectBody::forward, fb(0.6f));
            word(body + ObjectBody::forward + 8, fb(0.8f));
            // Even objects circle the centre and odd ones use the box. BM_WanderFrame relies on
            // this when it picks block 0 or block 1.
            const bool centre = i % 2 == 0;
            call(centre ? ovl0_func_800EB3A4 : ovl0_func_800EB4A0, {b, centre ? area : box, fb(12.0f), fb(90.0f)});
            call(centre ? ovl0_func_800EB454 : ovl0_func_800EB550, {b, fb(0.5f), fb(1.0f), fb(10.0f)},
                 {fb(40.0f), fb(60.0f)});
        }
        // The avoidance constants and a blocked grid in each block.
        for (std::uint32_t at : {AvoidanceData::centre_divisor, AvoidanceData::cell_divisor})
            word(at, fb(255.0f));
        word(AvoidanceData::free_start, fb(1.0f));
        word(AvoidanceData::blocked_start, fb(0.5f));
        word(AvoidanceData::yaw_divisor, fb(1.0f));
        for (const ProbeEstimateData::Routine& r : {ProbeEstimateData::level, ProbeEstimateData::lower}) {
            // 2147483648 is 2 to the 31st, one more than the largest signed word. The named
            // constants are written after this fill, so they hold even where they fall within its
            // 160 bytes.
            for (std::uint32_t i = 0; i < 40; ++i) word(r.literals + 4 * i, fb(2147483648.0f));
            word(r.byte_scale, fb(255.0f));
            word(r.angle_divisor, fb(1.0f));
            word(r.vertical_base, fb(0.25f));
        }
    }
    std::uint32_t block(std::uint32_t i) const { return blocks + 0x200 * i; }
    // A grid whose every cell is nearly blocked: the chooser walks it all.
    void blocked_grid(std::uint32_t b) {
        const std::uint32_t m = b + B::motion_block;
        word(m + PursuitMotion::probe_yaw_step, fb(30.0f));
        word(m + PursuitMotion::probe_pitch_step, fb(10.0f));
        word(m + PursuitMotion::probe_length, fb(100.0f));
        // With length 100 and divisor 255 a cell needs byte 102 to reach this clearance. The first
        // cells, 5, 8 and 11, come to about 2.0, 3.1 and 4.3.
        word(m + PursuitMotion::probe_clearance, fb(40.0f));
        for (std::uint32_t c = 0; c < ProbeGrid::cells; ++c)
            mips::sb(rdram, mips::addr(m + PursuitMotion::probe_grid + c), 5 + 3 * c);
    }
};

// Object 0 wanders round the centre, object 1 in the box.
void BM_WanderFrame(benchmark::State& state) {
    Wanderers w(2);
    // The benchmark's argument is a motion mode, used here to choose the object set up in that
    // mode. The object's state carries over from one iteration to the next.
    const std::uint32_t step = fb(1.0f / 30), b = w.block(state.range(0) == MotionMode::wander_centre ? 0 : 1);
    for (auto _ : state) w.call(ovl0_func_800EB59C, {b, step});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WanderFrame)->Arg(MotionMode::wander_centre)->Arg(MotionMode::wander_box);

void BM_ChooserOnABlockedGrid(benchmark::State& state) {
    Wanderers w(1);
    const std::uint32_t out = Wanderers::grids;
    // The chooser only reads the grid.
    w.blocked_grid(w.block(0));
    // The second argument is 0 because the chooser does not read it. Pitch goes to the first
    // output word and yaw to the one after it.
    for (auto _ : state) benchmark::DoNotOptimize(w.call(ovl0_func_800E97F4, {w.block(0), 0, out, out + 4}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooserOnABlockedGrid);

void BM_EstimatorPair(benchmark::State& state) {
    Wanderers w(1);
    const std::uint32_t normal = Wanderers::grids + 0x10;
    // The estimators get the address of the parameters inside block 0, so blocked_grid has to fill
    // that block before the loop.
    const std::uint32_t params = w.block(0) + B::motion_block + PursuitMotion::probe_parameters;
    w.blocked_grid(w.block(0));
    w.word(normal, fb(0.1f));
    w.word(normal + 4, fb(0.9f));
    w.word(normal + 8, fb(0.2f));
    for (auto _ : state) {
        w.call(ovl0_func_800E78B4, {1, normal, fb(30.0f), params});
        w.call(ovl0_func_800E84D4, {2, normal, fb(30.0f), params});
    }
    // An item is one pair of calls, so the time per item covers both estimators.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstimatorPair);

// 50 objects, half of each mode, one frame each, and 20 choices.
void BM_FrameOf50WanderersAnd20Choices(benchmark::State& state) {
    Wanderers w(50);
    const std::uint32_t step = fb(1.0f / 30), out = Wanderers::grids;
    std::vector<std::uint32_t> chooser_blocks;
    for (std::uint32_t i = 0; i < 20; ++i) {
        // These blocks lie apart from the wanderers' own, because blocked_grid would overwrite
        // part of a moving object's motion block. They start 0x1000 past the output words.
        chooser_blocks.push_back(Wanderers::grids + 0x1000 + 0x200 * i);
        w.blocked_grid(chooser_blocks.back());
    }
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < w.count; ++i) w.call(ovl0_func_800EB59C, {w.block(i), step});
        for (std::uint32_t b : chooser_blocks) benchmark::DoNotOptimize(w.call(ovl0_func_800E97F4, {b, 0, out, out + 4}));
    }
    // An item is a whole frame of 50 moves and 20 choices, not one object.
    state.SetItemsProcessed(state.iterations());
}
// Shown in microseconds, the goal of 0.05 ms reads as 50.
BENCHMARK(BM_FrameOf50WanderersAnd20Choices)->Unit(benchmark::kMicrosecond);

}  // namespace
