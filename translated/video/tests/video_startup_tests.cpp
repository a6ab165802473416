// The video start-up on a game thread, with the retrace, scheduler and DP
// threads it starts running over the console OS services.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "retrace/retrace.h"
#include "video/video.h"
#include "vantor/os_routines.h"
#include "veskor/threads.h"
#include "video/tests/video_service_fixture.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t list = 0x80400000u;
constexpr std::uint32_t fb0 = 0x80600000u;
constexpr std::uint32_t fb1 = 0x80640000u;
constexpr std::uint32_t fb2 = 0x80680000u;
constexpr std::uint32_t ring = FramebufferRing::address;
constexpr std::uint32_t slots = vi_mode_slots;
constexpr std::uint32_t lock_queue = ring_lock_queue;

struct Start {
    std::int16_t width = 320, height = 240;
    std::uint16_t top = 0, bottom = 0;
    std::uint32_t bits = 16;
    bool variant = false, dither = false, divot = false, gamma = false, interlaced = false, single = false,
         second = false;
    std::uint32_t third = fb2;
    std::uint8_t interval = 2;
    bool threads_running = false;
};

class VideoStartTest : public video_test::VideoServiceTest {
protected:
    void SetUp() override {
        VideoServiceTest::SetUp();
        start_services();
    }

    void start_video(const Start& s) {
        write_words(list, {fb0, fb1, s.third});
        set_args({static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height), s.top, s.bottom});
        const std::uint32_t stack[] = {s.bits,   s.variant, s.dither, s.divot,   s.gamma,       s.interlaced,
                                       s.single, s.second,  s.bits > 23, list, s.interval, s.threads_running};
        for (std::size_t i = 0; i < std::size(stack); ++i) set_stack_arg(i, stack[i]);
        call(func_800148FC);
    }

    // Runs body on a game thread of the main thread's priority, beside an
    // idle thread as the game has one: someone must be ready while the
    // others wait for a retrace.
    void run(const std::function<void()>& body) {
        const std::int32_t runner = make(1, 9, [this, &body] {
            body();
            finish();
        });
        start(make(2, 0, [this, runner] {
            veskor::launch_thread(rdram, runner);
            veskor::park_forever(rdram);
        }));
        ASSERT_TRUE(wait_finished());
    }

    std::uint8_t state(std::uint32_t slot) const { return read_u8(ring + 0x12 + slot); }
    std::int32_t priority(std::uint32_t record) {
        return veskor::os_thread::priority(rdram, static_cast<std::int32_t>(record));
    }
};

