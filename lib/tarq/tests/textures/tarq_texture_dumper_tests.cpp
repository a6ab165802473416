// Upload tracking and texture dumps through the State's full sync, with the
// real texture cache (no device) and dumps in temporary folders. The dumped
// RDRAM is compared with the test RDRAM itself and the JSON files are parsed
// back with nlohmann-json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include "aesk_testing/temp_folder.h"
#include "tarq/texture_cache.h"
#include "tarq/texture_dumper.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

namespace fs = std::filesystem;

// Draws a small paletted texture, or hands load records straight to the dumper, and checks which
// files appear and what they hold. A display list runs up to its full sync, where the tile is
// hashed, queued for upload and, when a dump folder is set, written out. Two sets in the dumper
// steer this: uploadedHashes holds back repeated uploads and dumpedHashes repeated dumps, so tests
// read or clear them to decide what counts as new. Uploads finish apart from the test's thread, so
// they are counted only after a wait.
constexpr std::uint32_t ModulateW0 = 0x127E24, ModulateW1 = 0xFFFFF9FC;
constexpr std::uint32_t Color = 0x80000, TextureAddress = 0x40000, PaletteAddress = 0x50000;
const char *const Extensions[] = {".tmem", ".rice.rdram", ".rice.json", ".rice.palette.rdram", ".rice.palette.json",
                                  ".tile.json"};

