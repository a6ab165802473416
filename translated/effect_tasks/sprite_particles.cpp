// Sprite particles: tasks of the particle list that age on the update, fade,
// end themselves, and on the draw push their sprite onto the frame's chain;
// their spawners; and the set-up of the frame tables and colour ramps.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/heap_block.h"
#include "tasks/tasks.h"
#include "texture_files/texture_files.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using P = SpriteParticle;
using D = SpriteParticleData;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// Returns the full random word; each caller masks out the bits it wants.
std::uint32_t random_number(std::uint8_t* rdram, RegisterContext* ctx) {
    return mips::lo32(support::call(rdram, ctx, func_80003B60, {}));
}

// The handlers' frame: sp+16 the visibility test's fifth argument.
constexpr std::int32_t handler_frame = 0x20;
constexpr std::int32_t handler_ra = 0x1C;
// The spawners' frame: the request from sp+0x18.
constexpr std::int32_t spawner_frame = 0x38;
// The request has 0x18 to 0x33, 28 bytes, before the return address at 0x34.
constexpr std::int32_t request_slot = 0x18;
constexpr std::int32_t spawner_ra = 0x34;

// What every kind does first on creation: flags with random mode bits, the
// position, a clear age, membership of the particle list.
gpr start_particle(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D_, gpr request,
                   std::uint32_t flags, bool clear_time) {
    // One helper serves three kinds of request, so the position pointer must lie at the same
    // offset in all of them as in FlashRequest.
    const gpr r = support::checked(routine, request, 0x14);
    const std::uint32_t bits = random_number(rdram, ctx) & P::random_mode_bits;
    mips::sh(rdram, D_ + MeshSprite::flags, flags | bits);
    const gpr position = support::checked(routine, mips::lw(rdram, r + FlashRequest::position), 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, D_ + P::position + k, mips::lw(rdram, position + k));
    sf(rdram, D_ + P::age, 0.0f);
    // The flash passes false here because its step and draw go by age alone. The other two kinds
    // keep a running time and need it cleared.
    if (clear_time) sf(rdram, D_ + P::time, 0.0f);
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(P::list_head)), record});
    return r;
}

// Keeps the sprite square by giving both sides one size.
void set_size(std::uint8_t* rdram, gpr D_, float size) {
    sf(rdram, D_ + MeshSprite::width, size);
    sf(rdram, D_ + MeshSprite::height, size);
}

// Ends the particle by its own handle. The handlers call it from their step message, when the
// animation or the fade has run out.
void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    support::call(rdram, ctx, func_80036144, {mips::load_u16(rdram, record + GameTaskRecord::own)});
}

// The alpha byte from its float, by the compiler's unsigned conversion.
void set_alpha_byte(std::uint8_t* rdram, gpr D_, float alpha, float bound) {
    // The fraction is dropped and the low eight bits are kept, so 200.7 is stored as 200. The
    // float alpha stays in the block as the true value: a fade of less than one per step would be
    // lost if it were taken from the byte.
    mips::sb(rdram, D_ + MeshSprite::colour + 3, mips::trunc_u_s(alpha, bound) & 0xFF);
}

// The conversion's bound that the puffs' code keeps in its literal pool.
constexpr float puff_alpha_bound = 2147483648.0f;

