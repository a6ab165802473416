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

struct RasterParams {
    uint renderIndex;
    uint padding;
    float2 screenScale;
    float2 screenOffset;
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

// Both texture sets are read as one page of slots: the fixed page that
// devices without descriptor indexing bind (lavapipe's), which the
// boundless sets of other devices hold as well. A slot past it reads the
// page's last one.
static const uint TextureSlots = 38;
[[vk::binding(0, 1)]] Texture2D<float4> gTextures[TextureSlots] : register(t0, space1);
[[vk::binding(0, 2)]] Texture1D<uint> gTMEM[TextureSlots] : register(t0, space2);
#ifdef MULTISAMPLED
[[vk::binding(2, 3)]] Texture2DMS<float> gBackgroundDepth : register(t2, space3);
#else
[[vk::binding(2, 3)]] Texture2D<float> gBackgroundDepth : register(t2, space3);
#endif

static const uint RenderFlagSmoothShade = 1u << 3;
static const uint RenderFlagBilinear = 1u << 4;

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

RenderIndices loadRenderIndices(uint instance) {
    const uint o = instance * 20u;
    RenderIndices r;
    r.callIndex = instanceRenderIndices.Load(o);
    r.faceIndicesStart = instanceRenderIndices.Load(o + 4u);
    r.tileIndex = instanceRenderIndices.Load(o + 8u);
    r.tileCount = instanceRenderIndices.Load(o + 12u);
    r.highlightColor = instanceRenderIndices.Load(o + 16u);
    return r;
}

RenderParams loadRenderParams(uint call) {
    const uint o = call * 20u;
    RenderParams rp;
    rp.ccL = DynamicRenderParams.Load(o);
    rp.ccH = DynamicRenderParams.Load(o + 4u);
    rp.omL = DynamicRenderParams.Load(o + 8u);
    rp.omH = DynamicRenderParams.Load(o + 12u);
    rp.flags = DynamicRenderParams.Load(o + 16u);
    return rp;
}

void RasterVS(const RenderParams rp, in float4 iPosition, in float2 iUV, in float4 iColor, out float4 oPosition,
              out float2 oUV, out float4 oSmoothColor, out float4 oFlatColor) {
    // The projection's screen transform: a scale and an offset in clip space,
    // the offset carried by w so that perspective keeps it.
    oPosition = float4(iPosition.xy * gConstants.screenScale + gConstants.screenOffset * iPosition.w, iPosition.z,
                       iPosition.w);
    oUV = iUV;
    oSmoothColor = iColor;
    oFlatColor = iColor;
}

// A per-pixel, per-frame random value in [0, 1]: the combiner's noise input,
// the dithered alpha compare and the post-blend noise.
float pixelNoise(float2 position, uint frame, uint salt) {
    const uint2 p = uint2(max(position, 0.0));
    uint h = (p.x * 0x8da6b343u) ^ (p.y * 0xd8163841u) ^ (frame * 0xcb1ab31fu) ^ (salt * 0x27d4eb2fu);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xFFu) / 255.0;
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
    int convertK4;
    int convertK5;
};

RDPParams loadRDPParams(uint call) {
    const uint o = call * 128u;
    RDPParams p;
    p.primColor = asfloat(instanceRDPParams.Load4(o));
    p.primLOD = asfloat(instanceRDPParams.Load2(o + 16u));
    p.primDepth = asfloat(instanceRDPParams.Load2(o + 24u));
    p.envColor = asfloat(instanceRDPParams.Load4(o + 32u));
    p.fogColor = asfloat(instanceRDPParams.Load4(o + 48u));
    p.blendColor = asfloat(instanceRDPParams.Load4(o + 64u));
    p.keyCenter = asfloat(instanceRDPParams.Load3(o + 80u));
    p.keyScale = asfloat(instanceRDPParams.Load3(o + 92u));
    p.convertK4 = asint(instanceRDPParams.Load(o + 104u + 16u));
    p.convertK5 = asint(instanceRDPParams.Load(o + 104u + 20u));
    return p;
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
    const uint o = tile * 64u;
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
    const uint o = tile * 52u;
    GPUTile t;
    t.tcScale = asfloat(GPUTiles.Load2(o + 8u));
    t.texelShift = asint(GPUTiles.Load2(o + 16u));
    t.texelMask = asint(GPUTiles.Load2(o + 24u));
    t.textureIndex = min(GPUTiles.Load(o + 32u), TextureSlots - 1u);
    t.textureDimensions = asfloat(GPUTiles.Load2(o + 36u));
    t.flags = GPUTiles.Load(o + 48u);
    return t;
}

