// The class-8 kind: its set-up, the analogue throttle and the bank limit of
// a controlled frame, the two stick nodes turned before their rest rotation
// (against GLM), single and twin fire through the real muzzle lookup and
// spawner (the new shots' handler standing in), the toggle, the target
// search that drops a lost target, and each shot's aim assist against GLM.
#include "mission_kinds/tests/aimed_kinds_fixture.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "records/mission_flight.h"
#include "records/mission_player_weapons.h"
#include "records/shots.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using K8 = Kind8Constants;
using B8 = Kind8Block;
using G = CameraGlobals;
using O = OrientationFrame;
using N = ModelTreeNode;

// Recorded calls keep their arguments as raw words, so an expected float is turned into its word
// before comparing. The match is then exact to the bit.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The fixture plants a model with two stick nodes and a two-sided muzzle, the button bindings and
// a search with nothing to find. Tests drive four routines through set_up(), step(), update() and
// shoot(), then read memory or what hear() recorded: the named calls, the spawned shots and the
// sound places. Derived fixtures call set_up(1) first and plant their own constants after it.
class Kind8Test : public AimedShotKindTest {
protected:
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000, brake = 0x0100, throttle = 0x0004;
    // This is the bit number of the throttle mask, 0x0004 = 1 << 2. The two must change together,
    // since the binding uses the mask and the analog entries use the number.
    static constexpr std::uint32_t throttle_bit = 2;
    static constexpr const char* node_names[2] = {"nda", "ndb"};
    // Single and twin fire get different roll-offs, so the sound check also shows which of the two
    // paths was taken.
    static constexpr float twin_rolloff = 0.4f, single_rolloff = 0.6f;

    void SetUp() override {
        AimedShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + B8::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        // Starting from 1 makes the set-up's clearing of one entry visible, and leaves a non-zero
        // analog value wherever it must not be read.
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        for (const KindStateConstant& c : K8::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K8::energy, 24.0f);
        write_float(K8::energy_option, 36.0f);
        for (const auto& [mask, button] : {std::pair{G::fire_mask, fire}, {G::fire_mode_mask, toggle}, {G::decelerate_mask, brake},
                                           {G::accelerate_mask, throttle}})
            write_u16(G::camera_button_bindings + mask, button);
        plant_model();
        write_float(K8::shot_speed, 85.0f);
        write_float(K8::twin_sound_rolloff, twin_rolloff);
        write_float(K8::single_sound_rolloff, single_rolloff);
        // Three floats for each of the two sides. At zero the cockpit camera does not move the
        // muzzle, and the shot fixture sets the forward parts later.
        for (std::uint32_t k = 0; k < 6; ++k) write_float(K8::cockpit_offsets + 4 * k, 0.0f);
        write_float(K8::assist_scale, 1.0f);
        write_float(K8::assist_cockpit, 0.75f);
        write_float(K8::assist_outside, 0.25f);
        // The search: nothing to aim at until a test places a candidate.
        candidate_blocks = scratch_start + 0x5000;
        // The step asks for a range of 8, so the far scale of 4 puts the outer limit at 32. A
        // candidate at distance 10 is found and one at 40 is not.
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        write_float(AimTargetGroups::score_base, 1.0f);
        write_float(AimTargetGroups::score_weight, 2.0f);
        // With the end mark as its first entry the list of groups to search is empty, and with the
        // heads below set to none no group has an object either. groups() and candidate() fill
        // these in for the test that needs a target.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_float(K8::aim_cosine, 0.5f);
        write_float(K8::aim_shot_speed, 0.0f);
        place({0, 0, 0});
        keep_heap_use();
    }
    // Parts 1 and 2 the stick nodes by name; the muzzle one named point of
    // the hull with two occurrences, side 0 at x = -1 and side 1 at x = 1.
    void plant_model(std::size_t named_nodes = 2) {
        // The same names go into the image and into the model, because the set-up finds the nodes
        // by name. Passing 1 for named_nodes leaves the second name without a match.
        for (std::uint32_t k = 0; k < 2; ++k) write_cstring(K8::nodes[k].name, node_names[k]);
        write_cstring(K8::muzzle_name, "mz");
        AimedShotKindTest::plant_model({node_names[0], node_names[1]}, named_nodes, {{"mz", {-1.0f, 1.0f}}});
    }
    // The object's frame: at p, facing +z with +y up.
    void place(V p) {
        put(record + R::position, p);
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
    }
    // Takes the low twelve address bits over 64, so an address ending in 0x100 gives 256 / 64 = 4.
    // The quotient is exact in a float, which allows comparing with EXPECT_EQ.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 64.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800AF0F0);
    }
    // Calling this in a loop is fine for the recorded lists, which hold the latest call's shots
    // and sounds. The record and block carry over, however, so timer, side and mode continue from
    // the step before.
    void step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        keep_heap_use();
        hear(ovl0_func_800AFB48, {block, dt_bits});
    }
    void update(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        stand_ins.clear();
        hear(ovl0_func_800AF33C, {block, dt_bits});
    }
    // The number's lowest bit chooses the side. A non-zero out is an address that receives the
    // place the shot came from, and 0 means that nothing is written.
    void shoot(std::uint32_t n, std::uint32_t out = 0) { hear(ovl0_func_800AF8C8, {block, n, out}); }
    // The shot reads the aim point only while the block holds a target, so both are written. The 5
    // merely has to differ from no_target, as no search runs in shoot().
    void aim_at(glm::vec3 a) {
        write_u16(block + B8::target, 5);
        for (int c = 0; c < 3; ++c) write_float(block + B8::aim_point + 4 * c, a[c]);
    }
};

