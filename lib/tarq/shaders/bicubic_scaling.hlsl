// Rescales an image with four bilinear taps that approximate a bicubic filter.
struct BicubicCB {
    uint2 InputResolution;
    uint2 OutputResolution;
};

[[vk::push_constant]] ConstantBuffer<BicubicCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2, space0);
[[vk::binding(3, 0)]] SamplerState gSampler : register(s3, space0);

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    if (any(coord >= gConstants.OutputResolution)) {
        return;
    }
    const float2 size = float2(gConstants.OutputResolution);
    const float2 t0 = (float2(coord) - 0.5 + 0.386364) / size;
    const float2 t1 = (float2(coord) + 1.5 - 0.25) / size;
    const float4 s00 = gInput.SampleLevel(gSampler, float2(t0.x, t0.y), 0);
    const float4 s10 = gInput.SampleLevel(gSampler, float2(t1.x, t0.y), 0);
    const float4 s01 = gInput.SampleLevel(gSampler, float2(t0.x, t1.y), 0);
    const float4 s11 = gInput.SampleLevel(gSampler, float2(t1.x, t1.y), 0);
    gOutput[coord] = lerp(lerp(s11, s01, 0.916667), lerp(s10, s00, 0.916667), 0.916667);
}