float4 rgba16Texel(uint v) {
    const uint r5 = (v >> 11) & 31u;
    const uint g5 = (v >> 6) & 31u;
    const uint b5 = (v >> 1) & 31u;
    return float4(float((r5 << 3) | (r5 >> 2)), float((g5 << 3) | (g5 >> 2)), float((b5 << 3) | (b5 >> 2)),
                  (v & 1u) != 0 ? 255.0 : 0.0);
}

// One TMEM byte of a tile: odd rows have their 32-bit words swapped in pairs,
// and every address wraps inside the 4 KB, also for tiles that sample past
// their area.
uint tmemByte(uint slot, uint tmemSize, uint a, uint y, uint mask, uint high) {
    if ((y & 1u) != 0u) {
        a ^= 4u;
    }
    const uint offset = ((a & mask) | high) & 4095u;
    return gTMEM[slot].Load(int2(min(offset, tmemSize - 1u), 0));
}

// The texel (x, y) of a tile, decoded from TMEM by its format, size and the
// key's palette mode, as the TMEM decoder reads it; channels 0 to 255.
float4 tmemTexel(const RDPTile tile, uint slot, uint tlut, int2 texel) {
    uint tmemSize;
    gTMEM[slot].GetDimensions(tmemSize);
    tmemSize = max(tmemSize, 1u);
    const uint x = uint(texel.x);
    const uint y = uint(texel.y);
    const uint fmt = tile.fmt;
    const uint siz = tile.siz;
    const bool rgba32 = fmt == 0u && siz == 3u;
    const bool usesTLUT = tlut != 0u;
    const uint s = rgba32 ? 2u : min(siz, 3u);
    const uint mask = (rgba32 || usesTLUT) ? 2047u : 4095u;
    const uint a = tile.address + y * tile.stride + ((x << s) >> 1);
    const uint b0 = tmemByte(slot, tmemSize, a, y, mask, 0u);
    const uint n = (b0 >> ((x & 1u) != 0u ? 0u : 4u)) & 15u;
    if (usesTLUT) {
        const uint e = siz == 0u ? 2048u + ((tile.palette & 15u) << 7) + (n << 3) : 2048u + (b0 << 3);
        const uint e0 = gTMEM[slot].Load(int2(min(e & 4095u, tmemSize - 1u), 0));
        const uint e1 = gTMEM[slot].Load(int2(min((e + 1u) & 4095u, tmemSize - 1u), 0));
        const uint entry = (e0 << 8) | e1;
        if (tlut == 0x8000u) {
            return rgba16Texel(entry);
        }
        if (tlut == 0xC000u) {
            return float4(float(entry >> 8).xxx, float(entry & 255u));
        }
        return float4(0, 0, 0, 255);
    }
    const uint b1 = tmemByte(slot, tmemSize, a + 1u, y, mask, 0u);
    const uint a2 = rgba32 ? a : a + 2u;
    const uint high = rgba32 ? 2048u : 0u;
    const uint b2 = tmemByte(slot, tmemSize, a2, y, mask, high);
    const uint b3 = tmemByte(slot, tmemSize, a2 + 1u, y, mask, high);
    if (siz == 3u) {
        if (fmt == 0u) return float4(b0, b1, b2, b3);
        if (fmt == 2u || fmt == 3u || fmt == 4u) {
            return ((x & 1u) != 0u ? float4(b0, b1, b0, b1) : float4(b2, b3, b2, b3));
        }
    } else if (siz == 2u) {
        if (fmt == 0u) return rgba16Texel((b0 << 8) | b1);
        if (fmt == 3u) return float4(b0, b0, b0, b1);
        if (fmt == 2u || fmt == 4u) return float4(b0, b1, b0, b1);
    } else if (siz == 1u) {
        if (fmt == 3u) {
            const uint i = b0 >> 4;
            const uint al = b0 & 15u;
            return float4(float((i << 4) | i).xxx, float((al << 4) | al));
        }
        if (fmt == 0u || fmt == 2u || fmt == 4u) return float(b0).xxxx;
    } else if (siz == 0u) {
        if (fmt == 3u) {
            const uint i = n & 14u;
            const float v = float((i << 4) | (i << 1) | (i >> 2));
            return float4(v, v, v, float(n & 1u));
        }
        if (fmt == 2u) return float(((tile.palette << 4) | n) & 255u).xxxx;
        if (fmt == 0u || fmt == 4u) return float((n << 4) | n).xxxx;
    }
    return float4(0, 0, 0, 255);
}

