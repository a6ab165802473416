// A fighting mission object's target: chosen now and then from the object
// groups its mode names, kept as a link slot in a slot list of its own that
// is also a child of the target's task (so that the target's end frees it),
// checked every frame for life and against the keep and acquisition cones,
// and dropped when the object dies or chooses again.
#include <cstdio>

#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "level/level.h"
#include "level_objects/level_objects.h"
#include "collision/collision.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_objects.h"
#include "sdk/sdk_routines.h"
#include "tasks/tasks.h"

using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = MissionObjectBlock;
using L = TargetLink;

namespace translated::mission_objects {

// Takes RDRAM addresses rather than Vec values because the game's routines read their operands
// from memory. With forward (0, 0, 1) and d (0, 3, 4) the dot product is 4 and the lengths are 1
// and 5, which gives 0.8. Neither vector has to be a unit vector.
float cone_cosine(std::uint8_t* rdram, RegisterContext* ctx, gpr forward, gpr d) {
    // The comma makes the call finish before f0 is read. The three results come back in the same
    // register, so each has to be saved before the next call replaces it.
    const float dot = (support::call(rdram, ctx, func_80018960, {forward, d}), f0(ctx));
    const float lf_ = (support::call(rdram, ctx, func_800188A4, {forward}), f0(ctx));
    const float ld = (support::call(rdram, ctx, func_800188A4, {d}), f0(ctx));
    return dot / (lf_ * ld);
}

std::int32_t random_draw(std::uint8_t* rdram, RegisterContext* ctx) {
    // Only the low word of the returned register counts, taken as a signed 32-bit number.
    return static_cast<std::int32_t>(lo32(support::call(rdram, ctx, func_80003B60, {})));
}

void walk_group(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr head, gpr cursor,
                const std::function<bool(gpr handle, gpr record)>& visit) {
    // Counts the members handed out so far. It is the only thing that ends the walk of a looped
    // list when visit keeps answering true.
    std::uint32_t walked = 0;
    for (gpr h = support::call(rdram, ctx, func_80036FF8, {head, cursor}); lo32(h) != no_task;
         h = support::call(rdram, ctx, func_800362C4, {cursor})) {
        // The count goes up before the visit, so a list of exactly slot_count members is still
        // walked in full, and the walk ends on the member after that.
        if (++walked > GameTaskSlotTable::slot_count) {
            std::printf("[aesk] %s: a group list longer than the slot table, ended at slot 0x%04X\n", routine, lo32(head));
            std::fflush(stdout);
            return;
        }
        // The handle is turned into its record here, once, so that visitors can read flags without
        // a lookup of their own. The next handle is fetched only after visit has returned.
        const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size);
        if (!visit(h, record)) return;
    }
}

}  // namespace translated::mission_objects

namespace {

// The frame of the routines below: the walk's cursor and the vector to a
// candidate in slots their callees read.
constexpr std::int32_t frame_size = 0x48;
// The 6-byte cursor takes 0x18 to 0x1D and the vector 0x20 to 0x2B, so the two do not overlap. A
// cone test can therefore write its vector in the middle of a walk without disturbing the cursor.
constexpr std::int32_t cursor_slot = 0x18;
constexpr std::int32_t d_slot = 0x20;
constexpr std::int32_t ra_slot = 0x44;

// The routines below that take a block pass their a0 through here before the first field is read,
// so a bad block is reported under the name of the routine that got it.
gpr block_at(const char* routine, gpr block) { return support::checked(routine, block, B::size); }

// Looks at the flag bit in the task's record. A destroyed task can still be on a list, which is
// why an empty list is not the only sign of a lost target.
bool destroyed(std::uint8_t* rdram, gpr record) {
    return (mips::lhu(rdram, record + GameTaskRecord::flags) & task_flag_destroyed) != 0;
}

// Goes from a task handle to its ObjectBody, where position and forward are read. The pointer
// belongs to the task and is looked up again on each call rather than kept in the link.
gpr body_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr handle) {
    return support::checked(routine, support::call(rdram, ctx, func_8003752C, {handle}), ObjectBody::size);
}

// Passes 0 for the cursor because only the first member is wanted. The result is cut to 16 bits so
// that it compares equal to no_task and to the handles stored as half-words.
gpr first_of_list(std::uint8_t* rdram, RegisterContext* ctx, gpr link) {
    return support::call(rdram, ctx, func_80036FF8, {mips::lhu(rdram, link + L::target_list), 0}) & 0xFFFF;
}

