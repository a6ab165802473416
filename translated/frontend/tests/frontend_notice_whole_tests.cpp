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

constexpr float display_time = 0.25f, expanded_display_time = 0.375f;

struct NoticeCase {
    const char* name;
    bool expanded, pal;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeWhole : public frontend_test::WholeScreenTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
    // Group 9's font; the model is the writer's "abc".
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = screen_files({});
        files.push_back(group_font_file());
        return files;
    }

    // Line i of a table: its own text of the font's letters.
    static std::string line_text(bool pal, std::uint32_t i) {
        std::string t(1 + i % 3, static_cast<char>('A' + i % 3));
        return t + (pal ? "C" : "B");
    }

    // The screen's data: both line tables, their sizes, places and colours,
    // the model's names, and the swing and fade constants: the lines take
    // half a second to fade in, as long to fade out; the model, without a
    // swing, shows at twice its size against a threshold of 1, so in the
    // fade-out only while the level is above a half.
    void plant_screen(bool expanded, bool pal) {
        write_u8(expanded_memory_flag, expanded ? 1 : 0);
        write_u8(tv_index, pal ? 1 : 0);
        for (std::uint32_t i = 0; i < N::line_count; ++i) {
            write_u32(N::lines + 4 * i, plant_text(line_text(false, i)));
            write_u32(N::pal_lines + 4 * i, plant_text(line_text(true, i)));
            write_float(N::sizes + 4 * i, 1.0f);
        }
        for (std::uint32_t i = 0; i < N::line_count + 1; ++i) write_u16(N::base_y + 2 * i, static_cast<std::uint16_t>(300 - 20 * i));
        for (std::uint32_t c = 0; c < 3; ++c) {
            write_u8(N::colour + c, static_cast<std::uint8_t>(100 + c));
            write_u8(N::other_colour + c, static_cast<std::uint8_t>(150 + c));
        }
        write_cstring(N::model_asset, "ships/abc");
        write_cstring(N::model_name, "abc");
        const std::pair<std::uint32_t, float> constants[] = {
            {N::amplitude, 1.0f},         {N::display_time, display_time}, {N::expanded_display_time, expanded_display_time},
            {N::level_top, 1.0f},         {N::alpha_in, 255.0f},           {N::level_held, 1.0f},
            {N::alpha_out, 255.0f},       {N::swing_rate, 1.0f},           {N::swing_scale, 0.0f},
            {N::swing_base, 1.0f},        {N::grow_from, 50.0f},           {N::grow_to, 60.0f},
            {N::grow_scale, 0.5f},        {N::grow_base, 0.25f},           {N::model_scale, 2.0f},
            {N::model_shown, 1.0f},       {N::turn_rate, 1.0f},            {N::turn_scale, 0.0f},
            {N::turn_base, 0.0f},         {N::view_values, 0.75f},         {N::view_values + 4, 4.0f},
            {N::view_values + 8, 3000.0f},
        };
        for (const auto& [at, v] : constants) write_float(at, v);
    }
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
    for (std::uint32_t i = 0; i < (c.expanded ? N::line_count : N::standard_lines); ++i) expected_lines.push_back(line_text(c.pal, i));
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
