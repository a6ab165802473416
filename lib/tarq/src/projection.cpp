#include "tarq/projection.h"

#include <algorithm>
#include <cmath>

#include "tarq/matrix.h"

namespace Tarq {

ViewProjection splitViewProjection(const float4x4 &m) {
    const float *a = m.m;
    float sx = std::sqrt(a[0] * a[0] + a[4] * a[4] + a[8] * a[8]);
    float sy = std::sqrt(a[1] * a[1] + a[5] * a[5] + a[9] * a[9]);

    ViewProjection r{matrixIdentity, matrixIdentity};
    float *v = r.view.m;
    for (int row = 0; row < 4; row++) {
        v[row * 4 + 0] = a[row * 4 + 0] / sx;
        v[row * 4 + 1] = a[row * 4 + 1] / sy;
        v[row * 4 + 2] = -a[row * 4 + 3];
    }

    float *p = r.projection.m;
    float depthScale = a[2] / -a[3];
    p[0] = sx;
    p[5] = sy;
    p[10] = depthScale;
    p[11] = -1.0f;
    p[14] = a[14] - depthScale * -a[15];
    p[15] = 0.0f;

    // An infinite element is as unusable as a NaN one: both mean the matrix
    // was not a camera transform times a perspective.
    for (int i = 0; i < 16; i++) {
        if (!std::isfinite(v[i]) || !std::isfinite(p[i])) {
            return {matrixIdentity, m};
        }
    }
    return r;
}

// std::max(bound, value) keeps the bound for a NaN value.
float projectionNearPlane(const float4x4 &m) {
    return std::max(1e-5f, (m.m[15] + m.m[14]) / (m.m[10] + m.m[11]));
}

float projectionFarPlane(const float4x4 &m) {
    return std::max(1e-4f, (m.m[14] - m.m[15]) / (m.m[10] - m.m[11]));
}

float projectionFovY(const float4x4 &m) { return std::max(0.01f, 2.0f * std::atan(-m.m[11] / m.m[5])); }

}  // namespace Tarq
