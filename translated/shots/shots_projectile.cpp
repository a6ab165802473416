/*
 * Runs a ballistic shot, drawn as a sprite with two trailing copies, as a game task driven by
 * messages. Creation fills a heap block with the shot's state, and later messages find it through
 * the task record. A step moves the shot, looks along its coming path for the nearest blocker and
 * failing that compares it with the ground; on contact it sends a hit, lets the blast reach other
 * blockers and ends the task. The has_hit flag set there decides whether the end message brings
 * the explosion and its sound. Drawing links the block's three sprite nodes into the view's list.
 */
#include <cmath>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;
using P = ProjectileData;
using N = PointSpriteNode;
using K = ProjectileConstants;

namespace {

constexpr const char* handler_name = "func_80055338";
constexpr const char* blast_name = "func_800551AC";

// The handler's frame: the callees' words, the hit query (position, six
// words, the velocity), the segment, the one result area of every test,
// the hit record, the list cursor and a zero vector.
constexpr std::int32_t frame_size = 0xC0;
constexpr std::int32_t query_slot = 0x28;
constexpr std::int32_t segment_slot = 0x58;
constexpr std::int32_t result_slot = 0x68;
constexpr std::int32_t hit_slot = 0x98;
constexpr std::int32_t cursor_slot = 0xA8;
constexpr std::int32_t zero_slot = 0xB0;
constexpr std::int32_t ra_slot = 0xBC;

constexpr std::uint32_t ground_sample_none = 0;
constexpr std::uint32_t effect_ground_kind = 1;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
gpr fb(float v) { return support::float_gpr(v); }

void set_f12_f14(RegisterContext* ctx, float x, float z) {
    mips::set_fpr_s(ctx, 12, x);
    mips::set_fpr_s(ctx, 14, z);
}

// The handle of every task of the blocker list in turn, with its model
// instance (0 for none); stops on a list that loops.
template <typename Visit>
void each_blocker(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr cursor, Visit visit) {
    const std::uint32_t head = mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list));
    std::uint32_t steps = 0;
    for (std::uint32_t h = mips::lo32(support::call(rdram, ctx, func_80036FF8, {head, cursor})) & 0xFFFF; h != no_task;
         h = mips::lo32(support::call(rdram, ctx, func_800362C4, {cursor})) & 0xFFFF) {
        // More entries than task slots means the list runs in a circle. The result of visit is
        // ignored, so a visitor can pass over a task but cannot end the walk early.
        if (++steps > GameTaskSlotTable::slot_count) support::stop(routine, "blocker list loops at slot", h);
        const gpr record = support::call(rdram, ctx, func_8003750C, {h});
        // An ended task's slot holds no record: nothing to hit there.
        if (record == 0) continue;
        const gpr instance = mips::lw(rdram, support::checked(routine, record, GameTaskRecord::size) + GameTaskRecord::instance);
        visit(h, instance);
    }
}

