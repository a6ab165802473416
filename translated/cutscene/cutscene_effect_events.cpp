// The scripted effect groups a cutscene's event sets off: bursts of model
// effects and particles at the cutscene's named objects (each told with a
// message), at fixed points of the data block or at actor 36, and the
// emitters that keep producing after them.
#include <cmath>
#include <cstdint>

#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_effects.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/cutscene.h"
#include "records/game_tasks.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using translated::cutscene::store_vec;

namespace {

// Each bounds check and report in the helpers below carries the entry routine's name, since they
// all run inside one call of it.
constexpr const char* routine = "ovl2_func_8009BC50";
using D = CutsceneEffectDescriptor;
using E = CutsceneEmitter;
using G = CutsceneAddresses;
using S = CutsceneActorState;
using X = CutsceneScriptedEffectData;

// f and dbl read constants at fixed 32-bit image addresses; lf and sf take a register-wide
// address, as the frame slots and the records reached through pointers need.
float f(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
double dbl(std::uint8_t* rdram, std::uint32_t at) { return support::image_double(rdram, at); }
float lf(std::uint8_t* rdram, gpr at) { return support::load_float(rdram, at); }
void sf(std::uint8_t* rdram, gpr at, float v) { support::store_float(rdram, at, v); }
// Puts a float's bits in an integer argument, so it can stand in a call list beside pointers.
// Constants that are passed on untouched go through word instead and are never converted.
gpr fb(float v) { return support::float_gpr(v); }
gpr word(std::uint8_t* rdram, std::uint32_t at) { return support::load(rdram, at); }


// One run of the event. The addresses point into the entry routine's stack frame, so a Run is good
// only while that Frame lives. The steps share the slots: the descriptor at d carries its point,
// name and colour from one step to the next, and the emitter slot is refilled for each emitter.
struct Run {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    // d is the effect descriptor and cursor the list walk's state. x, scratch and u are
    // three-float vectors lying 12 bytes apart, so a longer write to one would run into the next.
    gpr d, cursor, emitter, x, scratch, u;

    // Takes the low seven bits, 0 to 127, and shifts them by the centre: a random 0x1C5 gives 69,
    // and with a centre of 64 that becomes 5. Each call uses up one random number, so the number
    // and order of the draws shape what follows.
    float rand_centred(float centre) {
        const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
        return mips::cvt_s_w(r & 0x7F) - centre;
    }

    // The object of the name among the children of the objects' task: its
    // own handle and record, handle no_task when none is.
    struct Found {
        // The defaults are the "not found" answer that find gives with an empty Found, so callers
        // test the handle before they touch the record.
        std::uint32_t handle = no_task;
        gpr record = 0;
    };
    // Walks the list from its head, with cursor holding the place between steps. The first object
    // whose name matches wins, so a later one of the same name is not reached.
    Found find(std::uint32_t name) {
        const std::uint32_t head = mips::lhu(rdram, addr(X::object_list));
        std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_80036FF8, {head, cursor})) & 0xFFFF;
        // A list that does not end stops after as many steps as there are slots.
        for (std::uint32_t steps = 0; h != no_task && steps < GameTaskSlotTable::slot_count; ++steps) {
            const gpr t = support::call(rdram, ctx, func_8003750C, {h});
            // A handle without a record, or a record without a descriptor, is passed over and the
            // walk goes on.
            if (t != 0) {
                const gpr descriptor = mips::lw(rdram, support::checked(routine, t, GameTaskRecord::size) + GameTaskRecord::instance);
                if (descriptor != 0) {
                    // The descriptor's first word points to the object's name. The comparison
                    // answers 0 for equal names.
                    const gpr object_name = mips::lw(rdram, support::checked(routine, descriptor, 4));
                    if (support::call(rdram, ctx, func_80007E08, {object_name, addr(name)}) == 0) return {h, t};
                }
            }
            h = mips::lo32(support::call(rdram, ctx, func_800362C4, {cursor})) & 0xFFFF;
        }
        return {};
    }

    // The three floats at the word at record + field.
    gpr object_point(gpr record, std::uint32_t field) {
        // The field holds a pointer, not the floats themselves. Only 12 bytes are vouched for, so
        // a caller that reads further must check again.
        return support::checked(routine, mips::lw(rdram, record + field), 12);
    }

