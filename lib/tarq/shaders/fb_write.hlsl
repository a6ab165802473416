// Writes GPU images back into RDRAM framebuffer words: colour formats with
// the console's dithering, or (DEPTH) the 16-bit depth encoding, from sample
// 0 of a multisampled depth image with MULTISAMPLED.
#include "fb_common.hlsli"
#include "fb_constants.hlsli"

[[vk::binding(1, 0)]] RWBuffer<uint> gOutput : register(u1, space0);
#if defined(MULTISAMPLED)
[[vk::binding(0, 1)]] Texture2DMS<float> gInput : register(t0, space1);
#elif defined(DEPTH)
[[vk::binding(0, 1)]] Texture2D<float> gInput : register(t0, space1);
#else
[[vk::binding(0, 1)]] Texture2D<float4> gInput : register(t0, space1);
#endif

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    if (any(coord >= gConstants.resolution)) {
        return;
    }
    const uint2 p = gConstants.offset + coord;
    const uint index = p.y * gConstants.resolution.x + p.x;
    // What lies past the image is not read, and nothing is written past
    // the RDRAM the buffer holds.
    uint2 size;
#if defined(MULTISAMPLED)
    uint samples;
    gInput.GetDimensions(size.x, size.y, samples);
#else
    gInput.GetDimensions(size.x, size.y);
#endif
    uint words;
    gOutput.GetDimensions(words);
    if (any(p >= size) || index >= words) {
        return;
    }
#if defined(MULTISAMPLED)
    gOutput[index] = EndianSwapUINT16(FloatToDepth16(gInput.Load(int2(p), 0)));
#elif defined(DEPTH)
    gOutput[index] = EndianSwapUINT16(FloatToDepth16(gInput.Load(int3(p, 0))));
#else
    const float4 c = gInput.Load(int3(p, 0));
    const uint seed = initRand(gConstants.ditherRandomSeed, index, 16);
    const uint dither = DitherPatternValue(gConstants.ditherPattern, p, seed);
    const uint word = Float4ToUINT(c, gConstants.siz, gConstants.fmt, (p.x & 1u) != 0, dither, gConstants.usesHDR != 0);
    gOutput[index] = EndianSwapUINT(word, gConstants.siz);
#endif
}
