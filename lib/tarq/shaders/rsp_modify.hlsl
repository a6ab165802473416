// The console's vertex-modify command on screen positions: x and y in
// quarter pixels, or z in 16.16.
struct RSPModifyCB {
    uint modifyCount;
};

[[vk::push_constant]] ConstantBuffer<RSPModifyCB> gConstants;
[[vk::binding(1, 0)]] Buffer<uint> srcModifyPos : register(t1, space0);
[[vk::binding(2, 0)]] RWStructuredBuffer<float4> screenPos : register(u2, space0);

[numthreads(64, 1, 1)]
void CSMain(uint k : SV_DispatchThreadID) {
    if (k >= gConstants.modifyCount) {
        return;
    }
    const uint a = srcModifyPos[2 * k];
    const uint b = srcModifyPos[2 * k + 1];
    const uint vertex = a >> 1;
    uint count;
    uint stride;
    screenPos.GetDimensions(count, stride);
    if (vertex >= count) {
        return;
    }
    if ((a & 1u) != 0) {
        screenPos[vertex].z = float(b) / 65536.0;
    } else {
        screenPos[vertex].x = float(int(b) >> 16) * 0.25;
        screenPos[vertex].y = float(int(b << 16) >> 16) * 0.25;
    }
}
