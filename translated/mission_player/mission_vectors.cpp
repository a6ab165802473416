// The angle and vector primitives. Angles are in the game's own unit: each
// routine turns them into radians, or back, with multipliers of the
// overlay's data read on every call, so the unit is the game image's.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "common/routine_support.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/mission_core.h"

using mips::gpr;
using translated::records::AngleConstants;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// When the first argument is a pointer, o32 passes later floats as bit patterns in general
// registers, so they are read from a1 to a3.
float arg_float(RegisterContext* ctx, int reg) { return support::gpr_float(ctx->r[reg]); }

float call_f(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn, float x) {
    return support::call_float(rdram, ctx, fn, x);
}

// A matrix is twelve floats: three rows of rotation, then the translation at +36.
constexpr std::uint32_t matrix_size = 48, vector_size = 12;
constexpr std::int32_t frame_size = 0x40, ra_slot = 0x3C, vector_slot = 0x20;

// The length routine's answer for a vector built in this routine's frame.
float length_of(std::uint8_t* rdram, RegisterContext* ctx, gpr slot, V3 v) {
    // The slot is overwritten on each call, so a caller must take the length before asking for
    // another.
    store3(rdram, slot, v);
    support::call(rdram, ctx, func_800188A4, {slot});
    return mips::fpr_s(ctx, 0);
}

// The rotation rows of three angles, each times k; sines and cosines in the
// order the game takes them.
void rotation_rows(std::uint8_t* rdram, RegisterContext* ctx, gpr m, float a0, float a1, float a2, float k) {
    // All six values are taken before the matrix is written, and the translation at +36 is left
    // alone. With a1 and a2 zero and a0 a quarter turn, c0 = 0 and s0 = 1, which gives the rows
    // (0, 0, -1), (0, 1, 0) and (1, 0, 0).
    const float c0 = call_f(rdram, ctx, func_80025000, a0 * k);
    const float s0 = call_f(rdram, ctx, func_8002B2E0, a0 * k);
    const float c1 = call_f(rdram, ctx, func_80025000, a1 * k);
    const float s1 = call_f(rdram, ctx, func_8002B2E0, a1 * k);
    const float c2 = call_f(rdram, ctx, func_80025000, a2 * k);
    const float s2 = call_f(rdram, ctx, func_8002B2E0, a2 * k);
    const float r[9] = {
        c0 * c2 - s2 * s0 * s1, s2 * c0 + c2 * s0 * s1, -s0 * c1,  //
        -s2 * c1,               c2 * c1,                s1,        //
        c2 * s0 + s2 * c0 * s1, s2 * s0 - c0 * c2 * s1, c0 * c1,
    };
    for (int i = 0; i < 9; ++i) set_f32(rdram, m + 4 * i, r[i]);
}

// quarter - scale x asin(x), the game's angle of a sine.
float angle_of(std::uint8_t* rdram, RegisterContext* ctx, float x, std::uint32_t quarter, std::uint32_t scale) {
    // A quarter turn less the arcsine is the arccosine, so callers pass a cosine and get an
    // unsigned angle. They add the sign themselves from another matrix element.
    const float a = call_f(rdram, ctx, func_80016CE0, x);
    return image(rdram, quarter) - image(rdram, scale) * a;
}

}  // namespace

