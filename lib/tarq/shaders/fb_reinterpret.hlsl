// Reads an image as another pixel format, as the console does when a
// framebuffer is used with a different size or format than it was drawn.
#include "fb_common.hlsli"

struct FbReinterpretCB {
    uint2 resolution;
    float sampleScale;
    uint srcSiz;
    uint srcFmt;
    uint dstSiz;
    uint dstFmt;
    uint tlutFormat;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint2 ditherOffset;
    uint usesHDR;
};

[[vk::push_constant]] ConstantBuffer<FbReinterpretCB> gConstants;
[[vk::binding(1, 0)]] Texture2D<float4> gInputColor : register(t1, space0);
[[vk::binding(2, 0)]] Texture1D<uint> gInputTLUT : register(t2, space0);
[[vk::binding(3, 0)]] RWTexture2D<float4> gOutput : register(u3, space0);

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    if (any(coord >= gConstants.resolution)) {
        return;
    }
    uint2 outputSize;
    gOutput.GetDimensions(outputSize.x, outputSize.y);
    if (any(coord >= outputSize)) {
        return;
    }
    // A sample scale or resolution past the source reads its last texel.
    uint2 inputSize;
    gInputColor.GetDimensions(inputSize.x, inputSize.y);
    const int2 source = clamp(int2(floor(coord.x * gConstants.sampleScale), coord.y), int2(0, 0), int2(max(inputSize, 1u)) - 1);
    const float4 c = gInputColor.Load(int3(source, 0));
    const bool oddColumn = (coord.x & 1u) != 0;
    float4 result = c;
    if (gConstants.srcFmt == 0 && gConstants.srcSiz == 2 && gConstants.dstSiz == 1 && gConstants.tlutFormat > 0) {
        // A 16-bit RGBA image read as 8-bit palette indices.
        const uint2 p = coord + gConstants.ditherOffset;
        const uint seed = initRand(gConstants.ditherRandomSeed, p.y * gConstants.resolution.x + p.x, 16);
        const uint dither = DitherPatternValue(gConstants.ditherPattern, p, seed);
        const uint v = Float4ToRGBA16(c, dither, gConstants.usesHDR != 0);
        const uint indexByte = (v >> (8 * (1 - (coord.x % 2)))) & 255u;
        const uint address = 2048 + indexByte * 8;
        const uint entry = (gInputTLUT.Load(int2(address & 4095u, 0)) << 8) | gInputTLUT.Load(int2((address + 1) & 4095u, 0));
        const uint tlutType = gConstants.tlutFormat - 1;
        if (tlutType == 0x8000) {
            result = RGBA16ToFloat4(entry);
        } else if (tlutType == 0xC000) {
            result = float4(float(entry >> 8).xxx / 255.0, float(entry & 255u) / 255.0);
        } else {
            result = float4(0, 0, 0, 1);
        }
    } else if (gConstants.srcSiz == 1 && gConstants.dstSiz == 1 && (gConstants.dstFmt == 2 || gConstants.dstFmt == 4)) {
        result = float(FloatToUINT8(oddColumn ? c.g : c.r)).xxxx / 255.0;
    } else if (gConstants.srcSiz == 1 && gConstants.dstSiz == 1 && gConstants.dstFmt == 3) {
        const uint b = FloatToUINT8(oddColumn ? c.g : c.r);
        const uint i = b >> 4;
        const uint a = b & 15u;
        result = float4(float((i << 4) | i).xxx / 255.0, float((a << 4) | a) / 255.0);
    } else if (gConstants.srcFmt == 0 && gConstants.srcSiz == 2 && gConstants.dstFmt == 3 && gConstants.dstSiz == 2) {
        const uint4 q = uint4(round(clamp(c * 1023.0, 0.0, 1023.0)));
        const uint packed = (q.r << 22) | (q.g << 12) | (q.b << 2) | (q.a > 0 ? 3u : 0u);
        result = float4(float(packed >> 16).xxx / 65535.0, float(packed & 0xFFFFu) / 65535.0);
    }
    gOutput[coord] = result;
}
