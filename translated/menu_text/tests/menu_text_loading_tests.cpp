// The loading of fonts and pictures from glyph and picture files on a
// fixture cartridge, through the file system, the heap and texture memory
// themselves: the character map, the registered textures (keys, flags,
// sizes, levels and the texels of the compacted glyphs), the elements and
// glyph areas, the heap afterwards; then malformed and missing files.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "display_list/display_list.h"
#include "menu_text/menu_text.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/textures.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "system/system_files.h"
#include "textures/tests/textures_images.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using translated::testing::font_codes;
using translated::testing::font_of;
using translated::testing::texel_byte;
using Font = translated::testing::FixtureFont;
// codes[g] is the character code of glyph g, and its size is the number of glyphs the tests go
// through for a font.
const std::vector<std::uint8_t>& codes = font_codes;

// build() fills the cartridge, start() brings the game's systems up and load() calls the font
// loader. Calls into the game go inside run(); most tests copy what they need there and compare it
// afterwards.
class Loading : public translated::testing::FontArchiveOn<system_test::CartTest> {
protected:
    static constexpr std::uint32_t list_at = 0x80560000u;
    static constexpr std::uint32_t text = 0x80570000u;

    // Font 8's file is two glyphs short; font 6 has none; picture 5's file
    // is short of the rows its header claims.
    void build(romfixture::ImageBuilder& image) override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({0, 1, 2, 3, 4, 5, 7, 10});
        // Font 8 gets glyphs 0 to 2 of its five, which GlyphsPastTheEndOfTheirFileGetNoTexture
        // relies on.
        files.push_back({"tex/f8.fnt", translated::testing::glyph_file(font_of(8), 0, 3)});
        for (auto& f : translated::testing::menu_picture_files(true)) files.push_back(std::move(f));
        system_test::ArchiveWriter(image).write({{"menu", files}});
    }

    // On the game thread: the file system with the menu archive as the
    // current volume, texture memory with room for every glyph, the game
    // data of the loaders and every font's description.
    void start() {
        // The order matters: the archive can be opened once the file system runs, and the font
        // descriptions are planted last. A test that changes a font record has to do so after
        // start(), or its value may be overwritten.
        set_up_slots();
        // ASSERT_EQ leaves the function with a plain return, so start() has to stay void.
        ASSERT_EQ(start_file_system(), 1u);
        write_u32(main_job_id, create_job(8, 512, 10, 0x80100F00u));
        write_cstring(text, "menu");
        // func_80004F24 takes the address of the name, which is why "menu" is first written into
        // RDRAM. Its result becomes the current volume, where the loaders look for their files.
        write_u32(game_mission_file, call_v0(func_80004F24, {text}));
        plant_font_loading();
    }
    // The element count and the capacity set the size of the two shared glyph areas: the defaults
    // make room for 3 * 10 glyphs.
    void load(std::uint32_t id, std::uint32_t elements = 3, std::uint32_t capacity = 10) {
        call_v0(func_80077130, {list_at, id, elements, capacity});
    }

    std::uint32_t record(std::uint32_t id) const { return font_record(id); }
    // field picks the array, handles_a or handles_s; the record holds a pointer to it, and each
    // handle takes 2 bytes.
    std::uint32_t handle(std::uint32_t id, std::uint32_t field, std::uint32_t g) const {
        return read_u16(read_u32(record(id) + field) + 2 * g);
    }

    // The texture a handle names, as texture memory holds it.
    struct Texture {
        std::string name;
        std::uint32_t flags, width, height, levels, data;
    };
    // A handle is an index into the slots, and the slot holds the index of the image record that
    // describes the texture. The result is a copy, but data is still an address in RDRAM.
    Texture texture(std::uint32_t h) const {
        const std::uint32_t slot = read_u32(texture_slots) + TextureSlot::size * h;
        const std::uint32_t rec = read_u32(texture_image_records) + TextureImageRecord::size * read_u16(slot + TextureSlot::record);
        std::string name;
        // Exactly three characters are read, with no search for a terminator: font letter, glyph
        // code and variant for a glyph.
        for (std::uint32_t i = 0; i < 3; ++i) name.push_back(static_cast<char>(read_u8(rec + TextureImageRecord::name + i)));
        return {name, read_u16(rec + TextureImageRecord::flags), read_u16(rec + TextureImageRecord::width),
                read_u16(rec + TextureImageRecord::height), read_u8(rec + TextureImageRecord::level_count),
                read_u32(rec + TextureImageRecord::data_address)};
    }
};

