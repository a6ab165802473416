// The engine's 4x3 float matrix library: product, point and direction
// transforms, inverse, constructors, apply-after forms and the conversion to
// the console's fixed-point display-list matrix.
#include "math/math.h"
#include "math/math_support.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

// Elements 0 to 8 hold the 3x3 part row by row, so row i, column j is e[3i + j], and 9 to 11 hold
// the translation T. Vectors are columns: the matrix takes v to (3x3) v + T.
struct Matrix43 {
    float e[12];
};

Matrix43 load_matrix(std::uint8_t* rdram, gpr address) {
    Matrix43 m;
    for (int k = 0; k < 12; ++k) {
        m.e[k] = load_f32(rdram, address + mtx43::element(k));
    }
    return m;
}

void store_matrix(std::uint8_t* rdram, gpr address, const Matrix43& m) {
    for (int k = 0; k < 12; ++k) {
        store_f32(rdram, address + mtx43::element(k), m.e[k]);
    }
}

float element(std::uint8_t* rdram, gpr matrix, int k) { return load_f32(rdram, matrix + mtx43::element(k)); }

// C = A B with C given in a2: the apply-after routines hand their own matrix
// as A and the target as both B and C.
void call_product(std::uint8_t* rdram, RegisterContext* ctx, gpr a, gpr b, gpr c) {
    // a0 to a2 are overwritten here, so a caller must take its own arguments out of them first.
    ctx->r[a0] = a;
    ctx->r[a1] = b;
    ctx->r[a2] = c;
    func_80013C14(rdram, ctx);
}

// f20 to f27 are saved as four pairs in a 32-byte frame around the work in
// the 64-bit mode.
constexpr int product_frame = 32;

}  // namespace

// Both inputs are copied whole before the store, so the result at a2 may replace either of them,
// as the apply-after routines need.
[[gnu::noinline]] void func_80013C14(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013C14");
    const Frame own_frame(ctx, product_frame);
    gpr frame = own_frame.slot(0);
    // The pairs are stored in the 32-bit register mode, so the save has to come before enter_fpu64
    // and the restore after leave_fpu64.
    save_fpr_pairs(rdram, ctx, frame, 20, 4);
    gpr status = enter_fpu64(ctx);
    Matrix43 a = load_matrix(rdram, ctx->r[a0]);
    Matrix43 b = load_matrix(rdram, ctx->r[a1]);
    Matrix43 c;
    // Unrolled, the twelve sums schedule as one block; their order of
    // operations stays as written.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            c.e[3 * i + j] = a.e[3 * i] * b.e[j] + a.e[3 * i + 1] * b.e[3 + j] + a.e[3 * i + 2] * b.e[6 + j];
        }
    }
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        // The product's translation is A's 3x3 part times B's translation, plus A's own: C moves a
        // point by B first and then by A.
        c.e[9 + i] = a.e[3 * i] * b.e[9] + a.e[3 * i + 1] * b.e[10] + a.e[3 * i + 2] * b.e[11] + a.e[9 + i];
    }
    store_matrix(rdram, ctx->r[a2], c);
    leave_fpu64(ctx, status);
    restore_fpr_pairs(rdram, ctx, frame, 20, 4);
}

namespace {

// out[i] = M[3i] v0 + M[3i+1] v1 + M[3i+2] v2 (+ M[9+i]). The vector is read
// whole first; the matrix row by row as out fills, so out may be v, not M.
void transform(std::uint8_t* rdram, RegisterContext* ctx, bool with_translation) {
    gpr status = enter_fpu64(ctx);
    gpr m = ctx->r[a0];
    gpr v = ctx->r[a1];
    gpr out = ctx->r[a2];
    float v0_ = load_f32(rdram, v + vec3::x);
    float v1_ = load_f32(rdram, v + vec3::y);
    float v2_ = load_f32(rdram, v + vec3::z);
    for (int i = 0; i < 3; ++i) {
        float r = element(rdram, m, 3 * i) * v0_ + element(rdram, m, 3 * i + 1) * v1_ +
                  element(rdram, m, 3 * i + 2) * v2_;
        // Points take the translation and directions do not: with an identity 3x3 part and T = (5,
        // 0, 0), (1, 2, 3) goes to (6, 2, 3) as a point and stays (1, 2, 3) as a direction.
        if (with_translation) {
            r = r + element(rdram, m, 9 + i);
        }
        store_f32(rdram, out + vec3::component(i), r);
    }
    leave_fpu64(ctx, status);
}

}  // namespace

