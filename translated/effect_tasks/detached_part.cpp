// A piece cut out of an owner's model: it falls under its own vertical
// acceleration, tumbles about an axis across its horizontal motion, bounces
// on the ground losing speed and, when its timer runs out, reports where it
// lies to its owner. An owner that accepts the report keeps the piece lying
// (and drawn) until it leaves the piece's private list; otherwise the piece
// ends after reporting.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_records.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_tasks.h"
#include "records/ground.h"
#include "records/model_mesh.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using translated::effect_tasks::put3;

namespace {

using B = DetachedPartBlock;
using A = DetachedPartArgs;
using K = DetachedPartData;
using R = DetachedPartReport;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
std::uint32_t word(std::uint8_t* rdram, gpr a) { return mips::lo32(mips::lw(rdram, a)); }

// The owner lookup gives this value once the piece's private list no longer leads to an owner.
constexpr std::uint32_t no_task = 0xFFFF;

// The handler's frame: the report, the ground sample, the pose matrix (its
// first 16 bytes also the tumble's quaternion), the axis copy it turns (also
// the world point tested for sight) and the bounce direction.
constexpr std::int32_t handler_frame = 0xA0, handler_ra = 0x9C;
// The matrix's 48 bytes run from 0x40 right up to the copy at 0x70. Sharing slots works because
// placing and updating are separate messages, so the quaternion and the matrix are not needed in
// the same call.
constexpr std::int32_t report_slot = 0x18, sample_slot = 0x28, matrix_slot = 0x40, copy_slot = 0x70,
                         direction_slot = 0x80;

// The world matrix routine's frame: the two products used in turn.
constexpr std::int32_t walk_frame = 0x80, walk_ra = 0x7C;
// Two matrices of 48 bytes fill 0x18 to 0x77, just under the saved return address at 0x7C.
constexpr std::int32_t first_product = 0x18, second_product = 0x48;

// A walk up the tree longer than this meets a cycle in the parent links.
constexpr std::uint32_t most_ancestors = 1024;

std::uint32_t own_handle(std::uint8_t* rdram, gpr record) { return mips::load_u16(rdram, record + GameTaskRecord::own); }

gpr checked_node(const char* routine, std::uint32_t node) { return support::checked(routine, mips::addr(node), ModelNode::size); }

// Climbs from the node to the root, multiplying each ancestor's matrix onto the product so far. A
// node without a parent has its own matrix copied out.
void world_matrix(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr node, gpr out) {
    support::Frame frame(rdram, ctx, walk_frame, walk_ra);
    const gpr n = checked_node(routine, mips::lo32(node));
    support::checked(routine, out, mtx43::size);
    std::uint32_t parent = word(rdram, n + ModelNode::parent);
    if (parent == 0) {
        support::call(rdram, ctx, func_80013944, {out, n + ModelNode::matrix, mtx43::size});
        return;
    }
    // The products alternate between two buffers, so a multiplication never writes over its own
    // input. With three ancestors they land in the first buffer, the second, and then out.
    const gpr buffers[2] = {frame.slot(first_product), frame.slot(second_product)};
    gpr product = n + ModelNode::matrix;
    std::uint32_t turn = 0;
    for (std::uint32_t steps = 0; parent != 0; ++steps) {
        if (steps == most_ancestors) {
            std::printf("[aesk] %s: the parent links of node 0x%08X form a cycle; the walk stops there\n", routine,
                        mips::lo32(node));
            break;
        }
        const gpr p = checked_node(routine, parent);
        // The next parent is read before multiplying, because the product with the root goes
        // straight to out and needs no final copy.
        const std::uint32_t above = word(rdram, p + ModelNode::parent);
        const gpr to = above == 0 ? out : buffers[turn];
        support::call(rdram, ctx, func_80013C14, {p + ModelNode::matrix, product, to});
        product = to;
        turn ^= 1;
        parent = above;
    }
    // A parent is left over only when the walk was cut short; out then receives the product
    // reached so far.
    if (parent != 0) support::call(rdram, ctx, func_80013944, {out, product, mtx43::size});
}

// The node leaves its tree with the links around it kept whole.
void cut_out(std::uint8_t* rdram, const char* routine, gpr n) {
    // All three links are read before any is written. Taking B out of the children A, B, C joins A
    // and C and leaves the parent alone; taking A out makes B the parent's first child. The node's
    // own children are not touched and go with it.
    const std::uint32_t next = word(rdram, n + ModelNode::next);
    const std::uint32_t previous = word(rdram, n + ModelNode::previous);
    const std::uint32_t parent = word(rdram, n + ModelNode::parent);
    if (previous != 0) {
        mips::sw(rdram, checked_node(routine, previous) + ModelNode::next, next);
        if (next != 0) mips::sw(rdram, checked_node(routine, next) + ModelNode::previous, previous);
    } else {
        if (next != 0) mips::sw(rdram, checked_node(routine, next) + ModelNode::previous, 0);
        // A root has no parent whose first child could name it.
        if (parent != 0) mips::sw(rdram, checked_node(routine, parent) + ModelNode::first_child, next);
    }
    // With no parent, the node's matrix can hold a world matrix directly. The sibling links are
    // free for the view's draw list, which place threads through them.
    mips::sw(rdram, n + ModelNode::parent, 0);
    mips::sw(rdram, n + ModelNode::previous, 0);
    mips::sw(rdram, n + ModelNode::next, 0);
}

// Lays the spin axis level and square to the horizontal velocity: (1, -6, 2) gives (-2, 0, 1)
// before the call below. With no horizontal motion the axis is x, with its length read from the
// constant whose address is passed in.
void set_spin_axis(std::uint8_t* rdram, RegisterContext* ctx, gpr D, std::uint32_t upright_axis) {
    const float vx = lf(rdram, D + B::velocity), vz = lf(rdram, D + B::velocity + 8);
    if (vx == 0.0f && vz == 0.0f) put3(rdram, D + B::spin_axis, image(rdram, upright_axis), 0.0f, 0.0f);
    else put3(rdram, D + B::spin_axis, -vz, 0.0f, vx);
    support::call(rdram, ctx, func_800188D0, {D + B::spin_axis});
}

// The order matters: find the node, link to the owner, take the world matrix, fill the block, cut
// the node out, and only then join the list and be placed.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr D, gpr argument) {
    const gpr a = support::checked(routine, argument, A::size);
    const std::uint32_t owner = mips::load_u16(rdram, a + A::owner);
    const gpr owner_record = support::checked(
        routine, support::call(rdram, ctx, func_8003750C, {owner}), GameTaskRecord::size);
    const gpr name = mips::lw(rdram, a + A::part_name);
    const std::uint32_t node = mips::lo32(support::call(
        rdram, ctx, func_80050C98, {mips::lw(rdram, owner_record + GameTaskRecord::instance), name, 0}));
    // Stored before the test, so that a failed creation leaves 0 here and place does nothing.
    mips::sw(rdram, D + B::node, node);
    if (node == 0) {
        // Cutting "node 0" would write through address 0: the piece has
        // nothing to carry and ends before it joins any list.
        std::printf("[aesk] %s: the owner's model has no part named by 0x%08X; the piece ends\n", routine,
                    mips::lo32(name));
        // The end message hands this field on whatever happened in create, so it needs a definite
        // value on this path too.
        mips::sh(rdram, D + B::owner_list, no_task);
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    const gpr n = checked_node(routine, node);
    // This private list is the piece's tie to its owner: update and report look the owner up
    // through it, and losing the tie ends the piece.
    mips::sh(rdram, D + B::owner_list,
             mips::lo32(support::call(rdram, ctx, func_80037558, {own_handle(rdram, record), owner})) & 0xFFFF);

    // Has to come before cut_out, which clears the parent link; afterwards the walk would give
    // only the node's own matrix.
    world_matrix(rdram, ctx, routine, n, D + B::rest_matrix);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        // Byte 36 is the tenth float, where the matrix's translation starts. The translation is
        // saved as the position before minus the pivot replaces it, so the piece tumbles about its
        // pivot. With the origin at (10, 5, 0) and the pivot (0, 2, 0), the turning point is (10,
        // 7, 0) and the stored translation (0, -2, 0).
        const gpr t = D + B::rest_matrix + 36 + k;
        mips::sw(rdram, D + B::pivot + k, mips::lw(rdram, a + A::pivot + k));
        mips::sw(rdram, D + B::position + k, mips::lw(rdram, t));
        sf(rdram, t, -lf(rdram, a + A::pivot + k));
        mips::sw(rdram, D + B::velocity + k, mips::lw(rdram, a + A::velocity + k));
    }
    const float one = image(rdram, K::one);
    // An unturned pose: the first placing puts the part back where it was when cut, since the
    // pivot taken off in the rest matrix is added again.
    put3(rdram, D + B::forward, 0.0f, 0.0f, one);
    put3(rdram, D + B::up, 0.0f, one, 0.0f);
    set_spin_axis(rdram, ctx, D, K::one);
    mips::sw(rdram, D + B::spin_speed, mips::lw(rdram, a + A::spin_speed));
    mips::sw(rdram, D + B::acceleration, mips::lw(rdram, a + A::acceleration));
    mips::sw(rdram, D + B::timer, mips::lw(rdram, a + A::timer));
    mips::sw(rdram, D + B::bounce_ratio, mips::lw(rdram, a + A::bounce_ratio));
    sf(rdram, D + B::since_bounce, 0.0f);

