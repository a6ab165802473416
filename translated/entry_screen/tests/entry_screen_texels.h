#pragma once
// A picture's 16-bit texels against one colour libjpeg gave: each 5-bit
// channel, widened by 8, within the dither's reach of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace entry_screen_test {

// The first `count` texels of `texels` (big-endian RGBA 5551); `what` names
// the picture in a failure.
inline void expect_texels_near(const std::vector<std::uint8_t>& texels, std::size_t count, const int (&reference)[3],
                               const char* what) {
    ASSERT_GE(texels.size(), 2 * count) << what;
    for (std::size_t k = 0; k < 2 * count; k += 2) {
        const std::uint32_t v = (std::uint32_t{texels[k]} << 8) | texels[k + 1];
        const int got[3] = {static_cast<int>((v >> 11) & 31) * 8, static_cast<int>((v >> 6) & 31) * 8,
                            static_cast<int>((v >> 1) & 31) * 8};
        for (int c = 0; c < 3; ++c) {
            const int diff = got[c] - reference[c];
            ASSERT_GE(diff, -8) << what << " channel " << c << " texel " << k / 2;
            ASSERT_LE(diff, 7) << what << " channel " << c << " texel " << k / 2;
        }
    }
}

}  // namespace entry_screen_test
