// The ready-made particle emitters: each fills an emitter block in its own
// frame with fixed constants and values from its arguments, makes the
// emitter and hangs a shared force on it or has it follow a task. Also the
// distance to the viewer two of them scale by, and the effects a hit leaves.
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::viewer_distance;

namespace {

using E_ = ParticleEmitterBlock;
using R = EmitterRecipeData;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
// Takes the address of a float in the image, not the float. The R:: names passed here or as a
// bound are such addresses, while others, such as R::mesh_word and R::burst_frame_rate, are stored
// as plain values; the two kinds must not be mixed.
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v & 0xFFFF); }

// The recipes' frames: the block at sp+0x18, scratch vectors above it.
constexpr std::int32_t recipe_frame = 0xC8;
// The block may use 0x8C bytes, from sp+0x18 up to the scratch vectors at sp+0xA4. The two vectors
// take 12 bytes each and end at sp+0xBC, below the return address slot at sp+0xC4.
constexpr std::int32_t block_slot = 0x18;
constexpr std::int32_t delta_slot = 0xA4, axis_slot = 0xB0;
constexpr std::int32_t recipe_ra = 0xC4;

// The game's recipes leave some words of the block as the stack held them
// (+0x60, the particle-task handler the emitter calls under one of its
// flags, +0x6E and +0x7E); the port clears the whole block first, so that an
// emitter never depends on what ran before.
gpr clear_block(std::uint8_t* rdram, const support::Frame& frame) {
    const gpr A = frame.slot(block_slot);
    // Clears word by word, so the block's size has to be a multiple of 4. The recipes rely on the
    // zeros: they write just the y part of the velocity and one part of each axis, and skip fields
    // they do not use.
    for (std::uint32_t w = 0; w < E_::size; w += 4) mips::sw(rdram, A + w, 0);
    return A;
}

// Copies the three coordinates as raw words, which keeps their float bits unchanged. The point is
// checked for 12 bytes before the first read.
void copy_point(std::uint8_t* rdram, const char* routine, gpr A, gpr point) {
    const gpr p = support::checked(routine, point, 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, A + E_::position + k, mips::lw(rdram, p + k));
}

// U(x), the low 16 bits kept.
std::uint32_t u16_of(std::uint8_t* rdram, float x, std::uint32_t bound) {
    // The fraction is dropped and the result wraps rather than saturates: 300.9 becomes 300, but a
    // converted 70000 is stored as 4464.
    return mips::trunc_u_s(x, image(rdram, bound)) & 0xFFFF;
}

// The base address is read from its global word at each call, so the table must be in place before
// a recipe runs. The offset counts bytes, not entries.
std::uint32_t table(std::uint8_t* rdram, std::uint32_t word, std::uint32_t offset) {
    return support::load(rdram, word) + offset;
}

// The block is passed by address and lies in the caller's frame. The low 16 bits of the result are
// the handle that the later calls use to name the emitter.
std::uint32_t make_emitter(std::uint8_t* rdram, RegisterContext* ctx, gpr A) {
    return mips::lo32(support::call(rdram, ctx, func_8003908C, {A})) & 0xFFFF;
}

void follow(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t h, std::uint32_t task) {
    support::call(rdram, ctx, func_8003915C, {h, task, 0, support::float_gpr(0.0f)});
}

gpr viewer_record(std::uint8_t* rdram, const char* routine) {
    return support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)),
                            AimPointData::viewer_position + 12);
}


// The two follow recipes' common fields: A the first argument, B the second.
struct FollowFields {
    std::uint32_t first, velocity_y, axis, radius_a, radius_b, rate, drag;
    std::uint32_t birth_b, birth_a, birth_c, birth_bound;  // +0x70: U(B x b x a + c)
    std::uint32_t death_a, death_b, death_c, death_bound;  // +0x72: U(B x a x b x c + d)
    std::uint32_t budget_bound;
};

}  // namespace

