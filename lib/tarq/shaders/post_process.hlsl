// Motion blur along the flow and tone mapping by the adapted luminance.
#include "raytracing_params.hlsli"

[[vk::binding(0, 0)]] ConstantBuffer<RaytracingParams> RtParams : register(b0, space0);
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
[[vk::binding(2, 0)]] Texture2D<float4> gFlow : register(t2, space0);
[[vk::binding(3, 0)]] Texture2D<float> gLumaAvg : register(t3, space0);
[[vk::binding(4, 0)]] SamplerState gSampler : register(s4, space0);

float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    float4 c;
    const float2 f = gFlow.Sample(gSampler, uv).xy / RtParams.resolution.xy;
    if (RtParams.motionBlurStrength > 0 && RtParams.motionBlurSamples > 0 && length(f) > 0.000001) {
        c = float4(0, 0, 0, 0);
        const uint samples = min(RtParams.motionBlurSamples, 64u);
        for (uint k = 0; k < samples; k++) {
            const float2 at = uv - f * RtParams.motionBlurStrength * 0.5 + f * k * RtParams.motionBlurStrength / samples;
            c += gInput.Sample(gSampler, clamp(at, 0.0, 1.0));
        }
        c /= samples;
    } else {
        c = gInput.Sample(gSampler, uv);
    }
    c = max(c, 0.0);
    const float3 rgb = (c.rgb * RtParams.tonemapExposure / gLumaAvg.Load(int3(0, 0, 0)) - RtParams.tonemapBlack) /
                       (RtParams.tonemapWhite - RtParams.tonemapBlack);
    return clamp(float4(rgb, c.a), 0.0, 1.0);
}
