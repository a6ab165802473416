// The random sway of a path follower: an offset from the curve point that
// swings up and down and turns round the forward axis at random, fading
// with the bank, and the turn of the body that follows the offset's motion.
#include <cmath>

#include "mission_motion/mission_motion.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "mission_motion/motion_support.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_motion;
using PM = PathMotion;
using S = SwayData;

namespace {

constexpr const char* sway_name = "ovl0_func_800E4FCC";

// The frame: the callees' words, then a quaternion and three vectors.
constexpr std::int32_t sway_frame_size = 0x60;
constexpr std::int32_t turn_slot = 0x18;
constexpr std::int32_t offset_slot = 0x28;
constexpr std::int32_t motion_slot = 0x34;
constexpr std::int32_t change_slot = 0x40;
// Used twice: first for the lift before it is turned, later for the axis of the body's turn. By
// then the lift has gone into offset_slot.
constexpr std::int32_t axis_slot = 0x4C;
constexpr std::int32_t sway_ra_slot = 0x5C;

struct Calls {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    float cosine(float x) const { return support::call_float(rdram, ctx, func_80025000, x); }
    float acos(float x) const { return support::call_float(rdram, ctx, func_80017DE4, x); }
    // Passes its two floats in registers 12 and 14 by hand, since call_float takes a single
    // argument.
    float fmod(float x, float y) const {
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, y);
        func_80017DC0(rdram, ctx);
        return mips::fpr_s(ctx, 0);
    }
    // Keeps the mask's bits of the random number. The centre and scale constants in swing_step()
    // and direction_step() are applied to this range, so a different mask changes the steps they
    // draw.
    std::uint32_t draw() const {
        return mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & S::draw_mask;
    }
    float k(std::uint32_t at) const { return image(rdram, at); }
};

// Brings the amplitude linearly to the wanted value. A non-zero override beats the base; an
// override of 0 means there is none, so it cannot be used to ask for zero sway.
void amplitude_step(std::uint8_t* rdram, gpr m, float dt) {
    const float override_ = lf(rdram, m + PM::sway_amplitude_override);
    const float wanted = override_ != 0.0f ? override_ : lf(rdram, m + PM::sway_amplitude_base);
    float amplitude = lf(rdram, m + PM::sway_amplitude);
    if (wanted == amplitude) return;
    float rate = lf(rdram, m + PM::sway_amplitude_rate);
    // Rate 0 means that no change is under way, so one is worked out from the gap and the time.
    // From 2 to 8 in a time of 3 the rate is 2, and a dt of 0.5 then gives 3. The rate is stored
    // and kept until arrival, even if the wanted value changes meanwhile. A time of 0 takes the
    // constant rate instead of dividing.
    if (rate == 0.0f) {
        const float time = lf(rdram, m + PM::sway_amplitude_time);
        rate = time != 0.0f ? static_cast<float>(std::fabs(static_cast<double>(wanted) - amplitude) / time)
                            : image(rdram, S::amplitude_rate);
    }
    if (wanted > amplitude) {
        amplitude += dt * rate;
        // The signed difference also catches a step that went past the target. Snapping to the
        // exact value lets the equality test above end the change, and rate 0 makes the next
        // change work out its own.
        if (wanted - amplitude < image(rdram, S::amplitude_near_rising)) {
            amplitude = wanted;
            rate = 0.0f;
        }
    } else {
        amplitude -= dt * rate;
        if (amplitude - wanted < image(rdram, S::amplitude_near_falling)) {
            amplitude = wanted;
            rate = 0.0f;
        }
    }
    sf(rdram, m + PM::sway_amplitude, amplitude);
    sf(rdram, m + PM::sway_amplitude_rate, rate);
}

// The fields and constants of one eased approach: the swing's or the
// direction's.
struct Ease {
    // These are offsets and addresses, not values: the first three are added to the motion block,
    // the others are read through Calls::k().
    std::uint32_t phase, origin, delta;     // PathMotion fields
    std::uint32_t end, scale, blend;        // SwayData constants
};
constexpr Ease swing_ease{PM::sway_swing_phase, PM::sway_swing_origin, PM::sway_swing_delta,
                          S::swing_phase_end, S::swing_phase_scale, S::swing_blend};
