// The particle pool: one particle spawned from a group's emitter, and the
// step of every particle of a group (ageing, forces, drag and motion, frame,
// colour and size counters, queuing for drawing). A particle may be a task
// of its own, fed at each step and ended with the particle.
#include <cmath>

#include "effects/effects.h"
#include "effects/effects_internal.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "tasks/tasks.h"

using namespace translated::records;
using namespace translated::effects;
namespace support = translated::support;

namespace {

using E_ = ParticleEmitterBlock;
using P_ = ParticleRecord;
using D = ParticleData;

// These strings reach prologue, the record checks and the stop messages, so a bad address or index
// is reported under the name of the routine that met it. The tests match those messages word for
// word.
constexpr const char* spawn_name = "func_80037D74";
constexpr const char* step_name = "func_8003855C";

// The spawn's frame: three quaternions, the spread axis and direction, the
// task particle's argument.
constexpr std::int32_t spawn_frame = 0x88;
// The three quaternions are 0x10 bytes apart, four words each; the two vectors after them take 0xC
// bytes each. Moving one slot means moving those after it, or the writes overlap.
constexpr std::int32_t first_slot = 0x18, second_slot = 0x28, rotation_slot = 0x38;
constexpr std::int32_t axis_slot = 0x48, direction_slot = 0x54, task_argument_slot = 0x60;
constexpr std::int32_t spawn_ra = 0x84;

// The step's frame: the task particle's argument.
constexpr std::int32_t step_frame = 0x30;
// From here to step_ra there are 0x14 bytes, and the task argument fills four words of them.
constexpr std::int32_t step_argument_slot = 0x18;
constexpr std::int32_t step_ra = 0x2C;

// The word is read as signed, so the remainders taken from it elsewhere are signed divisions and
// keep its sign.
std::int32_t random_number(std::uint8_t* rdram, RegisterContext* ctx) {
    return static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80003B60, {})));
}

// (rand mod range) - range / 2, both truncated toward zero as the game's division does.
float random_angle(std::uint8_t* rdram, RegisterContext* ctx, std::int32_t range) {
    // With a range of 90, a random number of 100 gives 100 % 90 - 45 = -35; numbers from 0 up give
    // -45 to 44. The range must not be 0, which rotation sees to.
    const std::int32_t r = random_number(rdram, ctx);
    return mips::cvt_s_w(static_cast<std::uint32_t>(r % range - range / 2));
}

// A zero range takes the second branch, which avoids a remainder by zero and draws no random
// number, so the later draws of the spawn shift by one against a group with a range.
void rotation(std::uint8_t* rdram, RegisterContext* ctx, gpr out, gpr axis, std::int32_t range) {
    if (range != 0) {
        support::call(rdram, ctx, func_800184C0, {out, axis, fb(random_angle(rdram, ctx, range))});
    } else {
        support::call(rdram, ctx, func_800182CC, {out, 0, fb(0.0f)});
    }
}

}  // namespace

