// A texture pack in the game's picture: a display list in the game's own
// microcode draws a textured rectangle through the Application on lavapipe
// with the validation layer, rendered to RDRAM at the full sync in a 32-bit
// colour image; a folder pack replaces the rectangle's TMEM texture with a
// PNG that ImageMagick wrote, and the picture is compared with ImageMagick's
// drawing of that PNG into the rectangle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/tarq/game_picture_support.h"
#include "tarq/replacement_database.h"
#include "aesk_testing/tarq/tarq_application_fixture.h"

namespace tarq_test {
namespace {

using Application = Tarq::ApplicationImpl;
namespace fs = std::filesystem;

// The colour image and the rectangle in it; the TMEM texture is 16 x 16
// RGBA32.
constexpr std::uint32_t ImageWidth = 128, ImageHeight = 96, ImageAddress = 0x100000;
constexpr std::uint32_t TextureAddress = 0x80000, TextureSide = 16;
constexpr std::uint32_t RectLeft = 24, RectTop = 12;
constexpr std::uint32_t Background = 0x203040FF;
constexpr const char *BackgroundColor = "#203040";

// Runs an ImageMagick command line; false (with its messages) when it failed.
::testing::AssertionResult magick(const std::string &command) {
    const aesk_testing::ShellResult run = aesk_testing::shell_run(command + " 2>&1");
    if (run.exit_code == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << command << ": " << run.output;
}

class ReplacementPictureTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        rdram.assign(4 << 20, 0);
        game_picture::writeMicrocode(rdram.data());
        game_picture::registerMicrocode();
        ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);

        // The TMEM texture: a picture of ImageMagick's in RDRAM, in the
        // console's byte order.
        texturePng = folder / "tmem.png";
        ASSERT_TRUE(magick("convert -size 16x16 gradient:'#ff0000'-'#0000ff' -fill '#00ff00' -draw 'rectangle 2,3 6,9'"
                           " -alpha off -depth 8 '" + texturePng.string() + "'"));
        const std::vector<std::uint8_t> texels = aesk_testing::checked_shell_bytes(
            "convert '" + texturePng.string() + "' -depth 8 rgba:-", std::size_t(TextureSide) * TextureSide * 4);
        ASSERT_FALSE(HasFailure());
        for (std::uint32_t i = 0; i < texels.size(); i++) {
            rdram[(TextureAddress + i) ^ 3] = texels[i];
        }
        pack = folder / "pack";
        fs::create_directories(pack);
        packPng = pack / "picture.png";
    }

    // The pack's image, `factor` times the TMEM texture's size: another
    // picture, with detail inside every block of `factor` x `factor` texels
    // (a checkerboard of single texels over two gradients, so that a texel
    // read from a neighbour or a wrong blend shows).
    void writePackImage(std::uint32_t factor) {
        packSide = TextureSide * factor;
        const std::string size = std::to_string(packSide) + "x" + std::to_string(packSide);
        ASSERT_TRUE(magick("convert -size " + size + " gradient:'#ffff00'-'#000080' \\( -size " + size +
                           " gradient:'#00ff00'-'#000000' -rotate 90 \\) -compose difference -composite \\( -size " + size +
                           " pattern:gray50 \\) -compose difference -composite -alpha off"
                           " -depth 8 '" + packPng.string() + "'"));
    }

