#pragma once
// The scripts' routines on the overlay-0 bench: the scripts' data planted,
// a level without named entries (every name the scripts hand on is
// missing), the speech queue open and empty, and the mission as its set-up
// leaves it before the script's own set-up.
#include <gtest/gtest.h>

#include <cstdint>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "mission_frame/mission_frame.h"
#include "mission_scripts/tests/script_fixture.h"

namespace mission_scripts_test {

class ScriptBench : public translated::testing::MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        plant_script_data(rdram);
        translated::testing::write_mission_level(rdram, scratch_start, {});
        fresh_mission();
    }
    void fresh_mission() {
        open_speech(rdram);
        call_game(ovl0_func_800EBCF4);
        clear_mission(rdram);
    }
    // A routine as the lookup finds it, with no arguments set.
    void call_at(std::uint32_t routine) {
        set_args({});
        call_game_at(routine);
    }
    // A per-frame routine as the loop calls it, with the frame time.
    void per_frame(GeneratedFunction* routine, float dt = 1.0f / 60) {
        set_args({});
        mips::set_fpr_s(&ctx, 12, dt);
        call_game(routine);
        EXPECT_EQ(v0(), 0u);
    }
    // The request bits raised.
    std::uint32_t requests() const { return read_u32(CameraGlobals::mission_event_flags); }
};

}  // namespace mission_scripts_test
