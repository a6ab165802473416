// Smooths a texture with four weighted taps whose weights depend on whether
// the texel lies in the interior, on an edge or in a corner.
struct TextureCB {
    uint2 TextureSize;
    float2 TexelSize;
};

[[vk::push_constant]] ConstantBuffer<TextureCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2, space0);
[[vk::binding(3, 0)]] SamplerState gSampler : register(s3, space0);

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    const uint W = gConstants.TextureSize.x;
    const uint H = gConstants.TextureSize.y;
    const float2 p = float2(coord);
    const float4 t0 = gInput.SampleLevel(gSampler, (p + float2(0.113017, 0.113017)) * gConstants.TexelSize, 0);
    const float4 t1 = gInput.SampleLevel(gSampler, (p + float2(1.5, 0.113017)) * gConstants.TexelSize, 0);
    const float4 t2 = gInput.SampleLevel(gSampler, (p + float2(0.113017, 1.5)) * gConstants.TexelSize, 0);
    const float4 t3 = gInput.Load(int3(coord + 1, 0));
    const uint x = coord.x;
    const uint y = coord.y;
    float4 w;
    if (x > 0 && x + 1 < W && y > 0 && y + 1 < H) w = float4(0.519827, 0.201164, 0.201164, 0.077847);
    else if (x == 0 && y == 0) w = float4(0.37579, 0.237227, 0.237227, 0.149756);
    else if (x + 1 == W && y == 0) w = float4(0.613017, 0, 0.386983, 0);
    else if (x == 0 && y + 1 == H) w = float4(0.613017, 0.386983, 0, 0);
    else if (x + 1 == W && y + 1 == H) w = float4(1, 0, 0, 0);
    else if (x == 0) w = float4(0.441979, 0.27901, 0.171038, 0.107972);
    else if (x + 1 == W) w = float4(0.72099, 0, 0.27901, 0);
    else if (y == 0) w = float4(0.441979, 0.171038, 0.27901, 0.107972);
    else w = float4(0.72099, 0.27901, 0, 0);
    gOutput[coord] = w.x * t0 + w.y * t1 + w.z * t2 + w.w * t3;
}