// Splits a matrix into a position and three angles, undoing the layout of rotation_rows: m[5] is
// the sine of the pitch, while m[2] and m[8] are the sine and cosine of the yaw scaled by the
// pitch's cosine. The matrix is copied first, so writing the outputs cannot disturb the input.
[[gnu::noinline]] void ovl0_func_8009AE20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009AE20");
    const char* routine = "ovl0_func_8009AE20";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr mp = support::checked(routine, ctx->r[mips::a0], matrix_size);
    const gpr position = support::checked(routine, ctx->r[mips::a1], vector_size);
    const gpr out = support::checked(routine, ctx->r[mips::a2], vector_size);
    float m[12];
    for (int i = 0; i < 12; ++i) m[i] = f32(rdram, mp + 4 * i);
    store3(rdram, position, {m[9], m[10], m[11]});
    const V3 X{m[0], m[3], m[6]}, Z{m[2], m[5], m[8]}, H{m[2], 0.0f, m[8]};
    const gpr slot = frame.slot(vector_slot);
    // The level part of the third column, equal in size to the cosine of the pitch: 1 when level,
    // 0.5 at 60 degrees, near 0 when vertical.
    const float l = length_of(rdram, ctx, slot, H);

    // The first column seen from above, or the third when it is near vertical.
    if (image(rdram, AngleConstants::vertical_limit) > l) {
        // Near vertical, yaw and roll turn about the same line and cannot be told apart, so the
        // yaw is stored as 0 and the turn goes to the third angle.
        float a2 = angle_of(rdram, ctx, -m[0], AngleConstants::vertical_quarter, AngleConstants::vertical_scale);
        if ((m[6] > 0.0f) == (m[5] > 0.0f)) a2 = -a2;
        set_f32(rdram, out + 8, a2);
        set_f32(rdram, out, 0.0f);
    } else {
        // Dividing by l removes the pitch. With m[2] = -0.4 and m[8] = 0.3, l is 0.5 and the yaw's
        // cosine 0.6; the negative m[2] leaves the angle positive.
        float a0 = angle_of(rdram, ctx, m[8] / l, AngleConstants::yaw_quarter, AngleConstants::yaw_scale);
        if (m[2] > 0.0f) a0 = -a0;
        set_f32(rdram, out, a0);
    }

    float a1;
    // A separate limit keeps a tiny l out of the division and takes a fixed angle instead.
    if (image(rdram, AngleConstants::pitch_limit) > l) {
        a1 = image(rdram, AngleConstants::pitch_fixed);
    } else {
        // This works out to l itself, the pitch's cosine: (0.16 + 0.09) / 0.5 = 0.5 for the
        // numbers above. At or over pitch_level the pitch is 0 and the arcsine is not called.
        const float q = dot(H, Z) / l;
        a1 = q < image(rdram, AngleConstants::pitch_level)
                 ? angle_of(rdram, ctx, q, AngleConstants::pitch_quarter, AngleConstants::pitch_scale)
                 : 0.0f;
    }
    if (m[5] < 0.0f) a1 = -a1;
    set_f32(rdram, out + 4, a1);

    // Below this limit the third angle is not written here: it keeps the near-vertical result if
    // that branch ran, or else what the caller had there. The limit is stored as a double, hence
    // the widened comparison.
    if (static_cast<double>(l) >= support::image_double(rdram, AngleConstants::roll_limit)) {
        // P is the level direction the first column would have without roll, so its normalised
        // product with X is the roll's cosine. Both ends are clamped before the arcsine, and the
        // sign comes from m[3].
        const V3 P{m[8], 0.0f, -m[2]};
        const float l2 = length_of(rdram, ctx, slot, P);
        const float r = dot(P, X) / l2;
        float a2;
        if (r >= image(rdram, AngleConstants::roll_level)) {
            a2 = 0.0f;
        } else if (r <= image(rdram, AngleConstants::roll_floor)) {
            a2 = image(rdram, AngleConstants::roll_fixed);
        } else {
            a2 = angle_of(rdram, ctx, r, AngleConstants::roll_quarter, AngleConstants::roll_scale);
        }
        if (m[3] > 0.0f) a2 = -a2;
        set_f32(rdram, out + 8, a2);
    }
}

// Builds a whole matrix from a position and three angles, the reverse of ovl0_func_8009AE20. Both
// vectors are loaded before the first write, so they may overlap the matrix.
[[gnu::noinline]] void ovl0_func_8009B110(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B110");
    const char* routine = "ovl0_func_8009B110";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr m = support::checked(routine, ctx->r[mips::a0], matrix_size);
    const V3 position = load3(rdram, support::checked(routine, ctx->r[mips::a1], vector_size));
    const V3 a = load3(rdram, support::checked(routine, ctx->r[mips::a2], vector_size));
    store3(rdram, m + 36, position);
    rotation_rows(rdram, ctx, m, a.x, a.y, a.z, image(rdram, AngleConstants::placed_multiplier));
}

// Rewrites the rotation and leaves the translation as it was; ovl0_func_8009B84C is the variant
// that zeroes it. The angles are read from the registers before the sine and cosine calls can
// reuse them.
[[gnu::noinline]] void ovl0_func_8009B700(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B700");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr m = support::checked("ovl0_func_8009B700", ctx->r[mips::a0], matrix_size);
    const float a0 = arg_float(ctx, mips::a1), a1 = arg_float(ctx, mips::a2), a2 = arg_float(ctx, mips::a3);
    rotation_rows(rdram, ctx, m, a0, a1, a2, image(rdram, AngleConstants::kept_multiplier));
}

[[gnu::noinline]] void ovl0_func_8009B84C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B84C");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr m = support::checked("ovl0_func_8009B84C", ctx->r[mips::a0], matrix_size);
    const float a0 = arg_float(ctx, mips::a1), a1 = arg_float(ctx, mips::a2), a2 = arg_float(ctx, mips::a3);
    store3(rdram, m + 36, {0.0f, 0.0f, 0.0f});
    rotation_rows(rdram, ctx, m, a0, a1, a2, image(rdram, AngleConstants::cleared_multiplier));
}

