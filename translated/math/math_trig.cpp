// The SDK's single-precision cosine and sine (double-precision reduction and
// polynomial), the square root beside them, and the game's own arcsine,
// arccosine, two-argument angle and float remainder.
#include <cmath>

#include "math/math.h"
#include "math/math_support.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

// Bits 22 to 30 of the argument: twice the biased exponent plus the top mantissa bit.
constexpr std::uint32_t class_tiny = 230, class_unreduced = 255, class_large = 310;

// sw f12 to the caller's home word at sp+0 and lw it back, as both routines do.
std::uint32_t exponent_class(std::uint8_t* rdram, RegisterContext* ctx) {
    sw(rdram, ctx->r[sp], mfc1(ctx, 12));
    // Masking to nine bits drops the sign, so x and -x fall in the same class; infinities and NaNs
    // have the highest exponent and give 510 or more.
    return (load_u32(rdram, ctx->r[sp]) >> 22) & 0x1FF;
}

// The odd polynomial in double precision, evaluated from the inside out.
double odd_polynomial(std::uint8_t* rdram, const CircularConstants& k, double dx) {
    double xsq = dx * dx;
    double p = load_f64(rdram, addr(k.p4));
    p = load_f64(rdram, addr(k.p3)) + xsq * p;
    p = load_f64(rdram, addr(k.p2)) + xsq * p;
    p = load_f64(rdram, addr(k.p1)) + xsq * p;
    return dx + (dx * xsq) * p;
}

// Round to nearest through the offset: added for a non-negative value, subtracted otherwise.
std::uint32_t rounded(std::uint8_t* rdram, const CircularConstants& k, double dn) {
    // Truncation goes towards zero, so the offset has to push away from zero on both sides: with
    // an offset of a half, 2.7 gives 3 and -2.7 gives -3.
    if (dn >= 0.0) {
        return trunc_w_d(dn + load_f64(rdram, addr(k.round_add)));
    }
    return trunc_w_d(dn - load_f64(rdram, addr(k.round_sub)));
}

// dx - dn pi, with pi in two parts so the reduction keeps its precision.
double reduced(std::uint8_t* rdram, const CircularConstants& k, double dx, double dn) {
    dx = dx - dn * load_f64(rdram, addr(k.pi_hi));
    return dx - dn * load_f64(rdram, addr(k.pi_lo));
}

float large_argument_result(std::uint8_t* rdram, const CircularConstants& k, float x) {
    return load_f32(rdram, addr(x != x ? quiet_nan_result : k.large_result));
}

float signed_by_parity(double result, std::uint32_t n) {
    float f = cvt_s_d(result);
    // The sine changes sign with each half turn taken off, so an odd n negates. The low bit gives
    // the parity of a negative n as well, as -1 is 0xFFFFFFFF.
    return (n & 1) != 0 ? -f : f;
}

void set_f0(RegisterContext* ctx, float value) { set_fpr_s(ctx, 0, value); }

}  // namespace

[[gnu::noinline]] void func_80025000(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80025000");
    const CircularConstants& k = cosine_constants;
    float x = fpr_s(ctx, 12);
    if (exponent_class(rdram, ctx) >= class_large) {
        set_f0(ctx, large_argument_result(rdram, k, x));
        return;
    }
    double dx = cvt_d_s(x > 0.0f ? x : -x);
    // cos x is the sine of x plus a quarter turn, so a half is added to x / pi before rounding and
    // taken off n before the reduction. With offset and phase both a half, x = 0 gives n = 1, dn =
    // 0.5 and dx = -pi/2, whose sine of -1 is negated to 1.
    double dn = dx * load_f64(rdram, addr(k.inv_pi)) + load_f64(rdram, addr(k.round_add));
    std::uint32_t n = rounded(rdram, k, dn);
    dn = cvt_d_w(n) - load_f64(rdram, addr(cosine_phase));
    dx = reduced(rdram, k, dx, dn);
    set_f0(ctx, signed_by_parity(odd_polynomial(rdram, k, dx), n));
}

[[gnu::noinline]] void func_8002B2E0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8002B2E0");
    const CircularConstants& k = sine_constants;
    float x = fpr_s(ctx, 12);
    std::uint32_t cls = exponent_class(rdram, ctx);
    // Class 230 starts at 2^-12; below it the argument's own word is the result, so -0 stays -0.
    if (cls < class_tiny) {
        set_fpr_w(ctx, 0, fpr_w(ctx, 12));
        return;
    }
    // Class 255 starts at 1.5, so up to there the polynomial takes x without reduction.
    if (cls < class_unreduced) {
        set_f0(ctx, cvt_s_d(odd_polynomial(rdram, k, cvt_d_s(x))));
        return;
    }
    // Class 310 starts at 2^28; from there on, infinities and NaNs included, the result is a fixed
    // word.
    if (cls < class_large) {
        double dx = cvt_d_s(x);
        std::uint32_t n = rounded(rdram, k, dx * load_f64(rdram, addr(k.inv_pi)));
        dx = reduced(rdram, k, dx, cvt_d_w(n));
        set_f0(ctx, signed_by_parity(odd_polynomial(rdram, k, dx), n));
        return;
    }
    set_f0(ctx, large_argument_result(rdram, k, x));
}

namespace {

// A 24-byte frame with ra at sp+16 around one call, f0 passed through.
void wrapped_call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* function) {
    const Frame frame(rdram, ctx, 24, 16);
    function(rdram, ctx);
}

}  // namespace

[[gnu::noinline]] void func_80025130(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80025130");
    wrapped_call(rdram, ctx, func_80025000);
}

