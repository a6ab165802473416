// Tiles: the band refill over a walk of the entry screen's picture size, the
// colour conversion against libjpeg, the chroma filter's edges and the
// 16-bit dither on planted bands, and the scaled mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "picture_decoder/tests/picture_decoder_fixture.h"

namespace picture_test {
namespace {

// Squares of one colour each, `size` pixels a side; grey ones in pairs of
// one value, so that the second of a pair has no DC difference.
Image squares(std::uint32_t width, std::uint32_t height, std::uint32_t channels, std::uint32_t size) {
    Image image{width, height, channels, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Sixteen numbers are set aside for each row of squares, so they stay distinct while a
            // row has at most 16.
            const std::uint32_t square = (y / size) * 16 + x / size;
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                // Grey: squares 0 and 1 give 0, 2 and 3 give 64, then 128 and 192, and each row of
                // squares starts again at 0. Colour: square 1 gives 37, 107 and 177.
                image.pixels.push_back(static_cast<std::uint8_t>(channels == 1 ? (square / 2 * 40 % 32) * 8 : (square * (37 + 50 * ch) + 20 * ch) % 256));
            }
        }
    }
    return image;
}

Image flat(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    return Image{width, height, 1, Bytes(static_cast<std::size_t>(width) * height, value)};
}

const std::map<std::string, Bytes>& tile_files() {
    static const std::map<std::string, Bytes> files = {
        {"entry", cjpeg(pattern(320, 240, 3, 11), "-sample 2x2 -quality 85")},
        {"fields", cjpeg(squares(64, 32, 3, 16), "-sample 2x2 -quality 90")},
        {"pattern", cjpeg(pattern(32, 16, 3, 12), "-sample 2x2 -quality 90")},
        {"flat", cjpeg(flat(64, 32, 100), "-grayscale -quality 90")},
        // Flat 8 x 8 blocks of multiples of 8, neighbours often alike.
        {"blocks", cjpeg(squares(64, 32, 1, 8), "-grayscale -quality 100")},
    };
    return files;
}

// Must take the same arguments as the "blocks" file above, since the tests compare decoded tiles
// with it.
Image source_blocks() { return squares(64, 32, 1, 8); }

class Tiles : public PictureTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        for (const auto& [name, bytes] : tile_files()) files.push_back({"pics/" + name + ".jpg", bytes});
        return files;
    }
    // Writes plane bytes into component c's band, row after row.
    void plant_band(std::uint32_t state, std::uint32_t c, const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& value,
                    std::uint32_t rows) {
        const std::uint32_t comp = component(state, c);
        // Rows are laid out at the band's own width, which is read from the state, so the planted
        // rows line up with those the decoder reads.
        const std::uint32_t width = read_u32(comp + JpegComponent::width);
        Bytes bytes;
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) bytes.push_back(value(x, y));
        }
        write_bytes(read_u32(comp + JpegComponent::band), bytes);
    }
    // The next tile from the bands as they are: the walk back at its start.
    Bytes again(std::uint32_t state) {
        // The position alone goes back. The counts of decoded rows stay, so the call finds its
        // rows present and does not decode over the planted values. This needs a first tile that
        // already covered the whole picture.
        write_u16(state + JpegDecoderState::tile_x, 0);
        write_u16(state + JpegDecoderState::tile_y, 0);
        return tile(state);
    }
};

