// Entering and leaving the motion modes, the parameters of a running mode,
// the speed, the option bits, the sideways kick and the sweep test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "mission_motion/tests/motion_fixture.h"
#include "collision/collision.h"
#include "tasks/tasks.h"

namespace {

using namespace mission_motion_testing;
using C = MotionConstants;
using translated::testing::CameraWorld;

// Adds the calls that the tests below share. enter_path and speed_change also check for the answer
// 1, so a refused call fails at once and not in a later comparison.
class MotionSetup : public MotionTest {
protected:
    void enter_path(GeneratedFunction* entry, float speed, float start_time, float radial_offset = 0.0f,
                    float radial_angle = 0.0f, float bank_gain = 0.25f) {
        // The first argument is an address, so by the MIPS convention the floats after it travel
        // as bits in the integer registers. The fifth argument and those after it go on the stack.
        set_args({block, node, fbits(speed), fbits(start_time)});
        set_stack_arg(0, fbits(radial_offset));
        set_stack_arg(1, fbits(radial_angle));
        set_stack_arg(2, fbits(bank_gain));
        call_game(entry);
        EXPECT_EQ(v0(), 1u);
    }
    // The body where the curve routine puts it at param, and the pitch and
    // heading it gives, by the landed routine run on copies.
    void expect_placed(float param) {
        // The copies lie apart from the block and the body, so the reference run cannot overwrite
        // the values it is compared with.
        constexpr std::uint32_t path_copy = scratch_start + 0x3000, body_copy = scratch_start + 0x3100;
        // Three words are enough input from the motion block; pitch and heading are left out
        // because the routine writes them.
        for (std::uint32_t i = 0; i < 3; ++i) write_u32(path_copy + 4 * i, read_u32(field(4 * i)));
        set_args({path_copy, node + PathRecord::curve_offset, body_copy, path_copy + PM::pitch});
        set_stack_arg(0, fbits(param));
        call_game(func_8005ACF4);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The comparison below is by bits, and two equal NaNs would pass it. This check rules
            // that out.
            EXPECT_TRUE(std::isfinite(read_float(body_copy + 4 * i))) << "axis " << i;
            EXPECT_EQ(read_u32(body + ObjectBody::position + 4 * i), read_u32(body_copy + 4 * i)) << "axis " << i;
        }
        EXPECT_EQ(read_u32(field(PM::pitch)), read_u32(path_copy + PM::pitch));
        EXPECT_EQ(read_u32(field(PM::heading)), read_u32(path_copy + PM::heading));
    }
    // The low byte of relative decides: 1 makes the target a factor of the present speed, while 0
    // and 2 leave it a plain speed. The blend time is in the third float, and 0 means at once.
    void speed_change(float target, float floor, float blend_time, std::uint32_t relative) {
        set_args({block, fbits(target), fbits(floor), fbits(blend_time)});
        set_stack_arg(0, relative);
        call_game(ovl0_func_800EB6BC);
        EXPECT_EQ(v0(), 1u);
    }
};

