// The cutscene overlay's entry as the main loop calls it: the boot, the
// title cutscene played whole, the menu's mission and its cutscene played
// whole before it, with only the overlay's later routines stood in. Each
// gives the caller's display record and flags back, marks itself seen and
// reaches nothing of the missions overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cutscene/tests/cutscene_loop_fixture.h"

namespace {

using namespace cutscene_test;

// The progress record's bytes the player writes: the ending's and the
// running flags, the stage, the flags word, the volumes, the id, the
// after-mission flag, the scene task and the clock.
bool written_by_the_player(std::uint32_t address) {
    const auto in = [&](std::uint32_t at, std::uint32_t size) { return address >= at && address < at + size; };
    return in(game_cutscene_variant, 2) || in(game_mission_index, 1) || in(GameProgress::address + GameProgress::flags, 4) ||
           in(GameProgress::address + GameProgress::volumes, GameProgress::volume_count) || in(mission_number, 4) ||
           in(game_cutscene_after_mission, 1) || in(MissionFrame::view_task, 2) || in(game_clock, 4);
}

TEST_F(CutsceneInTheMainLoop, TheTitleAndTheMissionsCutscenesPlayWholeAndTheLoopGoesOn) {
    run_to_mission();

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
        ASSERT_EQ(p.progress_after.size(), ProgressRecord::size);
        for (std::uint32_t k = 0; k < ProgressRecord::size; ++k) {
            if (!written_by_the_player(ProgressRecord::address + k))
                EXPECT_EQ(p.progress_after[k], p.progress_before[k]) << "progress record byte +" << k;
        }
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

// The title cutscene twice in a row: the mission's call made into the
// title's as it enters.
class TitleTwice : public CutsceneInTheMainLoop {
protected:
    TitleTwice() { cutscene_files_ = {{cutscene_opening, cutscene_mode_special}}; }
};

TEST_F(TitleTwice, TheSecondLeavesTheHeapAsTheFirstDid) {
    during = [this](CutsceneInTheMainLoop&, std::string_view name) {
        if (name != "ovl2_play_cutscene_guess") return;
        ctx.r[mips::a0] = cutscene_opening;
        ctx.r[mips::a1] = cutscene_mode_special;
    };
    run_to_mission();
    ASSERT_EQ(played_.size(), 2u);
    ASSERT_TRUE(played_[0].heap_after && played_[1].heap_after);
    EXPECT_EQ(*played_[1].heap_after, *played_[0].heap_after);
}

}  // namespace
