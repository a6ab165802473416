#pragma once
// The destructible placed object of kind 20, and the level's preloading of
// every kind's assets. The object: a model standing at its
// placement, in its side's target lists while intact, answering hits with
// effects until its hit points run out, then destroyed with debris, smoke,
// score and a wreck model in its place.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 task record, a1 its block: the wreck model of the placement's state
// in place of the object's; v0 1, or 0 when the state has none.
[[gnu::noinline]] void func_800613F0(std::uint8_t* rdram, RegisterContext* ctx);
// Task handler: a0 task record, a1 message, a2 argument; v0 1.
[[gnu::noinline]] void func_800615E0(std::uint8_t* rdram, RegisterContext* ctx);

// The level's preloading: the assets of every kind among the placed
// records, once each, before any object is spawned; v0 1.
[[gnu::noinline]] void func_80059360(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> kind20_functions();

}  // namespace translated
