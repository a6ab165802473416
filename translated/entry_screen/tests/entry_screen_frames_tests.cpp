// The selection screen run whole on a game thread over the fixture
// cartridge and the real frame cycle with a display thread: its set-up,
// its frame step frame after frame on a scripted pad until it answers, and
// its tear-down, as the front end calls the three.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "display_list/tests/display_list_support.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "entry_screen/tests/entry_screen_setup_fixture.h"
#include "entry_screen/tests/entry_screen_texels.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/speech.h"

namespace {

using namespace translated::records;
using X = EntryScreen;

using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;
constexpr int frame_count = 5;
constexpr std::uint32_t a_button = 0x8000, left = 0x200, right = 0x100;
constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;

// A pad script: nothing pressed but the given buttons on the given frames,
// each held for that frame only.
std::vector<std::uint32_t> pad_at(std::initializer_list<std::pair<std::size_t, std::uint32_t>> presses) {
    std::vector<std::uint32_t> pads;
    for (const auto& [frame, buttons] : presses) {
        if (pads.size() <= frame + 1) pads.resize(frame + 2, 0);
        pads[frame] = buttons;
    }
    return pads;
}

using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<entry_screen_test::SetUpScreen>>;

class ScreenFrames : public Frames {
protected:
    void SetUp() override {
        SetUpScreen::SetUp();
        write_float(FrameStepLimits::rounding_fraction, step_fraction);
        write_float(FrameStepLimits::lower, step_lower);
        write_float(FrameStepLimits::upper, step_upper);
        script_pads({0});
    }

    void plant_quick_constants() { entry_screen_test::plant_quick_constants(rdram, picture_rate); }

    // On the game thread after the file system's start: the frame cycle's
    // records, the display, the set-up (whose loaders thread a pool of their
    // own, too small for frames: the frame cycle's again), then at most
    // `frames` frame steps, until the screen answers, and the tear-down.
    void run_screen(int frames, std::uint32_t first = 0x2, std::uint32_t mask = 0xA) {
        run_with_files([&] {
            plant_frame_cycle();
            start_display(true);  // the picture job has its turns
            set_up(0, first, mask);  // on the scripted pad
            thread_pool(800);
            plant_fade(fade_picture, fade_sprite);
            plant_quick_constants();
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.entered = [&](std::string_view name) {
                if (name == "ovl1_func_800A519C") level_at_screen_fade_ = read_float(X::picture_level);
            };
            recorder.trace(true);
            for (int f = 0; f < frames; ++f) {
                results_.push_back(call_v0(ovl1_func_800A0440, {}));
                phases_.push_back(read_u8(X::phase));
                if ((results_.back() & 0xFFFFFFu) != X::result_running) break;
            }
            if (before_tear_down_) before_tear_down_();
            picture_level_ = read_float(X::picture_level);
            step_ = read_float(X::frame_step);
            name_fade_ = read_u32(X::name_fade);
            prompt_fade_ = read_u32(X::prompt_fade);
            view_root_ = read_u32(X::view + view_record::root);
            for (std::uint32_t m = 0; m < X::model_count; ++m)
                instances_[m] = read_u32(X::models + SceneModelEntry::size * m + SceneModelEntry::instance);
            fade_timer_ = read_float(X::fade_timer);
            call_v0(ovl1_func_800A35F4, {});
            recorder.trace(false);
            calls_ = recorder.calls;
            for (const auto& c : recorder.named({"ovl1_func_800BD404", "func_80011394", "func_80009E3C", "func_8000A3A8",
                                                  "ovl1_func_800A519C", "ovl1_func_800A35F4"}))
                names_.push_back(c.name);
            for (const auto& c : recorder.named({"ovl1_func_800A5078"})) posted_.push_back(c.text_a1);
            job_after_ = read_u32(PictureGlobals::job_id);
            ready_after_ = read_u8(SpeechPlayer::ready);
        });
    }

