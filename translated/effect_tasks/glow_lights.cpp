// Glow lights: the beacons and engine glows at named parts of an object's
// model. A node is built once from the model's feature bits, blinks with
// every update, and on every drawn frame finds its lights' world positions
// (kept in a shared slot when the model allows) and links the visible ones
// onto the frame's sprite chain.
#include <cmath>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effects.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using G = GlowNode;
using K = GlowLightData;
using Pool = EffectSceneData;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
void set_u16(std::uint8_t* rdram, gpr a, std::uint32_t v) { mips::sh(rdram, a, v & 0xFFFF); }

// The empty marker is ruled out before the bit is tested, so an empty node never counts as a
// parent, whatever bits its marker has.
bool is_parent(std::uint32_t type) { return type != G::empty && (type & G::parent) != 0; }

// A parent's children, bounded by the array: a count above twelve is a node
// the game never makes.
gpr children_of(std::uint8_t* rdram, const char* routine, gpr node, std::uint32_t& count) {
    // The count goes back through the reference. With a count of 0 the result is 0 and the array
    // word is not read, so a result of 0 does not mean that the node holds no array.
    count = mips::lbu(rdram, node + G::child_count);
    if (count > G::most_children) support::stop(routine, "a glow node with more than twelve children", count);
    return count == 0 ? 0 : support::checked(routine, mips::lw(rdram, node + G::children), count * G::size);
}

void push_slot(std::uint8_t* rdram, const char* routine, std::uint32_t slot) {
    // The free slots form a stack of bytes with free_slots as its height. At height 3 the slot
    // goes into byte 3 and the height becomes 4; func_80066428 pops by reading at the height less
    // one.
    const std::uint32_t count = mips::lbu(rdram, mips::addr(Pool::free_slots));
    const gpr stack = support::checked(routine, mips::lw(rdram, mips::addr(Pool::slot_stack)), count + 1);
    mips::sb(rdram, stack + count, slot);
    mips::sb(rdram, mips::addr(Pool::free_slots), count + 1);
}

// The type byte must already be in the light, because it is read back here to index the colour and
// size tables. A negative part index is stored as 0, and slot 0 means that no shared record is
// held.
void fill_light(std::uint8_t* rdram, const char* routine, gpr light, std::uint32_t phase, std::uint32_t group, std::int32_t part) {
    const std::uint32_t t = mips::lbu(rdram, light + G::type) & G::type_mask;
    mips::sb(rdram, light + G::state, 0);
    set_u16(rdram, light + G::phase, phase);
    mips::sb(rdram, light + G::group, group);
    mips::sb(rdram, light + G::part, part >= 0 ? static_cast<std::uint32_t>(part) : 0);
    mips::sb(rdram, light + G::slot, 0);
    set_u16(rdram, light + G::sprite + MeshSprite::flags, G::sprite_flags);
    const gpr textures = support::checked(routine, mips::lw(rdram, mips::addr(ParticleGlobals::effect_texture_indexes)),
                                          G::texture_entry + 2);
    set_u16(rdram, light + G::sprite + MeshSprite::material, mips::load_u16(rdram, textures + G::texture_entry));
    sf(rdram, light + G::depth, image(rdram, K::initial_depth));
    set_u16(rdram, light + G::sprite + MeshSprite::anchor_x, 0);
    set_u16(rdram, light + G::sprite + MeshSprite::anchor_y, 0);
    mips::sw(rdram, light + G::colour, mips::lw(rdram, mips::addr(K::colours + 4 * t)));
    float m = image(rdram, K::sizes + 4 * t);
    // A size at or below the limit is multiplied by one of two factors, chosen by the low bit of
    // the display mode word. A larger one is used as it is.
    if (!(m > image(rdram, K::small_size))) {
        const bool high = (support::load(rdram, K::display_mode) & 1) != 0;
        m *= image(rdram, high ? K::small_high : K::small_normal);
    }
    sf(rdram, light + G::sprite + MeshSprite::width, m);
    sf(rdram, light + G::sprite + MeshSprite::height, m);
}