// The offset vector takes sp+0x10 to sp+0x1B, right below the return address slot at 0x1C, and is
// dropped on return. Callers read the distance from f0 before making another call.
[[gnu::noinline]] void func_8006C124(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006C124";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x1C);
    const float d = viewer_distance(rdram, ctx, routine, ctx->r[mips::a0], frame.slot(0x10));
    mips::set_fpr_s(ctx, 0, d);
}

// Tests the point against the view before building anything, so a refused point costs no emitter.
// Farther points get fewer but larger particles: the distance lowers the budget and raises both
// sizes.
[[gnu::noinline]] void func_8006894C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006894C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, recipe_frame, recipe_ra);
    const gpr point = ctx->r[mips::a0];
    const float scale = support::gpr_float(ctx->r[mips::a1]), speed = support::gpr_float(ctx->r[mips::a2]);
    const gpr delta = frame.slot(delta_slot), axis = frame.slot(axis_slot);
    const float dist = viewer_distance(rdram, ctx, routine, point, delta);
    // A point exactly at the viewer has no direction and would make the cosine below divide by
    // zero. Written as a negated comparison, the test turns away a NaN distance too.
    if (!(dist > 0.0f)) {
        ctx->r[mips::v0] = R::no_handle;
        return;
    }
    const gpr V = viewer_record(rdram, routine);
    // The three parts have offsets of their own in the viewer's record; they are gathered here as
    // consecutive floats, the form the next call takes. The result divided by the distance is a
    // cosine only if this axis has length 1.
    mips::sw(rdram, axis, mips::lw(rdram, V + R::viewer_axis_x));
    mips::sw(rdram, axis + 4, mips::lw(rdram, V + R::viewer_axis_y));
    mips::sw(rdram, axis + 8, mips::lw(rdram, V + R::viewer_axis_z));
    support::call(rdram, ctx, func_80018960, {axis, delta});
    const float cosine = mips::fpr_s(ctx, 0) / dist;
    if (!(cosine > image(rdram, R::cone_cosine))) {
        ctx->r[mips::v0] = R::no_handle;
        return;
    }
    // Up to the near limit the budget is 20. Beyond it the budget falls as the distance grows,
    // with the fraction dropped and a floor of 1: a quotient of 7.8 gives 7, and 0.4 gives 1.
    std::uint32_t count = 20;
    if (dist > image(rdram, R::cone_near)) {
        const auto n = static_cast<std::int32_t>(mips::trunc_w_s(image(rdram, R::cone_count) / dist));
        count = n >= 2 ? static_cast<std::uint32_t>(n) : 1;
    }
    // At the reference distance k is just the scale argument; at twice that distance it is double,
    // so sizes grow in step with distance.
    const float k = (dist / image(rdram, R::cone_distance)) * scale;

    const gpr A = clear_block(rdram, frame);
    const float one = image(rdram, R::cone_one);
    sf(rdram, A + E_::radius, image(rdram, R::cone_first));
    copy_point(rdram, routine, A, point);
    // A positive speed argument becomes a negative y velocity; x and z stay zero from the
    // clearing.
    sf(rdram, A + E_::velocity + 4, -speed);
    sf(rdram, A + E_::axis_a + 8, one);
    sf(rdram, A + E_::axis_b, one);
    sf(rdram, A + E_::position_spread, image(rdram, R::cone_radius));
    set_u16(rdram, A + E_::range_a, 360);
    set_u16(rdram, A + E_::range_b, 360);
    sf(rdram, A + E_::rate, image(rdram, R::cone_rate));
    sf(rdram, A + E_::life, one);
    sf(rdram, A + E_::draw_a, one);
    mips::sw(rdram, A + E_::frames, table(rdram, ParticleGlobals::effect_texture_indexes, R::cone_frames));
    mips::sw(rdram, A + E_::colours, table(rdram, ParticleGlobals::effect_colour_table, R::cone_colours));
    mips::sb(rdram, A + E_::frame_count, 1);
    mips::sb(rdram, A + E_::colour_count, 16);
    // Keep the order of the factors here and in the other recipes. Float products round at each
    // step, so regrouping them can move a result across a whole number and change the truncated
    // size.
    set_u16(rdram, A + E_::size_birth,
            u16_of(rdram, k * image(rdram, R::cone_birth_a) * image(rdram, R::cone_birth_b) * image(rdram, R::cone_birth_c) + one,
                   R::cone_birth_bound));
    set_u16(rdram, A + E_::size_death,
            u16_of(rdram, image(rdram, R::cone_death_a) * k * image(rdram, R::cone_death_b) + image(rdram, R::cone_death_c),
                   R::cone_death_bound));
    set_u16(rdram, A + E_::budget, count);
    mips::sw(rdram, A + E_::mesh_flags, R::mesh_word);
    set_u16(rdram, A + E_::flags, 11);
    const std::uint32_t h = make_emitter(rdram, ctx, A);
    support::call(rdram, ctx, func_800390D8, {h, mips::addr(R::force_3)});
    // The handle is kept in a local and written to v0 last, because the force call may leave its
    // own value there.
    ctx->r[mips::v0] = h;
}

