// The text screen after the ending run whole over the fixture cartridge and
// the real frame cycle: its set-up in order, two pages of text (the second
// the last), the music begun once after its delay, both drawing passes of
// every frame into the view's front chain with the back chain as set up,
// the fade to black, and the tear-down in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/frontend_text_screen.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/text_screen.h"

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using T = TextScreen;
using D = TextPageData;

constexpr float level_start = frontend_test::text_level_start, music_delay = frontend_test::text_music_delay;

class TextScreenWhole : public frontend_test::WholeScreenTest {
protected:
    // Group 9's font, the backdrop and the curtain.
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files({});
        for (auto& f : frontend_test::text_screen_files()) files.push_back(std::move(f));
        return files;
    }

    // The screen from its set-up to its return, `after` while the game
    // thread still runs.
    void run_screen(const std::function<void()>& plant) {
        run_whole([&] { plant_text_screen_data(), plant(); }, [&] { call_v0(ovl1_func_800B8098, {0}); }, after_,
                  "ovl1_func_800B8530", "func_8000A2A4");
    }
    std::function<void()> after_ = [] {};

    void plant_screen(const std::string& text = "#s0AB##x#s0BC#q##x") { frontend_test::plant_text_screen(rdram, texts_, text); }
};

TEST_F(TextScreenWhole, RunsFromItsSetUpThroughBothPagesAndTheFadeToItsTearDown) {
    std::uint32_t backdrop = 0, curtain = 0, front = 0, back = 0, done = 0;
    after_ = [&] {
        backdrop = read_u32(read_u32(T::backdrop) + PictureDescriptor::sprite);
        curtain = read_u32(T::curtain);
        front = read_u32(FrontendScene::list);
        back = read_u32(FrontendScene::second_list);
        done = read_u8(T::text_done);
    };
    // Buttons do not end the screen.
    script_pads({0x8000, 0x4000, 0x1000, 0});
    run_screen([&] { plant_screen(); });

    // The set-up in its order, before the first frame.
    const std::size_t first = first_frame();
    ASSERT_LT(first, calls_.size()) << "the screen ran frames";
    const std::vector<std::string_view> set_up_steps = {"ovl1_func_800B8530", "ovl1_func_800A4FE8", "ovl1_func_800A4C2C",
                                                        "ovl1_func_800A4E04", "ovl1_func_800BB6A0", "func_8005B368",
                                                        "func_8005AFCC",      "ovl1_func_800A3E80", "ovl1_func_800BC084",
                                                        "func_80077130"};
    std::vector<std::string> set_up;
    for (std::size_t k = 0; k < first; ++k)
        for (std::string_view n : set_up_steps)
            if (calls_[k].name == n) set_up.push_back(calls_[k].name);
    EXPECT_EQ(set_up, std::vector<std::string>(set_up_steps.begin(), set_up_steps.end()));

    // Both pages were read, the last one held: the screen faded out once
    // and the music began once, with the screen's bank and file.
    EXPECT_EQ(done, 1u);
    std::vector<std::string> lines;
    for (const RecordedCall& c : named("func_80079A70"))
        if (c.a[0] == D::group) lines.push_back(c.text_a1);
    EXPECT_EQ(lines, (std::vector<std::string>{"AB", "BC"})) << "each page's line laid out once, in turn";
    EXPECT_EQ(count("ovl1_func_800A519C"), 1u);
    const std::vector<RecordedCall> music = named("func_800847E8");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].a[0], T::sound_bank);
    EXPECT_EQ(music[0].a[1], T::music_file);
    const std::vector<RecordedCall> outs = named("func_8007DF44");
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].a[1], T::music_fade);

    // Every frame: two passes, the front list's chain then the back
    // list's in view +8, the back chain (+0xC) as the set-up left it.
    const std::size_t frames = count("ovl1_func_800BD404");
    EXPECT_GE(frames, 10u);
    ASSERT_EQ(passes_.size() % 2, 0u);
    EXPECT_EQ(passes_.size() / 2 + 1, frames) << "the last frame leaves before drawing";
    bool curtain_drawn = false;
    for (std::size_t p = 0; p < passes_.size(); ++p) {
        EXPECT_EQ(passes_[p].back, 0u) << p;
        const std::vector<std::uint32_t> c = chain(passes_[p].front);
        if (p % 2 == 0) {
            EXPECT_NE(std::find(c.begin(), c.end(), backdrop), c.end()) << "the backdrop in the front pass " << p;
        } else {
            EXPECT_EQ(std::find(c.begin(), c.end(), backdrop), c.end()) << p;
            curtain_drawn |= std::find(c.begin(), c.end(), curtain) != c.end();
        }
    }
    EXPECT_TRUE(curtain_drawn) << "the curtain in the back pass while the screen opens";
    EXPECT_NE(front, back);

    // The tear-down after the last frame, in its order.
    const std::vector<std::string> tail = names({"func_8000A2A4", "ovl1_func_800A53C8", "ovl1_func_800A5030", "func_8008DA98",
                                                 "func_8008DFAC"});
    EXPECT_EQ(tail, (std::vector<std::string>{"func_8000A2A4", "ovl1_func_800A53C8", "ovl1_func_800A5030", "func_8008DA98",
                                              "func_8008DFAC"}));
    EXPECT_GE(count("func_8008DAE0"), 1u);
    EXPECT_EQ(read_u32(PictureGlobals::job_id), 0xFFFFFFFFu) << "the picture job stopped";
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u) << "the fade's element removed";
}