// The draw: nothing when the test says the particle is off screen; else the
// coordinates relative to the context's origin and the push onto the chain.
// choose_frame sets the picture of this frame.
template <typename ChooseFrame>
void draw_particle(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr context,
                   std::uint32_t coordinates, ChooseFrame choose_frame) {
    // The bound reaches through the point_sprites word, the furthest of the context fields checked
    // here by name.
    const gpr c = support::checked(routine, context, ViewDrawContext::point_sprites + 4);
    const gpr seen = support::call(rdram, ctx, func_8001780C,
                                   {mips::lw(rdram, c + ViewDrawContext::view), 0, D_ + P::position, support::float_gpr(1.0f)}, {0});
    if (mips::lo32(seen) == 0) return;
    // Chosen only after the visibility test and before the push, so a hidden particle costs no
    // table lookup and a linked one already has its picture.
    choose_frame();
    const float K = image(rdram, coordinates);
    const gpr origin = c + ViewDrawContext::frame + OrientationFrame::position;
    for (std::uint32_t k = 0; k < 3; ++k) {
        const float d = lf(rdram, D_ + P::position + 4 * k) - lf(rdram, origin + 4 * k);
        // The sprite's coordinates are 16-bit whole numbers, so the offset from the context's
        // origin is scaled and truncated: 2.5 with a factor of 8 becomes 20. Subtracting the
        // origin first keeps the numbers small enough for that width near the view.
        mips::sh(rdram, D_ + MeshSprite::vertex + 2 * k, mips::trunc_w_s(d * K) & 0xFFFF);
    }
    const gpr chain = support::checked(routine, mips::lw(rdram, c + ViewDrawContext::point_sprites), ModelMesh::geometry + 4);
    // Pushes the particle's own block at the front of a doubly linked chain. With A at the head,
    // adding B sets B's next to A, A's previous to B, B's previous to 0 and the head to B. An
    // empty chain has a head of 0 and skips the back link. The old head must be read before it is
    // replaced.
    const gpr head = mips::lw(rdram, chain + ModelMesh::geometry);
    mips::sw(rdram, D_ + MeshSprite::next, head);
    if (head != 0) mips::sw(rdram, support::checked(routine, head, MeshSprite::size) + P::previous, D_);
    mips::sw(rdram, D_ + P::previous, 0);
    mips::sw(rdram, chain + ModelMesh::geometry, D_);
}

// One picture of a table, the index as the game's code forms it.
std::uint32_t table_entry(std::uint8_t* rdram, const char* routine, std::uint32_t table, std::uint32_t index) {
    // Entries are two bytes wide, so index 3 is read 6 bytes into the table.
    return mips::load_u16(rdram, support::checked(routine, mips::addr(table + 2 * index), 2));
}

// What a handler needs from its call. D_ is filled in only when handler_entry returns true, so it
// must not be read otherwise.
struct Message {
    gpr record, D_, argument;
    std::uint32_t message;
};

// The common entry: the record and block bounded, v0 1 for every message;
// message and data for the three a handler answers, none for the rest.
bool handler_entry(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, Message& m) {
    m.record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    m.message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    m.argument = ctx->r[mips::a2];
    ctx->r[mips::v0] = 1;
    // Other messages leave here before the data pointer is loaded or checked, so they do not
    // depend on the block.
    if (m.message != task_msg_create && m.message != task_msg_step && m.message != task_msg_draw) return false;
    m.D_ = support::checked(routine, mips::lw(rdram, m.record + GameTaskRecord::data), P::size);
    return true;
}

// On a step message the argument is the address of the elapsed time, not the time itself.
float step_of(std::uint8_t* rdram, const char* routine, gpr argument) {
    return lf(rdram, support::checked(routine, argument, 4));
}

// The spawners' common end: the task made from the request at sp+0x18.
void spawn(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handler, gpr request) {
    // The request lies in the spawner's frame and is passed by address, so it has to be complete
    // before this call and is gone once the spawner returns. The new task's handle becomes the
    // spawner's result.
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {mips::addr(handler), request, P::task_flags, P::priority});
}

}  // namespace

// The flash: an animation that plays once through its frames at a fixed size and then ends. The
// random part of the size is drawn on creation, so flashes of equal scale still differ.
[[gnu::noinline]] void func_80057F80(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80057F80";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    Message m;
    if (handler_entry(rdram, ctx, routine, m)) {
        const gpr D_ = m.D_;
        if (m.message == task_msg_create) {
            const gpr r = start_particle(rdram, ctx, routine, m.record, D_, m.argument, P::flash_flags, false);
            // The low byte gives 0 to 255, which is divided and added to the base size before the
            // request's scale is applied.
            const float k = static_cast<float>(random_number(rdram, ctx) & 0xFF);
            const float size = (image(rdram, D::flash_size_base) + k / image(rdram, D::flash_size_divisor)) *
                               (image(rdram, D::flash_size_scale) * lf(rdram, r + FlashRequest::scale));
            set_size(rdram, D_, size);
        } else if (m.message == task_msg_step) {
            // Age counts in pictures, not in time units: its whole part is the index into the
            // frame table.
            const float age = lf(rdram, D_ + P::age) + image(rdram, D::flash_rate) * step_of(rdram, routine, m.argument);
            sf(rdram, D_ + P::age, age);
            // The task ends once the whole part reaches the frame count, so with a count of 10 an
            // age of 9.9 still plays and 10.0 ends it.
            if (static_cast<std::int32_t>(mips::trunc_w_s(age)) >= static_cast<std::int32_t>(D::flash_frame_count)) {
                end_self(rdram, ctx, m.record);
            }
        } else {
            draw_particle(rdram, ctx, routine, D_, m.argument, D::flash_coordinates, [&] {
                const float age = lf(rdram, D_ + P::age);
                const std::uint32_t i = mips::trunc_w_s(age);
                std::uint32_t table = D::flash_frames;
                // With expanded memory, the later part of a picture's time shows the in-between
                // picture from the second table at the same index: an age of 4.8 has index 4 and a
                // fraction of 0.8 to compare. Index 19 and above stay with the first table.
                // func_80058988 loads the second table under the same flag, so both tests must
                // agree.
                if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) != 0 && static_cast<std::int32_t>(i) < 19 &&
                    age - mips::cvt_s_w(i) > image(rdram, D::flash_blend)) {
                    table = D::flash_frames_expanded;
                }
                mips::sh(rdram, D_ + MeshSprite::material, table_entry(rdram, routine, table, i));
            });
        }
    }
    ctx->r[mips::v0] = 1;
}

