// The thrown sprite: a flat picture thrown in a random direction of a cone,
// falling under a constant pull along y with its picture turned along its
// flight on screen, stepping through its pictures while it rises, and
// leaving a ring in its second colour where it meets the ground.
#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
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

using T = ThrownSpriteData;
using D = ThrownSpriteBlock;
using A = ThrownSpriteArgs;
using N = MeshSprite;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The handler's frame: sp+16 and sp+20 the callees' stack words, the ring's
// argument block from sp+0x18 with its scale at +0x20, the landing point and
// the cross product after it.
constexpr std::int32_t handler_frame = 0x70;
// The callee's argument block and both vectors share one 0x70-byte frame. The vectors take 12
// bytes each, 0x48 to 0x53 and 0x58 to 0x63, which keeps them below the saved return address at
// 0x6C.
constexpr std::int32_t ring_slot = 0x18;
constexpr std::int32_t point_slot = 0x48;
constexpr std::int32_t cross_slot = 0x58;
constexpr std::int32_t handler_ra = 0x6C;

// Copying by bytes puts no alignment demand on the colour pointers.
void copy_bytes(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k) mips::sb(rdram, to + k, mips::lbu(rdram, from + k));
}

// Fills the whole block from the caller's arguments before the record goes on the list. Colours
// and position are copied by value, so the sprite keeps no pointer into the argument block.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const gpr node = D_ + D::node;
    mips::sh(rdram, node + N::flags, D::sprite_flags);
    copy_bytes(rdram, node + N::colour, support::checked(routine, mips::lw(rdram, a + A::colour_1), 4), 4);
    mips::sh(rdram, node + N::anchor_y, 0);
    mips::sh(rdram, node + N::anchor_x, 0);
    // One size serves as both width and height, moved as raw float bits without conversion.
    const gpr size = mips::lw(rdram, a + A::size_);
    mips::sw(rdram, node + N::width, size);
    sf(rdram, node + N::angle, 0.0f);
    mips::sw(rdram, node + N::height, size);
    const gpr position = support::checked(routine, mips::lw(rdram, a + A::position), 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + D::position + k, mips::lw(rdram, position + k));
    sf(rdram, D_ + D::picture, 0.0f);
    copy_bytes(rdram, D_ + D::colour_2, support::checked(routine, mips::lw(rdram, a + A::colour_2), 4), 4);
    // Under the o32 calling convention a float that follows integer arguments travels in a general
    // register, hence `float_gpr`.
    support::call(rdram, ctx, func_80066B2C, {D_ + D::up, D_ + D::forward, support::float_gpr(0.0f), T::tilt}, {0, 0});
    const float base = image(rdram, T::up_base);
    // Up is rebuilt from forward, component by component, so forward has to be ready. With a base
    // of 0.5 and forward (1, 0, 0) it becomes (-0.5, 0.5, 0.5).
    for (std::uint32_t k = 0; k < 3; ++k) sf(rdram, D_ + D::up + 4 * k, base - lf(rdram, D_ + D::forward + 4 * k));
    support::call(rdram, ctx, func_80051770, {D_});
    // Velocity is taken from forward only after the call on the block, so it starts from whatever
    // that call leaves there. The next call then receives it with the low and high speeds.
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + D::velocity + k, mips::lw(rdram, D_ + D::forward + k));
    support::call(rdram, ctx, func_80066E00,
                  {D_ + D::velocity, support::float_gpr(T::speed_low), support::float_gpr(T::speed_high)});
    sf(rdram, D_ + D::word_64, 0.0f);
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(T::list_head)), record});
}

