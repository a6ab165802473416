#include "tarq/fixed_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tarq {

namespace {

// trunc(value x 65536) as the console's 16.16 word would hold it; values a
// loaded matrix cannot hold saturate, NaN reads as 0.
int64_t toFixed1616(float value) {
    double fixed = std::trunc(static_cast<double>(value) * 65536.0);
    if (std::isnan(fixed)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(fixed, -2147483648.0, 2147483647.0));
}

float fromFixed1616(int32_t fixed) { return static_cast<float>(fixed) / 65536.0f; }

}  // namespace

float4x4 fixedMatrixToFloat(const void *hostMatrix) {
    uint16_t halves[32];
    std::memcpy(halves, hostMatrix, sizeof(halves));
    float4x4 r;
    for (int e = 0; e < 16; e++) {
        // Each 32-bit word holds its two console halfwords swapped.
        int16_t integer = static_cast<int16_t>(halves[e ^ 1]);
        uint16_t fraction = halves[16 + (e ^ 1)];
        r.m[e] = fromFixed1616(static_cast<int32_t>(static_cast<uint32_t>(integer) << 16 | fraction));
    }
    return r;
}

float fixedMatrixSetInteger(float4x4 &m, int row, int column, int16_t value) {
    float &element = m.m[row * 4 + column];
    uint32_t fraction = static_cast<uint32_t>(toFixed1616(element)) & 0xFFFFu;
    element = fromFixed1616(static_cast<int32_t>(static_cast<uint32_t>(value) << 16 | fraction));
    return element;
}

float fixedMatrixSetFraction(float4x4 &m, int row, int column, uint16_t value) {
    float &element = m.m[row * 4 + column];
    uint32_t integer = static_cast<uint32_t>(toFixed1616(element)) & 0xFFFF0000u;
    element = fromFixed1616(static_cast<int32_t>(integer | value));
    return element;
}

}  // namespace Tarq