// The second pass starts from what the first left, so each field to be reset gets a non-zero value
// first. The fire mode is the exception: the 1 written here must survive.
TEST_F(Kind8Test, TheSetUpGivesItsConstantsAndFindsBothNodes) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 1);
        write_u32(record + R::fire_mode, 1);
        write_u16(block + B8::target, 9);
        write_u8(block + B8::launch_side, 1);
        put(block + B8::aim_point, {1, 2, 3});
        testing::internal::CaptureStdout();
        set_up(0x40);
        // The set-up prints a line for a moving part it cannot find, so silence here confirms that
        // both names were matched.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read_u16(record + R::camera_set), 8u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 36.0f : 24.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 36.0f : 24.0f);
        for (const KindStateConstant& c : K8::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "a re-set-up keeps the fire mode";
        for (std::uint32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(read_u32(block + K8::nodes[k].node), node(k)) << node_names[k];
            // Part 0 is the hull, so stick node k is part k + 1, and its rest record lies that
            // many record sizes into the table.
            EXPECT_EQ(read_u32(block + K8::nodes[k].rest), rest + N::size * (k + 1)) << node_names[k];
        }
        // Dropping the target is enough to disarm the old aim point, which stays in memory. A shot
        // without a target does not turn toward it.
        EXPECT_EQ(read_u16(block + B8::target), B8::no_target);
        EXPECT_EQ(read_u8(block + B8::launch_side), 0u);
        EXPECT_EQ(get(block + B8::aim_point).z, 3.0f) << "the aim point is not the set-up's";
    }
}

// With the mask 0x0004 entry 2 goes to 0 and the rest stay at 1. With a mask of 0 there is no bit
// to look up, and all sixteen must stay. The counters are refilled for each pass, as the first one
// clears an entry.
TEST_F(Kind8Test, TheSetUpClearsTheThrottlesAnalogValueOnlyWhenBound) {
    for (std::uint32_t mask : {throttle, 0u}) {
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        write_u16(G::camera_button_bindings + G::accelerate_mask, mask);
        set_up(1);
        for (std::uint32_t b = 0; b < 16; ++b)
            EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), mask != 0 && b == throttle_bit ? 0.0f : 1.0f) << "mask " << mask << " bit " << b;
    }
}