// The puff, in two modes set by the request. Mode 1 has its own frames, runs growth at double
// speed and fades from the start; any other mode holds its alpha for a while first. Both grow
// toward a target size.
[[gnu::noinline]] void func_800581F0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800581F0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    Message m;
    if (handler_entry(rdram, ctx, routine, m)) {
        const gpr D_ = m.D_;
        if (m.message == task_msg_create) {
            const gpr r = start_particle(rdram, ctx, routine, m.record, D_, m.argument, P::tinted_flags, true);
            // White and opaque is the default. A colour in the request replaces the three colour
            // bytes further down but not the alpha.
            for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + MeshSprite::colour + k, 0xFF);
            sf(rdram, D_ + P::alpha, image(rdram, D::puff_alpha));
            const std::uint32_t mode = mips::lbu(rdram, r + PuffRequest::mode);
            mips::sb(rdram, D_ + P::mode, mode);
            mips::sh(rdram, D_ + MeshSprite::material,
                     table_entry(rdram, routine, mode == 1 ? D::puff_frames_coloured : D::puff_frames, 0));
            // The spread in single precision, its magnitude and the rest in double.
            const float spread = image(rdram, D::puff_spread) *
                                 (static_cast<float>(random_number(rdram, ctx) & 0x7F) - image(rdram, D::puff_spread_centre));
            const double wide = (support::image_double(rdram, D::puff_size_base) + std::fabs(static_cast<double>(spread))) *
                                static_cast<double>(lf(rdram, r + PuffRequest::size_scale));
            const float size = static_cast<float>(wide);
            sf(rdram, D_ + P::current_size, size);
            set_size(rdram, D_, size);
            // Growth is the distance from the starting size to the scaled target, used as a rate.
            // With a size of 10 and a scaled target of 30 it is 20: after half a time unit a plain
            // puff is 20 wide and a mode 1 puff, growing twice as fast, is 30.
            sf(rdram, D_ + P::growth, image(rdram, D::puff_growth) * lf(rdram, r + PuffRequest::growth_target) - size);
            const gpr colour = mips::lw(rdram, r + PuffRequest::colour);
            if (colour != 0) {
                const gpr c = support::checked(routine, colour, 4);
                for (std::uint32_t k = 0; k < 3; ++k) mips::sb(rdram, D_ + MeshSprite::colour + k, mips::lbu(rdram, c + k));
            }
        } else if (m.message == task_msg_step) {
            const float dt = step_of(rdram, routine, m.argument);
            const float time = lf(rdram, D_ + P::time) + dt;
            sf(rdram, D_ + P::time, time);
            const float growth = lf(rdram, D_ + P::growth);
            if (mips::lbu(rdram, D_ + P::mode) == 1) {
                // Age and alpha are worked out anew from the total time here, while the size is
                // accumulated from the steps.
                sf(rdram, D_ + P::age, 2.0f * (time * image(rdram, D::coloured_rate)));
                const float A = image(rdram, D::coloured_alpha);
                // A straight fade that reaches zero at time 0.5: at 0.25, half of the starting
                // alpha is left.
                const float alpha = A - 2.0f * A * time;
                sf(rdram, D_ + P::alpha, alpha);
                const float size = lf(rdram, D_ + P::current_size) + 2.0f * (dt * growth);
                sf(rdram, D_ + P::current_size, size);
                set_size(rdram, D_, size);
                // Past the end time the task ends and the alpha byte keeps its last value.
                if (image(rdram, D::coloured_end) < time) {
                    end_self(rdram, ctx, m.record);
                } else {
                    set_alpha_byte(rdram, D_, alpha, puff_alpha_bound);
                }
            } else {
                sf(rdram, D_ + P::age, lf(rdram, D_ + P::age) + image(rdram, D::puff_rate) * dt);
                const float size = lf(rdram, D_ + P::current_size) + growth * dt;
                sf(rdram, D_ + P::current_size, size);
                set_size(rdram, D_, size);
                // Until the delay has passed, alpha is not touched and the puff only grows and
                // animates. After it, alpha falls at a steady rate, and the puff ends at zero or
                // below, before such a value could be converted to a byte.
                if (!(time < image(rdram, D::puff_delay))) {
                    const float alpha = lf(rdram, D_ + P::alpha) - image(rdram, D::puff_fade) * dt;
                    sf(rdram, D_ + P::alpha, alpha);
                    if (alpha > 0.0f) {
                        set_alpha_byte(rdram, D_, alpha, puff_alpha_bound);
                    } else {
                        end_self(rdram, ctx, m.record);
                    }
                }
            }
        } else {
            draw_particle(rdram, ctx, routine, D_, m.argument, D::puff_coordinates, [&] {
                // The remainder makes the puff's animation loop, since its life depends on time or
                // alpha and not on the frame count: with 8 frames, index 9 shows frame 1. The mode
                // picks table and count together.
                const std::int32_t i = static_cast<std::int32_t>(mips::trunc_w_s(lf(rdram, D_ + P::age)));
                const bool coloured = mips::lbu(rdram, D_ + P::mode) == 1;
                const std::uint32_t table = coloured ? D::puff_frames_coloured : D::puff_frames;
                const std::int32_t n = coloured ? D::coloured_frame_count : D::puff_frame_count;
                mips::sh(rdram, D_ + MeshSprite::material, table_entry(rdram, routine, table, static_cast<std::uint32_t>(i % n)));
            });
        }
    }
    ctx->r[mips::v0] = 1;
}