    cut_out(rdram, routine, n);

    // Also serves as the sign that the piece is still in motion: report clears it when the owner
    // keeps the piece, and update then leaves the piece lying.
    mips::sw(rdram, record + GameTaskRecord::object, D + B::pose);
    support::call(rdram, ctx, func_80035A54, {mips::load_u16(rdram, mips::addr(K::list_head)), record});
    // The zero argument means no view: the node gets its world matrix now, without being put on a
    // draw list. This goes through the piece's own handler, so the block must be complete by then.
    support::call(rdram, ctx, func_80035CAC, {own_handle(rdram, record), K::msg_place, 0});
}

// Builds the node's matrix from the pose and, when given a view, adds the node to that view's
// list. It does not ask whether the piece still moves, so one kept lying is drawn as well.
void place(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const support::Frame& frame, gpr D,
           gpr argument) {
    const std::uint32_t node = word(rdram, D + B::node);
    if (node == 0) return;
    const gpr n = checked_node(routine, node);
    const gpr m = frame.slot(matrix_slot);
    support::call(rdram, ctx, func_800513B0, {m, D + B::pose, support::float_gpr(1.0f)});
    support::call(rdram, ctx, func_80017E4C, {m, mips::lw(rdram, D + B::pivot), mips::lw(rdram, D + B::pivot + 4),
                                              mips::lw(rdram, D + B::pivot + 8)});
    // The rest matrix brings the part's shape to the pivot, and the pose then turns it and carries
    // it to its place.
    support::call(rdram, ctx, func_80013C14, {m, D + B::rest_matrix, n + ModelNode::matrix});
    if (mips::lo32(argument) == 0) return;
    // The argument points to a word that holds the view's address, and the view's first word is
    // the head of its list.
    const gpr V = support::checked(routine, mips::lw(rdram, support::checked(routine, argument, 4)), 4);
    const gpr point = frame.slot(copy_slot);
    for (std::uint32_t k = 0; k < 12; k += 4) {
        sf(rdram, point + k, lf(rdram, D + B::pivot + k) + lf(rdram, D + B::position + k));
    }
    const gpr seen = support::call(rdram, ctx, func_8001780C, {V, 0, point, support::float_gpr(K::draw_radius)}, {0});
    // Only the low byte of the answer counts. A piece out of sight keeps its new matrix but is not
    // listed.
    if ((mips::lo32(seen) & 0xFF) == 0) return;
    const std::uint32_t head = word(rdram, V);
    // The node goes in at the front, ahead of the old head, whose back link is set to it.
    mips::sw(rdram, n + ModelNode::next, head);
    if (head != 0) mips::sw(rdram, checked_node(routine, head) + ModelNode::previous, node);
    mips::sw(rdram, V, node);
}

