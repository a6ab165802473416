// How the kind-55 body moves through its life: it leans about the line
// between two surviving sections as sections are destroyed, falls once it
// has collapsed, throws up a ring of dust where it lands and then turns back
// upright while squashing down.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "effects/effects.h"
#include "ground/ground.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "math/math.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/mission_objects.h"
#include "sdk/sdk_routines.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

using B = Kind55Block;
using K = Kind55Data;
using E_ = ParticleEmitterBlock;


float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_8002B2E0, x); }

// Forward and up turned by the quaternion at q, each in place.
void rotate_axes(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr q) {
    // Source and destination are the same address, so a turn adds to whatever axes D already
    // holds. A caller that wants a fresh lean must first put the unturned axes back; the upright
    // turn after landing relies on the adding up.
    support::call(rdram, ctx, func_8001721C, {q, D + B::forward, D + B::forward});
    support::call(rdram, ctx, func_8001721C, {q, D + B::up, D + B::up});
}

// The tilt of two or more destroyed sections: towards the new tilt by the
// blend weight until it reaches its limit, then the new tilt alone.
void blend_and_rotate(std::uint8_t* rdram, RegisterContext* ctx, gpr D, float dt, std::uint32_t limit, gpr scratch) {
    // The weight is stored even past the limit and nothing here sets it back. A third loss
    // therefore goes on from the weight reached with two sections gone instead of starting a new
    // blend at zero.
    const float w = lf(rdram, D + B::blend_weight) + dt * lf(rdram, D + B::tilt_rate);
    sf(rdram, D + B::blend_weight, w);
    const gpr angle = fb(lf(rdram, D + B::tilt_angle));
    if (w < k(rdram, limit)) {
        // While blending, the new tilt goes to target_tilt and the mix to scratch, so D's tilt
        // keeps the quaternion of the earlier lean as the fixed start. Writing the mix into tilt
        // would move that start on each step and distort the blend.
        support::call(rdram, ctx, func_800183D4, {D + B::target_tilt, D + B::tilt_axis, angle});
        support::call(rdram, ctx, func_80017578, {D + B::tilt, D + B::target_tilt, fb(w), scratch});
        rotate_axes(rdram, ctx, D, scratch);
    } else {
        support::call(rdram, ctx, func_800183D4, {D + B::tilt, D + B::tilt_axis, angle});
        rotate_axes(rdram, ctx, D, D + B::tilt);
    }
}

// The two sections whose line the body leans about with two sections gone:
// {P0, P1}, or none for a mask that is not two sections.
struct SectionPair {
    int first, second;
    // True for sections with neighbouring numbers, counting 3 and 0 as neighbours, and false for
    // the pairs 0 with 2 and 1 with 3.
    bool collapse;
};

// Bit i of mask stands for section i. The caller subtracts the two points, so what counts is the
// direction from first to second. Mask 3 (sections 0 and 1 gone) gives 1 to 0 and mask 12 (2 and 3
// gone) gives 0 to 1: the same line reversed, so the body leans the opposite way. Masks 6 and 9 do
// this with sections 1 and 2.
bool two_section_pair(std::uint32_t mask, std::uint32_t first_mask, SectionPair& p) {
    switch (mask) {
        case 3: p = {1, 0, true}; return true;
        case 6: p = {1, 2, true}; return true;
        case 9: p = {2, 1, true}; return true;
        case 12: p = {0, 1, true}; return true;
        // The mask alone cannot tell which of the two went first, so first_mask decides: 1 gives 0
        // to 2, and 4 gives 2 to 0. If both went between two calls, first_mask is still 0 from the
        // setup and the answer is 2 to 0.
        case 5: p = (first_mask & 1) != 0 ? SectionPair{0, 2, false} : SectionPair{2, 0, false}; return true;
        case 10: p = (first_mask & 2) == 0 ? SectionPair{1, 3, false} : SectionPair{3, 1, false}; return true;
        default: return false;
    }
}

}  // namespace

