// Start-up, shutdown and the entry points on real game threads, with the
// engine's callbacks as recording stand-ins and the image's sizing constants
// planted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "records/music.h"
#include "records/sound.h"
#include "records/sound_banks.h"
#include "common/game_hooks.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "halden/console_rdram.h"
#include "halden/rdram.h"
#include "vantor/os_routines.h"
#include "veskor/queues.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t rate_word = 0x80500000u, heap = 0x80600000u;

std::vector<std::string> calls;
std::uint32_t heap_next = heap;
std::uint8_t* test_rdram = nullptr;

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", v);
    return text;
}
std::uint32_t arg(RegisterContext* ctx, int n) { return mips::lo32(ctx->r[mips::a0 + n]); }

// The engine's allocator: blocks from `heap` up, 0 for one that the
// console's RDRAM cannot hold.
void allocate_stand_in(std::uint8_t*, RegisterContext* ctx) {
    // An alignment of 0 means 16 here. The next line rounds the start up: from 0x80600210 with
    // alignment 128 the block begins at 0x80600280.
    const std::uint32_t align = arg(ctx, 1) == 0 ? 16 : arg(ctx, 1);
    heap_next = (heap_next + align - 1) / align * align;
    // The end is computed in 64 bits, so a size near 4 GB cannot wrap round and appear to fit.
    // Sizes are rounded up to 16, so 520 bytes take 528.
    const std::uint64_t end = std::uint64_t{heap_next} + (std::uint64_t{arg(ctx, 0)} + 15) / 16 * 16;
    if (end > vantor::rdram_window_start + std::uint64_t{vantor::console_rdram_size}) {
        calls.push_back("allocate " + std::to_string(arg(ctx, 0)) + " " + std::to_string(arg(ctx, 1)) + " -> 0");
        ctx->r[mips::v0] = 0;
        return;
    }
    // The address after the arrow serves for reading a failed run; allocations() cuts it off
    // before tests compare.
    calls.push_back("allocate " + std::to_string(arg(ctx, 0)) + " " + std::to_string(arg(ctx, 1)) + " -> " + hex(heap_next));
    ctx->r[mips::v0] = mips::addr(heap_next);
    // Blocks are handed out upwards and never reused, since release_stand_in() just logs. Tests
    // that start the driver several times may have to move heap_next back themselves.
    heap_next = static_cast<std::uint32_t>(end);
}
void release_stand_in(std::uint8_t*, RegisterContext* ctx) { calls.push_back("release " + hex(arg(ctx, 0))); }
void register_stand_in(std::uint8_t*, RegisterContext* ctx) { calls.push_back("register " + hex(arg(ctx, 0))); }
void unregister_stand_in(std::uint8_t*, RegisterContext* ctx) { calls.push_back("unregister " + hex(arg(ctx, 0))); }
void wait_stand_in(std::uint8_t*, RegisterContext*) { calls.push_back("wait task"); }
// Each pass of the drain stands for one frame that renders a block.
int drain_passes = 0;
// Installed as the poll hook, this plays the part of the audio frames: the routine that waits for
// the countdown polls, and each poll lowers it by one. Nothing else in this fixture counts it
// down, and drain_passes tells how many polls were needed.
void drain_pass(std::uint8_t* rdram, RegisterContext*) {
    ++drain_passes;
    const std::uint32_t left = mips::load_u16(rdram, mips::addr(AudioDriver::drain_countdown));
    mips::sh(rdram, mips::addr(AudioDriver::drain_countdown), left - 1);
}

