// The common fields of a mission object's block that every handler uses:
// hit points (in the block for a group member, in the spawn record's
// per-setting array for a standalone object, so that its damage outlives
// its task), the side and the task flag bits that mirror it, the destroyed
// mark, the object's removal from the mission, its pose saved for a later
// respawn, and the relay of a hit order.
#include "mission_objects/mission_objects.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using B = MissionObjectBlock;
using S = LevelObjectRecord;

namespace {

// Checks the whole block's range once, so that the field reads and writes that follow can use
// plain offsets from the result.
gpr block_at(const char* routine, gpr block) { return support::checked(routine, block, B::size); }

// Where the current hit points live: the block's own word for a group
// member, else the element of the current setting in the spawn record's array.
gpr hit_points_at(std::uint8_t* rdram, const char* routine, gpr block) {
    // The same word has two meanings: with the flag set it is the hit point value itself,
    // otherwise it is the address of an array. Callers get an address in both cases and can load
    // or store through it without knowing which.
    if (mips::lbu(rdram, block + B::hp_is_local) != 0) return block + B::hit_points;
    const std::uint32_t setting = support::load(rdram, mission_setting_index);
    // Elements are 4 bytes wide: with setting 2 and an array at 0x80100000, the address returned
    // is 0x80100008.
    return support::checked(routine, mips::addu(mips::lw(rdram, block + B::hit_points), 4 * setting), 4);
}

// Turns a task handle into the address of its record, range-checked before any caller reads the
// flags.
gpr task_record(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr handle) {
    return support::checked(routine, support::call(rdram, ctx, func_8003750C, {handle}), GameTaskRecord::size);
}

// The body is looked up through the handle stored in the block, so own_handle must already be set
// when this is called.
gpr body_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr block) {
    return support::checked(routine, support::call(rdram, ctx, func_8003752C, {mips::lhu(rdram, block + B::own_handle)}),
                            ObjectBody::size);
}

void add_to_counter(std::uint8_t* rdram, const char* routine, gpr counter, std::int32_t amount) {
    // A zero address means that no counter is attached, and the change is skipped.
    if (counter == 0) return;
    support::checked(routine, counter, 4);
    mips::sw(rdram, counter, mips::addu(mips::lw(rdram, counter), amount));
}

}  // namespace

// Sets up current and maximum hit points from a per-setting array (a1) and returns the starting
// value. hp_is_local must be set beforehand, since it decides what is stored in the block and how
// later reads interpret it.
void ovl0_func_800E3B5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3B5C");
    static constexpr const char* routine = "ovl0_func_800E3B5C";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const gpr array = ctx->r[mips::a1];
    const std::uint32_t setting = support::load(rdram, mission_setting_index);
    const gpr element = support::checked(routine, mips::addu(array, 4 * setting), 4);
    const gpr value = mips::lw(rdram, element);
    if (mips::lbu(rdram, block + B::hp_is_local) != 0) {
        mips::sw(rdram, block + B::hit_points, value);
        mips::sw(rdram, block + B::hit_points_max, value);
    } else {
        // The spawn record is needed only on this branch, so a group member's a2 is never checked.
        const gpr spawn = support::checked(routine, ctx->r[mips::a2], S::size);
        // The array's address is stored, not the value, so later damage is written into the array
        // itself.
        mips::sw(rdram, block + B::hit_points, array);
        // The maximum is recorded only while the spawn record still holds the placeholder. If an
        // object starts with 100 and comes back with 40 left in the array, the maximum stays 100
        // instead of dropping to 40.
        if (lo32(mips::lw(rdram, spawn + S::spawn_hp_max)) == S::named_word_value) mips::sw(rdram, spawn + S::spawn_hp_max, value);
        mips::sw(rdram, block + B::hit_points_max, mips::lw(rdram, spawn + S::spawn_hp_max));
    }
    ctx->r[mips::v0] = mips::lw(rdram, element);
}

void ovl0_func_800E3BD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3BD8");
    static constexpr const char* routine = "ovl0_func_800E3BD8";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    ctx->r[mips::v0] = mips::lw(rdram, hit_points_at(rdram, routine, block));
}

