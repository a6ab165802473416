// Halving of 24-bit textures in place: which records are halved, the sizes
// they end with, the columns sampled, that nothing but the new pixels and
// the two sides change, and every pixel against ImageMagick's 2 x 2 mean.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "menu_support/menu_support.h"
#include "menu_support/tests/menu_support_fixture.h"
#include "records/menu_support.h"
#include "records/textures.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;
using translated::testing::RdramSnapshot;
using Bytes = std::vector<std::uint8_t>;
using T = TextureSourceHeader;

constexpr std::uint32_t texture = 0x80280000;  // the 52-byte record
// The two offsets the halving reads from the game's data; the expected columns below use k_edge
// for the end of the middle rows.
constexpr float k_next = 1.0f, k_edge = 2.0f;

class Halving : public menu_support_test::MenuSupportTest {
protected:
    void SetUp() override {
        MenuSupportTest::SetUp();
        translated::testing::plant(
            rdram, {float_datum(TextureHalvingData::next_offset, k_next, "the box's second pixel is the next one"),
                    float_datum(TextureHalvingData::edge_offset, k_edge, "middle rows end one before the last column")});
    }

    // A record on the heap's pixels, as a loaded asset has them.
    std::uint32_t place(std::int16_t w, std::int16_t h, const Bytes& pixels, std::uint16_t flags = 3) {
        // Asks the heap for at least 16 bytes, however small the picture. The block belongs to the
        // caller, which gives it back with func_8000227C where the case needs it.
        const std::uint32_t bytes = std::max<std::uint32_t>(static_cast<std::uint32_t>(pixels.size()), 16);
        const std::uint32_t data = call_v0(func_800020C0, {bytes, 0});
        EXPECT_NE(data, 0u);
        write_bytes(data, pixels);
        write_u32(texture + T::level_data, data);
        // Sides are stored as 16-bit words and read back signed by width() and height(), so a side
        // of -4 survives the round trip.
        write_u16(texture + T::width, static_cast<std::uint16_t>(w));
        write_u16(texture + T::height, static_cast<std::uint16_t>(h));
        write_u16(texture + T::flags, flags);
        return data;
    }
    // Gives 1 when the record was halved and 0 when it was left alone.
    std::uint32_t halve() { return call_v0(func_8006EDB0, {texture}); }
    std::int32_t width() const { return static_cast<std::int16_t>(read_u16(texture + T::width)); }
    std::int32_t height() const { return static_cast<std::int16_t>(read_u16(texture + T::height)); }
};

// Pixel (x, y) of a w-wide image holds x, y and 7.
Bytes numbered(int w, int h) {
    // Colours that name their own position let a wrong sample be read off the result, and the
    // constant third channel shows a slip between channels. The sides used here stay far below
    // 256, so no coordinate wraps.
    Bytes b;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b.insert(b.end(), {std::uint8_t(x), std::uint8_t(y), 7});
    }
    return b;
}

// result is what the routine returns; nw and nh are the sides expected afterwards, equal to w and
// h for a record left alone.
struct SizeCase {
    std::int16_t w, h;
    std::uint16_t flags;
    std::uint32_t result;
    std::int32_t nw, nh;
};

TEST_F(Halving, WhichRecordsAreHalvedAndTheirNewSides) {
    // Odd sides round down, 5 x 5 to 2 x 2 and 9 x 3 to 4 x 1. A 2 x 2 picture stays while 2 x 8
    // is halved, and a side of 1 or below stops the halving. Flags 0x13 pass like 3, while 2 and
    // 0x8003 do not.
    const SizeCase cases[] = {
        {2, 2, 3, 0, 2, 2},      {1, 2, 3, 0, 1, 2},   {2, 1, 3, 0, 2, 1},       {5, 5, 3, 1, 2, 2},
        {64, 32, 3, 1, 32, 16},  {4, 4, 0x8003, 0, 4, 4}, {4, 4, 2, 0, 4, 4},     {4, 4, 0x13, 1, 2, 2},
        {2, 8, 3, 1, 1, 4},      {9, 3, 3, 1, 4, 1},   {-4, 8, 3, 0, -4, 8},     {1, 8, 3, 0, 1, 8},
    };
    run([&] {
        for (const SizeCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " flags " << c.flags);
            // A record with a negative side still needs some pixels, so the picture is made at
            // least 1 wide and 1 high.
            const Bytes pixels = numbered(std::max<int>(c.w, 1), std::max<int>(c.h, 1));
            const std::uint32_t data = place(c.w, c.h, pixels, c.flags);
            // Measured after the picture has its block, so that the comparison below sees just
            // what the halving itself takes and gives back.
            const auto use = translated::testing::heap_use(rdram);
            const RdramSnapshot before(rdram);
            EXPECT_EQ(halve(), c.result);
            EXPECT_EQ(width(), c.nw);
            EXPECT_EQ(height(), c.nh);
            EXPECT_EQ(translated::testing::heap_use(rdram), use) << "the copy given back";
            // A record left alone must keep its pixels, its sides and the heap as they were; the
            // routine's stack is the only range allowed to differ.
            if (c.result == 0) { EXPECT_EQ(before.changed_outside(rdram, {stack}), std::vector<std::uint32_t>{}); }
            call_v0(func_8000227C, {data});
        }
    });
}

