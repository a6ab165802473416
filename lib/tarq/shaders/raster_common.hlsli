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
#ifdef MULTISAMPLED
[[vk::binding(2, 3)]] Texture2DMS<float> gBackgroundDepth : register(t2, space3);
#else
[[vk::binding(2, 3)]] Texture2D<float> gBackgroundDepth : register(t2, space3);
#endif

static const uint RenderFlagRectProjection = 1u << 0;
static const uint RenderFlagSmoothShade = 1u << 3;
static const uint RenderFlagBilinear = 1u << 4;
static const uint RenderFlagHighPrecision = 1u << 29;

static const uint OtherModeDepthSourcePrimitive = 1u << 2;
static const uint OtherModeTexturePerspective = 1u << 19;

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
        z = asfloat(instanceRDPParams.Load(call * 128u + 24u)) * iPosition.w;
    }
    oPosition = float4((iPosition.xy * gConstants.screenScale + gConstants.screenOffset) * iPosition.w, z, iPosition.w);
    oUV = textureScreenLinear(rp) ? iUV * iPosition.w : iUV;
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
    const uint o = callRecord(call) * 128u;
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
// when the result is stored.
static const float Unorm8[256] = {
    0.0, 0.00392156886, 0.00784313772, 0.0117647061, 0.0156862754, 0.0196078438, 0.0235294122, 0.0274509806,
    0.0313725509, 0.0352941193, 0.0392156877, 0.0431372561, 0.0470588244, 0.0509803928, 0.0549019612, 0.0588235296,
    0.0627451017, 0.0666666701, 0.0705882385, 0.0745098069, 0.0784313753, 0.0823529437, 0.0862745121, 0.0901960805,
    0.0941176489, 0.0980392173, 0.101960786, 0.105882354, 0.109803922, 0.113725491, 0.117647059, 0.121568628,
    0.125490203, 0.129411772, 0.13333334, 0.137254909, 0.141176477, 0.145098045, 0.149019614, 0.152941182,
    0.156862751, 0.160784319, 0.164705887, 0.168627456, 0.172549024, 0.176470593, 0.180392161, 0.184313729,
    0.188235298, 0.192156866, 0.196078435, 0.200000003, 0.203921571, 0.20784314, 0.211764708, 0.215686277,
    0.219607845, 0.223529413, 0.227450982, 0.23137255, 0.235294119, 0.239215687, 0.243137255, 0.247058824,
    0.250980407, 0.254901975, 0.258823544, 0.262745112, 0.266666681, 0.270588249, 0.274509817, 0.278431386,
    0.282352954, 0.286274523, 0.290196091, 0.294117659, 0.298039228, 0.301960796, 0.305882365, 0.309803933,
    0.313725501, 0.31764707, 0.321568638, 0.325490206, 0.329411775, 0.333333343, 0.337254912, 0.34117648,
    0.345098048, 0.349019617, 0.352941185, 0.356862754, 0.360784322, 0.36470589, 0.368627459, 0.372549027,
    0.376470596, 0.380392164, 0.384313732, 0.388235301, 0.392156869, 0.396078438, 0.400000006, 0.403921574,
    0.407843143, 0.411764711, 0.41568628, 0.419607848, 0.423529416, 0.427450985, 0.431372553, 0.435294122,
    0.43921569, 0.443137258, 0.447058827, 0.450980395, 0.454901963, 0.458823532, 0.4627451, 0.466666669,
    0.470588237, 0.474509805, 0.478431374, 0.482352942, 0.486274511, 0.490196079, 0.494117647, 0.498039216,
    0.501960814, 0.505882382, 0.509803951, 0.513725519, 0.517647088, 0.521568656, 0.525490224, 0.529411793,
    0.533333361, 0.53725493, 0.541176498, 0.545098066, 0.549019635, 0.552941203, 0.556862772, 0.56078434,
    0.564705908, 0.568627477, 0.572549045, 0.576470613, 0.580392182, 0.58431375, 0.588235319, 0.592156887,
    0.596078455, 0.600000024, 0.603921592, 0.607843161, 0.611764729, 0.615686297, 0.619607866, 0.623529434,
    0.627451003, 0.631372571, 0.635294139, 0.639215708, 0.643137276, 0.647058845, 0.650980413, 0.654901981,
    0.65882355, 0.662745118, 0.666666687, 0.670588255, 0.674509823, 0.678431392, 0.68235296, 0.686274529,
    0.690196097, 0.694117665, 0.698039234, 0.701960802, 0.70588237, 0.709803939, 0.713725507, 0.717647076,
    0.721568644, 0.725490212, 0.729411781, 0.733333349, 0.737254918, 0.741176486, 0.745098054, 0.749019623,
    0.752941191, 0.75686276, 0.760784328, 0.764705896, 0.768627465, 0.772549033, 0.776470602, 0.78039217,
    0.784313738, 0.788235307, 0.792156875, 0.796078444, 0.800000012, 0.80392158, 0.807843149, 0.811764717,
    0.815686285, 0.819607854, 0.823529422, 0.827450991, 0.831372559, 0.835294127, 0.839215696, 0.843137264,
    0.847058833, 0.850980401, 0.854901969, 0.858823538, 0.862745106, 0.866666675, 0.870588243, 0.874509811,
    0.87843138, 0.882352948, 0.886274517, 0.890196085, 0.894117653, 0.898039222, 0.90196079, 0.905882359,
    0.909803927, 0.913725495, 0.917647064, 0.921568632, 0.925490201, 0.929411769, 0.933333337, 0.937254906,
    0.941176474, 0.945098042, 0.949019611, 0.952941179, 0.956862748, 0.960784316, 0.964705884, 0.968627453,
    0.972549021, 0.97647059, 0.980392158, 0.984313726, 0.988235295, 0.992156863, 0.996078432, 1.0,
};