void ovl0_func_800E3C0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3C0C");
    static constexpr const char* routine = "ovl0_func_800E3C0C";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const gpr at = hit_points_at(rdram, routine, block);
    // The result is not clamped: 30 points less a hit of 50 stores and returns -20, so callers
    // must treat zero and below alike if they test for death. A negative amount adds points.
    const gpr left = mips::subu(mips::lw(rdram, at), ctx->r[mips::a1]);
    mips::sw(rdram, at, left);
    ctx->r[mips::v0] = left;
}

// Returns in f0 the share of hit points left, multiplied by a scale read from the game image. With
// 50 of 200 left, the result is a quarter of that scale.
void ovl0_func_800E3C88(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3C88");
    static constexpr const char* routine = "ovl0_func_800E3C88";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const bool local = mips::lbu(rdram, block + B::hp_is_local) != 0;
    // The cast to signed comes before the conversion to float; without it, -20 would turn into a
    // value of over four billion.
    const float current = static_cast<float>(static_cast<std::int32_t>(lo32(mips::lw(rdram, hit_points_at(rdram, routine, block)))));
    const float max = static_cast<float>(static_cast<std::int32_t>(lo32(mips::lw(rdram, block + B::hit_points_max))));
    const float k = support::image_float(rdram, local ? HitPointScale::group_member : HitPointScale::standalone);
    mips::set_fpr_s(ctx, 0, current / max * k);
}

// Takes an object out of the mission and returns 1. A group member updates its group's counters; a
// standalone object frees its spawn record and, if it was not destroyed, is made available to
// spawn again.
void ovl0_func_800E3968(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3968");
    static constexpr const char* routine = "ovl0_func_800E3968";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const bool destroyed = (ctx->r[mips::a1] & 0xFF) != 0;
    const gpr spawn = support::checked(routine, ctx->r[mips::a2], S::size);
    const bool keep_position = (ctx->r[mips::a3] & 0xFF) == 1;
    // The fifth argument lies on the caller's stack, so it is fetched before this routine opens
    // its own frame.
    const gpr score = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    // An earlier mark in the block counts as destruction even when the caller passes 0 in a1.
    const bool marked = mips::lbu(rdram, block + B::remove_request) != 0 || mips::lbu(rdram, block + B::counted_destroyed) != 0;
    const gpr own = mips::lhu(rdram, block + B::own_handle);

    if (mips::lbu(rdram, block + B::hp_is_local) != 0) {
        // The record's handle is cleared only if it names this very task, so a handle belonging to
        // another one is left in place.
        if (mips::lhu(rdram, spawn + S::live_handle) == own) mips::sh(rdram, spawn + S::live_handle, no_task);
        // The live count drops on every removal, while the kill count rises only for a destroyed
        // or marked member.
        add_to_counter(rdram, routine, mips::lw(rdram, block + B::group_live_counter), -1);
        if (destroyed || marked) add_to_counter(rdram, routine, mips::lw(rdram, block + B::group_kill_counter), 1);
    } else {
        mips::sh(rdram, spawn + S::live_handle, no_task);
        if (!destroyed && !marked) {
            // Without this request the object returns at the position already held in its spawn
            // record.
            if (keep_position) {
                const gpr body = body_of(rdram, ctx, routine, block);
                for (std::uint32_t i = 0; i < 3; ++i)
                    mips::sw(rdram, spawn + S::position + 4 * i, mips::lw(rdram, body + ObjectBody::position + 4 * i));
            }
            // Back in the map grid, so that the record can be spawned again.
            support::call(rdram, ctx, func_8003D9B0, {spawn, spawn + S::position});
        }
    }
    // Both the block's flag and a non-zero score address are required; either one missing skips
    // the call.
    if (mips::lbu(rdram, block + B::score_on_remove) != 0 && score != 0) {
        const gpr s = support::checked(routine, score, RemovalScore::size);
        const auto w = [&](std::uint32_t i) { return mips::lw(rdram, s + 4 * i); };
        support::call(rdram, ctx, func_8005A334, {w(0), w(1), w(2), w(3)}, {w(4), w(5)});
    }
    ctx->r[mips::v0] = 1;
}