// Leans the body in a0 over the time step in a1. The angle is the amplitude times the sine of an
// advancing phase; the phase carries over when the count of destroyed sections changes, so it is
// not restarted by a new loss. D's axes are turned in place, which is why the fall restores a
// saved frame before this runs. The collapse flag raised here is what makes the hovering state
// start the fall.
[[gnu::noinline]] void func_8007236C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8007236C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x88, 0x84);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr M = frame.slot(0x18), p0 = frame.slot(0x48), p1 = frame.slot(0x54), q = frame.slot(0x60);
    support::call(rdram, ctx, func_800513B0, {M, D, fb(1.0f)});
    const std::uint32_t n = mips::lhu(rdram, D + B::destroyed_count);
    if (n == 0 || n > 4) return;
    auto points = [&](int first, int second) {
        support::call(rdram, ctx, func_80013E38, {M, D + B::section_offset(first), p0});
        support::call(rdram, ctx, func_80013E38, {M, D + B::section_offset(second), p1});
        // Both points carry the same matrix translation, which cancels here, so tilt_axis is a
        // pure direction with the distance between the two sections as its length.
        for (std::uint32_t c = 0; c < 12; c += 4) sf(rdram, D + B::tilt_axis + c, lf(rdram, p1 + c) - lf(rdram, p0 + c));
    };
    const float rate = lf(rdram, D + B::tilt_rate);
    if (n == 1) {
        const std::uint32_t m = mips::lbu(rdram, D + B::destroyed_mask);
        // Rewritten on each call while one section is gone, so it still names the first loss when
        // a second one follows.
        mips::sb(rdram, D + B::first_mask, m);
        // The axis joins two sections that still stand: losing section 0 (mask 1) gives 1 to 3 and
        // losing section 2 (mask 4) gives 3 to 1, so opposite losses lean opposite ways.
        if ((m & 5) != 0) {
            if ((m & 1) != 0) points(1, 3); else points(3, 1);
        } else {
            if ((m & 2) != 0) points(2, 0); else points(0, 2);
        }
        float phase = lf(rdram, D + B::tilt_phase) + dt * rate;
        const float limit = k(rdram, K::one_phase_limit);
        // Held at the limit, the phase keeps the body at its final lean until another section
        // goes.
        if (phase > limit) phase = limit;
        sf(rdram, D + B::tilt_phase, phase);
        const float angle = lf(rdram, D + B::tilt_amplitude) * sine(rdram, ctx, phase * k(rdram, K::one_angle));
        sf(rdram, D + B::tilt_angle, angle);
        support::call(rdram, ctx, func_800183D4, {D + B::tilt, D + B::tilt_axis, fb(angle)});
        rotate_axes(rdram, ctx, D, D + B::tilt);
        return;
    }
    if (n == 2) {
        SectionPair pair{};
        // A mask that names no two sections leaves the previous axis.
        if (two_section_pair(mips::lbu(rdram, D + B::destroyed_mask), mips::lbu(rdram, D + B::first_mask), pair)) {
            if (pair.collapse) mips::sb(rdram, D + B::collapse, 1);
            points(pair.first, pair.second);
        }
        const float p = lf(rdram, D + B::tilt_phase) + dt * rate;
        sf(rdram, D + B::tilt_phase, p);
        const float limit = k(rdram, K::two_phase_limit);
        if (p > limit) {
            // With the collapse flag set the phase is held at the limit; without it the phase
            // wraps, keeping its overshoot, and the body goes on swinging. The angle below reads
            // the phase back from the block, so it uses the corrected value.
            sf(rdram, D + B::tilt_phase, mips::lbu(rdram, D + B::collapse) != 0 ? limit : p - k(rdram, K::two_phase_wrap));
        }
        const float angle = lf(rdram, D + B::tilt_amplitude) *
                            sine(rdram, ctx, lf(rdram, D + B::tilt_phase) * k(rdram, K::two_angle));
        sf(rdram, D + B::tilt_angle, angle);
        blend_and_rotate(rdram, ctx, D, dt, K::two_blend_limit, q);
        return;
    }
    // With three or four sections gone no new axis is worked out: the body leans about the last
    // one stored, and collapse is set whichever sections remain.
    float phase = lf(rdram, D + B::tilt_phase) + dt * rate;
    const float limit = k(rdram, K::many_phase_limit);
    if (phase > limit) phase = limit;
    sf(rdram, D + B::tilt_phase, phase);
    mips::sb(rdram, D + B::collapse, 1);
    const float angle = lf(rdram, D + B::tilt_amplitude) * sine(rdram, ctx, phase * k(rdram, K::many_angle));
    sf(rdram, D + B::tilt_angle, angle);
    blend_and_rotate(rdram, ctx, D, dt, K::many_blend_limit, q);
    support::call(rdram, ctx, func_80051770, {D});
}

