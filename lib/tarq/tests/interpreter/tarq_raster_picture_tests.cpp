// Textured draws rendered into RDRAM at full sync, end to end on lavapipe
// with the validation layer: display lists walked by the interpreter, their
// textures uploaded from TMEM, drawn by the raster programs and written back
// by "Render to RAM". Copy-mode rectangles leave the texture's own bytes in
// RDRAM; triangles of the game's own microcode leave the picture the CPU
// model of the raster programs draws from the same texture and modes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/tarq/game_picture_support.h"
#include "aesk_testing/tarq/tarq_device_rdp_fixture.h"
#include "aesk_testing/tarq/tarq_raster_reference.h"

using namespace Tarq;

namespace tarq_test {
namespace {

constexpr std::uint32_t ImageAddress = 0x40000, TextureAddress = 0x60000;
constexpr std::uint32_t DitherOff = 3u << 6;

std::vector<std::uint8_t> randomBytes(std::uint32_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t &b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return bytes;
}

// The 16-bit word the console stores for the colour (r, g, b) at a pixel
// whose dither value is `d`: each byte plus d, cut to five bits; the alpha
// bit (coverage) clear.
std::uint16_t ditheredRGBA16(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t d) {
    auto channel = [d](std::uint8_t v) { return std::min<std::uint32_t>(v + d, 255) >> 3; };
    return std::uint16_t(channel(r) << 11 | channel(g) << 6 | channel(b) << 1);
}

class RasterPicture : public DeviceRDPFixture {
protected:
    void SetUp() override {
        DeviceRDPFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        enableTexturedDraws();
    }

