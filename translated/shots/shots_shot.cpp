/*
 * Flies a shot from firing to impact as a task driven by messages. func_800540D4 receives them:
 * creation fills the shot's data block, a step ages, tests, steers and moves it, a draw shows its
 * model, and the end message gives back its light and sound slot. Homing shots go through
 * func_80053E80 before they move, which rewrites their velocity. func_800564C0 and func_80058B64
 * start separate light and spark tasks. Shots share the sound slot stack and the check rotor in
 * ShotGlobals, so a slot taken from the stack must be returned exactly once.
 */
#include <cmath>

#include "assets/assets.h"
#include "collision/collision.h"
#include "common/routine_support.h"
#include "effect_tasks/effect_tasks.h"
#include "ground/ground.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "records/sound.h"
#include "records/terrain.h"
#include "sdk/sdk_routines.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using namespace translated::records;
namespace support = translated::support;
using gpr = mips::gpr;
using S = ShotData;
using K = ShotConstants;
using L = LightParameters;

namespace {

constexpr const char* handler_name = "func_800540D4";
constexpr const char* homing_name = "func_80053E80";

// The handler's frame: the callees' words, the light parameters, the hit
// record, the one result area of every hit test, the list cursor, the
// segment, a zero vector, the query of the owner.
constexpr std::int32_t frame_size = 0xD8;
// The space below this slot belongs to outgoing arguments. The longest call, in flight_sound(),
// passes ten words, and 10 * 4 = 0x28, so the first local cannot start lower. Each slot ends where
// the next begins: the hit record, for example, has 0x58 - 0x48 = 16 bytes.
constexpr std::int32_t light_slot = 0x28;
constexpr std::int32_t hit_slot = 0x48;
constexpr std::int32_t result_slot = 0x58;
constexpr std::int32_t cursor_slot = 0x88;
constexpr std::int32_t segment_slot = 0x90;
constexpr std::int32_t zero_slot = 0xA0;
constexpr std::int32_t point_slot = 0xB0;
constexpr std::int32_t query_slot = 0xC0;
constexpr std::int32_t ra_slot = 0xD4;

constexpr std::uint32_t light_priority_step = 10;
// A flight update fills in place and radius but not the colour, first, end and speed fields, so
// its flags must not include L::animated.
constexpr std::uint32_t light_flight_flags = L::has_place;
constexpr std::uint32_t light_flags = L::animated;
constexpr std::uint32_t flash_flags = L::animated | L::one_shot;

float lf(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }
void sf(std::uint8_t* rdram, gpr a, float v) { support::store_float(rdram, a, v); }
float k(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
gpr fb(float v) { return support::float_gpr(v); }
std::uint32_t u16(gpr v) { return mips::lo32(v) & 0xFFFF; }

// kind_bits also carries the explode and no-ground bits, so comparisons of the kind have to go
// through this mask.
std::uint32_t kind_of(std::uint8_t* rdram, gpr D) { return mips::lbu(rdram, D + S::kind_bits) & S::kind_mask; }
// Whether the shot homes: a homing kind in the 288-byte heap block the
// spawner asks for. Codes past the table that mask to a homing kind come
// with a pool block, which has no homing fields: they fly straight.
bool homes(std::uint8_t* rdram, gpr task, gpr D) {
    return S::homing_kind(kind_of(rdram, D)) && (mips::lhu(rdram, task + GameTaskRecord::flags) & task_flag_heap_data) != 0;
}
bool has_model(std::uint8_t* rdram, gpr D) { return mips::lw(rdram, D + ModelInstance::model) != 0; }

// An index past the table would address memory behind the emitters, so it stops the program here.
gpr sound_slot_at(std::uint32_t s) {
    if (s >= ShotGlobals::sound_slot_count) support::stop(handler_name, "sound slot out of the four", s);
    return mips::addr(ShotGlobals::sound_slots + SoundEmitter::size * s);
}

// Ends the task through its own handle. Callers return straight afterwards and do not touch the
// shot again.
void end_task(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, task + GameTaskRecord::own)});
}

// Clearing the handle makes a second call harmless. That matters because step() calls this on each
// step after the lifetime has run out, and end() calls it once more.
void end_light(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    const std::uint32_t light = mips::lhu(rdram, D + S::light);
    if (light != no_task) support::call(rdram, ctx, func_80036144, {light});
    mips::sh(rdram, D + S::light, no_task);
}

// Stops the emitter, then pushes its slot back on the free stack. Writing no_slot at the end keeps
// the shot from returning the same slot twice, which would hand one emitter to two shots.
void release_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    const std::uint32_t s = mips::lbu(rdram, D + S::sound_slot);
    if (s == S::no_slot) return;
    support::call(rdram, ctx, func_800868BC, {sound_slot_at(s)});
    const std::uint32_t count = mips::lbu(rdram, mips::addr(ShotGlobals::sound_free_count));
    if (count >= ShotGlobals::sound_slot_count) support::stop(handler_name, "sound slot given back to a full stack", s);
    mips::sb(rdram, mips::addr(ShotGlobals::sound_free_stack + count), s);
    mips::sb(rdram, mips::addr(ShotGlobals::sound_free_count), count + 1);
    mips::sb(rdram, D + S::sound_slot, S::no_slot);
}

