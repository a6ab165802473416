// Shows one of the ray tracer's buffers, chosen by the visualisation mode.
#include "fb_common.hlsli"
#include "raytracing_params.hlsli"

[[vk::binding(25, 0)]] ConstantBuffer<RaytracingParams> RtParams : register(b25, space0);
[[vk::binding(46, 0)]] RWTexture2D<float4> gShadingPosition : register(u46, space0);
[[vk::binding(47, 0)]] RWTexture2D<float4> gShadingNormal : register(u47, space0);
[[vk::binding(48, 0)]] RWTexture2D<float4> gShadingSpecular : register(u48, space0);
[[vk::binding(49, 0)]] RWTexture2D<float4> gDiffuse : register(u49, space0);
[[vk::binding(50, 0)]] RWTexture2D<int> gInstanceId : register(u50, space0);
[[vk::binding(51, 0)]] RWTexture2D<float4> gDirectLightAccum : register(u51, space0);
[[vk::binding(52, 0)]] RWTexture2D<float4> gIndirectLightAccum : register(u52, space0);
[[vk::binding(53, 0)]] RWTexture2D<float4> gReflection : register(u53, space0);
[[vk::binding(54, 0)]] RWTexture2D<float4> gRefraction : register(u54, space0);
[[vk::binding(55, 0)]] RWTexture2D<float4> gTransparent : register(u55, space0);
[[vk::binding(56, 0)]] RWTexture2D<float2> gFlow : register(u56, space0);
[[vk::binding(57, 0)]] RWTexture2D<float> gReactiveMask : register(u57, space0);
[[vk::binding(58, 0)]] RWTexture2D<float> gLockMask : register(u58, space0);
[[vk::binding(60, 0)]] RWTexture2D<float> gDepth : register(u60, space0);
[[vk::binding(65, 0)]] RWTexture2D<float4> gFilteredDirectLight : register(u65, space0);
[[vk::binding(66, 0)]] RWTexture2D<float4> gFilteredIndirectLight : register(u66, space0);

float3 gammaOf(float3 c) {
    return pow(max(c, 0.0), 0.454545);
}

float segmentDistance(float2 p, float2 a, float2 b) {
    const float2 ab = b - a;
    const float len2 = dot(ab, ab);
    if (len2 <= 0.0) {
        return length(p - a);
    }
    const float t = clamp(dot(p - a, ab) / len2, 0.0, 1.0);
    return length(p - (a + ab * t));
}

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float2 p = uv * RtParams.resolution.xy;
    const uint2 pixel = uint2(p);
    switch (RtParams.visualizationMode) {
    case 1: return float4(gShadingPosition[pixel].rgb, 1);
    case 2: return float4(gShadingNormal[pixel].rgb * 0.5 + 0.5, 1);
    case 3: return float4(gShadingSpecular[pixel].rgb, 1);
    case 4: return float4(gammaOf(gDiffuse[pixel].rgb), 1);
    case 5: {
        const int id = gInstanceId[pixel].x;
        if (id < 0) {
            return float4(0, 0, 0, 0);
        }
        uint state = initRand(uint(id), 0, 16);
        float3 rgb;
        state = state * 1664525u + 1013904223u;
        rgb.r = float(state & 0xFFFFFFu) / 16777216.0;
        state = state * 1664525u + 1013904223u;
        rgb.g = float(state & 0xFFFFFFu) / 16777216.0;
        state = state * 1664525u + 1013904223u;
        rgb.b = float(state & 0xFFFFFFu) / 16777216.0;
        return float4(rgb, 1);
    }
    case 6: return float4(gammaOf(gDirectLightAccum[pixel].rgb), 1);
    case 7: return float4(gammaOf(gFilteredDirectLight[pixel].rgb), 1);
    case 8: return float4(gammaOf(gIndirectLightAccum[pixel].rgb), 1);
    case 9: return float4(gammaOf(gFilteredIndirectLight[pixel].rgb), 1);
    case 10: return float4(gReflection[pixel].rgb, 1);
    case 11: return float4(gRefraction[pixel].rgb, 1);
    case 12: return float4(gTransparent[pixel].rgb, 1);
    case 13: {
        const float2 centre = floor(p / 32.0) * 32.0 + 16.0;
        const float2 end = centre + gFlow[uint2(round(centre))].xy;
        return segmentDistance(p, centre, end) < 1.0 ? float4(1, 1, 1, 1) : float4(0, 0, 0, 0);
    }
    case 14: return float4(gReactiveMask[pixel].xxx, 1);
    case 15: return float4(gLockMask[pixel].xxx, 1);
    case 16: return float4(gDepth[pixel].xxx, 1);
    default: return float4(0.5, 0.5, 0.5, 1);
    }
}