// Fixture that starts the driver against recording callbacks. The using-declarations make the
// base's helpers public, because the lambdas in the last test's table reach them through an
// AudioStartup reference from outside the class.
class AudioStartup : public veskor::testing::GameThreadTest {
public:
    using GameThreadTest::call;
    using GameThreadTest::set_args;
    using GameThreadTest::write_u16;
    using GameThreadTest::write_u32;

protected:
    // The log, the heap position and the pass count are globals, so they are reset for each test.
    // The base SetUp comes first because the planting and binding below need its RDRAM.
    void SetUp() override {
        GameThreadTest::SetUp();
        test_rdram = rdram;
        calls.clear();
        heap_next = heap;
        drain_passes = 0;
        translated::testing::bind_main_segment();
        translated::testing::plant_audio_sizing(rdram);
        GeneratedFunction* const slots[8] = {nullptr, wait_stand_in, register_stand_in, unregister_stand_in,
                                             nullptr, nullptr, allocate_stand_in, release_stand_in};
        audio_driver_test::bind_callbacks(rdram, slots);
        translated::support::game_hooks().poll_pass = drain_pass;
    }
    void TearDown() override {
        // The hooks object is shared by the whole process, so the default poll is put back; a
        // later test would otherwise count down RDRAM on each poll.
        translated::support::game_hooks().poll_pass = translated::support::yield_in_poll;
        GameThreadTest::TearDown();
    }

    // Runs the driver's full start-up on a game thread.
    void start_driver(std::uint32_t rate, std::uint32_t voices, std::uint32_t delay_ms, std::uint32_t flags) {
        // The rate is passed by address, not by value, so it has to be in RDRAM before the call.
        // The sizing test reads the word again afterwards.
        write_u32(rate_word, rate);
        run([&] {
            set_args({rate_word, voices, delay_ms, flags});
            call(func_80080D38);
        });
    }
    // Each scenario on a thread of its own; the ones before stay parked.
    void run(const std::function<void()>& body) {
        // The body is held by reference, which works because run() waits for finish() before it
        // returns. The number goes up with each call, as the earlier threads still exist and keep
        // theirs.
        start(make(next_thread++, 10, [this, &body] {
            body();
            finish();
        }));
        // A failed ASSERT here leaves run() alone, not the test that called it, so the test's
        // later checks still execute and may fail as well.
        ASSERT_TRUE(wait_finished());
    }
    int next_thread = 1;

    // Picks the allocator calls out of the log and cuts the address off, so "allocate 520 0 ->
    // 0x80600000" becomes "allocate 520 0". Expected lists then need not know where a block
    // landed.
    std::vector<std::string> allocations() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("allocate ", 0) == 0) out.push_back(c.substr(0, c.find(" ->")));
        return out;
    }
};

struct Sizing {
    std::uint32_t rate;
    bool large;
};
// gtest finds this overload by argument lookup and prints a failing row as "32000 large" instead
// of as raw bytes.
void PrintTo(const Sizing& c, std::ostream* os) { *os << c.rate << (c.large ? " large" : " small"); }
class StartupSizing : public AudioStartup, public ::testing::WithParamInterface<Sizing> {};

