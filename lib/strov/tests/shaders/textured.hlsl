// A textured triangle: positions from a vertex buffer, depth and a colour
// factor from push constants, texels from the first of two textures.
struct PushConstants {
    float4 color;
    float depth;
};
[[vk::push_constant]] ConstantBuffer<PushConstants> pc;

[[vk::binding(0, 0)]] SamplerState gSampler;
[[vk::binding(1, 0)]] Texture2D gTextures[2];

struct VSOutput {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

VSOutput VSMain(float2 position : POSITION) {
    VSOutput output;
    output.position = float4(position, pc.depth, 1.0);
    output.uv = position * 0.5 + 0.5;
    return output;
}

float4 PSMain(VSOutput input) : SV_Target0 {
    return gTextures[0].Sample(gSampler, input.uv) * pc.color;
}