// Without memory the task is ended and its data word is not set. Otherwise the order matters: node
// 0 must be finished before it is copied to the other two, and the task joins the list of shots
// last, when its block is complete.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr A) {
    const gpr D = support::call(rdram, ctx, func_800020C0, {P::size, 0});
    if (!support::allocated(handler_name, D, P::size)) {
        support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
        return;
    }
    mips::sw(rdram, task + GameTaskRecord::data, D);
    A = support::checked(handler_name, A, SpawnArgs::size);
    const gpr F = support::checked(handler_name, mips::lw(rdram, A + SpawnArgs::frame), FiringFrame::size);

    const gpr n0 = D + P::node(0);
    mips::sh(rdram, n0 + N::flags, N::sprite_flags);
    for (std::uint32_t c = 0; c < 4; ++c) mips::sb(rdram, n0 + N::colour + c, 0xFF);
    for (std::uint32_t f : {N::z, N::y, N::x, N::word_2a, N::word_28}) mips::sh(rdram, n0 + f, 0);
    mips::sh(rdram, n0 + N::texture, mips::lhu(rdram, mips::addr(ShotGlobals::sprite_texture)));

    const float size = lf(rdram, A + SpawnArgs::scale);
    sf(rdram, n0 + N::height, size);
    sf(rdram, n0 + N::width, size);
    const float divisor = k(rdram, K::launch_divisor);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float v = lf(rdram, F + FiringFrame::velocity + 4 * c);
        sf(rdram, D + P::velocity + 4 * c, v);
        // The shot starts ahead of the firing position by v / divisor: a velocity of 60 and a
        // divisor of 30 would put it 2 units ahead.
        sf(rdram, D + P::position + 4 * c, lf(rdram, F + FiringFrame::position + 4 * c) + v / divisor);
    }
    sf(rdram, D + P::size_value, size);

    support::call(rdram, ctx, func_80013944, {D + P::node(1), n0, N::size});
    support::call(rdram, ctx, func_80013944, {D + P::node(2), n0, N::size});
    for (std::uint32_t c = 0; c < 3; ++c) {
        const std::uint32_t p = mips::lw(rdram, D + P::position + 4 * c);
        mips::sw(rdram, D + P::trail1 + 4 * c, p);
        mips::sw(rdram, D + P::trail2 + 4 * c, p);
    }
    const auto trail_node = [&](std::uint32_t i, std::uint32_t multiplier, std::uint32_t alpha) {
        const gpr n = D + P::node(i);
        const float m = k(rdram, multiplier);
        // Both sizes derive from node 0 and not from each other. The alphas passed below are 192
        // and 96 of 255, about 75% and 38%, so the trail fades towards its end.
        sf(rdram, n + N::width, lf(rdram, n0 + N::width) * m);
        sf(rdram, n + N::height, lf(rdram, n0 + N::height) * m);
        mips::sb(rdram, n + N::alpha, alpha);
    };
    trail_node(1, K::trail1_size, 0xC0);
    trail_node(2, K::trail2_size, 0x60);
    sf(rdram, D + P::size_copy1, size);
    sf(rdram, D + P::size_copy2, size);

    mips::sh(rdram, D + P::power, mips::lhu(rdram, A + SpawnArgs::power));
    mips::sh(rdram, D + P::owner, mips::lhu(rdram, A + SpawnArgs::owner));
    mips::sb(rdram, D + P::type_code, mips::lbu(rdram, A + SpawnArgs::type_byte));
    sf(rdram, D + P::age, 0.0f);
    sf(rdram, D + P::blast_radius, k(rdram, K::blast_radius));
    mips::sb(rdram, D + P::has_hit, 0);
    support::call(rdram, ctx, func_80035A54,
                  {mips::lhu(rdram, mips::addr(ObjectListHeads::at(ObjectListHeads::shots))), task});
}

