/*
 * Supplies the fixture for tests that run mission routines, and the lists of constants those
 * routines read. SetUp binds the code, starts the tasks, poisons memory, plants the angle
 * constants and then notes the heap use, which TearDown compares with what is left. The flight and
 * ground constants are separate lists that a test plants itself. Calls made through call_game and
 * call_game_at meet in checked_call, which checks that the registers a routine must keep come back
 * unchanged.
 */
#include "aesk_testing/translated/mission_bench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "aesk_testing/translated/math_game_data.h"
#include "common/routine_support.h"
#include "records/addresses.h"
#include "records/mission_core.h"
#include "records/math_constants.h"
#include "records/mission_flight.h"
#include "records/mission_ground.h"
#include "records/object_state_record.h"
#include "halden/translated.h"

namespace translated::testing {

using namespace translated::records;
using D = MissionAngleData;

// Starts from the plain trigonometric list and appends to it, so the addresses of p1 to p4 occur
// twice. The list must be written in order for the fitted values to win.
std::vector<GameDatum> mission_angle_game_data() {
    std::vector<GameDatum> data = trig_game_data();
    // The series fitted to the sine over the quarter turn (to 5e-9) in place
    // of the plain Taylor terms (3.6e-6 at its end): the mission code's
    // rotations are then as exact as a float holds them.
    for (const CircularConstants* k : {&cosine_constants, &sine_constants}) {
        const char* why = "the sine's series fitted over the quarter turn";
        // The fit moves P1 by only about 9e-8 from -1/6. Just the four coefficients are replaced;
        // the leading 1.0, 1/pi and the two parts of pi stay as trig_game_data set them.
        data.push_back(double_datum(k->p1, -0.16666657318030556, why));
        data.push_back(double_datum(k->p2, 0.008333021870152856, why));
        data.push_back(double_datum(k->p3, -0.00019806901587969688, why));
        data.push_back(double_datum(k->p4, 2.600613712191902e-06, why));
    }
    const auto f = [&](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    using A = AngleConstants;
    f(A::vertical_limit, D::vertical_limit, "a horizontal column shorter than this is taken as vertical");
    f(A::vertical_scale, D::radians_to_degrees, "radians to degrees");
    f(A::vertical_quarter, D::quarter_turn, "a quarter turn in degrees");
    // The degree scale and the quarter turn recur because the vertical, yaw, pitch and roll angles
    // each have their own address for them. Taking them from D keeps the copies equal.
    f(A::yaw_scale, D::radians_to_degrees, "radians to degrees");
    f(A::yaw_quarter, D::quarter_turn, "a quarter turn in degrees");
    f(A::pitch_limit, D::pitch_limit, "below it the pitch is straight up or down");
    f(A::pitch_fixed, D::pitch_fixed, "straight up or down");
    f(A::pitch_level, D::pitch_level, "a cosine this close to 1 is no pitch");
    f(A::pitch_scale, D::radians_to_degrees, "radians to degrees");
    f(A::pitch_quarter, D::quarter_turn, "a quarter turn in degrees");
    // This limit is a double of 8 bytes among 4-byte floats, so it needs double_datum; a float
    // would fill just half of it.
    data.push_back(double_datum(A::roll_limit, D::roll_limit, "the roll is found from a column at least this long"));
    f(A::roll_level, D::roll_level, "a cosine this close to 1 is no roll");
    f(A::roll_floor, D::roll_floor, "a cosine this close to -1 is a half turn");
    f(A::roll_fixed, D::roll_fixed, "a half turn in degrees");
    f(A::roll_scale, D::radians_to_degrees, "radians to degrees");
    f(A::roll_quarter, D::quarter_turn, "a quarter turn in degrees");
    f(A::placed_multiplier, D::degrees_to_radians, "degrees to radians");
    f(A::kept_multiplier, D::degrees_to_radians, "degrees to radians");
    f(A::cleared_multiplier, D::degrees_to_radians, "degrees to radians");
    // The three blend blocks share one layout, and k is the start of the current one. Their values
    // are the same except for blend_offset, which is taken by index.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t k = A::blend_block(i);
        f(k + A::blend_offset, D::blend_offset[i], "whole turns that keep a same-sign blend positive");
        f(k + A::blend_short_limit, D::blend_short_limit, "opposite signs closer than a half turn go through zero");
        f(k + A::blend_turn, D::blend_turn, "a whole turn");
        f(k + A::blend_down_limit, D::blend_down_limit, "just short of the half turn");
        f(k + A::blend_up_limit, D::blend_up_limit, "just short of the half turn");
        // Wrapping by a whole turn keeps an angle's direction: 190 degrees becomes -170.
        f(k + A::blend_wrap_offset, D::blend_wrap_offset, "results wrap into a half turn either way");
        f(k + A::blend_wrap_period, D::blend_wrap_period, "a whole turn");
    }
    f(A::shortest_length, D::shortest_length, "shorter vectors have no direction");
    data.push_back(double_datum(A::leave_margin, D::leave_margin, "the squared margin a point must pass to leave a zone"));
    // The arcsine's bounds, reflection and series.
    const float half_pi = static_cast<float>(M_PI / 2);
    // The order is the memory layout from upper_bound on, as in asin_game_data, but these are the
    // arcsine's plain series terms, not fitted ones. At 0.7071, where the reflection takes over,
    // the series up to these terms gives about 0.7846 against a true 0.7854, so compare angles
    // near there with a tolerance of about 0.001 radians.
    add_floats(data, asin_constants::upper_bound,
               {1.0f, half_pi, -1.0f, -half_pi, 0.7071f, -0.7071f, 1.0f, 1.0f, 1.0f / 4096, -1.0f / 4096, 1.0f / 6, 3.0f / 40,
                15.0f / 336, 105.0f / 3456, -half_pi, half_pi},
               "the arcsine's bounds, reflection and series");
    return data;
}

// SetUp already runs this, so a test needs it again only after overwriting the constants.
void plant_mission_angle_game_data(std::uint8_t* rdram) { plant(rdram, mission_angle_game_data()); }

// Holds just the flight constants. The conversions and whole turns come from D, so flight angles
// and the angle routines use the same numbers.
std::vector<GameDatum> mission_flight_game_data() {
    using K = FlightConstants;
    using F = MissionFlightData;
    std::vector<GameDatum> data;
    const auto f = [&](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    // Use d where the address holds a double and f where it holds a float. The wrong one would
    // either leave half of a double unset or run over the next constant.
    const auto d = [&](std::uint32_t a, double v, const char* why) { data.push_back(double_datum(a, v, why)); };
    const char* unit = "vertical axes of unit length";
    const char* degrees = "radians to degrees";
    const char* quarter = "a quarter turn in degrees";
    f(K::protection_armed, F::protection_armed, "a protection timer counts down below it");
    f(K::camera_stick_scale, F::camera_stick_scale, "the stick halved under the slow camera modes");
    f(K::regeneration_time, F::regeneration_time, "a full regeneration takes 100 time units");
    f(K::upright_reference, 1.0f, unit);
    f(K::alternate_roll_scale, F::alternate_roll_scale, "the alternate scheme's roll");
    f(K::bank_vertical, 1.0f, unit);
    f(K::bank_scale, D::radians_to_degrees, degrees);
    f(K::bank_divisor, 1.0f, "the bank in whole degrees");
    f(K::banked_yaw_scale, F::banked_yaw_scale, "the yaw at the bank limit");
    d(K::compensation_scale, F::compensation_scale, "the pitch compensation of a banked turn");
    f(K::inverted_yaw_scale, F::inverted_yaw_scale, "the yaw turning against the lateral axis");
    f(K::inverted_roll_scale, F::inverted_roll_scale, "the roll turning against the lateral axis");
    f(K::elevation_scale, D::radians_to_degrees, degrees);
    f(K::elevation_quarter, D::quarter_turn, quarter);
    d(K::auto_level_on, F::auto_level_on, "the levelling starts above it");
    d(K::auto_level_off, F::auto_level_off, "the levelling ends below it");
    d(K::level_request_limit, F::level_request_limit, "no roll levelling this steep");
    d(K::yaw_stop_elevation, F::yaw_stop_elevation, "no yaw this steep");
    d(K::compensation_fade, F::compensation_fade, "the compensation fades from it");
    d(K::compensation_one, F::compensation_one, "the compensation whole at the fade's start");
    f(K::level_vertical, 1.0f, unit);
    f(K::late_bank_scale, D::radians_to_degrees, degrees);
    f(K::late_bank_divisor, 1.0f, "the bank in whole degrees");
    f(K::protection_step, F::protection_step, "an armed timer lowered by a contact");
    f(K::contact_cost, F::contact_cost, "a tenth of the test's energy");
    // The roll-offs differ from sound to sound so that a test can see from the value which
    // constant a routine took. Equal values would hide a mix-up.
    f(K::ground_contact_roll_off, F::ground_contact_roll_off, "the sounds told apart by their roll-off");
    f(K::glancing_dot, F::glancing_dot, "a direction kept this well is a glance");
    f(K::deflected_dot, F::deflected_dot, "a direction kept this well is deflected");
    f(K::object_contact_roll_off, F::object_contact_roll_off, "the sounds told apart by their roll-off");
    f(K::crash_roll_off, F::crash_roll_off, "the sounds told apart by their roll-off");
    f(K::crash_ground_roll_off, F::crash_ground_roll_off, "the sounds told apart by their roll-off");
    f(K::crash_object_roll_off, F::crash_object_roll_off, "the sounds told apart by their roll-off");
    // The two words hold the same bank seen from either side, since half a turn left and half a
    // turn right end in the same attitude.
    f(K::upside_down_bank, F::upside_down_bank, "a half turn");
    f(K::upside_down_bank_up, F::upside_down_bank_up, "a half turn the other way");
    d(K::roll_level_threshold, F::roll_level_threshold, "a bank this small is not levelled");
    f(K::pitch_level_scale, D::radians_to_degrees, degrees);
    f(K::pitch_level_quarter, D::quarter_turn, quarter);
    d(K::steering_vertical_limit, F::steering_vertical_limit, "no steering toward a bank this steep");
    f(K::steering_stick_limit, F::steering_stick_limit, "no steering with the stick pushed this far");
    d(K::limit_vertical_exempt, F::limit_vertical_exempt, "no bank limit this steep");
    d(K::dead_band, F::dead_band, "smaller steps are none");
    f(K::wrap_offset, D::blend_wrap_offset, "angles wrap into a half turn either way");
    f(K::wrap_period, D::blend_wrap_period, "a whole turn");
    f(K::pitch_vertical, 1.0f, unit);
    f(K::pitch_scale, D::radians_to_degrees, degrees);
    f(K::push_light, F::push_light, "pushes shorter than this vibrate lightly");
    f(K::push_heavy, F::push_heavy, "pushes this long vibrate hardest");
    return data;
}

// SetUp does not run this; a test of the flight routines has to call it before its first call.
void plant_mission_flight_game_data(std::uint8_t* rdram) { plant(rdram, mission_flight_game_data()); }

namespace {

// Copies the registers that a routine must hand back unchanged under the MIPS calling convention,
// for checked_call to compare before and after.
SavedRegisters saved(const RegisterContext& ctx) {
    SavedRegisters s{};
    // s0 to s7 are numbered in a row, but s8 is the register also called fp and lies apart from
    // them, so it is copied separately into slot 8.
    for (int i = 0; i < 8; ++i) s.s[i] = ctx.r[mips::s0 + i];
    s.s[8] = ctx.r[mips::fp];
    s.sp = ctx.r[mips::sp];
    s.gp = ctx.r[mips::gp];
    // Takes the even registers f20 to f30 as raw bytes, so no float conversion can alter a bit on
    // the way.
    for (int i = 0; i < 6; ++i) std::memcpy(&s.f[i], &ctx.f[20 + 2 * i], sizeof s.f[i]);
    return s;
}

}  // namespace

void MissionTest::SetUp() {
    add_stand_ins(stand_ins);
    binder_ = std::make_unique<CodeBinder>(stand_ins.entries());
    binder_->install();
    binder_->bind_overlay(missions_overlay);
    TaskTest::SetUp();
    start_tasks();
    // Filled with a known word so that a routine reading scratch memory it never wrote gives a
    // conspicuous result instead of a lucky zero.
    poison(scratch_start, scratch_end);
    // The end is the address one past the last record, which poison leaves alone.
    poison(ObjectStateRecord::address, ObjectStateRecord::at(ObjectStateRecord::count));
    plant_mission_angle_game_data(rdram);
    heap_baseline_ = heap_use(rdram);
    stand_ins.clear();
}

// The heap is read before the base class tears down, and the binder goes last, in reverse of
// SetUp. The null check lets this run even when there is no memory to look at.
void MissionTest::TearDown() {
    if (rdram != nullptr) {
        const HeapUse now = heap_use(rdram);
        // Fewer blocks than at the start are accepted, since a routine may free some. The
        // difference in the message is worked out just when the check fails, so it cannot go below
        // zero.
        EXPECT_LE(now.blocks, heap_baseline_.blocks) << "a routine kept " << now.blocks - heap_baseline_.blocks << " heap blocks";
        EXPECT_LE(now.bytes, heap_baseline_.bytes);
    }
    TaskTest::TearDown();
    binder_.reset();
}

// Fills whole words from start up to but not including end. A tail shorter than a word is left as
// it was: 0x100 to 0x10A writes the words at 0x100 and 0x104.
void MissionTest::poison(std::uint32_t start, std::uint32_t end) {
    for (std::uint32_t a = start; a + 4 <= end; a += 4) write_u32(a, poison_word);
}

// Moves the baseline to the present heap use, so blocks taken up to now are not reported by
// TearDown. Call it after a step that is meant to keep memory.
void MissionTest::keep_heap_use() { heap_baseline_ = heap_use(rdram); }

// Puts the float's bits in an integer register, where the calling convention passes floats that
// follow an integer argument. The index runs from 0 to 3; 4 would land in t0, which is no argument
// register.
void MissionTest::set_float_arg(int index, float value) { ctx.r[mips::a0 + index] = support::float_gpr(value); }

// The accessor wants a context it may change, while this method is const, hence the cast; the
// register is just read.
float MissionTest::f0() const { return mips::fpr_s(const_cast<RegisterContext*>(&ctx), 0); }

// Calls function if there is one and otherwise the code at vram, which is ignored in the first
// case. The kept registers are filled, noted, and compared after the call. Argument registers are
// left alone, so arguments set beforehand reach the routine.
void MissionTest::checked_call(GeneratedFunction* function, std::uint32_t vram) {
    // Values no routine makes by chance in the registers it must keep.
    for (int i = 0; i < 8; ++i) ctx.r[mips::s0 + i] = mips::sx32(0x5A5A0000u + 0x111u * static_cast<std::uint32_t>(i));
    // Differs from the values in s0 to s7, which run from 0x5A5A0000 to 0x5A5A0777 in steps of
    // 0x111, so two registers restored in the wrong order also show up.
    ctx.r[mips::fp] = mips::sx32(0x5A5A0999u);
    ctx.r[mips::gp] = mips::sx32(0x80133FF0u);
    for (int i = 0; i < 6; ++i) {
        // f20 gets the pattern ending in 9A00 and f30 the one ending in 9A05. Both halves are
        // non-zero, so a routine that restores just one half of a register is noticed.
        const std::uint64_t bits = 0x3FF0123456789A00ull + static_cast<std::uint64_t>(i);
        std::memcpy(&ctx.f[20 + 2 * i], &bits, sizeof bits);
    }
    // Taken after the filling, or the test's own writes would count as changes. sp is not filled;
    // it is compared with the value it already had.
    const SavedRegisters before = saved(ctx);
    if (function != nullptr) {
        call(function);
    } else {
        // Finds the routine by its address, which relies on the binding done in SetUp.
        mips::call_by_address(rdram, &ctx, mips::addr(vram));
    }
    const SavedRegisters after = saved(ctx);
    // These checks do not stop at the first mismatch, so one run names each register that was
    // lost.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(after.s[i], before.s[i]) << "s" << i << " (8: s8) did not come back";
    EXPECT_EQ(after.sp, before.sp) << "sp did not come back";
    EXPECT_EQ(after.gp, before.gp) << "gp did not come back";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after.f[i], before.f[i]) << "f" << 20 + 2 * i << " did not come back";
}

// function must not be null: checked_call would then take the address 0 instead.
void MissionTest::call_game(GeneratedFunction* function) { checked_call(function, 0); }
void MissionTest::call_game_at(std::uint32_t vram) { checked_call(nullptr, vram); }

}  // namespace translated::testing

