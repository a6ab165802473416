#pragma once
// What the sky's routines share: the push of a part onto a draw list, float
// fields by address, and calls of the float routines.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::sky {

using mips::gpr;

inline float lf(std::uint8_t* rdram, gpr address) { return support::load_float(rdram, address); }
inline void sf(std::uint8_t* rdram, gpr address, float value) { support::store_float(rdram, address, value); }
inline gpr fb(float value) { return support::float_gpr(value); }

// The node goes to the head of the chain whose head word is at head_word
// (next at +0, previous at +4): the one push of every sprite and model-node
// list, the sky's draw lists, the front end's 3D chains and the views'
// roots among them. A node or old head outside RDRAM stops naming routine.
void push_part(std::uint8_t* rdram, gpr head_word, gpr part, const char* routine = "push_part");

// fn(f12 = a, f14 = b): f0.
float call_float2(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float a, float b);

}  // namespace translated::sky
