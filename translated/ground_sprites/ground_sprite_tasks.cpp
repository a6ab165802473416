// The ground sprite tasks: one keeps a sprite placed once under a carrier
// for as long as its place is in range, the other a sprite placed at a point
// that fades out and then ends its task; and their two spawners.
#include "common/routine_support.h"
#include "ground_sprites/ground_sprites.h"
#include "heap/heap.h"
#include "level/level.h"
#include "records/game_tasks.h"
#include "records/ground_sprites.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using G = GroundSprite;
using T = GroundSpriteTask;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The handlers' frame: sp+16 the callees' stack word, the fading task's
// carrier frame from sp+0x18.
constexpr std::int32_t handler_frame = 0x48, carrier_slot = 0x18, handler_ra = 0x44;
// The spawners' frame: the argument block from sp+0x18.
constexpr std::int32_t spawner_frame = 0x38, args_slot = 0x18, spawner_ra = 0x34;

// Asks for the task's end by the halfword id in its record. Control comes back here, so each
// caller leaves its switch right after and touches neither sprite nor data block again.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// func_80060798 takes the two sizes in f12 and f14 and the kind in a2, not in a0 and a1, so the
// registers are filled by hand. The result is 0 when the block cannot be allocated or the texture
// is not loaded, and both handlers test for it.
gpr make_sprite(std::uint8_t* rdram, RegisterContext* ctx, float width, float length, std::uint32_t kind) {
    mips::set_fpr_s(ctx, 12, width);
    mips::set_fpr_s(ctx, 14, length);
    ctx->r[mips::a2] = kind;
    support::call(rdram, ctx, func_80060798, {});
    return ctx->r[mips::v0];
}

// The one update that gets a carrier. With list and view 0, func_80060948 skips the view test and
// the queueing but still works out place, footprint and matrix; later draws pass no carrier and
// reuse them. The sprite's light shift, divisor and alpha scale must therefore be set before this
// call.
void place_once(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D_, gpr sprite, gpr carrier,
                std::uint32_t list_head) {
    support::call(rdram, ctx, func_80060948, {0, 0, carrier, sprite});
    mips::sw(rdram, sprite + G::node + ModelMesh::flags,
             (mips::lo32(mips::lw(rdram, sprite + G::node + ModelMesh::flags)) & G::node_mode_mask) | G::node_mode_tasks);
    // The copy has to follow the update above, which does the placing. The placed task hands this
    // copy to its range test on every draw message.
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + T::position + k, mips::lw(rdram, sprite + G::position + k));
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(list_head)), record});
}

// The carrier is 0, so func_80060948 takes the stored position and leaves footprint and matrix
// alone. The height fade is skipped too, and the alpha comes from the sprite's alpha scale and
// fade level only.
void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr argument) {
    const gpr a = support::checked(routine, argument, GroundSpriteDraw::list + 4);
    support::call(rdram, ctx, func_80060948,
                  {mips::lw(rdram, a + GroundSpriteDraw::list), mips::lw(rdram, a + GroundSpriteDraw::view), 0,
                   mips::lw(rdram, D_ + T::sprite)});
}

// What a handler keeps from its registers across the calls it makes, since those calls reuse a0 to
// a2.
struct Entry {
    gpr record, D_, argument;
    std::uint32_t message;
};

// Only the low 16 bits of a1 select the message. The argument stays unchecked here because its
// size depends on the message: an argument block on create, one float on step, the list and view
// words on draw.
Entry enter(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    Entry e;
    e.record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    e.message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    e.argument = ctx->r[mips::a2];
    e.D_ = support::checked(routine, mips::lw(rdram, e.record + GameTaskRecord::data), T::size);
    return e;
}

}  // namespace

[[gnu::noinline]] void func_80060DC8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80060DC8";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const Entry e = enter(rdram, ctx, routine);
    switch (e.message) {
    case task_msg_create: {
        const gpr a = support::checked(routine, e.argument, PlacedSpriteArgs::size);
        const gpr sprite = make_sprite(rdram, ctx, lf(rdram, a + PlacedSpriteArgs::half_width),
                                       lf(rdram, a + PlacedSpriteArgs::half_length), mips::load_u16(rdram, a + PlacedSpriteArgs::kind));
        // Stored before the test for 0, so a failed create leaves 0 in the data block and not
        // whatever the word held before.
        mips::sw(rdram, e.D_ + T::sprite, sprite);
        if (mips::lo32(sprite) == 0) {
            end_self(rdram, ctx, e.record);
            break;
        }
        // A shift of 0 makes the offset along the light 0 in func_80060948, so the sprite lies
        // straight below its carrier.
        sf(rdram, sprite + G::light_shift, 0.0f);
        mips::sw(rdram, sprite + G::fade_divisor, mips::lw(rdram, mips::addr(T::placed_divisor)));
        place_once(rdram, ctx, e.record, e.D_, sprite, mips::lw(rdram, a + PlacedSpriteArgs::carrier), T::placed_list);
        break;
    }
    case task_msg_end:
        // The same routine func_80060798 uses to give back a sprite it cannot finish. The sprite
        // belongs to the task from create until this message.
        support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, e.D_ + T::sprite)});
        break;
    case task_msg_draw:
        // A result of 0 means the saved place is out of range: the task ends and the sprite is not
        // queued for this draw.
        if (mips::lo32(support::call(rdram, ctx, func_8003F0D0, {e.D_ + T::position})) == 0) {
            end_self(rdram, ctx, e.record);
            break;
        }
        draw(rdram, ctx, routine, e.D_, e.argument);
        break;
    default:
        break;
    }
    // Set last, because every call above leaves its own value in v0.
    ctx->r[mips::v0] = 1;
}

