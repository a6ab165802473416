// The emitters a cutscene's effects leave behind: a table of 64 that each
// frame ages and lets produce by kind (sized effects in a box, particle
// sprays, periodic bursts, thrown pieces on their arc, piece throwers).
#include <cstdint>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_effects.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/model_mesh.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using translated::cutscene::store_vec;

namespace {

using E = CutsceneEmitter;
using C = CutsceneEmitterData;
using N = ModelNode;

// The four short helpers differ in what they take: `f` reads a constant at an image address, `lf`
// and `sf` load and store through a register-wide address, and `fb` makes a register value from a
// float for `support::call`.
float f(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
float lf(std::uint8_t* rdram, gpr at) { return support::load_float(rdram, at); }
void sf(std::uint8_t* rdram, gpr at, float v) { support::store_float(rdram, at, v); }
gpr fb(float v) { return support::float_gpr(v); }

// Draws come from the game's own generator, so their number and order decide what later draws
// return. No expression here holds more than one draw, because C++ leaves the order of operands
// open; keep that when combining lines.
struct Random {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    std::uint32_t next() { return mips::lo32(support::call(rdram, ctx, func_80003B60, {})); }
    // (r & 0x7F) less the centre: a value spread about 0.
    float centred() { return mips::cvt_s_w(next() & 0x7F) - f(rdram, C::random_centre); }
    // The same over about +-s.
    float spread(float s) {
        // Maps a draw of 0 to 127 onto about -s to +s. With a centre of 64 and s of 10, a draw of
        // 0 gives -10, 64 gives 0 and 127 gives about 9.8. An s of 0 makes the divisor infinite
        // and the result 0, so a box may be flat along an axis.
        const float centre = f(rdram, C::random_centre);
        return (mips::cvt_s_w(next() & 0x7F) - centre) / (centre / s);
    }
};

// The first free slot, searching from slot 0; 0 when all are in use.
gpr free_slot(std::uint8_t* rdram) {
    // A slot is free exactly when its kind is 0. Clearing that halfword is enough to release it,
    // and its other fields may hold old values until `copy_record` overwrites them.
    for (std::uint32_t i = 0; i < E::count; ++i)
        if (mips::lhu(rdram, addr(E::at(i)) + E::kind) == 0) return addr(E::at(i));
    return 0;
}

// Copies the whole record as words, so both addresses must be aligned to 4 bytes.
void copy_record(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t w = 0; w < E::size; w += 4) mips::sw(rdram, to + w, mips::lw(rdram, from + w));
}


// Makes an effect in about one call out of `n`: with a parameter of 4, only draws divisible by 4
// go on. The chance is per call and does not depend on the frame's step.
void scattered(std::uint8_t* rdram, RegisterContext* ctx, gpr e, gpr point) {
    Random rnd{rdram, ctx};
    std::uint32_t n = mips::lhu(rdram, e + E::parameter);
    if (n == 0) n = 1;  // a divisor of 0 from a bad record: every frame
    if (rnd.next() % n != 0) return;
    float p[3];
    // The axes are drawn independently, which fills a box: a centre of 100 with a spread of 20
    // lands between about 80 and 120.
    for (std::uint32_t k = 0; k < 3; ++k) p[k] = lf(rdram, e + E::position + 4 * k) + rnd.spread(lf(rdram, e + E::spread + 4 * k));
    store_vec(rdram, point, p[0], p[1], p[2]);
    const float size = lf(rdram, e + E::size_centre) + rnd.spread(lf(rdram, e + E::size_spread));
    support::call(rdram, ctx, func_80058BA0, {point, fb(size)});
}

// Makes three tries, each with an even chance, so a call gives from none to three particles.
void spray(std::uint8_t* rdram, RegisterContext* ctx, gpr e, gpr scratch, gpr v) {
    Random rnd{rdram, ctx};
    for (int t = 0; t < 3; ++t) {
        if ((rnd.next() & 1) == 0) continue;
        const float life = lf(rdram, e + E::life), one = f(rdram, C::one);
        // Takes the smaller of `one` and the remaining life, so the particles shrink as the
        // emitter runs out. If `one` is 1.0, a life of 0.25 gives a quarter of the size.
        const float s = one < life ? one : life;
        const float speed = f(rdram, C::spray_speed);
        // `v` goes through this call and the next before the particle is made from it, so the
        // order has to stay. The second braced list carries the arguments after the fourth.
        support::call(rdram, ctx, func_80066B2C, {scratch, v, fb(speed), C::spray_tilt},
                      {C::spray_angle_x, static_cast<gpr>(C::spray_angle_y)});
        support::call(rdram, ctx, func_80066E00, {v, fb(speed), fb(C::spray_upper)});
        // Rate, size and lifetime get separate draws; only the size is scaled by `s`.
        const float rate = f(rdram, C::spray_rate) + rnd.centred() / f(rdram, C::spray_rate_divisor);
        const float size = (f(rdram, C::spray_size) + f(rdram, C::spray_size_scale) * rnd.centred()) * s;
        const float life_of = f(rdram, C::spray_life) + rnd.centred() / f(rdram, C::spray_life_divisor);
        support::call(rdram, ctx, func_80066E84, {e + E::position, v, fb(rate), fb(size)}, {fb(life_of)});
    }
}

// Adds the step to the emitter's timer and goes off once the period is exceeded. With a period of
// 30 and a step of 1, a timer starting at 0 fires on the 31st call.
void burst(std::uint8_t* rdram, RegisterContext* ctx, gpr e, float step, gpr descriptor, gpr point, gpr up) {
    Random rnd{rdram, ctx};
    const float timer = lf(rdram, e + E::burst_timer) + step;
    sf(rdram, e + E::burst_timer, timer);
    if (!(timer > f(rdram, C::burst_period))) return;
    // The descriptor is scratch memory shared by the emitters of a frame, so it is filled anew for
    // each burst. This has to precede the writing of its point, because filling clears the record.
    translated::cutscene::fill_effect_descriptor(rdram, descriptor);
    const float x = lf(rdram, e + E::position), y = lf(rdram, e + E::position + 4);
    const float z = lf(rdram, e + E::position + 8) + f(rdram, C::burst_z_a) * f(rdram, C::burst_z_b) * rnd.centred();
    const float one = f(rdram, C::one);
    store_vec(rdram, point, x, y, z);
    // The descriptor's point is where the burst goes off.
    store_vec(rdram, descriptor + CutsceneEffectDescriptor::point, x, y, z);
    store_vec(rdram, up, 0.0f, one, 0.0f);
    support::call(rdram, ctx, func_80067184, {2, point, up, descriptor},
                  {support::load(rdram, C::burst_scales[0]), support::load(rdram, C::burst_scales[1]), fb(one),
                   support::load(rdram, C::burst_scales[2])});
    // Eight smaller effects follow around the burst. They vary in x and z about the centre already
    // shifted in z, and share its height.
    for (int i = 0; i < 8; ++i) {
        const float px = x + rnd.centred() / f(rdram, C::burst_x_divisor);
        const float pz = z + rnd.centred() / f(rdram, C::burst_z_divisor);
        store_vec(rdram, point, px, y, pz);
        const float size = rnd.centred() / f(rdram, C::burst_size_divisor) + f(rdram, C::burst_size);
        support::call(rdram, ctx, func_80058BA0, {point, fb(size)});
    }
    // The timer restarts from 0, so time past the period is not carried over to the next burst.
    sf(rdram, e + E::burst_timer, 0.0f);
}

// `roll_off` is the address of a value, which is loaded here, while `id` and `loud` are passed on
// as they are.
void piece_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr at, gpr zero, std::uint32_t roll_off, std::uint32_t id,
                 std::uint32_t loud) {
    support::call(rdram, ctx, func_800864BC, {0, at, zero, fb(C::sound_distance)}, {support::load(rdram, roll_off), 0, id, loud});
}