[[gnu::noinline]] void func_80013E38(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013E38");
    transform(rdram, ctx, true);
}

[[gnu::noinline]] void func_80013EF4(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013EF4");
    transform(rdram, ctx, false);
}

// Inverse by cofactors: a1 addresses the source and a0 the result, which may be the same matrix
// because the source is copied first. The 3x3 part must be invertible, since the determinant
// divides.
[[gnu::noinline]] void func_8001700C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8001700C");
    gpr out = ctx->r[a0];
    const Matrix43 s = load_matrix(rdram, ctx->r[a1]);
    const float* m = s.e;
    float c00 = m[4] * m[8] - m[7] * m[5];
    float c01 = -(m[8] * m[3] - m[5] * m[6]);
    float c02 = m[3] * m[7] - m[6] * m[4];
    float det = m[1] * c01 + m[0] * c00 + m[2] * c02;
    float inv = image_float(rdram, inverse_numerator) / det;
    // Elements 1, 5 and 7 are written as plain minors, and ninv gives them the minus sign of their
    // cofactors; element 3 has its sign in c01 already.
    float ninv = -inv;
    auto put = [&](int k, float value) { store_f32(rdram, out + mtx43::element(k), value); };
    auto get = [&](int k) { return element(rdram, out, k); };
    float out0 = c00 * inv;
    put(0, out0);
    put(3, c01 * inv);
    float out6 = c02 * inv;
    put(6, out6);
    put(1, (m[8] * m[1] - m[2] * m[7]) * ninv);
    put(4, (m[8] * m[0] - m[2] * m[6]) * inv);
    put(7, (m[7] * m[0] - m[1] * m[6]) * ninv);
    put(2, (m[5] * m[1] - m[2] * m[4]) * inv);
    put(5, (m[5] * m[0] - m[2] * m[3]) * ninv);
    float out8 = (m[4] * m[0] - m[1] * m[3]) * inv;
    put(8, out8);
    float n9 = -m[9];
    // The new translation is minus the new 3x3 part times the old translation. get reads elements
    // back from out, so the nine stores above must come first. If the 3x3 part is the identity, T
    // = (4, 5, 6) becomes (-4, -5, -6).
    put(9, n9 * out0 - m[10] * get(1) - get(2) * m[11]);
    put(10, n9 * get(3) - m[10] * get(4) - get(5) * m[11]);
    put(11, n9 * out6 - m[10] * get(7) - m[11] * out8);
}

[[gnu::noinline]] void func_80017E0C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017E0C");
    float one = image_float(rdram, identity43_one);
    for (int k = 0; k < 12; ++k) {
        store_f32(rdram, ctx->r[a0] + mtx43::element(k), k == 0 || k == 4 || k == 8 ? one : 0.0f);
    }
}

namespace {

// Diagonal words d0, d1, d2 (bit patterns as given) and translation words.
void write_diagonal_matrix(std::uint8_t* rdram, gpr m, const std::uint32_t diagonal[3],
                           const std::uint32_t translation[3]) {
    // Indices 0, 4 and 8 are the multiples of 4 below 9, and k / 4 turns them into 0, 1 and 2. The
    // words are copied as integers, so a float's bit pattern arrives unchanged.
    for (int k = 0; k < 9; ++k) {
        store_u32(rdram, m + mtx43::element(k), k % 4 == 0 ? diagonal[k / 4] : 0u);
    }
    for (int i = 0; i < 3; ++i) {
        store_u32(rdram, m + mtx43::translation(i), translation[i]);
    }
}

constexpr std::uint32_t no_translation[3] = {0, 0, 0};

}  // namespace

