// A puff: a flat picture on the frame's sprite chain that grows from its
// initial toward its end size along a one-minus-cosine curve, fades out
// after its onset, may drift toward the viewer, and ends when its age
// reaches the end of its life.
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effects.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using D = PuffSpriteBlock;
using K = PuffSpriteData;
using A = PuffSpriteArgs;
using N = MeshSprite;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

constexpr std::int32_t handler_frame = 0x30, handler_ra = 0x2C;

// The sprite fields and the puff's own state share one block, so D_ serves as the base for both
// the N and the D offsets.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const gpr position = support::checked(routine, mips::lw(rdram, a + A::position), 12);
    mips::sh(rdram, D_ + N::flags, K::sprite_flags);
    for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + N::colour + k, 255);
    for (std::uint32_t k = 0; k < 3; ++k) mips::sh(rdram, D_ + N::vertex + 2 * k, 0);
    mips::sh(rdram, D_ + N::anchor_x, 0);
    mips::sh(rdram, D_ + N::anchor_y, 0);
    mips::sw(rdram, D_ + N::angle, 0);
    // Floats that need no arithmetic are moved as raw words, which keeps their bits unchanged;
    // update loads them as floats.
    mips::sw(rdram, D_ + D::initial_size, mips::lw(rdram, a + A::initial_size));
    mips::sw(rdram, D_ + D::growth, mips::lw(rdram, a + A::growth));
    const float drawn = image(rdram, K::drawn);
    sf(rdram, D_ + N::width, drawn);
    sf(rdram, D_ + N::height, drawn);
    // The global holds a pointer to the index table, so it is loaded first. K::texture_entry is
    // added unscaled and is therefore a byte offset, not an entry number.
    const gpr indexes = mips::lw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes));
    mips::sh(rdram, D_ + N::material, mips::load_u16(rdram, support::checked(routine, mips::addu(indexes, K::texture_entry), 2)));
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + D::position + k, mips::lw(rdram, position + k));
    sf(rdram, D_ + D::age, 0.0f);
    const float computed = image(rdram, K::computed);
    // Two sizes are kept: the sprite's, which update holds above a minimum, and this unclamped
    // pair, which draw uses for its visibility test.
    sf(rdram, D_ + D::width, computed);
    sf(rdram, D_ + D::height, computed);
    // The rate sets the lifetime: if the end age were 1, a rate of 2 would end the puff after 0.5
    // units of time.
    mips::sw(rdram, D_ + D::age_rate, mips::lw(rdram, a + A::age_rate));
    sf(rdram, D_ + D::span, lf(rdram, a + A::end_size) - lf(rdram, a + A::initial_size));
    mips::sw(rdram, D_ + D::drift, mips::lw(rdram, a + A::drift));
    mips::sw(rdram, D_ + D::width_growth, mips::lw(rdram, a + A::width_growth));
    mips::sw(rdram, D_ + D::height_growth, mips::lw(rdram, a + A::height_growth));
    const float onset = lf(rdram, a + A::fade_onset);
    // An onset of exactly zero selects the default. update divides by the stored onset, so a zero
    // must not be passed through.
    sf(rdram, D_ + D::fade_onset, onset == 0.0f ? image(rdram, K::default_onset) : onset);
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(K::list_head)), record});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, float dt) {
    const float t = dt * lf(rdram, D_ + D::age_rate) + lf(rdram, D_ + D::age);
    sf(rdram, D_ + D::age, t);
    const float end = image(rdram, K::end);
    // Reaching the end age exactly also ends the task. Written as a negated less-than, the test
    // ends it for a NaN age too, which t >= end would not.
    if (!(t < end)) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    const float c = support::call_float(rdram, ctx, func_80025000, image(rdram, K::angle_b) * (image(rdram, K::angle_a) * t));
    // The end age doubles as the one in one-minus-cosine. With end 1, span 8 and a cosine of 0.25,
    // g is 6.
    const float g = lf(rdram, D_ + D::span) * (end - c);
    const float initial = lf(rdram, D_ + D::initial_size), growth = lf(rdram, D_ + D::growth);
    // Sizes are computed from the age each time, not added up, so step length does not distort the
    // curve. Each axis has its own growth factor; a zero factor holds that axis at the initial
    // size.
    const float w = initial + lf(rdram, D_ + D::width_growth) * ((image(rdram, K::width_scale) * growth) * g);
    const float h = initial + lf(rdram, D_ + D::height_growth) * ((image(rdram, K::height_scale) * growth) * g);
    sf(rdram, D_ + D::width, w);
    sf(rdram, D_ + D::height, h);
    const float least = image(rdram, K::least);
    // Only the sprite's copy gets the lower limit; D::width and D::height keep the raw result.
    sf(rdram, D_ + N::width, w < least ? least : w);
    sf(rdram, D_ + N::height, h < least ? least : h);
    const float onset = lf(rdram, D_ + D::fade_onset);
    // Up to the onset the alpha stays at the 255 that create stored.
    if (t > onset) {
        // The factor reaches zero at the end age. With end 1 and onset 0.5 it is 2 * 0.25 = 0.5 at
        // age 0.75.
        const float alpha = image(rdram, K::alpha_scale) * ((end / onset) * (end - t));
        mips::sb(rdram, D_ + N::colour + 3, mips::trunc_u_s(alpha, image(rdram, K::two31)) & 0xFF);
    }
    const float drift = lf(rdram, D_ + D::drift);
    // Zero or negative drift leaves the puff where it was created, and the viewer is not looked up
    // at all.
    if (drift > 0.0f) {
        const gpr V = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)), AimPointData::viewer_position + 12);
        for (std::uint32_t k = 0; k < 12; k += 4) {
            const float p = lf(rdram, D_ + D::position + k);
            const float d = lf(rdram, V + AimPointData::viewer_position + k) - p;
            // Each step covers a share of the gap that is left, so the puff slows as it closes in.
            // With drift 2 and dt 0.1, a gap of 10 shrinks by 2, then the remaining 8 by 1.6.
            sf(rdram, D_ + D::position + k, p + (drift * d) * dt);
        }
    }
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr context) {
    const gpr b = support::checked(routine, context, ViewDrawContext::point_sprites + 4);
    const float w = lf(rdram, D_ + D::width), h = lf(rdram, D_ + D::height);
    // The larger side stands for the whole puff in the visibility test, so a long thin one is not
    // judged by its short side.
    const float r = w < h ? h : w;
    const gpr seen = support::call(rdram, ctx, func_8001780C,
                                   {mips::lw(rdram, b + ViewDrawContext::view), 0, D_ + D::position, support::float_gpr(r)}, {0});
    // An unseen puff only misses this draw; its age and size still advance in update.
    if (mips::lo32(seen) == 0) return;
    const float K_ = image(rdram, K::coordinates);
    const gpr origin = b + ViewDrawContext::frame + OrientationFrame::position;
    for (std::uint32_t k = 0; k < 3; ++k) {
        const float d = lf(rdram, D_ + D::position + 4 * k) - lf(rdram, origin + 4 * k);
        // The vertex is relative to the frame's origin, scaled and cut to 16 bits. Negative
        // offsets keep their two's complement form: -25 is stored as 0xFFE7.
        mips::sh(rdram, D_ + N::vertex + 2 * k, mips::trunc_w_s(K_ * d) & 0xFFFF);
    }
    // Comes last because the sprite's vertex must be filled in for this view before the block goes
    // on the chain.
    translated::effect_tasks::push_on_sprite_chain(rdram, routine, context, D_);
}

}  // namespace

// Task handler for the puff. It has no case for the end message, since create obtains no model
// instance that would have to be handed back; that message falls to the default and returns 1 like
// the others.
[[gnu::noinline]] void func_8006A238(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006A238";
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
    case task_msg_step:
        update(rdram, ctx, routine, record, D_, lf(rdram, support::checked(routine, argument, 4)));
        break;
    case task_msg_draw:
        draw(rdram, ctx, routine, D_, argument);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}
