// Particle groups: tasks that accumulate emission, follow a task, spawn
// particles along their movement, have them stepped and queue themselves
// for drawing while a particle shows; the pool's set-up, the emitter
// defaults, forces and following.
#include "effects/effects.h"
#include "effects/effects_internal.h"
#include "assets/assets.h"
#include "display_list/display_list.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
using namespace translated::effects;
namespace support = translated::support;

namespace {

using E_ = ParticleEmitterBlock;
using G = ParticleGroup;
using D = ParticleData;

constexpr const char* handler_name = "func_800377BC";

void set_result(RegisterContext* ctx, std::uint32_t v) { ctx->r[mips::v0] = static_cast<gpr>(v); }

// The handler's frame: the shift, the spawn point, the follow matrix and point.
constexpr std::int32_t handler_frame = 0x88;
constexpr std::int32_t shift_slot = 0x18, point_slot = 0x24, matrix_slot = 0x30, followed_slot = 0x60;
constexpr std::int32_t handler_ra = 0x84;

// The small routines' frame: the object word.
constexpr std::int32_t small_frame = 0x20;
constexpr std::int32_t object_slot = 0x18;
constexpr std::int32_t small_ra = 0x1C;

// The preset's frame: its emitter block and the object word.
constexpr std::int32_t preset_frame = 0xA8;
constexpr std::int32_t preset_block_slot = 0x18;
constexpr std::int32_t preset_object_slot = 0x98;
constexpr std::int32_t preset_ra = 0xA4;

// Argument order sets the sign: u = (0, 0, 1) and v = (0, 1, 0) give (-1, 0, 0). Callers pass
// forward first and up second to get axis_b.
Vec3 cross(const Vec3& u, const Vec3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

void end_own(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// Allocates the group object, copies the emitter block to its start and then sets the group's own
// state. As the block sits at offset zero, E_ and G offsets both apply to E.
void create_message(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr argument) {
    const gpr E = support::call(rdram, ctx, func_800020C0, {G::size, 0});
    if (!support::allocated(handler_name, E, G::size)) {
        // The handler tests this word on later messages, so zero keeps them from treating a failed
        // allocation as a group.
        mips::sw(rdram, record + GameTaskRecord::data, 0);
        return end_own(rdram, ctx, record);
    }
    support::checked(handler_name, E, G::size);
    mips::sw(rdram, record + GameTaskRecord::data, E);
    support::call(rdram, ctx, func_80013944, {E, support::checked(handler_name, argument, E_::size), E_::size});
    set_u16(rdram, E + G::particles, ParticleGlobals::none);
    set_u16(rdram, E + G::follow, no_task);
    sf(rdram, E + G::accumulator, 0.0f);
    sf(rdram, E + G::elapsed, 0.0f);
    mips::sw(rdram, E + G::forces, 0);
    mips::sb(rdram, E + G::finished, 0);
    for (std::uint32_t w : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child}) {
        mips::sw(rdram, E + G::part + w, 0);
    }
    mips::sw(rdram, E + G::part + ModelNode::meshes, E + G::mesh);
    mips::sw(rdram, E + G::part + 0x14, 0);
    for (std::uint32_t w : {0x00u, 0x04u, 0x08u, 0x10u, 0x14u, 0x18u, ModelMesh::geometry}) mips::sw(rdram, E + G::mesh + w, 0);
    store_vec(rdram, E + G::follow_offset, {});
    store_vec(rdram, E + G::velocity, {});
    mips::sw(rdram, E + G::mesh + ModelMesh::flags, word_at(rdram, E + E_::mesh_flags) | G::particle_mesh);
    support::call(rdram, ctx, func_80012900, {E + G::mesh});
    support::call(rdram, ctx, func_80035A54, {u16_at(rdram, mips::addr(ParticleGlobals::group_list_head)), record});
}

// Turns time into emission that draw_message later spends. The accumulator and the elapsed time
// can grow over several steps before a draw.
void step_message(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr E, gpr argument) {
    const float dt = lf(rdram, support::checked(handler_name, argument, 4));
    if (u8_at(rdram, E + G::finished) != 0) {
        sf(rdram, E + G::accumulator, 0.0f);
        // A finished group lives on until its particle list is empty, so particles already out are
        // not cut short.
        if (u16_at(rdram, E + G::particles) == ParticleGlobals::none) end_own(rdram, ctx, record);
    } else {
        // For a non-negative value the remainder is 0 to 99: a return of 250 gives 50, which adds
        // rate_extra * 50 / rate_divisor to the base rate.
        const std::int32_t r = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {}))) % 100;
        const float rate = lf(rdram, E + E_::rate) +
                           lf(rdram, E + E_::rate_extra) * mips::cvt_s_w(static_cast<std::uint32_t>(r)) / image(rdram, D::rate_divisor);
        sf(rdram, E + G::accumulator, lf(rdram, E + G::accumulator) + rate * dt);
    }
    sf(rdram, E + G::elapsed, lf(rdram, E + G::elapsed) + dt);
}