// Takes the group in a0, an optional velocity to add in a1, an optional list head in a2 and the
// emission point in a3. It moves one record from the free list to the front of the caller's list,
// then fills it from the emitter block. The random draws come in a fixed order (place, two turns,
// speed, life, draw bits), and a reordering would change what each one receives.
[[gnu::noinline]] void func_80037D74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(spawn_name);
    support::Frame frame(rdram, ctx, spawn_frame, spawn_ra);
    const gpr E = group_at(spawn_name, ctx->r[mips::a0]);
    const gpr vel = ctx->r[mips::a1];
    const gpr head = ctx->r[mips::a2];
    // The point is checked at once because it is required. The velocity and list head may be 0 and
    // are checked only where they are used.
    const gpr p = support::checked(spawn_name, ctx->r[mips::a3], 12);
    const std::uint32_t flags = u16_at(rdram, E + E_::flags);

    const std::uint32_t i = u16_at(rdram, mips::addr(ParticleGlobals::free_head));
    if (i == ParticleGlobals::none) return;
    // A task particle also needs free task records. The test comes before the free list is
    // touched, so giving up here leaves both the pool and the caller's list as they were.
    if ((flags & E_::flag_task) != 0 &&
        static_cast<std::int32_t>(support::load(rdram, GameTaskGlobals::free_record_top)) < static_cast<std::int32_t>(ParticleGlobals::fewest_free_records)) {
        return;
    }
    const gpr P = particle_at(rdram, spawn_name, i);
    // The successor is read before the record is linked elsewhere, since the free list and the
    // group's list share the same next and previous fields.
    const std::uint32_t new_free = u16_at(rdram, P + P_::next);
    set_u16(rdram, mips::addr(ParticleGlobals::free_head), new_free);
    if (new_free != ParticleGlobals::none) set_u16(rdram, particle_at(rdram, spawn_name, new_free) + P_::previous, ParticleGlobals::none);
    if (head != 0) {
        support::checked(spawn_name, head, 2);
        // The new particle goes in front: with a list of 7 then 3, spawning index 5 gives 5, 7, 3.
        // The head is written last, after both neighbours agree.
        const std::uint32_t old = u16_at(rdram, head);
        set_u16(rdram, P + P_::next, old);
        if (old != ParticleGlobals::none) set_u16(rdram, particle_at(rdram, spawn_name, old) + P_::previous, i);
        set_u16(rdram, P + P_::previous, ParticleGlobals::none);
        set_u16(rdram, head, i);
    }
    // The particle keeps its own copy of the flags and the step reads that copy, so changing the
    // group's flags later does not turn a living particle into a task or back.
    set_u16(rdram, P + P_::flags, flags);

    // Where it starts: the emission point, or a random point of the spread
    // about it in the plane across axis A and axis B.
    const float spread = lf(rdram, E + E_::position_spread);
    // Without a spread the point is copied word for word and no random numbers are drawn.
    if (spread == 0.0f) {
        copy_words(rdram, P + P_::position, p, 3);
    } else {
        const gpr axis = frame.slot(axis_slot), q = frame.slot(rotation_slot), d = frame.slot(direction_slot);
        support::call(rdram, ctx, func_80013F98, {axis, E + E_::axis_a, E + E_::axis_b});
        support::call(rdram, ctx, func_800183D4, {q, axis, fb(mips::cvt_s_w(static_cast<std::uint32_t>(random_number(rdram, ctx) % 360)))});
        // The vector in d is axis A turned by q, whose angle is a whole number below 360. It gives
        // the direction in which the particle is set off from the point.
        support::call(rdram, ctx, func_8001721C, {q, E + E_::axis_a, d});
        const std::int32_t r = random_number(rdram, ctx) % 100;
        // The offset grows in whole steps of r, from 0 up to 99 shares of the spread. The product
        // is formed before the division, and swapping them could change the rounding.
        const float k = mips::cvt_s_w(static_cast<std::uint32_t>(r)) * lf(rdram, E + E_::position_spread) / image(rdram, D::spread_divisor);
        const Vec3 o = load_vec(rdram, p), v = load_vec(rdram, d);
        store_vec(rdram, P + P_::position, {o.x + v.x * k, o.y + v.y * k, o.z + v.z * k});
    }

    // Its velocity: the base velocity turned about both axes by random angles.
    const gpr q1 = frame.slot(first_slot), q2 = frame.slot(second_slot), q = frame.slot(rotation_slot);
    rotation(rdram, ctx, q1, E + E_::axis_a, s16_at(rdram, E + E_::range_a));
    rotation(rdram, ctx, q2, E + E_::axis_b, s16_at(rdram, E + E_::range_b));
    // The two turns are joined into q first, so the base velocity is turned once and the result
    // lands directly in the particle's record.
    support::call(rdram, ctx, func_8001853C, {q1, q2, q});
    support::call(rdram, ctx, func_8001721C, {q, E + E_::velocity, P + P_::velocity});
    const float speed_spread = lf(rdram, E + E_::speed_spread);
    if (speed_spread != 0.0f) {
        const std::int32_t r = random_number(rdram, ctx) % 100;
        // At r = 0 the factor is speed_base less speed_half times the spread, and each step of r
        // adds spread / speed_divisor. A spread of 0 skips this block, leaving the velocity
        // unscaled and drawing no number.
        const float speed = (image(rdram, D::speed_base) +
                             mips::cvt_s_w(static_cast<std::uint32_t>(r)) * speed_spread / image(rdram, D::speed_divisor)) -
                            image(rdram, D::speed_half) * speed_spread;
        const Vec3 v = load_vec(rdram, P + P_::velocity);
        store_vec(rdram, P + P_::velocity, {v.x * speed, v.y * speed, v.z * speed});
    }
    // The caller's velocity is added after the turn and the speed factor, so neither of them
    // alters it.
    if (vel != 0) {
        const Vec3 v = load_vec(rdram, P + P_::velocity), w = load_vec(rdram, support::checked(spawn_name, vel, 12));
        store_vec(rdram, P + P_::velocity, {v.x + w.x, v.y + w.y, v.z + w.z});
    }

    // Unlike the spreads, this number is drawn even when life_extra is 0.
    const std::int32_t r = random_number(rdram, ctx) % 100;
    const float life = lf(rdram, E + E_::life) +
                       lf(rdram, E + E_::life_extra) * mips::cvt_s_w(static_cast<std::uint32_t>(r)) / image(rdram, D::life_divisor);
    sf(rdram, P + P_::life, life);

    if ((flags & E_::flag_task) != 0) {
        // A task particle uses the frame fields for other things. The life is stored as a whole
        // float at frame_rate, so it also covers the halfword after it.
        sf(rdram, P + P_::frame_rate, life);
        const gpr arg = frame.slot(task_argument_slot);
        // The argument lies in this routine's own frame. Step and draw are 0 at creation, and
        // func_8003855C builds a fresh argument with real values for each message.
        mips::sw(rdram, arg + ParticleTaskArgument::group, E);
        mips::sw(rdram, arg + ParticleTaskArgument::particle, P);
        mips::sw(rdram, arg + ParticleTaskArgument::step, 0);
        mips::sw(rdram, arg + ParticleTaskArgument::draw, 0);
        const std::uint32_t task_flags =
            (flags & E_::flag_task_heap) != 0 ? ParticleGlobals::particle_task_heap_flags : ParticleGlobals::particle_task_flags;
        const std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_800373BC,
                                                         {word_at(rdram, E + E_::task_handler), arg, task_flags,
                                                          ParticleGlobals::particle_priority})) & 0xFFFF;
        // For a task, frame_end holds the handle that the step sends messages to, and frame holds
        // the value by which it asks whether the task still lives. The return below skips the
        // counter setup, which would overwrite both.
        set_u16(rdram, P + P_::frame_end, h);
        set_u16(rdram, P + P_::frame, support::call(rdram, ctx, func_80037558, {no_task, h}));
        return;
    }

    std::uint32_t draw_flags = 0;
    if ((flags & E_::flag_random_bits) != 0) draw_flags += static_cast<std::uint32_t>(random_number(rdram, ctx)) & P_::draw_random;
    set_u16(rdram, P + P_::draw_flags, draw_flags);
    const gpr frames = word_at(rdram, E + E_::frames);
    // Only the table's address is kept and the step reads entries through it, so the table has to
    // stay in place while the particle lives.
    mips::sw(rdram, P + P_::frame_table, frames);

    const std::uint32_t frame_count = u8_at(rdram, E + E_::frame_count);
    if (frame_count <= 1) {
        // With one frame or none the rate of 0 keeps the counter at 0, so it does not reach the
        // end value.
        set_u16(rdram, P + P_::frame_end, 0x100);
        set_u16(rdram, P + P_::frame_rate, 0);
    } else {
        // The counter holds the frame number in its high byte and a fraction in its low byte, so
        // four frames end at 1024. The largest count, 255, gives 65280 and still fits the
        // halfword.
        const std::uint32_t end = frame_count * 256;
        set_u16(rdram, P + P_::frame_end, end);
        if ((flags & (E_::flag_frames_once | E_::flag_frame_rate)) != 0) {
            set_u16(rdram, P + P_::frame_rate, u16_at(rdram, E + E_::frame_rate));
        } else {
            // Without a rate of its own the table is spread over the life: four frames and a life
            // of 2 give 1024 / 2 = 512, two frames per unit of time.
            set_u16(rdram, P + P_::frame_rate,
                    unsigned_counter(mips::cvt_s_w(end) / life, image(rdram, D::frame_rate_threshold),
                                     image(rdram, D::frame_rate_subtrahend)));
        }
    }
    set_u16(rdram, P + P_::frame, 0);
    // The first texture has to be set here, because the step loads one only when the frame number
    // changes.
    set_u16(rdram, P + P_::texture, u16_at(rdram, support::checked(spawn_name, frames, 2)));

    const gpr colours = word_at(rdram, E + E_::colours);
    mips::sw(rdram, P + P_::colour_table, colours);
    const std::uint32_t colour_count = u8_at(rdram, E + E_::colour_count);
    if (colour_count == 0) {
        set_u16(rdram, P + P_::colour_end, 0x100);
        set_u16(rdram, P + P_::colour_rate, 0);
    } else {
        const std::uint32_t end = colour_count * 256;
        set_u16(rdram, P + P_::colour_end, end);
        const float T = image(rdram, D::colour_rate_threshold);
        set_u16(rdram, P + P_::colour_rate, unsigned_counter(mips::cvt_s_w(end) / life, T, T));
        set_u16(rdram, P + P_::draw_flags, u16_at(rdram, P + P_::draw_flags) | P_::draw_colours);
        // As with the texture, the first colour is copied now and the step replaces it only when
        // the colour number changes.
        copy_colour(rdram, P + P_::rgba, support::checked(spawn_name, colours, 4));
    }
    set_u16(rdram, P + P_::colour, 0);

    const std::uint32_t birth = u16_at(rdram, E + E_::size_birth), death = u16_at(rdram, E + E_::size_death);
    const float size = mips::cvt_s_w(birth) * image(rdram, D::size_scale);
    sf(rdram, P + P_::size_now, size);
    sf(rdram, P + P_::size_copy, size);
    std::uint32_t size_rate = 0;
    // A death size of 0 means the size stays as it was at birth, not that it shrinks to nothing.
    // From 16 to 40 over a life of 4 the rate is 6; from 40 to 16 it is -6, stored as 0xFFFA and
    // read back as signed by the step.
    if (death != 0 && death != birth) {
        size_rate = mips::trunc_w_s(mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int32_t>(death) - static_cast<std::int32_t>(birth))) / life);
    }
    set_u16(rdram, P + P_::size_rate, size_rate);
    if ((flags & E_::flag_draw) != 0) set_u16(rdram, P + P_::draw_flags, u16_at(rdram, P + P_::draw_flags) | P_::draw_flag);
}