// A bit may stand in several rows: 0x00004 asks for three names with type 129, and 0x10000 asks
// for name_b with type 2 and then name_a with type 12. Types above 127 lose their top bit when
// they are handed to a child, so 129 becomes 1, 138 becomes 10 and 201 becomes 73.
struct Feature {
    std::uint32_t bit, name, type;
};
// In the order the game adds them.
constexpr Feature features[] = {
    {0x00001, K::name_a, 0},   {0x00200, K::name_a, 11},  {0x00020, K::name_a, 5},   {0x04000, K::name_a, 15},
    {0x00002, K::name_b, 3},   {0x00400, K::name_b, 12},  {0x00004, K::name_a, 129}, {0x00004, K::name_b, 129},
    {0x00004, K::name_c, 129}, {0x00008, K::name_a, 4},   {0x00010, K::name_a, 6},   {0x00040, K::name_a, 7},
    {0x00080, K::name_b, 0},   {0x00100, K::name_a, 138}, {0x00100, K::name_b, 201}, {0x00800, K::name_a, 12},
    {0x01000, K::name_a, 13},  {0x02000, K::name_a, 14},  {0x08000, K::name_a, 80},  {0x10000, K::name_b, 2},
    {0x10000, K::name_a, 12},  {0x20000, K::name_a, 17},  {0x40000, K::name_a, 18},  {0x80000, K::name_b, 18},
};

}  // namespace