// Runs a thrown piece through its stages, kept in the emitter's parameter: created, flying,
// resting. The emitter holds the model from the created stage until the resting stage gives it
// back. The position in the record does not change; the height of the flight is worked out anew
// for each call.
void piece(std::uint8_t* rdram, RegisterContext* ctx, gpr e, float step, gpr state, gpr zero, gpr at, gpr u) {
    constexpr const char* routine = "ovl2_func_8009CCEC";
    Random rnd{rdram, ctx};
    const float x = lf(rdram, e + E::position), y = lf(rdram, e + E::position + 4), z = lf(rdram, e + E::position + 8);
    std::uint32_t stage = mips::lhu(rdram, e + E::parameter);
    if (stage == E::created) {
        const gpr model = support::call(rdram, ctx, func_8004E714, {addr(C::piece_name)});
        mips::sw(rdram, e + E::model, model);
        if (mips::lo32(model) == 0) {
            // The game would place and draw a model it never made.
            translated::cutscene::report_once(routine, "no model for a thrown piece; its emitter ends");
            mips::sh(rdram, e + E::kind, 0);
            return;
        }
        sf(rdram, e + E::timer, 0.0f);
        mips::sh(rdram, e + E::parameter, E::flying);
        // The local copy changes with the stored stage, so the flight starts in the same call and
        // the piece is drawn without waiting a frame.
        stage = E::flying;
        // About half of the throws are heard, and a second draw picks one of two sounds.
        if ((rnd.next() & 1) == 0) {
            const std::uint32_t id = C::throw_sounds[rnd.next() & 1];
            store_vec(rdram, at, x, y + f(rdram, C::throw_sound_rise), z);
            piece_sound(rdram, ctx, at, zero, C::throw_sound_roll_off, id, C::throw_loud);
        }
    }
    const float one = f(rdram, C::one);
    const gpr model = mips::lw(rdram, e + E::model);
    if (stage == E::flying) {
        const float timer = lf(rdram, e + E::timer) + f(rdram, C::flight_rate) * step;
        sf(rdram, e + E::timer, timer);
        // The argument falls from about `flight_turn` to 0 as the timer goes from 0 to `one`. The
        // result only raises the height, so x and z stay put.
        const float arc = support::call_float(rdram, ctx, func_8002B2E0, f(rdram, C::flight_turn) * (one - timer));
        const float h = y + f(rdram, C::flight_height) * arc;
        // Landing ends the call before the draw step, so the piece is not shown in this frame or
        // while resting. The effect appears at the emitter's own position, the sound at the last
        // height `h`.
        if (timer > one) {
            for (std::uint32_t k = 0; k < 3; ++k) mips::sw(rdram, u + 4 * k, mips::lw(rdram, addr(C::landing_direction + 4 * k)));
            support::call(rdram, ctx, ovl2_func_8009D73C, {0, 6, e + E::position, u});
            if ((rnd.next() & 1) == 0) {
                store_vec(rdram, at, x, h, z);
                piece_sound(rdram, ctx, at, zero, C::landing_roll_off, C::landing_sound, C::landing_loud);
            }
            // The same timer now counts the rest, so it has to start again from 0.
            sf(rdram, e + E::timer, 0.0f);
            mips::sh(rdram, e + E::parameter, E::resting);
            return;
        }
        support::checked(routine, model, ModelInstance::part(1));
        const gpr m = model + ModelInstance::matrix;
        const gpr scale = fb(f(rdram, C::piece_scale));
        support::call(rdram, ctx, func_800180F0, {m, scale, scale, scale});
        support::call(rdram, ctx, func_80017EDC, {m, fb(C::piece_turn)});
        support::call(rdram, ctx, func_80017E4C, {m, fb(x), fb(h), fb(z)});
        // The piece's draw node goes at the head of the player's list.
        const gpr node = model + ModelInstance::parts;
        const gpr head = mips::lw(rdram, state);
        // The node is linked anew in each flying call, so the list must have been emptied since
        // the last one, or the node would be linked twice. The head is the first word of `state`.
        mips::sw(rdram, node + N::next, head);
        if (head != 0) mips::sw(rdram, support::checked(routine, head, N::size) + N::previous, node);
        mips::sw(rdram, node + N::previous, 0);
        mips::sw(rdram, state, node);
        return;
    }
    if (stage == E::resting) {
        // The rest adds `one` per call instead of the step, so it is counted in calls and does not
        // follow the frame's speed.
        const float timer = lf(rdram, e + E::timer) + one;
        sf(rdram, e + E::timer, timer);
        if (timer > f(rdram, C::rest_time)) {
            support::call(rdram, ctx, func_8004F000, {model});
            // A life of 0 lets the ageing in ovl2_func_8009CCEC free the slot on the next call,
            // when a positive step takes it below 0.
            sf(rdram, e + E::life, 0.0f);
        }
    }
}

