// The player's frame step over the flight's bench: the throttle and brake
// timers with their caps and targets by constant set, the fixed target of
// both, the idle target and the bounds, the speed's approach, the four
// moving parts posed from their rest records (against GLM's composition)
// from the timers and the stick, and the flight and the chase camera run
// after them, the camera seen through the chase camera it tunes.
#include "mission_player/tests/mission_flight_fixture.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/player_task.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::float_datum;
using D = PlayerTaskData;
using K = PlayerStepConstants;

// The step's constants: each target one the bounds let through unless a
// case means them to act, every pair apart so that the wrong set shows.
struct StepValues {
    static constexpr float upright_reference = 1.0f, yaw_rate = 1.25f;
    // The first set uses its base twice, as the low end subtracted and as the value added back,
    // while the second set has a separate low (10) and base (5). Both share the divisor 2, hence
    // 17 and 20.
    static constexpr float throttle_target = (30.0f - 4.0f) / 2.0f + 4.0f;          // 17
    static constexpr float throttle_target_variant = (40.0f - 10.0f) / 2.0f + 5.0f;  // 20
    static constexpr float throttle_cap = 0.5f, throttle_yaw_rate = 0.75f;
    // Same formula as the throttle with divisor 4: 6 / 4 + 2 = 3.5 and 4 / 4 + 1 = 2. Both lie
    // inside their set's bounds (1 to 25, and 1.5 to 22), so the bounds leave them alone.
    static constexpr float brake_target = (8.0f - 2.0f) / 4.0f + 2.0f;          // 3.5
    static constexpr float brake_target_variant = (6.0f - 2.0f) / 4.0f + 1.0f;  // 2
    static constexpr float brake_cap = 0.4f, brake_yaw_rate = 0.6f;
    static constexpr float both = 9.0f, both_variant = 11.0f;
    static constexpr float throttle_part_scale = 10.0f, brake_part_scale = 20.0f;
    // A side part's angle in degrees is scale * (base - cos(stick_scale * stick)). The bases are
    // not 1, so the formula does not give 0 at a centred stick and a part at rest can be told from
    // one posed by it.
    static constexpr float left_stick_scale = 2.0f, left_base = 1.5f, left_scale = 3.0f;
    static constexpr float right_stick_scale = 2.5f, right_base = 1.25f, right_scale = 4.0f;
    // A speed under the limit, with no action held, replaces the target. The limit itself does not
    // count as slow: at 2.0 the first set keeps its target.
    static constexpr float idle_below = 2.0f, idle_below_variant = 3.0f, idle_target = 5.0f, idle_target_variant = 6.0f;
    // The limit and the value put in its place differ, so a plain clamp would fail: a target of
    // 0.5 becomes 2.25, not 1.0, while exactly 1.0 stays.
    static constexpr float low = 1.0f, low_variant = 1.5f, low_set = 2.25f, low_set_variant = 2.5f;
    // The upper bound works the same way: 30 becomes 24 in the first set, and 23 becomes 21 in the
    // second although the first set would let 23 through.
    static constexpr float high = 25.0f, high_variant = 22.0f, high_set = 24.0f, high_set_variant = 21.0f;
    static constexpr float camera_scale = 0.7f, camera_scale_variant = 0.9f;
};
using V = StepValues;

// Separate bits, so that a case can hold two actions at once by or-ing them.
constexpr std::uint16_t throttle_button = 0x0100, brake_button = 0x0200, third_button = 0x0400;