// A bounce off the ground under the piece: false when the update ends here.
bool bounce(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr D, gpr normal) {
    const gpr direction = frame.slot(direction_slot);
    support::call(rdram, ctx, func_800188A4, {D + B::velocity});
    // Read before the direction call, which may replace f0.
    float s = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_80018918, {direction, D + B::velocity});
    float u[3], nv[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        u[i] = lf(rdram, direction + 4 * i);
        nv[i] = lf(rdram, normal + 4 * i);
    }
    const float d = u[0] * nv[0] + u[1] * nv[1] + u[2] * nv[2];
    // Leaving the surface; a piece at rest has no direction, and the test
    // fails for its non-numbers too.
    if (!(2.0f * d > 0.0f)) return true;
    const float vx = lf(rdram, D + B::velocity), vz = lf(rdram, D + B::velocity + 8);
    // The second limit is a squared speed. A piece that bounced a moment ago and hardly moves
    // sideways loses all its speed, so b is 0 for any finite ratio.
    if (lf(rdram, D + B::since_bounce) < image(rdram, K::young) && vx * vx + vz * vz < image(rdram, K::slow2)) s = 0.0f;
    const float ratio = lf(rdram, D + B::bounce_ratio);
    const float b = ratio * s;
    sf(rdram, D + B::since_bounce, 0.0f);
    // Coming to rest also stops the spin. The timer is left as it was, so a timed piece still
    // reports when its time is up.
    if (b < image(rdram, K::rest)) {
        put3(rdram, D + B::velocity, 0.0f, 0.0f, 0.0f);
        sf(rdram, D + B::spin_speed, 0.0f);
        return true;
    }
    const float timer = lf(rdram, D + B::timer);
    // Below zero the timer counts bounces. With a step of 1, -2 becomes -1 and the next bounce
    // stores 0. The piece does not end here: the following update finds the 0 run out and goes
    // through report.
    if (timer < 0.0f) {
        const float raised = timer + image(rdram, K::bounce_step);
        if (raised >= 0.0f) {
            sf(rdram, D + B::timer, 0.0f);
            return false;
        }
        sf(rdram, D + B::timer, raised);
    }
    // The mirrored direction times the kept speed. Falling straight at 10 onto level ground with a
    // ratio of 0.4, (0, 1, 0) becomes (0, -1, 0) and the velocity (0, -4, 0).
    for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, D + B::velocity + 4 * i, (u[i] - 2.0f * d * nv[i]) * b);
    // Follows the velocity write because it reads the new horizontal motion.
    set_spin_axis(rdram, ctx, D, K::axis);
    sf(rdram, D + B::spin_speed, lf(rdram, D + B::spin_speed) * ratio);
    return true;
}

