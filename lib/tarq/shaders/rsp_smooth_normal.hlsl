// Smooth normals for faces: each vertex sums the face normals of every face
// in the range that has a vertex at the same place with the same colour.
struct RSPSmoothNormalCB {
    uint indexStart;
    uint indexCount;
};

[[vk::push_constant]] ConstantBuffer<RSPSmoothNormalCB> gConstants;
[[vk::binding(1, 0)]] StructuredBuffer<float4> srcWorldPos : register(t1, space0);
[[vk::binding(2, 0)]] StructuredBuffer<uint> srcCol : register(t2, space0);
[[vk::binding(3, 0)]] StructuredBuffer<uint> srcFaceIndices : register(t3, space0);
[[vk::binding(4, 0)]] RWStructuredBuffer<float4> dstWorldNorm : register(u4, space0);

uint vertexOf(uint at) {
    uint count;
    uint stride;
    srcFaceIndices.GetDimensions(count, stride);
    return srcFaceIndices[min(at, max(count, 1u) - 1u)];
}

float3 positionOf(uint v) {
    uint count;
    uint stride;
    srcWorldPos.GetDimensions(count, stride);
    return srcWorldPos[min(v, max(count, 1u) - 1u)].xyz;
}

uint colourOf(uint v) {
    uint count;
    uint stride;
    srcCol.GetDimensions(count, stride);
    return srcCol[min(v, max(count, 1u) - 1u)];
}

[numthreads(64, 1, 1)]
void CSMain(uint t : SV_DispatchThreadID) {
    const uint faces = gConstants.indexCount / 3;
    const bool active = t < faces;
    float3 normals[3] = {float3(0, 0, 0), float3(0, 0, 0), float3(0, 0, 0)};
    uint vertices[3] = {0, 0, 0};
    if (active) {
        for (uint k = 0; k < 3; k++) {
            vertices[k] = vertexOf(gConstants.indexStart + 3 * t + k);
            const float3 pv = positionOf(vertices[k]);
            const uint cv = colourOf(vertices[k]);
            float3 sum = float3(0, 0, 0);
            for (uint f = 0; f < faces; f++) {
                const uint f0 = vertexOf(gConstants.indexStart + 3 * f);
                const uint f1 = vertexOf(gConstants.indexStart + 3 * f + 1);
                const uint f2 = vertexOf(gConstants.indexStart + 3 * f + 2);
                const float3 p0 = positionOf(f0);
                const float3 c = cross(positionOf(f1) - p0, positionOf(f2) - p0);
                const float3 faceNormal = dot(c, c) > 0.0 ? normalize(c) : float3(0, 0, 0);
                const uint u[3] = {f0, f1, f2};
                for (uint j = 0; j < 3; j++) {
                    const float3 d = positionOf(u[j]) - pv;
                    if (dot(d, d) <= 1.0 && colourOf(u[j]) == cv) {
                        sum += faceNormal;
                    }
                }
            }
            normals[k] = dot(sum, sum) > 0.0 ? normalize(sum) : sum;
        }
    }
    GroupMemoryBarrierWithGroupSync();
    if (active) {
        uint count;
        uint stride;
        dstWorldNorm.GetDimensions(count, stride);
        for (uint k = 0; k < 3; k++) {
            if (vertices[k] < count) {
                dstWorldNorm[vertices[k]] = float4(normals[k], 1.0);
            }
        }
    }
}
