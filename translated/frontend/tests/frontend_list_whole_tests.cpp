// The front end's mission list routine over the real selection screen, run
// whole on a game thread over the selection screen's fixture cartridge and
// the real frame cycle with a display thread: the missions it offers from
// the progress words, the choice it keeps and the cancel that keeps the
// selection, and the mission bytes a damaged save may hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "entry_screen/tests/entry_screen_frame_data.h"
#include "entry_screen/tests/entry_screen_setup_fixture.h"
#include "frontend/frontend.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "records/entry_screen.h"
#include "records/frame_cycle.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using frontend_test::code_word;
using frontend_test::list_result;
using frontend_test::reached;
using frontend_test::selection;
using frontend_test::unlock_word;

constexpr std::uint32_t a_button = 0x8000, b_button = 0x4000;
constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;

using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<entry_screen_test::SetUpScreen>>;

class ListWhole : public Frames {
protected:
    // The pictures of every entry a test opens the list on.
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = SetUpScreen::pictures();
        for (std::uint32_t e : {0u, 3u, 12u, 15u, 18u})
            for (auto& f : entry_screen_test::entry_picture_files(e)) files.push_back(std::move(f));
        return files;
    }

    void SetUp() override {
        SetUpScreen::SetUp();
        write_float(FrameStepLimits::rounding_fraction, frontend_test::step_fraction);
        write_float(FrameStepLimits::lower, frontend_test::step_lower);
        write_float(FrameStepLimits::upper, frontend_test::step_upper);
    }

    // A choice: A on the 20th frame (the details), A on the 50th (the entry
    // shown); a cancel: B on the 20th.
    static std::vector<std::uint32_t> choice() {
        std::vector<std::uint32_t> pads(52, 0);
        pads[20] = pads[50] = a_button;
        return pads;
    }
    static std::vector<std::uint32_t> cancel() {
        std::vector<std::uint32_t> pads(22, 0);
        pads[20] = b_button;
        return pads;
    }

    // The list routine from its call to its answer on the game thread, its
    // screen's pace quick enough at a frame step of 1/120 to 4/120 s that a
    // few hundred frames take it through the intro, the details and the
    // picture's fade; the arguments its screen's set-up was given.
    std::uint32_t run_list(std::vector<std::uint32_t> pads, std::uint32_t fields = GameProgress::address) {
        script_pads(std::move(pads));
        std::uint32_t answer = 0xDEAD;
        run_with_files([&] {
            plant_frame_cycle();
            start_display(true);  // the picture job has its turns
            set_up_textures();
            plant_font_loading();
            thread_pool(800);
            plant_fade(fade_picture, fade_sprite);
            entry_screen_test::plant_quick_constants(rdram);
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            answer = call_v0(ovl1_func_800BCB20, {fields, 0});
            recorder.trace(false);
            const auto set_up = recorder.named({"ovl1_func_8009FCE0"});
            ASSERT_EQ(set_up.size(), 1u);
            for (int i = 0; i < 4; ++i) built_[i] = set_up[0].a[i];
        });
        return answer;
    }

    std::uint32_t built_[4] = {};
};

struct Offer {
    std::uint32_t count, unlocks, codes, selection, last;
};
void PrintTo(const Offer& c, std::ostream* os) {
    *os << "count " << c.count << " unlocks 0x" << std::hex << c.unlocks << " codes 0x" << c.codes << std::dec << " selection "
        << c.selection;
}

class MissionList : public ListWhole, public ::testing::WithParamInterface<Offer> {};

TEST_P(MissionList, OffersMissionsUpToTheLastReachedOrExtended) {
    const Offer& c = GetParam();
    write_u8(reached, static_cast<std::uint8_t>(c.count));
    write_u32(unlock_word, c.unlocks);
    write_u32(code_word, c.codes);
    write_u8(selection, static_cast<std::uint8_t>(c.selection));
    EXPECT_EQ(run_list(cancel()), 0u) << "B leaves the list";
    const std::uint32_t cursor = c.selection < c.last ? c.selection : c.last;
    EXPECT_EQ(built_[1], 1u << cursor);
    EXPECT_EQ(built_[2], (1u << (c.last + 1)) - 1);
    EXPECT_EQ(built_[3], cursor);
    EXPECT_EQ(read_u8(selection), c.selection) << "a cancel keeps the selection";
}

INSTANTIATE_TEST_SUITE_P(Offers, MissionList,
                         ::testing::Values(Offer{3, 0, 0, 1, 3},
                                           Offer{3, 0, 0, 9, 3},  // the cursor is the smaller of the two
                                           Offer{20, 0, 0, 17, 15}, Offer{16, 0, 0, 0, 15},
                                           Offer{2, 0, code_full_list, 0, 15}, Offer{2, unlock_list_16, 0, 0, 16},
                                           Offer{2, 0, code_list_16, 0, 16}, Offer{2, unlock_list_17, 0, 0, 17},
                                           Offer{2, 0, code_list_17, 0, 17}, Offer{2, unlock_list_16 | unlock_list_18, 0, 18, 18},
                                           Offer{2, 0, code_list_18 | code_list_16, 0, 18},
                                           Offer{2, unlock_list_16, code_list_17, 0, 17}));  // later rules win

TEST_F(ListWhole, AChosenMissionIsTheSelectionAndClearsTheListResult) {
    write_u8(reached, 19);
    write_u8(selection, 12);
    write_u8(list_result, 3);
    EXPECT_EQ(run_list(choice()), 1u);
    EXPECT_EQ(read_u8(selection), 12u) << "the entry the list opened on";
    EXPECT_EQ(read_u8(list_result), 0u);
}

TEST_F(ListWhole, ACancelledListKeepsTheSelection) {
    write_u8(reached, 6);
    write_u8(selection, 3);
    write_u8(list_result, 3);
    EXPECT_EQ(run_list(cancel()), 0u);
    EXPECT_EQ(read_u8(selection), 3u);
    EXPECT_EQ(read_u8(list_result), 3u);
}

// Mission counts a damaged save may hold, with a selection byte past every
// entry: the list opens on its last entry and its choice is stored.
class MissionBytes : public ListWhole, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(MissionBytes, AboveTheTableRunCleanThroughTheList) {
    const std::uint32_t count = GetParam();
    write_u8(reached, static_cast<std::uint8_t>(count));
    write_u8(selection, 0xFF);
    EXPECT_EQ(run_list(choice()), 1u) << "count " << count;
    const std::uint32_t last = count == 0 ? 0 : 15;
    EXPECT_EQ(built_[3], last);
    EXPECT_EQ(read_u8(selection), last) << "the entry chosen";
}

INSTANTIATE_TEST_SUITE_P(Counts, MissionBytes, ::testing::Values(0u, 19u, 255u));

// A choice whose fields lie outside memory stops after the screen, naming
// the list routine.
using ListWholeDeathTest = ListWhole;

TEST_F(ListWholeDeathTest, AChoiceWithTheFieldsOutsideMemoryStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_u8(reached, 6);
    write_u8(selection, 3);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run_list(choice(), 0);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800BCB20: record outside RDRAM at 0x00000000");
}

}  // namespace