// Works in a fixed order: follow the task, spawn what has accumulated, decay the rate, step the
// particles, then link the group for drawing. Following comes first because spawning uses its
// shift and velocity.
void draw_message(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr E, gpr W) {
    const float S = lf(rdram, E + G::elapsed);
    const gpr V = frame.slot(shift_slot);
    Vec3 shift;

    const std::uint32_t follow = u16_at(rdram, E + G::follow);
    // S divides the movement below, so a draw with no step since the last one skips following; the
    // shift then stays zero and the velocity keeps its earlier value.
    if (follow != no_task && S > 0.0f) {
        // The stored handle is a link made by func_80037558, resolved here to the task itself. If
        // the task is gone the group is marked finished, but this draw still spawns what has
        // accumulated.
        const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_800375E8, {follow})) & 0xFFFF;
        if (h == no_task) {
            mips::sb(rdram, E + G::finished, 1);
        } else {
            const gpr O = support::checked(handler_name, support::call(rdram, ctx, func_8003752C, {h}), OrientationFrame::size);
            const float s = image(rdram, D::follow_scale);
            const gpr M = frame.slot(matrix_slot), p = frame.slot(followed_slot);
            support::call(rdram, ctx, func_800513B0, {M, O, fb(s)});
            support::call(rdram, ctx, func_80013E38, {M, E + G::follow_offset, p});
            const Vec3 to = load_vec(rdram, p), from = load_vec(rdram, E + E_::position);
            shift = {to.x - from.x, to.y - from.y, to.z - from.z};
            store_vec(rdram, E + E_::position, to);
            // Movement over time gives a speed, scaled by the group's factor: a shift of 6 in a
            // time of 0.5 with a factor of 0.25 gives 6 / 0.5 * 0.25 = 3.
            const float k = lf(rdram, E + G::velocity_scale);
            store_vec(rdram, E + G::velocity, {shift.x / S * k, shift.y / S * k, shift.z / S * k});
            if ((u16_at(rdram, E + E_::flags) & E_::flag_follow_axes) != 0 && lf(rdram, E + G::accumulator) > s) {
                const Vec3 f = load_vec(rdram, O + OrientationFrame::forward), u = load_vec(rdram, O + OrientationFrame::up);
                store_vec(rdram, E + E_::axis_a, f);
                store_vec(rdram, E + E_::axis_b, cross(f, u));
            }
        }
    }
    // Reversed, the shift points from the new position back to the old one: a move from x = 10 to
    // x = 14 becomes -4 times shift_scale.
    const float back = image(rdram, D::shift_scale);
    shift = {-shift.x * back, -shift.y * back, -shift.z * back};
    store_vec(rdram, V, shift);

    // Emission: one particle per emission step accumulated, each placed
    // back along the movement by its own share of it.
    const float c1 = image(rdram, D::emission_step);
    // n is the part of the accumulator spoken for. With a step of 1 as an example, an accumulator
    // of 3.4 spawns at n = 1, 2 and 3 and stops when n reaches 4.
    float n = c1;
    if (lf(rdram, E + G::accumulator) >= n) {
        const gpr p = frame.slot(point_slot);
        for (;;) {
            // For that accumulator the shares are about 0.29, 0.59 and 0.88, which spreads the
            // particles along the path. The loop test keeps n at or below the divisor, so a share
            // never exceeds 1.
            const float t = image(rdram, D::spawn_t_base) + n / lf(rdram, E + G::accumulator);
            store_vec(rdram, p, {shift.x * t, shift.y * t, shift.z * t});
            support::call(rdram, ctx, func_80037D74, {E, E + G::velocity, E + G::particles, p});
            // A budget of zero on entry means no limit. A budget of 3 goes to 2, 1 and 0, and the
            // third spawn marks the group finished and leaves the loop.
            const std::uint32_t budget = u16_at(rdram, E + E_::budget);
            if (budget != 0) {
                set_u16(rdram, E + E_::budget, budget - 1);
                if (budget - 1 == 0) {
                    mips::sb(rdram, E + G::finished, 1);
                    break;
                }
            }
            n += c1;
            if (lf(rdram, E + G::accumulator) < n) break;
        }
        // When the accumulator ends the loop, n is one step past the last spawn, which
        // accumulator_keep allows for: with both constants 1 in the example, 3.4 - (4 - 1) leaves
        // 0.4 for later.
        sf(rdram, E + G::accumulator, lf(rdram, E + G::accumulator) - (n - image(rdram, D::accumulator_keep)));
    }

    // The lowered rate is stored, so the decay adds up from draw to draw. A rate of 1 with a decay
    // of 4 over 0.5 becomes -1 and finishes the group; exactly zero does not.
    const float rate = lf(rdram, E + E_::rate) - lf(rdram, E + E_::rate_decay) * S;
    sf(rdram, E + E_::rate, rate);
    if (rate < 0.0f) mips::sb(rdram, E + G::finished, 1);

    // Cleared first because func_8003855C gets its address, and a nonzero word afterwards means
    // there is something to draw.
    mips::sw(rdram, E + G::queued, 0);
    support::call(rdram, ctx, func_8003855C, {E, fb(S), V, E + G::queued}, {W});
    sf(rdram, E + G::elapsed, 0.0f);

    if (word_at(rdram, E + G::queued) != 0) {
        const Vec3 at = load_vec(rdram, E + E_::position);
        support::call(rdram, ctx, func_800180B0, {E + G::part + ModelNode::matrix, fb(at.x), fb(at.y), fb(at.z)});
        const gpr C = support::checked(handler_name, word_at(rdram, support::checked(handler_name, W, 4)), 4);
        const gpr seen = support::call(rdram, ctx, func_8001780C, {C, 0, E + E_::position, word_at(rdram, E + E_::radius)}, {0});
        if ((mips::lo32(seen) & 0xFF) != 0) {
            const gpr link = E + G::part;
            // Pushes the group's node at the head of a doubly linked list. The old head is read
            // before C is overwritten, and its previous word then points back at the new node; an
            // empty list has none to patch.
            const gpr old = word_at(rdram, C);
            mips::sw(rdram, link + ModelNode::next, old);
            if (old != 0) mips::sw(rdram, support::checked(handler_name, old, 8) + ModelNode::previous, link);
            mips::sw(rdram, link + ModelNode::previous, 0);
            mips::sw(rdram, C, link);
        }
    }
}

