#pragma once
// The object-side geometry: a segment against an object's bounding sphere and
// its collision parts, the bounding-sphere slots and the model reference
// point, the scrambled table file, placement along a path with easing and
// blending, and whether a box seen through a camera may be on screen.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 instance, a1 model + 0x48, a2 start, a3 vector: v0 the sphere's slot
// when the segment reaches it, else 0.
[[gnu::noinline]] void func_8005F898(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 start, a2 vector: f0 the entry parameter on the sphere.
[[gnu::noinline]] void func_8005F5B8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 start, a2 vector, a3 CollisionHit or 0: v0 1 on contact.
[[gnu::noinline]] void func_8005F388(std::uint8_t* rdram, RegisterContext* ctx);
// The same against the collision parts only.
[[gnu::noinline]] void func_8005E530(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 radius and centre: v0 the world-space sphere's slot.
[[gnu::noinline]] void func_8005F6F0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 instance, a1 destination: the model's reference point in world space.
[[gnu::noinline]] void func_8005F6BC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 bytes, a1 count, a2 key: unscrambles in place.
[[gnu::noinline]] void func_8005FA34(std::uint8_t* rdram, RegisterContext* ctx);
// a0 key: v0 a0 when the scrambled table file unscrambles consistently, else 0.
[[gnu::noinline]] void func_800611B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 path, a1 offset, a2 position, a3 angles; sp+16 bank gain, sp+24 time.
[[gnu::noinline]] void func_8005A480(std::uint8_t* rdram, RegisterContext* ctx);
// The same with the image's bank gain and sp+16 the time; no roll.
[[gnu::noinline]] void func_8005ACF4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 path, a1 offset, a2 point: the path's start plus the offset.
[[gnu::noinline]] void func_8005AC90(std::uint8_t* rdram, RegisterContext* ctx);
// f12 parameter, clamped in place: f0 the eased value.
[[gnu::noinline]] void func_8005AD34(std::uint8_t* rdram, RegisterContext* ctx);
// a0 output, a1 A, a2 B, a3 blend as float bits.
[[gnu::noinline]] void func_8005ADA4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 camera, a1 object matrix, a2 box minimum, a3 maximum, sp+16 skip
// projection: v0 1 when the box may be visible.
[[gnu::noinline]] void func_8005A8D4(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> collision_functions();

}  // namespace translated
