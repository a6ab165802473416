// How a homing shot moves: the turn towards its aim point with the warning
// sounds for a player it hunts and the pitch up over rising ground, and the
// bend of a falling shot towards the fall direction.
#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/shots.h"
#include "records/sound.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;
using B = ProjectileBlock;
using C = ProjectileBlockConstants;

namespace {

constexpr const char* homing_name = "func_800566D0";
constexpr const char* falling_name = "func_80056CE0";

// The frame: the callees' words, the distance, the unit direction, the
// axis, the quaternion, the look-ahead point and the level heading.
constexpr std::int32_t frame_size = 0x88;
constexpr std::int32_t d_slot = 0x20;
constexpr std::int32_t u_slot = 0x30;
constexpr std::int32_t axis_slot = 0x40;
constexpr std::int32_t q_slot = 0x50;
constexpr std::int32_t ahead_slot = 0x60;
constexpr std::int32_t level_slot = 0x70;
constexpr std::int32_t ra_slot = 0x84;

constexpr float sound_distance = 24.0f;
constexpr std::uint32_t warning_effect = 63, warning_loud = 127, warning_quiet = 40;
constexpr std::uint32_t loop_flags = 7, loop_effect = 64, loop_loud = 127;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
gpr fb(float v) { return support::float_gpr(v); }
float f0(RegisterContext* ctx) { return mips::fpr_s(ctx, 0); }

float clamp(float v, float low, float high) {
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

// Heading and up turned by the quaternion at q, then the frame made
// orthonormal again.
void turn(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr q) {
    // Up has to get the same rotation as heading, or the two would no longer belong to one frame;
    // both are replaced in place.
    support::call(rdram, ctx, func_8001721C, {q, D + B::heading, D + B::heading});
    support::call(rdram, ctx, func_8001721C, {q, D + B::up, D + B::up});
    support::call(rdram, ctx, func_80051770, {D + B::position});
}

// Under the MIPS calling convention two leading float arguments travel in f12 and f14 and use up
// the places of a0 and a1. The other two are therefore put into a2 and a3 by hand, and the
// argument list stays empty. The height comes back in f0.
float ground_at(std::uint8_t* rdram, RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    return f0(ctx);
}

void stop_own_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    if (mips::lbu(rdram, D + B::own_sound_on) != 1) return;
    support::call(rdram, ctx, func_800868BC, {D + B::own_sound});
    mips::sb(rdram, D + B::own_sound_on, 0);
}

// The warnings for a hunted player: far away a one-shot now and then, at
// shorter intervals as the shot comes nearer; near, the own loop sound.
void warn(std::uint8_t* rdram, RegisterContext* ctx, gpr D, float distance, float dt) {
    const float timer = lf(rdram, D + B::warning_timer) - dt;
    sf(rdram, D + B::warning_timer, timer);
    if (distance > k(rdram, C::warning_distance)) {
        if (timer > 0.0f) return;
        stop_own_sound(rdram, ctx, D);
        support::call(rdram, ctx, func_800864BC, {0, D + B::position, D + B::velocity, fb(sound_distance)},
                      {fb(k(rdram, C::warning_roll_off)), 0, warning_effect, warning_loud, warning_quiet});
        // The pause is proportional to the distance: with a divisor of, say, 100, a shot 300 away
        // waits 3 and one 150 away waits 1.5.
        sf(rdram, D + B::warning_timer, distance / k(rdram, C::warning_divisor));
        return;
    }
    // A zero timer lets the next far call through at once, and that call is also what stops the
    // loop sound when the shot gets away again.
    sf(rdram, D + B::warning_timer, 0.0f);
    if (mips::lbu(rdram, D + B::own_sound_on) != 0) return;
    support::call(rdram, ctx, func_800866C0, {D + B::own_sound, D + B::position, D + B::velocity, fb(sound_distance)},
                  {fb(k(rdram, C::loop_roll_off)), loop_flags, loop_effect, loop_loud, 0, 0});
    mips::sb(rdram, D + B::own_sound_on, 1);
}

// Turns heading by at most one step's allowance about the axis between heading and the aim
// direction. The direction is copied to u first, because it is brought to unit length in place.
void turn_towards(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr d, const support::Frame& frame, float dt) {
    const gpr u = frame.slot(u_slot), axis = frame.slot(axis_slot), q = frame.slot(q_slot);
    for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, u + 4 * c, mips::lw(rdram, d + 4 * c));
    support::call(rdram, ctx, func_800188D0, {u});
    support::call(rdram, ctx, func_80013F98, {axis, D + B::heading, u});
    support::call(rdram, ctx, func_800188A4, {axis});
    // A very short axis means that heading and aim direction are almost in line, so there is
    // nothing usable to turn about. The negated test also leaves on NaN.
    if (!(f0(ctx) > k(rdram, C::smallest_turn_axis))) return;
    support::call(rdram, ctx, func_80018960, {u, D + B::heading});
    const float angle = k(rdram, C::turn_angle_multiplier) * support::call_float(rdram, ctx, func_80017DE4, f0(ctx));
    // The allowance scales with dt. At a limit of 0.1, an angle of 0.25 is cut to 0.1 and the rest
    // is left to later aiming steps.
    const float limit = k(rdram, C::turn_limit) * lf(rdram, D + B::turn_rate) * dt;
    support::call(rdram, ctx, func_800183D4, {q, axis, fb(clamp(angle, -limit, limit))});
    turn(rdram, ctx, D, q);
}

