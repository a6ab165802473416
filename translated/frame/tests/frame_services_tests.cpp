/*
 * Runs the frame services' translated routines against game memory and checks what they leave in
 * registers and memory. Simple routines are called directly: the test plants their inputs, then
 * reads v0, f0 or the changed memory. Routines that block or do not return run on game threads
 * instead, where thread priorities decide who runs next and a logged trace or a watched byte shows
 * how far they got. Sentinel values planted beforehand separate a real write from a stale one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/queues.h"
#include "veskor/timers.h"
#include "veskor/vi.h"

using namespace translated::records;

namespace {

namespace fr = translated::frame;

class FrameServicesTest : public veskor::testing::GameThreadTest {
protected:
    std::uint32_t next_random() {
        call(func_80003B60);
        return v0();
    }

    // Starts the scenario at `first` and waits until a game thread has
    // written the byte: a halted or parked thread never hands control back,
    // so a look-out reads it on the game side.
    bool start_until_byte(std::int32_t first, std::uint32_t address, std::uint8_t value) {
        return start_and_watch(first, [this, address, value] { return read_u8(address) == value; });
    }

    // Runs the halt routine on a game thread with the format planted, until
    // the byte at `address` is `value`.
    bool halt_with(const std::string& format, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                   std::uint32_t address, std::uint8_t value) {
        // The formatted output reaches its output routine by address.
        vantor::bind_function_address(prout_sprintf_vram, proutSprintf);
        sdk_test::plant_format_image(rdram);
        write_cstring(halt_format, format);
        // The routine is expected not to return, so success shows only through the watched byte.
        // That byte must not already hold `value`, or the wait could end before the routine has
        // run; callers fill the area with 0xEE first.
        std::int32_t thread = make(1, 10, [this, a0, a1, a2] {
            set_args({a0, a1, a2});
            call(func_80002D4C);
            ADD_FAILURE() << "the halt routine returned";
        });
        return start_until_byte(thread, address, value);
    }
};

TEST_F(FrameServicesTest, SeedOneGivesTheGameFirstNumber) {
    write_u32(random_seed, 1);
    // One step multiplies the seed by 0xA8351D63, so seed 1 becomes the multiplier itself. Its
    // bits 6 to 20 are (0xA8351D63 >> 6) & 0x7FFF = 0x5475.
    EXPECT_EQ(next_random(), 0x5475u);
    EXPECT_EQ(read_u32(random_seed), 0xA8351D63u);
}

TEST_F(FrameServicesTest, SeedZeroStaysZero) {
    set_args({0});
    call(func_80003B90);
    // Zero is a fixed point of a purely multiplicative step: no added constant ever moves the seed
    // away from it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(next_random(), 0u);
    EXPECT_EQ(read_u32(random_seed), 0u);
}

TEST_F(FrameServicesTest, NumbersAreBitsSixToTwentyOfTheSeedSequence) {
    set_args({0x12345678u});
    call(func_80003B90);
    std::uint32_t seed = 0x12345678u;
    for (int i = 0; i < 8; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which keeps this model in step with the 32-bit
        // seed in memory.
        seed *= 0xA8351D63u;
        std::uint32_t number = next_random();
        EXPECT_EQ(number, (seed >> 6) & 0x7FFFu) << "step " << i;
        EXPECT_LE(number, 0x7FFFu);
    }
    EXPECT_EQ(read_u32(random_seed), seed);
}

TEST_F(FrameServicesTest, ResetPendingIsTheByteAlone) {
    // Fills the whole aligned word around the byte with ones, so a read wider than one byte would
    // return neither 0 nor 1.
    write_u32(reset_pending & ~3u, 0xFFFFFFFFu);
    for (std::uint8_t value : {0, 1}) {
        write_u8(reset_pending, value);
        call(func_80001D80);
        EXPECT_EQ(v0(), value);
    }
}

// One row of the table: the standard planted, the index it must give, and where the matching frame
// time lies. Only index 1 has a frame time of its own; 0, 2 and the untouched 0x55 share the
// other.
struct Standard {
    std::uint32_t standard;
    std::uint8_t index;  // before: 0x55
    std::uint32_t frame_time_address;
};

// Standard 3 is none the game knows: the index keeps its old value.
const Standard standards[] = {
    {1, 0, frame_time_other},
    {0, 1, frame_time_index1},
    {2, 2, frame_time_other},
    {3, 0x55, frame_time_other},
};

TEST_F(FrameServicesTest, StandardSetsTheIndexAndTheFrameTime) {
    translated::testing::plant(
        rdram, {translated::testing::float_datum(frame_time_other, 0.5f, "ours: tells the two frame times apart"),
                translated::testing::float_datum(frame_time_index1, 0.75f, "ours: tells the two frame times apart")});
    for (const Standard& s : standards) {
        SCOPED_TRACE(::testing::Message() << "standard " << s.standard);
        write_u8(tv_index, 0x55);
        write_u32(tv_standard, s.standard);
        // The order matters: this call derives the index from the standard, and the two calls
        // below work from the stored index.
        call(func_80002E98);
        EXPECT_EQ(read_u8(tv_index), s.index);
        call(func_80002DFC);
        EXPECT_EQ(v0(), s.index);
        // A value that neither planted frame time has, so a routine that leaves f0 alone cannot
        // pass.
        mips::set_fpr_s(&ctx, 0, -1.0f);
        call(func_80002DD0);
        EXPECT_EQ(mips::fpr_s(&ctx, 0), read_float(s.frame_time_address));
    }
}

// The count runs from the time base; a previous count just below 2^32 makes
// the difference cross the wrap. The result is microseconds when the divisor
// is the count rate, and must lie between the values at the two bracketing reads.
TEST_F(FrameServicesTest, ElapsedTimeAcrossTheCountWrap) {
    constexpr std::uint32_t before_wrap = 0x10000;
    // Gives 0xFFFF0000. With a count of 0x500 the 32-bit difference is 0x500 - 0xFFFF0000 =
    // 0x10500, that is, the count plus before_wrap.
    write_u32(previous_count, 0u - before_wrap);
    // The divisor is 64 bits wide with its high word first, so the rate goes into the second word.
    write_u32(elapsed_divisor, 0);
    write_u32(elapsed_divisor + 4, static_cast<std::uint32_t>(veskor::ticks_per_second));
    // Truncates to nanoseconds and then to microseconds. The product fits 64 bits for differences
    // of this size: 2^32 times 10^9 is about 4.3 * 10^18.
    auto micros = [](std::uint64_t d) { return d * 1000000000ull / veskor::ticks_per_second / 1000; };
    std::uint32_t low = veskor::tick_count32();
    call(func_80002E0C);
    std::uint32_t high = veskor::tick_count32();
    // Keeps the bounds ordered: if the count wrapped between the two reads, `high` would be
    // smaller than `low`.
    ASSERT_LT(low, 0xF0000000u) << "the count itself is near its wrap";
    EXPECT_GE(v0(), micros(std::uint64_t{low} + before_wrap));
    EXPECT_LE(v0(), micros(std::uint64_t{high} + before_wrap));
    EXPECT_GE(read_u32(previous_count), low);
    EXPECT_LE(read_u32(previous_count), high);
}

TEST_F(FrameServicesTest, WaitTakesOneMessageFromItsQueue) {
    write_words(audio_done_queue, {0, 0, 0, 0, 2, 0x80310000u});
    // The waiter outranks the sender, so it blocks on the empty queue first and takes over again
    // as soon as message 7 arrives. It then finishes the scenario before the sender can post 8.
    std::int32_t waiter = make(1, 20, [this] {
        log("wait");
        call(func_80001E68);
        log("woken");
        finish();
    });
    std::int32_t sender = make(2, 10, [this] {
        log("send");
        veskor::post_message(rdram, mips::addr(audio_done_queue), 7, 0);
        veskor::post_message(rdram, mips::addr(audio_done_queue), 8, 0);
        ADD_FAILURE() << "the waiter did not take the first message";
        finish();
    });
    // At the lowest priority the starter is preempted by each thread it launches, so "wait" is
    // logged before the sender exists as a running thread.
    std::int32_t starter = make(3, 1, [this, waiter, sender] {
        veskor::launch_thread(rdram, waiter);
        veskor::launch_thread(rdram, sender);
        veskor::park_forever(rdram);
    });
    start(starter);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"wait", "send", "woken"}));
    EXPECT_EQ(read_u32(audio_done_queue + veskor::os_mesg_queue::valid_offset), 0u);
}

TEST_F(FrameServicesTest, HaltWritesTheMessageInTheOrderFirstThirdSecond) {
    write_bytes(halt_area, std::vector<std::uint8_t>(halt_area_size, 0xEE));
    write_cstring(0x80310000u, "disk");
    const std::string message = "disk|7|9";
    // The arguments are a0 = the string, a1 = 9, a2 = 7, yet the text reads 7 before 9: the third
    // argument fills the second place. The watched byte is the last character, at offset 7 of the
    // 8.
    ASSERT_TRUE(halt_with("%s|%d|%d", 0x80310000u, 9, 7,
                          halt_area + static_cast<std::uint32_t>(message.size()) - 1, '9'));
    EXPECT_EQ(read_cstring(halt_area), message);
    // Only the message and its terminator are touched.
    EXPECT_EQ(read_u8(halt_area + static_cast<std::uint32_t>(message.size()) + 1), 0xEEu);
}

TEST_F(FrameServicesTest, HaltCutsALongMessageAtTheCode) {
    write_bytes(halt_area, std::vector<std::uint8_t>(halt_area_size, 0xEE));
    write_u32(0x80000400u, 0x3C1A8000u);
    write_u32(0x80000404u, 0x275A0000u);
    std::string text(300, 'x');
    // A repeating alphabet instead of one letter, so a shifted copy shows up in the comparison.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    write_cstring(0x80310000u, text);
    // The cut message fills the area to its last byte and leaves no room for a terminator, hence
    // the comparison by bytes and not as a string. The two words planted at 0x80000400 must
    // survive.
    const std::uint32_t last = halt_area + halt_area_size - 1;
    ASSERT_TRUE(halt_with("%s", 0x80310000u, 0, 0, last, static_cast<std::uint8_t>(text[halt_area_size - 1])));
    std::vector<std::uint8_t> expected(text.begin(), text.begin() + halt_area_size);
    EXPECT_EQ(read_bytes(halt_area, halt_area_size), expected);
    EXPECT_EQ(read_u32(0x80000400u), 0x3C1A8000u);
    EXPECT_EQ(read_u32(0x80000404u), 0x275A0000u);
}

// ---- the reset watcher ------------------------------------------------------------

struct ResetCase {
    std::uint32_t standard;
    std::uint32_t mode;  // 0: no mode is set
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResetCase.
void PrintTo(const ResetCase& c, std::ostream* os) { *os << "standard " << c.standard << " mode " << c.mode; }

class ResetWatcherTest : public FrameServicesTest, public ::testing::WithParamInterface<ResetCase> {};

// The pre-reset message never comes in this system, so the test posts it
// itself. The watcher parks at the highest priority afterwards; the test sees
// its last effect, rumble off, from outside.
TEST_P(ResetWatcherTest, MessageMarksTheResetSetsTheModeBlacksAndStopsRumble) {
    const ResetCase c = GetParam();
    write_u32(tv_standard, c.standard);
    // Taken before any thread runs, as the reference for standard 3, where the mode must stay as
    // it was.
    const veskor::PendingViState before = veskor::pending_vi_state();
    std::int32_t watcher = make(1, 127, [this] {
        call(func_80001D90);
        ADD_FAILURE() << "the watcher returned";
    });
    std::int32_t poster = make(2, 10, [this, watcher] {
        // The watcher, at priority 127, runs at once and blocks on its queue; only then does the
        // poster go on. A flag already set here would mean that it did not wait for the message.
        veskor::launch_thread(rdram, watcher);
        log(read_u8(reset_pending) == 0 ? "waiting" : "early");
        veskor::post_message(rdram, mips::addr(reset_queue), 0, 0);
        ADD_FAILURE() << "the watcher did not take over";
        finish();
    });
    // Rumble off is the last effect, so once it is seen the flag, the mode and the black bit can
    // be checked too.
    ASSERT_TRUE(start_until_byte(poster, rumble_off, 1));
    EXPECT_EQ(trace, std::vector<std::string>{"waiting"});
    EXPECT_EQ(read_u8(reset_pending), 1u);
    const veskor::PendingViState after = veskor::pending_vi_state();
    if (c.mode != 0) {
        EXPECT_EQ(after.mode, mips::host_address(rdram, mips::addr(c.mode)));
    } else {
        EXPECT_EQ(after.mode, before.mode);
    }
    EXPECT_NE(after.state_flags & veskor::vi_state_black, 0u);
}

INSTANTIATE_TEST_SUITE_P(Standards, ResetWatcherTest,
                         ::testing::Values(ResetCase{1, vi_mode_standard1}, ResetCase{0, vi_mode_standard0},
                                           ResetCase{2, vi_mode_standard2}, ResetCase{3, 0}));

}  // namespace
