// The post-blend noise programs, drawn once more over a call that asks for
// it: the pipeline adds (NOISE_ADD) or subtracts the colour, scaled by the
// frame's dither noise strength in 8-bit steps, and keeps the stored alpha.
// The add and subtract passes draw independent noise, so that together they
// leave the picture's average alone; the negative pass only darkens.
#include "raster_common.hlsli"

float4 PSMain(float4 vertexPosition : SV_Position, [[vk::location(0)]] float2 vertexUV : TEXCOORD,
              [[vk::location(1)]] float4 vertexSmoothColor : COLOR0,
              [[vk::location(2)]] nointerpolation float4 vertexFlatColor : COLOR1) : SV_Target0 {
#ifdef NOISE_SUB
    const uint salt = 3u;
#else
    const uint salt = 2u;
#endif
    const float n = pixelNoise(vertexPosition.xy, FrParams.frameCount, salt) * FrParams.ditherNoiseStrength / 255.0;
    return float4(n.xxx, 0.0);
}
