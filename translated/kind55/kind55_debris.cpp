// The debris the hovering kind-55 body throws from its intake parts: now and
// then two emitters on the ground in front of one of them, pulled by the
// body's anchor records, the first of whose particles each carry a small
// tumbling model that grows or shrinks with its age.
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effects/effects.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/effects.h"
#include "records/kind55.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

using B = Kind55Block;
using K = Kind55Data;
using A_ = Kind55Anchor;
using E_ = ParticleEmitterBlock;
using T = TumblingPiece;

double kd(std::uint8_t* rdram, std::uint32_t a) { return support::image_double(rdram, a); }

std::uint32_t random_word(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
}
// A whole number from 0 to 127. Callers subtract a centre from it, and the sizes then take the
// absolute value, so draws equally far on either side of the centre give the same size.
float random_7bits(std::uint8_t* rdram, RegisterContext* ctx) { return mips::cvt_s_w(random_word(rdram, ctx) & 0x7F); }

// Drops the fraction and keeps the low 16 bits, the width of the emitter's size and budget fields.
// bound is the image address of the constant the conversion needs, not its value.
std::uint32_t u16_of(std::uint8_t* rdram, float x, std::uint32_t bound) { return mips::trunc_u_s(x, k(rdram, bound)) & 0xFFFF; }

// Fills one anchor record in the object's block. The vector is cleared on each call, so nothing
// from an earlier throw remains in it.
void anchor(std::uint8_t* rdram, gpr a, const float p[3], float range, float strength) {
    for (int c = 0; c < 3; ++c) {
        sf(rdram, a + A_::position + 4 * c, p[c]);
        sf(rdram, a + A_::vector + 4 * c, 0.0f);
    }
    sf(rdram, a + A_::range, range);
    sf(rdram, a + A_::strength, strength);
    mips::sb(rdram, a + A_::kind, 1);
}

// The piece's place: its emitter's position plus the particle's offset.
void place_piece(std::uint8_t* rdram, const char* routine, gpr piece, gpr event) {
    const gpr emitter = support::checked(routine, mips::lw(rdram, event), E_::size);
    const gpr particle = support::checked(routine, mips::lw(rdram, event + 4), ParticleRecord::size);
    for (std::uint32_t c = 0; c < 12; c += 4) {
        sf(rdram, piece + T::position + c, lf(rdram, emitter + E_::position + c) + lf(rdram, particle + ParticleRecord::position + c));
    }
}

}  // namespace

