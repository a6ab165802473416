// A fitting's weapon: the set-up callback its mission object record is made
// with, and the five fire routines the overlay's weapon timing calls for
// every shot, one per fitting type.
#include "common/routine_support.h"
#include "kind55/kind55.h"
#include "kind55/kind55_support.h"
#include "level_objects/mission_variables.h"
#include "mission_objects/mission_objects.h"
#include "assets/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/kind55.h"
#include "records/level.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using mips::gpr;
using namespace translated::kind55;

namespace {

using F = FittingBlock;
using W = FittingWeaponData;
using P = LevelObjectRecord;
constexpr std::uint32_t shot_frame_size = 48;

// Addresses gathered once per call from the task record. Nothing is owned, and the values hold
// only for the duration of the routine that asked for them.
struct Fitting {
    gpr D, entry, body, instance;
    std::uint32_t type;
};

Fitting fitting_of(std::uint8_t* rdram, const char* routine, gpr record) {
    const gpr D = support::checked(routine, mips::lw(rdram, record + GameTaskRecord::data), F::muzzle + 2);
    return {D, support::checked(routine, mips::lw(rdram, D + F::entry), P::fitting_entry_size),
            support::checked(routine, mips::lw(rdram, D + F::body), MissionObjectBlock::size), mips::lw(rdram, D + F::instance),
            static_cast<std::uint32_t>(static_cast<std::int16_t>(mips::lhu(rdram, D + F::type)))};
}

// A per-setting field of the entry; a setting word beyond the arrays stops
// with the routine's name.
gpr by_setting(std::uint8_t* rdram, const char* routine, gpr entry, std::uint32_t o) {
    // The arrays in the entry hold one 4-byte value per setting, so setting 2 reads 8 bytes past
    // the field's start. The result is an address, which the caller loads as a float or an integer
    // as needed.
    const std::uint32_t s = support::load(rdram, mission_setting_index);
    return support::checked(routine, mips::addu(entry, o + 4 * s), 4);
}

// `valid`: the scratch buffer already holds the part's matrix.
void muzzle(std::uint8_t* rdram, RegisterContext* ctx, const Fitting& f, std::uint32_t name, std::uint32_t occurrence,
            gpr out, gpr scratch, bool valid = false) {
    // The matrix of the muzzle goes to `out`. Passing `valid` as true is right only after an
    // earlier call with the same instance, name and scratch buffer.
    support::call(rdram, ctx, func_8004FBC4, {f.instance, mips::addr(name), occurrence, out}, {scratch, valid ? 1u : 0u});
}

bool aim(std::uint8_t* rdram, RegisterContext* ctx, const Fitting& f, gpr M, float length, gpr w) {
    // Anything but 1 counts as a failed test. The word at w belongs to the result: shoot() loads
    // it, so a shot must follow a successful aim() with the same w.
    return support::call(rdram, ctx, ovl0_func_800E49FC, {f.body, M, fb(length), 0}, {w}) == 1;
}

gpr shoot(std::uint8_t* rdram, RegisterContext* ctx, const Fitting& f, std::uint32_t kind, gpr M, gpr w) {
    const std::uint32_t row = FittingTypeTable::row(f.type);
    // The shot's data address and speed come from the type's row, so the types differ here by
    // table and not by code. The return value is the new shot, which only type 4 goes on to use.
    return support::call(rdram, ctx, ovl0_func_800E4AB8, {f.body, kind, M, mips::addr(row + FittingTypeTable::shot)},
                         {0, support::load(rdram, row + FittingTypeTable::speed), mips::lw(rdram, w)});
}

void sound(std::uint8_t* rdram, RegisterContext* ctx, const Fitting& f, std::uint32_t rolloff) {
    // This calls the positional sound helper shared with the fitting's task. It is told apart from
    // the one_shot() below by its arguments alone, an address and numbers in place of a Fitting.
    one_shot(rdram, ctx, f.D, 12.0f, rolloff, 21, 110, 60);
}

// The single-muzzle shot of types 1 and 3, the muzzle already queried.
void one_shot(std::uint8_t* rdram, RegisterContext* ctx, const Fitting& f, gpr M, gpr w, std::uint32_t rolloff) {
    // A failed test ends the shot without a sound or recoil.
    if (!aim(rdram, ctx, f, M, 0.5f, w)) return;
    shoot(rdram, ctx, f, W::shot_kind, M, w);
    sound(rdram, ctx, f, rolloff);
    // Starts the recoil ramp again, which pop() in the fitting's step then carries on.
    sf(rdram, f.D + F::pop, 0.0f);
}

// Types 0 and 2: both muzzles or none.
void pair_shot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t length_at, std::uint32_t rolloff,
               const support::Frame& frame) {
    const Fitting f = fitting_of(rdram, routine, ctx->r[mips::a0]);
    // The three matrices take 48 bytes each and w follows at 0xB0, so a caller's frame has to
    // reach past that.
    const gpr M1 = frame.slot(0x20), M2 = frame.slot(0x50), scratch = frame.slot(0x80), w = frame.slot(0xB0);
    muzzle(rdram, ctx, f, W::muzzle_a, 0, M1, scratch);
    // Same part name and same scratch buffer, so the part's matrix from the first query serves
    // again and only the occurrence changes.
    muzzle(rdram, ctx, f, W::muzzle_a, 1, M2, scratch, true);
    const float length = k(rdram, length_at);
    // Both tests come before either shot, so a blocked second muzzle holds back the first too.
    // They share w, and both shots therefore use the word as it stands after the second test.
    if (aim(rdram, ctx, f, M1, length, w) && aim(rdram, ctx, f, M2, length, w)) {
        shoot(rdram, ctx, f, W::shot_kind, M1, w);
        shoot(rdram, ctx, f, W::shot_kind, M2, w);
        sound(rdram, ctx, f, rolloff);
        sf(rdram, f.D + F::pop, 0.0f);
    }
    // The result is 0 whether or not a shot left the muzzles.
    ctx->r[mips::v0] = 0;
}

