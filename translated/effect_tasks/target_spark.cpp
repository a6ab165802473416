// A spark that clings to another object: a flat picture on a random point
// of the target's box, on the face the viewer sees. It follows the target
// (its point is kept in the target's own frame), steps through eight
// pictures and fades; when its timer runs out it takes a new point, size
// and timer. It lives as long as its target.
#include <cmath>
#include <cstdio>

#include "common/routine_support.h"
#include "assets/assets.h"
#include "display_list/display_list.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "heap/heap.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/math_records.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;

namespace {

using D = TargetSparkBlock;
using K = TargetSparkData;
using A = TargetSparkArgs;
using S = MeshSprite;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }

// The matrix slot at 0x20 has 60 bytes before the return address at 0x5C, so a larger local there
// would overwrite it.
constexpr std::int32_t handler_frame = 0x60, handler_ra = 0x5C, matrix_slot = 0x20;

std::uint32_t random_bits(std::uint8_t* rdram, RegisterContext* ctx) { return mips::lo32(support::call(rdram, ctx, func_80003B60, {})); }

// A new size: |scale x ((r & 127) - centre)| in single precision, then
// (base + that) x the base size in double, rounded once.
float draw_size(std::uint8_t* rdram, RegisterContext* ctx, gpr D_, std::uint32_t base, std::uint32_t scale, std::uint32_t centre) {
    // The mask keeps the draw within 0 to 127.
    const std::uint32_t r = random_bits(rdram, ctx) & 127;
    // The absolute value folds the range about the centre, so draws equally far above and below it
    // give the same size.
    const float p = std::fabs(image(rdram, scale) * (mips::cvt_s_w(r) - image(rdram, centre)));
    const float z = static_cast<float>((support::image_double(rdram, base) + static_cast<double>(p)) *
                                       static_cast<double>(lf(rdram, D_ + D::base_size)));
    // Growth and its rate both start at the drawn size, so each new size also resets how fast
    // growth rises.
    sf(rdram, D_ + D::growth, z);
    sf(rdram, D_ + D::growth_rate, z);
    return z;
}

// Needs the target handle and the point scale already in the block. The scale is passed as its raw
// word, which keeps the float's bits, and the result lands in the block's point, in the target's
// own frame.
void new_point(std::uint8_t* rdram, RegisterContext* ctx, gpr D_) {
    support::call(rdram, ctx, func_8006C5F0,
                  {mips::load_u16(rdram, D_ + D::target), D_ + D::point, mips::lw(rdram, D_ + D::point_scale)});
}

void set_drawn_size(std::uint8_t* rdram, gpr D_, float s) {
    sf(rdram, D_ + D::sprite + S::width, s);
    sf(rdram, D_ + D::sprite + S::height, s);
}

