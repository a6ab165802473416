// Writes base + index into each element of a storage buffer.
struct PushConstants {
    uint base;
};
[[vk::push_constant]] ConstantBuffer<PushConstants> pc;

[[vk::binding(0, 0)]] RWStructuredBuffer<uint> gOutput;

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    gOutput[id.x] = pc.base + id.x;
}
