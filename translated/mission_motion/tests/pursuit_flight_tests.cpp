// Pursuit flight frames over the planted ground, with the fan, the chooser
// and every callee landed: the dispatcher's direct call, the target or
// home, the speed changes, the steering limit and the wing levelling
// against glm, the pull-up and crash report, the area's bounds, a
// manoeuvre's beginning and end, and the contact's hit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/vector_angle.hpp>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_motion/tests/mips/pursuit_reference_cases.h"
#include "mission_motion/tests/pursuit_fixture.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/object_state_record.h"

namespace {

using namespace mission_motion_testing;
using M = PursuitMotion;
using K = PursuitFlightData;

// SetUp plants each of these at the address of the same name in K, and most expectations are
// worked from them, so a change here moves both sides. The area cases are the exception: they
// write their return bound out as 90, so a change to sphere_inset or box_inset needs those rows
// changed as well.
struct FlightValues {
    static constexpr float look_ahead = 2.0f, begin_divisor = 255.0f, avoid_divisor = 2.0f, first_timer = 0.5f;
    static constexpr float running_divisor = 250.0f, renew_timer = 0.75f, stuck_turn_rate = 3.0f, near_way = 5.0f;
    static constexpr float ground_margin = 0.5f, pull_up_depth = 50.0f, pull_up_turn_rate = 2.5f;
    static constexpr float sphere_inset = 10.0f, box_inset = 10.0f, ahead_turn_scale = 1.25f, reach_margin = 5.0f;
    static constexpr float far_reach = 30.0f, far_speed_margin = 4.0f, far_chase_distance = 300.0f;
    static constexpr float close_reach_base = 20.0f, close_reach = 25.0f, chase_decay = 8.0f, cooldown_base = 1.0f;
    static constexpr float close_speed_margin = 6.0f, close_chase_distance = 250.0f, chase_boost = 7.0f;
    static constexpr float idle_turn_scale = 0.5f, idle_distance = 9999.0f, least_goal = 3.0f, least_cruise = 4.0f;
    static constexpr float slow_down_scale = 1.5f, change_time_scale = 1.0f, turn_angle_scale = 1.0f;
    static constexpr float wobble_after = 0.25f, wobble_centre = 64.0f, level_up = 1.0f, level_least = 0.01f;
    static constexpr float level_scale = 1.0f, hit_base = 100.0f, hit_scale = 3.0f;
};
using FV = FlightValues;

// A power of two, so taking it off a timer again and again loses nothing for short times such as
// 1.5, which lasts exactly 48 frames. The frame counts below rest on that.
constexpr float dt = 1.0f / 32;
// The target's position doubles as the address of its body, so velocity and the like are reached
// by adding ObjectBody offsets to it.
constexpr std::uint32_t target_frame = ObjectStateRecord::at(0) + ObjectStateRecord::position;
constexpr std::uint32_t camera = MissionTest::scratch_start + 0x6000;
// enter() writes a zero byte here, so the routine is handed the address of an empty string and not
// a null pointer.
constexpr std::uint32_t no_name = MissionTest::scratch_start + 0x6200;

glm::vec3 gv(Point p) { return {p.x, p.y, p.z}; }

// Tests call enter() first, then overwrite fields of the block, the body or the target, then call
// frame(). What enter() sets would otherwise replace the values a test has placed.
class PursuitFlight : public PursuitTest {
protected:
    void SetUp() override {
        PursuitTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the planting below would go on over a half-built fixture.
        if (HasFatalFailure()) return;
        using translated::testing::float_datum;
        // Pairs of address and value. The last one has no name of its own: it is the word after
        // hit_scale and holds 2 to the 31st, the same bound that the hit test passes to trunc_u_s.
        const std::pair<std::uint32_t, float> values[] = {
            {K::look_ahead, FV::look_ahead}, {K::begin_divisor, FV::begin_divisor},
            {K::avoid_divisor, FV::avoid_divisor}, {K::first_timer, FV::first_timer},
            {K::running_divisor, FV::running_divisor}, {K::renew_timer, FV::renew_timer},
            {K::stuck_turn_rate, FV::stuck_turn_rate}, {K::near_way, FV::near_way},
            {K::ground_margin, FV::ground_margin}, {K::pull_up_depth, FV::pull_up_depth},
            {K::pull_up_turn_rate, FV::pull_up_turn_rate}, {K::sphere_inset, FV::sphere_inset},
            {K::box_inset, FV::box_inset}, {K::ahead_turn_scale, FV::ahead_turn_scale},
            {K::reach_margin, FV::reach_margin}, {K::far_reach, FV::far_reach},
            {K::far_speed_margin, FV::far_speed_margin}, {K::far_chase_distance, FV::far_chase_distance},
            {K::close_reach_base, FV::close_reach_base}, {K::close_reach, FV::close_reach},
            {K::chase_decay, FV::chase_decay}, {K::cooldown_base, FV::cooldown_base},
            {K::close_speed_margin, FV::close_speed_margin}, {K::close_chase_distance, FV::close_chase_distance},
            {K::chase_boost, FV::chase_boost}, {K::idle_turn_scale, FV::idle_turn_scale},
            {K::idle_distance, FV::idle_distance}, {K::least_goal, FV::least_goal},
            {K::least_cruise, FV::least_cruise}, {K::slow_down_scale, FV::slow_down_scale},
            {K::change_time_scale, FV::change_time_scale}, {K::turn_angle_scale, FV::turn_angle_scale},
            {K::wobble_after, FV::wobble_after}, {K::wobble_centre, FV::wobble_centre},
            {K::level_up, FV::level_up}, {K::level_least, FV::level_least}, {K::level_scale, FV::level_scale},
            {K::hit_base, FV::hit_base}, {K::hit_scale, FV::hit_scale}, {K::hit_scale + 4, 2147483648.0f}};
        for (auto [at, v] : values) plant(rdram, {float_datum(at, v, "a pursuit flight constant")});
        // The target: a task of its own, far ahead and at rest.
        target_ = create(5);
        tasks_.push_back(target_);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(target_));
        // Seen from (0, 900, 200), where the tests put the body, this is 400 straight along x.
        // That is beyond both planted chase distances, 300 and 250.
        put(target_frame, {400, 900, 200});
        put(target_frame + ObjectBody::velocity, {0, 0, 0});
        // The view's camera, not one of close pursuit.
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::flags, 0);
        write_u32(camera + CameraRecord::slot, 9);
        // The contents are copied out while the message is being sent, because the record at the
        // argument's address need not keep them afterwards. A message of any other kind is still
        // logged, with no words.
        on_message = [this](std::uint32_t record, std::uint32_t message, std::uint32_t argument) {
            Sent s{record, message, {}};
            if (message == task_msg_motion_report) {
                // Two halfwords and then the kind byte, which is why a crash is expected as
                // no_task, no_task, motion_report_crash.
                s.words = {read_u16(argument), read_u16(argument + 2), read_u8(argument + MotionReport::kind)};
            } else if (message == task_msg_hit) {
                // The order here fixes the indices: sender, owner, kind, amount. The amount is
                // words[3], and the conversion test at the end of this namespace reads it by that
                // index.
                for (std::uint32_t at : {HitRecord::sender, HitRecord::owner, HitRecord::kind, HitRecord::amount})
                    s.words.push_back(read_u16(argument + at));
                // The detail is a full word, unlike the four halfwords before it, so it is read
                // apart and comes last.
                s.words.push_back(read_u32(argument + HitRecord::detail));
            }
            sent.push_back(s);
            return 1u;
        };
    }
    // The lambda holds this fixture's pointer and appends to sent, so it is dropped before the
    // base class takes its world apart.
    void TearDown() override {
        on_message = nullptr;
        PursuitTest::TearDown();
    }
    // The first four arguments go in registers, and as the first is an integer the two floats
    // travel there as raw bits. The fifth goes on the stack and is zero here, whereas the handler
    // further down passes 1.
    void enter(float cruise, float turn = 2.0f) {
        write_u8(no_name, 0);
        set_args({block, no_name, fbits(cruise), fbits(turn)});
        set_stack_arg(0, 0);
        call_game(ovl0_func_800E75B0);
    }
    // Calls the flight routine itself and not the dispatcher, so a test sees the effect of one
    // flight frame alone.
    void frame(float step = dt) {
        set_args({block, fbits(step)});
        call_game(ovl0_func_800E9F18);
    }
    // Only the destroyed bit is added. The record, its other flags and the target's position stay
    // as they were, so the flag alone has to tell the flight code that the target has gone.
    void gone() {
        write_u16(record_of(target_) + GameTaskRecord::flags,
                  static_cast<std::uint16_t>(read_u16(record_of(target_) + GameTaskRecord::flags) | task_flag_destroyed));
    }
    // One message as it was sent: the receiving task's record, the message number and the values
    // copied from its argument.
    struct Sent {
        std::uint32_t record, message;
        std::vector<std::uint32_t> words;
    };
    // Grows over the whole test, so tests that count messages clear it just before the frame they
    // look at.
    std::vector<Sent> sent;
    std::uint32_t target_ = 0;
};

