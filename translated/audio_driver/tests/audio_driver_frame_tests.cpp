// The frame cycle, the records and the delay effect on a game thread, with
// the driver's globals planted as start-up leaves them, and the engine's
// callbacks and a streamed voice's refill as recording stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/veskor/game_thread_fixture.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/music.h"
#include "records/sound.h"
#include "vantor/os_routines.h"
#include "veskor/queues.h"

using namespace translated::records;

namespace {

// The two halves of the record arrays lie 0x40000 bytes apart, half 0 at arrays and half 1 at
// arrays + 0x40000. Task lines print offsets from arrays, so half 1 shows up as 262144.
constexpr std::uint32_t ring = 0x80400000u, arrays = 0x80500000u, state_block = 0x80580000u;
constexpr std::uint32_t voices = 0x80590000u, heap = 0x805A0000u, params = 0x805F0000u;
constexpr std::uint32_t delay_memory = 0x80600000u;

std::vector<std::string> calls;
std::uint32_t heap_next = heap;
std::uint32_t arg(RegisterContext* ctx, int n) { return mips::lo32(ctx->r[mips::a0 + n]); }

// Reads the record count at +0x34 and the array address at +0x30 of the task handed over. "task 2
// at 262144" therefore means two records taken from half 1.
void submit_stand_in(std::uint8_t* rdram, RegisterContext* ctx) {
    calls.push_back("task " + std::to_string(mips::load_u32(rdram, ctx->r[mips::a0] + 0x34)) + " at " +
                    std::to_string(mips::load_u32(rdram, ctx->r[mips::a0] + 0x30) - arrays));
}
// What the task still running reads when the frame waits for it: the
// count and the first record's entry count of half 0.
std::uint32_t count_at_wait = 0, entries_at_wait = 0;
// Samples the memory at the moment of the wait instead of after the frame, since by then the frame
// has written its own records over the planted values.
void wait_stand_in(std::uint8_t* rdram, RegisterContext*) {
    calls.push_back("wait");
    count_at_wait = mips::load_u16(rdram, mips::addr(AudioDriver::record_counts));
    entries_at_wait = mips::load_u16(rdram, mips::addr(arrays));
}
// Hands out memory by moving heap_next up in steps of 16, so a request of 72 bytes takes 80.
// Releases give nothing back here; a test that wants the same address again has to reset heap_next
// itself.
void allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
    calls.push_back("allocate " + std::to_string(arg(ctx, 0)));
    ctx->r[mips::v0] = mips::addr(heap_next);
    heap_next += (arg(ctx, 0) + 15) / 16 * 16;
}
// A streamed voice's client: its refill names the piece offered.
constexpr std::uint32_t stream_refill = 0x807A0000u, stream_ring = 0x807B0000u;
// Logs the piece as start sample and length. Samples are 2 bytes, so the address offset is halved:
// an address of stream_ring with a count of 50 reads "refill 0+50".
void refill_stand_in(std::uint8_t*, RegisterContext* ctx) {
    calls.push_back("refill " + std::to_string((arg(ctx, 0) - stream_ring) / 2) + "+" + std::to_string(arg(ctx, 1)));
    ctx->r[mips::v0] = 0;
}
// Logs the offset from heap, so a release of the first block allocated after a reset reads
// "release 0".
void release_stand_in(std::uint8_t*, RegisterContext* ctx) { calls.push_back("release " + std::to_string(arg(ctx, 0) - heap)); }

class AudioFrame : public veskor::testing::GameThreadTest {
protected:
    // The log and the allocation pointer are globals that outlive a test, so they are reset here
    // before the driver's globals are planted.
    void SetUp() override {
        GameThreadTest::SetUp();
        calls.clear();
        heap_next = heap;
        // Positions follow the callback table: 0 submits, 1 waits, 6 allocates, 7 releases. The
        // null entries are skipped by bind_callbacks, which leaves their table words unwritten.
        GeneratedFunction* const slots[8] = {submit_stand_in, wait_stand_in, nullptr, nullptr,
                                             nullptr, nullptr, allocate_stand_in, release_stand_in};
        audio_driver_test::bind_callbacks(rdram, slots);
        audio_driver_test::bind_routines({{stream_refill, refill_stand_in}});
        write_u32(AudioDriver::record_arrays, arrays);
        write_u32(AudioDriver::record_arrays + 4, arrays + 0x40000);
        write_u32(AudioDriver::state_block, state_block);
        write_u32(AudioDriver::voices, voices);
        write_u32(AudioDriver::output_rate, 32000);
        // Plants 24 buffer pointers 768 bytes apart, more than the 16 buffers that the largest
        // ring in these tests uses. The even spacing lets rendered turn an address back into an
        // index.
        for (std::uint32_t k = 0; k < 24; ++k) write_u32(AudioDriver::ring + 4 * k, ring + 768 * k);
    }