float4 unorm8(float4 bytes) {
    const uint4 b = uint4(bytes) & 255u;
    return float4(Unorm8[b.x], Unorm8[b.y], Unorm8[b.z], Unorm8[b.w]);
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
float4 tmemTexelBytes(const RDPTile tile, uint slot, uint tlut, int2 texel) {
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
            return float4(v, v, v, (n & 1u) != 0u ? 255.0 : 0.0);
        }
        if (fmt == 2u) return float(((tile.palette << 4) | n) & 255u).xxxx;
        if (fmt == 0u || fmt == 4u) return float((n << 4) | n).xxxx;
    }
    return float4(0, 0, 0, 255);
}

// A texel of an image slot (a framebuffer copy or a replacement) by its
// coordinate in the image, after the slot's sampling adjustment.
float4 imageTexel(const GPUTile gpu, int2 c) {
    c = (c + gpu.texelShift) & gpu.texelMask;
    const int2 size = int2(max(gpu.textureDimensions, 1.0));
    c = clamp(c, int2(0, 0), size - 1);
    return gTextures[gpu.textureIndex].Load(int3(c, 0));
}

float4 fetchTexel(const RDPTile tile, const GPUTile gpu, uint tlut, int2 texel) {
    return unorm8(tmemTexelBytes(tile, gpu.textureIndex, tlut, texel));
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

// One axis of an image slot: the tile's texel i with the position f (0 to 1)
// within it, clamped, masked and mirrored as the texel is, becomes a texel
// of the image, which covers `scale` image texels per tile texel. A clamped
// coordinate stays on the edge of the edge texel; a mirrored texel shows its
// part of the image mirrored.
int imageAxis(int i, float f, uint cm, int maskSize, int clampMax, float scale) {
    if ((cm & 2u) != 0u || maskSize <= 0) {
        const int edge = max(clampMax, 0);
        f = i < 0 ? 0.0 : (i > edge ? 1.0 : f);
        i = clamp(i, 0, edge);
    }
    const int w = wrapTexel(i, cm, maskSize, clampMax);
    if ((cm & 1u) != 0u && maskSize > 0 && (i & maskSize) != 0) {
        f = 1.0 - f;
    }
    const float first = float(w) * scale;
    const int low = int(floor(first));
    const int high = max(int(ceil(first + scale)) - 1, low);
    return clamp(int(floor(first + saturate(f) * scale)), low, high);
}

// The image texel q of the unwrapped tile, through the tile texel it lies in.
int imageTap(float q, uint cm, int maskSize, int clampMax, float scale) {
    const float t = clamp((q + 0.5) / scale, -1048576.0, 1048576.0);
    const float i = floor(t);
    return imageAxis(int(i), t - i, cm, maskSize, clampMax, scale);
}

// An image slot is sampled in its own texels, so that an image finer than
// the tile shows its detail: the TMEM texel the console reads, plus where
// the pixel's centre lies within it (the coordinate sits at the pixel's
// corner, half a pixel's step before it). The filters read the image's
// texels around that centre.
float4 sampleImage(const RDPTile tile, const GPUTile gpu, float2 st, int2 clampMax, float2 halfStep, uint filterMode) {
    const float2 scale = max(gpu.tcScale, 1.0 / 65536.0);
    if (filterMode == 0u) {
        const float2 base = floor(st);
        const float2 f = st - base + halfStep;
        const int2 i = int2(base);
        return imageTexel(gpu, int2(imageAxis(i.x, f.x, tile.cms, tile.masks, clampMax.x, scale.x),
                                    imageAxis(i.y, f.y, tile.cmt, tile.maskt, clampMax.y, scale.y)));
    }
    const float2 p = clamp((st + halfStep) * scale - 0.5, -16777216.0, 16777216.0);
    const float2 base = floor(p);
    const float2 f = p - base;
    const int x0 = imageTap(base.x, tile.cms, tile.masks, clampMax.x, scale.x);
    const int x1 = imageTap(base.x + 1.0, tile.cms, tile.masks, clampMax.x, scale.x);
    const int y0 = imageTap(base.y, tile.cmt, tile.maskt, clampMax.y, scale.y);
    const int y1 = imageTap(base.y + 1.0, tile.cmt, tile.maskt, clampMax.y, scale.y);
    const float4 t00 = imageTexel(gpu, int2(x0, y0));
    const float4 t10 = imageTexel(gpu, int2(x1, y0));
    const float4 t01 = imageTexel(gpu, int2(x0, y1));
    const float4 t11 = imageTexel(gpu, int2(x1, y1));
    return filterTexels(t00, t10, t01, t11, f, filterMode);
}

// Samples one tile at a texture coordinate in texels: point sampling, the
// console's three-point filter, or plain bilinear filtering.
// `uvHalfStep` is half of the coordinate's step to the next pixel across and
// down, for image slots.
float4 sampleTile(uint tileIndex, uint tlut, float2 uv, float2 uvHalfStep, uint filterMode) {
    const RDPTile tile = loadRDPTile(tileIndex);
    const GPUTile gpu = loadGPUTile(tileIndex);
    float2 st = float2(uv.x * tile.shifts - tile.uls * 0.25, uv.y * tile.shiftt - tile.ult * 0.25);
    // The clamp applies to each texel the sample reads.
    const int2 clampMax = int2(clamp(floor((tile.lrs - tile.uls) * 0.25), -1.0, 1048576.0),
                               clamp(floor((tile.lrt - tile.ult) * 0.25), -1.0, 1048576.0));
    // Coordinates far outside any tile (and non-finite ones) stay within
    // integer range; the mask or clamp then puts them on a texel.
    st = clamp(st, -1048576.0, 1048576.0);
    if ((gpu.flags & GPUTileFromImage) != 0u) {
        return sampleImage(tile, gpu, st, clampMax, uvHalfStep * float2(tile.shifts, tile.shiftt), filterMode);
    }
    if (filterMode == 0u) {
        const int2 i = int2(floor(st));
        return fetchTexel(tile, gpu, tlut,
                          int2(wrapTexel(i.x, tile.cms, tile.masks, clampMax.x), wrapTexel(i.y, tile.cmt, tile.maskt, clampMax.y)));
    }
    // The filter's fractions are those of the coordinate itself, as the
    // console's are: a whole coordinate reads its texel whole.
    const float2 base = floor(st);
    const float2 f = st - base;
    const int2 i0 = int2(base);
    const int x0 = wrapTexel(i0.x, tile.cms, tile.masks, clampMax.x);
    const int y0 = wrapTexel(i0.y, tile.cmt, tile.maskt, clampMax.y);
    const int x1 = wrapTexel(i0.x + 1, tile.cms, tile.masks, clampMax.x);
    const int y1 = wrapTexel(i0.y + 1, tile.cmt, tile.maskt, clampMax.y);
    const float4 t00 = fetchTexel(tile, gpu, tlut, int2(x0, y0));
    const float4 t10 = fetchTexel(tile, gpu, tlut, int2(x1, y0));
    const float4 t01 = fetchTexel(tile, gpu, tlut, int2(x0, y1));
    const float4 t11 = fetchTexel(tile, gpu, tlut, int2(x1, y1));
    return filterTexels(t00, t10, t01, t11, f, filterMode);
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

// One combiner cycle, (a - b) * c + d for colour and alpha, with the fields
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
    // Not contracted into fused operations, so that the uber and the
    // specialised programs round alike.
    precise const float3 rgb = (colorSource(colorA(ca), i) - colorSource(colorB(cb), i)) * colorSource(colorC(cc), i) +
                               colorSource(colorD(cd), i);
    precise const float alpha =
        (alphaSource(alphaABD(aa), i) - alphaSource(alphaABD(ab), i)) * alphaSource(alphaC(ac), i) + alphaSource(alphaABD(ad), i);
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
        const float4 texel = sampleTile(indices.tileIndex, tlut, round(vertexUV * 32.0) / 32.0, uvHalfStep, 0u);
        if ((rp.omL & 1u) != 0u && texel.a <= 0.0) {
            return false;
        }
        resultColor = texel;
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
        lodFraction = magnify ? 0.0 : (distant ? 1.0 : saturate(lod / exp2(float(level)) - 1.0));
        if (textureLOD) {
            tile0 = min(uint(level), lastTile);
            tile1 = min(tile0 + 1u, lastTile);
        }
    }

    uint filterMode = 0u;
    if (((rp.omH >> 12) & 3u) != 0u) {
        filterMode = (rp.flags & RenderFlagBilinear) != 0u ? 2u : 1u;
    }
    const float4 texel0 = sampleTile(indices.tileIndex + tile0, tlut, vertexUV, uvHalfStep, filterMode);
    const float4 texel1 = sampleTile(indices.tileIndex + tile1, tlut, vertexUV, uvHalfStep, filterMode);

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
    inputs.k4 = float(clamp(params.convertK4, -256, 255)) / 255.0;
    inputs.k5 = float(clamp(params.convertK5, -256, 255)) / 255.0;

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
    // the scale is how many key widths one step (1/255) of distance is.
    if ((rp.omH & (1u << 8)) != 0u) {
        const float3 distance = abs(combined.rgb - inputs.keyCenter) * 255.0 * saturate(params.keyScale);
        if (all(distance < 1.0)) {
            return false;
        }
    }

    // Alpha compare against the blend alpha, or a random threshold when
    // dithered.
    const uint alphaCompare = rp.omL & 3u;
    if (alphaCompare == 1u && combined.a < params.blendColor.a) {
        return false;
    }
    if (alphaCompare == 3u && combined.a < pixelNoise(vertexPosition.xy, FrParams.frameCount, 1u)) {
        return false;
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
