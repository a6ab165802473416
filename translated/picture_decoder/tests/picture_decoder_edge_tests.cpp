// Files at the edges of what the decoder takes: fill bytes and comments
// between segments, a table defined twice, data cut short with or without
// EOI, AC runs past the block, grey files in colour formats and widths that
// do not fill the last tile column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace picture_test {
namespace {

// Builds small JPEG files with cjpeg, pads, doubles or cuts them at byte offsets, and checks how
// the decoder opens and decodes them. The byte helpers step from segment to segment by the length
// fields, so they need files as cjpeg writes them, with no fill bytes. edge_files makes the set
// once, the fixture puts it in the archive, and each test opens from there inside run_with_files,
// which mounts the archive first. Some tests instead overwrite a loaded file in memory and call
// one reader directly. States must be released before a heap comparison.
std::size_t marker_at(const Bytes& f, std::uint8_t marker) {
    std::size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF) {
        if (f[at + 1] == marker) return at;
        // A length field counts its own two bytes but not the marker's two: a segment at 20 with
        // length 67 is followed by one at 20 + 2 + 67 = 89.
        at += 2 + ((f[at + 2] << 8) | f[at + 3]);
    }
    // ADD_FAILURE records the failure without returning, so the caller carries on with offset 0.
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// The first entropy-coded byte.
std::size_t data_start(const Bytes& f) {
    const std::size_t sos = marker_at(f, 0xDA);
    // The length of SOS covers its header alone, so with length 12 the scan data starts at sos +
    // 14.
    return sos + 2 + ((f[sos + 2] << 8) | f[sos + 3]);
}

// The byte that stood at `at` ends up right after the inserted ones; the source file is left as it
// was.
Bytes splice(const Bytes& f, std::size_t at, const Bytes& more) {
    Bytes out(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), more.begin(), more.end());
    out.insert(out.end(), f.begin() + static_cast<std::ptrdiff_t>(at), f.end());
    return out;
}

// The canonical code of each symbol of a file's Huffman table (class, id),
// as T.81 builds it from the counts: {code, length}.
std::map<std::uint8_t, std::pair<std::uint32_t, std::uint32_t>> huffman_codes(const Bytes& f, std::uint8_t class_id) {
    std::map<std::uint8_t, std::pair<std::uint32_t, std::uint32_t>> out;
    std::size_t at = 2;
    // The walk stops at SOS because the entropy-coded data after it has no length fields to step
    // by.
    while (at + 4 <= f.size() && f[at] == 0xFF && f[at + 1] != 0xDA) {
        const std::size_t end = at + 2 + ((f[at + 2] << 8) | f[at + 3]);
        if (f[at + 1] == 0xC4) {
            // One DHT segment may hold several tables and does not say how many, so the walk goes
            // on until the segment's end.
            for (std::size_t p = at + 4; p < end;) {
                const std::uint8_t tc_th = f[p];
                std::size_t n = 0;
                // The sum of the 16 counts is the number of symbols, which gives the step to the
                // next table: 1 + 16 + n bytes.
                for (int l = 0; l < 16; ++l) n += f[p + 1 + l];
                if (tc_th == class_id) {
                    std::uint32_t code = 0;
                    std::size_t s = p + 17;
                    // Codes count up within a length and double on the way to the next. With no
                    // code of length 1 and two of length 2, these get 00 and 01; the code is then
                    // 2, and doubled it makes 100 the first of length 3.
                    for (std::uint32_t l = 1; l <= 16; ++l, code <<= 1) {
                        for (int i = 0; i < f[p + l]; ++i) out[f[s++]] = {code++, l};
                    }
                }
                p += 17 + n;
            }
        }
        at = end;
    }
    // The map is empty when no segment defines the table, so a caller tests with count before it
    // uses at.
    return out;
}

