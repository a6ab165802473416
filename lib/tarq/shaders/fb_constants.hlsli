// The push-constant block of the RDRAM upload and read-back programs.
#ifndef FB_CONSTANTS_HLSLI
#define FB_CONSTANTS_HLSLI

struct FbCommonCB {
    uint2 offset;
    uint2 resolution;
    uint fmt;
    uint siz;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint usesHDR;
};

[[vk::push_constant]] ConstantBuffer<FbCommonCB> gConstants;

#endif
