// The cutscene overlay's entry as the main loop calls it: the boot, the
// title cutscene played whole, the menu's mission and its cutscene played
// whole before it, with only the overlay's later routines stood in. Each
// gives the caller's display record and flags back, marks itself seen and
// reaches nothing of the missions overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cutscene/tests/cutscene_loop_fixture.h"

namespace {

using namespace cutscene_test;
TEST_F(CutsceneInTheMainLoop, TheTitleAndTheMissionsCutscenesPlayWholeAndTheLoopGoesOn) {
    front_end = {[](Loop& t) { t.open_game(); },
                 [](Loop& t) {
                     t.write_u8(game_mission_index, 1);
                     t.write_u8(main_loop_test::tries, 3);
                 },
                 {}};
    results = {0};
    front_end_limit = 3;
    run_loop();

    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0].id, cutscene_opening);
    EXPECT_EQ(played_[1].id, 1u);
    for (const Played& p : played_) {
        SCOPED_TRACE(p.id);
        // 20 frames to the end, then one to opacity and seven opaque.
        EXPECT_GE(p.frames, 20u);
        EXPECT_LE(p.frames, 40u);
        EXPECT_EQ(p.active_at_end, 0u);
        EXPECT_EQ(p.display_after, p.display_before);
    }
    EXPECT_TRUE(ovl0_reached_.empty()) << ::testing::PrintToString(ovl0_reached_);
    EXPECT_TRUE(seen(seen_opening));
    EXPECT_TRUE(seen(1 + seen_before));
    EXPECT_EQ(read_u8(game_cutscene_active), 0u);
    const std::vector<std::string> names = [&] {
        std::vector<std::string> out;
        for (const auto& c : loop_stand_ins().log()) out.push_back(c.name);
        return out;
    }();
    EXPECT_NE(std::find(names.begin(), names.end(), "FRAME"), names.end()) << "the loop went on to the mission";
}

}  // namespace