// Bits packed most significant first, padded with ones, 0xFF stuffed, EOI last.
struct BitWriter {
    std::vector<int> bits;
    void put(std::uint32_t value, std::uint32_t length) {
        for (std::uint32_t i = length; i-- > 0;) bits.push_back((value >> i) & 1);
    }
    // The padding goes into bits itself, so a put after this call would start behind it. Call it
    // once, when all codes are in.
    Bytes bytes() {
        while (bits.size() % 8 != 0) bits.push_back(1);
        Bytes out;
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t b = 0;
            for (int k = 0; k < 8; ++k) b = static_cast<std::uint8_t>(b << 1 | bits[i + k]);
            out.push_back(b);
            // Without the zero a decoder would take a 0xFF data byte for the start of a marker.
            if (b == 0xFF) out.push_back(0x00);
        }
        out.push_back(0xFF);
        out.push_back(0xD9);
        return out;
    }
};

const Bytes& grey16() {
    static const Bytes f = cjpeg(pattern(16, 16, 1, 21), "-grayscale -quality 80");
    return f;
}
// With 2x2 sampling an MCU is 16 x 16 pixels, so this picture is one row of two MCUs and its
// chroma planes are 16 x 8.
const Bytes& colour32() {
    static const Bytes f = cjpeg(pattern(32, 16, 3, 22), "-sample 2x2 -quality 80");
    return f;
}
// 32 blocks in four rows of eight, enough for a cut in the middle to leave whole blocks before it.
const Bytes& grey64() {
    static const Bytes f = cjpeg(pattern(64, 32, 1, 23), "-grayscale -quality 90");
    return f;
}

Bytes with_comment() {
    aesk_testing::TempFolder folder{"picture_decoder"};
    const std::string in = (folder / "in.jpg").string();
    {
        // The inner scope closes the stream, so the whole file is on disk before wrjpgcom reads
        // it.
        std::ofstream out(in, std::ios::binary);
        out.write(reinterpret_cast<const char*>(colour32().data()), static_cast<std::streamsize>(colour32().size()));
    }
    const std::string out = (folder / "out.jpg").string();
    // wrjpgcom adds a COM segment and copies the coded picture unchanged, so the pixels must stay
    // the same. EXPECT is used because ASSERT cannot return from a function that gives a value.
    EXPECT_EQ(aesk_testing::shell_run("wrjpgcom -comment 'a picture of the front end' " + in + " > " + out).exit_code, 0);
    return read_file(out);
}

const std::map<std::string, Bytes>& edge_files() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> m;
        m["colour"] = colour32();
        // The fill bytes go directly before the 0xFF of the first DQT marker, which then reads as
        // FF FF FF FF DB.
        m["fill"] = splice(colour32(), marker_at(colour32(), 0xDB), {0xFF, 0xFF, 0xFF});
        m["comment"] = with_comment();
        const std::size_t dht = marker_at(colour32(), 0xC4);
        // The first DHT segment, marker included, is copied in right behind itself, so the same
        // lists are defined a second time.
        const std::size_t dht_end = dht + 2 + ((colour32()[dht + 2] << 8) | colour32()[dht + 3]);
        m["twice"] = splice(colour32(), dht_end, Bytes(colour32().begin() + static_cast<std::ptrdiff_t>(dht),
                                                       colour32().begin() + static_cast<std::ptrdiff_t>(dht_end)));
        m["grey16"] = grey16();
        m["grey64"] = grey64();
        // The middle of the entropy-coded data alone: the headers before it and the two EOI bytes
        // after it are left out of the count.
        const std::size_t half = data_start(grey64()) + (grey64().size() - 2 - data_start(grey64())) / 2;
        Bytes cut(grey64().begin(), grey64().begin() + static_cast<std::ptrdiff_t>(half));
        // A cut between a 0xFF and its stuffed zero would leave a lone 0xFF that reads as the
        // start of a marker.
        if (cut.back() == 0xFF) cut.pop_back();
        // Stored before EOI is added below: the two files differ in those two bytes alone.
        m["no_eoi"] = cut;
        cut.push_back(0xFF);
        cut.push_back(0xD9);
        m["cut"] = cut;
        // 40 columns are two and a half tiles of 16.
        m["narrow"] = cjpeg(pattern(40, 16, 1, 24), "-grayscale -quality 90");
        return m;
    }();
    return files;
}

