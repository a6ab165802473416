/*
 * Builds damaged or unusual deflate data, partly bit by bit, and checks the exact result code the
 * decoder gives for it. BitWriter packs the fields, dynamic_header starts a dynamic block and
 * framed puts a zlib header in front; the bytes then go through init and feed. Other tests alter
 * or restrict streams made by zlib, or call the routines with arguments they have to refuse.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "inflate/tests/inflate_fixture.h"

namespace {

using namespace inflate_test;

// Deflate bits, least significant first, as the format packs them.
struct BitWriter {
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int count = 0;

    // Sends the lowest bit of value first: put(1, 1).put(2, 2) gives the bits 1, 0, 1, so acc is 5
    // and count is 3. Huffman codes travel highest bit first, so a caller has to send those bits
    // one at a time.
    BitWriter& put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                bytes.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
        return *this;
    }

    std::vector<std::uint8_t> finish() {
        std::vector<std::uint8_t> out = bytes;
        // A partial last byte is padded with zero bits, which the decoder reads as data.
        if (count != 0) out.push_back(static_cast<std::uint8_t>(acc));
        return out;
    }
};

std::vector<std::uint8_t> framed(std::vector<std::uint8_t> deflate) {
    // 0x7801 is 30721 = 31 * 991, so the header passes its check. No Adler-32 is added, so a
    // stream meant to reach its end needs more than this.
    deflate.insert(deflate.begin(), {0x78, 0x01});
    return deflate;
}

// A dynamic block header: last block, HLIT, HDIST, HCLEN fields.
BitWriter dynamic_header(std::uint32_t hlit, std::uint32_t hdist, std::uint32_t hclen) {
    BitWriter w;
    // The fields hold counts less a base: HLIT 0 means 257 literal/length codes, HDIST 0 means one
    // distance code, and HCLEN 0 means four code-length lengths, for the symbols 16, 17, 18 and 0.
    w.put(1, 1).put(2, 2).put(hlit, 5).put(hdist, 5).put(hclen, 4);
    return w;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int32_t expected;
};

TEST_F(InflateTest, MalformedStreamsGiveTheirCodesWithoutFaulting) {
    // The format allows 286 literal/length and 30 distance codes, so HLIT 30 (287) and HDIST 30
    // (31) are refused. With HLIT and HDIST 0 there are 258 lengths to fill: the all-zero case
    // gives 138 + 119 + 1, while the repeat case gives 138 + 138 = 276, which is too many. 0x789D
    // fails because the multiple of 31 is 0x789C.
    const Case cases[] = {
        {"header asks for a 2^16 window", {0x88, 0x1D, 0x00}, data_error},
        {"FCHECK does not divide", {0x78, 0x9D, 0x00}, data_error},
        {"method is not deflate", {0x77, 0x01, 0x00}, data_error},
        {"block type 3", framed(BitWriter().put(1, 1).put(3, 2).finish()), data_error},
        {"stored length not complemented", framed({0x01, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5}), data_error},
        {"HLIT 30", framed(dynamic_header(30, 0, 0).finish()), data_error},
        {"HLIT 31", framed(dynamic_header(31, 0, 0).finish()), data_error},
        {"HDIST 30", framed(dynamic_header(0, 30, 0).finish()), data_error},
        // Code-length codes: 16 and 0 get one bit each (16 is code 1), then a 16 comes first.
        {"repeat of the previous length first",
         framed(dynamic_header(0, 0, 0).put(1, 3).put(0, 3).put(0, 3).put(1, 3).put(1, 1).put(0, 2).finish()),
         data_error},
        {"over-subscribed lengths 1, 1, 1", framed(dynamic_header(0, 0, 0).put(1, 3).put(1, 3).put(1, 3).put(0, 3).finish()),
         data_error},
        {"all code-length code lengths zero",
         framed(dynamic_header(0, 0, 0).put(0, 3).put(0, 3).put(0, 3).put(0, 3).put(0, 8).finish()), data_error},
        // 18 and 0 one bit each: two 18s of 138 zeros cover all 257 literal/length codes.
        {"all literal/length lengths zero",
         framed(dynamic_header(0, 0, 0)
                    .put(0, 3).put(0, 3).put(1, 3).put(1, 3)  // 16:0 17:0 18:1 0:1
                    .put(1, 1).put(127, 7)                    // 18: 138 zeros
                    .put(1, 1).put(108, 7)                    // 18: 119 zeros
                    .put(0, 1)                                // the one distance length: 0
                    .finish()),
         data_error},
        {"repeat past the code count",
         framed(dynamic_header(0, 0, 0).put(0, 3).put(0, 3).put(1, 3).put(1, 3).put(1, 1).put(127, 7).put(1, 1).put(127, 7)
                    .finish()),
         data_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(init(), ok);
        Decoded d = feed(c.bytes, 4096, 4096);
        EXPECT_EQ(d.last, c.expected);
        EXPECT_EQ(step(), c.expected) << "the state stays bad";
        EXPECT_EQ(field(InflateStream::message), 0u);
        end();
    }
}

TEST_F(InflateTest, TwentyNineInTheLiteralFieldIsAccepted) {
    ASSERT_EQ(init(), ok);
    // The header takes 17 bits, so padding to three bytes leaves 7 zero bits, enough for two of
    // the 19 code-length lengths. The decoder then stalls in the next mode, which shows that the
    // largest legal counts, 286 and 30, got through.
    auto bytes = framed(dynamic_header(29, 29, 15).finish());
    Decoded d = feed(bytes, 4096, 4096);
    EXPECT_EQ(d.last, buffer_error) << "waiting for the code lengths";
    EXPECT_EQ(read_u32(state_field(InflateState::blocks) + BlockState::mode), block_btree);
    end();
}

TEST_F(InflateTest, DistanceLengthsAllZeroAllowLiteralsOnly) {
    // One dynamic block: literal 'A' and the end of the block one bit each,
    // the single distance length 0. Code-length codes 0, 1, 17, 18 take two
    // bits each (canonical 00, 01, 10, 11, sent most significant bit first).
    BitWriter w = dynamic_header(0, 0, 14);
    const std::uint32_t in_order[18] = {0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // 16 17 18 0 ... 1
    for (std::uint32_t len : in_order) w.put(len, 3);
    // put alone would send the low bit first, so the two bits go out one by one: code(1) writes 0,
    // then 1.
    auto code = [&](std::uint32_t c) { w.put((c >> 1) & 1, 1).put(c & 1, 1); };
    // Symbol 18 repeats zero 11 to 138 times, with the count less 11 in seven bits. The lengths
    // add up to 65 + 1 + 138 + 52 + 1 = 257, so the end of the block is the highest symbol and no
    // match can be coded.
    code(3), w.put(65 - 11, 7);   // symbols 0-64: zero
    code(1);                      // 'A': 1
    code(3), w.put(138 - 11, 7);  // 66-203: zero
    code(3), w.put(52 - 11, 7);   // 204-255: zero
    code(1);                      // end of block: 1
    code(0);                      // the distance code: 0
    // 'A' sorts before symbol 256, so it gets code 0 and the end of the block gets code 1.
    w.put(0, 1).put(0, 1).put(1, 1);  // A A end
    ASSERT_EQ(init(-15), ok);
    Decoded d = feed(w.finish(), 4096, 4096, false);
    EXPECT_EQ(d.last, stream_end);
    EXPECT_EQ(d.bytes, (std::vector<std::uint8_t>{'A', 'A'}));
    end();
}

TEST_F(InflateTest, WrongTrailerGivesMinus3AfterAllOutput) {
    const auto original = sample_data(5000, 3);
    auto z = deflate_with(original, {.level = 6});
    // This alters only the low byte of the stored Adler-32, which comes last, so the data before
    // it still decodes.
    z.back() ^= 1;
    ASSERT_EQ(init(), ok);
    Decoded d = feed(z, 4096, 4096);
    EXPECT_EQ(d.last, data_error);
    EXPECT_TRUE(d.bytes == original);
    EXPECT_EQ(step(), data_error);
}

TEST_F(InflateTest, HeaderAndNoInputCases) {
    ASSERT_EQ(init(), ok);
    set_field(InflateStream::next_in, input);
    set_field(InflateStream::avail_in, 0);
    auto before = read_bytes(stream, InflateStream::record_size);
    EXPECT_EQ(step(), buffer_error);
    // A call that makes no progress must leave the whole record as it was, pointers and totals
    // included.
    EXPECT_EQ(read_bytes(stream, InflateStream::record_size), before);

    write_bytes(input, std::vector<std::uint8_t>{0x78, 0x9C});
    set_field(InflateStream::avail_in, 2);
    EXPECT_EQ(step(), ok);
    EXPECT_EQ(state_field(InflateState::mode), mode_blocks);

    set_field(InflateStream::next_in, 0);
    EXPECT_EQ(step(), stream_error);
    // Put back so that a null input pointer cannot be the cause of the next refusal.
    set_field(InflateStream::next_in, input);
    EXPECT_EQ(step(0xFFFFFFFFu), stream_error) << "negative flush word";
    set_field(InflateStream::next_out, 0x7FFFFF00u);
    set_field(InflateStream::avail_out, 16);
    EXPECT_EQ(step(), stream_error) << "an output area outside RDRAM";
}

TEST_F(InflateTest, LongestMatchAtDistanceOneAndMatchesAcrossTheWindowEnd) {
    std::vector<std::uint8_t> run(1 + 258 * 3, 'x');
    std::vector<std::uint8_t> periodic;
    // The values repeat every 300 bytes and shift by one every 1200, so matches reach back 300
    // bytes in a 512-byte window and run over its end.
    for (int i = 0; i < 6000; ++i) periodic.push_back(static_cast<std::uint8_t>((i % 300) * 7 + i / 1200));
    struct Data {
        const std::vector<std::uint8_t>* bytes;
        int window_bits;
    };
    for (Data c : {Data{&run, 15}, Data{&periodic, 9}}) {
        auto z = deflate_with(*c.bytes, {.level = 9, .window_bits = -c.window_bits});
        // One byte of output room stops the decoder inside a copy, which it then has to resume.
        for (std::uint32_t out_size : {1u, 65536u}) {
            SCOPED_TRACE(::testing::Message() << "window " << c.window_bits << " out " << out_size);
            ASSERT_EQ(init(-c.window_bits), ok);
            Decoded d = feed(z, 4096, out_size, false);
            EXPECT_EQ(d.last, stream_end);
            EXPECT_TRUE(d.bytes == *c.bytes);
            end();
        }
    }
}

TEST_F(InflateTest, ADistanceBeyondTheWindowIsBadData) {
    // Distances here may reach almost 32 KiB, while the decoder below keeps only 512 bytes.
    auto z = deflate_with(sample_data(30000, 4), {.level = 9, .window_bits = -15});
    ASSERT_EQ(init(-9), ok);
    Decoded d = feed(z, 4096, 65536, false);
    EXPECT_EQ(d.last, data_error);
}

TEST_F(InflateTest, InitialisationRefusals) {
    struct Refusal {
        const char* name;
        const char* version_text;
        std::uint32_t size;
        int window_bits;
        std::int32_t expected;
    };
    const Refusal refusals[] = {
        {"version text starting with 1", "1.2.13", 56, 15, version_error},
        {"record size 57", "f1.0.4", 57, 15, version_error},
        {"window bits 16", "f1.0.4", 56, 16, stream_error},
        {"window bits 7", "f1.0.4", 56, 7, stream_error},
        {"raw window bits 16", "f1.0.4", 56, -16, stream_error},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // The state word is zeroed so that the check after the call has a known start. Zero
        // routines select the default ones, so the free size of the game heap shows what was
        // taken.
        set_field(InflateStream::state, 0);
        set_field(InflateStream::alloc_routine, 0);
        set_field(InflateStream::release_routine, 0);
        write_cstring(version, r.version_text);
        call(func_80002A48);
        const std::uint32_t free_before = v0();
        set_args({stream, static_cast<std::uint32_t>(r.window_bits), version, r.size});
        call(func_80020E4C);
        EXPECT_EQ(static_cast<std::int32_t>(v0()), r.expected);
        EXPECT_EQ(field(InflateStream::state), 0u);
        call(func_80002A48);
        EXPECT_EQ(v0(), free_before) << "nothing left allocated";
    }
    set_args({0, 15, version, 56});
    write_cstring(version, "f1.0.4");
    call(func_80020E4C);
    EXPECT_EQ(static_cast<std::int32_t>(v0()), stream_error) << "no stream";
}

}  // namespace