void step(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, float dt, const support::Frame& frame) {
    const float w = k(rdram, K::trail_weight);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float p = lf(rdram, D + P::position + 4 * c) + lf(rdram, D + P::velocity + 4 * c) * dt;
        sf(rdram, D + P::position + 4 * c, p);
        // A trail point keeps the share w of its lag, and the second follows the first one's new
        // place. With w 0.5, p 10, trail1 6 and trail2 4, they become 8 and 6. The share does not
        // depend on dt.
        const float t1 = p + w * (lf(rdram, D + P::trail1 + 4 * c) - p);
        sf(rdram, D + P::trail1 + 4 * c, t1);
        sf(rdram, D + P::trail2 + 4 * c, t1 + w * (lf(rdram, D + P::trail2 + 4 * c) - t1));
    }
    // Gravity comes after the move, so this step flew with the old velocity, while the segment
    // below starts at the new position and uses the new velocity. With an equal dt that segment is
    // exactly the next step's path, so a model is found before the shot passes into it.
    sf(rdram, D + P::velocity + 4, lf(rdram, D + P::velocity + 4) + k(rdram, K::gravity) * dt);

    const gpr query = frame.slot(query_slot), segment = frame.slot(segment_slot), result = frame.slot(result_slot);
    const float owner_age = k(rdram, K::owner_age);
    const float query_words[6] = {0.0f, 0.0f, owner_age, 0.0f, 0.0f, 0.0f};
    for (std::uint32_t c = 0; c < 3; ++c) {
        mips::sw(rdram, query + 4 * c, mips::lw(rdram, D + P::position + 4 * c));
        mips::sw(rdram, query + 0x24 + 4 * c, mips::lw(rdram, D + P::velocity + 4 * c));
        sf(rdram, segment + 4 * c, lf(rdram, D + P::velocity + 4 * c) * dt);
    }
    for (std::uint32_t i = 0; i < 6; ++i) sf(rdram, query + 0x0C + 4 * i, query_words[i]);

    const std::uint32_t skip = lf(rdram, D + P::age) < owner_age ? mips::lhu(rdram, D + P::owner) : no_task;
    // Hits at or beyond farthest_hit do not count, and of two equally far the first in the list
    // stays, because the comparison is strict.
    float best = k(rdram, K::farthest_hit);
    std::uint32_t hit = no_task;
    each_blocker(rdram, ctx, handler_name, frame.slot(cursor_slot), [&](std::uint32_t h, gpr instance) {
        if (h == skip || instance == 0) return;
        if (support::call(rdram, ctx, func_8005F388, {instance, query, segment, result}) == 0) return;
        const float f = lf(rdram, result + 0x18);
        if (f < best) {
            best = f;
            hit = h;
        }
    });

    if (hit == no_task) {
        const float x = lf(rdram, D + P::position), z = lf(rdram, D + P::position + 8);
        set_f12_f14(ctx, x, z);
        ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
        ctx->r[mips::a3] = ground_sample_none;
        support::call(rdram, ctx, func_8005C7E0, {});
        const float g = mips::fpr_s(ctx, 0);
        // y grows downwards, so a smaller y is still in the air. Otherwise the shot is put onto
        // the ground, which places the effects, the blast and the end sound at that height.
        if (lf(rdram, D + P::position + 4) < g) return;
        sf(rdram, D + P::position + 4, g);
        // The ground call may change f12, f14 and a2, so they are loaded again.
        set_f12_f14(ctx, x, z);
        ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
        const gpr kind = support::call(rdram, ctx, func_8005E338, {});
        if (mips::lo32(kind) == effect_ground_kind) {
            // The fifth and sixth arguments go onto the stack, behind the 16 bytes that the
            // calling convention reserves for a0 to a3.
            mips::sw(rdram, frame.slot(16), fb(k(rdram, K::ground_effect_a)));
            mips::sw(rdram, frame.slot(20), fb(k(rdram, K::ground_effect_b)));
            support::call(rdram, ctx, func_8006C388, {D + P::position, fb(0.6f), fb(1.2f), fb(1.0f)});
        }
    } else {
        const std::uint32_t owner = mips::lhu(rdram, D + P::owner);
        const bool cutscene = mips::lbu(rdram, mips::addr(game_cutscene_active)) != 0;
        const std::uint32_t player = mips::lo32(support::call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
        // Only direct hits are counted, outside cutscenes and when the owner is the handle
        // func_800613C4 gives for 0; blast hits do not pass here.
        if (!cutscene && owner == player) support::store(rdram, player_hit_count, support::load(rdram, player_hit_count) + 1);
        const gpr R = frame.slot(hit_slot);
        mips::sh(rdram, R + HitRecord::sender, mips::lhu(rdram, task + GameTaskRecord::own));
        mips::sh(rdram, R + HitRecord::owner, owner);
        mips::sh(rdram, R + HitRecord::kind, mips::lbu(rdram, D + P::type_code));
        mips::sh(rdram, R + HitRecord::amount, mips::lhu(rdram, D + P::power));
        mips::sw(rdram, R + HitRecord::detail, result);
        support::call(rdram, ctx, func_80035CAC, {hit, task_msg_hit, R});
        mips::sb(rdram, D + P::has_hit, 1);
    }
    if (lf(rdram, D + P::blast_radius) > 0.0f) {
        // A task struck directly is left out of the blast, so it is not hurt twice; after ground
        // contact hit is no_task and nobody is left out. Ground contact without a blast radius
        // leaves has_hit at 0, and the shot ends without explosion or sound.
        support::call(rdram, ctx, func_800551AC, {D, hit});
        mips::sb(rdram, D + P::has_hit, 1);
    }
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
}

