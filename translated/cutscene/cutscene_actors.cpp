// The cutscene's actors each frame: every actor's transform from its fixed
// values or its tracks, the world matrices composed up the hierarchy, the
// drawing nodes linked anew, the attached drawables placed, the hidden and
// unseen models taken out of the drawing lists, and the seen ones animated
// with their companions and effect trees.
#include <cstdint>
#include <vector>

#include "animation/animation.h"
#include "assets/assets.h"
#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground_sprites/ground_sprites.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/cutscene.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using A = CutsceneActor;
using C = CutsceneCamera;
using D = CutsceneData;
using F = CutsceneActorFrame;
using G = CutsceneAddresses;
using K = CutsceneModelEntry;
using N = ModelNode;
using S = CutsceneActorState;
using W = CutsceneDrawableEntry;


// The drawing lists hold the actors' nodes and whatever else the frame
// drew; a walk along one that does not end stops here.
constexpr std::uint32_t list_walk_limit = 0x10000;

// Addresses of one actor's records, not copies: writes through them reach the game's memory. The
// instance stays 0 for an actor without a model and must not be used then.
struct Actor {
    gpr descriptor, state;
    bool model;
    gpr instance;  // with a model
    gpr node;      // the instance's node, or the state's own
};

// Looks the records up afresh for each pass. The caller keeps k below the actor count; the checks
// here only prove that the records lie within RDRAM.
Actor actor_at(std::uint8_t* rdram, const char* name, gpr data, std::uint32_t k) {
    Actor a{};
    a.descriptor = support::checked(name, data + D::actor_at(k), A::size);
    a.state = support::checked(name, mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(k), S::size);
    a.model = (mips::lbu(rdram, a.descriptor + A::flags) & A::has_model) != 0;
    if (a.model) {
        a.instance = mips::lw(rdram, a.state + S::instance);
        if (a.instance == 0) support::stop(name, "an actor with a model but no instance:", k);
        // The size given is the offset of the second part, so the check covers the instance's head
        // and its first part, which holds the node.
        support::checked(name, a.instance, ModelInstance::part(1));
        a.node = a.instance + ModelInstance::parts;
    } else {
        a.node = a.state + S::own_node;
    }
    return a;
}

// The kind is a byte from the game's memory and may be as high as 255, while the tables indexed
// with it end at kind 31. Call this before indexing by kind.
std::uint32_t checked_kind(std::uint8_t* rdram, const char* name, gpr state) {
    const std::uint32_t kind = mips::lbu(rdram, state + S::kind);
    if (kind >= K::kinds) support::stop(name, "a kind past the model table's 32:", kind);
    return kind;
}

// The caller sets steps to 0 before a walk and passes the same counter throughout. The limit lets
// 65,536 nodes pass and stops at the next, so a list closed on itself ends with a message instead
// of hanging the frame.
gpr next_in_list(std::uint8_t* rdram, const char* name, gpr node, std::uint32_t& steps) {
    if (++steps > list_walk_limit) support::stop(name, "a drawing list that does not end, after nodes", steps - 1);
    return mips::lw(rdram, support::checked(name, node, N::size) + N::next);
}

// Joins the neighbours of a node found in a list.
void join_neighbours(std::uint8_t* rdram, const char* name, gpr node) {
    // Changes the neighbours alone: the node keeps its own links, and the word that names the
    // list's head is left to the caller. A 0 on either side means the node was at that end.
    const gpr previous = mips::lw(rdram, node + N::previous), next = mips::lw(rdram, node + N::next);
    if (previous != 0) mips::sw(rdram, support::checked(name, previous, N::size) + N::next, next);
    if (next != 0) mips::sw(rdram, support::checked(name, next, N::size) + N::previous, previous);
}

// Linear in the list's length; an empty list gives false.
bool in_list(std::uint8_t* rdram, const char* name, gpr first, gpr node) {
    std::uint32_t steps = 0;
    for (gpr at = first; at != 0; at = next_in_list(rdram, name, at, steps))
        if (at == node) return true;
    return false;
}

