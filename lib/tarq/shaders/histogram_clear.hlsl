// Zeroes the luminance histogram's counters.
[[vk::binding(0, 0)]] RWByteAddressBuffer LuminanceHistogram : register(u0, space0);

[numthreads(8, 8, 1)]
void CSMain(uint groupIndex : SV_GroupIndex) {
    LuminanceHistogram.Store(groupIndex * 4, 0);
}