// Fills the part of the record that all lights here share. animated_light() adds the rest and must
// be called as well when the flags contain L::animated.
void light_parameters(std::uint8_t* rdram, gpr at, float x, float y, float z, float radius, std::uint32_t flags) {
    sf(rdram, at + L::x, x);
    sf(rdram, at + L::y, y);
    sf(rdram, at + L::z, z);
    sf(rdram, at + L::radius, radius);
    mips::sh(rdram, at + L::flags, flags);
}

// Selects a run of 16 table entries: first = 32 gives end = 48. Both are stored as bytes, so first
// may be at most 239 for end to fit.
void animated_light(std::uint8_t* rdram, gpr at, std::uint32_t first, float speed) {
    mips::sw(rdram, at + L::colour, mips::lw(rdram, mips::addr(ShotGlobals::light_colour_table)));
    mips::sb(rdram, at + L::first, first);
    mips::sb(rdram, at + L::end, first + 16);
    sf(rdram, at + L::speed, speed);
}

// Fills the data block from the spawn arguments, links the task into a shot list and gives the
// shot its light. An early exit ends the task before a light or sound slot has been taken, so
// there is nothing to give back.
void create(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr A, const support::Frame& frame) {
    A = support::checked(handler_name, A, SpawnArgs::size);
    const std::uint32_t player = u16(support::call(rdram, ctx, func_800613C4, {0}));
    const std::uint32_t r = mips::lbu(rdram, mips::addr(ShotGlobals::check_rotor));
    std::uint32_t flags = mips::lhu(rdram, task + GameTaskRecord::flags);
    // Consecutive shots get neither bit, then 0x200, then 0x400, and then start over. This spreads
    // their collision tests over three frames, since step() tests a shot in just one frame out of
    // three.
    if (r == 1) flags |= 0x200;
    if (r == 2) flags |= 0x400;
    mips::sh(rdram, task + GameTaskRecord::flags, flags);
    mips::sb(rdram, mips::addr(ShotGlobals::check_rotor), (r + 1) % 3);

    const std::uint32_t kind = mips::lo32(mips::lw(rdram, A + SpawnArgs::type_code)) & ShotGlobals::kind_mask;
    // The masked code is written back into the caller's arguments, so the caller sees the reduced
    // kind after the spawn.
    mips::sw(rdram, A + SpawnArgs::type_code, kind);
    const bool heap_block = (flags & task_flag_heap_data) != 0;
    const bool homing = S::homing_kind(kind) && heap_block;
    // A homing shot brings its own larger block, because the homing fields do not fit in a pool
    // block. The pointer must be in the task record before the common path below reads it again.
    if (homing) {
        const gpr block = support::call(rdram, ctx, func_800020C0, {S::homing_size, 0});
        if (!support::allocated(handler_name, block, S::homing_size)) {
            end_task(rdram, ctx, task);
            return;
        }
        mips::sw(rdram, task + GameTaskRecord::data, block);
    }
    const gpr data = mips::lw(rdram, task + GameTaskRecord::data);
    // A pool the task system could not serve left no block.
    if (data == 0) {
        end_task(rdram, ctx, task);
        return;
    }
    const gpr D = support::checked(handler_name, data, homing ? S::homing_size : S::pool_size);

    // Kinds past the table, and those the scene has no model for, fly and
    // hit without one: no instance, nothing drawn, no launch offset.
    const gpr model = kind < ShotGlobals::kind_model_count ? mips::lw(rdram, mips::addr(ShotGlobals::kind_models + 4 * kind)) : 0;
    if (model != 0) {
        support::call(rdram, ctx, func_80050AF8, {model, D});
    } else {
        // Zeroing the instance leaves its model word 0, which is what has_model() tests before
        // drawing.
        support::call(rdram, ctx, memset_guess, {D, 0, ModelInstance::one_part_size});
    }
    const std::uint32_t owner = mips::lhu(rdram, A + SpawnArgs::owner);
    mips::sw(rdram, D + ModelInstance::lod_distances, owner == player ? K::player_lod_table : K::other_lod_table);

    const gpr source = support::checked(handler_name, mips::lw(rdram, A + SpawnArgs::frame), FiringFrame::size);
    // The frame is copied, so the shot keeps its own position and axes when the firing object
    // moves on. The copied forward axis has to be in place before the velocity is derived from it.
    support::call(rdram, ctx, func_80013944, {D + S::frame, source, FiringFrame::size});
    const float speed = lf(rdram, A + SpawnArgs::speed);
    for (std::uint32_t c = 0; c < 3; ++c) {
        sf(rdram, D + S::velocity + 4 * c, lf(rdram, D + S::forward + 4 * c) * speed);
        mips::sw(rdram, D + S::scale + 4 * c, mips::lw(rdram, A + SpawnArgs::scale + 4 * c));
    }
    // Publishes the shot's frame as the task's object, the same field through which func_80053E80
    // finds the frame of a target.
    mips::sw(rdram, task + GameTaskRecord::object, D + S::frame);

    // The shot starts ahead of its source by the root of the model's bound
    // word, stretched with the shot's length.
    const float length =
        model != 0 ? std::sqrt(lf(rdram, support::checked(handler_name, model, ModelRecord::size) + ModelRecord::bounds)) *
                         lf(rdram, D + S::scale + 8)
                   : 0.0f;
    const float divisor = k(rdram, K::launch_divisor);
    for (std::uint32_t c = 0; c < 3; ++c) {
        // Adds two offsets to the source position: the model length along forward, and a fraction
        // of the velocity. With a bounds word of 4 and a z scale of 1.5 the length is 2 * 1.5 = 3.
        // Without a model just the velocity part remains.
        sf(rdram, D + S::position + 4 * c,
           lf(rdram, source + 4 * c) + lf(rdram, D + S::forward + 4 * c) * length + lf(rdram, D + S::velocity + 4 * c) / divisor);
    }

    mips::sh(rdram, D + S::power, mips::lhu(rdram, A + SpawnArgs::power));
    mips::sh(rdram, D + S::owner, owner);
    sf(rdram, D + S::age, 0.0f);
    sf(rdram, D + S::lifetime, k(rdram, owner == player ? K::player_lifetime : K::other_lifetime));
    // Must be set before the first step or end message, or release_sound() would take leftover
    // memory for a slot number.
    mips::sb(rdram, D + S::sound_slot, S::no_slot);
    mips::sb(rdram, D + S::kind_bits, mips::lbu(rdram, A + SpawnArgs::type_byte));
    if (homing) {
        // An empty list handle marks a shot that has not locked on yet. target_entry is left unset
        // here, so it may be read only once target_list holds a handle.
        mips::sh(rdram, D + S::target_list, no_task);
        mips::sb(rdram, D + S::homing, 0);
        sf(rdram, D + S::homing_speed, speed);
    }
    const std::uint32_t list = kind >= 1 && kind <= 6 ? ObjectListHeads::shots : ObjectListHeads::other_shots;
    support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, mips::addr(ObjectListHeads::at(list))), task});

    if (support::load(rdram, mission_number) == 10) mips::sh(rdram, A + SpawnArgs::light, 0);
    // Set before the early return below, so end_light() finds no_task on a shot without a light.
    mips::sh(rdram, D + S::light, no_task);
    if (mips::lhu(rdram, A + SpawnArgs::light) == 0) return;
    support::call(rdram, ctx, func_80018960, {mips::addr(K::light_facing_vector), D + S::forward});
    // The call leaves its float result in f0, which has to be read before another call can
    // overwrite it.
    const float dot = mips::fpr_s(ctx, 0);
    // The player's own shots, and shots whose forward axis agrees closely enough with the facing
    // vector, get a light that travels with them. Others get at most a single flash at the launch
    // point.
    if (owner == player || dot > k(rdram, K::light_facing)) {
        const gpr P = frame.slot(light_slot);
        light_parameters(rdram, P, lf(rdram, D + S::position), lf(rdram, D + S::position + 4), lf(rdram, D + S::position + 8),
                         k(rdram, K::light_radius), light_flags);
        animated_light(rdram, P, mips::lbu(rdram, mips::addr(K::light_colour_index_table) + kind_of(rdram, D)),
                       k(rdram, K::light_speed));
        // The light's priority is the shot's plus 10, masked to a byte.
        const std::uint32_t priority = (mips::lbu(rdram, task + GameTaskRecord::priority) + light_priority_step) & 0xFF;
        const gpr light = support::call(rdram, ctx, func_800373BC, {LightTaskData::handler, P, 2, priority});
        mips::sh(rdram, D + S::light, u16(light));
        return;
    }
    const gpr Q = frame.slot(query_slot);
    // Both halves are preset to no_task, so an owner that does not answer the query leaves a known
    // value to compare.
    mips::sh(rdram, Q + 0, no_task);
    mips::sh(rdram, Q + ShotQuery::answer, no_task);
    support::call(rdram, ctx, func_80035CAC, {owner, task_msg_query, Q});
    if (static_cast<std::int16_t>(mips::lhu(rdram, Q + ShotQuery::answer)) == static_cast<std::int16_t>(K::owner_query_answer)) {
        support::call(rdram, ctx, func_800564C0, {D + S::position, K::flash_first_index});
    }
}