// Writes the node's place as whole numbers relative to the camera: point 12.5, camera 10 and scale
// 4 give 10. A node has one pair of links, so it can stand in one list at a time.
void push_sprite(std::uint8_t* rdram, gpr list, gpr node, gpr point, gpr camera, float scale) {
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float d = (lf(rdram, point + 4 * c) - lf(rdram, camera + 4 * c)) * scale;
        mips::sh(rdram, node + N::x + 2 * c, mips::trunc_w_s(d) & 0xFFFF);
    }
    const gpr head = mips::lw(rdram, list + PointSpriteList::head);
    mips::sw(rdram, node + N::next, head);
    if (head != 0) mips::sw(rdram, support::checked(handler_name, head, N::size) + N::previous, node);
    mips::sw(rdram, node + N::previous, 0);
    mips::sw(rdram, list + PointSpriteList::head, node);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr C, const support::Frame&) {
    C = support::checked(handler_name, C, ViewDrawContext::point_sprites + 4);
    const gpr seen = support::call(rdram, ctx, func_8001780C, {mips::lw(rdram, C + ViewDrawContext::view), 0, D + P::position, fb(0.5f)}, {0});
    if (seen == 0) return;
    const float scale = k(rdram, K::sprite_scale);
    const gpr list = support::checked(handler_name, mips::lw(rdram, C + ViewDrawContext::point_sprites), PointSpriteList::head + 4);
    const gpr camera = C + ViewDrawContext::frame;
    // Each push goes to the head, so the list afterwards reads trail2, trail1, shot.
    push_sprite(rdram, list, D + P::node(0), D + P::position, camera, scale);
    push_sprite(rdram, list, D + P::node(1), D + P::trail1, camera, scale);
    push_sprite(rdram, list, D + P::node(2), D + P::trail2, camera, scale);
}

// A task ended before any contact leaves no explosion and no sound. Type 8 has a sound and value
// of its own; every other type, not just 9, gets the second pair.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D, const support::Frame& frame) {
    if (mips::lbu(rdram, D + P::has_hit) == 0) return;
    support::call(rdram, ctx, func_8006A0B4, {D + P::position, fb(1.0f)});
    const gpr zero = frame.slot(zero_slot);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, zero + 4 * c, 0.0f);
    const bool eight = mips::lbu(rdram, D + P::type_code) == 8;
    const float value = k(rdram, eight ? K::sound_value_8 : K::sound_value_9);
    support::call(rdram, ctx, func_800864BC, {0, D + P::position, zero, fb(24.0f)},
                  {fb(value), 0, eight ? K::sound_8 : K::sound_9, 0x78, 0x50});
}

// The radius is replaced, and 0 turns the blast off in step. Power is multiplied, so its changes
// build up: 40 times 1.5 is 60, and the same again 90, as far as power_limit allows.
void change(std::uint8_t* rdram, gpr D, gpr X) {
    X = support::checked(handler_name, X, ShotChange::flag + 1);
    const std::int16_t what = static_cast<std::int16_t>(mips::lhu(rdram, X + ShotChange::change));
    if (what == ShotChange::blast_radius) sf(rdram, D + P::blast_radius, lf(rdram, X + ShotChange::value));
    if (what == ShotChange::power) {
        float v = lf(rdram, X + ShotChange::value) * static_cast<float>(mips::lhu(rdram, D + P::power));
        const float limit = k(rdram, K::power_limit);
        if (v > limit) v = limit;
        mips::sh(rdram, D + P::power, mips::trunc_u_s(v, k(rdram, K::power_threshold)) & 0xFFFF);
    }
}

}  // namespace

