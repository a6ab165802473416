#pragma once
// What the kinds' posing and aiming tests share: the game image's math
// constants the matrix, rotation, arcsine and inverse routines read (angles
// in degrees), and the game's 4x3 matrix layout of a GLM matrix.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "records/math_constants.h"

namespace kinds_testing {

inline void plant_geometry_game_data(std::uint8_t* rdram) {
    using namespace translated::records;
    using translated::testing::float_datum;
    translated::testing::plant_trig_game_data(rdram);
    translated::testing::plant(rdram, translated::testing::asin_game_data());
    std::vector<translated::testing::GameDatum> d{
        float_datum(identity43_one, 1.0f, "the identity's one"),
        float_datum(inverse_numerator, 1.0f, "the inverse's one over the determinant"),
        float_datum(acos_base, static_cast<float>(M_PI / 2), "the arccosine's quarter turn"),
        float_datum(apply_quaternion_constants.numerator, 2.0f, "a rotation's 2 over the squared norm"),
        float_datum(apply_quaternion_constants.diagonal_one, 1.0f, "the rotation's diagonal one"),
    };
    for (const auto& k : apply_rotation_constants) {
        d.push_back(float_datum(k.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(k.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    translated::testing::plant(rdram, d);
}

// The game's 4x3 rows against GLM's columns: rotation row r, column c is
// GLM's column c, row r; the translation row is GLM's fourth column.
inline std::array<double, 12> game_layout(const glm::dmat4& m) {
    std::array<double, 12> out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = m[c][r];
    for (int r = 0; r < 3; ++r) out[9 + r] = m[3][r];
    return out;
}

}  // namespace kinds_testing