    // Launches the calls in table order, all at the same point and direction. Since d goes along
    // too, the descriptor's fields must be set before this is called.
    void model_effects(std::span<const CutsceneModelEffectCall> calls, gpr point, gpr direction) {
        for (const CutsceneModelEffectCall& c : calls)
            support::call(rdram, ctx, func_80067184, {c.kind, point, direction, d},
                          {word(rdram, c.initial), word(rdram, c.end), word(rdram, c.middle), word(rdram, c.duration)});
    }

    void tell(std::uint32_t handle) { support::call(rdram, ctx, func_80035CAC, {handle, X::message, d + D::message_block}); }

    // The emitter record in its frame slot, cleared, then added.
    void clear_emitter(std::uint32_t kind, std::uint32_t parameter, gpr position, float life) {
        // Clearing the whole record wipes what the previous emitter left in the slot. Kinds that
        // set no spread or sizes therefore carry zeros there. It also fixes the order:
        // clear_emitter, then spread and sizes, then add.
        for (std::uint32_t w = 0; w < E::size; w += 4) mips::sw(rdram, emitter + w, 0);
        mips::sh(rdram, emitter + E::kind, kind);
        mips::sh(rdram, emitter + E::parameter, parameter);
        for (std::uint32_t k = 0; k < 3; ++k) mips::sw(rdram, emitter + E::position + 4 * k, mips::lw(rdram, position + 4 * k));
        sf(rdram, emitter + E::life, life);
    }
    void spread(float x, float y, float z) { store_vec(rdram, emitter + E::spread, x, y, z); }
    void sizes(float centre, float spread_of) {
        sf(rdram, emitter + E::size_centre, centre);
        sf(rdram, emitter + E::size_spread, spread_of);
    }
    void add() { support::call(rdram, ctx, ovl2_func_8009FFD0, {emitter}); }

    // P at the descriptor: the point dropped below the object's.
    void place_below(gpr q, float drop) {
        // Only y changes: an object at height 50 with a drop of 20 puts the point at 30.
        store_vec(rdram, d + D::point, lf(rdram, q), lf(rdram, q + 4) - drop, lf(rdram, q + 8));
    }

    // Leaves one scattered emitter below the first object, sized from the object's own model.
    // Unlike the numbered parts it sends the object no message and does not touch the descriptor.
    void sub_kind_0() {
        const Found o = find(X::first_name);
        if (o.handle == no_task) return;
        const gpr q = object_point(o.record, GameTaskRecord::data);
        // object_point covered the first 12 bytes only, so the block is checked again up to the
        // end of its motion pointer, read below.
        support::checked(routine, q, X::k0_object_motion + 4);
        const gpr model = mips::lw(rdram, support::checked(routine, mips::lw(rdram, q + X::k0_object_model), 4));
        const float measure = lf(rdram, support::checked(routine, model, X::k0_model_size + 4) + X::k0_model_size);
        const float size = support::call_float(rdram, ctx, func_8002BAD0, measure) * f(rdram, X::k0_size_scale);
        const gpr motion = support::checked(routine, mips::lw(rdram, q + X::k0_object_motion), X::k0_motion_gravity + 4);
        const float g = lf(rdram, motion + X::k0_motion_gravity);
        // The drop grows with both the object's gravity and its size: gravity 1.5, size 2 and a
        // factor of 10 lower the point by 30.
        store_vec(rdram, x, lf(rdram, q), lf(rdram, q + 4) - g * size * f(rdram, X::k0_drop), lf(rdram, q + 8));
        const float life = f(rdram, X::k0_life);
        clear_emitter(E::scattered, 3, x, life);
        spread(f(rdram, X::k0_spread_xz), f(rdram, X::k0_spread_y), f(rdram, X::k0_spread_xz));
        // The same constant serves as the emitter's life and as its size spread.
        sizes(size, life);
        add();
    }

    // Each part looks its object up for itself, so a missing object skips that part alone and the
    // parts after it still run.
    void part_1() {
        const Found o = find(X::first_name);
        if (o.handle == no_task) return;
        place_below(object_point(o.record, GameTaskRecord::object), f(rdram, X::k1_drop));
        model_effects(X::k1_calls, d + D::point, d + D::direction);
        tell(o.handle);
    }