// The fading particle: one picture in the creator's colour that shrinks, sinks and loses alpha
// until it is gone.
[[gnu::noinline]] void func_80058688(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80058688";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    Message m;
    if (handler_entry(rdram, ctx, routine, m)) {
        const gpr D_ = m.D_;
        if (m.message == task_msg_create) {
            const gpr r = start_particle(rdram, ctx, routine, m.record, D_, m.argument, P::tinted_flags, true);
            mips::sw(rdram, D_ + P::word_1c, 0);
            const gpr c = support::checked(routine, mips::lw(rdram, r + FadeRequest::colour), 4);
            // All four bytes are taken, so here the request also sets the starting alpha. The
            // float alpha is then built from that byte, which means a lower alpha gives a shorter
            // life. The colour pointer must be valid, unlike a puff's, which may be 0.
            for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, D_ + MeshSprite::colour + k, mips::lbu(rdram, c + k));
            const float alpha = static_cast<float>(mips::lbu(rdram, D_ + MeshSprite::colour + 3));
            sf(rdram, D_ + P::alpha, alpha);
            set_alpha_byte(rdram, D_, alpha, image(rdram, D::fade_alpha_bound));
            mips::sh(rdram, D_ + MeshSprite::material, table_entry(rdram, routine, D::fade_frame, 0));
            const float k = static_cast<float>(random_number(rdram, ctx) & 0xFF);
            // The same form as the flash's size, with constants of its own.
            const float size = (image(rdram, D::fade_size_base) + k / image(rdram, D::fade_size_divisor)) *
                               (image(rdram, D::fade_size_scale) * lf(rdram, r + FadeRequest::scale));
            set_size(rdram, D_, size);
        } else if (m.message == task_msg_step) {
            const float dt = step_of(rdram, routine, m.argument);
            sf(rdram, D_ + P::time, lf(rdram, D_ + P::time) + dt);
            const float alpha = lf(rdram, D_ + P::alpha) - image(rdram, D::fade_rate) * dt;
            sf(rdram, D_ + P::alpha, alpha);
            // The shrink is per update, whatever the step.
            const float shrink = image(rdram, D::fade_shrink);
            // Because the factor is applied once per step message, the size depends on the number
            // of updates: a factor of 0.5 would leave an eighth after three. Alpha and height do
            // go by the elapsed time.
            sf(rdram, D_ + MeshSprite::width, lf(rdram, D_ + MeshSprite::width) * shrink);
            sf(rdram, D_ + MeshSprite::height, lf(rdram, D_ + MeshSprite::height) * shrink);
            // Sinks by one unit of height per unit of time.
            sf(rdram, D_ + P::position + 4, lf(rdram, D_ + P::position + 4) - dt);
            if (alpha > 0.0f) {
                set_alpha_byte(rdram, D_, alpha, image(rdram, D::fade_alpha_bound));
            } else {
                end_self(rdram, ctx, m.record);
            }
        } else {
            // The picture was set on creation and does not change, so there is nothing to choose.
            draw_particle(rdram, ctx, routine, D_, m.argument, D::fade_coordinates, [] {});
        }
    }
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80058BA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058BA0");
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr r = frame.slot(request_slot);
    mips::sw(rdram, r + FlashRequest::position, ctx->r[mips::a0]);
    mips::sw(rdram, r + FlashRequest::scale, ctx->r[mips::a1]);
    // The scale word is stored twice. The flash handler reads the first of the two.
    mips::sw(rdram, r + FlashRequest::scale_copy, ctx->r[mips::a1]);
    spawn(rdram, ctx, D::flash_handler, r);
}