constexpr Ease direction_ease{PM::sway_direction_phase, PM::sway_direction_origin, PM::sway_direction_delta,
                              S::direction_phase_end, S::direction_phase_scale, S::direction_blend};

// The value eased from its origin towards target by a cosine of its phase;
// at the target, or once the phase reaches its end, the timer is 0 and a new
// target is drawn next frame.
float ease(const Calls& c, gpr m, const Ease& e, float value, float target, float phase_step, float& timer) {
    std::uint8_t* rdram = c.rdram;
    if (value == target) {
        // A timer of 0 falls to zero or below when the caller next subtracts dt, which is what
        // triggers a new draw.
        timer = 0.0f;
        return value;
    }
    const float phase = lf(rdram, m + e.phase) + phase_step;
    sf(rdram, m + e.phase, phase);
    const float end = c.k(e.end);
    if (phase >= end) {
        timer = 0.0f;
        return target;
    }
    // Origin and delta stay fixed during an approach; the phase alone moves the value. The end
    // constant serves twice, as the limit of the phase and as the level the cosine is subtracted
    // from, so changing it affects both.
    return lf(rdram, m + e.origin) + lf(rdram, m + e.delta) * c.k(e.blend) * (end - c.cosine(phase * c.k(e.scale)));
}

// Picks a new swing target whenever the timer runs out, and otherwise eases towards the current
// one.
void swing_step(const Calls& c, gpr m, float dt, float speed) {
    std::uint8_t* rdram = c.rdram;
    float timer = lf(rdram, m + PM::sway_swing_timer) - dt;
    float swing = lf(rdram, m + PM::sway_swing);
    float target = lf(rdram, m + PM::sway_swing_target);
    if (timer <= 0.0f) {
        timer = c.k(S::swing_interval);
        const float r = static_cast<float>(static_cast<std::int32_t>(c.draw()));
        // The distance from the centre is taken as positive, so a draw at the centre gives the
        // smallest step, the base, and draws to either side give larger ones.
        const double step =
            std::fabs((r - c.k(S::swing_draw_centre)) / c.k(S::swing_draw_scale)) + support::image_double(rdram, S::swing_step_base);
        // The sign of the last delta alternates the movement: after a rise the target goes down,
        // otherwise up. Targets are held between 0 and swing_top.
        if (lf(rdram, m + PM::sway_swing_delta) > 0.0f) {
            target = static_cast<float>(target - step);
            if (target < 0.0f) target = 0.0f;
        } else {
            target = static_cast<float>(target + step);
            if (target > c.k(S::swing_top)) target = c.k(S::swing_top);
        }
        // ease() reads phase, origin and delta from memory, so they must be stored before it is
        // called below.
        sf(rdram, m + PM::sway_swing_target, target);
        sf(rdram, m + PM::sway_swing_phase, 0.0f);
        sf(rdram, m + PM::sway_swing_origin, swing);
        sf(rdram, m + PM::sway_swing_delta, target - swing);
    }
    // The phase step depends on speed and not on dt. At speed 0 the phase stands still, and the
    // timer alone brings the next target.
    swing = ease(c, m, swing_ease, swing, target,
                 c.k(S::swing_phase_step) * speed * lf(rdram, m + PM::sway_swing_step), timer);
    sf(rdram, m + PM::sway_swing_timer, timer);
    sf(rdram, m + PM::sway_swing, swing);
}