[[gnu::noinline]] void func_800180F0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800180F0");
    const std::uint32_t diagonal[3] = {lo32(ctx->r[a1]), lo32(ctx->r[a2]), lo32(ctx->r[a3])};
    write_diagonal_matrix(rdram, ctx->r[a0], diagonal, no_translation);
}

[[gnu::noinline]] void func_800180B0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800180B0");
    std::uint32_t one = load_u32(rdram, addr(translation43_one));
    const std::uint32_t diagonal[3] = {one, one, one};
    const std::uint32_t translation[3] = {lo32(ctx->r[a1]), lo32(ctx->r[a2]), lo32(ctx->r[a3])};
    write_diagonal_matrix(rdram, ctx->r[a0], diagonal, translation);
}

[[gnu::noinline]] void func_80017E4C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017E4C");
    gpr m = ctx->r[a0];
    // Adding to T alone equals multiplying by a translation matrix from the left, which leaves the
    // 3x3 part as it is, so no product call is needed. a1 + i walks the consecutive registers a1
    // to a3.
    for (int i = 0; i < 3; ++i) {
        gpr t = m + mtx43::translation(i);
        store_f32(rdram, t, gpr_float(ctx->r[a1 + i]) + load_f32(rdram, t));
    }
}

[[gnu::noinline]] void func_80017E80(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017E80");
    gpr m = ctx->r[a0];
    const std::uint32_t diagonal[3] = {lo32(ctx->r[a1]), lo32(ctx->r[a2]), lo32(ctx->r[a3])};
    const Frame own_frame(ctx, 72);
    gpr frame = own_frame.slot(0);
    // The scale matrix stands on the left, so each factor scales one whole row of M and its
    // translation word: factors (2, 1, 1) double elements 0, 1, 2 and 9 and leave the rest.
    write_diagonal_matrix(rdram, frame + 16, diagonal, no_translation);
    call_product(rdram, ctx, frame + 16, m, m);
}

// ---- rotations about one axis ---------------------------------------------

namespace {

struct AxisRotation {
    int axis;
    AxisRotationConstants constants;
};

// R for the axis with d on the axis's own diagonal element and T = 0.
Matrix43 axis_rotation(std::uint8_t* rdram, RegisterContext* ctx, const AxisRotation& r) {
    float angle = gpr_float(ctx->r[a1]) * image_float(rdram, r.constants.degrees_to_radians);
    float s = call_float(rdram, ctx, func_8002B2E0, angle);
    float c = call_float(rdram, ctx, func_80025000, angle);
    float d = image_float(rdram, r.constants.diagonal_one);
    Matrix43 m{};
    // The two other axes, in order; their 2x2 block is [c, -s; s, c] except
    // about axis 1, where the signs swap.
    int u = r.axis == 0 ? 1 : 0;
    int w = r.axis == 2 ? 1 : 2;
    m.e[4 * r.axis] = d;
    m.e[3 * u + u] = c;
    m.e[3 * w + w] = c;
    // The swap keeps the three rotations in the cyclic order x, y, z although u stays below w: a
    // quarter turn about axis 1 takes (0, 0, 1) to (1, 0, 0), and one about axis 2 takes (1, 0, 0)
    // to (0, 1, 0).
    if (r.axis == 1) {
        m.e[3 * u + w] = s;
        m.e[3 * w + u] = -s;
    } else {
        m.e[3 * u + w] = -s;
        m.e[3 * w + u] = s;
    }
    return m;
}

void set_rotation(std::uint8_t* rdram, RegisterContext* ctx, const AxisRotation& r) {
    gpr m = ctx->r[a0];
    store_matrix(rdram, m, axis_rotation(rdram, ctx, r));
}

// The rotation goes into an 80-byte frame's matrix at sp+16, then M = Rot M.
void apply_rotation(std::uint8_t* rdram, RegisterContext* ctx, const AxisRotation& r) {
    gpr m = ctx->r[a0];
    const Frame own_frame(ctx, 80);
    gpr frame = own_frame.slot(0);
    // With the rotation on the left, M's translation is turned too, not just its 3x3 part.
    store_matrix(rdram, frame + 16, axis_rotation(rdram, ctx, r));
    call_product(rdram, ctx, frame + 16, m, m);
}

}  // namespace

