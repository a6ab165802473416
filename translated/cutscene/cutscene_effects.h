#pragma once
// What the cutscene's effect routines share: the effect descriptor as the
// scripted effects fill it at their start.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::cutscene {

// Every field of the descriptor at d its start value: the data block's
// colour, the message block, the point's address, the upward direction and
// the two floats; the rest 0.
void fill_effect_descriptor(std::uint8_t* rdram, mips::gpr d);

// Three floats at at.
inline void store_vec(std::uint8_t* rdram, mips::gpr at, float x, float y, float z) {
    support::store_float(rdram, at, x);
    support::store_float(rdram, at + 4, y);
    support::store_float(rdram, at + 8, z);
}

}  // namespace translated::cutscene
