// Kind 31: an animated walker that follows a named path, with a turret part
// that tracks its target and a barrel that recoils. Its footsteps sound at
// the times its animation mode's step table gives.
#include "mission_object_kinds/mission_object_kinds.h"

#include "animation/animation.h"
#include "collision/collision.h"
#include "effect_tasks/effect_tasks.h"
#include "ground_sprites/ground_sprites.h"
#include "shots/shots.h"
#include "tasks/tasks.h"
#include "assets/assets.h"
#include "common/routine_support.h"
#include "mission_object_kinds/kind_support.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_object_kinds;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = WalkerBlock;
using D = WalkerData;

namespace {

// Runs the walker's footsteps, its changes of animation, its set-up, its turret and its
// destruction, all as routines that take their arguments from emulated registers and keep their
// state in the walker's block. The set-up comes first and gives the turret its turn rate and the
// combat record its targeting and weapon. A change of animation swaps the player and then calls
// the footstep routine quietly, so that clock, index and next step time fit the new mode. The
// destruction releases that player, throws the effects and leaves a status that tells a wreck from
// a walker to be removed.
constexpr const char* footsteps_name = "ovl0_func_800C0870";
constexpr const char* change_name = "ovl0_func_800C1670";

}  // namespace

// Adds x / rate to the step clock and sounds at most one step a call, when the clock has reached
// next_step. Past the reset time the index goes back to 0 and the clock to the mode's phase, so
// the table starts over. A quiet call moves the clock and may restart the table, but neither
// sounds nor counts a step.
void ovl0_func_800C0870(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(footsteps_name);
    const gpr block = support::checked(footsteps_name, ctx->r[mips::a0], B::size);
    const float x = bits(ctx->r[mips::a1]);
    const bool quiet = (lo32(ctx->r[mips::a2]) & 0xFF) != 0;
    const std::uint32_t mode = static_cast<std::uint16_t>(mips::lhu(rdram, block + B::mode));
    // The mode indexes the step tables below, so one outside them leaves before the clock moves.
    // It is read as unsigned, which makes a stored -1 into 65535 and turns it away as well.
    if (mode >= B::mode_count) return;
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    float clock = lf(rdram, block + B::step_clock) + x / lf(rdram, block + B::rate);
    sf(rdram, block + B::step_clock, clock);
    if (clock > image(rdram, D::step_reset)) {
        mips::sb(rdram, block + B::step_index, 0);
        clock = lf(rdram, block + B::phase);
        sf(rdram, block + B::step_clock, clock);
        // The first time must be loaded together with the index: next_step still holds the entry
        // after the last step played, and the comparison below would wait for that one.
        mips::sw(rdram, block + B::next_step, mips::lw(rdram, addr(D::step_times[mode])));
    }
    // Written as a negated >= so that a clock that is not a number also counts as not yet due.
    if (quiet || !(clock >= lf(rdram, block + B::next_step))) return;
    // The index would run on past the table with a reset time from data
    // that the clock never passes: after the last step it waits for the
    // reset instead.
    const std::uint32_t index = mips::lbu(rdram, block + B::step_index);
    if (index >= D::step_count[mode]) return;
    const bool heavy = mips::lbu(rdram, addr(D::step_kinds[mode] + index)) != 0;
    mips::sb(rdram, block + B::step_index, index + 1);
    object_sound(rdram, ctx, block, heavy ? D::heavy_step_sound : D::step_sound, 120, 50, heavy ? 16.0f : 18.0f,
                 heavy ? D::heavy_step_shape : D::step_shape);
    // The entry after the step just played is loaded, even after the last one. A mode with four
    // steps therefore needs five times in its table: step 3 reads entry 4, which is then held
    // until the reset.
    mips::sw(rdram, block + B::next_step, mips::lw(rdram, addr(D::step_times[mode] + 4 * (index + 1))));
}