// Makes its emitter wherever the point lies, with a fixed budget of 20. A distance of 0 is
// allowed: k becomes 0 and both sizes fall back to their added constants.
[[gnu::noinline]] void func_800684A4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800684A4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, recipe_frame, recipe_ra);
    const gpr point = support::checked(routine, ctx->r[mips::a0], 12);
    const float scale = support::gpr_float(ctx->r[mips::a1]), speed = support::gpr_float(ctx->r[mips::a2]);
    support::call(rdram, ctx, func_8006C124, {point});
    const float k = (mips::fpr_s(ctx, 0) / image(rdram, R::near_distance)) * scale;

    const gpr A = clear_block(rdram, frame);
    // The life constant is also a factor in both sizes below, so changing it alters how large the
    // particles are as well as how long they last.
    const float axis = image(rdram, R::near_axis), life = image(rdram, R::near_life);
    sf(rdram, A + E_::radius, image(rdram, R::near_first));
    copy_point(rdram, routine, A, point);
    sf(rdram, A + E_::velocity + 4, -speed);
    sf(rdram, A + E_::axis_a + 8, axis);
    sf(rdram, A + E_::axis_b, axis);
    sf(rdram, A + E_::position_spread, image(rdram, R::near_radius));
    set_u16(rdram, A + E_::range_a, 30);
    set_u16(rdram, A + E_::range_b, 30);
    sf(rdram, A + E_::rate, image(rdram, R::near_rate));
    sf(rdram, A + E_::life, life);
    sf(rdram, A + E_::drag, image(rdram, R::near_drag));
    sf(rdram, A + E_::draw_a, axis);
    mips::sw(rdram, A + E_::frames, table(rdram, ParticleGlobals::effect_texture_indexes, R::near_frames));
    // One mission takes its colours from a different place in the same table: the extra byte
    // offset is added on that mission and is 0 on the others.
    const std::uint32_t extra = support::load(rdram, mission_number) == R::near_mission ? R::near_colours_mission : 0;
    mips::sw(rdram, A + E_::colours, table(rdram, ParticleGlobals::effect_colour_table, R::near_colours + extra));
    mips::sb(rdram, A + E_::frame_count, 1);
    mips::sb(rdram, A + E_::colour_count, 16);
    set_u16(rdram, A + E_::size_birth,
            u16_of(rdram, k * life * image(rdram, R::near_birth_a) + image(rdram, R::near_birth_b), R::near_birth_bound));
    set_u16(rdram, A + E_::size_death,
            u16_of(rdram,
                   k * image(rdram, R::near_death_a) * life * image(rdram, R::near_death_b) + image(rdram, R::near_death_c),
                   R::near_death_bound));
    set_u16(rdram, A + E_::budget, 20);
    mips::sw(rdram, A + E_::mesh_flags, R::mesh_word);
    set_u16(rdram, A + E_::flags, 3);
    const std::uint32_t h = make_emitter(rdram, ctx, A);
    support::call(rdram, ctx, func_800390D8, {h, mips::addr(R::force_1)});
    ctx->r[mips::v0] = h;
}