// Throws a new piece emitter from a random point in its box each time the period is exceeded. The
// piece lives in its own slot and runs independently of the thrower.
void thrower(std::uint8_t* rdram, RegisterContext* ctx, gpr e, float step, gpr made) {
    Random rnd{rdram, ctx};
    const float timer = lf(rdram, e + E::timer) + step;
    sf(rdram, e + E::timer, timer);
    if (!(timer > f(rdram, C::throw_period))) return;
    float p[3];
    for (std::uint32_t k = 0; k < 3; ++k) p[k] = lf(rdram, e + E::position + 4 * k) + rnd.spread(lf(rdram, e + E::spread + 4 * k));
    // `made` may still hold the record of an earlier thrower, so it is cleared first and the
    // fields not set below reach the table as 0.
    for (std::uint32_t w = 0; w < E::size; w += 4) mips::sw(rdram, made + w, 0);
    store_vec(rdram, made + E::position, p[0], p[1], p[2]);
    mips::sh(rdram, made + E::kind, E::piece);
    mips::sh(rdram, made + E::parameter, E::created);
    sf(rdram, made + E::timer, 0.0f);
    sf(rdram, made + E::life, f(rdram, C::piece_life));
    // With the table full the piece is dropped, and the timer restarts all the same. A slot after
    // the thrower's is reached later in the same pass over the table, so that piece starts this
    // frame; one before it waits for the next.
    if (const gpr slot = free_slot(rdram); slot != 0) copy_record(rdram, slot, made);
    sf(rdram, e + E::timer, 0.0f);
}

}  // namespace