// Carries out a requested change of animation: the old player goes, rate and base are worked out
// anew, and a player for the mode's animation is made on the model's first child node. The request
// byte is cleared at the end, so a request is carried out once.
void ovl0_func_800C1670(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(change_name);
    const gpr block = support::checked(change_name, ctx->r[mips::a0], B::size);
    const std::uint32_t request = mips::lbu(rdram, block + B::request);
    // A request outside 1..3 would release the player and install none,
    // while +0x80 still marks it live: the end would release it again and
    // the update pose a freed one. It changes nothing, as for the byte.
    if (request < 1 || request > 3) return;
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    // The element was obtained from the player, so it is released before the player it belongs to.
    support::call(rdram, ctx, func_8007A8E0, {mips::lw(rdram, block + B::element)});
    support::call(rdram, ctx, func_8007A73C, {mips::lw(rdram, block + B::player)});
    // The old rate and base go into the new rate, so they have to be read before the fields are
    // overwritten below.
    const float r0 = lf(rdram, block + B::rate), b0 = lf(rdram, block + B::base);
    const std::uint32_t mode = D::request_mode[request];
    mips::sh(rdram, block + B::mode, mode);
    if (mode == 1) sf(rdram, block + B::phase, 0.0f);
    const float base = image(rdram, D::mode_base[mode]) / lf(rdram, block + B::scale);
    sf(rdram, block + B::base, base);
    // The product of rate and base carries over from the old mode, multiplied by change_rate /
    // mode_rate. With change_rate 1, mode_rate 4, an old rate of 2, an old base of 3 and a new
    // base of 1.5, the rate becomes 1 / (1.5 * (4 / 6)) = 1, and the product goes from 6 to 1.5.
    const float rate = image(rdram, D::change_rate) / (base * (image(rdram, D::mode_rate[mode]) / (r0 * b0)));
    sf(rdram, block + B::rate, rate);
    const gpr instance = support::checked(change_name, mips::lw(rdram, block + ObjectBlockPrefix::model), ModelInstance::part(1));
    const gpr root = mips::lw(rdram, instance + ModelInstance::parts + ModelNode::first_child);
    const gpr player = support::call(rdram, ctx, func_8007A540, {root, mips::lw(rdram, block + B::animation_of(mode))});
    mips::sw(rdram, block + B::player, player);
    mips::sw(rdram, block + B::element, support::call(rdram, ctx, func_8007A858, {player, 0}));
    support::call(rdram, ctx, func_8007AC98, {player, fb(rate)});
    // The footstep routine reads mode, phase and rate, so this call has to follow their writes.
    // The increment is there to carry the clock over the reset time, which loads the new mode's
    // first step; the last argument keeps it silent.
    support::call(rdram, ctx, ovl0_func_800C0870, {block, fb(D::step_reset_increment), 1});
    mips::sb(rdram, block + B::request, 0);
}

namespace {

constexpr const char* setup_name = "ovl0_func_800C44CC";
using Q = WalkerPlacement;


}  // namespace

// Prepares a new walker from its placement. The order matters at the hit points: a walker that has
// none left becomes a wreck at once and gets no turn rate, targeting, weapon or side.
void ovl0_func_800C44CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(setup_name);
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr task = support::checked(setup_name, ctx->r[mips::a0], GameTaskRecord::size);
    const gpr block = support::checked(setup_name, mips::lw(rdram, task + GameTaskRecord::data), B::size);
    const gpr r = mips::lw(rdram, block + ObjectBlockPrefix::combat_record);
    const gpr placement = support::checked(setup_name, mips::lw(rdram, block + ObjectBlockPrefix::placement), Q::size);
    mips::sw(rdram, block + B::recoil_timer, mips::lw(rdram, addr(D::recoil_start)));
    sf(rdram, block + B::recoil_offset, 0.0f);
    const gpr h = support::call(rdram, ctx, ovl0_func_800E3B5C, {r, placement + LevelObjectRecord::hit_points_per_setting, placement});
    // Compared as a signed number, so 0xFFFFFFFF counts as -1 and gives a wreck just as 0 does.
    if (static_cast<std::int32_t>(lo32(h)) <= 0) {
        mips::sb(rdram, block + B::status, B::status_wreck);
        return;
    }
    mips::sb(rdram, block + B::status, B::status_created);
    mips::sb(rdram, block + B::setup_mark, 0);
    mips::sw(rdram, block + B::turn_rate, per_setting(rdram, setup_name, placement, Q::turn_rate));
    // The first four arguments go in registers and the second list on the stack, as the called
    // routine expects; moving a value from one list to the other would shift all that follow.
    support::call(rdram, ctx, ovl0_func_800E4374,
                  {r, per_setting(rdram, setup_name, placement, Q::targeting_first),
                   per_setting(rdram, setup_name, placement, Q::targeting_second),
                   per_setting(rdram, setup_name, placement, Q::targeting_third)},
                  {per_setting(rdram, setup_name, placement, Q::targeting_fourth)});
    const auto w = [&](std::uint32_t at) { return mips::lw(rdram, placement + at); };
    support::call(rdram, ctx, ovl0_func_800E4674, {r, w(Q::weapon_burst), w(Q::weapon_pause), w(Q::weapon_count)},
                  {w(Q::weapon_jitter), D::fire_routine, 0, mips::lw(rdram, addr(D::fire_speed)),
                   mips::lw(rdram, addr(D::fire_range)), 0});
    support::call(rdram, ctx, ovl0_func_800E431C, {r, w(Q::side)});
}