// Takes the group in a0, the time step as a float in a1, a shift for the whole group in a2, an
// optional draw queue in a3 and a word for task particles on the stack. Forces are gathered once,
// then the list is walked: each particle is aged, and either returned to the pool or moved. After
// the move a task particle gets a message, while an ordinary one advances its counters and joins
// the queue.
[[gnu::noinline]] void func_8003855C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(step_name);
    // The same address is read through two layouts, ParticleGroup for the list and forces and
    // ParticleEmitterBlock for position and drag.
    const gpr E = group_at(step_name, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr V = support::checked(step_name, ctx->r[mips::a2], 12);
    const gpr Q = ctx->r[mips::a3];
    const gpr W = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    if (Q != 0) support::checked(step_name, Q, 4);

    // The uniform forces together; the point forces one by one.
    Vec3 U;
    gpr points[ParticleGroup::force_slots];
    std::uint32_t point_count = 0;
    for (std::uint32_t k = 0; k < ParticleGroup::force_slots; ++k) {
        const gpr F = word_at(rdram, E + ParticleGroup::forces + 4 * k);
        // The first empty slot ends the search, so a force placed after a gap has no effect.
        if (F == 0) break;
        support::checked(step_name, F, ParticleForce::size);
        if (u8_at(rdram, F + ParticleForce::kind) == 0) {
            const Vec3 v = load_vec(rdram, F + ParticleForce::vector);
            U = {U.x + v.x, U.y + v.y, U.z + v.z};
        } else {
            points[point_count++] = F;
        }
    }
    // The time step is applied to the uniform sum here and to each point force through e below, so
    // every part of the velocity change carries it exactly once.
    U = {U.x * dt, U.y * dt, U.z * dt};
    const float c = image(rdram, D::force_one);
    const float c2 = image(rdram, D::fixed_scale_a), c3 = image(rdram, D::fixed_scale_b);
    const float frame_T = image(rdram, D::frame_threshold), frame_S = image(rdram, D::frame_subtrahend);
    const float colour_T = image(rdram, D::colour_threshold), colour_S = image(rdram, D::colour_subtrahend);
    const float size_scale = image(rdram, D::size_rate_scale), size_floor = image(rdram, D::size_floor);

    std::uint32_t steps = 0;
    for (std::uint32_t i = u16_at(rdram, E + ParticleGroup::particles); i != ParticleGlobals::none;) {
        // A sound list cannot hold more particles than the pool, so a higher count proves a loop
        // and stops the routine instead of hanging it.
        if (++steps > ParticleGlobals::count) support::stop(step_name, "the group's particle list loops at", i);
        const gpr P = particle_at(rdram, step_name, i);
        // Saved before the particle can be removed, because removal points its next field into the
        // free list.
        const std::uint32_t next = u16_at(rdram, P + P_::next);
        const std::uint32_t flags = u16_at(rdram, P + P_::flags);
        const bool task = (flags & E_::flag_task) != 0;
        const float life = lf(rdram, P + P_::life) - dt;
        sf(rdram, P + P_::life, life);

        std::uint32_t task_alive = no_task;
        if (task) task_alive = mips::lo32(support::call(rdram, ctx, func_800375E8, {u16_at(rdram, P + P_::frame)})) & 0xFFFF;
        // A life of exactly 0 still counts as alive: with a life of 1 and steps of 0.5 the
        // particle is moved twice and removed in the third step. A task particle also goes as soon
        // as its task is gone, whatever life is left.
        if (life < 0.0f || (task && task_alive == no_task)) {
            if (task) {
                // A task that already ended gets no call on its handle, but the value in frame is
                // handed to func_80036498 in both cases.
                if (task_alive != no_task) support::call(rdram, ctx, func_80036144, {u16_at(rdram, P + P_::frame_end)});
                support::call(rdram, ctx, func_80036498, {u16_at(rdram, P + P_::frame)});
            }
            const std::uint32_t prev = u16_at(rdram, P + P_::previous), after = u16_at(rdram, P + P_::next);
            // Without a predecessor the particle was the group's first, so the group's own head
            // has to move on.
            if (prev != ParticleGlobals::none) {
                set_u16(rdram, particle_at(rdram, step_name, prev) + P_::next, after);
            } else {
                set_u16(rdram, E + ParticleGroup::particles, after);
            }
            if (after != ParticleGlobals::none) set_u16(rdram, particle_at(rdram, step_name, after) + P_::previous, prev);
            const gpr free_head = mips::addr(ParticleGlobals::free_head);
            // The record goes to the front of the free list, so the one freed last is the next one
            // spawned.
            const std::uint32_t old = u16_at(rdram, free_head);
            set_u16(rdram, P + P_::next, old);
            if (old != ParticleGlobals::none) set_u16(rdram, particle_at(rdram, step_name, old) + P_::previous, i);
            set_u16(rdram, P + P_::previous, ParticleGlobals::none);
            set_u16(rdram, free_head, i);
            i = next;
            continue;
        }

        // Each particle starts again from the uniform sum, so the point forces on one do not carry
        // over to the next.
        Vec3 a = U;
        const Vec3 g = load_vec(rdram, E + E_::position);
        for (std::uint32_t k = 0; k < point_count; ++k) {
            const gpr F = points[k];
            const Vec3 pos = load_vec(rdram, P + P_::position), at = load_vec(rdram, F + ParticleForce::position);
            // Particle positions are relative to the group, so the group's position is added
            // before comparing with the force's point.
            const float dx = (pos.x + g.x) - at.x, dy = (pos.y + g.y) - at.y, dz = (pos.z + g.z) - at.z;
            const float Dsq = dx * dx + dy * dy + dz * dz;
            const float range = lf(rdram, F + ParticleForce::range);
            // The range is compared with the squared distance, so a range of 100 reaches 10 units.
            // Written as a negated test, it also skips a NaN distance.
            if (!(Dsq < range)) continue;
            const float kk = c - Dsq / range;
            const float s = mips::sqrt_s(Dsq);
            const float e = kk * dt;
            // On the force's point s is 0 and f a NaN, as on the console.
            const float f = lf(rdram, F + ParticleForce::strength) * e / s;
            // The distance is already divided out in f, so the pull is strength times e in length.
            // At distance 5 with strength 10 and e = 0.5, f is 1 and the pull is 5, toward the
            // point for a positive strength. A NaN f is unequal to 0 and enters the block.
            if (f != 0.0f) {
                a = {a.x + ((at.x - pos.x) - g.x) * f, a.y + ((at.y - pos.y) - g.y) * f, a.z + ((at.z - pos.z) - g.z) * f};
            }
            // The force's own vector is added as well, weakened by distance through e but not
            // scaled by the strength.
            const Vec3 v = load_vec(rdram, F + ParticleForce::vector);
            a = {a.x + v.x * e, a.y + v.y * e, a.z + v.z * e};
        }
        Vec3 v = load_vec(rdram, P + P_::velocity);
        v = {v.x + a.x, v.y + a.y, v.z + a.z};
        // The velocity is stored before drag is applied. Drag shortens only this step's path, so a
        // drag of 0.25 gives three quarters of the distance each step and does not build up.
        store_vec(rdram, P + P_::velocity, v);
        Vec3 d = {v.x * dt, v.y * dt, v.z * dt};
        const float drag = lf(rdram, E + E_::drag);
        if (drag != 0.0f) d = {d.x - d.x * drag, d.y - d.y * drag, d.z - d.z * drag};
        // The shift is added whole, without drag or the time step.
        const Vec3 shift = load_vec(rdram, V), pos = load_vec(rdram, P + P_::position);
        const Vec3 moved = {pos.x + (d.x + shift.x), pos.y + (d.y + shift.y), pos.z + (d.z + shift.z)};
        store_vec(rdram, P + P_::position, moved);

        if (task) {
            // Task particles leave the loop body here. The counters below would overwrite the
            // handle and the other task values kept in the frame fields.
            const gpr arg = frame.slot(step_argument_slot);
            mips::sw(rdram, arg + ParticleTaskArgument::group, E);
            mips::sw(rdram, arg + ParticleTaskArgument::particle, P);
            sf(rdram, arg + ParticleTaskArgument::step, dt);
            mips::sw(rdram, arg + ParticleTaskArgument::draw, W);
            send(rdram, ctx, u16_at(rdram, P + P_::frame_end), task_msg_draw, arg);
            i = next;
            continue;
        }

        // The position is also kept as three halfwords, scaled by both constants and truncated
        // toward zero.
        set_u16(rdram, P + P_::fixed + 0, mips::trunc_w_s(moved.x * c2 * c3));
        set_u16(rdram, P + P_::fixed + 2, mips::trunc_w_s(moved.y * c2 * c3));
        set_u16(rdram, P + P_::fixed + 4, mips::trunc_w_s(moved.z * c2 * c3));

        const std::uint32_t old_frame = u16_at(rdram, P + P_::frame);
        // From 0x180 with a rate of 0x200 and a step of 0.5 the counter reaches 0x280, so the
        // frame number goes from 1 to 2 and a new texture is loaded.
        const std::uint32_t n = unsigned_counter(
            mips::cvt_s_w(old_frame) + dt * mips::cvt_s_w(u16_at(rdram, P + P_::frame_rate)), frame_T, frame_S);
        set_u16(rdram, P + P_::frame, n);
        if ((n >> 8) != (old_frame >> 8)) {
            const std::uint32_t end = u16_at(rdram, P + P_::frame_end);
            if (n >= end) {
                // With four frames, a table played once is held at 1024 - 256 = 768, entry 3, with
                // its rate cleared. A repeating one carries the excess over, so 1100 becomes 76
                // and the timing keeps its fraction.
                if ((flags & E_::flag_frames_once) != 0) {
                    set_u16(rdram, P + P_::frame, end - 256);
                    set_u16(rdram, P + P_::frame_rate, 0);
                } else {
                    set_u16(rdram, P + P_::frame, n - end);
                }
            }
            const gpr table = word_at(rdram, P + P_::frame_table);
            // The counter is read back from the record because the branches above may have
            // replaced n.
            const std::uint32_t entry = u16_at(rdram, P + P_::frame) >> 8;
            set_u16(rdram, P + P_::texture, u16_at(rdram, support::checked(step_name, table + 2 * entry, 2)));
        }

        const std::uint32_t old_colour = u16_at(rdram, P + P_::colour);
        const std::uint32_t m = unsigned_counter(
            mips::cvt_s_w(old_colour) + dt * mips::cvt_s_w(u16_at(rdram, P + P_::colour_rate)), colour_T, colour_S);
        set_u16(rdram, P + P_::colour, m);
        if ((m >> 8) != (old_colour >> 8)) {
            const gpr table = word_at(rdram, P + P_::colour_table);
            copy_colour(rdram, P + P_::rgba, support::checked(step_name, table + 4 * ((m >> 8) & 0xFF), 4));
        }

        // The rate is read as signed, so sizes can shrink as well as grow, and size_floor is the
        // lower limit.
        float size = lf(rdram, P + P_::size_now) +
                     dt * mips::cvt_s_w(static_cast<std::uint32_t>(s16_at(rdram, P + P_::size_rate))) * size_scale;
        if (size < size_floor) size = size_floor;
        sf(rdram, P + P_::size_now, size);
        sf(rdram, P + P_::size_copy, size);

        if (Q != 0) {
            // The queue links the addresses of the draw_next fields, not the starts of the
            // records. The word 4 bytes past an old link is its backward link. New particles go in
            // front, so the last one stepped comes first.
            const gpr link = P + P_::draw_next;
            const gpr old = word_at(rdram, Q);
            mips::sw(rdram, link, old);
            if (old != 0) mips::sw(rdram, support::checked(step_name, old, 8) + 4, link);
            mips::sw(rdram, P + P_::draw_previous, 0);
            mips::sw(rdram, Q, link);
        }
        i = next;
    }
}
