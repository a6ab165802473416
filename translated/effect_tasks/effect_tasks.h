#pragma once
// The small building blocks of the game's effects: sprite particles that
// flash, puff and fade on the frame's sprite chain, the random directions
// and scale factors that throw things, and points on a target's box and
// directions relative to the viewer.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "records/effect_tasks.h"
#include "sections/code_sections.h"

// ---- sprite particles ----
// Handlers: a0 task record, a1 message, a2 argument; v0 1.
// A sprite that runs once through a 20-frame table.
[[gnu::noinline]] void func_80057F80(std::uint8_t* rdram, RegisterContext* ctx);
// A growing puff, white or coloured, cycling its frames and fading.
[[gnu::noinline]] void func_800581F0(std::uint8_t* rdram, RegisterContext* ctx);
// A tinted sprite that shrinks, sinks and fades.
[[gnu::noinline]] void func_80058688(std::uint8_t* rdram, RegisterContext* ctx);
// The frame tables and colour ramps the handlers draw from.
[[gnu::noinline]] void func_80058988(std::uint8_t* rdram, RegisterContext* ctx);
// Spawners, v0 the new task's handle. a0 position, a1 scale bits.
[[gnu::noinline]] void func_80058BA0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 size bits: a plain white puff.
[[gnu::noinline]] void func_80058BDC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 size scale bits, a2 growth target bits, a3 colour or 0.
[[gnu::noinline]] void func_80058C38(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 scale bits, a2 colour.
[[gnu::noinline]] void func_80058C7C(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the mission's two effect blocks.
[[gnu::noinline]] void func_80056404(std::uint8_t* rdram, RegisterContext* ctx);
// Loads the single picture of its name.
[[gnu::noinline]] void func_80056548(std::uint8_t* rdram, RegisterContext* ctx);

// ---- random directions and scales ----
// a0 vector, a1 unit direction, a2 speed bits, a3 tilt range; sp+16 angle
// about X, sp+20 about Y.
[[gnu::noinline]] void func_80066B2C(std::uint8_t* rdram, RegisterContext* ctx);
// The same with sp+16 a base tilt, sp+20 and sp+24 the two angles.
[[gnu::noinline]] void func_80066C8C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 vector scaled in place, a1 lower, a2 upper bound bits: f0 the multiplier.
[[gnu::noinline]] void func_80066E00(std::uint8_t* rdram, RegisterContext* ctx);

// ---- aim points ----
// a0 target handle, a1 box size, a2 box centre in the object's frame or 0.
[[gnu::noinline]] void func_80069674(std::uint8_t* rdram, RegisterContext* ctx);
// a0 vector or 0, a1 unit direction, a2 speed bits, a3 spread; sp+16 base
// angle, sp+20 mode byte.
[[gnu::noinline]] void func_80069D30(std::uint8_t* rdram, RegisterContext* ctx);
// a0 target, a1 world point, a2 point in the object's frame or 0, a3 scale bits.
[[gnu::noinline]] void func_8006A6C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 target, a1 corner, a2 and a3 edges of the top face; sp+16 scale.
[[gnu::noinline]] void func_8006AB44(std::uint8_t* rdram, RegisterContext* ctx);
// a0 target, a1 point in the object's frame, a2 scale bits.
[[gnu::noinline]] void func_8006C5F0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- effect spawners ----
// a0 position, a1 velocity, a2 emission rate bits, a3 piece size bits, sp+16
// particle life bits: v0 the debris piece, 1 when memory is short.
[[gnu::noinline]] void func_80066E84(std::uint8_t* rdram, RegisterContext* ctx);
// Model effects, v0 the task or 1 when memory is short. a0 position, a1
// direction or 0, a2 colour, a3 end scale; sp+16 duration.
[[gnu::noinline]] void func_80066F18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 direction or 0, a2 colour, a3 initial scale; sp+16 end
// scale, sp+20 duration.
[[gnu::noinline]] void func_80067050(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model word, a1 position, a2 direction or 0, a3 colour; sp+16 initial,
// sp+20 end scale, sp+24 the middle scale, sp+28 duration.
[[gnu::noinline]] void func_80067184(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model word, a1 basis record, a2 colour, a3 initial; sp+16 end, sp+20 duration.
[[gnu::noinline]] void func_800672C0(std::uint8_t* rdram, RegisterContext* ctx);
// Ribbon trails, v0 the task or 0xFFFF. a0 target, a1 width bits, a2 count,
// a3 word; sp+16 word, sp+20 and sp+24 bytes.
[[gnu::noinline]] void func_80067370(std::uint8_t* rdram, RegisterContext* ctx);
// a0 target, a1 width bits, a2 count, a3 part group's name; sp+16 part,
// sp+20 word, sp+24 byte.
[[gnu::noinline]] void func_80067488(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle or 0xFFFF: the fade-out message.
[[gnu::noinline]] void func_800675CC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 owner or 0xFFFF, a1 basis record, a2 particle life bits (negative the
// plain form), a3 rate bits, sp+16 size bits: v0 the debris emitter.
[[gnu::noinline]] void func_80063F90(std::uint8_t* rdram, RegisterContext* ctx);

// ---- emitter recipes ----
// a0 point: f0 its distance to the viewer.
[[gnu::noinline]] void func_8006C124(std::uint8_t* rdram, RegisterContext* ctx);
// a0 point, a1 scale bits, a2 vertical speed bits: v0 the emitter, 0xFFFF
// outside the view's cone.
[[gnu::noinline]] void func_8006894C(std::uint8_t* rdram, RegisterContext* ctx);
// The same without the view test: v0 the emitter.
[[gnu::noinline]] void func_800684A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 point, a1 task to follow or 0xFFFF, a2 A, a3 B, sp+16 C, sp+20 D (float
// bits): v0 the emitter.
[[gnu::noinline]] void func_80068250(std::uint8_t* rdram, RegisterContext* ctx);
// The same, the task required: v0 the emitter, or 0xFFFF for no task.
[[gnu::noinline]] void func_800686D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 hit record: the effects its kind leaves where the hitter was.
[[gnu::noinline]] void func_8006AD68(std::uint8_t* rdram, RegisterContext* ctx);

// ---- a scene's effect set-up ----
// The ribbon template, model features and glow slots of a scene.
[[gnu::noinline]] void func_80066820(std::uint8_t* rdram, RegisterContext* ctx);
// The shared forces and the effect resources.
[[gnu::noinline]] void func_800677F0(std::uint8_t* rdram, RegisterContext* ctx);
// Both, in that order: what every scene's set-up calls.
[[gnu::noinline]] void func_8006E5C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 three floats out, a1 tilt bound (low 16 bits, signed): a random
// direction in that cone.
[[gnu::noinline]] void func_8006E760(std::uint8_t* rdram, RegisterContext* ctx);

// ---- rings and thrown sprites ----
// Handlers: a0 task record, a1 message, a2 argument; v0 1.
// A ring that widens and fades where it was made, or follows a task on the ground.
[[gnu::noinline]] void func_800679C4(std::uint8_t* rdram, RegisterContext* ctx);
// A sprite thrown on a falling path that leaves a ring where it lands.
[[gnu::noinline]] void func_80068C3C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- ribbon trails ----
// The trail's handler: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_80064B88(std::uint8_t* rdram, RegisterContext* ctx);

// ---- glow lights ----
// a0 node, a1 model instance: the lights of the model's features; v0 1 when
// a parent was made or filled.
[[gnu::noinline]] void func_80065E08(std::uint8_t* rdram, RegisterContext* ctx);
// a0 node, a1 model instance, a2 part group's name, a3 type byte; sp+16
// part or -1, sp+20 blink phase: v0 1 after making or filling a parent.
[[gnu::noinline]] void func_80065B64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 node, a1 passed on, a2 elapsed time bits: the blink cycles.
[[gnu::noinline]] void func_800676E0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 node, a1 model instance, a2 draw context: positions, brightness and
// the visible lights onto the sprite chain.
[[gnu::noinline]] void func_80066428(std::uint8_t* rdram, RegisterContext* ctx);
// a0 node: the children array and the cached-position slots given back.
[[gnu::noinline]] void func_800675F8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- impacts and debris ----
// a0 point, a1 point whose x and z aim the debris, a2 the task that caused
// it: v0 1 on a flagged tile, else 0.
[[gnu::noinline]] void func_8006933C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 point, a1 size scale bits: a spray of thrown sprites from the ground.
[[gnu::noinline]] void func_80069100(std::uint8_t* rdram, RegisterContext* ctx);
// a0 point, a1 size scale bits: an explosion.
[[gnu::noinline]] void func_8006A0B4(std::uint8_t* rdram, RegisterContext* ctx);
// The debris piece's handler: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_80064180(std::uint8_t* rdram, RegisterContext* ctx);
// Random impacts in front of the view, when due; takes nothing.
[[gnu::noinline]] void func_8006AE84(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the mirrored pair ----
// The pair's handler: a0 task record, a1 message (the whole register), a2
// argument; v0 1.
[[gnu::noinline]] void func_8006B714(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task to follow, a1 position, a2 offset record or 0, a3 size bits; sp+16
// parameter bits, sp+20 colours or 0: v0 the emitter.
[[gnu::noinline]] void func_8006B4C8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task to follow, a1 the source's frame, a2 spacing bits, a3 turn about
// up; sp+16 turn about forward, sp+20 size base, sp+24 progress divisor,
// sp+28 offset record, sp+32 emitter size: throttled by the clock.
[[gnu::noinline]] void func_8006BD80(std::uint8_t* rdram, RegisterContext* ctx);
// The same, unthrottled and plain.
[[gnu::noinline]] void func_8006C4E4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- model effects, sparks, puffs and the small spawners ----
// The handlers: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_80064770(std::uint8_t* rdram, RegisterContext* ctx);  // a model effect
[[gnu::noinline]] void func_80069844(std::uint8_t* rdram, RegisterContext* ctx);  // a spark on a target
[[gnu::noinline]] void func_8006A238(std::uint8_t* rdram, RegisterContext* ctx);  // a puff
// a0 position or 0, a1 target, a2 size bits, a3 low byte not 0 for a spark:
// a puff at the position, a spark on the target; v0 the spark or 0.
[[gnu::noinline]] void func_8006C0A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 handle word, a2 initial and a3 end size bits, sp+16 the
// life divisor: v0 the puff.
[[gnu::noinline]] void func_8006C17C(std::uint8_t* rdram, RegisterContext* ctx);
// The same with the growth weights, drift and fade onset at sp+16..sp+32
// and the divisor at sp+36.
[[gnu::noinline]] void func_8006C21C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 line (origin, direction), a2 result, a3 t bits: origin - t direction;
// f0 its z.
[[gnu::noinline]] void func_8006C2B4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task, a1, a2: the view-relative direction of func_8006A6C8.
[[gnu::noinline]] void func_8006C2F8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task to follow, a1 scale record: a following ring; v0 it, 0xFFFF
// while the effects are off.
[[gnu::noinline]] void func_8006C320(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 r, a2 s, a3 h, sp+16 m, sp+20 n (float bits): a ring, an
// emitter and a model effect on the ground.
[[gnu::noinline]] void func_8006C388(std::uint8_t* rdram, RegisterContext* ctx);

// ---- detached model parts ----
// The falling piece's handler: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_8006DDD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 model node, a1 4x3 matrix out: the node's world matrix up its tree.
[[gnu::noinline]] void func_8006E510(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> effect_tasks_functions();

}  // namespace translated
