// The console's vertex processing on the GPU: world and view-projection
// transforms with frame interpolation, directional and point lights, fog into
// alpha, texture-coordinate generation and the viewport.
#include "rsp_vertex_pass.hlsli"

[[vk::binding(1, 0)]] Buffer<float> srcPos : register(t1, space0);
[[vk::binding(2, 0)]] Buffer<float> srcVel : register(t2, space0);
[[vk::binding(3, 0)]] Buffer<float> srcTc : register(t3, space0);
[[vk::binding(4, 0)]] Buffer<float> srcTcVel : register(t4, space0);
[[vk::binding(5, 0)]] Buffer<uint> srcCol : register(t5, space0);
[[vk::binding(6, 0)]] Buffer<int> srcNorm : register(t6, space0);
[[vk::binding(7, 0)]] Buffer<uint> srcViewProjIndices : register(t7, space0);
[[vk::binding(8, 0)]] Buffer<uint> srcWorldIndices : register(t8, space0);
[[vk::binding(9, 0)]] Buffer<uint> srcFogIndices : register(t9, space0);
[[vk::binding(10, 0)]] Buffer<uint> srcLightIndices : register(t10, space0);
[[vk::binding(11, 0)]] Buffer<uint> srcLightCounts : register(t11, space0);
[[vk::binding(12, 0)]] Buffer<uint> srcLookAtIndices : register(t12, space0);
// RSPViewport (24 bytes): float3 scale 0, float3 translate 12.
[[vk::binding(13, 0)]] ByteAddressBuffer rspViewportVector : register(t13, space0);
// RSPFog (8 bytes): float mul 0, float offset 4.
[[vk::binding(14, 0)]] ByteAddressBuffer rspFogVector : register(t14, space0);
// RSPLight (48 bytes): float3 posDir 0, col 12, colc 24; uint kc 36, kl 40, kq 44.
[[vk::binding(15, 0)]] ByteAddressBuffer rspLightVector : register(t15, space0);
// RSPLookAt (24 bytes): float3 x 0, y 12.
[[vk::binding(16, 0)]] ByteAddressBuffer rspLookAtVector : register(t16, space0);
[[vk::binding(17, 0)]] ByteAddressBuffer viewProjTransforms : register(t17, space0);
[[vk::binding(18, 0)]] ByteAddressBuffer worldTransforms : register(t18, space0);
[[vk::binding(19, 0)]] RWStructuredBuffer<float4> dstPos : register(u19, space0);
[[vk::binding(20, 0)]] RWStructuredBuffer<float2> dstTc : register(u20, space0);
[[vk::binding(21, 0)]] RWStructuredBuffer<float4> dstCol : register(u21, space0);

// The column-vector product W · (v, 0): the direction v carried by the
// transpose of the row-vector transform.
float3 transposedDirection(float4x4 W, float3 v) {
    return mul(W, float4(v, 0.0)).xyz;
}

float3 normalizedIfLong(float3 d) {
    const float len = length(d);
    return len > 0.0 ? d / len : d;
}

