// The front end's scene set-up run whole on the game thread over a fixture
// cartridge: the fonts and menu pictures the menu text loads, the speech
// file the speech voices open, the shading textures and the picture job,
// every callee the real one. What it leaves: the view record, the three
// draw lists with the text groups' elements at their priorities, the
// colours, the callback, the text field, the layout globals, the engine's
// instance pool, the speech opened at the saved level, the gradients and
// the picture job at its priority.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "main_menu/main_menu.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/game_job.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/speech.h"
#include "records/speech_queue.h"
#include "records/texture_files.h"

namespace {

using namespace translated::records;
using C = FrontendScene;

constexpr float view_floats[3] = {0.875f, 3.25f, 96.5f};
constexpr std::uint8_t group5_rgb[3] = {0x11, 0x52, 0x93}, group8_rgb[3] = {0xA4, 0x35, 0x76};
constexpr std::uint8_t speech_level = 96;
constexpr float level_divisor = 128.0f, trail_scale = 1.5f;
constexpr std::uint32_t speech_name = 0x80573000u, cursor_key = 0x80573100u;

class SceneSetUp : public translated::testing::FontArchiveOn<pictures_test::OpeningTest> {
protected:
    // The groups' fonts, whole menu pictures and a silent speech file, in
    // the one volume the set-up reads.
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({5, 8, 11});
        for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
        files.push_back(speech_test::silent_speech_file());
        return files;
    }

    void SetUp() override {
        OpeningTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                    float_datum(C::view_values, view_floats[0], "a value no other field holds"),
                    float_datum(C::view_values + 4, view_floats[1], "a value no other field holds"),
                    float_datum(C::view_values + 8, view_floats[2], "a value no other field holds"),
                    float_datum(C::field_trail, trail_scale, "the text field's trail scale"),
                    float_datum(C::shading_level, 150.0f, "the gradients' top, below their scale's"),
                    float_datum(PictureImageData::gradient_step, 1.0f / 63, "64 steps over the ease"),
                    float_datum(PictureImageData::gradient_scale, 200.0f, "levels up to 200"),
                    float_datum(PathData::ease_clamp, 1.0f, "the ease's parameter range"),
                    float_datum(PathData::ease_knee, 0.5f, "an ease in and out"),
                    float_datum(PathData::ease_end, 1.0f, "the ease's end"),
                    float_datum(SpeechData::open_level_divisor, level_divisor, "a divisor no other field holds"),
                    float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level")});
        write_bytes(C::group5_rgb, std::vector<std::uint8_t>(group5_rgb, group5_rgb + 3));
        write_bytes(C::group8_rgb, std::vector<std::uint8_t>(group8_rgb, group8_rgb + 3));
        translated::testing::plant_name(rdram, C::shading_name, "shade");
        speech_test::plant_speech_game_data(rdram);
        speech_test::plant_speech_file_name(rdram, speech_name);
        write_u8(GameProgress::address + GameProgress::volumes + 2, speech_level);
        // The text field's cursor: an 8-bit texture of its own key.
        using T = MenuTypewriterData;
        translated::testing::plant_cursor_template(rdram, cursor_key);
        write_cstring(T::initial_text, "AB");
        write_float(T::initial_scale, 1.0f);
        write_float(T::cursor_scale, 1.0f);
        plant_gradient_template(PictureImageData::bottom_header, PictureImageData::bottom_image, "blow", 64, 8);
        plant_gradient_template(PictureImageData::right_header, PictureImageData::right_image, "right", 8, 64);
        // What the set-up clears or replaces starts as something else.
        write_u32(game_frame_counter, 77);
        write_u32(C::cleared_word, 0xA5A5A5A5u);
        write_u16(frontend_shading_texture, 0x1234);
        write_u32(MenuLayout::indent_callback, 0);
        for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
            write_u32(C::view + field, 0x80500000u);
    }