class FrameStep : public mission_flight_test::FlightTest {
public:
    // The parts take 0x80 bytes each and the nodes 0x100 each, so four parts end at 0x80630300,
    // below the first node.
    static constexpr std::uint32_t d = 0x80630000u, parts = 0x80630100u, nodes = 0x80630400u;
    static constexpr std::uint32_t chase = PresetCameraBank::at(0, 0);

protected:
    void SetUp() override {
        FlightTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // asked about here before memory is written.
        if (HasFatalFailure()) return;
        const float pi_180 = static_cast<float>(M_PI / 180);
        // The throttle and brake entries plant the inputs of the target formulas, not the targets,
        // so the step has to work out 17, 20, 3.5 and 2 itself. An input changed here must be
        // changed in StepValues too.
        translated::testing::plant(
            rdram, {float_datum(K::upright_reference, V::upright_reference, "the vertical the lateral axis is tested on"),
                    float_datum(K::yaw_rate, V::yaw_rate, "the frame's yaw rate"),
                    float_datum(K::throttle.high_variant, 40.0f, "throttle"), float_datum(K::throttle.high, 30.0f, "throttle"),
                    float_datum(K::throttle.base_variant, 5.0f, "throttle"), float_datum(K::throttle.low_variant, 10.0f, "throttle"),
                    float_datum(K::throttle.base, 4.0f, "throttle"), float_datum(K::throttle.divisor, 2.0f, "throttle"),
                    float_datum(K::throttle.cap, V::throttle_cap, "throttle"),
                    float_datum(K::throttle.yaw_rate, V::throttle_yaw_rate, "throttle"),
                    float_datum(K::brake.high_variant, 6.0f, "brake"), float_datum(K::brake.high, 8.0f, "brake"),
                    float_datum(K::brake.base_variant, 1.0f, "brake"), float_datum(K::brake.low_variant, 2.0f, "brake"),
                    float_datum(K::brake.base, 2.0f, "brake"), float_datum(K::brake.divisor, 4.0f, "brake"),
                    float_datum(K::brake.cap, V::brake_cap, "brake"), float_datum(K::brake.yaw_rate, V::brake_yaw_rate, "brake"),
                    float_datum(K::both_target_variant, V::both_variant, "both"), float_datum(K::both_target, V::both, "both"),
                    float_datum(K::throttle_part_scale, V::throttle_part_scale, "degrees a unit of time"),
                    float_datum(K::brake_part_scale, V::brake_part_scale, "degrees a unit of time"),
                    float_datum(K::left_stick_scale, V::left_stick_scale, "side"), float_datum(K::left_base, V::left_base, "side"),
                    float_datum(K::left_scale, V::left_scale, "side"),
                    float_datum(K::right_stick_scale, V::right_stick_scale, "side"),
                    float_datum(K::right_base, V::right_base, "side"), float_datum(K::right_scale, V::right_scale, "side"),
                    float_datum(K::idle_below, V::idle_below, "idle"), float_datum(K::idle_below_variant, V::idle_below_variant, "idle"),
                    float_datum(K::idle_target_variant, V::idle_target_variant, "idle"),
                    float_datum(K::idle_target, V::idle_target, "idle"), float_datum(K::target_low, V::low, "bounds"),
                    float_datum(K::target_low_variant, V::low_variant, "bounds"),
                    float_datum(K::target_low_set_variant, V::low_set_variant, "bounds"),
                    float_datum(K::target_low_set, V::low_set, "bounds"), float_datum(K::target_high, V::high, "bounds"),
                    float_datum(K::target_high_variant, V::high_variant, "bounds"),
                    float_datum(K::target_high_set_variant, V::high_set_variant, "bounds"),
                    float_datum(K::target_high_set, V::high_set, "bounds"),
                    float_datum(K::camera_scale, V::camera_scale, "camera"),
                    float_datum(K::camera_scale_variant, V::camera_scale_variant, "camera"),
                    float_datum(apply_rotation_constants[0].degrees_to_radians, pi_180, "rotations take degrees"),
                    float_datum(apply_rotation_constants[0].diagonal_one, 1.0f, "the axis's one"),
                    float_datum(apply_quaternion_constants.numerator, 2.0f, "the quaternion's two"),
                    float_datum(apply_quaternion_constants.diagonal_one, 1.0f, "the quaternion's one"),
                    float_datum(identity43_one, 1.0f, "the identity's one")});
        prepare();
    }
    // The bindings, the task data, the speeds and the chase camera, after
    // the fixture's reset too.
    void prepare() {
        // The step finds its buttons through this table of masks, so the test chooses which bit
        // stands for which action.
        write_u16(CameraGlobals::camera_button_bindings + K::throttle_action, throttle_button);
        write_u16(CameraGlobals::camera_button_bindings + K::brake_action, brake_button);
        write_u16(CameraGlobals::camera_button_bindings + K::third_action, third_button);
        write_u32(d + D::object_index, 0);
        write_float(d + D::throttle_timer, 0.0f);
        write_float(d + D::brake_timer, 0.0f);
        // Zero selects the first set of constants; the cases write 1 for the second.
        write_u8(d + D::variant, 0);
        // A part needs both its own record, which receives the matrix, and its node, which holds
        // the rest record. A null in either place makes the step pass over that part.
        for (std::uint32_t i = 0; i < D::part_count; ++i) {
            write_u32(d + D::part(i), part(i));
            write_u32(d + D::node(i), node(i));
            // Scale and rotation are written to the node as well but not flagged, so by default
            // they must have no effect on the pose.
            rest(i, ModelTreeNode::has_pivot | ModelTreeNode::has_translation);
        }
        // Speed and target start equal, inside both sets' bounds and above both idle limits, so a
        // step without buttons leaves them at 10.
        set_field(R::target_speed, 10.0f);
        set_field(R::speed, 10.0f);
        // Larger than any gap between 10 and a target used here, so the speed arrives in one step
        // unless a test lowers these.
        set_field(R::speed_rise, 100.0f);
        set_field(R::speed_fall, 100.0f);
        // A chase camera of player 0 that watches the object.
        for (std::uint32_t a = 0; a < CameraRecord::size; a += 4) write_u32(chase + a, 0);
        write_u16(chase + CameraRecord::flags, CameraRecord::flag_in_use);
        write_u16(chase + CameraRecord::kind, CameraRecord::kind_chase);
        // The same address that the step passes to func_80047084 as its fourth argument.
        write_u32(chase + CameraRecord::target, record + R::matrix);
        // The gain the tests read back is this value times the set's camera scale: 0.7 * 2 = 1.4,
        // or 0.9 * 2 = 1.8.
        write_float(chase + CameraRecord::base_speed, 2.0f);
        // Player 0's other presets are marked unused, which leaves the chase camera as the one in
        // use in that bank.
        for (std::uint32_t k = 1; k < PresetCameraBank::count; ++k) write_u16(PresetCameraBank::at(0, k) + CameraRecord::flags, 0);
    }

