// The main menu's header pictures opened from a fixture cartridge on the
// game thread: the insignia named by the highest rank bit, the title's
// shadow a copy of its record with its own tile block (tiles drawing
// nothing but for the last column and row), and both in the front list.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "main_menu/main_menu.h"
#include "main_menu/tests/plain_picture_file.h"
#include "menu_support/menu_support.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using H = HeaderPictures;
using S = PictureSprite;

constexpr float title_scale = 0.75f, shadow_offset = 3.0f, insignia_x_scale = 1.25f;

using main_menu_test::plain_picture_file;

class HeaderPicturesTest : public pictures_test::OpeningTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        // 64 x 32 tiles: 4 x 3 of them, 1 x 5, and one insignia per rank.
        std::vector<system_test::FixtureFile> files = {{"pics/wide", plain_picture_file(256, 96)},
                                                       {"pics/tall", plain_picture_file(64, 160)}};
        // Insignia r is r + 1 tiles high: the tiles tell which file was opened.
        for (std::uint32_t rank = 0; rank <= 12; ++rank)
            files.push_back({"pics/ins" + std::to_string(rank) + ".bin", plain_picture_file(32, static_cast<std::uint16_t>(32 * (rank + 1)))});
        return files;
    }
    void SetUp() override {
        OpeningTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(H::title_scale, title_scale, "a scale no other field holds"),
                                           float_datum(H::shadow_offset, shadow_offset, "an offset no other field holds"),
                                           float_datum(H::insignia_x_scale, insignia_x_scale, "a scale no other field holds")});
        translated::testing::plant_name(rdram, H::insignia_format, "ins%d.bin");
    }

    // The header pictures of the title file `title` with the code flag word `flags`.
    void build(const std::string& title, std::uint32_t flags) {
        // The title's name has the 8 bytes before the insignia's format.
        ASSERT_LT(title.size(), 8u);
        translated::testing::plant_name(rdram, H::title_name, title);
        write_u32(GameProgress::address + GameProgress::second_flags, flags);
        set_up_textures();
        write_u32(FrontendScene::list, call_v0(func_80058FEC, {FrontendScene::list_size}));
        call_v0(ovl1_func_800AEEEC, {});
    }
    std::uint32_t sprite(std::uint32_t widget_global) { return call_v0(ovl1_func_800A4E38, {read_u32(widget_global)}); }
    // The list's priority of value v, or -1 when it is not in the list.
    int priority_of(std::uint32_t v) {
        const std::uint32_t list = read_u32(FrontendScene::list);
        const std::uint32_t entries = read_u32(list + SortedElementList::entries);
        for (std::uint32_t i = 0; i < read_u16(list + SortedElementList::count); ++i) {
            const std::uint32_t e = entries + SortedElementEntry::size * i;
            if (read_u32(e + SortedElementEntry::value) == v) return read_u8(e + SortedElementEntry::priority);
        }
        return -1;
    }
};