// A missing node is stored as 0, and the update must check for that before turning it. Here it
// poses the first node and skips the second, instead of writing a matrix through address 0.
TEST_F(Kind8Test, AModelWithoutANodeLeavesItUnposedWithOneLine) {
    plant_model(1);
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(block + K8::nodes[1].node), 0u);
    EXPECT_NE(out.find("[aesk] ovl0_func_800AF0F0: the class-8 model lacks its moving part at 0x80097118"), std::string::npos) << out;
    // Counting the line ends makes sure the message comes once and that the node which was found
    // prints nothing.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
    write_u8(G::camera_hold_flag, 1);
    update(0);
    const std::vector<RecordedCall> turned = named("func_80017EDC");
    ASSERT_EQ(turned.size(), 1u) << "only the node the model has";
    EXPECT_EQ(turned[0].a[0], node(0) + ModelNode::matrix);
}

// The update with the flight control held by a frozen mission end and the
// cameras held still, so that only the kind's own work shows.
class Kind8Update : public Kind8Test {
protected:
    static constexpr float bank = 33.0f;

    void SetUp() override {
        Kind8Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        // The planted values keep the limits apart: a floor of 2, a cruise top of 6 and a cap of
        // 10. The brake takes 0.5 per update, and the gain of 4 serves both the analog value and
        // the cruise.
        write_float(K8::brake_step, 0.5f);
        write_float(K8::lowest_target, 2.0f);
        write_float(K8::controlled_bank_limit, bank);
        write_float(K8::throttle_gain, 4.0f);
        write_float(K8::cruise_top, 6.0f);
        write_float(K8::highest_target, 10.0f);
        write_float(K8::camera_offset, 1.0f);
        write_float(K8::camera_span, 2.0f);
        write_float(K8::camera_base, 0.5f);
        write_float(K8::camera_distance, 3.0f);
        // Rates this large let the speed reach its target within one update, so a case can expect
        // the same number for both.
        write_float(record + R::speed_rise, 100.0f);
        write_float(record + R::speed_fall, 100.0f);
        write_float(G::camera_stick_values, 0.5f);
        // The factors are degrees per unit of stick, so at 0.5 the nodes turn by 15 and -20
        // degrees. The opposite signs and different sizes reveal swapped nodes.
        write_float(K8::nodes[0].factor, 30.0f);
        write_float(K8::nodes[1].factor, -40.0f);
    }
    // The flag, the target and the speed are written anew each time, since the update before
    // changed the last two. Only the throttle's own entry gets the analog value.
    void throttle_case(std::uint32_t buttons, float analog, float target, float speed) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_float(ButtonHoldCounters::at(0, throttle_bit), analog);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        update(buttons);
    }
};

// The analog value adds 4 times itself, so 0.5 takes 3 to 5. The cruise adds the gain but stops at
// its top: 5 + 4 becomes 6. The limits come last: 2.2 - 0.5 is raised to 2, and 8 + 4 is cut to
// 10.
TEST_F(Kind8Update, TheAnalogueThrottleTheBrakeAndTheCruise) {
    struct Case {
        std::uint32_t buttons;
        float analog, target, speed, want;
    };
    // The cruise is decided by the current speed and not by the target. Two cases have target 5
    // and no button: at speed 5 the target rises to 6, while at speed 6 it stays at 5.
    const Case cases[] = {
        {brake, 0.0f, 5.0f, 5.0f, 4.5f},                // the brake step, no cruise
        {brake | throttle, 0.25f, 5.0f, 5.0f, 6.0f},    // no brake step and no cruise under the throttle; 4 x 0.25
        {throttle, 0.0f, 5.0f, 5.0f, 5.0f},             // held at analogue value 0 adds nothing
        {0, 0.5f, 3.0f, 7.0f, 5.0f},                    // the analogue value counts without the button
        {0, 0.0f, 5.0f, 5.0f, 6.0f},                    // the cruise step (the gain) up to its top
        {0, 0.0f, 5.0f, 6.0f, 5.0f},                    // no cruise at its top
        {brake, 0.0f, 2.2f, 4.0f, 2.0f},                // the floor
        {throttle, 1.0f, 8.0f, 8.0f, 10.0f},            // the cap
    };
    for (const Case& c : cases) {
        // Put back before each case, so that finding the controlled limit afterwards shows this
        // very update wrote it.
        write_float(record + R::bank_limit, 1.0f);
        throttle_case(c.buttons, c.analog, c.target, c.speed);
        EXPECT_EQ(read_float(record + R::target_speed), c.want) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::speed), c.want) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::bank_limit), bank) << "every controlled frame";
        EXPECT_TRUE(mode_requests(rdram).empty()) << "no engine sound request";
    }
}

