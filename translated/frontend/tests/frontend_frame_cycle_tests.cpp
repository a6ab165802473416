// The front end's frame step as a whole routine on a game thread, over the
// real frame statistics: the timing record lives in the routine's own
// frame, the frame counter counts each call, and the step is the frame's
// submission time rounded to the display periods within the limits.
#include <gtest/gtest.h>

#include <functional>

#include "display_list/tests/display_list_support.h"
#include "frontend/frontend.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/frame_cycle.h"
#include "records/framebuffer_ring.h"
#include "records/frontend.h"
#include "records/game_progress.h"

namespace {

using namespace display_list_test;

constexpr float fraction = 0.25f, lower = 1.0f / 120.0f, upper = 4.0f / 120.0f;

class FrontendFrameStep : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        // The records as the graphics set-up leaves them, with no frame
        // submitted yet.
        write_bytes(RenderState::address, std::vector<std::uint8_t>(0x100, 0));
        write_bytes(FramebufferRing::address, std::vector<std::uint8_t>(0x40, 0));
        write_u32(RenderState::at(RenderState::statistics_mark), 0xFFFFFFFFu);
        write_u32(RenderState::at(RenderState::previous_retrace), 0xFFFFFFFFu);
        write_u32(FramebufferRing::at(FramebufferRing::flip_ticks), 0xFFFFFFFFu);
        write_u8(FramebufferRing::at(FramebufferRing::frame_interval), 1);
        write_words(ring_lock_queue, {0, 0, 1, 0, 1, ring_lock_buffer});
        translated::testing::plant(rdram, frame_game_data());
        write_u8(tv_index, 0);
        write_float(FrameStepLimits::rounding_fraction, fraction);
        write_float(FrameStepLimits::lower, lower);
        write_float(FrameStepLimits::upper, upper);
    }

    void run(const std::function<void()>& body) {
        start(make(1, 10, [this, &body] {
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

    float remainder_of(float t, float p) {
        mips::set_fpr_s(&ctx, 12, t);
        mips::set_fpr_s(&ctx, 14, p);
        call(func_80017DC0);
        return mips::fpr_s(&ctx, 0);
    }
};

TEST_F(FrontendFrameStep, EachCallRoundsTheSubmissionTimeAndCountsTheFrame) {
    const float period = frame_period / period_divisor;
    // Retrace intervals of 1.0, 1.4, 2.0, 2.6, 30 periods and none at all.
    const std::uint32_t one = ticks_per_second / 120;
    const std::uint32_t intervals[] = {one, one * 14 / 10, 2 * one, one * 26 / 10, 30 * one, 0};
    write_u32(game_frame_counter, 41);
    run([&] {
        std::uint32_t calls = 0;
        for (std::uint32_t ticks : intervals) {
            SCOPED_TRACE(ticks);
            write_u32(RenderState::at(RenderState::retrace_interval), ticks);
            const std::uint32_t record = static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x48 + 0x18;
            call(ovl1_func_800BD404);
            const float step = mips::fpr_s(&ctx, 0);
            const float t = read_float(record + FrameStatistics::submission_seconds);
            const float p = read_float(record + FrameStatistics::frame_period);
            const float r = remainder_of(t, p);
            ++calls;
            EXPECT_EQ(p, period) << "the statistics were written into the routine's frame";
            EXPECT_EQ(t, static_cast<float>(ticks) / static_cast<float>(ticks_per_second));
            EXPECT_EQ(step, translated::frontend::rounded_frame_time(t, p, r, fraction, lower, upper));
            EXPECT_GE(step, lower);
            EXPECT_LE(step, upper);
            EXPECT_EQ(read_u32(game_frame_counter), 41 + calls);
        }
    });
}

}  // namespace
