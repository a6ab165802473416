// The looping sound that follows a mission object: a small task watches the
// object's task, keeps a positional emitter on the object's position and
// velocity, and bends the voice with the object's speed and climb. It ends
// itself as soon as the object is gone.
#include <cmath>

#include "mission_objects/mission_objects.h"

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "records/object_state_record.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using B = LoopingSoundBlock;
using L = LoopingSoundDescriptor;
using T = GameTaskRecord;

namespace {

// Runs a looping sound as a task handler that answers three messages. Create fills the task's data
// block, takes a watch on the target task and starts an emitter; step asks the watch for the
// target, moves the emitter and sets the voice's value; end gives back whichever of the two was
// made. What must last between messages is kept in the data block, so create has to run first. A
// target or object that is gone makes the task end itself.
constexpr const char* routine = "ovl0_func_800B0B40";

gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, std::initializer_list<gpr> args,
         std::initializer_list<gpr> stack = {}) {
    return support::call(rdram, ctx, fn, args, stack);
}

// Handles are 16 bits wide; dropping the register's upper half lets them compare equal to handles
// read with lhu and to no_task.
std::uint32_t u16_of(gpr v) { return lo32(v) & 0xFFFF; }

void end_self(std::uint8_t* rdram, RegisterContext* ctx, gpr record) {
    call(rdram, ctx, func_80036144, {mips::lhu(rdram, record + T::own)});
}

bool is_player(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t target) {
    return u16_of(call(rdram, ctx, func_800613C4, {0})) == target;
}

// The object's task's object record (position, velocity at +0x24), or 0.
gpr object_of(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t target) {
    const gpr object = call(rdram, ctx, func_8003752C, {target});
    // A missing object is passed on as 0 before the range check, because the callers treat it as a
    // normal reason to end.
    return lo32(object) == 0 ? 0 : support::checked(routine, object, ObjectBody::size);
}

gpr descriptor_of(std::uint8_t* rdram, gpr D) {
    return support::checked(routine, mips::lw(rdram, D + B::descriptor), L::size);
}

