// The weapon modes of a slot, run once a frame by the craft's handler: the
// charge with its rising sound, the single shots, the lock-on with its
// target search and lock, the impact-point prediction, the gauge and the
// alpha scale of the marks, the press rules, the uses and the refusal.
#include <cmath>

#include "mission_player_weapons/mission_player_weapons.h"

#include "collision/collision.h"
#include "common/routine_support.h"
#include "assets/assets.h"
#include "ground/ground.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_player_weapons.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using R = WeaponAimRecord;
using D = WeaponModeData;

namespace {

using namespace translated::mission_player_weapons;

using Motion = CraftMotion;

float c(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
// Task handles come back in full registers, so callers cut them to 16 bits before comparing them
// with no_task, no_target or a stored halfword.
std::uint32_t u16(gpr v) { return lo32(v) & 0xFFFF; }

// A float stored in a byte: truncated toward zero, its low byte kept.
void store_byte(std::uint8_t* rdram, gpr a, float v) { mips::sb(rdram, a, mips::trunc_w_s(v) & 0xFF); }

constexpr std::uint32_t refusal_sound = 102, refusal_volume = 90, refusal_pan = 64;
// The lock picks between the two sounds by the chosen group's place in the lock-on list.
constexpr std::uint32_t lock_sound = 103, far_lock_sound = 104, lock_volume = 110, lock_pan = 255;
constexpr std::uint32_t charge_sound = 57, charge_level = 100, charge_parameter = 60;
constexpr float charge_distance = 18.0f;
// The sound API takes its sixth argument as a float: the charge sound's 7
// goes as 7.0, as a prototype would convert it.
constexpr float charge_second_float = 7.0f;
// Top gauge values: impact arming fills to 200, lock-on arming to 190. The gauge is stored as one
// byte, so anything computed from these must stay within 0 to 255.
constexpr std::uint32_t gauge_full = 200, gauge_armed = 190;

// Each state machine calls this from its state 0 and leaves that state in the same frame, so a
// held trigger sounds the refusal once and not every frame.
void refuse(std::uint8_t* rdram, RegisterContext* ctx) {
    support::call(rdram, ctx, func_8008DB88, {refusal_sound, refusal_volume, refusal_pan});
}

// The press rules: whether the trigger fires now. rearm is state 3's form
// of the fire-on-release rule, where a fresh press fires.
bool fires(std::uint8_t* rdram, gpr r, bool trig, bool rearm) {
    // With release_mode 0 a shot needs a fresh press. The trigger has to be seen up, which sets
    // the latch, and then down, which spends it. After a cleared latch, down, down, up, down gives
    // false, false, false, true. This test changes the latch, so its place in a condition matters:
    // a term before it that fails leaves the latch as it was.
    if (mips::lbu(rdram, r + R::release_mode) == 0) {
        if (!trig) {
            mips::sb(rdram, r + R::release_latch, 1);
            return false;
        }
        if (mips::lbu(rdram, r + R::release_latch) == 1) {
            mips::sb(rdram, r + R::release_latch, 0);
            return true;
        }
        return false;
    }
    // In the other release modes the trigger's level decides and the latch is not used: letting go
    // fires, while a rearm needs the trigger held.
    return rearm ? trig : !trig;
}

bool has_uses(std::uint8_t* rdram, gpr r) { return mips::lbu(rdram, r + R::uses) != 0; }
std::uint32_t state_of(std::uint8_t* rdram, gpr r) { return mips::lbu(rdram, r + R::state); }
void set_state(std::uint8_t* rdram, gpr r, std::uint32_t s) { mips::sb(rdram, r + R::state, s); }

// A task's position: its model's reference point, else the floats its
// object word points at.
void task_position(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr record, gpr to) {
    support::checked(routine, record, GameTaskRecord::size);
    const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
    if (instance != 0) {
        support::call(rdram, ctx, func_8005F6BC, {instance, to});
        return;
    }
    // The position is copied as three raw words, which keeps the float bits exact.
    const gpr from = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::object), 12);
    for (std::uint32_t k = 0; k < 12; k += 4) mips::sw(rdram, to + k, mips::lw(rdram, from + k));
}

struct Frame1 {
    static constexpr std::int32_t size = 0x48, ra = 0x44;
    static constexpr std::int32_t point = 0x30;  // 3 floats: the chosen target's position
    static constexpr std::int32_t group = 0x3C;  // byte: its group
};