// Takes a node out of the top-level list or out of its parent's children.
void remove_node(std::uint8_t* rdram, const char* name, gpr player, gpr node) {
    // The head needs its own case because it is the view's root word, not a neighbour's link, that
    // leads to it. The same holds for first_child below.
    const gpr head = mips::lw(rdram, player + view_record::root);
    if (head == node) {
        mips::sw(rdram, player + view_record::root, mips::lw(rdram, node + N::next));
        return;
    }
    // Membership is proved by walking before any link is changed, so a node that is in neither
    // list leaves both as they were.
    if (in_list(rdram, name, head, node)) {
        join_neighbours(rdram, name, node);
        return;
    }
    // Not at the top level, so the node can only be among its parent's children; without a parent
    // there is nothing to take it out of.
    const gpr parent = mips::lw(rdram, node + N::parent);
    if (parent == 0) return;
    support::checked(name, parent, N::size);
    const gpr first = mips::lw(rdram, parent + N::first_child);
    if (first == node) {
        mips::sw(rdram, parent + N::first_child, mips::lw(rdram, node + N::next));
        return;
    }
    if (in_list(rdram, name, first, node)) join_neighbours(rdram, name, node);
}

}  // namespace

// Builds one actor's local matrix in the order minus pivot, rotation, scale, position plus pivot,
// so that the actor turns and grows about its pivot instead of its origin. It also leaves the
// scale in the actor's state for the cull in ovl2_func_800993F0.
[[gnu::noinline]] void ovl2_func_80098688(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_80098688";
    mips::prologue(name);
    const gpr data = ctx->r[mips::a0];
    // Only the low byte counts as the index. It is not compared with the actor count here, so
    // callers must pass an actor that exists.
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const gpr matrix = ctx->r[mips::a2], progress = ctx->r[mips::a3];
    const support::Frame frame(rdram, ctx, 0x50, 0x4C);
    const gpr scale_at = frame.slot(0x18), angle = frame.slot(0x1C), axis = frame.slot(0x20), pivot_at = frame.slot(0x2C),
              q = frame.slot(0x38);
    // The position goes to a fixed address in the game's memory, not to the stack frame: every
    // call overwrites it, and afterwards it holds the last actor's position in world scale.
    const gpr position_at = addr(F::position);
    const gpr d = support::checked(name, data + D::actor_at(index), A::size);
    const std::uint32_t flags = mips::lbu(rdram, d + A::flags);

    if (flags & A::animated) {
        using translated::cutscene::track;
        // Each component is a track of its own. Position and scale are sampled with place_divisor,
        // axis, angle and pivot with turn_divisor, and only axis and angle pass 1 as the last
        // argument.
        for (std::uint32_t i = 0; i < 3; ++i)
            track(rdram, ctx, data, d, A::position + 4 * i, position_at + vec3::component(i), progress, F::place_divisor, 0);
        track(rdram, ctx, data, d, A::scale, scale_at, progress, F::place_divisor, 0);
        for (std::uint32_t i = 0; i < 3; ++i)
            track(rdram, ctx, data, d, A::axis + 4 * i, axis + vec3::component(i), progress, F::turn_divisor, 1);
        track(rdram, ctx, data, d, A::angle, angle, progress, F::turn_divisor, 1);
        for (std::uint32_t i = 0; i < 3; ++i)
            track(rdram, ctx, data, d, A::pivot + 4 * i, pivot_at + vec3::component(i), progress, F::turn_divisor, 0);
    } else {
        // For an actor that is not animated the same fields hold the values themselves, not
        // tracks, and are copied as raw words without a float conversion.
        for (std::uint32_t i = 0; i < 3; ++i) {
            mips::sw(rdram, position_at + vec3::component(i), mips::lw(rdram, d + A::position + 4 * i));
            mips::sw(rdram, axis + vec3::component(i), mips::lw(rdram, d + A::axis + 4 * i));
            mips::sw(rdram, pivot_at + vec3::component(i), mips::lw(rdram, d + A::pivot + 4 * i));
        }
        mips::sw(rdram, scale_at, mips::lw(rdram, d + A::scale));
        mips::sw(rdram, angle, mips::lw(rdram, d + A::angle));
    }

    // Position and pivot are both brought to world scale before they are added below; scaling one
    // alone would shift the actor. With a world_scale of 0.01, a position of 200 becomes 2.
    const float world = support::image_float(rdram, F::world_scale);
    float position[3], pivot[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        position[i] = support::load_float(rdram, position_at + vec3::component(i)) * world;
        support::store_float(rdram, position_at + vec3::component(i), position[i]);
        pivot[i] = support::load_float(rdram, pivot_at + vec3::component(i)) * world;
    }

    const gpr state = support::checked(name, mips::lw(rdram, addr(G::actor_states)) + S::size * static_cast<gpr>(index), S::size);
    const std::uint32_t kind = mips::lbu(rdram, state + S::kind);
    float scale = support::load_float(rdram, scale_at);
    if (flags & A::has_model) {
        // Only a model's kind indexes the table, so the kind of an actor without a model is not
        // limited here.
        if (kind >= K::kinds) support::stop(name, "a kind past the model table's 32:", kind);
        const float kind_scale = support::image_float(rdram, K::at(kind) + K::scale);
        // The comparison gives 1 when either of the first two bytes differs from the prefix. With
        // a scale of 4, a factor of 0.5 and a kind scale of 3, such a name gets 4 * 0.5 * 3 = 6,
        // or 2 if the kind scale is 0, which here means none. A name with the prefix gets the
        // kind's 3 and ignores its own scale.
        if (support::call(rdram, ctx, ovl2_func_800A026C, {d + A::name, addr(G::name_prefix), 2}) == 1) {
            scale *= support::image_float(rdram, F::scale_factor);
            if (kind_scale != 0.0f) scale *= kind_scale;
        } else {
            scale = kind_scale;
        }
    } else {
        // Without a model the actor's own scale value is dropped, even when it was sampled from a
        // track.
        scale = support::image_float(rdram, F::plain_scale);
    }
    // Multiplied by the model's radius_scale in ovl2_func_800993F0, this gives the radius for the
    // visibility test, so it must be written for every actor before that test runs.
    support::store_float(rdram, state + S::frame_scale, scale);

    support::call(rdram, ctx, func_800180B0, {matrix, support::float_gpr(-pivot[0]), support::float_gpr(-pivot[1]), support::float_gpr(-pivot[2])});
    // The half turn comes before the actor's own rotation, so it turns the model within its own
    // axes and leaves the direction of the actor's axis alone.
    if (kind == F::turned_kinds[0] || kind == F::turned_kinds[1]) support::call(rdram, ctx, func_80017F78, {matrix, support::float_gpr(F::half_turn)});
    support::call(rdram, ctx, func_800183D4, {q, axis, mips::lw(rdram, angle)});
    support::call(rdram, ctx, func_80018768, {matrix, q});
    support::call(rdram, ctx, func_80017E80, {matrix, support::float_gpr(scale), support::float_gpr(scale), support::float_gpr(scale)});
    if (kind == F::twice_scaled_kind) {
        const gpr extra = mips::lw(rdram, addr(F::extra_scale));
        support::call(rdram, ctx, func_80017E80, {matrix, extra, extra, extra});
    }
    // Adding the pivot back undoes the first step: with no rotation and a scale of 1, a pivot of 5
    // and a position of 2 give -5 + 7 = 2, the plain position.
    support::call(rdram, ctx, func_80017E4C,
                  {matrix, support::float_gpr(position[0] + pivot[0]), support::float_gpr(position[1] + pivot[1]), support::float_gpr(position[2] + pivot[2])});
    ctx->r[mips::v0] = matrix;
}