// A texel of an image slot (a framebuffer copy or a replacement), reached
// from the tile's own texel by the slot's scale and sampling adjustment;
// channels 0 to 255.
float4 imageTexel(const GPUTile gpu, int2 texel) {
    const float2 scaled = (float2(texel) + 0.5) * gpu.tcScale;
    int2 c = (int2(floor(scaled)) + gpu.texelShift) & gpu.texelMask;
    const int2 size = int2(max(gpu.textureDimensions, 1.0));
    c = clamp(c, int2(0, 0), size - 1);
    return floor(saturate(gTextures[gpu.textureIndex].Load(int3(c, 0))) * 255.0 + 0.5);
}

float4 fetchTexel(const RDPTile tile, const GPUTile gpu, uint tlut, int2 texel) {
    if ((gpu.flags & GPUTileFromImage) != 0u) {
        return imageTexel(gpu, texel);
    }
    return tmemTexel(tile, gpu.textureIndex, tlut, texel);
}

// Clamp, mirror and mask of one texel coordinate. The clamp bit is set by
// the producer for tiles without a mask, so every coordinate ends up either
// clamped or masked.
int wrapTexel(int i, uint cm, int maskSize, int clampMax) {
    if ((cm & 2u) != 0u || maskSize <= 0) {
        i = clamp(i, 0, max(clampMax, 0));
    }
    if (maskSize > 0) {
        const int m = maskSize - 1;
        const bool mirrored = (cm & 1u) != 0u && (i & maskSize) != 0;
        i = mirrored ? m - (i & m) : (i & m);
    }
    return i;
}