    static constexpr std::uint32_t part(std::uint32_t i) { return parts + 0x80 * i; }
    static constexpr std::uint32_t node(std::uint32_t i) { return nodes + 0x100 * i; }
    // The test's own copy of what rest() wrote to a node, from which expected_pose() builds the
    // matrix without reading game memory.
    struct Rest {
        std::uint32_t flags;
        glm::vec3 pivot, scale;
        glm::quat rotation;
        glm::vec3 offset;
    };
    // Part i's rest record: distinct values by part, the flags given.
    Rest rest(std::uint32_t i, std::uint32_t flags) {
        const float f = static_cast<float>(i);
        // Part 2, for example, gets pivot x 3, scale y 1.25 and offset y 1. The quaternion is
        // normalized because mat4_cast gives a pure rotation only for a unit one; GLM's
        // constructor takes w first.
        Rest r{flags, {1.0f + f, -2.0f, 0.5f}, {1.5f, 0.75f + 0.25f * f, 2.0f}, glm::normalize(glm::quat(0.9f, 0.2f + 0.1f * f, -0.3f, 0.1f)),
               {0.25f, 3.0f - f, -1.0f}};
        // All the fields below are written whatever the flags say, so a step that used an
        // unflagged field would read a value that spoils the pose.
        write_u32(node(i) + ModelTreeNode::transform_flags, flags);
        put(node(i) + ModelTreeNode::pivot, {r.pivot.x, r.pivot.y, r.pivot.z});
        put(node(i) + ModelTreeNode::scale, {r.scale.x, r.scale.y, r.scale.z});
        // The record keeps the quaternion as w, x, y, z.
        write_float(node(i) + ModelTreeNode::rotation, r.rotation.w);
        write_float(node(i) + ModelTreeNode::rotation + 4, r.rotation.x);
        write_float(node(i) + ModelTreeNode::rotation + 8, r.rotation.y);
        write_float(node(i) + ModelTreeNode::rotation + 12, r.rotation.z);
        put(node(i) + ModelTreeNode::translation, {r.offset.x, r.offset.y, r.offset.z});
        // expect_pose() compares against this copy, so a rest record changed without going through
        // rest() would be judged by the old values.
        rests[i] = r;
        return r;
    }
    // The pose GLM composes: moved to the pivot, scaled, turned about x by
    // a degrees, by the rest rotation, then back by the pivot and the offset.
    static glm::mat4 expected_pose(const Rest& r, float a) {
        // Each stage multiplies from the left and so acts after the ones before it; swapping two
        // lines changes the pose.
        glm::mat4 m(1.0f);
        if (r.flags & ModelTreeNode::has_pivot) m = glm::translate(glm::mat4(1.0f), -r.pivot) * m;
        if (r.flags & ModelTreeNode::has_scale) m = glm::scale(glm::mat4(1.0f), r.scale) * m;
        m = glm::rotate(glm::mat4(1.0f), glm::radians(a), glm::vec3(1, 0, 0)) * m;
        if (r.flags & ModelTreeNode::has_rotation) m = glm::mat4_cast(r.rotation) * m;
        glm::vec3 t(0.0f);
        // The closing move is the sum of whichever of pivot and offset are flagged. For part 0
        // with both it is (1, -2, 0.5) + (0.25, 3, -1) = (1.25, 1, -0.5), and with neither it
        // stays zero.
        const std::uint32_t moves = r.flags & (ModelTreeNode::has_pivot | ModelTreeNode::has_translation);
        if (moves == (ModelTreeNode::has_pivot | ModelTreeNode::has_translation)) t = r.pivot + r.offset;
        if (moves == ModelTreeNode::has_translation) t = r.offset;
        if (moves == ModelTreeNode::has_pivot) t = r.pivot;
        return glm::translate(glm::mat4(1.0f), t) * m;
    }
    void expect_pose(std::uint32_t i, float a, const std::string& what) {
        const glm::mat4 e = expected_pose(rests[i], a);
        const std::uint32_t m = part(i) + ModelNode::matrix;
        for (int r = 0; r < 3; ++r) {
            // GLM indexes by column and then row, the game's matrix helper by row and then column,
            // hence the swapped indices.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(read_float(m + mtx43::rotation(r, c)), e[c][r], 2e-5f) << what << " part " << i << " (" << r << ", " << c << ")";
            EXPECT_NEAR(read_float(m + mtx43::translation(r)), e[3][r], 5e-5f) << what << " part " << i << " translation " << r;
        }
    }
    // Fills the twelve floats of each matrix with 99 to 110, so that a pose left over from an
    // earlier step, or never written, cannot pass for a fresh one.
    void scramble_parts() {
        for (std::uint32_t i = 0; i < D::part_count; ++i)
            for (std::uint32_t k = 0; k < 12; ++k) write_float(part(i) + ModelNode::matrix + 4 * k, 99.0f + k);
    }
    // Lateral axis turned about z by `degrees`: its y component is the
    // sine, so a positive turn is upright.
    void bank(float degrees) {
        // 30 degrees gives a y component of 0.5 and -30 gives -0.5, the two sides of the upright
        // test.
        const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
        const float m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
        orient(m);
    }
    // Runs one frame. The float travels as its bit pattern because the arguments are set as
    // integer words.
    void step(float dt) {
        stand_ins.clear();
        set_args({d, std::bit_cast<std::uint32_t>(dt)});
        call_game(ovl0_func_8009C0B4);
    }
    float timer(std::uint32_t t) const { return read_float(d + t); }

