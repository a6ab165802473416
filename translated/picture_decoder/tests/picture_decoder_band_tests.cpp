// The band buffers and grey tiles of pictures from outside encoders against
// libjpeg's own planes of the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace picture_test {
namespace {

// Encodes generated pictures with command-line encoders, opens each with a tile as large as the
// picture, and compares the decoder's bands with the planes libjpeg gives for the same file. One
// tile call then decodes every MCU row, so the bands can be read back whole. The same picture is
// tiled in 8-bit and then 4-bit grey and compared with the luma band, and both states are released
// before the heap is measured again.
struct BandCase {
    const char* name;
    std::uint32_t width, height, channels;
    const char* command;  // {in} and {out}
    std::uint32_t band_height;
};

// The expected band height is the picture height divided by its MCU rows: 24 rows in two MCU rows
// of 16 give 12, and 20 give 10.
const BandCase band_cases[] = {
    {"s11", 32, 32, 3, "cjpeg -sample 1x1 -quality 90 -outfile {out} {in}", 8},
    {"s21", 48, 32, 3, "cjpeg -sample 2x1 -quality 100 -optimize -outfile {out} {in}", 8},
    {"s12", 32, 32, 3, "cjpeg -sample 1x2 -quality 75 -outfile {out} {in}", 16},
    {"s22", 32, 32, 3, "cjpeg -sample 2x2 -quality 90 -optimize -outfile {out} {in}", 16},
    {"grey", 40, 24, 1, "cjpeg -grayscale -quality 100 -outfile {out} {in}", 8},
    // Heights in MCUs of 16 rows that are no multiple of 16: the band
    // advances by less than an MCU row, whose last rows the next overwrites.
    {"s22short", 48, 24, 3, "cjpeg -sample 2x2 -quality 95 -outfile {out} {in}", 12},
    {"s22y20", 32, 20, 3, "cjpeg -sample 2x2 -quality 95 -outfile {out} {in}", 10},
    {"magick", 32, 32, 3, "convert {in} -strip -sampling-factor 2x2 -quality 85 jpeg:{out}", 16},
};

// Encoded once and shared by all cases, each from a pattern with its own seed. The case name is
// both the key here and the file name, so it has to be unique.
const std::map<std::string, Bytes>& band_files() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> out;
        std::uint32_t seed = 1;
        for (const BandCase& c : band_cases) out[c.name] = encode(pattern(c.width, c.height, c.channels, seed++), c.command);
        return out;
    }();
    return files;
}

class Bands : public PictureTest, public ::testing::WithParamInterface<BandCase> {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        for (const auto& [name, bytes] : band_files()) files.push_back({"pics/" + name + ".jpg", bytes});
        return files;
    }
};

TEST_P(Bands, EachComponentsBandEqualsLibjpegsPlaneAndGreyTilesItsLuma) {
    const BandCase& c = GetParam();
    const Bytes& file = band_files().at(c.name);
    const Decoded ref = decode(file, true);
    ASSERT_TRUE(ref.ok) << ref.error;
    ASSERT_EQ(ref.planes.size(), c.channels);
    run_with_files([&] {
        // Taken before the first open, so that the comparison at the end covers both opened
        // states.
        const translated::testing::HeapUse before = heap();
        Params p;
        p.tile_width = static_cast<std::uint16_t>(c.width);
        p.tile_height = static_cast<std::uint16_t>(c.height);
        const Opened o = open(std::string("pics/") + c.name + ".jpg", p);
        ASSERT_EQ(o.status, 0u);
        ASSERT_NE(o.state, 0u);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::width), c.width);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::height), c.height);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::band_height), c.band_height);
        const Bytes grey = tile(o.state);
        const std::uint32_t vmax = read_u8(o.state + JpegDecoderState::vmax);
        const std::uint32_t mcu_rows = read_u16(o.state + JpegDecoderState::mcu_rows);
        // Confirms that the single tile reached the last MCU row; the band comparison below
        // depends on it.
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::mcu_rows_done), mcu_rows);
        for (std::uint32_t k = 0; k < c.channels; ++k) {
            const Plane& plane = ref.planes[k];
            ASSERT_EQ(read_u32(component(o.state, k) + JpegComponent::width), plane.width) << k;
            const std::uint32_t v = read_u8(component(o.state, k) + JpegComponent::v);
            const std::uint32_t shift = vmax - v;
            // Band row b holds what the last MCU row to write it decoded.
            for (std::uint32_t j = 0; j < mcu_rows; ++j) {
                // With a band height of 12 and 2x2 sampling, MCU row 1 starts at luma band row 12
                // but holds source rows from 16 on, so source rows 12 to 15 are overwritten. For
                // chroma the shift is 1, and band row 6 holds source row 8.
                const std::uint32_t first = (j * c.band_height) >> shift;
                // No later MCU row overwrites the last one, so all its 8 x v rows are still there
                // to compare.
                const std::uint32_t until = j + 1 < mcu_rows ? ((j + 1) * c.band_height) >> shift : first + 8 * v;
                for (std::uint32_t b = first; b < until; ++b) {
                    const std::uint32_t source = 8 * v * j + (b - first);
                    // The plane can end inside the last MCU row, and the rows after it have
                    // nothing to be compared with.
                    if (source >= plane.height) break;
                    const Bytes row = band_row(o.state, k, b);
                    for (std::uint32_t x = 0; x < plane.width; ++x) {
                        // A difference of 1 is accepted, which leaves room for rounding between
                        // the two inverse transforms.
                        ASSERT_LE(std::abs(int(row[x]) - int(plane.at(x, source))), 1)
                            << "component " << k << " band row " << b << " source row " << source << " column " << x;
                    }
                }
            }
        }
        for (std::uint32_t y = 0; y < c.height; ++y) {
            const Bytes luma = band_row(o.state, 0, y);
            // Exact here, since the grey format copies luma unchanged and an unscaled tile at the
            // top reads band row y for its row y.
            for (std::uint32_t x = 0; x < c.width; ++x) ASSERT_EQ(grey[y * c.width + x], luma[x]) << x << "," << y;
        }
        release(o.state);

        p.format = JpegDecoderParams::format_grey4;
        const Opened four = open(std::string("pics/") + c.name + ".jpg", p);
        ASSERT_EQ(four.status, 0u);
        const Bytes nibbles = tile(four.state);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            const Bytes luma = band_row(four.state, 0, y);
            for (std::uint32_t x = 0; x < c.width; x += 2) {
                // The widths in the table are even, so each row starts on a whole byte and x + 1
                // stays inside it. The even column is in the low half: luma 0x52 then 0xA7 gives
                // 0xA5.
                const std::uint8_t b = nibbles[(y * c.width + x) / 2];
                ASSERT_EQ(b & 0x0F, luma[x] >> 4) << x << "," << y;
                ASSERT_EQ(b & 0xF0, luma[x + 1] & 0xF0) << x + 1 << "," << y;
            }
        }
        release(four.state);
        EXPECT_EQ(heap(), before);
    });
}

// GoogleTest allows only letters, digits and underscores in these suffixes, which limits what a
// case can be called.
INSTANTIATE_TEST_SUITE_P(Encoders, Bands, ::testing::ValuesIn(band_cases),
                         [](const ::testing::TestParamInfo<BandCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace picture_test
