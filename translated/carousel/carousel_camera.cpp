// The camera transitions: a start copies where the camera stands, and each
// step moves the eye's and the target's progress on at their own rates and
// places both on the eased blend from that start toward the destination.
#include "carousel/carousel.h"
#include "carousel/carousel_support.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "records/carousel.h"

using mips::gpr;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using S = CarouselScene;
using K = CarouselData;

}  // namespace

// Starts a transition from the points in a0 and a1. The copies matter because each later step
// overwrites the scene's eye and target: a blend from those live points would feed each result
// into the next one.
void ovl1_func_8009FB78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FB78");
    const char* routine = "ovl1_func_8009FB78";
    translated::carousel::copy_point(rdram, mips::addr(S::transition_eye), checked(routine, ctx->r[mips::a0], 12));
    translated::carousel::copy_point(rdram, mips::addr(S::transition_target), checked(routine, ctx->r[mips::a1], 12));
    // Both progress floats in one doubleword: the target's, then the eye's.
    static_assert(S::eye_progress == S::target_progress + 4);
    // A zero word is 0.0f, so both blends begin at their start again, also when an earlier
    // transition had not finished.
    mips::sd(rdram, mips::addr(S::target_progress), 0);
}

// Returns 1 in v0 once both blends are done. The destinations are read anew at each call, so a
// caller may go on stepping a finished transition and the camera keeps following a destination
// that moves.
void ovl1_func_8009F474(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009F474");
    const char* routine = "ovl1_func_8009F474";
    const gpr eye_to = checked(routine, ctx->r[mips::a0], 12);
    const gpr target_to = checked(routine, ctx->r[mips::a1], 12);
    const float step = translated::support::gpr_float(ctx->r[mips::a2]);
    const Frame frame(rdram, ctx, 32, 28);

    const gpr eye_at = mips::addr(S::eye_progress), target_at = mips::addr(S::target_progress);
    const float eye_end = image_float(rdram, K::eye_progress_end);
    // A progress at its end is left alone, and the last step is cut to the end: were the end 1 and
    // the length 20, a step of 3 at 0.9 would give 1.05 and store 1.
    if (load_float(rdram, eye_at) < eye_end) {
        float p = load_float(rdram, eye_at) + step / image_float(rdram, K::eye_progress_length);
        if (p > eye_end) p = eye_end;
        store_float(rdram, eye_at, p);
    }
    const float target_end = image_float(rdram, K::target_progress_end);
    if (load_float(rdram, target_at) < target_end) {
        float p = load_float(rdram, target_at) + step / image_float(rdram, K::target_progress_length);
        if (p >= target_end) p = target_end;
        store_float(rdram, target_at, p);
    }

    const float eye_weight = call_float(rdram, ctx, func_8005AD34, load_float(rdram, eye_at));
    call(rdram, ctx, func_8005ADA4, {mips::addr(S::eye), mips::addr(S::transition_eye), eye_to, float_gpr(eye_weight)});
    const float target_weight = call_float(rdram, ctx, func_8005AD34, load_float(rdram, target_at));
    call(rdram, ctx, func_8005ADA4,
         {mips::addr(S::target), mips::addr(S::transition_target), target_to, float_gpr(target_weight)});

    const float done = image_float(rdram, K::transition_done);
    // The slower of the two decides, as their lengths may differ.
    ctx->r[mips::v0] = load_float(rdram, target_at) >= done && load_float(rdram, eye_at) >= done ? 1 : 0;
}