[[gnu::noinline]] void func_80058BDC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058BDC");
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr r = frame.slot(request_slot);
    // One size argument feeds both the starting size and the growth target through separate
    // constants, so the two stay in proportion. The spawner for mode 1 takes them as separate
    // arguments instead.
    const float s = support::gpr_float(ctx->r[mips::a1]);
    mips::sw(rdram, r + PuffRequest::position, ctx->r[mips::a0]);
    mips::sw(rdram, r + PuffRequest::colour, 0);
    sf(rdram, r + PuffRequest::size_scale, s * image(rdram, D::plain_size_scale));
    sf(rdram, r + PuffRequest::growth_target, s * image(rdram, D::plain_growth_scale));
    mips::sb(rdram, r + PuffRequest::mode, 0);
    spawn(rdram, ctx, D::puff_handler, r);
}

[[gnu::noinline]] void func_80058C38(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058C38");
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr r = frame.slot(request_slot);
    mips::sw(rdram, r + PuffRequest::position, ctx->r[mips::a0]);
    // The colour may be 0, which leaves the puff white. Size and target are passed on as raw float
    // words.
    mips::sw(rdram, r + PuffRequest::colour, ctx->r[mips::a3]);
    mips::sw(rdram, r + PuffRequest::size_scale, ctx->r[mips::a1]);
    mips::sw(rdram, r + PuffRequest::growth_target, ctx->r[mips::a2]);
    mips::sb(rdram, r + PuffRequest::mode, 1);
    spawn(rdram, ctx, D::puff_handler, r);
}

[[gnu::noinline]] void func_80058C7C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058C7C");
    support::Frame frame(rdram, ctx, spawner_frame, spawner_ra);
    const gpr r = frame.slot(request_slot);
    mips::sw(rdram, r + FadeRequest::position, ctx->r[mips::a0]);
    mips::sw(rdram, r + FadeRequest::scale, ctx->r[mips::a1]);
    // The colour is passed by address and its four bytes are copied during creation.
    mips::sw(rdram, r + FadeRequest::colour, ctx->r[mips::a2]);
    spawn(rdram, ctx, D::fade_handler, r);
}