void recovery(std::uint8_t* rdram, gpr r) {
    // Turns the arming time still left into a rest: the less arming was done, the shorter the
    // rest. Were recovery_time 0.5, stopping with 0.375 left would rest for 0.125. A result of
    // zero or less is fine, since state 3 then ends on its next frame. Call it while state_timer
    // still holds the arming countdown.
    sf(rdram, r + R::state_timer, c(rdram, D::recovery_time) - lf(rdram, r + R::state_timer));
    set_state(rdram, r, 3);
}

// States: 0 waits for a press, 1 charges while the trigger is held, 2 waits for the trigger to
// come up after a refusal or a broken charge. The shot is reported on the frame of the release,
// and charge_time keeps its length until the next charge starts.
bool run_charge(std::uint8_t* rdram, RegisterContext* ctx, gpr r, bool trig, bool ready, float dt, gpr motion) {
    const gpr emitter = r + R::emitter;
    switch (state_of(rdram, r)) {
    case 0:
        if (!trig) return false;
        if (has_uses(rdram, r) && ready) {
            support::call(rdram, ctx, func_800864BC,
                          {emitter, motion, motion + Motion::velocity, support::float_gpr(charge_distance)},
                          {support::float_gpr(c(rdram, D::charge_roll_off)), support::float_gpr(charge_second_float),
                           charge_sound, charge_level, charge_parameter});
            // The voice is asked for again from the emitter after each start or update of the
            // sound, and is not kept between frames.
            const gpr voice = support::call(rdram, ctx, func_80086458, {emitter});
            support::call(rdram, ctx, func_8008DD50, {voice, 0});
            mips::sb(rdram, r + R::sound_playing, 1);
            sf(rdram, r + R::charge_time, 0.0f);
            set_state(rdram, r, 1);
        } else {
            refuse(rdram, ctx);
            set_state(rdram, r, 2);
        }
        return false;
    case 1: {
        // The time is added before the trigger is looked at, so the frame of the release counts
        // towards the charge.
        const float t = lf(rdram, r + R::charge_time) + dt;
        sf(rdram, r + R::charge_time, t);
        // The pitch value starts at pitch_base, grows by one for every pitch_time seconds of
        // charge, and stays at pitch_top once it gets there.
        float p = c(rdram, D::pitch_base) + t / c(rdram, D::pitch_time);
        if (p > c(rdram, D::pitch_top)) p = c(rdram, D::pitch_top);
        if (trig && ready) {
            support::call(rdram, ctx, func_80086958, {emitter, motion, motion + Motion::velocity, charge_level});
            const gpr voice = support::call(rdram, ctx, func_80086458, {emitter});
            // The scaled pitch is truncated and cut to 16 bits, so a negative value is passed in
            // its 16-bit two's complement form.
            support::call(rdram, ctx, func_8008DD50, {voice, mips::trunc_w_s(p * c(rdram, D::pitch_scale)) & 0xFFFF});
            return false;
        }
        // Both ways out of the charge, release and loss of readiness, stop the sound first, so no
        // path leaves it playing.
        support::call(rdram, ctx, func_800868BC, {emitter});
        mips::sb(rdram, r + R::sound_playing, 0);
        // Loss of readiness wins over a release on the same frame: the charge is lost without a
        // shot. State 2 then asks for the trigger to come up, so a held trigger cannot start a new
        // charge by itself.
        if (!ready) {
            set_state(rdram, r, 2);
            return false;
        }
        set_state(rdram, r, 0);
        // A charge that gathered no time, for example with dt at zero, does not fire.
        return t > 0.0f;
    }
    case 2:
        if (!trig) set_state(rdram, r, 0);
        return false;
    default:
        return false;
    }
}

bool run_single(std::uint8_t* rdram, RegisterContext* ctx, gpr r, bool trig, bool ready) {
    switch (state_of(rdram, r)) {
    case 0: {
        if (!trig) return false;
        // One press gives one shot or one refusal. State 1 follows in both cases and holds until
        // the trigger comes up.
        const bool used = has_uses(rdram, r) && ready;
        if (!used) refuse(rdram, ctx);
        set_state(rdram, r, 1);
        return used;
    }
    case 1:
        if (!trig) set_state(rdram, r, 0);
        return false;
    default:
        return false;
    }
}