// Sizes its emitter from the arguments alone, without asking the viewer's distance. Following a
// task is optional here, and no shared force is attached.
[[gnu::noinline]] void func_80068250(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80068250";
    mips::prologue(routine);
    const gpr point = ctx->r[mips::a0];
    const std::uint32_t task = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const float a = support::gpr_float(ctx->r[mips::a2]), b = support::gpr_float(ctx->r[mips::a3]);
    // Stack arguments are found from the caller's stack pointer, so both are read before the frame
    // is opened.
    const float c = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float d = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, recipe_frame, recipe_ra);

    const gpr A = clear_block(rdram, frame);
    const float axis = image(rdram, R::trail_axis), rate = a * image(rdram, R::trail_rate), kb = image(rdram, R::trail_b);
    sf(rdram, A + E_::radius, image(rdram, R::trail_first));
    copy_point(rdram, routine, A, point);
    sf(rdram, A + E_::velocity + 4, -c);
    sf(rdram, A + E_::axis_a + 8, axis);
    sf(rdram, A + E_::axis_b, axis);
    sf(rdram, A + E_::position_spread, a * image(rdram, R::trail_radius_a) * image(rdram, R::trail_radius_b));
    sf(rdram, A + E_::rate, rate);
    // Moving at c for a / c covers a distance of a, before drag: with a = 10 and c = 2 the life is
    // 5. The caller must pass a nonzero c, since there is no default for it here.
    sf(rdram, A + E_::life, a / c);
    sf(rdram, A + E_::drag, image(rdram, R::trail_drag));
    sf(rdram, A + E_::draw_a, axis);
    mips::sw(rdram, A + E_::frames, table(rdram, ParticleGlobals::effect_texture_indexes, R::trail_frames));
    mips::sw(rdram, A + E_::colours, table(rdram, ParticleGlobals::effect_colour_table, 0));
    mips::sb(rdram, A + E_::frame_count, 2);
    mips::sb(rdram, A + E_::colour_count, 16);
    set_u16(rdram, A + E_::size_birth,
            u16_of(rdram, b * kb * image(rdram, R::trail_birth_a) + axis, R::trail_birth_bound));
    set_u16(rdram, A + E_::size_death,
            u16_of(rdram,
                   b * image(rdram, R::trail_death_a) * kb * image(rdram, R::trail_death_b) + image(rdram, R::trail_death_c),
                   R::trail_death_bound));
    // The rate times d is the number of particles emitted over a time d, so a rate of 8 and a d of
    // 2.5 give a budget of 20.
    set_u16(rdram, A + E_::budget, u16_of(rdram, rate * d, R::trail_budget_bound));
    mips::sw(rdram, A + E_::mesh_flags, R::mesh_word);
    set_u16(rdram, A + E_::flags, 3);
    const std::uint32_t h = make_emitter(rdram, ctx, A);
    // With no task the emitter stays at the point it was given.
    if (task != R::no_handle) follow(rdram, ctx, h, task);
    ctx->r[mips::v0] = h;
}

