// A debris piece: a fragment thrown out by an explosion or an impact that
// flies under gravity and drag, tumbles about a horizontal axis, bounces on
// the terrain until it rests or runs out of bounces, and ends with its
// lifetime. Three pieces in four carry a small model; every piece trails
// its own emitter, which lives on as a task of its own.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::put3;

namespace {

using D = DebrisState;
using K = DebrisData;
using A = DebrisArgs;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The handler's frame: the ground sample, the bounce direction, the
// tumble's quaternion and the axis copy it turns.
constexpr std::int32_t handler_frame = 0x78, handler_ra = 0x74;
// Under the MIPS o32 convention the first 16 bytes of a frame belong to the callee's register
// arguments and 0x10 to a fifth argument, which create passes, so the slots begin at 0x18. The
// quaternion's 16 bytes end exactly where the copy starts.
constexpr std::int32_t sample_slot = 0x18, direction_slot = 0x30, quaternion_slot = 0x40, copy_slot = 0x50;

std::uint32_t own_handle(std::uint8_t* rdram, gpr record) { return mips::load_u16(rdram, record + GameTaskRecord::own); }

// Fills the block first, then joins the list, and asks for the emitter last, because that call
// needs the settled piece size and the choice of a model.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const gpr position = support::checked(routine, mips::lw(rdram, a + A::position), 12);
    const gpr velocity = support::checked(routine, mips::lw(rdram, a + A::velocity), 12);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        mips::sw(rdram, D_ + D::position + k, mips::lw(rdram, position + k));
        mips::sw(rdram, D_ + D::velocity + k, mips::lw(rdram, velocity + k));
    }
    const float vx = lf(rdram, D_ + D::velocity), vy = lf(rdram, D_ + D::velocity + 4), vz = lf(rdram, D_ + D::velocity + 8);
    // Only vx is tested: a piece thrown at (0, -5, 8) also takes the fixed forward axis and tumble
    // rate, though its tumble axis below still comes from vz.
    if (vx == 0.0f) {
        put3(rdram, D_ + D::forward, 0.0f, 0.0f, image(rdram, K::vertical_forward));
        sf(rdram, D_ + D::tumble_rate, image(rdram, K::vertical_tumble));
    } else {
        put3(rdram, D_ + D::forward, vx, vy, 0.0f);
        support::call(rdram, ctx, func_800188D0, {D_ + D::forward});
        // f0 holds the result of the call just made on forward, so it has to be read before
        // another routine replaces it.
        sf(rdram, D_ + D::tumble_rate, image(rdram, K::tumble_per_speed) * mips::fpr_s(ctx, 0));
    }
    const float one = image(rdram, K::axis_one);
    put3(rdram, D_ + D::up, 0.0f, one, 0.0f);
    mips::sw(rdram, record + GameTaskRecord::object, D_);
    // The horizontal velocity turned a quarter gives an axis square to the flight: (3, -5, 4)
    // gives (-4, 0, 3), and 3 * -4 + 4 * 3 = 0. With no horizontal motion that would be a zero
    // vector, so the x axis stands in.
    if (vx == 0.0f && vz == 0.0f) put3(rdram, D_ + D::tumble_axis, one, 0.0f, 0.0f);
    else put3(rdram, D_ + D::tumble_axis, -vz, 0.0f, vx);
    support::call(rdram, ctx, func_800188D0, {D_ + D::tumble_axis});
    sf(rdram, D_ + D::drag, 0.0f);
    sf(rdram, D_ + D::since_bounce, 0.0f);
    sf(rdram, D_ + D::gravity, image(rdram, K::gravity));
    sf(rdram, D_ + D::restitution, image(rdram, K::restitution));
    sf(rdram, D_ + D::lifetime, image(rdram, K::lifetime));
    const float scale = lf(rdram, a + A::piece_size) * image(rdram, K::scale_per_size);
    sf(rdram, D_ + D::scale, scale);
    bool with_model = false;
    // A negative size asks for a piece without a model, and then the number that would decide it
    // is not drawn at all.
    if (!(scale < 0.0f)) {
        const std::uint32_t r = mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
        if ((r & 3) != 0) {
            with_model = true;
            mips::sw(rdram, D_ + D::instance, support::call(rdram, ctx, func_8004E714, {mips::addr(K::model_name)}));
        }
    }
    // Without a model the piece feels no gravity and is slowed by drag instead. Its lifetime is
    // multiplied by the restitution, so 2 with 0.4 becomes 0.8.
    if (!with_model) {
        // The sign is taken off in the caller's argument block, which stays changed after create;
        // the emitter call below reads the size from there.
        if (scale < 0.0f) sf(rdram, a + A::piece_size, -lf(rdram, a + A::piece_size));
        sf(rdram, D_ + D::gravity, 0.0f);
        mips::sw(rdram, D_ + D::instance, 0);
        sf(rdram, D_ + D::drag, image(rdram, K::plain_drag));
        sf(rdram, D_ + D::lifetime, lf(rdram, D_ + D::lifetime) * lf(rdram, D_ + D::restitution));
    }
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(K::list_head)), record});
    const float life = lf(rdram, a + A::life);
    // A life of 2 is passed as 2 with a model and as -2 without one.
    const gpr e = support::float_gpr(with_model ? life : -life);
    const gpr h = support::call(rdram, ctx, func_80063F90, {own_handle(rdram, record), D_, e, mips::lw(rdram, a + A::rate)},
                                {mips::lw(rdram, a + A::piece_size)});
    mips::sh(rdram, D_ + D::emitter, mips::lo32(h) & 0xFFFF);
}

