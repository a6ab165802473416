// What the per-vertex passes over the frame's vertex range share: the push
// constants that place a dispatch in the range and weigh the previous and the
// current frame, and the prologue that stops an invocation past the range or
// past the records any of its three outputs holds.
#ifndef RSP_VERTEX_PASS_HLSLI
#define RSP_VERTEX_PASS_HLSLI

#include "rsp_common.hlsli"

struct RSPVertexPassCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};

[[vk::push_constant]] ConstantBuffer<RSPVertexPassCB> gConstants;

// Declares `i`, the vertex of `invocation`, or returns from the kernel.
#define RSP_VERTEX_PROLOGUE(invocation, i, output0, output1, output2)         \
    if ((invocation) >= gConstants.vertexCount) {                              \
        return;                                                                \
    }                                                                          \
    const uint i = gConstants.vertexStart + (invocation);                     \
    OUTPUT_COUNT(output0, output0##Records);                                   \
    OUTPUT_COUNT(output1, output1##Records);                                   \
    OUTPUT_COUNT(output2, output2##Records);                                   \
    if (i >= min(output0##Records, min(output1##Records, output2##Records))) { \
        return;                                                                \
    }

#endif