[[gnu::noinline]] void func_800728E4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800728E4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0xA8, 0xA4);
    const gpr point = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr A = frame.slot(0x20);
    // The game leaves the words it does not write (the particle-task handler
    // at +0x60 among them) as the stack held them; cleared, an emitter never
    // depends on what ran before.
    for (std::uint32_t w = 0; w < E_::size; w += 4) mips::sw(rdram, A + w, 0);
    const float x = lf(rdram, point), z = lf(rdram, point + 8);
    sf(rdram, A + E_::radius, k(rdram, K::ground_radius));
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, A + E_::position + c, mips::lw(rdram, point + c));
    sf(rdram, A + E_::velocity + 4, k(rdram, K::ground_rise));
    const float spread = k(rdram, K::ground_spread);
    // One axis has only a z part and the other only an x part, the rest being zero from the
    // clearing above, so the two span the horizontal plane.
    sf(rdram, A + E_::axis_a + 8, spread);
    sf(rdram, A + E_::axis_b, spread);
    sf(rdram, A + E_::position_spread, k(rdram, K::ground_position_spread));
    sf(rdram, A + E_::rate, k(rdram, K::ground_rate));
    sf(rdram, A + E_::life, k(rdram, K::ground_life));
    sf(rdram, A + E_::drag, k(rdram, K::ground_drag));
    sf(rdram, A + E_::draw_a, spread);
    mips::sw(rdram, A + E_::frames, support::load(rdram, ParticleGlobals::effect_texture_indexes) + K::ground_frame_offset);
    // Leading float arguments travel in f12 and f14 under this calling convention, so they are set
    // by hand. The answer in v0 must be read before another call overwrites it.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    func_8005E338(rdram, ctx);
    mips::sw(rdram, A + E_::colours, ctx->r[mips::v0] != 0 ? K::ground_water_colours : K::ground_land_colours);
    mips::sb(rdram, A + E_::frame_count, 1);
    mips::sb(rdram, A + E_::colour_count, 16);
    // The product is cut to a whole number and its low 16 bits are kept: 12.9 would be stored as
    // 12, and a value of 65536 or more would wrap.
    mips::sh(rdram, A + E_::size_birth,
             mips::trunc_u_s(k(rdram, K::ground_birth_a) * k(rdram, K::ground_birth_b), k(rdram, K::ground_birth_bound)) & 0xFFFF);
    mips::sh(rdram, A + E_::size_death,
             mips::trunc_u_s(k(rdram, K::ground_death_a) * k(rdram, K::ground_death_b), k(rdram, K::ground_death_bound)) & 0xFFFF);
    mips::sh(rdram, A + E_::budget, 4);
    mips::sw(rdram, A + E_::mesh_flags, 0x09000000);
    mips::sh(rdram, A + E_::flags, E_::flag_draw);
    support::call(rdram, ctx, func_8003908C, {A});
}

// Uses A as a corner of the body's box and Bv and C as two edges from it, and places twelve
// emitters along the two sides parallel to Bv and the two parallel to C. The box supplies x and z
// alone; each point takes its y from the ground beneath it, so the ring follows a slope.
[[gnu::noinline]] void func_80072AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80072AB0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x68, 0x64);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const gpr body = support::checked(routine, mips::lw(rdram, D + B::body), MissionObjectBlock::size);
    const gpr A = frame.slot(0x18), Bv = frame.slot(0x24), C = frame.slot(0x30), P = frame.slot(0x3C);
    support::call(rdram, ctx, func_8006AB44, {mips::lhu(rdram, body + MissionObjectBlock::own_handle), A, Bv, C},
                  {fb(k(rdram, K::ring_box))});
    auto emit = [&](float x, float z) {
        sf(rdram, P, x);
        sf(rdram, P + 8, z);
        sf(rdram, P + 4, ground_height(rdram, ctx, x, z));
        support::call(rdram, ctx, func_800728E4, {P});
    };
    auto v = [&](gpr a, int c) { return lf(rdram, a + 4 * c); };
    for (int i = 0; i < 3; ++i) {
        // u starts at 0 here, putting the first pair at A and A + C, but one step in for the
        // second loop, which therefore does not place another emitter at A.
        const float u = mips::cvt_s_w(i) / k(rdram, K::ring_b_steps);
        emit(v(A, 0) + u * v(Bv, 0), v(A, 2) + u * v(Bv, 2));
        emit(v(A, 0) + v(C, 0) + u * v(Bv, 0), v(A, 2) + v(C, 2) + u * v(Bv, 2));
    }
    for (int i = 1; i <= 3; ++i) {
        const float u = mips::cvt_s_w(i) / k(rdram, K::ring_c_steps);
        emit(v(A, 0) + u * v(C, 0), v(A, 2) + u * v(C, 2));
        emit(v(A, 0) + v(Bv, 0) + u * v(C, 0), v(A, 2) + v(Bv, 2) + u * v(C, 2));
    }
}