void drop_lock(std::uint8_t* rdram, RegisterContext* ctx, gpr r) {
    // Clears the lock and the candidate, then hands the reference made at lock time to
    // func_80036498. target_reference itself keeps its old value, so it means something only while
    // locked is set.
    mips::sb(rdram, r + R::locked, 0);
    mips::sh(rdram, r + R::target, R::no_target);
    support::call(rdram, ctx, func_80036498, {mips::lhu(rdram, r + R::target_reference)});
}

bool reference_gone(std::uint8_t* rdram, RegisterContext* ctx, gpr r) {
    // A lock's reference leads to the locked task; no_task here means that the task no longer
    // exists.
    return u16(support::call(rdram, ctx, func_800375E8, {mips::lhu(rdram, r + R::target_reference)})) == no_task;
}

// The arguments that the lock-on and impact modes share. frame is borrowed from
// ovl0_func_800EE2E0, so a Call must not outlive that routine's run.
struct Call {
    std::uint8_t* rdram;
    RegisterContext* ctx;
    const support::Frame& frame;
    gpr r, motion, result_target;
    std::uint32_t lock_owner;
    bool trig, ready;
    float dt;
};

// State 2 of the lock-on modes: the search for a target, its lock, and the
// release that fires the locked shot.
bool lock_search(const Call& k) {
    std::uint8_t* rdram = k.rdram;
    RegisterContext* ctx = k.ctx;
    const gpr r = k.r;
    bool used = false;
    // Leaving the search goes through the common end below, with this rest unless the trigger
    // ended it. The return in the middle is the path that stays in state 2.
    float rest = c(rdram, D::unready_rest);
    if (!k.ready) {
        if (mips::lbu(rdram, r + R::locked) != 0)
            support::call(rdram, ctx, func_80036498, {mips::lhu(rdram, r + R::target_reference)});
    } else {
        const gpr point = k.frame.slot(Frame1::point), group = k.frame.slot(Frame1::group);
        // The chooser gets the present candidate, so it can favour it, and answers with a handle.
        // It writes point and group only when that handle names a target; the branches that read
        // them run only when the answer equals a real target.
        const std::uint32_t h = u16(support::call(rdram, ctx, ovl0_func_800EDE20,
                                                  {k.motion, mips::lhu(rdram, r + R::target), point, r},
                                                  {group, support::float_gpr(k.dt)}));
        const std::uint32_t target = mips::lhu(rdram, r + R::target);
        const auto copy_point = [&] {
            for (std::uint32_t o = 0; o < 12; o += 4) mips::sw(rdram, r + R::target_position + o, mips::lw(rdram, point + o));
        };
        if (mips::lbu(rdram, r + R::locked) != 0) {
            if (target == h) {
                copy_point();
                // Each frame in which the chooser still names the locked target refills the timer.
                // It is the time the lock may survive once the target is no longer named.
                sf(rdram, r + R::lock_timer, c(rdram, D::seen_time));
                // A target still named by the chooser is dropped all the same if its reference no
                // longer finds the task.
                if (reference_gone(rdram, ctx, r)) {
                    sf(rdram, r + R::lock_timer, c(rdram, D::gone_time));
                    drop_lock(rdram, ctx, r);
                }
            } else {
                // The chooser named something else or nothing, but the lock holds while the timer
                // is not below zero. With 0.5 left and frames of 0.25 the timer goes to 0.25, then
                // 0.0, and the third frame drops the lock. Meanwhile the position is taken from
                // the task itself, not from the chooser's point.
                const float left = lf(rdram, r + R::lock_timer) - k.dt;
                sf(rdram, r + R::lock_timer, left);
                if (left >= 0.0f) {
                    // The reference's list holds the locked task: its own handle names its record.
                    const std::uint32_t alive =
                        u16(support::call(rdram, ctx, func_800375E8, {mips::lhu(rdram, r + R::target_reference)}));
                    if (alive != no_task) {
                        const gpr record = support::call(rdram, ctx, func_8003750C, {alive});
                        task_position(rdram, ctx, "ovl0_func_800EE2E0", record, r + R::target_position);
                    } else {
                        sf(rdram, r + R::lock_timer, c(rdram, D::gone_time));
                        drop_lock(rdram, ctx, r);
                    }
                } else {
                    drop_lock(rdram, ctx, r);
                }
            }
        } else if (h == R::no_target || h != target) {
            // A new candidate starts the wait again from lock_time. No target also lands here:
            // otherwise no_target would match the stored no_target, the timer would run out, and
            // nothing would be locked.
            mips::sh(rdram, r + R::target, h);
            sf(rdram, r + R::lock_timer, c(rdram, D::lock_time));
        } else {
            // The same candidate has to be named frame after frame until the timer falls below
            // zero. With a lock_time of 0.5 and frames of 0.25, the first frame sets 0.5, the next
            // two bring it to 0.25 and 0.0, and the fourth locks.
            const float left = lf(rdram, r + R::lock_timer) - k.dt;
            sf(rdram, r + R::lock_timer, left);
            if (left < 0.0f) {
                mips::sb(rdram, r + R::locked, 1);
                copy_point();
                sf(rdram, r + R::lock_timer, c(rdram, D::locked_time));
                // The reference is made for lock_owner and must go to func_80036498 when the lock
                // ends, whether it is dropped, fired or cut off by loss of readiness.
                mips::sh(rdram, r + R::target_reference, support::call(rdram, ctx, func_80037558, {k.lock_owner, target}));
                const std::uint32_t sound = mips::lbu(rdram, group) < D::loud_groups ? lock_sound : far_lock_sound;
                support::call(rdram, ctx, func_8008DB88, {sound, lock_volume, lock_pan});
            }
        }
        // The trigger is read after the lock is brought up to date, so a lock gained on this frame
        // can already be fired. Firing without a lock also ends the search, but reports no shot
        // and costs no use.
        if (!fires(rdram, r, k.trig, false)) return false;
        if (mips::lbu(rdram, r + R::locked) != 0) {
            mips::sh(rdram, support::checked("ovl0_func_800EE2E0", k.result_target, 2), mips::lhu(rdram, r + R::target));
            support::call(rdram, ctx, func_80036498, {mips::lhu(rdram, r + R::target_reference)});
            used = true;
        }
        rest = c(rdram, D::fired_rest);
    }
    // This clearing has to follow the copy to result_target above, or the caller would get
    // no_target as its target.
    mips::sh(rdram, r + R::target, R::no_target);
    mips::sb(rdram, r + R::locked, 0);
    set_state(rdram, r, 3);
    sf(rdram, r + R::state_timer, rest);
    return used;
}