    void part_3() {
        const Found o = find(X::second_name);
        if (o.handle == no_task) return;
        place_below(object_point(o.record, GameTaskRecord::object), f(rdram, X::k3_drop));
        // Set before the model effects, which get the descriptor. The name stays there, so a
        // part_4 that follows in the same run launches with it too.
        mips::sw(rdram, d + D::name, addr(X::second_name_word));
        model_effects(X::k3_calls, d + D::point, d + D::direction);
        const float e = f(rdram, X::k3_centre);
        translated::cutscene::ScriptedParticleConstants k{};
        k.rate_divisor = f(rdram, X::k3_rate_divisor);
        k.rate = dbl(rdram, X::k3_rate);
        k.size_scale = f(rdram, X::k3_size_scale);
        k.size_base = dbl(rdram, X::k3_size_base);
        k.size_factor = dbl(rdram, X::k3_size_factor);
        k.size = dbl(rdram, X::k3_size);
        k.life_divisor = f(rdram, X::k3_life_divisor);
        k.life_base = dbl(rdram, X::k3_life_base);
        k.life = dbl(rdram, X::k3_life);
        for (int i = 0; i < 12; ++i) {
            const gpr start = d + D::scratch_point, dir = d + D::scratch_direction;
            support::call(rdram, ctx, func_80066B2C, {start, dir, fb(X::k3_speed), X::k3_tilt}, {0, 0});
            // The start comes back relative to the object, and adding the placed point turns it
            // into a world position.
            for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, start + 4 * c, lf(rdram, start + 4 * c) + lf(rdram, d + D::point + 4 * c));
            support::call(rdram, ctx, func_80066E00, {dir, fb(X::k3_lower), fb(X::k3_upper)});
            // The draws are named variables because declarators run left to right, while the order
            // of calls inside an argument list is not fixed. The order decides which draw feeds
            // the rate, the size and the life.
            const float u1 = rand_centred(e), u2 = rand_centred(e), u3 = rand_centred(e);
            const auto t = translated::cutscene::scripted_particle_terms(k, u1, u2, u3);
            support::call(rdram, ctx, func_80066E84, {start, dir, fb(t.rate), fb(t.size)}, {fb(t.life)});
        }
        tell(o.handle);
    }

    void part_4() {
        const Found o = find(X::third_name);
        if (o.handle == no_task) return;
        place_below(object_point(o.record, GameTaskRecord::object), f(rdram, X::k4_drop));
        model_effects(X::k4_calls, d + D::point, d + D::direction);
        tell(o.handle);
        store_vec(rdram, u, 0.0f, f(rdram, X::k4_up), 0.0f);
        // The base point is copied once, so each offset counts from the same place and they do not
        // add up.
        const float p[3] = {lf(rdram, d + D::point), lf(rdram, d + D::point + 4), lf(rdram, d + D::point + 8)};
        for (const auto& offset : X::k4_offsets) {
            store_vec(rdram, x, p[0] + f(rdram, offset[0]), p[1] + f(rdram, offset[1]), p[2] + f(rdram, offset[2]));
            // Position and direction are both given, so the launch is free-standing and actor 0 is
            // never looked up.
            support::call(rdram, ctx, ovl2_func_8009D73C, {0, 4, x, u});
        }
    }

    // Works at a fixed point with no object to find or tell: twelve particles, the model effects,
    // then two emitters in the one slot.
    void sub_kind_5() {
        const float e = f(rdram, X::k5_centre), speed = f(rdram, X::k5_speed);
        store_vec(rdram, x, f(rdram, X::k5_point[0]), f(rdram, X::k5_point[1]), f(rdram, X::k5_point[2]));
        const gpr v = d + D::scratch_direction;
        // These are positional, so they must keep the order of the struct's fields.
        const translated::cutscene::FixedParticleConstants k{f(rdram, X::k5_rate), f(rdram, X::k5_rate_scale), f(rdram, X::k5_size),
                                                             f(rdram, X::k5_size_scale), f(rdram, X::k5_life),
                                                             f(rdram, X::k5_life_divisor)};
        for (int i = 0; i < 12; ++i) {
            support::call(rdram, ctx, func_80066B2C, {scratch, v, fb(speed), X::k5_tilt},
                          {X::k5_angle_x, static_cast<gpr>(X::k5_angle_y)});
            support::call(rdram, ctx, func_80066E00, {v, fb(speed), fb(X::k5_upper)});
            const float u1 = rand_centred(e), u2 = rand_centred(e), u3 = rand_centred(e);
            const auto t = translated::cutscene::fixed_particle_terms(k, u1, u2, u3);
            // The particles leave from x itself, where part_3 gives each its own start.
            support::call(rdram, ctx, func_80066E84, {x, v, fb(t.rate), fb(t.size)}, {fb(t.life)});
        }
        for (std::uint32_t k = 0; k < 3; ++k) mips::sw(rdram, d + D::point + 4 * k, mips::lw(rdram, x + 4 * k));
        // v is passed as the last of the twelve rounds left it, so this call must stay after the
        // loop.
        model_effects(X::k5_calls, d + D::point, v);
        clear_emitter(E::spray, 0, x, f(rdram, X::k5_spray_life));
        add();
        clear_emitter(E::scattered, 1, x, f(rdram, X::k5_scatter_life));
        const float s = f(rdram, X::k5_spread);
        spread(s, s, s);
        sizes(f(rdram, X::k5_size_centre), f(rdram, X::k5_size_spread));
        add();
    }

    // Actor 36's world position; false, once reported, when the cutscene
    // has fewer actors.
    bool actor_position(float a[3]) {
        const std::uint32_t count = translated::cutscene::actor_count(rdram, routine, mips::lw(rdram, addr(G::loaded_data)));
        // Index 36 needs at least 37 actors. A shorter cutscene loses the effect but goes on.
        if (count <= X::actor) {
            translated::cutscene::report_once(routine, "an effect at actor 36 in a cutscene without it; nothing is made");
            return false;
        }
        const gpr at = support::checked(routine, mips::lw(rdram, addr(G::actor_states)) + S::size * X::actor, S::size) +
                       S::world_position;
        for (std::uint32_t k = 0; k < 3; ++k) a[k] = lf(rdram, at + 4 * k);
        return true;
    }

    // Sets three emitters at one point beside the actor, then the model effects. c[0] is the size
    // centre, c[1] to c[3] the spread, and c[4] the life of the first scattered emitter.
    void sub_kind_6() {
        float a[3];
        if (!actor_position(a)) return;
        store_vec(rdram, x, a[0] - f(rdram, X::k6_back), a[1], a[2] + f(rdram, X::k6_aside));
        float c[5];
        for (int i = 0; i < 5; ++i) c[i] = f(rdram, X::k6_c[i]);
        const float k = f(rdram, X::k6_k), l = f(rdram, X::k6_life);
        clear_emitter(E::burst, 0, x, f(rdram, X::k6_burst_life));
        add();
        clear_emitter(E::scattered, 2, x, c[4]);
        spread(c[1], c[2], c[3]);
        sizes(c[0], l);
        add();
        clear_emitter(E::scattered, 1, x, l);
        // The second scattered emitter takes the same spread scaled by k: 100 with a k of 0.5
        // becomes 50.
        spread(c[1] * k, c[2] * k, c[3] * k);
        sizes(c[0], l);
        add();
        store_vec(rdram, u, f(rdram, X::k6_direction[0]), f(rdram, X::k6_direction[1]), f(rdram, X::k6_direction[2]));
        // The direction goes through this routine before the model effects use it.
        support::call(rdram, ctx, func_800188D0, {u});
        for (std::uint32_t w = 0; w < 3; ++w) mips::sw(rdram, d + D::point + 4 * w, mips::lw(rdram, x + 4 * w));
        model_effects(X::k6_calls, d + D::point, u);
    }

    void sub_kind_7() {
        float a[3];
        if (!actor_position(a)) return;
        store_vec(rdram, d + D::point, a[0] - f(rdram, X::k7_back), a[1] + f(rdram, X::k7_rise), a[2] + f(rdram, X::k7_aside));
        const auto& s = X::k7_spark_floats;
        support::call(rdram, ctx, func_8006C21C, {d + D::point, 0xFFFF, fb(X::k7_spark_a), fb(X::k7_spark_b)},
                      {word(rdram, s[0]), word(rdram, s[1]), word(rdram, s[2]), word(rdram, s[3]), word(rdram, s[4]),
                       word(rdram, s[5])});
        for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, d + D::colour + k, X::k7_colour[k]);
        store_vec(rdram, u, f(rdram, X::k7_direction[0]), f(rdram, X::k7_direction[1]), f(rdram, X::k7_direction[2]));
        // The first effect is raised, the model effects are not: with the actor at 100 and a rise
        // of 20 they start at 120 and 100. The shift in x and z stays for both.
        sf(rdram, d + D::point + 4, a[1]);
        model_effects(X::k7_calls, d + D::point, u);
    }

    // Kinds 8 and 9 differ only in their table row. The sizes stay at the zeros clear_emitter
    // wrote.
    void thrower(const X::Thrower& t) {
        store_vec(rdram, x, f(rdram, t.position[0]), f(rdram, t.position[1]), f(rdram, t.position[2]));
        clear_emitter(E::thrower, 0, x, f(rdram, t.life));
        spread(f(rdram, t.spread[0]), f(rdram, t.spread[1]), f(rdram, t.spread[2]));
        add();
    }
};

}  // namespace