namespace translated::testing {

// Lists the constants for the play area's limits and for flight near the ground. Like the flight
// list, it adds to the angle constants planted by SetUp and does not repeat the trigonometric
// tables.
std::vector<GameDatum> mission_ground_game_data() {
    using P = PlayAreaConstants;
    using K = GroundConstants;
    using G = MissionGroundData;
    std::vector<GameDatum> data;
    const auto f = [&](std::uint32_t a, float v, const char* why) { data.push_back(float_datum(a, v, why)); };
    const char* degrees = "radians to degrees";
    const char* told = "told apart from the other parameters";
    f(P::bank_vertical, 1.0f, "a vertical axis of unit length");
    f(P::angle_scale, MissionAngleData::radians_to_degrees, degrees);
    f(P::heading_limit, G::heading_limit, "headings closer to the centre are kept");
    f(P::bank_limit, G::bank_limit, "no turn back this steeply banked");
    f(P::turn_offset, G::turn_offset, "a quarter turn: the turn back is the angle off the centre");
    f(K::sound_roll_off, G::sound_roll_off, "the two roll-offs told apart");
    f(K::sound_roll_off_flagged, G::sound_roll_off_flagged, "the two roll-offs told apart");
    f(K::clearance, G::clearance, "the clearances told apart");
    f(K::clearance_3, G::clearance_3, "the clearances told apart");
    f(K::clearance_4_near, G::clearance_4_near, "class 4's first burst only this low");
    f(K::clearance_4, G::clearance_4, "the clearances told apart");
    f(K::clearance_5, G::clearance_5, "the clearances told apart");
    f(K::clearance_7, G::clearance_7, "the clearances told apart");
    // These share one reason: each is a separate parameter handed on to an effect or burst, and
    // its value shows which constant was read. Keep a new value different from the others.
    for (const auto& [a, v] : std::initializer_list<std::pair<std::uint32_t, float>>{
             {K::effect_first, G::effect_first}, {K::effect_second, G::effect_second}, {K::effect_first_2, G::effect_first_2},
             {K::effect_first_4, G::effect_first_4}, {K::effect_second_4, G::effect_second_4}, {K::burst_4_turn, G::burst_4_turn},
             {K::burst_4_size, G::burst_4_size}, {K::effect_first_5, G::effect_first_5}, {K::effect_second_5, G::effect_second_5},
             {K::effect_first_6, G::effect_first_6}, {K::effect_second_6, G::effect_second_6}, {K::effect_first_7, G::effect_first_7},
             {K::effect_second_7, G::effect_second_7}, {K::effect_8, G::effect_8}, {K::burst_turn, G::burst_turn},
             {K::burst_size, G::burst_size}, {K::burst_rate, G::burst_rate}})
        f(a, v, told);
    f(K::far_probe, G::far_probe, "the far probe twice as far ahead");
    f(K::margin, G::margin, "the band inside each limit");
    f(K::upper_full, G::upper_full, "some damping at the band's edge already, so that it shows");
    f(K::upper_turn, G::upper_turn, "the turns told apart");
    f(K::upper_pull, G::upper_pull, "the pulls told apart");
    f(K::follow_start_4, G::follow_start_4, "the heights told apart");
    f(K::follow_full_4, G::follow_full_4, "the heights told apart");
    f(K::follow_start_3, G::follow_start_3, "the heights told apart");
    f(K::follow_full_3, G::follow_full_3, "the heights told apart");
    f(K::follow_weight_full, G::follow_weight_full, "the whole weight");
    // A rate multiplied by the time step: with a dt of 0.05 the share is 0.1.
    f(K::normal_rate, G::normal_rate, "the kept normals follow at twice dt");
    f(K::heading_scale, MissionAngleData::degrees_to_radians, "degrees to radians");
    f(K::slope_scale, MissionAngleData::radians_to_degrees, degrees);
    // The two shares add up to one, so equal slopes at both probes pass through unchanged. A near
    // slope of 8 and a far one of 4 give 6 + 1 = 7.
    f(K::near_share, G::near_share, "the near probe weighs three quarters");
    f(K::far_share, G::far_share, "the far probe a quarter");
    f(K::pitch_stick_limit, G::pitch_stick_limit, "the stick pulled past half stops the pitch blend");
    f(K::pitch_weight_rise, G::pitch_weight_rise, "the weight's rates told apart");
    f(K::pitch_weight_fall, G::pitch_weight_fall, "the weight's rates told apart");
    f(K::pitch_one, 1.0f, "the whole weight");
    // A double, unlike the pitch limit above, which is a float.
    data.push_back(double_datum(K::roll_stick_limit, G::roll_stick_limit, "the stick past half stops the roll blend"));
    f(K::roll_one, 1.0f, "the whole weight");
    f(K::follow_push, G::follow_push, "the whole weight pushes");
    f(K::lower_full, G::lower_full, "told apart from the upper band's");
    f(K::lower_turn, G::lower_turn, "the turns told apart");
    f(K::lower_turn_inside, G::lower_turn_inside, "the turns told apart");
    f(K::lower_pull, G::lower_pull, "the pulls told apart");
    // The arccosine's and the axis quaternion's own constants.
    f(acos_base, static_cast<float>(M_PI / 2), "the arccosine is a quarter turn less the arcsine");
    // A quaternion holds the sine and cosine of half the turn: for 90 degrees this gives 45, and w
    // is about 0.7071.
    f(normalised_axis_half_angle, 0.5f, "a quaternion turns by twice its half angle");
    f(identity_quaternion_w, 1.0f, "no turn");
    return data;
}

// SetUp does not run this, so a test of the ground routines has to call it first.
void plant_mission_ground_game_data(std::uint8_t* rdram) { plant(rdram, mission_ground_game_data()); }

}  // namespace translated::testing
