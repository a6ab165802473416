// What a craft's weapon aims at: of the members of the aimable groups, those
// inside a distance band and a cone ahead of the craft (and, asked, only
// below or above its level), scored by distance weighted by how far off the
// axis they lie; a target already held wins as soon as it passes. The aim
// point leads a moving target by the shot's flight time.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "collision/collision.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_objects/object_vectors.h"
#include "mission_player/mission_floats.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/mission_kinds.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using G = AimTargetGroups;
using translated::mission_player::image;
using translated::mission_player::load3;
using translated::mission_player::store3;
using translated::mission_player::V3;

namespace {

constexpr const char* routine = "ovl0_func_800A7A58";

// The frame: the walk's cursor and the vectors the callees read.
constexpr std::int32_t frame_size = 0x70;
constexpr std::int32_t cursor_slot = 0x20;
constexpr std::int32_t p_slot = 0x28;  // the candidate's position
constexpr std::int32_t u_slot = 0x34;  // the direction to it
constexpr std::int32_t ra_slot = 0x6C;

// Reads the float result register, which the next call may overwrite, so it has to be read
// directly after the call whose result is wanted.
float f0_of(RegisterContext* ctx) { return mips::fpr_s(ctx, 0); }

}  // namespace

// Returns the chosen member's handle in v0, or no_task when nothing passes, in which case the out
// vector is left unwritten. The walk covers the groups in list order and keeps the lowest score
// seen so far; floats arrive as bit patterns in a3 and in the stack arguments.
[[gnu::noinline]] void ovl0_func_800A7A58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    // The 36 bytes are three vectors: the position at 0, the axis at 0x0C and the up vector at
    // 0x18.
    const gpr frame_at = support::checked(routine, ctx->r[mips::a0], 36);
    const gpr out = support::checked(routine, ctx->r[mips::a1], 12);
    const std::uint32_t held = lo32(ctx->r[mips::a2]) & 0xFFFF;
    const float range = support::gpr_float(ctx->r[mips::a3]);
    const float min_cosine = support::gpr_float(support::stack_arg(rdram, ctx, 0));
    const float speed = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    const std::uint32_t side = lo32(support::stack_arg(rdram, ctx, 2)) & 0xFF;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr cursor = frame.slot(cursor_slot), p_at = frame.slot(p_slot), u_at = frame.slot(u_slot);
    const gpr axis = frame_at + 0x0C, up = frame_at + 0x18;

    const float near = range * image(rdram, G::near_scale);
    const float far = range * image(rdram, G::far_scale);
    const V3 pos = load3(rdram, frame_at), ax = load3(rdram, axis);
    // Distance and angle are measured from a point set back by near along the axis. With near 5,
    // the craft at the origin and the axis +z, o is (0, 0, -5), so a target at z = 20 lies 25
    // away.
    const V3 o{pos.x - near * ax.x, pos.y - near * ax.y, pos.z - near * ax.z};

    std::uint32_t best = no_task;
    float best_score = 0.0f;
    bool ended = false;
    for (std::uint32_t n = 0;; ++n) {
        // The bound ends a list without an end mark; what was found up to then still counts.
        if (n == ObjectListHeads::count) {
            std::printf("[aesk] %s: the aim target group list at 0x%08X has no end mark in %u entries; the rest is not searched\n",
                        routine, G::address, ObjectListHeads::count);
            std::fflush(stdout);
            break;
        }
        const std::uint32_t g = mips::lhu(rdram, addr(G::address + 2 * n));
        if (g == G::end_mark) break;
        // Such a number would index past the head array, so this entry alone is passed over.
        if (g >= ObjectListHeads::count) {
            std::printf("[aesk] %s: aim target group %u is past the %u task groups; it is not searched\n", routine, g,
                        ObjectListHeads::count);
            std::fflush(stdout);
            continue;
        }
        const std::uint32_t head = mips::lhu(rdram, addr(ObjectListHeads::at(g)));
        if (head == no_task) continue;
        if (head >= GameTaskSlotTable::slot_count) support::stop(routine, "an aim target group's head is outside the slot table:", head);
        // In the callback, true goes on to the next member and false ends the walk. Since false
        // leaves this group only, ended carries the stop to the outer loop.
        translated::mission_objects::walk_group(rdram, ctx, routine, head, cursor, [&](gpr h, gpr rec) {
            if ((mips::lhu(rdram, rec + GameTaskRecord::flags) & G::skipped_task_flag) != 0) return true;
            const gpr block_word = mips::lw(rdram, rec + GameTaskRecord::object);
            // A task without a position block has nothing to aim at.
            if (lo32(block_word) == 0) return true;
            const gpr block = support::checked(routine, block_word, G::block_velocity + 12);
            const gpr instance = mips::lw(rdram, rec + GameTaskRecord::instance);
            if (lo32(instance) != 0) {
                support::call(rdram, ctx, func_8005F6BC, {instance, p_at});
            } else {
                store3(rdram, p_at, load3(rdram, block));
            }
            const V3 p = load3(rdram, p_at);
            store3(rdram, u_at, {p.x - o.x, p.y - o.y, p.z - o.z});
            support::call(rdram, ctx, func_800188A4, {u_at});
            const float d = f0_of(ctx);
            // Both limits are exclusive, and a NaN distance fails the test too.
            if (!(far > d && d > near)) return true;
            const V3 dv = load3(rdram, u_at);
            store3(rdram, u_at, {dv.x / d, dv.y / d, dv.z / d});
            V3 a = p;
            if (speed != 0.0f || speed != speed) {
                // The time comes from d, the distance from o. With d = 25 and speed 30, t is
                // 0.833, so a target moving at -0.5 in z is led by -0.417. The cone then judges
                // the led point, while band and score keep the unled d. Speed 0 skips the lead and
                // the division.
                const float t = d / speed;
                const V3 v = load3(rdram, block + G::block_velocity);
                a = {p.x + t * v.x, p.y + t * v.y, p.z + t * v.z};
                store3(rdram, u_at, {a.x - o.x, a.y - o.y, a.z - o.z});
                support::call(rdram, ctx, func_800188D0, {u_at});
            }
            support::call(rdram, ctx, func_80018960, {u_at, axis});
            const float cs = f0_of(ctx);
            if (!(cs > min_cosine)) return true;
            if (side == G::side_above || side == G::side_below) {
                support::call(rdram, ctx, func_80018960, {up, u_at});
                // The sign tells the side of the craft's level; exactly 0 passes for both sides.
                const float level = f0_of(ctx);
                if (side == G::side_above && level < 0.0f) return true;
                if (side == G::side_below && level > 0.0f) return true;
            }
            if ((lo32(h) & 0xFFFF) == held) {
                store3(rdram, out, a);
                best = lo32(h);
                ended = true;
                return false;
            }
            // Lower is better. With base 1 and weight 2, a target at d = 25 and cosine 0.8 scores
            // 1.4 * 25 = 35 and loses to one dead ahead at d = 30, which scores 30.
            const float base = image(rdram, G::score_base);
            const float score = (base + image(rdram, G::score_weight) * (base - cs)) * d;
            // The first member to pass is taken whatever its score; on a tie the later one
            // replaces the earlier.
            if (best == no_task || score <= best_score) {
                best = lo32(h);
                best_score = score;
                store3(rdram, out, a);
            }
            return true;
        });
        if (ended) break;
    }
    ctx->r[mips::v0] = best;
}