TEST_F(Tiles, TheEntryScreensWalkRefillsEachTileRowAndMatchesLibjpeg) {
    const Decoded ref = decode(tile_files().at("entry"), true);
    ASSERT_TRUE(ref.ok) << ref.error;
    run_with_files([&] {
        Params p;
        p.tile_width = 64;
        p.tile_height = 20;
        const Opened o = open("pics/entry.jpg", p);
        ASSERT_EQ(o.status, 0u);
        // With 2x2 sampling a row of MCUs gives 16 luma rows, while the tiles are 20 high, so the
        // refills and the tile rows fall out of step.
        const std::uint32_t l = read_u16(o.state + JpegDecoderState::band_height);
        ASSERT_EQ(l, 16u);
        std::vector<std::uint32_t> moved;
        // 240 / 20 = 12 tile rows and 320 / 64 = 5 tiles in each.
        for (std::uint32_t row = 0; row < 12; ++row) {
            for (std::uint32_t column = 0; column < 5; ++column) {
                const std::uint32_t cy = read_u16(o.state + JpegDecoderState::tile_y);
                ASSERT_EQ(cy, 20 * row);
                ASSERT_EQ(read_u16(o.state + JpegDecoderState::tile_x), 64 * column);
                // Both counters are read before the tile call, which advances them.
                const std::uint32_t decoded = read_u16(o.state + JpegDecoderState::rows_done);
                const std::uint32_t mcus = read_u16(o.state + JpegDecoderState::mcu_rows_done);
                const Bytes pixels = tile(o.state);
                const std::uint32_t made = read_u16(o.state + JpegDecoderState::mcu_rows_done) - mcus;
                if (column == 0) {
                    // Rows left over from the last refill that this tile row still needs. Tile row
                    // 1 starts at 20 with 32 rows decoded, so 12 are kept.
                    const std::uint32_t d = row == 0 ? 0 : decoded - cy;
                    moved.push_back(d);
                    // MCU rows needed for the rest, rounded up: (20 - 0 + 15) / 16 = 2 for the
                    // first tile row, (20 - 12 + 15) / 16 = 1 for the second.
                    EXPECT_EQ(made, (20 - d + l - 1) / l) << "tile row " << row;
                    // The kept rows move to the top of the band and the new ones follow: 0 + 32
                    // for the first tile row, 12 + 16 = 28 for the second.
                    EXPECT_EQ(read_u16(o.state + JpegDecoderState::fill_row), d + made * l);
                    // Chroma moved by half: its band starts at chroma row cy / 2.
                    for (std::uint32_t k = 1; k < 3; ++k) {
                        const Plane& plane = ref.planes[k];
                        for (std::uint32_t y = 0; y < 10; ++y) {
                            const Bytes band = band_row(o.state, k, y);
                            for (std::uint32_t x = 0; x < plane.width; ++x) {
                                ASSERT_LE(std::abs(int(band[x]) - int(plane.at(x, cy / 2 + y))), 1) << k << " " << x << "," << y;
                            }
                        }
                    }
                } else {
                    // The other four tiles of a row are cut from the band the first one filled.
                    EXPECT_EQ(made, 0u) << "tile " << column << " of row " << row;
                }
                for (std::uint32_t y = 0; y < 20; ++y) {
                    for (std::uint32_t x = 0; x < 64; ++x) {
                        ASSERT_LE(std::abs(int(pixels[y * 64 + x]) - int(ref.planes[0].at(64 * column + x, cy + y))), 1)
                            << "tile " << column << "," << row << " at " << x << "," << y;
                    }
                }
            }
        }
        // After four tile rows, 80 picture rows are both shown and decoded, five MCU rows exactly,
        // so the pattern starts over with nothing to keep.
        EXPECT_EQ(moved, (std::vector<std::uint32_t>{0, 12, 8, 4, 0, 12, 8, 4, 0, 12, 8, 4}));
        release(o.state);
    });
}

