// Reads every texel of one mip level as the shaders see it (block formats
// decoded by the device) and writes it as RGBA8, so a test can compare a
// level with what a reference decoder makes of the same file.
struct ProbeConstants {
    uint level;
    uint width;
    uint height;
};
[[vk::push_constant]] ConstantBuffer<ProbeConstants> gConstants;

[[vk::binding(0, 0)]] Texture2D<float4> gSource;
// Red in the low byte, alpha in the high one.
[[vk::binding(1, 0)]] RWStructuredBuffer<uint> gOutput;

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.width || id.y >= gConstants.height) {
        return;
    }
    const uint4 c = uint4(round(saturate(gSource.Load(int3(id.xy, gConstants.level))) * 255.0));
    gOutput[id.y * gConstants.width + id.x] = c.r | (c.g << 8) | (c.b << 16) | (c.a << 24);
}
