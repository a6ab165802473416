// Copies a texture region into a render target; SAMPLES > 1 averages the
// samples of a multisampled source (the resolve without device support).
#ifndef SAMPLES
#define SAMPLES 1
#endif

struct TextureCopyCB {
    float2 uvScroll;
    float2 uvScale;
};

[[vk::push_constant]] ConstantBuffer<TextureCopyCB> gConstants;
#if SAMPLES > 1
[[vk::binding(1, 0)]] Texture2DMS<float4, SAMPLES> gInput : register(t1, space0);
#else
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
#endif

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    uint2 size;
#if SAMPLES > 1
    uint samples;
    gInput.GetDimensions(size.x, size.y, samples);
#else
    gInput.GetDimensions(size.x, size.y);
#endif
    // A scroll or scale past the source reads its edge.
    const int2 pixel = clamp(int2(uv * gConstants.uvScale + gConstants.uvScroll), int2(0, 0), int2(max(size, 1u)) - 1);
#if SAMPLES > 1
    float4 sum = float4(0, 0, 0, 0);
    for (uint i = 0; i < SAMPLES; i++) {
        sum += gInput.Load(pixel, i);
    }
    return sum * (1.0 / SAMPLES);
#else
    return gInput.Load(int3(pixel, 0));
#endif
}
