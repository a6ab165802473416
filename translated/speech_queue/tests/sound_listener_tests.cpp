// The listener that follows view 0's camera, over the real positional
// sound engine: registration with the camera's axes, the velocity of each
// move with its limit, the reset after a cut, and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "records/camera.h"
#include "records/speech_queue.h"
#include "sound/tests/sound_positional_fixture.h"
#include "speech_queue/speech_queue.h"

namespace {

using namespace translated::records;
using sound_test::Vec;
using L = translated::records::SoundListener;

// Drives the listener routines against a camera record planted in emulated memory and reads back
// what reaches the engine's listener record. SetUp points view 0 at one fixed camera and plants
// the distances, the speed limit and the clamp values; at() then moves that camera, step() runs
// one frame of a given length, and g() reads a vector back. The tests that step or remove register
// first, through func_8005AF08. Results are copied into locals inside run() and compared once it
// has returned.
constexpr std::uint32_t camera = 0x80600000u;
constexpr float distance = 900.0f, speed_of_sound = 330.0f;
constexpr float limit = 100.0f, clamp_divisor = 2.0f, clamp_speed = 50.0f;

class Listener : public sound_test::PositionalTest {
protected:
    void SetUp() override {
        PositionalTest::SetUp();
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_float(ViewerListener::distance, distance);
        write_float(ViewerListener::speed_of_sound, speed_of_sound);
        write_float(ViewerListener::speed_limit, limit);
        write_float(ViewerListener::clamp_divisor, clamp_divisor);
        write_float(ViewerListener::clamp_speed, clamp_speed);
        // Rows of three: a rotation about y by a quarter turn, each element its own.
        const float rows[9] = {0, 0.6f, 0.8f, 0, 0.8f, -0.6f, -1, 0, 0};
        // The elements lie row after row, four bytes each, so the third column is elements 2, 5
        // and 8: (0.8, -0.6, 0). The uneven values and signs make a row read in place of a column
        // show up in the registration test.
        for (int k = 0; k < 9; ++k) write_float(camera + CameraRecord::matrix + 4 * k, rows[k]);
        at({1, 2, 3});
    }

    void at(Vec p) { vec(camera + CameraRecord::translation, p); }
    void step(float dt) {
        // The routine takes dt as its first float argument, which the MIPS calling convention
        // passes in f12, so the register is set immediately before the call.
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8005B12C);
    }
    void invoke(GeneratedFunction* fn) { call(fn); }
    glm::dvec3 g(std::uint32_t a) {
        const Vec v = vec_at(a);
        return {v.x, v.y, v.z};
    }
};

TEST_F(Listener, RegistrationPassesTheFirstAxisAsBothDirections) {
    glm::dvec3 first, second, position, velocity, forward;
    float front = 0, back = 0, sound = 0;
    std::uint32_t head = 0;
    run([&] {
        invoke(func_8005AF08);
        first = g(CameraGlobals::listener_first_axis);
        second = g(CameraGlobals::listener_second_axis);
        position = g(ViewerListener::record + L::position);
        velocity = g(ViewerListener::record + L::velocity);
        forward = g(ViewerListener::record + L::forward);
        front = read_float(ViewerListener::record + L::front_distance);
        back = read_float(ViewerListener::record + L::back_distance);
        sound = read_float(ViewerListener::record + L::speed_of_sound);
        head = read_u32(PositionalSound::listeners);
    });
    EXPECT_EQ(head, ViewerListener::record);
    // The f suffixes matter: the record holds floats, and 0.8f widened to double is not equal to
    // the double 0.8.
    EXPECT_EQ(first, glm::dvec3(0.8f, -0.6f, 0)) << "the third column";
    EXPECT_EQ(second, glm::dvec3(-0.6f, -0.8f, 0)) << "the second column, negated";
    EXPECT_EQ(position, glm::dvec3(1, 2, 3));
    // Until a step computes a velocity, the record's velocity field holds the first axis, a
    // direction of length 1 (0.64 + 0.36), and not a measured speed.
    EXPECT_EQ(velocity, first);
    EXPECT_EQ(forward, first);
    EXPECT_EQ(front, distance);
    EXPECT_EQ(back, distance);
    EXPECT_EQ(sound, speed_of_sound);
}

