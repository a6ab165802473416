// Decodes a tile of TMEM into an RGBA image, following the console's TMEM
// layout: odd rows have their 32-bit words swapped in pairs, 32-bit texels
// keep their second half in the upper 2 KB, and palettes sit from byte 2048.
// Every TMEM address is masked into the 4 KB, so no offset reads outside it.
#include "fb_common.hlsli"

struct TextureDecodeCB {
    uint2 Resolution;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
};

[[vk::push_constant]] ConstantBuffer<TextureDecodeCB> gConstants;
[[vk::binding(1, 0)]] Texture1D<uint> TMEM : register(t1, space0);
[[vk::binding(2, 0)]] RWTexture2D<float4> RGBA32 : register(u2, space0);

uint tmemByte(uint o, uint y, uint mask, uint high) {
    const uint stride = gConstants.stride;
    uint a;
    if ((y & 1u) != 0) {
        // A stride of 0 reads as one row of the whole TMEM.
        const uint rowBase = stride > 0 ? (o / stride) * stride : 0;
        a = gConstants.address + rowBase + ((((o - rowBase) / 4) ^ 1u) * 4) + (o & 3u);
    } else {
        a = gConstants.address + o;
    }
    return TMEM.Load(int2(((a & mask) | high) & 4095u, 0));
}

uint paletteByte(uint e) {
    return TMEM.Load(int2(e & 4095u, 0));
}

float4 decode(uint x, uint y) {
    const uint fmt = gConstants.fmt;
    const uint siz = gConstants.siz;
    const bool rgba32 = fmt == 0 && siz == 3;
    const bool usesTLUT = gConstants.tlut > 0;
    const uint s = rgba32 ? 2 : siz;
    const uint mask = (rgba32 || usesTLUT) ? 2047u : 4095u;
    const uint off = y * gConstants.stride + ((x << s) >> 1);
    const uint b0 = tmemByte(off, y, mask, 0);
    const uint b1 = tmemByte(off + 1, y, mask, 0);
    const uint n = (b0 >> ((x & 1u) != 0 ? 0 : 4)) & 15u;
    if (usesTLUT) {
        const uint e = siz == 0 ? 2048 + (gConstants.palette << 7) + (n << 3) : 2048 + (b0 << 3);
        const uint entry = (paletteByte(e) << 8) | paletteByte(e + 1);
        if (gConstants.tlut == 0x8000) {
            return RGBA16ToFloat4(entry);
        }
        if (gConstants.tlut == 0xC000) {
            return float4(float(entry >> 8).xxx / 255.0, float(entry & 255u) / 255.0);
        }
        return float4(0, 0, 0, 1);
    }
    const uint o2 = rgba32 ? off : off + 2;
    const uint high = rgba32 ? 2048 : 0;
    const uint b2 = tmemByte(o2, y, mask, high);
    const uint b3 = tmemByte(o2 + 1, y, mask, high);
    if (siz == 3) {
        if (fmt == 0) return float4(b0, b1, b2, b3) / 255.0;
        if (fmt == 2 || fmt == 3 || fmt == 4) {
            return ((x & 1u) != 0 ? float4(b0, b1, b0, b1) : float4(b2, b3, b2, b3)) / 255.0;
        }
    } else if (siz == 2) {
        if (fmt == 0) return RGBA16ToFloat4((b0 << 8) | b1);
        if (fmt == 3) return float4(b0, b0, b0, b1) / 255.0;
        if (fmt == 2 || fmt == 4) return float4(b0, b1, b0, b1) / 255.0;
    } else if (siz == 1) {
        if (fmt == 3) {
            const uint i = b0 >> 4;
            const uint a = b0 & 15u;
            return float4(float((i << 4) | i).xxx, float((a << 4) | a)) / 255.0;
        }
        if (fmt == 0 || fmt == 2 || fmt == 4) return float(b0).xxxx / 255.0;
    } else if (siz == 0) {
        if (fmt == 3) {
            const uint i = n & 14u;
            const float v = float((i << 4) | (i << 1) | (i >> 2)) / 255.0;
            return float4(v, v, v, float(n & 1u));
        }
        if (fmt == 2) return float(((gConstants.palette << 4) | n) & 255u).xxxx / 255.0;
        if (fmt == 0 || fmt == 4) return float((n << 4) | n).xxxx / 255.0;
    }
    return float4(0, 0, 0, 1);
}

[numthreads(8, 8, 1)]
void CSMain(uint2 coord : SV_DispatchThreadID) {
    // A resolution larger than the image it was given writes nothing past it.
    uint2 size;
    RGBA32.GetDimensions(size.x, size.y);
    if (any(coord >= min(gConstants.Resolution, size))) {
        return;
    }
    RGBA32[coord] = decode(coord.x, coord.y);
}