// ---- fonts ---------------------------------------------------------------------------

TEST_F(Loading, TheCharacterMapTakesTheFirstGlyphOfACodeAndCodesOneToSixGlyphZero) {
    run([&] {
        start();
        load(7);
    });
    const std::uint32_t map = read_u32(record(7) + MenuFontRecord::char_map);
    // All 256 codes are checked, so a stray entry fails as well as a missing one. Glyph 3 has the
    // code of glyph 0 again, and 'A' must still give 0.
    for (std::uint32_t c = 0; c < 256; ++c) {
        std::uint32_t expected = MenuFontRecord::no_glyph;
        if (c >= 1 && c <= 6) expected = 0;
        else if (c == 'A') expected = 0;
        else if (c == 'B') expected = 1;
        else if (c == 'C') expected = 2;
        EXPECT_EQ(read_u8(map + c), expected) << "code " << c;
    }
}

struct TextureCase {
    const char* name;
    std::uint32_t id;
    // With one level the advance is rounded up to an even width: 5 gives 6 and 9 gives 10. Fonts 0
    // and 5 add 3 first, so 5 gives 8, 4 gives 7 and then 8, and 12 gives 15, cut to the cell's
    // 12. Glyph 3 shows glyph 0's width, not its own.
    std::vector<std::uint32_t> widths;  // by glyph
    std::uint32_t levels;
};
void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class GlyphTextures : public Loading, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(GlyphTextures, CarryTheirKeysFlagsSizesAndLevels) {
    const TextureCase& c = GetParam();
    std::vector<Texture> solid, blended;
    run([&] {
        start();
        load(c.id);
        // The textures are read while the game still runs; the comparison after run() works on the
        // copies.
        for (std::uint32_t g = 0; g < codes.size(); ++g) {
            solid.push_back(texture(handle(c.id, MenuFontRecord::handles_s, g)));
            blended.push_back(texture(handle(c.id, MenuFontRecord::handles_a, g)));
        }
    });
    const Font f = font_of(c.id);
    for (std::uint32_t g = 0; g < codes.size(); ++g) {
        SCOPED_TRACE(g);
        // The key starts with a letter for the font, 'A' + id, so glyph 1 of font 7 is "HB" and
        // its two textures are "HBS" and "HBA". Two glyphs with one code therefore share a key.
        const std::string key{static_cast<char>('A' + c.id), static_cast<char>(codes[g])};
        EXPECT_EQ(solid[g].name, key + "S");
        EXPECT_EQ(blended[g].name, key + "A");
        // The low part is the texel format plus 1. The two variants differ in one bit each: 0x4000
        // for S and 0x2000 for A.
        EXPECT_EQ(solid[g].flags, (TexelFormat::intensity_4 + 1) | 0x4000u);
        EXPECT_EQ(blended[g].flags, (TexelFormat::intensity_4 + 1) | 0x2000u);
        for (const Texture& t : {solid[g], blended[g]}) {
            EXPECT_EQ(t.width, c.widths[g]);
            EXPECT_EQ(t.height, f.height);
            EXPECT_EQ(t.levels, c.levels);
        }
    }
}