    Rest rests[4];
};

TEST_F(FrameStep, WithoutControlThePartsRestAndTheFlightAndCameraStillRun) {
    // Clears the permission for buttons and stick along with the other flags, so the input set
    // below must change nothing.
    write_u16(record + R::camera_flags, 0);
    // With control, 0.3 would turn part 0 by 10 * 2 * 0.3 = 6 degrees. The expected pose is 0, so
    // the angles must not come from the timers here.
    write_float(d + D::throttle_timer, 0.3f);
    write_float(d + D::brake_timer, 0.2f);
    // Speed and target lie apart while the rise is still 100, so a speed approach that ran without
    // control would show as 14.
    set_field(R::target_speed, 14.0f);
    set_field(R::speed, 7.0f);
    buttons(throttle_button | brake_button);
    stick(-0.8f, 0.0f);
    scramble_parts();
    CallRecorder calls(rdram, ctx);
    calls.trace(true);
    step(0.05f);
    calls.trace(false);
    EXPECT_EQ(field(R::speed), 7.0f);
    EXPECT_EQ(field(R::target_speed), 14.0f);
    EXPECT_EQ(timer(D::throttle_timer), 0.3f);
    EXPECT_EQ(timer(D::brake_timer), 0.2f);
    for (std::uint32_t i = 0; i < D::part_count; ++i) expect_pose(i, 0.0f, "at rest");
    // The recorder lists the calls in the order made, so this checks that the flight runs before
    // the camera, each once.
    const auto after = calls.named({"ovl0_func_800A31E0", "func_80047084"});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "ovl0_func_800A31E0");
    EXPECT_EQ(after[0].a[0], S);
    EXPECT_EQ(after[0].a[1], std::bit_cast<std::uint32_t>(0.05f));
    EXPECT_EQ(after[1].a[0], 0u);
    EXPECT_EQ(after[1].a[1], K::camera_distance_bits);
    EXPECT_EQ(after[1].a[2], K::camera_distance_bits);
    EXPECT_EQ(after[1].a[3], record + R::matrix);
    // The fifth and sixth arguments go on the stack in the MIPS calling convention, after the four
    // in registers.
    EXPECT_EQ(after[1].stack[0], std::bit_cast<std::uint32_t>(V::camera_scale));
    EXPECT_EQ(after[1].stack[1], std::bit_cast<std::uint32_t>(0.05f));
    // 0.046875 is 3/64, which a float holds exactly, so an exact comparison is right; the gain is
    // a rounded product and gets the tolerant one.
    EXPECT_EQ(read_float(chase + CameraRecord::distance), 0.046875f);
    EXPECT_FLOAT_EQ(read_float(chase + CameraRecord::gain), V::camera_scale * 2.0f);
}

