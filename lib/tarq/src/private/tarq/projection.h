#pragma once
// Reading a projection: its view and perspective parts, and the near plane,
// far plane and vertical field of view of a perspective.
#include "tarq/vector_types.h"

namespace Tarq {

struct ViewProjection {
    float4x4 view;
    float4x4 projection;
};

// Separates a projection with a camera transform folded into it into a view
// and a perspective matrix whose product gives the input back. When the
// split produces NaN, the view is the identity and the projection the input.
ViewProjection splitViewProjection(const float4x4 &m);

float projectionNearPlane(const float4x4 &m);
float projectionFarPlane(const float4x4 &m);
float projectionFovY(const float4x4 &m);

}  // namespace Tarq
