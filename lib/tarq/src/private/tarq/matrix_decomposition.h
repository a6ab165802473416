#pragma once
// Matrices taken apart into translation, rotation, scale, skew and
// perspective, blended part by part and put together again, for the frame
// interpolation.
#include "tarq/vector_types.h"

namespace Tarq {

// The parts of a matrix as matrixDecompose finds them. The three-float parts
// carry a fourth component along that has no meaning.
struct DecomposedTransform {
    quaternion rotation;
    float4 scale;
    float4 skew;  // x = yz shear, y = xz shear, z = xy shear
    float4 translation;
    float4 perspective;
    bool flipped = false;  // the basis had a negative determinant and was negated
    bool valid = false;
};

// Which parts interpolateDecomposed blends; every other part is taken from
// the target.
struct DecomposedBlend {
    bool translation = false;
    bool rotation = false;
    bool scale = false;
    bool skew = false;
    bool perspective = false;
    bool spherical = false;  // slerp instead of nlerp for the rotation
};

DecomposedTransform matrixDecompose(const float4x4 &m);
float4x4 matrixCompose(const float4 &scale, const quaternion &rotation, const float4 &translation, const float4 &skew,
                       const float4 &perspective);
DecomposedTransform interpolateDecomposed(const DecomposedTransform &from, const DecomposedTransform &to, float t,
                                          const DecomposedBlend &blend);

}  // namespace Tarq
