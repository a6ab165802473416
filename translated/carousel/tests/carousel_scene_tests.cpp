// The carousel scene run whole as the front end runs it, through its
// calling routine on a game thread over the fixture cartridge and the real
// frame cycle with a display thread: the set-up, the driver frame after
// frame on a scripted pad, and the tear-down. A travel to the next slot, a
// confirm, the close-up and the leave give the entry's kind; a cancel gives
// the cancelled result, which the calling routine answers with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "carousel/carousel.h"
#include "heap/heap.h"
#include "carousel/tests/carousel_cartridge.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/frontend.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/carousel.h"
#include "records/collision.h"
#include "records/controller.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/pictures.h"
#include "records/speech.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
namespace R = carousel_rule;
namespace St = carousel_state;

// The mission is the carousel's variant; its group byte, 5, the kind that
// code 6 alone has, in slot 2: the scene opens on slot 2.
constexpr std::uint32_t preselected_kind = 5, first_slot = 2;
constexpr std::uint32_t fields_at = 0x805B0000u, fade_picture = 0x805B1000u, fade_sprite = 0x805B1100u;
constexpr std::uint32_t next_button = 0x0200, confirm_button = 0x8000;

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeScene : public Frames {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return carousel_test::whole_scene_files(true); }

    void SetUp() override {
        OpeningTest::SetUp();
        write_float(FrameStepLimits::rounding_fraction, frontend_test::step_fraction);
        write_float(FrameStepLimits::lower, frontend_test::step_lower);
        write_float(FrameStepLimits::upper, frontend_test::step_upper);
        frame_cap = 400;
    }

    // The progress the calling routine reads: mission 1 of group 5, every
    // option open, the mission completed.
    void plant_progress() {
        write_u8(cutscene_sequence_table + cutscene_sequence_entry * mission + cutscene_sequence_variant, preselected_kind);
        write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, unlock_all_options);
        write_u8(GamePlayState::address + GamePlayState::missions_reached, static_cast<std::uint8_t>(mission + 1));
        write_u8(fields_at + 1, 0xEE);
    }

    // The scene through its calling routine, or its set-up alone; the calls
    // of `names`, and the scene's state as each of its frames begins.
    std::vector<RecordedCall> run_scene(std::vector<std::uint32_t> pads, std::initializer_list<std::string_view> names,
                                        bool set_up_only = false) {
        script_pads(std::move(pads));
        std::vector<RecordedCall> calls;
        if (capture_) testing::internal::CaptureStdout();
        run_with_files([&] {
            plant_frame_cycle();
            start_display();
            set_up_textures();
            plant_font_loading();
            thread_pool(800);
            carousel_test::plant_whole_scene_data(rdram, mission);
            carousel_test::plant_whole_scene_constants(rdram);
            plant_progress();
            plant_fade(fade_picture, fade_sprite);
            if (fill_heap_) {
                // Every heap block but a small one taken: the speech ring's
                // block fits, the element table does not.
                for (;;) {
                    const std::uint32_t largest = call_v0(func_80002A48, {});
                    if (largest < table_size) break;
                    ASSERT_NE(call_v0(func_800020C0, {largest - 0x4000, 0}), 0u);
                }
            }
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.entered = [&](std::string_view name) {
                if (name == "ovl1_func_8009C6AC") states_.push_back(read_u8(S::state));
                // Cancel pressed on the first frame that begins in that
                // state, for the frame's poll: the script's word is back
                // on the next frame.
                if (name == "ovl1_func_8009BDF0" && !cancelled_ && cancel_in_ != no_cancel && read_u8(S::state) == cancel_in_) {
                    write_u16(controller_state_block + PadCopy::buttons, R::cancel_button);
                    cancelled_ = true;
                }
            };
            recorder.trace(true);
            options_ = call_v0(ovl1_func_800BCFB8, {mission});
            answer_ = set_up_only ? call_v0(ovl1_func_8009A3F4, {0, preselected_kind, 0x1FF, mission})
                                  : call_v0(ovl1_func_800BD60C, {fields, 0, mission});
            main_job_ = read_u32(main_job_id);
            element_at_ = read_u32(S::elements);
            recorder.trace(false);
            calls = recorder.named(names);
            result_ = read_u32(S::result);
            chosen_ = read_u8(fields_at + 1);
            fade_active_ = read_u32(FadeOverlay::active);
            speech_ready_ = read_u8(SpeechPlayer::ready);
        });
        if (capture_) said_ = testing::internal::GetCapturedStdout();
        return calls;
    }

    static std::vector<std::string> names_of(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.name);
        return out;
    }
    // The states the frames began in, a run of frames in one state once.
    std::vector<std::uint32_t> states_met() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t s : states_)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }

    static constexpr std::uint32_t table_size = S::table_room * CarouselElement::size;
    // The mission the calling routine is given, and where its fields are.
    std::uint32_t mission = 1, fields = fields_at;
    bool capture_ = true;  // what the run says is kept in said_
    bool fill_heap_ = false;
    static constexpr std::uint32_t no_cancel = 0xFF;
    std::uint32_t cancel_in_ = no_cancel;
    bool cancelled_ = false;
    std::vector<std::uint32_t> states_;
    std::uint32_t options_ = 0;  // what the mission's options are, asked as the calling routine asks
    std::uint32_t speech_ready_ = 1, element_at_ = 0, main_job_ = 0, answer_ = 0xDEAD, result_ = 0, chosen_ = 0, fade_active_ = 1;
    std::string said_;
};