// Gives back what the shot holds. The target entry is looked up only if a list was created and
// still has a first member; otherwise the entry handle may be unset or out of date. The light and
// sound helpers cope with a shot that has neither.
void end(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D) {
    if (homes(rdram, task, D)) {
        const std::uint32_t list = mips::lhu(rdram, D + S::target_list);
        if (list != no_task && u16(support::call(rdram, ctx, func_80036FF8, {list, 0})) != no_task) {
            const std::uint32_t entry = mips::lhu(rdram, D + S::target_entry);
            const gpr target = support::call(rdram, ctx, func_8003750C, {entry});
            if (target != 0) support::call(rdram, ctx, func_80035BA0, {entry, target});
        }
    }
    end_light(rdram, ctx, D);
    release_sound(rdram, ctx, D);
}

// The blocker list's nearest object along the segment; no_task for none.
std::uint32_t nearest_blocker(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr segment, gpr result, gpr cursor,
                              std::uint32_t skip, float& best) {
    const std::uint32_t head = mips::lhu(rdram, mips::addr(CameraGlobals::camera_blocker_list));
    std::uint32_t hit = no_task, steps = 0;
    for (std::uint32_t h = u16(support::call(rdram, ctx, func_80036FF8, {head, cursor})); h != no_task;
         h = u16(support::call(rdram, ctx, func_800362C4, {cursor}))) {
        // Valid lists cannot have more members than there are task slots, so a higher count means
        // the links form a loop, and stopping beats hanging.
        if (++steps > GameTaskSlotTable::slot_count) support::stop(handler_name, "blocker list loops at slot", h);
        // The skipped handle is the owner while the shot is still young, or no_task, which matches
        // no member because the loop ends on it.
        if (h == skip) continue;
        const gpr record = support::call(rdram, ctx, func_8003750C, {h});
        if (record == 0) continue;
        const gpr I = mips::lw(rdram, support::checked(handler_name, record, GameTaskRecord::size) + GameTaskRecord::instance);
        if (I == 0) continue;
        if (support::call(rdram, ctx, func_8005F388, {I, D + S::position, segment, result}) == 0) continue;
        const float f = lf(rdram, result + 0x18);
        // best starts as the caller's limit, so anything at or beyond it is no hit. With a limit
        // of 4 and results 5, 2 and 2, the first 2 wins, because the comparison is strict.
        if (f < best) {
            best = f;
            hit = h;
        }
    }
    return hit;
}