// The brake keeps the cruise out, which would otherwise act at a speed of 5. If any of the sixteen
// analog entries were read, the 1 in it would add 4 and give 8.5 instead of 4.5.
TEST_F(Kind8Update, AnUnboundThrottleAddsNoAnalogValue) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0);
    for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
    write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
    write_float(record + R::target_speed, 5.0f);
    write_float(record + R::speed, 5.0f);
    update(brake);
    EXPECT_EQ(read_float(record + R::target_speed), 4.5f) << "the brake step alone";
}

// The target of 1 lies below the floor of 2 and the speed is far from the target, yet neither is
// corrected. The limits and the speed's approach thus belong to the controlled part, as do the
// brake and the throttle held here.
TEST_F(Kind8Update, WithoutControlOnlyTheFlightTheCameraAndTheNodesRun) {
    write_u16(record + R::camera_flags, 0);
    write_float(record + R::bank_limit, 1.0f);
    write_float(record + R::target_speed, 1.0f);
    write_float(record + R::speed, 7.0f);
    write_float(ButtonHoldCounters::at(0, throttle_bit), 1.0f);
    update(brake | throttle);
    EXPECT_EQ(read_float(record + R::target_speed), 1.0f);
    EXPECT_EQ(read_float(record + R::speed), 7.0f);
    EXPECT_EQ(read_float(record + R::bank_limit), 1.0f) << "the set-up's bank limit holds until control";
    EXPECT_EQ(named("ovl0_func_800A31E0").size(), 1u);
    const std::vector<RecordedCall> camera = named("func_80047084");
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0].a[0], 0u);
    EXPECT_EQ(camera[0].a[1], bits(3.0f));
    EXPECT_EQ(camera[0].a[2], bits(3.0f));
    EXPECT_EQ(camera[0].a[3], record + R::matrix);
    // With a speed of 7 this is (7 - 1) / 2 + 0.5 = 3.5. Unlike in the class-7 kind, no speed
    // scale enters the value.
    EXPECT_EQ(camera[0].stack[0], bits((7.0f - 1.0f) / 2.0f + 0.5f));
    EXPECT_EQ(camera[0].stack[1], dt_bits);
    EXPECT_EQ(named("func_80017EDC").size(), 2u);
}