// Fills one heap block that holds the node, mesh and sprite, then ties it to the target. The
// random draws run in a fixed order (sprite flags, size, timer), so moving one changes the values
// the others get.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const gpr D_ = support::call(rdram, ctx, func_800020C0, {D::size, 0});
    // Stored before the check, so that after a failed allocation the handler finds zero here and
    // ignores later messages.
    mips::sw(rdram, record + GameTaskRecord::data, D_);
    // Without its block the spark is never made: the task ends before a
    // field is written.
    if (!support::allocated(routine, D_, D::size)) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    support::checked(routine, D_, D::size);
    const gpr node = D_ + D::node, mesh = D_ + D::mesh, sprite = D_ + D::sprite;
    for (const std::uint32_t w : {ModelNode::parent, ModelNode::first_child}) mips::sw(rdram, node + w, 0);
    mips::sw(rdram, node + ModelNode::meshes + 4, 0);
    // The node points to the mesh and the mesh to the sprite, all inside this one block, so the
    // block must stay in place while the node is linked into a view.
    mips::sw(rdram, node + ModelNode::meshes, mesh);
    for (const std::uint32_t w : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights,
                                  ModelMesh::vertex_count}) {
        mips::sw(rdram, mesh + w, 0);
    }
    mips::sw(rdram, D_ + D::mesh_word, 0);
    mips::sw(rdram, mesh + ModelMesh::flags, K::mesh_flags);
    mips::sw(rdram, mesh + ModelMesh::geometry, sprite);
    mips::sw(rdram, sprite + S::next, 0);
    mips::sw(rdram, sprite + SpriteParticle::previous, 0);
    for (std::uint32_t k = 0; k < 3; ++k) mips::sh(rdram, sprite + S::vertex + 2 * k, 0);
    mips::sh(rdram, sprite + S::flags, K::sprite_flags);
    const std::uint32_t r = random_bits(rdram, ctx);
    for (std::uint32_t k = 0; k < 4; ++k) mips::sb(rdram, sprite + S::colour + k, 255);
    mips::sh(rdram, sprite + S::flags, K::sprite_flags | (r & SpriteParticle::random_mode_bits));
    sf(rdram, D_ + D::alpha, image(rdram, K::first_alpha));
    // Must be set before draw_size, which multiplies by it.
    mips::sw(rdram, D_ + D::base_size, mips::lw(rdram, a + A::base_size));
    const float z = draw_size(rdram, ctx, D_, K::first_base, K::size_scale, K::size_centre);
    set_drawn_size(rdram, D_, image(rdram, K::first_drawn) + z);
    mips::sh(rdram, sprite + S::material, mips::load_u16(rdram, mips::addr(K::pictures)));
    support::call(rdram, ctx, func_80012900, {mesh});
    // A placeholder position, kept until a step finds the target's object and computes the real
    // one.
    const float start = image(rdram, K::start);
    translated::effect_tasks::put3(rdram, D_ + D::position, start, start, start);
    const std::uint32_t r2 = random_bits(rdram, ctx) & 127;
    // The spark starts part-way through its cycle, so sparks made together need not fade in step.
    const float u = std::fabs((mips::cvt_s_w(r2) - image(rdram, K::size_centre)) / image(rdram, K::timer_divisor));
    sf(rdram, D_ + D::timer, u);
    sf(rdram, D_ + D::counter, image(rdram, K::first_counter) * u);
    const float alpha = image(rdram, K::first_alpha);
    // Same fade as in update: a timer of 0.25 leaves half the alpha, and 0.5 leaves none.
    sf(rdram, D_ + D::alpha, alpha - 2.0f * (u * alpha));
    const std::uint32_t target = mips::load_u16(rdram, a + A::target);
    mips::sh(rdram, D_ + D::target, target);
    const std::uint32_t list = mips::lo32(support::call(rdram, ctx, func_80037558, {no_task, target})) & 0xFFFF;
    // Stored even when it is no_task, because the end message reads this field to decide whether
    // there is a list to release.
    mips::sh(rdram, D_ + D::target_list, list);
    if (list == no_task) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    // new_point reads this scale and the target from the block, so both are written first.
    mips::sw(rdram, D_ + D::point_scale, mips::lw(rdram, a + A::point_scale));
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(K::list_head)), record});
    new_point(rdram, ctx, D_);
}