bool run_lock_on(const Call& k) {
    std::uint8_t* rdram = k.rdram;
    const gpr r = k.r;
    // States: 0 waits for a press, 1 arms, 2 searches and locks, 3 rests while the gauge drains, 4
    // waits for the trigger to come up after a refusal.
    switch (state_of(rdram, r)) {
    case 0:
        if (!k.trig) return false;
        if (has_uses(rdram, r) && k.ready) {
            set_state(rdram, r, 1);
            mips::sb(rdram, r + R::gauge, 0);
            // Clearing the latch keeps the press that opens the arming from also counting as the
            // press that fires.
            mips::sb(rdram, r + R::release_latch, 0);
            sf(rdram, r + R::lock_charge_time, 0.0f);
            sf(rdram, r + R::state_timer, c(rdram, D::lock_arm_time));
        } else {
            refuse(rdram, k.ctx);
            set_state(rdram, r, 4);
        }
        return false;
    case 1: {
        if (!k.ready) {
            recovery(rdram, r);
            return false;
        }
        const float charge = lf(rdram, r + R::lock_charge_time) + k.dt;
        sf(rdram, r + R::lock_charge_time, charge);
        const float left = lf(rdram, r + R::state_timer) - k.dt;
        sf(rdram, r + R::state_timer, left);
        if (left <= 0.0f) {
            mips::sb(rdram, r + R::gauge, gauge_armed);
            set_state(rdram, r, 2);
            // The search starts with no candidate, lock or reference, which lock_search relies on
            // when it compares handles and decides whether a reference must be let go.
            mips::sh(rdram, r + R::target, R::no_target);
            mips::sb(rdram, r + R::locked, 0);
            mips::sh(rdram, r + R::target_reference, R::no_target);
            return false;
        }
        // The gauge climbs to 190 as the time left shrinks: with left times lock_arm_gauge at 40
        // it shows 190 - 80 = 110. A negative result would wrap in the byte, -10 showing as 246,
        // so the timer and the scale have to fit each other.
        store_byte(rdram, r + R::gauge, static_cast<float>(gauge_armed) - 2.0f * left * c(rdram, D::lock_arm_gauge));
        if (!fires(rdram, r, k.trig, false)) return false;
        bool used = false;
        // In the fresh-press mode a second press soon after the first fires without a lock and is
        // marked as a quick release. A later one, or a release in the other modes, only breaks off
        // the arming and costs nothing.
        if (mips::lbu(rdram, r + R::release_mode) == 0 && charge < c(rdram, D::quick_time)) {
            used = true;
            mips::sb(rdram, r + R::quick_release, 1);
        }
        recovery(rdram, r);
        return used;
    }
    case 2: return lock_search(k);
    case 3: {
        const float left = lf(rdram, r + R::state_timer) - k.dt;
        sf(rdram, r + R::state_timer, left);
        if (left > 0.0f) {
            store_byte(rdram, r + R::gauge, 2.0f * left * c(rdram, D::lock_rest_gauge));
            // The uses are tested last, so a fresh press spends the latch even when none are left.
            if (k.ready && fires(rdram, r, k.trig, true) && has_uses(rdram, r)) {
                // A rearm skips state 0: it takes rearm_time as its countdown and lets
                // lock_charge_time run on from the earlier start.
                set_state(rdram, r, 1);
                sf(rdram, r + R::state_timer, c(rdram, D::rearm_time));
            }
        } else {
            mips::sb(rdram, r + R::gauge, 0);
            // State 0 looks at the trigger's level, so a trigger held to the end of the rest
            // counts as a press on the next frame.
            set_state(rdram, r, 0);
        }
        return false;
    }
    case 4:
        if (!k.trig) set_state(rdram, r, 0);
        return false;
    default:
        return false;
    }
}