void create(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D, gpr argument) {
    // The block comes from the pool as its last task left it: cleared, and
    // no watch held, a task that ends before making them gives back nothing.
    for (std::uint32_t k = 0; k < B::size; k += 4) mips::sw(rdram, D + k, 0);
    // Clearing to 0 is not enough here: end gives back any watch other than no_task. It must be
    // set before the early return below, which leaves without a watch.
    mips::sh(rdram, D + B::watch, no_task);
    const gpr a = support::checked(routine, argument, LoopingSoundArgs::size);
    const std::uint32_t target = mips::lhu(rdram, a + LoopingSoundArgs::target);
    const std::uint32_t kind = mips::lhu(rdram, a + LoopingSoundArgs::kind);
    mips::sh(rdram, D + B::target, target);
    mips::sh(rdram, D + B::kind, kind);
    mips::sb(rdram, D + B::started, 0);
    mips::sw(rdram, D + B::descriptor, addr(L::at(kind)));
    const gpr object = object_of(rdram, ctx, target);
    if (object == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr d = descriptor_of(rdram, D);
    mips::sh(rdram, D + B::watch, u16_of(call(rdram, ctx, func_80037558, {mips::lhu(rdram, record + T::own), target})));
    std::uint32_t sound = mips::lhu(rdram, d + L::sound);
    const std::uint32_t code_flags = mips::lbu(rdram, addr(GameProgress::address + GameProgress::second_flags + 3));
    // The player lookup comes last, so it is called only when the flag and the kind already match.
    if ((code_flags & code_other_craft_name) != 0 && kind == L::other_craft_kind && is_player(rdram, ctx, target))
        sound = L::other_craft_sound;
    // The emitter lives inside the data block and is given the addresses of the object's position
    // and velocity; the distance and roll-off go over as raw float bits.
    call(rdram, ctx, func_800864BC, {D + B::emitter, object, object + ObjectBody::velocity, mips::lw(rdram, d + L::max_distance)},
         {mips::lw(rdram, d + L::roll_off), L::emitter_flags, sound, mips::lbu(rdram, d + L::loud_level),
          mips::lbu(rdram, d + L::quiet_level)});
    mips::sb(rdram, D + B::started, 1);
    // Joined last, so a step message sent down the list finds the watch and the emitter already
    // made.
    call(rdram, ctx, func_80035A54, {mips::lhu(rdram, addr(ObjectListHeads::at(ObjectListHeads::looping_sounds))), record});
}

void end(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    // Only what the create message made: a task ended before it found its
    // object holds no watch and never started its emitter.
    const std::uint32_t watch = mips::lhu(rdram, D + B::watch);
    if (watch != no_task) call(rdram, ctx, func_80036498, {watch});
    if (mips::lbu(rdram, D + B::started) != 0) call(rdram, ctx, func_800868BC, {D + B::emitter});
}

// Below 0 nothing, from 0x4000 on the largest value; a sum past the integer
// range stays the largest rather than wrapping.
std::uint32_t voice_value(float sum) {
    // Written as a negated test so that a NaN also gives 0; one arises from 0 / 0 when speed_full
    // equals speed_start and the speed term is 0 as well.
    if (!(sum >= 0.0f)) return 0;
    if (sum >= static_cast<float>(L::largest_value + 1)) return L::largest_value;
    return mips::trunc_w_s(sum);
}

void step(std::uint8_t* rdram, RegisterContext* ctx, gpr record, gpr D) {
    const std::uint32_t watch = mips::lhu(rdram, D + B::watch);
    // The target is taken from the watch, not from the handle stored at creation; without a watch
    // the lookup is skipped and the task ends.
    const std::uint32_t target = watch == no_task ? no_task : u16_of(call(rdram, ctx, func_800375E8, {watch}));
    if (target == no_task) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr object = object_of(rdram, ctx, target);
    if (object == 0) {
        end_self(rdram, ctx, record);
        return;
    }
    const gpr d = descriptor_of(rdram, D);
    const gpr emitter = D + B::emitter, velocity = object + ObjectBody::velocity;
    const std::uint32_t camera_flags = mips::lhu(rdram, addr(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags));
    if (is_player(rdram, ctx, target) && (camera_flags & ObjectStateRecord::control_hidden) != 0) {
        // The player's sound is muted with level 0 while the flag is set, but the emitter keeps
        // following; the first step after it clears restores the loud level.
        call(rdram, ctx, func_80086958, {emitter, object, velocity, 0});
        return;
    }
    call(rdram, ctx, func_80086958, {emitter, object, velocity, mips::lbu(rdram, d + L::loud_level)});
    const float vx = support::load_float(rdram, velocity), vy = support::load_float(rdram, velocity + 4),
                vz = support::load_float(rdram, velocity + 8);
    const float speed = mips::sqrt_s(vx * vx + vy * vy + vz * vz);
    const float climb = support::load_float(rdram, object + ObjectBody::forward + 4);
    // Climbing lowers the base: a climb of 0.1 with a scale of 200 takes 20 off value_base. A
    // negative result survives the unsigned variable, since cvt_s_w reads the word as signed.
    const std::uint32_t base = mips::trunc_w_s(support::image_float(rdram, L::value_base) -
                                               climb * mips::cvt_s_w(mips::lhu(rdram, d + L::value_scale)));
    const float start = support::load_float(rdram, d + L::speed_start);
    // With offset 1, start 2 and full 10, a speed of 5 gives (1 + 5 - 2) / 8 = 0.5, or half of
    // speed_range. The share is not held to 0..1; only voice_value limits the final sum.
    const float share = (support::image_float(rdram, L::speed_offset) + speed - start) /
                        (support::load_float(rdram, d + L::speed_full) - start);
    const float term = mips::cvt_s_w(mips::lhu(rdram, d + L::speed_range)) * share;
    const std::uint32_t value = voice_value(mips::cvt_s_w(base) + term);
    const gpr voice = call(rdram, ctx, func_80086458, {emitter});
    call(rdram, ctx, func_8008DD50, {voice, value});
}

}  // namespace

void ovl0_func_800B0B40(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x38, 0x34);
    const gpr record = support::checked(routine, ctx->r[mips::a0], T::size);
    const std::uint32_t message = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    // The data block is read and checked only for these three messages; others are answered
    // without touching it.
    if (message == task_msg_create || message == task_msg_end || message == task_msg_step) {
        const gpr D = support::checked(routine, mips::lw(rdram, record + T::data), B::size);
        if (message == task_msg_create) create(rdram, ctx, record, D, argument);
        else if (message == task_msg_end) end(rdram, ctx, D);
        else step(rdram, ctx, record, D);
    }
    // The answer is 1 even when the task has just ended itself or the message was not handled.
    ctx->r[mips::v0] = 1;
}