// One time step: ends the task if the target is gone, otherwise advances the fade and picture
// counter, starts a new cycle when the timer runs out, and last recomputes the position from the
// target's present frame.
void update(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, const char* routine, gpr record, gpr D_, float dt) {
    const std::uint32_t list = mips::load_u16(rdram, D_ + D::target_list);
    if ((mips::lo32(support::call(rdram, ctx, func_800375E8, {list})) & 0xFFFF) == no_task) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    const float t = lf(rdram, D_ + D::timer) + dt;
    sf(rdram, D_ + D::timer, t);
    sf(rdram, D_ + D::counter, image(rdram, K::counter_rate) * t);
    const float full = image(rdram, K::alpha);
    sf(rdram, D_ + D::alpha, full - 2.0f * (t * full));
    // Linear growth: a size of 10 gains 2 x 0.5 x 10 over half a second and reaches 20.
    sf(rdram, D_ + D::growth, lf(rdram, D_ + D::growth) + 2.0f * (dt * lf(rdram, D_ + D::growth_rate)));
    // Comes before the cycle test, so that a size drawn at the end of a cycle is not overwritten
    // in the same step.
    set_drawn_size(rdram, D_, lf(rdram, D_ + D::base_size));
    // A timer exactly at the limit still counts as inside the cycle; only going past it starts a
    // new one.
    if (!(t > image(rdram, K::cycle))) {
        mips::sb(rdram, D_ + D::sprite + S::colour + 3, mips::trunc_u_s(lf(rdram, D_ + D::alpha), image(rdram, K::two31)) & 0xFF);
    } else {
        sf(rdram, D_ + D::alpha, full);
        // Restarts from zero, so any time past the limit is dropped, not carried into the next
        // cycle.
        sf(rdram, D_ + D::timer, 0.0f);
        sf(rdram, D_ + D::counter, 0.0f);
        new_point(rdram, ctx, D_);
        set_drawn_size(rdram, D_, draw_size(rdram, ctx, D_, K::cycle_base, K::cycle_scale, K::cycle_centre));
    }
    const std::uint32_t target = mips::load_u16(rdram, D_ + D::target);
    const gpr object = support::call(rdram, ctx, func_8003752C, {target});
    if (mips::lo32(object) == 0) {
        std::printf("[aesk] %s: target %u has no object frame; the spark stays where it was\n", routine, target);
        return;
    }
    // The matrix is rebuilt on the stack each step, which is what makes the fixed local point
    // follow a moving or turning target.
    const gpr F = frame.slot(matrix_slot);
    support::call(rdram, ctx, func_800513B0, {F, support::checked(routine, object, 36), support::float_gpr(1.0f)});
    support::call(rdram, ctx, func_80013E38, {F, D_ + D::point, D_ + D::position});
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr D_, gpr context) {
    const gpr V = support::checked(routine, mips::lw(rdram, support::checked(routine, context, 4) + ViewDrawContext::view), 4);
    support::call(rdram, ctx, func_800180B0,
                  {D_ + D::matrix, mips::lw(rdram, D_ + D::position), mips::lw(rdram, D_ + D::position + 4),
                   mips::lw(rdram, D_ + D::position + 8)});
    // The counter is truncated, then wrapped: with eight pictures, 9.7 becomes 9 and picks picture
    // 1. The remainder keeps the counter's sign, so the counter must not be negative or the index
    // leaves the table.
    const std::int32_t i = mips::trunc_w_s(lf(rdram, D_ + D::counter)) % static_cast<std::int32_t>(K::picture_count);
    const gpr entry = support::checked(routine, mips::addr(K::pictures + 2 * static_cast<std::uint32_t>(i)), 2);
    mips::sh(rdram, D_ + D::sprite + S::material, mips::load_u16(rdram, entry));
    // A zero result leaves the node out of the view's list for this draw.
    if (mips::lo32(support::call(rdram, ctx, func_8001780C, {V, 0, D_, support::float_gpr(1.0f)}, {0})) == 0) return;
    const gpr node = D_ + D::node;
    // Pushes the node at the head of the view's doubly linked list. The old head is read before
    // the root is replaced, and an empty list has no back link to fix.
    const gpr h = mips::lw(rdram, V + view_record::root);
    mips::sw(rdram, node + ModelNode::next, h);
    if (mips::lo32(h) != 0) mips::sw(rdram, support::checked(routine, h, 8) + ModelNode::previous, node);
    mips::sw(rdram, V + view_record::root, node);
    mips::sw(rdram, node + ModelNode::previous, 0);
}

}  // namespace

// The task's message handler. The argument's meaning depends on the message: creation arguments, a
// pointer to the time step, or the draw context.
[[gnu::noinline]] void func_80069844(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_80069844";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    if (message == task_msg_create) {
        create(rdram, ctx, routine, record, argument);
    } else if ((message == task_msg_end || message == task_msg_step || message == task_msg_draw) &&
               mips::lo32(mips::lw(rdram, record + GameTaskRecord::data)) != 0) {
        // A spark whose block the heap could not give has nothing to end.
        const gpr D_ = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), D::size);
        if (message == task_msg_end) {
            const std::uint32_t list = mips::load_u16(rdram, D_ + D::target_list);
            // A spark that found no list for its target has nothing to release here.
            if (list != no_task) support::call(rdram, ctx, func_80036498, {list});
        } else if (message == task_msg_step) {
            update(rdram, ctx, frame, routine, record, D_, lf(rdram, support::checked(routine, argument, 4)));
        } else {
            draw(rdram, ctx, routine, D_, argument);
        }
    }
    // Returned for every message, including unknown ones and those skipped for want of a block.
    ctx->r[mips::v0] = 1;
}