class Edges : public PictureTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        for (const auto& [name, bytes] : edge_files()) files.push_back({"pics/" + name + ".jpg", bytes});
        return files;
    }
    // One tile of this size covers the whole 32 x 16 colour picture, so comparing a tile compares
    // the picture.
    Params colour_tile() const {
        Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb24;
        return p;
    }
    Bytes first_tile(const std::string& name, const Params& p) {
        const Opened o = open("pics/" + name + ".jpg", p);
        EXPECT_EQ(o.status, 0u) << name;
        // A failed opening yields an empty tile, since there is no state to decode from or
        // release.
        if (o.state == 0) return {};
        Bytes t = tile(o.state);
        release(o.state);
        return t;
    }
};

TEST_F(Edges, FillBytesAndACommentBetweenSegmentsChangeNothing) {
    run_with_files([&] {
        const Bytes plain = first_tile("colour", colour_tile());
        // Without this check three failed openings would give three equal empty tiles and the
        // comparisons would hold.
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(first_tile("fill", colour_tile()), plain);
        EXPECT_EQ(first_tile("comment", colour_tile()), plain);
    });
}

TEST_F(Edges, ATableDefinedTwiceGivesBackItsFirstLists) {
    run_with_files([&] {
        const translated::testing::HeapUse before = heap();
        const Opened o = open("pics/twice.jpg", colour_tile());
        ASSERT_EQ(o.status, 0u);
        const Bytes t = tile(o.state);
        release(o.state);
        // Measured before the next opening, so the figure tells of this file alone: lists kept
        // from the first definition would show up here.
        EXPECT_EQ(heap(), before);
        EXPECT_EQ(t, first_tile("colour", colour_tile()));
    });
}