    // The phases the frames ended in, each once in its turn.
    std::vector<std::uint32_t> phase_path() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t p : phases_)
            if (out.empty() || out.back() != p) out.push_back(p);
        return out;
    }
    std::uint32_t last_result() const { return results_.empty() ? 0u : results_.back() & 0xFFFFFFu; }
    // The objects the last frame drew: the given models in front of the
    // beams, last beam first, linked both ways.
    void expect_drawn(std::initializer_list<std::uint32_t> models) const {
        std::vector<std::uint32_t> list;
        for (std::uint32_t node = view_root_; node != 0 && list.size() < 20; node = read_u32(node + ModelNode::next)) list.push_back(node);
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t m : models) wanted.push_back(instances_[m] + SceneModelEntry::instance_node);
        for (int k = X::beam_count - 1; k >= 0; --k) wanted.push_back(TriangleObject::at(static_cast<std::uint32_t>(k)));
        EXPECT_EQ(list, wanted);
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(read_u32(list[k] + ModelNode::previous), k == 0 ? 0u : list[k - 1]) << k;
    }
    // Every answer before the last one said "running".
    void expect_running_until_the_last() const {
        for (std::size_t f = 0; f + 1 < results_.size(); ++f) EXPECT_EQ(results_[f] & 0xFFFFFFu, X::result_running) << f;
    }

    float picture_rate = 40.0f;
    std::function<void()> before_tear_down_;
    std::vector<std::uint32_t> results_, phases_;
    std::vector<std::string> names_, posted_;
    std::vector<translated::testing::RecordedCall> calls_;
    std::uint32_t job_after_ = 0, ready_after_ = 1;
    std::uint32_t name_fade_ = 0, prompt_fade_ = 0, view_root_ = 0, instances_[X::model_count] = {};
    float step_ = 0.0f;
    float picture_level_ = -1.0f, fade_timer_ = -1.0f, level_at_screen_fade_ = -1.0f;
};

TEST_F(ScreenFrames, RunsFrameAfterFrameWhileNothingIsChosenThenTearsDown) {
    run_screen(frame_count);
    ASSERT_EQ(results_.size(), static_cast<std::size_t>(frame_count));
    for (std::uint32_t r : results_) EXPECT_EQ(r & 0xFFFFFFu, X::result_running);
    // Each frame: its step, the view drawn once, the frame ended and shown.
    for (const char* per_frame : {"ovl1_func_800BD404", "func_80011394", "func_80009E3C", "func_8000A3A8"})
        EXPECT_EQ(std::count(names_.begin(), names_.end(), per_frame), frame_count) << per_frame;
    ASSERT_FALSE(names_.empty());
    EXPECT_EQ(names_.back(), "ovl1_func_800A35F4");
    EXPECT_GE(read_float(X::frame_step), step_lower) << "the last frame's step, kept by the screen";
    EXPECT_LE(read_float(X::frame_step), step_upper);
    EXPECT_EQ(job_after_, 0xFFFFFFFFu) << "the picture job stopped";
    EXPECT_EQ(ready_after_, 0u) << "the speech player released";
}

TEST_F(ScreenFrames, TheBackButtonFadesOutAndTheFrameAnswersLeftOnceTheFadeEnds) {
    // Back pressed while browsing, once the intro is over.
    script_pads(pad_at({{20, EntryScreenFrameData::back_button}}));
    run_screen(60);
    ASSERT_FALSE(results_.empty());
    EXPECT_EQ(last_result(), X::result_left);
    expect_running_until_the_last();
    EXPECT_GT(results_.size(), 3u) << "the fade takes its frames";
    EXPECT_EQ(std::count(names_.begin(), names_.end(), "ovl1_func_800A519C"), 1) << "the fade starts once";
    EXPECT_EQ(names_.back(), "ovl1_func_800A35F4");
}

