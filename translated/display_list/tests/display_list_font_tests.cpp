// The debug font's load from a fixture archive on the fixture cartridge:
// the glyph sheet ImageMagick drew reaches texture memory as keyed
// intensities and the font counts as loaded; a file shorter than its header
// and a font the heap has no room for leave it unloaded, and both close the
// archive and give back what they took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aesk_testing/translated/debug_font.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "display_list/tests/display_list_setup_support.h"
#include "records/debug_overlay.h"
#include "records/file_system.h"
#include "records/textures.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "textures/tests/textures_images.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t sheet_width = DebugOverlay::glyph_width * DebugOverlay::glyphs_per_row;  // 168
constexpr std::uint32_t sheet_height = 2 * DebugOverlay::glyph_height;

// The sheet as 4-bit indices, two a byte, rows whole bytes.
const Bytes& sheet() {
    static const Bytes bytes = textures_test::plasma(sheet_width, sheet_height, 17, "gray", 4);
    return bytes;
}

// The font file: its small header, 16 colours and the sheet's texels.
Bytes font_file() { return translated::testing::debug_font_file(sheet(), sheet_width, sheet_height); }

class FontLoad : public display_list_test::CommonSetUpOn<system_test::CartTest> {
protected:
    static constexpr std::uint16_t slot_before = 0x1234;

    void build(romfixture::ImageBuilder& image) override {
        const Bytes whole = font_file();
        system_test::ArchiveWriter(image).write(
            {{translated::testing::debug_font_archive,
              {{translated::testing::debug_font_member, whole}, {"short.bin", Bytes(whole.begin(), whole.begin() + FontFile::header_size - 1)}}}});
    }

    // On the game thread: the file system, the texture tables of a set-up,
    // the font's names, and the overlay's words as a test sees them change.
    void prepare(const std::string& member) {
        ASSERT_EQ(start_file_system(), 1u);
        requester = create_job(8, 512, 10, 0x80100F00u);
        ASSERT_EQ(set_up(2640), 1u);
        translated::testing::plant(rdram, translated::testing::debug_font_values(member.c_str()));
        write_u8(DebugOverlay::font_loaded, 0xAA);
        write_u16(DebugOverlay::font_slot, slot_before);
        write_u16(DebugOverlay::count, 5);
    }

    // The font load, with what the heap held before and after it.
    void load_font() {
        heap_before = translated::testing::heap_use(rdram);
        call_v0(func_8001E844, {requester});
        heap_after = translated::testing::heap_use(rdram);
    }

    bool any_archive_mounted() const {
        for (std::uint32_t i = 0; i < FsArchive::count; ++i) {
            if (read_u8(FsArchive::base + FsArchive::record_size * i + FsArchive::mounted) != 0) return true;
        }
        return false;
    }

    std::uint32_t requester = 0;
    translated::testing::HeapUse heap_before, heap_after;
};

TEST_F(FontLoad, TheSheetReachesTextureMemoryAsKeyedIntensities) {
    std::uint32_t record = 0;
    run([&] {
        prepare("font.bin");
        load_font();
        const std::uint32_t slot = read_u16(DebugOverlay::font_slot);
        ASSERT_LT(slot, 8u);
        record = read_u32(texture_image_records) +
                 TextureImageRecord::size * read_u16(read_u32(texture_slots) + TextureSlot::size * slot + TextureSlot::record);
    });
    EXPECT_EQ(read_u8(DebugOverlay::font_loaded), 1u);
    EXPECT_EQ(read_u16(DebugOverlay::count), 0u);
    EXPECT_EQ(read_u16(DebugOverlay::text_x), DebugOverlay::home_x);
    EXPECT_EQ(read_u16(DebugOverlay::text_y), DebugOverlay::home_y);
    EXPECT_EQ(read_u16(record + TextureImageRecord::width), sheet_width);
    EXPECT_EQ(read_u16(record + TextureImageRecord::height), sheet_height);
    EXPECT_EQ(read_u16(record + TextureImageRecord::flags), (TexelFormat::intensity_4 + 1) | FontFile::colour_key_flag);
    // Index 0 is the key: clear; every other index opaque. One byte a texel,
    // rows of 168 bytes, odd rows with their 4-byte halves exchanged.
    const std::uint32_t data = read_u32(record + TextureImageRecord::data_address);
    const Bytes memory = read_bytes(data, sheet_width * sheet_height);
    const auto rows = textures_test::level_rows(memory, data, {data, sheet_width, sheet_height, 4});
    std::uint32_t differing = 0;
    for (std::uint32_t y = 0; y < sheet_height; ++y) {
        for (std::uint32_t x = 0; x < sheet_width; ++x) {
            const std::uint8_t b = sheet()[y * sheet_width / 2 + x / 2];
            const std::uint8_t n = (x % 2 == 0) ? b >> 4 : b & 15;
            differing += rows[y][x] != static_cast<std::uint8_t>(n << 4 | (n == 0 ? 0 : 0xF));
        }
    }
    EXPECT_EQ(differing, 0u) << "texels unlike the sheet";
    EXPECT_FALSE(any_archive_mounted());
    EXPECT_EQ(heap_after, heap_before) << "the file's buffer given back";
}

struct Refusal {
    const char* name;
    const char* member;
    bool fill_heap;
    const char* said;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// One case a test: a game-thread fixture runs one scenario.
class FontRefused : public FontLoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FontRefused, TheFontStaysUnloadedAndTheArchiveCloses) {
    const Refusal& c = GetParam();
    testing::internal::CaptureStdout();
    run([&] {
        prepare(c.member);
        // Blocks of 1 KB until the heap has none left: the font's buffer,
        // larger than that, cannot be had.
        while (c.fill_heap && call_v0(func_800020C0, {1024, 0}) != 0) {
        }
        load_font();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.said != nullptr) { EXPECT_NE(out.find(c.said), std::string::npos) << out; }
    EXPECT_EQ(read_u8(DebugOverlay::font_loaded), 0u);
    EXPECT_EQ(read_u16(DebugOverlay::font_slot), slot_before);
    EXPECT_FALSE(any_archive_mounted()) << "the archive closed";
    EXPECT_EQ(heap_after, heap_before);
}

INSTANTIATE_TEST_SUITE_P(Files, FontRefused,
                         ::testing::Values(Refusal{"ShortFile", "short.bin", false,
                                                   "the font file of 59 bytes is shorter than its header"},
                                           Refusal{"NoRoom", "font.bin", true, nullptr}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
