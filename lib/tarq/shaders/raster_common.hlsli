// The raster programs' shared interface: the draw's key, the push constants
// and the two stage functions that every raster program wraps, whether it
// reads the key from the per-draw buffer or has it built in.
//
// The bodies are a stand-in until the combiner and blender emulation lands:
// they depend on every key word in a way that a key read at run time and a key
// folded into the program must agree on, which is what the two kinds of
// program are compared by.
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

[[vk::push_constant]] ConstantBuffer<RasterParams> gConstants;

static const uint RenderFlagSmoothShade = 1u << 3;

void RasterVS(const RenderParams rp, in float4 iPosition, in float2 iUV, in float4 iColor, out float4 oPosition,
              out float2 oUV, out float4 oSmoothColor, out float4 oFlatColor) {
    oPosition = float4(iPosition.xy * gConstants.screenScale + gConstants.screenOffset, iPosition.z, 1.0);
    oUV = iUV;
    oSmoothColor = iColor;
    oFlatColor = iColor.bgra;
    // The cycle type and the depth source change what the vertex hands on.
    if (((rp.omH >> 20) & 3u) == 2u) {
        oUV = iUV + 0.5;
    }
    if ((rp.omL & 0x4u) != 0u) {
        oPosition.z = 0.5 * oPosition.z;
    }
    if ((rp.flags & 0x1u) != 0u) {
        oUV = oUV * 0.5;
    }
}

// Whether the key's blender mixes with the framebuffer: the uber pipelines
// always blend, so where the key does not, the blend alpha must keep the new
// colour whole.
bool blenderReadsMemory(uint omL, uint cycle) {
    const uint p = (omL >> (30u - 2u * cycle)) & 3u;
    const uint a = (omL >> (26u - 2u * cycle)) & 3u;
    const uint m = (omL >> (22u - 2u * cycle)) & 3u;
    const uint b = (omL >> (18u - 2u * cycle)) & 3u;
    return (p == 1u && a != 3u) || (m == 1u && b != 3u);
}

bool blendsWithMemory(const RenderParams rp) {
    const uint cycleType = (rp.omH >> 20) & 3u;
    const bool forceBlend = (rp.omL & 0x4000u) != 0u;
    if (cycleType == 1u) {
        if (!forceBlend) {
            return ((rp.omL >> 28) & 3u) == 1u;
        }
        if (blenderReadsMemory(rp.omL, 1u)) {
            return true;
        }
    }
    if (cycleType > 1u) {
        return false;
    }
    if (cycleType == 0u && !forceBlend) {
        return ((rp.omL >> 30) & 3u) == 1u;
    }
    return blenderReadsMemory(rp.omL, 0u);
}

float keyChannel(uint word, uint shift) {
    return float((word >> shift) & 0xFFu) / 255.0;
}

bool RasterPS(const RenderParams rp, float4 vertexPosition, float2 vertexUV, float4 vertexSmoothColor,
              float4 vertexFlatColor, bool ubershader, out float4 resultColor, out float4 resultAlpha) {
    float4 shade = (rp.flags & RenderFlagSmoothShade) != 0u ? vertexSmoothColor : vertexFlatColor;
    const float3 tint = float3(keyChannel(rp.ccL, 0), keyChannel(rp.ccH, 8), keyChannel(rp.omL ^ rp.omH, 16));
    float3 color = shade.rgb;
    switch ((rp.ccL >> 24) & 3u) {
    case 0u: color = color * tint; break;
    case 1u: color = color + tint * 0.25; break;
    case 2u: color = lerp(color, tint, 0.5); break;
    default: color = tint; break;
    }
    if ((rp.omL & 0x4000u) != 0u) {
        color = color.bgr;
    }
    if (((rp.ccH ^ rp.omH) & 0x80000000u) != 0u) {
        color = 1.0 - color;
    }
    color += float3(vertexUV, 0.0) * keyChannel(rp.flags, 24);
    // A key bit that drops the pixel, as the alpha compare does.
    if ((rp.omL & 0x3u) == 3u && shade.a < 0.5) {
        return false;
    }
    resultColor = float4(saturate(color), shade.a);
    const float blendAlpha = blendsWithMemory(rp) ? shade.a * keyChannel(rp.omH, 0) : 1.0;
    resultAlpha = float4(shade.a, shade.a, shade.a, blendAlpha);
    return true;
}

#endif
