// Textured draws rendered into RDRAM at full sync, end to end on lavapipe
// with the validation layer: display lists walked by the interpreter, their
// textures uploaded from TMEM, drawn by the raster programs and written back
// by "Render to RAM". Copy-mode rectangles leave the texture's own bytes in
// RDRAM.
#include <cstdint>
#include <string>
#include <vector>

#include "tarq_device_rdp_fixture.h"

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

// Copy mode moves 16-bit and 32-bit texels to the colour image unchanged: at
// one texel per pixel the rectangle's rows are the texture's own bytes, and
// around it RDRAM keeps what it held.
TEST_F(RasterPicture, CopyModeRectanglesLeaveTheTexturesOwnBytesInRDRAM) {
    struct Case {
        const char *label;
        std::uint32_t siz, textureWidth, textureHeight;
    };
    const Case cases[] = {
        {"RGBA16 into a 16-bit image", 2, 32, 16},
        {"RGBA32 into a 32-bit image", 3, 16, 8},
    };
    constexpr std::uint32_t ImageWidth = 64, ImageHeight = 32, X = 16, Y = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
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
        dl.setOtherMode(CopyMode | DitherOff, 0);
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

}  // namespace
}  // namespace tarq_test