// Climbs from each model to its topmost ancestor, then multiplies the matrices from the top down.
// It needs the local matrices of all actors finished and the parent links in place. Actors without
// a model keep the matrix func_80017E0C leaves, and a position of zero.
[[gnu::noinline]] void ovl2_func_8009A87C(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_8009A87C";
    mips::prologue(name);
    const gpr data = ctx->r[mips::a0];
    const support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t count = translated::cutscene::actor_count(rdram, name, data);
    std::vector<gpr> chain;
    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        const gpr world = a.state + S::world_matrix;
        support::call(rdram, ctx, func_80017E0C, {world});
        if (!a.model) {
            for (std::uint32_t i = 0; i < 3; ++i) support::store_float(rdram, a.state + S::world_position + vec3::component(i), 0.0f);
            continue;
        }
        // The one vector serves all actors, so it must be emptied for each.
        chain.clear();
        chain.push_back(a.instance + ModelInstance::matrix);
        // Parent links that close on themselves would walk for ever: no
        // chain is longer than the actors.
        for (gpr p = mips::lw(rdram, a.node + N::parent); p != 0; p = mips::lw(rdram, p + N::parent)) {
            // The chain counts the actor itself, so a sound one has at most as many entries as
            // there are actors. With 3 actors, sizes 1 to 3 pass and a fourth entry followed by
            // yet another parent stops.
            if (chain.size() > count) support::stop(name, "parent links that form a cycle, from actor", k);
            chain.push_back(support::checked(name, p, N::size) + N::matrix);
        }
        // Backwards, because the chain was gathered from the actor upwards: for a model under P
        // under Q it holds model, P, Q and is applied as Q, P, model.
        for (auto m = chain.rbegin(); m != chain.rend(); ++m) support::call(rdram, ctx, func_80013C14, {world, *m, world});
        // The translation is kept apart as the centre for the visibility test.
        for (std::uint32_t i = 0; i < 3; ++i)
            mips::sw(rdram, a.state + S::world_position + vec3::component(i), mips::lw(rdram, world + mtx43::translation(i)));
    }
}