    // One graphics task: the background, then the texture rectangle over
    // `scale` x `scale` pixels per TMEM texel, point-sampled unless `filter`
    // names the other mode's texture filter (2: bilinear).
    void drawRectangle(std::uint32_t scale, std::uint32_t filter = 0) {
        constexpr std::uint32_t FillMode = 0x300000, OneCycle = 0, NoDither = 3u << 6 | 3u << 4, End = 0xB8000000;
        dlasm::Rdram scratch(0x400);
        dlasm::Assembler dl(scratch, 8);
        dl.setColorImage(0, 3, ImageWidth, ImageAddress).setScissor(0, 0, 0, ImageWidth << 2, ImageHeight << 2);
        dl.setOtherMode(FillMode | NoDither, 0).setFillColor(Background);
        dl.fillRectangle(0, 0, (ImageWidth - 1) << 2, (ImageHeight - 1) << 2).pipeSync();
        // TEXEL0 as colour and alpha, no blending.
        dl.setOtherMode(OneCycle | NoDither | filter << 12, 0).setCombine(0xFFFFFF, 0xFFFCF279);
        dl.setTextureImage(0, 3, TextureSide, TextureAddress).setTile(0, 3, TextureSide / 4, 0, 7u << 24);
        dl.loadTile(7, 0, 0, (TextureSide - 1) << 2, (TextureSide - 1) << 2);
        dl.setTile(0, 3, TextureSide / 4, 0, 0).setTileSize(0, 0, 0, (TextureSide - 1) << 2, (TextureSide - 1) << 2);
        const std::uint32_t side = TextureSide * scale;
        const auto step = std::uint16_t(0x400 / scale);
        // The game's microcode reads a texture rectangle as one 16-byte
        // command: s and t, then the steps, in its second half.
        dl.words({0xE4000000u | (RectLeft + side) << 14 | (RectTop + side) << 2, RectLeft << 14 | RectTop << 2, 0,
                  std::uint32_t(step) << 16 | step});
        dl.fullSync().command(End, 0);
        std::memcpy(rdram.data() + game_picture::ListAddress, scratch.data(), scratch.size());
        app->state->rsp->reset();
        app->interpreter->loadUCodeGBI(game_picture::TextAddress, game_picture::DataAddress, true);
        app->processDisplayLists(rdram.data(), game_picture::ListAddress, 0, true);
    }

    // The colour image as the full sync left it in RDRAM.
    std::vector<std::uint8_t> picture() {
        std::vector<std::uint8_t> bytes(std::size_t(ImageWidth) * ImageHeight * 4);
        for (std::uint32_t i = 0; i < bytes.size(); i++) {
            bytes[i] = rdram[(ImageAddress + i) ^ 3];
        }
        return bytes;
    }

    // ImageMagick's drawing of `source` scaled by `resize` (point sampling by
    // default) to the rectangle over the background.
    std::vector<std::uint8_t> expected(const fs::path &source, std::uint32_t scale, const std::string &resize = "-sample") {
        const std::string side = std::to_string(TextureSide * scale);
        return aesk_testing::checked_shell_bytes(
            "convert -size " + std::to_string(ImageWidth) + "x" + std::to_string(ImageHeight) + " xc:'" +
                BackgroundColor + "' \\( '" + source.string() + "' " + resize + " " + side + "x" + side +
                "! \\) -geometry +" + std::to_string(RectLeft) + "+" + std::to_string(RectTop) +
                " -composite -alpha off -depth 8 rgba:-",
            std::size_t(ImageWidth) * ImageHeight * 4);
    }

    // Channels further than 2 from ImageMagick's, with the first one named.
    static std::string differences(const std::vector<std::uint8_t> &shown, const std::vector<std::uint8_t> &reference) {
        if (shown.size() != reference.size()) {
            return "sizes " + std::to_string(shown.size()) + " and " + std::to_string(reference.size());
        }
        std::size_t count = 0, first = 0;
        for (std::size_t i = 0; i < shown.size(); i++) {
            if (std::abs(int(shown[i]) - int(reference[i])) > 2 && count++ == 0) {
                first = i;
            }
        }
        if (count == 0) {
            return "";
        }
        const std::size_t pixel = first / 4;
        return std::to_string(count) + " channels differ, the first at (" + std::to_string(pixel % ImageWidth) + ", " +
               std::to_string(pixel / ImageWidth) + ") channel " + std::to_string(first % 4) + ": " +
               std::to_string(shown[first]) + " instead of " + std::to_string(reference[first]);
    }

    // The one texture the rectangle made the cache hold.
    std::uint64_t cachedTextureHash() {
        Tarq::TextureCache &cache = *app->textureCache;
        std::lock_guard lock(cache.textureMapMutex);
        EXPECT_EQ(cache.textureMap.hashMap.size(), 1u);
        if (cache.textureMap.hashMap.empty()) {
            return 0;
        }
        const auto &[hash, index] = *cache.textureMap.hashMap.begin();
        const Tarq::Texture *texture = cache.textureMap.textures[index].get();
        EXPECT_EQ(texture->width, TextureSide);
        EXPECT_EQ(texture->height, TextureSide);
        return hash;
    }