// The remaining alpha lives in the task's data and is copied to the sprite's alpha scale, on
// create and after each step. Draw messages only queue the sprite; the fading itself happens on
// step messages.
[[gnu::noinline]] void func_80060F24(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80060F24";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const Entry e = enter(rdram, ctx, routine);
    switch (e.message) {
    case task_msg_create: {
        const gpr a = support::checked(routine, e.argument, FadingSpriteArgs::size);
        const float one = image(rdram, T::fading_one);
        sf(rdram, e.D_ + T::alpha_left, one);
        const gpr sprite = make_sprite(rdram, ctx, lf(rdram, a + FadingSpriteArgs::half_width),
                                       lf(rdram, a + FadingSpriteArgs::half_length), mips::load_u16(rdram, a + FadingSpriteArgs::kind));
        mips::sw(rdram, e.D_ + T::sprite, sprite);
        if (mips::lo32(sprite) == 0) {
            end_self(rdram, ctx, e.record);
            break;
        }
        sf(rdram, sprite + G::light_shift, 0.0f);
        // Copied before place_once, so the update on creation already works with the starting
        // alpha.
        mips::sw(rdram, sprite + G::alpha_scale, mips::lw(rdram, e.D_ + T::alpha_left));
        mips::sw(rdram, sprite + G::fade_divisor, mips::lw(rdram, mips::addr(T::fading_divisor)));
        const gpr F = frame.slot(carrier_slot);
        // Builds a carrier for a sprite that has none: the place (x, 0, z), then one vector along
        // z and one along y. The height 0 does not set the sprite's height, which is asked from
        // the ground, but it does enter the height fade of that first update.
        const float values[9] = {lf(rdram, a + FadingSpriteArgs::x), 0.0f, lf(rdram, a + FadingSpriteArgs::z), 0.0f, 0.0f, one, 0.0f, one, 0.0f};
        for (std::uint32_t k = 0; k < 9; ++k) sf(rdram, F + 4 * k, values[k]);
        place_once(rdram, ctx, e.record, e.D_, sprite, F, T::fading_list);
        break;
    }
    case task_msg_end:
        support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, e.D_ + T::sprite)});
        break;
    case task_msg_step: {
        const float dt = lf(rdram, support::checked(routine, e.argument, 4));
        // Linear in time: at a rate of 0.5 a second, a step of 0.1 takes 1.0 down to 0.95.
        const float left = lf(rdram, e.D_ + T::alpha_left) - image(rdram, T::fading_rate) * dt;
        sf(rdram, e.D_ + T::alpha_left, left);
        // Written as a negation so that a NaN also ends the task and never reaches the sprite.
        if (!(left > 0.0f)) {
            end_self(rdram, ctx, e.record);
            break;
        }
        sf(rdram, support::checked(routine, mips::lw(rdram, e.D_ + T::sprite), G::size) + G::alpha_scale, left);
        break;
    }
    case task_msg_draw:
        draw(rdram, ctx, routine, e.D_, e.argument);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}

// Only the carrier's address goes into the argument block, not its contents. The block lies in
// this routine's stack frame, so the handler reads it on create and keeps no pointer to it.
[[gnu::noinline]] void func_80061124(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80061124");
    const gpr carrier = ctx->r[mips::a0], width = ctx->r[mips::a1], length = ctx->r[mips::a2], kind = ctx->r[mips::a3];
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr a = frame.slot(args_slot);
    mips::sw(rdram, a + PlacedSpriteArgs::carrier, carrier);
    mips::sw(rdram, a + PlacedSpriteArgs::half_width, width);
    mips::sw(rdram, a + PlacedSpriteArgs::half_length, length);
    // The word is cleared first, then its first halfword takes the kind, which is where the
    // handler reads it. The other two bytes are thus 0 and not old stack contents.
    mips::sw(rdram, a + PlacedSpriteArgs::kind, 0);
    mips::sh(rdram, a + PlacedSpriteArgs::kind, mips::lo32(kind) & 0xFFFF);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {mips::addr(T::placed_handler), a, T::task_flags, T::priority});
}

[[gnu::noinline]] void func_80061160(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80061160");
    const float x = mips::fpr_s(ctx, 12), z = mips::fpr_s(ctx, 14);
    const gpr width = ctx->r[mips::a2], length = ctx->r[mips::a3];
    // Read before the frame is opened, because the argument is found relative to the caller's
    // stack pointer.
    const gpr kind = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr a = frame.slot(args_slot);
    sf(rdram, a + FadingSpriteArgs::x, x);
    sf(rdram, a + FadingSpriteArgs::z, z);
    mips::sw(rdram, a + FadingSpriteArgs::half_width, width);
    mips::sw(rdram, a + FadingSpriteArgs::half_length, length);
    mips::sw(rdram, a + FadingSpriteArgs::kind, 0);
    mips::sh(rdram, a + FadingSpriteArgs::kind, mips::lo32(kind) & 0xFFFF);
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {mips::addr(T::fading_handler), a, T::task_flags, T::priority});
}