// Frees the link's slot and resets the link to its unlinked state. Without a link it does nothing,
// so it can be called twice in a row. target_list is kept, because the next make_link needs it.
void drop_link(std::uint8_t* rdram, RegisterContext* ctx, gpr link) {
    if (mips::lbu(rdram, link + L::linked) != 1 || mips::lhu(rdram, link + L::target_handle) == no_task) return;
    // A target whose task has ended took its child slots with it.
    if (first_of_list(rdram, ctx, link) != no_task) {
        // The slot's record is looked up while the slot still exists, since the freeing call takes
        // both. With an empty list this step is passed over, and only the three fields below are
        // reset.
        const gpr slot = mips::lhu(rdram, link + L::link_slot);
        support::call(rdram, ctx, func_80035BA0, {slot, support::call(rdram, ctx, func_8003750C, {slot})});
    }
    mips::sh(rdram, link + L::target_handle, no_task);
    mips::sh(rdram, link + L::link_slot, no_task);
    mips::sb(rdram, link + L::linked, 0);
}

// Asks for a new slot on the link's list, tied to the target's record. It overwrites link_slot, so
// an old link must be dropped first, or the handle needed to free its slot would be lost. Both
// calls in ovl0_func_800E18A0 come after such a drop.
bool make_link(std::uint8_t* rdram, RegisterContext* ctx, gpr link, gpr target) {
    const gpr record = support::call(rdram, ctx, func_8003750C, {target});
    const gpr slot = support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, link + L::target_list), record}) & 0xFFFF;
    mips::sh(rdram, link + L::link_slot, slot);
    // When no slot is to be had, the link is left fully unlinked: both handles are no_task and
    // linked is 0. The three fields change together, so that linked is 1 only with a slot and a
    // target stored.
    if (slot == no_task) {
        mips::sh(rdram, link + L::target_handle, no_task);
        mips::sb(rdram, link + L::linked, 0);
        return false;
    }
    mips::sh(rdram, link + L::target_handle, target);
    mips::sb(rdram, link + L::linked, 1);
    return true;
}

// The validity check: the live target's handle, or no_task (a dead
// target's link dropped).
gpr live_target(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr link) {
    // These first exits change nothing. A link that is off, unlinked or has a missing handle
    // simply has no target, and there is no slot to give back.
    if (mips::lbu(rdram, link + L::targeting_on) == 0 || mips::lbu(rdram, link + L::linked) == 0) return no_task;
    if (mips::lhu(rdram, link + L::target_list) == no_task || mips::lhu(rdram, link + L::link_slot) == no_task ||
        mips::lhu(rdram, link + L::target_handle) == no_task)
        return no_task;
    // The answer comes from the list and not from target_handle. The stored number stays in the
    // link after the target's task has ended, while the list is empty by then.
    const gpr h = first_of_list(rdram, ctx, link);
    // The empty list is tested first, so that no record is looked up for no_task. Either sign of a
    // lost target drops the link, which means that even a plain query can change the link's state.
    if (h == no_task ||
        destroyed(rdram, support::checked(routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size))) {
        drop_link(rdram, ctx, link);
        return no_task;
    }
    return h;
}

// range is a plain distance and is squared where it is used, but near is compared with a squared
// distance as it stands. A near of 4 therefore reaches 2 units.
struct Cone {
    float range, cosine, near;
};

// The cone checks of a live target: in range, and in front within the near
// limit or inside the cone.
bool target_in_cone(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr block, const Cone& cone,
                    const support::Frame& frame) {
    // The target is checked for life before either body is read. A dead target answers false here
    // and has its link dropped on the way.
    const gpr link = block + B::target_link;
    const gpr h = live_target(rdram, ctx, routine, link);
    if (h == no_task) return false;
    const gpr own = body_of(rdram, ctx, routine, mips::lhu(rdram, block + B::own_handle));
    const gpr target = body_of(rdram, ctx, routine, h);
    const Vec d = load_vec(rdram, target + ObjectBody::position) - load_vec(rdram, own + ObjectBody::position);
    // The vector goes into the stack frame because cone_cosine needs an address in RDRAM.
    const gpr ds = frame.slot(d_slot);
    store_vec(rdram, ds, d);
    const float dd = squared(d);
    // Comparing squares avoids a square root, and a target exactly at the range still passes. This
    // test comes before the cosine, so a target out of range costs no game calls for the angle.
    if (dd > cone.range * cone.range) return false;
    const float c = cone_cosine(rdram, ctx, own + ObjectBody::forward, ds);
    // A NaN (the target at the object's own position) passes.
    return (dd < cone.near && !(c < 0.0f)) || !(c < cone.cosine);
}