struct MoveCase {
    const char* name;
    float dt;
    Vec move;
    glm::dvec3 velocity;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moves : public Listener, public ::testing::WithParamInterface<MoveCase> {};

// From (1, 2, 3): at or under the limit 100 the velocity stands, above it
// each component is scaled by 50 / (s / 2).
TEST_P(Moves, VelocityOfEachMoveWithItsLimit) {
    const MoveCase& c = GetParam();
    glm::dvec3 ours, engines, previous;
    run([&] {
        invoke(func_8005AF08);
        // Makes (1, 2, 3) the previous position, so that the step below measures exactly c.move.
        invoke(func_8005B4A0);
        at({1 + c.move.x, 2 + c.move.y, 3 + c.move.z});
        step(c.dt);
        ours = g(CameraGlobals::listener_velocity);
        engines = g(ViewerListener::record + L::velocity);
        previous = g(CameraGlobals::camera_position_copies);
    });
    for (int k = 0; k < 3; ++k) {
        // The tolerance allows for rounding in the division and scaling. The engine's record must
        // match the global exactly, since both are to hold the same result.
        EXPECT_NEAR(ours[k], c.velocity[k], 1e-4) << k;
        EXPECT_EQ(engines[k], ours[k]) << k;
    }
    // This holds for zero and negative dt as well: the previous position moves on even when the
    // velocity is forced to zero, so the next step does not count this move again.
    EXPECT_EQ(previous, glm::dvec3(1 + c.move.x, 2 + c.move.y, 3 + c.move.z)) << "the previous position follows";
}

// Over the limit, (60, 80, 0) in 0.5 gives (120, 160, 0) with speed 200, scaled by 50 / (200 / 2)
// = 0.5. Far over, 300 / 0.25 = 1200 is scaled by 50 / 600 and gives 100. With these planted
// values a clamped move comes out at the limit itself, because 2 * 50 = 100.
INSTANTIATE_TEST_SUITE_P(Cases, Moves,
                         ::testing::Values(MoveCase{"no_time", 0.0f, {10, 0, 0}, {0, 0, 0}},
                                           MoveCase{"negative_time", -0.5f, {10, 0, 0}, {0, 0, 0}},
                                           MoveCase{"under_the_limit", 0.5f, {10, 0, 0}, {20, 0, 0}},
                                           MoveCase{"at_the_limit", 0.5f, {30, 40, 0}, {60, 80, 0}},
                                           MoveCase{"over_the_limit", 0.5f, {60, 80, 0}, {60, 80, 0}},
                                           MoveCase{"far_over", 0.25f, {0, 0, 300}, {0, 0, 100}}),
                         [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(Listener, AfterTheResetAJumpGivesNoVelocity) {
    std::uint32_t z = 0;
    glm::dvec3 velocity{1};
    run([&] {
        invoke(func_8005AF08);
        at({5000, -3000, 7.5f});
        invoke(func_8005B4A0);
        // The reset leaves the bits of the camera's z in v0. It is read before step(), whose call
        // may overwrite the register.
        z = v0();
        step(0.016f);
        velocity = g(CameraGlobals::listener_velocity);
    });
    EXPECT_EQ(z, std::bit_cast<std::uint32_t>(7.5f));
    EXPECT_EQ(velocity, glm::dvec3(0));
}

TEST_F(Listener, RemovalTakesTheListenerOffTheList) {
    // Starts nonzero, so the final check passes only if the list head was really read as empty.
    std::uint32_t head = 1;
    run([&] {
        invoke(func_8005AF08);
        invoke(func_8005B2E0);
        head = read_u32(PositionalSound::listeners);
    });
    EXPECT_EQ(head, 0u);
}

TEST_F(Listener, AViewerOutsideRdramStopsNamingTheRoutine) {
    // The block runs in a child process, and the pattern is matched against its stderr, hence the
    // redirect. The bad camera address is written inside the block, after the fixture has planted
    // the valid one.
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, 0x12345678u);
            run([&] { invoke(func_8005B4A0); });
        },
        "func_8005B4A0");
}

}  // namespace
