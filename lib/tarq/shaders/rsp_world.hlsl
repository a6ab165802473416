// World positions, normals and motion of vertices, for passes that work in
// world space.
#include "rsp_vertex_pass.hlsli"

[[vk::binding(1, 0)]] Buffer<float> srcPos : register(t1, space0);
[[vk::binding(2, 0)]] Buffer<float> srcVel : register(t2, space0);
[[vk::binding(3, 0)]] Buffer<int> srcNorm : register(t3, space0);
[[vk::binding(4, 0)]] Buffer<uint> srcIndices : register(t4, space0);
[[vk::binding(5, 0)]] ByteAddressBuffer worldMats : register(t5, space0);
[[vk::binding(6, 0)]] ByteAddressBuffer invTWorldMats : register(t6, space0);
[[vk::binding(7, 0)]] ByteAddressBuffer prevWorldMats : register(t7, space0);
[[vk::binding(8, 0)]] RWStructuredBuffer<float4> dstPos : register(u8, space0);
[[vk::binding(9, 0)]] RWStructuredBuffer<float4> dstNorm : register(u9, space0);
[[vk::binding(10, 0)]] RWStructuredBuffer<float4> dstVel : register(u10, space0);

[numthreads(64, 1, 1)]
void CSMain(uint invocation : SV_DispatchThreadID) {
    RSP_VERTEX_PROLOGUE(invocation, i, dstPos, dstNorm, dstVel);
    TYPED_EXTENT(srcPos);
    TYPED_EXTENT(srcVel);
    TYPED_EXTENT(srcNorm);
    TYPED_EXTENT(srcIndices);
    const uint m = TYPED_AT(srcIndices, i);
    const float3 pos = float3(TYPED_AT(srcPos, 3 * i), TYPED_AT(srcPos, 3 * i + 1), TYPED_AT(srcPos, 3 * i + 2));
    const float3 vel = float3(TYPED_AT(srcVel, 3 * i), TYPED_AT(srcVel, 3 * i + 1), TYPED_AT(srcVel, 3 * i + 2));
    const float4 world = mul(float4(pos - vel * (1.0 - gConstants.curFrameWeight), 1.0), loadMatrix(worldMats, m));
    dstPos[i] = world;
    const float3 n = float3(TYPED_AT(srcNorm, 4 * i), TYPED_AT(srcNorm, 4 * i + 1), TYPED_AT(srcNorm, 4 * i + 2));
    if (all(n == 0.0)) {
        dstNorm[i] = float4(0, 0, 0, 1);
    } else {
        dstNorm[i] = float4(normalize(mul(float4(n, 0.0), loadMatrix(invTWorldMats, m)).xyz), 1.0);
    }
    const float4 prev = mul(float4(pos - vel * (1.0 - gConstants.prevFrameWeight), 1.0), loadMatrix(prevWorldMats, m));
    dstVel[i] = world - prev;
}