// Advances 5, 9, 12, 7, 4 in a cell of 12; glyph 3 repeats glyph 0's code,
// so its key names glyph 0's texture.
INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphTextures,
    ::testing::Values(TextureCase{"OneLevelTakesTheEvenAdvance", 7, {6, 10, 12, 6, 4}, 1},
                      TextureCase{"FontZeroWidensByThree", 0, {8, 12, 12, 8, 8}, 1},
                      TextureCase{"FontFiveWidensByThree", 5, {8, 12, 12, 8, 8}, 1},
                      TextureCase{"FontThreeKeepsTheCell", 3, {12, 12, 12, 12, 12}, 1},
                      TextureCase{"TwoLevelsKeepTheCell", 1, {12, 12, 12, 12, 12}, 2},
                      TextureCase{"AdvancesPastTheCellAreClamped", 10, {12, 12, 12, 12, 4}, 1}),
    [](const ::testing::TestParamInfo<TextureCase>& i) { return std::string(i.param.name); });

TEST_F(Loading, TheCompactedGlyphReachesTextureMemoryRowByRow) {
    // Glyph 1 of font 7: advance 9, so rows of 10 texels (5 bytes) taken
    // from the cell's rows of 12 (6 bytes), 12 rows kept of the 14 stored.
    Bytes memory;
    Texture t{};
    run([&] {
        start();
        load(7);
        t = texture(handle(7, MenuFontRecord::handles_a, 1));
        // 8 bytes a row, because each row of 5 is padded to 8. The bytes have to be copied inside
        // run(), along with the address they come from.
        memory = read_bytes(t.data, 8 * t.height);
    });
    ASSERT_EQ(t.width, 10u);
    // Texture memory keeps the 4-bit texels: rows of 5 bytes padded to 8,
    // the 4-byte halves of odd rows exchanged.
    const auto rows = textures_test::level_rows(memory, t.data, {t.data, 8, t.height, 4});
    std::uint32_t differing = 0;
    for (std::uint32_t y = 0; y < t.height; ++y) {
        // Source rows stay 6 bytes apart although 5 of them are kept: row 1 starts at source byte
        // 6, and byte 5 of row 0 is dropped. A copy that ran on without the gap would differ from
        // row 1 on.
        for (std::uint32_t i = 0; i < t.width / 2; ++i) differing += rows[y][i] != texel_byte(1, 0, y * 6 + i);
    }
    EXPECT_EQ(differing, 0u);
}

TEST_F(Loading, AFontWithoutAVariantHasNoHandlesOfIt) {
    std::vector<std::uint32_t> a, s;
    run([&] {
        start();
        load(2);
        load(4);
        for (std::uint32_t g = 0; g < codes.size(); ++g) {
            // Each font is asked for the variant it lacks: font 2 for A, font 4 for S. Every glyph
            // must give no_handle.
            a.push_back(handle(2, MenuFontRecord::handles_a, g));
            s.push_back(handle(4, MenuFontRecord::handles_s, g));
        }
    });
    EXPECT_EQ(a, std::vector<std::uint32_t>(codes.size(), MenuFontRecord::no_handle)) << "font 2: no \"A\"";
    EXPECT_EQ(s, std::vector<std::uint32_t>(codes.size(), MenuFontRecord::no_handle)) << "font 4: no \"S\"";
    // The loader also picks the variant that new layouts use: 1 for the font that has S alone, 0
    // for the font that has A alone.
    EXPECT_EQ(read_u8(record(2) + MenuFontRecord::layout_variant), 1u);
    EXPECT_EQ(read_u8(record(4) + MenuFontRecord::layout_variant), 0u);
}