bool run_impact(const Call& k, gpr instance) {
    std::uint8_t* rdram = k.rdram;
    RegisterContext* ctx = k.ctx;
    const gpr r = k.r;
    // The up vector's vertical part must be positive: an overturned craft cannot start aiming, and
    // one that turns over while aiming loses it.
    const bool lifted = lf(rdram, k.motion + Motion::up + 4) > 0.0f;
    const auto predict = [&] {
        // On a miss the prediction leaves target_position as it was, so that position is current
        // only while impact_valid is 1.
        mips::sb(rdram, r + R::impact_valid,
                 support::call(rdram, ctx, ovl0_func_800EE124, {r + R::target_position, k.motion, instance}));
    };
    const auto end = [&] {
        set_state(rdram, r, 3);
        sf(rdram, r + R::state_timer, c(rdram, D::impact_rest));
    };
    switch (state_of(rdram, r)) {
    case 0:
        if (!k.trig) return false;
        if (has_uses(rdram, r) && k.ready && lifted) {
            set_state(rdram, r, 1);
            mips::sb(rdram, r + R::gauge, 0);
            mips::sb(rdram, r + R::release_latch, 0);
            sf(rdram, r + R::state_timer, c(rdram, D::impact_arm_time));
        } else {
            refuse(rdram, ctx);
            set_state(rdram, r, 4);
        }
        return false;
    case 1: {
        if (!k.ready) {
            recovery(rdram, r);
            return false;
        }
        const float left = lf(rdram, r + R::state_timer) - k.dt;
        sf(rdram, r + R::state_timer, left);
        if (left > 0.0f) {
            store_byte(rdram, r + R::gauge, static_cast<float>(gauge_full) - 2.0f * left * c(rdram, D::impact_arm_gauge));
        } else {
            mips::sb(rdram, r + R::gauge, gauge_full);
            set_state(rdram, r, 2);
        }
        // The point is worked out before the trigger is tested, so a shot on this frame has a
        // fresh one. A shot may come before the gauge is full, and its recovery replaces the state
        // 2 that may have just been set.
        predict();
        if (fires(rdram, r, k.trig, false)) {
            recovery(rdram, r);
            return true;
        }
        if (!lifted) recovery(rdram, r);
        return false;
    }
    case 2:
        predict();
        // The shot is tested before the craft's attitude, so a shot on the very frame it turns
        // over still counts.
        if (k.ready && fires(rdram, r, k.trig, false)) {
            end();
            return true;
        }
        if (!k.ready || !lifted) end();
        return false;
    case 3: {
        const float left = lf(rdram, r + R::state_timer) - k.dt;
        sf(rdram, r + R::state_timer, left);
        if (left > 0.0f) {
            store_byte(rdram, r + R::gauge, 2.0f * left * c(rdram, D::impact_rest_gauge));
        } else {
            mips::sb(rdram, r + R::gauge, 0);
            // Unlike the lock-on rest, a trigger still held at the end has to come up first. The
            // rearm test below can still replace this state with 1 on the same frame.
            set_state(rdram, r, k.trig ? 4 : 0);
        }
        predict();
        // The trigger test comes last here, so a press made without uses, readiness or lift does
        // not spend the latch.
        if (k.ready && has_uses(rdram, r) && lifted && fires(rdram, r, k.trig, true)) {
            set_state(rdram, r, 1);
            sf(rdram, r + R::state_timer, c(rdram, D::rearm_time));
        }
        return false;
    }
    case 4:
        if (!k.trig) set_state(rdram, r, 0);
        return false;
    default:
        return false;
    }
}

}  // namespace

