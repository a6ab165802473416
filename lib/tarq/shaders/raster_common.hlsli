// The raster programs' shared code: the draw's key, its records and the two
// stage functions that every raster program wraps, whether it reads the key
// from the per-draw buffer (uber programs) or has it built in as
// specialisation constants (templates). Both kinds run exactly this code, so
// that a key folded into a program draws what the uber program draws.
//
// Everything here stays inside what the SPIR-V specialiser parses: no 16- or
// 64-bit types, no dynamic indexing of vectors, no size queries on buffers or
// multisampled images, no loops.
#ifndef RASTER_COMMON_HLSLI
#define RASTER_COMMON_HLSLI

typedef uint RenderFlags;

struct RenderParams {
    uint ccL;
    uint ccH;
    uint omL;
    uint omH;
    RenderFlags flags;
};

// The record counts close the block: the programs cannot ask a buffer for
// its length, so the renderer says how many call records (key and colours)
// and tile records (both tile arrays) its bound buffers hold, and every
// index is clamped to the last of them.
struct RasterParams {
    uint renderIndex;
    uint padding;
    float2 screenScale;
    float2 screenOffset;
    uint callRecordCount;
    uint tileRecordCount;
};

struct FrameParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
};

[[vk::push_constant]] ConstantBuffer<RasterParams> gConstants;
[[vk::binding(1, 0)]] ConstantBuffer<FrameParams> FrParams : register(b1, space0);

// Records whose layouts a structured buffer would not keep (float3 members,
// 52-byte strides) are read at their byte offsets.
[[vk::binding(2, 0)]] ByteAddressBuffer instanceRDPParams : register(t2, space0);
[[vk::binding(3, 0)]] ByteAddressBuffer RDPTiles : register(t3, space0);
[[vk::binding(4, 0)]] ByteAddressBuffer GPUTiles : register(t4, space0);
[[vk::binding(5, 0)]] ByteAddressBuffer instanceRenderIndices : register(t5, space0);
[[vk::binding(6, 0)]] ByteAddressBuffer DynamicRenderParams : register(t6, space0);

// Both texture sets are read as one page of slots, the page the renderer's
// layouts hold (its size comes from the build, the same number for both);
// boundless sets of devices with descriptor indexing hold it as well. A slot
// past it reads the page's last one.
#ifndef TEXTURE_PAGE_SLOTS
#error "TEXTURE_PAGE_SLOTS: the build gives the texture page size"
#endif
static const uint TextureSlots = TEXTURE_PAGE_SLOTS;
[[vk::binding(0, 1)]] Texture2D<float4> gTextures[TextureSlots] : register(t0, space1);
[[vk::binding(0, 2)]] Texture1D<uint> gTMEM[TextureSlots] : register(t0, space2);
// The pass's framebuffer: `colorSize` is the colour image's pixel size code
// when it is an RGBA image, else 0; the dither needs to know whether the
// image holds five bits a channel.
struct FramebufferParams {
    float2 resolution;
    float2 resolutionScale;
    float horizontalMisalignment;
    uint colorSize;
};
[[vk::binding(0, 3)]] ConstantBuffer<FramebufferParams> FbParams : register(b0, space3);
#ifdef MULTISAMPLED
[[vk::binding(2, 3)]] Texture2DMS<float> gBackgroundDepth : register(t2, space3);
#else
[[vk::binding(2, 3)]] Texture2D<float> gBackgroundDepth : register(t2, space3);
#endif

// The stride of the call records (`RDPParams`).
static const uint RDPParamsBytes = 144u;

static const uint RenderFlagRectProjection = 1u << 0;
static const uint RenderFlagSmoothShade = 1u << 3;
static const uint RenderFlagBilinear = 1u << 4;
static const uint RenderFlagHighPrecision = 1u << 29;

static const uint OtherModeDepthSourcePrimitive = 1u << 2;
static const uint OtherModeTexturePerspective = 1u << 19;
// The texture convert setting: a texel without its filter bit is
// converted, and with bit 9 texel 1 converts texel 0's filtered value.
static const uint OtherModeConvertOne = 1u << 9;
static const uint OtherModeFilterTexel1 = 1u << 10;
static const uint OtherModeFilterTexel0 = 1u << 11;
static const uint OtherModeChromaKey = 1u << 8;

static const uint CycleOne = 0u;
static const uint CycleTwo = 1u;
static const uint CycleCopy = 2u;
static const uint CycleFill = 3u;

// The instance's entry of the render-index list: which call it draws and
// its run of tiles.
struct RenderIndices {
    uint callIndex;
    uint faceIndicesStart;
    uint tileIndex;
    uint tileCount;
    uint highlightColor;
};

// A call or tile index inside the bound records; with none bound it reads
// the first.
uint callRecord(uint call) {
    return min(call, max(gConstants.callRecordCount, 1u) - 1u);
}

uint tileRecord(uint tile) {
    return min(tile, max(gConstants.tileRecordCount, 1u) - 1u);
}

// The first tile is clamped here already, so that the call's later tiles,
// counted on from it, cannot wrap round to the first record.
RenderIndices loadRenderIndices(uint instance) {
    const uint o = instance * 20u;
    RenderIndices r;
    r.callIndex = callRecord(instanceRenderIndices.Load(o));
    r.faceIndicesStart = instanceRenderIndices.Load(o + 4u);
    r.tileIndex = tileRecord(instanceRenderIndices.Load(o + 8u));
    r.tileCount = instanceRenderIndices.Load(o + 12u);
    r.highlightColor = instanceRenderIndices.Load(o + 16u);
    return r;
}

RenderParams loadRenderParams(uint call) {
    const uint o = callRecord(call) * 20u;
    RenderParams rp;
    rp.ccL = DynamicRenderParams.Load(o);
    rp.ccH = DynamicRenderParams.Load(o + 4u);
    rp.omL = DynamicRenderParams.Load(o + 8u);
    rp.omH = DynamicRenderParams.Load(o + 12u);
    rp.flags = DynamicRenderParams.Load(o + 16u);
    return rp;
}

// Texture coordinates step linearly across the screen unless the other modes
// ask for perspective correction; rectangles always step linearly. The
// vertex stage carries them multiplied by w and the pixel stage divides the
// interpolated value back by 1/w, which undoes the device's perspective.
bool textureScreenLinear(const RenderParams rp) {
    return (rp.flags & RenderFlagRectProjection) != 0u || (rp.omH & OtherModeTexturePerspective) == 0u;
}

void RasterVS(const RenderParams rp, in float4 iPosition, in float2 iUV, in float4 iColor, out float4 oPosition,
              out float2 oUV, out float4 oSmoothColor, out float4 oFlatColor) {
    // Positions arrive divided by w: triangles in pixels, rectangle corners
    // in the device's coordinates at w = 1. The screen transform (a scale and
    // an offset) takes them to the device's coordinates, and w carries the
    // result so that the device's divide gives it back with perspective.
    float z = iPosition.z * iPosition.w;
    if ((rp.omL & OtherModeDepthSourcePrimitive) != 0u) {
        // Every pixel takes the primitive depth register's value.
        const uint call = loadRenderIndices(gConstants.renderIndex).callIndex;
        z = asfloat(instanceRDPParams.Load(call * RDPParamsBytes + 24u)) * iPosition.w;
    }
    oPosition = float4((iPosition.xy * gConstants.screenScale + gConstants.screenOffset) * iPosition.w, z, iPosition.w);
    oUV = textureScreenLinear(rp) ? iUV * iPosition.w : iUV;
    oSmoothColor = iColor;
    oFlatColor = iColor;
}

