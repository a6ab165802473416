// The set-up run whole on the game thread over the fixture cartridge: its
// fonts, models, pictures, layout, speech, sounds and texts, every callee
// the real one, the audio not started. What it leaves: the 48 elements and
// the scrolling parts marked, the camera paths and points from the layout,
// each code's sound or none by its kind, the entries' quads with their
// codes' pictures and the unset heights, the text pages and the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "carousel/carousel.h"
#include "carousel/tests/carousel_cartridge.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/carousel.h"
#include "records/game_progress.h"
#include "records/ground_sprites.h"
#include "records/menu_text.h"
#include "records/speech_queue.h"
#include "records/math_constants.h"
#include "records/speech.h"
#include "records/texture_files.h"
#include "records/textures.h"

namespace {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
namespace R = carousel_rule;

constexpr std::uint32_t variant = 1;

class WholeSetUp : public translated::testing::FontArchiveOn<pictures_test::OpeningTest> {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return carousel_test::whole_scene_files(); }

    void SetUp() override {
        OpeningTest::SetUp();
        carousel_test::plant_whole_scene_data(rdram, variant);
    }

    void set_up() {
        testing::internal::CaptureStdout();
        run_with_files([&] {
            set_up_textures();
            plant_font_loading();
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            call_v0(ovl1_func_8009A3F4, {0, 5, 0x1FF, variant});
            recorder.trace(false);
            calls_ = recorder.named({"func_80050DC0", "ovl1_func_8009F110", "func_800864BC", "func_8004DCEC", "func_8004E714"});
        });
        said_ = testing::internal::GetCapturedStdout();
    }
    std::uint32_t element(std::uint32_t i) const { return read_u32(S::elements) + CarouselElement::size * i; }
    std::uint32_t index(std::uint32_t global) const { return read_u16(global); }
    std::vector<translated::testing::RecordedCall> calls_of(const std::string& name, std::uint32_t a0) const {
        return carousel_test::calls_of(calls_, name, a0);
    }
    std::vector<translated::testing::RecordedCall> calls_;
    std::string said_;
};

TEST_F(WholeSetUp, BuildsAllFortyEightElementsAndSaysNothing) {
    set_up();
    EXPECT_EQ(said_, "");
    ASSERT_NE(read_u32(S::elements), 0u);
    EXPECT_EQ(read_u16(S::elements_added), 48u);
    EXPECT_EQ(read_u16(S::element_count), 48u);
    for (std::uint32_t i = 0; i < 48; ++i) EXPECT_NE(read_u32(element(i) + CarouselElement::model), 0u) << i;
    EXPECT_EQ(read_u8(element(11) + CarouselElement::group_member), 1u);
    EXPECT_EQ(read_u8(element(11) + CarouselElement::group_leader), 10u);
    EXPECT_EQ(read_u8(S::current_code), 6u);
    EXPECT_EQ(read_u8(S::current_slot), 2u);
}

// The texture file is registered; the models' image "wave" runs at 12 over
// the four frames of its frame file, each kept in the animation's store as
// the texture holds its texels: frame 0, the image's own, as the image was
// registered, and each other frame apart from it.
TEST_F(WholeSetUp, RegistersTheTextureFileAndRunsTheWaveFromItsFrameFile) {
    set_up();
    EXPECT_NE(read_u16(env_map_texture), static_cast<std::uint32_t>(TextureSlot::none));
    const std::uint32_t index = read_u16(S::animated_texture);
    ASSERT_EQ(index, 0u) << "the table's first entry";
    const std::uint32_t entry = read_u32(texture_animations) + TextureAnimation::size * index;
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(entry + TextureAnimation::frame_count)), 4);
    EXPECT_EQ(read_u16(entry + TextureAnimation::flags), TextureAnimation::allocated | TextureAnimation::running);
    EXPECT_EQ(read_u32(entry + TextureAnimation::rate), static_cast<std::uint32_t>(R::animated_rate * 256.0f));
    const std::uint32_t store = read_u32(entry + TextureAnimation::frames);
    ASSERT_EQ(read_u32(store + TextureSaveRecord::byte_size), carousel_test::wave_frame_bytes);
    const auto frame = [&](std::uint32_t j) {
        return read_bytes(store + TextureFrameStore::first_frame + j * carousel_test::wave_frame_bytes, carousel_test::wave_frame_bytes);
    };
    EXPECT_EQ(frame(0), read_bytes(read_u32(store + TextureSaveRecord::data_address), carousel_test::wave_frame_bytes));
    for (std::uint32_t j = 1; j < carousel_test::wave_frame_count; ++j) EXPECT_NE(frame(j), frame(0)) << "frame " << j;
}

std::vector<std::string> texts_of(const std::vector<translated::testing::RecordedCall>& calls, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.name == name) out.push_back(c.text_a0);
    return out;
}

// Id 8 is shown once the progress word says the game has started: its
// model file is loaded and element 8 has its own model; before, the file is
// left and element 8 takes the fixed model.
class IdEight : public WholeSetUp, public ::testing::WithParamInterface<bool> {};