// The same scheme as swing_step(), but on a circle, so the target wraps round and the delta has to
// take the shorter way.
void direction_step(const Calls& c, gpr m, float dt, float speed) {
    std::uint8_t* rdram = c.rdram;
    float timer = lf(rdram, m + PM::sway_direction_timer) - dt;
    float direction = lf(rdram, m + PM::sway_direction);
    float target = lf(rdram, m + PM::sway_direction_target);
    const float turn = c.k(S::direction_turn);
    if (timer <= 0.0f) {
        timer = c.k(S::direction_interval);
        const float r = static_cast<float>(static_cast<std::int32_t>(c.draw()));
        float v;
        if (lf(rdram, m + PM::sway_direction_delta) < 0.0f) {
            v = std::fabs((r - c.k(S::direction_up_centre)) / c.k(S::direction_up_scale)) + c.k(S::direction_step_base);
        } else {
            v = -(std::fabs((r - c.k(S::direction_down_centre)) / c.k(S::direction_down_scale)) +
                  c.k(S::direction_step_base));
        }
        // Adding a full turn keeps the sum positive for a moderate step back, because fmod keeps
        // the sign of its first argument. In degrees, a direction of 10 and a change of -30 give
        // -20 + 360 = 340.
        target = c.fmod(c.k(S::direction_speed_scale) * speed * v + direction + turn, turn);
        sf(rdram, m + PM::sway_direction_target, target);
        sf(rdram, m + PM::sway_direction_phase, 0.0f);
        sf(rdram, m + PM::sway_direction_origin, direction);
        // The shorter way from 10 to 340: the plain distance 330 exceeds half a turn and becomes
        // 30. Going up by 30 would reach 40, which is not the target, so the delta becomes -30.
        // The comparison allows a small tolerance for rounding.
        float d = std::fabs(target - direction);
        if (d > c.k(S::direction_half_turn)) d = turn - d;
        if (std::fabs(c.fmod(direction + d, turn) - target) > c.k(S::direction_near)) d = -d;
        sf(rdram, m + PM::sway_direction_delta, d);
    }
    direction = ease(c, m, direction_ease, direction, target, lf(rdram, m + PM::sway_direction_step), timer);
    sf(rdram, m + PM::sway_direction_timer, timer);
    // Origin plus delta may run past a full turn during the approach, so the value is wrapped
    // before it is stored.
    sf(rdram, m + PM::sway_direction, c.fmod(direction, c.k(S::direction_wrap)));
}

}  // namespace