// Each segment reader meets the file's end inside its segment.
TEST_F(Edges, SegmentsThatRunPastTheFilesEndGiveStatusThreeAndStayInside) {
    struct Tail {
        const char* name;
        GeneratedFunction* reader;
        Bytes bytes;  // the file's last bytes, just after the marker
    };
    // Each length field promises more than follows. DQT says 67 bytes, of which the length, the
    // table id and two of the 64 values are there. The APP0 entry starts with its marker, the
    // others with the length field.
    const std::vector<Tail> tails = {
        {"DQT", ovl1_func_800A63D4, {0x00, 0x43, 0x00, 0x10, 0x11}},
        {"DHT", ovl1_func_800A6524, {0x00, 0x1F, 0x10, 0x00, 0x01}},
        {"SOF0", ovl1_func_800A6060, {0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01}},
        {"SOS", ovl1_func_800A66A8, {0x00, 0x0C, 0x03, 0x01, 0x00, 0x02}},
        {"APP0", ovl1_func_800A5F14, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I'}},
    };
    run_with_files([&] {
        const Opened o = open("pics/colour.jpg", colour_tile());
        ASSERT_EQ(o.status, 0u);
        const std::uint32_t end = read_u32(o.state + JpegDecoderState::file_end);
        // The end must be exact: a limit rounded up would let a reader take bytes behind the file
        // without noticing.
        EXPECT_EQ(end, read_u32(o.state + JpegDecoderState::file) + edge_files().at("colour").size());
        for (const Tail& t : tails) {
            // The tail's last byte lands on end - 1. Each one overwrites the coded data and the
            // tail before it, so no tile can be decoded from this state afterwards.
            const std::uint32_t at = end - static_cast<std::uint32_t>(t.bytes.size());
            write_bytes(at, t.bytes);
            write_u32(o.state + JpegDecoderState::position, at);
            EXPECT_EQ(call_v0(t.reader, {o.state}), 3u) << t.name;
            EXPECT_LE(read_u32(o.state + JpegDecoderState::position), end) << t.name;
        }
        release(o.state);
    });
}

TEST_F(Edges, DataCutShortAndClosedWithEoiMatchesLibjpegWhereLibjpegHadTheData) {
    const Decoded full = decode(edge_files().at("grey64"), false);
    const Decoded cut = decode(edge_files().at("cut"), false);
    ASSERT_TRUE(full.ok && cut.ok);
    run_with_files([&] {
        Params p;
        p.tile_width = 64;
        p.tile_height = 32;
        const Opened o = open("pics/cut.jpg", p);
        ASSERT_EQ(o.status, 0u);
        const Bytes t = tile(o.state);
        EXPECT_EQ(read_u8(o.state + JpegDecoderState::data_end), 1u);
        std::uint32_t intact = 0;
        for (std::uint32_t by = 0; by < 4; ++by) {
            for (std::uint32_t bx = 0; bx < 8; ++bx) {
                // A block counts as intact when libjpeg gives the same 64 pixels with and without
                // the cut; the others depend on how a decoder fills in lost data and are passed
                // over.
                bool same = true;
                for (std::uint32_t y = 8 * by; y < 8 * by + 8; ++y) {
                    for (std::uint32_t x = 8 * bx; x < 8 * bx + 8; ++x) same = same && full.rgb.at(x, y) == cut.rgb.at(x, y);
                }
                if (!same) continue;
                ++intact;
                for (std::uint32_t y = 8 * by; y < 8 * by + 8; ++y) {
                    for (std::uint32_t x = 8 * bx; x < 8 * bx + 8; ++x) {
                        ASSERT_LE(std::abs(int(t[y * 64 + x]) - int(cut.rgb.at(x, y))), 1) << x << "," << y;
                    }
                }
            }
        }
        // The lower bound keeps the loop from succeeding with next to nothing compared; the upper
        // one shows that the cut really lost blocks out of the 32.
        EXPECT_GE(intact, 8u);
        EXPECT_LT(intact, 32u);
        release(o.state);
    });
}

TEST_F(Edges, DataWithoutEoiEndsAtTheFilesEnd) {
    run_with_files([&] {
        const translated::testing::HeapUse before = heap();
        Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        const Opened o = open("pics/no_eoi.jpg", p);
        ASSERT_EQ(o.status, 0u);
        // Four tiles of 32 x 16 cover the 64 x 32 picture, so the decoder is driven well past the
        // point where its data ends.
        for (int n = 0; n < 4; ++n) tile(o.state);
        // The count still reaches 32 / 8 = 4 rows although the data stops about halfway.
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::mcu_rows_done), 4u);
        EXPECT_EQ(read_u8(o.state + JpegDecoderState::data_end), 1u);
        const std::uint32_t file = read_u32(o.state + JpegDecoderState::file);
        EXPECT_LE(read_u32(o.state + JpegDecoderState::position), file + edge_files().at("no_eoi").size());
        release(o.state);
        EXPECT_EQ(heap(), before);
    });
}

