// The node motions of the actors' part pairs: a table of running turns,
// each eased from the angle its entry last reached towards its target over
// a span of progress, and the posing of the two parts, one turned by the
// angle about z and the other by its negative.
#include <cstdint>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/model_mesh.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using G = CutsceneAddresses;
using M = CutsceneNodeMotion;
using S = CutsceneActorState;
using T = ModelTreeNode;
using X = CutsceneEventData;


// Only these three kinds have the pair of parts the motions turn; ovl2_func_8009B620 ends a motion
// on any other kind.
bool has_part_pair(std::uint32_t kind) {
    return kind == X::motion_kinds[0] || kind == X::motion_kinds[1] || kind == X::motion_kinds[2];
}

// One part's matrix: its rest transform from the description record, with
// the turn about z put between the rotation and the translation.
void pose_part(std::uint8_t* rdram, RegisterContext* ctx, const char* name, gpr node, gpr description, float angle) {
    const gpr matrix = support::checked(name, node, ModelNode::size) + ModelNode::matrix;
    support::checked(name, description, T::size);
    const std::uint32_t flags = mips::load_u32(rdram, description + T::transform_flags);
    const auto value = [&](std::uint32_t field, int i) { return support::load_float(rdram, description + field + 4 * i); };
    support::call(rdram, ctx, func_80017E0C, {matrix});
    // The pivot is moved to the origin first, so that the scale, the rotation and the turn work
    // around it.
    if (flags & T::has_pivot)
        support::call(rdram, ctx, func_80017E4C, {matrix, support::float_gpr(-value(T::pivot, 0)), support::float_gpr(-value(T::pivot, 1)), support::float_gpr(-value(T::pivot, 2))});
    if (flags & T::has_scale)
        support::call(rdram, ctx, func_80017E80, {matrix, support::float_gpr(value(T::scale, 0)), support::float_gpr(value(T::scale, 1)), support::float_gpr(value(T::scale, 2))});
    if (flags & T::has_rotation) support::call(rdram, ctx, func_80018768, {matrix, description + T::rotation});
    // The turn depends on no flag: a part whose description holds no transform at all is still
    // turned.
    support::call(rdram, ctx, func_80018014, {matrix, support::float_gpr(angle)});
    const bool pivot = (flags & T::has_pivot) != 0, offset = (flags & T::has_translation) != 0;
    // With neither a pivot to put back nor a translation, the matrix is already finished.
    if (!pivot && !offset) return;
    float move[3];
    for (int i = 0; i < 3; ++i) {
        move[i] = 0.0f;
        // The pivot taken off at the start is put back together with the translation: with a pivot
        // of 2 and a translation of 5 on one axis, the first move is -2 and this one 7.
        if (pivot && offset)
            move[i] = value(T::pivot, i) + value(T::translation, i);
        else if (pivot)
            move[i] = value(T::pivot, i);
        else
            move[i] = value(T::translation, i);
    }
    support::call(rdram, ctx, func_80017E4C, {matrix, support::float_gpr(move[0]), support::float_gpr(move[1]), support::float_gpr(move[2])});
}

}  // namespace

// Puts the whole table back to rest. begin_angle must be cleared too, because a new motion starts
// from whatever angle its entry holds.
[[gnu::noinline]] void ovl2_func_8009FB5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FB5C");
    const support::Frame frame(rdram, ctx, 24, 20);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        mips::sb(rdram, addr(M::at(i) + M::running), 0);
        support::store_float(rdram, addr(M::at(i) + M::begin_angle), 0.0f);
    }
    ovl2_func_8009B4BC(rdram, ctx);
}

// Starts a motion in the first free entry: the actor in a0, the target angle in a1, and the
// progress where it begins and ends in a2 and a3. When every entry is running, the request is
// dropped and nothing tells the caller.
[[gnu::noinline]] void ovl2_func_8009FBB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl2_func_8009FBB0");
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const gpr entry = addr(M::at(i));
        if (mips::lbu(rdram, entry + M::running) != 0) continue;
        mips::sh(rdram, entry + M::actor, ctx->r[mips::a0]);
        mips::sb(rdram, entry + M::running, 1);
        // The begin and end floats arrive in integer registers and are stored as raw words. Only
        // the target is turned into a float, because an offset is taken from it.
        mips::sw(rdram, entry + M::begin, ctx->r[mips::a2]);
        mips::sw(rdram, entry + M::end, ctx->r[mips::a3]);
        support::store_float(rdram, entry + M::target,
                             support::gpr_float(ctx->r[mips::a1]) - support::image_float(rdram, M::angle_offset));
        return;
    }
}

