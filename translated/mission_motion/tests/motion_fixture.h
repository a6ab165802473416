/*
 * Sets up one motion block and one object body in the game's memory before each test and gives the
 * tests short ways to fill them and read them back. SetUp makes a task, ties body, task and block
 * together, then plants the math and motion constants that the called routines read. A test then
 * sets a mode, may lay out a path node with make_node, calls a routine and compares fields, or
 * whole byte ranges, with what it expects. TearDown ends the task before the base class takes the
 * rest down.
 */
#pragma once
// The bench of the motion routines: a block in the scratch area (its motion
// fields poisoned, so a read of a field nobody wrote shows) owned by a task
// whose data block is the object's body, the overlay's motion constants
// planted each a value a test can tell from the others (the math
// routines' with angles in radians).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/translated/camera_world.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mission_bench.h"
#include "ground/ground.h"
#include "mission_motion/mission_motion.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"

namespace mission_motion_testing {

using namespace translated::records;
using namespace translated::testing;
using B = MissionObjectBlock;
using PM = PathMotion;
using WM = WanderMotion;
using K = MotionSetupData;

struct Point {
    float x, y, z;
};

// The planted constants.
struct MotionConstants {
    // The second use sets a limit: at rate 0.1 a start time of 10 gives the parameter 1.0 and
    // stands, while 10.5 gives 1.05 and lies past the end. Another value here would shift those
    // cases.
    static constexpr float ground_normal_y = 1.0f;  // also a node's end for the entry's start time
    static constexpr float first_event_none = 2.0f;
    static constexpr float sway_amplitude_time = 3.0f;
    static constexpr float sway_swing_step = 4.0f;
    static constexpr float sway_direction_step = 5.0f;
    static constexpr float sway_swing = 6.0f;
    static constexpr float sway_max_turn = 7.0f;
    // The short path entry reads its own pair, 0.5 and 9.0 against 1.0 and 2.0 for the full entry,
    // so a result shows which of the two wrote it.
    static constexpr float short_ground_normal_y = 0.5f;
    static constexpr float short_first_event_none = 9.0f;
    static constexpr float sway_amplitude_scale = 10.0f;
    static constexpr float loop_angle = 11.0f;
    static constexpr float speed_blend_phase = 12.0f;
    static constexpr float kick_angle_scale = 13.0f;
    static constexpr float kick_bank_scale = 14.0f;
    static constexpr float kick_rate = 15.0f;
};

inline std::uint32_t fbits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

class MotionTest : public MissionTest {
protected:
    // The areas must stay apart. The points have 0x100 bytes before the events begin, of which
    // four points and two knots take 56.
    static constexpr std::uint32_t block = scratch_start;
    static constexpr std::uint32_t body = scratch_start + 0x400;
    static constexpr std::uint32_t node = scratch_start + 0x800;
    static constexpr std::uint32_t points = scratch_start + 0xA00;
    static constexpr std::uint32_t events = scratch_start + 0xB00;

    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so without this
        // check the lines below would write to a bench that was not built.
        if (HasFatalFailure()) return;
        owner_ = create(5);
        keep_heap_use();
        // The block holds no address of the body, only a 16-bit task handle. A routine gets from
        // the block to the handle, to the task's record, and from there to the body.
        write_u32(record_of(owner_) + GameTaskRecord::object, body);
        write_u16(block + B::own_handle, static_cast<std::uint16_t>(owner_));
        write_u8(block + B::motion_mode, 0);
        write_u16(block + B::object_flags, 0);
        // At the origin, facing +z with +y up, and at rest. Forward and up must stay unit length
        // and at right angles, since the kick derives its side axis from them.
        put(body + ObjectBody::position, {0, 0, 0});
        put(body + ObjectBody::forward, {0, 0, 1});
        put(body + ObjectBody::up, {0, 1, 0});
        put(body + ObjectBody::velocity, {0, 0, 0});
        // The math routines' constants: angles in radians.
        plant_camera_game_data(rdram);
        plant(rdram, {float_datum(unit_axis_half_angle, 0.5f, "half the angle, in radians"),
                      float_datum(acos_base, 1.5707964f, "the arccosine is a quarter turn less the arcsine")});
        for (const auto& r : {apply_rotation_constants[0], apply_rotation_constants[1], apply_rotation_constants[2],
                              set_rotation_constants[0], set_rotation_constants[1], set_rotation_constants[2]})
            plant(rdram, {float_datum(r.degrees_to_radians, 1.0f, "angles in radians"),
                          float_datum(r.diagonal_one, 1.0f, "the rotation's one")});
        using C = MotionConstants;
        // The first entry alone names std::pair. It fixes the type of the list, and the bare
        // braces after it are converted to that type. A constant added to MotionConstants needs a
        // row here too, or its address is not written.
        for (auto [at, v] : {std::pair{K::ground_normal_y, C::ground_normal_y},
                             {K::first_event_none, C::first_event_none},
                             {K::sway_amplitude_time, C::sway_amplitude_time},
                             {K::sway_swing_step, C::sway_swing_step},
                             {K::sway_direction_step, C::sway_direction_step},
                             {K::sway_swing, C::sway_swing},
                             {K::sway_max_turn, C::sway_max_turn},
                             {K::short_ground_normal_y, C::short_ground_normal_y},
                             {K::short_first_event_none, C::short_first_event_none},
                             {K::sway_amplitude_scale, C::sway_amplitude_scale},
                             {K::loop_angle, C::loop_angle},
                             {K::speed_blend_phase, C::speed_blend_phase},
                             {K::kick_angle_scale, C::kick_angle_scale},
                             {K::kick_bank_scale, C::kick_bank_scale},
                             {K::kick_rate, C::kick_rate}})
            write_float(at, v);
        // Calls logged while the bench was being built must not count, because the dispatch test
        // expects exactly one entry or none.
        stand_ins.clear();
    }
    void TearDown() override {
        // owner_ is still 0 when SetUp gave up early, and then there is no task to end.
        if (rdram != nullptr && owner_ != 0) end(owner_);
        MissionTest::TearDown();
    }

