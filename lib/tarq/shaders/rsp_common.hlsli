// Reading the RSP records and matrices the frame pipeline uploads. Records
// whose float3 members lie 12 bytes apart are read with byte-address loads at
// their own offsets; every record index is clamped into its array, so a bad
// index from a display list reads a real record, never past the buffer.
#ifndef RSP_COMMON_HLSLI
#define RSP_COMMON_HLSLI

uint clampIndex(uint index, uint count) {
    return min(index, max(count, 1u) - 1u);
}

uint recordCount(ByteAddressBuffer buffer, uint recordSize) {
    uint size;
    buffer.GetDimensions(size);
    return size / recordSize;
}

uint typedCount(Buffer<uint> buffer) {
    uint count;
    buffer.GetDimensions(count);
    return count;
}

// Sixteen floats row by row, used with row vectors: p' = mul(p, M).
float4x4 loadMatrix(ByteAddressBuffer buffer, uint index) {
    const uint at = clampIndex(index, recordCount(buffer, 64)) * 64;
    return float4x4(asfloat(buffer.Load4(at)), asfloat(buffer.Load4(at + 16)), asfloat(buffer.Load4(at + 32)),
                    asfloat(buffer.Load4(at + 48)));
}

float3 loadFloat3(ByteAddressBuffer buffer, uint at) {
    return asfloat(buffer.Load3(at));
}

#endif