// Replaces just the phase bits and keeps the task's other flags, among them task_flag_heap_data,
// which homes() depends on.
void set_phase(std::uint8_t* rdram, gpr task, std::uint32_t phase) {
    const std::uint32_t flags = mips::lhu(rdram, task + GameTaskRecord::flags) & ~S::phase_mask;
    mips::sh(rdram, task + GameTaskRecord::flags, flags | (phase << S::phase_shift));
}

// Plays the closing sound at the shot's position and ends the task. The zero vector stands in the
// velocity argument, since the source no longer moves. The effects argument chooses between two
// sets of sound values.
void impact(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, bool effects, const support::Frame& frame) {
    const gpr zero = frame.slot(zero_slot);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, zero + 4 * c, 0.0f);
    support::call(rdram, ctx, func_800864BC, {0, D + S::position, zero, fb(effects ? 18.0f : 24.0f)},
                  {fb(k(rdram, effects ? K::blast_roll_off : K::impact_roll_off)), 0, effects ? 115u : 11u, 120, 30});
    end_task(rdram, ctx, task);
}

// Places the blast one step back along the path, roughly where the shot was before its last move.
// At velocity 100 and dt 0.02 that is 2 units behind the current position, which keeps the blast
// from starting beneath the ground.
void explode(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, float dt, const support::Frame& frame) {
    const gpr Q = frame.slot(point_slot);
    for (std::uint32_t c = 0; c < 3; ++c)
        sf(rdram, Q + 4 * c, lf(rdram, D + S::position + 4 * c) - lf(rdram, D + S::velocity + 4 * c) * dt);
    const gpr e = support::call(rdram, ctx, func_8006933C, {Q, D + S::forward, mips::lhu(rdram, D + S::owner), 0});
    // The low byte of the returned value decides which closing sound impact() plays.
    impact(rdram, ctx, task, D, (mips::lo32(e) & 0xFF) != 0, frame);
}

// Gives the shot an emitter when it is near the camera, updates it while in range and releases it
// beyond. Distances stay squared to save a root, so the two ranges are squared as well: offsets of
// 3, 4 and 0 give 25, to be compared with a range of 5 stored as 25.
void flight_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr D) {
    float d2 = 0.0f;
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float d = lf(rdram, D + S::position + 4 * c) - lf(rdram, mips::addr(CameraGlobals::camera_position_copies_second) + 4 * c);
        d2 += d * d;
    }
    const std::uint32_t s = mips::lbu(rdram, D + S::sound_slot);
    if (s == S::no_slot) {
        const std::uint32_t count = mips::lbu(rdram, mips::addr(ShotGlobals::sound_free_count));
        // A shot that finds the stack empty stays silent and tries again on its next step.
        if (count == 0 || !(d2 < k(rdram, K::sound_take_range))) return;
        if (count > ShotGlobals::sound_slot_count) support::stop(handler_name, "sound slot count past the four", count);
        // Pops the top entry: with a count of 4 it takes entry 3 and leaves a count of 3. The shot
        // records the slot, so release_sound() can push it back later.
        const std::uint32_t taken = mips::lbu(rdram, mips::addr(ShotGlobals::sound_free_stack + count - 1));
        const gpr slot = sound_slot_at(taken);
        mips::sb(rdram, mips::addr(ShotGlobals::sound_free_count), count - 1);
        mips::sb(rdram, D + S::sound_slot, taken);
        support::call(rdram, ctx, func_800866C0, {slot, D + S::position, D + S::velocity, fb(1.5f)},
                      {fb(k(rdram, K::sound_roll_off)), 15, 40, 10, 80, 20});
        return;
    }
    if (d2 <= k(rdram, K::sound_keep_range)) {
        support::call(rdram, ctx, func_80086958, {sound_slot_at(s), D + S::position, D + S::velocity, 80});
    } else {
        release_sound(rdram, ctx, D);
    }
}