// Expects the motion block in a1, the body in a2 and the frame time as float bits in a3. The body
// must already have its position, axes and velocity for this frame, since the sway adds to the
// position and turns the axes.
void ovl0_func_800E4FCC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(sway_name);
    const gpr m = support::checked(sway_name, ctx->r[mips::a1], MissionObjectBlock::motion_block_size);
    const gpr body = support::checked(sway_name, ctx->r[mips::a2], ObjectBody::size);
    const float dt = bits(ctx->r[mips::a3]);
    support::Frame frame(rdram, ctx, sway_frame_size, sway_ra_slot);
    // The current amplitude is tested too, so a sway switched off first fades out through
    // amplitude_step(). Once it is gone, the stored turn and motion are reset, and a later sway
    // does not start from old values.
    if (lf(rdram, m + PM::sway_amplitude_base) == 0.0f && lf(rdram, m + PM::sway_amplitude_override) == 0.0f &&
        lf(rdram, m + PM::sway_amplitude) == 0.0f) {
        support::call(rdram, ctx, func_800182CC, {m + PM::sway_turn, 2, fb(0.0f)});
        for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, m + PM::sway_last_motion + 4 * i, 0.0f);
        return;
    }
    const Calls c{rdram, ctx};
    const float speed = lf(rdram, m + PM::speed);
    // The three steps store their results in the motion block, and the offset below reads them
    // back from there, so they have to run first.
    amplitude_step(rdram, m, dt);
    swing_step(c, m, dt, speed);
    direction_step(c, m, dt, speed);

    // The offset, faded by the bank, round the forward axis.
    const float scale = c.k(S::offset_scale);
    float lift = scale * lf(rdram, m + PM::sway_amplitude) * c.cosine(lf(rdram, m + PM::sway_swing) * c.k(S::swing_angle_scale));
    const float fade = lf(rdram, m + PM::bank) * scale * speed * lf(rdram, m + PM::sway_fade_scale);
    // The cosine shrinks the lift as the bank and the speed grow, and from the limit on there is
    // none. The lift is then scaled by speed as well, so a follower at rest has no offset.
    if (fade < c.k(S::fade_limit)) {
        lift *= c.cosine(fade * c.k(S::fade_angle_scale));
    } else {
        lift = 0.0f;
    }
    lift *= c.k(S::speed_scale) * speed;
    const gpr q = frame.slot(turn_slot);
    const gpr offset = frame.slot(offset_slot);
    // The lift starts along y and is turned about the forward axis by the negated direction, as
    // the radial offset is in path_following.cpp.
    support::call(rdram, ctx, func_800184C0, {q, body + ObjectBody::forward, fb(-lf(rdram, m + PM::sway_direction))});
    const gpr lifted = frame.slot(axis_slot);
    sf(rdram, lifted, 0.0f);
    sf(rdram, lifted + 4, lift);
    sf(rdram, lifted + 8, 0.0f);
    support::call(rdram, ctx, func_8001721C, {q, lifted, offset});
    for (std::uint32_t i = 0; i < 3; ++i)
        sf(rdram, body + ObjectBody::position + 4 * i,
           lf(rdram, body + ObjectBody::position + 4 * i) + lf(rdram, offset + 4 * i));

    // The body turns after the offset's motion.
    const gpr p = frame.slot(motion_slot);
    const gpr d = frame.slot(change_slot);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float now = lf(rdram, offset + 4 * i) + lf(rdram, body + ObjectBody::velocity + 4 * i);
        sf(rdram, p + 4 * i, now);
        sf(rdram, d + 4 * i, now - lf(rdram, m + PM::sway_last_motion + 4 * i));
        // Stored before the early return below, so that the next frame's change covers one frame
        // even if no turn is made now.
        sf(rdram, m + PM::sway_last_motion + 4 * i, now);
    }
    const float least = c.k(S::least_motion);
    support::call(rdram, ctx, func_800188A4, {p});
    const float p_length = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_800188A4, {d});
    const float d_length = mips::fpr_s(ctx, 0);
    // Both vectors are normalized next, and one with hardly any length has no usable direction.
    // The body then keeps the axes it came with, and sway_turn keeps its earlier value.
    if (!(p_length > least && d_length > least)) return;
    support::call(rdram, ctx, func_800188D0, {p});
    support::call(rdram, ctx, func_800188D0, {d});
    const gpr axis = frame.slot(axis_slot);
    support::call(rdram, ctx, func_80013F98, {axis, d, body + ObjectBody::forward});
    support::call(rdram, ctx, func_80018960, {p, body + ObjectBody::forward});
    const float along = mips::fpr_s(ctx, 0);
    // The turn grows with the speed and with the angle between the motion and the forward axis; it
    // is 0 when the two agree.
    const float t = c.k(S::speed_scale) * speed * c.acos(along) * c.k(S::turn_angle_scale);
    support::call(rdram, ctx, func_800184C0, {q, axis, fb(-t)});
    const float most = lf(rdram, m + PM::sway_max_turn);
    // Too large a turn is replaced by a blend from last frame's turn towards the new one. With a
    // maximum of 2 and a turn of 8 the fraction is 0.25.
    if (t > most) support::call(rdram, ctx, func_80017578, {m + PM::sway_turn, q, fb(most / t), q});
    // The turn actually applied, after limiting, is what the next frame blends from.
    for (std::uint32_t i = 0; i < 4; ++i) mips::sw(rdram, m + PM::sway_turn + 4 * i, mips::lw(rdram, q + 4 * i));
    support::call(rdram, ctx, func_8001721C, {q, body + ObjectBody::forward, body + ObjectBody::forward});
    support::call(rdram, ctx, func_8001721C, {q, body + ObjectBody::up, body + ObjectBody::up});
    support::call(rdram, ctx, func_80051770, {body});
}
