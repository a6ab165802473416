// The mission script's primitives on the level's named objects: damage, the
// counter and its fraction, the distance to the player, a new route, a
// path event and a side change. A spawned object is reached through its
// task's messages, whose records live in the primitive's own stack frame so
// that an answering handler writes into them before the send returns; an
// object without a task answers from its placement. A name the level does
// not hold is normal (another setting's object, or one already removed):
// it gives the primitive's fallback and sends nothing.
#include <cmath>

#include "mission_core/mission_core.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_motion/mission_motion.h"
#include "mission_objects/mission_objects.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using N = NamedObjectData;
using P = LevelObjectRecord;
using T = GameTaskRecord;

namespace {

// Thin wrapper over support::call: args are the register arguments and stack the ones passed in
// memory after them, as change_route does with four and three.
gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

// The named record, or 0 when the level holds no such name.
gpr named(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr name) {
    // A script's name outside RDRAM stops here, naming the primitive.
    support::checked(routine, name, 1);
    // The lookup answers 0 for an unknown name. The test is on the low 32 bits because a gpr also
    // carries the sign extension. A record that is found is range-checked up to the end of the
    // kind fields, so callers may read placement fields up to there without checking again.
    const gpr record = call(rdram, ctx, func_8003EED8, {name});
    return lo32(record) == 0 ? 0 : support::checked(routine, record, P::kind_fields_end);
}

// The task record of the placement's object; 0 without a task, also when
// the handle names no live task.
gpr task_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr placement) {
    // The handle is a halfword and no_task marks a placement whose object isn't spawned. That case
    // returns before the lookup, so func_8003750C isn't asked about no_task.
    const std::uint32_t handle = mips::lhu(rdram, placement + P::live_handle);
    if (handle == no_task) return 0;
    const gpr task = call(rdram, ctx, func_8003750C, {handle});
    return lo32(task) == 0 ? 0 : support::checked(routine, task, T::size);
}

// The address of the task's mission block, or 0 when the task carries none. Callers treat 0 as
// "this object can't be read directly" and either ask it by message or give up.
gpr object_record(std::uint8_t* rdram, const char* routine, gpr task) {
    const gpr record = mips::lw(rdram, task + T::mission_block);
    return lo32(record) == 0 ? 0 : support::checked(routine, record, MissionObjectBlock::size);
}

// The placement's counter for the mission's setting.
gpr own_counter(std::uint8_t* rdram, const char* routine, gpr placement) {
    // The counters are consecutive words, one per setting, so setting 2 lies 8 bytes after
    // hit_points_per_setting. The address is returned, not the value, because the damage primitive
    // also writes the counter back.
    const std::uint32_t s = lo32(mips::lw(rdram, addr(mission_setting_index)));
    return support::checked(routine, placement + P::hit_points_per_setting + 4 * s, 4);
}

// Addressed by handle, not by task record. The call's own result is dropped; an answer comes back
// through the fields of the record.
void send(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t handle, std::uint32_t message, gpr record) {
    call(rdram, ctx, func_80035CAC, {handle, message, record});
}

// Message 11 to the task: the answered counter, or none when nobody answers.
bool ask_counter(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr query, std::uint32_t& value) {
    // The slot is plain stack memory, so the answer field is set to no_task first. A handler that
    // answers must overwrite it, and a field still holding no_task after the send means nobody
    // did. In that case value is left as the caller had it.
    mips::sh(rdram, query + ShotQuery::asker, no_task);
    mips::sh(rdram, query + ShotQuery::answer, no_task);
    send(rdram, ctx, mips::lhu(rdram, task + T::own), task_msg_query, query);
    if (mips::lhu(rdram, query + ShotQuery::answer) == no_task) return false;
    value = lo32(mips::lw(rdram, query + ShotQuery::value));
    return true;
}

// Reads the counter through the mission block instead of a message. The result is cut to 32 bits
// here, and the primitives sign-extend it again for v0.
std::uint32_t counter_of(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    return lo32(call(rdram, ctx, ovl0_func_800E3BD8, {record}));
}