// Builds the ring's arguments in the handler's frame and creates the ring from them. `ground` is
// the height found by `update`.
void land(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, gpr D_, float ground) {
    const gpr args = frame.slot(ring_slot), point = frame.slot(point_slot);
    const gpr scale = args + RingEffectArgs::size;
    const float drop = image(rdram, T::ring_drop), side = image(rdram, T::ring_side);
    sf(rdram, point, lf(rdram, D_ + D::position));
    // Larger y is lower here, as the landing test in `update` shows, so a positive `drop` lifts
    // the ring's centre above the ground by its own y scale.
    sf(rdram, point + 4, ground - drop);
    sf(rdram, point + 8, lf(rdram, D_ + D::position + 8));
    // Scale, position and colour are passed as addresses. The first two point into the handler's
    // frame and the third into this sprite's block, so the frame's slots hold good only until the
    // handler returns.
    mips::sw(rdram, args + RingEffectArgs::scale, scale);
    mips::sw(rdram, args + RingEffectArgs::position, point);
    mips::sw(rdram, args + RingEffectArgs::colour, D_ + D::colour_2);
    sf(rdram, args + RingEffectArgs::widening, image(rdram, T::ring_widening));
    sf(rdram, args + RingEffectArgs::age_rate, image(rdram, T::ring_age_rate));
    mips::sw(rdram, args + 0x14, 0);
    sf(rdram, args + RingEffectArgs::amplitude, image(rdram, T::ring_amplitude));
    mips::sh(rdram, args + RingEffectArgs::follow, no_task);
    // The halfword store begins one byte early because memory is big-endian: its low byte lands on
    // `mode` and its high byte on the byte before.
    mips::sh(rdram, args + RingEffectArgs::mode - 1, T::ring_mode);
    sf(rdram, scale, side);
    sf(rdram, scale + 4, drop);
    sf(rdram, scale + 8, side);
    support::call(rdram, ctx, func_800373BC, {mips::addr(RingEffectData::handler), args, T::ring_flags, T::ring_priority});
}