// Read from right to left, the expected matrix moves the pivot to the origin, turns about x,
// applies the rest rotation, then moves back with the offset added. The test also builds the
// matrix with the two rotations swapped, to prove that its numbers can tell the difference.
TEST_F(Kind8Update, TheNodesTurnAboutXBeforeTheirRestRotation) {
    const glm::dvec3 pivot{0.5, -1.0, 2.0}, offset{1.0, 0.25, -0.5};
    const glm::dquat rotation = glm::angleAxis(glm::radians(50.0), glm::normalize(glm::dvec3(1, 2, 3)));
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::uint32_t r = rest + N::size * (k + 1);
        // All three flags are set so that pivot, rotation and translation each take part in the
        // result. The rotation is about a slanted axis, because one about x would commute with the
        // stick's turn.
        write_u32(r + N::transform_flags, N::has_pivot | N::has_rotation | N::has_translation);
        for (int c = 0; c < 3; ++c) {
            write_float(r + N::pivot + 4 * c, static_cast<float>(pivot[c]));
            write_float(r + N::translation + 4 * c, static_cast<float>(offset[c]));
        }
        namespace q = translated::records::quat;
        write_float(r + N::rotation + q::w, static_cast<float>(rotation.w));
        write_float(r + N::rotation + q::x, static_cast<float>(rotation.x));
        write_float(r + N::rotation + q::y, static_cast<float>(rotation.y));
        write_float(r + N::rotation + q::z, static_cast<float>(rotation.z));
    }
    for (float x : {0.5f, -0.8f}) {
        write_float(G::camera_stick_values, x);
        throttle_case(0, 0.0f, 5.0f, 5.0f);
        for (std::uint32_t k = 0; k < 2; ++k) {
            // Done in float before widening, so the product is rounded to single precision. Stick
            // 0.5 gives 15 and -20 degrees, and stick -0.8 gives -24 and 32.
            const double angle = static_cast<double>((k == 0 ? 30.0f : -40.0f) * x);
            const glm::dmat4 one(1.0);
            const glm::dmat4 turn = glm::rotate(one, glm::radians(angle), {1, 0, 0});
            const glm::dmat4 first = glm::translate(one, pivot + offset) * glm::dmat4(glm::mat3_cast(rotation)) * turn * glm::translate(one, -pivot);
            const glm::dmat4 after = glm::translate(one, pivot + offset) * turn * glm::dmat4(glm::mat3_cast(rotation)) * glm::translate(one, -pivot);
            const std::array<double, 12> want = game_layout(first), other = game_layout(after);
            double apart = 0.0;
            for (int i = 0; i < 12; ++i) {
                const float got = read_float(node(k) + ModelNode::matrix + 4 * i);
                // The tolerance is 2e-5 for elements up to 1 and grows in proportion above that,
                // since float error grows with the size of the value.
                EXPECT_NEAR(got, want[i], 2e-5 * std::max(1.0, std::fabs(want[i]))) << "node " << k << " x " << x << " m[" << i << "]";
                apart = std::max(apart, std::fabs(want[i] - other[i]));
            }
            // Guards the test itself: if the two orders gave nearly the same matrix, the
            // comparison above would pass for either one.
            EXPECT_GT(apart, 0.1) << "the case tells the two orders apart";
        }
    }
}

// The step's fire, toggle and search.
class Kind8Step : public Kind8Test {
protected:
    void SetUp() override {
        Kind8Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        // The intervals differ, so the timer left after a shot tells whether the single or the
        // twin one was used.
        write_float(record + R::refire_interval, 0.25f);
        write_float(record + R::twin_refire_interval, 0.5f);
    }
    std::uint32_t side() const { return read_u16(record + R::gun_alternation); }
    // Leaves out the sound's place, in a[1], because it differs: single fire sounds at the muzzle
    // and twin fire at the craft. Each caller checks that itself.
    void check_sound(const RecordedCall& s, float rolloff) {
        EXPECT_EQ(s.a[0], 0u);
        EXPECT_EQ(s.a[2], record + R::velocity);
        EXPECT_EQ(s.a[3], K8::sound_distance_bits);
        EXPECT_EQ(s.stack[0], bits(rolloff));
        EXPECT_EQ(std::vector<std::uint32_t>(s.words + 1, s.words + 5),
                  (std::vector<std::uint32_t>{0, K8::sound, K8::sound_volume, K8::sound_pan}));
    }
};

// The set-up leaves side 0, so the shots come from x = -1, 1 and -1 as the counter flips after
// each. The timer goes back to 0 before each step, or the interval of 0.25 would hold the next
// shot.
TEST_F(Kind8Step, SingleShotsAlternateSidesWithTheSoundAtTheMuzzle) {
    write_u16(record + R::owner_task, 0x2A);
    write_u32(record + R::fire_mode, 0);
    for (float x : {-1.0f, 1.0f, -1.0f}) {
        write_float(record + R::refire_timer, 0.0f);
        const std::uint32_t before = side();
        step(fire);
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0].position, glm::vec3(x, 0.0f, 0.0f));
        EXPECT_EQ(side(), before ^ 1);
        const std::vector<RecordedCall> shots = named("func_80055C10"), sounds = named("func_800864BC");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].a[0], K8::shot_type);
        EXPECT_EQ(shots[0].a[1], 0x2Au);
        EXPECT_EQ(shots[0].a[3], K8::shot_descriptor);
        EXPECT_EQ(shots[0].stack[0], K8::shot_light);
        EXPECT_EQ(shots[0].stack[1], bits(85.0f));
        EXPECT_EQ(shots[0].words[2], read_u32(record + R::shot_parameter));
        ASSERT_EQ(sounds.size(), 1u);
        check_sound(sounds[0], single_rolloff);
        EXPECT_EQ(sounded[0], glm::vec3(x, 0.0f, 0.0f)) << "the sound at the muzzle";
        EXPECT_EQ(read_float(record + R::refire_timer), 0.25f);
    }
}