// v0 is 1 on every return. It is set before the early returns and again at the end, because the
// routines called in between may leave their own results there.
[[gnu::noinline]] void func_80055338(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    ctx->r[mips::v0] = 1;
    // The subtraction is unsigned, so message 0 wraps to a huge number and leaves along with 12
    // and above; 1 to 11 go on.
    if (message - 1 > 10) return;
    const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
    if (message == task_msg_create) {
        create(rdram, ctx, record, argument);
        ctx->r[mips::v0] = 1;
        return;
    }
    const gpr data = mips::lw(rdram, record + GameTaskRecord::data);
    // A creation that found no memory left no block: the task only ends.
    if (data == 0) return;
    const gpr D = support::checked(handler_name, data, P::size);
    switch (message) {
        case task_msg_end: end(rdram, ctx, D, frame); break;
        case task_msg_step: {
            const float dt = lf(rdram, support::checked(handler_name, argument, 4));
            step(rdram, ctx, record, D, dt, frame);
            break;
        }
        case task_msg_draw: draw(rdram, ctx, D, argument, frame); break;
        case task_msg_change: change(rdram, D, argument); break;
        case task_msg_query:
            mips::sh(rdram, support::checked(handler_name, argument, ShotQuery::answer + 2) + ShotQuery::answer, P::query_answer);
            break;
        default: break;
    }
    ctx->r[mips::v0] = 1;
}

// Takes the shot's block in a0 and the handle to leave out in a1. The radius must be above zero,
// which step checks before calling, since the falloff divides by it.
[[gnu::noinline]] void func_800551AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(blast_name);
    const gpr D = support::checked(blast_name, ctx->r[mips::a0], P::size);
    const std::uint32_t left_out = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    constexpr std::int32_t size = 0x48, R_slot = 0x18, centre_slot = 0x28, cursor = 0x38, ra = 0x44;
    support::Frame frame(rdram, ctx, size, ra);
    const gpr R = frame.slot(R_slot), centre = frame.slot(centre_slot);
    // no_task as sender and owner credits the blast to nobody. One record serves all targets, and
    // only the amount changes between sends.
    mips::sh(rdram, R + HitRecord::sender, no_task);
    mips::sh(rdram, R + HitRecord::owner, no_task);
    mips::sh(rdram, R + HitRecord::kind, K::blast_kind);
    mips::sw(rdram, R + HitRecord::detail, 0);
    const float threshold = k(rdram, K::blast_threshold);
    each_blocker(rdram, ctx, blast_name, frame.slot(cursor), [&](std::uint32_t h, gpr instance) {
        if (h == left_out || instance == 0) return;
        support::call(rdram, ctx, func_8005F6BC, {instance, centre});
        float s = 0.0f;
        for (std::uint32_t c = 0; c < 3; ++c) {
            const float d = lf(rdram, centre + 4 * c) - lf(rdram, D + P::position + 4 * c);
            s += d * d;
        }
        const float r = lf(rdram, D + P::blast_radius);
        // Comparing squares saves the root for targets out of reach. The distance runs to the
        // centre, so a large model whose centre lies outside is spared even if its edge is near.
        if (!(s <= r * r)) return;
        // The falloff is the root of the remaining share: radius 10 and distance 7.5 give
        // sqrt(0.25) = 0.5, so power 40 hits for 20. At the centre it is 1; exactly at the edge a
        // hit with amount 0 is still sent.
        const float f = std::sqrt((r - std::sqrt(s)) / r);
        const float amount = static_cast<float>(mips::lhu(rdram, D + P::power)) * f;
        mips::sh(rdram, R + HitRecord::amount, mips::trunc_u_s(amount, threshold) & 0xFFFF);
        support::call(rdram, ctx, func_80035CAC, {h, task_msg_hit, R});
    });
}