struct RankCase {
    const char* name;
    std::uint32_t flags;
    std::uint32_t rank;
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class InsigniaRank : public HeaderPicturesTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(InsigniaRank, TheHighestOfBitsSevenToEighteenNamesTheInsignia) {
    const RankCase& c = GetParam();
    run_with_files([&] {
        build("wide", c.flags);
        const std::uint32_t e = sprite(H::insignia);
        EXPECT_EQ(read_float(e + S::x_scale), insignia_x_scale);
        EXPECT_EQ(read_float(e + S::x), 131.0f);
        EXPECT_EQ(read_float(e + S::y), -134.0f);
        EXPECT_EQ(read_u32(e + S::draw_flags) & 0x3, 0x3u);
        EXPECT_EQ(priority_of(e), static_cast<int>(H::insignia_priority));
        EXPECT_EQ(read_u16(e + S::tiles_down), c.rank + 1) << "the file of rank " << c.rank;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, InsigniaRank,
                         ::testing::Values(RankCase{"BitsSevenAndEight", 0x80 | 0x100, 2},
                                           RankCase{"BitEighteenWithOthers", 0x40000 | 0x80 | 0x2000 | 0x7F | 0x80000, 12},
                                           RankCase{"NoneOfTheRankBits", 0x7F | 0xFFF80000u, 0},
                                           RankCase{"BitSevenAlone", 0x80, 1}),
                         [](const ::testing::TestParamInfo<RankCase>& i) { return std::string(i.param.name); });

// The shadow's tiles: the title's, with every tile but those of the last
// column and row drawing nothing.
std::vector<std::uint16_t> shadow_of(const std::vector<std::uint16_t>& ids, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint16_t> out = ids;
    for (std::uint32_t y = 0; y + 1 < h; ++y)
        for (std::uint32_t x = 0; x + 1 < w; ++x) out[y * w + x] = 0xFFFF;
    return out;
}

struct ShadowCase {
    const char* name;
    const char* file;
    std::uint32_t across, down;
};
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class TitleShadow : public HeaderPicturesTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(TitleShadow, IsTheTitlesRecordOffsetAndBlackOverItsOwnTiles) {
    const ShadowCase& c = GetParam();
    run_with_files([&] {
        const auto before = heap();
        build(c.file, 0);
        const std::uint32_t d = sprite(H::title);
        ASSERT_EQ(read_u16(d + S::tiles_across), c.across);
        ASSERT_EQ(read_u16(d + S::tiles_down), c.down);
        EXPECT_EQ(read_float(d + S::x), -208.0f);
        EXPECT_EQ(read_float(d + S::y), -197.0f);
        EXPECT_EQ(read_float(d + S::x_scale), title_scale);
        EXPECT_EQ(read_float(d + S::y_scale), title_scale);
        EXPECT_EQ(read_u32(d + S::draw_flags) & 0x3, 0x3u);
        EXPECT_EQ(priority_of(d), static_cast<int>(H::title_priority));

        const std::uint32_t shadow = H::title_shadow;
        EXPECT_EQ(priority_of(shadow), static_cast<int>(H::shadow_priority));
        for (std::uint32_t at = 0; at < S::size; at += 4) {
            if (at == S::x || at == S::y || at == S::texture_ids || at == S::red) continue;
            EXPECT_EQ(read_u32(shadow + at), read_u32(d + at)) << "word +" << at;
        }
        EXPECT_EQ(read_float(shadow + S::x), -208.0f + shadow_offset);
        EXPECT_EQ(read_float(shadow + S::y), -197.0f + shadow_offset);
        EXPECT_EQ(read_u32(shadow + S::red), 0u) << "black and clear";
        const std::uint32_t n = c.across * c.down;
        const std::uint32_t block = read_u32(shadow + S::texture_ids);
        ASSERT_NE(block, read_u32(d + S::texture_ids)) << "its own block";
        EXPECT_EQ(ids(block, n), shadow_of(ids(read_u32(d + S::texture_ids), n), c.across, c.down));
        EXPECT_GT(heap().blocks, before.blocks);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleShadow,
                         ::testing::Values(ShadowCase{"FourByThree", "wide", 4, 3},
                                           ShadowCase{"OneByFive", "tall", 1, 5}),
                         [](const ::testing::TestParamInfo<ShadowCase>& i) { return std::string(i.param.name); });

TEST_F(HeaderPicturesTest, FourByThreeFillsColumnsZeroToTwoOfRowsZeroAndOne) {
    // The rule by hand for one size: the reference above must agree.
    const std::vector<std::uint16_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(shadow_of(ids, 4, 3),
              (std::vector<std::uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 4, 0xFFFF, 0xFFFF, 0xFFFF, 8, 9, 10, 11, 12}));
    EXPECT_EQ(shadow_of({1, 2, 3, 4, 5}, 1, 5), (std::vector<std::uint16_t>{1, 2, 3, 4, 5}));
}

}  // namespace
