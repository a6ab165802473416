// Downsamples a render target by averaging each block of input pixels.
struct BoxFilterCB {
    int2 Resolution;
    int2 ResolutionScale;
    int2 Misalignment;
};

[[vk::push_constant]] ConstantBuffer<BoxFilterCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInput : register(t1, space0);
[[vk::binding(2, 0)]] RWTexture2D<float4> gOutput : register(u2, space0);

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    uint2 outputSize;
    gOutput.GetDimensions(outputSize.x, outputSize.y);
    if (any(coord >= outputSize)) {
        return;
    }
    // Taps stay inside both the given resolution and the real input.
    uint2 inputSize;
    gInput.GetDimensions(inputSize.x, inputSize.y);
    const int2 last = min(gConstants.Resolution, int2(inputSize)) - 1;
    const int2 scale = max(gConstants.ResolutionScale, int2(1, 1));
    const int2 p = int2(coord);
    float4 sum = float4(0, 0, 0, 0);
    for (int j = 0; j < scale.y; j++) {
        for (int i = 0; i < scale.x; i++) {
            const int2 at = clamp(p * scale + int2(i, j) + gConstants.Misalignment, int2(0, 0), max(last, int2(0, 0)));
            sum += gInput.Load(int3(at, 0));
        }
    }
    gOutput[coord] = sum / float(scale.x * scale.y);
}