// Single-precision results go back in f0, so a primitive returning a float leaves v0 alone.
void return_float(RegisterContext* ctx, float value) { mips::set_fpr_s(ctx, 0, value); }

// The object's route changed to the named one, at the route values it had;
// `restart` puts an object that stood still on it with both values 0.
std::uint32_t change_route(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool restart,
                           GeneratedFunction* follow) {
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    // Both names are taken out of a0 and a1 before the first nested call, which loads its own
    // arguments into the same registers.
    const gpr name = ctx->r[mips::a0], route_name = ctx->r[mips::a1];
    const gpr placement = named(rdram, ctx, routine, name);
    if (placement == 0) return 0;
    const gpr task = task_of(rdram, ctx, routine, placement);
    if (task == 0) return 0;
    const gpr record = object_record(rdram, routine, task);
    if (record == 0) return 0;
    // Routes share the lookup with objects. An unknown route ends the change here, leaving the
    // object on its present one.
    const gpr route = call(rdram, ctx, func_8003EED8, {route_name});
    if (lo32(route) == 0) return 0;
    const bool following = mips::lbu(rdram, record + MissionObjectBlock::motion_mode) == N::following_route;
    if (!following && !restart) return 0;
    const std::uint32_t path = MissionObjectBlock::motion_block;
    // Speed and bank gain are moved as raw words, so their float bits reach follow unchanged. They
    // are read before the call because follow is handed the same mission block they live in.
    const gpr speed = following ? mips::lw(rdram, record + path + PathMotion::speed) : 0;
    const gpr gain = following ? mips::lw(rdram, record + path + PathMotion::bank_gain) : 0;
    call(rdram, ctx, follow, {record, route, speed, 0}, {0, 0, gain});
    return 1;
}

// A path event record of `command` in the frame, its words cleared.
gpr path_event(std::uint8_t* rdram, const support::Frame& frame, std::uint32_t command) {
    // The record lies in the calling primitive's frame, above the outgoing argument area, so the
    // address is good only until that primitive returns. Both callers send it before then.
    const gpr event = frame.slot(0x18);
    mips::sb(rdram, event + MotionReport::kind, command);
    return event;
}

}  // namespace