// Types 1 and 3: one muzzle a shot, the burst's next delay set first when
// `delay` says so.
void burst_shot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, bool delay, std::uint32_t delay_bits,
                std::uint32_t name, std::uint32_t occurrence, std::uint32_t rolloff, const support::Frame& frame) {
    const Fitting f = fitting_of(rdram, routine, ctx->r[mips::a0]);
    const gpr M = frame.slot(0x20), scratch = frame.slot(0x50), w = frame.slot(0x80);
    // The delay is set before the aim test, so the timing of the burst moves on even when this
    // shot is then held back.
    if (delay) support::call(rdram, ctx, ovl0_func_800E4860, {f.body, delay_bits, 0});
    muzzle(rdram, ctx, f, name, occurrence, M, scratch);
    one_shot(rdram, ctx, f, M, w, rolloff);
    ctx->r[mips::v0] = 0;
}

}  // namespace

void func_80070DF0(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80070DF0";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const Fitting f = fitting_of(rdram, routine, ctx->r[mips::a0]);
    // State 0 is the working state: the step aims and fires, and pop() uses its active constants.
    mips::sh(rdram, f.D + F::state, 0);
    mips::sb(rdram, f.body + MissionObjectBlock::hp_is_local, 1);
    support::call(rdram, ctx, ovl0_func_800E3B5C, {f.body, f.entry + P::fitting_hit_points, 0});
    // The rate is per unit of time; the aiming step multiplies it by dt to get the largest turn
    // for one step.
    sf(rdram, f.D + F::turn_rate, k(rdram, W::turn_scale) * lf(rdram, by_setting(rdram, routine, f.entry, P::fitting_turn_rate)));
    sf(rdram, f.D + F::recoil, 0.0f);
    mips::sh(rdram, f.D + F::muzzle, 0);
    sf(rdram, f.D + F::pop, k(rdram, W::pop));
    float a = lf(rdram, by_setting(rdram, routine, f.entry, P::fitting_aim_a));
    float b = lf(rdram, by_setting(rdram, routine, f.entry, P::fitting_aim_b));
    float c = lf(rdram, by_setting(rdram, routine, f.entry, P::fitting_aim_c));
    float d = lf(rdram, by_setting(rdram, routine, f.entry, P::fitting_aim_d));
    // Types 0 to 3 have their four aim values capped from above, b and d by one limit, a and c by
    // the other. With a limit of 30, a b of 45 becomes 30 and a d of 20 stays. Type 4 takes the
    // entry's values as they are.
    if (f.type != 4) {
        const float cap_bd = k(rdram, W::cap_bd), cap_ac = k(rdram, W::cap_ac);
        if (b > cap_bd) b = cap_bd;
        if (d > cap_bd) d = cap_bd;
        if (a > cap_ac) a = cap_ac;
        if (c > cap_ac) c = cap_ac;
    }
    support::call(rdram, ctx, ovl0_func_800E4374, {f.body, fb(a), fb(b), fb(c)}, {fb(d)});
    // Indexed by type, and not in address order: type 1 uses func_80071500 and type 2
    // func_80071204. The order must stay in step with the type numbers.
    constexpr std::uint32_t routines[] = {0x80071040, 0x80071500, 0x80071204, 0x800713C8, 0x80071638};
    if (f.type < std::size(routines)) {
        const std::uint32_t row = FittingTypeTable::row(f.type);
        const float rate = k(rdram, f.type == 4 ? W::rate_type_4 : W::rate);
        support::call(rdram, ctx, ovl0_func_800E4674,
                      {f.body, mips::lw(rdram, f.entry + P::fitting_burst_time), mips::lw(rdram, f.entry + P::fitting_pause),
                       mips::lw(rdram, f.entry + P::fitting_burst_count)},
                      {mips::lw(rdram, f.entry + P::fitting_jitter), routines[f.type], 0,
                       support::load(rdram, row + FittingTypeTable::speed), fb(rate), 0});
        // Only func_80071638 counts its shots, so the other types leave this field alone.
        if (f.type == 4) mips::sw(rdram, f.D + F::shots_left, mips::lw(rdram, by_setting(rdram, routine, f.entry, P::fitting_shots)));
    }
    support::call(rdram, ctx, ovl0_func_800E431C, {f.body, 1});
}