// The groups each mode chooses from, for a side-1 chooser and for any
// other, and whether it skips the player check (P) and takes side-0
// candidates only (Z).
struct ModeGroups {
    // Only the first count entries of a row are read. The zeros after them are filler and must not
    // be walked, because 0 is a real group number. In mode 4 a side-1 chooser walks 12, 0, 9 and
    // 8, and any other walks 13, 5, 7 and 6.
    std::uint8_t side1[4];
    std::uint8_t other[4];
    std::uint8_t count;
    bool skip_player_check, side0_only;
};
// This number is also the index of the empty row, which keeps the rows after it at modes 7 to 10.
// Selection handles drop_mode before it indexes the table, so the empty row is not used for a
// choice.
constexpr std::uint32_t drop_mode = 6;
constexpr ModeGroups modes[] = {
    {{1}, {1}, 1, true, false},
    {{9}, {7}, 1, false, false},
    {{0}, {5}, 1, false, false},
    {{8}, {6}, 1, false, false},
    {{12, 0, 9, 8}, {13, 5, 7, 6}, 4, false, false},
    {{12}, {13}, 1, false, false},
    {{}, {}, 0, false, false},
    {{1}, {1}, 1, true, true},
    {{9}, {7}, 1, true, true},
    {{0}, {5}, 1, true, true},
    {{8}, {6}, 1, true, true},
};
// Eleven rows, so modes 0 to 10 can be looked up. A new row must go at the end, or the stored mode
// numbers would name other groups.
constexpr std::uint32_t mode_count = sizeof modes / sizeof modes[0];
constexpr std::uint32_t player_group = 0;

// Holds what one selection needs while it walks several groups. It refers to the caller's stack
// frame and so must not outlive it.
struct Chooser {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const char* routine;
    gpr block, link, body;
    const support::Frame& frame;

    // |d| when the candidate lies inside the cone of range r and cosine k.
    bool passes(gpr candidate, float r, float k, float& distance) const {
        // A candidate at the exact range or cosine passes, and so does one at the chooser's own
        // position, where the cosine is a NaN. Unlike target_in_cone there is no near limit.
        // distance is written only on success.
        const gpr c = body_of(rdram, ctx, routine, candidate);
        const Vec d = load_vec(rdram, c + ObjectBody::position) - load_vec(rdram, body + ObjectBody::position);
        const gpr ds = frame.slot(d_slot);
        store_vec(rdram, ds, d);
        if (squared(d) > r * r) return false;
        if (cone_cosine(rdram, ctx, body + ObjectBody::forward, ds) < k) return false;
        distance = (support::call(rdram, ctx, func_800188A4, {ds}), f0(ctx));
        return true;
    }
    void walk(std::uint32_t group, const std::function<bool(gpr handle)>& visit) const {
        // The group number picks the list head from ObjectListHeads. Walks share one cursor slot
        // in the frame, so a visitor must not start another walk.
        const gpr head = mips::lhu(rdram, mips::addr(ObjectListHeads::at(group)));
        walk_group(rdram, ctx, routine, head, frame.slot(cursor_slot),
                   [&](gpr h, gpr record) { return !destroyed(rdram, record) && visit(h); });
    }
};

}  // namespace

