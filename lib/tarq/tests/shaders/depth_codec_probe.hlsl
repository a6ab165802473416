// Runs the framebuffer depth codec over every 16-bit word so a test can read
// the results back: the decoded depth's bits, the word that decoding then
// encoding gives, and the words of two depths chosen by the test.
#include "fb_common.hlsli"

struct ProbeConstants {
    float encodeFirst;
    float encodeSecond;
};
[[vk::push_constant]] ConstantBuffer<ProbeConstants> gConstants;

// [0, 65536) decoded depths as bits, [65536, 131072) round trips, then the
// two encoded depths.
[[vk::binding(0, 0)]] RWStructuredBuffer<uint> gOutput;

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    const uint word = id.x;
    const float depth = Depth16ToFloat(word);
    gOutput[word] = asuint(depth);
    gOutput[65536 + word] = FloatToDepth16(depth);
    if (word == 0) {
        gOutput[131072] = FloatToDepth16(gConstants.encodeFirst);
        gOutput[131073] = FloatToDepth16(gConstants.encodeSecond);
    }
}