// A record whose pixels would run past the console's RDRAM is broken: it is
// left alone, and nothing outside the stack is written.
TEST_F(Halving, PixelsLeavingRdramAreLeftAlone) {
    run([&] {
        // 64 x 64 pixels take 0x3000 bytes. From 0x807FFF00 they pass the end of RDRAM at
        // 0x80800000, 0x7FFFFFF0 starts below its first address, and 0x90000000 lies wholly beyond
        // it.
        for (const std::uint32_t data : {0x807FFF00u, 0x7FFFFFF0u, 0x90000000u}) {
            SCOPED_TRACE(::testing::Message() << std::hex << data);
            place(64, 64, numbered(4, 4));
            // Replaces the address place() stored, so the record's sides now describe pixels at
            // the bad address.
            write_u32(texture + T::level_data, data);
            const RdramSnapshot before(rdram);
            EXPECT_EQ(halve(), 0u);
            EXPECT_EQ(before.changed_outside(rdram, {stack}), std::vector<std::uint32_t>{});
        }
    });
}

TEST_F(Halving, TwiceMakesAQuarter) {
    run([&] {
        place(64, 32, numbered(64, 32));
        EXPECT_EQ(halve(), 1u);
        // The second call works from the sides the first one stored, over the same pixel block: 64
        // x 32, then 32 x 16, then 16 x 8.
        EXPECT_EQ(halve(), 1u);
        EXPECT_EQ(width(), 16);
        EXPECT_EQ(height(), 8);
    });
}

// Only nw x nh pixels are written, even where a side halves to 1 (the game
// wrote two samples there, past the stored size).
TEST_F(Halving, OnlyTheNewPixelsAndTheTwoSidesChange) {
    // Covers even and odd sides, and sides that halve to 1 in each direction: 3 x 9 gives 1 x 4, 9
    // x 3 gives 4 x 1.
    const std::pair<std::int16_t, std::int16_t> sizes[] = {{10, 6}, {3, 9}, {9, 3}, {5, 5}, {7, 2}};
    run([&] {
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h);
            const std::uint32_t data = place(w, h, numbered(w, h));
            const RdramSnapshot before(rdram);
            ASSERT_EQ(halve(), 1u);
            // Three bytes for each new pixel: 10 x 6 becomes 5 x 3, which is 45 bytes.
            const std::uint32_t written = static_cast<std::uint32_t>((w >> 1) * (h >> 1) * 3);
            // The pixels' own block ends where the next heap block (the
            // copy's) begins: past the new pixels it stays as it was.
            const std::uint32_t block_end = data + ((static_cast<std::uint32_t>(w * h * 3) + 15) & ~15u);
            // For 9 x 3 the old pixels take 81 bytes and their block 96, while the new pixels take
            // 12, so bytes 12 to 95 must stay as they were. The 4 bytes at the width take in both
            // sides.
            EXPECT_EQ(before.changed_outside(rdram, {stack, {data, written}, {texture + T::width, 4},
                                                     {block_end, arena_end - block_end}}),
                      std::vector<std::uint32_t>{});
            call_v0(func_8000227C, {data});
        }
    });
}