// Sets the link's two cones, its first delay and its flags, and switches targeting on. The angles
// are stored as cosines, so the later tests compare without calling the cosine routine again. The
// target list, the slot and the target handle are left as they are.
void ovl0_func_800E4374(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4374");
    const gpr link = block_at("ovl0_func_800E4374", ctx->r[mips::a0]) + B::target_link;
    // The arguments are taken into locals before the first call, since the calls below use the
    // same argument registers.
    const float acquire_angle = bits(ctx->r[mips::a1]), acquire_range = bits(ctx->r[mips::a2]);
    const float keep_angle = bits(ctx->r[mips::a3]), keep_range = bits(support::stack_arg(rdram, ctx, 0));
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const float k1 = image(rdram, TargetingData::angle_scale), k2 = image(rdram, TargetingData::range_scale);
    sf(rdram, link + L::acquire_cos, support::call_float(rdram, ctx, func_80025000, acquire_angle * k1));
    sf(rdram, link + L::acquire_range, acquire_range * k2);
    sf(rdram, link + L::keep_cos, support::call_float(rdram, ctx, func_80025000, keep_angle * k1));
    sf(rdram, link + L::keep_range, keep_range * k2);
    // A random first delay spreads the selections of objects made together.
    const std::int16_t r = static_cast<std::int16_t>(random_draw(rdram, ctx));
    // hi is the remainder of the division, so the delay is a whole number of steps from 0 up to
    // one less than first_delay_steps. If there were 10 steps, a draw of 23 would wait 3 of them.
    const gpr steps = mips::div(r, TargetingData::first_delay_steps).hi;
    sf(rdram, link + L::retarget_timer, mips::cvt_s_w(lo32(steps)) * image(rdram, TargetingData::first_delay_step));
    mips::sb(rdram, link + L::target_on_side0, 0);
    mips::sb(rdram, link + L::player_pick_phase, 0);
    mips::sb(rdram, link + L::targeting_on, 1);
    ctx->r[mips::v0] = 1;
}