// Deals damage to a named object and returns what its counter holds afterwards, or 0 for an
// unknown name. A spawned object gets a hit message and applies the damage itself; without a task
// the placement's counter is lowered directly.
void ovl0_func_800B8C60(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B8C60";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr name = ctx->r[mips::a0];
    const std::int32_t damage = static_cast<std::int32_t>(lo32(ctx->r[mips::a1]));
    const gpr placement = named(rdram, ctx, routine, name);
    if (placement == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr task = task_of(rdram, ctx, routine, placement);
    if (task != 0) {
        const gpr hit = frame.slot(0x10);
        // The hit names no task as sender or owner, since it comes from the script and not from
        // another object.
        mips::sh(rdram, hit + HitRecord::sender, no_task);
        mips::sh(rdram, hit + HitRecord::owner, no_task);
        mips::sh(rdram, hit + HitRecord::kind, HitOrder::relayed_hit_kind);
        // The amount field is a halfword, so larger damage is cut to N::largest_damage first. The
        // comparison is signed: a negative value passes under the limit and is stored by its low
        // 16 bits, -5 as 0xFFFB.
        const std::uint32_t sent = damage > static_cast<std::int32_t>(N::largest_damage) ? N::largest_damage : lo32(damage);
        mips::sh(rdram, hit + HitRecord::amount, sent & 0xFFFF);
        mips::sw(rdram, hit + HitRecord::detail, 0);
        send(rdram, ctx, mips::lhu(rdram, placement + P::live_handle), task_msg_hit, hit);
        // Read after the send, so the counter returned already includes this hit. An object
        // without a mission block is asked by message, using a second slot apart from the hit
        // record, and the placement's counter stands in if it doesn't answer.
        const gpr record = object_record(rdram, routine, task);
        if (record != 0) {
            ctx->r[mips::v0] = mips::sx32(counter_of(rdram, ctx, record));
            return;
        }
        std::uint32_t answered = 0;
        const bool answer = ask_counter(rdram, ctx, task, frame.slot(0x20), answered);
        ctx->r[mips::v0] = mips::sx32(answer ? answered : lo32(mips::lw(rdram, own_counter(rdram, routine, placement))));
        return;
    }
    const gpr counter = own_counter(rdram, routine, placement);
    // Subtracted as 32-bit words with no stop at zero: a counter of 3 and damage of 5 store
    // 0xFFFFFFFE, which the script receives as -2. The halfword limit of the message path doesn't
    // apply here.
    const std::uint32_t left = lo32(mips::lw(rdram, counter)) - lo32(damage);
    mips::sw(rdram, counter, left);
    if (mips::lhu(rdram, placement + P::kind) == N::scored_kind) {
        // Six words are passed on, not in their stored order: those at 0x8 and 0xC go first, then
        // 0x0 and 0x4, with 0x10 and 0x14 on the stack.
        const gpr e = placement + P::destroy_effects;
        call(rdram, ctx, func_8005A334, {mips::lw(rdram, e + 0x8), mips::lw(rdram, e + 0xC), mips::lw(rdram, e), mips::lw(rdram, e + 0x4)},
             {mips::lw(rdram, e + 0x10), mips::lw(rdram, e + 0x14)});
    }
    ctx->r[mips::v0] = mips::sx32(left);
}

void ovl0_func_800B942C(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B942C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr placement = named(rdram, ctx, routine, ctx->r[mips::a0]);
    // The result for an unknown name, for a task that doesn't answer, and for a placement without
    // a task whose sort isn't answers_without_task.
    std::uint32_t value = N::unanswered;
    if (placement != 0) {
        const gpr task = task_of(rdram, ctx, routine, placement);
        if (task != 0) {
            const gpr record = object_record(rdram, routine, task);
            // The mission block is preferred and the message is sent just when there is none, the
            // same order as in the damage primitive.
            if (record != 0) value = counter_of(rdram, ctx, record);
            else if (!ask_counter(rdram, ctx, task, frame.slot(0x18), value)) value = N::unanswered;
        } else if (mips::lbu(rdram, placement + N::record_sort) == N::answers_without_task) {
            value = lo32(mips::lw(rdram, own_counter(rdram, routine, placement)));
        }
    }
    ctx->r[mips::v0] = mips::sx32(value);
}

void ovl0_func_800B94F4(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B94F4";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr placement = named(rdram, ctx, routine, ctx->r[mips::a0]);
    // A 0 at one step carries through to the next, so a missing name, task or block ends in the
    // same fallback below.
    const gpr task = placement == 0 ? 0 : task_of(rdram, ctx, routine, placement);
    const gpr record = task == 0 ? 0 : object_record(rdram, routine, task);
    if (record == 0) {
        return_float(ctx, support::image_float(rdram, N::intact_fraction));
        return;
    }
    // The callee leaves the fraction in f0, which is also this primitive's return register, so
    // nothing is copied.
    call(rdram, ctx, ovl0_func_800E3C88, {record});
}

void ovl0_func_800B916C(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B916C";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr placement = named(rdram, ctx, routine, ctx->r[mips::a0]);
    const std::uint32_t handle = placement == 0 ? no_task : mips::lhu(rdram, placement + P::live_handle);
    const gpr object = handle == no_task ? 0 : call(rdram, ctx, func_8003752C, {handle});
    // The player's handle is requested even when the object is missing. It is cut to 16 bits, the
    // width of the handles stored in placements, before it is looked up.
    const std::uint32_t player = lo32(call(rdram, ctx, func_800613C4, {0})) & 0xFFFF;
    const gpr own = lo32(object) == 0 ? 0 : call(rdram, ctx, func_8003752C, {player});
    // An object or a player without a frame is as far as one without a task.
    if (lo32(object) == 0 || lo32(own) == 0) {
        return_float(ctx, support::image_float(rdram, N::far_distance));
        return;
    }
    // The distance needs three consecutive floats from the start of both records, hence the 12
    // bytes.
    support::checked(routine, object, 12);
    support::checked(routine, own, 12);
    float sum = 0.0f;
    // Squares are summed in single precision in the order of the axes; another order could round
    // differently. Differences of 3, 4 and 12 give 9 + 16 + 144 = 169 and a distance of 13.
    for (std::uint32_t k = 0; k < 3; ++k) {
        const float d = support::load_float(rdram, object + 4 * k) - support::load_float(rdram, own + 4 * k);
        sum += d * d;
    }
    return_float(ctx, mips::sqrt_s(sum));
}

void ovl0_func_800B92BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B92BC");
    // With restart true, an object that isn't following a route is put on the new one with speed
    // and gain 0.
    const std::uint32_t set = change_route(rdram, ctx, "ovl0_func_800B92BC", true, ovl0_func_800EB004);
    ctx->r[mips::v0] = set;
}

