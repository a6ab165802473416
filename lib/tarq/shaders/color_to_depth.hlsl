// Fills a depth target from a colour image that holds depth words as
// RGBA5551, as the console does when it draws into its depth buffer as a
// colour image. SAMPLES > 1 reads every sample and keeps the nearest depth.
#include "fb_common.hlsli"

#ifndef SAMPLES
#define SAMPLES 1
#endif

struct RenderTargetCopyCB {
    uint usesHDR;
};

[[vk::push_constant]] ConstantBuffer<RenderTargetCopyCB> gConstants;
#if SAMPLES > 1
[[vk::binding(1, 0)]] Texture2DMS<float4, SAMPLES> gInput : register(t1, space0);
#else
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
#endif

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0, out float depth : SV_Depth) : SV_Target {
    const int2 pixel = int2(position.xy);
#if SAMPLES > 1
    depth = 1.0;
    for (uint i = 0; i < SAMPLES; i++) {
        depth = min(depth, Depth16ToFloat(Float4ToRGBA16(gInput.Load(pixel, i), 0, gConstants.usesHDR != 0)));
    }
#else
    depth = Depth16ToFloat(Float4ToRGBA16(gInput.Load(int3(pixel, 0)), 0, gConstants.usesHDR != 0));
#endif
    return float4(0, 0, 0, 0);
}