// The bounce of a piece below the ground: false when the frame ends there.
bool bounce(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr D_, gpr normal) {
    const gpr u = frame.slot(direction_slot);
    support::call(rdram, ctx, func_800188A4, {D_ + D::velocity});
    // Kept at once, since the next call may leave another value in f0.
    float s = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_80018918, {u, D_ + D::velocity});
    float n[3], d[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        n[i] = lf(rdram, normal + 4 * i);
        d[i] = lf(rdram, u + 4 * i);
    }
    // Twice the share of the direction that lies along the normal. It is positive when the piece
    // heads into the surface, so the normal used here points into the ground.
    const float k = 2.0f * (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
    // Leaving the surface; a piece at rest has no direction, and the test
    // fails for its non-numbers too.
    if (!(k > 0.0f)) return true;
    const float vx = lf(rdram, D_ + D::velocity), vz = lf(rdram, D_ + D::velocity + 8);
    // The horizontal speed is compared squared, so a limit of 4 would mean a speed of 2. A short,
    // slow hop loses its whole speed, and b becomes 0.
    if (lf(rdram, D_ + D::since_bounce) < image(rdram, K::short_hop_time) &&
        vx * vx + vz * vz < image(rdram, K::short_hop_speed)) {
        s = 0.0f;
    }
    const float b = lf(rdram, D_ + D::restitution) * s;
    sf(rdram, D_ + D::since_bounce, 0.0f);
    // A stopped piece still goes through move: it stays in place this frame, but gravity gives it
    // a new fall speed for the next one.
    if (b < image(rdram, K::rest_speed)) {
        put3(rdram, D_ + D::velocity, 0.0f, 0.0f, 0.0f);
        return true;
    }
    const float life = lf(rdram, D_ + D::lifetime);
    // A negative lifetime counts bounces, not time. With a step of 1, -2.5 goes to -1.5, then
    // -0.5, and the third bounce stores 0, which the next update takes as run out.
    if (life < 0.0f) {
        const float grown = life + image(rdram, K::bounce_lifetime);
        if (grown >= 0.0f) {
            sf(rdram, D_ + D::lifetime, 0.0f);
            return false;
        }
        sf(rdram, D_ + D::lifetime, grown);
    }
    // Mirrors the direction and gives it the reduced speed. For d = (0.6, 0.8, 0), n = (0, 1, 0)
    // and b = 5, k is 1.6 and the velocity becomes (3, -4, 0).
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, D_ + D::velocity + 4 * i, (d[i] - k * n[i]) * b);
    return true;
}