TEST_F(FrameStep, TheThrottleAndBrakeSetTheTargetTimersAndYawRate) {
    struct Case {
        std::string name;
        std::uint16_t buttons;
        bool variant;
        float bank;  // > 0 upright
        float throttle_in, brake_in;
        float target, throttle_out, brake_out, yaw_rate;
    };
    constexpr float dt = 0.1f;
    // A held button adds dt to its timer up to the cap (0.45 + 0.1 stops at 0.5); a released one
    // loses dt down to zero (0.05 - 0.1 gives 0). The throttle's yaw rate applies when upright and
    // the brake's when not. In the other cases, and with both buttons held, the frame's own rate
    // is used.
    const Case cases[] = {
        {"throttle", throttle_button, false, 30, 0.0f, 0.2f, V::throttle_target, dt, 0.1f, V::throttle_yaw_rate},
        {"throttle, second set", throttle_button, true, 30, 0.2f, 0.0f, V::throttle_target_variant, 0.3f, 0.0f, V::throttle_yaw_rate},
        {"throttle capped, not upright", throttle_button, false, -30, 0.45f, 0.0f, V::throttle_target, V::throttle_cap, 0.0f, V::yaw_rate},
        {"brake, not upright", brake_button, false, -30, 0.05f, 0.0f, V::brake_target, 0.0f, dt, V::brake_yaw_rate},
        {"brake, second set, upright", brake_button, true, 30, 0.0f, 0.35f, V::brake_target_variant, 0.0f, V::brake_cap, V::yaw_rate},
        {"both", throttle_button | brake_button, false, 30, 0.1f, 0.1f, V::both, 0.2f, 0.2f, V::yaw_rate},
        {"both, second set, not upright", throttle_button | brake_button, true, -30, 0.1f, 0.1f, V::both_variant, 0.2f, 0.2f, V::yaw_rate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset undoes what prepare() wrote, so the two go together, and they come before the
        // case's own values, which they would overwrite.
        reset();
        prepare();
        write_u8(d + D::variant, c.variant ? 1 : 0);
        bank(c.bank);
        buttons(c.buttons);
        write_float(d + D::throttle_timer, c.throttle_in);
        write_float(d + D::brake_timer, c.brake_in);
        // Zero is none of the expected rates, so the value read back must have been written by
        // this step.
        set_field(R::yaw_rate, 0.0f);
        step(dt);
        EXPECT_EQ(field(R::target_speed), c.target);
        EXPECT_EQ(field(R::speed), c.target) << "the rise and fall let it reach the target";
        EXPECT_FLOAT_EQ(timer(D::throttle_timer), c.throttle_out);
        EXPECT_FLOAT_EQ(timer(D::brake_timer), c.brake_out);
        EXPECT_EQ(field(R::yaw_rate), c.yaw_rate);
    }
}

TEST_F(FrameStep, TheIdleTargetAndTheBounds) {
    struct Case {
        std::string name;
        std::uint16_t buttons;
        bool variant;
        float speed, kept_target, target;
    };
    // The second set's cases use values on which the sets disagree: speed 2.5 is slow only under
    // its limit of 3, target 1.25 is low only under its 1.5, and 23 is high only over its 22.
    const Case cases[] = {
        {"slow and idle", 0, false, 1.5f, 12.0f, V::idle_target},
        {"slow and idle, second set", 0, true, 2.5f, 12.0f, V::idle_target_variant},
        {"fast enough keeps its target", 0, false, 2.0f, 12.0f, 12.0f},
        {"the third action holds the target", third_button, false, 1.0f, 12.0f, 12.0f},
        {"below the bound", 0, false, 5.0f, 0.5f, V::low_set},
        {"below the bound, second set", 0, true, 5.0f, 1.25f, V::low_set_variant},
        {"at the bound", 0, false, 5.0f, V::low, V::low},
        {"above the bound", 0, false, 5.0f, 30.0f, V::high_set},
        {"above the bound, second set", 0, true, 5.0f, 23.0f, V::high_set_variant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_u8(d + D::variant, c.variant ? 1 : 0);
        buttons(c.buttons);
        set_field(R::speed, c.speed);
        set_field(R::target_speed, c.kept_target);
        // With no rise or fall the speed cannot move, which leaves the choice of target as the one
        // thing under test.
        set_field(R::speed_rise, 0.0f);
        set_field(R::speed_fall, 0.0f);
        step(0.05f);
        EXPECT_EQ(field(R::target_speed), c.target);
    }
}

TEST_F(FrameStep, TheSpeedApproachesTheTargetByItsSteps) {
    struct Case {
        float speed, target, rise, fall, after;
    };
    // The rise and fall are amounts per frame, not per second: with a step of 0.05 the speed still
    // goes the full 1.5 from 10 to 11.5. The last move is cut short at the target, so it does not
    // overshoot.
    const Case cases[] = {
        {10.0f, 12.0f, 2.0f, 1.0f, 12.0f},   // exactly the rise: there in one frame
        {10.0f, 12.0f, 1.5f, 1.0f, 11.5f},
        {10.0f, 7.0f, 2.0f, 3.0f, 7.0f},     // exactly the fall
        {10.0f, 7.0f, 2.0f, 1.0f, 9.0f},
        {10.0f, 10.0f, 0.0f, 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        set_field(R::speed, c.speed);
        set_field(R::target_speed, c.target);
        set_field(R::speed_rise, c.rise);
        set_field(R::speed_fall, c.fall);
        step(0.05f);
        EXPECT_EQ(field(R::speed), c.after) << c.speed << " toward " << c.target;
    }
}

TEST_F(FrameStep, TheSidePartsFollowTheStick) {
    struct Case {
        float x;
        bool hold;
        float left, right;  // expected angles in degrees
    };
    // At -0.5 this gives 3 * (1.5 - cos 1), about 2.88 degrees. The two formulas keep their own
    // constants, so swapped sides would fail.
    const auto left = [](float x) { return V::left_scale * (V::left_base - std::cos(V::left_stick_scale * -x)); };
    const auto right = [](float x) { return V::right_scale * (V::right_base - std::cos(V::right_stick_scale * x)); };
    // One side at most moves at a time. A centred stick counts as the right side, whose part then
    // stands at 4 * (1.25 - 1) = 1 degree, and the hold button puts both at 0.
    const Case cases[] = {
        {0.0f, false, 0.0f, V::right_scale * (V::right_base - 1.0f)},
        {-0.5f, false, left(-0.5f), 0.0f},
        {-1.0f, false, left(-1.0f), 0.0f},
        {0.7f, false, 0.0f, right(0.7f)},
        {0.7f, true, 0.0f, 0.0f},
    };
    for (std::uint32_t i = 0; i < D::part_count; ++i) rest(i, ModelTreeNode::has_pivot | ModelTreeNode::has_rotation);
    for (const Case& c : cases) {
        stick(c.x, 0.0f);
        buttons(c.hold ? hold_button : 0);
        // Needed before each step, or a part the step skipped could still carry a matching pose
        // from the case before.
        scramble_parts();
        step(0.05f);
        expect_pose(2, c.left, "stick " + std::to_string(c.x));
        expect_pose(3, c.right, "stick " + std::to_string(c.x));
    }
}

TEST_F(FrameStep, ThePartsArePosedAsGlmComposesThem) {
    using N = ModelTreeNode;
    // Four choices of move times four of turn cover the sixteen combinations of the flags.
    for (std::uint32_t moves : {0u, N::has_pivot, N::has_translation, N::has_pivot | N::has_translation}) {
        for (std::uint32_t turns : {0u, N::has_scale, N::has_rotation, N::has_scale | N::has_rotation}) {
            const std::uint32_t flags = moves | turns;
            for (std::uint32_t i = 0; i < D::part_count; ++i) rest(i, flags);
            // Set again for each combination because the step changes them: with the throttle
            // held, 0.1 grows to 0.15 and 0.3 falls to 0.25.
            write_float(d + D::throttle_timer, 0.1f);
            write_float(d + D::brake_timer, 0.3f);
            buttons(throttle_button);
            stick(-0.6f, 0.0f);
            scramble_parts();
            step(0.05f);
            const std::string what = "flags " + std::to_string(flags);
            // The timer is read after the step because the pose uses the updated value: 10 * 2 *
            // 0.15 = 3 degrees here, and 20 * 2 * 0.25 = 10 for the brake's part.
            expect_pose(0, V::throttle_part_scale * 2.0f * timer(D::throttle_timer), what);
            expect_pose(1, V::brake_part_scale * 2.0f * timer(D::brake_timer), what);
            expect_pose(2, V::left_scale * (V::left_base - std::cos(V::left_stick_scale * 0.6f)), what);
            expect_pose(3, 0.0f, what);
        }
    }
}

TEST_F(FrameStep, APartTheModelLacksIsLeftAsItWas) {
    // Part 1 loses its own record and part 2 its node, so both kinds of absence are met in one
    // step.
    write_u32(d + D::part(1), 0);
    write_u32(d + D::node(2), 0);
    scramble_parts();
    buttons(throttle_button);
    step(0.05f);
    // Exact equality, since an untouched matrix still holds the very floats that were planted.
    for (std::uint32_t k = 0; k < 12; ++k) EXPECT_EQ(read_float(part(2) + ModelNode::matrix + 4 * k), 99.0f + k);
    expect_pose(0, V::throttle_part_scale * 2.0f * timer(D::throttle_timer), "present");
}

TEST_F(FrameStep, TheSecondSetsCameraScale) {
    write_u8(d + D::variant, 1);
    step(0.05f);
    // The set changes the gain alone; the distance is the same for both.
    EXPECT_FLOAT_EQ(read_float(chase + CameraRecord::gain), V::camera_scale_variant * 2.0f);
    EXPECT_EQ(read_float(chase + CameraRecord::distance), 0.046875f);
}

TEST_F(FrameStep, BadRecordsStopWithTheRoutinesName) {
    // A death test runs its statement in a child process, so the bad values written in one block
    // do not reach the next. The message is matched against stderr, which is why stdout is
    // redirected first.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80FFFFF0u, 0});
            call_game(ovl0_func_8009C0B4);
        },
        "ovl0_func_8009C0B4.*outside RDRAM");
    // Index 4 has to be refused by the range check, under the routine's own name.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(d + D::object_index, 4);
            step(0.05f);
        },
        "ovl0_func_8009C0B4.*object index");
    // Here the task data is sound and a node pointer inside it is bad, so the check must cover the
    // pointers the step follows as well as its argument.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(d + D::node(1), 0x80FFFFC0u);
            step(0.05f);
        },
        "ovl0_func_8009C0B4.*outside RDRAM");
}

}  // namespace