// Over ground that rises ahead the shot pitches up about the level side
// axis, by an angle that grows with its speed and turn rate.
void follow_terrain(std::uint8_t* rdram, RegisterContext* ctx, gpr D, const support::Frame& frame, float dt) {
    const gpr ahead = frame.slot(ahead_slot), level = frame.slot(level_slot);
    const gpr axis = frame.slot(axis_slot), q = frame.slot(q_slot);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float p = lf(rdram, D + B::position + 4 * c), v = lf(rdram, D + B::velocity + 4 * c);
        const float a = k(rdram, C::look_ahead(c, 0)), b = k(rdram, C::look_ahead(c, 1)), cc = k(rdram, C::look_ahead(c, 2));
        sf(rdram, ahead + 4 * c, v == 0.0f ? p : p + (a * dt) * (cc * (b / v)));
    }
    const float ground = ground_at(rdram, ctx, lf(rdram, ahead), lf(rdram, ahead + 8));
    // y grows downwards, so ground minus y is the shot's height over the ground ahead. With ground
    // at 100 and the shot at 92 the height is 8, and a clearance of 10 would start the pitch.
    if (!(ground - lf(rdram, D + B::position + 4) < k(rdram, C::ground_clearance))) return;
    sf(rdram, level, lf(rdram, D + B::heading));
    sf(rdram, level + 4, 0.0f);
    sf(rdram, level + 8, lf(rdram, D + B::heading + 8));
    support::call(rdram, ctx, func_800188D0, {level});
    // The vertical axis goes where the pitch quaternion will be built.
    sf(rdram, q, 0.0f);
    sf(rdram, q + 4, k(rdram, C::pitch_axis_y));
    sf(rdram, q + 8, 0.0f);
    support::call(rdram, ctx, func_80013F98, {axis, q, level});
    support::call(rdram, ctx, func_800188A4, {axis});
    if (!(f0(ctx) > k(rdram, C::smallest_pitch_axis))) return;
    const float angle = (lf(rdram, D + B::turn_rate) + k(rdram, C::pitch_rate_add)) * lf(rdram, D + B::speed) *
                        k(rdram, C::pitch_multiplier) * dt;
    support::call(rdram, ctx, func_800183D4, {q, axis, fb(clamp(angle, k(rdram, C::pitch_min), k(rdram, C::pitch_max)))});
    turn(rdram, ctx, D, q);
}

void move(std::uint8_t* rdram, gpr D, float dt) {
    for (std::uint32_t c = 0; c < 3; ++c)
        sf(rdram, D + B::position + 4 * c, lf(rdram, D + B::position + 4 * c) + lf(rdram, D + B::velocity + 4 * c) * dt);
}

}  // namespace

