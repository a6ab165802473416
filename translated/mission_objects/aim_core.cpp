// The turning guns' aim: the barrel turned toward the target's lead point
// at a limited rate, decomposed into the yaw of the turning part and the
// pitch of the elevating part, with a looping sound while the turn is
// large. Each kind hands its constants, limits and block fields.
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
namespace support = translated::support;

namespace translated::mission_objects {

namespace {

// Turns a gun by one step. aim_turn finds the wanted direction in the owner's local space, builds
// the present one from the stored yaw and pitch, and rotates the present one toward the wanted one
// by no more than the rate allows. The result is split into yaw and pitch, limited as the kind
// asks and written to the block. The helpers here pass vectors by address to the game's math
// routines, so intermediate values live in slots of the emulated stack frame.
gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

float dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vec& v) { return std::sqrt(squared(v)); }

// M = rotation about X by pitch, then about Y by yaw; out = M x in.
void turn_vector(std::uint8_t* rdram, RegisterContext* ctx, gpr m, float pitch, float yaw, gpr in, gpr out) {
    call(rdram, ctx, func_80018128, {m, fb(pitch)});
    call(rdram, ctx, func_80017F78, {m, fb(yaw)});
    call(rdram, ctx, func_80013E38, {m, in, out});
}

float arccos(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_80017DE4, x); }

}  // namespace