[[gnu::noinline]] void func_80018128(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018128");
    set_rotation(rdram, ctx, {0, set_rotation_constants[0]});
}

[[gnu::noinline]] void func_800181B4(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800181B4");
    set_rotation(rdram, ctx, {1, set_rotation_constants[1]});
}

[[gnu::noinline]] void func_80018240(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018240");
    set_rotation(rdram, ctx, {2, set_rotation_constants[2]});
}

[[gnu::noinline]] void func_80017EDC(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017EDC");
    apply_rotation(rdram, ctx, {0, apply_rotation_constants[0]});
}

[[gnu::noinline]] void func_80017F78(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017F78");
    apply_rotation(rdram, ctx, {1, apply_rotation_constants[1]});
}

[[gnu::noinline]] void func_80018014(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018014");
    apply_rotation(rdram, ctx, {2, apply_rotation_constants[2]});
}

// ---- rotation from a quaternion ---------------------------------------------

namespace {

Matrix43 quaternion_rotation(std::uint8_t* rdram, gpr q, const QuaternionMatrixConstants& constants) {
    float w = load_f32(rdram, q + quat::w);
    float x = load_f32(rdram, q + quat::x);
    float y = load_f32(rdram, q + quat::y);
    float z = load_f32(rdram, q + quat::z);
    // Dividing by the squared length n frees the caller from normalising: doubling q multiplies
    // both the products and n by 4, and the factor cancels. q must not be all zeros.
    float n = y * y + x * x + z * z + w * w;
    float s = image_float(rdram, constants.numerator) / n;
    float xs = s * x;
    float ys = s * y;
    float zs = s * z;
    float one = image_float(rdram, constants.diagonal_one);
    Matrix43 m{};
    m.e[0] = one - (ys * y + z * zs);
    m.e[4] = one - (z * zs + xs * x);
    m.e[8] = one - (xs * x + ys * y);
    // Mirrored elements share their symmetric product and differ in the sign of the w term, so
    // negating w gives the transpose, which is the opposite rotation.
    m.e[1] = ys * x - w * zs;
    m.e[3] = ys * x + w * zs;
    m.e[2] = x * zs + ys * w;
    m.e[6] = x * zs - ys * w;
    m.e[5] = zs * y - xs * w;
    m.e[7] = zs * y + xs * w;
    return m;
}

}  // namespace

// The quaternion comes in a0 and the matrix in a1; func_80018768 takes them the other way round.
[[gnu::noinline]] void func_8001863C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8001863C");
    store_matrix(rdram, ctx->r[a1], quaternion_rotation(rdram, ctx->r[a0], set_quaternion_constants));
}

[[gnu::noinline]] void func_80018768(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018768");
    gpr m = ctx->r[a0];
    gpr q = ctx->r[a1];
    const Frame own_frame(ctx, 96);
    gpr frame = own_frame.slot(0);
    store_matrix(rdram, frame + 16, quaternion_rotation(rdram, q, apply_quaternion_constants));
    call_product(rdram, ctx, frame + 16, m, m);
}

// ---- fixed-point form ---------------------------------------------------------

