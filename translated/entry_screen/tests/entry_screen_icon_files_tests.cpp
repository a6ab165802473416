// The nine icon pictures loaded from a fixture cartridge on the game
// thread: each file made a texture through the real texture routine (its
// texels compared with the same image made a texture directly), its sprite
// built and entered, its block given back; a missing file and an
// over-long image name handled without touching what lies beyond.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "entry_screen/entry_screen.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/entry_screen.h"
#include "records/heap_block.h"
#include "records/menu_support.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using S = PictureSprite;
using H = TextureSourceHeader;

constexpr std::uint16_t icon_width = 16, icon_height = 8;
constexpr std::uint32_t missing_icon = 4, long_named_icon = 7;
constexpr std::uint32_t numbers[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};

// The icon's 4-bit texels, apart for each icon.
Bytes icon_texels(std::uint32_t i) {
    Bytes t(icon_width * icon_height / 2);
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = static_cast<std::uint8_t>(17 * i + 3 * k);
    return t;
}
std::string image_name(std::uint32_t i) {
    return i == long_named_icon ? "a_name_of_twenty_chars" : "icon" + std::to_string(i);
}

// An icon file: a word, then a texture image header whose offsets count
// from the header, its image name and its texels.
Bytes icon_file(std::uint32_t i) {
    Bytes out(4 + H::size, 0);
    const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out[4 + at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
    };
    const auto put16 = [&](std::uint32_t at, std::uint16_t v) {
        out[4 + at] = static_cast<std::uint8_t>(v >> 8);
        out[4 + at + 1] = static_cast<std::uint8_t>(v);
    };
    const std::string name = image_name(i);
    const std::uint32_t name_at = H::size, texels_at = (H::size + static_cast<std::uint32_t>(name.size()) + 1 + 7) & ~7u;
    put32(H::level_data, texels_at);
    put32(H::name_address, name_at);
    put16(H::width, icon_width);
    put16(H::height, icon_height);
    out[4 + H::level_count] = 1;
    put16(H::flags, 0x0005);  // the loader's format word replaces it
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.resize(4 + texels_at, 0);
    const Bytes t = icon_texels(i);
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

class IconFiles : public pictures_test::OpeningTest {
protected:
    static constexpr std::uint32_t list_at = 0x80590000u;

    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files;
        for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i)
            if (i != missing_icon) files.push_back({"icons/i" + std::to_string(numbers[i]) + ".tex", icon_file(i)});
        return files;
    }
    void SetUp() override {
        OpeningTest::SetUp();
        translated::testing::plant_name(rdram, EntryScreenData::icon_name_format, "icons/i%d.tex");
        for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
            write_u32(EntryScreenData::icon_file_numbers + 4 * i, numbers[i]);
            write_float(EntryScreenData::icon_x_scales + 4 * i, 0.5f + static_cast<float>(i));
            write_float(EntryScreenData::icon_y_scales + 4 * i, 0.25f + static_cast<float>(i));
            for (std::uint32_t b = 0; b < S::size; ++b) write_u8(EntryScreen::icon_sprite(i) + b, 0xA5);
        }
    }
    void plant_list() {
        write_u32(list_at + SortedElementList::entries, list_at + 0x100);
        write_u16(list_at + SortedElementList::count, 0);
        write_u16(list_at + SortedElementList::capacity, 64);
    }
    // The list's entry for value: {priority, shown}, or {-1, -1}.
    std::pair<int, int> entry(std::uint32_t value) const {
        const std::uint32_t entries = read_u32(list_at + SortedElementList::entries);
        for (std::uint32_t k = 0; k < read_u16(list_at + SortedElementList::count); ++k) {
            const std::uint32_t at = entries + SortedElementEntry::size * k;
            if (read_u32(at + SortedElementEntry::value) == value)
                return {read_u8(at + SortedElementEntry::priority), read_u8(at + SortedElementEntry::on)};
        }
        return {-1, -1};
    }
    std::uint32_t handle(std::uint32_t i) const { return read_u16(EntryScreen::icon_texture(i)); }
    std::string out_;

    void load_icons() {
        set_up_textures();
        plant_list();
        testing::internal::CaptureStdout();
        set_args({list_at});
        call(ovl1_func_800A274C);
        out_ = testing::internal::GetCapturedStdout();
    }
};

TEST_F(IconFiles, EachFileIsMadeATextureOfItsOwnTexelsAndItsSpriteEntered) {
    run_with_files([&] {
        load_icons();
        for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
            if (i == missing_icon) continue;
            SCOPED_TRACE(i);
            ASSERT_NE(handle(i), TextureSlot::none);
            const Bytes got = texels(handle(i));
            EXPECT_EQ(got, texture_of(icon_texels(i), icon_width, icon_height, 0x2004));
            const std::uint32_t s = EntryScreen::icon_sprite(i);
            EXPECT_EQ(read_u32(s + S::next), 0u);
            EXPECT_EQ(read_u16(s + S::tiles_across), 1u);
            EXPECT_EQ(read_u16(s + S::tiles_down), 1u);
            EXPECT_EQ(read_u32(s + S::texture_ids), EntryScreen::icon_texture(i));
            EXPECT_EQ(read_u32(s + S::draw_flags), 3u);
            EXPECT_EQ(read_float(s + S::x), 0.0f);
            EXPECT_EQ(read_float(s + S::parameter), 0.0f);
            EXPECT_EQ(read_float(s + S::x_scale), 0.5f + static_cast<float>(i));
            EXPECT_EQ(read_float(s + S::y_scale), 0.25f + static_cast<float>(i));
            EXPECT_EQ(read_u32(s + S::red), 0x000000FFu);
            EXPECT_EQ(entry(s), (std::pair<int, int>{10, 0}));
        }
    });
}

// The image name goes into the 16 bytes of the texture descriptor the
// slot keeps its name from: at most 15 characters and a zero, however long
// the file's name is.
TEST_F(IconFiles, TheSlotsNameIsTheImagesCutToFifteenCharacters) {
    run_with_files([&] {
        load_icons();
        const auto slot_name = [&](std::uint32_t i) { return read_bytes(names_table + 16 * handle(i), 16); };
        const auto padded = [](const std::string& n) {
            Bytes b(n.begin(), n.end());
            b.resize(16, 0);
            return b;
        };
        EXPECT_EQ(slot_name(0), padded("icon0"));
        EXPECT_EQ(slot_name(long_named_icon), padded(image_name(long_named_icon).substr(0, 15)));
    });
}

// The game would make a texture of whatever the heap returned for a file
// it could not read: the icon is left out with one line, the rest made.
TEST_F(IconFiles, AMissingFileLeavesItsIconOutWithOneLine) {
    run_with_files([&] {
        load_icons();
        EXPECT_EQ(out_, "[aesk] ovl1_func_800A274C: icon 4: no icon file, icon left out\n");
        EXPECT_EQ(handle(missing_icon), TextureSlot::none);
        EXPECT_EQ(entry(EntryScreen::icon_sprite(missing_icon)), (std::pair<int, int>{-1, -1}));
        EXPECT_NE(handle(missing_icon + 1), TextureSlot::none);
    });
}

}  // namespace