std::vector<std::uint8_t> fileBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json fileJson(const fs::path &path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The constructor must attach the cache before a list is walked, since the State reaches it only
// through the pointer in state.core.
class TextureDumps : public RDPFixture {
protected:
    TextureDumps() {
        state.core.textureCache = &cache;
        for (std::uint32_t a = TextureAddress; a < rdram.size(); a++) {
            // The product alone repeats every 256 bytes; the shifted term adds 1 every 512 bytes,
            // so different blocks differ. The texture at 0x40000 starts with byte 0, the palette
            // at 0x50000 with 128, and a dump taken from the wrong address shows up.
            rdram.byte(a, std::uint8_t(a * 7 + (a >> 9)));
        }
    }

    // A 32 x 32 CI4 texture with palette 5, loaded by a tile load as 8-bit
    // texels, its palette by a TLUT load, drawn with TLUT mode `tlut`.
    void drawCI4(std::uint32_t tlut, std::uint32_t address = ListAddress) {
        auto dl = list(address);
        dl.setColorImage(0, 2, 320, Color).setScissor(0, 0, 0, 320 << 2, 240 << 2);
        // The mode sits in bits 14 and 15 of the word, so 0x8000, 0xC000 and 0x4000 pass through
        // the shifts unchanged, and lower bits could not disturb the other mode fields.
        dl.setOtherMode(OneCycle | (tlut >> 14 << 14), 0).setCombine(ModulateW0, ModulateW1);
        // TMEM word 256 starts the palette half and each 16-entry palette takes 16 words, so
        // palette 5 starts at word 336.
        dl.setTextureImage(0, 2, 1, PaletteAddress).setTile(0, 0, 0, 256 + 16 * 5, 7u << 24);
        dl.loadTlut(7, 0, 0, 15 << 2, 0);
        dl.setTextureImage(2, 1, 16, TextureAddress).setTile(2, 1, 2, 0, 7u << 24);
        dl.loadTile(7, 0, 0, 15 << 2, 31 << 2);
        // Tile 0 views the same TMEM words as 4-bit texels with palette 5. Tile corners are
        // inclusive and carry two fraction bits, so 31 << 2 gives 32 texels.
        dl.setTile(2, 0, 2, 0, 5u << 20).setTileSize(0, 0, 0, 31 << 2, 31 << 2);
        dlasm::TexRect r;
        r.lrx = 32 << 2;
        r.lry = 32 << 2;
        dl.textureRectangle(r);
        dl.fullSync();
        end(dl);
        walkList(address);
        cache.waitForGPUUploads();
    }

    // A frame that draws nothing, so textures only age.
    void idleFrame() {
        auto dl = list(0x3000);
        dl.fullSync();
        end(dl);
        walkList(0x3000);
    }

    // The map's version serves as the upload count: the tests expect it to rise by one per
    // published texture and to stay put on eviction. The wait comes before the lock, because
    // publishing needs the same mutex.
    std::uint32_t uploads() {
        cache.waitForGPUUploads();
        std::lock_guard lock(cache.textureMapMutex);
        return cache.textureMap.globalVersion;
    }

    std::vector<std::string> filesIn(const fs::path &folder) {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified, so both this list and the one from dumpSet are sorted
        // before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> dumpSet(std::uint64_t hash, bool palette = true) {
        std::vector<std::string> names;
        for (const char *extension : Extensions) {
            if (palette || std::string(extension).find("palette") == std::string::npos) {
                names.push_back(TextureDumper::dumpName(hash) + extension);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Gives the set's first element, which is the newest hash only while the set holds a single
    // one. The callers therefore use it after one draw into a newly set folder.
    std::uint64_t lastHash() { return state.textureDumper.dumpedHashes.empty() ? 0 : *state.textureDumper.dumpedHashes.begin(); }

    TextureCache cache{nullptr, nullptr, 0, nullptr};
};

TEST_F(TextureDumps, ATileIsUploadedOncePerHashAndDumpedOncePerFolder) {
    aesk_testing::TempFolder first("dumps-first"), second("dumps-second");
    state.setTextureDumpFolder(first.path());
    drawCI4(0x8000);
    EXPECT_EQ(uploads(), 1u);
    ASSERT_EQ(state.textureDumper.dumpedHashes.size(), 1u);
    const std::uint64_t hash = lastHash();
    EXPECT_EQ(filesIn(first.path()), dumpSet(hash));
    for (const auto &entry : fs::directory_iterator(first.path())) {
        // With the folder emptied, a file found later can only come from a new dump.
        fs::remove(entry.path());
    }
    // The same tile in the next frame: no upload, no dump.
    drawCI4(0x8000);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_TRUE(filesIn(first.path()).empty());
    // Idle until the cache evicts it, then drawn again: uploaded again, not
    // dumped again.
    for (int i = 0; i < 9; i++) {
        idleFrame();
    }
    // Eviction has to take the hash out of uploadedHashes, or the next draw would pass for already
    // uploaded and the texture would stay missing. dumpedHashes keeps it, which is why the redraw
    // writes no files.
    EXPECT_FALSE(state.textureDumper.uploadedHashes.contains(hash));
    drawCI4(0x8000);
    EXPECT_EQ(uploads(), 2u);
    EXPECT_TRUE(filesIn(first.path()).empty());
    // Dumping on again with another folder dumps again, without uploads.
    state.setTextureDumpFolder(second.path());
    drawCI4(0x8000);
    EXPECT_EQ(uploads(), 2u);
    EXPECT_EQ(filesIn(second.path()), dumpSet(hash));
    // Off: nothing more is written.
    state.setTextureDumpFolder({});
    // Without this the remembered hash alone could hold the dump back, and the check would say
    // nothing about the empty folder.
    state.textureDumper.dumpedHashes.clear();
    drawCI4(0x8000);
    EXPECT_EQ(filesIn(second.path()).size(), 6u);
}

TEST_F(TextureDumps, TheDumpSetHoldsTheLoadsAsRDRAMHeldThem) {
    struct Case {
        std::uint32_t tlut;
        const char *tlutName;
    };
    // The last case is the subtle one: 0x4000 is named \"None\" in the JSON, yet it is not 0, so
    // the palette files are still expected.
    for (const Case &c : {Case{0x8000, "RGBA16"}, Case{0xC000, "IA16"}, Case{0x4000, "None"}}) {
        SCOPED_TRACE(c.tlutName);
        aesk_testing::TempFolder folder("dumps");
        state.setTextureDumpFolder(folder.path());
        state.textureDumper.uploadedHashes.clear();
        drawCI4(c.tlut);
        const std::uint64_t hash = lastHash();
        ASSERT_EQ(filesIn(folder.path()), dumpSet(hash)) << "a tlut that is not 0 dumps the palette";
        const fs::path base = folder / TextureDumper::dumpName(hash);

        // Nothing is loaded after the draw, so the RDP's TMEM still holds what was hashed and
        // dumped.
        EXPECT_EQ(fileBytes(base.string() + ".tmem"),
                  std::vector<std::uint8_t>(state.rdp->tmemData.begin(), state.rdp->tmemData.end()));
        // 32 rows of 16 bytes from the texture, 16 entries of 8 TMEM bytes
        // each for the palette, as RDRAM holds them.
        EXPECT_EQ(fileBytes(base.string() + ".rice.rdram"),
                  std::vector<std::uint8_t>(rdram.data() + TextureAddress, rdram.data() + TextureAddress + 512));
        // The load reads 16 entries of 2 bytes, 32 in all, but the dumped range is sized by the
        // TMEM they fill, hence 128 bytes.
        EXPECT_EQ(fileBytes(base.string() + ".rice.palette.rdram"),
                  std::vector<std::uint8_t>(rdram.data() + PaletteAddress, rdram.data() + PaletteAddress + 128));

        const nlohmann::json load = fileJson(base.string() + ".rice.json");
        EXPECT_EQ(load["type"], "Tile");
        EXPECT_EQ(load["texture"]["address"], TextureAddress);
        EXPECT_EQ(load["texture"]["fmt"], 2);
        EXPECT_EQ(load["texture"]["siz"], 1);
        EXPECT_EQ(load["texture"]["width"], 16);
        // Coordinates are stored raw with their two fraction bits: 60 and 124 here, not 15 and 31.
        EXPECT_EQ(load["tile"]["lrs"], 15 << 2);
        EXPECT_EQ(load["tile"]["lrt"], 31 << 2);
        EXPECT_EQ(load["tile"]["line"], 2);
        const nlohmann::json palette = fileJson(base.string() + ".rice.palette.json");
        EXPECT_EQ(palette["type"], "TLUT");
        EXPECT_EQ(palette["texture"]["address"], PaletteAddress);
        EXPECT_EQ(palette["tile"]["tmem"], 256 + 16 * 5);
        const nlohmann::json tile = fileJson(base.string() + ".tile.json");
        EXPECT_EQ(tile["tlut"], c.tlutName);
        EXPECT_EQ(tile["width"], 32);
        EXPECT_EQ(tile["height"], 32);
        // This is the drawing tile, 4 bits a texel, while the load record above has siz 1 for the
        // same bytes.
        EXPECT_EQ(tile["tile"]["siz"], 0);
        EXPECT_EQ(tile["tile"]["palette"], 5);
        // Four spaces, sorted keys, a line end.
        std::ifstream in(base.string() + ".tile.json");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // nlohmann-json keeps object keys sorted by default, so dumping the parsed value again
        // gives the same text only if the file had that order and indent.
        EXPECT_EQ(text, tile.dump(4) + "\n");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind("{\n    \"height\": 32,\n    \"tile\": {\n        \"cms\"", 0), 0u);
    }
}

// Load records as a display list may leave them; none may read outside the
// committed RDRAM or TMEM.
TEST_F(TextureDumps, LoadRecordsAreCutToTheCommittedRDRAM) {
    const std::uint32_t size = std::uint32_t(rdram.size());
    struct Case {
        const char *name;
        std::uint32_t type, address, imageSiz, imageWidth;
        // Tile loads use two fraction bits, block loads whole texels: lrs 2047 from uls 0 is 2048
        // texels of 2 bytes, the 4096 bytes expected. Reversed corners give no usable size, and
        // the expected 8 * 64 is then the drawn height times a 64-byte row. Near the end, 8 rows
        // of 64 bytes are cut to the 100 that remain.
        std::uint16_t uls, ult, lrs, lrt;
        std::uint8_t tileSiz;
        std::uint16_t drawnWidth, drawnHeight;
        std::uint32_t tlut;
        std::int64_t rdramBytes;  // -1: no file
    };
    const Case cases[] = {
        {"block of 4096 bytes", 1, TextureAddress, 2, 32, 0, 0, 2047, 0, 2, 8, 8, 0, 4096},
        {"tile rows reversed", 0, TextureAddress, 2, 32, 0, 40 << 2, 31 << 2, 0, 2, 8, 8, 0, 8 * 64},
        {"block reversed", 1, TextureAddress, 2, 32, 100, 0, 20, 0, 2, 8, 8, 0, 8 * 64},
        {"near the end", 0, size - 100, 2, 32, 0, 0, 31 << 2, 7 << 2, 2, 32, 8, 0, 100},
        {"past the end", 0, size + 4096, 2, 32, 0, 0, 31 << 2, 7 << 2, 2, 32, 8, 0, -1},
        {"far past the end", 0, 0xFFFFFF00u, 3, 65535, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 3, 65535, 65535, 0xC000, -1},
        {"nothing drawn, nothing loaded", 2, TextureAddress, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    };
    aesk_testing::TempFolder folder("dumps-cut");
    state.setTextureDumpFolder(folder.path());
    std::uint64_t hash = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadOperation op;
        op.type = c.type;
        op.textureImage.address = c.address;
        op.textureImage.siz = std::uint8_t(c.imageSiz);
        op.textureImage.width = std::uint16_t(c.imageWidth);
        op.tile.uls = c.uls;
        op.tile.ult = c.ult;
        op.tile.lrs = c.lrs;
        op.tile.lrt = c.lrt;
        op.tile.siz = c.tileSiz;
        op.tile.tmem = 0;
        // The same record goes into every TMEM word, so whichever word the dumper looks up, for
        // texels or palette, it meets the case under test.
        for (LoadOperation &slot : state.rdp->loadsByTMEMWord) {
            slot = op;
        }
        TileDescriptor drawn;
        drawn.siz = c.tileSiz;
        drawn.line = 8;
        // A new hash per case, from 101 on, keeps the files of the cases apart in their shared
        // folder.
        state.textureDumper.dumpTexture(++hash, state, drawn, c.drawnWidth, c.drawnHeight, c.tlut);
        const fs::path base = folder / TextureDumper::dumpName(hash);
        const fs::path dumped = base.string() + ".rice.rdram";
        if (c.rdramBytes < 0) {
            EXPECT_FALSE(fs::exists(dumped));
        } else {
            ASSERT_TRUE(fs::exists(dumped));
            EXPECT_EQ(fs::file_size(dumped), std::uint64_t(c.rdramBytes));
        }
        EXPECT_TRUE(fs::exists(base.string() + ".tile.json"));
    }
}

TEST_F(TextureDumps, RangesDumpOnlyDrawableSizesAndMissingFoldersSkipSilently) {
    aesk_testing::TempFolder folder("dumps-range");
    TileDescriptor tile;
    struct Case {
        std::uint16_t width, height;
        bool dumped;
    };
    const Case cases[] = {{0, 16, false}, {16, 4097, false}, {16, 4096, true}, {4096, 1, true}};
    for (std::uint32_t i = 0; i < 4096; i++) {
        // The step of 5 makes neighbouring 8-byte ranges differ: those at offsets 0, 8, 16 and 24
        // start with 1, 41, 81 and 121.
        state.rdp->tmemData[i] = std::uint8_t(i * 5 + 1);
    }
    std::uint16_t offset = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width * 10000 + c.height);
        state.setTextureDumpFolder(folder.path());
        // Distinct bytes hash differently: each case is a new hash.
        const std::uint64_t hash =
            state.textureDumper.hashAndUploadRange(state, tile, &cache, 1, offset, 8, c.width, c.height, 0);
        // XXH3 of the bytes, then offset and length in little-endian order.
        std::vector<std::uint8_t> bytes(state.rdp->tmemData.begin() + offset, state.rdp->tmemData.begin() + offset + 8);
        // The last range, at offset 24, ends in the bytes 24, 0, 8, 0. Width and height do not
        // enter a range's hash, so the cases need different ranges to get different hashes.
        bytes.insert(bytes.end(), {std::uint8_t(offset), std::uint8_t(offset >> 8), 8, 0});
        EXPECT_EQ(hash, XXH3_64bits(bytes.data(), bytes.size()));
        offset = std::uint16_t(offset + 8);
        EXPECT_TRUE(state.textureDumper.uploadedHashes.contains(hash)) << "queued either way";
        EXPECT_EQ(fs::exists(folder / (TextureDumper::dumpName(hash) + ".tmem")), c.dumped);
    }
    EXPECT_EQ(TextureDumper::dumpName(1), "0000000000000001.v5");
    EXPECT_EQ(TextureDumper::dumpName(0xFEDCBA9876543210ull), "fedcba9876543210.v5");

    // The folder is neither created nor reported as an error, and the hash still enters
    // dumpedHashes.
    state.setTextureDumpFolder(folder / "missing" / "folder");
    const std::uint64_t hash = state.textureDumper.hashAndUploadTile(state, tile, &cache, 1, 8, 8, 0);
    EXPECT_TRUE(state.textureDumper.dumpedHashes.contains(hash)) << "counted as dumped";
    EXPECT_FALSE(fs::exists(folder / "missing"));
    // Four ranges and one tile were queued, including the two whose sizes are not dumped.
    EXPECT_GE(uploads(), 5u);
}

} // namespace
} // namespace tarq_test
