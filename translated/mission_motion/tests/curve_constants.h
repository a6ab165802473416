/*
 * Gathers the float and double constants that the curve routine reads into one list of data and
 * writes that list into the RDRAM buffer it is given. A test or benchmark calls it before running
 * a game routine that reads them.
 */
#pragma once
// The curve routine's constants as the motion's tests and benchmarks plant
// them, for path following over straight nodes.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace mission_motion_testing {

using translated::testing::GameDatum;
using translated::testing::add_floats;
using translated::testing::double_datum;
using translated::testing::float_datum;
using translated::records::PathData;

// The curve routine's constants with its angles in radians, a knot a
// unit of param.
inline void plant_curve_constants(std::uint8_t* rdram) {
    // A float on purpose for both widths: the double limits below are this rounded value widened,
    // about 3.14159274, so they agree exactly with the float limits made from it.
    const float pi = 3.14159265f;
    std::vector<GameDatum> data;
    // These are the magnitudes of the uniform Catmull-Rom basis with its half multiplied in; the
    // weight of the second point, for example, is 1.5t^3 - 2.5t^2 + 1.
    add_floats(data, translated::records::weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
    for (std::uint32_t k : {PathData::yaw_k1, PathData::yaw_k2, PathData::yaw_k3, PathData::yaw_k4, PathData::pitch_p1,
                            PathData::pitch_p2, PathData::pitch_p3, PathData::pitch_p4})
        data.push_back(float_datum(k, 1.0f, "radians"));
    data.push_back(double_datum(PathData::yaw_d1, pi, "half a turn"));
    data.push_back(double_datum(PathData::yaw_d2, -pi, "half a turn"));
    data.push_back(double_datum(PathData::pitch_e1, 1.5 * pi, "three quarters"));
    data.push_back(double_datum(PathData::pitch_e2, 0.5 * pi, "a quarter"));
    data.push_back(double_datum(PathData::pitch_e3, -0.5 * pi, "a quarter"));
    data.push_back(double_datum(PathData::pitch_e4, 0.5 * pi, "a quarter"));
    data.push_back(float_datum(PathData::time_scale, 1.0f, "a knot a unit of param"));
    data.push_back(float_datum(PathData::time_offset, 0.0f, "from the first knot"));
    data.push_back(float_datum(PathData::look_back, 0.05f, "look-back"));
    // The limits lie half a turn either side of zero and both corrections are a positive full
    // turn: 3.5 less one turn is about -2.78, back within the limits.
    data.push_back(float_datum(PathData::roll_upper, pi, "half a turn"));
    data.push_back(float_datum(PathData::roll_turn_down, 2 * pi, "a turn"));
    data.push_back(float_datum(PathData::roll_lower, -pi, "half a turn"));
    data.push_back(float_datum(PathData::roll_turn_up, 2 * pi, "a turn"));
    data.push_back(float_datum(PathData::roll_smoothing, 0.5f, "smoothing"));
    data.push_back(float_datum(PathData::ease_clamp, 1.0f, "the ease's end"));
    data.push_back(float_datum(PathData::ease_knee, 0.5f, "the ease's middle"));
    data.push_back(float_datum(PathData::ease_end, 1.0f, "the ease's end"));
    data.push_back(float_datum(PathData::blend_unit, 1.0f, "one"));
    translated::testing::plant(rdram, data);
}

}  // namespace mission_motion_testing
