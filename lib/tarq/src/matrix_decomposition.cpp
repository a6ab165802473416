/*
 * Splits a 4x4 matrix into perspective, translation, rotation, scale and skew, blends two such
 * splits part by part, and multiplies the parts back into a matrix. Both directions share one
 * convention: vectors are rows, translation sits in m[12] to m[14], and the product runs scale,
 * skew, rotation, translation, perspective. A change of order or sign in matrixDecompose therefore
 * has to be mirrored in matrixCompose, or a split matrix no longer comes back as itself.
 */
#include "tarq/matrix_decomposition.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarq/matrix.h"
#include "vector_ops.h"

namespace Tarq {

using VectorOps::dot3;
using VectorOps::length3;
using VectorOps::lerp;

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

float3 cross3(const float3 &a, const float3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float3 scaled3(const float3 &v, float s) { return {v.x * s, v.y * s, v.z * s}; }

float3 minus3(const float3 &a, const float3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A zero vector gives 1 / 0 = infinity and then 0 * infinity = NaN. matrixDecompose relies on that
// NaN reaching its final check.
float3 normalized3(const float3 &v) { return scaled3(v, 1.0f / length3(v)); }

float component(const float3 &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

float &component(float4 &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w)); }

float dot4(const float4 &a, const float4 &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

bool finite4(const float4 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Inverse of a matrix whose column 3 is (0, 0, 0, 1). The caller has made sure
// that the upper 3x3 block is not singular.
float4x4 inverseAffine(const float4x4 &m) {
    const float *a = m.m;
    float c00 = a[5] * a[10] - a[6] * a[9];
    float c01 = a[6] * a[8] - a[4] * a[10];
    float c02 = a[4] * a[9] - a[5] * a[8];
    float det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    float inv = 1.0f / det;
    float4x4 r;
    r.m[0] = c00 * inv;
    r.m[1] = (a[2] * a[9] - a[1] * a[10]) * inv;
    r.m[2] = (a[1] * a[6] - a[2] * a[5]) * inv;
    r.m[4] = c01 * inv;
    r.m[5] = (a[0] * a[10] - a[2] * a[8]) * inv;
    r.m[6] = (a[2] * a[4] - a[0] * a[6]) * inv;
    r.m[8] = c02 * inv;
    r.m[9] = (a[1] * a[8] - a[0] * a[9]) * inv;
    r.m[10] = (a[0] * a[5] - a[1] * a[4]) * inv;
    for (int col = 0; col < 3; col++) {
        r.m[12 + col] = -(a[12] * r.m[col] + a[13] * r.m[4 + col] + a[14] * r.m[8 + col]);
    }
    r.m[15] = 1.0f;
    return r;
}

}  // namespace

DecomposedTransform matrixDecompose(const float4x4 &input) {
    DecomposedTransform out;
    if (std::fabs(input.m[15]) < kEpsilon) {
        return out;
    }

    float4x4 m = input;
    float divisor = input.m[15];
    // Brings m[15] to 1, so matrices that differ by a common factor give the same parts: with
    // m[15] = 2 and m[12] = 10 the x translation is 5. The factor itself is not kept.
    for (float &e : m.m) {
        e /= divisor;
    }

    if (std::fabs(m.m[3]) < kEpsilon && std::fabs(m.m[7]) < kEpsilon && std::fabs(m.m[11]) < kEpsilon) {
        out.perspective = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        float4x4 affine = m;
        affine.m[3] = affine.m[7] = affine.m[11] = 0.0f;
        affine.m[15] = 1.0f;
        float4x4 inv = inverseAffine(affine);
        // Column 3 is the affine part times the perspective vector, so the inverse times that
        // column recovers the vector. An identity block with z translation 10, m[11] = -0.01 and
        // m[15] = 1 gives (0, 0, -0.01, 1.1); composing again yields 10 * -0.01 + 1.1 = 1 in
        // m[15].
        float rhs[4] = {m.m[3], m.m[7], m.m[11], m.m[15]};
        float result[4];
        for (int i = 0; i < 4; i++) {
            result[i] = 0.0f;
            for (int j = 0; j < 4; j++) {
                result[i] += inv.m[i * 4 + j] * rhs[j];
            }
        }
        out.perspective = {result[0], result[1], result[2], result[3]};
    }

    out.translation = {m.m[12], m.m[13], m.m[14], 0.0f};

    float3 r0{m.m[0], m.m[1], m.m[2]};
    float3 r1{m.m[4], m.m[5], m.m[6]};
    float3 r2{m.m[8], m.m[9], m.m[10]};
    float4 &scale = out.scale;
    float4 &skew = out.skew;

    // Gram-Schmidt over the rows: each row loses its share along the axes already fixed, and the
    // length of the rest is its scale, so the steps cannot be reordered. Rows (2, 0, 0) and (3, 4,
    // 0) give scale.x = 2, a raw skew.z of 3, the remainder (0, 4, 0), scale.y = 4 and finally
    // skew.z = 3 / 4. That last division lets scale come before skew in the product.
    scale.x = length3(r0);
    r0 = normalized3(r0);
    skew.z = dot3(r0, r1);
    r1 = minus3(r1, scaled3(r0, skew.z));
    scale.y = length3(r1);
    r1 = normalized3(r1);
    skew.z /= scale.y;
    skew.y = dot3(r0, r2);
    r2 = minus3(r2, scaled3(r0, skew.y));
    skew.x = dot3(r1, r2);
    r2 = minus3(r2, scaled3(r1, skew.x));
    scale.z = length3(r2);
    r2 = normalized3(r2);
    skew.y /= scale.z;
    skew.x /= scale.z;

    // A negative triple product means a mirrored basis, which a quaternion cannot express.
    // Negating three axes makes it a rotation, and the negated scales cancel that out. The skews
    // hold as they are, because both axes of each pair change sign.
    if (dot3(r0, cross3(r1, r2)) < 0.0f) {
        out.flipped = true;
        scale = {-scale.x, -scale.y, -scale.z, scale.w};
        r0 = scaled3(r0, -1.0f);
        r1 = scaled3(r1, -1.0f);
        r2 = scaled3(r2, -1.0f);
    }

    const float3 rows[3] = {r0, r1, r2};
    quaternion &q = out.rotation;
    float trace = r0.x + r1.y + r2.z;
    // In this branch root equals 2w and is above 1, so the division is well conditioned.
    if (trace > 0.0f) {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        float k = 0.5f / root;
        q.x = k * (r1.z - r2.y);
        q.y = k * (r2.x - r0.z);
        q.z = k * (r0.y - r1.x);
    } else {
        // Here w may be near zero, so the largest diagonal element picks the component to solve
        // first, which keeps root away from zero. A diagonal of (1, -1, -1) gives i = 0, root =
        // sqrt(4) = 2 and the quaternion (1, 0, 0, 0), a half turn about x.
        static constexpr int next[3] = {1, 2, 0};
        int i = 0;
        if (r1.y > r0.x) {
            i = 1;
        }
        if (r2.z > component(rows[i], i)) {
            i = 2;
        }
        int j = next[i];
        int k = next[j];
        float root = std::sqrt(component(rows[i], i) - component(rows[j], j) - component(rows[k], k) + 1.0f);
        component(q, i) = 0.5f * root;
        float half = 0.5f / root;
        component(q, j) = half * (component(rows[i], j) + component(rows[j], i));
        component(q, k) = half * (component(rows[i], k) + component(rows[k], i));
        q.w = half * (component(rows[j], k) - component(rows[k], j));
    }

    // A basis with a zero-length axis (a singular matrix) or non-finite input
    // leaves NaN or infinity in the parts: report it as a failure rather than
    // hand the interpolation a transform that poisons every in-between frame.
    bool finite = finite4(out.rotation) && finite4(out.scale) && finite4(out.skew) && finite4(out.translation) &&
                  finite4(out.perspective);
    if (!finite || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
        return DecomposedTransform{};
    }
    out.valid = true;
    return out;
}

float4x4 matrixCompose(const float4 &scale, const quaternion &rotation, const float4 &translation, const float4 &skew,
                       const float4 &perspective) {
    float4x4 s = matrixIdentity;
    s.m[0] = scale.x;
    s.m[5] = scale.y;
    s.m[10] = scale.z;

    float4x4 r = s;
    const float skews[3] = {skew.z, skew.y, skew.x};
    const int slots[3] = {4, 8, 9};
    // The shears go in as xy, xz, yz because in this order their cross terms vanish and each
    // factor lands unchanged in its slot, as matrixDecompose measured it. The reverse order would
    // add skew.z * skew.x to slot 8.
    for (int i = 0; i < 3; i++) {
        if (skews[i] != 0.0f) {
            float4x4 shear = matrixIdentity;
            shear.m[slots[i]] = skews[i];
            r = matrixMultiply(r, shear);
        }
    }

    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    float4x4 rot = matrixIdentity;
    rot.m[0] = 1.0f - 2.0f * (y * y + z * z);
    rot.m[1] = 2.0f * (x * y + w * z);
    rot.m[2] = 2.0f * (x * z - w * y);
    rot.m[4] = 2.0f * (x * y - w * z);
    rot.m[5] = 1.0f - 2.0f * (x * x + z * z);
    rot.m[6] = 2.0f * (y * z + w * x);
    rot.m[8] = 2.0f * (x * z + w * y);
    rot.m[9] = 2.0f * (y * z - w * x);
    rot.m[10] = 1.0f - 2.0f * (x * x + y * y);
    r = matrixMultiply(r, rot);

    r = matrixMultiply(r, matrixTranslation({translation.x, translation.y, translation.z}));

    float4x4 p = matrixIdentity;
    p.m[3] = perspective.x;
    p.m[7] = perspective.y;
    p.m[11] = perspective.z;
    p.m[15] = perspective.w;
    return matrixMultiply(r, p);
}

DecomposedTransform interpolateDecomposed(const DecomposedTransform &from, const DecomposedTransform &to, float t,
                                          const DecomposedBlend &blend) {
    // Starting from a copy of the end means a part whose switch is off jumps straight to its final
    // value instead of staying at the start.
    DecomposedTransform r = to;
    auto blend3 = [t](const float4 &a, const float4 &b) {
        return float4{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), a.w};
    };
    if (blend.translation) {
        r.translation = blend3(from.translation, to.translation);
    }
    if (blend.scale) {
        r.scale = blend3(from.scale, to.scale);
    }
    if (blend.skew) {
        r.skew = blend3(from.skew, to.skew);
    }
    if (blend.perspective) {
        const float4 &a = from.perspective, &b = to.perspective;
        r.perspective = {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
    }
    if (blend.rotation) {
        const quaternion &a = from.rotation;
        quaternion q = to.rotation;
        // q and -q are the same rotation. Flipping the end when the dot product is not positive
        // makes the blend take the shorter way round.
        if (dot4(q, a) <= 0.0f) {
            q = {-q.x, -q.y, -q.z, -q.w};
        }
        // Weights of the start and the end: linear, or along the arc. The
        // start's arc weight is sin((1 - t) theta) / sin theta; taking
        // 1 - sin(t theta) / sin theta instead would leave the half-way
        // weight off the middle by more the larger the angle.
        float weightFrom = 1.0f - t, weightTo = t;
        if (blend.spherical) {
            // Rounding can push the dot product of two equal rotations just above 1, where acos
            // returns NaN, hence the clamp. With theta = 0 the sine is zero and the linear weights
            // stay. For theta = 45 degrees and t = 0.5 both weights are 0.383 / 0.707 = 0.541.
            float theta = std::acos(std::clamp(dot4(a, q), -1.0f, 1.0f));
            float sinTheta = std::sin(theta);
            if (sinTheta != 0.0f) {
                weightFrom = std::sin((1.0f - t) * theta) / sinTheta;
                weightTo = std::sin(t * theta) / sinTheta;
            }
        }
        quaternion blended{a.x * weightFrom + q.x * weightTo, a.y * weightFrom + q.y * weightTo,
                           a.z * weightFrom + q.z * weightTo, a.w * weightFrom + q.w * weightTo};
        // Linear weights cut across the arc and leave a quaternion shorter than 1, which
        // matrixCompose would turn into a scaled matrix.
        float inv = 1.0f / std::sqrt(dot4(blended, blended));
        r.rotation = {blended.x * inv, blended.y * inv, blended.z * inv, blended.w * inv};
    }
    // Set without looking at from.valid or to.valid, so the caller has to check both before
    // blending.
    r.valid = true;
    r.flipped = false;
    return r;
}

}  // namespace Tarq