// Fills the frame tables that the three handlers index, then builds two colour ramps for the
// current mission from a file. The tables have to be loaded before any particle is created or
// drawn.
[[gnu::noinline]] void func_80058988(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80058988";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x20);
    // Wraps the loader's argument order: the two set addresses and the table go in registers with
    // a zero, and the group goes on the stack.
    auto load_set = [&](std::uint32_t a, std::uint32_t b, std::uint32_t table, std::uint32_t group) {
        support::call(rdram, ctx, func_8004C6F0, {mips::addr(a), mips::addr(b), mips::addr(table), 0}, {group});
    };
    if (mips::lbu(rdram, mips::addr(expanded_memory_flag)) != 0) {
        load_set(D::flash_set_a, D::flash_set_b, D::flash_frames, 0);
        load_set(D::flash_expanded_a, D::flash_expanded_b, D::flash_frames_expanded, 0);
    } else {
        const gpr feature = support::call(rdram, ctx, func_8005FC00, {D::flash_feature});
        // Without expanded memory the second flash table is not loaded, and if the feature query
        // gives 0 the first is asked for with small_flash_frames instead of 0.
        load_set(D::flash_set_a, D::flash_set_b, D::flash_frames, mips::lo32(feature) == 0 ? D::small_flash_frames : 0);
    }
    load_set(D::puff_set_a, D::puff_set_b, D::puff_frames, 0);
    load_set(D::coloured_set_a, D::coloured_set_b, D::puff_frames_coloured, 0);
    load_set(D::fade_set_a, D::fade_set_b, D::fade_frame, 0);

    const gpr file = support::call(rdram, ctx, func_800592AC, {mips::addr(D::colour_file_name)});
    const std::uint32_t L = support::load(rdram, mission_number);
    // A missing file, or a mission whose colours lie beyond it, leaves the
    // ramps as they are: the game would read at 0 or past the block.
    bool readable = false;
    if (file == 0) {
        std::printf("[aesk] %s: the colour file is missing; the sprite ramps are left as they are\n", routine);
    } else {
        // The file's length is taken from the heap header that lies just before the block.
        const gpr header = support::checked(routine, file - HeapBlock::header_size, HeapBlock::header_size);
        const std::uint64_t length = mips::lw(rdram, header + HeapBlock::size) & 0xFFFFFFFFu;
        // One past the last byte read for this mission, in the second of the two tables; the first
        // table's entry lies earlier. For mission 2 the bytes are at 8, 9 and 10 in that table, so
        // the file must reach 11 bytes into it. The sum is 64-bit, so a large mission number
        // cannot wrap round and pass.
        const std::uint64_t last = D::colour_file_second + 4ull * L + 3;
        if (last > length) {
            std::printf("[aesk] %s: mission %" PRIu32 "'s colours lie beyond the %" PRIu64
                        "-byte colour file; the sprite ramps are left as they are\n",
                        routine, L, length);
        } else {
            support::checked(routine, file, static_cast<std::uint32_t>(length));
            readable = true;
        }
    }
    std::fflush(stdout);
    if (readable) {
        // Each mission has one four-byte entry in both tables, of which the first three bytes are
        // used.
        const gpr a = file + 4 * L, b = file + D::colour_file_second + 4 * L;
        for (std::uint32_t i = 0; i < D::ramp_entries; ++i) {
            const gpr ea = mips::addr(D::ramp_a + 4 * i), eb = mips::addr(D::ramp_b + 4 * i);
            for (std::uint32_t k = 0; k < 3; ++k) {
                mips::sb(rdram, ea + k, mips::lbu(rdram, a + k));
                mips::sb(rdram, eb + k, mips::lbu(rdram, b + k));
            }
            // The colour is the same in all entries and only the alpha changes, dropping by 16
            // each time: 255, 239, 223 and so on, down to 15 at entry 15.
            mips::sb(rdram, ea + 3, (255 - 16 * i) & 0xFF);
            mips::sb(rdram, eb + 3, (255 - 16 * i) & 0xFF);
        }
    }
    // Comes after the ramps have their own copies of the bytes, and also runs when the ramps were
    // left alone.
    support::call(rdram, ctx, func_8000227C, {file});
}

// Hands the two effect blocks, read from their global words, to the same routine that takes the
// colour file after use.
[[gnu::noinline]] void func_80056404(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80056404");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, mips::addr(D::effect_block_a))});
    support::call(rdram, ctx, func_8000227C, {mips::lw(rdram, mips::addr(D::effect_block_b))});
}

[[gnu::noinline]] void func_80056548(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80056548");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr picture = support::call(rdram, ctx, func_8004CCD8, {mips::addr(D::picture_name), 0, 0});
    // Keeps the low 16 bits of the result as the picture's number.
    mips::sh(rdram, mips::addr(D::picture), mips::lo32(picture) & 0xFFFF);
}