// Looks up the parts that a name has in the model and turns them into lights. No parts empties the
// node, a single plain part or a given part index fills one light, and the other cases append one
// child per part through a nested call. The result is 1 only on that last path, so 0 does not mean
// that the node is without a light.
[[gnu::noinline]] void func_80065B64(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80065B64";
    mips::prologue(routine);
    const gpr node = support::checked(routine, ctx->r[mips::a0], G::size);
    const gpr model = ctx->r[mips::a1], name = ctx->r[mips::a2];
    const std::uint32_t e = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    const auto p = static_cast<std::int32_t>(mips::lo32(support::stack_arg(rdram, ctx, 0)));
    const std::uint32_t phase = mips::lo32(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    ctx->r[mips::v0] = 0;
    const gpr g_word = frame.slot(0x24);
    mips::sw(rdram, g_word, 0);
    const auto d = static_cast<std::int32_t>(mips::lo32(support::call(rdram, ctx, func_80050F8C, {model, name, g_word})));
    const std::uint32_t g = mips::lo32(mips::lw(rdram, g_word));
    std::uint32_t type = mips::lbu(rdram, node + G::type);
    if (d <= 0) {
        // A parent that loses its lights here gives its array back: the game
        // drops the address and the block with it.
        if (is_parent(type)) {
            std::uint32_t count = 0;
            children_of(rdram, routine, node, count);
            // The address is read from the node because children_of returns 0 for a count of 0,
            // even when the node still owns a block.
            const gpr array = mips::lw(rdram, node + G::children);
            if (array != 0) support::call(rdram, ctx, func_8000227C, {array});
        }
        mips::sb(rdram, node + G::type, G::empty);
        ctx->r[mips::v0] = 0;
        return;
    }
    // A type with the parent bit goes on to the array path even when the name has one part, unless
    // a part index is given. The nested calls below give one, which ends the recursion after one
    // level.
    if ((d == 1 && (e & G::parent) == 0) || p >= 0) {
        gpr light = node;
        if (is_parent(type)) {
            const std::uint32_t count = mips::lbu(rdram, node + G::child_count);
            if (count > G::most_children - 1) {
                ctx->r[mips::v0] = 0;
                return;
            }
            mips::sb(rdram, node + G::child_count, count + 1);
            light = support::checked(routine, mips::lw(rdram, node + G::children) + count * G::size, G::size);
        }
        mips::sb(rdram, light + G::type, e);
        fill_light(rdram, routine, light, phase, g, p);
        ctx->r[mips::v0] = 0;
        return;
    }
    if (!is_parent(type)) {
        // An empty node becomes a parent; so does one light (it is replaced,
        // as a second single light replaces the first): the game would use
        // the light's bytes as a count and an array.
        const gpr array = support::call(rdram, ctx, func_800020C0, {G::children_size, 0});
        if (!support::allocated(routine, array, G::children_size)) {
            mips::sb(rdram, node + G::type, G::empty);  // no lights from this group
            ctx->r[mips::v0] = 0;
            return;
        }
        mips::sb(rdram, node + G::type, G::parent);
        mips::sb(rdram, node + G::child_count, 0);
        mips::sw(rdram, node + G::children, array);
        type = G::parent;
    }
    // The count is read again on each turn and is the index of the next child, so a later group
    // continues behind an earlier one. With 10 children present and 4 parts found, parts 0 and 1
    // are added and the loop stops at 12.
    for (std::int32_t k = 0; k < d; ++k) {
        const std::uint32_t count = mips::lbu(rdram, node + G::child_count);
        if (count >= G::most_children) break;
        const gpr child = support::checked(routine, mips::lw(rdram, node + G::children) + count * G::size, G::size);
        // The new place may hold leftover bytes. Marked empty, it cannot pass for a parent in the
        // nested call, which would otherwise try to append to an array read from those bytes.
        mips::sb(rdram, child + G::type, G::empty);
        support::call(rdram, ctx, func_80065B64, {child, model, name, e & 0x7F}, {static_cast<gpr>(k), phase});
        mips::sb(rdram, node + G::child_count, count + 1);
    }
    ctx->r[mips::v0] = 1;
}

// Runs each table row whose bit is set against the same node, with one phase value for all, so
// their blinking starts together. The result is 1 when at least one row built a group of children;
// one plain light alone gives 0.
[[gnu::noinline]] void func_80065E08(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80065E08";
    mips::prologue(routine);
    const gpr node = support::checked(routine, ctx->r[mips::a0], G::size);
    const gpr instance = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const std::uint32_t phase = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & K::phase_mask;
    // Emptied before the model is examined, so func_80065B64 does not act on an old type byte, and
    // a model without matching features leaves a node that the other routines skip.
    mips::sb(rdram, node + G::type, G::empty);
    const gpr i = support::checked(routine, instance, ModelInstance::head_size);
    const gpr model = support::checked(routine, mips::lw(rdram, i + ModelInstance::model), EffectSceneData::description + 4);
    const gpr description = support::checked(routine, mips::lw(rdram, model + EffectSceneData::description), EffectSceneData::features + 4);
    const std::uint32_t F = mips::lo32(mips::lw(rdram, description + EffectSceneData::features));
    ctx->r[mips::v0] = 0;
    if ((F & K::feature_mask) == 0) return;
    bool any = false;
    for (const Feature& f : features) {
        if ((F & f.bit) == 0) continue;
        const gpr r = support::call(rdram, ctx, func_80065B64, {node, instance, mips::addr(f.name), f.type},
                                    {mips::sx32(0xFFFFFFFFu), phase});
        any = any || mips::lo32(r) == 1;
    }
    ctx->r[mips::v0] = any ? 1 : 0;
}

[[gnu::noinline]] void func_800676E0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800676E0";
    mips::prologue(routine);
    const gpr node = support::checked(routine, ctx->r[mips::a0], G::size);
    const gpr pass = ctx->r[mips::a1], step = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t type = mips::lbu(rdram, node + G::type);
    if (type == G::empty) return;
    if (is_parent(type)) {
        std::uint32_t count = 0;
        const gpr array = children_of(rdram, routine, node, count);
        for (std::uint32_t c = 0; c < count; ++c) support::call(rdram, ctx, func_800676E0, {array + c * G::size, pass, step});
        return;
    }
    const float dt = support::gpr_float(step);
    const std::uint32_t t = type & G::type_mask, state = mips::lbu(rdram, node + G::state);
    // Each type has four 16-bit rates, one per state, so type 5 in state 2 reads at byte 44 of the
    // table.
    const float rate = static_cast<float>(mips::load_u16(rdram, mips::addr(K::blink_rates + 8 * t + 2 * state)));
    const auto phase = static_cast<std::int16_t>(mips::load_u16(rdram, node + G::phase));
    // With phase 100, rate 300 and a step of 0.5 the new phase is 250. The fraction is cut off at
    // each update. Past the end the phase restarts from 0 without carrying the excess, and state 3
    // is followed by state 0.
    const auto next = static_cast<std::int16_t>(mips::trunc_w_s(static_cast<float>(phase) + rate * dt) & 0xFFFF);
    set_u16(rdram, node + G::phase, static_cast<std::uint16_t>(next));
    if (next >= K::phase_end) {
        set_u16(rdram, node + G::phase, 0);
        mips::sb(rdram, node + G::state, (state + 1) & 3);
    }
}