// One row: f4, f6, f8 scaled by f10 and rounded, written as fraction words at
// t7+0x20 and +0x24 and integer words at t7 and t7+4 (t8 masks the integer
// halves); t7 moves on by 8.
[[gnu::noinline]] void func_800138B0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800138B0");
    float scale = fpr_s(ctx, 10);
    set_fpr_w(ctx, 4, cvt_w_s(fpr_s(ctx, 4) * scale));
    set_fpr_w(ctx, 6, cvt_w_s(fpr_s(ctx, 6) * scale));
    set_fpr_w(ctx, 8, cvt_w_s(fpr_s(ctx, 8) * scale));
    gpr x = ctx->r[t0] = mfc1(ctx, 4);
    gpr y = ctx->r[t1] = mfc1(ctx, 6);
    gpr z = ctx->r[t2] = mfc1(ctx, 8);
    gpr mask = ctx->r[t8];
    gpr row = ctx->r[t7];
    // For x = 0x00018000 and y = 0xFFFF8000, which are 1.5 and -0.5 with 16 fraction bits, the
    // fraction word is 0x80008000 and, with a mask of 0xFFFF0000, the integer word below is
    // 0x0001FFFF.
    ctx->r[t3] = sll(x, 16) | (y & 0xFFFF);
    ctx->r[t4] = sll(z, 16);
    sw(rdram, row + 0x20, ctx->r[t3]);
    sw(rdram, row + 0x24, ctx->r[t4]);
    ctx->r[t3] = (x & mask) | (srl(y, 16) & 0xFFFF);
    ctx->r[t4] = z & mask;
    sw(rdram, row + 0x00, ctx->r[t3]);
    sw(rdram, row + 0x04, ctx->r[t4]);
    ctx->r[t7] = addu(row, 8);
}

// Fills the 64-byte matrix at a0 from the one at a1, integer halves in the first 32 bytes and
// fraction halves in the last 32. t7, t8, f10 and f4, f6, f8 are the private arguments of
// func_800138B0 and must be set before it is called.
[[gnu::noinline]] void func_800137D0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800137D0");
    gpr m = ctx->r[a1];
    ctx->r[t7] = ctx->r[a0];
    ctx->r[t8] = 0xFFFF0000;
    ctx->r[t9] = ctx->r[ra];
    set_fpr_s(ctx, 10, image_float(rdram, fixed_rotation_scale));
    set_fpr_s(ctx, 12, image_float(rdram, fixed_translation_scale));
    for (int r = 0; r < 3; ++r) {
        // Elements r, r + 3 and r + 6 are column r, so the 3x3 part is written transposed: this
        // form multiplies row vectors, and the translation becomes its last row.
        set_fpr_s(ctx, 4, element(rdram, m, r));
        set_fpr_s(ctx, 6, element(rdram, m, r + 3));
        set_fpr_s(ctx, 8, element(rdram, m, r + 6));
        func_800138B0(rdram, ctx);
    }
    // Row 3: the translation, with integer half 1 in m[3][3].
    float scale = fpr_s(ctx, 12);
    gpr x = sx32(cvt_w_s(element(rdram, m, 9) * scale));
    gpr y = sx32(cvt_w_s(element(rdram, m, 10) * scale));
    gpr z = sx32(cvt_w_s(element(rdram, m, 11) * scale));
    // After three rows t7 is a0 + 24, so the integer words land at a0 + 24 and + 28 and the
    // fractions at + 56 and + 60.
    gpr row = ctx->r[t7];
    gpr mask = ctx->r[t8];
    sw(rdram, row + 0x20, sll(x, 16) | (y & 0xFFFF));
    sw(rdram, row + 0x24, sll(z, 16));
    sw(rdram, row + 0x00, (x & mask) | (srl(y, 16) & 0xFFFF));
    // The mask clears the low half before the 1 goes in, and the matching fraction half is zero
    // from the shift, so the corner is exactly 1.
    sw(rdram, row + 0x04, (z & mask) | 1);
    ctx->r[ra] = ctx->r[t9];
}
