// The mission outcome screen run whole on a game thread over a fixture
// cartridge and the real frame cycle with a display thread: its set-up
// loads the scene's fonts, the award model or the emblem, a backdrop of
// seven, the title, the grade file and the results texts; its loop draws
// frame after frame through the fade-in, the title, the texts and the
// closing curtain on a scripted pad; its tear-down stops the picture job
// and the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "frontend/mission_outcome.h"
#include "frontend/tests/outcome_test_data.h"
#include "frontend/tests/outcome_whole_data.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/frontend_shared.h"
#include "frontend_shared/frontend_shared.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/mission_outcome.h"
#include "records/pictures.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using frontend_test::picture_file;
using C = OutcomeScreen;
using O = OutcomeTexts;

constexpr std::uint32_t mission = outcome_test::graded_mission, controller = 0;
constexpr std::uint32_t confirm = 0x8000;  // A
constexpr float full = frontend_test::outcome_full;
constexpr float panel_height = frontend_test::outcome_panel_height, panel_width = frontend_test::outcome_panel_width,
                emblem_x = frontend_test::outcome_emblem_x, emblem_y = frontend_test::outcome_emblem_y;

class OutcomeWhole : public frontend_test::WholeScreenTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files(frontend_test::outcome_groups);
        for (auto& f : frontend_test::outcome_files()) files.push_back(std::move(f));
        return files;
    }

    // The screen from its set-up to its return; what it leaves, read on the
    // game thread; the frames' text levels.
    void run_screen(std::uint32_t outcome, std::uint32_t seed = 0x1234567u) {
        run_whole(
            [&] {
                plant_common_data(FrontendScene::view_values);
                frontend_test::plant_outcome_scene_data(rdram);
                frontend_test::plant_outcome_screen_data(rdram, {mission, best_, language_, pause_});
                write_u32(random_seed, seed);
                if (voice_) plant_voice();
            },
            [&] { call_v0(ovl1_func_800B6588, {controller, mission_statistics_record, mission, outcome}); },
            [&] {
                const std::uint32_t panel = read_u32(C::panel);
                panel_alpha_ = read_u8(panel + PictureSprite::alpha);
                panel_scale_[0] = read_float(panel + PictureSprite::x_scale);
                panel_scale_[1] = read_float(panel + PictureSprite::y_scale);
                award_instance_ = read_u32(AwardModel::instance);
                back_list_ = read_u32(FrontendScene::second_list);
                job_ = read_u32(main_job_id);
                backdrop_ = read_u32(C::backdrop);
                grade_ = read_u8(GamePlayState::address + GamePlayState::grades + mission);
                picture_job_ = read_u32(PictureGlobals::job_id);
            },
            "ovl1_func_800AFF68", "func_8000A2A4");
        for (std::size_t f = 0; f < frames_.size(); ++f) {
            text_levels_.push_back(0.0f);
            for (std::size_t i = 0; i < frames_[f].size(); ++i)
                if (frames_[f][i].name == "ovl1_func_800BBFC8") text_levels_.back() = screen_.frame_f12[f][i];
        }
    }

    // A speech sequence of one silent clip with a long pause after it, as
    // the state before leaves it: made now, and put in the screen's word
    // when its first frame starts (the scene set-up clears the word).
    void plant_voice() {
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(SpeechSequenceData::fade_length, 0.02f, "a stop over a few frames"),
                                           float_datum(SpeechSequenceData::speech_level, 1.0f, "the speech at its level")});
        write_u16(voice_list, 0);
        write_u16(voice_list + 2, SpeechSequence::list_end);
        voice_ = call_v0(ovl1_func_800AAED0, {voice_list, std::bit_cast<std::uint32_t>(1000.0f), 100});
        ASSERT_NE(voice_, 0u);
        meanwhile_ = [this, placed = false](std::string_view name) mutable {
            if (placed || name != "ovl1_func_800BD404") return;
            write_u32(C::pending_voice, voice_);
            placed = true;
        };
    }

    using Calls = frontend_test::ScreenCalls;
    static std::vector<std::string> names(const std::vector<RecordedCall>& calls) { return Calls::names(calls); }
    static bool has(const std::vector<RecordedCall>& calls, std::string_view name) { return Calls::has(calls, name); }
    static const RecordedCall* find(const std::vector<RecordedCall>& calls, std::string_view name) { return Calls::find(calls, name); }
    int first_frame_with(std::string_view name) const { return screen_.first_frame_with(name); }
    // The first frame whose texts are faded in above 0, or -1.
    int first_text_frame() const {
        for (std::size_t f = 0; f < text_levels_.size(); ++f)
            if (text_levels_[f] > 0.0f) return static_cast<int>(f);
        return -1;
    }
    // The picture the title routine loaded.
    std::string title_loaded() const {
        const auto t = std::find_if(calls_.begin(), calls_.end(), [](const RecordedCall& c) { return c.name == "ovl1_func_800B7420"; });
        const auto load = std::find_if(t, calls_.end(), [](const RecordedCall& c) { return c.name == "ovl1_func_800A3E80"; });
        return load == calls_.end() ? std::string() : load->text_a0;
    }

    // Pressed on every second frame from `at` on.
    static std::vector<std::uint32_t> presses_from(std::size_t at) {
        std::vector<std::uint32_t> pads = pads_with({});
        for (std::size_t i = at; i < pads.size(); i += 2) pads[i] = confirm;
        return pads;
    }

    std::uint32_t best_ = 0, language_ = 0, voice_ = 0, picture_job_ = 0;
    static constexpr std::uint32_t voice_list = 0x805A9400u;
    float pause_ = 1000.0f;
    const std::vector<RecordedCall>& set_up_ = screen_.set_up;
    const std::vector<RecordedCall>& tear_down_ = screen_.tear_down;
    const std::vector<std::vector<RecordedCall>>& frames_ = screen_.frames;
    std::vector<float> text_levels_;
    std::uint32_t panel_alpha_ = 0, grade_ = 0, award_instance_ = 0, back_list_ = 0, job_ = 0, backdrop_ = 0;
    float panel_scale_[2] = {};
};