TEST_F(Edges, AnAcRunPastTheLastCoefficientEndsTheBlock) {
    // Class and id share a byte: 0x00 is DC table 0 and 0x10 is AC table 0. Symbol 0 is a DC
    // difference of zero, 0xF1 a run of 15 zeros and a one-bit value.
    const auto dc = huffman_codes(grey16(), 0x00), ac = huffman_codes(grey16(), 0x10);
    ASSERT_TRUE(dc.count(0) && ac.count(0xF1));
    BitWriter w;
    w.put(dc.at(0).first, dc.at(0).second);
    // Runs of 15 zeros and a 1: at 16, 32, 48, then one that would reach 64.
    for (int i = 0; i < 4; ++i) {
        w.put(ac.at(0xF1).first, ac.at(0xF1).second);
        w.put(1, 1);
    }
    const Bytes data = w.bytes();
    run_with_files([&] {
        const Opened o = open("pics/grey16.jpg", Params{});
        ASSERT_EQ(o.status, 0u);
        const std::uint32_t start = read_u32(o.state + JpegDecoderState::data_start);
        // The hand-made data replaces the file's own before any tile is taken, while the reader
        // still stands at data_start.
        write_bytes(start, data);
        // The block is 64 halfwords, 128 bytes, with four guard words on each side. A store just
        // outside it changes a guard.
        const std::uint32_t guard = 0xA5C3F00Du, block = pixels_at + 16;
        for (std::uint32_t i = 0; i < 4; ++i) {
            write_u32(pixels_at + 4 * i, guard);
            write_u32(block + 128 + 4 * i, guard);
        }
        call_v0(ovl1_func_800A720C, {o.state, 0, block});
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(read_u32(pixels_at + 4 * i), guard);
            EXPECT_EQ(read_u32(block + 128 + 4 * i), guard);
        }
        for (std::uint32_t n = 0; n < 64; ++n) {
            // The runs count in zig-zag order, but the block is in natural order, so position 16
            // is looked up as zigzag[16]. The fourth value, for position 64, must appear nowhere.
            const bool set = n == zigzag[16] || n == zigzag[32] || n == zigzag[48];
            EXPECT_EQ(read_u16(block + 2 * n), set ? 1u : 0u) << "coefficient " << n;
        }
        release(o.state);
    });
}

TEST_F(Edges, AGreyPictureInColourFormatsIsGrey) {
    run_with_files([&] {
        Params p;
        p.format = JpegDecoderParams::format_rgb24;
        const Opened o = open("pics/grey16.jpg", p);
        ASSERT_EQ(o.status, 0u);
        const Bytes rgb = tile(o.state);
        for (std::uint32_t y = 0; y < 16; ++y) {
            // The band is read after the tile call, which is what fills it.
            const Bytes luma = band_row(o.state, 0, y);
            for (std::uint32_t x = 0; x < 16; ++x) {
                for (std::uint32_t ch = 0; ch < 3; ++ch) ASSERT_EQ(rgb[3 * (16 * y + x) + ch], luma[x]) << x << "," << y;
            }
        }
        release(o.state);
        p.format = JpegDecoderParams::format_rgb16;
        const Opened d = open("pics/grey16.jpg", p);
        ASSERT_EQ(d.status, 0u);
        const Bytes t = tile(d.state);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint32_t v = (t[2 * i] << 8) | t[2 * i + 1];
            // Dithering may lift a channel above the luma's top five bits, but equal inputs must
            // be lifted alike, so the three fields are compared with each other and not with the
            // luma.
            ASSERT_EQ((v >> 10) & 31, v & 31) << i;
            ASSERT_EQ((v >> 5) & 31, v & 31) << i;
        }
        release(d.state);
    });
}

TEST_F(Edges, AWidthShortOfTheLastTileRepeatsItsLastColumnAndMovesOn) {
    run_with_files([&] {
        Params p;
        p.tile_width = 16;
        p.tile_height = 8;
        const Opened o = open("pics/narrow.jpg", p);
        ASSERT_EQ(o.status, 0u);
        tile(o.state);
        tile(o.state);
        const Bytes last = tile(o.state);
        // The third tile ends the row, so the position returns to column 0 and goes down by one
        // tile height.
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_x), 0u);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_y), 8u);
        for (std::uint32_t y = 0; y < 8; ++y) {
            const Bytes luma = band_row(o.state, 0, y);
            // The tile spans columns 32 to 47 of a picture that ends at 39: x = 7 reads column 39,
            // and so do x = 8 to 15.
            for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(last[16 * y + x], luma[std::min(32u + x, 39u)]) << x << "," << y;
        }
        const Bytes below = tile(o.state);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_x), 16u);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_y), 8u);
        (void)below;
        release(o.state);
    });
}

}  // namespace
}  // namespace picture_test