void ovl0_func_800B937C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B937C");
    // With restart false, an object that isn't following a route is left as it is and the script
    // gets 0.
    const std::uint32_t set = change_route(rdram, ctx, "ovl0_func_800B937C", false, ovl0_func_800EB1FC);
    ctx->r[mips::v0] = set;
}

void ovl0_func_800B9244(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B9244";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x38, 0x34);
    // The three values are saved before the name lookup reuses the argument registers. They aren't
    // stored in argument order: a1 and a3 become the event's two words with a zero word set
    // between, and a2 gives the single byte.
    const gpr first = ctx->r[mips::a1], byte = ctx->r[mips::a2], second = ctx->r[mips::a3];
    const gpr placement = named(rdram, ctx, routine, ctx->r[mips::a0]);
    const std::uint32_t handle = placement == 0 ? no_task : mips::lhu(rdram, placement + P::live_handle);
    if (handle == no_task) return;
    const gpr event = path_event(rdram, frame, MotionReport::script_event);
    mips::sw(rdram, event + MotionReport::event_first, first);
    mips::sw(rdram, event + MotionReport::event_zero, 0);
    mips::sw(rdram, event + MotionReport::event_second, second);
    mips::sb(rdram, event + MotionReport::event_byte, lo32(byte) & 0xFF);
    send(rdram, ctx, handle, task_msg_motion_report, event);
}

void ovl0_func_800B9554(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800B9554";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x38, 0x34);
    const std::uint32_t mode = lo32(ctx->r[mips::a1]);
    const gpr placement = named(rdram, ctx, routine, ctx->r[mips::a0]);
    const std::uint32_t handle = placement == 0 ? no_task : mips::lhu(rdram, placement + P::live_handle);
    // The mode is compared unsigned, so a negative one such as 0xFFFFFFFF is refused too. The test
    // follows the lookup, so a name outside RDRAM still stops the program when the mode is bad as
    // well.
    if (handle == no_task || mode >= N::modes) return;
    const gpr event = path_event(rdram, frame, MotionReport::side_change);
    mips::sw(rdram, event + MotionReport::side_mode, mode);
    send(rdram, ctx, handle, task_msg_motion_report, event);
}

void ovl0_func_800B9218(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B9218");
    // Takes no name and makes no nested call, so it opens no frame. The product is the speed in
    // the first object state record times a scale held in the image.
    return_float(ctx, support::image_float(rdram, ObjectStateRecord::at(0) + N::player_speed) *
                          support::image_float(rdram, N::speed_scale));
}

void ovl0_func_800B8DF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800B8DF0");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    // A plain pass-through: func_80061370 is called with 0 and its full register value becomes the
    // result.
    ctx->r[mips::v0] = call(rdram, ctx, func_80061370, {0});
}
