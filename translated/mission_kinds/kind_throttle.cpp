// The scaled throttle the class-7, class-6 and class-5 kinds share, each
// with its own constants.
#include "mission_kinds/kind_throttle.h"

#include "camera/camera.h"
#include "common/routine_support.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/object_state_record.h"

namespace translated::mission_kinds {

using mips::addr;
using mips::gpr;
using mips::lo32;
using translated::mission_player::image;
using S = records::ObjectStateRecord;
using G = records::CameraGlobals;

namespace {

// Under the o32 convention the camera call's fifth and sixth arguments sit at sp+0x10 and sp+0x14,
// below the return address slot.
constexpr std::int32_t update_frame = 0x28, update_ra = 0x20;

}  // namespace

gpr accelerate_analog_entry(std::uint8_t* rdram, RegisterContext* ctx, const KindObject& k) {
    const std::uint32_t mask = lo32(mips::lhu(rdram, k.binding(G::accelerate_mask)));
    if (mask == 0) return 0;
    const std::uint32_t bit = lo32(support::call(rdram, ctx, ovl0_func_800B099C, {mask}));
    return addr(records::ButtonHoldCounters::at(k.i, bit));
}

void scaled_throttle_update(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t block_size,
                            const records::ScaledThrottle& c) {
    static_assert(records::ScaledThrottleBlock::object_index == 0);
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const KindObject k(rdram, routine, ctx->r[mips::a0], block_size);
    // Both arguments are taken before the first support::call, because calls reuse the argument
    // registers.
    const gpr dt = ctx->r[mips::a1];
    const gpr scale_at = k.block + records::ScaledThrottleBlock::speed_scale;
    if (k.active(rdram)) {
        const float scale = support::load_float(rdram, scale_at);
        // With both buttons held the decrease is skipped, while the analog gain below still
        // applies.
        const bool decelerating = k.held(rdram, G::decelerate_mask), accelerating = k.held(rdram, G::accelerate_mask);
        float t = k.f(rdram, S::target_speed);
        if (decelerating && !accelerating) t = t - image(rdram, c.decelerate_step);
        // The floor comes before the gains and the cap after them, so a gain starts from at least
        // the floor and the target never passes the cap.
        if (t < image(rdram, c.lowest_factor) * scale) t = image(rdram, c.lowest_factor) * scale;
        if (const gpr entry = accelerate_analog_entry(rdram, ctx, k); entry != 0)
            t = t + image(rdram, c.analog_gain) * support::load_float(rdram, entry);
        if (c.engine_sound) engine_sound_request(rdram, ctx, accelerating);
        const float cruise_below = image(rdram, c.cruise_factor) * (c.scaled_cruise_test ? scale : 1.0f);
        // The test reads the actual speed, but the step and its limit act on the target. With a
        // cruise_factor of 10 and a scale of 2 the limit is 20, and the test opens below 10, or
        // below 20 with scaled_cruise_test.
        if (!decelerating && !accelerating && k.f(rdram, S::speed) < cruise_below) {
            t = t + image(rdram, c.cruise_step);
            if (image(rdram, c.cruise_factor) * scale < t) t = image(rdram, c.cruise_factor) * scale;
        }
        if (scale * image(rdram, c.highest_factor) < t) t = scale * image(rdram, c.highest_factor);
        approach_speed(rdram, k.s, t);
        // Stored after the throttle has used the old scale, so the new one first reaches the
        // camera ratio below, then the next update.
        support::store_float(rdram, scale_at, image(rdram, c.active_scale));
    }
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    const float scale = support::load_float(rdram, scale_at);
    // The scale must not be 0 here. With base 1, offset 10, span 40 and scale 2, a speed of 60
    // gives 1 + (60 - 20) / 80 = 1.5.
    const float r = image(rdram, c.camera_base) +
                    (k.f(rdram, S::speed) - image(rdram, c.camera_offset) * scale) / (image(rdram, c.camera_span) * scale);
    const gpr distance = mips::lw(rdram, addr(c.camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + S::in_state(S::matrix)}, {support::float_gpr(r), dt});
}

bool cockpit_camera(std::uint8_t* rdram, const char* routine, std::uint32_t i) {
    using records::CameraRecord;
    using records::CameraViewRecord;
    // The index must already be valid; the camera pointer is checked for a whole record before its
    // mode is read.
    const gpr camera = mips::lw(rdram, addr(CameraViewRecord::at(i) + CameraViewRecord::current_camera));
    return mips::lhu(rdram, support::checked(routine, camera, CameraRecord::size) + CameraRecord::mode) == CameraRecord::mode_cockpit;
}

}  // namespace translated::mission_kinds
