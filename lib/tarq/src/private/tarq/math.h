#pragma once
// Matrix, quaternion and 2D point helpers shared by the display-list
// interpretation, the frame pipeline's transform interpolation and the
// inspector. Stateless; nothing here allocates.
//
// Matrices are stored row by row (element (r, c) at 4r + c) and vectors
// multiply from the left, as on the console: translation is row 3, the
// projective terms are column 3.
#include <cstdint>

namespace Tarq {

struct float2 {
    float x = 0.0f, y = 0.0f;
};

struct float3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// A three-float value kept in a 16-byte four-lane vector; the fourth lane
// holds zero and means nothing.
struct alignas(16) float3A {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct alignas(16) float4x4 {
    float m[16] = {};
};

// A 3x3 matrix as three rows of four floats; the fourth column is unused.
struct float3x3 {
    float4 rows[3];
};

// Quaternion as (x, y, z, w).
using quaternion = float4;

extern const float4x4 matrixIdentity;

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

struct ViewProjection {
    float4x4 view;
    float4x4 projection;
};

float4x4 matrixTranslation(const float3 &t);
float4x4 matrixRotationY(float angle);
float4x4 matrixRotationX(float angle);
float3x3 matrixRepack3x4(const float4x4 &m);
float3x3 matrixNormalizeRows3(const float3x3 &m);
float matrixTrace3(const float3x3 &m);
float matrixTransformDistance(const float4x4 &a, const float4x4 &b);
bool matrixIsAffine(const float4x4 &m);
bool matrixIsIdentity(const float4x4 &m);
bool matrixIsProjective(const float4x4 &m);
// a x b: a point transformed by the result is transformed by a, then b.
float4x4 matrixMultiply(const float4x4 &a, const float4x4 &b);
float4x4 matrixLerp(const float4x4 &a, const float4x4 &b, float t);
float4x4 interpolateTransform(const float4x4 &from, const float4x4 &to, float t, bool translation, bool linear,
                              bool perspective);

// Separates a projection with a camera transform folded into it into a view
// and a perspective matrix whose product gives the input back. When the
// split produces NaN, the view is the identity and the projection the input.
ViewProjection splitViewProjection(const float4x4 &m);

float projectionNearPlane(const float4x4 &m);
float projectionFarPlane(const float4x4 &m);
float projectionFovY(const float4x4 &m);

// Advances the linear congruential generator and returns a value in [0, 1).
float lcgNextFloat(uint32_t &state);

// Weights of b (x) and c (y) of p in the triangle (a, b, c).
float2 barycentric2D(const float2 &p, const float2 &a, const float2 &b, const float2 &c);

DecomposedTransform matrixDecompose(const float4x4 &m);
float4x4 matrixCompose(const float4 &scale, const quaternion &rotation, const float4 &translation, const float4 &skew,
                       const float4 &perspective);
DecomposedTransform interpolateDecomposed(const DecomposedTransform &from, const DecomposedTransform &to, float t,
                                          const DecomposedBlend &blend);

// The console's 16.16 matrix as it lies in the host copy of RDRAM (64 bytes:
// 16 integer halves, then 16 fraction halves, each word's halves swapped).
float4x4 fixedMatrixToFloat(const void *hostMatrix);

// Partial writes into a loaded matrix, one 16-bit half of an element at a
// time. Both return the element's new value.
float fixedMatrixSetInteger(float4x4 &m, int row, int column, int16_t value);
float fixedMatrixSetFraction(float4x4 &m, int row, int column, uint16_t value);

}  // namespace Tarq
