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

// The part goes to the head of the list whose head word is at head_word.
void push_part(std::uint8_t* rdram, gpr head_word, gpr part);

// fn(f12 = a, f14 = b): f0.
float call_float2(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float a, float b);

}  // namespace translated::sky
