// The front end's frame step as a whole routine on a game thread, over the
// real frame statistics: the timing record lives in the routine's own
// frame, the frame counter counts each call, and the step is the frame's
// submission time rounded to the display periods within the limits.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/frontend.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "math/math.h"
#include "records/game_progress.h"

namespace {

using namespace frontend_test;
using namespace translated::records;
using display_list_test::frame_period;
using display_list_test::period_divisor;
using display_list_test::ticks_per_second;

class FrontendFrameStep : public FrontendFrameTest {
protected:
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
            EXPECT_EQ(step, translated::frontend::rounded_frame_time(t, p, r, step_fraction, step_lower, step_upper));
            EXPECT_GE(step, step_lower);
            EXPECT_LE(step, step_upper);
            EXPECT_EQ(read_u32(game_frame_counter), 41 + calls);
        }
    });
}

}  // namespace