// Releases the follow link, then runs the particle routine once more if particles are left.
// end_step_bits stands where a draw passes the elapsed time, and zero replaces the address of the
// queued word.
void end_message(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr E) {
    support::call(rdram, ctx, func_80036498, {u16_at(rdram, E + G::follow)});
    if (u16_at(rdram, E + G::particles) != ParticleGlobals::none) {
        const gpr V = frame.slot(shift_slot);
        store_vec(rdram, V, {});
        support::call(rdram, ctx, func_8003855C, {E, ParticleGlobals::end_step_bits, V, 0}, {0});
    }
}

}  // namespace

// The group task's message entry. Create is handled before the data word is read, since
// create_message fills that word. An unknown message changes nothing and still answers 1.
[[gnu::noinline]] void func_800377BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(handler_name, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    set_result(ctx, 1);
    if (message == task_msg_create) {
        create_message(rdram, ctx, record, argument);
        return set_result(ctx, 1);
    }
    const gpr data = word_at(rdram, record + GameTaskRecord::data);
    // A group whose object the heap could not give has ended: nothing to do.
    if (data == 0) return;
    const gpr E = group_at(handler_name, data);
    switch (message) {
        case task_msg_step: step_message(rdram, ctx, record, E, argument); break;
        case task_msg_draw: draw_message(rdram, ctx, frame, E, argument); break;
        case task_msg_end: end_message(rdram, ctx, frame, E); break;
        // Hands out the group's address through the caller's word, which is how object_of reaches
        // a group for the force and follow routines.
        case task_msg_get_object: mips::sw(rdram, support::checked(handler_name, argument, 4), E); break;
        default: break;
    }
    set_result(ctx, 1);
}

