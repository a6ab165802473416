// The side path: opened from the entry whose id is 5, it leaves the loop
// for slot 7, runs out to its end where code 7 can be confirmed without the
// availability test, and back to the slot it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "carousel/tests/carousel_frame_fixture.h"
#include "records/frontend_shared.h"

namespace {

using namespace carousel_test;

// These tests run the carousel one frame at a time on planted memory and read its records back
// after each step. SetUp gives the side path small round constants and puts the carousel at rest
// on slot 4, so that the expected numbers can be worked out by hand. From there a test presses the
// side buttons to open the path, runs empty frames to move along it, and presses the confirm or
// side-back buttons to leave it. The order of the frames matters, because each one continues from
// the state the last one wrote.
constexpr std::uint32_t side_slot = 4;

class SidePath : public CarouselFrameTest {
protected:
    void SetUp() override {
        CarouselFrameTest::SetUp();
        write_u8(T::slot_id(side_slot), R::skipped_id_a);
        write_u8(S::side_path_open, 1);
        write_float(K::side_forward, 1.0f);
        write_float(K::side_back, -1.0f);
        write_float(K::side_speech_time, 3.0f);
        write_float(K::side_end_speech_time, 4.0f);
        // With a rate of 1 and the done mark at 1, the opening transition is over in a single
        // frame, which the frame counts in the tests below rely on.
        write_float(K::side_transition_rate, 1.0f);
        write_float(K::side_end, 1.0f);
        // A direction of 1 over a length of 2.5 moves the parameter by 0.4 a frame, so the end at
        // 1 is passed on the third step and not met exactly.
        write_float(K::side_forward_length, 2.5f);
        write_float(K::side_back_length, 2.5f);
        write_float(K::transition_done, 1.0f);
        for (std::uint32_t at : {K::eye_progress_end, K::target_progress_end, K::eye_progress_length,
                                 K::target_progress_length})
            write_float(at, 1.0f);
        at_rest(side_slot);
        // The six numbers all differ, so a swapped axis, or an eye saved as a target, would show
        // in the comparisons.
        put_vec(S::eye, {1.0f, 2.0f, 3.0f});
        put_vec(S::target, {4.0f, 5.0f, 6.0f});
    }
    // The cross-fades among a frame's routines.
    static std::size_t calls_of_in(const std::vector<std::string>& names) {
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), "func_800785C4"));
    }
};

TEST_F(SidePath, OpensFromTheIdFiveEntry) {
    frame(R::side_buttons);
    EXPECT_EQ(state(), carousel_state::side_path);
    EXPECT_EQ(read_u8(S::saved_slot), side_slot);
    EXPECT_EQ(read_u8(S::selected_slot), S::side_slot);
    // Opening switches the selected and the current slot at once, which is why slot 4 has to be
    // kept in the saved slot for the way back.
    EXPECT_EQ(read_u8(S::current_slot), S::side_slot);
    EXPECT_EQ(vec(S::saved_eye), (Vec{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(vec(S::saved_target), (Vec{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(vec(S::side_eye), (Vec{4.0f, 0.0f, 40.0f})) << "path 4 plus its anchor";
    EXPECT_EQ(vec(S::side_target), (Vec{5.0f, 0.0f, 50.0f})) << "path 5 plus its anchor";
    EXPECT_EQ(read_float(S::side_direction), 1.0f);
    EXPECT_EQ(read_float(S::side_parameter), 0.0f);
    EXPECT_EQ(read_float(S::speech_timer), 3.0f);
    EXPECT_EQ(vec(S::transition_eye), (Vec{1.0f, 2.0f, 3.0f}));
}

TEST_F(SidePath, StaysClosedElsewhereOrWhileItsFlagIsClear) {
    write_u8(S::side_path_open, 0);
    frame(R::side_buttons);
    EXPECT_EQ(state(), carousel_state::rest);
    write_u8(S::side_path_open, 1);
    // The flag is set again and only the entry has changed, so this half shows that an open flag
    // is not enough on its own.
    at_rest(side_slot - 1);
    frame(R::side_buttons);
    EXPECT_EQ(state(), carousel_state::rest);
}

TEST_F(SidePath, RunsOutToCodeSevenWhichConfirmsWithoutTheAvailabilityTest) {
    // The calls are summed over all four frames, so a caption started early, or started twice,
    // would also break the count of one.
    std::size_t captions = 0;
    captions += calls_of_in(frame(R::side_buttons));
    captions += calls_of_in(frame());  // the transition's one step
    EXPECT_EQ(vec(S::eye), (Vec{4.0f, 0.0f, 40.0f}));
    EXPECT_FLOAT_EQ(read_float(S::side_parameter), 0.4f);
    captions += calls_of_in(frame());
    captions += calls_of_in(frame());
    // The steps give 0.4, 0.8 and then 1.2, which is brought back to exactly 1; hence the exact
    // comparison here and the tolerant one for 0.4.
    EXPECT_EQ(read_float(S::side_parameter), 1.0f) << "set to the end once past it";
    EXPECT_EQ(read_u8(S::current_code), R::side_code);
    EXPECT_EQ(read_float(S::speech_timer), 4.0f);
    EXPECT_EQ(read_float(S::resting_height), 17.0f);
    // The side caption, once, on page 0's pair.
    ASSERT_EQ(captions, 1u) << "the side caption";
    EXPECT_EQ(caption_newest(), 1u);
    EXPECT_EQ(caption_string_at(), caption_text_at(R::side_caption_text));
    EXPECT_EQ(caption_shown(caption_element + 1), caption_string(R::side_caption_text));
    EXPECT_EQ(caption_direction(), 1);
    // With no entry available, reaching the close-up below can only mean that the availability
    // test was passed over.
    write_u32(S::available, 0);
    frame(R::confirm_buttons);
    EXPECT_EQ(state(), carousel_state::close_up);
    EXPECT_EQ(calls_of("func_8007E0F8"), 1u);
}

TEST_F(SidePath, TurnsBackToTheSlotItLeft) {
    frame(R::side_buttons);
    // One frame would leave the path partly run; four bring the parameter to its end, so the way
    // back starts from 1.
    for (int i = 0; i < 4; ++i) frame();
    frame(R::side_back_buttons);
    EXPECT_EQ(read_float(S::side_direction), -1.0f);
    // The bound of 20 frames keeps a path that never ends from hanging the test; the state check
    // after the loop then fails instead.
    int frames = 0;
    while (state() == carousel_state::side_path && frames++ < 20) frame();
    EXPECT_EQ(state(), carousel_state::travel);
    EXPECT_EQ(read_u8(S::selected_slot), side_slot);
    EXPECT_EQ(read_u8(S::current_slot), side_slot);
    // Back at the saved view.
    EXPECT_EQ(vec(S::eye), (Vec{1.0f, 2.0f, 3.0f}));
}

TEST_F(SidePath, OpeningItHandsTheRunningSpeechToSlotSixsCodeAndStopsIt) {
    // A sequence block as the speech routines make one.
    constexpr std::uint32_t sequence = 0x8033F700u;
    write_u32(S::speech, sequence);
    // Cleared first, so that the 1 read at the end must come from the opening frame.
    write_u8(sequence + SpeechSequence::stop_asked, 0);
    frame(R::side_buttons);
    EXPECT_EQ(read_u8(S::speech_code), read_u8(T::slot_code(6)));
    EXPECT_EQ(read_u8(sequence + SpeechSequence::stop_asked), 1u);
}

}  // namespace