// Poses both parts of a pair, the nodes in a0 and a1 and their descriptions in a2 and a3.
[[gnu::noinline]] void ovl2_func_8009FC28(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009FC28";
    mips::prologue(name);
    const gpr first = ctx->r[mips::a0], second = ctx->r[mips::a1];
    const gpr first_description = ctx->r[mips::a2], second_description = ctx->r[mips::a3];
    // The angle is the fifth argument and so comes on the caller's stack; it is read before this
    // routine opens its own frame.
    const float angle = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    // If either part was not found, neither is posed, so the pair is never left half turned.
    if (first == 0 || second == 0) return;
    const support::Frame frame(rdram, ctx, 24, 20);
    pose_part(rdram, ctx, name, first, first_description, angle);
    pose_part(rdram, ctx, name, second, second_description, -angle);
}

// Brings the running motions to the progress given in f12 and poses their actors. An entry is
// freed here once its span is over, which lets ovl2_func_8009FBB0 use it again.
[[gnu::noinline]] void ovl2_func_8009B620(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009B620";
    mips::prologue(name);
    const float progress = mips::fpr_s(ctx, 12);
    const support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr first_word = frame.slot(0x18), second_word = frame.slot(0x1C);
    const gpr data = mips::lw(rdram, addr(G::loaded_data));
    const std::uint32_t actors = translated::cutscene::actor_count(rdram, name, data);
    const float full = support::image_float(rdram, M::full_course);
    for (std::uint32_t i = 0; i < M::count; ++i) {
        const gpr entry = addr(M::at(i));
        if (mips::lbu(rdram, entry + M::running) == 0) continue;
        const float begin = support::load_float(rdram, entry + M::begin);
        const float end = support::load_float(rdram, entry + M::end);
        const float target = support::load_float(rdram, entry + M::target);
        // A motion that takes no progress would divide 0 by 0 and pose the
        // parts with NaN: it is at its end at once.
        float s = end == begin ? full : (progress - begin) / (end - begin);
        // Progress 15 in a span from 10 to 20 gives 0.5. Past the end, s is held at the full
        // course and the entry is freed, but the pass goes on, so the final pose is still made.
        if (end == begin || s > full) {
            s = full;
            mips::sb(rdram, entry + M::running, 0);
            // The target is stored before begin_angle is read below, so on the last pass both are
            // equal and the angle is exactly the target, whatever the easing gives. The entry's
            // next motion then starts from it.
            support::store_float(rdram, entry + M::begin_angle, target);
        } else if (s < 0.0f) {
            // A motion may be entered before its span begins; until then it is held at the start
            // of its course.
            s = 0.0f;
        }
        const float t = support::call_float(rdram, ctx, func_8005AD34, s);
        const std::uint32_t actor = mips::load_u16(rdram, entry + M::actor);
        // The actor number was stored unchecked when the motion started, so it is bounded here
        // before it becomes an address in the state array.
        if (actor >= actors) support::stop(name, "node motion of an actor beyond the count:", actor);
        const gpr state = support::checked(name, mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(actor), S::size);
        // An actor of a kind without the pair has nothing to turn, so its motion is dropped at
        // once and the entry becomes free.
        if (!has_part_pair(mips::lbu(rdram, state + S::kind))) {
            mips::sb(rdram, entry + M::running, 0);
            continue;
        }
        const float from = support::load_float(rdram, entry + M::begin_angle);
        // From 10 towards 50 with t at 0.25 this gives 40 * 0.25 + 10, which is 20. begin_angle
        // stays as it was until the end, so each pass works from the same start.
        const float angle = (target - from) * t + from;
        const gpr model = mips::lw(rdram, state + S::instance);
        // An actor whose model was never made has no parts to pose; its
        // motion still runs its course.
        if (model == 0) continue;
        // Each lookup returns the node and leaves a second word in the frame slot it was given;
        // those words are passed on below as the two descriptions.
        const gpr part1 = support::call(rdram, ctx, func_80050C98, {model, addr(X::motion_part_names[0]), first_word});
        const gpr part2 = support::call(rdram, ctx, func_80050C98, {model, addr(X::motion_part_names[1]), second_word});
        // The fifth argument goes at 16 bytes above the stack pointer, past the room for the four
        // register arguments, where ovl2_func_8009FC28 reads its angle.
        mips::sw(rdram, ctx->r[mips::sp] + 16, support::float_gpr(angle));
        support::call(rdram, ctx, ovl2_func_8009FC28, {part1, part2, mips::lw(rdram, first_word), mips::lw(rdram, second_word)});
    }
}
