// Composes the ray-traced light buffers over the diffuse colour.
[[vk::binding(0, 0)]] SamplerState gSampler : register(s0, space0);
[[vk::binding(2, 0)]] Texture2D<float4> gDiffuse : register(t2, space0);
[[vk::binding(3, 0)]] Texture2D<float4> gDirectLight : register(t3, space0);
[[vk::binding(4, 0)]] Texture2D<float4> gIndirectLight : register(t4, space0);
[[vk::binding(5, 0)]] Texture2D<float4> gReflection : register(t5, space0);
[[vk::binding(6, 0)]] Texture2D<float4> gRefraction : register(t6, space0);
[[vk::binding(7, 0)]] Texture2D<float4> gTransparent : register(t7, space0);

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float4 d = gDiffuse.Sample(gSampler, uv);
    const float3 gammaDiffuse = pow(max(d.rgb, 0.0), 0.454545);
    if (d.a <= 0.000001) {
        return float4(gammaDiffuse, 1.0);
    }
    const float3 light = gDirectLight.Sample(gSampler, uv).rgb + gIndirectLight.Sample(gSampler, uv).rgb;
    const float3 lit = pow(max(d.rgb * light, 0.0), 0.454545);
    const float3 rgb = lerp(gammaDiffuse, lit, d.a) + gReflection.Sample(gSampler, uv).rgb +
                       gRefraction.Sample(gSampler, uv).rgb + gTransparent.Sample(gSampler, uv).rgb;
    return float4(rgb, 1.0);
}
