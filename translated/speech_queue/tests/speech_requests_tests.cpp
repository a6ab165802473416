// The speech request queue as frame-stepped scripts over the real speech
// player: what is accepted, when a request starts, its caption, the holds,
// the music ducked and restored, the fade, and the idle answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "speech_queue/tests/speech_queue_fixture.h"

namespace {

using namespace speech_queue_test;

// Runs scripts of requests and fixed time steps against the queue and compares the state they
// leave. A script opens the speech, sets the settings word, posts requests and calls advance()
// once a frame; a started request shows as a nonzero current slot. The fixture's trace hook
// gathers captions and bus fades as those routines are entered, and the lists keep growing until a
// test clears them. Most values are captured inside run() and checked after it, while checks
// inside a script guard its own steps.
class Requests : public SpeechQueueTest {
protected:
    // The queue's bookkeeping: read, write, free, current slot.
    std::vector<std::uint32_t> book() const {
        return {state_byte(SpeechState::read_index), state_byte(SpeechState::write_index), free_entries(), current()};
    }
    std::uint32_t clip_at(std::uint32_t i) const { return read_u16(SpeechRequest::at(i) + SpeechRequest::clip); }
    // The queue voice's id, no_id when none.
    std::uint32_t voice() const { return current() == 0 ? no_id : slot(current()); }
};

// One scenario a test: the game thread runs once.
struct AcceptCase {
    const char* name;
    void (*script)(Requests&);
    // An empty queue has 16 free entries, so 16 means that nothing was accepted.
    std::uint32_t free;  // entries left free
};
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class Accepts : public Requests, public ::testing::WithParamInterface<AcceptCase> {};

// No frame is advanced here, so no request starts and the free count reflects acceptance alone.
TEST_P(Accepts, FreeEntriesAfterTheScript) {
    const AcceptCase& c = GetParam();
    std::uint32_t free = 0, first = 0;
    run([&] {
        open();
        set_settings(0);
        c.script(*this);
        free = free_entries();
        // Entry 0 is compared only when the queue is full; in other scripts it may never have been
        // written by an append.
        first = clip_at(0);
    });
    EXPECT_EQ(free, c.free);
    if (c.free == 0) {
        EXPECT_EQ(first, first_clip) << "the seventeenth overwrote nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Accepts,
    ::testing::Values(
        AcceptCase{"only_when_empty_into_empty", [](Requests& t) { t.post(first_clip, 100, 0, speech_only_when_empty); }, 15},
        AcceptCase{"only_when_empty_behind_another",
                   [](Requests& t) {
                       t.post(first_clip, 100, 0, 0);
                       t.post(second_clip, 100, 0, speech_only_when_empty);
                   },
                   15},
        AcceptCase{"seventeen_posts",
                   [](Requests& t) {
                       // Sixteen posts fill the queue. The last one carries the other clip, so if
                       // it wrapped round and replaced entry 0, the clip read there would differ.
                       for (int k = 0; k < 17; ++k) t.post(k == 16 ? second_clip : first_clip, 100, 0, 0);
                   },
                   0},
        AcceptCase{"clip_652_appended", [](Requests& t) { t.post(SpeechData::unqueued_clip, 100, 0, 0); }, 16},
        AcceptCase{"clip_652_in_front", [](Requests& t) { t.push_front(SpeechData::unqueued_clip, 100, 0, 0); }, 15},
        AcceptCase{"clips_outside_the_table",
                   [](Requests& t) {
                       // 756 is one past the last clip, 755. The other two are negative when taken
                       // as signed 32-bit and 16-bit numbers, so a signed upper-bound check alone
                       // would let them through.
                       for (std::uint32_t c : {756u, 0xFFFFFFFFu, 0x8000u}) {
                           t.post(c, 100, 0, 0);
                           t.push_front(c, 100, 0, 0);
                       }
                   },
                   16},
        AcceptCase{"exclusive_then_only_0x40_until_cleared",
                   [](Requests& t) {
                       // Two of the first four requests are accepted, the exclusive one and the
                       // one marked to pass it, leaving 14. The plain append and the plain insert
                       // in front are both refused. After func_8005C3E0 a plain post is accepted
                       // again, which gives 13.
                       t.post(first_clip, 100, 0, speech_exclusive);
                       t.post(second_clip, 100, 0, 0);
                       t.push_front(second_clip, 100, 0, 0);
                       t.post(second_clip, 100, 0, speech_passes_exclusive);
                       t.invoke(func_8005C3E0);
                       t.post(first_clip, 100, 0, 0);
                   },
                   13},
        AcceptCase{"ignored_after_the_stop_until_cleared",
                   [](Requests& t) {
                       // The stop is stricter than an exclusive request: even the flag that passes
                       // exclusivity is refused until func_8005C3E0 clears it. Only the last post
                       // counts, so 15 remain.
                       t.invoke(func_8005C270);
                       t.post(first_clip, 100, 0, speech_passes_exclusive);
                       t.invoke(func_8005C3E0);
                       t.post(first_clip, 100, 0, 0);
                   },
                   15},
        AcceptCase{"speech_off_in_the_settings",
                   [](Requests& t) {
                       t.set_settings(t.settings() | settings_speech_off);
                       t.post(first_clip, 100, 0, 0);
                       t.push_front(first_clip, 100, 0, 0);
                   },
                   16}),
    [](const ::testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.name); });

TEST_F(Requests, AFlushStopsTheCurrentVoiceAndEmptiesTheQueueFirst) {
    std::vector<std::uint32_t> after;
    bool stopped = false;
    run([&] {
        open();
        set_settings(0);
        post(first_clip, 100, 0, 0);
        advance(0.1f);
        const std::uint32_t id = voice();
        // A fatal assertion returns from this lambda only. The test body then goes on, and its
        // checks fail on the untouched initial values.
        ASSERT_NE(id, no_id);
        post(second_clip, 100, 0, 0);
        post(first_clip, 100, 0, 0);
        // The flush is part of the post: the speaking voice and both waiting requests go first,
        // then this request is written.
        post(second_clip, 80, 0, speech_flush);
        stopped = !playing(id);
        after = book();
        after.push_back(clip_at(0));
    });
    EXPECT_TRUE(stopped);
    // The indexes restart at 0, so the flushing request lies in entry 0 with the write index at 1
    // and 15 entries free. The current slot is 0 because nothing starts before the next advance.
    EXPECT_EQ(after, (std::vector<std::uint32_t>{0, 1, 15, 0, second_clip}));
}

TEST_F(Requests, AScriptOfStartsCaptionsAndDelays) {
    std::vector<std::string> log;
    std::vector<Caption> shown;
    std::vector<std::uint32_t> boxed;
    run([&] {
        open();
        set_settings(0);
        post(first_clip, 100, 0.0f, speech_caption);
        post(second_clip, 60, 0.5f, speech_caption);
        // The timer belongs to the request at the head, whose delay is 0; the 0.5 of the one
        // behind it is not loaded yet.
        log.push_back("delay " + std::to_string(state_float(SpeechState::delay_timer)));
        advance(0.25f);  // starts the first; the second's delay loads
        const std::uint32_t first_id = voice();
        boxed = {caption_string(), caption_voice()};
        log.push_back("started " + std::to_string(volume()) + "/" + std::to_string(pan()) + " delay " +
                      std::to_string(state_float(SpeechState::delay_timer)));
        advance(0.25f);  // speaking: nothing counts down
        log.push_back("speaking delay " + std::to_string(state_float(SpeechState::delay_timer)));
        // The clip would outlast the script, so the line is ended by hand. Only then does the
        // loaded delay count down: 0.5, 0.25, 0, and the second line starts in slot 3.
        end_line(first_id);
        advance(0.25f);
        log.push_back("delay " + std::to_string(state_float(SpeechState::delay_timer)));
        advance(0.25f);
        advance(0.25f);
        log.push_back("started " + std::to_string(volume()) + " slot " + std::to_string(current()) + " delay " +
                      std::to_string(state_float(SpeechState::delay_timer)));
        shown = captions;
        // Not a caption: this extra element carries the first voice's id out of the lambda in its
        // string field. It accounts for the third element in the size check and is what
        // shown[2].string reads below.
        shown.push_back({first_id, 0, false});
    });
    EXPECT_EQ(log, (std::vector<std::string>{"delay 0.000000", "started 100/64 delay 0.500000", "speaking delay 0.500000",
                                             "delay 0.250000", "started 60 slot 3 delay 0.000000"}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].string, first_stream);
    EXPECT_EQ(shown[0].id, shown[2].string) << "the caption names the voice's id";
    EXPECT_EQ(shown[1].string, second_stream);
    EXPECT_EQ(boxed, (std::vector<std::uint32_t>{first_stream, shown[2].string})) << "the box holds the first caption";
}

TEST_F(Requests, CaptionsOffInTheSettingsAndNoneWithoutAVoice) {
    // The starting values differ from the expected ones, so a script that broke off early cannot
    // pass.
    std::size_t with_setting = 1, refused = 1;
    std::uint32_t refused_slot = 9, box_string = 0;
    run([&] {
        open();
        set_settings(settings_no_captions);
        post(first_clip, 100, 0.0f, speech_caption);
        advance(0.1f);
        with_setting = captions.size();
        // Frees the player, so that the refusal below comes from the line started outside the
        // queue and not from this one.
        end_line(voice());
        // A line started outside the queue holds the player: the queue's start is refused.
        set_settings(0);
        ASSERT_NE(start(second_clip, 100), 0u);
        post(first_clip, 100, 0.0f, speech_caption);
        advance(0.1f);
        // The list was not cleared, so this count covers both halves of the test.
        refused = captions.size();
        refused_slot = current();
        box_string = caption_string();
    });
    EXPECT_EQ(with_setting, 0u);
    EXPECT_EQ(refused_slot, 0u);
    EXPECT_EQ(refused, 0u) << "no caption for a line that did not start";
    EXPECT_EQ(box_string, MessageBox::none);
}

struct HoldCase {
    const char* name;
    std::uint32_t flags;
    bool released;
    std::vector<std::uint32_t> slots;  // the current slot after each advance
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class Holds : public Requests, public ::testing::WithParamInterface<HoldCase> {};

// The fade runs 0.75 at 2 dt a frame: out after three frames of 0.125.
TEST_P(Holds, AHoldWaitsForTheFadeThenLetsOnly0x80Through) {
    const HoldCase& c = GetParam();
    std::vector<std::uint32_t> slots;
    run([&] {
        open();
        set_settings(0);
        invoke(func_8005C3F4);
        post(first_clip, 100, 0.0f, c.flags);
        for (int k = 0; k < 6; ++k) {
            // The release comes before the sixth advance, long after the fade has run out, and the
            // waiting request starts in that same advance.
            if (k == 5 && c.released) invoke(func_8005C414);
            advance(0.125f);
            slots.push_back(current());
        }
    });
    EXPECT_EQ(slots, c.slots);
}

// With 0.25 taken off each frame, 0.75 reaches 0 in the third advance, so a marked request starts
// in the fourth and takes slot 2. An unmarked one stays queued after the fade until the hold is
// released.
INSTANTIATE_TEST_SUITE_P(Cases, Holds,
                         ::testing::Values(HoldCase{"waits_for_ever", 0, false, {0, 0, 0, 0, 0, 0}},
                                           HoldCase{"goes_once_released", 0, true, {0, 0, 0, 0, 0, 2}},
                                           HoldCase{"marked_goes_after_the_fade", speech_passes_hold, false,
                                                    {0, 0, 0, 2, 2, 2}}),
                         [](const ::testing::TestParamInfo<HoldCase>& i) { return std::string(i.param.name); });

TEST_F(Requests, MarkedRequestsDuckTheMusicAndQuietRestoresIt) {
    std::vector<std::vector<Fade>> seen;
    float raised = 0, front = 0;
    // The mixer's level-B targets and remaining time of bus 0 (class 0, group
    // 253) and bus 1 (class 1, group 254) after the duck and after the restore.
    std::uint32_t ducked[2][2] = {}, restored[2][2] = {};
    const auto held = [&](std::uint32_t (&out)[2][2]) {
        for (std::uint32_t b = 0; b < 2; ++b) {
            out[b][0] = read_u32(MixBusRecord::at(b) + MixBusRecord::level_b_target);
            out[b][1] = read_u32(MixBusRecord::at(b) + MixBusRecord::level_b_remaining);
        }
    };
    run([&] {
        open();
        set_settings(0);
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) {
            // The buses start from a known state: level B at 127 in the upper 16 bits, and classes
            // 0 and 1 on the first two buses only. Each of the two ducking groups therefore has
            // one bus of its own to act on.
            for (std::uint32_t f = 0; f < MixBusRecord::size; f += 4) write_u32(MixBusRecord::at(b) + f, 0);
            write_u32(MixBusRecord::at(b) + MixBusRecord::level_b, 127u << 16);
            write_u8(MixBusRecord::at(b) + MixBusRecord::bus_class, b < 2 ? b : 4);
        }
        post(first_clip, 100, 0.0f, 0x02);
        // The request asked for no delay, but its 0x02 flag raises it to the append minimum of
        // 1.0, which leaves time for the duck before the line.
        raised = state_float(SpeechState::delay_timer);
        // 1.0 - 0.25 k: below 0.5 at the third step, not at the second (0.5 is not below).
        for (int k = 0; k < 3; ++k) {
            advance(0.25f);
            // Each element is a copy of the whole list so far, so an empty one proves that no fade
            // was asked for up to that frame.
            seen.push_back(fades);
        }
        held(ducked);
        advance(0.25f);  // 0.25 -> 0, ducked: plain countdown
        advance(0.25f);  // starts
        const std::uint32_t id = voice();
        ASSERT_NE(id, no_id);
        end_line(id);
        // Drops the two ducking fades, so that the elements added from here on show the restore
        // alone.
        fades.clear();
        // Quiet: 0.5 a frame reaches the quiet time 2.0 at the fourth, with >=.
        for (int k = 0; k < 4; ++k) {
            advance(0.5f);
            seen.push_back(fades);
        }
        held(restored);
        // A ducking request in front is raised to its own minimum.
        push_front(second_clip, 100, 0.25f, 0x04);
        front = state_float(SpeechState::delay_timer);
    });
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(raised, Levels::append_min);
    EXPECT_TRUE(seen[1].empty());
    EXPECT_EQ(seen[2], (std::vector<Fade>{{70, 600, 253}, {90, 600, 254}}));
    EXPECT_TRUE(seen[5].empty());
    // One fade for group 255 restores both buses, where the duck needed a separate fade for each
    // level; the two targets checked below confirm it.
    EXPECT_EQ(seen[6], (std::vector<Fade>{{127, 300, 255}}));
    EXPECT_EQ(front, Levels::front_min);
    EXPECT_EQ(ducked[0][0], 70u << 16);
    EXPECT_EQ(ducked[1][0], 90u << 16);
    EXPECT_EQ(restored[0][0], 127u << 16);
    EXPECT_EQ(restored[1][0], 127u << 16);
    EXPECT_EQ(ducked[0][1], ducked[1][1]);
    EXPECT_NE(restored[0][1], 0u);
    // The unit of the remaining time does not matter here: only the ratio is compared, along with
    // the check that it is not zero.
    EXPECT_EQ(ducked[0][1], 2 * restored[0][1]) << "600 ms against 300 ms";
}

TEST_F(Requests, TheFadeLowersTheVoiceThenStopsItAndHidesTheCaption) {
    std::vector<std::uint32_t> volumes;
    std::vector<float> timers;
    bool still = true;
    std::vector<Caption> after;
    run([&] {
        open();
        set_settings(0);
        post(first_clip, 100, 0.0f, speech_caption);
        advance(0.1f);
        const std::uint32_t id = voice();
        // Removes the caption shown at the start, so that anything found later comes from the
        // fade.
        captions.clear();
        EXPECT_EQ(call_v0(func_8005C388, {}), 1u);
        // The timer starts at 1.0 and loses twice dt: 0.25, then 0.5, then 0.25. These steps are
        // exact in binary, so it lands on 0.0 itself and not slightly to either side.
        for (float dt : {0.125f, 0.25f, 0.125f}) {
            advance(dt);
            volumes.push_back(volume());
            timers.push_back(state_float(SpeechState::fade_timer));
        }
        EXPECT_TRUE(captions.empty());
        advance(0.125f);  // 0.0 stays: the fade has run out only once below 0
        advance(0.125f);
        timers.push_back(state_float(SpeechState::fade_timer));
        still = playing(id);
        after = captions;
    });
    // T x effective level x the byte: 0.75, 0.25, 0 of 100.
    EXPECT_EQ(timers, (std::vector<float>{0.75f, 0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(volumes, (std::vector<std::uint32_t>{75, 25, 0}));
    EXPECT_TRUE(still) << "a fade reaching exactly 0 leaves the voice";
    EXPECT_TRUE(after.empty());
}

// The counterpart that oversteps zero: 1.0 - 0.75 leaves 0.25, and the second 0.75 takes the timer
// below 0. The voice is then stopped, its slot loses the id, and the caption is hidden exactly
// once.
TEST_F(Requests, AFadeBelowZeroStopsTheVoice) {
    bool still = true;
    std::vector<Caption> after;
    std::uint32_t slot_after = 0, shown_string = 0, hidden_string = 0;
    run([&] {
        open();
        set_settings(0);
        post(first_clip, 100, 0.0f, speech_caption);
        advance(0.1f);
        const std::uint32_t id = voice();
        shown_string = caption_string();
        captions.clear();
        invoke(func_8005C388);
        advance(0.375f);
        advance(0.375f);
        still = playing(id);
        after = captions;
        // The first queued line takes slot 2, so its id is looked up there directly; voice() would
        // follow the current slot instead.
        slot_after = slot(2);
        hidden_string = caption_string();
    });
    EXPECT_FALSE(still);
    EXPECT_EQ(slot_after, no_id);
    EXPECT_EQ(after, (std::vector<Caption>{{0, 0, true}}));
    EXPECT_EQ(shown_string, first_stream);
    EXPECT_EQ(hidden_string, MessageBox::none) << "the caption hidden with the voice";
}

TEST_F(Requests, SixteenQueuedWithNothingSpeakingReportsIdle) {
    std::vector<std::uint32_t> idle;
    run([&] {
        open();
        set_settings(0);
        idle.push_back(call_v0(func_8005C4D0, {}));
        post(first_clip, 100, 5.0f, 0);
        idle.push_back(call_v0(func_8005C4D0, {}));
        // With the earlier post this makes 16, so the write index wraps round to the read index.
        // That looks the same as an empty queue to the idle answer, while the free count of 0
        // tells them apart.
        for (int k = 0; k < 15; ++k) post(first_clip, 100, 5.0f, 0);
        idle.push_back(call_v0(func_8005C4D0, {}));
        idle.push_back(free_entries());
    });
    EXPECT_EQ(idle, (std::vector<std::uint32_t>{1, 0, 1, 0})) << "kept as the game has it: a full queue meets its indexes";
}

TEST_F(Requests, ANanDelayCountsAsZero) {
    std::uint32_t started = 0;
    float delay = 1;
    run([&] {
        open();
        set_settings(0);
        // A NaN fails every ordered comparison, so a stored one could never count down past a
        // threshold. It is held as 0, and the line starts in the first advance.
        post(first_clip, 100, std::numeric_limits<float>::quiet_NaN(), 0);
        delay = state_float(SpeechState::delay_timer);
        advance(0.1f);
        started = current();
    });
    EXPECT_EQ(delay, 0.0f);
    EXPECT_EQ(started, 2u);
}

}  // namespace