TEST_P(StartupSizing, SizesFollowTheImagesConstantsAsDoubleArithmeticGivesThem) {
    const Sizing row = GetParam();
    start_driver(row.rate, 5, 0, row.large ? 0x100000 : 0);
    const double rate = row.rate;
    // For 32000 Hz, small: 32000 / 192 / 60 * 1.5 = 4.17, cut to 4, plus 1 gives 5 records. With
    // the large flag the factor 2.5 gives 6.94, so 6 + 1 = 7.
    const auto records = static_cast<std::uint32_t>(rate / 192 / 60 * (row.large ? 2.5 : 1.5)) + 1;
    // For 32000 Hz, small, this is 11.1 cut to 11, and (11 + 1) * 5 voices = 60 header nodes.
    const auto k = static_cast<std::uint32_t>(rate / 192 * (row.large ? 6.0 : 4.0) / 60);
    // Adding 0.5 before the cut rounds to the nearest whole number: 32000 Hz gives 0.69 + 0.5 =
    // 1.19, so 1 block and 192 samples a tick.
    const auto ticks = static_cast<std::uint32_t>(rate / 192 / 240 + 0.5);
    EXPECT_EQ(read_u16(AudioDriver::records_per_frame), records);
    EXPECT_EQ(read_u16(AudioDriver::header_nodes_count), (k + 1) * 5);
    EXPECT_EQ(read_u32(AudioDriver::blocks_per_tick), ticks);
    EXPECT_EQ(read_u32(AudioDriver::tick_countdown), ticks);
    EXPECT_EQ(read_u32(AudioDriver::samples_per_tick), ticks * 192);
    EXPECT_EQ(read_u32(rate_word), row.rate);
    EXPECT_EQ(read_u32(AudioDriver::output_rate), row.rate);
    EXPECT_EQ(read_u16(AudioDriver::next_buffer), 0xFFFFu);
    const std::uint32_t h = (k + 1) * 5, m = 8 * 5;  // no mode flag: mode 1
    // Rates under 22051 get half the ring: 16 becomes 8, and 24 becomes 12. At 32000 Hz, small,
    // the ring takes 16 * 768 = 12288 bytes.
    const std::uint32_t ring = (row.large ? 24u : 16u) / (row.rate < 22051 ? 2 : 1);
    // In start-up's order; the audio thread (priority 122) takes its ring as
    // soon as it is started.
    EXPECT_EQ(allocations(), (std::vector<std::string>{
                                 "allocate 1024 128", "allocate " + std::to_string(ring * 768) + " 128",
                                 "allocate 520 0", "allocate " + std::to_string(records * 2576) + " 0",
                                 "allocate " + std::to_string(records * 2576) + " 0", "allocate 664 0",
                                 "allocate " + std::to_string(h * 24) + " 0", "allocate " + std::to_string(h * 20) + " 0",
                                 "allocate " + std::to_string(h * 256) + " 0", "allocate " + std::to_string(m * 1536) + " 0",
                                 "allocate " + std::to_string(m * 24) + " 0"}));
    EXPECT_EQ(read_u16(AudioDriver::ring_count), ring);
    // The registration has to come last, after the allocations above, so the callback is not
    // announced before its buffers exist.
    EXPECT_EQ(calls.back(), "register 0x80080604");
}

// 22050 and 22051 stand on either side of the rate at which the ring is halved.
INSTANTIATE_TEST_SUITE_P(Rates, StartupSizing,
                         ::testing::Values(Sizing{22050, false}, Sizing{22051, false}, Sizing{32000, false},
                                           Sizing{44100, false}, Sizing{22050, true}, Sizing{32000, true},
                                           Sizing{44100, true}));

TEST_F(AudioStartup, VoicesModesAndDelayTakeTheirClamps) {
    // The first line of fields is the input and the second the expected outcome: the clamped voice
    // count, the block nodes and the delay in samples. The delay rounds up to whole blocks of 192:
    // 100 ms at 32000 Hz is 3200 samples, which need 17 blocks, so 3264.
    struct Row {
        std::uint32_t voices, flags, delay_ms;
        std::uint32_t v, block_nodes, delay_samples;
    };
    // Mode: 0x80000 alone 0, none 1, 0x30000 2 (its 0x10000 wins).
    const Row rows[] = {Row{40, 0x80000, 0, 32, 4 * 32, 0}, Row{0, 0, 0, 0, 0, 0}, Row{3, 0x30000, 100, 3, 2 * 3, 3264},
                        Row{7, 0x40000, 1, 7, 3 * 7, 192}};
    // Each row's entry holds its allocations followed by two extra strings, the voice count and
    // the delay length. The loop after run() takes them off the end in reverse order.
    std::vector<std::vector<std::string>> seen;
    // The start-up again calls only what a game thread may; all rows on one.
    run([&] {
        for (const Row& row : rows) {
            calls.clear();
            write_u32(rate_word, 32000);
            set_args({rate_word, row.voices, row.delay_ms, row.flags});
            call(func_800814A0);
            seen.push_back(allocations());
            seen.back().push_back(std::to_string(read_u16(AudioDriver::voice_count)));
            // The length counts only while delay memory is held; without it the row reports 0,
            // whatever the length field contains.
            seen.back().push_back(std::to_string(read_u32(AudioDriver::delay_memory) != 0 ? read_u32(AudioDriver::delay_length) : 0));
            for (std::uint32_t i = 0; i < row.v; ++i) {
                // A voice record takes 104 bytes, the same factor as in the first allocation
                // checked below. Row 2 has no voices, so this loop does nothing for it.
                const std::uint32_t voice = read_u32(AudioDriver::voices) + 104 * i;
                EXPECT_EQ(read_u8(voice + SynthVoice::slot), 0xFFu);
                EXPECT_EQ(read_u8(voice + SynthVoice::state), 0u);
            }
        }
    });
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        std::vector<std::string> a = seen[r];
        const std::string delay = a.back();
        a.pop_back();
        const std::string v = a.back();
        a.pop_back();
        EXPECT_EQ(v, std::to_string(row.v)) << row.voices;
        EXPECT_EQ(a.front(), "allocate " + std::to_string(row.v * 104) + " 0") << row.voices;
        // This block is searched for anywhere in the list, as its position is not what the row
        // tests. Each node takes 24 bytes, so 32 voices in mode 0 need 4 * 32 * 24 = 3072.
        EXPECT_NE(std::find(a.begin(), a.end(), "allocate " + std::to_string(row.block_nodes * 24) + " 0"), a.end())
            << row.flags;
        EXPECT_EQ(delay, std::to_string(row.delay_samples)) << row.delay_ms;
        if (row.delay_samples != 0) {
            // A sample takes 2 bytes, so 3264 samples need 6528, and the delay buffer is the last
            // block allocated.
            EXPECT_EQ(a.back(), "allocate " + std::to_string(row.delay_samples * 2) + " 0");
        }
    }
}

