// Listeners and the 3D sound model: a source's volume from its distance to
// every listener, its doppler ratio from their relative motion, and its
// direction in the last listener's own axes, turned into the controllers of
// its sound.
#include <cmath>

#include "audio_driver/audio_driver.h"
#include "math/math.h"
#include "sound/sound_handles.h"
#include "sound/sound_positional.h"
#include "sound/sound_positional_support.h"
#include "sound/sound_support.h"

using mips::addr;
using mips::gpr;
using translated::records::PositionalSound;
using translated::records::SoundEmitter;
using translated::records::SoundListener;
namespace support = translated::support;
namespace sound = translated::sound;
using sound::audio_running;
using sound::f_at;
using sound::image_f;
using sound::put_f;
using L = SoundListener;
using E = SoundEmitter;

namespace {

// The single-precision root, and the game's sqrtf where that is no number.
float root(std::uint8_t* rdram, RegisterContext* ctx, float x) {
    // A negative or NaN x makes the root NaN, and those inputs alone go on to the game's own
    // routine, so its answer for them is what callers see.
    const float r = mips::sqrt_s(x);
    if (!std::isnan(r)) return r;
    return support::call_float(rdram, ctx, func_8002BAD0, x);
}

// The squares are summed as (x² + y²) + z²; float addition rounds at each step, so regrouping can
// change the last bits of the distances and the comparisons made on them.
float length(std::uint8_t* rdram, RegisterContext* ctx, float x, float y, float z) {
    return root(rdram, ctx, (x * x + y * y) + z * z);
}

void copy3(std::uint8_t* rdram, gpr to, gpr from) {
    for (int k = 0; k < 3; ++k) put_f(rdram, to + 4 * k, f_at(rdram, from + 4 * k));
}

// Position, motion and axes of a listener, and its world-to-listener
// transform from them. Until its axes first span space, a listener hears in
// the world's axes; afterwards axes that do not keep the last transform.
void place(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, const char* routine, gpr l, gpr position,
           gpr velocity, gpr forward, gpr up, bool added) {
    // All four source addresses go through vector_at before the first store into the listener.
    for (const gpr v : {position, velocity, forward, up}) sound::vector_at(routine, v);
    copy3(rdram, l + L::position, position);
    copy3(rdram, l + L::velocity, velocity);
    copy3(rdram, l + L::forward, forward);
    // The caller gives an up vector but the record holds down, so each component changes sign: up
    // (0, 1, 0) is stored with y as -1.
    for (int k = 0; k < 3; ++k) put_f(rdram, l + L::down + 4 * k, -f_at(rdram, up + 4 * k));
    // This call has to stay between the stores of down and forward above and the first read of
    // side below, because nothing else here writes side.
    support::call(rdram, ctx, func_80086E4C, {l + L::side, l + L::down, l + L::forward});
    // The matrix is nine floats in rows of three, then a translation at +36, 48 bytes in all. From
    // slot 24 it ends at 72, inside the 80-byte frame both callers open.
    const gpr to_world = frame.slot(24);
    for (int k = 0; k < 3; ++k) {
        // The axes go in as columns: element 0 of each row is side, 1 is down, 2 is forward. A
        // point (0, 0, 1) in listener axes therefore maps to the listener's position plus forward.
        put_f(rdram, to_world + 12 * k, f_at(rdram, l + L::side + 4 * k));
        put_f(rdram, to_world + 12 * k + 4, f_at(rdram, l + L::down + 4 * k));
        put_f(rdram, to_world + 12 * k + 8, f_at(rdram, l + L::forward + 4 * k));
        put_f(rdram, to_world + 36 + 4 * k, f_at(rdram, l + L::position + 4 * k));
    }
    // func_80086B10 leaves its output alone when there is no inverse, so a new listener needs a
    // usable transform in place before that call. An update skips this, which is how the earlier
    // transform survives bad axes.
    if (added) {
        // Indices 0, 4 and 8 are the diagonal, so this writes the identity; with the negated
        // position below, a point maps to its plain offset from the listener.
        for (int k = 0; k < 9; ++k) put_f(rdram, l + L::to_listener + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
        for (int k = 0; k < 3; ++k) put_f(rdram, l + L::translation + 4 * k, -f_at(rdram, l + L::position + 4 * k));
    }
    support::call(rdram, ctx, func_80086B10, {l + L::to_listener, to_world});
}

// A value the controllers cannot take, from broken positions or scales,
// stands for silence, the centre or no shift.
float finite_or(float value, float otherwise) { return std::isfinite(value) ? value : otherwise; }

// The 7-bit controller value of a scaled float: values that convert with
// bit 7 set are full.
std::uint32_t seven_bits(float x, float bound) {
    // The result lies in 0 to 127 for every input: 100 stays 100, while 130 (0x82) has bit 7 set
    // and becomes 127. Only the low byte of the converted number decides.
    const std::uint32_t n = mips::trunc_u_s(x, bound);
    return (n & 0x80) != 0 ? 127 : n & 0xFF;
}

}  // namespace

// Adds a listener at the head of the list and fills in its whole record; v0 is 1, or 0 with
// nothing written when audio is not running. The listener must not be in the list already: adding
// the current head again would make its next point to itself.
void func_80086074(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086074");
    const gpr l = ctx->r[mips::a0], position = ctx->r[mips::a1], velocity = ctx->r[mips::a2],
              forward = ctx->r[mips::a3];
    const gpr up = support::stack_arg(rdram, ctx, 0);
    const float front = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    const float back = support::gpr_float(support::stack_arg(rdram, ctx, 2));
    const float speed = support::gpr_float(support::stack_arg(rdram, ctx, 3));
    const gpr flags = support::stack_arg(rdram, ctx, 4);
    // Only the low byte counts, so the volume is 0 to 255 before it is divided into a scale.
    const std::uint32_t volume = mips::lo32(support::stack_arg(rdram, ctx, 5)) & 0xFF;
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 80, 76);
    {
        // The inner block ends the lock's life before v0 is set, so whatever the lock does with
        // the registers on release cannot disturb the result.
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_80086074", l, L::size);
        // With H at the head, the new listener's next becomes H, H's previous becomes the new one,
        // and the head moves to it. On an empty list next is 0 and there is no neighbour to patch.
        // A previous of 0 marks the first entry, which func_800863B8 relies on.
        const gpr head = mips::lw(rdram, addr(PositionalSound::listeners));
        mips::sw(rdram, l + L::next, head);
        if (head != 0) mips::sw(rdram, support::checked("func_80086074", head, L::size) + L::previous, l);
        mips::sw(rdram, l + L::previous, 0);
        mips::sw(rdram, addr(PositionalSound::listeners), l);
        put_f(rdram, l + L::front_distance, front);
        put_f(rdram, l + L::back_distance, back);
        put_f(rdram, l + L::speed_of_sound, speed);
        place(rdram, ctx, frame, "func_80086074", l, position, velocity, forward, up, true);
        mips::sw(rdram, l + L::flags, flags);
        put_f(rdram, l + L::volume_scale, mips::cvt_s_w(volume) / image_f(rdram, PositionalSound::listener_add_divisor));
    }
    ctx->r[mips::v0] = 1;
}