// Returns 1 only when this call has made a new link. A 0 can also mean that the timer is still
// running, so it does not tell that the object has no target. A named target is tried first, then
// the groups of the mode, then those of the fallback, then the player check.
void ovl0_func_800E18A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E18A0");
    static constexpr const char* routine = "ovl0_func_800E18A0";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const gpr link = block + B::target_link;
    std::uint32_t mode = lo32(ctx->r[mips::a1]) & 0xFF;
    std::uint32_t fallback = lo32(ctx->r[mips::a2]) & 0xFF;
    const float dt = bits(ctx->r[mips::a3]);
    ctx->r[mips::v0] = 0;
    if (mips::lbu(rdram, link + L::targeting_on) == 0) return;
    // Counts down by the time passed. From 0.5 with steps of 0.25 the first call leaves 0.25 and
    // returns, and the second reaches 0 and chooses, because only a value above 0 waits.
    const float timer = lf(rdram, link + L::retarget_timer) - dt;
    sf(rdram, link + L::retarget_timer, timer);
    if (timer > 0.0f) return;
    // The timer is restarted before the choice, so a failed search also waits a full interval.
    // What it ran below zero is not carried over.
    sf(rdram, link + L::retarget_timer, image(rdram, TargetingData::retarget_interval));
    support::Frame frame(rdram, ctx, frame_size, ra_slot);

    // A named target is linked wherever it is.
    if (const gpr name = mips::lw(rdram, link + L::target_name); name != 0) {
        const gpr spawn = support::call(rdram, ctx, func_8003EED8, {name});
        // If any step from here on fails, such as no spawn record, no live task, a destroyed one
        // or no free slot, control falls through to the ordinary choice by groups.
        if (spawn != 0) {
            const gpr t = mips::lhu(rdram, support::checked(routine, spawn, LevelObjectRecord::size) + LevelObjectRecord::live_handle);
            if (t != no_task) {
                const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {t}), GameTaskRecord::size);
                if (!destroyed(rdram, record)) {
                    // The old slot is freed before the new one is made, since make_link overwrites
                    // its handle. If make_link then fails, the old target is already gone.
                    drop_link(rdram, ctx, link);
                    if (make_link(rdram, ctx, link, t)) {
                        ctx->r[mips::v0] = 1;
                        return;
                    }
                }
            }
        }
    }
    // The link's own modes take precedence over the caller's arguments. In these two fields
    // drop_mode means that nothing is set and the argument stands, while as the final mode it
    // means to drop the link.
    if (const std::uint32_t m = mips::lbu(rdram, link + L::target_mode); m != drop_mode) mode = m;
    if (const std::uint32_t m = mips::lbu(rdram, link + L::fallback_mode); m != drop_mode) fallback = m;

    const bool side1 = static_cast<std::int16_t>(mips::lh(rdram, block + B::side)) == 1;
    const Chooser chooser{rdram, ctx, routine, block, link, body_of(rdram, ctx, routine, mips::lhu(rdram, block + B::own_handle)),
                          frame};
    const float acquire_range = lf(rdram, link + L::acquire_range), acquire_cos = lf(rdram, link + L::acquire_cos);
    gpr best = no_task;
    float best_distance = 0.0f;
    const ModeGroups* row = nullptr;
    // Runs at most twice. After the mode finds nothing, the fallback takes its place and is itself
    // set to drop_mode, which ends the loop at the break below whatever the second pass finds.
    for (;;) {
        // Can only be met on the first pass, because a fallback of drop_mode leaves the loop
        // before it could become the mode.
        if (mode == drop_mode) {
            drop_link(rdram, ctx, link);
            ctx->r[mips::v0] = 0;
            return;
        }
        if (mode >= mode_count) support::stop(routine, "a target selection mode without groups:", mode);
        row = &modes[mode];
        for (std::uint32_t i = 0; i < row->count; ++i) {
            chooser.walk(side1 ? row->side1[i] : row->other[i], [&](gpr h) {
                float distance = 0.0f;
                // Answering true here passes over this candidate and goes on with the walk.
                if (row->side0_only && support::call(rdram, ctx, ovl0_func_800E42DC, {h}) != 0) return true;
                if (!chooser.passes(h, acquire_range, acquire_cos, distance)) return true;
                // Ties keep the one met first.
                if (best == no_task || best_distance > distance) {
                    best = h;
                    best_distance = distance;
                }
                return true;
            });
        }
        if (best != no_task || fallback == drop_mode) break;
        mode = fallback;
        fallback = drop_mode;
    }

    // Kept apart from the row because a pick in the player check below also sets it.
    bool side0 = row->side0_only;
    // Only a side-1 chooser in a mode that allows it gets this extra look at the player group. It
    // can replace a target that the groups have already given.
    if (!row->skip_player_check && side1) {
        const std::uint32_t setting = support::load(rdram, mission_setting_index);
        // One random test against a table with a 4-byte entry for each mission setting. The
        // remainder is not negative, so a limit of 0 never succeeds, and a limit of
        // TargetingData::percent or more always does.
        const auto chance = [&](std::uint32_t table) {
            const std::int32_t r = random_draw(rdram, ctx);
            const std::int32_t limit = static_cast<std::int32_t>(support::load(rdram, table + 4 * setting));
            return static_cast<std::int32_t>(lo32(mips::div(r, TargetingData::percent).hi)) < limit;
        };
        // With no target yet, the check is made without a draw, because the second operand is not
        // evaluated. Changing the order would change how many random numbers a selection uses.
        bool take = best == no_task || chance(TargetingData::player_check_chance);
        bool replace = false;
        float r = acquire_range, k = acquire_cos;
        // This draw is made in either case. When it succeeds, the keep cone takes the place of the
        // acquisition cone, and the first player-group candidate inside it displaces the best one
        // even if it is farther away.
        if (chance(TargetingData::keep_cone_chance)) {
            take = replace = true;
            r = lf(rdram, link + L::keep_range);
            k = lf(rdram, link + L::keep_cos);
        }
        if (take) {
            chooser.walk(player_group, [&](gpr h) {
                float distance = 0.0f;
                if (!chooser.passes(h, r, k, distance)) return true;
                // replace holds for one candidate only, and distance decides after that. With a
                // best at 10 and replace set, a candidate at 50 is taken, the next at 30 replaces
                // it, and one at 40 does not.
                if (replace || best == no_task || best_distance > distance) {
                    replace = false;
                    best = h;
                    best_distance = distance;
                    side0 = true;
                }
                return true;
            });
        }
    }
    if (best == (support::call(rdram, ctx, func_800613C4, {0}) & 0xFFFF) || mips::lbu(rdram, link + L::player_pick_phase) == 1) {
        // The phase flips between 0 and 1. Picking the handle that func_800613C4 gives sets it to
        // 1, and the next selection sets it back whatever it picks. Both use player_pick_delay in
        // place of the interval set above.
        mips::sb(rdram, link + L::player_pick_phase, 1 - mips::lbu(rdram, link + L::player_pick_phase));
        sf(rdram, link + L::retarget_timer, image(rdram, TargetingData::player_pick_delay));
    }
    mips::sb(rdram, link + L::target_on_side0, side0 ? 1 : 0);
    // The old target is let go even when it is chosen again.
    if (mips::lbu(rdram, link + L::linked) == 1) drop_link(rdram, ctx, link);
    // When nothing was found the old link has been dropped as well, so a selection that comes this
    // far without a candidate leaves the object with no target.
    ctx->r[mips::v0] = best != no_task && make_link(rdram, ctx, link, best) ? 1 : 0;
}