    bool replacedAtPackSize(std::uint64_t hash) {
        return wait_until([&] {
            Tarq::TextureCache &cache = *app->textureCache;
            std::lock_guard lock(cache.textureMapMutex);
            const auto found = cache.textureMap.hashMap.find(hash);
            if (found == cache.textureMap.hashMap.end()) {
                return false;
            }
            const Tarq::Texture *replacement = cache.textureMap.replacements[found->second];
            return replacement != nullptr && replacement->width == packSide && replacement->height == packSide;
        });
    }

    // The pack's database: the texture's hash names the PNG.
    void writeDatabase(std::uint64_t hash) {
        const nlohmann::json database = {
            {"configuration", {{"hashVersion", 5}}},
            {"textures",
             {{{"path", "picture"}, {"hashes", {{"tarq", Tarq::ReplacementDatabase::hashToString(hash)}}},
               {"operation", "stall"}}}}};
        std::ofstream(pack / "tarq.json") << database.dump();
    }

    aesk_testing::TempFolder folder{"replacement_picture"};
    fs::path texturePng, pack, packPng;
    std::uint32_t packSide = 0;
};

// The pack's image at three times the texture's size, over a rectangle of
// one pixel per TMEM texel: each pixel samples the centre of a 3 x 3 block
// of the image, which is one texel both here and in ImageMagick's point
// sampling (an even factor would put the centre on a texel edge).
TEST_F(ReplacementPictureTest, AFolderPacksPNGReplacesTheRectanglesTMEMTexture) {
    writePackImage(3);
    // Without the pack the rectangle shows the TMEM texture.
    drawRectangle(1);
    EXPECT_EQ(differences(picture(), expected(texturePng, 1)), "");
    const std::uint64_t hash = cachedTextureHash();
    ASSERT_NE(hash, 0u);

    writeDatabase(hash);
    ASSERT_TRUE(app->textureCache->loadReplacementDirectory({pack, ""}));
    ASSERT_TRUE(replacedAtPackSize(hash));
    drawRectangle(1);
    EXPECT_EQ(differences(picture(), expected(packPng, 1)), "");

    // Unloaded, the same list draws the TMEM texture again.
    app->textureCache->clearReplacementDirectories();
    drawRectangle(1);
    EXPECT_EQ(differences(picture(), expected(texturePng, 1)), "");
}

// A magnified rectangle shows the pack's image in its own texels, not one
// colour per TMEM texel.
struct MagnifiedCase {
    const char *name;
    std::uint32_t packFactor;  // the PNG's side over the TMEM texture's
    std::uint32_t filter;      // the other mode's texture filter
    const char *resize;        // ImageMagick's drawing of the same
};

void PrintTo(const MagnifiedCase &c, std::ostream *os) {
    *os << c.name;
}

class MagnifiedReplacementTest : public ReplacementPictureTest, public ::testing::WithParamInterface<MagnifiedCase> {};

// Four pixels per TMEM texel over a rectangle of the texture's side times
// four.
TEST_P(MagnifiedReplacementTest, AMagnifiedRectangleShowsEveryTexelOfThePNG) {
    const MagnifiedCase &c = GetParam();
    // Filtering takes the true bilinear filter, which ImageMagick's triangle
    // filter is when it magnifies.
    app->userConfig.threePointFiltering = false;
    writePackImage(c.packFactor);
    drawRectangle(4, c.filter);
    if (c.filter == 0) {
        EXPECT_EQ(differences(picture(), expected(texturePng, 4)), "");
    }
    const std::uint64_t hash = cachedTextureHash();
    ASSERT_NE(hash, 0u);
    writeDatabase(hash);
    ASSERT_TRUE(app->textureCache->loadReplacementDirectory({pack, ""}));
    ASSERT_TRUE(replacedAtPackSize(hash));
    drawRectangle(4, c.filter);
    EXPECT_EQ(differences(picture(), expected(packPng, 4, c.resize)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sampling, MagnifiedReplacementTest,
    ::testing::Values(
        // Every pixel is one texel of the image.
        MagnifiedCase{"PointSampled", 4, 0, "-sample"},
        // Each image texel spans two pixels, blended with its neighbours
        // around the pixel's centre; the edges repeat the edge texels.
        MagnifiedCase{"Bilinear", 2, 2, "-filter Triangle -resize"}),
    [](const ::testing::TestParamInfo<MagnifiedCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarq_test