TEST_F(Tiles, ColourOnFlatFieldsEqualsLibjpegWhereThePlanesAgree) {
    // One decode gives the final colours, the other the planes before upsampling and conversion.
    // Both are needed to tell a conversion error from a difference in the samples.
    const Decoded ref = decode(tile_files().at("fields"), false);
    const Decoded planes = decode(tile_files().at("fields"), true);
    ASSERT_TRUE(ref.ok && planes.ok);
    run_with_files([&] {
        Params p;
        p.tile_width = 64;
        p.tile_height = 32;
        p.format = JpegDecoderParams::format_rgb24;
        const Opened o = open("pics/fields.jpg", p);
        ASSERT_EQ(o.status, 0u);
        const Bytes rgb = tile(o.state);
        std::uint32_t compared = 0;
        for (std::uint32_t y = 0; y < 32; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                // The filter's taps all within one chroma value, and the
                // three samples as libjpeg has them.
                bool agree = band_row(o.state, 0, y)[x] == planes.planes[0].at(x, y);
                for (std::uint32_t k = 1; k < 3 && agree; ++k) {
                    const std::uint32_t cx = x / 2, cy = y / 2;
                    const std::uint8_t centre = band_row(o.state, k, cy)[cx];
                    agree = centre == planes.planes[k].at(cx, cy);
                    for (int dy = -1; dy <= 1 && agree; ++dy) {
                        for (int dx = -1; dx <= 1 && agree; ++dx) {
                            const int sx = int(cx) + dx, sy = int(cy) + dy;
                            // Chroma is 32 x 16 here; neighbours outside it do not exist and do
                            // not count against the pixel.
                            if (sx < 0 || sy < 0 || sx >= 32 || sy >= 16) continue;
                            agree = band_row(o.state, k, sy)[sx] == centre;
                        }
                    }
                }
                if (!agree) continue;
                ++compared;
                for (std::uint32_t ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(rgb[3 * (y * 64 + x) + ch], ref.rgb.at(x, y, ch)) << x << "," << y << " channel " << ch;
                }
            }
        }
        // Keeps the test from holding with few pixels compared. Squares are 8 chroma samples wide;
        // where all neighbours differ, the samples along the inner borders drop out and leave at
        // most 26 x 14, which is 1456 of 2048 pixels.
        EXPECT_GT(compared, 32u * 64u / 2);
        release(o.state);
    });
}

// Pixels whose filter may read only one chroma column or row keep their
// colour when every other column or row changes.
TEST_F(Tiles, TheChromaFilterTakesNoStepAtThePicturesEdgesOrTheTilesFirstAndLastRow) {
    run_with_files([&] {
        Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb24;
        const Opened o = open("pics/pattern.jpg", p);
        ASSERT_EQ(o.status, 0u);
        // This first tile decodes the whole picture, so the later calls work on planted bands
        // without a refill.
        tile(o.state);
        // The largest value is 60 + 7 * 15 + 11 * 7 = 242, so the ramp does not wrap and
        // neighbouring samples differ.
        auto base = [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(60 + 7 * x + 11 * y); };
        plant_band(o.state, 0, [](std::uint32_t, std::uint32_t) { return std::uint8_t{128}; }, 16);
        auto plant_both = [&](const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& f) {
            plant_band(o.state, 1, f, 8);
            // The second chroma plane is the first one inverted, so a change to f shows in both.
            plant_band(o.state, 2, [&](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(255 - f(x, y)); }, 8);
        };
        plant_both(base);
        const Bytes reference = again(o.state);
        auto pixel = [](const Bytes& t, std::uint32_t x, std::uint32_t y) { return Bytes(t.begin() + 3 * (y * 32 + x), t.begin() + 3 * (y * 32 + x) + 3); };

        // Every chroma column but the first changed: column 0 keeps its colour, column 2 does not.
        plant_both([&](std::uint32_t x, std::uint32_t y) { return x == 0 ? base(x, y) : static_cast<std::uint8_t>(base(x, y) + 90); });
        Bytes changed = again(o.state);
        for (std::uint32_t y = 0; y < 16; ++y) {
            EXPECT_EQ(pixel(changed, 0, y), pixel(reference, 0, y)) << "row " << y;
            // Pixel 2 lies over chroma column 1, which did change. This shows that the new values
            // reach the output at all.
            EXPECT_NE(pixel(changed, 2, y), pixel(reference, 2, y)) << "row " << y;
        }
        // The last column likewise (x = X - 1).
        plant_both([&](std::uint32_t x, std::uint32_t y) { return x == 15 ? base(x, y) : static_cast<std::uint8_t>(base(x, y) + 90); });
        changed = again(o.state);
        // Pixel 31 lies over chroma column 15, the last one and the one left unchanged.
        for (std::uint32_t y = 0; y < 16; ++y) EXPECT_EQ(pixel(changed, 31, y), pixel(reference, 31, y)) << "row " << y;
        // Every chroma row but the first: the tile's first row keeps its colour.
        plant_both([&](std::uint32_t x, std::uint32_t y) { return y == 0 ? base(x, y) : static_cast<std::uint8_t>(base(x, y) + 90); });
        changed = again(o.state);
        for (std::uint32_t x = 0; x < 32; ++x) EXPECT_EQ(pixel(changed, x, 0), pixel(reference, x, 0)) << "column " << x;
        // Pixel row 1 still lies over the unchanged chroma row 0, so its new colour can come from
        // the filter's step down to row 1 alone.
        EXPECT_NE(pixel(changed, 5, 1), pixel(reference, 5, 1));
        // Every chroma row but the last: the tile's last row.
        plant_both([&](std::uint32_t x, std::uint32_t y) { return y == 7 ? base(x, y) : static_cast<std::uint8_t>(base(x, y) + 90); });
        changed = again(o.state);
        // Pixel row 15 lies over chroma row 7, the last of the eight.
        for (std::uint32_t x = 0; x < 32; ++x) EXPECT_EQ(pixel(changed, x, 15), pixel(reference, x, 15)) << "column " << x;
        release(o.state);
    });
}