    void put(std::uint32_t at, Point p) {
        write_float(at, p.x);
        write_float(at + 4, p.y);
        write_float(at + 8, p.z);
    }
    Point get(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    // Path, wander and pursuit offsets all count from this one base, so the fields of different
    // modes share the same bytes. Nothing here checks that an offset belongs to the mode that is
    // set.
    std::uint32_t field(std::uint32_t offset) const { return block + B::motion_block + offset; }
    float motion_float(std::uint32_t offset) const { return read_float(field(offset)); }
    // Snapshots compare bits, so a field holding a NaN still equals itself, which a float
    // comparison would deny.
    std::vector<std::uint8_t> bytes(std::uint32_t at, std::uint32_t size) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(read_u8(at + i)));
        return out;
    }
    // The flat ground height under (x, z), as the motion asks it.
    float flat_ground(float x, float z) {
        // With two leading floats the MIPS calling convention uses f12 and f14, and the third and
        // fourth arguments go to a2 and a3. The height comes back in f0.
        mips::set_fpr_s(&ctx, 12, x);
        mips::set_fpr_s(&ctx, 14, z);
        ctx.r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
        ctx.r[mips::a3] = 0;
        call(func_8005C7E0);
        return f0();
    }
    // Keeps the low byte and leaves the motion fields as they are, so a test can set a mode whose
    // entry was not run.
    void set_mode(std::uint32_t mode) { write_u8(block + B::motion_mode, static_cast<std::uint8_t>(mode)); }
    std::uint32_t mode() const { return read_u8(block + B::motion_mode); }

    // A straight node of four points evenly from a to b, the curve's knots
    // behind them, of the given length, with event positions.
    void make_node(Point a, Point b, float length, const std::vector<float>& positions = {}) {
        // Far from the curve's points on purpose of comparison: a position copied from the start
        // cannot be mistaken for one computed on the curve.
        put(node + PathRecord::start, {100, 200, 300});
        put(node + PathRecord::curve_offset, {0, 0, 0});
        write_u32(node + PathRecord::point_count, 4);
        write_u32(node + PathRecord::points, points);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // t takes 0, 1/3, 2/3 and 1, so from z = 0 to z = 100 the points lie at about 0, 33.3,
            // 66.7 and 100.
            const float t = static_cast<float>(i) / 3;
            put(points + PathRecord::point_size * i, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
        }
        write_float(points + 4 * PathRecord::point_size, 0.0f);
        write_float(points + 4 * PathRecord::point_size + 4, 1.0f);
        // The length is taken as given and not measured from a and b. The routines divide the
        // speed by it, so a test may state 50 for a line of 100, or 0.
        write_float(node + PathRecord::length, length);
        for (std::uint32_t f : {PathRecord::end_word_var, PathRecord::end_byte_var, PathRecord::node_variant})
            write_u32(node + f, 0);
        write_u32(node + PathRecord::event_count, static_cast<std::uint32_t>(positions.size()));
        // Without events the list's address is poison: it must not be read.
        write_u32(node + PathRecord::events, positions.empty() ? poison_word : events);
        // Only the position of an entry is written; its other bytes keep what the memory held.
        for (std::uint32_t i = 0; i < positions.size(); ++i)
            write_float(events + PathEventEntry::size * i + PathEventEntry::position, positions[i]);
    }

    std::uint32_t owner_ = 0;
};

}  // namespace mission_motion_testing