TEST_F(PursuitFlight, TheDispatcherRunsModeFourDirectly) {
    enter(20.0f);
    std::vector<RecordedCall> calls;
    {
        // The recorder lives only in this inner block, so the calls are copied out to the outer
        // variable before it goes.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({block, fbits(dt)});
        call_game(ovl0_func_800EB59C);
        calls = recorder.named({"ovl0_func_800E9F18"});
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], block);
    EXPECT_EQ(calls[0].a[1], fbits(dt));
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_GT(get(body + ObjectBody::position).x, 0.0f) << "the body flew";
}

TEST_F(PursuitFlight, AGoneTargetSendsItHomeAndTheSpeedSettlesAtTheCruise) {
    // A cruise speed of 2 lies below the planted least_cruise of 4, so the goal has to come out as
    // 4 and not as 2.
    enter(2.0f);
    put(field(M::home_point), {50, 880, 210});
    gone();
    // As after a chase: fast, the change done.
    write_float(field(M::flight_speed), 30.0f);
    // Speed and goal are equal, so no change is under way and the frame has to begin a new one,
    // from 30 down to 4.
    write_float(field(M::speed_goal), 30.0f);
    frame();
    EXPECT_EQ(get(field(M::target_point)).x, 50.0f);
    EXPECT_EQ(motion_float(M::chase_speed), 0.0f);
    EXPECT_EQ(motion_float(M::target_distance), FV::idle_distance);
    EXPECT_EQ(motion_float(M::speed_goal), FV::least_cruise) << "the cruise speed raised to its least";
    const float left = motion_float(M::speed_change_left);
    // The time does not depend on how far the speed has to fall. It still has its full length
    // after the frame that began the change, so the count below starts from the whole of it.
    EXPECT_EQ(left, FV::change_time_scale * FV::slow_down_scale * EntryValues::one);
    // The change ends exactly on the goal when its time runs out.
    int frames = 0;
    // The comparison is exact on purpose of the rule tested: the speed must land on the goal
    // itself, not near it. The limit of 1000 turns a speed that never arrives into a failed count
    // instead of an endless loop.
    while (motion_float(M::flight_speed) != FV::least_cruise && frames < 1000) {
        const float before = motion_float(M::flight_speed);
        frame();
        ++frames;
        if (motion_float(M::flight_speed) != FV::least_cruise) {
            EXPECT_LT(motion_float(M::flight_speed), before);
            EXPECT_GT(motion_float(M::speed_change_left), 0.0f);
        } else {
            EXPECT_LE(motion_float(M::speed_change_left), 0.0f);
        }
    }
    // A part of a frame left over costs a whole one, hence the ceiling: 1.5 seconds at 1/32 gives
    // 48 frames.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(left / dt)));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(motion_float(M::flight_speed), FV::least_cruise);
}

