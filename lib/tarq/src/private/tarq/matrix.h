#pragma once
// Building, testing, multiplying and blending 4x4 matrices. Stateless;
// nothing here allocates.
#include "tarq/vector_types.h"

namespace Tarq {

extern const float4x4 matrixIdentity;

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

}  // namespace Tarq