TEST_F(AudioStartup, EntryPointsStartTheLayersAndStopsReleaseInOrder) {
    std::vector<std::string> after_start, after_stop, after_second_stop, after_full_stop;
    // The flag is sampled four times: after the start, the stop, the second start and the full
    // stop. emptied, like lists_left and streaming below, begins with a value the final checks
    // reject, so a body that never ran cannot pass them.
    std::uint32_t initialised[4] = {}, drained = 0, dma_left = 0, emptied = 1, last_slot = 0, rate = 0;
    std::uint32_t lists_left = 1;
    std::vector<std::string> expected_releases, expected_full;
    std::uint32_t streaming = 2;
    run([&] {
        // The emitter and listener lists held records: emptied.
        write_u32(PositionalSound::emitters, 0x805F0000u);
        write_u32(PositionalSound::listeners, 0x805F0100u);
        // What the registries and the voice table held before: emptied and reset.
        write_u32(SoundRegistries::macro_count, 3);
        write_u32(SoundRegistries::effect_table_count, 2);
        write_u16(SoundBankStack::count, 7);
        // The last voice slot gets a live-looking id, which shows whether the reset reaches the
        // end of the table; it must read 0xFFFFFFFF afterwards.
        write_u32(SoundVoiceRecord::at(31) + SoundVoiceRecord::voice_id, 0x00050007u);
        write_u8(StreamVoiceRecord::at(0) + StreamVoiceRecord::state, 1);
        write_u8(StreamVoiceRecord::at(31) + StreamVoiceRecord::state, 1);
        // First start: 40 voices are stored as 32.
        set_args({32000, 40, 6, 4});
        set_stack_arg(0, 0x10000 | 50);  // delay 50 ms: the low half
        set_stack_arg(1, 0);
        call(func_80087100);
        EXPECT_EQ(v0(), 0u);
        initialised[0] = read_u8(AudioDriver::initialised);
        after_start = calls;
        // OR-ing the two list heads gives 0 only if both are empty.
        lists_left = read_u32(PositionalSound::emitters) | read_u32(PositionalSound::listeners);
        streaming = read_u8(StreamVoiceRecord::at(0) + StreamVoiceRecord::state) +
                    read_u8(StreamVoiceRecord::at(31) + StreamVoiceRecord::state);
        emptied = read_u32(SoundRegistries::macro_count) + read_u32(SoundRegistries::effect_table_count) +
                  read_u16(SoundBankStack::count);
        last_slot = read_u32(SoundVoiceRecord::at(31) + SoundVoiceRecord::voice_id);
        rate = read_u32(AudioDriver::voice_output_rate);
        // Reads the block addresses now, while the driver still holds them, so the expected
        // releases are written down before the stop can change the pointers.
        const auto held = [&](std::uint32_t at) { return "release " + hex(read_u32(at)); };
        expected_releases = {"unregister 0x80080604", held(AudioDriver::delay_memory)};
        // The ring and the thread stack are missing from this list, because this stop keeps the
        // audio thread and what it uses.
        for (const std::uint32_t at : {AudioDriver::dma_list, AudioDriver::header_buffers, AudioDriver::header_nodes,
                                       AudioDriver::block_nodes, AudioDriver::block_buffers, AudioDriver::record_arrays,
                                       AudioDriver::record_arrays + 4, AudioDriver::voices_to_release,
                                       AudioDriver::state_block})
            expected_releases.push_back(held(at));
        // The stop that keeps the thread drains one ring lap first.
        calls.clear();
        // The drain polls until the countdown reaches 0, and each poll runs drain_pass(). The ring
        // has 16 buffers at 32000 Hz, so 16 passes are expected.
        call(func_800872EC);
        drained = static_cast<std::uint32_t>(drain_passes);
        initialised[1] = read_u8(AudioDriver::initialised);
        after_stop = calls;
        calls.clear();
        // The driver is already down, so a repeated stop must make no callback at all; a second
        // release of the same blocks would show in the log.
        call(func_800872EC);
        after_second_stop = calls;
        // Start again, then a full stop with a task and a DMA batch owed.
        set_args({32000, 8, 1, 1});
        // This start asks for no delay, so the full stop has no delay memory to release and the
        // list below leaves it out.
        set_stack_arg(0, 0);
        set_stack_arg(1, 0);
        call(func_80087214);
        initialised[2] = read_u8(AudioDriver::initialised);
        write_u8(AudioDriver::task_pending, 1);
        // The pending flag and the queued message belong together: the stop waits on the queue
        // when a batch is owed, so the message is sent beforehand to let that wait end.
        write_u8(AudioDriver::dma_pending, 1);
        set_args({AudioDriver::dma_queue, 0, 0});
        call(osSendMesg_vantor);
        // The wait for the task stands before the first release, since the blocks may not go while
        // a task could still use them. The ring and the thread stack come last.
        expected_full = {"unregister 0x80080604", "wait task"};
        for (const std::uint32_t at : {AudioDriver::dma_list, AudioDriver::header_buffers, AudioDriver::header_nodes,
                                       AudioDriver::block_nodes, AudioDriver::block_buffers, AudioDriver::record_arrays,
                                       AudioDriver::record_arrays + 4, AudioDriver::voices_to_release,
                                       AudioDriver::state_block, AudioDriver::ring, AudioDriver::thread_stack})
            expected_full.push_back(held(at));
        calls.clear();
        call(func_800871D8);
        initialised[3] = read_u8(AudioDriver::initialised);
        after_full_stop = calls;
        // Counts the messages left in the queue; 0 means the stop took the completion and did not
        // just clear the flag.
        dma_left = read_u32(AudioDriver::dma_queue + veskor::os_mesg_queue::valid_offset);
    });
    EXPECT_EQ(initialised[0], 1u);
    // These two values come from the second start, which asked for 8 voices and not the 40 of the
    // first one.
    EXPECT_EQ(read_u8(AudioDriver::engine_voice_count), 8u);
    EXPECT_EQ(read_u8(AudioDriver::music_voice_limit), 1u);
    ASSERT_FALSE(after_start.empty());
    EXPECT_EQ(after_start.back(), "register 0x80080604");
    // The music reset: every player free, the node pool threaded from its
    // first node.
    EXPECT_EQ(read_u32(NoteNode::free_head), NoteNode::pool);
    // The last node's link must be 0, or a walk along the free list would run past the pool.
    EXPECT_EQ(read_u32(NoteNode::at(NoteNode::count - 1) + NoteNode::next), 0u);
    for (std::uint32_t n = 0; n < MusicPlayer::count; ++n) EXPECT_EQ(read_u8(MusicPlayer::at(n) + MusicPlayer::free), 1u) << n;
    EXPECT_EQ(lists_left, 0u);
    EXPECT_EQ(streaming, 0u) << "the streams were not stopped";
    // The voice layer's reset gave every channel owner entry up.
    EXPECT_EQ(read_u8(ChannelOwners::table), ChannelOwners::none);
    // The first and the last entry stand for the whole range: the start of the table and the final
    // slot of its unassigned part.
    EXPECT_EQ(read_u8(ChannelOwners::unassigned + 31), ChannelOwners::none);
    EXPECT_EQ(emptied, 0u);
    EXPECT_EQ(last_slot, 0xFFFFFFFFu);
    EXPECT_EQ(rate, 32000u);
    EXPECT_EQ(drained, 16u);
    EXPECT_EQ(initialised[1], 0u);
    EXPECT_EQ(after_stop, expected_releases);
    // An empty log proves that the repeated stop neither unregistered nor released anything.
    EXPECT_TRUE(after_second_stop.empty());
    EXPECT_EQ(initialised[2], 1u);
    // The batch's completion is taken where shutdown waits for it.
    EXPECT_EQ(after_full_stop, expected_full);
    EXPECT_EQ(read_u8(AudioDriver::dma_pending), 0u);
    EXPECT_EQ(dma_left, 0u);
    EXPECT_EQ(initialised[3], 0u);
}