TEST_F(Tiles, AnImpulseRemainderGoesRightDownAndDownLeftOnly) {
    run_with_files([&] {
        Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb16;
        const Opened o = open("pics/pattern.jpg", p);
        ASSERT_EQ(o.status, 0u);
        // Fills the bands and moves the row counts on before the planting below, which a later
        // refill would overwrite.
        tile(o.state);
        // Neutral chroma: each channel is the luma. The impulse (7) at
        // (10, 14) leaves 3, 2 and 1 for neighbours that reach 8 with them
        // and so pass nothing on; the lower-right one would reach 8 with any
        // share.
        const std::uint32_t c0 = 10, r0 = 14;
        auto luma = [&](std::uint32_t x, std::uint32_t y) -> std::uint8_t {
            if (x == c0 && y == r0) return 7;
            // 5 + 3, 6 + 2 and 7 + 1 each make exactly 8, one step of a 5-bit channel with no
            // remainder.
            if (x == c0 + 1 && y == r0) return 5;
            if (x == c0 && y == r0 + 1) return 6;
            if (x == c0 - 1 && y == r0 + 1) return 7;
            if (x == c0 + 1 && y == r0 + 1) return 7;
            return 0;
        };
        plant_band(o.state, 0, luma, 16);
        plant_band(o.state, 1, [](std::uint32_t, std::uint32_t) { return std::uint8_t{128}; }, 8);
        plant_band(o.state, 2, [](std::uint32_t, std::uint32_t) { return std::uint8_t{128}; }, 8);
        const Bytes t = again(o.state);
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 32; ++x) {
                const std::uint32_t v = (t[2 * (y * 32 + x)] << 8) | t[2 * (y * 32 + x) + 1];
                const bool lifted = (x == c0 + 1 && y == r0) || (x == c0 && y == r0 + 1) || (x == c0 - 1 && y == r0 + 1);
                // 0x0421 is a 1 in each of the three 5-bit fields. The lower-right pixel has to
                // stay 0, though a share of just 1 would lift it from 7 to 8.
                EXPECT_EQ(v, lifted ? 0x0421u : 0u) << x << "," << y;
            }
        }
        release(o.state);
    });
}