// Runs one frame of a slot's mode and returns 1 in v0 on the frame a shot is due; it makes no shot
// itself. For a locked shot the target's handle is also written through the second stack argument.
void ovl0_func_800EE2E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EE2E0");
    static constexpr const char* routine = "ovl0_func_800EE2E0";
    const gpr r = slot_record(routine, ctx->r[mips::a0]);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr motion = support::checked(routine, ctx->r[mips::a2], Motion::size);
    const gpr instance = ctx->r[mips::a3];
    const bool trig = (support::stack_arg(rdram, ctx, 0) & 0xFF) != 0;
    const gpr result_target = support::stack_arg(rdram, ctx, 1);
    const std::uint32_t lock_owner = u16(support::stack_arg(rdram, ctx, 2));
    support::Frame frame(rdram, ctx, Frame1::size, Frame1::ra);

    const std::uint32_t unlocks = lo32(mips::lw(rdram, addr(ProgressRecord::address + ProgressRecord::unlock_flag_word)));
    mips::sb(rdram, r + R::marks_shown, (unlocks & option_aim_marks) != 0);
    // Readiness is read once, so the alpha and the mode's state machine act on the same answer
    // within a frame.
    const bool ready = weapon_ready(rdram, ctx);
    const float scale = lf(rdram, r + R::alpha_scale);
    const float limit = c(rdram, D::alpha_limit);
    // The alpha scale moves with time in every mode, up to the limit while ready and down to zero
    // otherwise. The clamps stop a long frame from overshooting: 0.125 less a step of 0.25 gives
    // 0, not -0.125.
    if (ready) {
        if (scale < limit) sf(rdram, r + R::alpha_scale, std::fmin(scale + dt * c(rdram, D::alpha_rise), limit));
    } else if (scale > 0.0f) {
        sf(rdram, r + R::alpha_scale, std::fmax(scale - dt * c(rdram, D::alpha_fall), 0.0f));
    }

    // The values are given by position, so their order must match the fields of Call.
    const Call k{rdram, ctx, frame, r, motion, result_target, lock_owner, trig, ready, dt};
    bool used = false;
    switch (mips::lbu(rdram, r + R::mode)) {
    case R::mode_charge: used = run_charge(rdram, ctx, r, trig, ready, dt, motion); break;
    case R::mode_single:
    case R::mode_quick:
    case R::mode_spread:
    case R::mode_homing: used = run_single(rdram, ctx, r, trig, ready); break;
    case R::mode_lock_on:
    case R::mode_heavy_lock_on: used = run_lock_on(k); break;
    case R::mode_impact: used = run_impact(k, instance); break;
    default: break;
    }
    const std::uint32_t uses = mips::lbu(rdram, r + R::uses);
    // A shot takes one use, 3 becoming 2. Zero is left alone because one less would be stored as
    // 255, and the unlimited value is not counted down.
    if (used && uses != 0 && uses != R::uses_unlimited) mips::sb(rdram, r + R::uses, uses - 1);
    ctx->r[mips::v0] = used ? 1 : 0;
}