// Sets up what the groups share. It has to run before an emitter block is filled, because the
// block takes its texture and colour addresses from the words stored here.
[[gnu::noinline]] void func_800376E0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800376E0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr pool = support::call(rdram, ctx, func_800020C0, {ParticleGlobals::pool_size, 0});
    mips::sw(rdram, mips::addr(ParticleGlobals::pool), pool);
    if (support::allocated(routine, pool, ParticleGlobals::pool_size)) {
        support::checked(routine, pool, ParticleGlobals::pool_size);
        for (std::uint32_t i = 0; i < ParticleGlobals::count; ++i) {
            const gpr P = pool + ParticleRecord::size * i;
            // Chains the records by 16-bit index: record 0 has previous none and next 1, record 1
            // has 0 and 2, and the last has next none. The free list then starts at 0.
            set_u16(rdram, P + ParticleRecord::previous, i == 0 ? ParticleGlobals::none : i - 1);
            set_u16(rdram, P + ParticleRecord::next, i + 1 == ParticleGlobals::count ? ParticleGlobals::none : i + 1);
        }
        set_u16(rdram, mips::addr(ParticleGlobals::free_head), 0);
    } else {
        // No pool: no particle is ever taken.
        set_u16(rdram, mips::addr(ParticleGlobals::free_head), ParticleGlobals::none);
    }
    mips::sw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes),
             support::call(rdram, ctx, func_8004C6F0, {mips::addr(D::bank_name), 0, 0, 0}, {0}));
    const gpr F = support::call(rdram, ctx, func_800592AC, {mips::addr(D::colour_name)});
    mips::sw(rdram, mips::addr(ParticleGlobals::effect_colour_table), F);
    if (F == 0) return;
    support::checked(routine, F, ParticleGlobals::colour_file_alphas + 4 * ParticleGlobals::count);
    // Merges the alphas into the colours in place: for d = 2 the byte at colour_file_alphas + 8
    // goes to byte 11, the fourth byte of colour 2.
    for (std::uint32_t d = 0; d < ParticleGlobals::count; ++d) {
        mips::sb(rdram, F + 4 * d + 3, mips::lbu(rdram, F + ParticleGlobals::colour_file_alphas + 4 * d));
    }
}

[[gnu::noinline]] void func_80038F18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80038F18");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    for (std::uint32_t word : {ParticleGlobals::pool, ParticleGlobals::effect_texture_indexes, ParticleGlobals::effect_colour_table}) {
        support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, mips::addr(word))});
    }
}

// Fills an emitter block with defaults that the caller can then change. With a frame in a1 the
// position and axes come from it; with zero the position is left unwritten, so the caller must set
// it.
[[gnu::noinline]] void func_80038F5C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80038F5C";
    mips::prologue(routine);
    const gpr A = support::checked(routine, ctx->r[mips::a0], E_::size);
    const gpr F = ctx->r[mips::a1];
    if (F != 0) {
        support::checked(routine, F, OrientationFrame::size);
        copy_words(rdram, A + E_::position, F + OrientationFrame::position, 3);
        copy_words(rdram, A + E_::axis_a, F + OrientationFrame::forward, 3);
        store_vec(rdram, A + E_::axis_b,
                  cross(load_vec(rdram, F + OrientationFrame::forward), load_vec(rdram, F + OrientationFrame::up)));
    } else {
        const float c = image(rdram, D::default_axis);
        store_vec(rdram, A + E_::axis_a, {0.0f, 0.0f, c});
        store_vec(rdram, A + E_::axis_b, {c, 0.0f, 0.0f});
    }
    // Clears each word from velocity through speed_spread, both included, so it depends on the
    // order of those fields in the block.
    for (std::uint32_t w = E_::velocity; w <= E_::speed_spread; w += 4) mips::sw(rdram, A + w, 0);
    mips::sw(rdram, A + E_::position_spread, 0);
    set_u16(rdram, A + E_::range_a, 0);
    set_u16(rdram, A + E_::range_b, 0);
    sf(rdram, A + E_::rate, image(rdram, D::default_rate));
    mips::sw(rdram, A + E_::rate_extra, 0);
    mips::sw(rdram, A + E_::rate_decay, 0);
    sf(rdram, A + E_::life, image(rdram, D::default_life));
    mips::sw(rdram, A + E_::life_extra, 0);
    mips::sw(rdram, A + E_::drag, 0);
    sf(rdram, A + E_::draw_a, image(rdram, D::default_draw_a));
    sf(rdram, A + E_::draw_b, image(rdram, D::default_draw_b));
    mips::sw(rdram, A + E_::frames, support::load(rdram, ParticleGlobals::effect_texture_indexes));
    mips::sw(rdram, A + E_::colours, 0);
    mips::sb(rdram, A + E_::frame_count, 0);
    mips::sb(rdram, A + E_::colour_count, 0);
    set_u16(rdram, A + E_::size_birth, 12);
    set_u16(rdram, A + E_::size_death, 0);
    // Zero means no limit, and with rate_decay also zero neither the budget nor the decay finishes
    // the group.
    set_u16(rdram, A + E_::budget, 0);
    mips::sw(rdram, A + E_::mesh_flags, 0);
    set_u16(rdram, A + E_::flags, E_::flag_draw);
    sf(rdram, A + E_::radius, image(rdram, D::default_radius));
}