// Works out a light's place and alpha, then links the sprite inside the node itself. The chain
// therefore points into the node, which has to stay in memory for as long as the chain is used.
[[gnu::noinline]] void func_80066428(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80066428";
    mips::prologue(routine);
    const gpr node = support::checked(routine, ctx->r[mips::a0], G::size);
    const gpr instance = ctx->r[mips::a1], context = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, 0x80, 0x7C);
    const std::uint32_t type = mips::lbu(rdram, node + G::type);
    if (type == G::empty) return;
    if (is_parent(type)) {
        std::uint32_t count = 0;
        const gpr array = children_of(rdram, routine, node, count);
        for (std::uint32_t c = 0; c < count; ++c) support::call(rdram, ctx, func_80066428, {array + c * G::size, instance, context});
        return;
    }
    const gpr C = support::checked(routine, context, ViewDrawContext::point_sprites + 4);
    const gpr I = support::checked(routine, instance, ModelInstance::head_size);
    const gpr group_word = frame.slot(0x1C);
    mips::sw(rdram, group_word, mips::lbu(rdram, node + G::group));
    const std::uint32_t part = mips::lbu(rdram, node + G::part);
    gpr R = 0;
    const std::uint32_t slot = mips::lbu(rdram, node + G::slot);
    // A light with a slot skips func_8004FDE0, so its position and axis stay those of the draw on
    // which the slot was taken. A light without one uses a record in this frame and computes it
    // again on each draw.
    if (slot != 0) {
        R = support::checked(routine, mips::lw(rdram, mips::addr(Pool::slot_records)) + slot * Pool::slot_size, Pool::slot_size);
    } else {
        const std::uint32_t free = mips::lbu(rdram, mips::addr(Pool::free_slots));
        if ((mips::load_u16(rdram, I + ModelInstance::flags) & ModelInstance::keeps_slot) != 0 && free != 0) {
            const std::uint32_t count = free - 1;
            mips::sb(rdram, mips::addr(Pool::free_slots), count);
            const gpr stack = support::checked(routine, mips::lw(rdram, mips::addr(Pool::slot_stack)), free);
            const std::uint32_t taken = mips::lbu(rdram, stack + count);
            mips::sb(rdram, node + G::slot, taken);
            R = support::checked(routine, mips::lw(rdram, mips::addr(Pool::slot_records)) + taken * Pool::slot_size, Pool::slot_size);
        } else {
            R = frame.slot(0x20);
        }
        support::call(rdram, ctx, func_8004FDE0, {instance, 0, part, group_word}, {R, 0, 0});
    }
    const gpr V = frame.slot(0x50), u = frame.slot(0x60);
    const gpr origin = C + ViewDrawContext::frame;
    for (std::uint32_t k = 0; k < 3; ++k) sf(rdram, V + 4 * k, lf(rdram, R + 4 * k) - lf(rdram, origin + 4 * k));
    support::call(rdram, ctx, func_80018918, {u, V});
    float U[3], A[3], Vv[3];
    for (std::uint32_t k = 0; k < 3; ++k) {
        U[k] = lf(rdram, u + 4 * k);
        A[k] = lf(rdram, R + 12 + 4 * k);
        Vv[k] = lf(rdram, V + 4 * k);
    }
    // The brightness rises as the light's axis turns against u and falls as it turns along it: a
    // range of 0.5 would give 0.75 for a product of -0.25, and 0 for a product of 0.5 or more.
    float c = image(rdram, (type & G::second_range) != 0 ? K::range_second : K::range_first) - (A[0] * U[0] + A[1] * U[1] + A[2] * U[2]);
    if (c < 0.0f) c = 0.0f;
    const float ceiling = image(rdram, K::ceiling);
    if (c > ceiling) c = ceiling;
    const std::uint32_t state = mips::lbu(rdram, node + G::state);
    const float phase = static_cast<float>(static_cast<std::int16_t>(mips::load_u16(rdram, node + G::phase)));
    // At phase 64, state 1 leaves a factor of 192 times fade_out and state 3 one of 64 times
    // fade_in. State 0 has no branch because it shows c unchanged.
    if (state == 1) {
        c = c * (256.0f - phase) * image(rdram, K::fade_out);
    } else if (state == 3) {
        c = c * phase * image(rdram, K::fade_in);
    } else if (state == 2) {
        c = 0.0f;
    }
    const std::uint32_t t = type & G::type_mask;
    // The full alpha comes from the table and not from the node, whose own alpha byte is
    // overwritten just below on each draw.
    const float full = static_cast<float>(mips::lbu(rdram, mips::addr(K::colours + 4 * t + 3)));
    const std::uint32_t alpha = mips::trunc_u_s(full * c, image(rdram, K::two31)) & 0xFF;
    mips::sb(rdram, node + G::colour + 3, alpha);
    if (alpha < K::unlinked_below) return;
    const gpr axis = C + K::context_axis;
    const float along = U[0] * lf(rdram, axis) + U[1] * lf(rdram, axis + 4) + U[2] * lf(rdram, axis + 8);
    sf(rdram, node + G::depth, image(rdram, K::depth_scale) * along);
    const float D = image(rdram, K::pulls + 4 * t), scale = image(rdram, K::position_scale);
    // The sprite is pulled along u by a distance set per type: with V.x 50, U.x 0.5 and a pull of
    // 8, x becomes 46 before scaling.
    for (std::uint32_t k = 0; k < 3; ++k) set_u16(rdram, node + G::position + 2 * k, mips::trunc_w_s(scale * (Vv[k] - D * U[k])));
    const gpr sprite = node + G::sprite;
    const gpr chain = support::checked(routine, mips::lw(rdram, C + ViewDrawContext::point_sprites), ModelMesh::geometry + 4);
    const gpr head = mips::lw(rdram, chain + ModelMesh::geometry);
    // The sprite becomes the head of a doubly linked chain. The old head gets its back link at +4
    // only if there is one, and the new head's own back link is 0.
    mips::sw(rdram, sprite + MeshSprite::next, head);
    if (head != 0) mips::sw(rdram, support::checked(routine, head, 8) + 4, sprite);
    mips::sw(rdram, sprite + 4, 0);
    mips::sw(rdram, chain + ModelMesh::geometry, sprite);
}

// Returns the shared slots and the child array that a node holds. The slot numbers are read out of
// the children, so they have to go back before the array is released.
[[gnu::noinline]] void func_800675F8(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_800675F8";
    mips::prologue(routine);
    const gpr node = support::checked(routine, ctx->r[mips::a0], G::size);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t type = mips::lbu(rdram, node + G::type);
    if (type == G::empty) return;
    if (is_parent(type)) {
        std::uint32_t count = 0;
        const gpr array = children_of(rdram, routine, node, count);
        for (std::uint32_t c = 0; c < count; ++c) {
            const std::uint32_t slot = mips::lbu(rdram, array + c * G::size + G::slot);
            if (slot != 0) push_slot(rdram, routine, slot);
        }
        const gpr block = mips::lw(rdram, node + G::children);
        if (block != 0) support::call(rdram, ctx, func_8000227C, {block});
        mips::sb(rdram, node + G::type, G::empty);
        return;
    }
    const std::uint32_t slot = mips::lbu(rdram, node + G::slot);
    if (slot != 0) push_slot(rdram, routine, slot);
}