// The order matters: lifetime, collision, ground, steering, movement, then light and sound. The
// tests use the position before the move, and light and sound follow the position after it. The
// branches that end the task return at once, so a finished shot is not moved or heard again.
void step(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, float dt, const support::Frame& frame) {
    sf(rdram, D + S::age, lf(rdram, D + S::age) + dt);
    if (lf(rdram, D + S::age) >= lf(rdram, D + S::lifetime)) {
        // A shot with the explode bit blows up when its time is over. Others fade out through the
        // shrinking below, which takes several steps.
        if ((mips::lbu(rdram, D + S::kind_bits) & S::explode_bit) != 0) {
            explode(rdram, ctx, task, D, dt, frame);
            return;
        }
        // Dropping the extra bits clears no_ground_bit too, so a fading shot is tested against the
        // ground from now on.
        mips::sb(rdram, D + S::kind_bits, kind_of(rdram, D));
        end_light(rdram, ctx, D);
        // Each step takes off the same length, whatever dt is. With a z scale of 1 and a step of
        // 0.25 the shot ends on the fourth step, and a power of 10 has dropped to 6 by then.
        const float z = lf(rdram, D + S::scale + 8) - k(rdram, K::shrink_step);
        sf(rdram, D + S::scale + 8, z);
        const std::uint32_t power = mips::lhu(rdram, D + S::power);
        // Fading stops at a power of 1, and a shot that already has 0 does not wrap to 65535.
        if (power >= 2) mips::sh(rdram, D + S::power, power - 1);
        if (z <= 0.0f) {
            end_task(rdram, ctx, task);
            return;
        }
    }

    const std::uint32_t phase = (mips::lhu(rdram, task + GameTaskRecord::flags) & S::phase_mask) >> S::phase_shift;
    // Compares the frame count modulo 3 with the shot's phase, so the costly walk through the
    // blocker list normally happens once in three frames per shot.
    if (support::load(rdram, game_frame_counter) % 3 == phase) {
        const std::uint32_t c = K::phase_block(phase);
        const gpr segment = frame.slot(segment_slot), result = frame.slot(result_slot);
        const float scale = k(rdram, c + K::segment_scale);
        // The segment looks ahead along the velocity by a multiple of this step's distance, to
        // cover the frames that go by without a test. The limits applied to best come from the
        // same phase block as this scale.
        for (std::uint32_t i = 0; i < 3; ++i) sf(rdram, segment + 4 * i, lf(rdram, D + S::velocity + 4 * i) * scale * dt);
        // For a short time after launch the owner is left out, so a shot does not strike the
        // object it has just come from.
        const std::uint32_t skip = lf(rdram, D + S::age) < k(rdram, c + K::owner_age) ? mips::lhu(rdram, D + S::owner) : no_task;
        float best = k(rdram, c + K::farthest);
        const std::uint32_t hit = nearest_blocker(rdram, ctx, D, segment, result, frame.slot(cursor_slot), skip, best);
        if (hit != no_task) {
            // The object is close enough to be struck now. Farther ones are left for a later test,
            // with the phase moved so that the test comes sooner.
            if (best <= k(rdram, c + K::near_hit)) {
                const std::uint32_t owner = mips::lhu(rdram, D + S::owner);
                // The hit is counted before the message goes out, so the count does not depend on
                // the marker that is read afterwards.
                if (owner == u16(support::call(rdram, ctx, func_800613C4, {0})))
                    support::store(rdram, player_hit_count, support::load(rdram, player_hit_count) + 1);
                const gpr R = frame.slot(hit_slot);
                mips::sh(rdram, R + HitRecord::sender, mips::lhu(rdram, task + GameTaskRecord::own));
                mips::sh(rdram, R + HitRecord::owner, owner);
                mips::sh(rdram, R + HitRecord::kind, kind_of(rdram, D));
                mips::sh(rdram, R + HitRecord::amount, mips::lhu(rdram, D + S::power));
                // Passes the address of the result area in this frame, not a copy, so the details
                // hold only while this frame exists.
                mips::sw(rdram, R + HitRecord::detail, result);
                support::call(rdram, ctx, func_80035CAC, {hit, task_msg_hit, R});
                // The marker is read after the message call has returned. With no_task the shot
                // leaves a spark and ends; with another value it carries on with the rest of the
                // step.
                if (mips::lhu(rdram, R + HitRecord::marker) == no_task) {
                    support::call(rdram, ctx, func_80058B64, {result});
                    impact(rdram, ctx, task, D, false, frame);
                    return;
                }
            } else if (best > k(rdram, c + K::far_test)) {
                // Distant objects are tested again two frames later, nearer ones in the very next
                // frame. In phase 2, a near object moves the shot to (2 + 1) % 3 = 0, which
                // matches the next frame; a distant one gives (2 + 2) % 3 = 1, one frame after
                // that. Without a hit the phase stays, and the next test is three frames away.
                set_phase(rdram, task, (phase + 2) % 3);
            } else {
                set_phase(rdram, task, (phase + 1) % 3);
            }
        }
    }

    if ((mips::lbu(rdram, D + S::kind_bits) & S::no_ground_bit) == 0) {
        // The arguments are placed by hand: the two leading floats go in f12 and f14, which leaves
        // a2 and a3 for the third and fourth.
        mips::set_fpr_s(ctx, 12, lf(rdram, D + S::position));
        mips::set_fpr_s(ctx, 14, lf(rdram, D + S::position + 8));
        ctx->r[mips::a2] = mips::addr(CameraGlobals::terrain_query);
        ctx->r[mips::a3] = 0;
        support::call(rdram, ctx, func_8005C7E0, {});
        const float g = mips::fpr_s(ctx, 0);
        // The y axis grows downwards, so a y equal to or above the ground value means that the
        // shot has reached the ground.
        if (lf(rdram, D + S::position + 4) >= g) {
            explode(rdram, ctx, task, D, dt, frame);
            return;
        }
    }
    // Steering comes before the move, so the velocity it writes already counts in this step.
    if (homes(rdram, task, D)) support::call(rdram, ctx, func_80053E80, {D, fb(dt)});
    for (std::uint32_t c = 0; c < 3; ++c)
        sf(rdram, D + S::position + 4 * c, lf(rdram, D + S::position + 4 * c) + lf(rdram, D + S::velocity + 4 * c) * dt);
    const std::uint32_t light = mips::lhu(rdram, D + S::light);
    if (light != no_task) {
        const gpr P = frame.slot(light_slot);
        light_parameters(rdram, P, lf(rdram, D + S::position), lf(rdram, D + S::position + 4), lf(rdram, D + S::position + 8),
                         k(rdram, K::flight_light_radius), light_flight_flags);
        // Sent after the move, so the light sits at the shot's new position and does not trail a
        // step behind.
        support::call(rdram, ctx, func_80035CAC, {light, LightTaskData::parameters_message, P});
    }
    flight_sound(rdram, ctx, D);
}