[[gnu::noinline]] void func_80072CA4(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80072CA4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    // The destination comes first: the frame saved before the lean returns to D, is moved, and is
    // saved again at the end. The caller leans D afterwards, so the lean stays out of the saved
    // frame and cannot pile up from step to step.
    support::call(rdram, ctx, func_80013944, {D, D + B::saved_frame, B::frame_size});
    // The new vertical speed already moves this step. With speed 0, gravity 10 and dt 0.1 it
    // becomes 1, and y grows by 0.1.
    const float vy = lf(rdram, D + B::velocity + 4) + k(rdram, K::gravity) * dt;
    sf(rdram, D + B::velocity + 4, vy);
    const float x = lf(rdram, D + B::position) + lf(rdram, D + B::velocity) * dt;
    const float z = lf(rdram, D + B::position + 8) + lf(rdram, D + B::velocity + 8) * dt;
    const float y = lf(rdram, D + B::position + 4) + vy * dt;
    sf(rdram, D + B::position, x);
    sf(rdram, D + B::position + 4, y);
    sf(rdram, D + B::position + 8, z);
    const float h = ground_height(rdram, ctx, x, z);
    // y grows downwards, so this holds at or below the ground. Setting y to h removes the
    // overshoot of the last step, and the change of state keeps the landing from running twice.
    if (y >= h) {
        sf(rdram, D + B::position + 4, h);
        mips::sh(rdram, D + B::state, B::state_settled);
        const float scale = lf(rdram, D + B::scale);
        sf(rdram, D + B::vertical_scale, scale);
        sf(rdram, D + B::vertical_floor, scale * k(rdram, K::squash));
        for (std::uint32_t j = 0; j < B::section_count; ++j) {
            const gpr slot = D + B::section_tasks + 2 * j;
            if (mips::lhu(rdram, slot) == no_task) continue;
            support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, slot)});
            mips::sh(rdram, slot, no_task);
        }
        const gpr hit = frame.slot(0x18);
        mips::sh(rdram, hit + HitRecord::sender, no_task);
        mips::sh(rdram, hit + HitRecord::owner, no_task);
        mips::sh(rdram, hit + HitRecord::kind, 7);
        // 65535 is the largest amount a halfword holds. Sender and owner are none, so the record
        // names no task behind the blow.
        mips::sh(rdram, hit + HitRecord::amount, 0xFFFF);
        mips::sw(rdram, hit + HitRecord::detail, 0);
        // Read as signed, a negative count runs no pass, and the second loop test keeps the index
        // within the block's slots.
        const std::int32_t count = static_cast<std::int16_t>(mips::lhu(rdram, D + B::fitting_count));
        for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(B::fitting_slots); ++i) {
            const gpr slot = D + B::fittings + 2 * i;
            if (mips::lhu(rdram, slot) == no_task) continue;
            support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, slot), task_msg_hit, hit});
            mips::sh(rdram, slot, no_task);
        }
        support::call(rdram, ctx, func_80072AB0, {D});
        for (std::uint32_t sound : {K::landing_sound_1, K::landing_sound_2}) {
            one_shot(rdram, ctx, D, 25.0f, K::landing_rolloff, sound, 127, 100);
        }
    }
    support::call(rdram, ctx, func_80013944, {D + B::saved_frame, D, B::frame_size});
}

[[gnu::noinline]] void func_80072EB0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80072EB0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr D = support::checked(routine, ctx->r[mips::a0], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr v = mips::addr(K::upright);
    support::call(rdram, ctx, func_80018960, {v, D + B::up});
    const float d = mips::fpr_s(ctx, 0);
    // d is compared as a cosine, so a larger value means nearer to upright. This return and the
    // one on the axis length both leave vertical_scale alone: the squash advances only in steps
    // that also turn.
    if (!(k(rdram, K::upright_cosine) > d)) return;
    support::call(rdram, ctx, func_80013F98, {D + B::tilt_axis, D + B::up, v});
    support::call(rdram, ctx, func_800188A4, {D + B::tilt_axis});
    // When up and upright are parallel or exactly opposed, their cross product has almost no
    // length and gives no axis to turn about.
    if (!(mips::fpr_s(ctx, 0) > k(rdram, K::axis_minimum))) return;
    float angle = support::call_float(rdram, ctx, func_80017DE4, d) * k(rdram, K::turn_scale);
    const float most = dt * k(rdram, K::turn_limit);
    // The cap grows with the time step, so the turning speed has the same upper bound at any frame
    // rate.
    if (angle > most) angle = most;
    support::call(rdram, ctx, func_800183D4, {D + B::tilt, D + B::tilt_axis, fb(angle)});
    rotate_axes(rdram, ctx, D, D + B::tilt);
    support::call(rdram, ctx, func_80051770, {D});
    // The height shrinks at a steady speed. With scale 2, floor 1, dt 0.1 and rate 1 it loses 0.1
    // a step and reaches the floor after ten; the clamp below catches the overshoot of the last
    // one.
    float s = lf(rdram, D + B::vertical_scale) -
              (lf(rdram, D + B::scale) - lf(rdram, D + B::vertical_floor)) * dt * k(rdram, K::squash_rate);
    const float floor = lf(rdram, D + B::vertical_floor);
    if (s < floor) s = floor;
    sf(rdram, D + B::vertical_scale, s);
}