TEST_F(AudioStartup, AnAllocationTheEngineCannotServeStopsWithItsSize) {
    // Replaces the allocator with one that returns 0. The size in the message, 0x208, is 520, the
    // block that the sizing test sees as "allocate 520 0".
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            vantor::bind_function_address(audio_driver_test::callback_code + 0x600, [](std::uint8_t*, RegisterContext* ctx) {
                ctx->r[mips::v0] = 0;
            });
            write_u32(rate_word, 32000);
            set_args({5, 32000});
            call(func_8007E670);
        },
        ::testing::ExitedWithCode(1), "func_8007E670: the engine's allocator has no block of the size 0x00000208");
}

// What game code and mods may pass: the clamps hold and nothing faults.
TEST_F(AudioStartup, AnyCountsRatesDelaysAndFlagsStartWithoutAFault) {
    struct Row {
        std::uint32_t rate, voices, delay_ms, flags;
    };
    // The rows push each argument to an extreme: rate 0 and 1, counts of 0, 33, 255 and
    // 0xFFFFFFFF, the longest 16-bit delay, and no flags or all of them.
    const Row rows[] = {{0, 255, 0xFFFF, 0xFFFFFFFF}, {44100, 0xFFFFFFFF, 2000, 0}, {1, 0, 0, 0x100000},
                        {22050, 33, 1, 0x80000}};
    std::vector<std::uint32_t> records, voices;
    run([&] {
        for (const Row& row : rows) {
            // The heap goes back to its start for each row, so blocks from earlier rows cannot
            // make a later one run out of memory.
            heap_next = heap;
            write_u32(rate_word, row.rate);
            set_args({rate_word, row.voices, row.delay_ms, row.flags});
            call(func_800814A0);
            records.push_back(read_u16(AudioDriver::records_per_frame));
            voices.push_back(read_u16(AudioDriver::voice_count));
        }
    });
    // 255, 0xFFFFFFFF and 33 are cut to 32 and 0 stays 0. The clamp has to compare unsigned, as
    // 0xFFFFFFFF read as -1 would slip under the limit.
    EXPECT_EQ(voices, (std::vector<std::uint32_t>{32, 32, 0, 32}));
    EXPECT_EQ(records[0], 1u);  // rate 0: one record a frame
}