// A per-pixel, per-frame random byte: the combiner's noise input, the
// dithered alpha compare, the noise dithers and the post-blend noise.
uint pixelHash(uint2 p, uint frame, uint salt) {
    uint h = (p.x * 0x8da6b343u) ^ (p.y * 0xd8163841u) ^ (frame * 0xcb1ab31fu) ^ (salt * 0x27d4eb2fu);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & 0xFFu;
}

// The same byte in [0, 1].
float pixelNoise(float2 position, uint frame, uint salt) {
    return float(pixelHash(uint2(max(position, 0.0)), frame, salt)) / 255.0;
}

// The pixel stage; vertex and post-blend programs leave it out, which keeps
// their modules small.
#ifdef RASTER_PIXEL_STAGE
struct RDPParams {
    float4 primColor;
    float2 primLOD;
    float2 primDepth;
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float3 keyCenter;
    float3 keyScale;
};

RDPParams loadRDPParams(uint call) {
    const uint o = callRecord(call) * RDPParamsBytes;
    RDPParams p;
    p.primColor = asfloat(instanceRDPParams.Load4(o));
    p.primLOD = asfloat(instanceRDPParams.Load2(o + 16u));
    p.primDepth = asfloat(instanceRDPParams.Load2(o + 24u));
    p.envColor = asfloat(instanceRDPParams.Load4(o + 32u));
    p.fogColor = asfloat(instanceRDPParams.Load4(o + 48u));
    p.blendColor = asfloat(instanceRDPParams.Load4(o + 64u));
    p.keyCenter = asfloat(instanceRDPParams.Load3(o + 80u));
    p.keyScale = asfloat(instanceRDPParams.Load3(o + 92u));
    return p;
}

// Convert coefficient i of a call (0 to 5) as the command gives it: nine
// bits, two's complement. Read only where a key converts or selects K4 or
// K5, so that other programs keep none of it.
int convertK(uint call, uint i) {
    const uint k = instanceRDPParams.Load(callRecord(call) * RDPParamsBytes + 104u + 4u * i) & 511u;
    return int(k) - int((k & 256u) << 1);
}

struct RDPTile {
    uint fmt;
    uint siz;
    uint stride;
    uint address;
    uint palette;
    int masks;
    int maskt;
    float shifts;
    float shiftt;
    float uls;
    float ult;
    float lrs;
    float lrt;
    uint cms;
    uint cmt;
};

RDPTile loadRDPTile(uint tile) {
    const uint o = tileRecord(tile) * 64u;
    RDPTile t;
    t.fmt = RDPTiles.Load(o);
    t.siz = RDPTiles.Load(o + 4u);
    t.stride = RDPTiles.Load(o + 8u);
    t.address = RDPTiles.Load(o + 12u);
    t.palette = RDPTiles.Load(o + 16u);
    t.masks = asint(RDPTiles.Load(o + 20u));
    t.maskt = asint(RDPTiles.Load(o + 24u));
    t.shifts = asfloat(RDPTiles.Load(o + 28u));
    t.shiftt = asfloat(RDPTiles.Load(o + 32u));
    t.uls = asfloat(RDPTiles.Load(o + 36u));
    t.ult = asfloat(RDPTiles.Load(o + 40u));
    t.lrs = asfloat(RDPTiles.Load(o + 44u));
    t.lrt = asfloat(RDPTiles.Load(o + 48u));
    t.cms = RDPTiles.Load(o + 52u);
    t.cmt = RDPTiles.Load(o + 56u);
    return t;
}

struct GPUTile {
    float2 tcScale;
    int2 texelShift;
    int2 texelMask;
    uint textureIndex;
    float2 textureDimensions;
    uint flags;
};

// Texture slots read from a TMEM texture unless the tile is a copy of a
// framebuffer or has a replacement; those are images read in their own
// texels.
static const uint GPUTileFromImage = (1u << 0) | (1u << 1);

GPUTile loadGPUTile(uint tile) {
    const uint o = tileRecord(tile) * 52u;
    GPUTile t;
    t.tcScale = asfloat(GPUTiles.Load2(o + 8u));
    t.texelShift = asint(GPUTiles.Load2(o + 16u));
    t.texelMask = asint(GPUTiles.Load2(o + 24u));
    t.textureIndex = min(GPUTiles.Load(o + 32u), TextureSlots - 1u);
    t.textureDimensions = asfloat(GPUTiles.Load2(o + 36u));
    t.flags = GPUTiles.Load(o + 48u);
    return t;
}

// Each channel byte as the nearest float to byte / 255. A division by 255
// on the device becomes a multiplication by its reciprocal, which is one
// unit in the last place off for some bytes and then rounds differently
// when the result is stored; and a table of the 256 values, read at a
// computed index, is copied into private memory by every read. So the float
// is built from its bits: in base 256, b / 255 is 0.bbbb..., the byte
// repeated, so the 24 bits from the byte's leading one on are those of the
// repeated byte, and the repeats past them are never all zero: a set round
// bit always rounds up.
float4 unorm8(uint4 b) {
    b &= 255u;
    const uint4 lead = firstbithigh(max(b, 1u));
    const uint4 repeated = b * 0x01010101u;
    const uint4 significand = (repeated >> (lead + 1u)) + ((repeated >> lead) & 1u);
    // The leading one lies at 2^(lead - 8); the significand carries the
    // implicit bit into the exponent field, hence 126 rather than 127. Zero
    // is the one byte without a leading one.
    const uint4 bits = ((lead + 118u) << 23) + significand;
    return asfloat(bits * uint4(b != 0u));
}

// Four texels of one tile, one per lane: each channel holds the four
// texels' values of it, 0 to 255. The format's decisions are the tile's, so
// they are taken once for the four texels a filter reads.
struct TexelQuad {
    uint4 r;
    uint4 g;
    uint4 b;
    uint4 a;
};

TexelQuad texelQuad(uint4 r, uint4 g, uint4 b, uint4 a) {
    TexelQuad q;
    q.r = r;
    q.g = g;
    q.b = b;
    q.a = a;
    return q;
}

TexelQuad rgba16Texels(uint4 v) {
    const uint4 r5 = (v >> 11) & 31u;
    const uint4 g5 = (v >> 6) & 31u;
    const uint4 b5 = (v >> 1) & 31u;
    return texelQuad((r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2), (v & 1u) * 255u);
}

// A TMEM byte inside the slot's texture, however small the device made it.
uint tmemLoad(uint slot, uint tmemSize, uint offset) {
    return gTMEM[slot].Load(int2(min(offset, tmemSize - 1u), 0));
}