// Starts a group task from the emitter block in a0 and returns the new task's handle.
// create_message copies the block, so later changes to the caller's block do not reach the group.
[[gnu::noinline]] void func_8003908C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003908C");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC,
                                     {mips::addr(ParticleGlobals::handler), ctx->r[mips::a0], ParticleGlobals::group_task_flags,
                                      ParticleGlobals::group_priority});
}

// Starts a ready-made group at the given task's object and links it to the preset target. The
// block is built in this routine's own frame. A task without an object gets no group.
[[gnu::noinline]] void func_80038CEC(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80038CEC";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, preset_frame, preset_ra);
    const std::uint32_t task = handle_arg(ctx, mips::a0);
    const gpr O = support::call(rdram, ctx, func_8003752C, {task});
    if (O == 0) return;
    support::checked(routine, O, OrientationFrame::size);
    const gpr A = frame.slot(preset_block_slot);
    copy_words(rdram, A + E_::position, O + OrientationFrame::position, 3);
    copy_words(rdram, A + E_::axis_a, O + OrientationFrame::forward, 3);
    store_vec(rdram, A + E_::axis_b,
              cross(load_vec(rdram, O + OrientationFrame::forward), load_vec(rdram, O + OrientationFrame::up)));
    store_vec(rdram, A + E_::velocity, {0.0f, image(rdram, D::preset_rise), 0.0f});
    mips::sw(rdram, A + E_::speed_spread, 0);
    mips::sw(rdram, A + E_::position_spread, 0);
    set_u16(rdram, A + E_::range_a, 360);
    set_u16(rdram, A + E_::range_b, 0);
    sf(rdram, A + E_::rate, image(rdram, D::preset_rate));
    mips::sw(rdram, A + E_::rate_extra, 0);
    mips::sw(rdram, A + E_::rate_decay, 0);
    sf(rdram, A + E_::life, image(rdram, D::preset_life));
    mips::sw(rdram, A + E_::life_extra, 0);
    mips::sw(rdram, A + E_::drag, 0);
    sf(rdram, A + E_::draw_a, image(rdram, D::preset_draw_a));
    sf(rdram, A + E_::draw_b, image(rdram, D::preset_draw_b));
    mips::sw(rdram, A + E_::frames, support::load(rdram, ParticleGlobals::effect_texture_indexes));
    mips::sw(rdram, A + E_::colours, support::load(rdram, ParticleGlobals::effect_colour_table));
    mips::sb(rdram, A + E_::frame_count, 6);
    mips::sb(rdram, A + E_::colour_count, 16);
    set_u16(rdram, A + E_::size_birth, 25);
    set_u16(rdram, A + E_::size_death, 256);
    set_u16(rdram, A + E_::budget, 0);
    mips::sw(rdram, A + E_::mesh_flags, 0);
    set_u16(rdram, A + E_::flags, E_::flag_draw | E_::flag_follow_axes);
    sf(rdram, A + E_::radius, image(rdram, D::preset_radius));
    const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_800373BC,
                                                     {mips::addr(ParticleGlobals::handler), A, ParticleGlobals::group_task_flags,
                                                      ParticleGlobals::group_priority})) & 0xFFFF;

    // There is one shared force record and each call that gets this far writes it again, so a
    // group holding its address sees the new values. Its strength comes from the same constant as
    // draw_a.
    const gpr force = mips::addr(ParticleGlobals::shared_force);
    mips::sb(rdram, force + ParticleForce::kind, 1);
    store_vec(rdram, force + ParticleForce::position,
              {image(rdram, D::preset_force_x), 0.0f, image(rdram, D::preset_force_z)});
    store_vec(rdram, force + ParticleForce::vector, {});
    sf(rdram, force + ParticleForce::range, image(rdram, D::preset_force_range));
    sf(rdram, force + ParticleForce::strength, image(rdram, D::preset_draw_a));

    const std::uint32_t target = u16_at(rdram, mips::addr(ParticleGlobals::preset_target));
    if (h == no_task || target == no_task) return;
    const gpr E = object_of(rdram, ctx, h, frame.slot(preset_object_slot));
    if (E == 0) return;
    group_at(routine, E);
    if (u16_at(rdram, E + G::follow) == no_task) {
        set_u16(rdram, E + G::follow, support::call(rdram, ctx, func_80037558, {h, target}));
    }
    // Zero bits are also 0.0f, so following moves the emitter while the velocity derived from the
    // movement stays zero.
    mips::sw(rdram, E + G::velocity_scale, 0);
}

