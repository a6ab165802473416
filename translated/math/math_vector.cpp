// The game's 3-float vector routines and its quaternion product, rotation,
// axis-angle constructors and spherical interpolation.
#include "math/math.h"
#include "math/math_support.h"

using namespace mips;
using namespace translated::math;
using namespace translated::records;

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 load_vec3(std::uint8_t* rdram, gpr v) {
    return {load_f32(rdram, v + vec3::x), load_f32(rdram, v + vec3::y), load_f32(rdram, v + vec3::z)};
}

float squared_length(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

[[gnu::noinline]] void func_800188A4(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800188A4");
    set_fpr_s(ctx, 0, sqrt_s(squared_length(load_vec3(rdram, ctx->r[a0]))));
}

// Normalises in place; the vector must have a non-zero length.
[[gnu::noinline]] void func_800188D0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800188D0");
    gpr v = ctx->r[a0];
    Vec3 p = load_vec3(rdram, v);
    float n = sqrt_s(squared_length(p));
    store_f32(rdram, v + vec3::x, p.x / n);
    store_f32(rdram, v + vec3::y, p.y / n);
    store_f32(rdram, v + vec3::z, p.z / n);
    // The length stays in f0, where the debris pieces read it.
    set_fpr_s(ctx, 0, n);
}

// Normalises from a1 into a0. Unlike func_800188D0 it does not put the length in f0.
[[gnu::noinline]] void func_80018918(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018918");
    gpr out = ctx->r[a0];
    gpr v = ctx->r[a1];
    Vec3 p = load_vec3(rdram, v);
    float n = sqrt_s(squared_length(p));
    store_f32(rdram, out + vec3::x, p.x / n);
    // y and z are fetched again after out.x is written.
    float y = load_f32(rdram, v + vec3::y);
    float z = load_f32(rdram, v + vec3::z);
    store_f32(rdram, out + vec3::y, y / n);
    store_f32(rdram, out + vec3::z, z / n);
}

[[gnu::noinline]] void func_80018960(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018960");
    Vec3 u = load_vec3(rdram, ctx->r[a0]);
    Vec3 v = load_vec3(rdram, ctx->r[a1]);
    set_fpr_s(ctx, 0, u.x * v.x + u.y * v.y + u.z * v.z);
}

// Cross product of a1 and a2, in that order. Both operands are loaded before the first store, so
// out may be one of them.
[[gnu::noinline]] void func_80013F98(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80013F98");
    gpr out = ctx->r[a0];
    Vec3 u = load_vec3(rdram, ctx->r[a1]);
    Vec3 v = load_vec3(rdram, ctx->r[a2]);
    store_f32(rdram, out + vec3::x, u.y * v.z - u.z * v.y);
    store_f32(rdram, out + vec3::y, u.z * v.x - u.x * v.z);
    store_f32(rdram, out + vec3::z, u.x * v.y - u.y * v.x);
}

// The z component of the cross product alone, from x and y: positive when v lies counter-clockwise
// from u, as for (1, 0) and (0, 1), which give 1.
[[gnu::noinline]] void func_80018990(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80018990");
    Vec3 u = load_vec3(rdram, ctx->r[a0]);
    Vec3 v = load_vec3(rdram, ctx->r[a1]);
    set_fpr_s(ctx, 0, u.x * v.y - u.y * v.x);
}

// ---- quaternions ------------------------------------------------------------

namespace {

struct Quat {
    float w, x, y, z;
};

Quat load_quat(std::uint8_t* rdram, gpr q) {
    return {load_f32(rdram, q + quat::w), load_f32(rdram, q + quat::x), load_f32(rdram, q + quat::y),
            load_f32(rdram, q + quat::z)};
}

void store_quat(std::uint8_t* rdram, gpr q, const Quat& v) {
    store_f32(rdram, q + quat::w, v.w);
    store_f32(rdram, q + quat::x, v.x);
    store_f32(rdram, q + quat::y, v.y);
    store_f32(rdram, q + quat::z, v.z);
}

float sine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_8002B2E0, x); }
float cosine(std::uint8_t* rdram, RegisterContext* ctx, float x) { return call_float(rdram, ctx, func_80025000, x); }

}  // namespace

