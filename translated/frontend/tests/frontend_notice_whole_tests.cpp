// The timed notice before the first main menu run whole over the fixture
// cartridge and the real frame cycle, with buttons pressed all along: its
// set-up in order with the lines of the table the television standard
// picks, 13 of them or 14 with the expanded memory; the screen lasting the
// fade-in, its display time and the fade-out; one drawing pass a frame into
// the front chain; the model drawn only with the expanded memory, while its
// scale is above its threshold; the tear-down in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/frontend_text_screen.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/text_screen.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using N = TimedNotice;

constexpr float display_time = frontend_test::notice_display_time, expanded_display_time = frontend_test::notice_expanded_display_time;

struct NoticeCase {
    const char* name;
    bool expanded, pal;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeWhole : public frontend_test::WholeScreenTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
    // Group 9's font; the model is the writer's "abc".
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files({});
        files.push_back(frontend_test::group_font_file());
        return files;
    }

    void plant_screen(bool expanded, bool pal) { frontend_test::plant_notice(rdram, texts_, expanded, pal); }
};

TEST_P(NoticeWhole, LastsItsFadesAndDisplayTimeWhateverThePadsAndDrawsTheModelOnlyWithTheExpandedMemory) {
    const NoticeCase& c = GetParam();
    float screen_time = 0.0f;
    // A, B, Start and the C buttons pressed and released all along.
    script_pads({0x8000, 0, 0x4000, 0, 0x1000, 0, 0x000F, 0});
    run_whole([&] { plant_text_screen_data(), plant_screen(c.expanded, c.pal); }, [&] { call_v0(ovl1_func_800B966C, {0}); },
              [&] { screen_time = read_float(FrontendScene::screen_time); }, "ovl1_func_800B9B6C", "func_8000A2A4");

    // The set-up in its order, before the first frame.
    const std::size_t first = first_frame();
    ASSERT_LT(first, calls_.size()) << "the screen ran frames";
    const std::vector<std::string_view> steps = {"ovl1_func_800B9B6C", "func_80077130", "ovl1_func_800B9C60", "func_8004DBE0",
                                                 "func_8004DCEC",      "func_8004E714", "func_80050DC0",      "func_800166C8"};
    std::vector<std::string> set_up;
    std::vector<std::string> lines;
    std::uint32_t instance = 0;
    for (std::size_t k = 0; k < first; ++k) {
        for (std::string_view n : steps)
            if (calls_[k].name == n) set_up.push_back(calls_[k].name);
        if (calls_[k].name == "func_80079A70" && calls_[k].a[0] == N::group) lines.push_back(calls_[k].text_a1);
        if (calls_[k].name == "func_80050DC0" && instance == 0) instance = calls_[k].a[0];
    }
    EXPECT_EQ(set_up, std::vector<std::string>(steps.begin(), steps.end()));
    std::vector<std::string> expected_lines;
    for (std::uint32_t i = 0; i < (c.expanded ? N::line_count : N::standard_lines); ++i) expected_lines.push_back(frontend_test::notice_line(c.pal, i));
    EXPECT_EQ(lines, expected_lines);
    ASSERT_NE(instance, 0u) << "the model made";

    // Half a second in, D held, half a second out, each ended within a
    // frame's step: the angle grows by every frame's step.
    const float d = c.expanded ? expanded_display_time : display_time;
    EXPECT_GE(screen_time, 1.0f + d);
    EXPECT_LE(screen_time, 1.0f + d + 3.0f * frontend_test::step_upper);

    // One pass a frame, the last frame leaving before it; the front list's
    // chain in view +8 (empty once the lines are out), nothing behind; the model in the 3D chain only
    // with the expanded memory, never in the fade-in's first frame nor at
    // the fade-out's end.
    const std::size_t frames = count("ovl1_func_800BD404");
    ASSERT_EQ(passes_.size() + 1, frames);
    std::size_t drawn = 0;
    for (std::size_t p = 0; p < passes_.size(); ++p) {
        EXPECT_EQ(passes_[p].back, 0u) << p;
        if (passes_[p].root != 0) {
            EXPECT_EQ(passes_[p].root, instance + ModelInstance::parts) << p;
            ++drawn;
        }
    }
    EXPECT_NE(passes_[passes_.size() / 2].front, 0u) << "the lines in the front chain while they are held";
    if (c.expanded) {
        EXPECT_GT(drawn, 0u);
        EXPECT_EQ(passes_.front().root, 0u);
        EXPECT_EQ(passes_.back().root, 0u);
        // From the hold's first frame to the fade-out's half, unbroken.
        std::size_t runs = 0;
        for (std::size_t p = 1; p < passes_.size(); ++p) runs += passes_[p].root != 0 && passes_[p - 1].root == 0 ? 1 : 0;
        EXPECT_EQ(runs, 1u);
    } else {
        EXPECT_EQ(drawn, 0u);
    }

    // The tear-down after the last frame, in its order (the audio's idle
    // poll as often as it takes).
    const std::vector<std::string> all = names({"ovl1_func_800BD404", "func_8000A2A4", "func_8008DA98", "func_8008DAE0"});
    std::vector<std::string> tail;
    for (auto n = std::find(all.rbegin(), all.rend(), "ovl1_func_800BD404").base(); n != all.end(); ++n)
        if (tail.empty() || tail.back() != *n) tail.push_back(*n);
    EXPECT_EQ(tail, (std::vector<std::string>{"func_8000A2A4", "func_8008DA98", "func_8008DAE0"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoticeWhole,
                         ::testing::Values(NoticeCase{"Standard", false, false}, NoticeCase{"ExpandedMemory", true, false},
                                           NoticeCase{"Pal", false, true}),
                         [](const ::testing::TestParamInfo<NoticeCase>& i) { return std::string(i.param.name); });

}  // namespace