// A scroll part before the last page: its buffers come from the heap when
// the page begins, its rows and headings are laid out while they pass the
// band, and '~' gives every buffer back before the last page is read.
TEST_F(TextScreenWhole, AScrollPartTakesItsBuffersAndGivesThemBackBeforeTheLastPage) {
    std::vector<std::uint32_t> buffers;
    after_ = [&] {
        const std::vector<RecordedCall> made = named("ovl1_func_800BC158");
        ASSERT_EQ(made.size(), 1u);
        for (std::uint32_t i = 0; i < TextPageRecord::buffer_count; ++i) buffers.push_back(read_u32(made[0].a[0] + TextPageRecord::buffer(i)));
    };
    run_screen([&] { plant_screen("#m1\nAB\tCD\n#EF\nBA\tDC\nAA\n\n\n\n~#s0BC#q##x"); });
    ASSERT_EQ(buffers.size(), TextPageRecord::buffer_count);
    EXPECT_EQ(read_u8(T::text_done), 1u);
    // Every buffer given back by the scroll's end (the blocks may serve
    // again later), before the last page's line.
    std::size_t freed_at = 0, last_line_at = 0;
    std::vector<std::uint32_t> freed;
    for (std::size_t k = 0; k < calls_.size(); ++k) {
        if (calls_[k].name == "ovl1_func_800BC1FC") freed_at = k;
        if (freed_at != 0 && calls_[k].name == "func_8000227C" && freed.size() < TextPageRecord::buffer_count)
            freed.push_back(calls_[k].a[0]);
        if (calls_[k].name == "func_80079A70" && calls_[k].a[0] == D::group && calls_[k].text_a1 == "BC") last_line_at = k;
    }
    ASSERT_NE(freed_at, 0u) << "the scroll ended";
    EXPECT_GT(last_line_at, freed_at);
    for (std::uint32_t b : buffers) {
        EXPECT_NE(b, 0u);
        EXPECT_EQ(std::count(freed.begin(), freed.end(), b), 1) << std::hex << b;
    }
    // The columns' and the heading's texts were laid out on the way.
    std::vector<std::string> texts;
    for (const RecordedCall& c : named("func_80079A70"))
        if (c.a[0] == D::group && std::find(texts.begin(), texts.end(), c.text_a1) == texts.end()) texts.push_back(c.text_a1);
    for (const char* t : {"EF", "BC"}) EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_EQ(count("ovl1_func_800A519C"), 1u);
}

}  // namespace