TEST_F(PursuitFlight, ABodyAtItsAimPointNeitherTurnsNorMeasures) {
    enter(0.0f);
    gone();
    // Home is the body's own position, so the way to the aim point has length zero and gives no
    // direction to turn to.
    put(field(M::home_point), {0, 900, 200});
    // A marker value: if the frame measured the distance, it would be overwritten.
    write_float(field(M::last_aim_distance), 123.0f);
    put(body + ObjectBody::forward, {0.6f, 0, 0.8f});
    frame();
    EXPECT_EQ(motion_float(M::last_aim_distance), 123.0f);
    const Point f = get(body + ObjectBody::forward);
    // Bits are compared, not values within a tolerance, so even turning by a zero angle and
    // normalising again would show if it changed the last place.
    EXPECT_EQ(fbits(f.x), fbits(0.6f));
    EXPECT_EQ(fbits(f.z), fbits(0.8f));
}

struct TurnCase {
    const char* name;
    Point target;
    float scale;  // K
};
// Lets the test framework print a failing case by its name.
std::ostream& operator<<(std::ostream& o, const TurnCase& c) { return o << c.name; }
class Steering : public PursuitFlight, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Steering, TheTurnPerFrameIsTheAngleUpToItsLimit) {
    const TurnCase& c = GetParam();
    enter(0.0f);
    put(target_frame, c.target);
    const glm::vec3 before = gv(get(body + ObjectBody::forward));
    // Taken before the frame, because the frame may move the body and with it the direction to the
    // target.
    const glm::vec3 to = glm::normalize(gv(c.target) - gv(get(body + ObjectBody::position)));
    frame();
    const glm::vec3 after = gv(get(body + ObjectBody::forward));
    // The rate is read after the frame, since the frame itself chooses it. With a rate of 2 and a
    // scale of 1.25 the limit is 2 x 1.25 / 32, about 0.078 radians.
    const float limit = c.scale * motion_float(M::turn_rate_now) * dt;
    const float turned = glm::angle(glm::normalize(before), glm::normalize(after));
    const float wanted = glm::angle(before, to);
    EXPECT_LE(turned, limit + 1e-4f);
    EXPECT_NEAR(turned, std::min(wanted, limit), 2e-3f);
    // Toward the target, in the plane of the two.
    EXPECT_NEAR(glm::dot(glm::cross(before, to), after), 0.0f, 1e-4f);
}