    // What RDRAM held before the frame, so that nothing passes by chance.
    void fillImage(std::uint32_t bytes) {
        for (std::uint32_t i = 0; i < bytes; i += 4) {
            rdram.word(ImageAddress + i, 0xA5A5A5A5u ^ (i * 0x9E3779B9u));
        }
    }
};

// Copy mode moves 16-bit and 32-bit texels to the colour image unchanged,
// whatever the dither setting (the console dithers only in one- and
// two-cycle modes): at one texel per pixel the rectangle's rows are the
// texture's own bytes, and around it RDRAM keeps what it held.
TEST_F(RasterPicture, CopyModeRectanglesLeaveTheTexturesOwnBytesInRDRAM) {
    struct Case {
        const char *label;
        std::uint32_t siz, textureWidth, textureHeight;
        // Off, then those the write-back or the noise pass would apply.
        std::vector<std::uint32_t> dithers;
    };
    const Case cases[] = {
        {"RGBA16 into a 16-bit image", 2, 32, 16, {3, 0, 2}},
        {"RGBA32 into a 32-bit image", 3, 16, 8, {3, 2}},
    };
    constexpr std::uint32_t ImageWidth = 64, ImageHeight = 32, X = 16, Y = 8;
    for (const Case &c : cases) {
        for (const std::uint32_t dither : c.dithers) {
            SCOPED_TRACE(std::string(c.label) + ", RGB dither " + std::to_string(dither));
            const std::uint32_t pixelBytes = c.siz == 2 ? 2 : 4;
            const std::uint32_t rowBytes = c.textureWidth * pixelBytes;
            const std::vector<std::uint8_t> texture = randomBytes(rowBytes * c.textureHeight, 11 + c.siz);
            rdram.load(TextureAddress, texture.data(), texture.size());
            const std::uint32_t imageBytes = ImageWidth * ImageHeight * pixelBytes;
            fillImage(imageBytes);
            const std::vector<std::uint8_t> before = rdram.console_bytes(ImageAddress, imageBytes);

            dlasm::Assembler dl = list();
            dl.setColorImage(0, c.siz, ImageWidth, ImageAddress);
            dl.setScissor(0, 0, 0, ImageWidth << 2, ImageHeight << 2);
            dl.setOtherMode(CopyMode | dither << 6, 0);
            // A TMEM line holds 8 bytes; 32-bit texels keep half of theirs in
            // each TMEM half.
            const std::uint32_t line = c.textureWidth * 2 / 8;
            dl.setTextureImage(0, c.siz, c.textureWidth, TextureAddress);
            dl.setTile(0, c.siz, line, 0, 7u << 24);
            dl.loadTile(7, 0, 0, (c.textureWidth - 1) << 2, (c.textureHeight - 1) << 2);
            dl.setTile(0, c.siz, line, 0, 0);
            dl.setTileSize(0, 0, 0, (c.textureWidth - 1) << 2, (c.textureHeight - 1) << 2);
            // Copy mode steps four texels per unit of dsdx.
            dl.textureRectangle({0, X << 2, Y << 2, (X + c.textureWidth - 1) << 2, (Y + c.textureHeight - 1) << 2, 0, 0,
                                 0x1000, 0x400});
            dl.fullSync();
            end(dl);
            walkList();

            const std::vector<std::uint8_t> after = rdram.console_bytes(ImageAddress, imageBytes);
            std::uint32_t differing = 0;
            std::string first;
            for (std::uint32_t y = 0; y < ImageHeight; y++) {
                for (std::uint32_t x = 0; x < ImageWidth; x++) {
                    const bool inside = x >= X && x < X + c.textureWidth && y >= Y && y < Y + c.textureHeight;
                    for (std::uint32_t b = 0; b < pixelBytes; b++) {
                        const std::uint32_t at = (y * ImageWidth + x) * pixelBytes + b;
                        const std::uint8_t expected =
                            inside ? texture[(y - Y) * rowBytes + (x - X) * pixelBytes + b] : before[at];
                        if (after[at] != expected && differing++ == 0) {
                            first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") byte " +
                                    std::to_string(b) + ": " + std::to_string(after[at]) + ", expected " +
                                    std::to_string(expected) + (inside ? " from the texture" : " as before");
                        }
                    }
                }
            }
            EXPECT_EQ(differing, 0u) << first;
            bool drewRaster = false;
            for (const RenderInstance &instance : state.framebufferRenderer->instances()) {
                drewRaster = drewRaster || instance.kind != std::uint32_t(RenderInstance::Clear);
            }
            EXPECT_TRUE(drewRaster) << "the rectangle was not drawn by a raster program";
        }
    }
}

// A one-cycle rectangle of one colour with the magic square or Bayer dither
// on is written back dithered: each 16-bit pixel's channels are the colour's
// byte plus the pattern's value at the pixel, cut to five bits. Alpha is the
// coverage bit and not looked at.
TEST_F(RasterPicture, OneCycleDrawsWithDitherOnAreWrittenBackDithered) {
    struct Case {
        const char *label;
        std::uint32_t dither;
        std::uint8_t pattern[16];  // row by row, four wide
    };
    const Case cases[] = {
        {"magic square", 0, {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0}},
        {"Bayer", 1, {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2}},
    };
    constexpr std::uint32_t ImageWidth = 64, ImageHeight = 32;
    constexpr std::uint8_t R = 0x84, G = 0xA5, B = 0x39;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fillImage(ImageWidth * ImageHeight * 2);
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, ImageWidth, ImageAddress);
        dl.setScissor(0, 0, 0, ImageWidth << 2, ImageHeight << 2);
        // Colour and alpha from the primitive colour.
        dl.setOtherMode(OneCycle | c.dither << 6, 0).setCombine(0xFFFFFF, 0xFFFDF6FB);
        dl.setPrimColor(0, 0, std::uint32_t(R) << 24 | std::uint32_t(G) << 16 | std::uint32_t(B) << 8 | 0xFF);
        dl.fillRectangle(0, 0, ImageWidth << 2, ImageHeight << 2);
        dl.fullSync();
        end(dl);
        walkList();
        std::uint32_t differing = 0;
        std::string first;
        for (std::uint32_t y = 0; y < ImageHeight; y++) {
            for (std::uint32_t x = 0; x < ImageWidth; x++) {
                const std::uint16_t expected = ditheredRGBA16(R, G, B, c.pattern[(y & 3) * 4 + (x & 3)]);
                const std::uint16_t got = rdram.half(ImageAddress + 2 * (y * ImageWidth + x)) & 0xFFFE;
                if (got != expected && differing++ == 0) {
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) +
                            ", expected " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(differing, 0u) << first;
    }
}

// Side by side one-cycle rectangles of one colour, each with its own dither
// setting, in one 16-bit image: each column is written back with its own
// dither (the raster program dithers it, the write-back adds nothing), where
// one setting for the whole image would dither every column alike. The
// reference is the console's rule: the channel byte plus the matrix value,
// cut to five bits.
TEST_F(RasterPicture, SideBySideDrawsAreEachWrittenBackWithTheirOwnDither) {
    constexpr std::uint8_t MagicSquare[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
    constexpr std::uint8_t Bayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};
    struct Column {
        std::uint32_t dither;
        const std::uint8_t *pattern;  // none: off
    };
    struct Case {
        const char *label;
        std::vector<Column> columns;
    };
    const Case cases[] = {
        {"Bayer beside the magic square", {{1, Bayer}, {0, MagicSquare}}},
        {"off, Bayer, off", {{3, nullptr}, {1, Bayer}, {3, nullptr}}},
        {"magic square, off, Bayer, magic square", {{0, MagicSquare}, {3, nullptr}, {1, Bayer}, {0, MagicSquare}}},
    };
    constexpr std::uint32_t ImageWidth = 64, ImageHeight = 16, ColumnWidth = 16;
    constexpr std::uint8_t R = 0x84, G = 0xA5, B = 0x39;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fillImage(ImageWidth * ImageHeight * 2);
        const std::vector<std::uint8_t> before = rdram.console_bytes(ImageAddress, ImageWidth * ImageHeight * 2);
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, ImageWidth, ImageAddress);
        dl.setScissor(0, 0, 0, ImageWidth << 2, ImageHeight << 2);
        dl.setCombine(0xFFFFFF, 0xFFFDF6FB);
        dl.setPrimColor(0, 0, std::uint32_t(R) << 24 | std::uint32_t(G) << 16 | std::uint32_t(B) << 8 | 0xFF);
        for (std::uint32_t i = 0; i < c.columns.size(); i++) {
            dl.setOtherMode(OneCycle | c.columns[i].dither << 6, 0);
            dl.fillRectangle(i * ColumnWidth << 2, 0, (i + 1) * ColumnWidth << 2, ImageHeight << 2);
        }
        dl.fullSync();
        end(dl);
        walkList();
        std::uint32_t differing = 0;
        std::string first;
        for (std::uint32_t y = 0; y < ImageHeight; y++) {
            for (std::uint32_t x = 0; x < ImageWidth; x++) {
                const std::uint32_t at = 2 * (y * ImageWidth + x);
                std::uint16_t got = rdram.half(ImageAddress + at), expected = 0;
                if (x / ColumnWidth < c.columns.size()) {
                    // The alpha bit is coverage and not looked at.
                    const Column &column = c.columns[x / ColumnWidth];
                    const std::uint32_t d = column.pattern != nullptr ? column.pattern[(y & 3) * 4 + (x & 3)] : 0;
                    expected = ditheredRGBA16(R, G, B, d);
                    got &= 0xFFFE;
                } else {
                    // Right of the last column RDRAM keeps what it held.
                    expected = std::uint16_t(before[at] << 8 | before[at + 1]);
                }
                if (got != expected && differing++ == 0) {
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) +
                            ", expected " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(differing, 0u) << first;
    }
}

// The game's own microcode: a 64 x 64 screen where object (x, y) lands on
// pixel (32 + x, 32 + y), textured quads (two triangles each) with their
// texture coordinates in the command, colours from the colour table.
constexpr std::uint32_t ScreenSize = 64;
constexpr std::uint32_t VertexAddress = 0x50000, MatrixAddress = 0x51000, ColorAddress = 0x52000,
                        PaletteAddress = 0x61000;
constexpr std::uint32_t LoadMatrix = 0x01000000, LoadProjection = 0x01010000, LoadColors = 0x02000000,
                        MoveMemory = 0x03000000, LoadVertices = 0x04000000, Texture = 0x0C000000,
                        TexturedQuad = 0x13000002, SetGeometry = 0xB7000000, End = 0xB8000000;
constexpr std::uint32_t GeoShade = 0x4, GeoSmooth = 0x200;

// Combiner selectors and blender inputs, as the commands encode them.
constexpr std::uint32_t Texel0 = 1, Shade = 4, ZeroB = 15, ZeroD = 7, AlphaZero = 7;
const CombinerCycle TexelTimesShade = {Texel0, ZeroB, Shade, ZeroD, Texel0, AlphaZero, Shade, AlphaZero};
// Blender inputs of both cycles: P the pixel, A zero, M the pixel, B one;
// without force blend the pixel goes through: opaque.
constexpr std::uint32_t OpaqueBlender = 3u << 26 | 3u << 24 | 2u << 18 | 2u << 16;
constexpr std::uint32_t FilterBilinear = 2u << 12, TlutRGBA16 = 0x8000u;
// The usual YUV conversion coefficients K0 to K5 (175, -43, -89, 222, 114,
// 42) as nine-bit fields, and the set-convert command's two words.
constexpr std::int32_t ConvertK[6] = {175, -43 & 0x1FF, -89 & 0x1FF, 222, 114, 42};
constexpr std::uint32_t ConvertWords[2] = {
    std::uint32_t(ConvertK[0]) << 13 | std::uint32_t(ConvertK[1]) << 4 | std::uint32_t(ConvertK[2]) >> 5,
    (std::uint32_t(ConvertK[2]) & 31) << 27 | std::uint32_t(ConvertK[3]) << 18 | std::uint32_t(ConvertK[4]) << 9 |
        std::uint32_t(ConvertK[5])};

// RDP commands in the display-list form, for the block writer.
void addRDP(game_picture::BlockWriter &w, const std::function<void(dlasm::Assembler &)> &write) {
    dlasm::Rdram scratch(0x400);
    dlasm::Assembler dl(scratch, 0);
    write(dl);
    for (std::uint32_t a = 0; a < dl.address(); a += 8) {
        w.add({scratch.word(a), scratch.word(a + 4)});
    }
}

struct PictureCase {
    const char *label;
    std::uint32_t imageSiz;      // 2: 16-bit colour image, 3: 32-bit
    std::uint32_t fmt, siz;      // of the texture: RGBA16, CI8 or YUV16
    std::uint32_t filter;        // other-mode filter field
    bool threePoint;             // the user's filter choice
    std::uint32_t shade;         // the vertices' colour
    // Pixels of the quad; texture coordinates run 0 to 16 texels across it.
    std::int32_t x0, y0, x1, y1;
    // The vertices' w (16.16); the projection scales x and y with it, so
    // the quad lands on the same pixels.
    std::int32_t w = 0x10000;
};

class GamePicture : public RasterPicture {
protected:
    static constexpr std::uint32_t TextureSize = 16, Quarter = 8;