namespace {

struct FrameChoice {
    static constexpr std::int32_t size = 0x40, ra = 0x3C;
    // The two list calls keep their place in the group's list here between steps.
    static constexpr std::int32_t cursor = 0x18;
    static constexpr std::int32_t position = 0x28;  // 3 floats
};

}  // namespace

// Picks the target for the search: the present one while it stays in view and its hold time lasts,
// else the nearest other one within reach and cone.
void ovl0_func_800EDE20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EDE20");
    static constexpr const char* routine = "ovl0_func_800EDE20";
    const gpr motion = support::checked(routine, ctx->r[mips::a0], Motion::size);
    const std::uint32_t current = u16(ctx->r[mips::a1]);
    const gpr out_point = support::checked(routine, ctx->r[mips::a2], 12);
    const gpr r = support::checked(routine, ctx->r[mips::a3], R::size);
    const gpr out_group = support::checked(routine, support::stack_arg(rdram, ctx, 0), 1);
    const float dt = support::gpr_float(support::stack_arg(rdram, ctx, 1));
    support::Frame frame(rdram, ctx, FrameChoice::size, FrameChoice::ra);
    const gpr cursor = frame.slot(FrameChoice::cursor), pos = frame.slot(FrameChoice::position);

    const float ox = lf(rdram, motion + Motion::position), oy = lf(rdram, motion + Motion::position + 4),
                oz = lf(rdram, motion + Motion::position + 8);
    const float fx = lf(rdram, motion + Motion::forward), fy = lf(rdram, motion + Motion::forward + 4),
                fz = lf(rdram, motion + Motion::forward + 8);
    const float reach = c(rdram, D::reach), cone = c(rdram, D::cone);

    bool held = false, found = false;
    std::uint32_t best = R::no_target, best_group = 0, held_group = 0;
    float best_length = 0.0f, best_p[3] = {}, held_p[3] = {};
    for (std::uint32_t i = 0;; ++i) {
        // The list in memory is trusted to end with 0xFFFF; this bound stops the run if the end
        // does not come. The end mark has to be tested before the range check below, which would
        // reject it as a group.
        if (i == D::lock_group_limit) support::stop(routine, "a lock-on group list without its end, at", D::lock_groups);
        const std::uint32_t group = mips::lhu(rdram, addr(D::lock_groups + 2 * i));
        if (group == 0xFFFF) break;
        if (group >= ObjectListHeads::count) support::stop(routine, "a lock-on group past the group heads:", group);
        const std::uint32_t head = mips::lhu(rdram, addr(ObjectListHeads::at(group)));
        std::uint32_t steps = 0;
        for (std::uint32_t t = u16(support::call(rdram, ctx, func_80036FF8, {head, cursor})); t != no_task;
             t = u16(support::call(rdram, ctx, func_800362C4, {cursor}))) {
            // A list cannot hold more tasks than there are slots, so one step beyond that count
            // means it loops.
            if (++steps > GameTaskSlotTable::slot_count) support::stop(routine, "a group list that loops, at slot", t);
            const gpr record = support::checked(routine, support::call(rdram, ctx, func_8003750C, {t}), GameTaskRecord::size);
            if ((mips::lhu(rdram, record + GameTaskRecord::flags) & task_flag_no_lock) != 0) continue;
            task_position(rdram, ctx, routine, record, pos);
            const float p[3] = {lf(rdram, pos), lf(rdram, pos + 4), lf(rdram, pos + 8)};
            const float dx = p[0] - ox, dy = p[1] - oy, dz = p[2] - oz;
            const float length = mips::sqrt_s(dx * dx + dy * dy + dz * dz);
            // A length of zero is refused before the divisions below. Written as a negated test,
            // it also refuses a length that is not a number.
            if (!(length > 0.0f && length < reach)) continue;
            // This is the cosine of the angle off the nose, provided forward has unit length; a
            // larger cone value narrows the view. An offset of (3, 0, 4) with forward (0, 0, 1)
            // has length 5 and gives 0.8, so it passes only if cone is below 0.8.
            if (!((dx / length) * fx + (dy / length) * fy + (dz / length) * fz > cone)) continue;
            // The group byte is the group's place in the lock-on list.
            if (t == current) {
                // The present target is set aside and does not compete on distance, so a nearer
                // one cannot take its place while it is held.
                held = true;
                held_group = i;
                for (int a = 0; a < 3; ++a) held_p[a] = p[a];
            } else if (!found || length <= best_length) {
                // The nearest wins, and of two at equal distance the one met later.
                found = true;
                best = t;
                best_length = length;
                best_group = i;
                for (int a = 0; a < 3; ++a) best_p[a] = p[a];
            }
        }
    }

    const auto answer = [&](std::uint32_t t, const float* p, std::uint32_t group) {
        for (int a = 0; a < 3; ++a) sf(rdram, out_point + 4 * a, p[a]);
        mips::sb(rdram, out_group, group);
        ctx->r[mips::v0] = t;
    };
    if (held) {
        // The hold time grows only while the present target is answered. Once it reaches
        // longest_hold, the present target is passed over for one frame in favour of another, or
        // of none. A locked target is still kept through that frame by lock_search's timer, unless
        // the timer falls below zero.
        const float time = lf(rdram, r + R::held_time) + dt;
        sf(rdram, r + R::held_time, time);
        if (time < c(rdram, D::longest_hold)) return answer(current, held_p, held_group);
    }
    sf(rdram, r + R::held_time, 0.0f);
    if (!found) {
        // Without a target the point and the group byte are left unwritten, so the caller must
        // look at the handle first.
        ctx->r[mips::v0] = R::no_target;
        return;
    }
    answer(best, best_p, best_group);
}