    // A gradient's texture template as the overlay image holds it: two
    // 8-bit planes of the size given.
    void plant_gradient_template(std::uint32_t header, std::uint32_t image, const std::string& name, std::uint16_t w,
                                 std::uint16_t h) {
        for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) write_u8(header + i, 0);
        for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) write_u8(image + i, 0);
        write_cstring(header + TextureDescriptor::name, name);
        const std::uint32_t second = 0x80574000u + 0x10 * w;
        write_cstring(second, name + "2");
        write_u32(image + TextureSourceHeader::name_address, second);
        write_u32(image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette);
        write_u16(image + TextureSourceHeader::width, w);
        write_u16(image + TextureSourceHeader::height, h);
        write_u8(image + TextureSourceHeader::level_count, 1);
        write_u16(image + TextureSourceHeader::flags, TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8);
    }

    // On the game thread, with the volume mounted: texture memory, the
    // loaders' data and fonts, the set-up, and what the test reads of the
    // threads it started; then the picture job stopped as the tear-down
    // stops it.
    void set_up_scene() {
        plant_font_loading();
        call_v0(ovl1_func_800AFF68, {});
        job_id_ = read_u32(PictureGlobals::job_id);
        job_priority_ = job_id_ == 0 ? 0 : read_u8(job_record(job_id_) + GameJob::priority);
        call_v0(ovl1_func_800A5030, {});
    }

    // The entries of a draw list: value to priority.
    std::map<std::uint32_t, std::uint32_t> entries(std::uint32_t list) const {
        std::map<std::uint32_t, std::uint32_t> out;
        const std::uint32_t at = read_u32(list + SortedElementList::entries);
        for (std::uint32_t i = 0; i < read_u16(list + SortedElementList::count); ++i) {
            const std::uint32_t e = at + SortedElementEntry::size * i;
            out[read_u32(e + SortedElementEntry::value)] = read_u8(e + SortedElementEntry::priority);
        }
        return out;
    }
    std::uint32_t element(std::uint32_t group, std::uint32_t i) const {
        return read_u32(font_record(group) + MenuFontRecord::elements + 4 * i);
    }
    std::vector<std::uint8_t> rgb(std::uint32_t e) const {
        return {read_u8(e + MenuTextElement::red), read_u8(e + MenuTextElement::green), read_u8(e + MenuTextElement::blue)};
    }

    std::uint32_t job_id_ = 0, job_priority_ = 0;
};

TEST_F(SceneSetUp, FillsTheViewRecordAndClearsTheCountersWords) {
    run_with_files([&] { set_up_scene(); });
    for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
        EXPECT_EQ(read_u32(C::view + field), 0u) << field;
    EXPECT_EQ(read_u32(C::view + view_record::aspect_numerator), 512u);
    EXPECT_EQ(read_u32(C::view + view_record::aspect_denominator), 448u);
    EXPECT_EQ(read_u32(C::view + view_record::centre_x), 256u);
    EXPECT_EQ(read_u32(C::view + view_record::centre_y), 224u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(C::view + view_record::field_of_view + 4 * i), view_floats[i]) << i;
    for (std::uint32_t row = 0; row < 4; ++row)
        for (std::uint32_t col = 0; col < 3; ++col)
            EXPECT_EQ(read_float(C::view + view_record::matrix + 4 * (3 * row + col)), row == col ? 1.0f : 0.0f) << row << col;
    EXPECT_EQ(read_u32(game_frame_counter), 0u);
    EXPECT_EQ(read_u32(C::cleared_word), 0u);
}

