#pragma once
// The large object of kind 55: a hovering body of four sections with its
// fittings, intake and section markers. Its handler, the steps that tilt,
// drop and settle it, and the emitter of the debris its intake parts throw.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 block, a1 time step (float bits): the tilt by the destroyed sections.
[[gnu::noinline]] void func_8007236C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 address of a ground point: one dust emitter there.
[[gnu::noinline]] void func_800728E4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: the ring of dust emitters around the landed body.
[[gnu::noinline]] void func_80072AB0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 time step: the fall, and the landing once it meets the ground.
[[gnu::noinline]] void func_80072CA4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block, a1 time step: back towards upright, squashing down.
[[gnu::noinline]] void func_80072EB0(std::uint8_t* rdram, RegisterContext* ctx);
// The debris particles' callback: a0 particle, a1 event, a2 event record.
[[gnu::noinline]] void func_80073054(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block: the debris emitters of one intake part when the countdown ends.
[[gnu::noinline]] void func_80073360(std::uint8_t* rdram, RegisterContext* ctx);

// a0 block: a fitting on every part with a fitting prefix, and the intake.
[[gnu::noinline]] void func_80071D0C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 block (unread in a cutscene), a1 model instance (read in a cutscene
// only): per section its marker, and outside a cutscene the section task,
// the cover and the section's offset.
[[gnu::noinline]] void func_80071FC0(std::uint8_t* rdram, RegisterContext* ctx);

// A fitting's weapon set-up callback: a0 the fitting's task record.
[[gnu::noinline]] void func_80070DF0(std::uint8_t* rdram, RegisterContext* ctx);
// The fire routines by fitting type (0, 2, 1, 3, 4): a0 the fitting's task
// record, a1 the shot's index in its burst; v0 1 disables the weapon.
[[gnu::noinline]] void func_80071040(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80071204(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80071500(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800713C8(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80071638(std::uint8_t* rdram, RegisterContext* ctx);

// Task handler of a fitting: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_80074C34(std::uint8_t* rdram, RegisterContext* ctx);
// A fitting's aiming step: a0 the fitting's block, a1 time step (float bits).
[[gnu::noinline]] void func_800718D4(std::uint8_t* rdram, RegisterContext* ctx);

// Task handler of the object's intake: a0 task record, a1 message, a2
// argument; v0 = 1.
[[gnu::noinline]] void func_80075ED0(std::uint8_t* rdram, RegisterContext* ctx);
// The intake body's set-up callback: a0 task record, a1 body + 428, a2 the
// intake's creation record.
[[gnu::noinline]] void func_80076DA8(std::uint8_t* rdram, RegisterContext* ctx);

// Task handler of a section marker: a0 task record, a1 message, a2 argument;
// v0 = 1.
[[gnu::noinline]] void func_80076648(std::uint8_t* rdram, RegisterContext* ctx);

// Task handler of object kind 55: a0 task record, a1 message, a2 argument;
// v0 = 1.
[[gnu::noinline]] void func_80073A80(std::uint8_t* rdram, RegisterContext* ctx);
// Re-arms the one-time texture table registration of the next object.
[[gnu::noinline]] void func_80076C70(std::uint8_t* rdram, RegisterContext* ctx);
// The body's set-up callback: a0 task record, a1 body + 428, a2 0.
[[gnu::noinline]] void func_80076C7C(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> kind55_functions();

}  // namespace translated