// The set-up, each driver frame with its slot alphas, drawing passes and
// frame end, the fade's start, and the tear-down with its callees.
const std::initializer_list<std::string_view> watched = {
    "ovl1_func_8009A3F4", "ovl1_func_8009BDF0", "ovl1_func_8009FB48", "func_80011394",
    "func_80009E3C",      "func_8000A3A8",      "ovl1_func_800A519C", "ovl1_func_8009F7D4",
    "func_8008DA98",      "func_8000A2A4",      "ovl1_func_800A53C8", "func_8005C334"};
const std::vector<std::string> tear_down = {"ovl1_func_8009F7D4", "func_8008DA98", "func_8000A2A4", "ovl1_func_800A53C8",
                                            "func_8005C334"};

// The intro is over by the tenth frame: the pad's words from there on.
std::vector<std::uint32_t> after_intro(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint32_t> pads(10, 0);
    pads.insert(pads.end(), words);
    pads.push_back(0);
    return pads;
}

// Every frame of the driver draws both passes and ends and shows its frame;
// the set-up comes first and the tear-down last, in its order.
void expect_frames_and_tear_down(const std::vector<std::string>& n) {
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.front(), "ovl1_func_8009A3F4");
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_8009A3F4"), 1);
    const auto down = std::find(n.begin(), n.end(), "ovl1_func_8009F7D4");
    ASSERT_NE(down, n.end());
    EXPECT_EQ(std::vector<std::string>(down, n.end()), tear_down);
    const auto frames = std::count(n.begin(), down, "ovl1_func_8009BDF0");
    EXPECT_GT(frames, 10);
    EXPECT_EQ(std::count(n.begin(), down, "func_80011394"), 2 * frames);
    for (const char* per_frame : {"func_80009E3C", "func_8000A3A8"})
        EXPECT_EQ(std::count(n.begin(), down, per_frame), frames) << per_frame;
    const auto fade = std::find(n.begin(), down, "ovl1_func_800A519C");
    ASSERT_NE(fade, down) << "the scene ends with its fade";
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_800A519C"), 1) << "the fade starts once";
    // It ends after seven full steps at the least: the frame it starts in
    // and six more.
    EXPECT_GE(std::count(fade, down, "ovl1_func_8009BDF0") + 1, 7);
}

