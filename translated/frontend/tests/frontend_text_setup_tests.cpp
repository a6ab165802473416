// The text screen's and the timed notice's set-ups and the text record run
// whole on the game thread over a fixture cartridge with the picture job
// and the text group's font, every callee the real one: the view records,
// the lists, the picture job at its priority, the text group's elements in
// the first list at their priority and colour, and the record as the pages
// start it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/font_archive.h"
#include "frontend/frontend_text_screen.h"
#include "frontend/tests/frontend_setup_fixture.h"
#include "menu_support/menu_support.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/text_screen.h"

namespace {

using namespace translated::records;
using C = FrontendScene;
using T = TextScreen;
using N = TimedNotice;
using D = TextPageData;
using R = TextPageRecord;

constexpr float view_floats[3] = {0.375f, 5.25f, 77.5f};
constexpr std::uint8_t page_rgb[3] = {0x21, 0x9C, 0x47};
constexpr std::uint32_t text_at = 0x80576000u;

// The text group's font: the fixture's proportional font under a name the
// game's buffer holds.
translated::testing::FixtureFont text_font() {
    translated::testing::FixtureFont f = translated::testing::font_of(5);
    f.base = "tex/f" + std::to_string(D::group);
    return f;
}

class TextSetUp : public frontend_setup_test::SetUpTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        const translated::testing::FixtureFont f = text_font();
        return {{f.base + ".fnt", translated::testing::glyph_file(f, 0, 5)}};
    }

    void SetUp() override {
        OpeningTest::SetUp();
        write_float(identity43_one, 1.0f);
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_float(T::view_values + 4 * i, view_floats[i]);
            write_float(N::view_values + 4 * i, view_floats[2 - i]);
        }
        write_bytes(D::colour, std::vector<std::uint8_t>(page_rgb, page_rgb + 3));
        write_cstring(text_at, "#s1A page\n");
        write_u32(D::text, text_at);
        // What the set-ups clear or replace starts as something else.
        write_u32(game_frame_counter, 77);
        write_float(C::screen_time, 9.0f);
        for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
            write_u32(C::view + field, 0x80500000u);
        for (std::uint32_t i = 0; i < 12; ++i) write_float(C::view + view_record::matrix + 4 * i, 3.0f);
    }

    // On the game thread: the loaders' data and fonts, the text group's
    // font under its own name, then fn with its calls kept.
    void on_thread(GeneratedFunction* fn) {
        plant_font_loading();
        plant_font(D::group, text_font());
        recorded(fn);
    }
    std::map<std::uint32_t, std::uint32_t> group_entries(std::uint32_t count, std::uint32_t priority) const {
        std::map<std::uint32_t, std::uint32_t> out;
        for (std::uint32_t i = 0; i < count; ++i) out[element(i)] = priority;
        return out;
    }
    std::uint32_t element(std::uint32_t i) const { return SetUpTest::element(D::group, i); }
    void expect_view(std::uint32_t width, std::uint32_t height, const float (&values)[3]) const {
        for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
            EXPECT_EQ(read_u32(C::view + field), 0u) << field;
        EXPECT_EQ(read_u32(C::view + view_record::aspect_numerator), width);
        EXPECT_EQ(read_u32(C::view + view_record::aspect_denominator), height);
        EXPECT_EQ(read_u32(C::view + view_record::centre_x), width / 2);
        EXPECT_EQ(read_u32(C::view + view_record::centre_y), height / 2);
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(C::view + view_record::field_of_view + 4 * i), values[i]) << i;
        for (std::uint32_t row = 0; row < 4; ++row)
            for (std::uint32_t col = 0; col < 3; ++col)
                EXPECT_EQ(read_float(C::view + view_record::matrix + 4 * (3 * row + col)), row == col ? 1.0f : 0.0f) << row << col;
        EXPECT_EQ(read_u32(game_frame_counter), 0u);
    }
};

