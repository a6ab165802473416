// The speech voices over the real speech player: the ring of eight slots,
// refused starts and clips, the levels the player is sent, the slot
// queries and stops, and the queue voice's progress.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "speech_queue/tests/speech_queue_fixture.h"

namespace {

using namespace speech_queue_test;

// Drives the speech routines through the fixture and checks what they leave in the speech state
// and the player. Calls into the player are made inside run(), results are copied into locals, and
// the expectations follow once run() has returned. The ring index is the state that ties the tests
// together: a start advances it first and takes the slot one above it, so index 0 leads to slot 2
// and index 7 wraps to slot 1. Voice ids are read from a slot before a step that may empty or
// reuse it, so that the old voice can still be asked about.
class Voices : public SpeechQueueTest {
protected:
    // From ring index 7 the next start takes slot 1.
    std::uint32_t start_on_slot_one(std::uint32_t clip, std::uint32_t level) {
        write_u16(SpeechState::field(SpeechState::ring_index), 7);
        return start(clip, level);
    }
};

// The first start moves the ring from 7 to 0. The seven refused ones still advance it, to 1 up to
// 7, so the ninth wraps to 0 and lands on slot 1 again.
TEST_F(Voices, TheNinthStartReusesSlotOneAndStopsWhatStillPlaysThere) {
    std::vector<std::uint32_t> refused, rings;
    std::uint32_t first = 0, first_id = 0, ninth = 0, ninth_id = 0;
    bool first_after = true, ninth_playing = false;
    std::vector<std::uint32_t> empty_slots;
    run([&] {
        open();
        first = start_on_slot_one(first_clip, 100);
        first_id = slot(1);
        // The player speaks one line at a time: starts two to eight are refused.
        for (int k = 0; k < 7; ++k) {
            refused.push_back(start(second_clip, 100));
            rings.push_back(ring());
        }
        for (std::uint32_t s = 2; s <= 8; ++s) empty_slots.push_back(slot(s));
        ninth = start(second_clip, 90);
        ninth_id = slot(1);
        // The first voice is asked about by its saved id, because slot 1 now holds the ninth
        // start's id.
        first_after = playing(first_id);
        ninth_playing = playing(ninth_id);
    });
    EXPECT_EQ(first, 1u);
    EXPECT_NE(first_id, no_id);
    EXPECT_EQ(refused, std::vector<std::uint32_t>(7, 0)) << "a refused start returns 0";
    EXPECT_EQ(rings, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(empty_slots, std::vector<std::uint32_t>(7, no_id)) << "a refused start leaves the slots";
    EXPECT_EQ(ninth, 1u) << "ring index 7 wraps to slot 1 again";
    EXPECT_FALSE(first_after) << "what played in slot 1 is stopped";
    EXPECT_TRUE(ninth_playing);
    EXPECT_NE(ninth_id, first_id);
}

// A refusal for a bad clip differs from one for a busy player: it must not advance the ring. The
// valid start at the end proves it, going from index 0 to 1 and so to slot 2.
TEST_F(Voices, ClipsOutsideTheTableAreRefusedAndLeaveTheRing) {
    // -1 would read the word before the table, which names a real stream.
    const std::uint32_t refused[] = {756, 0xFFFFFFFFu, 0x8000, 0x80000000u};
    std::vector<std::uint32_t> got, rings;
    std::uint32_t last = 0, last_ring = 0, at = 0;
    run([&] {
        open();
        for (std::uint32_t c : refused) {
            got.push_back(start(c, 100));
            rings.push_back(ring());
        }
        last = start(last_clip, 100);
        last_ring = ring();
        at = slot(2);
    });
    EXPECT_EQ(got, std::vector<std::uint32_t>(4, 0));
    EXPECT_EQ(rings, std::vector<std::uint32_t>(4, 0)) << "the ring moves only for a clip of the table";
    EXPECT_EQ(last, 2u);
    EXPECT_EQ(last_ring, 1u);
    EXPECT_NE(at, no_id);
}

TEST_F(Voices, StepBackFromIndexZeroStopsSlotOneAndMovesToSeven) {
    std::uint32_t ring_after = 0, slot1 = 0;
    bool still = true;
    run([&] {
        open();
        // A failed ASSERT leaves just this lambda, not the test. The expectations below still run,
        // and the initial value of still is chosen so that they fail.
        ASSERT_EQ(start_on_slot_one(first_clip, 100), 1u);
        const std::uint32_t id = slot(1);
        ASSERT_EQ(ring(), 0u);
        // Index 0 belongs to slot 1, so the step back empties that slot, and 0 - 1 wraps to 7.
        call(func_8005C6F8);
        ring_after = ring();
        slot1 = slot(1);
        still = playing(id);
    });
    EXPECT_EQ(ring_after, 7u);
    EXPECT_EQ(slot1, no_id);
    EXPECT_FALSE(still);
}

// The sent volume is the clip's level times the base level times the master. With level 100 the
// steps give 100 * 0 = 0, 100 * 0.5 = 50, then 100 * 0.5 * 0.5 = 25.
TEST_F(Voices, LevelsFollowTheByteTheBaseAndTheMaster) {
    std::vector<std::uint32_t> volumes;
    std::uint32_t pan_started = 0;
    float base = 0, effective = 0;
    run([&] {
        open(127);
        ASSERT_EQ(start_on_slot_one(first_clip, 100), 1u);
        volumes.push_back(volume());
        pan_started = pan();
        master(0.0f);
        volumes.push_back(volume());
        master(0.5f);
        volumes.push_back(volume());
        // The base level from a level byte: 64 / 128 under the master 0.5.
        call_v0(func_8005C54C, {64});
        volumes.push_back(volume());
        base = state_float(SpeechState::base_level);
        effective = state_float(SpeechState::effective_level);
        // Only the low byte of a level counts.
        call_v0(func_8005C54C, {0x180});
        volumes.push_back(volume());
    });
    EXPECT_EQ(volumes, (std::vector<std::uint32_t>{100, 0, 50, 25, 50}));
    EXPECT_EQ(pan_started, 64u);
    EXPECT_EQ(base, 0.5f);
    EXPECT_EQ(effective, 0.25f);
}

TEST_F(Voices, LevelsAtTheConversionStepConvertAsUnsigned) {
    // Levels at and above 2^31 take the unsigned path; the host's unsigned
    // conversion is the reference for the low byte sent.
    const float values[] = {2147483648.0f, 4294967040.0f, 3000000000.0f, 255.0f, 200.0f, 0.0f};
    std::vector<std::uint32_t> sent, expected;
    run([&] {
        open();
        ASSERT_EQ(start_on_slot_one(first_clip, 255), 1u);
        for (const float v : values) {
            // The clip plays at level 255, so a base of v / 255 makes the product come back to
            // about v, which puts the float to be converted where the test wants it.
            write_float(SpeechState::field(SpeechState::base_level), v / 255.0f);
            master(1.0f);
            sent.push_back(volume());
            // Repeats the float steps in single precision, so that expected carries the same
            // rounding as the value sent; v itself might differ from it in the last bits.
            const float product = (v / 255.0f) * 1.0f * 255.0f;
            expected.push_back(static_cast<std::uint32_t>(static_cast<double>(product)) & 0xFF);
        }
    });
    EXPECT_EQ(sent, expected);
}

TEST_F(Voices, SlotQueriesAndStopsTakeOnlyTheRing) {
    std::vector<std::uint32_t> answers;
    bool after_stop = true;
    run([&] {
        open();
        ASSERT_EQ(start_on_slot_one(first_clip, 100), 1u);
        const std::uint32_t id = slot(1);
        for (std::uint32_t n : {0u, 1u, 2u, 9u, 0xFFFFFFFFu}) answers.push_back(call_v0(func_8005C58C, {n}));
        // Slots 0 and 9 lie outside the ring and slot 2 is empty. None of these stops may touch
        // the voice in slot 1, which the next line confirms by its id.
        for (std::uint32_t n : {0u, 9u, 2u}) call_v0(func_8005C5E0, {n});
        answers.push_back(playing(id));
        call_v0(func_8005C5E0, {1});
        after_stop = playing(id);
        answers.push_back(slot(1));
    });
    // The first five answers are the queries for 0, 1, 2, 9 and 0xFFFFFFFF, where slot 1 alone is
    // playing. Then come the voice surviving the three stops and slot 1 emptied by its own stop.
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{0, 1, 0, 0, 0, 1, no_id}));
    EXPECT_FALSE(after_stop);
}