// One TMEM byte of a tile for each lane: odd rows have their 32-bit words
// swapped in pairs, and every address wraps inside the 4 KB, also for tiles
// that sample past their area.
uint4 tmemBytes(uint slot, uint tmemSize, uint4 a, uint4 y, uint mask, uint high) {
    const uint4 offset = (((a ^ ((y & 1u) << 2)) & mask) | high) & 4095u;
    return uint4(tmemLoad(slot, tmemSize, offset.x), tmemLoad(slot, tmemSize, offset.y),
                 tmemLoad(slot, tmemSize, offset.z), tmemLoad(slot, tmemSize, offset.w));
}

// The texels (x, y) of a tile, decoded from TMEM by its format, size and the
// key's palette mode, as the TMEM decoder reads them.
TexelQuad tmemTexels(const RDPTile tile, uint slot, uint tlut, int4 texelX, int4 texelY) {
    uint tmemSize;
    gTMEM[slot].GetDimensions(tmemSize);
    tmemSize = max(tmemSize, 1u);
    const uint4 x = uint4(texelX);
    const uint4 y = uint4(texelY);
    const uint fmt = tile.fmt;
    const uint siz = tile.siz;
    const bool rgba32 = fmt == 0u && siz == 3u;
    const bool usesTLUT = tlut != 0u;
    // YUV16 texels keep a byte in each half, as 8-bit texels would: a pair
    // of texels shares U and V, the pair's two bytes in the lower half, and
    // each texel's Y is its own byte in the upper half. They read as U, V,
    // Y, Y, from the loads every format makes.
    const bool yuv = fmt == 1u && siz == 2u && !usesTLUT;
    const bool halves = rgba32 || yuv;
    const uint s = rgba32 ? 2u : (yuv ? 1u : min(siz, 3u));
    const uint mask = (halves || usesTLUT) ? 2047u : 4095u;
    const uint4 texelAddress = tile.address + y * tile.stride + ((x << s) >> 1);
    const uint4 a = yuv ? (texelAddress & ~1u) : texelAddress;
    const uint4 b0 = tmemBytes(slot, tmemSize, a, y, mask, 0u);
    // The high nibble holds the even texel.
    const uint4 n = (b0 >> (((x & 1u) ^ 1u) << 2)) & 15u;
    const uint4 opaque = uint4(255u, 255u, 255u, 255u);
    const uint4 zero = uint4(0u, 0u, 0u, 0u);
    if (usesTLUT) {
        const uint4 e = siz == 0u ? 2048u + ((tile.palette & 15u) << 7) + (n << 3) : 2048u + (b0 << 3);
        const uint4 entry = (tmemBytes(slot, tmemSize, e, zero, 4095u, 0u) << 8) |
                            tmemBytes(slot, tmemSize, e + 1u, zero, 4095u, 0u);
        if (tlut == 0x8000u) {
            return rgba16Texels(entry);
        }
        if (tlut == 0xC000u) {
            return texelQuad(entry >> 8, entry >> 8, entry >> 8, entry & 255u);
        }
        return texelQuad(zero, zero, zero, opaque);
    }
    const uint4 b1 = tmemBytes(slot, tmemSize, a + 1u, y, mask, 0u);
    const uint4 a2 = halves ? texelAddress : a + 2u;
    const uint high = halves ? 2048u : 0u;
    const uint4 b2 = tmemBytes(slot, tmemSize, a2, y, mask, high);
    const uint4 b3 = tmemBytes(slot, tmemSize, a2 + 1u, y, mask, high);
    if (siz == 3u) {
        if (fmt == 0u) return texelQuad(b0, b1, b2, b3);
        if (fmt == 2u || fmt == 3u || fmt == 4u) {
            // An odd texel takes the first half of the word.
            const uint4 odd = x & 1u;
            const uint4 first = odd * b0 + (1u - odd) * b2;
            const uint4 second = odd * b1 + (1u - odd) * b3;
            return texelQuad(first, second, first, second);
        }
    } else if (siz == 2u) {
        if (fmt == 0u) return rgba16Texels((b0 << 8) | b1);
        if (fmt == 1u) return texelQuad(b0, b1, b2, b2);
        if (fmt == 3u) return texelQuad(b0, b0, b0, b1);
        if (fmt == 2u || fmt == 4u) return texelQuad(b0, b1, b0, b1);
    } else if (siz == 1u) {
        if (fmt == 3u) {
            const uint4 i = b0 >> 4;
            const uint4 al = b0 & 15u;
            return texelQuad((i << 4) | i, (i << 4) | i, (i << 4) | i, (al << 4) | al);
        }
        if (fmt == 0u || fmt == 2u || fmt == 4u) return texelQuad(b0, b0, b0, b0);
    } else if (siz == 0u) {
        if (fmt == 3u) {
            const uint4 i = n & 14u;
            const uint4 v = (i << 4) | (i << 1) | (i >> 2);
            return texelQuad(v, v, v, (n & 1u) * 255u);
        }
        if (fmt == 2u) {
            const uint4 v = ((tile.palette << 4) | n) & 255u;
            return texelQuad(v, v, v, v);
        }
        if (fmt == 0u || fmt == 4u) {
            const uint4 v = (n << 4) | n;
            return texelQuad(v, v, v, v);
        }
    }
    return texelQuad(zero, zero, zero, opaque);
}

// A texel of an image slot (a framebuffer copy or a replacement) by its
// coordinate in the image, after the slot's sampling adjustment.
float4 imageTexel(const GPUTile gpu, int2 c) {
    c = (c + gpu.texelShift) & gpu.texelMask;
    const int2 size = int2(max(gpu.textureDimensions, 1.0));
    c = clamp(c, int2(0, 0), size - 1);
    return gTextures[gpu.textureIndex].Load(int3(c, 0));
}

// The four texels of a quad as colours: lanes x, y, z and w.
struct TexelColors {
    float4 x;
    float4 y;
    float4 z;
    float4 w;
};

TexelColors fetchTexels(const RDPTile tile, const GPUTile gpu, uint tlut, int4 texelX, int4 texelY) {
    const TexelQuad q = tmemTexels(tile, gpu.textureIndex, tlut, texelX, texelY);
    const float4 r = unorm8(q.r);
    const float4 g = unorm8(q.g);
    const float4 b = unorm8(q.b);
    const float4 a = unorm8(q.a);
    TexelColors c;
    c.x = float4(r.x, g.x, b.x, a.x);
    c.y = float4(r.y, g.y, b.y, a.y);
    c.z = float4(r.z, g.z, b.z, a.z);
    c.w = float4(r.w, g.w, b.w, a.w);
    return c;
}

// The wrap modes of the four coordinates a filter reads: lanes x and y on
// the tile's s axis, z and w on its t axis.
struct TexelAxes {
    uint4 cm;
    int4 maskSize;
    int4 clampMax;
};