TEST_F(TextSetUp, TheTextScreensViewListsAndPictureJob) {
    run_with_files([&] {
        on_thread(ovl1_func_800B8530);
        note_picture_job();
    });
    expect_view(T::view_width, T::view_height, view_floats);
    const std::uint32_t list = read_u32(C::list), second = read_u32(C::second_list);
    ASSERT_NE(list, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(read_u16(list + SortedElementList::capacity), T::front_size);
    EXPECT_EQ(read_u16(second + SortedElementList::capacity), T::back_size);
    EXPECT_TRUE(entries(list).empty());
    EXPECT_NE(job_id_, 0u);
    EXPECT_EQ(job_priority_, T::picture_job_priority);
    expect_calls("ovl1_func_800B8530", {{"func_800129B4", {}}, {"func_80012A50", {0}}, {"func_80012A78", {0}},
                  {"func_80017E0C", {C::view + view_record::matrix}}, {"func_80058FEC", {T::front_size}},
                  {"func_80058FEC", {T::back_size}}, {"ovl1_func_800A4FE8", {T::picture_job_priority}}});
}

TEST_F(TextSetUp, TheNoticesViewListAndTextGroup) {
    run_with_files([&] { on_thread(ovl1_func_800B9B6C); });
    const float values[3] = {view_floats[2], view_floats[1], view_floats[0]};
    expect_view(N::view_width, N::view_height, values);
    EXPECT_EQ(read_float(C::screen_time), 0.0f);
    const std::uint32_t list = read_u32(C::list);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(read_u16(list + SortedElementList::capacity), N::list_size);
    EXPECT_EQ(read_u16(font_record(D::group) + MenuFontRecord::element_count), N::elements);
    EXPECT_EQ(read_u16(font_record(D::group) + MenuFontRecord::capacity), N::glyphs);
    EXPECT_EQ(read_u32(font_record(D::group) + MenuFontRecord::draw_list), list);
    EXPECT_EQ(entries(list), group_entries(N::elements, N::priority));
    expect_calls("ovl1_func_800B9B6C", {{"func_800129B4", {}}, {"func_800129D4", {1}}, {"func_800129C4", {1}}, {"func_80012998", {0, 0, 0}},
                  {"func_80012A50", {0}}, {"func_80012A78", {0}}, {"func_80017E0C", {C::view + view_record::matrix}},
                  {"func_80058FEC", {N::list_size}}, {"func_80077130", {list, N::group, N::elements, N::glyphs}},
                  {"func_800799E0", {N::group, N::priority}}});
}

// The text record over a list the text screen's set-up made: the group's
// elements in it at their priority, each in the page colour, and a record
// of zeros but its two text words.
TEST_F(TextSetUp, TheTextRecordStartsAtTheTextWithItsGroupColoured) {
    std::uint32_t list = 0;
    run_with_files([&] {
        plant_font_loading();
        plant_font(D::group, text_font());
        write_u32(C::list, list = call_v0(func_80058FEC, {T::front_size}));
        ASSERT_NE(list, 0u);
        call_v0(ovl1_func_800BC084, {});
        result_ = v0();
    });
    const std::uint32_t record = result_;
    ASSERT_NE(record, 0u);
    EXPECT_EQ(read_u32(record + R::read), text_at);
    EXPECT_EQ(read_u32(record + R::start), text_at);
    for (std::uint32_t b = R::start + 4; b < R::size; ++b) EXPECT_EQ(read_u8(record + b), 0u) << "byte " << b;
    EXPECT_EQ(read_u16(font_record(D::group) + MenuFontRecord::element_count), D::elements);
    EXPECT_EQ(read_u16(font_record(D::group) + MenuFontRecord::capacity), D::glyphs);
    EXPECT_EQ(read_u32(font_record(D::group) + MenuFontRecord::draw_list), list);
    EXPECT_EQ(entries(list), group_entries(D::elements, D::priority));
    const std::vector<std::uint8_t> colour(page_rgb, page_rgb + 3);
    for (std::uint32_t i = 0; i < D::elements; ++i) {
        const std::uint32_t e = element(i);
        EXPECT_EQ((std::vector<std::uint8_t>{read_u8(e + MenuTextElement::red), read_u8(e + MenuTextElement::green),
                                             read_u8(e + MenuTextElement::blue)}),
                  colour)
            << i;
    }
}

}  // namespace