// The timer ran out: the report to the owner, and the end unless the
// owner keeps the piece lying.
void report(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D) {
    const std::uint32_t owner =
        mips::lo32(support::call(rdram, ctx, func_800375E8, {mips::load_u16(rdram, D + B::owner_list)})) & 0xFFFF;
    if (owner != no_task) {
        const gpr r = frame.slot(report_slot);
        // The handle field carries the question and the answer: it goes out as the piece's own
        // handle, and the owner overwrites it with the accepted value to keep the piece. It is
        // read back after the message returns.
        mips::sh(rdram, r + R::handle, own_handle(rdram, record));
        for (std::uint32_t k = 0; k < 12; k += 4) {
            sf(rdram, r + R::point + k, lf(rdram, D + B::pivot + k) + lf(rdram, D + B::position + k));
        }
        support::call(rdram, ctx, func_80035CAC, {owner, K::msg_report, r});
        if (mips::load_u16(rdram, r + R::handle) == R::accepted) mips::sw(rdram, record + GameTaskRecord::object, 0);
    }
    // Still set if there was no owner or the owner did not accept; both cases end the piece.
    if (word(rdram, record + GameTaskRecord::object) != 0) translated::effect_tasks::end_own_task(rdram, ctx, record);
}

// The owner is checked first, even for a lying piece, since that is how a kept piece ends: once
// its list leads to no owner, the next step removes it.
void update(std::uint8_t* rdram, RegisterContext* ctx, const support::Frame& frame, gpr record, gpr D, float dt) {
    const std::uint32_t list = mips::load_u16(rdram, D + B::owner_list);
    if ((mips::lo32(support::call(rdram, ctx, func_800375E8, {list})) & 0xFFFF) == no_task) {
        translated::effect_tasks::end_own_task(rdram, ctx, record);
        return;
    }
    // An accepted piece stops here, so its spent timer is not counted again and its pose stays
    // fixed.
    if (word(rdram, record + GameTaskRecord::object) == 0) return;
    const float timer = lf(rdram, D + B::timer);
    if (timer >= 0.0f) {
        const float left = timer - dt;
        sf(rdram, D + B::timer, left);
        if (left < 0.0f) {
            report(rdram, ctx, frame, record, D);
            return;
        }
    }
    sf(rdram, D + B::since_bounce, lf(rdram, D + B::since_bounce) + dt);
    // The ground is sampled under the turning point, pivot plus position, which is also the point
    // reported to the owner and tested for sight.
    const float wx = lf(rdram, D + B::pivot) + lf(rdram, D + B::position);
    const float wy = lf(rdram, D + B::pivot + 4) + lf(rdram, D + B::position + 4);
    const float wz = lf(rdram, D + B::pivot + 8) + lf(rdram, D + B::position + 8);
    const gpr sample = frame.slot(sample_slot);
    mips::set_fpr_s(ctx, 12, wx);
    mips::set_fpr_s(ctx, 14, wz);
    ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
    ctx->r[mips::a3] = sample;
    support::call(rdram, ctx, func_8005C7E0, {});
    const float ground = mips::fpr_s(ctx, 0);
    // y grows downward, so a larger value lies below the ground. When bounce uses up the last
    // count, the piece does not move this frame.
    if (wy > ground && !bounce(rdram, ctx, frame, D, sample + GroundSample::normal)) return;

    for (std::uint32_t i = 0; i < 3; ++i) {
        const gpr p = D + B::position + 4 * i;
        // Uses the velocity as it stands after any bounce, before the acceleration is added: at
        // speed 4 with acceleration 10 and a step of 0.1, y moves 0.4 and the speed then becomes
        // 5.
        sf(rdram, p, lf(rdram, p) + lf(rdram, D + B::velocity + 4 * i) * dt);
    }
    sf(rdram, D + B::velocity + 4, lf(rdram, D + B::velocity + 4) + lf(rdram, D + B::acceleration) * dt);
    const gpr q = frame.slot(matrix_slot), copy = frame.slot(copy_slot);
    support::call(rdram, ctx, func_800184C0,
                  {q, D + B::spin_axis, support::float_gpr(lf(rdram, D + B::spin_speed) * dt)});
    for (const std::uint32_t axis : {B::forward, B::up}) {
        // Each axis is turned from a copy, keeping the routine's input apart from its output.
        for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, copy + k, mips::lw(rdram, D + axis + k));
        support::call(rdram, ctx, func_8001721C, {q, copy, D + axis});
    }
    support::call(rdram, ctx, func_80051770, {D + B::pose});
}

}  // namespace