void func_80071040(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071040";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0xC0, 0xBC);
    pair_shot(rdram, ctx, routine, W::length_type_0, W::sound_type_0, frame);
}

void func_80071204(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071204";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0xC0, 0xBC);
    pair_shot(rdram, ctx, routine, W::length_type_2, W::sound_type_2, frame);
}

void func_80071500(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071500";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    // The second argument is the shot's index within the burst. Index 0 sets the delay and fires
    // from the first muzzle; index 1 sets none and fires from the second.
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]);
    // Any index but the first takes the second muzzle, so the muzzle
    // record is never used unfilled.
    burst_shot(rdram, ctx, routine, index == 0, W::burst_delay_type_1, W::muzzle_a, index == 0 ? 0 : 1, W::sound_type_1, frame);
}

void func_800713C8(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_800713C8";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x90, 0x8C);
    const std::uint32_t index = mips::lo32(ctx->r[mips::a1]);
    // The index picks the muzzle directly: 0, 1 and 2 are three occurrences of one part name.
    // Shots 0 and 1 set the delay to the next one, and 2 does not.
    burst_shot(rdram, ctx, routine, index != 2, W::burst_delay_type_3, W::muzzle_b, index, W::sound_type_3, frame);
}

void func_80071638(std::uint8_t* rdram, RegisterContext* ctx) {
    constexpr const char* routine = "func_80071638";
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x100, 0xFC);
    const Fitting f = fitting_of(rdram, routine, ctx->r[mips::a0]);
    // Holding fire keeps the weapon.
    const auto hold = [ctx] { ctx->r[mips::v0] = 0; };
    // An entry can make firing depend on the mission. An address of 0 means no such condition,
    // otherwise the byte must be nonzero.
    const gpr byte_variable = mips::lw(rdram, f.entry + P::fitting_byte_variable);
    if (byte_variable != 0 && translated::level_objects::mission_byte(rdram, routine, byte_variable) == 0) return hold();
    // The second condition is a signed threshold, and 0 again switches it off. With a threshold of
    // 3, a value of 2 holds fire and 3 allows it.
    const gpr word_variable = mips::lw(rdram, f.entry + P::fitting_word_variable);
    if (word_variable != 0 && translated::level_objects::mission_word(rdram, routine, word_variable) <
                                  static_cast<std::int32_t>(mips::lw(rdram, f.entry + P::fitting_word_threshold))) {
        return hold();
    }
    const gpr M = frame.slot(0x20), scratch = frame.slot(0x50), w = frame.slot(0x80), note = frame.slot(0x88);
    const gpr target_frame = frame.slot(0xC0);
    // The target's position is needed for the height rule: fire is held while its y is greater
    // than the scaled limit from the entry.
    const gpr r = support::call(rdram, ctx, ovl0_func_800E4474, {f.body, target_frame});
    if (k(rdram, W::height_scale) * lf(rdram, f.entry + P::fitting_height_limit) <
        lf(rdram, support::checked(routine, r, 8) + 4)) {
        return hold();
    }
    // The counter moves on even when the aim test then fails.
    const std::uint32_t counter = mips::lhu(rdram, f.D + F::muzzle);
    // The counter walks through four muzzles: 0 and 1 are the two occurrences of the first part, 2
    // and 3 those of the other, and then it starts over at 0.
    muzzle(rdram, ctx, f, counter < 2 ? W::muzzle_a : W::muzzle_c, counter & 1, M, scratch);
    mips::sh(rdram, f.D + F::muzzle, (counter + 1) % 4);
    // A failed test leaves shots_left as it was, so only shots really fired are counted.
    if (!aim(rdram, ctx, f, M, 0.5f, w)) return hold();
    using N = FittingTargetNote;
    mips::sh(rdram, note + N::kind, 0);
    mips::sh(rdram, note + N::target, support::call(rdram, ctx, ovl0_func_800E44EC, {f.body}));
    // The entry stores the speed as an integer per setting, so it is converted to float before
    // scaling.
    sf(rdram, note + N::speed,
       k(rdram, W::speed_scale) * mips::cvt_s_w(static_cast<std::int32_t>(mips::lw(rdram, by_setting(rdram, routine, f.entry, P::fitting_shot_speed)))));
    sf(rdram, note + N::zero_a, 0.0f);
    sf(rdram, note + N::zero_b, 0.0f);
    sf(rdram, note + N::value, k(rdram, W::target_float));
    mips::sb(rdram, note + N::flag, 0);
    sf(rdram, note + N::second, 0.0f);
    const gpr shot = shoot(rdram, ctx, f, W::shot_kind_type_4, M, w);
    if (mips::lw(rdram, f.entry + P::fitting_tell_target) != 0) {
        // The low 16 bits of the result serve as the shot's task handle for both messages.
        const std::uint32_t handle = mips::lo32(shot) & 0xFFFF;
        support::call(rdram, ctx, func_80035CAC, {handle, W::target_message, note});
        // The second message reuses the same note with only its kind and one value changed. That
        // value is copied as a raw word, without conversion.
        mips::sh(rdram, note + N::kind, 4);
        mips::sw(rdram, note + N::second, mips::lw(rdram, f.entry + P::fitting_message_value));
        support::call(rdram, ctx, func_80035CAC, {handle, W::target_message, note});
    }
    // The sound is played but the pop field is not reset, so a type 4 shot starts no recoil ramp.
    sound(rdram, ctx, f, W::sound_type_4);
    const std::int32_t left = static_cast<std::int32_t>(mips::lw(rdram, f.D + F::shots_left));
    // The return value tells the last shot from the others. Starting at 2, the first shot leaves 1
    // and returns 0, the second leaves 0 and returns 1. A count that starts at 0 goes to -1 and on
    // down, and returns 0 each time.
    if (left == 1) {
        mips::sw(rdram, f.D + F::shots_left, 0);
        ctx->r[mips::v0] = 1;
        return;
    }
    mips::sw(rdram, f.D + F::shots_left, static_cast<std::uint32_t>(left - 1));
    ctx->r[mips::v0] = 0;
}