// Takes the block in a0, the aim point as three floats in a1 and the bits of dt in a2. Steering
// happens only when the reaim timer runs out, while speed, velocity and position change on every
// call, so between aiming steps the shot flies straight on.
[[gnu::noinline]] void func_800566D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(homing_name);
    const gpr D = support::checked(homing_name, ctx->r[mips::a0], B::size);
    const gpr aim = support::checked(homing_name, ctx->r[mips::a1], 12);
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);

    const float timer = lf(rdram, D + B::reaim_timer) - dt;
    sf(rdram, D + B::reaim_timer, timer);
    if (!(timer > 0.0f)) {
        // The timer restarts from the full reload and drops any overshoot. With a reload of 0.1
        // and dt of 0.04 it goes 0.06, 0.02, -0.02; the third step aims and sets 0.1 again.
        sf(rdram, D + B::reaim_timer, lf(rdram, D + B::reaim_reload));
        const gpr d = frame.slot(d_slot);
        for (std::uint32_t c = 0; c < 3; ++c)
            sf(rdram, d + 4 * c, lf(rdram, aim + 4 * c) - lf(rdram, D + B::position + 4 * c));
        support::call(rdram, ctx, func_800188A4, {d});
        const float distance = f0(ctx);
        if (mips::lbu(rdram, D + B::warns) != 0) warn(rdram, ctx, D, distance, dt);
        // This comes before the terrain test below, so the step that gets close enough already
        // stops pitching, and nothing in this routine switches it on again.
        if (distance < k(rdram, C::follow_stop_distance)) mips::sb(rdram, D + B::terrain_follow, 0);
        turn_towards(rdram, ctx, D, d, frame, dt);
        if (mips::lbu(rdram, D + B::terrain_follow) == 1) follow_terrain(rdram, ctx, D, frame, dt);
    }

    // Drift grows by a fixed amount per call, whatever dt is, so the gain in speed itself
    // increases. From speed 10 and drift 0, a drift step of 1 gives 11, 13 and 16, until max_speed
    // caps it.
    const float drift = lf(rdram, D + B::drift) + k(rdram, C::drift_step);
    sf(rdram, D + B::drift, drift);
    const float speed = std::min(lf(rdram, D + B::speed) + drift, lf(rdram, D + B::max_speed));
    sf(rdram, D + B::speed, speed);
    // Velocity is rebuilt from heading, so this step's turn counts at once and the earlier
    // velocity is lost.
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + B::velocity + 4 * c, lf(rdram, D + B::heading + 4 * c) * speed);
    move(rdram, D, dt);
}

// Takes the block in a0 and the bits of dt in a1, and bends on every call without a timer. Speed
// is only read here; the pull goes into the y velocity through drift.
[[gnu::noinline]] void func_80056CE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(falling_name);
    const gpr D = support::checked(falling_name, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr target = mips::addr(C::fall_direction);
    const gpr axis = frame.slot(axis_slot), q = frame.slot(q_slot);

    support::call(rdram, ctx, func_80018960, {target, D + B::heading});
    float angle = k(rdram, C::fall_angle_multiplier) * support::call_float(rdram, ctx, func_80017DE4, f0(ctx));
    // Two checks guard the bend. A heading already almost along the fall direction needs none, and
    // one almost opposite to it gives an axis too short to turn about; in both cases only velocity
    // and position change.
    if (std::fabs(static_cast<double>(angle)) > support::image_double(rdram, C::fall_smallest_angle)) {
        support::call(rdram, ctx, func_80013F98, {axis, D + B::heading, target});
        support::call(rdram, ctx, func_800188A4, {axis});
        if (std::fabs(f0(ctx)) > k(rdram, C::fall_smallest_axis)) {
            angle = clamp(angle, k(rdram, C::fall_angle_min), k(rdram, C::fall_angle_max));
            support::call(rdram, ctx, func_800184C0, {q, axis, fb(angle)});
            turn(rdram, ctx, D, q);
        }
    }

    const float drift = lf(rdram, D + B::drift) + k(rdram, C::fall_drift_step);
    sf(rdram, D + B::drift, drift);
    const float speed = lf(rdram, D + B::speed);
    sf(rdram, D + B::velocity, lf(rdram, D + B::heading) * speed);
    // Drift is added after the scaling, so it moves the shot vertically without turning heading.
    // With a level heading, speed 20 and a drift of 0.5, the y velocity is just 0.5.
    sf(rdram, D + B::velocity + 4, lf(rdram, D + B::heading + 4) * speed + drift);
    sf(rdram, D + B::velocity + 8, lf(rdram, D + B::heading + 8) * speed);
    move(rdram, D, dt);
}
