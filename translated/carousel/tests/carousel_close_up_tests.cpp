// The close-up, frame by frame: the approach of the eye and the lowering of
// the object, the animation's end that hands the object its presentation
// path, the presentation's cap, the final approach and the leave, and a
// confirm that a running fade turns into the close-up's first step.
#include <gtest/gtest.h>

#include <cstdint>

#include "carousel/tests/carousel_frame_fixture.h"
#include "records/pictures.h"

namespace {

using namespace carousel_test;

constexpr std::uint32_t code = 3;

class CloseUp : public CarouselFrameTest {
protected:
    void SetUp() override {
        CarouselFrameTest::SetUp();
        plant_fade();
        at_rest(code - 1);
        write_u8(S::state, carousel_state::close_up);
        plant_close_up(code);
    }
    std::uint32_t e() const { return element(code); }
};

TEST_F(CloseUp, TheObjectLowersAndItsSoundParameterFollowsTheProgress) {
    write_float(S::fade_value, 1.0f);
    frame();
    EXPECT_EQ(state(), carousel_state::close_up);
    EXPECT_FLOAT_EQ(read_float(S::fade_value), 1.0f - 0.5f / 4.0f);
    EXPECT_FLOAT_EQ(read_float(S::close_up_progress), 1.0f / 8.0f);
    // ease(1 - 1/8) = 1 - 2 (1/8)^2.
    const float w = 1.0f - 2.0f / 64.0f;
    EXPECT_FLOAT_EQ(read_float(placement(code) + CarouselPlacement::height), 2.0f + (13.0f - 2.0f) * w);
    EXPECT_EQ(read_u16(e() + CarouselElement::sound_parameter), static_cast<std::uint16_t>(256.0f + 100.0f / 8.0f));
    EXPECT_FLOAT_EQ(read_float(e() + CarouselElement::animation_time), 1.0f);
    EXPECT_EQ(vec(S::close_up_eye), vec(S::close_up_point(code)));
}

TEST_F(CloseUp, TheAnimationsExactEndHandsTheObjectItsPresentationPath) {
    write_float(e() + CarouselElement::animation_time, 3.0f);
    write_u8(T::presentation_paths + 1, 2);  // variant 1: camera path 4
    frame(0, 1);
    EXPECT_EQ(state(), carousel_state::presentation);
    EXPECT_EQ(read_float(S::close_up_progress), 0.0f);
    const std::uint32_t path = S::path_at(4);
    for (std::uint32_t w = 0; w < 3; ++w)
        EXPECT_EQ(read_u32(e() + CarouselElement::animation_path + 4 * w), read_u32(path + 4 * w)) << w;
    EXPECT_EQ(vec(placement(code) + CarouselPlacement::position), (Vec{0.0f, 0.0f, 40.0f})) << "path 4's anchor";
    EXPECT_EQ(vec(S::presented_position), vec(e() + CarouselElement::position));
}

TEST_F(CloseUp, ShortOfTheAnimationsEndTheCloseUpStays) {
    write_float(K::animation_done, 0.999f);  // compared exactly: an eased 1 is not it
    write_float(e() + CarouselElement::animation_time, 3.0f);
    frame();
    EXPECT_EQ(state(), carousel_state::close_up);
}

TEST_F(CloseUp, ThePresentationsCappedProgressEndsIt) {
    write_u8(S::state, carousel_state::presentation);
    write_float(S::close_up_progress, 0.75f);
    frame();
    EXPECT_EQ(state(), carousel_state::final_approach);
    EXPECT_EQ(read_float(S::close_up_progress), 0.0f);
    EXPECT_EQ(vec(S::target), vec(e() + CarouselElement::position));
}

TEST_F(CloseUp, TheFinalApproachLeavesWithTheKindOnceThroughWithNoFade) {
    write_u8(S::state, carousel_state::final_approach);
    write_float(S::close_up_progress, 0.5f);
    write_float(S::motion_amplitude, 0.0f);
    const auto names = frame();
    EXPECT_EQ(state(), carousel_state::leaving);
    EXPECT_EQ(read_u32(S::result), read_u8(T::kind(code)));
    EXPECT_NE(read_u32(FadeOverlay::active), 0u);
    EXPECT_EQ(calls_of("func_8007DF44"), 1u);
    EXPECT_EQ(calls_of("func_8008D91C"), 1u);
    EXPECT_FLOAT_EQ(read_float(S::motion_amplitude), 0.5f);
    EXPECT_EQ(read_float(S::emitter_value), 7.0f);
    // Leaving steps nothing more.
    write_float(S::close_up_progress, 0.25f);
    frame(R::confirm_buttons);
    EXPECT_EQ(read_float(S::close_up_progress), 0.25f);
}

TEST_F(CloseUp, AConfirmLeavesAtOnceWithoutAFade) {
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::leaving);
    EXPECT_EQ(read_u32(S::result), read_u8(T::kind(code)));
    EXPECT_EQ(read_float(S::close_up_progress), 0.0f) << "no close-up step in the leaving frame";
}

TEST_F(CloseUp, AConfirmWhileAFadeRunsGoesOnWithTheCloseUpsStepInEveryState) {
    write_u32(FadeOverlay::active, 1);
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::close_up);
    EXPECT_FLOAT_EQ(read_float(S::close_up_progress), 1.0f / 8.0f);
    // In the presentation the same frame advances the close-up's progress,
    // not the presentation's speed (the game's own code).
    write_u8(S::state, carousel_state::presentation);
    write_float(S::close_up_progress, 0.0f);
    frame(R::confirm_buttons);
    EXPECT_FLOAT_EQ(read_float(S::close_up_progress), 1.0f / 8.0f);
}

TEST_F(CloseUp, TheConfirmSequenceStopsTheOtherCodesSounds) {
    at_rest(code - 1);
    for (std::uint32_t c = 1; c <= 8; ++c) write_u32(element(c) + CarouselElement::sound_live, c == 5 ? 0 : 1);
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::close_up);
    // Codes 1..8 less the current one and the one without a sound.
    EXPECT_EQ(calls_of("func_800868BC"), 6u);
}

}  // namespace
