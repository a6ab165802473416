/*
 * Checks the game's Adler-32 routine against fixed values, against zlib and against a plain loop
 * that reduces after every byte. Each test plants its bytes in RDRAM; adler then passes value,
 * address and count as the three arguments and takes the checksum from v0.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "inflate/tests/inflate_fixture.h"

namespace {

using namespace inflate_test;

constexpr std::uint32_t buffer = 0x80300000u;

class Adler32Test : public vantor::testing::RdramTest {
protected:
    std::uint32_t adler(std::uint32_t value, std::uint32_t address, std::uint32_t count) {
        set_args({value, address, count});
        call(func_80020B80);
        return v0();
    }
};

TEST_F(Adler32Test, KnownValuesAndTheInitialValue) {
    write_cstring(buffer, "abc");
    // The low half is 1 + 97 + 98 + 99 = 295 = 0x127; the high half is the sum of the running low
    // halves, 98 + 196 + 295 = 589 = 0x24D.
    EXPECT_EQ(adler(1, buffer, 3), 0x024D0127u);
    EXPECT_EQ(adler(0x12345678, 0, 1000), 1u) << "a null address gives the initial value";
    EXPECT_EQ(adler(0, 0, 0), 1u);
    EXPECT_EQ(adler(0x12345678, buffer, 0), 0x12345678u) << "no bytes: the value comes back";
}

TEST_F(Adler32Test, RandomBuffersAndStartValuesMatchZlib) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> bytes(40000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    write_bytes(buffer, bytes);
    for (std::uint32_t count : {1u, 15u, 16u, 17u, 5551u, 5552u, 5553u, 11104u, 11105u, 40000u}) {
        const std::uint32_t start = rng() % 65521 | ((rng() % 65521) << 16);
        const std::uint32_t offset = rng() % 7;
        SCOPED_TRACE(count);
        // Taking the offset off the count keeps the longest feed inside the 40000 bytes. A count
        // not above the offset, such as 1 with offset 3, stays whole.
        EXPECT_EQ(adler(start, buffer + offset, count - (count > offset ? offset : 0)),
                  adler32(start, bytes.data() + offset, count - (count > offset ? offset : 0)));
    }
}

TEST_F(Adler32Test, SplitFeedsEqualOneFeed) {
    std::mt19937 rng(12);
    std::vector<std::uint8_t> bytes(14000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    write_bytes(buffer, bytes);
    const std::uint32_t whole = adler(1, buffer, 14000);
    for (std::uint32_t split : {1u, 15u, 16u, 33u, 5552u, 5553u, 9999u}) {
        SCOPED_TRACE(split);
        EXPECT_EQ(adler(adler(1, buffer, split), buffer + split, 14000 - split), whole);
    }
}

TEST_F(Adler32Test, ALongRunOfFFDoesNotOverflowBeforeTheReduction) {
    std::vector<std::uint8_t> bytes(5552 * 2 + 100, 0xFF);
    for (std::size_t i = 5552; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    write_bytes(buffer, bytes);
    std::uint32_t s1 = 0xFFF0, s2 = 0xFFF0;  // near the modulus: the worst start
    // Reducing at every byte keeps this reference from overflowing: the first 0xFF takes s1 from
    // 65520 to 254 and s2 from 65520 to 253.
    for (std::uint8_t b : bytes) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    EXPECT_EQ(adler(0xFFF0FFF0u, buffer, static_cast<std::uint32_t>(bytes.size())), (s2 << 16) | s1);
}

}  // namespace
