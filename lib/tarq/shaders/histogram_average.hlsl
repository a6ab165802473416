// Turns the luminance histogram into an eye-adapted average luminance,
// moving the previous value towards the new one over time.
struct HistogramAverageCB {
    uint pixelCount;
    float minLuminance;
    float luminanceRange;
    float timeDelta;
    float tau;
};

[[vk::push_constant]] ConstantBuffer<HistogramAverageCB> gConstants;
[[vk::binding(1, 0)]] ByteAddressBuffer LuminanceHistogram : register(t1, space0);
[[vk::binding(2, 0)]] RWTexture2D<float> LuminanceOutput : register(u2, space0);

groupshared float HistogramShared[64];

[numthreads(8, 8, 1)]
void CSMain(uint groupIndex : SV_GroupIndex) {
    const uint count = LuminanceHistogram.Load(groupIndex * 4);
    HistogramShared[groupIndex] = float(count) * float(groupIndex);
    GroupMemoryBarrierWithGroupSync();
    for (uint stride = 32; stride > 0; stride >>= 1) {
        if (groupIndex < stride) {
            HistogramShared[groupIndex] += HistogramShared[groupIndex + stride];
        }
        GroupMemoryBarrierWithGroupSync();
    }
    if (groupIndex == 0) {
        const uint black = LuminanceHistogram.Load(0);
        const float lit = float(max(int(gConstants.pixelCount) - int(black), 1));
        const float averageBin = HistogramShared[0] / lit - 1.0;
        const float luminance = averageBin * (1.0 / 62.0) * gConstants.luminanceRange + gConstants.minLuminance;
        float previous = LuminanceOutput[uint2(0, 0)];
        if (isinf(previous) || isnan(previous)) {
            previous = 1.0;
        }
        const float adapted = previous + (luminance - previous) * (1.0 - exp(-gConstants.timeDelta * gConstants.tau));
        LuminanceOutput[uint2(0, 0)] = max(adapted, 0.000001);
    }
}
