// The outcome screen called straight from the front end's loop: the real
// screen's frames, its grade save through the save writer it starts again,
// and the loop's leaving after it.
#include <gtest/gtest.h>

#include "frontend/tests/frontend_cycle_fixture.h"
#include "frontend/tests/outcome_whole_data.h"

namespace {

using namespace frontend_cycle_test;

// The outcome screen runs for real, over its files in the front end's
// archive and its data planted as the overlay holds it; A is pressed on
// every second frame from its 30th on, through the title, the texts and
// the results.
class FrontendOutcome : public FrontendCycleTest {
protected:
    static constexpr std::uint32_t mission = 7, speech_name = 0x805A9000u;

    std::vector<system_test::FixtureFile> screen_files() override {
        std::vector<system_test::FixtureFile> files = frontend_test::screen_files(frontend_test::outcome_groups);
        for (auto& f : frontend_test::outcome_files()) files.push_back(std::move(f));
        return files;
    }

    // The screen saves the grade it gives: over the save device, through
    // the writer it starts again below the display's priority.
    void SetUp() override {
        turns_from = OutcomeTexts::save_priority;
        FrontendCycleTest::SetUp();
        begin_saves();
    }
    void TearDown() override {
        end_saves();
        FrontendCycleTest::TearDown();
    }

    void plant_screens() override {
        start_controller_thread();
        plant_save_device();
        plant_font_loading();
        translated::testing::plant(rdram, display_list_test::frame_game_data());
        text_scene_test::plant_whole_engine_data(rdram);
        frontend_test::plant_common_data(rdram, FrontendScene::view_values, speech_name);
        plant_pictures();
        plant_fade_pace();
        frontend_test::plant_outcome_scene_data(rdram);
        frontend_test::plant_outcome_screen_data(rdram, {mission, 0, 0, 1000.0f});
        // No sound sets beside the front end's own: the screen's data slot
        // stays empty.
        translated::testing::plant(rdram, {{DataSlotKeys::table, 0xFFFFFFFFu, 4, "the key table's end"}});
        std::vector<std::uint32_t> pads(400, 0);
        for (std::size_t i = 30; i < pads.size(); i += 2) pads[i] = 0x8000;
        screen_pads.push_back({"ovl1_func_800B6588", pads});
    }
};

TEST_F(FrontendOutcome, TheOutcomeScreenIsHandedTheStatisticsTheMissionAndTheMode) {
    write_u8(selection, mission);
    watched = {"ovl1_func_800B6588", "ovl1_func_800BD404"};
    run_front_end(3, 2);
    EXPECT_EQ(path(), (std::vector<std::uint32_t>{3}));
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.front().name, "ovl1_func_800B6588");
    EXPECT_EQ(entered.front().a1, mission_statistics_record);
    EXPECT_EQ(entered.front().a2, mission);
    EXPECT_EQ(entered.front().a3, 2u);
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_GT(frames_of(cycles[0].screen), 30u) << "the screen ran its frames to the presses";
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE("copy " + std::to_string(copy));
        EXPECT_EQ(eeprom_copy(copy), read_bytes(SaveRecord::address, SaveRecord::size)) << "the grade saved as the record holds it";
    }
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::save_state), 0u) << "no failed write";
    expect_left_as_entered();
}

// Fifty outcome screens one after another, each saving its grade: each run
// leaves what the first left.
TEST_F(FrontendOutcome, FiftyOutcomeScreensLeaveWhatTheFirstLeft) {
    constexpr std::size_t runs = 50;
    watched = {"ovl1_func_800B6588", "ovl1_func_800BD404"};
    const std::vector<AfterRun> after = run_front_end_again(runs, 3, 2, [&] { write_u8(selection, mission); });
    EXPECT_EQ(path(), std::vector<std::uint32_t>(runs, 3));
    for (std::size_t c = 0; c < cycles.size(); ++c) EXPECT_GT(frames_of(cycles[c].screen), 30u) << "run " << c << " ran to the presses";
    expect_as_after_the_first(after, runs);
}

}  // namespace