// At a rate of 2, "beside" is a quarter turn away and "ahead_above" about 0.245 radians, so both
// stop at the 0.078 limit. "ahead" is only 1 in 200, about 0.005 radians, and is turned in full.
// "behind" has the unscaled limit, about 0.0625.
INSTANTIATE_TEST_SUITE_P(
    Targets, Steering,
    ::testing::Values(TurnCase{"behind", {-200, 900, 230}, EntryValues::one},
                      TurnCase{"beside", {0, 900, 500}, FV::ahead_turn_scale},
                      TurnCase{"ahead", {200, 900, 201}, FV::ahead_turn_scale},
                      TurnCase{"ahead_above", {200, 850, 200}, FV::ahead_turn_scale}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PursuitFlight, TheWingsAreLevelledUnlessForwardIsAlongUp) {
    enter(0.0f);
    // Straight up, the target straight ahead: nothing to level by.
    put(body + ObjectBody::forward, {0, -1, 0});
    put(body + ObjectBody::up, {0.6f, 0, 0.8f});
    // Exactly along the forward axis, so steering asks for no turn and any change to the up axis
    // would come from the levelling.
    put(target_frame, {0, 500, 200});
    frame();
    const Point up = get(body + ObjectBody::up);
    EXPECT_EQ(fbits(up.x), fbits(0.6f));
    EXPECT_EQ(fbits(up.z), fbits(0.8f));
    // Banked in level flight: the up axis rolls back, by at most the limit.
    put(body + ObjectBody::forward, {1, 0, 0});
    const float bank = 0.3f;
    // A unit vector at right angles to forward, leaning 0.3 radians from the y axis.
    put(body + ObjectBody::up, {0, std::cos(bank), std::sin(bank)});
    put(target_frame, {400, 900, 200});
    frame();
    const glm::vec3 after = gv(get(body + ObjectBody::up));
    // The bank that was there less the bank that is left, so a positive value means the roll went
    // toward level. At a rate of 2 it may be at most 2/32, or 0.0625 radians.
    const float rolled = bank - glm::angle(after, glm::vec3(0, 1, 0));
    EXPECT_GT(rolled, 0.0f);
    EXPECT_LE(rolled, dt * motion_float(M::turn_rate_now) + 1e-4f);
}

TEST_F(PursuitFlight, ABodyAtTheGroundReportsACrashEveryFrame) {
    enter(0.0f);
    gone();  // no chase: the body stays where it is put
    for (int i = 0; i < 3; ++i) {
        // Put back each time, as the frame before may have moved the body off the ground's height.
        put(body + ObjectBody::position, {0, 1000, 200});
        sent.clear();
        frame();
        // Exactly one message in each of three frames: the report is not held back after the
        // first.
        ASSERT_EQ(sent.size(), 1u) << "frame " << i;
        EXPECT_EQ(sent[0].record, record_of(owner_));
        EXPECT_EQ(sent[0].message, task_msg_motion_report);
        EXPECT_EQ(sent[0].words, (std::vector<std::uint32_t>{no_task, no_task, motion_report_crash}));
        // The pull-up aims below the ground's height (up the y axis).
        EXPECT_EQ(get(field(M::aim_point)).y, 1000.0f - FV::pull_up_depth);
        EXPECT_EQ(motion_float(M::turn_rate_now), FV::pull_up_turn_rate);
    }
    put(body + ObjectBody::position, {0, 900, 200});
    sent.clear();
    frame();
    EXPECT_TRUE(sent.empty());
}

// Used for the box and the sphere alike: the body's x, the returning flag planted before the frame
// and the flag expected after it.
struct BoxCase {
    const char* name;
    float x;
    bool returning_before, returning_after;
};
std::ostream& operator<<(std::ostream& o, const BoxCase& c) { return o << c.name; }
class BoxArea : public PursuitFlight, public ::testing::WithParamInterface<BoxCase> {};

// The two bounds differ, so between 90 and 100 the flag keeps the state it had. A body that has
// just come back inside 100 goes on returning until it is nearer than 90.
TEST_P(BoxArea, LeavesOnItsInclusiveBoundsAndReturnsStrictlyInside) {
    const BoxCase& c = GetParam();
    enter(0.0f);
    // x from -100 to 100; the return point at 0 with the return's half
    // width 200 x 0.5 - 10 = 90.
    write_u16(field(M::area_kind), PursuitArea::box);
    put(field(M::area_origin), {-100, 800, 100});
    put(field(M::area_size), {200, 150, 200});
    // The middle of the box in each axis: -100 + 100, 800 + 75 and 100 + 100.
    put(field(M::return_point), {0, 875, 200});
    write_u16(field(M::returning), c.returning_before ? 1 : 0);
    put(body + ObjectBody::position, {c.x, 900, 200});
    frame();
    EXPECT_EQ(read_u16(field(M::returning)), c.returning_after ? 1u : 0u);
    // The target stands at x = 400, so an aim at 0 shows that the return point has taken its
    // place.
    if (c.returning_after) EXPECT_EQ(get(field(M::aim_point)).x, 0.0f);
}

// The nextafter rows lie one float step from a bound, so together with the row on the bound they
// tell an inclusive comparison from a strict one.
INSTANTIATE_TEST_SUITE_P(
    Edges, BoxArea,
    ::testing::Values(BoxCase{"on_the_upper_bound", 100.0f, false, false},
                      BoxCase{"beyond_it", std::nextafter(100.0f, 200.0f), false, true},
                      BoxCase{"on_the_lower_bound", -100.0f, false, false},
                      BoxCase{"on_the_return_bound", 90.0f, true, true},
                      BoxCase{"inside_it", std::nextafter(90.0f, 0.0f), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

class SphereArea : public PursuitFlight, public ::testing::WithParamInterface<BoxCase> {};

// Unlike the box, the sphere counts a body exactly on its bound as outside: at 100 the return
// begins, where the box at 100 does not yet start one.
TEST_P(SphereArea, LeavesAtItsRadiusAndReturnsWithinItsInset) {
    const BoxCase& c = GetParam();
    enter(0.0f);
    // Radius 100 round (0, 900, 200); the return ends inside 100 - 10.
    write_u16(field(M::area_kind), PursuitArea::sphere);
    put(field(M::area_origin), {0, 900, 200});
    // For a sphere the first float of the size is the radius.
    write_float(field(M::area_size), 100.0f);
    put(field(M::return_point), {0, 850, 200});
    write_u16(field(M::returning), c.returning_before ? 1 : 0);
    put(body + ObjectBody::position, {c.x, 900, 200});
    frame();
    EXPECT_EQ(read_u16(field(M::returning)), c.returning_after ? 1u : 0u);
    // The target is at y = 900 and the return point at 850, so the height tells which of them is
    // aimed at.
    if (c.returning_after) EXPECT_EQ(get(field(M::aim_point)).y, 850.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SphereArea,
    ::testing::Values(BoxCase{"inside_the_radius", std::nextafter(100.0f, 0.0f), false, false},
                      BoxCase{"at_the_radius", 100.0f, false, true},
                      BoxCase{"at_the_inset", 90.0f, true, true},
                      BoxCase{"within_the_inset", std::nextafter(90.0f, 0.0f), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PursuitFlight, WithoutAnAreaNothingReturns) {
    enter(0.0f);
    // Far from everything planted, where either of the areas above would have begun a return.
    put(body + ObjectBody::position, {-5000, 900, 200});
    frame();
    EXPECT_EQ(read_u16(field(M::area_kind)), PursuitArea::none);
    EXPECT_EQ(read_u16(field(M::returning)), 0u);
}

TEST_F(PursuitFlight, ABlockedWayBeginsTheChoosersManoeuvreAndAClearOneEndsIt) {
    enter(20.0f);
    cliff_at(30.0f);
    // A clearance the cliff's distance falls short of.
    write_float(field(M::probe_clearance), 35.0f);
    // The chooser's answer for the grid the fan measures here.
    set_args({block, fbits(dt)});
    // The fan has to run before the chooser, which works on the grid it measures. The body is not
    // moved in between or before frame(), so the frame meets the same grid and must reach the same
    // answer.
    call_game(ovl0_func_800E8CB0);
    set_args({block, fbits(dt), pitch_out, yaw_out});
    call_game(ovl0_func_800E97F4);
    const std::uint32_t code = v0();
    ASSERT_LT(code, AvoidanceData::clear_way);
    // Read before frame(), which may call the chooser again and write to other places or the same
    // ones.
    const float pitch = read_float(pitch_out), yaw = read_float(yaw_out);
    frame();
    EXPECT_EQ(read_u8(field(M::manoeuvring)), 1u);
    EXPECT_EQ(read_u8(field(M::manoeuvre_code)), code);
    EXPECT_EQ(motion_float(M::manoeuvre_pitch), pitch);
    EXPECT_EQ(motion_float(M::manoeuvre_yaw), yaw);
    EXPECT_EQ(motion_float(M::manoeuvre_timer), FV::first_timer);
    const float hold = motion_float(M::manoeuvre_hold);
    // The probe's length over the speed of 20 given to enter(): the time needed to fly that
    // length.
    EXPECT_EQ(hold, motion_float(M::probe_length) / 20.0f);
    // The way clear: the manoeuvre holds its heading for its hold time.
    world_.terrain = CameraWorld::plain_terrain(1000.0f);
    // Changing world_ alone would leave the old cliff in the game's memory; the terrain has to be
    // planted again.
    world_.plant_terrain(rdram);
    put(body + ObjectBody::position, {0, 900, 200});
    int frames = 0;
    while (read_u8(field(M::manoeuvring)) == 1 && frames < 1000) {
        frame();
        ++frames;
    }
    // The frames are counted by the same repeated subtraction as the timer's and not by a
    // division, so rounding falls the same way on both sides. The frame that brings the time to
    // zero or below is counted too.
    float left = hold;
    int expected = 0;
    while (left > 0.0f) {
        left -= dt;
        ++expected;
    }
    EXPECT_EQ(frames, expected);
}

TEST_F(PursuitFlight, SomethingAtTheNoseIsHitAndTheCrashReported) {
    enter(0.0f);
    // A sphere whose surface lies a tenth ahead of the nose.
    const auto entries = objects({{0, 5.1f, 900, 200, 5}});
    sent.clear();
    frame();
    ASSERT_EQ(read_u8(grid + G::centre), 0u);
    ASSERT_EQ(read_u16(field(M::ahead_handle)), entries[0]);
    // The hit goes out first and the crash report second, and the checks below depend on that
    // order.
    ASSERT_EQ(sent.size(), 2u);
    // The amount: (base - the model's bounds word) x scale, truncated.
    const float f = FV::hit_base - 25.0f;
    EXPECT_EQ(sent[0].message, task_msg_hit);
    // The amount is (100 - 25) x 3 = 225. The mask is there because the record holds it as a
    // halfword.
    EXPECT_EQ(sent[0].words, (std::vector<std::uint32_t>{no_task, no_task, 0, mips::trunc_u_s(f * FV::hit_scale, 2147483648.0f) & 0xFFFF, 0}));
    EXPECT_EQ(sent[1].message, task_msg_motion_report);
    EXPECT_EQ(sent[1].record, record_of(owner_));
    EXPECT_EQ(sent[1].words, (std::vector<std::uint32_t>{no_task, no_task, motion_report_crash}));
}

// ---- the hit amount against the compiler's conversion under qemu ----

class ContactReference : public aesk_testing::MipsReferenceTest<PursuitFlight> {
protected:
    ContactReference() : MipsReferenceTest(QEMU_MIPS, PURSUIT_REFERENCE_ELF, "the contact's hit amount") {}
};

TEST_F(ContactReference, TheAmountIsTheCompilersConversionOfTheSameProduct) {
    enter(0.0f);
    gone();
    const auto entries = objects({{0, 5.1f, 900, 200, 5}});
    // The bounds word of the one sphere planted above, so it can only be worked out after
    // objects() has run.
    const std::uint32_t bounds = world_.spheres.front().instance + CameraWorld::instance_model_offset + ModelRecord::bounds;
    for (int i = 0; i < HIT_CASE_COUNT; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const unsigned int* c = hit_cases[i];
        // The cases are written as raw words, so each float's bit pattern reaches the routine
        // unchanged.
        write_u32(K::hit_base, c[HC_BASE]);
        write_u32(bounds, c[HC_BOUNDS]);
        write_u32(K::hit_scale, c[HC_SCALE]);
        // The previous case's frame may have moved or turned the body, and each case needs the
        // same contact at the nose.
        put(body + ObjectBody::position, {0, 900, 200});
        put(body + ObjectBody::forward, {1, 0, 0});
        put(body + ObjectBody::up, {0, 1, 0});
        sent.clear();
        frame();
        // Guards the comparison: a new bounds word must not have changed which object is met.
        ASSERT_EQ(read_u16(field(M::ahead_handle)), entries[0]);
        ASSERT_EQ(sent.size(), 2u);
        ASSERT_EQ(sent[0].message, task_msg_hit);
        // The reference results are keyed h0, h1 and so on. The key has one digit, so this naming
        // holds for at most ten cases.
        EXPECT_EQ(sent[0].words[3], ref("h" + std::string(1, static_cast<char>('0' + i))));
    }
}

}  // namespace

namespace {

// A handler of the test's own, bound at an address of its own: message 0
// (a1) enters pursuit flight for the block in a0 with no area, cruise speed
// 20, turn rate 2 and reaction 1; message 1 runs its motion for the frame
// step in a2.
constexpr std::uint32_t handler_vram = 0x807A0100u;
constexpr std::uint32_t handler_enter = 0, handler_update = 1;

// Takes its arguments from the registers as a game routine would and forwards them. A message
// other than the two known ones does nothing.
void pursuit_handler(std::uint8_t* rdram, RegisterContext* ctx) {
    namespace support = translated::support;
    // The three arguments are copied first, because the calls below load the same registers with
    // their own.
    const mips::gpr block = ctx->r[mips::a0];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    const mips::gpr step = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    if (message == handler_enter) {
        // The empty name lives in this routine's own stack frame, above the space that the
        // outgoing arguments use.
        mips::sb(rdram, frame.slot(0x20), 0);
        support::call(rdram, ctx, ovl0_func_800E75B0,
                      {block, frame.slot(0x20), support::float_gpr(20.0f), support::float_gpr(2.0f)}, {1});
    } else if (message == handler_update) {
        support::call(rdram, ctx, ovl0_func_800EB59C, {block, step});
    }
}

TEST_F(PursuitFlight, AHandlersFlyerPursuesThroughTheDispatcherForThreeHundredFrames) {
    // The address has to be bound before call_game_at can reach the handler through it.
    translated::testing::bind_test_routine(handler_vram, pursuit_handler);
    cliff_at(120.0f);
    objects({{0, 60, 880, 260, 4}, {0, 90, 920, 150, 4}});
    put(target_frame, {100, 880, 450});
    set_args({block, handler_enter});
    call_game_at(handler_vram);
    ASSERT_EQ(mode(), MotionMode::pursuit);
    float nearest = 1e9f;
    const float step = 0.1f;
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 before = gv(get(body + ObjectBody::forward));
        set_args({block, handler_update, fbits(step)});
        call_game_at(handler_vram);
        const glm::vec3 p = gv(get(body + ObjectBody::position)), f = gv(get(body + ObjectBody::forward));
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
        EXPECT_NEAR(glm::length(f), 1.0f, 1e-3f) << "frame " << i;
        // Never faster than the fastest turn at the largest scale allows.
        const float most = std::max({EntryValues::one, FV::ahead_turn_scale, FV::idle_turn_scale}) *
                           std::max({motion_float(M::turn_rate), FV::stuck_turn_rate, FV::pull_up_turn_rate}) * step;
        // The largest scale is 1.25 and the largest rate 3 if the block's own is 2, so a step of
        // 0.1 allows 0.375 radians.
        EXPECT_LE(glm::angle(glm::normalize(before), glm::normalize(f)), most + 1e-3f) << "frame " << i;
        // The least distance over the whole flight is kept, since the flyer may pass its target
        // and be far off again at the last frame.
        nearest = std::min(nearest, glm::distance(p, gv(get(target_frame))));
        EXPECT_GE(motion_float(M::flight_speed), 0.0f);
        // The cruise speed of 20 and the boost of 7 make 27 the most a chase may reach.
        EXPECT_LE(motion_float(M::flight_speed), 20.0f + FV::chase_boost + 1e-3f);
    }
    EXPECT_LT(nearest, 40.0f) << "the flyer came near its target";
}

}  // namespace