TexelAxes texelAxes(const RDPTile tile, int2 clampMax) {
    TexelAxes axes;
    axes.cm = uint4(tile.cms, tile.cms, tile.cmt, tile.cmt);
    axes.maskSize = int4(tile.masks, tile.masks, tile.maskt, tile.maskt);
    axes.clampMax = clampMax.xxyy;
    return axes;
}

// Clamp, mirror and mask of texel coordinates. The clamp bit is set by the
// producer for tiles without a mask, so every coordinate ends up either
// clamped or masked.
int4 wrapTexels(int4 i, const TexelAxes axes) {
    const bool4 clamped = (axes.cm & 2u) != 0u || axes.maskSize <= 0;
    i = clamped ? clamp(i, 0, max(axes.clampMax, 0)) : i;
    const int4 m = axes.maskSize - 1;
    const bool4 mirrored = (axes.cm & 1u) != 0u && (i & axes.maskSize) != 0;
    const int4 wrapped = mirrored ? m - (i & m) : (i & m);
    return axes.maskSize > 0 ? wrapped : i;
}

// The four texels around a sample blended by its fractions `f`: bilinear
// (filter mode 2) or the console's three-point filter, which reads the
// triangle of the texel square that holds the sample.
float4 filterTexels(float4 t00, float4 t10, float4 t01, float4 t11, float2 f, uint filterMode) {
    if (filterMode == 2u) {
        precise const float4 top = t00 + (t10 - t00) * f.x;
        precise const float4 bottom = t01 + (t11 - t01) * f.x;
        precise const float4 mixed = top + (bottom - top) * f.y;
        return mixed;
    }
    if (f.x + f.y < 1.0) {
        precise const float4 near = t00 + f.x * (t10 - t00) + f.y * (t01 - t00);
        return near;
    }
    precise const float4 far = t11 + (1.0 - f.x) * (t01 - t11) + (1.0 - f.y) * (t10 - t11);
    return far;
}

// Image slot coordinates, one per lane: the tile's texel i with the
// position f (0 to 1) within it, clamped, masked and mirrored as the texel
// is, becomes a texel of the image, which covers `scale` image texels per
// tile texel. A clamped coordinate stays on the edge of the edge texel; a
// mirrored texel shows its part of the image mirrored.
int4 imageAxes(int4 i, float4 f, const TexelAxes axes, float4 scale) {
    const bool4 clamped = (axes.cm & 2u) != 0u || axes.maskSize <= 0;
    const int4 edge = max(axes.clampMax, 0);
    f = clamped ? (i < 0 ? 0.0 : (i > edge ? 1.0 : f)) : f;
    i = clamped ? clamp(i, 0, edge) : i;
    const int4 w = wrapTexels(i, axes);
    f = ((axes.cm & 1u) != 0u && axes.maskSize > 0 && (i & axes.maskSize) != 0) ? 1.0 - f : f;
    const float4 first = float4(w) * scale;
    const int4 low = int4(floor(first));
    const int4 high = max(int4(ceil(first + scale)) - 1, low);
    return clamp(int4(floor(first + saturate(f) * scale)), low, high);
}

// An image slot is sampled in its own texels, so that an image finer than
// the tile shows its detail. Point sampling reads the TMEM texel the console
// reads, plus where the pixel's centre lies within it (the coordinate sits
// at the pixel's corner, half a pixel's step before it). The filters read
// the image's four texels around that centre, each through the tile texel
// it lies in.
float4 sampleImage(const GPUTile gpu, float2 st, const TexelAxes axes, float2 halfStep, uint filterMode) {
    const float2 scale = max(gpu.tcScale, 1.0 / 65536.0);
    const float2 p = clamp((st + halfStep) * scale - 0.5, -16777216.0, 16777216.0);
    const float2 base = floor(p);
    const float4 taps = float4(base.x, base.x + 1.0, base.y, base.y + 1.0);
    const float4 t = filterMode == 0u ? st.xxyy : clamp((taps + 0.5) / scale.xxyy, -1048576.0, 1048576.0);
    const float4 i = floor(t);
    const float4 within = filterMode == 0u ? t - i + halfStep.xxyy : t - i;
    const int4 c = imageAxes(int4(i), within, axes, scale.xxyy);
    const float4 t00 = imageTexel(gpu, c.xz);
    if (filterMode == 0u) {
        return t00;
    }
    const float4 t10 = imageTexel(gpu, c.yz);
    const float4 t01 = imageTexel(gpu, c.xw);
    const float4 t11 = imageTexel(gpu, c.yw);
    return filterTexels(t00, t10, t01, t11, p - base, filterMode);
}

// Samples one tile at a texture coordinate in texels: point sampling, the
// console's three-point filter, or plain bilinear filtering.
// `uvHalfStep` is half of the coordinate's step to the next pixel across and
// down, for image slots.
// The TMEM format a key names for a tile (its high other-mode word's top
// byte, four bits per texel), or the record's where it names none: with the
// format built in, a specialised program keeps one decoder.
RDPTile withKeyFormat(RDPTile tile, uint code) {
    if (code == 10u) {
        tile.fmt = 1u;
        tile.siz = 2u;
    } else if (code != 0u && code <= 9u) {
        tile.fmt = code <= 2u ? 0u : (code <= 4u ? 2u : (code <= 7u ? 3u : 4u));
        const bool fourBit = code == 3u || code == 5u || code == 8u;
        tile.siz = (code == 1u || code == 7u) ? 2u : (code == 2u ? 3u : (fourBit ? 0u : 1u));
    }
    return tile;
}

uint keyTexelFormat(const RenderParams rp, uint texel) {
    return (rp.omH >> (24u + 4u * texel)) & 15u;
}

// `unfiltered` takes the point sample of a TMEM tile whatever the filter (a
// texel the convert stage reads); it may depend on the tile record, so it is
// tested apart from the key's filter mode.
float4 sampleTile(uint tileIndex, uint tlut, float2 uv, float2 uvHalfStep, uint filterMode, uint formatCode,
                  bool unfiltered) {
    const RDPTile tile = withKeyFormat(loadRDPTile(tileIndex), formatCode);
    const GPUTile gpu = loadGPUTile(tileIndex);
    float2 st = float2(uv.x * tile.shifts - tile.uls * 0.25, uv.y * tile.shiftt - tile.ult * 0.25);
    // The clamp applies to each texel the sample reads.
    const int2 clampMax = int2(clamp(floor((tile.lrs - tile.uls) * 0.25), -1.0, 1048576.0),
                               clamp(floor((tile.lrt - tile.ult) * 0.25), -1.0, 1048576.0));
    // Coordinates far outside any tile (and non-finite ones) stay within
    // integer range; the mask or clamp then puts them on a texel.
    st = clamp(st, -1048576.0, 1048576.0);
    const TexelAxes axes = texelAxes(tile, clampMax);
    if ((gpu.flags & GPUTileFromImage) != 0u) {
        return sampleImage(gpu, st, axes, uvHalfStep * float2(tile.shifts, tile.shiftt), filterMode);
    }
    // The filter's fractions are those of the coordinate itself, as the
    // console's are: a whole coordinate reads its texel whole. Point
    // sampling reads the first texel of the four.
    const float2 base = floor(st);
    const int4 c = wrapTexels(int2(base).xxyy + int4(0, 1, 0, 1), axes);
    const TexelColors t = fetchTexels(tile, gpu, tlut, c.xyxy, c.zzww);
    if (filterMode == 0u) {
        return t.x;
    }
    if (unfiltered) {
        return t.x;
    }
    return filterTexels(t.x, t.y, t.z, t.w, st - base, filterMode);
}