// Adds a force to a group, which takes two: the first goes into word 0, the second into word 1,
// and a third is ignored. The address is kept, so the force record must outlive its use.
[[gnu::noinline]] void func_800390D8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800390D8";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const std::uint32_t g = handle_arg(ctx, mips::a0);
    const gpr F = ctx->r[mips::a1];
    const gpr E = object_of(rdram, ctx, g, frame.slot(object_slot));
    if (E == 0) return;
    group_at(routine, E);
    if (word_at(rdram, E + G::forces) == 0) {
        mips::sw(rdram, E + G::forces, F);
        // Creation cleared just the first word, so the end of the list has to be written here.
        mips::sw(rdram, E + G::forces + 4, 0);
    } else if (word_at(rdram, E + G::forces + 4) == 0) {
        mips::sw(rdram, E + G::forces + 4, F);
        mips::sw(rdram, E + G::forces_end, 0);
    }
}

// Makes group g follow task t. Calling it again keeps the first link, even for another t, but
// updates the factor and, when given, the offset. a3 carries the factor as raw float bits.
[[gnu::noinline]] void func_8003915C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8003915C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const std::uint32_t g = handle_arg(ctx, mips::a0), t = handle_arg(ctx, mips::a1);
    const gpr off = ctx->r[mips::a2];
    const gpr k = ctx->r[mips::a3];
    if (g == no_task || t == no_task) return;
    const gpr E = object_of(rdram, ctx, g, frame.slot(object_slot));
    if (E == 0) return;
    group_at(routine, E);
    if (u16_at(rdram, E + G::follow) == no_task) {
        set_u16(rdram, E + G::follow, support::call(rdram, ctx, func_80037558, {g, t}));
    }
    if (off != 0) copy_words(rdram, E + G::follow_offset, support::checked(routine, off, 12), 3);
    mips::sw(rdram, E + G::velocity_scale, k);
}

// Overwrites bytes 4 to 15 of the task's object with the three words at a1 and leaves word 0
// untouched. Nothing here limits it to groups.
[[gnu::noinline]] void func_8003921C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8003921C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const std::uint32_t task = handle_arg(ctx, mips::a0);
    const gpr words = ctx->r[mips::a1];
    const gpr O = object_of(rdram, ctx, task, frame.slot(object_slot));
    if (O == 0) return;
    support::checked(routine, O, 0x10);
    copy_words(rdram, O + 4, support::checked(routine, words, 12), 3);
}

[[gnu::noinline]] void func_8003927C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003927C");
    support::Frame frame(rdram, ctx, small_frame, small_ra);
    const std::uint32_t task = handle_arg(ctx, mips::a0);
    ctx->r[mips::v0] = object_of(rdram, ctx, task, frame.slot(object_slot));
}
