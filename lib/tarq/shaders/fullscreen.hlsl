// One triangle that covers the whole target, with uv (0, 0) at its top left;
// drawn as three vertices without a vertex buffer. The Vulkan build inverts y.
struct VSOutput {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

VSOutput VSMain(uint v : SV_VertexID) {
    VSOutput output;
    output.uv = float2(v == 2 ? 2.0 : 0.0, v == 1 ? 2.0 : 0.0);
    output.position = float4(output.uv.x * 2.0 - 1.0, 1.0 - output.uv.y * 2.0, 1.0, 1.0);
    return output;
}