// A rate or a delay whose blocks no console's RDRAM holds (0x7FFFFFFF Hz,
// 0xFFFF ms at 44100 Hz: 5.8 MB) gets 0 from the engine's allocator and
// stops with the routine and the size, never running past the memory.
TEST_F(AudioStartup, AStartNeedingMoreThanTheConsolesMemoryStopsAtTheAllocator) {
    struct Row {
        std::uint32_t rate, voices, delay_ms, flags;
        const char* message;
    };
    // The rows fail in different routines: the huge rate already in func_8007E670, the long delay
    // in func_80080AE4. The messages stop after "0x", so the exact size is left open.
    const Row rows[] = {
        {0x7FFFFFFF, 1, 0, 0x40000, "func_8007E670: the engine's allocator has no block of the size 0x"},
        {44100, 32, 0xFFFF, 0, "func_80080AE4: the engine's allocator has no block of the size 0x"},
    };
    // The child starts the engine's threads: a child that is a fork of this
    // process, whose own threads are running, may not start threads under
    // the thread checker; a fresh start of the program may.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        // The driver start goes through run() inside the child, because it needs a game thread
        // there. The exit ends the child process and leaves this one to go on with the next row.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                run([&] {
                    heap_next = heap;
                    write_u32(rate_word, row.rate);
                    set_args({rate_word, row.voices, row.delay_ms, row.flags});
                    call(func_800814A0);
                });
            },
            ::testing::ExitedWithCode(1), row.message);
    }
}