// Moves each angle from source towards goal by the fraction t, taking the shorter way round, with
// a separate block of constants per component. Both inputs are read before that component is
// written, so out may be either of them.
[[gnu::noinline]] void ovl0_func_8009B26C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B26C");
    const char* routine = "ovl0_func_8009B26C";
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr source = support::checked(routine, ctx->r[mips::a0], vector_size);
    const gpr goal = support::checked(routine, ctx->r[mips::a1], vector_size);
    const float t = arg_float(ctx, mips::a2);
    const gpr out = support::checked(routine, ctx->r[mips::a3], vector_size);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t k = AngleConstants::blend_block(i);
        const float k0 = image(rdram, k + AngleConstants::blend_offset);
        const float b = f32(rdram, source + 4 * i), e = f32(rdram, goal + 4 * i);
        float d;
        if ((b >= 0.0f && e >= 0.0f) || (b <= 0.0f && e <= 0.0f)) {
            // Same side of zero, with zero counting for both: a plain blend, so 10 to 30 at t =
            // 0.25 gives 15. The offset k0 cancels in exact arithmetic but affects the rounding.
            d = (b + k0) + ((e + k0) - (b + k0)) * t - k0;
        } else {
            // The two magnitudes are summed in double and rounded once.
            const float s = mips::cvt_s_d(mips::cvt_d_s(std::fabs(b)) + mips::cvt_d_s(std::fabs(e)));
            // Here s is the distance through zero. Taking a turn of 360 and limits of 180 as an
            // illustration, 170 to -170 has s = 340, so the way round is 20: w is 20t and the
            // angle rises past 180. From 20 to -20, s is 40 and the angle falls by 40t.
            const float w = image(rdram, k + AngleConstants::blend_short_limit) > s
                                ? t * s
                                : (image(rdram, k + AngleConstants::blend_turn) - s) * t;
            const bool down = (b > 0.0f && s <= image(rdram, k + AngleConstants::blend_down_limit)) ||
                              (b <= 0.0f && s > image(rdram, k + AngleConstants::blend_up_limit));
            d = down ? b - w : b + w;
        }
        const float k5 = image(rdram, k + AngleConstants::blend_wrap_offset);
        // Adding k5 before the wrap and removing it after centres the range. With an offset of 180
        // and a period of 360, 190 becomes 370, wraps to 10 and ends as -170.
        mips::set_fpr_s(ctx, 12, k5 + d);
        mips::set_fpr_s(ctx, 14, image(rdram, k + AngleConstants::blend_wrap_period));
        func_80017DC0(rdram, ctx);
        set_f32(rdram, out + 4 * i, mips::fpr_s(ctx, 0) - k5);
    }
}

[[gnu::noinline]] void ovl0_func_8009B62C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B62C");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr v = support::checked("ovl0_func_8009B62C", ctx->r[mips::a0], vector_size);
    support::call(rdram, ctx, func_800188A4, {v});
    const float l = mips::fpr_s(ctx, 0);
    // Too short a vector is left unchanged rather than divided by almost nothing, and the negated
    // test does the same for a NaN length. Otherwise (3, 0, 4) becomes (0.6, 0, 0.8).
    if (!(l >= image(rdram, AngleConstants::shortest_length))) return;
    const V3 u = load3(rdram, v);
    store3(rdram, v, {u.x / l, u.y / l, u.z / l});
}

// Scales v by s into out, component by component, so out may be v itself. It calls no game routine
// and therefore opens no frame.
[[gnu::noinline]] void ovl0_func_8009B690(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B690");
    const char* routine = "ovl0_func_8009B690";
    const gpr out = support::checked(routine, ctx->r[mips::a0], vector_size);
    const float s = arg_float(ctx, mips::a1);
    const gpr v = support::checked(routine, ctx->r[mips::a2], vector_size);
    for (std::uint32_t i = 0; i < 3; ++i) set_f32(rdram, out + 4 * i, s * f32(rdram, v + 4 * i));
}

// Adds s times v to base: s = 2, v = (1, 0, 0) and base = (5, 5, 5) give (7, 5, 5).
[[gnu::noinline]] void ovl0_func_8009B6BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009B6BC");
    const char* routine = "ovl0_func_8009B6BC";
    const gpr out = support::checked(routine, ctx->r[mips::a0], vector_size);
    const gpr base = support::checked(routine, ctx->r[mips::a1], vector_size);
    const float s = arg_float(ctx, mips::a2);
    const gpr v = support::checked(routine, ctx->r[mips::a3], vector_size);
    // Each component is read before it is written, so out may be either input.
    for (std::uint32_t i = 0; i < 3; ++i) {
        set_f32(rdram, out + 4 * i, s * f32(rdram, v + 4 * i) + f32(rdram, base + 4 * i));
    }
}