TEST_F(Tiles, DitheredChannelsOnlyAddToTheTruncatedColour) {
    run_with_files([&] {
        Params p;
        p.tile_width = 16;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb24;
        // Two states on one file are open together, each with its own position, so both give the
        // same tile in each round.
        const Opened colour = open("pics/pattern.jpg", p);
        p.format = JpegDecoderParams::format_rgb16;
        const Opened dithered = open("pics/pattern.jpg", p);
        ASSERT_EQ(colour.status, 0u);
        ASSERT_EQ(dithered.status, 0u);
        // Two tiles of 16 x 16 cover the 32 x 16 picture.
        for (int n = 0; n < 2; ++n) {
            const Bytes in = tile(colour.state), out = tile(dithered.state);
            std::uint32_t raised = 0;
            for (std::uint32_t i = 0; i < 256; ++i) {
                const std::uint32_t v = (out[2 * i] << 8) | out[2 * i + 1];
                EXPECT_EQ(v & 0x8000, 0u);
                const std::uint32_t channels[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
                for (std::uint32_t ch = 0; ch < 3; ++ch) {
                    const std::uint32_t x = in[3 * i + ch];
                    // Never below the truncated value and at most 6 added, which is what three
                    // neighbours with remainder 7 can pass on: 3 + 2 + 1. For x = 13 the channel
                    // may be 1 or 2.
                    ASSERT_GE(channels[ch] * 8 + 7, x) << "pixel " << i;
                    ASSERT_LE(channels[ch] * 8, x + 6) << "pixel " << i;
                    raised += channels[ch] > (x >> 3);
                }
            }
            // Plain truncation would satisfy both bounds; at least one raised channel shows that
            // dithering took place.
            EXPECT_GT(raised, 0u);
        }
        release(colour.state);
        release(dithered.state);
    });
}

TEST_F(Tiles, AFlatPictureGivesTheSameTileEverywhere) {
    run_with_files([&] {
        Params p;
        p.format = JpegDecoderParams::format_rgb16;
        const Opened o = open("pics/flat.jpg", p);
        ASSERT_EQ(o.status, 0u);
        const Bytes first = tile(o.state);
        // 100 is 12 * 8 + 4, and the first pixel has no earlier neighbour to take a remainder
        // from, so it is 12 in each field.
        EXPECT_EQ(first[0] << 8 | first[1], (12u << 10) | (12u << 5) | 12u);
        // Eight tiles of 16 x 16 cover the 64 x 32 picture. A remainder carried over from the tile
        // before could make them differ.
        for (int n = 1; n < 8; ++n) EXPECT_EQ(tile(o.state), first) << "tile " << n;
        release(o.state);
    });
}

TEST_F(Tiles, AScaledPictureMapsSamplesByTheReferenceSize) {
    const Image source = source_blocks();
    run_with_files([&] {
        Params p;
        p.flags = 0x1D0;
        p.format = JpegDecoderParams::format_rgb16;
        p.reference_width = 32;
        p.reference_height = 16;
        const Opened o = open("pics/blocks.jpg", p);
        ASSERT_EQ(o.status, 0u);
        // The picture is twice the reference size each way, so a tile of 16 x 16 samples takes up
        // 32 x 32 picture pixels.
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_columns), 32u);
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_rows), 32u);
        for (std::uint32_t n = 0; n < 2; ++n) {
            const Bytes t = tile(o.state);
            for (std::uint32_t r = 0; r < 16; ++r) {
                for (std::uint32_t c = 0; c < 16; ++c) {
                    // Sample c of tile n comes from column 32 * n + 2 * c: sample 3 of the second
                    // tile is column 38. The source values are multiples of 8, so nothing is left
                    // for the dither to spread.
                    const std::uint32_t v = source.at(32 * n + 2 * c, 2 * r) >> 3;
                    EXPECT_EQ((t[2 * (r * 16 + c)] << 8) | t[2 * (r * 16 + c) + 1], (v << 10) | (v << 5) | v) << n << ": " << c << "," << r;
                }
            }
        }
        // Two tiles span the 64 columns, so the position has moved down by the 32 rows they cover.
        EXPECT_EQ(read_u16(o.state + JpegDecoderState::tile_y), 32u);
        release(o.state);
    });
}

TEST_F(Tiles, FlatBlocksDecodeFlatAndAnEmptyDcDifferenceKeepsThePredictor) {
    const Image source = source_blocks();
    run_with_files([&] {
        Params p;
        p.tile_width = 64;
        p.tile_height = 32;
        const Opened o = open("pics/blocks.jpg", p);
        ASSERT_EQ(o.status, 0u);
        const Bytes t = tile(o.state);
        // Equality without tolerance: a predictor lost at a block with no DC difference would
        // shift the blocks after it, not that one alone.
        EXPECT_EQ(t, source.pixels);
        release(o.state);
    });
}

}  // namespace
}  // namespace picture_test