// Whether texels of a tile are YUV, which the convert stage turns into RGB.
// Image slots (framebuffer copies and replacements) hold colours already.
// Both sides of && are evaluated, and a specialised program keeps every
// test with one value it cannot fold, so the slot's flag is read only
// inside the test of the format, which the key may decide.
bool tileIsYUV(uint tileIndex, uint formatCode) {
    const RDPTile tile = withKeyFormat(loadRDPTile(tileIndex), formatCode);
    bool yuv = false;
    if (tile.fmt == 1u && tile.siz == 2u) {
        yuv = (loadGPUTile(tileIndex).flags & GPUTileFromImage) == 0u;
    }
    return yuv;
}

// The convert stage: a YUV texel (U, V, Y, Y; U and V offset by 128) to
// RGB with the call's K0 to K3, each a signed step of 1/128 (taken as
// (2k + 1) / 256), rounded to the nearest byte; alpha keeps Y.
float4 convertYUV(float4 texel, uint call) {
    const int3 b = int3(floor(saturate(texel.rgb) * 255.0 + 0.5));
    const int u = b.x - 128;
    const int v = b.y - 128;
    const int luma = b.z;
    const int4 f = int4(convertK(call, 0u), convertK(call, 1u), convertK(call, 2u), convertK(call, 3u)) * 2 + 1;
    const int r = luma + ((f.x * v + 128) >> 8);
    const int g = luma + ((f.y * u + f.z * v + 128) >> 8);
    const int bl = luma + ((f.w * u + 128) >> 8);
    return unorm8(uint4(uint3(clamp(int3(r, g, bl), 0, 255)), uint(luma)));
}

// Everything a combiner cycle can select.
struct CombinerInputs {
    float4 combined;
    float4 texel0;
    float4 texel1;
    float4 prim;
    float4 shade;
    float4 env;
    float3 keyCenter;
    float3 keyScale;
    float lodFraction;
    float primLODFraction;
    float noise;
    float k4;
    float k5;
};

// The colour sources, numbered as the display-list side decodes them.
float3 colorSource(uint id, const CombinerInputs i) {
    switch (id) {
    case 0u: return i.combined.rgb;
    case 1u: return i.texel0.rgb;
    case 2u: return i.texel1.rgb;
    case 3u: return i.prim.rgb;
    case 4u: return i.shade.rgb;
    case 5u: return i.env.rgb;
    case 6u: return i.keyCenter;
    case 7u: return i.keyScale;
    case 8u: return i.combined.aaa;
    case 9u: return i.texel0.aaa;
    case 10u: return i.texel1.aaa;
    case 11u: return i.prim.aaa;
    case 12u: return i.shade.aaa;
    case 13u: return i.env.aaa;
    case 14u: return i.lodFraction.xxx;
    case 15u: return i.primLODFraction.xxx;
    case 16u: return i.noise.xxx;
    case 17u: return i.k4.xxx;
    case 18u: return i.k5.xxx;
    case 19u: return float3(1, 1, 1);
    default: return float3(0, 0, 0);
    }
}

float alphaSource(uint id, const CombinerInputs i) {
    switch (id) {
    case 0u: return i.combined.a;
    case 1u: return i.texel0.a;
    case 2u: return i.texel1.a;
    case 3u: return i.prim.a;
    case 4u: return i.shade.a;
    case 5u: return i.env.a;
    case 6u: return i.lodFraction;
    case 7u: return i.primLODFraction;
    case 8u: return 1.0;
    default: return 0.0;
    }
}

// Selector values of the colour inputs a, b, c, d to sources; selectors
// without a source read zero (20).
uint colorA(uint v) { return v <= 5u ? v : (v == 6u ? 19u : (v == 7u ? 16u : 20u)); }
uint colorB(uint v) { return v <= 5u ? v : (v == 6u ? 6u : (v == 7u ? 17u : 20u)); }
uint colorC(uint v) { return v <= 5u ? v : (v <= 14u ? v + 1u : (v == 15u ? 18u : 20u)); }
uint colorD(uint v) { return v <= 5u ? v : (v == 6u ? 19u : 20u); }
uint alphaABD(uint v) { return v <= 5u ? v : (v == 6u ? 8u : 9u); }
uint alphaC(uint v) { return v == 0u ? 6u : (v <= 5u ? v : (v == 6u ? 7u : 9u)); }

// The eight selectors of one combiner cycle, mapped to their sources: the
// fields of cycle 0 or 1 of the two combine words.
struct CombinerSelectors {
    uint ca, cb, cc, cd;
    uint aa, ab, ac, ad;
};

CombinerSelectors combinerSelectors(const RenderParams rp, uint cycle) {
    const uint w0 = rp.ccL;
    const uint w1 = rp.ccH;
    CombinerSelectors s;
    if (cycle == 0u) {
        s.ca = colorA((w0 >> 20) & 15u);
        s.cb = colorB((w1 >> 28) & 15u);
        s.cc = colorC((w0 >> 15) & 31u);
        s.cd = colorD((w1 >> 15) & 7u);
        s.aa = alphaABD((w0 >> 12) & 7u);
        s.ab = alphaABD((w1 >> 12) & 7u);
        s.ac = alphaC((w0 >> 9) & 7u);
        s.ad = alphaABD((w1 >> 9) & 7u);
    } else {
        s.ca = colorA((w0 >> 5) & 15u);
        s.cb = colorB((w1 >> 24) & 15u);
        s.cc = colorC(w0 & 31u);
        s.cd = colorD((w1 >> 6) & 7u);
        s.aa = alphaABD((w1 >> 21) & 7u);
        s.ab = alphaABD((w1 >> 3) & 7u);
        s.ac = alphaC((w1 >> 18) & 7u);
        s.ad = alphaABD(w1 & 7u);
    }
    return s;
}

// Whether a cycle selects an input anywhere: its colour source, its alpha
// as a colour source, or its alpha source. Specialised programs fold this
// on the key, so that the work behind an input no cycle reads goes.
bool cycleReads(const CombinerSelectors s, uint colorId, uint colorAlphaId, uint alphaId) {
    const bool color = s.ca == colorId || s.cb == colorId || s.cc == colorId || s.cd == colorId ||
                       s.ca == colorAlphaId || s.cb == colorAlphaId || s.cc == colorAlphaId || s.cd == colorAlphaId;
    const bool alpha = s.aa == alphaId || s.ab == alphaId || s.ac == alphaId || s.ad == alphaId;
    return color || alpha;
}