TEST_F(Halving, TheColumnsOfATenWideImage) {
    run([&] {
        const std::uint32_t data = place(10, 6, numbered(10, 6));
        ASSERT_EQ(halve(), 1u);
        // Rows 0 and the last end at column 9, the middle ones at 10 - 2.
        const std::vector<std::vector<int>> columns = {{0, 1, 3, 5, 9}, {0, 1, 3, 5, 8}, {0, 1, 3, 5, 9}};
        // Source rows of the three new rows: the first, row 1 as the only middle one, and the
        // last.
        const int rows[] = {0, 1, 5};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c) {
                SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
                const std::uint32_t at = data + 3 * (5 * r + c);
                // The second column of the box stops at the picture's edge, so column 9 is
                // averaged with itself; the rows do the same at row 5.
                const int x0 = columns[r][c], x1 = std::min(x0 + 1, 9);
                const int y0 = rows[r], y1 = std::min(y0 + 1, 5);
                // Each column is in the box twice, and adding 2 before the shift rounds a half up:
                // columns 3 and 4 give (6 + 8 + 2) >> 2 = 4.
                EXPECT_EQ(read_u8(at), (2 * x0 + 2 * x1 + 2) >> 2);
                EXPECT_EQ(read_u8(at + 1), (2 * y0 + 2 * y1 + 2) >> 2);
                EXPECT_EQ(read_u8(at + 2), 7u);
            }
        }
    });
}

// ---- pixel values against ImageMagick -------------------------------------------

struct Picture {
    const char* name;
    int w, h;
    std::string source;  // ImageMagick's input
};
// GoogleTest calls this to print a parameter, so a failing case shows the picture's name.
void PrintTo(const Picture& c, std::ostream* os) { *os << c.name; }

class Pixels : public Halving, public ::testing::WithParamInterface<Picture> {};

// The sample positions along a side, as the rows and columns are spread.
std::vector<int> positions(int n, int half, bool columns, float last) {
    std::vector<int> out{0};
    // A side that halves to 1 has the one sample at 0, and last is not used.
    if (half <= 1) return out;
    if (columns) {
        // x drops its fraction after every step: a width of 10 has a step of 8 / 3, and the
        // columns go 1, 3 (from 3.67), 5 (from 5.67). For half = 2 the division gives infinity,
        // but the loop does not run and the step goes unused.
        const float step = static_cast<float>(n - 2) / static_cast<float>(half - 2);
        int x = 1;
        for (int c = 1; c <= half - 2; ++c, x = static_cast<int>(static_cast<float>(x) + step)) out.push_back(x);
    } else {
        // Here the step becomes an int before the loop, so half = 2 needs its own case: converting
        // an infinite float to int is undefined. For 48 rows the step is 46 / 22, cut to 2, and
        // the middle rows are 1, 3, 5 and so on up to 43.
        const int step = half > 2 ? static_cast<int>(static_cast<float>(n - 2) / static_cast<float>(half - 2)) : 0;
        for (int r = 1, y = 1; r <= half - 2; ++r, y += step) out.push_back(y);
    }
    out.push_back(static_cast<int>(last));
    return out;
}

