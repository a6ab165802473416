/*
 * Builds, combines, compares and blends 4x4 float matrices stored row by row, with translation in
 * elements 12 to 14. Vectors are therefore rows multiplied from the left, and a product a * b
 * applies a first. The builders start from the shared identity constant and overwrite only the
 * elements they need. The functions keep no other state and return results by value.
 */
#include "tarq/matrix.h"

#include <cmath>

#include "vector_ops.h"

namespace Tarq {

using VectorOps::length3;
using VectorOps::lerp;

const float4x4 matrixIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

float4x4 matrixMultiply(const float4x4 &a, const float4x4 &b) {
    float4x4 r;
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 4; col++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            }
            r.m[row * 4 + col] = sum;
        }
    }
    return r;
}

float4x4 matrixTranslation(const float3 &t) {
    float4x4 r = matrixIdentity;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// For row vectors, a quarter turn takes +X to +Z.
float4x4 matrixRotationY(float angle) {
    float4x4 r = matrixIdentity;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0] = c;
    r.m[2] = s;
    r.m[8] = -s;
    r.m[10] = c;
    return r;
}

// For row vectors, a quarter turn takes +Y to -Z.
float4x4 matrixRotationX(float angle) {
    float4x4 r = matrixIdentity;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[5] = c;
    r.m[6] = -s;
    r.m[9] = s;
    r.m[10] = c;
    return r;
}

float3x3 matrixRepack3x4(const float4x4 &m) {
    float3x3 r;
    for (int row = 0; row < 3; row++) {
        r.rows[row] = {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2], 0.0f};
    }
    return r;
}

float3x3 matrixNormalizeRows3(const float3x3 &m) {
    float3x3 r = m;
    for (float4 &row : r.rows) {
        // Rows need a non-zero length, since a zero row would turn into NaN.
        float inv = 1.0f / length3({row.x, row.y, row.z});
        row.x *= inv;
        row.y *= inv;
        row.z *= inv;
    }
    return r;
}

float matrixTrace3(const float3x3 &m) { return m.rows[0].x + m.rows[1].y + m.rows[2].z; }

float matrixTransformDistance(const float4x4 &a, const float4x4 &b) {
    float sum = 0.0f;
    for (int i = 0; i < 16; i++) {
        sum += std::fabs(a.m[i] - b.m[i]);
    }
    return sum;
}

bool matrixIsAffine(const float4x4 &m) {
    return m.m[3] == 0.0f && m.m[7] == 0.0f && m.m[11] == 0.0f && m.m[15] == 1.0f;
}

// Compares exactly, so a matrix with rounding error doesn't count as identity.
bool matrixIsIdentity(const float4x4 &m) {
    for (int i = 0; i < 16; i++) {
        if (m.m[i] != matrixIdentity.m[i]) {
            return false;
        }
    }
    return true;
}

// True only when the last element is away from both 0 and 1: 0.5 passes, while 0 and 1 fail.
bool matrixIsProjective(const float4x4 &m) {
    return std::fabs(m.m[15]) >= 1e-6f && std::fabs(1.0f - m.m[15]) >= 1e-6f;
}

float4x4 matrixLerp(const float4x4 &a, const float4x4 &b, float t) {
    float4x4 r;
    for (int i = 0; i < 16; i++) {
        r.m[i] = lerp(a.m[i], b.m[i], t);
    }
    return r;
}

float4x4 interpolateTransform(const float4x4 &from, const float4x4 &to, float t, bool translation, bool linear,
                              bool perspective) {
    // Starting from the target means any part whose flag is off takes its final value at once. Row
    // 3 follows translation, rows 0 to 2 follow linear, and the last column depends on perspective
    // alone.
    float4x4 r = to;
    for (int row = 0; row < 4; row++) {
        bool blend = row < 3 ? linear : translation;
        for (int col = 0; col < 3 && blend; col++) {
            r.m[row * 4 + col] = lerp(from.m[row * 4 + col], to.m[row * 4 + col], t);
        }
        if (perspective) {
            r.m[row * 4 + 3] = lerp(from.m[row * 4 + 3], to.m[row * 4 + 3], t);
        }
    }
    return r;
}

}  // namespace Tarq