// The first shot takes the side in the counter and the second the other one. Two flips bring the
// counter back to its start, so the order is the same at the next twin shot.
TEST_F(Kind8Step, TwinFireShootsBothSidesWithOneSoundAtTheCraftAndKeepsTheSide) {
    write_u32(record + R::fire_mode, K8::twin_mode);
    place({4, 5, 6});
    for (std::uint32_t start : {0u, 1u}) {
        write_u16(record + R::gun_alternation, start);
        // A timer below zero shows that the interval is added and not assigned: -0.125 + 0.5
        // leaves 0.375. The time by which the shot came late is taken off the next wait.
        write_float(record + R::refire_timer, -0.125f);
        step(fire);
        ASSERT_EQ(spawned.size(), 2u) << start;
        EXPECT_EQ(spawned[0].position.x, start == 0 ? -1.0f : 1.0f);
        EXPECT_EQ(spawned[1].position.x, start == 0 ? 1.0f : -1.0f);
        EXPECT_EQ(side(), start) << "the side counter is unchanged";
        const std::vector<RecordedCall> sounds = named("func_800864BC");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].a[1], record + R::position) << "at the object's position";
        check_sound(sounds[0], twin_rolloff);
        EXPECT_EQ(read_float(record + R::refire_timer), -0.125f + 0.5f);
    }
}

// The fire button is down but the timer is positive, so the step takes off one thirtieth of a
// second and spawns nothing.
TEST_F(Kind8Step, ARunningRefireTimerOnlyCountsDown) {
    write_float(record + R::refire_timer, 0.5f);
    step(fire);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(read_float(record + R::refire_timer), 0.5f - std::bit_cast<float>(dt_bits));
}

// There are two modes here, so the toggle goes 1, 0, 1. The side is set to 1 before each press, to
// show that each switch resets it, and the timer of 5 is far from letting a shot through.
TEST_F(Kind8Step, TheToggleSwitchesTheModeAndRestartsTheSide) {
    write_float(record + R::refire_timer, 5.0f);
    for (std::uint32_t want : {1u, 0u, 1u}) {
        write_u16(record + R::gun_alternation, 1);
        step(toggle);
        EXPECT_EQ(read_u32(record + R::fire_mode), want);
        EXPECT_EQ(side(), 0u);
    }
}

// The active flag gates the fire and the toggle but not the search. The search gets the target
// held so far, 7, and the address of the block's aim point. It finds nothing, so the target must
// be dropped even on an object that nobody controls.
TEST_F(Kind8Step, AnInactiveObjectStillSearchesAndAdvancesTheRequests) {
    write_u16(record + R::camera_flags, 0);
    write_float(record + R::refire_timer, 0.0f);
    write_u16(block + B8::target, 7);
    stand_ins.clear();
    step(fire | toggle);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(read_u32(record + R::fire_mode), 0u);
    const std::vector<RecordedCall> searched = named("ovl0_func_800A8C18");
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0].a[0], record + R::position);
    EXPECT_EQ(searched[0].a[1], block + B8::aim_point);
    EXPECT_EQ(searched[0].a[2], 7u);
    EXPECT_EQ(searched[0].a[3], bits(8.0f));
    EXPECT_EQ(searched[0].stack[0], bits(0.5f));
    EXPECT_EQ(searched[0].stack[1], bits(0.0f));
    EXPECT_EQ(read_u16(block + B8::target), B8::no_target);
    EXPECT_TRUE(stand_ins.trace(2).empty());
    EXPECT_EQ(advances(named("ovl0_func_800F2510")), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
}