// Works in full passes over the actors, since each pass needs the one before finished for all of
// them: a parent may have a higher index than its child, and a node can be taken out only once
// every list is built.
[[gnu::noinline]] void ovl2_func_800993F0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* name = "ovl2_func_800993F0";
    mips::prologue(name);
    const gpr player = ctx->r[mips::a0], data = ctx->r[mips::a1], progress_bits = ctx->r[mips::a2], step_bits = ctx->r[mips::a3];
    const support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr local = frame.slot(0x18), seen = frame.slot(0x3C);
    const std::uint32_t count = translated::cutscene::actor_count(rdram, name, data);

    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        // A model's transform goes to its instance, any other actor's to the matrix in its state.
        const gpr destination = a.model ? a.instance + ModelInstance::matrix : a.state + S::own_matrix;
        support::call(rdram, ctx, ovl2_func_80098688, {data, k, destination, progress_bits});
    }
    // Must come before the links are cleared: it climbs the parent links as they stood on entry.
    // Run between the clearing and the linking, it would find no parents and leave each model at
    // its local transform.
    support::call(rdram, ctx, ovl2_func_8009A87C, {data});

    // All links are cleared before any is made. Clearing and linking in one pass would wipe the
    // children already hung on a parent with a higher index.
    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        mips::sw(rdram, a.node + N::next, 0);
        mips::sw(rdram, a.node + N::previous, 0);
        mips::sw(rdram, a.node + N::parent, 0);
        // A model's node keeps its first_child; only a plain actor's child list is rebuilt from
        // nothing.
        if (!a.model) mips::sw(rdram, a.node + N::first_child, 0);
    }

    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        const std::uint32_t parent = mips::lbu(rdram, a.descriptor + A::flags) & A::parent_mask;
        // Pushed in front of whatever the view's list already holds, so actors without a parent
        // end up in reverse order: 0 and then 1 give root, 1, 0, old head.
        if (parent == A::no_parent) {
            const gpr head = mips::lw(rdram, player + view_record::root);
            mips::sw(rdram, a.node + N::next, head);
            if (head != 0) mips::sw(rdram, support::checked(name, head, N::size) + N::previous, a.node);
            mips::sw(rdram, a.node + N::previous, 0);
            mips::sw(rdram, player + view_record::root, a.node);
            continue;
        }
        // The parent is a number from the cutscene's data; with 63 actors, 62 is the last one
        // accepted.
        if (parent >= count) support::stop(name, "a parent at or beyond the actor count:", parent);
        // Children always hang on the node in the parent's state, never on a model instance's
        // node.
        const gpr parent_node = actor_at(rdram, name, data, parent).state + S::own_node;
        mips::sw(rdram, a.node + N::parent, parent_node);
        gpr last = mips::lw(rdram, parent_node + N::first_child);
        if (last == 0) {
            mips::sw(rdram, parent_node + N::first_child, a.node);
            mips::sw(rdram, a.node + N::previous, 0);
            continue;
        }
        // Children are appended, unlike the top level, so siblings keep the actors' order. Each
        // append walks the whole list, and the cost grows with the square of a parent's children.
        std::uint32_t steps = 0;
        for (gpr next = next_in_list(rdram, name, last, steps); next != 0; next = next_in_list(rdram, name, last, steps)) last = next;
        mips::sw(rdram, last + N::next, a.node);
        mips::sw(rdram, a.node + N::previous, last);
    }

    // Runs before the visibility test, so a drawable is handed on even when its model turns out to
    // be out of view; only the hidden flag holds it back.
    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        if (!a.model || mips::lbu(rdram, a.state + S::hidden) != 0 ||
            (mips::lbu(rdram, a.state + S::kind_flags) & S::with_drawable) == 0)
            continue;
        const gpr entry = addr(W::at(checked_kind(rdram, name, a.state)));
        support::call(rdram, ctx, func_80051578, {local, a.state + S::world_matrix});
        const gpr x = local + OrientationFrame::position + vec3::x, z = local + OrientationFrame::position + vec3::z;
        // The offsets are added to the placed frame's x and z as they are, without being turned by
        // the actor's rotation. Only the copy in the stack frame changes, not the actor's world
        // matrix.
        support::store_float(rdram, x, support::load_float(rdram, x) + support::load_float(rdram, entry + W::offset_x));
        support::store_float(rdram, z, support::load_float(rdram, z) + support::load_float(rdram, entry + W::offset_z));
        support::call(rdram, ctx, func_80060948, {addr(G::frame_lists + 4), player, local, mips::lw(rdram, a.state + S::drawable)});
    }

    const float progress = support::gpr_float(progress_bits);
    for (std::uint32_t k = 0; k < count; ++k) {
        const Actor a = actor_at(rdram, name, data, k);
        // Actors without a model have nothing to cull and stay linked, which keeps their children
        // reachable.
        if (!a.model) continue;
        const gpr model = support::checked(name, mips::lw(rdram, a.instance + ModelInstance::model), ModelRecord::size);
        // A frame scale of 2 and a radius_scale of 1.5 give a radius of 3.
        const float radius =
            support::load_float(rdram, a.state + S::frame_scale) * support::load_float(rdram, model + ModelRecord::radius_scale);
        // The fifth argument travels on the stack at sp + 16, where the callee looks for it, so it
        // must be stored before the call.
        mips::sw(rdram, ctx->r[mips::sp] + 16, seen);
        const gpr visible = support::call(rdram, ctx, func_8001780C,
                                          {player, player + view_record::matrix, a.state + S::world_position, support::float_gpr(radius)});
        // Being taken out lasts for this frame alone, as the next one links every actor again.
        // Leaving the loop here also spares an unseen model its animation, companion and effect
        // tree.
        if (visible == 0 || mips::lbu(rdram, a.state + S::hidden) != 0) {
            remove_node(rdram, name, player, a.node);
            continue;
        }
        const gpr list = mips::lw(rdram, a.state + S::animation_list);
        // The loaded handle is a full register value, so it is cut to its 32 bits before it is
        // compared with the marker.
        if (mips::lo32(list) != S::no_handle) {
            // This routine takes its floats in f12 and f14 and returns in f0, so it is called
            // directly with those registers set. The phase follows from the progress and not from
            // the time step, so it needs no state from the frame before.
            mips::set_fpr_s(ctx, 12, progress * support::load_float(rdram, a.state + S::animation_speed));
            mips::set_fpr_s(ctx, 14, support::image_float(rdram, F::animation_period));
            func_80017DC0(rdram, ctx);
            const float phase = mips::fpr_s(ctx, 0);
            support::call(rdram, ctx, func_8007AA48, {list, support::float_gpr(phase)});
            support::call(rdram, ctx, func_8007AEA8, {list});
        }
        if (mips::lbu(rdram, a.state + S::kind_flags) & S::with_companion)
            support::call(rdram, ctx, func_8004B780,
                          {mips::lw(rdram, a.state + S::companion), mips::lw(rdram, addr(G::camera_result)), support::float_gpr(F::companion_rate)});
        // An effect tree runs only when the state has no single_instance. Unlike the animation it
        // advances by the frame's time step.
        if (mips::lw(rdram, a.state + S::single_instance) == 0 && mips::lbu(rdram, a.state + S::effect_tree) != S::no_tree) {
            support::call(rdram, ctx, func_800676E0, {a.state + S::effect_tree, a.instance, step_bits});
            support::call(rdram, ctx, func_80066428, {a.state + S::effect_tree, a.instance, addr(C::view_link)});
        }
    }
}
