#pragma once
// The console's 16.16 fixed-point matrices, as loaded from RDRAM and as
// written into half by half.
#include <cstdint>

#include "tarq/vector_types.h"

namespace Tarq {

// The console's 16.16 matrix as it lies in the host copy of RDRAM (64 bytes:
// 16 integer halves, then 16 fraction halves, each word's halves swapped).
float4x4 fixedMatrixToFloat(const void *hostMatrix);

// Partial writes into a loaded matrix, one 16-bit half of an element at a
// time. Both return the element's new value.
float fixedMatrixSetInteger(float4x4 &m, int row, int column, int16_t value);
float fixedMatrixSetFraction(float4x4 &m, int row, int column, uint16_t value);

}  // namespace Tarq
