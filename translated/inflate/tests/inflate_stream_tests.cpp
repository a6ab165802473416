/*
 * Decodes streams made by zlib and compares the bytes, the check word, the totals and the result
 * codes with what is expected. The usual path is deflate_with, init, then feed; init must come
 * first, because feed works on a prepared stream. The dictionary and resynchronisation tests set
 * the stream fields themselves and call a further routine before decoding goes on. The
 * InflateMemoryTest cases read the shared ledger to see which blocks are asked for and given back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "inflate/tests/inflate_fixture.h"

namespace {

using namespace inflate_test;

// Built once and shared by the tests. The 60000 bytes exceed the largest window, 32768, so the
// window wraps, yet they fit in one output area of 65536.
const std::vector<std::uint8_t>& data() {
    static const std::vector<std::uint8_t> d = sample_data(60000, 1);
    return d;
}

TEST_F(InflateTest, EveryLevelDecodesByteExactlyWithTheCheckWordFollowing) {
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        auto z = deflate_with(data(), {.level = level});
        ASSERT_EQ(init(), ok);
        Decoded d = feed(z, 4096, 4096);
        EXPECT_EQ(d.last, stream_end);
        EXPECT_TRUE(d.bytes == data());
        EXPECT_TRUE(d.check_followed);
        // total_in also counts the two header bytes and the four trailer bytes, so the decoder has
        // to take the whole stream.
        EXPECT_EQ(field(InflateStream::total_in), z.size());
        EXPECT_EQ(field(InflateStream::total_out), data().size());
        EXPECT_EQ(field(InflateStream::message), 0u);
        EXPECT_EQ(end(), ok);
        EXPECT_EQ(field(InflateStream::state), 0u);
        call(func_80002A48);
        EXPECT_EQ(v0(), arena_end - arena_start - 32) << "the default routines gave every heap block back";
    }
}

TEST_F(InflateTest, AnyChunkingOfInputAndOutputGivesTheSameBytes) {
    const auto small = sample_data(9000, 2);
    for (int level : {1, 6, 9}) {
        auto z = deflate_with(small, {.level = level});
        // One-byte input steps break codes and their extra bits apart, and one-byte output areas
        // break copies apart, so the decoder has to resume from its own state at almost any point.
        for (std::size_t in_step : {std::size_t{1}, std::size_t{4096}}) {
            for (std::uint32_t out_size : {1u, 7u, 4096u, 65536u}) {
                SCOPED_TRACE(::testing::Message() << "level " << level << " in " << in_step << " out " << out_size);
                ASSERT_EQ(init(), ok);
                Decoded d = feed(z, in_step, out_size);
                EXPECT_EQ(d.last, stream_end);
                EXPECT_TRUE(d.bytes == small);
                EXPECT_TRUE(d.check_followed);
                end();
            }
        }
    }
}

TEST_F(InflateTest, StepsCopiedIntoOneInputBlockDecodeAsTheGameFeedsThem) {
    for (int level : {1, 6, 9}) {
        auto z = deflate_with(data(), {.level = level});
        for (std::size_t in_step : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            for (std::uint32_t out_size : {1u, 7u, 300u, 4096u}) {
                SCOPED_TRACE(::testing::Message() << "level " << level << " in " << in_step << " out " << out_size);
                ASSERT_EQ(init(), ok);
                // The last argument makes feed overwrite the same block at each step and fill the
                // 16 bytes before it with 0xEE. A decoder that went back to reread an earlier step
                // would get wrong data, so unread bits have to stay in its state.
                Decoded d = feed(z, in_step, out_size, true, 2, true);
                EXPECT_EQ(d.last, stream_end);
                EXPECT_TRUE(d.bytes == data());
                end();
            }
        }
    }
}

TEST_F(InflateTest, StrategiesDecode) {
    // Z_HUFFMAN_ONLY makes no matches, Z_RLE only matches at distance 1, and Z_FIXED uses no
    // dynamic blocks.
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        SCOPED_TRACE(strategy);
        auto z = deflate_with(data(), {.level = 6, .strategy = strategy});
        ASSERT_EQ(init(), ok);
        Decoded d = feed(z, 4096, 65536);
        EXPECT_EQ(d.last, stream_end);
        EXPECT_TRUE(d.bytes == data());
        EXPECT_TRUE(d.check_followed);
        end();
    }
}

TEST_F(InflateTest, SmallerWindowsDecodeWithTheirOwnWindowAndWithTheLargest) {
    for (int bits = 9; bits <= 15; ++bits) {
        auto z = deflate_with(data(), {.level = 9, .window_bits = bits});
        // A decoder window larger than the stream's is allowed, as every distance is then within
        // reach.
        for (int decoder_bits : {bits, 15}) {
            SCOPED_TRACE(::testing::Message() << "stream " << bits << " decoder " << decoder_bits);
            ASSERT_EQ(init(decoder_bits), ok);
            Decoded d = feed(z, 4096, 1000);
            EXPECT_EQ(d.last, stream_end);
            EXPECT_TRUE(d.bytes == data());
            end();
        }
    }
}

TEST_F(InflateTest, RawDeflateEndsAfterTheLastBlockAndLeavesTheCheckWord) {
    auto z = deflate_with(data(), {.level = 6, .window_bits = -15});
    // Planted before init, so the comparison at the end covers initialisation as well as decoding.
    // A raw stream has no Adler-32 to keep.
    set_field(InflateStream::check, 0xABCD1234);
    ASSERT_EQ(init(-15), ok);
    Decoded d = feed(z, 4096, 4096, false);
    EXPECT_EQ(d.last, stream_end);
    EXPECT_TRUE(d.bytes == data());
    EXPECT_EQ(field(InflateStream::check), 0xABCD1234u);
    EXPECT_EQ(field(InflateStream::total_in), z.size());
}

TEST_F(InflateTest, PresetDictionaryIsAskedForThenUsed) {
    const std::string dictionary = "mission aeskyra target shield engine convoy rendezvous";
    auto z = deflate_with(data(), {.level = 6, .dictionary = dictionary});
    ASSERT_EQ(init(), ok);
    write_bytes(input, z);
    set_field(InflateStream::next_in, input);
    set_field(InflateStream::avail_in, static_cast<std::uint32_t>(z.size()));
    set_field(InflateStream::next_out, output);
    set_field(InflateStream::avail_out, 65536);
    // The call stops behind the header and the dictionary's identifier, and leaves that identifier
    // in the check word for the caller to match.
    EXPECT_EQ(step(), need_dictionary);
    const uLong id = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    EXPECT_EQ(field(InflateStream::check), id);

    constexpr std::uint32_t dict_at = 0x80190000u;
    // One byte short, so the Adler-32 differs. The refusal must leave the stream waiting, as the
    // full dictionary is accepted right after it.
    write_bytes(dict_at, dictionary.data(), dictionary.size() - 1);
    set_args({stream, dict_at, static_cast<std::uint32_t>(dictionary.size() - 1)});
    call(func_8002156C);
    EXPECT_EQ(static_cast<std::int32_t>(v0()), data_error) << "a dictionary with another Adler-32";
    write_bytes(dict_at, dictionary.data(), dictionary.size());
    set_args({stream, dict_at, static_cast<std::uint32_t>(dictionary.size())});
    call(func_8002156C);
    ASSERT_EQ(static_cast<std::int32_t>(v0()), ok);
    // The check word starts over at 1, now for the output. next_in and avail_in are not set again,
    // because decoding goes on behind the identifier.
    EXPECT_EQ(field(InflateStream::check), 1u);
    set_field(InflateStream::next_out, output);
    set_field(InflateStream::avail_out, 65536);
    EXPECT_EQ(step(), stream_end);
    EXPECT_TRUE(read_bytes(output, field(InflateStream::total_out)) == data());
}

TEST_F(InflateTest, DictionaryWantedButNotGivenIsAStreamErrorThenBadData) {
    auto z = deflate_with(data(), {.level = 6, .dictionary = "abc"});
    ASSERT_EQ(init(), ok);
    Decoded d = feed(z, 4096, 4096);
    EXPECT_EQ(d.last, need_dictionary);
    // The first call without a dictionary reports the misuse and leaves the state bad, so the next
    // one gives data_error.
    EXPECT_EQ(step(), stream_error);
    EXPECT_EQ(step(), data_error);
}

TEST_F(InflateTest, SyncFlushEmptyStoredBlocksPassThrough) {
    // Twelve pieces of 5000 bytes give eleven flush points, as the last piece finishes the stream.
    // Each flush adds an empty stored block, and steps of 7 bytes can split its 00 00 FF FF.
    auto z = deflate_with(data(), {.level = 6, .sync_flush_every = 5000});
    ASSERT_EQ(init(), ok);
    Decoded d = feed(z, 7, 4096);
    EXPECT_EQ(d.last, stream_end);
    EXPECT_TRUE(d.bytes == data());
    EXPECT_TRUE(d.check_followed);
}

TEST_F(InflateTest, ResetDecodesTheSameStreamAgain) {
    auto z = deflate_with(data(), {.level = 6});
    ASSERT_EQ(init(), ok);
    feed(z, 4096, 4096);
    // The reset works on the state that init made, with no end or second init, so it alone has to
    // make the stream ready for a new header.
    set_args({stream});
    call(func_80020D70);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(field(InflateStream::total_in), 0u);
    EXPECT_EQ(field(InflateStream::check), 1u);
    Decoded d = feed(z, 4096, 4096);
    EXPECT_EQ(d.last, stream_end);
    EXPECT_TRUE(d.bytes == data());
}

TEST_F(InflateTest, ResynchronisationFindsTheNextEmptyStoredBlock) {
    // A full flush after 20000 bytes ends in 00 00 FF FF and starts afresh:
    // what follows the marker decodes on its own.
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> z(100000);
    zs.next_out = z.data();
    zs.avail_out = static_cast<uInt>(z.size());
    zs.next_in = const_cast<Bytef*>(data().data());
    zs.avail_in = 20000;
    ASSERT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    const std::size_t marker = zs.total_out - 4;
    zs.avail_in = static_cast<uInt>(data().size() - 20000);
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Shortened only after the last deflate call, since next_out points into z until then.
    z.resize(zs.total_out);
    deflateEnd(&zs);
    ASSERT_EQ(init(-15), ok);
    std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF};
    garbage.insert(garbage.end(), z.begin() + static_cast<std::ptrdiff_t>(marker), z.end());
    write_bytes(input, garbage);
    set_field(InflateStream::next_in, input);
    set_field(InflateStream::avail_in, static_cast<std::uint32_t>(garbage.size()));
    set_args({stream});
    call(func_80021638);
    ASSERT_EQ(static_cast<std::int32_t>(v0()), ok);
    // The search passes three garbage bytes and the four marker bytes, so decoding starts at a
    // block boundary.
    EXPECT_EQ(field(InflateStream::next_in), input + 3 + 4);
    // What follows decodes to the tail of the data from 20000 on.
    set_field(InflateStream::next_out, output);
    set_field(InflateStream::avail_out, 65536);
    EXPECT_EQ(step(), stream_end);
    // Nothing was decoded before the search, so total_out counts the tail alone: 60000 - 20000 =
    // 40000 bytes.
    auto tail = read_bytes(output, field(InflateStream::total_out));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data().begin() + 20000));
    EXPECT_EQ(tail.size(), data().size() - 20000);
}

TEST_F(InflateMemoryTest, InitialisationTakesStateBlockStateAndWindow) {
    ASSERT_EQ(init(), ok);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // The last size is the window, 1 << 15. The raw stream with 10 window bits asks for 1 << 10 =
    // 1024.
    EXPECT_EQ(ledger.asked, (std::vector<P>{{1, 24}, {1, 60}, {1, 32768}}));
    ASSERT_EQ(init(-10), ok);
    EXPECT_EQ(ledger.asked.back(), (P{1, 1024}));
}

TEST_F(InflateMemoryTest, EveryBlockGivesBackWhatItTookAndEndReleasesTheRest) {
    auto z = deflate_with(data(), {.level = 6, .sync_flush_every = 15000});
    ASSERT_EQ(init(), ok);
    Decoded d = feed(z, 4096, 4096);
    EXPECT_EQ(d.last, stream_end);
    // Flushing every 15000 bytes makes several blocks; what was taken to decode them has to be
    // released by the time the stream ends.
    EXPECT_EQ(ledger.live.size(), 3u) << "state, block state and window";
    EXPECT_EQ(end(), ok);
    EXPECT_TRUE(ledger.live.empty());
}

TEST_F(InflateMemoryTest, FixedTablesAreBuiltOnceIntoThePool) {
    auto z = deflate_with(sample_data(3000, 5), {.level = 6, .strategy = Z_FIXED});
    ASSERT_EQ(init(), ok);
    feed(z, 4096, 4096);
    EXPECT_EQ(read_u32(fixed_built), 1u);
    EXPECT_EQ(read_u32(fixed_literal_width), 7u);
    EXPECT_EQ(read_u32(fixed_distance_width), 5u);
    const std::uint32_t literal_root = read_u32(fixed_literal_table);
    EXPECT_GE(literal_root, fixed_pool);
    EXPECT_LT(literal_root, fixed_pool + 8 * fixed_pool_entries);
    // The first table made sits at the top of the pool; the pool is used up exactly.
    EXPECT_EQ(literal_root, fixed_pool + 8 * (fixed_pool_entries - 129) + 8);
    // Both root addresses lie one 8-byte entry behind the start of their table. The 7-bit literal
    // table takes 1 + 128 = 129 entries at the top of the pool, and the distance table starts at
    // the pool's first entry, so none is left over.
    EXPECT_EQ(read_u32(fixed_distance_table), fixed_pool + 8);
    end();

    // A second stream reuses the tables: the pool is not touched again.
    auto pool = read_bytes(fixed_pool, 8 * fixed_pool_entries);
    ledger = {};
    set_field(InflateStream::alloc_routine, recording_alloc);
    set_field(InflateStream::release_routine, recording_release);
    ASSERT_EQ(init(), ok);
    Decoded d = feed(z, 4096, 4096);
    EXPECT_EQ(d.last, stream_end);
    EXPECT_EQ(read_bytes(fixed_pool, 8 * fixed_pool_entries), pool);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(std::count(ledger.asked.begin(), ledger.asked.end(), P{1, 28}), 1) << "one code state, no tables";
    end();
}

TEST_F(InflateMemoryTest, AFailedAllocationAnywhereGivesMinus4AndLeaksNothing) {
    auto z = deflate_with(data(), {.level = 6});
    ASSERT_EQ(init(), ok);
    feed(z, 4096, 65536);
    end();
    // A run without failures gives the number of requests. The same stream and step sizes repeat
    // the same sequence, so each index below is reached.
    const int allocations = static_cast<int>(ledger.asked.size());
    for (int fail = 0; fail < allocations; ++fail) {
        SCOPED_TRACE(fail);
        ledger = {};
        ledger.fail_at = fail;
        set_field(InflateStream::alloc_routine, recording_alloc);
        set_field(InflateStream::release_routine, recording_release);
        std::int32_t code = init();
        // Requests 0 to 2 are the state, the block state and the window, made inside init, which
        // has to give back what it already got. Later ones are made while feed runs, so the
        // failure shows there, and end must still release the rest.
        if (fail < 3) {
            EXPECT_EQ(code, memory_error);
            EXPECT_EQ(field(InflateStream::state), 0u);
        } else {
            ASSERT_EQ(code, ok);
            Decoded d = feed(z, 4096, 65536);
            EXPECT_EQ(d.last, memory_error);
            end();
        }
        EXPECT_TRUE(ledger.live.empty());
    }
}

}  // namespace