TEST_F(Loading, TheElementsAndAreasAreMadeAndTheLevelBlocksGivenBack) {
    translated::testing::HeapUse before, after;
    run([&] {
        start();
        // Leftovers of an earlier use, planted in the last slot and in two fields. The load has to
        // clear slots past the requested three as well, not just fill the ones it makes.
        write_u8(record(1) + MenuFontRecord::variants + 19, 0);
        write_u32(record(1) + MenuFontRecord::elements + 4 * 19, 0x12345678u);
        write_u32(record(1) + MenuFontRecord::tab_stops, 0x80123456u);
        write_u32(record(1) + MenuFontRecord::in_use, 7);
        // Measured after start(), so that the difference covers the load alone.
        before = translated::testing::heap_use(rdram);
        load(1, 3, 10);
        after = translated::testing::heap_use(rdram);
    });
    const std::uint32_t r = record(1);
    EXPECT_EQ(read_u16(r + MenuFontRecord::element_count), 3u);
    EXPECT_EQ(read_u16(r + MenuFontRecord::capacity), 10u);
    EXPECT_EQ(read_u32(r + MenuFontRecord::draw_list), list_at);
    EXPECT_EQ(read_u32(r + MenuFontRecord::tab_stops), 0u);
    EXPECT_EQ(read_u32(r + MenuFontRecord::in_use), 0u);
    for (std::uint32_t i = 0; i < MenuFontRecord::element_slots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_u8(r + MenuFontRecord::variants + i), 1u);
        const std::uint32_t e = read_u32(r + MenuFontRecord::elements + 4 * i);
        if (i >= 3) {
            EXPECT_EQ(e, 0u);
            continue;
        }
        // ASSERT_NE ends the test here, since the lines below read through this pointer.
        ASSERT_NE(e, 0u);
        // A new element counts one glyph before anything is laid out, while its handle pointer is
        // still 0. The layout accessor sets that pointer later.
        EXPECT_EQ(read_u16(e + MenuTextElement::glyph_count), 1u);
        EXPECT_EQ(read_u16(e + MenuTextElement::created), 1u);
        EXPECT_EQ(read_u32(e + MenuTextElement::flags), 0x12u);
        EXPECT_EQ(read_float(e + MenuTextElement::scale_x), 1.0f);
        EXPECT_EQ(read_float(e + MenuTextElement::scale_y), 1.0f);
        // One 32-bit read covers red and the three bytes after it.
        EXPECT_EQ(read_u32(e + MenuTextElement::red), 0xFFFFFFFFu);
        EXPECT_EQ(read_u32(e + MenuTextElement::handles), 0u);
    }
    // The map, two handle arrays, three elements, 3 x 10 positions and
    // handles, each body in whole 16-byte units; the two level files are back.
    EXPECT_EQ(after.blocks, before.blocks + 8);
    // Five glyphs take 10 bytes in each handle array, rounded up to 16. The areas hold 30 entries:
    // 30 * 4 = 120 becomes 128 and 30 * 2 = 60 becomes 64. The eight blocks are 1 map, 2 arrays, 3
    // elements and 2 areas.
    EXPECT_EQ(after.bytes - before.bytes, 256 + 16 + 16 + 3 * MenuTextElement::size + 128 + 64);
}

TEST_F(Loading, EveryLoadTakesNewBlocksAndKeepsTheEarlierOnes) {
    translated::testing::HeapUse first, second;
    std::uint32_t map1 = 0, map2 = 0;
    run([&] {
        start();
        const auto base = translated::testing::heap_use(rdram);
        load(7, 1, 4);
        map1 = read_u32(record(7) + MenuFontRecord::char_map);
        first = translated::testing::heap_use(rdram);
        load(7, 1, 4);
        map2 = read_u32(record(7) + MenuFontRecord::char_map);
        second = translated::testing::heap_use(rdram);
        // Both counts are taken relative to the state before the first load. Two equal loads must
        // then show exactly twice the blocks and bytes of one, so nothing is freed or reused in
        // between.
        first.blocks -= base.blocks, first.bytes -= base.bytes;
        second.blocks -= base.blocks, second.bytes -= base.bytes;
    });
    EXPECT_NE(map1, map2);
    EXPECT_EQ(second.blocks, 2 * first.blocks);
    EXPECT_EQ(second.bytes, 2 * first.bytes);
}

// ---- missing and malformed files -------------------------------------------------------

