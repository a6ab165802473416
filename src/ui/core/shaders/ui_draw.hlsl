// The UI's one program: the engine's vertices through a 4x4 transform
// after their translation, the texture at level 0 times the vertex colour.
// The SPIR-V build turns clip-space y over, so that y = 1 is the top on
// every back end.
struct DrawConstants {
    column_major float4x4 transform;
    float2 translation;
};

// The vertex stage's one constant block (b0 where constants have registers).
[[vk::push_constant]] ConstantBuffer<DrawConstants> constants;
[[vk::binding(1, 0)]] SamplerState uiSampler : register(s1, space0);
[[vk::binding(2, 1)]] Texture2D<float4> uiTexture : register(t2, space1);

struct VertexInput {
    float2 position : POSITION;
    float4 color : COLOR;
    float2 uv : TEXCOORD;
};

struct VertexOutput {
    float4 position : SV_Position;
    float4 color : COLOR;
    float2 uv : TEXCOORD;
};

VertexOutput VSMain(VertexInput input) {
    VertexOutput output;
    output.position = mul(constants.transform, float4(input.position + constants.translation, 0.0, 1.0));
    output.color = input.color;
    output.uv = input.uv;
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target0 {
    return uiTexture.SampleLevel(uiSampler, input.uv, 0.0) * input.color;
}
