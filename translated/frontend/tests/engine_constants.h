#pragma once
// The engine's constants the front end's drawing and easing read, as the
// game image holds them: the matrices' ones, rotations taking degrees and
// an ease in and out over [0, 1].
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/game_data.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace frontend_test {

inline void plant_engine_constants(std::uint8_t* rdram) { translated::testing::plant(rdram, translated::testing::engine_constant_values()); }

}  // namespace frontend_test