// Updates a listener's placement and volume in place. The links, front and back distances, speed
// of sound and flags keep the values given when it was added.
void func_80086234(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086234");
    const gpr l = ctx->r[mips::a0], position = ctx->r[mips::a1], velocity = ctx->r[mips::a2],
              forward = ctx->r[mips::a3];
    const gpr up = support::stack_arg(rdram, ctx, 0);
    const std::uint32_t volume = mips::lo32(support::stack_arg(rdram, ctx, 1)) & 0xFF;
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 80, 76);
    {
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_80086234", l, L::size);
        place(rdram, ctx, frame, "func_80086234", l, position, velocity, forward, up, false);
        // The update has a divisor of its own, separate from the one used on adding, so a change
        // to one does not carry over to the other.
        put_f(rdram, l + L::volume_scale, mips::cvt_s_w(volume) / image_f(rdram, PositionalSound::listener_update_divisor));
    }
    ctx->r[mips::v0] = 1;
}

// Unlinks a listener without clearing its record. It must be in the list: its own links are
// trusted to name its neighbours, and a stale record would rewrite the links of others or the
// head.
void func_800863B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800863B8");
    const gpr l = ctx->r[mips::a0];
    if (!audio_running(rdram)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 24, 20);
    {
        sound::AudioLock lock(rdram, ctx);
        support::checked("func_800863B8", l, L::size);
        // For A, B, C with B removed, C's previous becomes A and A's next becomes C. Removing the
        // first entry moves the head to next instead, which is 0 when it was the only one.
        const gpr next = mips::lw(rdram, l + L::next), previous = mips::lw(rdram, l + L::previous);
        if (next != 0) mips::sw(rdram, support::checked("func_800863B8", next, L::size) + L::previous, previous);
        if (previous != 0)
            mips::sw(rdram, support::checked("func_800863B8", previous, L::size) + L::next, next);
        else
            mips::sw(rdram, addr(PositionalSound::listeners), next);
    }
    ctx->r[mips::v0] = 1;
}