[[gnu::noinline]] void func_8001853C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8001853C");
    gpr p_address = ctx->r[a0];
    gpr q_address = ctx->r[a1];
    gpr out = ctx->r[a2];
    const Frame own_frame(ctx, 48);
    gpr frame = own_frame.slot(0);
    Quat p = load_quat(rdram, p_address);
    Quat q = load_quat(rdram, q_address);
    store_f32(rdram, out + quat::w, q.w * p.w - (q.x * p.x + q.y * p.y + q.z * p.z));
    gpr c = frame + 16;
    ctx->r[a0] = c;
    // The address of a quaternion's x serves as a three-float vector, so x, y and z must lie in a
    // row as in vec3. Setting up the call overwrites a0 to a2, hence the addresses taken at the
    // start.
    ctx->r[a1] = p_address + quat::x;
    ctx->r[a2] = q_address + quat::x;
    func_80013F98(rdram, ctx);
    // p and q are read again after out.w is written.
    p = load_quat(rdram, p_address);
    q = load_quat(rdram, q_address);
    Vec3 cross = load_vec3(rdram, c);
    store_f32(rdram, out + quat::x, (p.x * q.w + q.x * p.w) + cross.x);
    store_f32(rdram, out + quat::y, (p.y * q.w + q.y * p.w) + cross.y);
    store_f32(rdram, out + quat::z, (p.z * q.w + q.z * p.w) + cross.z);
}

// Rotates the vector at a1 by the quaternion at a0, as q v q*, into a2. The quaternion must be of
// unit length, as the result is scaled by its squared length: q = (2, 0, 0, 0) turns (1, 0, 0)
// into (4, 0, 0).
[[gnu::noinline]] void func_8001721C(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_8001721C");
    gpr q_address = ctx->r[a0];
    gpr out = ctx->r[a2];
    const Frame own_frame(ctx, 16);
    gpr frame = own_frame.slot(0);
    Quat q = load_quat(rdram, q_address);
    Vec3 v = load_vec3(rdram, ctx->r[a1]);
    Quat t;
    // t = q v, with v taken as a quaternion whose w is 0.
    t.w = -(q.x * v.x + q.y * v.y + q.z * v.z);
    t.x = (q.w * v.x + q.y * v.z) - q.z * v.y;
    t.y = (q.w * v.y + q.z * v.x) - q.x * v.z;
    t.z = (q.w * v.z + q.x * v.y) - q.y * v.x;
    store_quat(rdram, frame, t);
    q = load_quat(rdram, q_address);
    // t times the conjugate of q. Nothing is read from memory after this point, so out may be v or
    // q.
    store_f32(rdram, out + vec3::x, ((t.x * q.w - q.x * t.w) + q.y * t.z) - q.z * t.y);
    store_f32(rdram, out + vec3::y, ((t.y * q.w - q.y * t.w) + q.z * t.x) - q.x * t.z);
    store_f32(rdram, out + vec3::z, ((t.z * q.w - q.z * t.w) + q.x * t.y) - q.y * t.x);
}

[[gnu::noinline]] void func_800182CC(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800182CC");
    gpr q = ctx->r[a0];
    std::uint32_t code = lo32(ctx->r[a1]) & 0xFF;
    float h = gpr_float(ctx->r[a2]) * image_float(rdram, coded_axis_half_angle);
    float axis[3] = {0.0f, 0.0f, 0.0f};
    // The code picks both the table word and, by code mod 3, the component it goes into: code 4,
    // if below coded_axis_count, puts the fifth word in axis[1]. A code out of range leaves the
    // axis zero and the quaternion (cos h, 0, 0, 0).
    if (code < coded_axis_count) {
        axis[code % 3] = image_float(rdram, coded_axes + 4 * code);
    }
    float w = cosine(rdram, ctx, h);
    float s = sine(rdram, ctx, h);
    store_quat(rdram, q, {w, axis[0] * s, axis[1] * s, axis[2] * s});
}

[[gnu::noinline]] void func_800183D4(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800183D4");
    gpr q = ctx->r[a0];
    Vec3 axis = load_vec3(rdram, ctx->r[a1]);
    float h = gpr_float(ctx->r[a2]) * image_float(rdram, normalised_axis_half_angle);
    float n = sqrt_s(squared_length(axis));
    // The axis need not be of unit length, since k divides the sine by n. A zero axis has no
    // direction and a zero angle needs none, so both give the identity, and the division never
    // sees n = 0.
    if (h != 0.0f && n != 0.0f) {
        float w = cosine(rdram, ctx, h);
        float k = sine(rdram, ctx, h) / n;
        store_quat(rdram, q, {w, axis.x * k, k * axis.y, k * axis.z});
    } else {
        store_quat(rdram, q, {image_float(rdram, identity_quaternion_w), 0.0f, 0.0f, 0.0f});
    }
}

