// The speech prompt over the real speech sequences: the selected entry's
// clips are spoken once when the timer passes into its window, a C button
// lets them be spoken again and cuts short another entry's sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "carousel/tests/carousel_fixture.h"
#include "records/frontend_shared.h"

namespace {

using namespace carousel_test;
using Q = SpeechSequence;

// The tests call the speech routine at 0x8009F2EC once per frame and follow its timer, its spoken
// flags and the sequence it starts. The timer grows by 1.5 a frame, and the window lies above 3
// and below 10, so a timer at 0 enters it on the third frame. SetUp gives every code its own clip
// list and selects slot 2, which holds code 6. Tests either let the timer run or write it just
// below or inside the window, then press buttons or change the slot and read the records again.
constexpr float wait = -2.0f, open = 3.0f, close = 10.0f, frame_step = 1.5f;
constexpr std::uint32_t lists_at = 0x80310000u;

class SpeechPrompt : public CarouselTest {
protected:
    void SetUp() override {
        CarouselTest::SetUp();
        write_float(K::speech_wait, wait);
        write_float(K::speech_window_open, open);
        write_float(K::speech_window_close, close);
        write_float(S::frame_step, frame_step);
        write_u8(S::state, carousel_state::rest);
        // Slot s holds code 8 - s; code c speaks clips 100c, 100c + 1.
        for (std::uint32_t s = 0; s < S::slot_count; ++s) write_u8(T::slot_code(s), 8 - s);
        for (std::uint32_t c = S::first_code; c <= S::last_code; ++c) {
            const std::uint32_t list = lists_at + 16 * c;
            // Clip numbers carry their code, so code 6 has 600 and 601 in the list at 0x80310060,
            // and a list taken for the wrong code is seen at once.
            write_u16(list, static_cast<std::uint16_t>(100 * c));
            write_u16(list + 2, static_cast<std::uint16_t>(100 * c + 1));
            write_u16(list + 4, Q::list_end);
            write_u32(T::speech_list(c), list);
        }
        select(2);  // code 6
    }
    void select(std::uint32_t slot) { write_u8(S::selected_slot, slot); }
    // The buttons must be in place before the call, since the routine reads them during the frame;
    // with no argument none is pressed.
    void frame(std::uint32_t pressed = 0) {
        press(pressed);
        call_at(0x8009F2EC);
    }
    // The length comes from the sequence's own count, so the comparison covers both how many clips
    // were taken and their order.
    std::vector<std::uint16_t> clips(std::uint32_t sequence) const {
        std::vector<std::uint16_t> out;
        for (std::uint32_t i = 0; i < read_u16(sequence + Q::clip_count); ++i) out.push_back(read_u16(sequence + Q::clip_id(i)));
        return out;
    }
};

TEST_F(SpeechPrompt, TheWindowStartsTheCodesClipsOnce) {
    frame();  // 1.5
    // The timer is exactly 3 here, and the next check shows that the opening bound itself does not
    // start speech.
    frame();  // 3.0: not yet above the window's opening
    EXPECT_EQ(read_u32(S::speech), 0u);
    frame();  // 4.5
    const std::uint32_t sequence = read_u32(S::speech);
    ASSERT_NE(sequence, 0u);
    EXPECT_EQ(clips(sequence), (std::vector<std::uint16_t>{600, 601}));
    EXPECT_EQ(read_u8(sequence + Q::volume), K::speech_volume);
    EXPECT_EQ(read_u32(sequence + Q::pause), K::speech_pause_bits);
    EXPECT_EQ(read_u8(S::spoken_flag(6)), 1u);
    EXPECT_EQ(read_u8(S::speech_code), 6u);
    // Starting the speech moves the timer from 4.5 straight to the window's close.
    EXPECT_EQ(read_float(S::speech_timer), close + 0.0f);
    // The sequence ended and freed by the driver: the code is spoken, and
    // the timer stays past the window.
    write_u32(S::speech, 0);
    // The timer is put back inside the window and nothing is playing, so the spoken flag alone is
    // left to hold the clips back.
    write_float(S::speech_timer, open + 1.0f);
    frame();
    EXPECT_EQ(read_u32(S::speech), 0u);
}

TEST_F(SpeechPrompt, ACButtonLetsTheCodeSpeakAgainAndCutsAnotherCodesSequence) {
    write_float(S::speech_timer, 4.0f);
    frame();
    const std::uint32_t first = read_u32(S::speech);
    ASSERT_NE(first, 0u);
    // The same code's sequence is not cut.
    frame(0x0004);
    EXPECT_EQ(read_u8(first + Q::stop_asked), 0u);
    // The press clears the spoken flag even though the sequence, being the selected code's own,
    // plays on.
    EXPECT_EQ(read_u8(S::spoken_flag(6)), 0u);
    EXPECT_EQ(read_u8(S::speech_cut), 0u);
    // Stepped to code 5: the C button stops code 6's sequence.
    select(3);
    // Slot 3 holds code 5 while the running sequence belongs to code 6; this difference is what
    // makes the same kind of press ask for a stop.
    frame(0x0001);
    EXPECT_EQ(read_u8(first + Q::stop_asked), 1u);
    EXPECT_EQ(read_u8(S::speech_cut), 1u);
    EXPECT_EQ(read_u32(S::speech), first) << "the driver frees it when it ends";
}

TEST_F(SpeechPrompt, ACButtonWithNothingSpeakingRestartsTheTimer) {
    write_u8(S::spoken_flag(6), 1);
    write_float(S::speech_timer, 50.0f);
    frame(0x0008);
    // The timer goes back to -2 before the frame's step is added, so one frame later it reads -0.5
    // and not -2.
    EXPECT_EQ(read_float(S::speech_timer), wait + frame_step);
    EXPECT_EQ(read_u8(S::spoken_flag(6)), 0u);
    // Other buttons leave both alone.
    write_u8(S::spoken_flag(6), 1);
    frame(0x8000 | 0x0200);
    // A second ordinary step brings it to 1; another restart would have given -0.5 again.
    EXPECT_EQ(read_float(S::speech_timer), wait + 2 * frame_step);
    EXPECT_EQ(read_u8(S::spoken_flag(6)), 1u);
}

TEST_F(SpeechPrompt, FromTheCloseUpOnTheTimerStands) {
    for (std::uint32_t state : {carousel_state::close_up, carousel_state::leaving, 9u}) {
        write_u8(S::state, state);
        // One step would take 4 to 5.5, inside the window, so both a moved timer and a started
        // sequence would be noticed. It is written anew for each state.
        write_float(S::speech_timer, 4.0f);
        frame();
        EXPECT_EQ(read_float(S::speech_timer), 4.0f) << state;
        EXPECT_EQ(read_u32(S::speech), 0u) << state;
    }
}

TEST_F(SpeechPrompt, AnEmptyClipListGivesAnEmptySequence) {
    // The end mark replaces code 6's first clip. A sequence is still made, with a count of 0, so a
    // non-zero speech pointer does not promise any clips.
    write_u16(lists_at + 16 * 6, Q::list_end);
    write_float(S::speech_timer, 4.0f);
    frame();
    ASSERT_NE(read_u32(S::speech), 0u);
    EXPECT_EQ(read_u16(read_u32(S::speech) + Q::clip_count), 0u);
}

using SpeechPromptDeathTest = SpeechPrompt;

TEST_F(SpeechPromptDeathTest, ASlotOrCodeOutsideTheTablesStopsNamingTheRoutine) {
    // This style runs the test again from its start in a fresh process for the death check,
    // instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::uint32_t slot, code;
        const char* message;
    };
    // Slot 8 and code 9 are the first values past their ranges and code 0 the last one before; the
    // bad value is repeated in hexadecimal at the end of the line.
    for (const Case& c : {Case{8, 1, "ovl1_func_8009F2EC: carousel slot outside 0..7 0x00000008"},
                          Case{0, 9, "ovl1_func_8009F2EC: carousel code outside 1..8 0x00000009"},
                          Case{0, 0, "ovl1_func_8009F2EC: carousel code outside 1..8 0x00000000"}}) {
        select(c.slot);
        // The code always goes into slot 0. In the first case slot 8 is selected and the message
        // is about the slot, so the valid code 1 plays no part.
        write_u8(T::slot_code(0), c.code);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                frame();
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