// Despite its name this returns the sine of f12 in f0, through the same small frame that
// func_80025130 uses for the cosine.
[[gnu::noinline]] void osExit(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("osExit");
    wrapped_call(rdram, ctx, func_8002B2E0);
}

[[gnu::noinline]] void func_8002BAD0(std::uint8_t*, RegisterContext* ctx) {
    prologue("func_8002BAD0");
    set_fpr_s(ctx, 0, sqrt_s(fpr_s(ctx, 12)));
}

// ---- arcsine and what is built on it -------------------------------------

[[gnu::noinline]] void func_80016CE0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80016CE0");
    float x = fpr_s(ctx, 12);
    // Arguments past either bound get a fixed result and do not reach the square root, which needs
    // x x to stay within the radicand.
    if (x > image_float(rdram, asin_constants::upper_bound)) {
        set_f0(ctx, image_float(rdram, asin_constants::upper_result));
        return;
    }
    if (x < image_float(rdram, asin_constants::lower_bound)) {
        set_f0(ctx, image_float(rdram, asin_constants::lower_result));
        return;
    }
    bool direct = image_float(rdram, asin_constants::direct_lower) < x && x < image_float(rdram, asin_constants::direct_upper);
    float y = x;
    if (!direct) {
        // Outside the direct range, asin x = pi/2 - asin(sqrt(1 - x x)) moves the work to a
        // smaller argument, where the series is accurate. y takes the sign of x, and each sign has
        // its own reflection constant.
        y = x < 0.0f ? -sqrt_s(image_float(rdram, asin_constants::radicand_negative) - x * x) : sqrt_s(image_float(rdram, asin_constants::radicand_positive) - x * x);
    }
    float p = y;
    // For y this close to zero the higher terms are skipped and p stays y.
    if (!(image_float(rdram, asin_constants::small_lower) < y && y < image_float(rdram, asin_constants::small_upper))) {
        float y2 = y * y;
        float y3 = y * y2;
        float y5 = y2 * y3;
        float y7 = y2 * y5;
        float y9 = y2 * y7;
        p = image_float(rdram, asin_constants::coefficient_y3) * y3 + y;
        p = p + image_float(rdram, asin_constants::coefficient_y5) * y5;
        p = p + image_float(rdram, asin_constants::coefficient_y7) * y7;
        p = p + image_float(rdram, asin_constants::coefficient_y9) * y9;
    }
    // The routine leaves its working argument in f12.
    set_fpr_s(ctx, 12, y);
    if (direct) {
        set_f0(ctx, p);
    } else {
        set_f0(ctx, (x < 0.0f ? image_float(rdram, asin_constants::reflection_negative) : image_float(rdram, asin_constants::reflection_positive)) - p);
    }
}

[[gnu::noinline]] void func_80017DE4(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017DE4");
    const Frame frame(rdram, ctx, 24, 16);
    func_80016CE0(rdram, ctx);
    set_f0(ctx, image_float(rdram, acos_base) - fpr_s(ctx, 0));
}

// The two-argument angle, with f12 as the opposite side and f14 as the adjacent one: f12 = 3 and
// f14 = 4 give r = 5, c = 0.6, s = 0.8 and the result asin 0.6, about 0.644. Two zeros, or a NaN,
// give 0.
[[gnu::noinline]] void func_80016E8C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80016E8C");
    float a = fpr_s(ctx, 12);
    float b = fpr_s(ctx, 14);
    float q = b * b + a * a;
    if (!(q > 0.0f)) {
        mtc1(ctx, 0, 0);
        return;
    }
    const Frame frame(rdram, ctx, 24, 16);
    float r = sqrt_s(q);
    float c = a / r;
    float s = b / r;
    auto asin_of = [&](float v) { return call_float(rdram, ctx, func_80016CE0, v); };
    bool c_non_negative = c >= 0.0f;
    bool s_non_negative = s >= 0.0f;
    float result;
    // The arcsine gets the smaller of the two magnitudes, made non-negative, because it is steep
    // and loses accuracy near 1. The signs of c and s then choose the constant and whether the
    // arcsine is added or subtracted.
    if (cvt_d_s(std::fabs(s)) > cvt_d_s(std::fabs(c))) {
        if (c_non_negative) {
            result = s_non_negative ? asin_of(c) : image_float(rdram, angle_constants::sine_larger_sin_negative) - asin_of(c);
        } else {
            result = s_non_negative ? image_float(rdram, angle_constants::sine_larger_cos_negative) - asin_of(-c) : image_float(rdram, angle_constants::sine_larger_both_negative) + asin_of(-c);
        }
    } else if (c_non_negative) {
        result = s_non_negative ? image_float(rdram, angle_constants::cosine_larger_both_positive) - asin_of(s) : image_float(rdram, angle_constants::cosine_larger_sin_negative) + asin_of(-s);
    } else {
        result = s_non_negative ? image_float(rdram, angle_constants::cosine_larger_cos_negative) + asin_of(s) : image_float(rdram, angle_constants::cosine_larger_both_negative) - asin_of(-s);
    }
    set_f0(ctx, result);
}

// Remainder from the fraction of the quotient, with the sign of x: 7 and 2 give q = 3.5, v0 = 3
// and f0 = 1, while -7 and 2 give -3 and -1. y must not be zero, and q must fit a 32-bit integer.
[[gnu::noinline]] void func_80017DC0(std::uint8_t*, RegisterContext* ctx) {
    prologue("func_80017DC0");
    float x = fpr_s(ctx, 12);
    float y = fpr_s(ctx, 14);
    float q = x / y;
    std::uint32_t n = trunc_w_s(q);
    ctx->r[v0] = sx32(n);
    set_f0(ctx, (q - cvt_s_w(n)) * y);
}
