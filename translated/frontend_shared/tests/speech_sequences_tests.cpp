// Speech sequences over the real speech voices and player: the clips each
// start, the polls, the speech levels set and the stops are seen as the
// voices are called; a clip ends when the test ends its line.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "frontend_shared/frontend_shared.h"
#include "heap/heap.h"
#include "records/frontend_shared.h"
#include "speech_queue/tests/speech_queue_fixture.h"

namespace {

using namespace speech_queue_test;
using Q = SpeechSequence;

// SetUp writes both values into the game's data, so the expected numbers follow from them. With a
// fade length of 1, a step of 0.25 is a quarter of the fade. The speech level of 0.8 is what
// making a sequence sets.
constexpr float fade_length = 1.0f, speech_level = 0.8f;
constexpr std::uint32_t ids_at = 0x80534000u;

// Each test works inside run, after open, and collects results in locals that it checks once run
// returns. While a test runs, the trace hook logs the voice calls into calls, so the order of
// starts, levels and stops can be compared as text.
class Sequences : public SpeechQueueTest {
protected:
    void SetUp() override {
        SpeechQueueTest::SetUp();
        write_float(SpeechSequenceData::fade_length, fade_length);
        write_float(SpeechSequenceData::speech_level, speech_level);
        // Set before tracing is switched on, so the hook has a fixture to write to from the first
        // traced call.
        own = this;
        vantor::install_function_trace_hook(on_call);
        vantor::function_trace_mode = 1;
    }
    void TearDown() override {
        SpeechQueueTest::TearDown();
        // With the pointer null, on_call returns at once, so a routine traced after this test does
        // not write into a destroyed fixture.
        own = nullptr;
    }

    // Writes the ids as 16-bit values with the end marker behind them, then passes the list's
    // address, the pause as raw float bits and the volume. Returns the record's address, or 0 when
    // the heap has no block for it.
    std::uint32_t make(const std::vector<std::uint16_t>& ids, float pause, std::uint32_t volume = 100) {
        for (std::size_t i = 0; i < ids.size(); ++i) write_u16(ids_at + 2 * static_cast<std::uint32_t>(i), ids[i]);
        write_u16(ids_at + 2 * static_cast<std::uint32_t>(ids.size()), Q::list_end);
        return call_v0(ovl1_func_800AAED0, {ids_at, std::bit_cast<std::uint32_t>(pause), volume});
    }
    // A result of 1 means the sequence has ended and its block has gone back to the heap, so
    // whatever a test needs from the record must be read before that step.
    std::uint32_t advance(std::uint32_t s, float t) {
        return call_v0(ovl1_func_800AAD70, {s, std::bit_cast<std::uint32_t>(t)});
    }

    // Steps the sequence until it ends (or `limit` steps), one letter a
    // step: C a clip plays, P busy without a clip (its pause), R ready for
    // the next, E ended. A clip's line is ended after `clip_steps` steps.
    std::string drive(std::uint32_t s, const std::function<float(int)>& time, int clip_steps = 2, int limit = 200) {
        std::string out;
        int playing_for = 0;
        for (int step = 0; step < limit; ++step) {
            // Returns before the reads below, since the record is already freed when the step
            // answers 1.
            if (advance(s, time(step)) == 1) return out + 'E';
            const std::uint32_t slot_now = read_u8(s + Q::playing_slot);
            if (slot_now != 0) {
                out += 'C';
                // The line is ended after this step's letter is written, so the sequence notices
                // it one step later: with clip_steps 2 a clip shows as CC and the following step
                // as P. The count restarts for the next clip.
                if (++playing_for == clip_steps) {
                    end_line(slot(slot_now));
                    playing_for = 0;
                }
            } else {
                out += read_u8(s + Q::busy) != 0 ? 'P' : 'R';
            }
        }
        // The limit was reached without an end. The missing E tells a test so, and a sequence that
        // hangs cannot loop here for ever.
        return out;
    }

