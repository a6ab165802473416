// A model effect: one model of the effect table (a flash, a flare, a ring,
// a shockwave) placed on a basis, tinted, growing along a sine curve from
// its initial to its end scale while it fades and spins about its own up
// axis, for exactly its duration. The flash and puff models also step
// through their picture tables.
#include <cstdio>

#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using D = ModelEffectState;
using K = ModelEffectData;
using A = ModelEffectArgs;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The slots are offsets into the stack frame that the handler opens. scale_slot has 0x10 bytes
// before spin_slot begins, and draw fills 12 of them with three floats.
constexpr std::int32_t handler_frame = 0x60, handler_ra = 0x5C, scale_slot = 0x18, spin_slot = 0x28;
constexpr std::uint32_t matrix = ModelInstance::part(0) + ModelNode::matrix;
constexpr std::uint32_t mesh_flags = ModelInstance::one_part_mesh + ModelMesh::flags;
// create reaches the mesh flags through mesh_flags while draw reaches the same mesh through
// K::part_data, so both sets of offsets must agree or the two would touch different memory.
static_assert(ModelInstance::one_part_mesh == K::part_data && mesh_flags == K::mesh_word);

// Fills the task's block from the caller's arguments. Basis and colour are copied by value, so
// later messages never go back to the argument record.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const gpr basis = support::checked(routine, mips::lw(rdram, a + A::basis), EffectBasisRecord::size);
    const gpr colour = mips::lw(rdram, a + A::colour);
    if (mips::lo32(colour) != 0) support::checked(routine, colour, 4);
    for (std::uint32_t k = 0; k < EffectBasisRecord::size; k += 4) mips::sw(rdram, D_ + D::basis + k, mips::lw(rdram, basis + k));
    mips::sw(rdram, record + GameTaskRecord::object, D_ + D::basis);
    const std::uint32_t model = mips::lo32(mips::lw(rdram, a + A::model));
    // The whole word is kept, not just the table index: K::type_mask picks the model here and in
    // draw, and K::second_curve picks the growth curve in scale_at.
    mips::sw(rdram, D_ + D::model, model);
    const gpr name = mips::lw(rdram, mips::addr(K::model_table + 4 * (model & K::type_mask)));
    const gpr inst = support::call(rdram, ctx, func_8004EB9C, {name});
    // Stored before the null test, so that after a failed load the end and draw messages find zero
    // here and leave the instance alone.
    mips::sw(rdram, D_ + D::instance, inst);
    // The game writes through the instance it did not get; without its
    // model there is no effect.
    if (mips::lo32(inst) == 0) {
        std::fprintf(stderr, "[aesk] %s: model %u of the effect table is not loaded; no effect\n", routine, model & K::type_mask);
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    const gpr I = support::checked(routine, inst, ModelInstance::one_part_size);
    // Bits outside mesh_keep are cleared before mesh_bits are set; the other flags of the loaded
    // model survive.
    mips::sw(rdram, I + mesh_flags, (mips::lw(rdram, I + mesh_flags) & K::mesh_keep) | K::mesh_bits);
    const float initial = lf(rdram, a + A::initial_scale);
    sf(rdram, D_ + D::initial, initial);
    // Growth is a difference and may be negative, which makes the effect shrink. Scales of 1 and 3
    // give a growth of 2, and initial plus growth gives the end scale back.
    sf(rdram, D_ + D::growth, lf(rdram, a + A::end_scale) - initial);
    const float life = image(rdram, K::life);
    sf(rdram, D_ + D::remaining, life);
    sf(rdram, D_ + D::spin_rate, image(rdram, K::spin_rate));
    sf(rdram, D_ + D::spin, 0.0f);
    // Maps the caller's duration onto the fixed life that the curves are written for. If life were
    // 1 and the duration 0.5, the rate would be 2, and a step of 0.1 would take 0.2 off what
    // remains.
    sf(rdram, D_ + D::rate, life / lf(rdram, a + A::duration));
    if (mips::lo32(colour) != 0) {
        for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + D::colour + k, mips::lbu(rdram, colour + k));
    } else {
        // Without a caller's colour the tint is white. The fourth byte can stay unset because draw
        // writes it before the colour is used.
        for (std::uint32_t k = 0; k < 3; ++k) mips::sb(rdram, D_ + D::colour + k, 255);
    }
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(K::list_head)), record});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D_, float dt) {
    // The remaining life counts down from K::life to zero, and draw derives fade, picture and
    // scale from this one value.
    const float left = lf(rdram, D_ + D::remaining) - dt * lf(rdram, D_ + D::rate);
    sf(rdram, D_ + D::remaining, left);
    if (left <= 0.0f) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    // Spin uses plain dt rather than the duration rate, so an effect that lasts longer turns
    // further.
    sf(rdram, D_ + D::spin, lf(rdram, D_ + D::spin) + dt * lf(rdram, D_ + D::spin_rate));
}

float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return support::call_float(rdram, ctx, func_8002B2E0, x); }