    void SetUp() override {
        RasterPicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        game_picture::registerMicrocode();
        game_picture::writeMicrocode(rdram.data());
        // The data memory the task starts with, after the microcode's tag:
        // move-memory index 0 writes the viewport, the perspective
        // normalisation is whole, screen positions are not limited and the
        // four texture scales are one.
        const std::uint32_t data = game_picture::DataAddress;
        rdram.half(data + 0x046, 0x120);
        rdram.half(data + 0x062, 0x8000);
        rdram.half(data + 0x066, 0x8000);
        rdram.half(data + 0x13E, 0xFFFF);
        for (std::uint32_t k = 0; k < 4; k++) {
            rdram.half(data + 0x140 + 2 * k, 1);
            rdram.half(data + 0x148 + 2 * k, 0);
        }
        const std::int32_t identity[16] = {0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
        game_picture::writeFixed(rdram, MatrixAddress + 64, identity);
    }

    // The frame: the texture loaded into TMEM, the modes, one textured quad
    // per case over pixels (x0, y0)-(x1, y1), the full sync.
    void writeFrame(const PictureCase &c, std::uint32_t omH, std::uint32_t omL, const Tarq::RenderParams &combine) {
        // Object units over 32 through the projection, the viewport over
        // the whole screen.
        const std::int32_t a = std::int32_t((std::int64_t(0x800) * c.w) >> 16);
        const std::int32_t projection[16] = {a, 0, 0, 0, 0, a, 0, 0, 0, 0, a, 0, 0, 0, 0, c.w};
        game_picture::writeFixed(rdram, MatrixAddress, projection);
        for (std::uint32_t k = 0; k < 4; k++) {
            rdram.word(ColorAddress + 4 * k, c.shade);
        }
        const std::int16_t corners[4][2] = {{std::int16_t(c.x0), std::int16_t(c.y0)},
                                            {std::int16_t(c.x1), std::int16_t(c.y0)},
                                            {std::int16_t(c.x1), std::int16_t(c.y1)},
                                            {std::int16_t(c.x0), std::int16_t(c.y1)}};
        for (std::uint32_t v = 0; v < 4; v++) {
            rdram.half(VertexAddress + 8 * v, std::uint16_t(corners[v][0] - 32));
            rdram.half(VertexAddress + 8 * v + 2, std::uint16_t(corners[v][1] - 32));
            rdram.half(VertexAddress + 8 * v + 4, 0);
        }
        game_picture::BlockWriter w(rdram, game_picture::ListAddress);
        const std::uint32_t line = (TextureSize << c.siz) / 2 / 8;
        addRDP(w, [&](dlasm::Assembler &dl) {
            dl.setColorImage(0, c.imageSiz, ScreenSize, ImageAddress);
            dl.setScissor(0, 0, 0, ScreenSize << 2, ScreenSize << 2);
            dl.setOtherMode(omH, omL).setCombine(combine.ccL, combine.ccH);
            if (c.fmt == 2) {
                dl.setTextureImage(0, 2, 1, PaletteAddress).setTile(0, 0, 0, 256, 7u << 24);
                dl.loadTlut(7, 0, 0, 255 << 2, 0);
            }
            if (c.fmt == 1) {
                dl.rdp(dlasm::SetConvert, ConvertWords[0], ConvertWords[1]);
            }
            dl.setTextureImage(c.fmt, c.siz, TextureSize, TextureAddress).setTile(c.fmt, c.siz, line, 0, 7u << 24);
            dl.loadTile(7, 0, 0, (TextureSize - 1) << 2, (TextureSize - 1) << 2);
            dl.setTile(c.fmt, c.siz, line, 0, 0);
            dl.setTileSize(0, 0, 0, (TextureSize - 1) << 2, (TextureSize - 1) << 2);
        });
        w.add({MoveMemory, 0, (4 * ScreenSize / 2) << 16 | (4 * ScreenSize / 2), 0x01FF0000,
               (4 * ScreenSize / 2) << 16 | (4 * ScreenSize / 2), 0x01FF0000});
        w.add({LoadProjection, MatrixAddress});
        w.add({LoadMatrix, MatrixAddress + 64});
        w.add({LoadColors | 8, ColorAddress});
        w.add({SetGeometry, GeoShade | GeoSmooth});
        w.add({Texture | 1, 0});
        w.add({LoadVertices | 4u << 10 | 24, VertexAddress});
        // Texture coordinates in 10.5: 16 texels across the quad, from a
        // quarter texel on, so that no pixel samples on a texel's edge.
        constexpr std::uint32_t Near = Quarter, Far = TextureSize * 32 + Quarter;
        w.add({TexturedQuad, 15u << 24 | 0u << 16 | 5u << 8 | 10u, 0, 0, Near << 16 | Near, Far << 16 | Near,
               Far << 16 | Far, Near << 16 | Far});
        addRDP(w, [](dlasm::Assembler &dl) { dl.fullSync(); });
        w.add({End, 0});
    }

    // The texture's bytes in TMEM as a load leaves them: rows `line` words
    // apart, odd rows with their 32-bit words swapped; the palette's
    // entries 8 bytes apart from byte 2048. A YUV16 texture's pairs (U, Y,
    // V, Y) put U and V into the lower half and their Ys into the upper.
    static std::vector<std::uint8_t> tmemOf(const std::vector<std::uint8_t> &texture, std::uint32_t rowBytes,
                                            std::uint32_t stride, const std::vector<std::uint8_t> &palette,
                                            bool yuv = false) {
        std::vector<std::uint8_t> tmem(4096, 0);
        for (std::uint32_t y = 0; y < TextureSize; y++) {
            for (std::uint32_t k = 0; k < rowBytes; k++) {
                const std::uint32_t inHalf = (k / 4) * 2 + (k % 4) / 2, bank = (k & 1) != 0 ? 2048 : 0;
                const std::uint32_t at = yuv ? bank + y * stride + ((y & 1) != 0 ? inHalf ^ 4 : inHalf)
                                             : y * stride + ((y & 1) != 0 ? k ^ 4 : k);
                tmem[at] = texture[y * rowBytes + k];
            }
        }
        for (std::uint32_t i = 0; i < palette.size() / 2; i++) {
            tmem[2048 + 8 * i] = palette[2 * i];
            tmem[2048 + 8 * i + 1] = palette[2 * i + 1];
        }
        return tmem;
    }

    void walk() {
        state.rsp->reset();
        interpreter.loadUCodeGBI(game_picture::TextAddress, game_picture::DataAddress, true);
        walkList(game_picture::ListAddress);
    }
};

Rgba colorOf(std::uint32_t rgba) {
    return {float(rgba >> 24) / 255.0f, float((rgba >> 16) & 255) / 255.0f, float((rgba >> 8) & 255) / 255.0f,
            float(rgba & 255) / 255.0f};
}

// Textured triangles of the game's own microcode, through the full sync into
// RDRAM: inside the quad the CPU model's pixels, exactly where texels are
// point-sampled and within one step of 255 where the filter interpolates;
// outside it what RDRAM held. The frames draw into one image, lower each
// time, so its target grows between them.
TEST_F(GamePicture, TexturedTrianglesLeaveTheModelsPictureInRDRAM) {
    const PictureCase cases[] = {
        {"RGBA16 point-sampled, magnified twice, into a 16-bit image", 2, 0, 2, 0, true, 0xE0A0FFFFu, 8, 8, 40, 40},
        {"CI8 with an RGBA16 palette, point-sampled, one texel per pixel, into a 32-bit image", 3, 2, 1, 0, true,
         0xFFFFFFFFu, 20, 12, 36, 28},
        {"RGBA16 bilinear, magnified twice, into a 32-bit image", 3, 0, 2, FilterBilinear, false, 0xFFFFFFFFu, 8, 8,
         40, 40},
        {"RGBA16 three-point, magnified twice, into a 32-bit image", 3, 0, 2, FilterBilinear, true, 0xC0FF80FFu, 16,
         20, 48, 52},
        {"RGBA16 point-sampled at w = 3, into a 16-bit image", 2, 0, 2, 0, true, 0xFFFFFFFFu, 4, 30, 36, 62, 0x30000},
        {"YUV16 converted, magnified twice, into a 32-bit image", 3, 1, 2, 0, true, 0xFFFFFFFFu, 8, 8, 40, 40},
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.label);
        userConfig.threePointFiltering = c.threePoint;
        const std::uint32_t rowBytes = (TextureSize << c.siz) / 2;
        std::vector<std::uint8_t> texture = randomBytes(rowBytes * TextureSize, 31 + c.fmt + c.filter);
        std::vector<std::uint8_t> palette;
        if (c.fmt == 2) {
            palette = randomBytes(512, 5);
        }
        // Opaque texels: the 16-bit image's one alpha bit is then the
        // same whether it holds coverage or alpha.
        for (std::uint32_t i = 1; c.fmt != 1 && i < (c.fmt == 2 ? palette.size() : texture.size()); i += 2) {
            (c.fmt == 2 ? palette : texture)[i] |= 1;
        }
        rdram.load(TextureAddress, texture.data(), texture.size());
        if (!palette.empty()) {
            rdram.load(PaletteAddress, palette.data(), palette.size());
        }
        const std::uint32_t pixelBytes = c.imageSiz == 2 ? 2 : 4;
        const std::uint32_t imageBytes = ScreenSize * ScreenSize * pixelBytes;
        fillImage(imageBytes);
        const std::vector<std::uint8_t> before = rdram.console_bytes(ImageAddress, imageBytes);

        RasterFixture model;
        model.key = combineWords(TexelTimesShade, TexelTimesShade);
        model.key.omH = OneCycle | DitherOff | c.filter | (c.fmt == 2 ? TlutRGBA16 : 0);
        model.key.omL = OpaqueBlender;
        model.key.flags = c.filter != 0 && !c.threePoint ? RenderFlags::BilinearFiltering : 0;
        Tarq::RDPTile tile;
        tile.fmt = std::int32_t(c.fmt);
        tile.siz = std::int32_t(c.siz);
        tile.stride = std::int32_t((rowBytes + 7) / 8 * 8);
        tile.shifts = tile.shiftt = 1.0f;
        tile.lrs = tile.lrt = float((TextureSize - 1) * 4);
        model.tiles = {tile};
        model.tmem = tmemOf(texture, rowBytes, std::uint32_t(tile.stride), palette, c.fmt == 1);
        std::copy(std::begin(ConvertK), std::end(ConvertK), model.rdp.convertK);
        model.width = model.height = ScreenSize;
        RasterRect quad;
        quad.x0 = c.x0;
        quad.y0 = c.y0;
        quad.x1 = c.x1;
        quad.y1 = c.y1;
        quad.dsdx = float(TextureSize) / float(c.x1 - c.x0);
        quad.dtdy = float(TextureSize) / float(c.y1 - c.y0);
        // The console steps a triangle's coordinates from the pixel's
        // corner, the model from its centre: half a step earlier there.
        quad.s0 = 0.25f - 0.5f * quad.dsdx;
        quad.t0 = 0.25f - 0.5f * quad.dtdy;
        quad.shade = colorOf(c.shade);
        model.rects = {quad};
        const RasterImage expected = renderReference(model);

        writeFrame(c, model.key.omH, model.key.omL, model.key);
        walk();

        const std::vector<std::uint8_t> after = rdram.console_bytes(ImageAddress, imageBytes);
        const bool exact = c.filter == 0;
        std::uint32_t differing = 0;
        std::string first;
        for (std::int32_t y = 0; y < std::int32_t(ScreenSize); y++) {
            for (std::int32_t x = 0; x < std::int32_t(ScreenSize); x++) {
                const std::uint32_t at = (std::uint32_t(y) * ScreenSize + std::uint32_t(x)) * pixelBytes;
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                std::uint8_t got[4], want[4];
                std::uint32_t channels = 4;
                if (!inside) {
                    for (std::uint32_t b = 0; b < pixelBytes; b++) {
                        got[b] = after[at + b];
                        want[b] = before[at + b];
                    }
                    channels = pixelBytes;
                } else {
                    const Rgba &m = expected.at(std::uint32_t(x), std::uint32_t(y));
                    for (std::uint32_t ch = 0; ch < 4; ch++) {
                        // The target keeps 8 bits a channel, the nearest.
                        want[ch] = std::uint8_t(std::lround(std::clamp(m[ch], 0.0f, 1.0f) * 255.0f));
                    }
                    if (c.imageSiz == 2) {
                        const std::uint16_t pixel = std::uint16_t(after[at] << 8 | after[at + 1]);
                        got[0] = std::uint8_t(pixel >> 11);
                        got[1] = std::uint8_t((pixel >> 6) & 31);
                        got[2] = std::uint8_t((pixel >> 1) & 31);
                        got[3] = std::uint8_t(pixel & 1);
                        // Five bits a channel; opaque pixels set the alpha
                        // bit.
                        for (std::uint32_t ch = 0; ch < 3; ch++) {
                            want[ch] >>= 3;
                        }
                        want[3] = want[3] == 255 ? 1 : 0;
                    } else {
                        for (std::uint32_t ch = 0; ch < 4; ch++) {
                            got[ch] = after[at + ch];
                        }
                    }
                }
                for (std::uint32_t ch = 0; ch < channels; ch++) {
                    const int difference = std::abs(int(got[ch]) - int(want[ch]));
                    if (difference > (exact || !inside ? 0 : 1) && differing++ == 0) {
                        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                std::to_string(ch) + ": " + std::to_string(got[ch]) + ", expected " +
                                std::to_string(want[ch]) + (inside ? " from the model" : " as before");
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0u) << first;
    }
}

}  // namespace
}  // namespace tarq_test
