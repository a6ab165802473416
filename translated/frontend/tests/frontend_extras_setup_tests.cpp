// The extras screen's scene set-up run whole on the game thread over a
// fixture cartridge: the panel's font and the menu pictures, the speech
// file and the picture job, every callee the real one. What it leaves: the
// view record, the two lists with the panel group's elements in the first
// (its three shadows raised), the layout, the speech at the saved level,
// the texture animations and the picture job at its priority; and the
// render state calls it makes, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "frontend/frontend_extras.h"
#include "frontend/tests/frontend_setup_fixture.h"
#include "records/assets.h"
#include "records/extras.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/speech.h"
#include "records/texture_files.h"

namespace {

using namespace translated::records;
using C = FrontendScene;
using X = ExtrasScreen;

constexpr float view_floats[3] = {0.625f, 2.75f, 88.5f};
constexpr std::uint8_t speech_level = 80;
constexpr float level_divisor = 128.0f;
constexpr std::uint32_t speech_name = 0x80573000u;

class ExtrasSetUp : public frontend_setup_test::SetUpTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({MenuPanel::group});
        for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
        files.push_back(speech_test::silent_speech_file());
        return files;
    }

    void SetUp() override {
        OpeningTest::SetUp();
        using translated::testing::float_datum;
        translated::testing::plant(
            rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                    float_datum(X::view_values, view_floats[0], "a value no other field holds"),
                    float_datum(X::view_values + 4, view_floats[1], "a value no other field holds"),
                    float_datum(X::view_values + 8, view_floats[2], "a value no other field holds"),
                    float_datum(SpeechData::open_level_divisor, level_divisor, "a divisor no other field holds"),
                    float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level")});
        translated::testing::plant_name(rdram, X::font_name, "xfont");
        speech_test::plant_speech_game_data(rdram);
        speech_test::plant_speech_file_name(rdram, speech_name);
        write_u8(GameProgress::address + GameProgress::volumes + 2, speech_level);
        // What the set-up clears or replaces starts as something else.
        write_u32(game_frame_counter, 77);
        for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
            write_u32(C::view + field, 0x80500000u);
        for (std::uint32_t i = 0; i < 12; ++i) write_float(C::view + view_record::matrix + 4 * i, 3.0f);
    }

    // On the game thread, with the volume mounted: texture memory, the
    // loaders' data and fonts, the set-up with its calls kept, and the
    // picture job.
    void set_up_scene() {
        plant_font_loading();
        recorded(ovl1_func_800BAD64);
        note_picture_job();
    }
    std::uint32_t element(std::uint32_t i) const { return SetUpTest::element(MenuPanel::group, i); }
};

TEST_F(ExtrasSetUp, FillsTheViewRecordAndClearsTheFrameCounter) {
    run_with_files([&] { set_up_scene(); });
    for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
        EXPECT_EQ(read_u32(C::view + field), 0u) << field;
    EXPECT_EQ(read_u32(C::view + view_record::aspect_numerator), X::view_width);
    EXPECT_EQ(read_u32(C::view + view_record::aspect_denominator), X::view_height);
    EXPECT_EQ(read_u32(C::view + view_record::centre_x), X::view_width / 2);
    EXPECT_EQ(read_u32(C::view + view_record::centre_y), X::view_height / 2);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read_float(C::view + view_record::field_of_view + 4 * i), view_floats[i]) << i;
    for (std::uint32_t row = 0; row < 4; ++row)
        for (std::uint32_t col = 0; col < 3; ++col)
            EXPECT_EQ(read_float(C::view + view_record::matrix + 4 * (3 * row + col)), row == col ? 1.0f : 0.0f) << row << col;
    EXPECT_EQ(read_u32(game_frame_counter), 0u);
}

TEST_F(ExtrasSetUp, PutsThePanelGroupInTheFirstListWithItsShadowsRaised) {
    run_with_files([&] { set_up_scene(); });
    const std::uint32_t list = read_u32(C::list), second = read_u32(C::second_list);
    ASSERT_NE(list, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(list, second);
    EXPECT_EQ(read_u16(list + SortedElementList::capacity), X::list_size);
    EXPECT_EQ(read_u16(second + SortedElementList::capacity), X::list_size);
    EXPECT_TRUE(entries(second).empty());
    const std::uint32_t group = MenuPanel::group;
    EXPECT_EQ(read_u16(font_record(group) + MenuFontRecord::element_count), 13u);
    EXPECT_EQ(read_u16(font_record(group) + MenuFontRecord::capacity), 128u);
    EXPECT_EQ(read_u32(font_record(group) + MenuFontRecord::draw_list), list);
    std::map<std::uint32_t, std::uint32_t> front;
    for (std::uint32_t i = 0; i < 13; ++i) {
        const bool raised = i == MenuPanelFrameData::shadow_element || i == MenuPanelFrameData::title_shadow_element ||
                            i == MenuPanelFrameData::incoming_shadow_element;
        front[element(i)] = raised ? X::raised_priority : 20;
    }
    EXPECT_EQ(entries(list), front);
    EXPECT_EQ(read_u8(MenuLayout::flags), 2u);
    EXPECT_EQ(read_u16(MenuLayout::align_width), 512u);
    EXPECT_EQ(read_u16(MenuLayout::wrap_limit), 0u);
}

TEST_F(ExtrasSetUp, StartsTheSpeechTheAnimationsAndThePictureJob) {
    testing::internal::CaptureStdout();
    run_with_files([&] { set_up_scene(); });
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(texture_animation_count), 32u);
    EXPECT_NE(read_u32(texture_animations), 0u);
    // The fixture holds no file of the screen's font texture: the loader
    // says so and the set-up goes on.
    EXPECT_NE(said.find("[aesk] func_8004BBF8: no file \"xfont\""), std::string::npos) << said;
    EXPECT_NE(read_u32(InstancePool::block), 0u);
    EXPECT_EQ(read_u32(SpeechPlayer::clip_count), 1u);
    EXPECT_EQ(read_float(SpeechState::address + SpeechState::base_level), speech_level / level_divisor);
    EXPECT_NE(job_id_, 0u);
    EXPECT_EQ(job_priority_, C::picture_job_priority);
}

// The render state calls, the lists and the font group come in this order,
// and the resets of the tasks, shots and effects close the set-up.
TEST_F(ExtrasSetUp, MakesItsCallsInOrder) {
    run_with_files([&] { set_up_scene(); });
    expect_calls("ovl1_func_800BAD64",
                 {
                     {"func_800129B4", {}},
                     {"func_800129D4", {0}},
                     {"func_800129C4", {1}},
                     {"func_80012A50", {1}},
                     {"func_80012A78", {3}},
                     {"func_80017E0C", {C::view + view_record::matrix}},
                     {"func_80058FEC", {X::list_size}},
                     {"func_80058FEC", {X::list_size}},
                     {"func_80077130", {read_u32(C::list), MenuPanel::group, 13, 128}},
                     {"func_80079BA0", {2, 512, 0}},
                     {"func_800799E0", {MenuPanel::group, 20}},
                     {"func_8004DBE0", {}},
                     {"func_8005B4E0", {0, speech_level}},
                     {"ovl1_func_800A4FE8", {C::picture_job_priority}},
                     {"func_8004C218", {32}},
                     {"func_8004BBF8", {X::font_name}},
                     {"func_80035930", {}},
                     {"func_80037124", {}},
                     {"func_80053E30", {}},
                     {"func_800376E0", {}},
                 });
}

}  // namespace
