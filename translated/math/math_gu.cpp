// The console SDK's matrix routines the game carries: 4x4 float and s15.16
// fixed-point matrices for the graphics microcode, and the view projection.
#include "math/math.h"
#include "math/math_support.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

// Gives an address rather than a value, so the same helper serves float loads, float stores and
// raw word stores.
gpr element(gpr matrix, int row, int column) { return matrix + mtx44f::element(row, column); }

void write_float_identity(std::uint8_t* rdram, gpr matrix, float one) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            store_f32(rdram, element(matrix, i, j), i == j ? one : 0.0f);
        }
    }
}

// Converts two neighbouring elements at a time, because each output word holds a half of both.
// Output is written while the source is still being read, so the two matrices must not overlap.
void float_to_fixed(std::uint8_t* rdram, gpr source, gpr out, float scale) {
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Truncation is toward zero. With a scale of 65536, 1.5 becomes 0x00018000 and -0.25
            // becomes 0xFFFFC000.
            std::uint32_t e1 = trunc_w_s(load_f32(rdram, element(source, i, 2 * k)) * scale);
            std::uint32_t e2 = trunc_w_s(load_f32(rdram, element(source, i, 2 * k + 1)) * scale);
            // The upper halves share the integer word and the lower halves the fraction word: the
            // pair 1.5 and -0.25 gives 0x0001FFFF and 0x8000C000. A negative number has its
            // integer half rounded down and a positive fraction, here -1 + 0.75.
            store_u32(rdram, out + mtx_fixed::integer_word(i, k), (e1 & 0xFFFF0000u) | ((e2 >> 16) & 0xFFFFu));
            store_u32(rdram, out + mtx_fixed::fraction_word(i, k), (e1 << 16) | (e2 & 0xFFFFu));
        }
    }
}

// Overwrites a0 and a1, so a caller must have taken its own arguments out of them first. The
// source comes first here, but second in call_l2f.
void call_f2l(std::uint8_t* rdram, RegisterContext* ctx, gpr source, gpr out) {
    ctx->r[a0] = source;
    ctx->r[a1] = out;
    guMtxF2L(rdram, ctx);
}

void call_l2f(std::uint8_t* rdram, RegisterContext* ctx, gpr out, gpr source) {
    ctx->r[a0] = out;
    ctx->r[a1] = source;
    func_80027104(rdram, ctx);
}

void call_ident_f(std::uint8_t* rdram, RegisterContext* ctx, gpr matrix) {
    ctx->r[a0] = matrix;
    guMtxIdentF(rdram, ctx);
}

}  // namespace

[[gnu::noinline]] void guMtxIdentF(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxIdentF");
    write_float_identity(rdram, ctx->r[a0], load_f32(rdram, addr(ident_f_one)));
}

[[gnu::noinline]] void guMtxIdent(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxIdent");
    // The 64 bytes hold the sixteen floats of a temporary matrix, which is then converted into the
    // caller's.
    const Frame own_frame(ctx, 64);
    gpr frame = own_frame.slot(0);
    write_float_identity(rdram, frame, load_f32(rdram, addr(ident_one)));
    float_to_fixed(rdram, frame, ctx->r[a0], load_f32(rdram, addr(ident_scale)));
}

[[gnu::noinline]] void guMtxF2L(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxF2L");
    float_to_fixed(rdram, ctx->r[a0], ctx->r[a1], load_f32(rdram, addr(f2l_scale)));
}

// The reverse of guMtxF2L, with the output in a0 and the source in a1.
[[gnu::noinline]] void func_80027104(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80027104");
    gpr out = ctx->r[a0];
    gpr source = ctx->r[a1];
    float scale = load_f32(rdram, addr(l2f_scale));
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            std::uint32_t integer = load_u32(rdram, source + mtx_fixed::integer_word(i, k));
            std::uint32_t fraction = load_u32(rdram, source + mtx_fixed::fraction_word(i, k));
            // Rejoins the halves: 0x0001FFFF and 0x8000C000 give back 0x00018000 and 0xFFFFC000,
            // which a scale of 1/65536 turns into 1.5 and -0.25.
            std::uint32_t e1 = (integer & 0xFFFF0000u) | (fraction >> 16);
            std::uint32_t e2 = (integer << 16) | (fraction & 0xFFFFu);
            store_f32(rdram, element(out, i, 2 * k), cvt_s_w(e1) * scale);
            store_f32(rdram, element(out, i, 2 * k + 1), cvt_s_w(e2) * scale);
        }
    }
}

