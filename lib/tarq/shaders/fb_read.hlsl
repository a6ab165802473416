// Uploads RDRAM framebuffer words into colour or depth images. The changes
// form compares against the previous upload and marks only what differs;
// READ_ALL decodes every pixel.
#include "fb_common.hlsli"
#include "fb_constants.hlsli"

[[vk::binding(1, 0)]] Buffer<uint> gNewInput : register(t1, space0);
[[vk::binding(2, 0)]] Buffer<uint> gCurInput : register(t2, space0);
[[vk::binding(3, 0)]] RWStructuredBuffer<uint> gOutputCount : register(u3, space0);
[[vk::binding(0, 1)]] RWTexture2D<float4> gOutputChangeColor : register(u0, space1);
[[vk::binding(1, 1)]] RWTexture2D<float> gOutputChangeDepth : register(u1, space1);
[[vk::binding(2, 1)]] RWTexture2D<uint> gOutputChangeBoolean : register(u2, space1);

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    if (any(coord >= gConstants.resolution)) {
        return;
    }
    const uint index = coord.y * gConstants.resolution.x + coord.x;
    const uint2 pixel = gConstants.offset + coord;
    // Words past the uploaded RDRAM and pixels past the images are left
    // alone, whatever offset and resolution the frame pipeline was given.
    uint newCount;
    gNewInput.GetDimensions(newCount);
    uint2 markSize;
    gOutputChangeBoolean.GetDimensions(markSize.x, markSize.y);
    if (index >= newCount || any(pixel >= markSize)) {
        return;
    }
    const uint newWord = gNewInput[index];
#ifndef READ_ALL
    uint curCount;
    gCurInput.GetDimensions(curCount);
    if (index < curCount && newWord == gCurInput[index]) {
        gOutputChangeBoolean[pixel] = 0;
        return;
    }
#endif
    const uint word = EndianSwapUINT(newWord, gConstants.siz);
    uint2 size;
    if (gConstants.fmt == 5) {
        gOutputChangeDepth.GetDimensions(size.x, size.y);
        if (any(pixel >= size)) {
            return;
        }
        gOutputChangeDepth[pixel] = Depth16ToFloat(word);
    } else {
        gOutputChangeColor.GetDimensions(size.x, size.y);
        if (any(pixel >= size)) {
            return;
        }
        gOutputChangeColor[pixel] = UINTToFloat4(word, gConstants.siz, gConstants.fmt);
    }
    gOutputChangeBoolean[pixel] = 1;
#ifndef READ_ALL
    InterlockedAdd(gOutputCount[0], 1);
#endif
}