void draw(std::uint8_t* rdram, RegisterContext* ctx, gpr D, gpr C) {
    if (!has_model(rdram, D)) return;
    C = support::checked(handler_name, C, ViewDrawContext::view + 4);
    // The root matrix has to be rebuilt from the frame and scale before the model is drawn,
    // because step() changes both without touching the matrix.
    support::call(rdram, ctx, func_80051484, {D + S::root_matrix, D + S::frame, D + S::scale});
    support::call(rdram, ctx, func_8004F4F0, {mips::lw(rdram, C + ViewDrawContext::view), D, D + S::frame, fb(1.0f)});
}

// Applies one change to a shot in flight: its power, its range or its target. Unknown codes, and a
// lock-on for a shot that cannot home, have no effect.
void change(std::uint8_t* rdram, RegisterContext* ctx, gpr task, gpr D, gpr R) {
    R = support::checked(handler_name, R, ShotChange::flag + 1);
    const std::int16_t what = static_cast<std::int16_t>(mips::lhu(rdram, R + ShotChange::change));
    const float value = lf(rdram, R + ShotChange::value);
    if (what == ShotChange::power) {
        // The value is a factor: a power of 200 and a value of 1.5 give 300, unless the limit is
        // lower. Capping comes before the conversion to an integer, which drops the fraction.
        float f = value * static_cast<float>(mips::lhu(rdram, D + S::power));
        const float limit = k(rdram, K::power_limit);
        if (f > limit) f = limit;
        mips::sh(rdram, D + S::power, mips::trunc_u_s(f, k(rdram, K::power_threshold)) & 0xFFFF);
    } else if (what == ShotChange::lifetime) {
        if (value != 0.0f) {
            support::call(rdram, ctx, func_800188A4, {D + S::velocity});
            // The value is a distance, turned into time by the shot's speed: 600 at a speed of 120
            // gives 5. Age is not reset, so this is the total time since launch. A value of 0
            // keeps the old lifetime.
            sf(rdram, D + S::lifetime, value / mips::fpr_s(ctx, 0));
        }
        const std::uint32_t flag = mips::lbu(rdram, R + ShotChange::flag);
        const std::uint32_t bits = mips::lbu(rdram, D + S::kind_bits);
        // Flag 1 lets the shot ignore the ground and explode when its lifetime ends. Other nonzero
        // flags set just the ground part, and 0 changes neither bit.
        if (flag == 1) {
            mips::sb(rdram, D + S::kind_bits, bits | S::explode_bit | S::no_ground_bit);
        } else if (flag != 0) {
            mips::sb(rdram, D + S::kind_bits, bits | S::no_ground_bit);
        }
    } else if (what == ShotChange::lock_on && homes(rdram, task, D)) {
        // Homing goes off first, so each early return below leaves the shot flying straight. It
        // comes back on only after the target has an entry in the list.
        mips::sb(rdram, D + S::homing, 0);
        const std::uint32_t target = mips::lhu(rdram, R + ShotChange::target);
        const float cone = lf(rdram, R + ShotChange::cone);
        if (target == no_task || cone == 0.0f) return;
        const gpr target_record = support::call(rdram, ctx, func_8003750C, {target});
        // A handle of a task that has ended locks on to nothing.
        if (target_record == 0) return;
        // The list is created on the first lock-on and kept for later ones. end() uses its handle
        // to tell whether a target was ever set.
        if (mips::lhu(rdram, D + S::target_list) == no_task) {
            const std::uint32_t list = u16(support::call(rdram, ctx, func_800359C8, {task}));
            mips::sh(rdram, D + S::target_list, list);
            if (list == no_task) return;
        }
        const std::uint32_t entry = u16(support::call(rdram, ctx, func_80035A54, {mips::lhu(rdram, D + S::target_list), target_record}));
        mips::sh(rdram, D + S::target_entry, entry);
        if (entry == no_task) return;
        mips::sb(rdram, D + S::homing, 1);
        // Remembers the direction at lock-on. func_80053E80 measures the cone from this fixed axis
        // and not from the current heading, so the cone limits the total turn.
        for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, D + S::lock_forward + 4 * c, mips::lw(rdram, D + S::forward + 4 * c));
        // Stores the cone as a cosine, so the homing code can compare it with a dot product and
        // needs no angle. A cone of 60 degrees becomes 0.5.
        sf(rdram, D + S::cone_cosine, support::call_float(rdram, ctx, func_80025000, cone * k(rdram, K::cone_multiplier)));
        mips::sw(rdram, D + S::turn_rate, mips::lw(rdram, R + ShotChange::turn_rate));
    }
}

}  // namespace