void update(std::uint8_t* rdram, RegisterContext* ctx, support::Frame& frame, const char* routine, gpr record, gpr D_,
            float dt) {
    float p[3], v[3];
    for (std::uint32_t k = 0; k < 3; ++k) {
        p[k] = lf(rdram, D_ + D::position + 4 * k);
        v[k] = lf(rdram, D_ + D::velocity + 4 * k);
        // Position moves with the old velocity, and the pull is added afterwards. At y velocity
        // -10 and dt 0.1, y changes by -1 whatever the pull is.
        p[k] += v[k] * dt;
        sf(rdram, D_ + D::position + 4 * k, p[k]);
    }
    v[1] = dt * image(rdram, T::gravity) + v[1];
    sf(rdram, D_ + D::velocity + 4, v[1]);
    // Forward is refreshed from the new velocity before the dot and cross products use it.
    support::call(rdram, ctx, func_80018918, {D_ + D::forward, D_ + D::velocity});
    float dot = 0.0f;
    // The dot product is the same for directions mirrored about the reference, so it cannot tell
    // which side the flight leans to. The cross product below settles that.
    for (std::uint32_t k = 0; k < 3; ++k) dot += image(rdram, T::reference + 4 * k) * lf(rdram, D_ + D::forward + 4 * k);
    const float e = image(rdram, T::angle_scale) * support::call_float(rdram, ctx, func_80017DE4, dot);
    const gpr viewer = support::checked(routine, mips::lw(rdram, mips::addr(AimPointData::current_viewer)), AimPointData::viewer_position + 12);
    const gpr d = frame.slot(point_slot), c = frame.slot(cross_slot);
    for (std::uint32_t k = 0; k < 3; ++k) {
        sf(rdram, d + 4 * k, lf(rdram, D_ + D::position + 4 * k) - lf(rdram, viewer + AimPointData::viewer_position + 4 * k));
    }
    support::call(rdram, ctx, func_80013F98, {c, d, D_ + D::forward});
    // The sign of the cross product's y picks the side, and e is subtracted on one and added on
    // the other. Exactly zero counts as front.
    const float turn = lf(rdram, c + 4) >= 0.0f ? image(rdram, T::angle_front) - e : e + image(rdram, T::angle_back);
    sf(rdram, D_ + D::node + N::angle, turn);
    // Pictures advance only while y is increasing, towards the ground. The clamp keeps the index
    // in `draw` within the sequence: with a last picture of 7, 6.9 plus 0.3 becomes 7.
    if (lf(rdram, D_ + D::velocity + 4) > 0.0f) {
        float picture = lf(rdram, D_ + D::picture) + dt * image(rdram, T::picture_rate);
        const float last = image(rdram, T::last_picture);
        if (picture > last) picture = last;
        sf(rdram, D_ + D::picture, picture);
    }
    const float x = lf(rdram, D_ + D::position), z = lf(rdram, D_ + D::position + 8);
    // The two leading floats go in f12 and f14 and use up the slots of a0 and a1, so the next
    // arguments belong in a2 and a3. The height comes back in f0.
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = 0;
    support::call(rdram, ctx, func_8005C7E0, {});
    const float g = mips::fpr_s(ctx, 0);
    // A sprite exactly at ground height keeps flying. The switch byte suppresses only the ring;
    // the call with the sprite's own handle is made either way, and nothing touches the block
    // after it.
    if (lf(rdram, D_ + D::position + 4) > g) {
        if (mips::lbu(rdram, mips::addr(EffectSceneData::effect_switch_byte)) != 0) land(rdram, ctx, frame, D_, g);
        support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
    }
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr context) {
    const gpr b = support::checked(routine, context, ViewDrawContext::point_sprites + 4);
    const gpr seen = support::call(rdram, ctx, func_8001780C,
                                   {mips::lw(rdram, b + ViewDrawContext::view), 0, D_ + D::position, support::float_gpr(1.0f)}, {0});
    // A zero answer leaves the sprite out of the chain for this draw.
    if (mips::lo32(seen) == 0) return;
    const gpr node = D_ + D::node;
    const gpr table = mips::lw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes));
    // Truncation picks the picture: 2.7 gives index 2, which is 4 bytes into a table of halfwords.
    const std::uint32_t index = mips::trunc_w_s(lf(rdram, D_ + D::picture));
    const gpr entry = mips::addu(table, mips::sx32(T::pictures + 2 * index));
    mips::sh(rdram, node + N::material, mips::load_u16(rdram, support::checked(routine, entry, 2)));
    const float K = image(rdram, T::coordinates);
    const gpr origin = b + ViewDrawContext::frame + OrientationFrame::position;
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Vertices are 16-bit offsets from the view's origin. With a scale of 16, an offset of
        // -1.5 gives -24, stored as 0xFFE8. The scaled offset must fit a signed halfword, since
        // higher bits are dropped.
        const float r = lf(rdram, D_ + D::position + 4 * k) - lf(rdram, origin + 4 * k);
        mips::sh(rdram, node + N::vertex + 2 * k, mips::trunc_w_s(K * r) & 0xFFFF);
    }
    const gpr chain = support::checked(routine, mips::lw(rdram, b + ViewDrawContext::point_sprites), ModelMesh::geometry + 4);
    const gpr head = mips::lw(rdram, chain + ModelMesh::geometry);
    // Pushes the node on the front of a doubly linked chain; an empty chain has no old head to
    // link back. The node lives in the task's block, so that block must outlast the chain's use.
    // Pushing it twice on one chain would make it its own successor.
    mips::sw(rdram, node + N::next, head);
    if (mips::lo32(head) != 0) mips::sw(rdram, support::checked(routine, head, N::size) + SpriteParticle::previous, node);
    mips::sw(rdram, node + SpriteParticle::previous, 0);
    mips::sw(rdram, chain + ModelMesh::geometry, node);
}

}  // namespace

[[gnu::noinline]] void func_80068C3C(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80068C3C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    // Messages other than the three handled ones also return 1, and they leave before the data
    // pointer is read, so they need no valid block.
    ctx->r[mips::v0] = 1;
    if (message != task_msg_create && message != task_msg_step && message != task_msg_draw) return;
    const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), D::size);
    // The argument's meaning depends on the message: an argument block for create, the address of
    // a float time step for step, a draw context for draw.
    if (message == task_msg_create) create(rdram, ctx, routine, record, D_, argument);
    else if (message == task_msg_step) update(rdram, ctx, frame, routine, record, D_, lf(rdram, support::checked(routine, argument, 4)));
    else draw(rdram, ctx, routine, D_, argument);
    // Set again because the routines called above may have left their own results in v0.
    ctx->r[mips::v0] = 1;
}
