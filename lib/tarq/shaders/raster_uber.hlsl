// The uber programs: one vertex and one pixel program that read the draw's
// key from the per-draw buffer, so that they draw any key at once.
// VERTEX_PROGRAM builds the vertex program, otherwise the pixel program.
#ifndef VERTEX_PROGRAM
#define RASTER_PIXEL_STAGE
#endif
#include "raster_common.hlsli"

RenderParams getRenderParams() {
    return loadRenderParams(loadRenderIndices(gConstants.renderIndex).callIndex);
}

#ifdef VERTEX_PROGRAM
struct VSOutput {
    float4 position : SV_Position;
    [[vk::location(0)]] float2 uv : TEXCOORD;
    [[vk::location(1)]] float4 smoothColor : COLOR0;
    [[vk::location(2)]] nointerpolation float4 flatColor : COLOR1;
};

VSOutput VSMain([[vk::location(0)]] float4 iPosition : POSITION, [[vk::location(1)]] float2 iUV : TEXCOORD,
                [[vk::location(2)]] float4 iColor : COLOR) {
    VSOutput o;
    RasterVS(getRenderParams(), iPosition, iUV, iColor, o.position, o.uv, o.smoothColor, o.flatColor);
    return o;
}
#else
struct PSOutput {
    float4 color : SV_Target0;
    float4 alpha : SV_Target1;
};

PSOutput PSMain(float4 vertexPosition : SV_Position, [[vk::location(0)]] float2 vertexUV : TEXCOORD,
                [[vk::location(1)]] float4 vertexSmoothColor : COLOR0,
                [[vk::location(2)]] nointerpolation float4 vertexFlatColor : COLOR1) {
    PSOutput o;
    if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, vertexSmoothColor, vertexFlatColor, true, o.color,
                  o.alpha)) {
        discard;
    }
    return o;
}
#endif