// Tries to aim at the target first. aim_turn returns false without having touched an angle when
// there is no live target, and the same settings are then changed into those for the way back to
// rest. A call therefore makes at most one turn.
void ovl0_func_800C0B5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800C0B5C");
    const gpr block = support::checked("ovl0_func_800C0B5C", ctx->r[mips::a0], B::size);
    const float dt = bits(ctx->r[mips::a1]);
    // The values are matched to the members of AimCore by position, so a member added or moved
    // there changes what they mean here.
    AimCore k{0,
              0,
              D::aim_degrees,
              D::aim_still,
              D::aim_noisy,
              D::aim_rate,
              0,
              D::aim_sound_shape,
              D::turret_rest,
              0,
              addr(D::pitch_limits),
              0.0f,
              B::radius,
              B::yaw,
              B::pitch,
              B::turn_rate,
              B::motor_sound,
              0,
              B::motor_plays};
    k.sound_id = D::motor_sound_id;
    k.sound_near = D::motor_near;
    k.sound_far = D::motor_far;
    k.live_along_barrel = false;
    k.lead = false;
    // With lead off, the turret aims at the target's own position and not at a point ahead of it.
    // This flag has that position written into a buffer in aim_turn's frame.
    k.target_in_buffer = true;
    // Naming a pivot field makes aim_turn subtract that height from the target's local y, in place
    // of its correction by radius.
    k.pivot = B::muzzle_height;
    k.angle_degrees = D::aim_angles;
    k.clamp = AimCore::Clamp::ranges;
    k.yaw_limits = addr(D::yaw_limits);
    // Gives the motor sound two thresholds. With a still error of 1 and a noisy error of 5 it
    // starts above 5 degrees, goes on at 3 and stops at 1 or less, so it does not flicker around
    // one value.
    k.band_keeps_sound = true;
    if (aim_turn(rdram, ctx, "ovl0_func_800C0B5C", block, dt, k)) return;
    // Without a live target the turret goes back to rest, its limits free.
    k.degrees = D::rest_degrees;
    k.still_error = D::rest_still;
    k.noisy_error = D::rest_noisy;
    k.sound_shape = D::rest_sound_shape;
    k.rate_scale = D::rest_rate;
    k.angle_degrees = D::rest_angles;
    k.clamp = AimCore::Clamp::none;
    k.toward_rest = true;
    // With toward_rest set the pass asks for no target and returns true on each of its ways out,
    // so the result has no use here.
    aim_turn(rdram, ctx, "ovl0_func_800C0B5C", block, dt, k);
}

namespace {

constexpr const char* destruction_name = "ovl0_func_800C11E8";

// Releases the element before its player and leaves both handles in the block, so the caller has
// to mark them as gone.
void release_player(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    support::call(rdram, ctx, func_8007A8E0, {mips::lw(rdram, block + B::element)});
    support::call(rdram, ctx, func_8007A73C, {mips::lw(rdram, block + B::player)});
}

}  // namespace