// Source numbers of the inputs that cost work before the combiner runs.
static const uint SourceTexel0 = 1u, SourceTexel0Alpha = 9u, AlphaSourceTexel0 = 1u;
static const uint SourceTexel1 = 2u, SourceTexel1Alpha = 10u, AlphaSourceTexel1 = 2u;
static const uint SourceLODFraction = 14u, AlphaSourceLODFraction = 6u;

bool cycleReadsTexel0(const CombinerSelectors s) {
    return cycleReads(s, SourceTexel0, SourceTexel0Alpha, AlphaSourceTexel0);
}

bool cycleReadsTexel1(const CombinerSelectors s) {
    return cycleReads(s, SourceTexel1, SourceTexel1Alpha, AlphaSourceTexel1);
}

bool cycleReadsLODFraction(const CombinerSelectors s) {
    return cycleReads(s, SourceLODFraction, SourceLODFraction, AlphaSourceLODFraction);
}

// One combiner cycle, (a - b) * c + d for colour and alpha.
float4 combineCycle(const CombinerSelectors s, const CombinerInputs i) {
    // Not contracted into fused operations, so that the uber and the
    // specialised programs round alike.
    precise const float3 rgb =
        (colorSource(s.ca, i) - colorSource(s.cb, i)) * colorSource(s.cc, i) + colorSource(s.cd, i);
    precise const float alpha = (alphaSource(s.aa, i) - alphaSource(s.ab, i)) * alphaSource(s.ac, i) + alphaSource(s.ad, i);
    return saturate(float4(rgb, alpha));
}

// A blender value as an affine function of the memory colour: k + w * memory.
struct BlendValue {
    float3 k;
    float w;
};

BlendValue blendInput(uint sel, BlendValue pixel, const RDPParams p) {
    BlendValue v;
    v.w = 0.0;
    if (sel == 0u) {
        v = pixel;
    } else if (sel == 1u) {
        v.k = float3(0, 0, 0);
        v.w = 1.0;
    } else if (sel == 2u) {
        v.k = p.blendColor.rgb;
    } else {
        v.k = p.fogColor.rgb;
    }
    return v;
}

// One blender cycle, (P * A + M * B) / (A + B); without force blend (and in
// the second cycle of two-cycle mode) a fully covered pixel takes P alone.
BlendValue blendCycle(const RenderParams rp, uint cycle, BlendValue pixel, float pixelAlpha, float shadeAlpha,
                      const RDPParams p, bool equation) {
    const uint ps = (rp.omL >> (30u - 2u * cycle)) & 3u;
    const uint as = (rp.omL >> (26u - 2u * cycle)) & 3u;
    const uint ms = (rp.omL >> (22u - 2u * cycle)) & 3u;
    const uint bs = (rp.omL >> (18u - 2u * cycle)) & 3u;
    const BlendValue P = blendInput(ps, pixel, p);
    if (!equation) {
        return P;
    }
    const BlendValue M = blendInput(ms, pixel, p);
    float a = 0.0;
    if (as == 0u) a = pixelAlpha;
    else if (as == 1u) a = p.fogColor.a;
    else if (as == 2u) a = shadeAlpha;
    // The memory alpha is the stored coverage, which is full for every pixel
    // drawn here.
    float b = 0.0;
    if (bs == 0u) b = 1.0 - a;
    else if (bs == 1u) b = 1.0;
    else if (bs == 2u) b = 1.0;
    const float sum = a + b;
    BlendValue r;
    if (sum <= 0.0) {
        r.k = float3(0, 0, 0);
        r.w = 0.0;
        return r;
    }
    precise const float3 k = (P.k * a + M.k * b) / sum;
    precise const float w = (P.w * a + M.w * b) / sum;
    r.k = k;
    r.w = w;
    return r;
}

bool blenderReadsMemory(uint omL, uint cycle) {
    const uint p = (omL >> (30u - 2u * cycle)) & 3u;
    const uint a = (omL >> (26u - 2u * cycle)) & 3u;
    const uint m = (omL >> (22u - 2u * cycle)) & 3u;
    const uint b = (omL >> (18u - 2u * cycle)) & 3u;
    return (p == 1u && a != 3u) || (m == 1u && b != 3u);
}

// Whether the key's pipeline blends with memory, by the rule the pipeline
// state is built with: where it does not, the blend alpha keeps the new
// colour whole, so that the uber pipelines (which always blend) agree.
bool blendsWithMemory(const RenderParams rp) {
    const uint cycleType = (rp.omH >> 20) & 3u;
    const bool forceBlend = (rp.omL & 0x4000u) != 0u;
    if (cycleType == CycleTwo) {
        if (!forceBlend) {
            return ((rp.omL >> 28) & 3u) == 1u;
        }
        if (blenderReadsMemory(rp.omL, 1u)) {
            return true;
        }
    }
    if (cycleType > CycleTwo) {
        return false;
    }
    if (cycleType == CycleOne && !forceBlend) {
        return ((rp.omL >> 30) & 3u) == 1u;
    }
    return blenderReadsMemory(rp.omL, 0u);
}

float backgroundDepth(float2 position) {
    const int2 p = int2(max(position, 0.0));
#ifdef MULTISAMPLED
    return gBackgroundDepth.Load(p, 0);
#else
    return gBackgroundDepth.Load(int3(p, 0));
#endif
}

// The console's 4 x 4 dither matrices (magic square and Bayer) from the
// pixel's coordinate bits; a table read at a computed index would be copied
// into private memory on every read.
uint magicSquareDither(uint2 p) {
    const uint x0 = p.x & 1u, x1 = (p.x >> 1) & 1u, y0 = p.y & 1u, y1 = (p.y >> 1) & 1u;
    return ((x0 ^ y0) << 2) | ((x0 ^ y1) << 1) | (x1 ^ y1);
}

uint bayerDither(uint2 p) {
    const uint x0 = p.x & 1u, x1 = (p.x >> 1) & 1u, y0 = p.y & 1u, y1 = (p.y >> 1) & 1u;
    return ((x0 ^ y0) << 2) | (y1 << 1) | (x1 ^ y1);
}

// The console pixel a target pixel lies in: the dither patterns repeat over
// the console's pixels whatever the resolution scale.
uint2 consolePixel(float2 position) {
    return uint2(max(floor(position / max(FbParams.resolutionScale, float2(1.0, 1.0))), 0.0));
}

// The dither matrix of a key: Bayer when the colour takes Bayer, else the
// magic square, which the colour's noise and off settings leave to the
// alpha dither. Dither values 0 to 7. Colour: other-mode bits 6-7, the
// matrix (magic square or Bayer), noise or off. Alpha: bits 4-5, the
// matrix, its complement, noise or off.
uint ditherMatrix(uint omH, uint2 p) {
    if (((omH >> 6) & 3u) == 1u) {
        return bayerDither(p);
    }
    return magicSquareDither(p);
}

uint colorDither(uint omH, uint pattern, uint2 p, uint frame) {
    const uint mode = (omH >> 6) & 3u;
    if (mode <= 1u) return pattern;
    if (mode == 2u) return pixelHash(p, frame, 4u) & 7u;
    return 0u;
}