namespace {

struct FrameImpact {
    static constexpr std::int32_t size = 0x68, ra = 0x64;
    static constexpr std::int32_t start = 0x20;    // 3 floats
    static constexpr std::int32_t segment = 0x30;  // 3 floats
    static constexpr std::int32_t hit = 0x40;      // the segment test's 32-byte hit record
};

}  // namespace

// Follows the shot's path from the muzzle point in straight pieces until one meets something or
// the flight time is over. Returns 1 with the point in out, or 0 with out unchanged.
void ovl0_func_800EE124(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800EE124");
    static constexpr const char* routine = "ovl0_func_800EE124";
    const gpr out = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr motion = support::checked(routine, ctx->r[mips::a1], Motion::size);
    const gpr instance = ctx->r[mips::a2];
    support::Frame frame(rdram, ctx, FrameImpact::size, FrameImpact::ra);
    const gpr start = frame.slot(FrameImpact::start), segment = frame.slot(FrameImpact::segment),
              hit = frame.slot(FrameImpact::hit);
    support::call(rdram, ctx, func_8004FBC4, {instance, addr(D::muzzle_name), 0, start}, {0, 0});

    const float forward = c(rdram, D::aim_forward);
    float v[3];
    // The launch velocity is the craft's own plus aim_forward along its nose, with aim_lift added
    // to the vertical part.
    for (int a = 0; a < 3; ++a) v[a] = lf(rdram, motion + Motion::velocity + 4 * a) + forward * lf(rdram, motion + Motion::forward + 4 * a);
    v[1] += c(rdram, D::aim_lift);
    // fall_step is added whole at each step and not multiplied by step_time, so changing the step
    // length also means changing the fall.
    const float step = c(rdram, D::step_time), fall = c(rdram, D::fall_step), limit = c(rdram, D::flight_time);
    float t = 0.0f;
    do {
        float end[3];
        for (int a = 0; a < 3; ++a) {
            const float s = step * v[a];
            // The segment is an offset from start, not an end point: a velocity of (0, 8, 40) with
            // a step of 0.25 gives (0, 2, 10). The fall is added afterwards and bends only the
            // next piece.
            sf(rdram, segment + 4 * a, s);
            end[a] = lf(rdram, start + 4 * a) + s;
        }
        v[1] += fall;
        if (support::call(rdram, ctx, func_8005D7A0, {start, segment, addr(CameraGlobals::terrain_query), hit}) != 0) {
            // The hit record begins with the point of impact, three floats copied as raw words.
            for (std::uint32_t o = 0; o < 12; o += 4) mips::sw(rdram, out + o, mips::lw(rdram, hit + o));
            ctx->r[mips::v0] = 1;
            return;
        }
        for (int a = 0; a < 3; ++a) sf(rdram, start + 4 * a, end[a]);
        // The time is tested after the step, so at least one piece is tried. A step of 0.25 and a
        // limit of 1.0 give four pieces.
        t += step;
    } while (t < limit);
    ctx->r[mips::v0] = 0;
}
