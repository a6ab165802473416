// Puts the console's displayed framebuffer on the screen: the part of the
// texture the video resolution covers, scaled to the target, black beyond it.
// PIXEL_SCALING keeps texel edges sharp and blends only across one screen
// pixel.
struct VideoInterfaceCB {
    float2 videoResolution;
    float2 textureResolution;
    float gamma;
};

[[vk::push_constant]] ConstantBuffer<VideoInterfaceCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
[[vk::binding(2, 0)]] SamplerState gSampler : register(s2, space0);

float4 videoOutput(float2 uv) {
    const float2 extent = gConstants.videoResolution / gConstants.textureResolution;
    const float2 half = 0.5 / gConstants.textureResolution;
    float4 c = gInput.SampleLevel(gSampler, clamp(uv, half, extent - half), 0);
    c = pow(c, gConstants.gamma);
    const float2 outside = step(extent, uv);
    return float4(c.rgb * max(1.0 - outside.x - outside.y, 0.0), 1.0);
}

float4 PSMain(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target {
#ifdef PIXEL_SCALING
    const float2 p = texCoord * gConstants.videoResolution;
    const float2 centre = floor(p + 0.5);
    const float2 q = clamp((p - centre) / fwidth(p) + centre, centre - 0.5, centre + 0.5);
    return videoOutput(q / gConstants.textureResolution);
#else
    return videoOutput(texCoord * gConstants.videoResolution / gConstants.textureResolution);
#endif
}
