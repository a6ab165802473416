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
#ifdef VULKAN
    // glslang gives the length of the buffer's array of 32-bit words, where
    // HLSL gives bytes.
    return size / (recordSize / 4);
#else
    return size / recordSize;
#endif
}

// Typed per-vertex inputs: declare a buffer's last index once with
// TYPED_EXTENT, then every TYPED_AT read is clamped to it, so a vertex range
// past the uploaded data reads the last element, never past the view.
#define TYPED_EXTENT(buffer) \
    uint buffer##Extent;     \
    buffer.GetDimensions(buffer##Extent); \
    buffer##Extent = max(buffer##Extent, 1u) - 1u
#define TYPED_AT(buffer, index) buffer[min(uint(index), buffer##Extent)]

// How many records an output holds.
#define OUTPUT_COUNT(buffer, count) \
    uint count;                      \
    {                                \
        uint stride_;                \
        buffer.GetDimensions(count, stride_); \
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
