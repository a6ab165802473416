// Cubic spline evaluation through a sequence of 3D control points.
#include "math/math.h"
#include "math/math_support.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {


// Eight bytes for s0 and s1, then six register pairs of eight bytes each: 8 + 48 = 56.
constexpr int frame_size = 56;
constexpr int frame_saved_s0 = 0, frame_saved_s1 = 4, frame_saved_fpr = 8;

}  // namespace

[[gnu::noinline]] void func_800139E8(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800139E8");
    gpr spline = ctx->r[a0];
    // t is kept twice: as a signed word for the knot search and as a float for the interpolation.
    std::int32_t t_bits = static_cast<std::int32_t>(lo32(ctx->r[a1]));
    float t = gpr_float(ctx->r[a1]);
    gpr out = ctx->r[a2];

    const Frame own_frame(ctx, frame_size);
    gpr frame = own_frame.slot(0);
    sw(rdram, frame + frame_saved_s0, ctx->r[s0]);
    sw(rdram, frame + frame_saved_s1, ctx->r[s1]);
    save_fpr_pairs(rdram, ctx, frame + frame_saved_fpr, 20, 6);
    gpr status = enter_fpu64(ctx);

    // The record, its points and knots come from level data: what lies
    // outside RDRAM stops here rather than reading the host's memory.
    const char* routine = "func_800139E8";
    translated::support::checked(routine, spline, 12);
    std::int32_t count = static_cast<std::int32_t>(lo32(lw(rdram, spline + spline_record::count)));
    gpr points = lw(rdram, spline + spline_record::points);
    gpr knots = lw(rdram, spline + spline_record::knots);
    // Knots are compared as signed words, which orders non-negative floats as numbers.
    auto key_address = [&](std::int32_t i) { return translated::support::checked(routine, addu(knots, sll(subu(i, 1), 2)), 4); };
    // Knots are numbered from 1 here: key(i) reads the word at knots + 4 (i - 1).
    auto key = [&](std::int32_t i) { return static_cast<std::int32_t>(load_u32(rdram, key_address(i))); };

    // 32-bit register arithmetic: sums wrap, as addiu and addu do.
    auto plus = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    std::int32_t lo = 1;
    std::int32_t hi = plus(count, -3);
    std::int32_t mid = static_cast<std::int32_t>(static_cast<std::uint32_t>(plus(count, -2)) >> 1);
    std::int32_t segment;
    float k0;
    for (;;) {
        std::int32_t k_mid = key(mid);
        // On an exact hit k0 equals t, so u comes out as zero.
        if (t_bits == k_mid) {
            segment = mid;
            k0 = t;
            break;
        }
        if (t_bits > k_mid) {
            lo = plus(mid, 1);
        } else {
            hi = plus(mid, -1);
        }
        if (lo >= hi) {
            segment = lo;
            std::int32_t k_lo = key(lo);
            // The search can stop one knot too far. With knots 0, 1, 2, 3 and so on, count 8 and t
            // = 2.5, mid is 3, then 4; lo ends at 4, whose knot 3 is above t, so the segment steps
            // back to 3 and k0 is 2.
            if (static_cast<std::int32_t>(static_cast<std::uint32_t>(t_bits) - static_cast<std::uint32_t>(k_lo)) < 0) {
                segment = plus(lo, -1);
                k_lo = key(segment);
            }
            k0 = std::bit_cast<float>(k_lo);
            break;
        }
        mid = static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(hi)) >> 1);
    }

    // This is key(segment + 1), the knot that ends the segment. It must differ from k0, since the
    // gap between them divides below.
    float k1 = load_f32(rdram, translated::support::checked(routine, addu(knots, sll(segment, 2)), 4));
    float u = (t - k0) / (k1 - k0);
    float c[5];
    for (int i = 0; i < 5; ++i) {
        c[i] = load_f32(rdram, addr(weight_coefficients) + 4 * i);
    }
    float u2 = u * u;
    float u3 = u2 * u;
    float b[4];
    // At u = 0 the weights are 0, c[1], 0 and 0, so the curve stands at c[1] times the second of
    // its four points; b[3] also vanishes at u = 1.
    b[0] = (u2 - c[0] * u) - c[0] * u3;
    b[1] = (c[1] + c[2] * u3) - c[4] * u2;
    b[2] = (c[3] * u2 + c[0] * u) - c[2] * u3;
    b[3] = c[0] * u3 - c[0] * u2;
    // Segment 1 starts at the first point, and each segment uses four points in a row, 4 x 12 = 48
    // bytes, so neighbouring segments share three.
    gpr first = translated::support::checked(routine, addu(points, mult(subu(segment, 1), 12).lo), 48);
    translated::support::checked(routine, out, 12);
    for (int axis = 0; axis < 3; ++axis) {
        float sum = b[0] * load_f32(rdram, first + vec3::component(axis));
        for (int p = 1; p < 4; ++p) {
            sum = sum + b[p] * load_f32(rdram, first + 12 * p + vec3::component(axis));
        }
        store_f32(rdram, out + vec3::component(axis), sum);
    }

    leave_fpu64(ctx, status);
    restore_fpr_pairs(rdram, ctx, frame + frame_saved_fpr, 20, 6);
    ctx->r[s0] = lw(rdram, frame + frame_saved_s0);
    ctx->r[s1] = lw(rdram, frame + frame_saved_s1);
}