// Samples one tile at a texture coordinate in texels: point sampling, the
// console's three-point filter, or plain bilinear filtering.
float4 sampleTile(uint tileIndex, uint tlut, float2 uv, uint filterMode) {
    const RDPTile tile = loadRDPTile(tileIndex);
    const GPUTile gpu = loadGPUTile(tileIndex);
    float2 st = float2(uv.x * tile.shifts - tile.uls * 0.25, uv.y * tile.shiftt - tile.ult * 0.25);
    // A clamped coordinate stops on the last texel with no fraction left.
    const int2 clampMax = int2(floor((tile.lrs - tile.uls) * 0.25), floor((tile.lrt - tile.ult) * 0.25));
    if ((tile.cms & 2u) != 0u || tile.masks <= 0) {
        st.x = clamp(st.x, 0.0, float(max(clampMax.x, 0)));
    }
    if ((tile.cmt & 2u) != 0u || tile.maskt <= 0) {
        st.y = clamp(st.y, 0.0, float(max(clampMax.y, 0)));
    }
    // Coordinates far outside any tile (and non-finite ones) stay within
    // integer range; the mask or clamp then puts them on a texel.
    st = clamp(st, -1048576.0, 1048576.0);
    const float2 base = floor(st);
    // The filter weighs texels in 1/32 steps, as the console does; with
    // channels 0 to 255 every weighted sum is exact, and it is rounded to a
    // whole step.
    const float2 f = floor((st - base) * 32.0) / 32.0;
    const int2 i0 = int2(base);
    const int x0 = wrapTexel(i0.x, tile.cms, tile.masks, clampMax.x);
    const int y0 = wrapTexel(i0.y, tile.cmt, tile.maskt, clampMax.y);
    const float4 t00 = fetchTexel(tile, gpu, tlut, int2(x0, y0));
    if (filterMode == 0u) {
        return t00;
    }
    const int x1 = wrapTexel(i0.x + 1, tile.cms, tile.masks, clampMax.x);
    const int y1 = wrapTexel(i0.y + 1, tile.cmt, tile.maskt, clampMax.y);
    const float4 t10 = fetchTexel(tile, gpu, tlut, int2(x1, y0));
    const float4 t01 = fetchTexel(tile, gpu, tlut, int2(x0, y1));
    const float4 t11 = fetchTexel(tile, gpu, tlut, int2(x1, y1));
    float4 filtered;
    if (filterMode == 2u) {
        const float4 top = t00 + f.x * (t10 - t00);
        const float4 bottom = t01 + f.x * (t11 - t01);
        filtered = top + f.y * (bottom - top);
    } else if (f.x + f.y < 1.0) {
        // Three-point: the triangle of the texel square that holds the
        // sample.
        filtered = t00 + f.x * (t10 - t00) + f.y * (t01 - t00);
    } else {
        filtered = t11 + (1.0 - f.x) * (t01 - t11) + (1.0 - f.y) * (t10 - t11);
    }
    return floor(filtered + 0.5);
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
    case 19u: return float3(255, 255, 255);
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
    case 8u: return 255.0;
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

// One combiner cycle, (a - b) * c + d for colour and alpha (channels 0 to
// 255, c read as a fraction of 255), with the fields
// of cycle 0 or 1 of the two combine words.
float4 combineCycle(const RenderParams rp, uint cycle, const CombinerInputs i) {
    const uint w0 = rp.ccL;
    const uint w1 = rp.ccH;
    uint ca, cb, cc, cd, aa, ab, ac, ad;
    if (cycle == 0u) {
        ca = (w0 >> 20) & 15u;
        cb = (w1 >> 28) & 15u;
        cc = (w0 >> 15) & 31u;
        cd = (w1 >> 15) & 7u;
        aa = (w0 >> 12) & 7u;
        ab = (w1 >> 12) & 7u;
        ac = (w0 >> 9) & 7u;
        ad = (w1 >> 9) & 7u;
    } else {
        ca = (w0 >> 5) & 15u;
        cb = (w1 >> 24) & 15u;
        cc = w0 & 31u;
        cd = (w1 >> 6) & 7u;
        aa = (w1 >> 21) & 7u;
        ab = (w1 >> 3) & 7u;
        ac = (w1 >> 18) & 7u;
        ad = w1 & 7u;
    }
    // Channels run 0 to 255 and every input is a whole step, so the result
    // lies a whole number of 1/255 steps off a rounding tie, whatever order
    // the arithmetic is done in.
    const float3 rgb = (colorSource(colorA(ca), i) - colorSource(colorB(cb), i)) * (colorSource(colorC(cc), i) / 255.0) +
                       colorSource(colorD(cd), i);
    const float alpha = (alphaSource(alphaABD(aa), i) - alphaSource(alphaABD(ab), i)) *
                            (alphaSource(alphaC(ac), i) / 255.0) +
                        alphaSource(alphaABD(ad), i);
    return clamp(floor(float4(rgb, alpha) + 0.5), 0.0, 255.0);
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
    // Weights and colours run 0 to 255 like the combiner's.
    // The memory alpha is the stored coverage, which is full for every pixel
    // drawn here.
    float b = 0.0;
    if (bs == 0u) b = 255.0 - a;
    else if (bs == 1u) b = 255.0;
    else if (bs == 2u) b = 255.0;
    const float sum = a + b;
    BlendValue r;
    if (sum <= 0.0) {
        r.k = float3(0, 0, 0);
        r.w = 0.0;
        return r;
    }
    r.k = (P.k * a + M.k * b) / sum;
    r.w = (P.w * a + M.w * b) / sum;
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

float4 unpackRGBA8(uint c) {
    return float4(float(c >> 24), float((c >> 16) & 255u), float((c >> 8) & 255u), float(c & 255u)) / 255.0;
}

// A colour of the records or the vertices on the combiner's 0-255 steps.
float4 steps(float4 c) {
    return floor(saturate(c) * 255.0 + 0.5);
}

float3 steps3(float3 c) {
    return floor(saturate(c) * 255.0 + 0.5);
}

bool RasterPS(const RenderParams rp, float4 vertexPosition, float2 vertexUV, float4 vertexSmoothColor,
              float4 vertexFlatColor, bool ubershader, out float4 resultColor, out float4 resultAlpha) {
    // Derivatives first, while every pixel of the quad still runs.
    const float2 uvDx = ddx(vertexUV);
    const float2 uvDy = ddy(vertexUV);
    resultColor = float4(0, 0, 0, 0);
    resultAlpha = float4(0, 0, 0, 1);

    const RenderIndices indices = loadRenderIndices(gConstants.renderIndex);
    const RDPParams params = loadRDPParams(indices.callIndex);
    const uint cycleType = (rp.omH >> 20) & 3u;
    const uint tlut = rp.omH & 0xC000u;
    const uint tileCount = max(indices.tileCount, 1u);
    const uint lastTile = tileCount - 1u;
    const float4 shade = steps((rp.flags & RenderFlagSmoothShade) != 0u ? vertexSmoothColor : vertexFlatColor);

    if (cycleType == CycleFill) {
        // Fill rectangles are cleared by the renderer; a fill-mode draw that
        // reaches here shows its vertex colour.
        resultColor = shade / 255.0;
        return true;
    }

    if (cycleType == CycleCopy) {
        // Copy mode moves texels unchanged: no filter, no combiner, no
        // blender; only the alpha compare drops pixels.
        const float4 texel = sampleTile(indices.tileIndex, tlut, vertexUV, 0u);
        if ((rp.omL & 1u) != 0u && texel.a <= 0.0) {
            return false;
        }
        resultColor = texel / 255.0;
        return true;
    }

    // Level of detail: the largest texel step between neighbouring pixels
    // picks two adjacent tiles of the call and the fraction between them.
    uint tile0 = 0u;
    uint tile1 = min(1u, lastTile);
    float lodFraction = 0.0;
    {
        float lod = max(max(abs(uvDx.x), abs(uvDx.y)), max(abs(uvDy.x), abs(uvDy.y)));
        lod = clamp(lod, clamp(params.primLOD.y, 0.0, 32768.0), 32768.0);
        const bool textureLOD = (rp.omH & (1u << 16)) != 0u;
        const bool magnify = lod < 1.0;
        const int level = magnify ? 0 : int(floor(log2(lod)));
        const bool distant = level >= int(lastTile);
        lodFraction = magnify ? 0.0 : (distant ? 255.0 : floor((lod / exp2(float(level)) - 1.0) * 255.0 + 0.5));
        if (textureLOD) {
            tile0 = min(uint(level), lastTile);
            tile1 = min(tile0 + 1u, lastTile);
        }
    }

    uint filterMode = 0u;
    if (((rp.omH >> 12) & 3u) != 0u) {
        filterMode = (rp.flags & RenderFlagBilinear) != 0u ? 2u : 1u;
    }
    const float4 texel0 = sampleTile(indices.tileIndex + tile0, tlut, vertexUV, filterMode);
    const float4 texel1 = sampleTile(indices.tileIndex + tile1, tlut, vertexUV, filterMode);

    CombinerInputs inputs;
    inputs.combined = float4(0, 0, 0, 0);
    inputs.texel0 = texel0;
    inputs.texel1 = texel1;
    inputs.prim = steps(params.primColor);
    inputs.shade = shade;
    inputs.env = steps(params.envColor);
    inputs.keyCenter = steps3(params.keyCenter);
    inputs.keyScale = steps3(params.keyScale);
    inputs.lodFraction = lodFraction;
    inputs.primLODFraction = floor(saturate(params.primLOD.x) * 255.0 + 0.5);
    inputs.noise = floor(pixelNoise(vertexPosition.xy, FrParams.frameCount, 0u) * 255.0 + 0.5);
    inputs.k4 = float(clamp(params.convertK4, -256, 255));
    inputs.k5 = float(clamp(params.convertK5, -256, 255));

    float4 combined;
    if (cycleType == CycleTwo) {
        combined = combineCycle(rp, 0u, inputs);
        // The second cycle's texel 0 is the next tile's texel.
        inputs.combined = combined;
        inputs.texel0 = texel1;
        inputs.texel1 = texel0;
        combined = combineCycle(rp, 1u, inputs);
    } else {
        combined = combineCycle(rp, 1u, inputs);
    }

    // Chroma key: a colour inside the key's range around its centre is cut;
    // the scale is how many key widths one step of distance is.
    if ((rp.omH & (1u << 8)) != 0u) {
        const float3 distance = abs(combined.rgb - inputs.keyCenter) * saturate(params.keyScale);
        if (all(distance < 1.0)) {
            return false;
        }
    }

    // Alpha compare against the blend alpha, or a random threshold when
    // dithered.
    const uint alphaCompare = rp.omL & 3u;
    if (alphaCompare == 1u && combined.a < steps(params.blendColor).a) {
        return false;
    }
    if (alphaCompare == 3u && combined.a < floor(pixelNoise(vertexPosition.xy, FrParams.frameCount, 1u) * 255.0 + 0.5)) {
        return false;
    }

    // Decal depth: the depth is not attached, the pixel is drawn only on or
    // in front of the surface already there.
    if ((rp.omL & (1u << 4)) != 0u && ((rp.omL >> 10) & 3u) == 3u) {
        if (vertexPosition.z > backgroundDepth(vertexPosition.xy) + (1.0 / 1024.0)) {
            return false;
        }
    }

    RDPParams blendParams = params;
    blendParams.blendColor = steps(params.blendColor);
    blendParams.fogColor = steps(params.fogColor);
    BlendValue pixel;
    pixel.k = combined.rgb;
    pixel.w = 0.0;
    const bool forceBlend = (rp.omL & 0x4000u) != 0u;
    BlendValue blended;
    if (cycleType == CycleTwo) {
        BlendValue first = blendCycle(rp, 0u, pixel, combined.a, shade.a, blendParams, true);
        first.k = floor(first.k + 0.5);
        blended = blendCycle(rp, 1u, first, combined.a, shade.a, blendParams, forceBlend);
    } else {
        blended = blendCycle(rp, 0u, pixel, combined.a, shade.a, blendParams, forceBlend);
    }

    // Dual-source output: colour x blend alpha + memory x (1 - blend alpha),
    // both on whole steps.
    float blendAlpha = floor(saturate(1.0 - blended.w) * 255.0 + 0.5);
    float3 color = blendAlpha > 0.0 ? clamp(floor(blended.k * (255.0 / blendAlpha) + 0.5), 0.0, 255.0) : float3(0, 0, 0);
    if (!blendsWithMemory(rp)) {
        blendAlpha = 255.0;
    }
    if (indices.highlightColor != 0u) {
        color = unpackRGBA8(indices.highlightColor).rgb * 255.0;
        blendAlpha = 255.0;
    }
    if (ubershader && FrParams.viewUbershaders != 0u) {
        color = floor(color * 0.5) + float3(128, 0, 128);
    }
    resultColor = float4(color, combined.a) / 255.0;
    resultAlpha = float4(combined.a, combined.a, combined.a, blendAlpha) / 255.0;
    return true;
}

#endif

#endif
