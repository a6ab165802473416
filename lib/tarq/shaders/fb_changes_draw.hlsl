// Draws the pixels an upload changed into a render target: colours, or with
// DEPTH the depths, discarding every pixel the upload left alone.
struct FbChangesDrawCommonCB {
    uint2 Resolution;
};

[[vk::push_constant]] ConstantBuffer<FbChangesDrawCommonCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gColor : register(t1, space0);
[[vk::binding(2, 0)]] Texture2D<float> gDepth : register(t2, space0);
[[vk::binding(3, 0)]] Texture2D<uint> gBoolean : register(t3, space0);

// A pixel past the change marks was not uploaded.
bool changed(int2 pixel) {
    uint2 size;
    gBoolean.GetDimensions(size.x, size.y);
    return all(uint2(pixel) < size) && gBoolean.Load(int3(pixel, 0)) != 0;
}

#ifdef DEPTH
float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0, out float depth : SV_Depth) : SV_Target {
    const int2 pixel = int2(uint2(uv * gConstants.Resolution));
    if (!changed(pixel)) {
        discard;
    }
    depth = gDepth.Load(int3(pixel, 0)).x;
    return float4(0, 0, 0, 0);
}
#else
float4 PSMain(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const int2 pixel = int2(uint2(uv * gConstants.Resolution));
    if (!changed(pixel)) {
        discard;
    }
    return gColor.Load(int3(pixel, 0));
}
#endif