TEST_F(Loading, AFontWithoutItsFirstFileRegistersNothingButMakesItsElements) {
    // Capturing has to start before run(), because the loader prints its line during the load.
    testing::internal::CaptureStdout();
    run([&] {
        start();
        load(6, 2, 8);
    });
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[aesk] func_80077130: font 6: no glyph textures: no first image file \"tex/f6.fnt\""), std::string::npos) << said;
    for (std::uint32_t g = 0; g < codes.size(); ++g) {
        EXPECT_EQ(handle(6, MenuFontRecord::handles_a, g), MenuFontRecord::no_handle);
        EXPECT_EQ(handle(6, MenuFontRecord::handles_s, g), MenuFontRecord::no_handle);
    }
    EXPECT_NE(read_u32(record(6) + MenuFontRecord::char_map), 0u);
    // Two elements were asked for, so the pointer 4 bytes into the table is the last of them. The
    // map, the elements and the areas do not depend on the image file.
    EXPECT_NE(read_u32(record(6) + MenuFontRecord::elements + 4), 0u);
    EXPECT_NE(read_u32(record(6) + MenuFontRecord::positions), 0u);
}

TEST_F(Loading, GlyphsPastTheEndOfTheirFileGetNoTexture) {
    std::vector<std::uint32_t> s;
    run([&] {
        start();
        load(8);
        for (std::uint32_t g = 0; g < codes.size(); ++g) s.push_back(handle(8, MenuFontRecord::handles_s, g));
    });
    for (std::uint32_t g = 0; g < 3; ++g) EXPECT_NE(s[g], MenuFontRecord::no_handle) << g;
    // Glyph 3 has the code of glyph 0, whose texture exists, and still gets no handle: its own
    // image has to lie within the file.
    EXPECT_EQ(s[3], MenuFontRecord::no_handle);
    EXPECT_EQ(s[4], MenuFontRecord::no_handle);
}

TEST_F(Loading, ANameLongerThanTheBufferCountsAsMissingWithOneLine) {
    testing::internal::CaptureStdout();
    run([&] {
        start();
        load(9);
    });
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("[aesk] func_80077130: font 9: a file name longer than the 64-byte name buffer"), std::string::npos) << said;
    // A name that does not fit is reported once, as too long, and must not be reported again as a
    // missing file.
    EXPECT_EQ(said.find("no first image file"), std::string::npos) << "one line";
    EXPECT_EQ(handle(9, MenuFontRecord::handles_a, 0), MenuFontRecord::no_handle);
}

TEST_F(Loading, AHeapWithNoRoomMakesNothingAndEndsNothing) {
    // The values start at 1, so the zeros expected below must have been read from the record after
    // the load.
    std::uint32_t map = 1, handles = 1, elements = 1;
    run([&] {
        start();
        // Blocks until the heap has none left, down to the smallest.
        for (std::uint32_t size : {4096u, 256u, 16u}) {
            // Each size is taken until the allocator returns 0. The large blocks use up most of
            // the heap, and the smaller ones then fill what is left between and after them.
            while (call_v0(func_800020C0, {size, 0}) != 0) {
            }
        }
        load(7);
        map = read_u32(record(7) + MenuFontRecord::char_map);
        handles = read_u32(record(7) + MenuFontRecord::handles_s);
        elements = read_u16(record(7) + MenuFontRecord::element_count);
    });
    EXPECT_EQ(map, 0u);
    EXPECT_EQ(handles, 0u);
    EXPECT_EQ(elements, 0u);
}

// ---- pictures ----------------------------------------------------------------------------

class Pictures : public Loading, public ::testing::WithParamInterface<bool> {};

