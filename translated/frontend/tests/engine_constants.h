#pragma once
// The engine's constants the front end's drawing and easing read, as the
// game image holds them: the matrices' ones, rotations taking degrees and
// an ease in and out over [0, 1].
#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace frontend_test {

inline void plant_engine_constants(std::uint8_t* rdram) {
    using namespace translated::records;
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> data = {
        float_datum(identity43_one, 1.0f, "the identity's one"),
        float_datum(translation43_one, 1.0f, "the translation's one"),
        float_datum(inverse_numerator, 1.0f, "the inverse's one"),
        float_datum(PathData::ease_clamp, 1.0f, "the ease's parameter range"),
        float_datum(PathData::ease_knee, 0.5f, "an ease in and out"),
        float_datum(PathData::ease_end, 1.0f, "the ease's end")};
    for (const auto& r : apply_rotation_constants) {
        data.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        data.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    translated::testing::plant(rdram, data);
}

}  // namespace frontend_test