// Each call takes a fixed step off the countdown, and the throw happens once it reaches zero or
// less. A throw picks an intake part, finds the ground in front of it, sets the four anchors, then
// starts two emitters from one record in the frame, with two anchors for each.
[[gnu::noinline]] void func_80073360(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80073360";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0xE8, 0xE4);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const float c = lf(rdram, D + B::debris_countdown) - k(rdram, K::debris_step);
    sf(rdram, D + B::debris_countdown, c);
    if (c > 0.0f) return;
    // Starts again from the whole period; what the countdown went below zero by is dropped.
    mips::sw(rdram, D + B::debris_countdown, support::load(rdram, K::debris_period));

    const gpr name = frame.slot(0x18), part = frame.slot(0x20), A = frame.slot(0x48);
    const std::int32_t r = static_cast<std::int16_t>(random_word(rdram, ctx) & 0xFFFF);
    std::uint32_t digit = (mips::lo32(mips::div(static_cast<std::uint32_t>(r), K::vent_digits).hi) + 0x30) & 0xFF;
    // Digits 3 and 6 are replaced by 0, so those two names are not looked up: a remainder of 6
    // becomes '6', then '0', and the part is "vacu0".
    if (digit == '3' || digit == '6') digit = '0';
    const char stem[] = "vacu";
    // The name is written byte by byte into the frame because the lookup takes an address in game
    // memory, where the C++ literal does not lie.
    for (std::uint32_t i = 0; i < 4; ++i) mips::sb(rdram, name + i, static_cast<std::uint8_t>(stem[i]));
    mips::sb(rdram, name + 4, digit);
    mips::sb(rdram, name + 5, 0);
    support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, D + B::instance), name, 0, part}, {0, 0});
    float P[3], X[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = lf(rdram, part + 4 * i);
        X[i] = lf(rdram, part + 0x0C + 4 * i);
    }
    const float reach = k(rdram, K::debris_reach);
    // Moves along the part's direction in x and z alone. With a part at (10, 50, 20), a direction
    // of (0, 0, 1) and a reach of 30, the point is x = 10, z = 50, and its height comes from the
    // ground there, not from the part's 50.
    const float gx = P[0] + X[0] * reach, gz = P[2] + X[2] * reach;
    const float gy = ground_height(rdram, ctx, gx, gz);

    const float ahead = k(rdram, K::anchor_ahead);
    // Unlike the ground point, this one follows the direction in height as well.
    const float Q[3] = {P[0] + ahead * X[0], P[1] + ahead * X[1], P[2] + ahead * X[2]};
    // One constant with two uses: the strength of anchor 0, and the range of anchors 1 and 3.
    const float shared = k(rdram, K::anchor_shared);
    anchor(rdram, D + B::anchor(0), P, k(rdram, K::anchor_range_a), shared);
    anchor(rdram, D + B::anchor(1), Q, shared, k(rdram, K::anchor_strength_b));
    anchor(rdram, D + B::anchor(2), P, k(rdram, K::anchor_range_c), k(rdram, K::anchor_strength_c));
    anchor(rdram, D + B::anchor(3), Q, shared, k(rdram, K::anchor_strength_d));

    // The game leaves the words it does not write as the stack held them;
    // cleared, an emitter never depends on what ran before.
    for (std::uint32_t w = 0; w < E_::size; w += 4) mips::sw(rdram, A + w, 0);
    const float centre = k(rdram, K::size_centre), divisor = k(rdram, K::size_divisor);
    const double base = kd(rdram, K::size_base);
    const float r1 = random_7bits(rdram, ctx);
    // The absolute value cannot be negative, so base is the least the sum can be, reached when the
    // draw equals the centre. The sum is formed in double and rounded to float once at the end;
    // adding in float could change the last bit.
    const float S = mips::cvt_s_d(kd(rdram, K::size_scale) * (base + mips::cvt_d_s(std::fabs((r1 - centre) / divisor))));
    const float r2 = random_7bits(rdram, ctx);
    const float Tz = mips::cvt_s_d((base + mips::cvt_d_s(std::fabs((r2 - centre) / divisor))) * kd(rdram, K::death_scale));
    sf(rdram, A + E_::radius, k(rdram, K::first_radius));
    sf(rdram, A + E_::position, gx);
    sf(rdram, A + E_::position + 4, gy);
    sf(rdram, A + E_::position + 8, gz);
    sf(rdram, A + E_::velocity + 4, k(rdram, K::first_rise));
    // Four constants fill seven fields: spread goes to both axes and draw_a, and position_spread
    // also becomes the drag.
    auto spreads = [&](std::uint32_t spread, std::uint32_t position_spread, std::uint32_t rate, std::uint32_t life) {
        sf(rdram, A + E_::axis_a + 8, k(rdram, spread));
        sf(rdram, A + E_::axis_b, k(rdram, spread));
        sf(rdram, A + E_::position_spread, k(rdram, position_spread));
        sf(rdram, A + E_::rate, k(rdram, rate));
        sf(rdram, A + E_::life, k(rdram, life));
        sf(rdram, A + E_::drag, k(rdram, position_spread));
        sf(rdram, A + E_::draw_a, k(rdram, spread));
    };
    spreads(K::first_spread, K::first_position_spread, K::first_rate, K::first_life);
    // Has to follow spreads, which has just put the position spread into this field. The second
    // emitter has no such line and keeps that value as its drag.
    sf(rdram, A + E_::drag, k(rdram, K::first_drag));
    // The address of func_80073054 below, the callback that makes, moves and releases the tumbling
    // pieces.
    mips::sw(rdram, A + E_::task_handler, 0x80073054);
    mips::sw(rdram, A + E_::frames, support::load(rdram, ParticleGlobals::effect_texture_indexes) + K::ground_frame_offset);
    mips::sw(rdram, A + E_::colours, support::load(rdram, ParticleGlobals::effect_colour_table));
    mips::sb(rdram, A + E_::frame_count, 1);
    mips::sb(rdram, A + E_::colour_count, 16);
    // The callback reads both sizes back from the emitter to scale a piece, so a change here also
    // changes the models, not just the particles.
    mips::sh(rdram, A + E_::size_birth, u16_of(rdram, k(rdram, K::first_birth) * S, K::first_birth_bound));
    mips::sh(rdram, A + E_::size_death, u16_of(rdram, Tz * k(rdram, K::first_death), K::first_death_bound));
    // Reads the rate back from the record, so spreads must have run first; the same holds for the
    // second emitter.
    mips::sh(rdram, A + E_::budget, u16_of(rdram, lf(rdram, A + E_::rate), K::first_budget_bound));
    mips::sw(rdram, A + E_::mesh_flags, 0x09000000);
    mips::sh(rdram, A + E_::flags, K::first_flags);
    // The first emitter must be started before the lines below change the record for the second.
    // Position, upward velocity, frames, colours and mesh flags are not written again and so carry
    // over.
    const gpr h = mips::lo32(support::call(rdram, ctx, func_8003908C, {A})) & 0xFFFF;
    support::call(rdram, ctx, func_800390D8, {h, D + B::anchor(0)});
    support::call(rdram, ctx, func_800390D8, {h, D + B::anchor(1)});

    const float r3 = random_7bits(rdram, ctx);
    const float S2 = k(rdram, K::second_size_scale) *
                     mips::cvt_s_d(mips::cvt_d_s(std::fabs((r3 - k(rdram, K::second_size_centre)) * k(rdram, K::second_size_unit))) +
                                   kd(rdram, K::second_size_base));
    mips::sw(rdram, A + E_::radius, support::load(rdram, K::second_radius));
    // second_spread is passed twice: it is the spread and also the particles' life.
    spreads(K::second_spread, K::second_position_spread, K::second_rate, K::second_spread);
    mips::sh(rdram, A + E_::size_birth, u16_of(rdram, k(rdram, K::second_birth) * S2, K::second_birth_bound));
    // Made from two constants without a draw, so the second emitter's particles end at a fixed
    // size while their birth size varies from throw to throw.
    mips::sh(rdram, A + E_::size_death,
             u16_of(rdram, k(rdram, K::second_death_a) * k(rdram, K::second_death_b), K::second_death_bound));
    mips::sh(rdram, A + E_::budget, u16_of(rdram, lf(rdram, A + E_::rate), K::second_budget_bound));
    mips::sh(rdram, A + E_::flags, K::second_flags);
    const gpr h2 = mips::lo32(support::call(rdram, ctx, func_8003908C, {A})) & 0xFFFF;
    support::call(rdram, ctx, func_800390D8, {h2, D + B::anchor(2)});
    support::call(rdram, ctx, func_800390D8, {h2, D + B::anchor(3)});
}