// The emblem's screen (no stored grade) from its set-up to its return: the
// title waits for the button, the texts come in after it, the results wait
// for it again, and the curtain closes before the tear-down.
TEST_F(OutcomeWhole, WithoutAGradeTheEmblemTurnsAndEachStepWaitsForTheButton) {
    script_pads(presses_from(30));
    run_screen(1);
    ASSERT_FALSE(frames_.empty());
    EXPECT_EQ(grade_, 0u);
    // The set-up's calls in their order.
    const std::uint32_t m = 53 + 1 % 3;
    // The backdrop's widget and sprite, the lists, the award instance and
    // the music slot as the set-up made them; `any` is not compared.
    constexpr std::uint32_t any = 0xA5A5A5A5u;
    const RecordedCall* backdrop = find(set_up_, "ovl1_func_800A4E38");
    ASSERT_NE(backdrop, nullptr);
    const std::uint32_t widget = backdrop->a[0];
    EXPECT_EQ(widget, backdrop_) << "the backdrop's widget kept";
    const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> set_up = {
        {"ovl1_func_800AFF68", {0}},
        {"ovl1_func_800BB57C", {}},
        {"ovl1_func_800B6D0C", {FrontendScene::view}},
        {"func_80003B60", {}},
        {"ovl1_func_800A4C2C", {any, 2, 64, 32}},
        {"ovl1_func_800A4E38", {widget}},
        {"func_80058CC0", {back_list_, any, C::backdrop_priority}},
        {"func_800590CC", {back_list_, any, 1}},
        {"ovl1_func_800A4E04", {widget, static_cast<std::uint32_t>(-256), static_cast<std::uint32_t>(-224)}},
        {"ovl1_func_800B7420", {1}},
        {"ovl1_func_800AAFB0", {}},
        {"ovl1_func_800B75EC", {mission_statistics_record, mission, 1}},
        {"ovl1_func_800B71B0", {award_instance_, 0}},
        {"ovl1_func_800B72F0", {1}},
        {"ovl1_func_800BBFC8", {}},
        {"func_8005B468", {m}},
        {"func_800847E8", {29, m, any, 0}},
    };
    std::size_t at = 0;
    for (const auto& [name, a] : set_up) {
        while (at < set_up_.size() && set_up_[at].name != name) ++at;
        ASSERT_LT(at, set_up_.size()) << name << " missing or out of order";
        for (std::size_t k = 0; k < a.size(); ++k)
            if (a[k] != any) {
                EXPECT_EQ(set_up_[at].a[k], a[k]) << name << " a" << k;
            }
        ++at;
    }
    EXPECT_EQ(find(set_up_, "func_80058CC0")->a[1], find(set_up_, "func_800590CC")->a[1]) << "the backdrop's sprite";
    const RecordedCall* opened = find(set_up_, "ovl1_func_800A4C2C");
    EXPECT_EQ(opened->stack[0], 0u);
    EXPECT_EQ(opened->stack[1], job_) << "the backdrop opened for the front end's job";
    // Every frame turns the emblem, never the award model, and grows the
    // emblem's panel.
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        SCOPED_TRACE(f);
        const RecordedCall* emblem = find(frames_[f], "ovl1_func_800B07F8");
        ASSERT_NE(emblem, nullptr);
        EXPECT_EQ(emblem->a[0], FrontendScene::view);
        EXPECT_FALSE(has(frames_[f], "ovl1_func_800B6E28"));
        const RecordedCall* panel = find(frames_[f], "ovl1_func_800BC268");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->a[1], 1u);
    }
    EXPECT_EQ(panel_alpha_, C::emblem_panel_alpha);
    const float e = 2.0f * full * full;  // the ease of the full level
    EXPECT_FLOAT_EQ(panel_scale_[0], panel_height * e * panel_width / 4.0f * emblem_x) << "the emblem's extra width";
    EXPECT_FLOAT_EQ(panel_scale_[1], panel_height * e * emblem_y);
    // The title waits for the first press, read on frame 30; the results
    // wait for the next one, read on frame 40.
    EXPECT_EQ(first_text_frame(), 31);
    EXPECT_EQ(first_frame_with("func_8008DB88"), 40);
    const RecordedCall* sound = find(frames_[40], "func_8008DB88");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ((std::vector<std::uint32_t>{sound->a[0], sound->a[1], sound->a[2]}), (std::vector<std::uint32_t>{67, 110, 64}));
    const RecordedCall* fade = find(frames_[40], "func_8007DF44");
    ASSERT_NE(fade, nullptr);
    const RecordedCall* music = find(set_up_, "func_800847E8");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ((std::vector<std::uint32_t>{fade->a[0], fade->a[1], fade->a[3]}), (std::vector<std::uint32_t>{0, 1750, 1}));
    const RecordedCall* mode = find(frames_[40], "func_800166D8");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->a[0], 8u);
    // The curtain closes over the frames after it, then the tear-down.
    EXPECT_GT(frames_.size(), 41u);
    for (std::size_t f = 41; f < frames_.size(); ++f) EXPECT_FALSE(has(frames_[f], "func_8006EAA0")) << f;
    const std::vector<std::string> down = names(tear_down_);
    ASSERT_GE(down.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(down.begin(), down.begin() + 5),
              (std::vector<std::string>{"func_8000A2A4", "ovl1_func_800A5030", "func_8005C334", "func_8008DA98", "func_8008DAE0"}));
    for (std::size_t i = 5; i < down.size(); ++i) EXPECT_EQ(down[i], "func_8008DAE0");
    EXPECT_EQ(picture_job_, 0xFFFFFFFFu) << "the picture job stopped";
}