[[gnu::noinline]] void func_800540D4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(handler_name);
    const gpr task = ctx->r[mips::a0], argument = ctx->r[mips::a2];
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    if (message >= 1 && message <= 11) {
        const gpr record = support::checked(handler_name, task, GameTaskRecord::size);
        // Creation is the one message handled without a data block, since it may have to allocate
        // one. The others are skipped while the data word is 0, as after a failed spawn.
        if (message == task_msg_create) {
            create(rdram, ctx, record, argument, frame);
        } else if (const gpr data = mips::lw(rdram, record + GameTaskRecord::data); data != 0) {
            // Checks the pool size, which covers the fields shared by all shots. The homing fields
            // lie in the larger block and are reached only after homes() has agreed.
            const gpr D = support::checked(handler_name, data, S::pool_size);
            switch (message) {
                case task_msg_end: end(rdram, ctx, record, D); break;
                case task_msg_step: step(rdram, ctx, record, D, lf(rdram, support::checked(handler_name, argument, 4)), frame); break;
                case task_msg_draw: draw(rdram, ctx, D, argument); break;
                case task_msg_change: change(rdram, ctx, record, D, argument); break;
                case task_msg_query:
                    mips::sh(rdram, support::checked(handler_name, argument, ShotQuery::answer + 2) + ShotQuery::answer,
                             kind_of(rdram, D) == K::kind12 ? K::kind12_answer : K::other_answer);
                    break;
                default: break;
            }
        }
    }
    // Returned for unhandled messages as well.
    ctx->r[mips::v0] = 1;
}