// Applies a 48-byte transform to a point: each row's product with the point, plus that row's
// translation from +36.
void func_80086D20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086D20");
    const gpr m = support::checked("func_80086D20", ctx->r[mips::a0], 48);
    const gpr p = sound::vector_at("func_80086D20", ctx->r[mips::a1]);
    const gpr result = sound::vector_at("func_80086D20", ctx->r[mips::a2]);
    // The point is read whole before any result is stored, so result may be the same address as
    // the point. The matrix is read as the loop goes, so result must not overlap it.
    const float p0 = f_at(rdram, p), p1 = f_at(rdram, p + 4), p2 = f_at(rdram, p + 8);
    for (int k = 0; k < 3; ++k) {
        const gpr row = m + 12 * k;
        put_f(rdram, result + 4 * k,
              ((f_at(rdram, row + 4) * p1 + f_at(rdram, row) * p0) + f_at(rdram, row + 8) * p2) +
                  f_at(rdram, m + 36 + 4 * k));
    }
}

// Scales a vector to length one in place; (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
void func_80086DCC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086DCC");
    const gpr v = sound::vector_at("func_80086DCC", ctx->r[mips::a0]);
    support::Frame frame(rdram, ctx, 24, 20);
    const float x = f_at(rdram, v), y = f_at(rdram, v + 4), z = f_at(rdram, v + 8);
    const float n = length(rdram, ctx, x, y, z);
    // A vector of no length has no direction: it stays as it is.
    if (n == 0.0f) return;
    put_f(rdram, v, x / n);
    put_f(rdram, v + 4, y / n);
    put_f(rdram, v + 8, z / n);
}

// Inverts a transform through its cofactors, so that a listener-to-world matrix becomes
// world-to-listener. The input is copied to locals first, which lets out and in be the same
// matrix.
void func_80086B10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80086B10");
    const gpr out = support::checked("func_80086B10", ctx->r[mips::a0], 48);
    const gpr in = support::checked("func_80086B10", ctx->r[mips::a1], 48);
    float m[9], t[3];
    for (int k = 0; k < 9; ++k) m[k] = f_at(rdram, in + 4 * k);
    for (int k = 0; k < 3; ++k) t[k] = f_at(rdram, in + 36 + 4 * k);
    // These are the cofactors of the first row. They serve twice: expanded along that row they
    // give the determinant, and times k they form the first column of the inverse.
    const float c0 = m[4] * m[8] - m[7] * m[5];
    const float c1 = -(m[8] * m[3] - m[5] * m[6]);
    const float c2 = m[3] * m[7] - m[6] * m[4];
    const float det = (m[1] * c1 + m[0] * c0) + m[2] * c2;
    // A zero determinant makes k non-finite here, without a trap, and the check further down
    // catches it.
    const float k = image_f(rdram, PositionalSound::inverse_numerator) / det;
    const float r[9] = {c0 * k, -k * (m[1] * m[8] - m[2] * m[7]), k * (m[1] * m[5] - m[2] * m[4]),
                        c1 * k, k * (m[0] * m[8] - m[2] * m[6]),  -k * (m[0] * m[5] - m[2] * m[3]),
                        c2 * k, -k * (m[0] * m[7] - m[1] * m[6]), k * (m[0] * m[4] - m[1] * m[3])};
    float rt[3];
    for (int row = 0; row < 3; ++row)
        rt[row] = (-t[0] * r[3 * row] - r[3 * row + 1] * t[1]) - r[3 * row + 2] * t[2];
    // A singular source (axes in a plane, or a zero axis) has no inverse:
    // the result keeps what it held rather than infinities.
    bool finite = std::isfinite(k);
    // A finite k is not enough, since a tiny determinant can still overflow single products. As no
    // store comes before these checks, out ends up either wholly new or wholly untouched.
    for (const float v : r) finite = finite && std::isfinite(v);
    for (const float v : rt) finite = finite && std::isfinite(v);
    if (!finite) return;
    for (int i = 0; i < 9; ++i) put_f(rdram, out + 4 * i, r[i]);
    for (int i = 0; i < 3; ++i) put_f(rdram, out + 36 + 4 * i, rt[i]);
}

