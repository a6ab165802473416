#pragma once
// What the player, the enemies and scripted objects fire: the spawner by
// type code with the shot resources of a scene and the scene's object
// lists, and the projectile that flies under gravity with its two-point
// trail and deals a blast where it lands; the shot, drawn as a stretched
// model, that tests its path on one frame in three, can home on a target,
// carries a light and a flight sound.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 type code, a1 owner handle, a2 firing frame, a3 scale vector or 0;
// sp+16 light flag, sp+20 speed, sp+24 power multiplier (float bits):
// v0 the new task's handle.
[[gnu::noinline]] void func_80055C10(std::uint8_t* rdram, RegisterContext* ctx);
// The scene's shot resources: the kinds' models, the sprite, the lights'
// colour table, the sound slots and the power table.
[[gnu::noinline]] void func_8005604C(std::uint8_t* rdram, RegisterContext* ctx);
// The 32 object lists of a scene, each a fresh empty head.
[[gnu::noinline]] void func_80053E30(std::uint8_t* rdram, RegisterContext* ctx);
// Projectile task handler: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_80055338(std::uint8_t* rdram, RegisterContext* ctx);
// Shot task handler: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_800540D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 shot data, a1 time step (float bits): the homing turn.
[[gnu::noinline]] void func_80053E80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position, a1 first colour index: v0 the flash light's handle.
[[gnu::noinline]] void func_800564C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a hit test's result: v0 the hit spark's handle.
[[gnu::noinline]] void func_80058B64(std::uint8_t* rdram, RegisterContext* ctx);
// a0 projectile data, a1 handle left out (0xFFFF none): the blast's hits.
[[gnu::noinline]] void func_800551AC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position with its velocity 0x24 bytes on, a1 and a3 handles left out,
// a2 time step (float bits), sp+16 list head, sp+20 CollisionHit: v0 the
// first task hit in list order, 0xFFFF none.
[[gnu::noinline]] void func_800562FC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 object record (origin +0x04, direction +0x10, own handle +0xB6), a2
// three floats for the surface direction met, a3 list head: v0 1 on a hit.
[[gnu::noinline]] void func_80056578(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position: v0 the ground mark light task's handle.
[[gnu::noinline]] void func_80056438(std::uint8_t* rdram, RegisterContext* ctx);
// a0 projectile block, a1 aim point, a2 time step (float bits): the homing
// turn, warnings and terrain following, then the move.
[[gnu::noinline]] void func_800566D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 projectile block, a1 time step (float bits): the falling bend and move.
[[gnu::noinline]] void func_80056CE0(std::uint8_t* rdram, RegisterContext* ctx);
// Homing shot task handler (codes 10, 11, 13, 14): a0 task record, a1
// message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_80057208(std::uint8_t* rdram, RegisterContext* ctx);
// a0 projectile block, a1 time step: seven type-10 shots from its place.
[[gnu::noinline]] void func_80056F0C(std::uint8_t* rdram, RegisterContext* ctx);
// The homing shots' shared voices all free again.
[[gnu::noinline]] void func_80057F44(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> shots_functions();

}  // namespace translated
