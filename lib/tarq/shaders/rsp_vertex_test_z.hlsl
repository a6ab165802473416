// The console's vertex depth test: when the depth already drawn at a vertex
// is in front of it (or equal), its faces collapse to that one vertex.
// MULTISAMPLED reads sample 0 of a multisampled depth.
struct RSPVertexTestZCB {
    float2 resolutionScale;
    uint vertexIndex;
    uint srcIndexStart;
    uint dstIndexStart;
    uint indexCount;
};

[[vk::push_constant]] ConstantBuffer<RSPVertexTestZCB> gConstants;
[[vk::binding(1, 0)]] StructuredBuffer<float4> screenPos : register(t1, space0);
[[vk::binding(2, 0)]] StructuredBuffer<uint> srcFaceIndices : register(t2, space0);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> dstFaceIndices : register(u3, space0);
#ifdef MULTISAMPLED
[[vk::binding(2, 1)]] Texture2DMS<float> gBackgroundDepth : register(t2, space1);
#else
[[vk::binding(2, 1)]] Texture2D<float> gBackgroundDepth : register(t2, space1);
#endif

[numthreads(1, 1, 1)]
void CSMain() {
    uint positions;
    uint stride;
    screenPos.GetDimensions(positions, stride);
    const float4 s = screenPos[min(gConstants.vertexIndex, max(positions, 1u) - 1u)];
    uint width;
    uint height;
#ifdef MULTISAMPLED
    uint samples;
    gBackgroundDepth.GetDimensions(width, height, samples);
    const int2 pixel = clamp(int2(s.xy * gConstants.resolutionScale), int2(0, 0), int2(width, height) - 1);
    const float z = gBackgroundDepth.Load(pixel, 0);
#else
    gBackgroundDepth.GetDimensions(width, height);
    const int2 pixel = clamp(int2(s.xy * gConstants.resolutionScale), int2(0, 0), int2(width, height) - 1);
    const float z = gBackgroundDepth.Load(int3(pixel, 0));
#endif
    const bool hidden = z <= s.z;
    uint srcCount;
    uint dstCount;
    srcFaceIndices.GetDimensions(srcCount, stride);
    dstFaceIndices.GetDimensions(dstCount, stride);
    for (uint k = 0; k < gConstants.indexCount; k++) {
        const uint dst = gConstants.dstIndexStart + k;
        if (dst >= dstCount) {
            break;
        }
        dstFaceIndices[dst] = hidden ? gConstants.vertexIndex
                                     : srcFaceIndices[min(gConstants.srcIndexStart + k, max(srcCount, 1u) - 1u)];
    }
}