// Volume adds up over the listeners in range, while doppler, side, height and front are
// overwritten by each one that reaches those steps, so the last walked wins. As new listeners go
// to the head, that is the earliest added of them.
void func_80085270(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80085270");
    const gpr e = support::checked("func_80085270", ctx->r[mips::a0], E::size);
    const auto out = [&](gpr at) { return support::checked("func_80085270", at, 4); };
    const gpr volume_at = out(ctx->r[mips::a1]), doppler_at = out(ctx->r[mips::a2]), side_at = out(ctx->r[mips::a3]);
    const gpr height_at = out(support::stack_arg(rdram, ctx, 0)), front_at = out(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, 56, 52);
    const float c = image_f(rdram, PositionalSound::unit);
    float volume = 0.0f, doppler = c;
    // The caller's own values are the starting point, so side, height and front come back
    // unchanged when no listener sets them.
    float side = f_at(rdram, side_at), height = f_at(rdram, height_at), front = f_at(rdram, front_at);
    const std::uint32_t flags = sound::u32_at(rdram, e + E::flags);
    const float ex = f_at(rdram, e + E::position), ey = f_at(rdram, e + E::position + 4),
                ez = f_at(rdram, e + E::position + 8);
    const float evx = f_at(rdram, e + E::velocity), evy = f_at(rdram, e + E::velocity + 4),
                evz = f_at(rdram, e + E::velocity + 8);
    const float max = f_at(rdram, e + E::max_distance), loud = f_at(rdram, e + E::loud_level),
                quiet = f_at(rdram, e + E::quiet_level), roll = f_at(rdram, e + E::roll_off);
    const gpr p = frame.slot(24);
    gpr l = mips::lw(rdram, addr(PositionalSound::listeners));
    for (std::uint32_t walked = 0; l != 0 && sound::walk_goes_on("func_80085270", walked); ++walked) {
        support::checked("func_80085270", l, L::size);
        const gpr next = mips::lw(rdram, l + L::next);
        const float lx = f_at(rdram, l + L::position), ly = f_at(rdram, l + L::position + 4),
                    lz = f_at(rdram, l + L::position + 8);
        const float dist = length(rdram, ctx, ex - lx, ey - ly, ez - lz);
        // A distance equal to the maximum is still in range. A NaN distance also fails this test
        // and goes on, to be stopped by the check on level.
        if (dist > max) {
            l = next;
            continue;
        }
        const float t = dist / max;
        // Taking c as 1, the gain falls from 1 at the listener to 0 at the maximum distance, so
        // level runs from loud to quiet. At half distance a roll-off of 0 gives 0.5 (a straight
        // line), 1 gives 0.75 and -1 gives 0.25.
        const float g = c - ((t * roll) * t + (c - roll) * t);
        const float level = g * (loud - quiet) + quiet;
        // Broken positions or distances give no number here: that listener
        // hears nothing of the source.
        if (!std::isfinite(level)) {
            l = next;
            continue;
        }
        volume += level * f_at(rdram, l + L::volume_scale);
        // This test comes after the volume is added: such a source still counts towards the volume
        // but leaves the doppler and the direction alone.
        if ((flags & E::flag_silent) != 0) {
            l = next;
            continue;
        }
        // A flag on either side is enough, the source's or this listener's.
        if ((flags & E::flag_doppler) != 0 || (sound::u32_at(rdram, l + L::flags) & L::flag_doppler) != 0) {
            const float lvx = f_at(rdram, l + L::velocity), lvy = f_at(rdram, l + L::velocity + 4),
                        lvz = f_at(rdram, l + L::velocity + 8);
            const float s = length(rdram, ctx, lvx - evx, lvy - evy, lvz - evz);
            // With no relative motion the doppler keeps its present value, which may be one an
            // earlier listener set.
            if (s > 0.0f) {
                // Source and listener are both moved on by their velocities for a short step; if
                // that brings them closer, they are approaching. This settles only the sign, as
                // the full relative speed is used whatever its direction. With sound at 340 and a
                // relative speed of 34, approaching gives 340 / 306, about 1.11, and otherwise 340
                // / 374, about 0.91.
                const float ahead = image_f(rdram, PositionalSound::look_ahead);
                const float ax = ex + evx * ahead, ay = ey + evy * ahead, az = ez + evz * ahead;
                const float bx = lx + lvx * ahead, by = ly + lvy * ahead, bz = lz + lvz * ahead;
                const float later = length(rdram, ctx, ax - bx, ay - by, az - bz);
                const float sound_speed = f_at(rdram, l + L::speed_of_sound);
                doppler = sound_speed / ((later < dist ? -s : s) + sound_speed);
            }
        }
        support::call(rdram, ctx, func_80086D20, {l + L::to_listener, e + E::position, p});
        // The depth must be read before p is normalised below, because front is measured in real
        // distance while side and height come from the unit direction.
        const float pz = f_at(rdram, p + 8);
        const float ahead = f_at(rdram, l + L::front_distance), behind = f_at(rdram, l + L::back_distance);
        // Depth becomes a signed fraction of the listener's reach: 25 ahead of 100 gives 0.25, and
        // 10 behind with a reach of 50 gives -0.2. At or past the reach the fixed limit applies,
        // so a reach of zero never leads to a division.
        if (pz >= 0.0f)
            front = pz < ahead ? pz / ahead : image_f(rdram, PositionalSound::front_limit);
        else
            front = pz > -behind ? pz / behind : image_f(rdram, PositionalSound::back_limit);
        if (f_at(rdram, p) != 0.0f || f_at(rdram, p + 4) != 0.0f || pz != 0.0f)
            support::call(rdram, ctx, func_80086DCC, {p});
        side = f_at(rdram, p);
        height = f_at(rdram, p + 4);
        l = next;
    }
    put_f(rdram, volume_at, volume);
    put_f(rdram, doppler_at, doppler);
    put_f(rdram, side_at, side);
    put_f(rdram, height_at, height);
    put_f(rdram, front_at, front);
}