namespace translated::cutscene {

// The absolute value is taken in float, the rest in double, with one rounding at the end; another
// grouping could change the last bit. With a positive factor, a draw of either sign can only raise
// a term: size 2, factor 3, base 0.5, scale 0.25 and a draw of -4 give 2 + 3 * 1.5 = 6.5. The
// divisors must not be zero.
ParticleTerms scripted_particle_terms(const ScriptedParticleConstants& k, float u_rate, float u_size, float u_life) {
    ParticleTerms t;
    t.rate = static_cast<float>(k.rate + static_cast<double>(std::fabs(u_rate / k.rate_divisor)));
    t.size = static_cast<float>(k.size + k.size_factor * (k.size_base + static_cast<double>(std::fabs(k.size_scale * u_size))));
    t.life = static_cast<float>(k.life * (k.life_base + static_cast<double>(std::fabs(u_life / k.life_divisor))));
    return t;
}

// Here the draws keep their sign and move a term both ways, all in float: life 10 with a divisor
// of 4 gives 8 for a draw of -8 and 12 for 8.
ParticleTerms fixed_particle_terms(const FixedParticleConstants& k, float u_rate, float u_size, float u_life) {
    return {k.rate + k.rate_scale * u_rate, k.size + k.size_scale * u_size, k.life + u_life / k.life_divisor};
}

}  // namespace translated::cutscene