TEST_F(MotionSetup, TheFullPathEntryFillsThePathMotion) {
    make_node({0, 0, 0}, {0, 0, 100}, 100.0f, {0.25f, 0.5f});
    // Speed 20 over length 100 gives a parameter rate of 0.2, and a start time of 2 then puts the
    // start at 0.4.
    enter_path(ovl0_func_800EB004, 20.0f, 2.0f, 3.5f, 45.0f, 0.75f);
    EXPECT_EQ(mode(), MotionMode::path);
    EXPECT_EQ(read_u32(field(PM::path)), node);
    EXPECT_EQ(read_u32(field(PM::next_path)), 0u);
    EXPECT_EQ(read_u32(field(PM::point_count)), 4u);
    EXPECT_EQ(read_u32(field(PM::points)), points);
    // Four points of three floats take 48 bytes, so the end address is the one just past the last
    // point, where make_node puts the knots.
    EXPECT_EQ(read_u32(field(PM::points_end)), points + 48);
    EXPECT_EQ(motion_float(PM::speed), 20.0f);
    // The target starts out equal to the speed, which means no change of speed is under way.
    EXPECT_EQ(motion_float(PM::speed_to), 20.0f);
    EXPECT_EQ(motion_float(PM::param_rate), 0.2f);
    EXPECT_EQ(motion_float(PM::param), 0.2f * 2.0f);
    // The first event is the one waiting even though the start at 0.4 already lies past its
    // position of 0.25: the entry does not skip ahead in the list.
    EXPECT_EQ(motion_float(PM::next_event_param), 0.25f);
    EXPECT_EQ(read_u32(field(PM::event_index)), 0u);
    EXPECT_EQ(motion_float(PM::bank_gain), 0.75f);
    EXPECT_EQ(read_u32(field(PM::lap_count)), 0u);
    EXPECT_EQ(motion_float(PM::ground_clearance), 0.0f);
    EXPECT_EQ(motion_float(PM::bank), 0.0f);
    const Point n = get(field(PM::ground_normal));
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, C::ground_normal_y);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_EQ(motion_float(PM::hold_time), 0.0f);
    EXPECT_EQ(read_u8(field(PM::hold_byte_var)), 0u);
    EXPECT_EQ(read_u8(field(PM::hold_word_var)), 0u);
    // The sway, radial and kick fields.
    EXPECT_EQ(motion_float(PM::sway_amplitude_time), C::sway_amplitude_time);
    EXPECT_EQ(motion_float(PM::sway_swing_step), C::sway_swing_step);
    EXPECT_EQ(motion_float(PM::sway_direction_step), C::sway_direction_step);
    EXPECT_EQ(motion_float(PM::sway_swing), C::sway_swing);
    // Swing and swing target come from the same constant, so the swing starts with nothing to make
    // up.
    EXPECT_EQ(motion_float(PM::sway_swing_target), C::sway_swing);
    EXPECT_EQ(motion_float(PM::sway_max_turn), C::sway_max_turn);
    for (std::uint32_t f : {PM::sway_amplitude_base, PM::sway_amplitude_override, PM::sway_amplitude,
                            PM::sway_amplitude_rate, PM::sway_swing_timer, PM::sway_swing_delta, PM::sway_direction,
                            PM::sway_direction_target, PM::sway_direction_timer, PM::sway_direction_delta,
                            PM::sway_fade_scale, PM::kick_strength, PM::loop_rate, PM::loop_angle})
        EXPECT_EQ(motion_float(f), 0.0f) << "field +0x" << std::hex << f;
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(field(PM::sway_last_motion) + 4 * i), 0.0f);
    // The identity rotation, w first.
    EXPECT_NEAR(read_float(field(PM::sway_turn)), 1.0f, 1e-5f) << "the planted cosine's";
    for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(std::fabs(read_float(field(PM::sway_turn) + 4 * i)), 0.0f);
    EXPECT_EQ(motion_float(PM::radial_offset), 3.5f);
    EXPECT_EQ(motion_float(PM::radial_angle), 45.0f);
    // The start of the node, not a point of the curve: the body itself is placed near the origin
    // by the check below.
    const Point c = get(field(PM::curve_position));
    EXPECT_EQ(c.x, 100.0f);
    EXPECT_EQ(c.y, 200.0f);
    EXPECT_EQ(c.z, 300.0f);
    // The body is put on the curve at the start parameter, its angles into pitch and heading.
    expect_placed(0.4f);
}

TEST_F(MotionSetup, TheShortPathEntryKeepsTheSwayRadialAndKickFields) {
    make_node({0, 0, 0}, {0, 0, 100}, 100.0f);
    // A mode other than path beforehand, so that the mode check shows the entry's own write.
    set_mode(2);
    // Every word gets its own offset in its value, so a word copied to the wrong place shows as
    // well as one overwritten.
    for (std::uint32_t f = PM::sway_amplitude_base; f <= PM::kick_rate; f += 4) write_u32(field(f), 0x11110000u + f);
    enter_path(ovl0_func_800EB1FC, 10.0f, 0.0f);
    EXPECT_EQ(mode(), MotionMode::path);
    EXPECT_EQ(motion_float(PM::next_event_param), C::short_first_event_none) << "a node without events";
    EXPECT_EQ(read_float(field(PM::ground_normal) + 4), C::short_ground_normal_y);
    for (std::uint32_t f = PM::sway_amplitude_base; f <= PM::kick_rate; f += 4)
        EXPECT_EQ(read_u32(field(f)), 0x11110000u + f) << "field +0x" << std::hex << f;
    // The loop fields lie outside the kept range, and this entry clears them just as the full one
    // does.
    EXPECT_EQ(motion_float(PM::loop_rate), 0.0f);
    EXPECT_EQ(motion_float(PM::loop_angle), 0.0f);
    expect_placed(0.0f);
}