// Like func_800183D4, but for an axis already of unit length: nothing is divided, so another
// length would scale the vector part.
[[gnu::noinline]] void func_800184C0(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_800184C0");
    gpr q = ctx->r[a0];
    gpr axis_address = ctx->r[a1];
    float h = gpr_float(ctx->r[a2]) * image_float(rdram, unit_axis_half_angle);
    float w = cosine(rdram, ctx, h);
    float s = sine(rdram, ctx, h);
    Vec3 axis = load_vec3(rdram, axis_address);
    store_quat(rdram, q, {w, s * axis.x, s * axis.y, s * axis.z});
}

// Spherical interpolation, compiled code that blends in double precision.
[[gnu::noinline]] void func_80017578(std::uint8_t* rdram, RegisterContext* ctx) {
    prologue("func_80017578");
    gpr q1_address = ctx->r[a0];
    gpr q2_address = ctx->r[a1];
    float t = gpr_float(ctx->r[a2]);
    gpr out = ctx->r[a3];
    const Frame own_frame(ctx, 56);
    Quat q1 = load_quat(rdram, q1_address);
    Quat q2 = load_quat(rdram, q2_address);
    // For unit quaternions c is the cosine of the angle between them. q2 is not negated when c is
    // negative, so the blend runs to q2 as given.
    float c = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    double cd = cvt_d_s(c);
    double d1 = load_f64(rdram, addr(slerp_constants::one));
    double e = load_f64(rdram, addr(slerp_constants::threshold));
    // Three cases by c: near -1 the last branch, near 1 the linear weights, and the sine weights
    // in between. Both ends are kept out of the sine case because sn goes to zero there.
    if (cd + d1 > e) {
        double s0;
        double s1;
        if (d1 - cd > e) {
            // w is the arc cosine of c. The weights are sin((1 - t) w) / sin w and sin(t w) / sin
            // w: for c = 0 and t = 0.5, w is a quarter turn and both are about 0.7071.
            float w = image_float(rdram, slerp_constants::quarter_turn) - call_float(rdram, ctx, func_80016CE0, c);
            float c2 = cvt_s_d(cd * cd);
            double sn = cvt_d_s(sqrt_s(image_float(rdram, slerp_constants::sine_one) - c2));
            float a0_angle = cvt_s_d(cvt_d_s(image_float(rdram, slerp_constants::sine_one) - t) * cvt_d_s(w));
            s0 = cvt_d_s(sine(rdram, ctx, a0_angle)) / sn;
            float a1_angle = cvt_s_d(cvt_d_s(t) * cvt_d_s(w));
            s1 = cvt_d_s(sine(rdram, ctx, a1_angle)) / sn;
        } else {
            s0 = cvt_d_s(image_float(rdram, slerp_constants::near_one) - t);
            s1 = cvt_d_s(t);
        }
        // Both inputs are loaded again before the first store to out, so in this branch out may be
        // either of them.
        q1 = load_quat(rdram, q1_address);
        q2 = load_quat(rdram, q2_address);
        auto blend = [&](float a, float b) { return cvt_s_d(cvt_d_s(a) * s0 + cvt_d_s(b) * s1); };
        store_f32(rdram, out + quat::x, blend(q1.x, q2.x));
        store_f32(rdram, out + quat::y, blend(q1.y, q2.y));
        store_f32(rdram, out + quat::z, blend(q1.z, q2.z));
        store_f32(rdram, out + quat::w, blend(q1.w, q2.w));
    } else {
        // Opposite quaternions: blend towards a perpendicular one. out.w keeps
        // q1.z unblended, as the game leaves it.
        store_f32(rdram, out + quat::x, -q1.y);
        // In the order x, y, z, w, the stored (-y, x, -w, z) has a zero dot product with q1
        // whatever q1 is.
        store_f32(rdram, out + quat::y, q1.x);
        store_f32(rdram, out + quat::z, -q1.w);
        store_f32(rdram, out + quat::w, q1.z);
        float k870 = image_float(rdram, slerp_constants::opposite_quarter_turn);
        double s0 = cvt_d_s(sine(rdram, ctx, k870 * (image_float(rdram, slerp_constants::opposite_one) - t)));
        double s1 = cvt_d_s(sine(rdram, ctx, t * k870));
        float out_x = load_f32(rdram, out + quat::x);
        // q1 is read after out has been written, so in this branch out must not be q1.
        q1 = load_quat(rdram, q1_address);
        store_f32(rdram, out + quat::x, cvt_s_d(cvt_d_s(out_x) * s1 + cvt_d_s(q1.x) * s0));
        store_f32(rdram, out + quat::y, cvt_s_d(cvt_d_s(q1.y) * s0 + cvt_d_s(q1.x) * s1));
        store_f32(rdram, out + quat::z, cvt_s_d(cvt_d_s(q1.z) * s0 + cvt_d_s(-q1.w) * s1));
    }
}
