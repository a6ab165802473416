// Conversions between the console's framebuffer words and GPU colours and
// depths, the console's dither patterns and the random seed hash; shared by
// every program that moves pixels between RDRAM and images.
#ifndef FB_COMMON_HLSLI
#define FB_COMMON_HLSLI

static const uint DitherPatternMagicSquare[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
static const uint DitherPatternBayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};

uint EndianSwapUINT16(uint i) {
    return ((i << 8) & 0xFF00u) | ((i >> 8) & 0xFFu);
}

uint EndianSwapUINT32(uint i) {
    return ((i & 0xFFu) << 24) | ((i & 0xFF00u) << 8) | ((i >> 8) & 0xFF00u) | (i >> 24);
}

uint EndianSwapUINT(uint i, uint siz) {
    if (siz == 0 || siz == 1) return i;
    if (siz == 2) return EndianSwapUINT16(i);
    if (siz == 3) return EndianSwapUINT32(i);
    return 0;
}

float Depth16ToFloat(uint i) {
    const uint e = (i & 0xE000u) >> 13;
    const uint m = (i & 0x1FFCu) >> 2;
    const uint value = (m << (6 - min(6u, e))) + (0x40000u - (0x40000u >> e));
    // value / (2^18 - 1) as value * 2^-18 * (1 + 2^-18 + 2^-36): every
    // product is exact and the sum, added smallest first, rounds as a correct
    // division would. A division by the constant becomes a multiplication by
    // its reciprocal on the device, which misses the CPU's depth by one unit
    // in the last place for many words.
    const float v = float(value);
    precise const float tail = v * (1.0 / 68719476736.0) + v * (1.0 / 18014398509481984.0);
    precise const float depth = v * (1.0 / 262144.0) + tail;
    return depth;
}

// The 16-bit depth word of a depth in [0, 1]; the delta-z bits come from a
// delta-z of 0.
uint FloatToDepth16(float depth) {
    const uint depth18 = uint(round(clamp(depth, 0.0, 1.0) * 262143.0));
    const uint e = uint(clamp(31 - int(firstbithigh(~(depth18 << 14))), 0, 7));
    const uint m = depth18 >> (6 - min(6u, e));
    const uint dz = (firstbithigh(clamp(0u, 1u, 32768u)) >> 2) & 3u;
    return (e << 13) | ((m << 2) & 0x1FFCu) | dz;
}

float4 RGBA16ToFloat4(uint v) {
    const uint r5 = (v >> 11) & 31u;
    const uint g5 = (v >> 6) & 31u;
    const uint b5 = (v >> 1) & 31u;
    return float4(float((r5 << 3) | (r5 >> 2)) / 255.0, float((g5 << 3) | (g5 >> 2)) / 255.0,
                  float((b5 << 3) | (b5 >> 2)) / 255.0, (v & 1u) != 0 ? 1.0 : 0.0);
}

float4 RGBA32ToFloat4(uint v) {
    return float4(float(v >> 24), float((v >> 16) & 255u), float((v >> 8) & 255u), float(v & 255u)) / 255.0;
}

float4 I8ToFloat4(uint v) {
    return float(v).xxxx / 255.0;
}

float4 UINTToFloat4(uint i, uint siz, uint fmt) {
    if (siz == 1) return I8ToFloat4(i);
    if (siz == 2) return fmt == 0 ? RGBA16ToFloat4(i) : float4(0, 0, 0, 0);
    if (siz == 3) return fmt == 0 ? RGBA32ToFloat4(i) : float4(0, 0, 0, 0);
    return float4(0, 0, 0, 0);
}

uint FloatToUINT8(float x) {
    return uint(round(clamp(x, 0.0, 1.0) * 255.0));
}

uint Float4ToRGBA16(float4 c, uint dither, bool usesHDR) {
    const uint3 rgb = uint3(round(clamp(c.rgb * 255.0, 0.0, 255.0)));
    const float coverage = round(c.a * (usesHDR ? 65535.0 : 255.0));
    const uint alphaBit = ((int(fmod(coverage, 8.0)) & 4) != 0) ? 1u : 0u;
    const uint3 q = min(rgb + dither, 255u) >> 3;
    return (q.r << 11) | (q.g << 6) | (q.b << 1) | alphaBit;
}

uint Float4ToRGBA32(float4 c) {
    return (FloatToUINT8(c.r) << 24) | (FloatToUINT8(c.g) << 16) | (FloatToUINT8(c.b) << 8) | FloatToUINT8(c.a);
}

// Two 8-bit pixels share one texel: red holds the even, green the odd column.
uint Float4ToUINT(float4 c, uint siz, uint fmt, bool oddColumn, uint dither, bool usesHDR) {
    if (siz == 1) return (fmt == 2 || fmt == 4) ? FloatToUINT8(oddColumn ? c.g : c.r) : 0u;
    if (siz == 2) return fmt == 0 ? Float4ToRGBA16(c, dither, usesHDR) : 0u;
    if (siz == 3) return fmt == 0 ? Float4ToRGBA32(c) : 0u;
    return 0u;
}

uint DitherPatternIndex(uint2 coord) {
    return (coord.y & 3u) * 4u + (coord.x & 3u);
}

uint DitherPatternValue(uint pattern, uint2 coord, uint randomSeed) {
    if (pattern == 0) return DitherPatternMagicSquare[DitherPatternIndex(coord)];
    if (pattern == 1) return DitherPatternBayer[DitherPatternIndex(coord)];
    if (pattern == 2) return randomSeed & 7u;
    return 0u;
}

// A hash from the TEA block cipher's rounds; the key only shapes the noise.
uint initRand(uint val0, uint val1, uint backoff) {
    const uint k0 = 0xA341316Cu, k1 = 0xC8013EA4u, k2 = 0xAD90777Du, k3 = 0x7E95761Eu;
    uint x = val0;
    uint y = val1;
    uint sum = 0;
    for (uint n = 0; n < backoff; n++) {
        sum += 0x9E3779B9u;
        x += ((y << 4) + k0) ^ (y + sum) ^ ((y >> 5) + k1);
        y += ((x << 4) + k2) ^ (x + sum) ^ ((x >> 5) + k3);
    }
    return x;
}

#endif
