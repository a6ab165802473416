#pragma once
// The game's effects: attached nodes that follow another task's object, and
// particle groups with the one pool of particles they share: emission,
// forces, frame, colour and size animation, and queuing for drawing.
#include <cstdint>
#include <span>

#include "records/effects.h"
#include "sections/code_sections.h"
#include "halden/context.h"

// ---- attached nodes ----
// The nodes' handler: a0 record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_800365A0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 parent, a1 three floats, the offset in the parent's frame: v0 the node or no_task.
[[gnu::noinline]] void func_80036AB4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 parent, a1 a 48-byte initial frame or 0: v0 the node, placed relative to the parent, or no_task.
[[gnu::noinline]] void func_80036C50(std::uint8_t* rdram, RegisterContext* ctx);
// a0 parent, a1 a named point's name, a2 three forward multipliers or 0: v0 the node or no_task.
[[gnu::noinline]] void func_80036DE4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- particle groups ----
// The pool's free chain, the effect bank's indexes and the colour table file.
[[gnu::noinline]] void func_800376E0(std::uint8_t* rdram, RegisterContext* ctx);
// The groups' handler: a0 record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_800377BC(std::uint8_t* rdram, RegisterContext* ctx);
// a0 group object, a1 velocity to add or 0, a2 list head or 0, a3 emission point: one particle.
[[gnu::noinline]] void func_80037D74(std::uint8_t* rdram, RegisterContext* ctx);
// a0 group object, a1 time step bits, a2 shift, a3 draw list head word or 0, sp+16 draw context.
[[gnu::noinline]] void func_8003855C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 handle of a task with a frame: a preset group rising from it.
[[gnu::noinline]] void func_80038CEC(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the pool, the bank's indexes and the colour table file.
[[gnu::noinline]] void func_80038F18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 emitter block, a1 frame or 0: the defaults.
[[gnu::noinline]] void func_80038F5C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 emitter block: v0 the new group's own handle.
[[gnu::noinline]] void func_8003908C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 group, a1 force record: appended to the group's two forces.
[[gnu::noinline]] void func_800390D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 group, a1 task, a2 offset or 0, a3 velocity scale bits: the group follows the task.
[[gnu::noinline]] void func_8003915C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task, a1 three words: its object's +0x04..+0x0C.
[[gnu::noinline]] void func_8003921C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 task: v0 its object, 0 for no_task.
[[gnu::noinline]] void func_8003927C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> effects_functions();

}  // namespace translated