// One frame of the shown title and one of the results taking the press:
// the screen's own calls, in their order.
TEST_F(OutcomeWhole, AFramesCallsComeInTheirOrder) {
    script_pads(presses_from(30));
    run_screen(1);
    ASSERT_GT(frames_.size(), 40u);
    const std::vector<std::string> head = {"ovl1_func_800BD404", "func_80003724", "func_8006E830", "func_80003B60",
                                           "func_8001277C", "func_800097C4"};
    const std::vector<std::string> tail = {"func_8007DED4", "func_8005AD34", "ovl1_func_800B07F8", "ovl1_func_800BC268",
                                           "func_80058EA8", "func_80011394", "func_800127AC", "func_80058EA8",
                                           "func_80011394", "func_80009E3C", "func_8000A3A8"};
    auto frame = [&](std::vector<std::string> middle) {
        std::vector<std::string> out = head;
        out.insert(out.end(), middle.begin(), middle.end());
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    EXPECT_EQ(names(frames_[20]), frame({"func_8006EAA0"})) << "the title shown, no press";
    EXPECT_EQ(names(frames_[40]),
              frame({"ovl1_func_800BBFC8", "func_8006EAA0", "func_8008DB88", "func_8007DF44", "func_800166D8"}))
        << "the results taking the press";
    // The back pictures drawn first, then the front ones.
    std::vector<std::uint32_t> lists;
    for (const RecordedCall& c : frames_[20])
        if (c.name == "func_80058EA8") lists.push_back(c.a[0]);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists[0], lists[1]);
}