// Gives other routines the same walk that create uses: the node in a0, the place for the result in
// a1.
[[gnu::noinline]] void func_8006E510(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006E510";
    mips::prologue(routine);
    world_matrix(rdram, ctx, routine, ctx->r[mips::a0], ctx->r[mips::a1]);
}

// Drawing comes as the place message, whose argument may be zero, while creation and the time step
// need a valid pointer. Messages not handled here also return 1.
[[gnu::noinline]] void func_8006DDD0(std::uint8_t* rdram, RegisterContext* ctx) {
    const char* routine = "func_8006DDD0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, handler_frame, handler_ra);
    const gpr record = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    const gpr D = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), B::size);
    switch (message) {
    case task_msg_create:
        create(rdram, ctx, routine, record, D, argument);
        break;
    case task_msg_end:
        // Gives up the tie to the owner; after a failed creation the handle passed is the no-task
        // value.
        support::call(rdram, ctx, func_80036498, {mips::load_u16(rdram, D + B::owner_list)});
        break;
    case task_msg_step:
        update(rdram, ctx, frame, record, D, lf(rdram, support::checked(routine, argument, 4)));
        break;
    case K::msg_place:
        place(rdram, ctx, routine, frame, D, argument);
        break;
    default:
        break;
    }
    ctx->r[mips::v0] = 1;
}