// The steps alternate between searching with the gun held back by a timer of 1 and firing with the
// timer at 0. This way each shot meets a target state already settled by the step before, and the
// test does not depend on whether a step searches before or after it fires.
TEST_F(Kind8Step, ATargetThatLeavesTheSearchIsDroppedAndLaterShotsFlyStraight) {
    groups({3});
    const std::uint32_t h = candidate(3, {0, 0, 10});
    write_float(record + R::refire_timer, 1.0f);
    step(0);
    ASSERT_EQ(read_u16(block + B8::target), h);
    EXPECT_EQ(get(block + B8::aim_point).z, 10.0f);
    // The held target turns the next shot toward it.
    write_float(record + R::refire_timer, 0.0f);
    step(fire);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_GT(spawned[0].forward.x, 0.0f) << "the left muzzle turns right, toward the target";
    // Out of the band (past 4 x 8): dropped, and the shots fly straight.
    put(candidate_blocks, {0, 0, 40});
    write_float(record + R::refire_timer, 1.0f);
    step(0);
    EXPECT_EQ(read_u16(block + B8::target), B8::no_target);
    write_float(record + R::refire_timer, 0.0f);
    step(fire);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].forward, glm::vec3(0.0f, 0.0f, 1.0f));
}

// The launch receives the side byte as it was before the flip, so three launches pass 0, 1, 0 and
// leave 1. This byte is separate from the gun's own counter, and a step without the channel's
// button leaves it alone.
TEST_F(Kind8Step, EachSecondaryLaunchTakesTheSideByteAndFlipsIt) {
    using W = WeaponAimRecord;
    constexpr std::uint32_t channel = 0x0010;
    write_u16(G::camera_button_bindings + G::channel_zero_mask, channel);
    write_u32(record + R::launch_channel, W::mode_idle);
    write_u8(W::at(0) + W::mode, W::mode_single);
    // Unlimited uses keep the supply from deciding whether the second and third launches happen.
    write_u8(W::at(0) + W::uses, W::uses_unlimited);
    write_float(record + R::refire_timer, 1.0f);
    for (std::uint32_t side : {0u, 1u, 0u}) {
        // A launch leaves the state at 1. Clearing it gives each round the same start, and shows
        // that the 1 read below comes from this step.
        write_u8(W::at(0) + W::state, 0);
        step(channel);
        EXPECT_EQ(read_u8(W::at(0) + W::state), 1u) << "the channel launched";
        const std::vector<RecordedCall> launched = named("ovl0_func_800F00CC");
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].words[1], side);
        EXPECT_EQ(read_u8(block + B8::launch_side), side ^ 1);
    }
    step(0);
    EXPECT_TRUE(named("ovl0_func_800F00CC").empty()) << "no trigger, no launch";
    EXPECT_EQ(read_u8(block + B8::launch_side), 1u);
}

// One shot: the cockpit camera's offset and the aim assist by camera mode.
class Kind8Shot : public Kind8Test {
protected:
    static constexpr std::uint32_t out = scratch_start + 0x6000;

    void SetUp() override {
        Kind8Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        // Side s's offset: s + 1 forward, which is +z.
        for (std::uint32_t s = 0; s < 2; ++s) write_float(K8::cockpit_offsets + 12 * s + 8, static_cast<float>(s + 1));
    }
};