[[gnu::noinline]] void func_80026DC0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80026DC0");
    gpr a = ctx->r[a0];
    gpr b = ctx->r[a1];
    gpr out = ctx->r[a2];
    // The product is built in the frame and copied afterwards, so out may be a or b.
    const Frame own_frame(ctx, 64);
    gpr t = own_frame.slot(0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Terms are added in the order of k. Float addition depends on order, so another
                // order could change the last bits.
                sum = sum + load_f32(rdram, element(a, i, k)) * load_f32(rdram, element(b, k, j));
            }
            store_f32(rdram, element(t, i, j), sum);
        }
    }
    // Copies words, not floats, so the bits arrive unchanged.
    for (int e = 0; e < 16; ++e) {
        store_u32(rdram, out + 4 * e, load_u32(rdram, t + 4 * e));
    }
}

[[gnu::noinline]] void guMtxCatL(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxCatL");
    // Taken out of the registers now, since the conversions below overwrite a0 and a1.
    gpr a = ctx->r[a0];
    gpr b = ctx->r[a1];
    gpr out = ctx->r[a2];
    // Three 64-byte matrices sit at 16, 80 and 144. The first 16 bytes stay free as the argument
    // area of the routines called.
    const Frame own_frame(ctx, 224);
    gpr frame = own_frame.slot(0);
    call_l2f(rdram, ctx, frame + 16, a);
    call_l2f(rdram, ctx, frame + 80, b);
    ctx->r[a0] = frame + 16;
    ctx->r[a1] = frame + 80;
    ctx->r[a2] = frame + 144;
    func_80026DC0(rdram, ctx);
    // The caller's matrix is written only here, after both inputs have been read, so out may be a
    // or b.
    call_f2l(rdram, ctx, frame + 144, out);
}

[[gnu::noinline]] void guMtxXFMF(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxXFMF");
    gpr m = ctx->r[a0];
    float x = gpr_float(ctx->r[a1]);
    float y = gpr_float(ctx->r[a2]);
    float z = gpr_float(ctx->r[a3]);
    // The point is a row vector and row 3 is the translation: with an identity 3x3 part and row 3
    // of (10, 20, 30), the point (1, 2, 3) becomes (11, 22, 33). No w is computed.
    for (int j = 0; j < 3; ++j) {
        float r = x * load_f32(rdram, element(m, 0, j)) + y * load_f32(rdram, element(m, 1, j));
        r = r + z * load_f32(rdram, element(m, 2, j));
        r = r + load_f32(rdram, element(m, 3, j));
        // The fifth to seventh arguments are the addresses for the three results.
        store_f32(rdram, stack_arg(rdram, ctx, j), r);
    }
}

[[gnu::noinline]] void guMtxXFML(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guMtxXFML");
    gpr m = ctx->r[a0];
    gpr x = ctx->r[a1];
    gpr y = ctx->r[a2];
    gpr z = ctx->r[a3];
    // Read before the frame is opened, because stack arguments are found from the stack pointer,
    // which the frame moves.
    gpr results[3] = {stack_arg(rdram, ctx, 0), stack_arg(rdram, ctx, 1), stack_arg(rdram, ctx, 2)};
    const Frame own_frame(ctx, 136);
    gpr frame = own_frame.slot(0);
    call_l2f(rdram, ctx, frame + 32, m);
    // The conversion used a0 and a1, so all four register arguments are set anew. The coordinates
    // pass through as raw bits.
    ctx->r[a0] = frame + 32;
    ctx->r[a1] = x;
    ctx->r[a2] = y;
    ctx->r[a3] = z;
    for (int i = 0; i < 3; ++i) {
        // Offset 16 of this frame is where guMtxXFMF looks for its stack arguments, so it stores
        // straight to the caller's addresses.
        sw(rdram, frame + 16 + 4 * i, results[i]);
    }
    guMtxXFMF(rdram, ctx);
}

