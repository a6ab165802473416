// The camera transitions: the start copies where the camera stands and
// clears both progress floats in one doubleword; each step moves the eye
// and the target at their own rates and ends only when both are through.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "carousel/tests/carousel_fixture.h"

namespace {

using namespace carousel_test;

class Transitions : public CarouselTest {
protected:
    void SetUp() override {
        CarouselTest::SetUp();
        // The eye runs at its own rate and its end differs from the target's,
        // so that a swapped constant shows.
        write_float(K::eye_progress_end, 1.0f);
        write_float(K::eye_progress_length, 4.0f);
        write_float(K::target_progress_end, 1.0f);
        write_float(K::target_progress_length, 2.0f);
        write_float(K::transition_done, 1.0f);
        put_vec(eye_from, {1.0f, 2.0f, 3.0f});
        put_vec(target_from, {-4.0f, 5.0f, -6.0f});
        put_vec(S::eye, {1.0f, 2.0f, 3.0f});
        put_vec(S::target, {-4.0f, 5.0f, -6.0f});
        put_vec(eye_to, {9.0f, 2.0f, -5.0f});
        put_vec(target_to, {4.0f, -3.0f, 10.0f});
    }
    void start() { call_at(0x8009FB78, {S::eye, S::target}); }
    std::uint32_t step(float by) { return call_at(0x8009F474, {eye_to, target_to, bits(by)}); }

    static Vec blend(const Vec& a, const Vec& b, float t) {
        return {a[0] * (1 - t) + b[0] * t, a[1] * (1 - t) + b[1] * t, a[2] * (1 - t) + b[2] * t};
    }
    static float ease(float t) { return t <= 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

    static constexpr std::uint32_t eye_from = 0x80300000u, target_from = 0x80300010u;
    static constexpr std::uint32_t eye_to = 0x80300020u, target_to = 0x80300030u;
};

TEST_F(Transitions, StartCopiesTheViewAndClearsOnlyTheTwoProgressFloats) {
    write_float(S::target_progress, 0.75f);
    write_float(S::eye_progress, 0.5f);
    write_u32(S::side_direction, 0x11111111u);  // the word before the pair
    write_u32(S::emitter_value, 0x22222222u);   // the word after it
    start();
    EXPECT_EQ(vec(S::transition_eye), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(vec(S::transition_target), (Vec{-4.0f, 5.0f, -6.0f}));
    EXPECT_EQ(read_u32(S::target_progress), 0u);
    EXPECT_EQ(read_u32(S::eye_progress), 0u);
    EXPECT_EQ(read_u32(S::side_direction), 0x11111111u);
    EXPECT_EQ(read_u32(S::emitter_value), 0x22222222u);
}

TEST_F(Transitions, StepsBlendEachAtItsOwnRateAndEndWhenBothAreThrough) {
    start();
    std::vector<std::uint32_t> results;
    for (int i = 0; i < 5; ++i) {
        results.push_back(step(0.75f));
        const float e = std::min(0.75f / 4.0f * static_cast<float>(i + 1), 1.0f);
        const float t = std::min(0.75f / 2.0f * static_cast<float>(i + 1), 1.0f);
        ASSERT_FLOAT_EQ(read_float(S::eye_progress), e) << i;
        ASSERT_FLOAT_EQ(read_float(S::target_progress), t) << i;
        const Vec eye = blend({1.0f, 2.0f, 3.0f}, {9.0f, 2.0f, -5.0f}, ease(e));
        const Vec target = blend({-4.0f, 5.0f, -6.0f}, {4.0f, -3.0f, 10.0f}, ease(t));
        for (std::uint32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(vec(S::eye)[k], eye[k], 1e-5f) << i;
            EXPECT_NEAR(vec(S::target)[k], target[k], 1e-5f) << i;
        }
    }
    // The target is through after three steps, the eye only after six.
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(step(0.75f), 1u);
    EXPECT_EQ(read_float(S::eye_progress), 1.0f);
    EXPECT_EQ(read_float(S::target_progress), 1.0f);
    EXPECT_EQ(vec(S::eye), (Vec{9.0f, 2.0f, -5.0f}));
}

TEST_F(Transitions, EndingNeedsBothProgressValuesAtTheDoneMark) {
    // The done mark above both ends: the transition never reports done.
    write_float(K::transition_done, 1.5f);
    start();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(step(1.0f), 0u) << i;
    // The eye at its end and the target short of the mark.
    write_float(K::transition_done, 1.0f);
    write_float(K::target_progress_end, 2.0f);
    write_float(S::target_progress, 0.0f);
    EXPECT_EQ(step(1.0f), 0u);
    EXPECT_EQ(step(1.0f), 1u);
}

TEST_F(Transitions, AStepLandingExactlyOnTheEyeEndIsKept) {
    // The eye's end is taken only when passed, the target's also when met:
    // both land on 1 either way.
    start();
    EXPECT_EQ(step(4.0f), 1u);
    EXPECT_EQ(read_float(S::eye_progress), 1.0f);
    EXPECT_EQ(read_float(S::target_progress), 1.0f);
}

}  // namespace
