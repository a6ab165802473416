#pragma once
// The routines every kind of player craft shares, in the missions overlay:
// the common set-up of an object's state, the combined action mask, the
// vibration by level, the voice clips with their guards, the push vector's
// store, two small readers, the bit number of a button mask, and the choice
// of what a craft's weapon aims at.
#include <cstdint>
#include <span>

#include "sections/code_sections.h"
#include "halden/context.h"
#include "halden/translated.h"

// a0 object state: the common state of a kind's set-up, a previous life's
// child group and looping sound ended.
[[gnu::noinline]] void ovl0_func_800A4E48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: the player's combined action mask takes four of its masks.
[[gnu::noinline]] void ovl0_func_800A4D84(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 level: that level's vibration pattern started.
[[gnu::noinline]] void ovl0_func_800A54D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip, a1 flags: the clip spoken unless it was the last one.
[[gnu::noinline]] void ovl0_func_800A55DC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip, a1 flags: v0 1 when spoken, a line of the mission's table only once.
[[gnu::noinline]] void ovl0_func_800A5640(std::uint8_t* rdram, RegisterContext* ctx);
// a0 clip: a line of the mission's table may be spoken again.
[[gnu::noinline]] void ovl0_func_800A572C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object index, a1 three words: the object's push vector.
[[gnu::noinline]] void ovl0_func_800A577C(std::uint8_t* rdram, RegisterContext* ctx);
// f0 the play area's low vertical bound.
[[gnu::noinline]] void ovl0_func_800A5878(std::uint8_t* rdram, RegisterContext* ctx);
// a0 channel: v0 0 while the channel is busy, else 1.
[[gnu::noinline]] void ovl0_func_800A6EEC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 aiming frame, a1 aim point out, a2 held target, a3 range bits,
// sp+16 minimum cosine, sp+20 shot speed, sp+24 side mode: v0 the target or
// 0xFFFF.
[[gnu::noinline]] void ovl0_func_800A7A58(std::uint8_t* rdram, RegisterContext* ctx);
// The same in any direction, sp+16 and sp+20 as above.
[[gnu::noinline]] void ovl0_func_800A8C18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 button mask: v0 and v1 its bit number, 0 for no bit.
[[gnu::noinline]] void ovl0_func_800B099C(std::uint8_t* rdram, RegisterContext* ctx);

// a0 object state, a1 hit record: the hit's sound, effect, damage, jolt and
// notice.
[[gnu::noinline]] void ovl0_func_800A5098(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: its vibration pattern stopped.
[[gnu::noinline]] void ovl0_func_800A5598(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state: its child group ended and its looping sound stopped.
[[gnu::noinline]] void ovl0_func_800A57C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object state, a1 strength bits: the energy lost, v0 1 when fatal; else
// the warning lines or the chatter.
[[gnu::noinline]] void ovl0_func_800A29D8(std::uint8_t* rdram, RegisterContext* ctx);

// The kind handlers (a0 task, a1 message, a2 argument; v0 1), and the
// return of 0x800A9B08 that restores its s0-s2 and releases its frame.
[[gnu::noinline]] void ovl0_func_800AEBD0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AFE70(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A6AC4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A87F0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A9B08(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A9F34(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AB5C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800ACEC8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800ADEB0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated::mission_kinds {

// A once-a-mission line: nothing for the silent clip or a table line said
// already; else the clip queued with flags, the last clip and the voice
// pause (the image float at `pause`) set. True when spoken.
bool speak_once(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t clip, std::uint32_t flags, std::uint32_t pause);

}  // namespace translated::mission_kinds

namespace translated {

std::span<const FunctionEntry> mission_kinds_functions();

}  // namespace translated

// The kind of handler 0x800AEBD0 (class 7). Set-up: a0 block, a1 object
// index, a2 control flags. Update and step: a0 block, a1 the frame's dt bits.
[[gnu::noinline]] void ovl0_func_800AE2E0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AE514(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AE8F4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 gun number: one shot from muzzle part a1 & 1, with its own
// constants (called by no routine).
[[gnu::noinline]] void ovl0_func_800AEFF8(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800A9B08 (class 1). Set-up: a0 block, a1 object
// index, a2 control flags.
[[gnu::noinline]] void ovl0_func_800A8C50(std::uint8_t* rdram, RegisterContext* ctx);
// Update: a0 block, a1 dt (float bits); the throttle, then the flight
// control and the player's camera.
[[gnu::noinline]] void ovl0_func_800A8E50(std::uint8_t* rdram, RegisterContext* ctx);
// Step: a0 block, a1 dt; the cannon, the two secondary channels, the fire
// mode toggle, then the turret and the engine sound's frame.
[[gnu::noinline]] void ovl0_func_800A947C(std::uint8_t* rdram, RegisterContext* ctx);
// Turret: a0 object state, a1 block, a2 dt; aimed at the nearest target
// and its node posed.
[[gnu::noinline]] void ovl0_func_800A90CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 gun number, a2 three floats out: one cannon shot from side
// a1 & 1, its muzzle position out (called by no routine).
[[gnu::noinline]] void ovl0_func_800A9F48(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800AB5C8 (class 3). Set-up: a0 block, a1 object
// index, a2 control flags.
[[gnu::noinline]] void ovl0_func_800AA080(std::uint8_t* rdram, RegisterContext* ctx);
// Update: a0 block, a1 dt (float bits); the throttle and the boost, the
// flight control and the player's camera, then the flaps from the stick.
[[gnu::noinline]] void ovl0_func_800AA2B0(std::uint8_t* rdram, RegisterContext* ctx);
// Step: a0 block, a1 dt; the refire timer, the heat, single or twin fire,
// secondary channel 0 and the fire mode toggle, then the target lock and
// the engine sound's frame.
[[gnu::noinline]] void ovl0_func_800AAFD0(std::uint8_t* rdram, RegisterContext* ctx);
// Shot: a0 block, a1 barrel (bit 0), a2 spin angle (float bits), a3 tracer
// flag (low byte), sp+16 three floats out: the muzzle's position.
[[gnu::noinline]] void ovl0_func_800AAC60(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800ACEC8 (class 5). Set-up: a0 block, a1 object
// index, a2 control flags; then the turrets' set-up (a0 state block, a1
// block): their nodes, the products of the yaw nodes' parents, the pivots.
[[gnu::noinline]] void ovl0_func_800ABA80(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AC200(std::uint8_t* rdram, RegisterContext* ctx);
// Update and step: a0 block, a1 dt bits; the scaled throttle, the flight
// control and the player's camera; the refire timer and the paired shots,
// secondary channel 0, the weapon mode, then the turrets and the engine
// sound's frame.
[[gnu::noinline]] void ovl0_func_800ABCB0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800ACCA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 side (bit 0): both occurrences of the side's muzzle fire.
[[gnu::noinline]] void ovl0_func_800AC090(std::uint8_t* rdram, RegisterContext* ctx);
// a0 state block, a1 block, a2 dt bits: both turrets' targets, goals and
// angles, and their four nodes posed.
[[gnu::noinline]] void ovl0_func_800AC45C(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800ADEB0 (class 6). Set-up: a0 block, a1 object
// index, a2 control flags. Update and step: a0 block, a1 the frame's dt bits.
[[gnu::noinline]] void ovl0_func_800AD3D0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AD60C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800ADB98(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 gun 0..3: one shot from that gun's muzzle.
[[gnu::noinline]] void ovl0_func_800AD930(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800A87F0 (class 2). Set-up: a0 block, a1 object
// index, a2 control flags. Update and step: a0 block, a1 the frame's dt bits.
[[gnu::noinline]] void ovl0_func_800A6F50(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A71DC(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A8020(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 side counter (bit 0 the side), a2 three floats: one shot from
// that side's muzzle, its position given back.
[[gnu::noinline]] void ovl0_func_800A7E30(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800A6AC4 (class 0). Set-up: a0 block, a1 object
// index, a2 control flags. Update and step: a0 block, a1 the frame's dt bits.
[[gnu::noinline]] void ovl0_func_800A5950(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A5C18(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800A65E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 muzzle 0..3, a2 three floats or 0: one shot from that
// muzzle turned toward the held target, its position given back.
[[gnu::noinline]] void ovl0_func_800A6350(std::uint8_t* rdram, RegisterContext* ctx);

// The kind of handler 0x800AFE70 (class 8). Set-up: a0 block, a1 object
// index, a2 control flags. Update and step: a0 block, a1 the frame's dt bits.
[[gnu::noinline]] void ovl0_func_800AF0F0(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AF33C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void ovl0_func_800AFB48(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 side counter (bit 0 the side), a2 three floats or 0: one shot
// from that side's muzzle turned toward the held target, its position given
// back.
[[gnu::noinline]] void ovl0_func_800AF8C8(std::uint8_t* rdram, RegisterContext* ctx);