[numthreads(64, 1, 1)]
void CSMain(uint invocation : SV_DispatchThreadID) {
    RSP_VERTEX_PROLOGUE(invocation, i, dstPos, dstTc, dstCol);
    TYPED_EXTENT(srcPos);
    TYPED_EXTENT(srcVel);
    TYPED_EXTENT(srcTc);
    TYPED_EXTENT(srcTcVel);
    TYPED_EXTENT(srcCol);
    TYPED_EXTENT(srcNorm);
    TYPED_EXTENT(srcViewProjIndices);
    TYPED_EXTENT(srcWorldIndices);
    TYPED_EXTENT(srcFogIndices);
    TYPED_EXTENT(srcLightIndices);
    TYPED_EXTENT(srcLightCounts);
    TYPED_EXTENT(srcLookAtIndices);

    const uint viewProjIndex = TYPED_AT(srcViewProjIndices, i);
    const float4x4 VP = loadMatrix(viewProjTransforms, viewProjIndex);
    const float4x4 W = loadMatrix(worldTransforms, TYPED_AT(srcWorldIndices, i));
    const float3 n = float3(TYPED_AT(srcNorm, 4 * i), TYPED_AT(srcNorm, 4 * i + 1), TYPED_AT(srcNorm, 4 * i + 2)) / 127.0;
    const float3 pos = float3(TYPED_AT(srcPos, 3 * i), TYPED_AT(srcPos, 3 * i + 1), TYPED_AT(srcPos, 3 * i + 2));
    const float3 vel = float3(TYPED_AT(srcVel, 3 * i), TYPED_AT(srcVel, 3 * i + 1), TYPED_AT(srcVel, 3 * i + 2));
    const float3 p = pos - vel * (1.0 - gConstants.curFrameWeight);
    float4 clip = mul(mul(float4(p, 1.0), W), VP);

    // Fog into alpha.
    float alpha;
    const uint fogIndex = TYPED_AT(srcFogIndices, i);
    if (fogIndex > 0) {
        const uint at = clampIndex(fogIndex - 1, recordCount(rspFogVector, 8)) * 8;
        const float fogMul = asfloat(rspFogVector.Load(at));
        const float fogOffset = asfloat(rspFogVector.Load(at + 4));
        alpha = clamp((max(clip.z, 0.0) / clip.w * fogMul + fogOffset) / 255.0, 0.0, 1.0);
    } else {
        alpha = float(TYPED_AT(srcCol, 4 * i + 3)) / 255.0;
    }

    // Texture coordinates, generated from the normal when bit 0 is set.
    const uint lookAt = TYPED_AT(srcLookAtIndices, i);
    float2 tc = float2(TYPED_AT(srcTc, 2 * i), TYPED_AT(srcTc, 2 * i + 1));
    if ((lookAt & 1u) == 0) {
        tc -= float2(TYPED_AT(srcTcVel, 2 * i), TYPED_AT(srcTcVel, 2 * i + 1)) * (1.0 - gConstants.curFrameWeight);
    } else {
        const uint at = clampIndex(lookAt >> 2, recordCount(rspLookAtVector, 24)) * 24;
        const float3 dx = normalizedIfLong(transposedDirection(W, loadFloat3(rspLookAtVector, at)));
        const float3 dy = normalizedIfLong(transposedDirection(W, loadFloat3(rspLookAtVector, at + 12)));
        const float2 g = clamp(float2(dot(n, dx), dot(n, dy)), -1.0, 1.0);
        const float2 generated = (lookAt & 2u) != 0 ? acos(-g) * 325.949 : (g + 1.0) * 512.0;
        tc = tc * (1.0 / 65536.0) * generated;
    }

    // Lights: the vertex's last light is the ambient one.
    float3 rgb;
    const uint count = TYPED_AT(srcLightCounts, i);
    if (count == 0) {
        rgb = float3(TYPED_AT(srcCol, 4 * i), TYPED_AT(srcCol, 4 * i + 1), TYPED_AT(srcCol, 4 * i + 2)) / 255.0;
    } else {
        const uint lights = recordCount(rspLightVector, 48);
        const uint start = TYPED_AT(srcLightIndices, i);
        float3 acc = loadFloat3(rspLightVector, clampIndex(start + count - 1, lights) * 48 + 12);
        // Bounded by the array, so a huge count cannot loop for long.
        const uint directional = min(count - 1, lights);
        for (uint k = 0; k < directional; k++) {
            const uint at = clampIndex(start + k, lights) * 48;
            const float3 posDir = loadFloat3(rspLightVector, at);
            const float3 col = loadFloat3(rspLightVector, at + 12);
            const uint kc = rspLightVector.Load(at + 36);
            if (kc == 0) {
                const float3 d = normalizedIfLong(transposedDirection(W, posDir));
                acc += col * max(dot(n, d), 0.0);
            } else {
                const uint kl = rspLightVector.Load(at + 40);
                const uint kq = rspLightVector.Load(at + 44);
                const float3 w = mul(float4(pos, 1.0), W).xyz;
                const float3 delta = posDir - w;
                const float len = sqrt(delta.x * delta.x + delta.y * delta.y + 2.0 * delta.z * delta.z);
                const float3 u = len > 0.0 ? delta / len : delta;
                const float3 d = transposedDirection(W, u);
                const float ndl = clamp(dot(n, d) * 4.0, 0.0, 1.0);
                const float atten = 1.0 / (float(kc) / 16.0 + 0.5 + float(kl) / 32768.0 * len + float(kq) / 524288.0 * len * len);
                acc += col * ndl * frac(atten);
            }
        }
        rgb = min(acc, 1.0);
    }

    // Viewport.
    if (clip.w == 0.0) {
        clip.w = 0.000001;
    }
    const uint viewportAt = clampIndex(viewProjIndex, recordCount(rspViewportVector, 24)) * 24;
    const float3 scale = loadFloat3(rspViewportVector, viewportAt);
    const float3 translate = loadFloat3(rspViewportVector, viewportAt + 12);
    const float3 screen = clip.xyz / float3(clip.w, -clip.w, clip.w) * scale + translate;

    dstPos[i] = float4(screen, clip.w);
    dstTc[i] = tc;
    dstCol[i] = float4(rgb, alpha);
}