// Position advances with the velocity from before this frame's gravity and drag; drag then also
// acts on the gravity just added.
void move(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr D_, float dt) {
    float v[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        v[i] = lf(rdram, D_ + D::velocity + 4 * i);
        sf(rdram, D_ + D::position + 4 * i, lf(rdram, D_ + D::position + 4 * i) + v[i] * dt);
    }
    v[1] = v[1] + lf(rdram, D_ + D::gravity) * dt;
    const float drag = lf(rdram, D_ + D::drag);
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, D_ + D::velocity + 4 * i, v[i] - v[i] * drag * dt);
    const gpr q = frame.slot(quaternion_slot), copy = frame.slot(copy_slot);
    support::call(rdram, ctx, func_800184C0,
                  {q, D_ + D::tumble_axis, support::float_gpr(lf(rdram, D_ + D::tumble_rate) * dt)});
    for (const std::uint32_t axis : {D::forward, D::up}) {
        // The axis is turned from a copy, so the routine never writes its result over the vector
        // it is reading.
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, copy + k, mips::lw(rdram, D_ + axis + k));
        support::call(rdram, ctx, func_8001721C, {q, copy, D_ + axis});
    }
    support::call(rdram, ctx, func_80051770, {D_});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D_, float dt) {
    const float life = lf(rdram, D_ + D::lifetime);
    if (life >= 0.0f) {
        const float left = life - dt;
        sf(rdram, D_ + D::lifetime, left);
        // A lifetime of exactly 0 ends here at the next positive step. The return keeps the rest
        // of the update away from a piece that has been ended.
        if (left < 0.0f) {
            support::call(rdram, ctx, func_80036144, {own_handle(rdram, record)});
            return;
        }
    }
    sf(rdram, D_ + D::since_bounce, lf(rdram, D_ + D::since_bounce) + dt);
    const float x = lf(rdram, D_ + D::position), z = lf(rdram, D_ + D::position + 8);
    const gpr sample = frame.slot(sample_slot);
    // Two leading floats travel in f12 and f14 but still use up a0 and a1, so the pointers go in
    // a2 and a3.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = sample;
    support::call(rdram, ctx, func_8005C7E0, {});
    const float h = mips::fpr_s(ctx, 0);
    // Height grows downward: a y larger than the ground's is below it.
    if (lf(rdram, D_ + D::position + 4) > h) {
        mips::set_fpr_s(ctx, 12, x);
        mips::set_fpr_s(ctx, 14, z);
        // On an answer of 1 the piece does not bounce. It hands over its place and heading, and a
        // lifetime of 0 ends it at the next step.
        if (mips::lo32(support::call(rdram, ctx, func_8005E338, {})) == 1) {
            support::call(rdram, ctx, func_8006933C, {D_, D_ + D::forward, K::no_tile_owner, 0});
            sf(rdram, D_ + D::lifetime, 0.0f);
            return;
        }
        if (!bounce(rdram, ctx, frame, D_, sample + GroundSample::normal)) return;
    }
    move(rdram, ctx, frame, D_, dt);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr context) {
    const gpr inst = mips::lw(rdram, D_ + D::instance);
    if (mips::lo32(inst) == 0) return;
    const gpr view = mips::lw(rdram, support::checked(routine, context, 4) + ViewDrawContext::view);
    // The scale is passed as its raw bits, because a float that follows integer arguments goes in
    // an integer register.
    support::call(rdram, ctx, func_800513B0, {support::checked(routine, inst, ModelInstance::matrix + mtx43::size) + ModelInstance::matrix, D_, mips::lw(rdram, D_ + D::scale)});
    support::call(rdram, ctx, func_8004F4F0, {view, inst, D_, support::float_gpr(1.0f)});
}

}  // namespace

// The argument depends on the message: the creation block, a pointer to the time step, or the draw
// context. The block is looked up before the message is examined, so even an ignored message needs
// a record with data.
[[gnu::noinline]] void func_80064180(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80064180";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), D::size);
    switch (message) {
    case task_msg_create:
        create(rdram, ctx, routine, record, D_, argument);
        break;
    case task_msg_end: {
        // Only the model is released; the emitter is left running.
        const gpr inst = mips::lw(rdram, D_ + D::instance);
        if (mips::lo32(inst) != 0) support::call(rdram, ctx, func_8004F000, {inst});
        break;
    }
    case task_msg_step:
        update(rdram, ctx, frame, record, D_, lf(rdram, support::checked(routine, argument, 4)));
        break;
    case task_msg_draw:
        draw(rdram, ctx, routine, D_, argument);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}
