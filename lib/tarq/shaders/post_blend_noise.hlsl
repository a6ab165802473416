// The post-blend noise programs, drawn once more over a call that asks for
// it: the colour is added (NOISE_ADD) or subtracted by the pipeline's blend,
// scaled by the frame's dither noise strength.
#include "raster_common.hlsli"

struct FrameParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
};

[[vk::binding(1, 0)]] ConstantBuffer<FrameParams> FrParams : register(b1, space0);

float noise(float2 position, uint frame) {
    const uint2 p = uint2(position);
    uint h = p.x * 0x8da6b343u ^ p.y * 0xd8163841u ^ frame * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xFFFFu) / 65535.0;
}

// The raster vertex program's outputs, so that the interfaces match; the
// coverage of the call is all the noise needs of them.
float4 PSMain(float4 vertexPosition : SV_Position, [[vk::location(0)]] float2 vertexUV : TEXCOORD,
              [[vk::location(1)]] float4 vertexSmoothColor : COLOR0,
              [[vk::location(2)]] nointerpolation float4 vertexFlatColor : COLOR1) : SV_Target0 {
    float n = noise(vertexPosition.xy, FrParams.frameCount) * FrParams.ditherNoiseStrength / 255.0;
    // Colours are never negative; the texture coordinate only stands in.
    n *= vertexSmoothColor.a + vertexFlatColor.a >= 0.0 ? 1.0 : saturate(vertexUV.x);
#ifdef NOISE_NEGATIVE
    return float4(n.xxx * 0.5, 0.0);
#elif defined(NOISE_SUB)
    return float4(n.xxx, 0.0);
#else
    return float4(n.xxx, 0.0);
#endif
}
