// Shows a depth target as the colour image the console would see in its
// place: the 16-bit depth word read as RGBA5551. SAMPLES > 1 reads a
// multisampled depth and keeps the nearest sample.
#include "fb_common.hlsli"

#ifndef SAMPLES
#define SAMPLES 1
#endif

#if SAMPLES > 1
[[vk::binding(1, 0)]] Texture2DMS<float, SAMPLES> gInput : register(t1, space0);
#else
[[vk::binding(1, 0)]] Texture2D<float> gInput : register(t1, space0);
#endif

float expand5(uint c) {
    return float((c << 3) | (c >> 2)) / 255.0;
}

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const int2 pixel = int2(position.xy);
#if SAMPLES > 1
    float depth = 1.0;
    for (uint i = 0; i < SAMPLES; i++) {
        depth = min(depth, gInput.Load(pixel, i));
    }
#else
    const float depth = gInput.Load(int3(pixel, 0));
#endif
    const uint v = FloatToDepth16(depth);
    return float4(expand5((v >> 11) & 31u), expand5((v >> 6) & 31u), expand5((v >> 1) & 31u), float(v & 1u));
}