// With a stored grade the award model turns, its angle growing frame by
// frame, and its panel is translucent without the emblem's extra scale:
// grade 2 met again by a completed mission, grades 1 and 3 kept by a lost one.
class OutcomeAward : public OutcomeWhole, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(OutcomeAward, WithAGradeTheAwardModelTurns) {
    best_ = GetParam();
    script_pads(presses_from(30));
    run_screen(best_ == 2 ? 0 : 1);
    EXPECT_EQ(grade_, best_);
    ASSERT_GT(frames_.size(), 10u);
    const RecordedCall* lights = find(set_up_, "ovl1_func_800B71B0");
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->a[1], best_);
    float angle = 0.0f;
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        SCOPED_TRACE(f);
        const RecordedCall* award = find(frames_[f], "ovl1_func_800B6E28");
        ASSERT_NE(award, nullptr);
        EXPECT_EQ(award->a[0], FrontendScene::view);
        EXPECT_EQ(award->a[3], 0u) << "no swing";
        const float a = std::bit_cast<float>(award->a[2]);
        EXPECT_GT(a, angle);
        angle = a;
        EXPECT_FALSE(has(frames_[f], "ovl1_func_800B07F8"));
        const RecordedCall* panel = find(frames_[f], "ovl1_func_800BC268");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->a[1], 0u);
    }
    EXPECT_EQ(panel_alpha_, C::model_panel_alpha);
    const float e = 2.0f * full * full;
    EXPECT_FLOAT_EQ(panel_scale_[0], panel_height * e * panel_width / 4.0f);
    EXPECT_FLOAT_EQ(panel_scale_[1], panel_height * e);
}

INSTANTIATE_TEST_SUITE_P(Grades, OutcomeAward, ::testing::Values(1u, 2u, 3u));

// The first piece over and the pause run out: the follow-up piece begins
// and the title passes on by itself, but the results still wait for the
// button.
TEST_F(OutcomeWhole, AfterTheFirstPieceTheTitleAdvancesButTheResultsWait) {
    pause_ = 0.0f;
    script_pads(presses_from(60));
    run_screen(1);
    ASSERT_GT(frames_.size(), 60u);
    const RecordedCall* follow = find(frames_[0], "func_800847E8");
    ASSERT_NE(follow, nullptr) << "the silent first piece is over at once";
    EXPECT_EQ(follow->a[0], 12u);
    EXPECT_EQ(follow->a[1], C::follow_up);
    const int texts = first_text_frame();
    EXPECT_GT(texts, 0);
    EXPECT_LT(texts, 30) << "no press needed";
    EXPECT_EQ(first_frame_with("func_8008DB88"), 60) << "the results wait for the press";
}