TEST_F(VideoStartTest, FirstCallStartsTheThreadsAndShowsAClearedFrame) {
    write_bytes(fb0, std::vector<std::uint8_t>(320 * 240 * 2 + 16, 0xAA));
    write_u32(ring + 0x0C, 0x00070008u);  // ages keep their values
    std::uint32_t lock_tokens = 0;
    run([&] {
        start_video({.variant = true, .dither = true, .gamma = true});
        lock_tokens = read_u32(lock_queue + 0x08);
    });
    EXPECT_EQ(lock_tokens, 1u) << "the ring lock is free";
    EXPECT_EQ(read_u32(ring + 0x00), fb0);
    EXPECT_EQ(read_u32(ring + 0x04), fb1);
    EXPECT_EQ(read_u32(ring + 0x08), fb2);
    EXPECT_EQ(read_u8(ring + 0x15), 3u);
    EXPECT_EQ(read_u8(ring + 0x17), 2u);
    EXPECT_EQ(read_u32(ring + 0x0C), 0x00070008u);
    EXPECT_EQ(state(0), 5u) << "the cleared frame is on screen";
    EXPECT_EQ(state(1), 0u);
    EXPECT_EQ(state(2), 0u);

    const std::vector<std::uint8_t> cleared = read_bytes(fb0, 320 * 240 * 2 + 16);
    EXPECT_EQ(std::vector<std::uint8_t>(cleared.begin(), cleared.end() - 16), std::vector<std::uint8_t>(320 * 240 * 2, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(cleared.end() - 16, cleared.end()), std::vector<std::uint8_t>(16, 0xAA));

    struct Thread {
        const char* name;
        std::uint32_t record, stack_top;
        std::int32_t priority;
    };
    for (const Thread& t : {Thread{"retrace", retrace_thread, retrace_thread_stack, 0x75}, Thread{"scheduler", scheduler_thread, scheduler_thread_stack, 0x7A},
                            Thread{"DP", dp_thread, dp_thread_stack, 0x7A}}) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(priority(t.record), t.priority);
        EXPECT_EQ(veskor::os_thread::id(rdram, static_cast<std::int32_t>(t.record)), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(veskor::os_thread::initial_stack(rdram, static_cast<std::int32_t>(t.record))),
                  t.stack_top - 16);
    }

    // Variant on, second group off: R0. Its records came from the table's
    // record 0 (record 1 carries a marker x-scale).
    EXPECT_EQ(video_test::ntsc_mode[0], read_u32(slots));
    for (std::uint32_t r = 0; r < 4; ++r) EXPECT_EQ(read_u32(slots + 80 * r + 0x20), 512u) << "R" << r;
    // The screen passes through the flip and the mode before the features
    // are set, and a busy host shows retraces late: wait for the whole
    // start to be on screen, then say what the last update held.
    const auto started = [](const veskor::ViRegisters& v) {
        return v.origin == (fb0 & 0x1FFFFFFFu) && v.width == 320u && v.x_scale == 512u && v.y_scale == 1024u &&
               v.v_start == 0x002501FFu && v.status == 0x1300Eu;
    };
    video_test::wait_for_screen([&](const auto& updates) { return !updates.empty() && started(updates.back()); });
    const std::vector<veskor::ViRegisters> shown = video_test::updates();
    ASSERT_FALSE(shown.empty());
    const veskor::ViRegisters& screen = shown.back();
    EXPECT_EQ(screen.origin, fb0 & 0x1FFFFFFFu);
    EXPECT_EQ(screen.width, 320u);
    EXPECT_EQ(screen.x_scale, 512u);
    EXPECT_EQ(screen.y_scale, 1024u);
    EXPECT_EQ(screen.v_start, 0x002501FFu);
    EXPECT_EQ(screen.status, 0x1300Eu) << "dither filter and gamma on, divot off";
}

TEST_F(VideoStartTest, ThirtyTwoBitPixelsLeaveTheFilterAloneAndClearFourBytesAPixel) {
    write_bytes(fb0, std::vector<std::uint8_t>(320 * 240 * 4 + 16, 0xAA));
    run([&] { start_video({.bits = 32, .dither = true, .divot = true}); });
    EXPECT_EQ(read_u8(fb0 + 320 * 240 * 4 - 1), 0u);
    EXPECT_EQ(read_u8(fb0 + 320 * 240 * 4), 0xAAu);
    EXPECT_EQ(veskor::pending_vi_state().mode, rdram + (slots + 80 - 0x80000000u)) << "R1";
    // 0x311E with divot on and gamma off; the filter bits stay as the mode has them.
    EXPECT_EQ(veskor::pending_vi_state().control, 0x3116u);
}

TEST_F(VideoStartTest, LaterCallKeepsTheThreadsAndRebuildsTheRing) {
    run([&] {
        start_video({});
        // A call with the threads running must not make them again, which
        // would give the retrace thread back its first priority.
        set_args({0x8010E920u, 0x60});
        call(osSetThreadPri_vantor);
        call(func_800169F0);
        EXPECT_EQ(veskor::pending_vi_state().mode, rdram + (blank_mode - 0x80000000u)) << "blanked";
        call(func_800169D8);
        start_video({.width = 640, .height = 240, .single = true, .third = 0, .interval = 1, .threads_running = true});
    });
    EXPECT_EQ(priority(0x8010E920u), 0x60);
    EXPECT_EQ(read_u32(ring + 0x00), fb0);
    EXPECT_EQ(read_u32(ring + 0x04), fb0) << "one framebuffer in both slots";
    EXPECT_EQ(read_u8(ring + 0x15), 2u);
    EXPECT_EQ(read_u8(ring + 0x17), 1u);
    EXPECT_EQ(read_u32(slots + 0x08), 640u);
    EXPECT_EQ(read_u32(slots + 0x04) & 0x100u, 0u) << "640 wide: R0 loses bit 0x100";
    EXPECT_EQ(read_u32(slots + 80 + 0x04) & 0x100u, 0x100u);
}

}  // namespace