// Turns the shot towards its target by a limited angle and rebuilds its velocity from the new
// heading. Homing ends when the target is gone or the heading leaves the lock-on cone; the shot
// then keeps its last velocity and flies straight.
[[gnu::noinline]] void func_80053E80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(homing_name);
    const gpr D = support::checked(homing_name, ctx->r[mips::a0], S::homing_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    // q has the space from 0x68 to 0x8C, which is 36 bytes, and the copy of the target's frame has
    // the 48 bytes from 0x18 to 0x48.
    constexpr std::int32_t size = 0x90, target_slot = 0x18, d_slot = 0x48, axis_slot = 0x58, q_slot = 0x68, ra = 0x8C;
    support::Frame frame(rdram, ctx, size, ra);
    if (mips::lbu(rdram, D + S::homing) != 1) return;
    // Takes the target from the head of the list on every call, because the list can become empty
    // between two steps.
    const std::uint32_t t = u16(support::call(rdram, ctx, func_80036FF8, {mips::lhu(rdram, D + S::target_list), 0}));
    const gpr record = t == no_task ? gpr{0} : support::call(rdram, ctx, func_8003750C, {t});
    const gpr object = record == 0 ? gpr{0} : mips::lw(rdram, support::checked(homing_name, record, GameTaskRecord::size) + GameTaskRecord::object);
    // A target gone, or one without an object to follow, ends the homing.
    if (object == 0) {
        mips::sb(rdram, D + S::homing, 0);
        return;
    }
    const gpr G = frame.slot(target_slot);
    // Works on a copy, so the instance call below receives G and not the target's own frame.
    support::call(rdram, ctx, func_80013944, {G, support::checked(homing_name, object, FiringFrame::size), FiringFrame::size});
    const gpr instance = mips::lw(rdram, record + GameTaskRecord::instance);
    if (instance != 0) support::call(rdram, ctx, func_8005F6BC, {instance, G});

    const gpr d = frame.slot(d_slot), axis = frame.slot(axis_slot), q = frame.slot(q_slot);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, d + 4 * c, lf(rdram, G + 4 * c) - lf(rdram, D + S::position + 4 * c));
    support::call(rdram, ctx, func_80013F98, {axis, D + S::forward, d});
    support::call(rdram, ctx, func_800188A4, {axis});
    // The axis is perpendicular to the heading and the target direction, and it shrinks to nothing
    // when the two are parallel. The turn is then skipped, because no usable rotation axis exists.
    if (mips::fpr_s(ctx, 0) > k(rdram, K::smallest_axis)) {
        // The largest turn for this step. It grows with dt, so the turning speed does not depend
        // on the frame rate.
        const float m = k(rdram, K::turn_multiplier) * lf(rdram, D + S::turn_rate) * dt;
        // d must have unit length before the dot product, or the result would not be a cosine that
        // can be turned into an angle.
        support::call(rdram, ctx, func_800188D0, {d});
        support::call(rdram, ctx, func_80018960, {d, D + S::forward});
        const float cosine = mips::fpr_s(ctx, 0);
        float a = k(rdram, K::angle_multiplier) * support::call_float(rdram, ctx, func_80017DE4, cosine);
        // Limits the turn in both directions: an angle of 0.5 with m = 0.1 turns by 0.1 and leaves
        // the rest to later steps, while 0.05 is turned in full.
        if (a > m) a = m;
        if (a < -m) a = -m;
        support::call(rdram, ctx, func_800183D4, {q, axis, fb(a)});
        // Forward and up get the same rotation, so the model turns together with its flight
        // direction.
        support::call(rdram, ctx, func_8001721C, {q, D + S::forward, D + S::forward});
        support::call(rdram, ctx, func_8001721C, {q, D + S::up, D + S::up});
        support::call(rdram, ctx, func_80051770, {D + S::frame});
        support::call(rdram, ctx, func_80018960, {D + S::lock_forward, D + S::forward});
        // A dot product at or below the stored cosine means that the heading has left the cone.
        // With 0.5 stored, homing ends once the shot has turned 60 degrees from its direction at
        // lock-on.
        if (mips::fpr_s(ctx, 0) <= lf(rdram, D + S::cone_cosine)) mips::sb(rdram, D + S::homing, 0);
    }
    // Uses the speed saved at launch, so repeated turns cannot make the shot gain or lose speed
    // through rounding.
    const float speed = lf(rdram, D + S::homing_speed);
    for (std::uint32_t c = 0; c < 3; ++c) sf(rdram, D + S::velocity + 4 * c, lf(rdram, D + S::forward + 4 * c) * speed);
}

// Starts a one-shot light at a point and returns what the task creation gives back. The light sits
// flash_drop above the point, since smaller y values are higher. first picks the run of 16
// colours.
[[gnu::noinline]] void func_800564C0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800564C0");
    const gpr p = support::checked("func_800564C0", ctx->r[mips::a0], 12);
    const std::uint32_t first = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    support::Frame frame(rdram, ctx, 0x40, 0x3C);
    const gpr P = frame.slot(0x18);
    light_parameters(rdram, P, lf(rdram, p), lf(rdram, p + 4) - k(rdram, K::flash_drop), lf(rdram, p + 8), k(rdram, K::flash_radius),
                     flash_flags);
    animated_light(rdram, P, first, k(rdram, K::flash_speed));
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {LightTaskData::handler, P, 2, 15});
}

// Starts the spark task for a hit. The record holds the address of the hit result and not its
// contents, so that area must stay valid for as long as the handler reads from it.
[[gnu::noinline]] void func_80058B64(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80058B64");
    const gpr result = ctx->r[mips::a0];
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    const gpr record = frame.slot(0x18);
    mips::sw(rdram, record + 0, result);
    mips::sw(rdram, record + 4, 0);
    sf(rdram, record + 8, k(rdram, K::spark_value));
    ctx->r[mips::v0] = support::call(rdram, ctx, func_800373BC, {hit_spark_handler, record, 1, 10});
}