// Answers 1 or 0 for a live target. The check goes through live_target, so a dead target's link is
// dropped here too.
void ovl0_func_800E217C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E217C");
    static constexpr const char* routine = "ovl0_func_800E217C";
    const gpr link = block_at(routine, ctx->r[mips::a0]) + B::target_link;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    ctx->r[mips::v0] = live_target(rdram, ctx, routine, link) != no_task ? 1 : 0;
}

namespace {

// The keep and acquisition checks: the link's own cone of that kind.
void link_cone_check(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t range_field,
                     std::uint32_t cosine_field, std::uint32_t near_limit) {
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const gpr link = block + B::target_link;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    // The two fields are offsets within the link, set up by ovl0_func_800E4374. The near limit is
    // the address of an overlay constant and is the same for all objects.
    const Cone cone{lf(rdram, link + range_field), lf(rdram, link + cosine_field), image(rdram, near_limit)};
    ctx->r[mips::v0] = target_in_cone(rdram, ctx, routine, block, cone, frame) ? 1 : 0;
}

}  // namespace

void ovl0_func_800E226C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E226C");
    link_cone_check(rdram, ctx, "ovl0_func_800E226C", L::keep_range, L::keep_cos, TargetingData::keep_near_limit);
}

void ovl0_func_800E2468(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2468");
    link_cone_check(rdram, ctx, "ovl0_func_800E2468", L::acquire_range, L::acquire_cos, TargetingData::acquire_near_limit);
}

// The same test with a cone given by the caller instead of the link. Range and angle are scaled by
// overlay constants, and the angle is turned into a cosine on each call.
void ovl0_func_800E2664(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E2664");
    static constexpr const char* routine = "ovl0_func_800E2664";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const float range = bits(ctx->r[mips::a1]), angle = bits(ctx->r[mips::a2]);
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const float cosine = support::call_float(rdram, ctx, func_80025000, angle * image(rdram, TargetingData::cone_angle_scale));
    const Cone cone{range * image(rdram, TargetingData::cone_range_scale), cosine, image(rdram, TargetingData::cone_near_limit)};
    ctx->r[mips::v0] = target_in_cone(rdram, ctx, routine, block, cone, frame) ? 1 : 0;
}

// Gives the first handle on the list as it is. Unlike live_target it does not look at the
// destroyed flag and does not drop the link.
void ovl0_func_800E44EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E44EC");
    const gpr link = block_at("ovl0_func_800E44EC", ctx->r[mips::a0]) + B::target_link;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    // Without a link slot there is no list to look in.
    ctx->r[mips::v0] = mips::lhu(rdram, link + L::target_list) == no_task ? no_task : first_of_list(rdram, ctx, link);
}

// Requires a linked target and stops without one, so callers have to check first. The result is
// either the caller's buffer or the address of the target's own body.
void ovl0_func_800E4474(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4474");
    static constexpr const char* routine = "ovl0_func_800E4474";
    const gpr link = block_at(routine, ctx->r[mips::a0]) + B::target_link;
    const gpr buffer = ctx->r[mips::a1];
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr h = mips::lhu(rdram, link + L::target_list) == no_task ? no_task : first_of_list(rdram, ctx, link);
    if (h == no_task) support::stop(routine, "no linked target to take the frame of; target list", lo32(mips::lhu(rdram, link + L::target_list)));
    const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {h}), GameTaskRecord::size);
    const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
    const gpr body = mips::lw(rdram, record + GameTaskRecord::object);
    // The buffer is used only when the caller gave one and the target has a model instance.
    // Otherwise the returned pointer is the live body, and writing through it changes the target.
    if (buffer != 0 && instance != 0) {
        support::checked(routine, buffer, ObjectBody::size);
        // The buffer is prepared from the body before func_8005F6BC gets it together with the
        // instance, so the order of these two calls matters.
        support::call(rdram, ctx, func_80013944, {buffer, support::checked(routine, body, ObjectBody::size), ObjectBody::size});
        support::call(rdram, ctx, func_8005F6BC, {instance, buffer});
        ctx->r[mips::v0] = buffer;
        return;
    }
    ctx->r[mips::v0] = body;
}

// Lets the target go. It may be called without a link, since drop_link then changes nothing, and
// v0 is not set for the caller.
void ovl0_func_800E4510(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4510");
    const gpr link = block_at("ovl0_func_800E4510", ctx->r[mips::a0]) + B::target_link;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    drop_link(rdram, ctx, link);
}
