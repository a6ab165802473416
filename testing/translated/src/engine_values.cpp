/*
 * Lists the floating-point constants of the frame step, the matrix and path maths, random scaling
 * and the picture fade. Each function pairs the addresses from the records with a value and a
 * reason, and returns the list unplanted. The frame step limits and the random divisor are named
 * constants shared through headers; the others are written out here.
 */
#include "aesk_testing/translated/engine_values.h"

#include <cmath>

#include "records/collision.h"
#include "records/effect_tasks.h"
#include "records/frontend.h"
#include "records/math_constants.h"
#include "records/pictures.h"

namespace translated::testing {

std::vector<GameDatum> frame_step_values() {
    using records::FrameStepLimits;
    return {float_datum(FrameStepLimits::rounding_fraction, step_fraction, "the frame step's rounding"),
            float_datum(FrameStepLimits::lower, step_lower, "the shortest step"),
            float_datum(FrameStepLimits::upper, step_upper, "the longest step")};
}

std::vector<GameDatum> engine_constant_values() {
    using namespace translated::records;
    // Equal values still need a datum each, because each address is read on its own: planting one
    // 1.0 does nothing for the others.
    std::vector<GameDatum> data = {float_datum(identity43_one, 1.0f, "the identity's one"),
                                   float_datum(translation43_one, 1.0f, "the translation's one"),
                                   float_datum(inverse_numerator, 1.0f, "the inverse's one"),
                                   float_datum(PathData::ease_clamp, 1.0f, "the ease's parameter range"),
                                   float_datum(PathData::ease_knee, 0.5f, "an ease in and out"),
                                   float_datum(PathData::ease_end, 1.0f, "the ease's end"),
                                   float_datum(RandomScaleData::divisor, random_scale_divisor,
                                               "twelve random bits as a fraction")};
    // Each rotation routine listed has its own copy of both constants. The factor is worked out in
    // double and rounded once to float, about 0.0174533, so 90 degrees becomes about 1.5708
    // radians.
    for (const auto& r : apply_rotation_constants) {
        data.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        data.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    return data;
}

std::vector<GameDatum> fade_values() {
    using records::PictureImageData;
    // The four halves sit at separate addresses, so a test could change one axis alone. 255 is the
    // top of an 8-bit alpha.
    return {float_datum(PictureImageData::fade_x_scale, 0.5f, "half the screen"),
            float_datum(PictureImageData::fade_y_scale, 0.5f, "half the screen"),
            float_datum(PictureImageData::fade_offset, 0.5f, "half the screen"),
            float_datum(PictureImageData::fade_depth, 0.5f, "half the screen"),
            float_datum(PictureImageData::fade_rate, 480.0f, "a quarter at 1/120 s"),
            float_datum(PictureImageData::fade_full, 255.0f, "opaque")};
}

}  // namespace translated::testing
