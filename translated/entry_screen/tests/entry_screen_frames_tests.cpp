// The selection screen run whole for a few frames on a game thread over the
// fixture cartridge and the real frame cycle with a display thread: its
// set-up, its frame step frame after frame while it keeps running, and its
// tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "display_list/tests/display_list_support.h"
#include "entry_screen/tests/entry_screen_setup_fixture.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/pictures.h"
#include "records/speech.h"

namespace {

using namespace translated::records;
using X = EntryScreen;

using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;
constexpr int frame_count = 5;
constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;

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

    // On the game thread after the file system's start: the frame cycle's
    // records, the display, the set-up (whose loaders thread a pool of their
    // own, too small for frames: the frame cycle's again), then `frames`
    // frame steps and the tear-down.
    void run_screen(int frames, bool until_left = false) {
        run_with_files([&] {
            plant_frame_cycle();
            start_display();
            set_up(0);  // on the scripted pad
            thread_pool(800);
            plant_fade(fade_picture, fade_sprite);
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            for (int f = 0; f < frames; ++f) {
                results_.push_back(call_v0(ovl1_func_800A0440, {}));
                if (until_left && (results_.back() & 0xFFFFFFu) != X::result_running) break;
            }
            call_v0(ovl1_func_800A35F4, {});
            recorder.trace(false);
            for (const auto& c : recorder.named({"ovl1_func_800BD404", "func_80011394", "func_80009E3C", "func_8000A3A8",
                                                  "ovl1_func_800A519C", "ovl1_func_800A35F4"}))
                names_.push_back(c.name);
            job_after_ = read_u32(PictureGlobals::job_id);
            ready_after_ = read_u8(SpeechPlayer::ready);
        });
    }

    std::vector<std::uint32_t> results_;
    std::vector<std::string> names_;
    std::uint32_t job_after_ = 0, ready_after_ = 1;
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
    // Back pressed on the third frame.
    script_pads({0, 0, EntryScreenFrameData::back_button});
    run_screen(60, true);
    ASSERT_FALSE(results_.empty());
    EXPECT_EQ(results_.back() & 0xFFFFFFu, X::result_left);
    for (std::size_t f = 0; f + 1 < results_.size(); ++f) EXPECT_EQ(results_[f] & 0xFFFFFFu, X::result_running) << f;
    EXPECT_GT(results_.size(), 3u) << "the fade takes its frames";
    EXPECT_EQ(std::count(names_.begin(), names_.end(), "ovl1_func_800A519C"), 1) << "the fade starts once";
    EXPECT_EQ(names_.back(), "ovl1_func_800A35F4");
}

}  // namespace