    // Runs the body on a game thread after func_80081458 and blocks until that thread finishes.
    // The bodies capture the test's locals by reference, and the results are compared once run has
    // returned.
    void run(const std::function<void()>& body) {
        start(make(1, 10, [this, &body] {
            call(func_80081458);
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

    // The buffers the records of half h name, by ring index.
    std::vector<std::uint32_t> rendered(std::uint32_t h) const {
        // A record is 2576 bytes: 16 in front and then entries of 80 (16 + 32 · 80 = 2576). The
        // buffer address sits at +0x44 of the last entry in use, so with two entries it is at 16 +
        // 80 + 0x44 = 0xA4.
        std::vector<std::uint32_t> out;
        const std::uint32_t array = h == 0 ? arrays : arrays + 0x40000;
        for (std::uint32_t k = 0; k < read_u16(AudioDriver::record_counts + 2 * h); ++k) {
            const std::uint32_t record = array + 2576 * k;
            const std::uint32_t n = read_u16(record);
            // An empty record keeps its buffer at +0x54, the same place as with one entry, because
            // 16 + 0x44 = 0x54. The case needs its own branch since n - 1 would wrap around for an
            // unsigned n of 0.
            const std::uint32_t buffer = read_u32(record + (n == 0 ? 0x54 : 16 + 80 * (n - 1) + 0x44));
            out.push_back((buffer - ring) / 768);
        }
        return out;
    }
};

// One call's input and expected result. n is the ring's size, p the next buffer to render, queued
// the queued index and r the most records a call may make. C in the row names is the index before
// queued, wrapped at n: queued 5 gives 4, and queued 0 in a ring of 8 gives 7.
struct Cycle {
    const char* what;
    std::uint32_t n, p, queued, r;
    std::vector<std::uint32_t> blocks;
    std::uint32_t next_p;
    std::vector<std::string> task;  // what the call hands on
};

TEST_F(AudioFrame, EachCallRendersTheBuffersDueAndSubmitsThePreviousHalf) {
    // Blocks run from P up to but not including C, and stop after R of them; next_p is where the
    // following call goes on. For P = 14, queued 3 and n = 16, C is 2, so 14, 15, 0 and 1 are due;
    // with R = 3 the call stops after 0 and leaves P at 1. A P of 0xFFFF marks the first call,
    // which only sets P to C and submits nothing, although half 1 holds two records.
    const Cycle cycles[] = {
        {"first call: nothing, P = C", 16, 0xFFFF, 5, 8, {}, 4, {}},
        {"C = P: nothing rendered, the previous half still goes", 16, 4, 5, 8, {}, 4, {"task 2 at 262144"}},
        {"more than R due: R rendered", 16, 2, 10, 3, {2, 3, 4}, 5, {"task 2 at 262144"}},
        {"a wrap reaching R at the ring's end goes on at 0", 16, 14, 3, 2, {14, 15}, 0, {"task 2 at 262144"}},
        {"R reached in the first part of a wrap: on from there", 16, 12, 3, 2, {12, 13}, 14, {"task 2 at 262144"}},
        {"R reached in the second part of a wrap: on from there", 16, 14, 3, 3, {14, 15, 0}, 1, {"task 2 at 262144"}},
        {"R reached as the second part ends", 16, 14, 3, 4, {14, 15, 0, 1}, 2, {"task 2 at 262144"}},
        {"a whole wrap", 16, 14, 3, 8, {14, 15, 0, 1}, 2, {"task 2 at 262144"}},
        {"C = 0 after a wrap", 16, 13, 1, 8, {13, 14, 15}, 0, {"task 2 at 262144"}},
        {"a ring of 8", 8, 6, 0, 8, {6}, 7, {"task 2 at 262144"}},
    };
    // Results are gathered inside the game thread, as each cycle overwrites the state of the one
    // before, and compared after the run.
    std::vector<std::vector<std::uint32_t>> got_blocks;
    std::vector<std::uint32_t> got_p;
    std::vector<std::vector<std::string>> got_tasks;
    run([&] {
        for (const Cycle& cycle : cycles) {
            calls.clear();
            write_u16(AudioDriver::ring_count, cycle.n);
            write_u16(AudioDriver::next_buffer, cycle.p);
            write_u8(AudioDriver::queued_index, cycle.queued);
            write_u16(AudioDriver::records_per_frame, cycle.r);
            // Every cycle starts again at half 0 with no records. Without this the half would have
            // changed after a call, and rendered(0) would read the wrong array.
            write_u8(AudioDriver::record_half, 0);
            write_u16(AudioDriver::record_counts, 0);
            write_u16(AudioDriver::record_counts + 2, 2);  // the previous call's records
            write_u8(AudioDriver::task_pending, 0);
            call(func_80080604);
            got_blocks.push_back(rendered(0));
            got_p.push_back(read_u16(AudioDriver::next_buffer));
            std::vector<std::string> tasks;
            // Only submissions are compared here; other callbacks the frame may make do not count
            // towards the row's result.
            for (const std::string& c : calls)
                if (c.rfind("task", 0) == 0) tasks.push_back(c);
            got_tasks.push_back(tasks);
        }
    });
    for (std::size_t k = 0; k < std::size(cycles); ++k) {
        EXPECT_EQ(got_blocks[k], cycles[k].blocks) << cycles[k].what;
        EXPECT_EQ(got_p[k], cycles[k].next_p) << cycles[k].what;
        EXPECT_EQ(got_tasks[k], cycles[k].task) << cycles[k].what;
    }
}

// The half a frame writes is the one the previous frame's task reads: a
// task not yet answered is waited for before its records are touched.
TEST_F(AudioFrame, ATaskNotYetAnsweredIsWaitedForBeforeItsRecordsAreWritten) {
    std::vector<std::string> got;
    std::uint32_t count_after = 0;
    run([&] {
        write_u16(AudioDriver::ring_count, 16);
        write_u16(AudioDriver::records_per_frame, 8);
        write_u16(AudioDriver::next_buffer, 2);
        write_u8(AudioDriver::queued_index, 6);  // C = 5: three blocks into half 0
        write_u8(AudioDriver::record_half, 0);
        // The planted 4 and 7 differ from what the frame writes. P = 2 and C = 5 give blocks 2, 3
        // and 4, so the count ends at 3; seeing 4 and 7 during the wait proves that neither had
        // been touched yet.
        write_u16(AudioDriver::record_counts, 4);  // what the running task carries
        write_u16(arrays, 7);
        write_u16(AudioDriver::record_counts + 2, 2);
        write_u8(AudioDriver::task_pending, 1);
        // Cleared so that values left over from elsewhere cannot pass for a sample taken during
        // this call's wait.
        count_at_wait = entries_at_wait = 0;
        call(func_80080604);
        got = calls;
        count_after = read_u16(AudioDriver::record_counts);
    });
    EXPECT_EQ(std::count(got.begin(), got.end(), "wait"), 1);
    EXPECT_EQ(count_at_wait, 4u) << "the running task's record count was rewritten";
    EXPECT_EQ(entries_at_wait, 7u) << "the running task's first record was rewritten";
    EXPECT_EQ(count_after, 3u);
    // The wait does not replace the submission: the two records of half 1 still go out in the same
    // call.
    EXPECT_NE(std::find(got.begin(), got.end(), "task 2 at 262144"), got.end());
}

TEST_F(AudioFrame, TicksRunOnlyOnceTheEngineIsInitialisedAndTheHalvesAlternate) {
    std::vector<std::string> before, after;
    std::uint32_t countdown_before = 0, half_after = 0, emitters_before = 0, emitters_after = 0;
    std::vector<std::uint8_t> guard;
    run([&] {
        // The emitter update shows itself by taking out an emitter whose
        // removal is pending.
        constexpr std::uint32_t emitter = 0x805F0000u;
        write_u32(emitter + SoundEmitter::flags, SoundEmitter::flag_registered | SoundEmitter::flag_removal_pending);
        write_u32(emitter + SoundEmitter::handle, 0xFFFFFFFFu);
        write_u32(PositionalSound::emitters, emitter);
        write_u16(AudioDriver::ring_count, 16);
        write_u16(AudioDriver::records_per_frame, 8);
        // A tick is due every two blocks, and the countdown starts at a full two. The first call
        // renders three blocks without counting any of them, because the engine is not yet marked
        // as initialised.
        write_u32(AudioDriver::blocks_per_tick, 2);
        write_u32(AudioDriver::tick_countdown, 2);
        write_u16(AudioDriver::next_buffer, 0);
        write_u8(AudioDriver::queued_index, 4);  // C = 3: three blocks
        // Slot 0 streams a ring of 64 samples whose voice has played 50.
        write_u8(AudioDriver::engine_voice_count, 1);
        write_u16(AudioDriver::voice_count, 1);
        write_u8(StreamVoiceRecord::at(0) + StreamVoiceRecord::state, 1);
        write_u32(StreamVoiceRecord::at(0) + StreamVoiceRecord::refill, stream_refill);
        write_u32(StreamVoiceRecord::at(0) + StreamVoiceRecord::buffer, stream_ring);
        write_u32(StreamVoiceRecord::at(0) + StreamVoiceRecord::length, 64);
        // These eight bytes, 1 to 8, are the start of the stream ring. The copy is looked for
        // right behind the ring's end, at 64 samples · 2 bytes = 128.
        write_words(stream_ring, {0x01020304, 0x05060708});
        // Voice 0 has reached sample 50 while the stream has not been refilled since its start, so
        // the piece due for refill begins at 0 and is 50 samples long.
        write_u32(voices + SynthVoice::previous_position, 50);
        call(func_80080604);
        before = calls;
        emitters_before = read_u32(PositionalSound::emitters);
        guard = read_bytes(stream_ring + 128, 8);
        countdown_before = read_u32(AudioDriver::tick_countdown);
        // The first call's log is saved above and then emptied, so that the second list holds only
        // what the initialised engine does.
        calls.clear();
        write_u8(AudioDriver::initialised, 1);
        // The voices' tick shows itself by a fade of bus 23 downwards that
        // ends on it and stops its music, player 1; the music tick by player
        // 0, which plays nothing but holds a released note of a sound long
        // gone, and which notes whether its own bus 23 still fades: it does
        // only while the voices' tick has not yet run.
        write_u32(MusicPlayer::at(1) + MusicPlayer::handle, 0x77);
        write_u8(MusicPlayer::at(1) + MusicPlayer::free, 0);
        const std::uint32_t bus = MixBusRecord::at(23);
        // A level of 127 with a rate of -1 and one step remaining makes the fade finish on the
        // first voices' tick. The end handle 0x77 matches the handle given to player 1, which is
        // how the bus finds the music to stop.
        write_u32(bus + MixBusRecord::level_a, 127u << 16);
        write_u32(bus + MixBusRecord::level_a_rate, 0xFFFFFFFFu);
        write_u32(bus + MixBusRecord::level_a_remaining, 1);
        write_u8(bus + MixBusRecord::end_action, 1);
        write_u32(bus + MixBusRecord::end_handle, 0x77);
        write_u8(MusicPlayer::at(0) + MusicPlayer::active, 1);
        write_u8(MusicPlayer::at(0) + MusicPlayer::free, 0);
        write_u8(MusicPlayer::at(0) + MusicPlayer::own_bus, 23);
        write_u32(MusicPlayer::at(0) + MusicPlayer::tempo, 120);
        write_u16(MusicPlayer::at(0) + MusicPlayer::speed, 0x100);
        // The released list of player 0 holds one node, the first of the pool. Taking it back must
        // put that node at the head of the free list, which is checked after the run.
        write_u32(MusicPlayer::at(0) + MusicPlayer::released, NoteNode::pool);
        write_u32(NoteNode::pool + NoteNode::voice_handle, 0x1234);
        write_u32(AudioDriver::samples_per_tick, 192);
        write_u32(AudioDriver::voice_output_rate, 32000);
        // The first call left P at 3 and C is now 6, so blocks 3, 4 and 5 are due. The countdown
        // of 2 runs out after the second block, and the third only starts the next count; hence
        // one refill and not two.
        write_u8(AudioDriver::queued_index, 7);  // three more
        call(func_80080604);
        after = calls;
        emitters_after = read_u32(PositionalSound::emitters);
        half_after = read_u8(AudioDriver::record_half);
    });
    // The guard copy runs on every call, the refills only once initialised.
    EXPECT_EQ(before, (std::vector<std::string>{}));
    EXPECT_EQ(guard, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(countdown_before, 2u);
    // The first call's three records (half 0) go as the second call's task.
    // Three blocks from a countdown of 2: one tick, after the second.
    EXPECT_EQ(after, (std::vector<std::string>{"task 3 at 0", "refill 0+50"}));
    EXPECT_EQ(read_u8(MusicPlayer::at(1) + MusicPlayer::free), 1u) << "the bus fade's end did not stop its music";
    EXPECT_EQ(read_u8(MusicPlayer::at(0) + MusicPlayer::free), 1u) << "the music tick did not end the empty player";
    EXPECT_EQ(read_u32(NoteNode::free_head), NoteNode::pool) << "the music tick did not take back the released note";
    EXPECT_EQ(read_u8(MusicGlobals::current_bus_fading), 1u) << "the music tick did not run before the voices' tick";
    EXPECT_EQ(emitters_before, 0x805F0000u);
    EXPECT_EQ(emitters_after, 0u);
    // Two calls switch the half twice, 0 to 1 and back to 0.
    EXPECT_EQ(half_after, 0u);
}

TEST_F(AudioFrame, RecordsNameTheirBufferStateAndResets) {
    std::vector<std::uint32_t> masks, positions;
    run([&] {
        write_u16(AudioDriver::records_per_frame, 8);
        // func_80080280 is called directly here, without the frame around it, so the pointers to
        // the current count and the current records have to be set by hand. Both point at half 0.
        write_u32(AudioDriver::current_count, AudioDriver::record_counts);
        write_u32(AudioDriver::current_records, arrays);
        write_u16(AudioDriver::voice_count, 4);
        // Voice 0 was cut before it took a slot; voices 1 and 3 sound;
        // voice 2 was cut after slot 5.
        write_u8(voices + 0 * 104 + 0x60, 0xFF), write_u8(voices + 0 * 104 + 0x61, 1);
        // A voice record is 104 bytes. A nonzero byte at +0x00 makes a voice sound, +0x60 holds
        // its entry slot and +0x61 marks it as cut.
        write_u8(voices + 1 * 104 + 0x00, 2);
        write_u8(voices + 2 * 104 + 0x60, 5), write_u8(voices + 2 * 104 + 0x61, 1);
        write_u8(voices + 3 * 104 + 0x00, 1);
        // A delay of 384 samples: block index 0, 1, 0, 1.
        write_u32(0x805E0000u + 4, 384);
        write_u32(AudioDriver::active_effect, 0x805E0000u);
        // Each call adds one record for the given buffer and sample position. Positions 0, 192,
        // 384 and 576 within a delay of 384 samples give block indices 0, 1, 0 and 1.
        for (std::uint32_t k = 0; k < 4; ++k) {
            set_args({ring + 768 * k, 192 * k});
            call(func_80080280);
            masks.push_back(read_u32(arrays + 2576 * k + 4));
            positions.push_back(read_u16(arrays + 2576 * k + 2));
            write_u16(AudioDriver::voice_count, 0);  // the rest without voices
        }
    });
    // The cut voices' slots appear as bits of the word at +4. Slot 5 gives 0x20, and slot 0xFF
    // gives bit 31, as 255 mod 32 is 31. The later records have no voices and so no bits.
    EXPECT_EQ(masks, (std::vector<std::uint32_t>{0x80000020u, 0, 0, 0}));
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{0, 1, 0, 1}));
    // The sounding voices took entry slots 0 and 1 in index order.
    EXPECT_EQ(read_u8(voices + 1 * 104 + 0x60), 0u);
    EXPECT_EQ(read_u8(voices + 3 * 104 + 0x60), 1u);
    EXPECT_EQ(read_u16(AudioDriver::record_counts), 4u);
    // Two entries: the buffer in the second's +0x44; no voice: in +0x54 with
    // +0x3C cleared.
    EXPECT_EQ(read_u16(arrays), 2u);
    EXPECT_EQ(read_u32(arrays + 16 + 80 + 0x44), ring);
    EXPECT_EQ(read_u32(arrays + 2576 + 0x54), ring + 768);
    EXPECT_EQ(read_u16(arrays + 2576 + 0x3C), 0u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(read_u32(arrays + 2576 * k + 8), state_block);
        EXPECT_EQ(read_u32(arrays + 2576 * k + 12), 0x805E0000u);
    }
    // The cut mark is cleared once it has been put into a record, so the same reset is not asked
    // for again.
    EXPECT_EQ(read_u8(voices + 0x61), 0u);
}

// Delay and tap times are given in milliseconds; length and tap_delays are the expected sample
// counts. reserved is the size of the delay memory in samples and caps the length.
struct Effect {
    const char* what;
    std::uint32_t rate, delay_ms, reserved;
    std::uint8_t taps;
    std::uint16_t tap_ms[2];
    std::uint8_t filter;
    std::uint32_t length;
    std::uint32_t tap_delays[2];
    std::int16_t coefficients[4];
};

TEST_F(AudioFrame, TheDelayEffectKeepsToItsRecordAndItsMemory) {
    // Lengths are whole blocks of 192 samples with one more than the time fills: 12 ms at 32000 is
    // 384 samples, two blocks, and becomes 576. Tap delays round up to a multiple of 4: 1000 ms at
    // 1001 is 1001 samples and becomes 1004.
    const Effect effects[] = {
        {"filter byte 2 takes the default", 32000, 12, 9600, 2, {10, 1}, 2, 576, {320, 32}, {0, 0, 0, 0x7FFF}},
        {"filter byte 1 takes the coefficients", 1001, 1000, 9600, 2, {1000, 0}, 1, 1152, {1004, 0}, {11, -22, 33, -44}},
        {"a delay longer than the memory is held to it", 32000, 1000, 960, 1, {5, 0}, 0, 960, {160, 0}, {0, 0, 0, 0x7FFF}},
        {"taps past eight are left out", 32000, 5, 9600, 255, {1, 2}, 0, 192, {32, 64}, {0, 0, 0, 0x7FFF}},
    };
    std::vector<std::string> releases;
    run([&] {
        write_u32(AudioDriver::delay_memory, delay_memory);
        for (const Effect& e : effects) {
            // Each effect is placed at the same address again, so the fill pattern below surrounds
            // the new record and any write beyond it can be seen.
            heap_next = heap;
            for (std::uint32_t k = 0; k < 0x200; k += 4) write_u32(heap + k, 0xA5A5A5A5u);
            write_u32(AudioDriver::output_rate, e.rate);
            write_u32(AudioDriver::delay_length, e.reserved);
            write_u16(params + 0x00, static_cast<std::uint16_t>(e.delay_ms));
            // Taps past the row's two get the times 3 to 8 ms, so the row that asks for 255 taps
            // finds usable values in all eight places.
            for (std::uint32_t k = 0; k < 8; ++k) write_u16(params + 0x02 + 2 * k, static_cast<std::uint16_t>(k < 2 ? e.tap_ms[k] : k + 1));
            for (std::uint32_t k = 0; k < 8; ++k) write_u8(params + 0x12 + k, static_cast<std::uint8_t>(0x10 + k));
            write_u8(params + 0x1A, e.taps);
            write_u8(params + 0x1B, 0x40);
            write_u8(params + 0x1C, e.filter);
            for (std::uint32_t k = 0; k < 4; ++k) write_u16(params + 0x1E + 2 * k, static_cast<std::uint16_t>((k % 2 ? -11 : 11) * static_cast<int>(k + 1)));
            set_args({params});
            call(func_80081868);
            const std::uint32_t d = heap;
            EXPECT_EQ(read_u32(AudioDriver::active_effect), d) << e.what;
            EXPECT_EQ(read_u32(d + 0), delay_memory) << e.what;
            EXPECT_EQ(read_u32(d + 4), e.length) << e.what;
            // Eight is the limit the record's layout sets: delays of 4 bytes from +0xC end at
            // +0x2C, where the gains begin. A ninth delay would overwrite the first gain.
            EXPECT_EQ(read_u16(d + 8), std::min<std::uint32_t>(e.taps, 8)) << e.what;
            EXPECT_EQ(read_u16(d + 0xA), 0x4000u) << e.what;
            for (std::uint32_t k = 0; k < std::min<std::uint32_t>(e.taps, 2); ++k) {
                EXPECT_EQ(read_u32(d + 0xC + 4 * k), e.tap_delays[k]) << e.what << " tap " << k;
                // Gains are given as one byte and stored in the high half of a 16-bit word, so
                // 0x10 becomes 0x1000. The 0x40 at +0x1B of the parameters turns into 0x4000 the
                // same way.
                EXPECT_EQ(read_u16(d + 0x2C + 2 * k), (0x10u + k) << 8) << e.what << " tap " << k;
            }
            for (std::uint32_t k = 0; k < 4; ++k)
                EXPECT_EQ(static_cast<std::int16_t>(read_u16(d + 0x40 + 2 * k)), e.coefficients[k]) << e.what << " " << k;
            // Nothing past the 72-byte record.
            for (std::uint32_t k = 72; k < 0x100; k += 4) EXPECT_EQ(read_u32(d + k), 0xA5A5A5A5u) << e.what << " +" << k;
            EXPECT_EQ(read_u32(AudioDriver::delay_position), 0u);
        }
        // The log is copied before the releases so that the final list shows the whole order, from
        // the first allocation to the last release.
        releases = calls;
        calls.clear();
        call(func_80081884);
        call(func_80081884);
        releases.insert(releases.end(), calls.begin(), calls.end());
        // No memory reserved at start-up: nothing is made.
        calls.clear();
        // A delay memory of 0 stands for none reserved. The call must then return without
        // allocating, which adds nothing to the list.
        write_u32(AudioDriver::delay_memory, 0);
        set_args({params});
        call(func_8007E494);
        releases.insert(releases.end(), calls.begin(), calls.end());
    });
    // Each new effect gives the one before back first; the release leaves
    // none active, and a second release does nothing.
    EXPECT_EQ(releases, (std::vector<std::string>{"allocate 72", "allocate 72", "release 0", "allocate 72", "release 0",
                                                  "allocate 72", "release 0", "release 0"}));
    EXPECT_EQ(read_u32(AudioDriver::active_effect), 0u);
}

TEST_F(AudioFrame, TheAudioThreadQueuesOneBufferPerEventUnlessSuspended) {
    constexpr std::uint32_t stop_byte = 0x805F1000u;
    std::vector<std::uint32_t> indices;
    std::uint32_t left_over = 0;
    // The audio routine loops on its queue, so it gets a thread with its own registers and stack.
    // The thread ends only once the routine returns on the stop message.
    const std::int32_t audio = make(2, 122, [this] {
        RegisterContext c{};
        c.r[mips::sp] = mips::addr(0x807D0000u);
        func_8007E280(rdram, &c);
        end_or_finish();
    });
    run([&] {
        write_u32(AudioDriver::output_rate, 32000);
        // The queue holds four messages. A message is an address, and the byte stored there tells
        // the thread what to do: 1 is a buffer event, 0xFF asks it to stop.
        set_args({AudioDriver::event_queue, AudioDriver::event_buffer, 4});
        call(osCreateMesgQueue_vantor);
        write_u8(AudioDriver::event_message, 1);
        write_u8(stop_byte, 0xFF);
        write_u8(AudioDriver::feed_suspended, 1);
        set_args({static_cast<std::uint32_t>(audio)});
        call(osStartThread_vantor);
        // The index is read straight after the send, so each entry shows the effect of that one
        // message. This relies on the audio thread having handled it before the sender runs on.
        const auto send = [&](std::uint32_t message) {
            set_args({AudioDriver::event_queue, message, 1});
            call(osSendMesg_vantor);
            indices.push_back(read_u8(AudioDriver::queued_index));
        };
        // Suspended: events and even the stop are swallowed.
        send(AudioDriver::event_message);
        send(stop_byte);
        write_u8(AudioDriver::feed_suspended, 0);
        send(AudioDriver::event_message);
        send(AudioDriver::event_message);
        // Not suspended this time, so the stop takes effect and the thread leaves its loop. The
        // index stays at 2.
        send(stop_byte);
        send(AudioDriver::event_message);  // nobody takes it now
        left_over = read_u32(AudioDriver::event_queue + veskor::os_mesg_queue::valid_offset);
    });
    EXPECT_EQ(read_u16(AudioDriver::ring_count), 16u);
    // The first two zeros are the swallowed messages, then 1 and 2 are the two events. The last
    // two entries are the stop and the event that stays in the queue, which is the one message
    // counted in left_over.
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(left_over, 1u);
    EXPECT_EQ(calls.front(), "allocate " + std::to_string(16 * 768));
}

}  // namespace