// The scale of the growth curve the model word picks at `r` remaining.
float scale_at(std::uint8_t* rdram, RegisterContext* ctx, gpr D_, float r) {
    const float initial = lf(rdram, D_ + D::initial), growth = lf(rdram, D_ + D::growth);
    // With the bit clear, one sine covers the whole life. Its argument grows as r falls, because r
    // is subtracted from the start value.
    if ((mips::lo32(mips::lw(rdram, D_ + D::model)) & K::second_curve) == 0) {
        return initial + growth * sine(rdram, ctx, image(rdram, K::curve_angle) * image(rdram, K::curve_scale) *
                                                        (image(rdram, K::curve_start) - r));
    }
    if (r > image(rdram, K::knee)) {
        return initial + growth * sine(rdram, ctx, image(rdram, K::rise_angle) * (image(rdram, K::rise_start) - r));
    }
    // At or below the knee the sine multiplies the full end scale, not just the growth. With
    // initial 1 and growth 2, a sine of 0.5 gives 1.5 here but 2 on the rising branch.
    return (initial + growth) * sine(rdram, ctx, image(rdram, K::fall_angle) * (image(rdram, K::fall_start) - r));
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine, gpr D_, gpr context) {
    const gpr inst = mips::lw(rdram, D_ + D::instance);
    if (mips::lo32(inst) == 0) return;
    const gpr view = mips::lw(rdram, support::checked(routine, context, 4) + ViewDrawContext::view);
    const float r = lf(rdram, D_ + D::remaining);
    // Opacity follows the remaining life and replaces any fourth byte copied from the caller, so
    // only the caller's first three colour bytes matter. It must be written before the call below
    // passes the colour on.
    mips::sb(rdram, D_ + D::colour + 3, mips::trunc_u_s(r * image(rdram, K::alpha_scale), image(rdram, K::two31)) & 0xFF);
    support::call(rdram, ctx, func_8004EDAC, {inst, D_ + D::colour});
    const std::uint32_t type = mips::lo32(mips::lw(rdram, D_ + D::model)) & K::type_mask;
    if (type == K::flash_type || type == K::puff_type) {
        const bool flash = type == K::flash_type;
        // The start value minus r rises as life runs out, so the pictures advance in table order.
        // Truncation holds each one until the next whole number: 2.9 still selects entry 2.
        const float f = image(rdram, flash ? K::flash_rate : K::puff_rate) * (image(rdram, flash ? K::flash_start : K::puff_start) - r);
        const std::int32_t i = mips::trunc_w_s(f);
        const std::uint32_t table = flash ? K::flash_frames : K::puff_frames;
        // Entries are 16-bit picture numbers, hence the factor 2; index 3 lies 6 bytes into the
        // table.
        const gpr entry = support::checked(routine, mips::addr(table + 2 * static_cast<std::uint32_t>(i)), 2);
        const std::uint32_t picture = mips::load_u16(rdram, entry);
        support::call(rdram, ctx, func_80050E04, {inst + K::part_data, 0xFFFF, picture});
    }
    const float s = scale_at(rdram, ctx, D_, r);
    const gpr v = frame.slot(scale_slot), Ry = frame.slot(spin_slot);
    // The growth scale multiplies each axis of the basis's own scale. The product goes to the
    // stack frame, since writing it back would compound the growth on every draw.
    for (std::uint32_t k = 0; k < 12; k += 4) sf(rdram, v + k, s * lf(rdram, D_ + D::basis + EffectBasisRecord::scale + k));
    // The matrix is set up afresh from the stored basis before the spin is combined into it in
    // place. As D::spin is the total angle, skipping this step would pile up rotations from
    // earlier draws.
    support::call(rdram, ctx, func_80051484, {inst + matrix, D_ + D::basis, v});
    support::call(rdram, ctx, func_800181B4, {Ry, support::float_gpr(lf(rdram, D_ + D::spin))});
    support::call(rdram, ctx, func_80013C14, {inst + matrix, Ry, inst + matrix});
    support::call(rdram, ctx, func_8004F4F0, {view, inst, D_ + D::basis, support::float_gpr(2.0f * s)});
}

}  // namespace

// Task handler for the model effect. The message is the low half of a1, and a2 changes meaning
// with it: creation arguments, a pointer to the time step, or the drawing context. Every message,
// including unknown ones, returns 1.
[[gnu::noinline]] void func_80064770(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80064770";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), 128);
    switch (message) {
    case task_msg_create:
        create(rdram, ctx, routine, record, D_, argument);
        break;
    case task_msg_end: {
        const gpr inst = mips::lw(rdram, D_ + D::instance);
        // The instance is zero when create found no model, and then there is nothing to hand back.
        if (mips::lo32(inst) != 0) support::call(rdram, ctx, func_8004F000, {inst});
        break;
    }
    case task_msg_step:
        update(rdram, ctx, record, D_, lf(rdram, support::checked(routine, argument, 4)));
        break;
    case task_msg_draw:
        draw(rdram, ctx, frame, routine, D_, argument);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}