// Event 1 sets a piece up, event 2 releases its model, and event 4 turns, places and draws it. The
// piece record, reached through the particle, carries the state between events: axes, scale, scale
// rate and spin.
[[gnu::noinline]] void func_80073054(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80073054";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr particle = support::checked(routine, ctx->r[mips::a0], 8);
    const std::uint32_t event = mips::lo32(ctx->r[mips::a1]);
    const gpr record = ctx->r[mips::a2];
    if (event != 1 && event != 2 && event != 4) return;
    const gpr piece = support::checked(routine, mips::lw(rdram, particle + TumblingParticle::piece), T::size);
    // Without a free instance when it was made, the piece has no model:
    // nothing to release or draw, where the game would write through 0.
    const gpr instance = mips::lw(rdram, piece + T::instance);
    // Handled before the event record is checked, since the release needs nothing from it.
    if (event == 2) {
        if (instance != 0) support::call(rdram, ctx, func_8004F000, {instance});
        return;
    }
    const gpr E = support::checked(routine, record, ParticleTaskArgument::size);
    if (event == 1) {
        // Replaces whatever the instance field held before; the value read above is not used on
        // this event.
        mips::sw(rdram, piece + T::instance, support::call(rdram, ctx, func_8004E714, {mips::addr(K::piece_model_name)}));
        place_piece(rdram, routine, piece, E);
        const float axis = k(rdram, K::piece_axis);
        for (int c = 0; c < 3; ++c) {
            // The piece starts along the world axes, forward on z and up on y.
            sf(rdram, piece + T::forward + 4 * c, c == 2 ? axis : 0.0f);
            sf(rdram, piece + T::up + 4 * c, c == 1 ? axis : 0.0f);
        }
        const gpr emitter = mips::lw(rdram, E + ParticleTaskArgument::group);
        const float a = k(rdram, K::piece_scale_a), b = k(rdram, K::piece_scale_b);
        const float s0 = mips::cvt_s_w(mips::lhu(rdram, emitter + E_::size_birth)) * a * b;
        const float s1 = mips::cvt_s_w(mips::lhu(rdram, emitter + E_::size_death)) * a * b;
        sf(rdram, piece + T::scale, s0);
        const float life = lf(rdram, mips::lw(rdram, E + ParticleTaskArgument::particle) + ParticleRecord::life);
        // A straight line from birth size to death size: scales of 2 and 6 over a life of 4 give a
        // rate of 1. A life of zero gives a rate of 0 instead of a division by zero.
        sf(rdram, piece + T::scale_rate, life != 0.0f ? (s1 - s0) / life : 0.0f);
        const float centre = k(rdram, K::spin_centre), unit = k(rdram, K::spin_unit);
        // Draws again while the measure returned in f0 is zero: three draws equal to the centre
        // make a zero vector, which has no direction to spin about.
        do {
            for (int c = 0; c < 3; ++c) sf(rdram, piece + T::spin_axis + 4 * c, (random_7bits(rdram, ctx) - centre) * unit);
            support::call(rdram, ctx, func_800188A4, {piece + T::spin_axis});
        } while (mips::fpr_s(ctx, 0) == 0.0f);
        support::call(rdram, ctx, func_800188D0, {piece + T::spin_axis});
        // The rate is signed, so draws below the centre spin the piece the opposite way from those
        // above it.
        sf(rdram, piece + T::spin_rate,
           (random_7bits(rdram, ctx) - k(rdram, K::spin_rate_centre)) / k(rdram, K::spin_rate_divisor));
        return;
    }
    const float t = lf(rdram, E + ParticleTaskArgument::step);
    place_piece(rdram, routine, piece, E);
    const gpr q = frame.slot(0x18);
    support::call(rdram, ctx, func_800184C0, {q, piece + T::spin_axis, fb(t * lf(rdram, piece + T::spin_rate))});
    // Forward and up are turned in place by the same rotation, so they stay at right angles and
    // the turns add up from one event to the next.
    support::call(rdram, ctx, func_8001721C, {q, piece + T::forward, piece + T::forward});
    support::call(rdram, ctx, func_8001721C, {q, piece + T::up, piece + T::up});
    const float s = lf(rdram, piece + T::scale) + t * lf(rdram, piece + T::scale_rate);
    // A piece of zero size or without a model is still placed and turned above; just the matrix
    // and the drawing are skipped.
    if (s != 0.0f && instance != 0) {
        support::call(rdram, ctx, func_800513B0, {instance + ModelInstance::part(0) + ModelNode::matrix, piece, fb(s)});
        // The field holds the address of a word that in turn holds the value the draw call takes,
        // so it is read through twice.
        const gpr draw = support::checked(routine, mips::lw(rdram, E + ParticleTaskArgument::draw), 4);
        support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, draw), instance, piece, fb(1.0f)});
    }
}