uint alphaDither(uint omH, uint pattern, uint2 p, uint frame) {
    const uint mode = (omH >> 4) & 3u;
    if (mode == 0u) return pattern;
    if (mode == 1u) return (~pattern) & 7u;
    if (mode == 2u) return pixelHash(p, frame, 5u) & 7u;
    return 0u;
}

// A channel value as the 16-bit image stores it: its byte plus the dither,
// cut to five bits, widened back to eight as the image is read.
float3 ditherTo5Bits(float3 c, uint dither) {
    const uint3 q = min(uint3(floor(saturate(c) * 255.0 + 0.5)) + dither, 255u) >> 3;
    return float3((q << 3) | (q >> 2)) / 255.0;
}

// How far a colour lies inside the chroma key, 0 to 1: per channel the
// key's width less the distance from its centre in steps of 1/255 times its
// scale, the least of the three. Not contracted into fused operations, so
// that every program rounds alike; kept in functions of their own, so that
// the exactness asked for here does not reach the values handed to them
// (whose work could not go from programs that never key).
float chromaKeyed(float3 color, uint call, const RDPParams p) {
    const float3 width = asfloat(instanceRDPParams.Load3(callRecord(call) * RDPParamsBytes + 128u));
    precise const float3 key = width - abs(color - p.keyCenter) * 255.0 * saturate(p.keyScale);
    return saturate(min(min(key.x, key.y), key.z));
}

float keptAlpha(float alpha, float keyed) {
    precise const float kept = alpha * (1.0 - keyed);
    return kept;
}

float4 unpackRGBA8(uint c) {
    return float4(float(c >> 24), float((c >> 16) & 255u), float((c >> 8) & 255u), float(c & 255u)) / 255.0;
}