// A once in browsing opens the details view; A again there confirms:
// the picture fades out first, then the screen fade runs, and only when it
// is over does the frame answer the entry current then.
TEST_F(ScreenFrames, AChoiceGoesThroughTheDetailsViewAndAnswersTheEntryOnceBothFadesEnd) {
    script_pads(pad_at({{20, a_button}, {50, a_button}}));
    run_screen(200);
    EXPECT_EQ(last_result(), 1u) << "the entry the set-up opened on";
    expect_running_until_the_last();
    EXPECT_EQ(phase_path(), (std::vector<std::uint32_t>{X::phase_intro, X::phase_browsing, X::phase_details, X::phase_leaving}));
    EXPECT_FLOAT_EQ(picture_level_, 0.0f) << "the picture faded out";
    EXPECT_FLOAT_EQ(fade_timer_, 1.0f) << "to its end";
    EXPECT_EQ(std::count(names_.begin(), names_.end(), "ovl1_func_800A519C"), 1) << "the screen fade starts once";
    EXPECT_TRUE(posted_.empty()) << "the confirmation's fade-out asks for no picture";
    EXPECT_FLOAT_EQ(level_at_screen_fade_, 0.0f) << "the screen fade begins once the picture is out, not before";
    ASSERT_FALSE(names_.empty());
    EXPECT_EQ(names_.back(), "ovl1_func_800A35F4");
    EXPECT_EQ(job_after_, 0xFFFFFFFFu);
}

// One frame's own steps in their order, in browsing: the frame step, the
// controller's tables, the running time, the sub-steps, both cross-fades,
// the arrows, the animation and the beams, the draw, B, the screen fade.
TEST_F(ScreenFrames, AFrameRunsItsStepsInOrder) {
    run_screen(30);
    ASSERT_EQ(results_.size(), 30u);
    ASSERT_EQ(phases_.back(), X::phase_browsing);
    const std::initializer_list<std::string_view> steps = {
        "ovl1_func_800BD404", "func_80003724",      "func_8006E830",      "func_8001277C",      "ovl1_func_800A2C78",
        "ovl1_func_800A072C", "ovl1_func_800A187C", "ovl1_func_800A3650", "func_80078874",      "ovl1_func_800A3014",
        "ovl1_func_800A197C", "ovl1_func_800A11D0", "func_800097C4",      "func_80058EA8",      "func_80011394",
        "func_80009E3C",      "func_8000A3A8",      "ovl1_func_800A16D8", "ovl1_func_800A52BC"};
    // The last frame's calls.
    std::size_t from = 0;
    for (std::size_t k = 0; k < calls_.size(); ++k)
        if (calls_[k].name == "ovl1_func_800A0440") from = k;
    std::vector<std::string> got;
    std::vector<translated::testing::RecordedCall> fades;
    for (std::size_t k = from + 1; k < calls_.size() && calls_[k].name != "ovl1_func_800A35F4"; ++k)
        for (std::string_view n : steps)
            if (calls_[k].name == n) {
                got.emplace_back(n);
                if (n == "func_80078874") fades.push_back(calls_[k]);
            }
    std::vector<std::string> expected(steps.begin(), steps.end());
    expected.insert(expected.begin() + 8, "func_80078874");  // both cross-fades
    EXPECT_EQ(got, expected);
    // The name's cross-fade then the prompt's, at the intro's progress (1
    // once it is over) by the frame step the screen kept.
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[0].a[0], name_fade_);
    EXPECT_EQ(fades[1].a[0], prompt_fade_);
    for (const auto& c : fades) {
        EXPECT_EQ(c.a[1], std::bit_cast<std::uint32_t>(1.0f));
        EXPECT_EQ(c.a[2], std::bit_cast<std::uint32_t>(step_));
    }
    ASSERT_TRUE(std::all_of(std::begin(instances_), std::end(instances_), [](std::uint32_t i) { return i != 0; }))
        << "the set-up made every model";
    expect_drawn({0, 2, 1, 3});
}

// A model the set-up could not make (model 2, of the second pair) is left
// out of every frame: the intro's and the leaving's node flags go to its
// partner alone, and the others are drawn as before.
class FramesWithoutAModel : public ScreenFrames {
protected:
    std::vector<std::string> models() const override { return {"xabc", "xcab", "xzz", "xabc"}; }
};