// The set-up's sounds in their order, and its first frame: the intro begun
// at the current code's intro point, the listener started.
TEST_F(WholeScene, TheSetUpStartsItsSoundsAndRunsTheFirstFrameIntoTheIntro) {
    const std::vector<RecordedCall> calls =
        run_scene({0},
                  {"func_8005B368", "func_8005AFCC", "func_8005B468", "func_800847E8", "func_8008D91C", "func_8008DB88",
                   "ovl1_func_8009C6AC", "func_80086074"},
                  true);
    ASSERT_GE(calls.size(), 8u);
    const auto is = [](const RecordedCall& c, const char* name, std::vector<std::uint32_t> a) {
        EXPECT_EQ(c.name, name);
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(c.a[i], a[i]) << name << " a" << i;
    };
    is(calls[0], "func_8005B368", {3});
    is(calls[1], "func_8005AFCC", {main_job_, 3});
    is(calls[2], "func_8005AFCC", {main_job_, 4});
    is(calls[3], "func_8005B468", {3});
    is(calls[4], "func_800847E8", {3, 3});
    EXPECT_EQ(calls[4].a[3], 0u);
    is(calls[5], "func_8008D91C", {122, 250, 254});
    is(calls[6], "func_8008D91C", {122, 6500, 253});
    is(calls[7], "func_8008DB88", {20, 80, 64});
    const std::vector<std::string> n = names_of(calls);
    const auto first = std::find(n.begin(), n.end(), "ovl1_func_8009C6AC");
    ASSERT_NE(first, n.end());
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_8009C6AC"), 1) << "one frame";
    EXPECT_EQ(std::count(first, n.end(), "func_80086074"), 1) << "the listener started in it";
    EXPECT_EQ(states_, (std::vector<std::uint32_t>{St::entry}));
    EXPECT_EQ(read_u8(S::state), St::intro);
    EXPECT_EQ(read_u8(S::listener_started), 1u);
    EXPECT_EQ(read_u8(SpeechPlayer::ready), 1u) << "the speech opened";
    EXPECT_EQ(read_u8(S::current_code), 8 - first_slot);
    EXPECT_EQ(read_u8(S::eye_path), 0u);
    EXPECT_EQ(read_u8(S::target_path), 1u);
    EXPECT_EQ(read_float(S::roll), 0.0f) << "the entry frame's";
    // No step yet: the intro at its start, the eye on the code's intro
    // point ("in5" of the layout) and the fade at 0.
    EXPECT_EQ(read_float(S::eye_parameter), 0.0f);
    EXPECT_EQ(read_float(S::fade_value), 0.0f);
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_float(S::eye + 4 * c), (std::vector<float>{5.0f, 1.0f, 2.0f}[c])) << c;
    // The entries stand at height 0, their quads' heights unset.
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) {
        const std::uint32_t e = read_u32(S::elements) + CarouselElement::size * code;
        EXPECT_EQ(read_float(e + CarouselElement::position + 4), 0.0f) << code;
        EXPECT_EQ(read_u32(S::quad_height(code - 1)), R::unset_quad_height) << code;
    }
}

TEST_F(WholeScene, ACancelEndsTheSceneAndTheCallingRoutineAnswersNone) {
    const std::vector<RecordedCall> calls = run_scene(after_intro({R::cancel_button}), watched);
    const std::vector<std::string> n = names_of(calls);
    // The first frame computes every slot's alpha, each of an entry at
    // height 0, once.
    const auto first = std::find(n.begin(), n.end(), "ovl1_func_8009BDF0");
    ASSERT_NE(first, n.end());
    const auto second = std::find(first + 1, n.end(), "ovl1_func_8009BDF0");
    std::vector<std::uint32_t> alphas;
    for (auto it = first; it != second; ++it)
        if (*it == "ovl1_func_8009FB48") alphas.push_back(calls[static_cast<std::size_t>(it - n.begin())].a[0]);
    std::vector<std::uint32_t> slots;
    for (std::uint32_t s = 0; s < S::slot_count; ++s) slots.push_back(element_at_ + CarouselElement::size * (8 - s) + CarouselElement::quad_group);
    EXPECT_EQ(alphas, slots);
    EXPECT_EQ(answer_, 0u);
    EXPECT_EQ(result_, widget_cancelled);
    EXPECT_EQ(chosen_, 0xEEu) << "no choice written";
    expect_frames_and_tear_down(n);
    EXPECT_EQ(states_met(), (std::vector<std::uint32_t>{carousel_state::entry, carousel_state::intro, carousel_state::rest}));
    EXPECT_EQ(fade_active_, 0u) << "the fade ended";
    EXPECT_EQ(speech_ready_, 0u) << "the speech player released";
    EXPECT_EQ(said_, "");
}

// A set-up the heap cannot give its element table makes no scene: the
// driver's first frame ends it cancelled, the tear-down runs as ever.
TEST_F(WholeScene, WithoutRoomForTheElementTableTheFirstFrameEndsItCancelled) {
    fill_heap_ = true;
    const std::vector<std::string> n = names_of(run_scene({0}, watched));
    EXPECT_EQ(said_, "[aesk] ovl1_func_8009A3F4: the game heap has no block of " + std::to_string(table_size) + " bytes\n");
    EXPECT_EQ(answer_, 0u);
    EXPECT_EQ(result_, widget_cancelled);
    EXPECT_EQ(chosen_, 0xEEu);
    const auto down = std::find(n.begin(), n.end(), "ovl1_func_8009F7D4");
    ASSERT_NE(down, n.end());
    EXPECT_EQ(std::count(n.begin(), down, "ovl1_func_8009BDF0"), 1);
    EXPECT_EQ(std::count(n.begin(), down, "func_80011394"), 0) << "nothing drawn";
    EXPECT_EQ(std::vector<std::string>(down, n.end()), tear_down);
}

// Slot 3 holds code 5, of kind 4. A confirm while the camera travels is
// kept until it rests there.
struct Choice {
    const char* name;
    std::vector<std::uint32_t> pads;
    std::vector<std::uint32_t> states;
};