TEST_F(Voices, StopAllEmptiesEverySlotAndResetsTheRing) {
    std::vector<std::uint32_t> slots;
    bool still = true;
    run([&] {
        open();
        // No ring index is written here: a fresh ring stands at 0, so the first start takes slot
        // 2.
        ASSERT_EQ(start(first_clip, 100), 2u);
        const std::uint32_t id = slot(2);
        call(func_8005C65C);
        for (std::uint32_t s = 1; s <= 8; ++s) slots.push_back(slot(s));
        slots.push_back(ring());
        still = playing(id);
    });
    std::vector<std::uint32_t> expected(8, no_id);
    expected.push_back(0);
    EXPECT_EQ(slots, expected);
    EXPECT_FALSE(still);
}

TEST_F(Voices, ProgressGivesTheClipAndTimeLeftOfTheQueueVoice) {
    std::uint32_t before = 0, clip = 0, without = 0;
    float left = 0, duration = 0, played = 0;
    run([&] {
        open();
        // Nothing has been posted yet, so the queue has no voice and the answer must be no_id, not
        // a clip number.
        before = call_v0(func_8005C420, {out_float});
        post(second_clip, 100, 0.0f, 0);
        advance(0.1f);
        serve_until([&] { return byte(SpeechStream::slot_state) == SpeechStream::slot_playing; }, 40, 0);
        play(800);
        clip = call_v0(func_8005C420, {out_float});
        left = read_float(out_float);
        // A zero address for the time left is allowed: the clip is still returned.
        without = call_v0(func_8005C420, {0});
        // The player's own answer: seconds played, the duration written.
        played = [&] {
            call_v0(func_8008F878, {slot(current()), out_float + 8});
            return mips::fpr_s(&ctx, 0);
        }();
        duration = read_float(out_float + 8);
    });
    EXPECT_EQ(before, no_id);
    EXPECT_EQ(clip, second_clip);
    EXPECT_EQ(without, second_clip);
    EXPECT_GT(played, 0.0f);
    // Exact equality holds because no sound is played between the two readings, so both see the
    // same position.
    EXPECT_EQ(left, duration - played);
}

