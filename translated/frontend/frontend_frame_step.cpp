// The front end's frame step: the last frame's time rounded to whole
// display periods within fixed limits, so that animations move in even
// steps at a steady rate and do not leap after a stall.
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frontend/frontend.h"
#include "math/math.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;

namespace translated::frontend {

namespace {

float rounded_to_periods(float t, float p, float r, float fraction) {
    // An unordered compare takes the plain time, as r <= 0 does.
    if (!(r > 0.0f)) return t;
    if (fraction > r / p) return t - r;
    return (t + p) - r;
}

}  // namespace

float rounded_frame_time(float t, float p, float r, float fraction, float lower) {
    const float step = rounded_to_periods(t, p, r, fraction);
    return step <= 0.0f ? lower : step;
}

float rounded_frame_time(float t, float p, float r, float fraction, float lower, float upper) {
    const float step = rounded_frame_time(t, p, r, fraction, lower);
    return step > upper ? upper : step;
}

}  // namespace translated::frontend

void ovl1_func_800BD404(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BD404");
    constexpr std::int32_t timing_slot = 0x18;
    translated::support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr timing = frame.slot(timing_slot);
    translated::support::call(rdram, ctx, func_80009F70, {timing});
    const gpr counter = addr(game_frame_counter);
    mips::sw(rdram, counter, mips::addu(mips::lw(rdram, counter), 1));
    const float t = translated::support::load_float(rdram, timing + FrameStatistics::submission_seconds);
    const float p = translated::support::load_float(rdram, timing + FrameStatistics::frame_period);
    mips::set_fpr_s(ctx, 12, t);
    mips::set_fpr_s(ctx, 14, p);
    func_80017DC0(rdram, ctx);
    const float r = mips::fpr_s(ctx, 0);
    using translated::support::image_float;
    const float step = translated::frontend::rounded_frame_time(t, p, r, image_float(rdram, FrameStepLimits::rounding_fraction),
                                                                image_float(rdram, FrameStepLimits::lower),
                                                                image_float(rdram, FrameStepLimits::upper));
    mips::set_fpr_s(ctx, 0, step);
}