// The effects come first, while the block still holds the walker's position, radius, scale and old
// model. The placement's removed word then decides whether a wreck takes the model's place or the
// walker is marked for removal with its model left alone.
void ovl0_func_800C11E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(destruction_name);
    const gpr block = support::checked(destruction_name, ctx->r[mips::a0], B::size);
    const gpr placement = support::checked(destruction_name, mips::lw(rdram, block + ObjectBlockPrefix::placement), Q::size);
    support::Frame frame(rdram, ctx, 0x60, 0x5C);
    const gpr c = frame.slot(0x30), p = frame.slot(0x38);
    mips::sw(rdram, c, mips::lw(rdram, addr(D::destruction_record)));
    // The animation word tells whether a player is live. Clearing it together with the release
    // keeps a later call from releasing the same player again.
    if (mips::lw(rdram, block + B::animation) != 0) {
        mips::sw(rdram, block + B::animation, 0);
        release_player(rdram, ctx, block);
    }
    copy_words(rdram, p, block + ObjectBody::position, 3);
    const gpr removed = mips::lw(rdram, placement + Q::removed);
    const gpr instance = mips::lw(rdram, block + ObjectBlockPrefix::model);
    // This needs the old model, which the wreck branch releases further down, so it cannot move
    // below that.
    if (removed == 0) support::call(rdram, ctx, func_8005F6BC, {instance, p});
    const float radius = lf(rdram, block + B::radius), scale = lf(rdram, block + B::scale);
    support::call(rdram, ctx, func_80058BA0, {p, fb(radius * image(rdram, D::smoke_scale))});
    const float z = 2.0f * scale;
    support::call(rdram, ctx, func_80056438, {block});
    object_sound(rdram, ctx, block, 32, 125, 80, 24.0f, D::blast_sound_shape);
    bool fires = true;
    // With the flag set the mission is not looked at and both fires burn. Without it a single
    // match in the list is enough to leave both out.
    if (mips::lbu(rdram, addr(expanded_memory_flag)) == 0) {
        const std::uint32_t mission = lo32(mips::lw(rdram, addr(mission_number)));
        for (std::uint32_t m : D::no_fire_missions) fires = fires && mission != m;
    }
    if (fires) {
        const auto w = [&](std::uint32_t at) { return mips::lw(rdram, addr(at)); };
        support::call(rdram, ctx, func_80067184, {0x8002, p, 0, 0},
                      {fb(image(rdram, D::fire_size) * z), fb(image(rdram, D::fire_first) * z), w(D::fire_shape),
                       w(D::fire_first_last)});
        // The second fire differs in its first argument, in its second size and last value, and in
        // getting c, the frame's copy of the destruction record, by address.
        support::call(rdram, ctx, func_80067184, {0x8001, p, 0, c},
                      {fb(image(rdram, D::fire_size) * z), fb(image(rdram, D::fire_second) * z), w(D::fire_shape),
                       w(D::fire_second_last)});
    }
    support::call(rdram, ctx, func_80068250, {p, no_task, fb(1.6f), fb(image(rdram, D::blast_size) * z)},
                  {mips::lw(rdram, addr(D::blast_shape)), mips::lw(rdram, addr(D::blast_last))});
    const std::int32_t r16 = static_cast<std::int16_t>(random_draw(rdram, ctx) & 0xFFFF);
    // The division leaves its remainder in hi, which is added to the least number of pieces. With
    // a spread of 5 and a least of 3, a draw of 12 leaves 2 and throws 5 pieces.
    const std::int32_t rem = static_cast<std::int32_t>(
        lo32(mips::div(mips::sx32(static_cast<std::uint32_t>(r16)), static_cast<std::int32_t>(D::debris_spread)).hi));
    const DebrisThrow d{D::debris_radius,
                        60,
                        3.0f,
                        4.0f,
                        {Spread{D::debris_centre, D::size_a, D::base_a}, Spread{D::debris_centre, D::size_b, D::base_b, false},
                         Spread{D::debris_centre, D::size_c, D::base_c}}};
    throw_debris(rdram, ctx, p, radius, static_cast<std::uint32_t>(static_cast<std::int32_t>(D::debris_least) + rem), d);
    if (lo32(removed) == 1) {
        support::call(rdram, ctx, func_80061124, {block, fb(image(rdram, D::scorch_width) * scale),
                                                  fb(image(rdram, D::scorch_length) * scale), 12});
        mips::sb(rdram, block + B::status, B::status_removed);
    } else if (removed != 0) {
        mips::sb(rdram, block + B::status, B::status_removed);
    } else {
        // The old model goes before the wreck is made, so from here on the instance must not be
        // used again. If no wreck can be made, the model word becomes 0 and the matrix is left
        // out.
        if (lo32(instance) != 0) support::call(rdram, ctx, func_8004F000, {instance});
        const gpr wreck = support::call(rdram, ctx, func_8004E714, {addr(D::wreck_model)});
        mips::sw(rdram, block + ObjectBlockPrefix::model, wreck);
        if (lo32(wreck) != 0) support::call(rdram, ctx, func_800513B0, {wreck + ModelInstance::matrix, block, fb(scale)});
        const gpr r = support::checked(destruction_name, mips::lw(rdram, block + ObjectBlockPrefix::combat_record),
                                       MissionObjectBlock::size);
        const gpr own = support::call(rdram, ctx, func_8003750C, {mips::lhu(rdram, r + MissionObjectBlock::own_handle)});
        // The task keeps its own copy of the model's address, which would otherwise still name the
        // released one. The task is looked up by handle and skipped if it is not found.
        if (lo32(own) != 0) mips::sw(rdram, own + GameTaskRecord::instance, wreck);
        mips::sb(rdram, block + B::status, B::status_wreck);
        support::call(rdram, ctx, ovl0_func_800E3AE0, {r, placement});
    }
}