bool RasterPS(const RenderParams rp, float4 vertexPosition, float2 interpolatedUV, float4 vertexSmoothColor,
              float4 vertexFlatColor, bool ubershader, out float4 resultColor, out float4 resultAlpha) {
    // The position's w is 1/w here: screen-linear coordinates come back
    // from their w-weighted interpolation.
    const float2 vertexUV = textureScreenLinear(rp) ? interpolatedUV * vertexPosition.w : interpolatedUV;
    // Derivatives first, while every pixel of the quad still runs.
    const float2 uvDx = ddx(vertexUV);
    const float2 uvDy = ddy(vertexUV);
    const float2 uvHalfStep = 0.5 * (uvDx + uvDy);
    resultColor = float4(0, 0, 0, 0);
    resultAlpha = float4(0, 0, 0, 1);

    const RenderIndices indices = loadRenderIndices(gConstants.renderIndex);
    const RDPParams params = loadRDPParams(indices.callIndex);
    const uint cycleType = (rp.omH >> 20) & 3u;
    const uint tlut = rp.omH & 0xC000u;
    const uint tileCount = max(indices.tileCount, 1u);
    const uint lastTile = tileCount - 1u;
    const float4 shade = saturate((rp.flags & RenderFlagSmoothShade) != 0u ? vertexSmoothColor : vertexFlatColor);

    if (cycleType == CycleFill) {
        // Fill rectangles are cleared by the renderer; a fill-mode draw that
        // reaches here shows its vertex colour.
        resultColor = shade;
        return true;
    }

    if (cycleType == CycleCopy) {
        // Copy mode moves texels unchanged: no filter, no combiner, no
        // blender; only the alpha compare drops pixels. Its coordinates step
        // by whole texels from the pixel's corner, where the interpolated
        // value can fall just short of the texel: taken at the console's
        // precision (10.5) first, every pixel reads its own texel.
        const float4 texel = sampleTile(indices.tileIndex, tlut, round(vertexUV * 32.0) / 32.0, uvHalfStep, 0u,
                                        keyTexelFormat(rp, 0u), false);
        if ((rp.omL & 1u) != 0u && texel.a <= 0.0) {
            return false;
        }
        resultColor = texel;
        return true;
    }

    uint filterMode = 0u;
    if (((rp.omH >> 12) & 3u) != 0u) {
        filterMode = (rp.flags & RenderFlagBilinear) != 0u ? 2u : 1u;
    }
    // A texel no cycle reads is not sampled. In the second cycle texel 0 is
    // the next tile's texel and texel 1 the first's.
    const bool twoCycle = cycleType == CycleTwo;
    const CombinerSelectors first = combinerSelectors(rp, twoCycle ? 0u : 1u);
    const CombinerSelectors second = combinerSelectors(rp, 1u);
    const bool readsTexel0 = cycleReadsTexel0(first) || (twoCycle && cycleReadsTexel1(second));
    const bool readsTexel1 = cycleReadsTexel1(first) || (twoCycle && cycleReadsTexel0(second));
    // Level of detail: the largest texel step between neighbouring pixels
    // picks two adjacent tiles of the call and the fraction between them.
    uint tile0 = 0u;
    uint tile1 = min(1u, lastTile);
    float lodFraction = 0.0;
    // Only where a cycle reads the fraction, or texture LOD picks the tiles
    // of texels the combiner reads.
    const bool textureLOD = (rp.omH & (1u << 16)) != 0u;
    const bool readsLOD = cycleReadsLODFraction(first) || (twoCycle && cycleReadsLODFraction(second));
    if (readsLOD || (textureLOD && (readsTexel0 || readsTexel1))) {
        float lod = max(max(abs(uvDx.x), abs(uvDx.y)), max(abs(uvDy.x), abs(uvDy.y)));
        lod = clamp(lod, clamp(params.primLOD.y, 0.0, 32768.0), 32768.0);
        // Sharpen and detail change only magnified pixels' fraction and
        // where the levels start; both need texture LOD.
        const bool sharpen = textureLOD && (rp.omH & (1u << 17)) != 0u;
        const bool detail = textureLOD && (rp.omH & (1u << 18)) != 0u;
        const bool magnify = lod < 1.0;
        const int level = magnify ? 0 : int(floor(log2(lod)));
        // A detail texture takes the first tile; the levels follow it.
        const uint firstLevel = detail ? min(1u, lastTile) : 0u;
        const bool distant = level >= int(lastTile - firstLevel);
        if (magnify) {
            // Sharpening extrapolates past the first level (a negative
            // fraction); a detail texture fades in as the pixel magnifies,
            // from the first level at a step of one texel.
            lodFraction = sharpen ? lod - 1.0 : (detail ? lod : 0.0);
        } else {
            lodFraction = distant ? 1.0 : saturate(lod / exp2(float(level)) - 1.0);
        }
        if (textureLOD) {
            tile0 = (magnify && detail) ? 0u : min(uint(level) + firstLevel, lastTile);
            tile1 = min(tile0 + 1u, lastTile);
        }
    }

    // YUV texels pass the convert stage unless their filter bit is set; a
    // converted texel is not filtered. Conditions that the key decides come
    // first in every test, so that a specialised program folds them: keys
    // whose tile formats are known and not YUV keep none of this.
    const bool convert0 = (rp.omH & OtherModeFilterTexel0) == 0u;
    const bool convert1 = (rp.omH & OtherModeFilterTexel1) == 0u;
    const bool convertOne = convert1 && (rp.omH & OtherModeConvertOne) != 0u;
    float4 texel0 = float4(0, 0, 0, 0);
    float4 texel1 = float4(0, 0, 0, 0);
    // Texel 0's sample through the convert stage: texel 0 takes it where its
    // filter bit is clear, texel 1 where it converts texel 0.
    float4 convertedTexel0 = float4(0, 0, 0, 0);
    bool yuv0 = false;
    if (readsTexel0 || (readsTexel1 && convertOne)) {
        if (convert0 || convertOne) {
            yuv0 = tileIsYUV(indices.tileIndex + tile0, keyTexelFormat(rp, 0u));
        }
        bool converted0 = false;
        if (convert0) {
            converted0 = yuv0;
        }
        texel0 = sampleTile(indices.tileIndex + tile0, tlut, vertexUV, uvHalfStep, filterMode, keyTexelFormat(rp, 0u),
                            converted0);
        if (yuv0) {
            convertedTexel0 = convertYUV(texel0, indices.callIndex);
        }
        if (converted0) {
            texel0 = convertedTexel0;
        }
    }
    if (readsTexel1) {
        bool fromTexel0 = false;
        if (convertOne) {
            fromTexel0 = yuv0;
        }
        if (fromTexel0) {
            // Texel 1 converts texel 0's value, filtered as texel 0 is.
            texel1 = convertedTexel0;
        } else {
            bool converted1 = false;
            if (convert1) {
                converted1 = tileIsYUV(indices.tileIndex + tile1, keyTexelFormat(rp, 1u));
            }
            texel1 = sampleTile(indices.tileIndex + tile1, tlut, vertexUV, uvHalfStep, filterMode,
                                keyTexelFormat(rp, 1u), converted1);
            if (converted1) {
                texel1 = convertYUV(texel1, indices.callIndex);
            }
        }
    }

    CombinerInputs inputs;
    inputs.combined = float4(0, 0, 0, 0);
    inputs.texel0 = texel0;
    inputs.texel1 = texel1;
    inputs.prim = params.primColor;
    inputs.shade = shade;
    inputs.env = params.envColor;
    inputs.keyCenter = params.keyCenter;
    inputs.keyScale = params.keyScale;
    inputs.lodFraction = lodFraction;
    inputs.primLODFraction = params.primLOD.x;
    inputs.noise = pixelNoise(vertexPosition.xy, FrParams.frameCount, 0u);
    inputs.k4 = float(convertK(indices.callIndex, 4u)) / 255.0;
    inputs.k5 = float(convertK(indices.callIndex, 5u)) / 255.0;

    float4 combined = combineCycle(first, inputs);
    if (twoCycle) {
        inputs.combined = combined;
        inputs.texel0 = texel1;
        inputs.texel1 = texel0;
        combined = combineCycle(second, inputs);
    }

    // Chroma key: per channel the key is its width less the distance from
    // the centre in steps of 1/255 times the scale; the smallest of the
    // three, between 0 and 1, is how far the colour lies inside the key. A
    // colour wholly inside is cut; at the key's soft edge the pixel keeps
    // the rest of its alpha.
    if ((rp.omH & OtherModeChromaKey) != 0u) {
        const float keyed = chromaKeyed(combined.rgb, indices.callIndex, params);
        if (keyed >= 1.0) {
            return false;
        }
        combined.a = keptAlpha(combined.a, keyed);
    }

    // The alpha dither goes into the pixel's alpha before the compare and the
    // blender see it; a keyed pixel's alpha is the key's.
    const uint2 ditherPixel = consolePixel(vertexPosition.xy);
    const uint pattern = ditherMatrix(rp.omH, ditherPixel);
    if ((rp.omH & OtherModeChromaKey) == 0u) {
        const uint alpha8 =
            uint(floor(combined.a * 255.0 + 0.5)) + alphaDither(rp.omH, pattern, ditherPixel, FrParams.frameCount);
        combined.a = float(min(alpha8, 255u)) / 255.0;
    }

    // Alpha compare against the blend alpha, or a random threshold when
    // dithered.
    const uint alphaCompare = rp.omL & 3u;
    if (alphaCompare == 1u) {
        if (combined.a < params.blendColor.a) {
            return false;
        }
    }
    if (alphaCompare == 3u) {
        if (combined.a < pixelNoise(vertexPosition.xy, FrParams.frameCount, 1u)) {
            return false;
        }
    }

    // Decal depth: the depth is not attached, the pixel is drawn only on or
    // in front of the surface already there.
    if ((rp.omL & (1u << 4)) != 0u && ((rp.omL >> 10) & 3u) == 3u) {
        if (vertexPosition.z > backgroundDepth(vertexPosition.xy) + (1.0 / 256.0)) {
            return false;
        }
    }

    const RDPParams blendParams = params;
    BlendValue pixel;
    pixel.k = combined.rgb;
    pixel.w = 0.0;
    const bool forceBlend = (rp.omL & 0x4000u) != 0u;
    BlendValue blended;
    if (cycleType == CycleTwo) {
        const BlendValue first = blendCycle(rp, 0u, pixel, combined.a, shade.a, blendParams, true);
        blended = blendCycle(rp, 1u, first, combined.a, shade.a, blendParams, forceBlend);
    } else {
        blended = blendCycle(rp, 0u, pixel, combined.a, shade.a, blendParams, forceBlend);
    }

    // Dual-source output: colour x blend alpha + memory x (1 - blend alpha).
    float blendAlpha = saturate(1.0 - blended.w);
    float3 color = blendAlpha > 0.0 ? saturate(blended.k / blendAlpha) : float3(0, 0, 0);
    if (!blendsWithMemory(rp)) {
        blendAlpha = 1.0;
        // A 16-bit image holds five bits a channel: what the program writes
        // is what the image holds, dithered as the console dithers it, and
        // the write-back takes it as it is. Where the device blends with
        // memory after the program, the write-back dithers instead.
        if (FbParams.colorSize == 2u) {
            color = ditherTo5Bits(color, colorDither(rp.omH, pattern, ditherPixel, FrParams.frameCount));
        }
    }
    if (indices.highlightColor != 0u) {
        color = unpackRGBA8(indices.highlightColor).rgb;
        blendAlpha = 1.0;
    }
    if (ubershader && FrParams.viewUbershaders != 0u) {
        color = lerp(color, float3(1, 0, 1), 0.5);
    }
    resultColor = float4(color, combined.a);
    if ((rp.flags & RenderFlagHighPrecision) == 0u) {
        // An 8-bit target stores the nearest step; rounded here, the stored
        // value does not depend on how the device converts a value that
        // lies next to a tie.
        resultColor = floor(resultColor * 255.0 + 0.5) / 255.0;
    }
    resultAlpha = float4(combined.a, combined.a, combined.a, blendAlpha);
    return true;
}

#endif

#endif
