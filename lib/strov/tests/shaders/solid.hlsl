// One colour from push constants; positions from a vertex buffer.
struct PushConstants {
    float4 color;
};
[[vk::push_constant]] ConstantBuffer<PushConstants> pc;

float4 VSMain(float2 position : POSITION) : SV_Position {
    return float4(position, 0.0, 1.0);
}

float4 PSMain() : SV_Target0 {
    return pc.color;
}