// The backdrop is the random draw's (r mod 7) + 1: the seeds whose draws
// give the first and the last.
class OutcomeBackdrop : public OutcomeWhole, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(OutcomeBackdrop, TheBackdropIsTheRandomDrawsOneOfSeven) {
    const std::uint32_t k = GetParam();
    script_pads(presses_from(20));
    run_screen(1, translated::testing::RandomDraws::seed_for({k}, C::backdrops));
    const auto draw = std::find_if(set_up_.begin(), set_up_.end(), [](const RecordedCall& c) { return c.name == "func_80003B60"; });
    ASSERT_NE(draw, set_up_.end());
    const std::uint32_t r = translated::testing::RandomDraws::draw(draw->seed, 1);
    EXPECT_LE(r, 0x7FFFu);
    EXPECT_EQ(r % C::backdrops, k) << "no draw before the backdrop's";
    const RecordedCall* opened = find(set_up_, "ovl1_func_800A4C2C");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->text_a0, "bk" + std::to_string(k + 1) + ".jpg");
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, OutcomeBackdrop, ::testing::Values(0u, 6u));

// The outcome's title picture in the language's variant, but never for
// outcome 3.
class OutcomeTitle : public OutcomeWhole, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(OutcomeTitle, OutcomeThreeKeepsThePlainTitleInAnyLanguage) {
    language_ = GetParam();
    script_pads(presses_from(30));
    run_screen(3);
    EXPECT_EQ(title_loaded(), "late");
}

INSTANTIATE_TEST_SUITE_P(Languages, OutcomeTitle, ::testing::Values(1u, 2u));

TEST_F(OutcomeWhole, OtherOutcomesTakeTheLanguagesTitle) {
    language_ = 2;
    script_pads(presses_from(30));
    run_screen(2);
    EXPECT_EQ(title_loaded(), "crash_f");
}

// A voice still speaking when the results take the press is asked to
// stop; once it has faded out the music is raised back and the word is
// cleared, and no frame asks after it again.
TEST_F(OutcomeWhole, APendingVoiceStopsOnThePressAndTheMusicComesBack) {
    voice_ = 1;
    script_pads(presses_from(30));
    run_screen(1);
    ASSERT_GT(frames_.size(), 41u);
    for (std::size_t f = 0; f <= 40; ++f) {
        const RecordedCall* step = find(frames_[f], "ovl1_func_800AAD70");
        ASSERT_NE(step, nullptr) << f;
        EXPECT_EQ(step->a[0], voice_) << f;
    }
    const std::vector<std::string> press = names(frames_[40]);
    const auto stop = std::find(press.begin(), press.end(), "ovl1_func_800AAF9C");
    ASSERT_NE(stop, press.end());
    EXPECT_EQ(find(frames_[40], "ovl1_func_800AAF9C")->a[0], voice_);
    EXPECT_LT(stop - press.begin(), std::find(press.begin(), press.end(), "func_8008DB88") - press.begin()) << "before the sound";
    int raised = -1;
    for (std::size_t f = 41; f < frames_.size() && raised < 0; ++f)
        for (const RecordedCall& c : frames_[f])
            if (c.name == "func_8007DF44" && c.a[0] == 120) {
                EXPECT_EQ((std::vector<std::uint32_t>{c.a[1], c.a[3]}), (std::vector<std::uint32_t>{500, 0}));
                raised = static_cast<int>(f);
            }
    ASSERT_GT(raised, 40) << "the music raised once the voice ended";
    for (std::size_t f = static_cast<std::size_t>(raised) + 1; f < frames_.size(); ++f)
        EXPECT_FALSE(has(frames_[f], "ovl1_func_800AAD70")) << f;
}

}  // namespace