// Saves position and angles from the live body into the spawn record, so the body must still exist
// at this point.
void ovl0_func_800E3AE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E3AE0");
    static constexpr const char* routine = "ovl0_func_800E3AE0";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const gpr spawn = ctx->r[mips::a1];
    // Group members leave before the spawn address is checked, so theirs may hold anything.
    if (mips::lbu(rdram, block + B::hp_is_local) != 0) return;
    support::checked(routine, spawn, S::size);
    // The angles go through a buffer in this routine's own frame.
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr angles = frame.slot(0x18);
    const gpr body = body_of(rdram, ctx, routine, block);
    support::call(rdram, ctx, func_80051660, {body, angles});
    for (std::uint32_t i = 0; i < 3; ++i) {
        mips::sw(rdram, spawn + S::position + 4 * i, mips::lw(rdram, body + ObjectBody::position + 4 * i));
        mips::sw(rdram, spawn + S::angles + 4 * i, mips::lw(rdram, angles + 4 * i));
    }
}

void ovl0_func_800E431C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E431C");
    static constexpr const char* routine = "ovl0_func_800E431C";
    const gpr block = block_at(routine, ctx->r[mips::a0]);
    const std::uint32_t side = lo32(ctx->r[mips::a1]);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    mips::sh(rdram, block + B::side, side);
    const gpr task = task_record(rdram, ctx, routine, mips::lhu(rdram, block + B::own_handle));
    const std::uint32_t flags = lo32(mips::lhu(rdram, task + GameTaskRecord::flags));
    // The mask clears bits 6 and 7, and the side goes in as 3 minus its value: side 1 is stored as
    // 2, and side 2 as 1. The other flag bits are kept.
    mips::sh(rdram, task + GameTaskRecord::flags, (flags & 0xFF3F) | (((3 - side) << task_side_shift) & 0xFFFF));
}

void ovl0_func_800E4368(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4368");
    const gpr block = block_at("ovl0_func_800E4368", ctx->r[mips::a0]);
    ctx->r[mips::v0] = mips::lh(rdram, block + B::side);
}

// Finds a task's side from its handle. The block's field is preferred; a task with no mission
// block falls back on the flag bits.
void ovl0_func_800E42DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E42DC");
    static constexpr const char* routine = "ovl0_func_800E42DC";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr task = task_record(rdram, ctx, routine, ctx->r[mips::a0] & 0xFFFF);
    const gpr block = mips::lw(rdram, task + GameTaskRecord::mission_block);
    if (block != 0) {
        ctx->r[mips::v0] = mips::lh(rdram, block_at(routine, block) + B::side);
        return;
    }
    const std::uint32_t bits = (lo32(mips::lhu(rdram, task + GameTaskRecord::flags)) & task_side_mask) >> task_side_shift;
    // Undoes the encoding used when the side is set: bits of 2 give side 1.
    ctx->r[mips::v0] = 3 - bits;
}

void ovl0_func_800E4590(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4590");
    const gpr task = support::checked("ovl0_func_800E4590", ctx->r[mips::a0], GameTaskRecord::size);
    const gpr flags = mips::lhu(rdram, task + GameTaskRecord::flags) | task_flag_destroyed;
    mips::sh(rdram, task + GameTaskRecord::flags, flags);
    ctx->r[mips::v0] = flags;
}

void ovl0_func_800E45A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E45A0");
    const gpr task = support::checked("ovl0_func_800E45A0", ctx->r[mips::a0], GameTaskRecord::size);
    const gpr flags = mips::lhu(rdram, task + GameTaskRecord::flags) & ~gpr{task_flag_destroyed};
    mips::sh(rdram, task + GameTaskRecord::flags, flags);
    ctx->r[mips::v0] = flags;
}