// Records, lists and modes outside their tables stop with the place.
TEST_F(AudioStartup, RecordsAndListsOutsideTheirTablesStopWithAClearMessage) {
    // Each row sets up one bad value and makes the call through the fixture it is handed. The
    // message names the routine and the offending value, so a stop for some other reason does not
    // pass.
    struct Row {
        const char* what;
        std::function<void(AudioStartup&)> plant_and_call;
        const char* message;
    };
    const Row rows[] = {
        {"a rate word outside RDRAM",
         [](AudioStartup& t) {
             t.set_args({0x7FFFFFF0u, 4, 0, 1});
             t.call(func_80080AE4);
         },
         "func_80080AE4: record outside RDRAM at 0x7FFFFFF0"},
        {"a start-up mode past the table",
         [](AudioStartup& t) {
             t.set_args({4, 32000, 7});
             t.call(func_8007E8F0);
         },
         "func_8007E8F0: no block-cache size for the start-up mode 0x00000007"},
        {"records outside RDRAM",
         [](AudioStartup& t) {
             // The count pointer is valid and the record pointer is not, so the stop can be traced
             // to the records alone.
             t.write_u32(AudioDriver::current_count, AudioDriver::record_counts);
             t.write_u32(AudioDriver::current_records, 0x7FFFF000u);
             t.set_args({0x80400000u, 0});
             t.call(func_80080280);
         },
         "func_80080280: record outside RDRAM at 0x7FFFF000"},
        {"a record of 40 entries",
         [](AudioStartup& t) {
             t.write_u32(AudioDriver::current_count, AudioDriver::record_counts);
             t.write_u32(AudioDriver::current_records, 0x80400000u);
             // The record's first halfword is its entry count. 40 is over the limit of 32 and
             // appears in the message as 0x28.
             t.write_u16(0x80400000u, 40);
             t.set_args({0x80400000u, 0});
             t.call(func_80080280);
         },
         "func_80080280: a record holds more than 32 entries: 0x00000028"},
        {"effect parameters outside RDRAM",
         [](AudioStartup& t) {
             t.write_u32(AudioDriver::delay_memory, 0x80400000u);
             t.set_args({0x7FFFFFF8u});
             t.call(func_8007E494);
         },
         "func_8007E494: record outside RDRAM at 0x7FFFFFF8"},
    };
    for (const Row& row : rows) {
        // Each row runs in its own child process, so the values it plants in RDRAM do not reach
        // the next row.
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                row.plant_and_call(*this);
            },
            ::testing::ExitedWithCode(1), row.message)
            << row.what;
    }
}

}  // namespace