    // One line per traced voice call, in call order: "start id volume", "level value" or "stop
    // slot". Tests clear it, or remember its size, to look at a later stretch alone.
    std::vector<std::string> calls;

private:
    // The hook is a plain function that receives just a routine name, so it reaches the running
    // fixture through this pointer.
    static inline Sequences* own = nullptr;
    // Arguments are taken from the machine's registers as they stand when the routine is traced,
    // so a call is logged even if the voices then refuse it.
    static void on_call(const char* name) {
        Sequences* t = own;
        if (t == nullptr) return;
        const std::string_view routine(name);
        const auto a = [&](int n) { return mips::lo32(t->ctx.r[mips::a0 + n]); };
        std::ostringstream line;
        // The volume is a byte, so the rest of the register is masked off.
        if (routine == "func_8005B650") line << "start " << a(0) << " " << (a(1) & 0xFF);
        else if (routine == "func_8005B7DC") line << "level " << mips::fpr_s(&t->ctx, 12);
        else if (routine == "func_8005C5E0") line << "stop " << a(0);
        else return;
        t->calls.push_back(line.str());
    }
};

std::vector<std::string> starts(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    // rfind from position 0 can match at the beginning alone, which makes it a prefix test.
    for (const auto& c : calls)
        if (c.rfind("start", 0) == 0) out.push_back(c);
    return out;
}

TEST_F(Sequences, MakingOneFillsTheRecordAndSetsTheSpeechLevel) {
    std::uint32_t s = 0;
    std::vector<std::uint8_t> record;
    run([&] {
        open();
        // A block the heap hands out again holds what its last user left.
        const std::uint32_t old = call_v0(func_800020C0, {Q::size, 0});
        for (std::uint32_t i = 0; i < Q::size; ++i) write_u8(old + i, 0xAB);
        call_v0(func_8000227C, {old});
        s = make({5, 7, 9}, 0.5f, 0x1C8);
        // The checks on untouched bytes mean something only if the heap gave back the block filled
        // with 0xAB. A failure here leaves just the lambda, with record still empty, and the size
        // check after run then ends the test.
        ASSERT_EQ(s, old);
        record = read_bytes(s, Q::size);
    });
    ASSERT_EQ(record.size(), Q::size);
    EXPECT_EQ(calls, std::vector<std::string>{"level 0.8"});
    EXPECT_EQ(read_float(s + Q::pause), 0.5f);
    EXPECT_EQ(read_float(s + Q::pause_timer), 0.0f);
    EXPECT_EQ(read_float(s + Q::fade_timer), 0.0f);
    // Ids 5, 7 and 9 are 5 + 2i for i from 0 to 2.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_u16(s + Q::clip_id(i)), 5 + 2 * i);
    EXPECT_EQ(read_u16(s + Q::clip_id(3)), 0xABABu) << "slots past the count are left";
    EXPECT_EQ(read_u16(s + Q::clip_count), 3u);
    EXPECT_EQ(read_u8(s + Q::volume), 0xC8u) << "the volume's low byte";
    for (std::uint32_t f : {Q::next_clip, Q::playing_slot, Q::busy, Q::stop_asked}) EXPECT_EQ(read_u8(s + f), 0u) << f;
    EXPECT_EQ(record[0x1F], 0xAB) << "the byte after the stop flag stays as the heap left it";
}

TEST_F(Sequences, AnEmptyListEndsAtTheFirstStepAndFreesTheBlock) {
    // Both start at the opposite of the expected value, so a run that stops early cannot pass.
    std::uint32_t first = 0, count = 1;
    translated::testing::HeapUse before, after;
    run([&] {
        open();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t s = make({}, 0.5f);
        // Read before the step, which frees the block.
        count = read_u16(s + Q::clip_count);
        first = advance(s, 0.25f);
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(starts(calls), std::vector<std::string>{});
}

TEST_F(Sequences, ClipsAndPausesTakeTurnsAndTheEndComesOneStepAfterTheLastPause) {
    std::string steps;
    translated::testing::HeapUse before, after;
    run([&] {
        open();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t s = make({5, 7, 5}, 0.5f, 90);
        // Quarter steps are exact in binary, so the timer lands on 0.5 exactly and shows that the
        // pause ends past its length, not at it.
        steps = drive(s, [](int) { return 0.25f; });
        after = translated::testing::heap_use(rdram);
    });
    // Two steps of a clip, the step that finds it over, the pause's 0.25,
    // 0.5 (not past it) and 0.75, then the next clip.
    EXPECT_EQ(steps, "CCPPPR" "CCPPPR" "CCPPPR" "E");
    EXPECT_EQ(starts(calls), (std::vector<std::string>{"start 5 90", "start 7 90", "start 5 90"}));
    EXPECT_EQ(after, before);
}

TEST_F(Sequences, APauseOfZeroEndsAtTheFirstStepWithTimeInIt) {
    std::string steps;
    run([&] {
        open();
        const std::uint32_t s = make({5}, 0.0f);
        // 0 at the steps after the clip, then 0.1.
        steps = drive(s, [](int step) { return step < 5 ? 0.0f : 0.1f; });
    });
    // Steps 0 and 1 play the clip and step 2 finds it over. Steps 3 and 4 add 0, which is not past
    // a pause of 0; step 5 adds 0.1 and gives R, and step 6 ends.
    EXPECT_EQ(steps, "CCPPP" "R" "E");
}

TEST_F(Sequences, AClipThatCannotStartGoesStraightToItsPause) {
    std::string steps;
    run([&] {
        open();
        // 756 lies past the clip table: the voices refuse it.
        const std::uint32_t s = make({756, 5}, 0.5f);
        steps = drive(s, [](int) { return 0.25f; });
    });
    // The step with the refused start already counts as the first P, then 0.25 and 0.5 keep the
    // pause and 0.75 ends it. The second clip runs as usual.
    EXPECT_EQ(steps, "PPPR" "CCPPPR" "E");
    EXPECT_EQ(starts(calls), (std::vector<std::string>{"start 756 100", "start 5 100"}));
}

TEST_F(Sequences, StopWhilePausingEndsAtTheNextStepWithoutAFade) {
    std::uint32_t v0 = 0;
    std::string steps;
    std::vector<std::string> after_stop;
    run([&] {
        open();
        const std::uint32_t s = make({5, 7}, 0.5f);
        // Four steps leave the sequence inside the first pause, with 0.25 of its 0.5 gone and clip
        // 7 still to come.
        steps = drive(s, [](int) { return 0.25f; }, 2, 4);
        call_v0(ovl1_func_800AAF9C, {s});
        // Taken after the stop request, so after_stop holds what the next step does and nothing
        // earlier.
        const std::size_t seen = calls.size();
        v0 = advance(s, 0.25f);
        after_stop.assign(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
    });
    EXPECT_EQ(steps, "CCPP");
    EXPECT_EQ(v0, 1u);
    EXPECT_EQ(after_stop, std::vector<std::string>{}) << "no fade, no stop, no next clip";
}

TEST_F(Sequences, StopWhileAClipPlaysFadesTheLevelOverTheFadeLengthThenStopsIt) {
    std::vector<std::uint32_t> results;
    std::vector<std::string> after_stop;
    std::uint32_t slot_used = 0, voice = 0;
    bool still_playing = true;
    float level = -1.0f;
    translated::testing::HeapUse before, after;
    run([&] {
        open();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t s = make({5, 7}, 0.5f);
        ASSERT_EQ(advance(s, 0.25f), 0u);
        // Kept now because the record is gone once the fade has finished.
        slot_used = read_u8(s + Q::playing_slot);
        voice = slot(slot_used);
        call_v0(ovl1_func_800AAF9C, {s});
        EXPECT_EQ(read_u8(s + Q::stop_asked), 1u);
        const std::size_t seen = calls.size();
        for (int k = 0; k < 5; ++k) {
            results.push_back(advance(s, 0.25f));
            // The sequence must not be stepped again once its block is freed. The fifth round is
            // there to show a fade that runs too long.
            if (results.back() == 1) break;
        }
        after_stop.assign(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
        still_playing = playing(voice);
        level = state_float(SpeechState::master_level);
        after = translated::testing::heap_use(rdram);
    });
    ASSERT_NE(slot_used, 0u);
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 0, 1}));
    // The fade runs down from 1, not from the speech level of 0.8, so the first quarter step sets
    // 0.75. The fourth step sets 0, stops the voice and ends the sequence.
    EXPECT_EQ(after_stop, (std::vector<std::string>{"level 0.75", "level 0.5", "level 0.25", "level 0",
                                                    "stop " + std::to_string(slot_used)}));
    EXPECT_FALSE(still_playing);
    EXPECT_EQ(level, 0.0f) << "the level stays at 0 until the next sequence";
    EXPECT_EQ(after, before);
}

TEST_F(Sequences, TheFadeTimerStopsAtTheFadeLength) {
    std::vector<std::string> after_stop;
    float timer = 0;
    run([&] {
        open();
        const std::uint32_t s = make({5}, 0.5f);
        advance(s, 0.25f);
        call_v0(ovl1_func_800AAF9C, {s});
        const std::size_t seen = calls.size();
        EXPECT_EQ(advance(s, 0.75f), 0u);
        timer = read_float(s + Q::fade_timer);
        // 0.75 + 3 would put the timer at 3.75 and the level at -2.75 if it were not held at 1.
        EXPECT_EQ(advance(s, 3.0f), 1u);
        after_stop.assign(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end());
    });
    EXPECT_EQ(timer, 0.75f);
    ASSERT_EQ(after_stop.size(), 3u);
    EXPECT_EQ(after_stop[0], "level 0.25");
    EXPECT_EQ(after_stop[1], "level 0") << "the timer is held at the fade length, never past it";
}

TEST_F(Sequences, AListOfTwelveIdsKeepsTheFirstEight) {
    std::uint32_t count = 0;
    std::uint32_t volume = 0, next = 1, stop = 1;
    std::string steps;
    run([&] {
        open();
        const std::uint32_t s = make({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.0f, 77);
        count = read_u16(s + Q::clip_count);
        volume = read_u8(s + Q::volume);
        next = read_u8(s + Q::next_clip);
        stop = read_u8(s + Q::stop_asked);
        // With one step per clip and 0.5 past a pause of 0, each clip takes three steps, C, P and
        // R. Eight clips need 24 steps and the end one more, well inside the limit of 200.
        steps = drive(s, [](int) { return 0.5f; }, 1);
    });
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(volume, 77u) << "ids past the eighth would have overwritten the fields after the ids";
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(stop, 0u);
    std::vector<std::string> expected;
    for (int id = 10; id < 18; ++id) expected.push_back("start " + std::to_string(id) + " 77");
    EXPECT_EQ(starts(calls), expected);
    EXPECT_EQ(steps.back(), 'E');
}

TEST_F(Sequences, AHeapWithNoBlockMakesNothingWithOneLine) {
    std::uint32_t made = 1, ended = 0;
    std::string out;
    std::vector<std::string> seen;
    run([&] {
        open();
        // Every block the heap has, from the largest down.
        for (std::uint32_t size = 0x8000; size >= 16; size /= 2) {
            // The blocks are kept, so by the time the size falls below the record's 36 bytes no
            // free block can hold one.
            while (call_v0(func_800020C0, {size, 0}) != 0) {
            }
        }
        calls.clear();
        ::testing::internal::CaptureStdout();
        made = make({5, 7}, 0.5f);
        out = ::testing::internal::GetCapturedStdout();
        // Copied before the step below, so that it shows the calls of the failed making alone.
        seen = calls;
        ended = advance(made, 0.25f);
    });
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(out, "[aesk] ovl1_func_800AAED0: the game heap has no block of 36 bytes\n");
    EXPECT_EQ(seen, std::vector<std::string>{}) << "no level set for a sequence never made";
    EXPECT_EQ(ended, 1u);
}

TEST_F(Sequences, ARecordTheHeapNeverGaveEndsAndIsLeftAlone) {
    constexpr std::uint32_t foreign = 0x80530000u;  // outside the heap's arena
    std::uint32_t ended = 0;
    translated::testing::HeapUse before, after;
    run([&] {
        open();
        // A zeroed record has a clip count of 0 and so is at its end at the first step, where a
        // record from the heap would be freed.
        for (std::uint32_t i = 0; i < Q::size; i += 4) write_u32(foreign + i, 0);
        before = translated::testing::heap_use(rdram);
        ended = advance(foreign, 0.25f);
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(ended, 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_u16(foreign + Q::clip_count), 0u);
}

TEST_F(Sequences, AdvancingNothingEndsAtOnceAndTouchesNothing) {
    std::uint32_t v0 = 0;
    run([&] {
        open();
        // Drops what open may have logged, leaving the calls of the step alone.
        calls.clear();
        v0 = advance(0, 0.25f);
    });
    EXPECT_EQ(v0, 1u);
    EXPECT_EQ(calls, std::vector<std::string>{});
}

}  // namespace
