// One frame of the carousel scene at a time: the orientation against libm,
// the steering of the travel, the stepping through the slots with their
// hidden ids, the confirm and its latch, the intro's slot and the states
// that step nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "carousel/tests/carousel_frame_fixture.h"
#include "records/music.h"

namespace {

using namespace carousel_test;

using Orientation = CarouselFrameTest;

TEST_F(Orientation, YawAndPitchFollowAtan2InEveryQuadrantAndOnTheAxes) {
    write_u8(S::state, 9);
    put_vec(S::eye, {1.0f, 2.0f, 3.0f});
    for (int turn = 0; turn < 24; ++turn) {
        for (double rise : {-1.2, -0.5, 0.0, 0.3, 1.1}) {
            const double a = turn * M_PI / 12;
            const Vec d{static_cast<float>(std::sin(a)), static_cast<float>(rise), static_cast<float>(std::cos(a))};
            put_vec(S::target, {1.0f + d[0], 2.0f + d[1], 3.0f + d[2]});
            frame();
            double yaw = std::atan2(static_cast<double>(d[0]), static_cast<double>(d[2]));
            if (yaw < 0) yaw += 2 * M_PI;
            const double pitch = -std::atan2(static_cast<double>(d[1]), std::hypot(d[0], d[2]));
            // A turn of 2 pi is the same as 0.
            const double yaw_error = std::remainder(read_float(S::yaw) - yaw, 2 * M_PI);
            EXPECT_NEAR(yaw_error, 0.0, 1e-5) << "turn " << turn << " rise " << rise;
            EXPECT_NEAR(read_float(S::pitch), pitch, 1e-5) << "turn " << turn << " rise " << rise;
        }
    }
}

TEST_F(Orientation, TheViewIsGlmsInverseOfTheCameraMatrixTheListenerShows) {
    write_u8(S::state, 9);
    write_float(S::roll, 0.3f);
    put_vec(S::eye, {1.0f, 2.0f, 3.0f});
    put_vec(S::target, {4.0f, 0.5f, -2.0f});
    frame();
    EXPECT_EQ(vec(S::listener_position), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(vec(S::camera_position), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(read_u8(S::listener_started), 1u);
    // The camera matrix from what the listener holds: its second column is
    // minus the up axis, its third the one ahead, the first completes the
    // rotation, and the translation row is the position.
    const Vec up = vec(S::listener_axis_up), ahead = vec(S::listener_axis_ahead);
    const glm::vec3 c1(-up[0], -up[1], -up[2]), c2(ahead[0], ahead[1], ahead[2]);
    EXPECT_NEAR(glm::length(c1), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(c2), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(c1, c2), 0.0f, 1e-4f);
    const glm::vec3 c0 = glm::cross(c1, c2);
    // The game's matrices take points as columns: element 3i + j is row i,
    // column j of the rotation and 9 + i the translation's row i, which
    // glm holds as m[j][i] and m[3][i].
    glm::mat4 m(1.0f);
    for (int i = 0; i < 3; ++i) {
        m[0][i] = c0[i];
        m[1][i] = c1[i];
        m[2][i] = c2[i];
    }
    m[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    const glm::mat4 inverse = glm::inverse(m);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(read_float(S::view_matrix + 4 * static_cast<std::uint32_t>(3 * i + j)), inverse[j][i], 1e-4f)
                << i << "," << j;
        EXPECT_NEAR(read_float(S::view_matrix + 4 * static_cast<std::uint32_t>(9 + i)), inverse[3][i], 1e-4f)
                << "translation " << i;
    }
}

TEST_F(Orientation, TheRollIsZeroInTheEntryFrameWhateverTheYawJump) {
    write_u8(S::state, carousel_state::entry);
    write_u8(S::current_code, 1);
    write_float(K::intro_length, 100.0f);
    write_float(K::intro_end, 1.0f);
    write_float(S::yaw, 2.5f);
    write_float(S::roll, 0.7f);
    frame();
    EXPECT_EQ(state(), carousel_state::intro);
    EXPECT_EQ(read_float(S::roll), 0.0f);
}

// ---- travel ---------------------------------------------------------------------------

class Travel : public CarouselFrameTest {
protected:
    void SetUp() override {
        CarouselFrameTest::SetUp();
        // Steering constants apart from each other.
        const auto steering = [&](const K::Steering& c) {
            write_float(c.other_way, 40.0f);
            write_float(c.loop, 80.0f);
            write_float(c.base_speed, 0.25f);
            write_float(c.top_speed, 2.0f);
            write_float(c.coarse_difference, 1.0f);
            write_float(c.fine_rate, 0.5f);
            write_float(c.coarse_step, 0.75f);
            write_float(c.stop_below, 0.01f);
            write_float(c.stop_above, 0.02f);
        };
        steering(K::eye_steering);
        steering(K::target_steering);
        for (std::uint32_t at : {K::eye_arrive_below, K::eye_arrive_above, K::target_arrive_below, K::target_arrive_above})
            write_float(at, 0.001f);
        at_rest(1);
        write_u8(S::state, carousel_state::travel);
        write_u8(S::selected_slot, 3);  // rests at 30 and 35
    }
};

TEST_F(Travel, AnIncreaseThatWouldOvershootIsTakenBackAndADecreaseKept) {
    // 20 to go: desired speed min(0.25 + 20, 2) = 2.
    write_float(S::eye_parameter, 10.0f);
    write_float(S::target_parameter, 15.0f);
    write_float(S::eye_speed, 1.5f);    // 0.5 short: the fine step of 0.25 is kept
    write_float(S::target_speed, 1.9f); // 0.1 short: 0.05 ... kept
    frame();
    EXPECT_FLOAT_EQ(read_float(S::eye_speed), 1.75f);
    EXPECT_FLOAT_EQ(read_float(S::target_speed), 1.95f);
    EXPECT_FLOAT_EQ(read_float(S::eye_parameter), 10.0f + 1.75f) << "moved by the new speed";
}

TEST_F(Travel, ASpeedAboveTheDesiredOneComesDown) {
    write_float(S::eye_parameter, 10.0f);
    write_float(S::target_parameter, 15.0f);
    write_float(S::eye_speed, 5.0f);    // 3 above: the coarse step
    write_float(S::target_speed, 2.5f); // 0.5 above: half of it
    frame();
    EXPECT_FLOAT_EQ(read_float(S::eye_speed), 4.25f);
    EXPECT_FLOAT_EQ(read_float(S::target_speed), 2.25f);
}

TEST_F(Travel, TheShorterWayRoundTheLoopIsTaken) {
    // From 75 to 30: 45 ahead is more than half the loop, 35 back is less.
    write_float(S::eye_parameter, 75.0f);
    write_float(S::target_parameter, 35.0f - 1.0f);
    write_float(S::eye_speed, 0.0f);
    write_float(S::target_speed, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(read_float(S::eye_speed), 0.75f) << "forward round the loop";
    EXPECT_GT(read_float(S::target_speed), 0.0f);
}

struct WrapCase {
    float eye, eye_speed, expected;
};

class Wrap : public Travel, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, TheEyeParameterWrapsAtTheLoopsEnds) {
    const WrapCase c = GetParam();
    write_float(K::eye_wrap_add, 70.0f);  // apart from the loop's 80
    for (const K::Steering* s : {&K::eye_steering, &K::target_steering}) {
        write_float(s->coarse_step, 0.0f);
        write_float(s->fine_rate, 0.0f);
    }
    write_float(S::eye_parameter, c.eye);
    write_float(S::eye_speed, c.eye_speed);
    frame();
    EXPECT_FLOAT_EQ(read_float(S::eye_parameter), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Carousel, Wrap,
                         ::testing::Values(WrapCase{0.5f, -1.0f, -0.5f + 70.0f}, WrapCase{79.0f, 1.0f, 0.0f},
                                           WrapCase{78.0f, 1.0f, 79.0f}, WrapCase{1.0f, -1.0f, 0.0f}));

TEST_F(Travel, ArrivalRestsOnTheSlotsCode) {
    write_float(S::eye_parameter, 30.0f);
    write_float(S::target_parameter, 35.0f);
    write_float(S::eye_speed, 0.0f);
    write_float(S::target_speed, 0.0f);
    frame();
    EXPECT_EQ(state(), carousel_state::rest);
    EXPECT_EQ(read_u8(S::current_slot), 3u);
    EXPECT_EQ(read_u8(S::current_code), 4u);
    EXPECT_EQ(read_float(S::resting_height), 14.0f);
    // At rest the code is highlighted: its mesh lit.
    EXPECT_EQ(read_u8(S::highlighted_code), 4u);
    EXPECT_EQ(read_u32(mesh(4) + ModelMesh::flags), R::lit_bit);
    // Stepping away reverses it.
    frame(R::next_buttons);
    frame();
    EXPECT_EQ(read_u8(S::highlighted_code), 0u);
    EXPECT_EQ(read_u32(mesh(4) + ModelMesh::flags), R::unlit_bit);
}

// ---- rest and input -------------------------------------------------------------------

using Input = CarouselFrameTest;

TEST_F(Input, SteppingWrapsOverSlotsZeroToSix) {
    at_rest(6);
    const auto names = frame(R::next_buttons);
    EXPECT_EQ(read_u8(S::selected_slot), 0u);
    EXPECT_EQ(state(), carousel_state::travel);
    EXPECT_EQ(calls_of("func_8008DB88"), 1u);
    // Slot 0's entry (id 0) captioned once on page 0's pair: the other
    // element takes the text and the fade starts toward it.
    EXPECT_EQ(calls_of("func_800785C4"), 1u);
    const std::uint32_t text = 0 + R::caption_text_base;
    EXPECT_EQ(caption_newest(), 1u);
    EXPECT_EQ(caption_string_at(), caption_text_at(text));
    EXPECT_EQ(caption_shown(caption_element + 1), caption_string(text));
    EXPECT_EQ(caption_shown(caption_element), caption_string(0)) << "the previous text stays on the other";
    EXPECT_EQ(caption_direction(), 1);
    at_rest(0);
    frame(R::previous_buttons);
    EXPECT_EQ(read_u8(S::selected_slot), 6u);
}

TEST_F(Input, HiddenIdsAreSkippedBothWays) {
    write_u8(S::show_id5, 0);
    write_u8(S::show_id8, 0);
    write_u8(T::slot_id(2), 5);
    write_u8(T::slot_id(3), 8);
    at_rest(1);
    frame(R::next_buttons);
    EXPECT_EQ(read_u8(S::selected_slot), 4u);
    at_rest(4);
    frame(R::previous_buttons);
    EXPECT_EQ(read_u8(S::selected_slot), 1u);
    // Shown again, they are stepped onto.
    write_u8(S::show_id5, 1);
    at_rest(1);
    frame(R::next_buttons);
    EXPECT_EQ(read_u8(S::selected_slot), 2u);
}

TEST_F(Input, AConfirmOnAnUnavailableEntryOnlyPlaysASound) {
    at_rest(2);
    write_u32(S::available, ~(1u << 2));
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::rest);
    EXPECT_EQ(calls_of("func_8008DB88"), 1u);
    EXPECT_EQ(calls_of("func_8007E0F8"), 0u);
}

TEST_F(Input, AConfirmAtRestStartsTheCloseUp) {
    at_rest(2);
    write_u32(S::music_word, 0x1234u);
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::close_up);
    EXPECT_EQ(read_u32(S::music_request + TransitionRequest::handle), 0x1234u);
    EXPECT_EQ(calls_of("func_8007E0F8"), 1u);
    EXPECT_EQ(calls_of("func_8008DB88"), 1u);
    EXPECT_EQ(read_u32(mesh(2) + ModelMesh::flags), R::unlit_bit) << "element 2 unlit";
}

TEST_F(Input, AConfirmDuringTravelIsLatchedAndRunsOnArrivalWithoutASecondSound) {
    at_rest(2);
    write_u8(S::state, carousel_state::travel);
    write_float(S::eye_parameter, 0.0f);  // far from slot 2's rest
    write_float(K::eye_arrive_below, 0.001f);
    frame(R::confirm_buttons);
    EXPECT_EQ(read_u8(S::confirm_latch), 1u);
    EXPECT_EQ(calls_of("func_8008DB88"), 1u);
    EXPECT_EQ(calls_of("func_8007E0F8"), 0u);
    // Arrived: the confirm sequence, no sound.
    for (std::uint32_t at : {K::eye_arrive_below, K::eye_arrive_above, K::target_arrive_below, K::target_arrive_above})
        write_float(at, 1000.0f);
    frame();
    EXPECT_EQ(state(), carousel_state::close_up);
    EXPECT_EQ(calls_of("func_8007E0F8"), 1u);
    EXPECT_EQ(calls_of("func_8008DB88"), 0u);
}

TEST_F(Input, ConfirmAndADirectionInOneFrameConfirmThenTravel) {
    // The game's own behaviour, kept: the close-up's music starts, then the
    // direction sends the camera on to the next slot.
    at_rest(2);
    frame(R::confirm_buttons | R::next_buttons);
    EXPECT_EQ(calls_of("func_8007E0F8"), 1u);
    EXPECT_EQ(state(), carousel_state::travel);
    EXPECT_EQ(read_u8(S::selected_slot), 3u);
}

TEST_F(Input, AStateAboveEightStepsNothingButTheCameraStillRuns) {
    at_rest(2);
    write_u8(S::state, 9);
    write_float(S::eye_parameter, 3.0f);
    frame(R::confirm_buttons | R::next_buttons);
    EXPECT_EQ(state(), 9u);
    EXPECT_EQ(read_float(S::eye_parameter), 3.0f);
    EXPECT_EQ(calls_of("func_8008DB88"), 0u);
    EXPECT_EQ(calls_of("func_80086234"), 1u);
    EXPECT_EQ(calls_of("func_8001700C"), 1u);
}

// ---- the intro ------------------------------------------------------------------------

using Intro = CarouselFrameTest;

TEST_F(Intro, EndsOnTheSlotOfTheCurrentCode) {
    write_u8(S::state, carousel_state::entry);
    write_u8(S::current_code, 5);
    write_float(K::intro_length, 1.0f);
    write_float(K::intro_end, 1.0f);
    frame();
    EXPECT_EQ(state(), carousel_state::rest);
    EXPECT_EQ(read_u8(S::selected_slot), 4u);
    EXPECT_EQ(read_float(S::eye_parameter), 40.0f);
    EXPECT_EQ(read_float(S::target_parameter), 45.0f);
    EXPECT_EQ(read_float(S::resting_height), 15.0f);
}

TEST_F(Intro, ACodeInNoSlotFallsBackToSlotZero) {
    write_u8(S::state, carousel_state::entry);
    write_u8(S::current_code, 0);
    write_float(K::intro_length, 4.0f);
    write_float(K::intro_end, 1.0f);
    // The bytes past the eight-entry tables would be read by the unmended
    // search: they hold what no slot may take.
    write_u8(T::slot_code(8), 0);
    frame();
    EXPECT_EQ(state(), carousel_state::intro);
    EXPECT_EQ(read_u8(S::current_code), 1u);
    EXPECT_EQ(read_float(S::resting_height), 11.0f);
    // The eye blends from code 1's start point toward slot 0's eye point.
    frame();
    frame();
    frame();
    EXPECT_EQ(state(), carousel_state::rest);
    EXPECT_EQ(read_u8(S::selected_slot), 0u);
}

TEST_F(Intro, TheEyeBlendsFromTheCodesStartPointTowardItsSlotsPoint) {
    write_u8(S::state, carousel_state::intro);
    write_u8(S::current_code, 5);
    write_float(S::eye_parameter, 0.0f);
    write_float(K::intro_length, 4.0f);
    write_float(K::intro_end, 1.0f);
    put_vec(S::intro_start(5), {8.0f, 8.0f, 8.0f});
    frame();
    EXPECT_EQ(state(), carousel_state::intro);
    // ease(1/4) = 1/8 of the way from the start point to path 0's point.
    EXPECT_EQ(read_float(S::fade_value), 0.125f);
    EXPECT_EQ(vec(S::eye), (Vec{7.0f, 7.0f, 7.0f}));
    EXPECT_EQ(vec(S::target), (Vec{1.0f, 0.0f, 10.0f})) << "path 1 plus its anchor";
    EXPECT_EQ(read_float(S::roll), 0.0f) << "no roll in the intro";
}

// ---- the hold timer and the close-up's point ---------------------------------------------

using Rest = CarouselFrameTest;

TEST_F(Rest, TheHoldTimerRunsBackwardsForKindEightWithinItsLimits) {
    at_rest(2);
    write_float(S::hold_timer, 4.5f);
    frame();
    EXPECT_EQ(read_float(S::hold_timer), 5.0f) << "held at the limit";
    write_u8(T::kind(3), R::reversed_kind);
    write_float(S::hold_timer, 0.5f);
    frame();
    EXPECT_EQ(read_float(S::hold_timer), 0.0f) << "held at 0";
}

TEST_F(Rest, KindSixBlendsItsCloseUpPointTowardTheSecondOne) {
    at_rest(5);  // code 6
    write_u8(T::kind(6), R::blended_kind);
    write_u8(S::state, carousel_state::close_up);
    put_vec(S::close_up_point(6), {0.0f, 0.0f, 0.0f});
    put_vec(S::close_up_second, {8.0f, 4.0f, -8.0f});
    write_float(element(6) + CarouselElement::animation_time, 1.0f);
    write_float(element(6) + CarouselElement::animation_length, 4.0f);
    write_float(K::ease_limit, 0.5f);
    write_float(K::animation_done, 2.0f);
    frame();
    // ease(1 / 4) = 2 (1/4)^2.
    EXPECT_EQ(vec(S::close_up_eye), (Vec{1.0f, 0.5f, -1.0f}));
}

}  // namespace