TEST_F(Voices, CloseStopsThePlayerAndClosesTheFile) {
    std::uint32_t closed = 0, bank = 1;
    run([&] {
        open();
        // bank starts as 1 in the test, so the 0 expected below must really have been read from
        // the state.
        bank = read_u32(SpeechState::field(SpeechState::bank));
        closed = call_v0(func_8005C334, {});
    });
    EXPECT_EQ(closed, 1u);
    EXPECT_EQ(bank, 0u) << "the file streams: no bank";
}

TEST_F(Voices, ABankLoadsWholeSpeaksAndCloseFreesIt) {
    std::uint32_t bank = 0, started = 0, closed = 0;
    std::vector<std::uint8_t> held;
    std::uint32_t blocks_open = 0, blocks_closed = 0;
    run([&] {
        open(127, 1);
        bank = read_u32(SpeechState::field(SpeechState::bank));
        held = read_bytes(bank, set_.size());
        started = start(first_clip, 100);
        // The heap is counted while the bank is still held, so that the count after the close must
        // be lower if its block was freed.
        blocks_open = translated::testing::heap_use(rdram).blocks;
        call(func_8005C65C);
        closed = call_v0(func_8005C334, {});
        blocks_closed = translated::testing::heap_use(rdram).blocks;
    });
    EXPECT_NE(bank, 0u);
    EXPECT_EQ(held, set_) << "the whole clip set";
    EXPECT_EQ(started, 2u);
    EXPECT_EQ(closed, 1u);
    EXPECT_LT(blocks_closed, blocks_open) << "the bank's block freed";
}

TEST_F(Voices, ASourceNameOutsideRdramStopsNamingTheRoutine) {
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_player(false);
                // Puts a bad address in entry 2 of the name table, 4 * 2 = 8 bytes in. The death
                // test runs in a child process, so the damage does not reach other tests.
                write_u32(SpeechData::source_names + 4 * 2, 0x12345678u);
                call_v0(func_8005B4E0, {2, 127});
            });
        },
        "func_8005B4E0");
}

}  // namespace