// The shot's frame turns by a fraction of the angle between its forward direction and the aim
// direction: 0.75 in the cockpit and 0.25 outside. For the aim (5, 3, 10) from (1, 0, 0) the angle
// is about 26.6 degrees, so the shot turns by about 6.6. The third aim lies behind the muzzle and
// is followed in the same way.
TEST_F(Kind8Shot, TheAimAssistTurnsByTheFactorOfTheCameraMode) {
    const glm::vec3 aims[] = {{5.0f, 3.0f, 10.0f}, {-4.0f, 0.5f, 2.0f}, {1.0f, -6.0f, -3.0f}};
    for (std::uint32_t mode : {0u, CameraRecord::mode_cockpit}) {
        set_camera_mode(mode);
        const bool cockpit = mode == CameraRecord::mode_cockpit;
        for (const glm::vec3& a : aims) {
            aim_at(a);
            shoot(3);  // side 1
            ASSERT_EQ(spawned.size(), 1u);
            // The direction is taken from the muzzle after the cockpit offset. Side 1 then starts
            // at z = 2, which changes the angle as well as the starting place.
            const glm::vec3 p(1.0f, 0.0f, cockpit ? 2.0f : 0.0f), f0(0.0f, 0.0f, 1.0f), u0(0.0f, 1.0f, 0.0f);
            EXPECT_EQ(spawned[0].position, p);
            EXPECT_EQ(named("ovl0_func_800B8A04").size(), cockpit ? 1u : 0u);
            const glm::vec3 d = glm::normalize(a - p);
            const float angle = (cockpit ? 0.75f : 0.25f) * std::acos(glm::dot(f0, d));
            const glm::quat q = glm::angleAxis(angle, glm::normalize(glm::cross(f0, d)));
            // Forward and up are turned by the same rotation, so the frame stays square. Turning
            // forward alone would leave an up vector that no longer fits it.
            const glm::vec3 f = q * f0, u = q * u0;
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(spawned[0].forward[c], f[c], 2e-4f) << "mode " << mode << " aim " << a.x << " component " << c;
                EXPECT_NEAR(spawned[0].up[c], u[c], 2e-4f) << "mode " << mode << " aim " << a.x << " component " << c;
            }
        }
    }
}

// The aim point is filled in on purpose: without a target its contents must not matter. The second
// call passes 0 for the output and must still fire, without writing a place.
TEST_F(Kind8Shot, WithoutATargetTheShotFliesStraightAndGivesItsMuzzleBack) {
    write_u16(block + B8::target, B8::no_target);
    put(block + B8::aim_point, {5, 5, 5});
    shoot(0, out);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].forward, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(get(out).x, -1.0f);
    shoot(1, 0);  // no place to give it back to
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].position.x, 1.0f);
}

// Both points leave no axis to turn about. At the muzzle itself the direction has length zero, and
// straight ahead its cross product with forward is zero. Normalizing either would divide by zero,
// so the frame must come out exactly as it was.
TEST_F(Kind8Shot, AnAimPointAtTheMuzzleOrOnItsLineLeavesTheFrame) {
    for (const glm::vec3& a : {glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 30.0f)}) {
        aim_at(a);
        shoot(0);
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0].forward, glm::vec3(0.0f, 0.0f, 1.0f)) << a.z;
        EXPECT_EQ(spawned[0].up, glm::vec3(0.0f, 1.0f, 0.0f)) << a.z;
    }
}

// The image now asks for a name the model does not have. The caller still gets a usable place, the
// craft's position of (7, 8, 9), though no shot was spawned.
TEST_F(Kind8Shot, AModelWithoutTheMuzzleFiresNothingAndGivesTheCraftsPlace) {
    write_cstring(K8::muzzle_name, "mx");
    place({7, 8, 9});
    shoot(1, out);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(get(out).x, 7.0f);
    EXPECT_EQ(get(out).z, 9.0f);
}

// The output takes three floats, 12 bytes, but the address 0x807FFFF8 is only 8 bytes below
// 0x80800000, the end of 8 MB of RDRAM. The x and y parts would fit and z would not, so a check of
// the start address alone is not enough.
TEST_F(Kind8Test, AShotsOutputOutsideRdramStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GoogleTest matches the text against the child's stderr, so the child first sends its stdout
    // there. The pattern then finds the routine's name in the message printed before the exit with
    // code 1.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({block, 0, 0x807FFFF8u});
            call_game(ovl0_func_800AF8C8);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800AF8C8");
}

}  // namespace
