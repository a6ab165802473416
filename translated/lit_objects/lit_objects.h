#pragma once
// Lit objects: models coloured by up to four moving light slots instead of
// the console's lighting. The places that hold each vertex's colour in the
// model's command data are listed once; every drawn frame then writes the
// colours there.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 light state, a1 model instance: the address lists, all slots off.
[[gnu::noinline]] void func_8006F3C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 light state: every vertex's colour written to its listed places.
[[gnu::noinline]] void func_8006F518(std::uint8_t* rdram, RegisterContext* ctx);
// a0 light state, a1 time step (float bits): phase, spin and pulse.
[[gnu::noinline]] void func_8006F880(std::uint8_t* rdram, RegisterContext* ctx);
// Lit object of kind 50, task handler: a0 task record, a1 message, a2
// argument; v0 = 1.
[[gnu::noinline]] void func_8006FA48(std::uint8_t* rdram, RegisterContext* ctx);
// Section cover, task handler: a lit model riding on an owner task; a0
// task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_8007076C(std::uint8_t* rdram, RegisterContext* ctx);
// The colour template file, loaded whole.
[[gnu::noinline]] void func_80070DBC(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> lit_objects_functions();

}  // namespace translated
