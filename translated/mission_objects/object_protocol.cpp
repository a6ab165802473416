// The steps every mission object's handler shares: its message dispatch,
// the creation steps, the update's range count and end check, the hit and
// destruction bookkeeping, the side change and the end. A handler calls
// them in its kind's own order; each step checks what it reads, so that a
// bad placement or record stops naming the handler rather than reading
// host memory.
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "level/level.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;

namespace translated::mission_objects {

namespace {

gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

gpr word(std::uint8_t* rdram, gpr at) { return mips::lw(rdram, at); }

// Returns 0 for an object without a combat record, which callers must test; any other address is
// checked for the size of the common block.
gpr combat_record(std::uint8_t* rdram, const char* handler, gpr block) {
    const gpr r = word(rdram, block + X::combat_record);
    return lo32(r) == 0 ? 0 : support::checked(handler, r, MissionObjectBlock::size);
}

// Ends the task by the handle in its own record.
void end_task(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    call(rdram, ctx, func_80036144, {mips::lhu(rdram, record + T::own)});
}

}  // namespace

// Message m runs steps[m - 1], so message 3 takes the third entry. A null entry or a number past
// the table is ignored, and the answer in v0 is 1 all the same.
void dispatch_message(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, std::span<const MessageStep> steps,
                      std::uint32_t block_size) {
    const gpr record = support::checked(handler, ctx->r[mips::a0], T::size);
    const std::uint32_t message = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    // One subtraction and one unsigned bound: message 0 wraps past the table.
    const std::uint32_t index = (message - 1) & 0xFFFF;
    if (index < steps.size() && steps[index] != nullptr) {
        // A kind whose task takes no pool block makes its own in message 1:
        // until then its steps are handed 0.
        const gpr data = word(rdram, record + T::data);
        const gpr block = lo32(data) == 0 ? 0 : support::checked(handler, data, block_size);
        steps[index](rdram, ctx, record, block, argument);
    }
    ctx->r[mips::v0] = 1;
}

// Clears the block and returns the checked placement. It has to be the first creation step: run
// later, it would wipe the model, list handles and combat record the other steps store.
gpr begin_creation(std::uint8_t* rdram, const char* handler, gpr record, gpr block, std::uint32_t block_size,
                   std::uint32_t message, gpr argument) {
    support::checked(handler, block, block_size);
    for (std::uint32_t k = 0; k + 4 <= block_size; k += 4) mips::sw(rdram, block + k, 0);
    // The bytes left after the last whole word: a block of 10 bytes is cleared as words at 0 and
    // 4, then bytes 8 and 9.
    for (std::uint32_t k = block_size & ~3u; k < block_size; ++k) mips::sb(rdram, block + k, 0);
    // A task spawned from a request gets the request as its argument and finds the placement
    // through it. Otherwise the argument is the placement itself.
    if (message == task_msg_spawn && (mips::lhu(rdram, record + T::flags) & task_flag_from_request) != 0) {
        const gpr request = support::checked(handler, argument, ObjectSpawnRequest::size);
        return support::checked(handler, word(rdram, request + ObjectSpawnRequest::placement), P::kind_fields_end);
    }
    return support::checked(handler, argument, P::kind_fields_end);
}

// Fills the block's placement, model, position, angles and velocity, and ties the block to its
// task record. A model name of 0 gives an object without a model; a position of 0 means the one in
// the placement.
gpr place_object(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr record, gpr block, gpr placement,
                 gpr model_name, gpr position) {
    support::checked(handler, block, X::size);
    mips::sw(rdram, block + X::placement, placement);
    const gpr model = lo32(model_name) == 0 ? 0 : call(rdram, ctx, func_8004E714, {model_name});
    mips::sw(rdram, block + X::model, model);
    const gpr from = lo32(position) == 0 ? placement + P::x : support::checked(handler, position, 12);
    copy_words(rdram, block + ObjectBody::position, from, 3);
    const auto angle = [&](std::uint32_t i) { return word(rdram, placement + P::angles + 4 * i); };
    call(rdram, ctx, func_800515D8, {block, angle(0), angle(1), angle(2)});
    for (std::uint32_t i = 0; i < 3; ++i) mips::sw(rdram, block + ObjectBody::velocity + 4 * i, 0);
    mips::sw(rdram, record + T::object, block);
    // The record holds a second copy of the model address, so end_object has to clear both.
    mips::sw(rdram, record + T::instance, model);
    return model;
}

// The placement has one signed hit point word for each mission setting: setting 2 reads the word 8
// bytes into the table. A value of 0 or below means a wreck, and 1 is already an intact object.
bool placed_as_wreck(std::uint8_t* rdram, const char* handler, gpr placement) {
    const std::uint32_t s = lo32(mips::lw(rdram, addr(mission_setting_index)));
    const gpr at = support::checked(handler, placement + P::hit_points_per_setting + 4 * static_cast<gpr>(s), 4);
    return static_cast<std::int32_t>(lo32(word(rdram, at))) < 1;
}

// The members of links are offsets into the block where the list handles are kept, and 0 says the
// kind does not use that list. A wreck joins the particles alone and stores no handle.
void join_object_lists(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, const ObjectLinks& links, bool wreck,
                       gpr side) {
    if (wreck) {
        join_group(rdram, ctx, ObjectListHeads::particles, record);
        return;
    }
    if (links.intact != 0) mips::sh(rdram, block + links.intact, join_group(rdram, ctx, ObjectListHeads::blockers, record));
    if (links.side != 0) {
        // Side 1 has its own list; every other value shares the second one.
        const std::uint32_t list = lo32(side) == 1 ? links.lists.side1 : links.lists.other;
        mips::sh(rdram, block + links.side, join_group(rdram, ctx, list, record));
    }
}

// The block's combat_record field is the slot the pool writes. On false the task has already been
// ended and the field is unchanged, still 0 after begin_creation, which later steps read as no
// record.
bool attach_combat_record(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr record, gpr block, gpr extra,
                          gpr setup, gpr parameter) {
    return create_handler_block(rdram, ctx, handler, block + X::combat_record, extra, record, setup, parameter);
}

// Counts updates in a row for which func_8003F0D0 returns 0 for the position; a single other
// answer starts the count again. True means the task has been ended and the handler should leave
// the object alone. The counter argument is the byte's offset in the block.
bool range_end(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, std::uint32_t counter) {
    if (call(rdram, ctx, func_8003F0D0, {block + ObjectBody::position}) != 0) {
        mips::sb(rdram, block + counter, 0);
        return false;
    }
    // A byte: a count past 255 would wrap and keep a lost object for ever,
    // but the end comes long before.
    const std::uint32_t count = (lo32(mips::lbu(rdram, block + counter)) + 1) & 0xFF;
    mips::sb(rdram, block + counter, count);
    // A count equal to the limit still keeps the object; the next such update ends it.
    if (count <= range_end_limit) return false;
    end_task(rdram, ctx, record);
    return true;
}

// The removal check is skipped once range_end has ended the task, so it is not ended twice. False
// does not promise that the task lives on: ovl0_func_800DE180 may have ended it for a removal
// request.
bool update_tail(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, std::uint32_t counter) {
    if (range_end(rdram, ctx, record, block, counter)) return true;
    const gpr r = word(rdram, block + X::combat_record);
    if (lo32(r) != 0) call(rdram, ctx, ovl0_func_800DE180, {r});
    return false;
}

// Applies a hit and tells what became of the object. Without a combat record the hit is ignored
// before it is even checked.
HitOutcome take_hit(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr block, gpr hit,
                    const std::function<void()>& on_hit) {
    const gpr r = combat_record(rdram, handler, block);
    if (r == 0) return HitOutcome::none;
    support::checked(handler, hit, HitRecord::size);
    // An object already at 0 or below answers none, so later hits neither run on_hit nor report
    // its destruction again.
    if (static_cast<std::int32_t>(lo32(call(rdram, ctx, ovl0_func_800E3BD8, {r}))) <= 0) return HitOutcome::none;
    // Runs only for a hit that counts, and before the damage is applied, so it still sees the
    // object as it was.
    if (on_hit) on_hit();
    const gpr left = call(rdram, ctx, ovl0_func_800E3C0C, {r, mips::lhu(rdram, hit + HitRecord::amount)});
    // Compared as signed: 1 left is damaged, while 0 or a negative result is destroyed.
    return static_cast<std::int32_t>(lo32(left)) < 1 ? HitOutcome::destroyed : HitOutcome::damaged;
}

// Undoes join_object_lists through the handles stored there, then puts the object among the
// particles as a wreck would be. The combat record is passed on as it stands and may be 0. The
// block and model remain until end_object.
void destroy_object(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr block, const ObjectLinks& links) {
    if (links.intact != 0) leave_group(rdram, ctx, mips::lhu(rdram, block + links.intact), record);
    if (links.side != 0) leave_group(rdram, ctx, mips::lhu(rdram, block + links.side), record);
    join_group(rdram, ctx, ObjectListHeads::particles, record);
    destruction_tail(rdram, ctx, record, word(rdram, block + X::combat_record), word(rdram, block + X::placement));
}

// Ends the task that sent the hit, if the record names one.
void end_hitter(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr hit) {
    const std::uint32_t hitter = mips::lhu(rdram, support::checked(handler, hit, HitRecord::size) + HitRecord::sender);
    if (hitter != no_task) call(rdram, ctx, func_80036144, {hitter});
}

// Returns true only when the report is a side change and the object is not yet destroyed.
bool change_side(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr record, gpr block, const ObjectLinks& links,
                 gpr event) {
    const gpr e = support::checked(handler, event, MotionReport::size);
    if (mips::lbu(rdram, e + MotionReport::kind) != MotionReport::side_change) return false;
    // A destroyed object has been taken off its side list by destroy_object, so it must not be
    // moved to another.
    if ((mips::lhu(rdram, record + T::flags) & task_flag_destroyed) != 0) return false;
    const gpr side = word(rdram, e + MotionReport::side_mode);
    if (links.side != 0) move_to_side_list(rdram, ctx, record, block + links.side, links.lists, side);
    // The combat record is told the same side as the list, so that the two agree.
    const gpr r = word(rdram, block + X::combat_record);
    if (lo32(r) != 0) call(rdram, ctx, ovl0_func_800E431C, {r, side});
    return true;
}

// Releases what the object holds: emitter, combat record, then model. Any of them may be missing.
// Clearing each stored address after its release keeps a later call from releasing it again.
void end_object(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr record, gpr block, gpr emitter,
                bool store_position) {
    if (lo32(emitter) != 0) call(rdram, ctx, func_800868BC, {emitter});
    const gpr placement = word(rdram, block + X::placement);
    const gpr r = combat_record(rdram, handler, block);
    if (r != 0) {
        const gpr p = support::checked(handler, placement, P::destroy_effects + RemovalScore::size);
        const gpr destroyed = (mips::lhu(rdram, record + T::flags) & task_flag_destroyed) != 0 ? 1 : 0;
        support::Frame frame(rdram, ctx, 0x20, 0x1C);
        // Has to come before the release below, which returns the record's memory to the pool. The
        // placement check above reaches past the destroy effects because their address is passed
        // here.
        call(rdram, ctx, ovl0_func_800E3968, {r, destroyed, p, store_position ? 1u : 0u}, {p + P::destroy_effects});
        call(rdram, ctx, ovl0_func_800DE144, {block + X::combat_record});
        mips::sw(rdram, block + X::combat_record, 0);
    } else if (lo32(placement) != 0) {
        // No record was made (the pool refused one): the placement is still
        // handed back, so that the object can be made again.
        mips::sh(rdram, support::checked(handler, placement, P::kind_fields_end) + P::live_handle, no_task);
    }
    const gpr model = word(rdram, block + X::model);
    if (lo32(model) != 0) {
        call(rdram, ctx, func_8004F000, {model});
        mips::sw(rdram, block + X::model, 0);
        mips::sw(rdram, record + T::instance, 0);
    }
}

}  // namespace translated::mission_objects
