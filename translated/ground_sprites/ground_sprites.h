#pragma once
// Ground sprites: the sprite textures, a sprite's record, its per-frame
// update on the ground with fading and its footprint; the two sprite tasks
// and their spawners.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 sprite kind (low 4 bits): loads its texture, and textures 9 to 12 with it.
[[gnu::noinline]] void func_80060190(std::uint8_t* rdram, RegisterContext* ctx);
// f12 half width, f14 half length, a2 kind: v0 a new sprite, 0 when none is made.
[[gnu::noinline]] void func_80060798(std::uint8_t* rdram, RegisterContext* ctx);
// a0 draw-list head word or 0, a1 view object, a2 carrier frame or 0, a3
// sprite: places, fades and queues it.
[[gnu::noinline]] void func_80060948(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 sprite, a2 carrier frame: the footprint on the ground.
[[gnu::noinline]] void func_800602C4(std::uint8_t* rdram, RegisterContext* ctx);
// Empties the texture table.
[[gnu::noinline]] void func_800610F8(std::uint8_t* rdram, RegisterContext* ctx);
// Handlers: a0 task record, a1 message, a2 argument; v0 1.
// A sprite placed once under a carrier, kept while in range.
[[gnu::noinline]] void func_80060DC8(std::uint8_t* rdram, RegisterContext* ctx);
// A sprite placed at a point that fades out and ends its task.
[[gnu::noinline]] void func_80060F24(std::uint8_t* rdram, RegisterContext* ctx);
// Spawners, v0 the new task's handle. a0 carrier frame, a1 half width bits,
// a2 half length bits, a3 kind.
[[gnu::noinline]] void func_80061124(std::uint8_t* rdram, RegisterContext* ctx);
// f12 x, f14 z, a2 half width bits, a3 half length bits, sp+16 kind.
[[gnu::noinline]] void func_80061160(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> ground_sprites_functions();

}  // namespace translated