[[gnu::noinline]] void ovl2_func_8009BC50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr event = support::checked(routine, ctx->r[mips::a0], CutsceneEvent::size);
    const std::uint32_t sub_kind = mips::lo32(mips::lw(rdram, event + CutsceneEvent::a));
    const support::Frame frame(rdram, ctx, 0x110, 0x10C);
    Run run{rdram, ctx, frame.slot(0x28), frame.slot(0x88), frame.slot(0x90), frame.slot(0xC0), frame.slot(0xCC), frame.slot(0xD8)};
    // Must come first: the parts overwrite some fields of the descriptor and rely on this for the
    // others, such as the direction.
    translated::cutscene::fill_effect_descriptor(rdram, run.d);
    // Kinds 1, 3 and 4 enter one sequence at different points and run it to the end. Kind 2 and
    // those above 9 make nothing.
    switch (sub_kind) {
    case 0: run.sub_kind_0(); break;
    case 1:
        run.part_1();
        run.part_3();
        run.part_4();
        break;
    case 3:
        run.part_3();
        run.part_4();
        break;
    case 4: run.part_4(); break;
    case 5: run.sub_kind_5(); break;
    case 6: run.sub_kind_6(); break;
    case 7: run.sub_kind_7(); break;
    case 8: run.thrower(X::throwers[0]); break;
    case 9: run.thrower(X::throwers[1]); break;
    default: break;
    }
}