// Turns the computed volume, side, front and doppler into controller values for the emitter's
// handle. Each is made finite first, with the unit value as the fallback for doppler.
void func_80085634(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80085634");
    const gpr e = support::checked("func_80085634", ctx->r[mips::a0], E::size);
    const float c = image_f(rdram, PositionalSound::unit);
    const float volume = finite_or(support::gpr_float(ctx->r[mips::a1]), 0.0f);
    const float side = finite_or(support::gpr_float(ctx->r[mips::a2]), 0.0f);
    const float front = finite_or(support::gpr_float(support::stack_arg(rdram, ctx, 0)), 0.0f);
    const float doppler = finite_or(support::gpr_float(support::stack_arg(rdram, ctx, 1)), c);
    support::Frame frame(rdram, ctx, 32, 28);
    const gpr h = mips::lw(rdram, e + E::handle);
    std::uint32_t level;
    // While fading in, the volume is also multiplied by the fade level, with a scale and bound of
    // its own. Two finite factors can still overflow when multiplied, hence the second finite_or
    // around the product.
    if ((sound::u32_at(rdram, e + E::flags) & E::flag_fading_in) != 0)
        level = seven_bits(finite_or((volume * f_at(rdram, e + E::fade_level)) *
                                         image_f(rdram, PositionalSound::fade_volume_scale),
                                     0.0f),
                           image_f(rdram, PositionalSound::fade_volume_bound));
    else
        level = seven_bits(volume * image_f(rdram, PositionalSound::volume_scale),
                           image_f(rdram, PositionalSound::volume_bound));
    // The setters return -1 in v0 when the handle's first voice is gone; that is not tested here,
    // so the remaining controllers are still sent.
    support::call(rdram, ctx, func_80083694, {h, level});
    const float pan = (side + image_f(rdram, PositionalSound::pan_offset)) * image_f(rdram, PositionalSound::pan_scale);
    support::call(rdram, ctx, func_800832AC, {h, seven_bits(pan, image_f(rdram, PositionalSound::pan_bound))});
    // Front is subtracted, so with a positive scale a source further ahead gets a smaller value
    // than one behind.
    const float depth =
        (image_f(rdram, PositionalSound::front_offset) - front) * image_f(rdram, PositionalSound::front_scale);
    support::call(rdram, ctx, func_80083384, {h, seven_bits(depth, image_f(rdram, PositionalSound::front_bound))});
    const std::uint32_t pitch = mips::trunc_u_s(image_f(rdram, PositionalSound::pitch_scale) * doppler,
                                                image_f(rdram, PositionalSound::pitch_bound));
    // The cap matters because each half is masked to 7 bits later on: 0x4000 would split into 0x80
    // and 0, and the mask would turn the high half into 0, the lowest pitch. 0x3FFF splits into
    // 0x7F and 0x7F, the highest.
    support::call(rdram, ctx, func_8008345C, {h, pitch > 0x3FFF ? 0x3FFFu : pitch});
}