TEST_F(FramesWithoutAModel, RunFromTheIntroToTheChoiceWithTheOthers) {
    script_pads(pad_at({{20, a_button}, {50, a_button}}));
    run_screen(200);
    EXPECT_EQ(last_result(), 1u);
    EXPECT_EQ(phase_path(), (std::vector<std::uint32_t>{X::phase_intro, X::phase_browsing, X::phase_details, X::phase_leaving}));
    EXPECT_EQ(instances_[2], 0u);
    std::size_t flagged = 0;
    for (const auto& c : calls_)
        if (c.name == "func_80050DC0" && (c.a[0] == instances_[3] || c.a[0] == 0)) {
            EXPECT_EQ(c.a[0], instances_[3]);
            ++flagged;
        }
    EXPECT_GE(flagged, 2u) << "the intro's flag and the leaving's";
    expect_drawn({0, 1, 3});
}

// Four entries whose pictures are flat colours, browsed by the pad: right
// twice, the second while the first change still fades out, then left
// once, then the choice.
class BrowsedFrames : public ScreenFrames {
protected:
    static constexpr std::uint8_t colours[2][3] = {{200, 40, 40}, {30, 180, 60}};  // entries 2 and 3

    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = ScreenFrames::pictures();
        for (std::uint32_t i = 2; i < 4; ++i) {
            picture_test::Image image{64, 48, 3, {}};
            for (std::uint32_t p = 0; p < image.width * image.height; ++p)
                for (std::uint32_t c = 0; c < 3; ++c) image.pixels.push_back(colours[i - 2][c]);
            jpegs_[i - 2] = picture_test::cjpeg(image, "-quality 95");
            files.push_back({"pics/e" + std::to_string(i) + ".jpg", jpegs_[i - 2]});
        }
        return files;
    }

    // Every texel of the shown picture's textures within the dither's
    // reach of libjpeg's colour of entry i's file.
    void expect_picture(std::uint32_t i) {
        const picture_test::Decoded d = picture_test::decode(jpegs_[i - 2], false);
        ASSERT_TRUE(d.ok) << d.error;
        const int reference[3] = {d.rgb.at(0, 0, 0), d.rgb.at(0, 0, 1), d.rgb.at(0, 0, 2)};
        const std::vector<std::uint16_t> ids = descriptor_ids(read_u32(X::picture));
        ASSERT_FALSE(ids.empty());
        ASSERT_EQ(ids.size(), 3u) << "one tile across, three down";
        for (std::uint32_t tile = 0; tile < ids.size(); ++tile) {
            const std::uint16_t id = ids[tile];
            // Through the tables the graphics set-up of the fonts left in
            // use, not the fixture's first ones.
            const std::uint32_t slot = read_u32(texture_slots) + TextureSlot::size * id;
            const std::uint32_t r = read_u32(texture_image_records) + TextureImageRecord::size * read_u16(slot + TextureSlot::record);
            ASSERT_EQ(read_u16(r + TextureImageRecord::width), 64u);
            ASSERT_EQ(read_u16(r + TextureImageRecord::height), 20u);
            const picture_test::Bytes t = read_bytes(read_u32(r + TextureImageRecord::data_address), 2 * 64 * 20);
            // The last tile's rows below the picture's 48 are not its.
            const std::size_t rows = std::min<std::size_t>(20, 48 - 20 * tile);
            const std::string what = "tile " + std::to_string(tile);
            entry_screen_test::expect_texels_near(t, 64 * rows, reference, what.c_str());
        }
    }

    picture_test::Bytes jpegs_[2];
};

TEST_F(BrowsedFrames, RightTwiceLeftOnceThenTheChoiceAnswersTheEntryShown) {
    picture_rate = 4.0f;  // a quarter of a second out, as long in
    script_pads(pad_at({{20, right}, {22, right}, {120, left}, {230, a_button}, {270, a_button}}));
    before_tear_down_ = [&] { expect_picture(2); };
    run_screen(500, 0x2, 0xF);
    EXPECT_EQ(last_result(), 2u);
    expect_running_until_the_last();
    // The first change's fade-out ended on entry 3: entry 2 was never
    // asked for on the way; then left asked for entry 2.
    EXPECT_EQ(posted_, (std::vector<std::string>{"e3.jpg", "e2.jpg"}));
    EXPECT_EQ(std::count(names_.begin(), names_.end(), "ovl1_func_800A519C"), 1);
}

}  // namespace
