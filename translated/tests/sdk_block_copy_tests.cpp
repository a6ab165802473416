/*
 * Checks a translated block copy against a plain byte loop over the same 256 bytes of emulated
 * memory. Each case plants the pattern anew, runs the loop on a host-side copy, calls the routine
 * and compares the whole region, so a write outside the destination shows as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "translated/sdk_routines.h"
#include "vantor/testing/rdram_fixture.h"

namespace {

class SdkBlockCopyTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t region = 0x80200000u;
    static constexpr std::size_t region_size = 256;

    // Fills the region with a pattern and returns its bytes.
    std::vector<std::uint8_t> plant_pattern() {
        std::vector<std::uint8_t> bytes(region_size);
        // The odd step makes all 256 bytes differ, so a byte from a wrong offset shows; offset 37
        // gives 260, stored as 4.
        for (std::size_t i = 0; i < region_size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        write_bytes(region, bytes);
        return bytes;
    }
};

struct CopyCase {
    std::uint32_t dst_offset;
    std::uint32_t src_offset;
    std::uint32_t count;
};

// What the routine must equal in every case: a forward copy one byte at a
// time, overlap included.
void forward_byte_copy(std::vector<std::uint8_t>& bytes, const CopyCase& c) {
    // For dst 1, src 0, count 60 this spreads byte 0 over offsets 1 to 60, which a memmove would
    // not.
    for (std::uint32_t i = 0; i < c.count; ++i) bytes[c.dst_offset + i] = bytes[c.src_offset + i];
}

TEST_F(SdkBlockCopyTest, EqualsAForwardByteCopy) {
    const CopyCase cases[] = {
        {128, 0, 0},   {128, 0, 1},    {128, 0, 15},  {128, 0, 16},  {128, 0, 100},
        {129, 0, 16},  {136, 8, 16},   {131, 3, 77},  {133, 6, 40},  {64, 0, 128},
        {16, 0, 200},  {32, 0, 100},   {0, 32, 100},  {1, 0, 60},    {0, 1, 60},
        {200, 40, 55}, {100, 100, 50},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dst+" << c.dst_offset << " src+" << c.src_offset << " n=" << c.count);
        std::vector<std::uint8_t> expected = plant_pattern();
        forward_byte_copy(expected, c);
        set_args({region + c.dst_offset, region + c.src_offset, c.count});
        call(func_80013944);
        EXPECT_EQ(read_bytes(region, region_size), expected);
    }
}

}  // namespace