[[gnu::noinline]] void func_800686D8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800686D8";
    mips::prologue(routine);
    const gpr point = ctx->r[mips::a0];
    const std::uint32_t task = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const float a = support::gpr_float(ctx->r[mips::a2]), b = support::gpr_float(ctx->r[mips::a3]);
    float c = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float d = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, recipe_frame, recipe_ra);
    // Set ahead of the test so that the early return already carries the no-handle answer; a
    // successful run overwrites it at the end.
    ctx->r[mips::v0] = R::no_handle;
    if (task == R::no_handle) return;
    // c.eq.s: -0.0 equals 0.0 too.
    if (c == 0.0f) c = image(rdram, R::burst_default_c);

    const gpr A = clear_block(rdram, frame);
    const float axis = image(rdram, R::burst_axis), rate = a * image(rdram, R::burst_rate), kb = image(rdram, R::burst_b);
    sf(rdram, A + E_::radius, image(rdram, R::burst_first));
    copy_point(rdram, routine, A, point);
    // Unlike in func_80068250, the velocity is a constant. Here c sets just the life, and its
    // default for 0 keeps that division finite.
    sf(rdram, A + E_::velocity + 4, image(rdram, R::burst_velocity));
    sf(rdram, A + E_::axis_a + 8, axis);
    sf(rdram, A + E_::axis_b, axis);
    sf(rdram, A + E_::position_spread, a * image(rdram, R::burst_radius_b) * image(rdram, R::burst_radius_a));
    sf(rdram, A + E_::rate, rate);
    sf(rdram, A + E_::life, a / c);
    sf(rdram, A + E_::drag, image(rdram, R::burst_drag));
    sf(rdram, A + E_::draw_a, axis);
    // The frames come from a fixed address, not from the loaded texture table, and there are 20 of
    // them, hence the frame rate. The colour pointer and count are both 0, so no ramp is supplied.
    mips::sw(rdram, A + E_::frames, R::flash_frames);
    mips::sw(rdram, A + E_::colours, 0);
    mips::sb(rdram, A + E_::frame_count, 20);
    mips::sb(rdram, A + E_::colour_count, 0);
    set_u16(rdram, A + E_::frame_rate, R::burst_frame_rate);
    set_u16(rdram, A + E_::size_birth,
            u16_of(rdram, b * kb * image(rdram, R::burst_birth_a) + axis, R::burst_birth_bound));
    set_u16(rdram, A + E_::size_death,
            u16_of(rdram,
                   b * image(rdram, R::burst_death_a) * kb * image(rdram, R::burst_death_b) + image(rdram, R::burst_death_c),
                   R::burst_death_bound));
    set_u16(rdram, A + E_::budget, u16_of(rdram, rate * d, R::burst_budget_bound));
    mips::sw(rdram, A + E_::mesh_flags, 0);
    set_u16(rdram, A + E_::flags, 27);
    const std::uint32_t h = make_emitter(rdram, ctx, A);
    // Needs no test, because a missing task has already returned above.
    follow(rdram, ctx, h, task);
    ctx->r[mips::v0] = h;
}

// Works out one point from the hitter's motion, then picks the effects by the hit's kind. Kinds 8
// and 9 match no branch and leave nothing.
[[gnu::noinline]] void func_8006AD68(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006AD68";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x30, 0x24);
    const gpr report = support::checked(routine, ctx->r[mips::a0], HitRecord::size);
    const gpr m = mips::lw(rdram, report + HitRecord::motion);
    // A hit without a motion record has no position to work from, so it leaves no effect.
    if (m == 0) return;
    const gpr motion = support::checked(routine, m, 0x18);
    const gpr P = frame.slot(0x18);
    // The motion record is read as a position followed by a second vector at +0x0C. Normally the
    // point steps back along that vector: position 10, vector 4 and a shift of 0.5 would give 8.
    // Once the mission end code is nonzero the position is used as it is.
    const bool unshifted = support::load(rdram, CameraGlobals::mission_end_code) != 0;
    const float shift = unshifted ? 0.0f : image(rdram, R::hit_shift);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        const float p = lf(rdram, motion + k);
        sf(rdram, P + k, unshifted ? p : p - shift * lf(rdram, motion + 0x0C + k));
    }
    const std::uint32_t c = mips::load_u16(rdram, report + HitRecord::kind);
    if (c < 8 || c > 14) {
        // The same float bits serve twice, as the emitter's vertical speed and as the sprite's
        // scale, so changing the constant affects both. The emitter may be refused by the view
        // test; the sprite is spawned regardless.
        const gpr size = mips::sx32(mips::lw(rdram, mips::addr(R::hit_flash)));
        support::call(rdram, ctx, func_8006894C, {P, support::float_gpr(0.05f), size});
        support::call(rdram, ctx, func_80058BA0, {P, size});
    } else if (c == 10 || c == 11 || c == 13 || c == 14) {
        support::call(rdram, ctx, func_80058BA0, {P, support::float_gpr(0.6f)});
    } else if (c == 12) {
        support::call(rdram, ctx, func_80058C38, {P, support::float_gpr(0.4f), support::float_gpr(0.8f), 0});
    }
}