// Returns false when there is no live target, with angles and sound left as they were, so the
// caller can try again with toward_rest. In the other cases it returns true, even if the gun
// already points close enough and nothing turns.
bool aim_turn(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr block, float dt, const AimCore& k) {
    support::Frame frame(rdram, ctx, 0x100, 0xFC);
    // Some slots are shared: inverse lies on m, and a, axis and q lie from the start of target
    // onward. The target must therefore be fully used, up to d, before a is written, and inverse
    // before m is built again.
    const gpr m = frame.slot(0x20), saved = frame.slot(0x50), target = frame.slot(0x60), lead = frame.slot(0x90),
              world = frame.slot(0xA0), inverse = frame.slot(0x20), local = frame.slot(0xD0), d = frame.slot(0xE0),
              a = frame.slot(0x60), axis = frame.slot(0x70), q = frame.slot(0x80), n = frame.slot(0xF0);
    support::checked(routine, block, k.plays + 1);
    const gpr r = mips::lw(rdram, block + records::ObjectBlockPrefix::combat_record);
    const gpr forward = block + records::ObjectBody::forward;
    const float yaw = lf(rdram, block + k.yaw), pitch = lf(rdram, block + k.pitch);
    const auto optional = [&](std::uint32_t at) { return at == 0 ? 0.0f : image(rdram, at); };
    const float c_zero = optional(k.angle_zero), c_degrees = image(rdram, k.degrees);
    const float c_angles = k.angle_degrees == 0 ? c_degrees : image(rdram, k.angle_degrees);

    bool live;
    if (k.toward_rest) {
        live = true;
    } else if (k.live_along_barrel) {
        // The two checks are given just the record, so the barrel's direction is put into the
        // block's forward vector while they run. It has to be restored before the return below,
        // since the body itself has not turned.
        copy_words(rdram, saved, forward, 3);
        turn_vector(rdram, ctx, m, pitch, optional(k.barrel_yaw) + yaw, saved, forward);
        live = call(rdram, ctx, ovl0_func_800E217C, {r}) == 1 && call(rdram, ctx, ovl0_func_800E2468, {r}) == 1;
        copy_words(rdram, forward, saved, 3);
    } else {
        live = call(rdram, ctx, ovl0_func_800E217C, {r}) == 1 && call(rdram, ctx, ovl0_func_800E2468, {r}) == 1;
    }
    if (!live) return false;

    if (k.toward_rest) {
        copy_words(rdram, d, addr(k.reference), 3);
    } else {
        const gpr t = call(rdram, ctx, ovl0_func_800E4474, {r, k.lead || k.target_in_buffer ? target : 0});
        if (k.lead) call(rdram, ctx, ovl0_func_800E45B0, {block, t, fb(k.lead_speed), lead});
        // The inverse of the owner's matrix brings the target's point into the owner's space, so
        // the angles are relative to the body and its own heading drops out.
        call(rdram, ctx, func_800513B0, {world, block, fb(1.0f)});
        call(rdram, ctx, func_8001700C, {inverse, world});
        call(rdram, ctx, func_80013E38, {inverse, k.lead ? lead : support::checked(routine, t, 12), local});
        if (k.pivot != 0)
            sf(rdram, local + 4, lf(rdram, local + 4) - lf(rdram, block + k.pivot));
        else
            sf(rdram, local + 4, lf(rdram, local + 4) + lf(rdram, block + k.radius) * lf(rdram, k.aim_height));
        call(rdram, ctx, func_80018918, {d, local});
    }

    turn_vector(rdram, ctx, m, c_zero + pitch, yaw, addr(k.reference), a);
    // The dot product is not divided by any length, so a and d must both be of unit length for the
    // angle to be right.
    const float e = arccos(rdram, ctx, dot(load_vec(rdram, a), load_vec(rdram, d))) * c_degrees;
    const auto stop_sound = [&] {
        if (mips::lbu(rdram, block + k.plays) == 0) return;
        call(rdram, ctx, func_800868BC, {block + k.emitter});
        mips::sb(rdram, block + k.plays, 0);
    };
    if (e <= image(rdram, k.still_error)) {
        stop_sound();
        return true;
    }
    const bool noisy = e > image(rdram, k.noisy_error);
    // The smaller of the two keeps the gun from swinging past its target: with 10 degrees allowed
    // and 7 left, it turns 7.
    const float step = std::min(e, dt * image(rdram, k.rate_scale) * lf(rdram, block + k.rate));
    // The turn goes about the axis at right angles to both directions, which is the shortest way,
    // so yaw and pitch change together and share the one rate.
    call(rdram, ctx, func_80013F98, {axis, a, d});
    call(rdram, ctx, func_800188D0, {axis});
    call(rdram, ctx, func_800184C0, {q, axis, fb(step)});
    call(rdram, ctx, func_8001721C, {q, a, n});

    const Vec g = load_vec(rdram, addr(k.reference));
    const Vec nv = load_vec(rdram, n);
    const Vec h{nv.x, 0.0f, nv.z};
    const Vec gf{g.x, 0.0f, g.z};
    const Vec from = k.flat_rest ? gf : g;
    // Both vectors are flattened to get the yaw alone. The arccos cannot tell left from right, so
    // the sign comes after: with g = (0, 0, 1), h = (1, 0, 0) gives +90 and h = (-1, 0, 0) gives
    // -90.
    float new_yaw = arccos(rdram, ctx, dot(from, h) / (length(from) * length(h))) * c_angles;
    // The y component of gf x h tells the side of the turn.
    if (gf.z * h.x - gf.x * h.z < 0.0f) new_yaw = -new_yaw;
    // Turning n back by its yaw leaves just the elevation between it and the reference, which the
    // pitch below is measured from.
    call(rdram, ctx, func_800181B4, {m, fb(c_zero - new_yaw)});
    call(rdram, ctx, func_80013E38, {m, n, n});
    sf(rdram, block + k.yaw, new_yaw + c_zero);
    const Vec n1 = load_vec(rdram, n);
    const Vec n2 = k.pitch_in_plane ? Vec{0.0f, n1.y, n1.z} : n1;
    float new_pitch = arccos(rdram, ctx, dot(g, n2) / (length(g) * length(n2))) * c_angles;
    // A positive pitch turns the barrel down, so a direction with y above 0 needs the negative
    // sign: 30 degrees up is stored as -30.
    if (n1.y > 0.0f) new_pitch = -new_pitch;
    // Works on the stored field, so the angle has to be written before the call. With limits 20
    // and -20, a yaw of 30 becomes 20, and the next step starts from there.
    const auto hold = [&](std::uint32_t field, gpr limits) {
        const float highest = lf(rdram, limits), lowest = lf(rdram, limits + 4);
        float v = lf(rdram, block + field);
        if (v > highest) v = highest;
        if (v < lowest) v = lowest;
        sf(rdram, block + field, v);
    };
    if (k.clamp == AimCore::Clamp::ranges || k.clamp == AimCore::Clamp::none) {
        sf(rdram, block + k.pitch, new_pitch + c_zero);
        if (k.clamp == AimCore::Clamp::ranges) {
            hold(k.yaw, k.yaw_limits);
            hold(k.pitch, k.limits);
        }
    } else if (k.clamp == AimCore::Clamp::negated_range) {
        const float highest = lf(rdram, k.limits), lowest = lf(rdram, k.limits + 4);
        float p = -new_pitch;
        if (p > highest) p = highest;
        if (p < lowest) p = lowest;
        sf(rdram, block + k.pitch, p);
    } else {
        const float p = new_pitch + c_zero;
        sf(rdram, block + k.pitch, p);
        const float up = lf(rdram, k.limits), down = lf(rdram, k.limits + 4);
        const float c_full = image(rdram, k.angle_full);
        // Here upward angles count back from the full circle. With a zero angle of 0, a full one
        // of 360 and up at 40, a pitch of 300 is 60 degrees up and is held at 320.
        if (p > c_zero && c_full - p > up) sf(rdram, block + k.pitch, c_full - up);
        if (p <= c_zero && down > -p) sf(rdram, block + k.pitch, -down);
    }

    // Noisy was judged by the error before this step. Between the two errors the sound stops,
    // unless the kind lets a running one go on.
    if (!noisy) {
        if (!k.band_keeps_sound) stop_sound();
        return true;
    }
    // The plays byte keeps a running loop from being started again at each step; stop_sound clears
    // it when the loop ends.
    if (mips::lbu(rdram, block + k.plays) != 0) return true;
    mips::sb(rdram, block + k.plays, 1);
    if (k.voice != 0) mips::sh(rdram, block + k.voice, k.voice_value);
    call(rdram, ctx, func_800866C0, {block + k.emitter, block + records::ObjectBody::position, block + records::ObjectBody::velocity,
                                     fb(k.sound_distance)},
         {mips::lw(rdram, addr(k.sound_shape)), k.sound_flags, k.sound_id, k.sound_second, k.sound_near, k.sound_far});
    return true;
}

}  // namespace translated::mission_objects