TEST_P(Pixels, EveryPixelIsTheTwoByTwoMeanAtItsSample) {
    const Picture& p = GetParam();
    const std::string size = std::to_string(p.w) + "x" + std::to_string(p.h);
    const std::string make = "convert -size " + size + " " + p.source + " -depth 8 ";
    // Raw RGB has no header, so the expected size is exactly three bytes for each pixel.
    const Bytes image = aesk_testing::checked_shell_bytes(make + "rgb:-", std::size_t(p.w) * p.h * 3);
    // ImageMagick's 2 x 2 means at every position: the picture with its
    // last column and row repeated, shifted by 0 or 1 each way and scaled
    // to half, one box per pixel of the half.
    const int pw = p.w + 2, ph = p.h + 2;
    Bytes padded(std::size_t(pw) * ph * 3);
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                // The clamped coordinates repeat the last column and row, as the box does at the
                // picture's edge.
                padded[3 * (y * pw + x) + ch] = image[3 * (std::min(y, p.h - 1) * p.w + std::min(x, p.w - 1)) + ch];
            }
        }
    }
    const aesk_testing::TempFolder folder("halving");
    const std::string padded_file = (folder / "padded.rgb").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // ImageMagick opens it.
    std::ofstream(padded_file, std::ios::binary).write(reinterpret_cast<const char*>(padded.data()), padded.size());
    // Holds one mean for each position in the full-size picture, not for each halved pixel, so any
    // sample position can be looked up later.
    Bytes means(std::size_t(p.w) * p.h * 3);
    for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
            // An even crop leaves whole 2 x 2 boxes for the scaling. A width of 3 is padded to 5,
            // and both shifts crop it to 4 columns: boxes at 0 and 2, or at 1 and 3.
            const int cw = (pw - sx) / 2 * 2, ch = (ph - sy) / 2 * 2;
            const std::string crop = std::to_string(cw) + "x" + std::to_string(ch) + "+" + std::to_string(sx) + "+" +
                                     std::to_string(sy);
            const Bytes half = aesk_testing::checked_shell_bytes(
                "convert -size " + std::to_string(pw) + "x" + std::to_string(ph) + " -depth 8 rgb:" + padded_file +
                    " -crop " + crop + " +repage -scale 50% -depth 16 -endian MSB rgb:-",
                std::size_t(cw / 2) * (ch / 2) * 6);
            // 16-bit means rounded to 8 bits here: ImageMagick's own 8-bit
            // output truncates.
            const auto mean8 = [&](std::size_t i) {
                // The high byte comes first, as -endian MSB asks. Dividing by 257 maps 65535 to
                // 255 and 0x8080 to 128.
                return static_cast<std::uint8_t>(std::lround((half[2 * i] << 8 | half[2 * i + 1]) / 257.0));
            };
            // Each shift fills the positions of its own parity. Column 5 belongs to shift 1 as box
            // 5 / 2 = 2, which starts at 1 + 2 * 2 = 5.
            for (int y = sy; y < p.h; y += 2) {
                for (int x = sx; x < p.w; x += 2) {
                    for (int c = 0; c < 3; ++c) {
                        means[3 * (y * p.w + x) + c] = mean8(3 * ((y / 2) * (cw / 2) + x / 2) + c);
                    }
                }
            }
        }
    }
    const int nw = p.w / 2, nh = p.h / 2;
    Bytes out;
    run([&] {
        const std::uint32_t data = place(static_cast<std::int16_t>(p.w), static_cast<std::int16_t>(p.h), image);
        ASSERT_EQ(halve(), 1u);
        out = read_bytes(data, std::size_t(nw) * nh * 3);
    });
    const std::vector<int> cols = positions(p.w, nw, true, static_cast<float>(p.w - 1));
    // Middle rows end at width - 2 and the first and last rows at width - 1, so the two kinds need
    // separate column lists.
    const std::vector<int> middle_cols = positions(p.w, nw, true, static_cast<float>(p.w) - k_edge);
    const std::vector<int> rows = positions(p.h, nh, false, static_cast<float>(p.h - 1));
    int compared = 0, differing = 0;
    for (int r = 0; r < nh; ++r) {
        const bool middle = r != 0 && r != nh - 1;
        const int y = rows[r];
        for (int c = 0; c < nw; ++c) {
            const int x = (middle ? middle_cols : cols)[c];
            for (int ch = 0; ch < 3; ++ch) {
                const auto px = [&](int xx, int yy) {
                    return int(image[3 * (std::min(yy, p.h - 1) * p.w + std::min(xx, p.w - 1)) + ch]);
                };
                const int sum = px(x, y) + px(x + 1, y) + px(x, y + 1) + px(x + 1, y + 1);
                // A sum of 10 has the mean 2.5, for example.
                if (sum % 4 == 2) continue;  // a tie ImageMagick may round either way
                ++compared;
                // The result is indexed by the new pixel, the means by the source position it was
                // sampled at.
                const int got = out[3 * (r * nw + c) + ch], want = means[3 * (y * p.w + x) + ch];
                // Each mismatch is counted, but only the first five are printed, so a badly wrong
                // picture does not flood the output.
                if (got != want && ++differing <= 5) {
                    ADD_FAILURE() << "pixel " << c << ", " << r << " channel " << ch << " at " << x << ", " << y << ": "
                                  << got << " not " << want;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Keeps the skipped ties from emptying the test: more than a third of the channel values must
    // really have been compared.
    EXPECT_GT(compared, nw * nh);
}

// The sizes bring in odd sides (33 x 17, 21 x 13) and a width that halves to 1 (3 x 30). Fixed
// seeds keep the random pictures the same from run to run.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Pixels,
    ::testing::Values(Picture{"gradient", 64, 48, "gradient:red-blue"},
                      Picture{"checkerboard", 40, 40, "pattern:checkerboard"},
                      Picture{"noise", 33, 17, "xc:gray50 -seed 116 +noise Random"},
                      Picture{"odd_plasma", 21, 13, "-seed 5 plasma:"},
                      Picture{"narrow", 3, 30, "-seed 9 plasma:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