// The start time and the parameter expected from it at rate 0.1. The products 0.5 and 1.0 round to
// exact floats, so the test can compare without a tolerance.
struct StartCase {
    float start_time;
    float param;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << "start " << c.start_time; }

class PathStart : public MotionSetup, public ::testing::WithParamInterface<StartCase> {};

// The node's end is the planted 1.0 (speed 10 over length 100: rate 0.1).
TEST_P(PathStart, AStartBeyondTheEndBeginsAtTheCurvesBeginning) {
    make_node({0, 0, 0}, {0, 0, 100}, 100.0f);
    enter_path(ovl0_func_800EB004, 10.0f, GetParam().start_time);
    // A start of exactly 1.0 is kept. Past it the parameter goes back to 0: it is neither held at
    // the end nor wrapped, which would give 0.05 for a start time of 10.5.
    EXPECT_EQ(motion_float(PM::param), GetParam().param);
    EXPECT_EQ(motion_float(PM::next_event_param), C::first_event_none);
}

INSTANTIATE_TEST_SUITE_P(Times, PathStart,
                         ::testing::Values(StartCase{0.0f, 0.0f}, StartCase{5.0f, 0.5f}, StartCase{10.0f, 1.0f},
                                           StartCase{10.5f, 0.0f}, StartCase{1000.0f, 0.0f}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST_F(MotionSetup, ANodeOfLengthZeroGivesAnInfiniteRate) {
    make_node({0, 0, 0}, {0, 0, 0}, 0.0f);
    enter_path(ovl0_func_800EB1FC, 10.0f, 0.0f);
    // 10 / 0 is infinity in float arithmetic, and the entry still answers 1. The rate is the one
    // field checked, since infinity times the start time 0 is not a number.
    EXPECT_TRUE(std::isinf(motion_float(PM::param_rate)));
}

TEST_F(MotionSetup, TheWanderEntriesTakeTheBodysForwardAxis) {
    for (auto [entry, m] : {std::pair<GeneratedFunction*, std::uint32_t>{ovl0_func_800EB3A4, MotionMode::wander_centre},
                            std::pair<GeneratedFunction*, std::uint32_t>{ovl0_func_800EB4A0, MotionMode::wander_box}}) {
        // (0.6, 0, 0.8) has length 1, as 0.36 + 0.64 = 1, and its components differ, so swapped
        // axes would show.
        put(body + ObjectBody::forward, {0.6f, 0.0f, 0.8f});
        // The area is compared as a plain address after the call; no area record is laid out
        // there.
        set_args({block, 0x80601234u, fbits(12.0f), fbits(30.0f)});
        call_game(entry);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(mode(), m);
        const Point d = get(field(WM::desired_direction));
        EXPECT_EQ(d.x, 0.6f);
        EXPECT_EQ(d.z, 0.8f);
        // One turn rate is passed and fills both fields, the rate for wandering and the rate for
        // returning.
        EXPECT_EQ(motion_float(WM::wander_turn_rate), 30.0f);
        EXPECT_EQ(motion_float(WM::return_turn_rate), 30.0f);
        EXPECT_EQ(motion_float(WM::wander_speed), 12.0f);
        EXPECT_EQ(read_u32(field(WM::wander_area)), 0x80601234u);
        EXPECT_EQ(read_u8(field(WM::turning)), 0u);
        EXPECT_EQ(read_u8(field(WM::turn_done)), 0u);
        // The entries leave the turn settings at zero. A caller that wants random turns has to
        // call the matching turns setter after the entry, since that setter refuses while the mode
        // is not yet set.
        for (std::uint32_t f : {WM::turn_timer, WM::turn_angle_base, WM::turn_angle_spread, WM::turn_interval_base,
                                WM::turn_interval_spread, WM::random_turn_rate})
            EXPECT_EQ(motion_float(f), 0.0f);
    }
}

TEST_F(MotionSetup, TheStopEndsEveryModeAndKeepsTheSubRecord) {
    // 200 is no mode that the dispatcher runs, and the stop clears it all the same.
    for (std::uint32_t m : {1u, 2u, 3u, 4u, 200u}) {
        set_mode(m);
        // The mode byte lies outside this range, so the range can be expected unchanged while the
        // mode goes to 0.
        const auto before = bytes(field(0), B::motion_block_size);
        set_args({block});
        call_game(ovl0_func_800EAFFC);
        EXPECT_EQ(mode(), 0u);
        EXPECT_EQ(bytes(field(0), B::motion_block_size), before);
    }
}

// Each setter in a mode not its own: the answer, and nothing written.
struct WrongModeCase {
    const char* name;
    GeneratedFunction* routine;
    std::uint32_t mode;  // a mode not the routine's
    // The refusing answer differs by routine. Sway, turns, hold and kick give 0, but loop and
    // speed_change give 1 here and in path mode alike, so their answer does not tell whether they
    // wrote.
    std::uint32_t v0;
};
void PrintTo(const WrongModeCase& c, std::ostream* os) { *os << c.name << " in mode " << c.mode; }

class WrongMode : public MotionSetup, public ::testing::WithParamInterface<WrongModeCase> {};

TEST_P(WrongMode, WritesNothing) {
    const WrongModeCase& c = GetParam();
    set_mode(c.mode);
    put(body + ObjectBody::velocity, {0, 0, 0});
    const auto before = bytes(block, B::size);
    const auto body_before = bytes(body, ObjectBody::size);
    // The same arguments serve all the routines, whatever number each one takes. They are nonzero,
    // so a stray write changes the snapshot.
    set_args({block, fbits(1.5f), fbits(2.5f), fbits(3.5f)});
    set_stack_arg(0, 1);
    set_stack_arg(1, 7);
    call_game(c.routine);
    EXPECT_EQ(v0(), c.v0);
    EXPECT_EQ(bytes(block, B::size), before);
    EXPECT_EQ(bytes(body, ObjectBody::size), body_before);
}

// Test names must be unique within a suite, so the mode is part of the name: sway and centre_turns
// each appear twice.
INSTANTIATE_TEST_SUITE_P(
    Setters, WrongMode,
    ::testing::Values(WrongModeCase{"sway", ovl0_func_800EB33C, 2, 0}, WrongModeCase{"sway", ovl0_func_800EB33C, 0, 0},
                      WrongModeCase{"clearance", ovl0_func_800EB37C, 3, 1},
                      WrongModeCase{"centre_turns", ovl0_func_800EB454, 1, 0},
                      WrongModeCase{"centre_turns", ovl0_func_800EB454, 3, 0},
                      WrongModeCase{"box_turns", ovl0_func_800EB550, 2, 0},
                      WrongModeCase{"hold", ovl0_func_800EB640, 4, 0},
                      WrongModeCase{"loop", ovl0_func_800EB694, 2, 1},
                      WrongModeCase{"speed_change", ovl0_func_800EB6BC, 0, 1},
                      WrongModeCase{"kick", ovl0_func_800EB7B8, 4, 0}),
    [](const auto& info) { return std::string(info.param.name) + "_mode" + std::to_string(info.param.mode); });

TEST_F(MotionSetup, TheClearanceOutsidePathFollowingAnswersZero) {
    set_mode(2);
    // The old value is there to be read, yet in mode 2 the answer is 0 and the field keeps 9. In
    // mode 1 the same call works as an exchange: it answers the old 9 and stores the new 4.
    write_float(field(PM::ground_clearance), 9.0f);
    set_args({block, fbits(4.0f)});
    call_game(ovl0_func_800EB37C);
    EXPECT_EQ(f0(), 0.0f);
    set_mode(1);
    // No arguments are set again, so this call relies on the block and 4.0 from the first call
    // still being in their registers.
    call_game(ovl0_func_800EB37C);
    EXPECT_EQ(f0(), 9.0f);
    EXPECT_EQ(motion_float(PM::ground_clearance), 4.0f);
}

TEST_F(MotionSetup, TheSettersOfARunningModeStoreTheirFields) {
    set_mode(1);
    set_args({block, fbits(2.0f), fbits(0.5f), fbits(33.0f)});
    call_game(ovl0_func_800EB33C);
    EXPECT_EQ(v0(), 1u);
    // The amplitude is stored scaled, 2 × 10 = 20, while the two values after it are stored as
    // passed.
    EXPECT_EQ(motion_float(PM::sway_amplitude_base), 2.0f * C::sway_amplitude_scale);
    EXPECT_EQ(motion_float(PM::sway_fade_scale), 0.5f);
    EXPECT_EQ(motion_float(PM::sway_max_turn), 33.0f);

    // Only the low bytes of the variable numbers and the byte value are kept.
    set_args({block, fbits(1.25f), 0x1205, 0x3407});
    set_stack_arg(0, 0x5609);
    // Unlike the byte value, the word value is kept whole, all 32 bits of it.
    set_stack_arg(1, 0xFFFFFFF0u);
    call_game(ovl0_func_800EB640);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(motion_float(PM::hold_time), 1.25f);
    EXPECT_EQ(read_u8(field(PM::hold_byte_var)), 0x05u);
    EXPECT_EQ(read_u8(field(PM::hold_byte_value)), 0x07u);
    EXPECT_EQ(read_u8(field(PM::hold_word_var)), 0x09u);
    EXPECT_EQ(read_u32(field(PM::hold_word_value)), 0xFFFFFFF0u);

    // A running rate, so that the zero found after the call is the routine's work. The angle goes
    // to its planted constant and not to zero.
    write_float(field(PM::loop_rate), 5.0f);
    set_args({block});
    call_game(ovl0_func_800EB694);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(motion_float(PM::loop_rate), 0.0f);
    EXPECT_EQ(motion_float(PM::loop_angle), C::loop_angle);

    for (auto [routine, m] : {std::pair<GeneratedFunction*, std::uint32_t>{ovl0_func_800EB454, 2u}, std::pair<GeneratedFunction*, std::uint32_t>{ovl0_func_800EB550, 3u}}) {
        set_mode(m);
        // A timer part way through starts again from 0, so the new interval is not cut short by
        // time already counted.
        write_float(field(WM::turn_timer), 8.0f);
        // The interval pair comes first and the angle pair second. The angle's spread and the turn
        // rate are the fifth and sixth arguments and so go on the stack.
        set_args({block, fbits(1.0f), fbits(2.0f), fbits(3.0f)});
        set_stack_arg(0, fbits(4.0f));
        set_stack_arg(1, fbits(5.0f));
        call_game(routine);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(motion_float(WM::turn_timer), 0.0f);
        EXPECT_EQ(motion_float(WM::turn_interval_base), 1.0f);
        EXPECT_EQ(motion_float(WM::turn_interval_spread), 2.0f);
        EXPECT_EQ(motion_float(WM::turn_angle_base), 3.0f);
        EXPECT_EQ(motion_float(WM::turn_angle_spread), 4.0f);
        EXPECT_EQ(motion_float(WM::random_turn_rate), 5.0f);
    }
}

TEST_F(MotionSetup, TheSpeedIsTheModesOwn) {
    // Both speeds are in place for the whole loop, so the answer depends on the mode byte alone.
    // Mode 2 answers 0 although wandering has a speed field of its own.
    write_float(field(PM::speed), 7.0f);
    write_float(field(PursuitMotion::flight_speed), 9.0f);
    for (auto [m, speed] : {std::pair{1u, 7.0f}, std::pair{4u, 9.0f}, std::pair{0u, 0.0f}, std::pair{2u, 0.0f},
                            std::pair{5u, 0.0f}}) {
        set_mode(m);
        set_args({block});
        call_game(ovl0_func_800EB774);
        EXPECT_EQ(f0(), speed) << "mode " << m;
    }
}

struct FlagsCase {
    std::uint32_t before, set, clear, after;
};
void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << std::hex << c.before << " +" << c.set << " -" << c.clear;
}

class Flags : public MotionSetup, public ::testing::WithParamInterface<FlagsCase> {};

// The order shows when a bit is in both masks: 0x01 with 0x10 set and 0x10 cleared ends as 0x01,
// where clearing first would leave 0x11.
TEST_P(Flags, SetThenCleared) {
    const FlagsCase& c = GetParam();
    write_u16(block + B::object_flags, static_cast<std::uint16_t>(c.before));
    set_args({block, c.set, c.clear});
    call_game(ovl0_func_800EB67C);
    EXPECT_EQ(v0(), c.after);
    EXPECT_EQ(read_u16(block + B::object_flags), c.after);
}

// The last two rows go past 16 bits. 0x8001 loses its top bit to the mask 0xFFFF8000 and leaves 1,
// and setting 0x12345 leaves 0x2345, in the answer as well as in the field.
INSTANTIATE_TEST_SUITE_P(Bits, Flags,
                         ::testing::Values(FlagsCase{0x12, 0, 0, 0x12}, FlagsCase{0x00, 0x04, 0, 0x04},
                                           FlagsCase{0x3F, 0, 0x08, 0x37}, FlagsCase{0x01, 0x10, 0x10, 0x01},
                                           FlagsCase{0x8000, 0x0001, 0xFFFF8000u, 0x0001},
                                           FlagsCase{0x0000, 0x12345, 0, 0x2345}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// Starts from speed 10 on a node of length 50, which is a parameter rate of 0.2.
class SpeedChange : public MotionSetup {
protected:
    void SetUp() override {
        MotionSetup::SetUp();
        if (HasFatalFailure()) return;
        make_node({0, 0, 0}, {0, 0, 100}, 50.0f);
        enter_path(ovl0_func_800EB1FC, 10.0f, 0.0f);
        // Poisoned after the entry has run, so that a field still holding poison at the end was
        // not written by the speed change.
        for (std::uint32_t f : {PM::speed_from, PM::speed_delta, PM::speed_blend, PM::speed_blend_rate})
            write_u32(field(f), poison_word);
    }
};

// The target and a difference of 0 are stored, then the routine stops: blend and blend rate keep
// their poison although a blend time of 2 was passed.
TEST_F(SpeedChange, ATargetEqualToTheSpeedChangesNothingMore) {
    speed_change(10.0f, 0.0f, 2.0f, 0);
    EXPECT_EQ(motion_float(PM::speed_to), 10.0f);
    EXPECT_EQ(motion_float(PM::speed_delta), 0.0f);
    EXPECT_EQ(read_u32(field(PM::speed_blend)), poison_word);
    EXPECT_EQ(read_u32(field(PM::speed_blend_rate)), poison_word);
}

TEST_F(SpeedChange, NoBlendTimeSetsTheSpeedAtOnce) {
    speed_change(30.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(motion_float(PM::speed), 30.0f);
    // The parameter rate has to follow the speed, here 30 / 50 = 0.6, or the body would go on
    // along the curve at the old pace.
    EXPECT_EQ(motion_float(PM::param_rate), 30.0f / 50.0f);
    EXPECT_EQ(motion_float(PM::speed_blend), 0.0f);
    EXPECT_EQ(read_u32(field(PM::speed_blend_rate)), poison_word);
}

// Only the ramp is prepared. The speed stays at 10, the difference is 30 - 10 = 20, and the blend
// advances at 12 / 4 = 3, so a longer blend time gives a slower ramp.
TEST_F(SpeedChange, ABlendTimeBeginsARamp) {
    speed_change(30.0f, 0.0f, 4.0f, 0);
    EXPECT_EQ(motion_float(PM::speed), 10.0f);
    EXPECT_EQ(motion_float(PM::speed_from), 10.0f);
    EXPECT_EQ(motion_float(PM::speed_to), 30.0f);
    EXPECT_EQ(motion_float(PM::speed_delta), 20.0f);
    EXPECT_EQ(motion_float(PM::speed_blend), 0.0f);
    EXPECT_EQ(motion_float(PM::speed_blend_rate), C::speed_blend_phase / 4.0f);
}

TEST_F(SpeedChange, ARelativeTargetBelowTheFloorIsRaised) {
    // A tenth of the present 10 is 1, which is below the floor of 4, so 4 becomes the speed.
    speed_change(0.1f, 4.0f, 0.0f, 0x201);  // the low byte 1: relative
    EXPECT_EQ(motion_float(PM::speed_to), 4.0f);
    EXPECT_EQ(motion_float(PM::speed), 4.0f);
    // Continues from the 4 set above, since without a blend time the speed changes at once: 2 × 4
    // = 8. The order of the three calls therefore matters.
    speed_change(2.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(motion_float(PM::speed), 8.0f) << "twice the speed";
    speed_change(2.0f, 0.0f, 0.0f, 2);
    EXPECT_EQ(motion_float(PM::speed), 2.0f) << "not relative";
}

// Puts the block in path mode, outside which a kick is refused, with no kick running. The bank
// starts at 1 and not 0, so adding to it can be told from replacing it.
class Kick : public MotionSetup {
protected:
    void SetUp() override {
        MotionSetup::SetUp();
        if (HasFatalFailure()) return;
        set_mode(1);
        write_float(field(PM::kick_strength), 0.0f);
        write_float(field(PM::bank), 1.0f);
    }
    void kick(Point v) {
        // The vector is passed by address. It lies between the block and the body, outside the
        // range the tests compare, so writing it does not disturb their snapshots.
        put(scratch_start + 0x300, v);
        set_args({block, scratch_start + 0x300});
        call_game(ovl0_func_800EB7B8);
    }
};

TEST_F(Kick, WhileAKickRunsOrAlongTheBodysAxisNothingHappens) {
    // Minus zero equals zero as a float but has other bits, so even writing a plain zero over it
    // would show in the byte comparison.
    write_float(field(PM::kick_strength), -0.0f);
    put(body + ObjectBody::forward, {1, 0, 0});
    const auto before = bytes(block, B::size);
    // Along the forward axis both the side and the up component are 0, so there is no direction in
    // the plane to take an angle from.
    kick({3, 0, 0});
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(bytes(block, B::size), before) << "along the forward axis";
    write_float(field(PM::kick_strength), 2.0f);
    const auto running = bytes(block, B::size);
    // This vector points straight up and would start a kick if none were running; the strength of
    // 2 is what stops it.
    kick({0, 3, 0});
    EXPECT_EQ(bytes(block, B::size), running) << "a kick running";
}

// The angle of the vector in the body's side/up plane, from the up axis
// towards the side axis up × forward, with glm.
float reference_angle(glm::vec3 forward, glm::vec3 up, glm::vec3 v) {
    // The order of the product sets the sign of the angle. Up +y and forward +z give side +x; the
    // other way round, left and right would swap.
    const glm::vec3 side = glm::cross(up, forward);
    const glm::vec3 l = glm::normalize(glm::vec3(glm::dot(side, v), glm::dot(up, v), glm::dot(forward, v)));
    // Side comes first, so the angle is 0 straight up and a quarter turn at the side axis, and
    // atan2 keeps its sign and the half below the body.
    return std::atan2(l.x, l.y);
}

TEST_F(Kick, BeginsWithTheAngleInTheBodysPlane) {
    const glm::vec3 forward = glm::normalize(glm::vec3(1, 0, 1));
    const glm::vec3 up(0, 1, 0);
    put(body + ObjectBody::forward, {forward.x, forward.y, forward.z});
    // Straight up, to one side, its mirror image, and downwards with a part along forward. For (1,
    // 1, -1) side is 1.414 and up is 1, so the angle is about 0.955 and the stored one about 12.4.
    for (glm::vec3 v : {glm::vec3(0, 2, 0), glm::vec3(1, 1, -1), glm::vec3(-1, 1, 1), glm::vec3(0.3f, -2, 0.5f)}) {
        // The kick of the last pass is still running and would refuse the next, and its bank would
        // be added to, so both are reset.
        write_float(field(PM::kick_strength), 0.0f);
        write_float(field(PM::bank), 1.0f);
        kick({v.x, v.y, v.z});
        EXPECT_EQ(v0(), 1u);
        const float a = reference_angle(forward, up, v);
        EXPECT_NEAR(motion_float(PM::kick_angle), C::kick_angle_scale * a, 2e-3f * C::kick_angle_scale);
        // The bank follows the sine of twice the angle: a kick straight up adds nothing, one at
        // 0.955 adds about 0.943 × 14 = 13.2, and its mirror image takes as much away.
        EXPECT_NEAR(motion_float(PM::bank), 1.0f + std::sin(2 * a) * C::kick_bank_scale, 1e-3f);
        // The strength is the full length of the vector, with its part along forward, although the
        // angle leaves that part out.
        EXPECT_NEAR(motion_float(PM::kick_strength), glm::length(v), 1e-5f);
        EXPECT_EQ(motion_float(PM::kick_time), 0.0f);
        EXPECT_EQ(motion_float(PM::kick_rate), C::kick_rate);
    }
}

// Adds a second object for the body to run into and records the touched and hit messages that a
// sweep sends.
class Sweep : public MotionSetup {
protected:
    static constexpr std::uint32_t instance = scratch_start + 0x10000;

    void SetUp() override {
        MotionSetup::SetUp();
        if (HasFatalFailure()) return;
        other_ = create(6);
        head_ = call_v0(func_800359C8, {0});
        keep_heap_use();
        // The sweep finds the other object through its group's list, so the head's handle has to
        // stand in that group's slot.
        write_u16(ObjectListHeads::at(K::sweep_group), static_cast<std::uint16_t>(head_));
        call_v0(func_80035A54, {head_, record_of(other_)});
        // The other object a sphere of radius 2 at z = 5.
        world_.spheres.push_back({instance, 0, 0, 5, 2});
        // Planting comes after the sphere is added to the world, and the task's record then gets
        // the address of this instance so that the two belong together.
        world_.plant_instances(rdram);
        write_u32(record_of(other_) + GameTaskRecord::instance, instance);
        // The words are copied while the message is being delivered, because the argument is an
        // address whose contents may change afterwards.
        on_message = [this](std::uint32_t, std::uint32_t message, std::uint32_t argument) {
            std::vector<std::uint32_t> words;
            if (message == task_msg_touched) words.push_back(read_u16(argument));
            if (message == task_msg_hit) {
                for (std::uint32_t at : {HitRecord::sender, HitRecord::owner, HitRecord::kind, HitRecord::amount})
                    words.push_back(read_u16(argument + at));
                words.push_back(read_u32(argument + HitRecord::detail));
            }
            // Other messages go unrecorded, so the tests can compare the whole list.
            if (message == task_msg_touched || message == task_msg_hit) sent.push_back({message, words});
            return 1u;
        };
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture and appends to its list, so it is taken off
        // before the tasks are ended.
        on_message = nullptr;
        if (rdram != nullptr && other_ != 0) {
            end(other_);
            call_v0(func_80036498, {head_});
        }
        MotionSetup::TearDown();
    }
    void sweep(float step, std::uint32_t amount) {
        // Both records start empty for each sweep, so a test with two sweeps sees only the
        // messages of the last.
        sent.clear();
        stand_ins.clear();
        set_args({block, fbits(step), amount});
        call_game(ovl0_func_800EB8F0);
    }
    struct Sent {
        std::uint32_t message;
        std::vector<std::uint32_t> words;
        // Lets whole lists be compared in one expectation, with the order of the messages
        // included.
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    std::uint32_t other_ = 0, head_ = 0;
    CameraWorld world_;
};

TEST_F(Sweep, ABodyAtRestIsNotTested) {
    // SetUp left the velocity at zero, so there is no path to test, and the amount of 5 makes no
    // difference.
    sweep(1.0f, 5);
    EXPECT_EQ(v0(), 0u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Sweep, AStepShortOfTheOtherObjectMeetsNothing) {
    // 2 × 0.5 takes the body to z = 1, short of the sphere, whose near side is at 5 - 2 = 3.
    put(body + ObjectBody::velocity, {0, 0, 2});
    sweep(0.5f, 5);
    EXPECT_EQ(v0(), 0u);
    EXPECT_TRUE(sent.empty());
    // Ten units straight up is longer than the distance to the sphere, so this shows that
    // direction counts and not just reach.
    put(body + ObjectBody::velocity, {0, 10, 0});
    sweep(1.0f, 5);
    EXPECT_EQ(v0(), 0u) << "a step away from it";
    EXPECT_TRUE(sent.empty());
}

TEST_F(Sweep, AHitIsTouchedAndWithAnAmountHit) {
    put(body + ObjectBody::velocity, {0, 0, 10});
    // The step runs from z = 0 to z = 10, right through the sphere between 3 and 7. The hit counts
    // although the end point is outside it, and with amount 0 only the touched message goes out.
    sweep(1.0f, 0);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(sent, (std::vector<Sent>{{task_msg_touched, {owner_}}}));
    // Half the step ends at z = 5, inside the sphere. The amount is sent as 16 bits, 0x12345
    // becoming 0x2345, and the touched message comes before the hit.
    sweep(0.5f, 0x12345);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(sent, (std::vector<Sent>{{task_msg_touched, {owner_}},
                                       {task_msg_hit, {none, none, motion_hit_kind, 0x2345, 0}}}));
}

}  // namespace
