// Counts the pixels of an HDR image into 64 luminance bins; bin 0 holds the
// black ones.
struct LuminanceHistogramCB {
    uint inputWidth;
    uint inputHeight;
    float minLuminance;
    float oneOverLuminanceRange;
};

[[vk::push_constant]] ConstantBuffer<LuminanceHistogramCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> HDRTexture : register(t1, space0);
[[vk::binding(2, 0)]] RWByteAddressBuffer LuminanceHistogram : register(u2, space0);

groupshared uint HistogramShared[64];

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID, uint groupIndex : SV_GroupIndex) {
    HistogramShared[groupIndex] = 0;
    GroupMemoryBarrierWithGroupSync();
    if (coord.x < gConstants.inputWidth && coord.y < gConstants.inputHeight) {
        const float luminance = dot(HDRTexture.Load(int3(coord, 0)).rgb, float3(0.2127, 0.7152, 0.0722));
        uint bin = 0;
        if (luminance >= 0.000001) {
            bin = 1 + uint(clamp((luminance - gConstants.minLuminance) * gConstants.oneOverLuminanceRange, 0.0, 1.0) * 62.0);
        }
        InterlockedAdd(HistogramShared[bin], 1);
    }
    GroupMemoryBarrierWithGroupSync();
    LuminanceHistogram.InterlockedAdd(groupIndex * 4, HistogramShared[groupIndex]);
}