namespace {

struct PerspectiveArgs {
    gpr norm_address;
    float fovy, aspect, near, far, scale;
};

// Must run before the caller opens its frame, as near, far and scale lie on the stack, and before
// a call reuses the registers.
PerspectiveArgs perspective_args(std::uint8_t* rdram, RegisterContext* ctx) {
    return {ctx->r[a1],
            gpr_float(ctx->r[a2]),
            gpr_float(ctx->r[a3]),
            gpr_float(stack_arg(rdram, ctx, 0)),
            gpr_float(stack_arg(rdram, ctx, 1)),
            gpr_float(stack_arg(rdram, ctx, 2))};
}

// The steps both perspective routines share, on the float matrix m; the
// caller has opened its frame.
void perspective_steps(std::uint8_t* rdram, RegisterContext* ctx, gpr m, const PerspectiveArgs& p,
                       const PerspectiveConstants& k) {
    // Supplies the zeros; only the elements named below are changed afterwards.
    call_ident_f(rdram, ctx, m);
    float angle = cvt_s_d(cvt_d_s(p.fovy) * load_f64(rdram, addr(k.degrees_to_radians)));
    float h = angle * load_f32(rdram, addr(k.half_angle));
    // Cosine over sine of half the angle is the cotangent: a fovy of 60 gives 1.732, and an aspect
    // of 4/3 makes element (0, 0) 1.299.
    float c = call_float(rdram, ctx, func_80025130, h);
    float s = call_float(rdram, ctx, osExit, h);
    float cot = c / s;
    store_f32(rdram, element(m, 0, 0), cot / p.aspect);
    store_f32(rdram, element(m, 1, 1), cot);
    // With element (3, 3) at 0, w comes from z alone, through element (2, 3).
    store_f32(rdram, element(m, 3, 3), 0.0f);
    store_f32(rdram, element(m, 2, 3), load_f32(rdram, addr(k.element_23)));
    // For near 10 and far 1000 this is -1.0202 and element (3, 2) is -20.202, so z = -10 maps to
    // -10 and z = -1000 to 1000.
    store_f32(rdram, element(m, 2, 2), (p.near + p.far) / (p.near - p.far));
    store_f32(rdram, element(m, 3, 2), ((p.near + p.near) * p.far) / (p.near - p.far));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Scales all sixteen elements, so x, y, z and w change together and their quotients
            // stay the same.
            store_f32(rdram, element(m, i, j), load_f32(rdram, element(m, i, j)) * p.scale);
        }
    }
    // A zero address means that the caller wants no normalising value; the matrix is already
    // complete.
    if (p.norm_address == 0) {
        return;
    }
    double t = cvt_d_s(p.near + p.far);
    if (load_f64(rdram, addr(k.sum_threshold)) >= t) {
        sh(rdram, p.norm_address, 0xFFFF);
        return;
    }
    double q = load_f64(rdram, addr(k.norm_numerator)) / t;
    double bias = load_f64(rdram, addr(k.unsigned_bias));
    // trunc_w_d yields a signed word, so a quotient at or above the bias is reduced first and gets
    // its top bit back afterwards.
    std::uint32_t n = q >= bias ? (trunc_w_d(q - bias) | 0x80000000u) : trunc_w_d(q);
    n &= 0xFFFFu;
    // A quotient below 1 truncates to 0 and is stored as 1, so the halfword is never 0.
    sh(rdram, p.norm_address, n == 0 ? 1 : n);
}

}  // namespace

[[gnu::noinline]] void guPerspectiveF(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guPerspectiveF");
    gpr m = ctx->r[a0];
    // The arguments are copied before the frame moves the stack pointer. The matrix is then built
    // directly in the caller's memory.
    PerspectiveArgs p = perspective_args(rdram, ctx);
    const Frame own_frame(ctx, 80);
    perspective_steps(rdram, ctx, m, p, perspective_f_constants);
}

[[gnu::noinline]] void guPerspective(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guPerspective");
    gpr out = ctx->r[a0];
    PerspectiveArgs p = perspective_args(rdram, ctx);
    const Frame own_frame(ctx, 136);
    gpr frame = own_frame.slot(0);
    // Built as floats at offset 16 of the frame, then converted into out, which may not be aligned
    // with any float matrix of the caller's.
    perspective_steps(rdram, ctx, frame + 16, p, perspective_constants);
    call_f2l(rdram, ctx, frame + 16, out);
}

// Despite its name this builds a scale: the game's view set-up calls it with
// (s, s, -1), which also mirrors z.
[[gnu::noinline]] void guTranslate(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guTranslate");
    gpr out = ctx->r[a0];
    float x = gpr_float(ctx->r[a1]);
    float y = gpr_float(ctx->r[a2]);
    float z = gpr_float(ctx->r[a3]);
    const Frame own_frame(ctx, 120);
    gpr frame = own_frame.slot(0);
    gpr m = frame + 16;
    // This call overwrites a0, which is why out was taken first.
    call_ident_f(rdram, ctx, m);
    store_f32(rdram, element(m, 0, 0), x);
    store_f32(rdram, element(m, 1, 1), y);
    store_f32(rdram, element(m, 2, 2), z);
    store_f32(rdram, element(m, 3, 3), load_f32(rdram, addr(translate_one)));
    call_f2l(rdram, ctx, m, out);
}

[[gnu::noinline]] void guScaleF(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("guScaleF");
    gpr m = ctx->r[a0];
    gpr x = ctx->r[a1];
    gpr y = ctx->r[a2];
    gpr z = ctx->r[a3];
    const Frame own_frame(ctx, 48);
    call_ident_f(rdram, ctx, m);
    // The factors are stored as the raw words they arrived in, with no float conversion on the
    // way.
    sw(rdram, element(m, 0, 0), x);
    sw(rdram, element(m, 1, 1), y);
    sw(rdram, element(m, 2, 2), z);
    store_f32(rdram, element(m, 3, 3), load_f32(rdram, addr(scale_f_one)));
}
