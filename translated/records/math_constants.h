#pragma once
// Float and double constants of the game image that the math routines read
// at run time: bounds, coefficients and base angles. Their values come with
// the game image; only their places are named here.
#include <cstdint>

namespace translated::records {

// The SDK's cosine and sine: double-precision polynomial coefficients, the
// reduction by pi and its rounding, and the result for huge arguments.
struct CircularConstants {
    std::uint32_t p1, p2, p3, p4, inv_pi, pi_hi, pi_lo, large_result, round_add, round_sub;
};
inline constexpr CircularConstants cosine_constants{0x80000B68u, 0x80000B70u, 0x80000B78u, 0x80000B80u, 0x80000B88u,
                                                    0x80000B90u, 0x80000B98u, 0x80000BA0u, 0x80000BA8u, 0x80000BA8u};
inline constexpr CircularConstants sine_constants{0x80000E28u, 0x80000E30u, 0x80000E38u, 0x80000E40u, 0x80000E48u,
                                                  0x80000E50u, 0x80000E58u, 0x80000E60u, 0x80000E68u, 0x80000E70u};
inline constexpr std::uint32_t cosine_phase = 0x80000BB0u;
inline constexpr std::uint32_t quiet_nan_result = 0x80000C30u;

// The game's arcsine (floats).
namespace asin_constants {
inline constexpr std::uint32_t upper_bound = 0x800007E0u;   // above it: upper_result
inline constexpr std::uint32_t upper_result = 0x800007E4u;
inline constexpr std::uint32_t lower_bound = 0x800007E8u;   // below it: lower_result
inline constexpr std::uint32_t lower_result = 0x800007ECu;
inline constexpr std::uint32_t direct_upper = 0x800007F0u;  // inside (direct_lower, direct_upper): no reflection
inline constexpr std::uint32_t direct_lower = 0x800007F4u;
inline constexpr std::uint32_t radicand_negative = 0x800007F8u;  // K - x x of the reflection, x < 0
inline constexpr std::uint32_t radicand_positive = 0x800007FCu;  // and x >= 0
inline constexpr std::uint32_t small_upper = 0x80000800u;  // inside (small_lower, small_upper): no polynomial
inline constexpr std::uint32_t small_lower = 0x80000804u;
inline constexpr std::uint32_t coefficient_y3 = 0x80000808u;
inline constexpr std::uint32_t coefficient_y5 = 0x8000080Cu;
inline constexpr std::uint32_t coefficient_y7 = 0x80000810u;
inline constexpr std::uint32_t coefficient_y9 = 0x80000814u;
inline constexpr std::uint32_t reflection_negative = 0x80000818u;  // the result for x = -1
inline constexpr std::uint32_t reflection_positive = 0x8000081Cu;  // the result for x = 1
}  // namespace asin_constants

// The base angles of the two-argument angle's eight branches (floats): which
// of |cos|, |sin| is larger, then the signs of cos and sin. The branch of a
// larger |sin| with both signs non-negative is the arcsine itself.
namespace angle_constants {
inline constexpr std::uint32_t sine_larger_sin_negative = 0x80000820u;  // a half turn
inline constexpr std::uint32_t sine_larger_cos_negative = 0x80000824u;
inline constexpr std::uint32_t sine_larger_both_negative = 0x80000828u;
inline constexpr std::uint32_t cosine_larger_both_positive = 0x8000082Cu;  // a quarter turn
inline constexpr std::uint32_t cosine_larger_sin_negative = 0x80000830u;   // a quarter turn
inline constexpr std::uint32_t cosine_larger_cos_negative = 0x80000834u;
inline constexpr std::uint32_t cosine_larger_both_negative = 0x80000838u;
}  // namespace angle_constants

// The arccosine's base, a quarter turn, from which the arcsine is subtracted.
inline constexpr std::uint32_t acos_base = 0x800008C0u;

// The engine's 4x3 matrices (floats): the inverse's numerator over the
// determinant, the identity's and the translation's ones, and per axis the
// rotations' degree-to-radian multiplier and the one on the axis's own
// diagonal element. The rotations that apply to a matrix carry their own
// copies beside those that set one.
inline constexpr std::uint32_t inverse_numerator = 0x8000083Cu;
inline constexpr std::uint32_t identity43_one = 0x800008C4u;
inline constexpr std::uint32_t translation43_one = 0x800008E0u;
struct AxisRotationConstants {
    std::uint32_t degrees_to_radians, diagonal_one;
};
inline constexpr AxisRotationConstants apply_rotation_constants[3]{
    {0x800008C8u, 0x800008CCu}, {0x800008D0u, 0x800008D4u}, {0x800008D8u, 0x800008DCu}};
inline constexpr AxisRotationConstants set_rotation_constants[3]{
    {0x800008E4u, 0x800008E8u}, {0x800008ECu, 0x800008F0u}, {0x800008F4u, 0x800008F8u}};
// The fixed-point conversion's scales of the rotation rows and of the
// translation row.
inline constexpr std::uint32_t fixed_rotation_scale = 0x8001313Cu;
inline constexpr std::uint32_t fixed_translation_scale = 0x80013140u;

// The rotation from a quaternion: the numerator over the squared norm and the
// one the diagonal is subtracted from; the routine that applies the rotation
// carries its own copy.
struct QuaternionMatrixConstants {
    std::uint32_t numerator, diagonal_one;
};
inline constexpr QuaternionMatrixConstants set_quaternion_constants{0x8000093Cu, 0x80000940u};
inline constexpr QuaternionMatrixConstants apply_quaternion_constants{0x80000944u, 0x80000948u};

// The quaternion makers (floats): each one's angle-to-half-angle multiplier;
// the unit axes by axis code 0-5 (+x, +y, +z, -x, -y, -z); the w of the
// identity that a zero angle or axis gives.
inline constexpr std::uint32_t coded_axis_half_angle = 0x800008FCu;
inline constexpr std::uint32_t coded_axes = 0x80000918u;
inline constexpr std::uint32_t coded_axis_count = 6;
inline constexpr std::uint32_t normalised_axis_half_angle = 0x80000930u;
inline constexpr std::uint32_t identity_quaternion_w = 0x80000934u;
inline constexpr std::uint32_t unit_axis_half_angle = 0x80000938u;

// The quaternion blend: the double one and threshold that tell near and
// opposite quaternions from the rest, then floats: the quarter turn that
// makes the angle from the arcsine of the cosine, the one of sqrt(1 - c c)
// and of the first weight, the near case's one, and the opposite case's one
// and quarter turn.
namespace slerp_constants {
inline constexpr std::uint32_t one = 0x80000850u;        // double
inline constexpr std::uint32_t threshold = 0x80000858u;  // double
inline constexpr std::uint32_t quarter_turn = 0x80000860u;
inline constexpr std::uint32_t sine_one = 0x80000864u;
inline constexpr std::uint32_t near_one = 0x80000868u;
inline constexpr std::uint32_t opposite_one = 0x8000086Cu;
inline constexpr std::uint32_t opposite_quarter_turn = 0x80000870u;
}  // namespace slerp_constants

// The SDK's matrix routines: the identities' ones, the fixed-point scales,
// the ones of the translation and scale matrices.
inline constexpr std::uint32_t ident_one = 0x80000C40u;
inline constexpr std::uint32_t ident_scale = 0x80000C44u;
inline constexpr std::uint32_t ident_f_one = 0x80000C48u;
inline constexpr std::uint32_t f2l_scale = 0x80000C4Cu;
inline constexpr std::uint32_t l2f_scale = 0x80000C50u;
inline constexpr std::uint32_t translate_one = 0x80000D90u;
inline constexpr std::uint32_t scale_f_one = 0x80000D94u;

// Each perspective routine carries its own copy.
struct PerspectiveConstants {
    std::uint32_t degrees_to_radians, half_angle, element_23, sum_threshold, norm_numerator, unsigned_bias;
};
inline constexpr PerspectiveConstants perspective_f_constants{0x80000C88u, 0x80000C90u, 0x80000C94u,
                                                              0x80000C98u, 0x80000CA0u, 0x80000CA8u};
inline constexpr PerspectiveConstants perspective_constants{0x80000C60u, 0x80000C68u, 0x80000C6Cu,
                                                            0x80000C70u, 0x80000C78u, 0x80000C80u};

// The visibility test: the point and sphere tests each carry their own copy.
struct VisibilityConstants {
    std::uint32_t box_low, box_high, fov_multiplier, unsigned_fix_u, unsigned_fix_w;
};
inline constexpr VisibilityConstants point_constants{0x80000898u, 0x8000089Cu, 0x800008A0u, 0x800008A8u, 0x800008B0u};
inline constexpr VisibilityConstants sphere_constants{0x80000874u, 0x80000878u, 0x8000087Cu, 0x80000880u, 0x80000888u};
inline constexpr std::uint32_t point_screen_low = 0x800008B8u, point_screen_high = 0x800008BCu;
inline constexpr std::uint32_t sphere_screen_bottom = 0x80000890u, sphere_screen_top = 0x80000894u;

// The lighting: the scale of s16 positions and normals, the limit of a light
// sum, the largest colour channel.
inline constexpr std::uint32_t s16_scale = 0x80013130u;
inline constexpr std::uint32_t light_limit = 0x80013134u;
inline constexpr std::uint32_t colour_maximum = 0x80013138u;

// The spline's weight coefficients C0 to C4.
inline constexpr std::uint32_t weight_coefficients = 0x80013144u;

}  // namespace translated::records
