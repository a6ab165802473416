// Zeroes the count of changed pixels before an upload compares RDRAM.
[[vk::binding(0, 0)]] RWStructuredBuffer<uint> gOutputCount : register(u0, space0);

[numthreads(1, 1, 1)]
void CSMain() {
    gOutputCount[0] = 0;
}