TEST_P(Pictures, RegisterEachPictureAndKeepTheirHandles) {
    const bool single = GetParam();
    std::vector<Texture> a, s;
    std::vector<std::uint32_t> ha, hs;
    testing::internal::CaptureStdout();
    run([&] {
        start();
        const auto before = translated::testing::heap_use(rdram);
        // Both arguments have bit 8 set, yet 0x100 must still register both variants. A test of
        // the whole word against zero would take it for the single case.
        call_v0(func_800777F8, {single ? 0x101u : 0x100u});
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "every file's block given back";
        for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
            ha.push_back(read_u16(MenuPictures::handles_a + 2 * j));
            hs.push_back(read_u16(MenuPictures::handles_s + 2 * j));
            // Picture 5 is left out because it has no texture: no_handle is a marker, and looking
            // it up would read past any real slot.
            if (j < 5) a.push_back(texture(ha.back())), s.push_back(texture(hs.back()));
        }
    });
    const std::string said = testing::internal::GetCapturedStdout();
    // One short file must not stop the others: pictures 0 to 4 are checked in full below.
    EXPECT_NE(said.find("picture 5: no texture: its image lies past the end of its file"), std::string::npos) << said;
    EXPECT_EQ(ha[5], MenuFontRecord::no_handle);
    EXPECT_EQ(hs[5], MenuFontRecord::no_handle);
    for (std::uint32_t j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        const std::string key{'X', static_cast<char>('0' + j)};
        EXPECT_EQ(a[j].name, key + "A");
        EXPECT_EQ(a[j].flags, (TexelFormat::rgba_16 + 1) | 0x8000u);
        // Each picture has its own size, from 4 x 3 for picture 0 to 12 x 7 for picture 4, so a
        // mixed-up file or index fails here.
        EXPECT_EQ(a[j].width, 4 + 2 * j);
        EXPECT_EQ(a[j].height, 3 + j);
        if (single) {
            // In the single case one texture serves both arrays. Otherwise the S handle names a
            // second texture with its own key and its own flag bit.
            EXPECT_EQ(hs[j], ha[j]);
        } else {
            EXPECT_NE(hs[j], ha[j]);
            EXPECT_EQ(s[j].name, key + "S");
            EXPECT_EQ(s[j].flags, (TexelFormat::rgba_16 + 1) | 0x4000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, Pictures, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Single" : "Both"; });

// ---- bad calls -------------------------------------------------------------------------------

TEST_F(Loading, IdsCountsAndNamesBeyondTheTablesOrRdramStop) {
    // EXPECT_EXIT runs each block in a child process, so every block starts the system again and
    // nothing it writes reaches the next. The pattern is matched against stderr, hence the
    // redirection at the top of each block.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                // Ids run from 0 to 11, so 12 is the first one refused.
                call_v0(func_80077130, {0, 12, 1, 1});
            });
        },
        ::testing::ExitedWithCode(1), "func_80077130: font id beyond the 12 fonts: 0x0000000C");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                // 21 is the first count past the 20 element slots; the message shows it in hex, as
                // 0x15.
                call_v0(func_80077130, {0, 0, 21, 1});
            });
        },
        ::testing::ExitedWithCode(1), "func_80077130: element count beyond the 20 slots: 0x00000015");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                // The third name pointer becomes 0x1000, which is not an address in the 0x80000000
                // range that the game's pointers use.
                write_u32(MenuTextLoading::picture_names + 8, 0x1000u);
                call_v0(func_800777F8, {0});
            });
        },
        ::testing::ExitedWithCode(1), "func_800777F8: record outside RDRAM at 0x00001000");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                // The name fills the last 16 bytes of the 8 MB with 'A' and has no terminator.
                // Reading it runs on to 0x80800000, the first address past the end, and that is
                // the address reported.
                write_u32(record(3) + MenuFontRecord::base_name, 0x807FFFF0u);
                write_u32(0x807FFFF0u, 0x41414141u), write_u32(0x807FFFF4u, 0x41414141u);
                write_u32(0x807FFFF8u, 0x41414141u), write_u32(0x807FFFFCu, 0x41414141u);
                load(3);
            });
        },
        ::testing::ExitedWithCode(1), "func_80077130: record outside RDRAM at 0x80800000");
}

}  // namespace
