#pragma once
// What the frame pipeline keeps of one matched transform so that it can show
// that transform at any weight between two game frames: 0 is the previous
// game frame, 1 the current one. The transform group's bytes decide which
// components may move.
#include <cstdint>

#include "tarq/matrix_decomposition.h"
#include "tarq/workload.h"

namespace Tarq {

struct TransformInterpolation {
    // Two decompositions: the newest in `currentDecomposition`, the one of
    // the frame before in the other slot. A slot that is not valid makes
    // interpolate() blend the matrix elements instead.
    DecomposedTransform decompositions[2];
    // Current minus previous translation, from the last frame this transform
    // was matched in; the motion test of POS 2 compares against it.
    float4 translationDelta;
    // Measured with ROT 2 only; kept for the inspector.
    float rotationAngle = 0.0f;
    uint8_t currentDecomposition = 0;
    uint8_t interpolatePosition = 0;
    uint8_t interpolateRotation = 0;
    uint8_t interpolateScale = 0;
    uint8_t interpolateSkew = 0;
    uint8_t interpolatePerspective = 0;
    uint8_t useDecomposition = 1;
    // The matched transform in the previous workload.
    uint32_t previousIndex = 0;
    // 1 when this record describes a matched transform.
    uint8_t interpolating = 0;

    // Back to the state of a transform never matched (previousIndex and
    // interpolating are the caller's).
    void reset();
    void updatePosition(const float4x4 &previous, const float4x4 &current, uint8_t pos);
    void updateRotation(const float4x4 &previous, const float4x4 &current, uint8_t rot, uint8_t sca, uint8_t skew);
    void updatePerspective(uint8_t persp);
    // `mode` is the group's interpolation byte: 1 blends through the
    // decompositions, 2 stores them but blends elements, 0 stores nothing.
    void updateDecomposition(const float4x4 &current, uint8_t mode);

    // The transform at `weight`. Whatever the matrices hold, the result is
    // finite: a blend that is not gives the current matrix as it is (and a
    // current matrix that is not finite itself is returned unchanged, for
    // the caller's own guard).
    float4x4 interpolate(float weight, const float4x4 &previous, const float4x4 &current, bool spherical) const;
};

// Per-vertex velocities of a matched world transform (see
// FrameMatching::interpolateTransform).
struct VelocityFlags {
    bool positions = false;
    bool texCoords = false;
};

// Writes the position and texture-coordinate changes of the vertices of
// world transform `ct` of `current` against those of `pt` of `previous`
// into current's srcVel and srcTcVel, as `group` asks.
VelocityFlags computeVertexVelocities(Workload &current, const Workload &previous, uint32_t ct, uint32_t pt,
                                      const TransformGroup &group);

bool matrixIsFinite(const float4x4 &m);

// The inverse transpose used for normals. A matrix that cannot be inverted
// (zero determinant, as a matrix scaled to 0 to hide an object has, or
// non-finite elements) gives false and leaves `out` alone.
bool matrixInverseTranspose(const float4x4 &m, float4x4 &out);

}  // namespace Tarq