void ovl0_func_800E4D4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4D4C");
    const gpr task = support::checked("ovl0_func_800E4D4C", ctx->r[mips::a0], GameTaskRecord::size);
    // Memory is big-endian, so the byte at offset 1 is the low half of the flags, with the side in
    // its top two bits.
    const std::uint32_t bits = lo32(mips::lbu(rdram, task + GameTaskRecord::flags + 1)) >> task_side_shift;
    // A value of 2 stands for side 1, the only side counted here. For others v0 holds the bits,
    // not a count.
    if (bits != 2) {
        ctx->r[mips::v0] = bits;
        return;
    }
    // The count is kept to 16 bits, so 0xFFFF is followed by 0.
    const std::uint32_t count = (lo32(mips::lhu(rdram, addr(side1_destroyed_count))) + 1) & 0xFFFF;
    mips::sh(rdram, addr(side1_destroyed_count), count);
    ctx->r[mips::v0] = count;
}

void ovl0_func_800E1840(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1840");
    static constexpr const char* routine = "ovl0_func_800E1840";
    const gpr order = support::checked(routine, ctx->r[mips::a1], HitOrder::size);
    if (lo32(mips::lw(rdram, order + HitOrder::kind)) != HitOrder::relayed_kind) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // The order holds the address of a halfword, not the amount itself, hence the second load
    // below.
    const gpr amount = support::checked(routine, mips::lw(rdram, order + HitOrder::amount), 2);
    // The hit record is handed over by address: it lives in this frame.
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr hit = frame.slot(0x18);
    mips::sh(rdram, hit + HitRecord::sender, no_task);
    mips::sh(rdram, hit + HitRecord::owner, no_task);
    mips::sh(rdram, hit + HitRecord::kind, HitOrder::relayed_hit_kind);
    mips::sh(rdram, hit + HitRecord::amount, mips::lhu(rdram, amount));
    mips::sw(rdram, hit + HitRecord::detail, 0);
    support::call(rdram, ctx, func_80035CAC, {mips::lhu(rdram, order + HitOrder::target), task_msg_hit, hit});
    ctx->r[mips::v0] = 1;
}

namespace translated::mission_objects {

gpr join_group(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group, gpr task_record) {
    // Stops on an index beyond the list heads, which would otherwise read an unrelated halfword as
    // a list handle.
    if (group >= ObjectListHeads::count) support::stop("join_group", "an object group past the list heads:", group);
    return support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, addr(ObjectListHeads::at(group))), task_record});
}

void leave_group(std::uint8_t* rdram, RegisterContext* ctx, gpr slot, gpr task_record) {
    support::call(rdram, ctx, func_80035BA0, {slot, task_record});
}

// Moves a task between lists and keeps its slot field current. The old slot is used to leave
// before the new one overwrites it; reversed, the old membership could no longer be found. Any
// side but 1 goes to the second list.
void move_to_side_list(std::uint8_t* rdram, RegisterContext* ctx, gpr task_record, gpr slot_field, const SideLists& lists,
                       gpr side) {
    support::checked("move_to_side_list", slot_field, 2);
    leave_group(rdram, ctx, mips::lhu(rdram, slot_field), task_record);
    mips::sh(rdram, slot_field, join_group(rdram, ctx, lo32(side) == 1 ? lists.side1 : lists.other, task_record));
}

void destruction_tail(std::uint8_t* rdram, RegisterContext* ctx, gpr task_record, gpr block, gpr spawn) {
    static constexpr const char* routine = "destruction_tail";
    // The check reaches only to the end of the effect words, the last part of the record read
    // here.
    support::checked(routine, spawn, S::destroy_effects + RemovalScore::size);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const auto w = [&](std::uint32_t i) { return mips::lw(rdram, spawn + S::destroy_effects + 4 * i); };
    // Words 2 and 3 go ahead of 0 and 1, unlike the removal routine, which passes its six words in
    // order, so the two layouts are not interchangeable.
    support::call(rdram, ctx, func_8005A334, {w(2), w(3), w(0), w(1)}, {w(4), w(5)});
    support::call(rdram, ctx, ovl0_func_800E4D4C, {task_record});
    support::call(rdram, ctx, ovl0_func_800E4510, {block});
    support::call(rdram, ctx, ovl0_func_800E4590, {task_record});
}

}  // namespace translated::mission_objects

void ovl0_func_800E182C(std::uint8_t*, RegisterContext*) {
    mips::prologue("ovl0_func_800E182C");
}

void ovl0_func_800E4D44(std::uint8_t*, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E4D44");
    ctx->r[mips::v0] = 0;
}