class Choosing : public WholeScene, public ::testing::WithParamInterface<Choice> {};

TEST_P(Choosing, TravelConfirmCloseUpAndLeaveGiveTheEntrysKind) {
    const std::vector<RecordedCall> calls = run_scene(GetParam().pads, watched);
    const std::vector<std::string> n = names_of(calls);
    // The calling routine hands the set-up its controller, the mission's
    // group as the kind to preselect, the mission's options and the
    // mission as the variant.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "ovl1_func_8009A3F4");
    EXPECT_EQ(calls.front().a[0], 0u);
    EXPECT_EQ(calls.front().a[1], preselected_kind);
    EXPECT_EQ(calls.front().a[2], options_);
    EXPECT_EQ(calls.front().a[3], mission);
    const std::uint32_t code = 8 - (first_slot + 1);
    EXPECT_EQ(answer_, 1u);
    EXPECT_EQ(result_, carousel_test::whole_scene_kinds[code]);
    EXPECT_EQ(chosen_, carousel_test::whole_scene_kinds[code]) << "the kind in the calling routine's fields";
    EXPECT_EQ(states_met(), GetParam().states);
    expect_frames_and_tear_down(n);
    EXPECT_EQ(fade_active_, 0u) << "the fade ended";
    EXPECT_EQ(speech_ready_, 0u) << "the speech player released";
}

INSTANTIATE_TEST_SUITE_P(
    Scene, Choosing,
    ::testing::Values(Choice{"ConfirmedAtRest", after_intro({next_button, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, confirm_button}),
                             {St::entry, St::intro, St::rest, St::travel, St::rest, St::close_up, St::presentation, St::final_approach, St::leaving}},
                      Choice{"ConfirmedWhileTravelling", after_intro({next_button, confirm_button}),
                             {St::entry, St::intro, St::rest, St::travel, St::close_up, St::presentation, St::final_approach, St::leaving}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeScene, ACancelInTheCloseUpBeforeTheFadeOverridesTheConfirm) {
    cancel_in_ = St::close_up;
    const std::vector<std::string> n = names_of(run_scene(after_intro({next_button, confirm_button}), watched));
    EXPECT_EQ(answer_, 0u);
    EXPECT_EQ(result_, widget_cancelled);
    EXPECT_EQ(chosen_, 0xEEu);
    // The scene goes on stepping under the fade, but never leaves.
    const std::vector<std::uint32_t> met = states_met();
    const std::vector<std::uint32_t> before = {St::entry, St::intro, St::rest, St::travel, St::close_up};
    ASSERT_GE(met.size(), before.size());
    EXPECT_EQ(std::vector<std::uint32_t>(met.begin(), met.begin() + before.size()), before);
    EXPECT_EQ(std::count(met.begin(), met.end(), St::leaving), 0);
    expect_frames_and_tear_down(n);
}

TEST_F(WholeScene, ACancelWhileTheFadeRunsIsIgnored) {
    cancel_in_ = St::leaving;
    run_scene(after_intro({next_button, confirm_button}), watched);
    EXPECT_TRUE(cancelled_);
    EXPECT_EQ(answer_, 1u);
    EXPECT_EQ(result_, carousel_test::whole_scene_kinds[8 - (first_slot + 1)]);
}

// Mission bytes past the table of 19 a damaged save may hold: the group
// and the variant string are read where the byte points, as the game
// does, and a confirm still gives the entry's kind.
class MissionBytes : public WholeScene, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(MissionBytes, AboveTheTableRunCleanThroughTheCarousel) {
    mission = GetParam();
    const std::vector<RecordedCall> calls = run_scene(after_intro({next_button, confirm_button}), watched);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().a[3], mission) << "the variant";
    EXPECT_EQ(answer_, 1u);
    EXPECT_EQ(chosen_, carousel_test::whole_scene_kinds[8 - (first_slot + 1)]);
    expect_frames_and_tear_down(names_of(calls));
    EXPECT_EQ(said_, "");
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionBytes, ::testing::Values(19u, 128u, 255u));

// A confirm whose fields lie outside memory stops after the scene, naming
// the calling routine.
using WholeSceneDeathTest = WholeScene;

TEST_F(WholeSceneDeathTest, AConfirmWithTheFieldsOutsideMemoryStopsNamingTheCallingRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fields = 0xFFFFFFFFu;
    capture_ = false;
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run_scene(after_intro({next_button, confirm_button}), watched);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800BD60C: record outside RDRAM at 0x00000000");
}

}  // namespace
