/*
 * Damages valid streams at random and feeds them to the decoder, which may end or refuse them but
 * must not fault, write outside its output area or keep heap blocks. Each round picks a base
 * stream, mutates a copy, and runs init, feed and end in that order over a fresh ledger. Guard
 * bytes on both sides of the output area are planted before the decode and compared after it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>

#include "inflate/tests/inflate_fixture.h"

namespace {

using namespace inflate_test;

// Bytes around the output area that a decoder must never write.
constexpr std::uint32_t guard_size = 64;

// Applies one to four edits in turn, each to the result of the one before. A cut at position 0
// empties the stream, and the loop then stops, since the modulo below needs a size above zero.
std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> z, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits && !z.empty(); ++i) {
        const std::size_t at = rng() % z.size();
        switch (rng() % 6) {
        case 0: z[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 1: z[at] = static_cast<std::uint8_t>(rng()); break;
        case 2: z.resize(at); break;
        case 3: z.insert(z.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
        case 4: z.erase(z.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: {
            // The slice is copied out first because a vector must not insert a range of itself. It
            // has 1 to 16 bytes, fewer near the end.
            std::size_t len = std::min<std::size_t>(1 + rng() % 16, z.size() - at);
            std::vector<std::uint8_t> slice(z.begin() + static_cast<std::ptrdiff_t>(at),
                                            z.begin() + static_cast<std::ptrdiff_t>(at + len));
            z.insert(z.begin() + static_cast<std::ptrdiff_t>(rng() % (z.size() + 1)), slice.begin(), slice.end());
        }
        }
    }
    return z;
}

TEST_F(InflateMemoryTest, MutatedStreamsNeitherFaultNorWriteOutsideTheirAreasNorLeak) {
    struct Base {
        std::vector<std::uint8_t> bytes;
        int window_bits;
    };
    std::vector<Base> bases;
    const auto text = sample_data(3000, 9);
    for (int level : {0, 1, 6, 9}) bases.push_back({deflate_with(text, {.level = level}), 15});
    bases.push_back({deflate_with(text, {.level = 6, .strategy = Z_FIXED}), 15});
    bases.push_back({deflate_with(text, {.level = 6, .strategy = Z_HUFFMAN_ONLY}), 15});
    bases.push_back({deflate_with(text, {.level = 9, .window_bits = -15}), -15});
    bases.push_back({deflate_with(text, {.level = 9, .window_bits = -9}), -9});

    std::mt19937 rng(20261215);
    std::vector<std::uint8_t> guard(guard_size, 0xA5);
    int ended = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const Base& base = bases[rng() % bases.size()];
        auto z = mutate(base.bytes, rng);
        const std::uint32_t out_size = 1 + rng() % 3000;
        const std::size_t in_step = 1 + rng() % 700;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        write_bytes(output - guard_size, guard);
        // The far guard moves with out_size, so it is planted anew each round. feed points
        // next_out back to the start of the area at every call.
        write_bytes(output + out_size, guard);
        ledger = {};
        set_field(InflateStream::alloc_routine, recording_alloc);
        set_field(InflateStream::release_routine, recording_release);
        ASSERT_EQ(init(base.window_bits), ok);
        // Raw streams carry no Adler-32, so the check word is followed only for positive window
        // bits.
        Decoded d = feed(z, in_step, out_size, base.window_bits > 0);
        const std::int32_t known[] = {ok, stream_end, need_dictionary, stream_error, data_error, buffer_error};
        EXPECT_NE(std::find(std::begin(known), std::end(known), d.last), std::end(known)) << d.last;
        ended += d.last == stream_end;
        refused += d.last == data_error;
        ASSERT_EQ(read_bytes(output - guard_size, guard_size), guard);
        ASSERT_EQ(read_bytes(output + out_size, guard_size), guard);
        EXPECT_EQ(end(), ok);
        ASSERT_TRUE(ledger.live.empty()) << "blocks left after the end";
    }
    // The mutations reach both the data paths and the error paths.
    EXPECT_GT(ended, 100);
    EXPECT_GT(refused, 300);
    std::printf("%d streams ended, %d refused as bad data\n", ended, refused);
}

}  // namespace
