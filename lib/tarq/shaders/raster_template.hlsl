// The templates of the specialised raster programs: the key's five words are
// specialisation constants, filled in and folded per key at run time.
// FLAT_COLOR keeps the flat colour as its own attribute (keys drawn without
// smooth shading); without it the pixel program takes the smooth colour.
#ifndef VERTEX_PROGRAM
#define RASTER_PIXEL_STAGE
#endif
#include "raster_common.hlsli"

[[vk::constant_id(0)]] const uint rpOtherModeL = 0;
[[vk::constant_id(1)]] const uint rpOtherModeH = 0;
#ifndef VERTEX_PROGRAM
[[vk::constant_id(2)]] const uint rpColorCombinerL = 0;
[[vk::constant_id(3)]] const uint rpColorCombinerH = 0;
#endif
[[vk::constant_id(4)]] const uint rpFlagsValue = 0;

RenderParams getRenderParams() {
    RenderParams rp;
    rp.omL = rpOtherModeL;
    rp.omH = rpOtherModeH;
#ifdef VERTEX_PROGRAM
    // The vertex stage reads no combiner word.
    rp.ccL = 0;
    rp.ccH = 0;
#else
    rp.ccL = rpColorCombinerL;
    rp.ccH = rpColorCombinerH;
#endif
    rp.flags = rpFlagsValue;
    return rp;
}

#ifdef VERTEX_PROGRAM
struct VSOutput {
    float4 position : SV_Position;
    [[vk::location(0)]] float2 uv : TEXCOORD;
    [[vk::location(1)]] float4 smoothColor : COLOR0;
#ifdef FLAT_COLOR
    [[vk::location(2)]] nointerpolation float4 flatColor : COLOR1;
#endif
};

VSOutput VSMain([[vk::location(0)]] float4 iPosition : POSITION, [[vk::location(1)]] float2 iUV : TEXCOORD,
                [[vk::location(2)]] float4 iColor : COLOR) {
    VSOutput o;
    float4 flatColor;
    RasterVS(getRenderParams(), iPosition, iUV, iColor, o.position, o.uv, o.smoothColor, flatColor);
#ifdef FLAT_COLOR
    o.flatColor = flatColor;
#endif
    return o;
}
#else
struct PSOutput {
    float4 color : SV_Target0;
    float4 alpha : SV_Target1;
};

PSOutput PSMain(float4 vertexPosition : SV_Position, [[vk::location(0)]] float2 vertexUV : TEXCOORD,
                [[vk::location(1)]] float4 vertexSmoothColor : COLOR0
#ifdef FLAT_COLOR
                , [[vk::location(2)]] nointerpolation float4 vertexFlatColor : COLOR1
#endif
                ) {
#ifndef FLAT_COLOR
    const float4 vertexFlatColor = vertexSmoothColor;
#endif
    PSOutput o;
    if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, vertexSmoothColor, vertexFlatColor, false, o.color,
                  o.alpha)) {
        discard;
    }
    return o;
}
#endif
