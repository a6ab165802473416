#pragma once
// The player's side of a mission, in the missions overlay: the angle and
// vector primitives that the player's, the objects' and the cameras' code
// share (a 4x3 matrix to three angles and back, rotation rows, the shorter
// way between two angle triples, normalising, scaling and adding vectors),
// the test of a moving point against the level's trigger zones, the zones'
// registration at level load, where an object is placed, and the flight of
// the object the player steers with its contacts and controller vibration.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// a0 4x3 matrix, a1 out position, a2 out angle triple.
[[gnu::noinline]] void ovl0_func_8009AE20(std::uint8_t* rdram, RegisterContext* ctx);
// a0 out 4x3 matrix, a1 position, a2 angle triple: the whole matrix.
[[gnu::noinline]] void ovl0_func_8009B110(std::uint8_t* rdram, RegisterContext* ctx);
// a0 out matrix, a1..a3 angle bits: the rotation rows, the translation kept.
[[gnu::noinline]] void ovl0_func_8009B700(std::uint8_t* rdram, RegisterContext* ctx);
// a0 out matrix, a1..a3 angle bits: the translation cleared, then the rotation rows.
[[gnu::noinline]] void ovl0_func_8009B84C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 source angles, a1 goal angles, a2 fraction bits, a3 out angles: the shorter way, wrapped.
[[gnu::noinline]] void ovl0_func_8009B26C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 vector, normalised in place unless it is too short.
[[gnu::noinline]] void ovl0_func_8009B62C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 out, a1 scale bits, a2 vector: a0 = scale x vector.
[[gnu::noinline]] void ovl0_func_8009B690(std::uint8_t* rdram, RegisterContext* ctx);
// a0 out, a1 base, a2 scale bits, a3 vector: a0 = scale x vector + base.
[[gnu::noinline]] void ovl0_func_8009B6BC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 motion record (position +0, vector +0x24), a1 scale bits, a2 zone list: crossings and their actions; v0 0.
[[gnu::noinline]] void ovl0_func_8009B9B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 placed-record array, a1 count: the trigger zones registered with the
// player and the named entries their names give, the kind-58 list rebuilt.
[[gnu::noinline]] void ovl0_func_8009BB50(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position: v0 the enabled spawn point strictly nearest to it, or 0.
[[gnu::noinline]] void ovl0_func_800A1148(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state block, a1 reference position or 0: the object placed at
// the nearest spawn point, the default entry or the map's fallback point.
[[gnu::noinline]] void ovl0_func_800A12A0(std::uint8_t* rdram, RegisterContext* ctx);

// a0 player_task_data, a1 dt bits: the player's throttle and brake, its
// four moving parts and its speed, then the flight and the chase camera.
[[gnu::noinline]] void ovl0_func_8009C0B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: the frame's turn and move of the object the
// player steers, its contacts, and the matrices it publishes.
[[gnu::noinline]] void ovl0_func_800A31E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: outside the play area the control flag set
// and the yaw step turned back toward the area's centre.
[[gnu::noinline]] void ovl0_func_8009F8A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: the looping ground sound launched unless it runs, the
// mission has ended or the player has no control.
[[gnu::noinline]] void ovl0_func_800A0238(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits, a2 pitch, a3 yaw, sp+16 roll (their
// addresses), sp+20 and sp+24 the bytes the pitch and roll blends clear:
// the ground sound and effects, the vertical limits, the terrain following.
[[gnu::noinline]] void ovl0_func_800A0334(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: the push vector applied once and cleared.
[[gnu::noinline]] void ovl0_func_8009FFD8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: the fall's frame, ended by a contact or its
// timer.
[[gnu::noinline]] void ovl0_func_800A2080(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 the contact code byte (0 without a contact): the
// object destroyed, a wreck above the terrain, with its effects and debris.
[[gnu::noinline]] void ovl0_func_800A1638(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: the energy out, the fall begun (or at once the end while
// climbing steeply).
[[gnu::noinline]] void ovl0_func_800A1CB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: the wreck's frame, sliding to rest, or at
// its timer's end the wreck done and the mission told.
[[gnu::noinline]] void ovl0_func_800A261C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: the player's vibration patterns built from its counts.
[[gnu::noinline]] void ovl0_func_8009F6D0(std::uint8_t* rdram, RegisterContext* ctx);
// The mission's once-spoken voice lines chosen and none played yet.
[[gnu::noinline]] void ovl0_func_8009FB10(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: a line of chatter now and then, unlike the last.
[[gnu::noinline]] void ovl0_func_8009FC40(std::uint8_t* rdram, RegisterContext* ctx);

// The marker chain behind the attachment point (its block word 0x800FD2D0,
// its header 0x800FD2D8).
// The 60 markers' block taken and their model instances built; the chain id 0.
[[gnu::noinline]] void ovl0_func_8009F418(std::uint8_t* rdram, RegisterContext* ctx);
// The instances released and the block freed.
[[gnu::noinline]] void ovl0_func_8009F4F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the attachment point's part_frame, a1 0, a2 the two pass bytes: a
// chain begun there, with a new id.
[[gnu::noinline]] void ovl0_func_8009F570(std::uint8_t* rdram, RegisterContext* ctx);
// a0 attachment point, a1 the target's four points or 0, a2 dt bits: the
// chain's frame by its state.
[[gnu::noinline]] void ovl0_func_8009E6F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the chain header: its end point from the newest marker.
[[gnu::noinline]] void ovl0_func_8009E660(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw record (word +0 the view): the active markers queued for drawing.
[[gnu::noinline]] void ovl0_func_8009F03C(std::uint8_t* rdram, RegisterContext* ctx);
// The chain dropped (state 4), resp. held at the goal (state 3).
[[gnu::noinline]] void ovl0_func_8009F600(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_8009F638(std::uint8_t* rdram, RegisterContext* ctx);
// a0 chain id: a chain at the goal with that id dropped.
[[gnu::noinline]] void ovl0_func_8009F670(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the chain id.
[[gnu::noinline]] void ovl0_func_8009F560(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 when the chain is idle or dropping, else 0.
[[gnu::noinline]] void ovl0_func_8009F69C(std::uint8_t* rdram, RegisterContext* ctx);
// The chain idle.
[[gnu::noinline]] void ovl0_func_8009F4EC(std::uint8_t* rdram, RegisterContext* ctx);

// The player's object as a task.
// a0 player_task_data, a1 object index, a2 the first control flags: the
// block's and the object's state set up for a life.
[[gnu::noinline]] void ovl0_func_8009BDC0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task record, a1 message, a2 argument: the player's object's task
// handler, the end sequence's reduced set while the tracking byte is set; v0 1.
[[gnu::noinline]] void ovl0_func_8009E084(std::uint8_t* rdram, RegisterContext* ctx);

// a0 player_task_data, a1 dt bits: the frame's guns, attachment and passes,
// then the weapon slots, the lock-on and the craft effects.
[[gnu::noinline]] void ovl0_func_8009DA94(std::uint8_t* rdram, RegisterContext* ctx);
// a0 player_task_data, a1 object state, a2 its reload time: the two guns' shots and their sound.
[[gnu::noinline]] void ovl0_func_8009D610(std::uint8_t* rdram, RegisterContext* ctx);

// The passes around an attached target.
// a0 position, a1 the two pass bytes (direction, current point), a2 the
// four points (48-byte stride), a3 the largest distance bits, sp+16 the
// pass counter byte: v0 1 while the passes hold, 0 when lost.
[[gnu::noinline]] void ovl0_func_8009F20C(std::uint8_t* rdram, RegisterContext* ctx);
// The attached target told that the player's object is lost.
[[gnu::noinline]] void ovl0_func_8009E608(std::uint8_t* rdram, RegisterContext* ctx);

// The craft against the world, once a frame.
// a0 object state, a1 dt bits, a2 and a3 the two rates a contact turns
// (their addresses), sp+16 unused, sp+20 a byte for the contact's class:
// the contacts resolved, the height limit kept, the object struck told;
// v0 0 no contact, 1 a contact, 2 a crash.
[[gnu::noinline]] void ovl0_func_800F0AD0(std::uint8_t* rdram, RegisterContext* ctx);

// The craft's effect set (a0 the set, only its low byte counts, unless said).
// a0 object state, a1 set, a2 the effect points' descriptor: the set made,
// its handles empty and its groups reset, the exhaust parts recorded.
[[gnu::noinline]] void ovl0_func_800F2380(std::uint8_t* rdram, RegisterContext* ctx);
// Every effect ended and the handle arrays freed.
[[gnu::noinline]] void ovl0_func_800F2B00(std::uint8_t* rdram, RegisterContext* ctx);
// Every effect ended, the groups idle and off, the stretch level restarted.
[[gnu::noinline]] void ovl0_func_800F2B68(std::uint8_t* rdram, RegisterContext* ctx);
// Every effect ended and group A disabled until a reset.
[[gnu::noinline]] void ovl0_func_800F2268(std::uint8_t* rdram, RegisterContext* ctx);
// a1 request kind (low byte), a2 seconds bits (0.0: until the request changes).
[[gnu::noinline]] void ovl0_func_800F2BD8(std::uint8_t* rdram, RegisterContext* ctx);
// v0 the kind group A fires, 0 when idle.
[[gnu::noinline]] void ovl0_func_800F2C00(std::uint8_t* rdram, RegisterContext* ctx);
// f0 group A's seconds left.
[[gnu::noinline]] void ovl0_func_800F2C28(std::uint8_t* rdram, RegisterContext* ctx);
// a1 dt bits: the groups' frame, then the exhaust stretch.
[[gnu::noinline]] void ovl0_func_800F2510(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: its exhaust parts found by class and their quads recorded.
[[gnu::noinline]] void ovl0_func_800F19C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 dt bits: the stretch level follows the speed and the
// recorded quads are rebuilt by it.
[[gnu::noinline]] void ovl0_func_800F1D88(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_player {

// The vibration of a level (1..12) for the object, from its pattern: not while
// the options or the mission's end forbid it, nor over a running pattern of
// a higher level; the object keeps the pattern's handle and level.
void vibrate(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr object, std::uint32_t level);
// The voice line of an object lost, one of three of the mission's voice set.
void speak_loss(std::uint8_t* rdram, RegisterContext* ctx);
// Ends every task of the group whose list head is `group` (none for
// no_task), busy ones marked to end after their message, and frees the
// group's list.
void end_child_group(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t group);
// The object's frame published for drawing: M's translation row from the
// position, the model instance's matrix M scaled by the class's drawing
// scale (built in `scale`, 48 bytes of the caller's frame), and the angle
// triple copied for other routines.
void publish_for_drawing(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, mips::gpr s, mips::gpr scale);
// The object's index k (its player's camera and table record), stopping
// `routine` when it lies outside the object state table.
std::uint32_t object_index_of(std::uint8_t* rdram, const char* routine, mips::gpr s);
// The object set a margin (the image float at `margin`) above the terrain
// when it is at or under it; `sample` is a GroundSample in the caller's frame.
void keep_above_terrain(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr s, mips::gpr sample, std::uint32_t margin);
// The looping ground sound stopped if it runs.
void stop_looping_sound(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr s);
// The notice at `notice` (a PlayerNotice) sent to the target task of the
// player's task data `d`; a handle naming no task reaches none.
void send_notice(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr d, mips::gpr notice);
// The state block of the player's object `index`, stopping `routine` when
// the index lies outside the object state table.
mips::gpr player_state_of(const char* routine, std::uint32_t index);

}  // namespace translated::mission_player

namespace translated {

std::span<const FunctionEntry> mission_player_functions();

}  // namespace translated