namespace translated::cutscene {

// Clears a descriptor and sets its defaults. The point is left at zero, so a caller that needs a
// place writes it afterwards, as `burst` does.
void fill_effect_descriptor(std::uint8_t* rdram, mips::gpr d) {
    using D = CutsceneEffectDescriptor;
    using X = CutsceneScriptedEffectData;
    for (std::uint32_t w = 0; w < D::size; w += 4) mips::sw(rdram, d + w, 0);
    for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, d + D::colour + k, mips::lbu(rdram, addr(X::colour + k)));
    mips::sh(rdram, d + D::message_block, 0xFFFF);
    mips::sh(rdram, d + D::message_block + 2, 0xFFFF);
    mips::sh(rdram, d + D::message_kind, D::message_kind_value);
    mips::sh(rdram, d + D::message_range, D::message_range_value);
    // The descriptor points to its own point field. A copy made elsewhere would still refer to the
    // original, so this word has to be set again after copying.
    mips::sw(rdram, d + D::point_at, d + D::point);
    sf(rdram, d + D::direction + 4, f(rdram, X::direction_y));
    sf(rdram, d + D::value_a, f(rdram, X::value_a));
    sf(rdram, d + D::value_b, f(rdram, X::value_b));
}

}  // namespace translated::cutscene

// Adds the caller's record to the table by copying it, so the caller may reuse its memory
// afterwards. When no slot is free, nothing is added and nothing is reported. The record needs a
// nonzero kind, or its slot still counts as free.
[[gnu::noinline]] void ovl2_func_8009FFD0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009FFD0";
    mips::prologue(routine);
    const gpr record = support::checked(routine, ctx->r[mips::a0], E::size);
    if (const gpr slot = free_slot(rdram); slot != 0) copy_record(rdram, slot, record);
}

// Empties the table by clearing the kinds alone. Kinds left from earlier use would otherwise be
// taken for live emitters.
[[gnu::noinline]] void ovl2_func_8009FFA8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FFA8");
    (void)ctx;
    for (std::uint32_t i = 0; i < E::count; ++i) mips::sh(rdram, addr(E::at(i)) + E::kind, 0);
}

// Ages the emitters in use, frees those whose life has run out and hands the rest to the routine
// for their kind. The second argument is the frame's step, a float carried as bits in an integer
// register.
[[gnu::noinline]] void ovl2_func_8009CCEC(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "ovl2_func_8009CCEC";
    mips::prologue(routine);
    const gpr state = support::checked(routine, ctx->r[mips::a0], 4);
    const float step = support::gpr_float(ctx->r[mips::a1]);
    const support::Frame frame(rdram, ctx, 0x100, 0xFC);
    // These scratch vectors are shared by all emitters of the call: `piece` gets `point` and `up`
    // as its `at` and `u`. The helpers therefore write them before use, and only `zero` keeps its
    // value throughout.
    const gpr zero = frame.slot(0x28), point = frame.slot(0x34), v = frame.slot(0x40), scratch = frame.slot(0x4C),
              up = frame.slot(0x58), made = frame.slot(0x64), descriptor = frame.slot(0x94);
    store_vec(rdram, zero, 0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < E::count; ++i) {
        const gpr e = addr(E::at(i));
        const std::uint32_t kind = mips::lhu(rdram, e + E::kind);
        if (kind == 0) continue;
        const float life = lf(rdram, e + E::life) - step;
        sf(rdram, e + E::life, life);
        // An emitter whose life is exactly 0 still acts once more. With a life of 1.0 and a step
        // of 0.5 it acts at 0.5 and at 0, and is freed on the third call.
        if (life < 0.0f) {
            sf(rdram, e + E::life, 0.0f);
            mips::sh(rdram, e + E::kind, 0);
            continue;
        }
        switch (kind) {
        case E::scattered: scattered(rdram, ctx, e, point); break;
        case E::spray: spray(rdram, ctx, e, scratch, v); break;
        case E::burst: burst(rdram, ctx, e, step, descriptor, point, up); break;
        case E::piece: piece(rdram, ctx, e, step, state, zero, point, up); break;
        case E::thrower: thrower(rdram, ctx, e, step, made); break;
        // An unknown kind produces nothing but still ages, so its slot becomes free in time.
        default: break;
        }
    }
}