TEST_F(SceneSetUp, PutsTheTextGroupsElementsInTheirListsAtTheirPriorities) {
    run_with_files([&] { set_up_scene(); });
    const std::uint32_t list = read_u32(C::list), second = read_u32(C::second_list), text = read_u32(C::text_list);
    ASSERT_NE(list, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(text, 0u);
    EXPECT_EQ(read_u16(list + SortedElementList::capacity), C::list_size);
    EXPECT_EQ(read_u16(second + SortedElementList::capacity), C::small_list_size);
    EXPECT_EQ(read_u16(text + SortedElementList::capacity), C::small_list_size);
    EXPECT_TRUE(entries(second).empty());

    // Group 5: 13 elements, 8, 10 and 12 raised to 25; group 8: 17; the
    // text field's trail and cursor at the field's own priority: all in the
    // first list; group 11's 8 in the third.
    using B = MenuTypewriterBox;
    const std::uint32_t box = read_u32(C::text_field);
    ASSERT_NE(box, 0u);
    std::map<std::uint32_t, std::uint32_t> front, back;
    front[box + B::trail] = B::priority;
    front[read_u32(box + B::cursor)] = B::priority;
    for (std::uint32_t i = 0; i < 13; ++i) front[element(5, i)] = i == 8 || i == 10 || i == 12 ? 25 : 20;
    for (std::uint32_t i = 0; i < 17; ++i) front[element(8, i)] = 20;
    for (std::uint32_t i = 0; i < 8; ++i) back[element(11, i)] = 20;
    EXPECT_EQ(entries(list), front);
    EXPECT_EQ(entries(text), back);
    const std::pair<std::uint32_t, std::uint32_t> groups[] = {{5, 0x20}, {8, 0x400}, {11, 0x200}};
    for (const auto& [group, capacity] : groups) {
        EXPECT_EQ(read_u32(font_record(group) + MenuFontRecord::draw_list), group == 11 ? text : list) << group;
        EXPECT_EQ(read_u16(font_record(group) + MenuFontRecord::capacity), capacity) << group;
    }
    EXPECT_EQ(read_u16(font_record(5) + MenuFontRecord::element_count), 13u);
    EXPECT_EQ(read_u16(font_record(8) + MenuFontRecord::element_count), 17u);
    EXPECT_EQ(read_u16(font_record(11) + MenuFontRecord::element_count), 8u);
}

TEST_F(SceneSetUp, ColoursTheNamedElementsAndStoresTheCallbackFieldAndLayout) {
    run_with_files([&] { set_up_scene(); });
    const std::vector<std::uint8_t> five(group5_rgb, group5_rgb + 3), eight(group8_rgb, group8_rgb + 3);
    for (std::uint32_t i = 0; i < 13; ++i) {
        if (i == 8 || i == 10 || i == 12) EXPECT_EQ(rgb(element(5, i)), five) << i;
        else EXPECT_NE(rgb(element(5, i)), five) << i;
    }
    EXPECT_EQ(rgb(element(8, 14)), eight);
    EXPECT_NE(rgb(element(8, 13)), eight);
    EXPECT_EQ(read_u32(MenuLayout::indent_callback), value_callback_entry);
    const std::uint32_t box = read_u32(C::text_field);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(read_u8(box + MenuTypewriterBox::font), 8u);
    EXPECT_EQ(read_u8(box + MenuTypewriterBox::element), 14u);
    EXPECT_EQ(read_float(box + MenuTypewriterBox::trail_scale), trail_scale);
    EXPECT_EQ(read_u32(box + MenuTypewriterBox::draw_list), read_u32(C::list));
    EXPECT_EQ(read_u8(MenuLayout::flags), 2u);
    EXPECT_EQ(read_u16(MenuLayout::align_width), 0x200u);
    EXPECT_EQ(read_u16(MenuLayout::wrap_limit), 0u);
}

TEST_F(SceneSetUp, StartsTheEngineTheSpeechTheGradientsAndThePictureJob) {
    testing::internal::CaptureStdout();
    run_with_files([&] { set_up_scene(); });
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(texture_animation_count), C::texture_slots);
    EXPECT_NE(read_u32(texture_animations), 0u);
    // The fixture has no shading texture file: the number is the loader's
    // none, with its one line.
    EXPECT_EQ(read_u16(frontend_shading_texture), 0xFFFFu);
    EXPECT_NE(said.find("[aesk] func_8004BBF8: no file \"shade\""), std::string::npos) << said;
    EXPECT_NE(read_u32(InstancePool::block), 0u);
    EXPECT_EQ(read_u8(InstancePool::free_count), InstancePool::block_count);
    EXPECT_EQ(read_u32(SpeechState::address + SpeechState::bank), 0u);
    // The speech file streamed: its directory of one clip read through it.
    EXPECT_EQ(read_u32(SpeechPlayer::clip_count), 1u);
    EXPECT_NE(read_u32(SpeechPlayer::dir_table), 0u);
    EXPECT_EQ(read_float(SpeechState::address + SpeechState::base_level), speech_level / level_divisor);
    EXPECT_NE(read_u16(PictureGlobals::bottom_gradient), TextureSlot::none);
    EXPECT_NE(read_u16(PictureGlobals::right_gradient), TextureSlot::none);
    EXPECT_NE(job_id_, 0u);
    EXPECT_EQ(job_priority_, C::picture_job_priority);
}

}  // namespace