TEST_P(IdEight, WithTheProgressWordZeroItsFileIsLeftAndElementEightTakesTheFixedModel) {
    const bool started = GetParam();
    write_u32(GameProgress::address + GameProgress::started, started ? 1 : 0);
    set_up();
    EXPECT_EQ(read_u8(S::show_id8), started ? 1u : 0u);
    const std::vector<std::string> files = texts_of(calls_, "func_8004DCEC");
    EXPECT_EQ(std::count(files.begin(), files.end(), "m/id8"), started ? 1 : 0);
    EXPECT_EQ(files.size(), started ? 11u : 10u);
    const std::vector<std::string> models = texts_of(calls_, "func_8004E714");
    ASSERT_EQ(models.size(), 48u);
    EXPECT_EQ(models[8], started ? "cab" : "gap");
    EXPECT_EQ(models[7], "cab");
}

INSTANTIATE_TEST_SUITE_P(Progress, IdEight, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Started" : "NotStarted"); });

TEST_F(WholeSetUp, MarksTheScrollingPartsOfAllThreeWithTheVariantsElement) {
    set_up();
    for (std::uint32_t global : {S::scrolling_a, S::scrolling_b, S::fixed_third}) {
        SCOPED_TRACE(global);
        const std::uint32_t model = read_u32(element(index(global)) + CarouselElement::model);
        bool marked = false;
        for (const auto& c : calls_of("func_80050DC0", model)) marked |= c.a[2] == R::scrolling_part_bits;
        EXPECT_TRUE(marked);
    }
}

TEST_F(WholeSetUp, ReadsTheCameraPathsAndPointsFromTheCartridgesLayout) {
    set_up();
    for (std::uint32_t i = 0; i < S::path_count; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t record = S::path_at(i);
        EXPECT_EQ(read_u32(record + CameraPathRecord::spline), 5u);
        // Where the spline starts, its second point (the first only
        // steers), from its entry's position.
        EXPECT_FLOAT_EQ(read_float(record + CameraPathRecord::start), static_cast<float>(i) + 1.0f);
        EXPECT_EQ(read_float(read_u32(record + CameraPathRecord::anchor)), static_cast<float>(i));
        // The path entry's own two floats, not the bytes of the record after it.
        EXPECT_EQ(read_float(record + CameraPathRecord::entry_a), carousel_test::whole_scene_path_length(static_cast<int>(i)));
        EXPECT_EQ(read_float(record + CameraPathRecord::entry_b), carousel_test::whole_scene_path_other(static_cast<int>(i)));
    }
    for (std::uint32_t code = 1; code <= 8; ++code) {
        EXPECT_EQ(read_float(S::intro_start(code)), static_cast<float>(code - 1)) << code;
        EXPECT_EQ(read_float(S::intro_start(code) + 4), 1.0f) << code;
    }
    for (std::uint32_t code = 1; code <= 9; ++code) {
        EXPECT_EQ(read_float(S::close_up_point(code)), static_cast<float>(code - 1)) << code;
        EXPECT_EQ(read_float(S::close_up_point(code) + 8), 4.0f) << code;
    }
}

TEST_F(WholeSetUp, GivesEachCodeTheSoundOfItsKindAndEachEntryItsPictureQuad) {
    set_up();
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) {
        SCOPED_TRACE(code);
        const std::uint32_t e = element(code), kind = read_u8(T::kind(code));
        const auto sounds = calls_of("func_800864BC", e + CarouselElement::sound);
        const std::uint32_t sound = R::kind_sounds[kind];
        ASSERT_EQ(sounds.size(), sound != 0 ? 1u : 0u);
        if (sound != 0) {
            EXPECT_EQ(sounds[0].words[2], sound);
            EXPECT_EQ(read_u8(e + CarouselElement::sound_byte), R::kind_sound_volume);
        } else {
            EXPECT_EQ(read_u32(e + CarouselElement::sound_live), 0u);
        }
        EXPECT_EQ(read_u16(e + CarouselElement::sound_parameter), R::sound_parameter_start);
        const auto quads = calls_of("ovl1_func_8009F110", e + CarouselElement::quad);
        ASSERT_FALSE(quads.empty());
        const std::uint32_t picture = read_u8(T::code_picture(code));
        EXPECT_EQ(quads.back().a[1], read_u16(GroundSpriteData::texture_table + 2 * picture));
        EXPECT_EQ(read_u32(S::quad_height(code - 1)), R::unset_quad_height);
    }
}

TEST_F(WholeSetUp, LoadsBothTextPagesAndShowsTheCurrentKindsCaption) {
    set_up();
    for (std::uint32_t page : R::text_pages) EXPECT_NE(read_u32(MenuElementTable::at(page)), 0u) << page;
    const std::uint32_t fade = read_u32(S::caption_fade);
    ASSERT_NE(fade, 0u);
    std::string caption;
    for (std::uint32_t at = read_u32(fade + MenuTextFader::string); read_u8(at) != 0 && caption.size() < 8; ++at)
        caption += static_cast<char>(read_u8(at));
    EXPECT_EQ(caption, "t" + std::to_string(5 + R::caption_text_base)) << "the current code's kind, 5";
    EXPECT_EQ(read_u8(fade + MenuTextFader::font), R::caption_page);
    EXPECT_EQ(read_u32(SpeechPlayer::clip_count), 1u) << "the speech file's directory";
}

}  // namespace
