// Script 12's proximity watch: the set-up's words, the target each pair of
// words 120 and 121 chooses, the watch off after byte 61's step, mode 0 at
// a countdown of exactly 0, and on the frame loop the player near, away
// for less than the keep, back and away for good: one mode 1, the
// countdown reloaded on the return, one mode 0 a keep after leaving.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"
#include "mission_scripts/tests/script_run.h"
#include "records/mission_core.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptTwelve;

// The near distance lies 100 inside the watch's range, so the tests do not depend on how the exact
// edge is treated.
constexpr float near = ScriptData::watch_range - 100.0f, away = ScriptData::far_distance;

// Runs single frames under a call recorder, so a test sees which target was measured and which
// mode was requested, not just the words left in memory.
class ScriptTwelve : public ScriptBench {
protected:
    // One per-frame call: the targets measured and the modes asked.
    void frame(std::vector<std::string>& targets, std::vector<std::uint32_t>& modes, float dt = 1.0f / 60) {
        // A new recorder for each frame, tracing only around the per-frame call, keeps set-up
        // calls and earlier frames out of the results. Results are appended to the caller's
        // vectors, which are not cleared here.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        per_frame(ovl0_func_800F892C, dt);
        recorder.trace(false);
        for (const translated::testing::RecordedCall& c : recorder.named({"ovl0_func_800B916C"})) targets.push_back(c.text_a0);
        for (const translated::testing::RecordedCall& c : recorder.named({"ovl0_func_800B962C"})) {
            EXPECT_EQ(c.text_a0, "siren");
            // The mode is the call's second argument; the first, checked above, is the name it
            // applies to.
            modes.push_back(c.a[1]);
        }
    }
};

TEST_F(ScriptTwelve, TheSetUpArmsTheWatchWithNoModeAsked) {
    // These three words get values opposite to the expected ones, so a set-up that skipped any of
    // them would fail.
    write_float(S::countdown, 3.0f);
    write_u32(S::mode_one, 1);
    write_u32(S::watch_active, 0);
    call_at(0x800F87E0);
    // Reading the bits rather than the float also rules out a negative zero, which would compare
    // equal to 0.0.
    EXPECT_EQ(read_u32(S::countdown), 0u) << "0.0 exactly";
    EXPECT_EQ(read_u32(S::mode_one), 0u);
    EXPECT_EQ(read_u32(S::watch_active), 1u);
    EXPECT_EQ(read_float(ShotGlobals::spare_float), ScriptData::script_twelve_float);
}

TEST_F(ScriptTwelve, WordsOneHundredTwentyAndTwentyOneChooseTheTarget) {
    struct Case {
        std::int32_t w120, w121;
        const char* target;
    };
    // Word 120 at 0 gives the buoy whatever word 121 holds. Otherwise word 121 at 0 gives the
    // wharf, and any other value tried gives the ferry. The negative values show that the tests
    // are against 0, not for being positive.
    for (const Case& k : {Case{0, 0, "buoy"}, Case{0, 5, "buoy"}, Case{1, 0, "wharf"}, Case{1, 1, "ferry"}, Case{-1, 2, "ferry"},
                          Case{7, -3, "ferry"}}) {
        // Each pair starts from a new mission, so no countdown or mode carries over from the case
        // before.
        fresh_mission();
        call_at(0x800F87E0);
        write_u32(MissionVariables::word_at(120), static_cast<std::uint32_t>(k.w120));
        write_u32(MissionVariables::word_at(121), static_cast<std::uint32_t>(k.w121));
        std::vector<std::string> targets;
        std::vector<std::uint32_t> modes;
        frame(targets, modes);
        EXPECT_EQ(targets, std::vector<std::string>{k.target}) << k.w120 << ", " << k.w121;
        EXPECT_TRUE(modes.empty()) << "a missing target is away";
    }
}

TEST_F(ScriptTwelve, ByteSixtyOnesStepStopsTheWatch) {
    call_at(0x800F87E0);
    // A missing target reads as this far away, so a near value here would make a watch that still
    // ran ask for mode 1. That gives the empty lists below their meaning.
    write_float(NamedObjectData::far_distance, near);
    call_at(0x800F8C08);
    EXPECT_EQ(read_u32(S::watch_active), 0u);
    EXPECT_EQ(read_u8(MissionVariables::byte_at(120)), 1u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), S::watch_end_camera);
    std::vector<std::string> targets;
    std::vector<std::uint32_t> modes;
    frame(targets, modes);
    EXPECT_TRUE(targets.empty()) << "the watch no longer measures";
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(read_u32(S::mode_one), 0u);
}

// A countdown run down to exactly 0 ends mode 1; one a hair above keeps it.
TEST_F(ScriptTwelve, ModeZeroAtACountdownOfZeroOrLess) {
    struct Case {
        float left, dt;
        bool ends;
    };
    // The third case leaves roughly 0.00000009 after the subtraction, still above 0, so mode 1
    // stays. The last shows that 0 with no time passed already ends it.
    for (const Case& k : {Case{0.25f, 0.25f, true}, Case{0.25f, 0.5f, true}, Case{0.2500001f, 0.25f, false}, Case{0.0f, 0.0f, true}}) {
        fresh_mission();
        call_at(0x800F87E0);
        // Mode 1 is placed by hand; the target is missing and therefore away, so the countdown
        // runs instead of being reloaded.
        write_u32(S::mode_one, 1);
        write_float(S::countdown, k.left);
        std::vector<std::string> targets;
        std::vector<std::uint32_t> modes;
        frame(targets, modes, k.dt);
        EXPECT_EQ(modes, k.ends ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{}) << k.left << " - " << k.dt;
        EXPECT_EQ(read_u32(S::mode_one), k.ends ? 0u : 1u);
        // The countdown is not clamped: 0.25 less 0.5 stays at -0.25.
        EXPECT_EQ(read_float(S::countdown), k.left - k.dt) << "the countdown is kept as it ran";
    }
}

class ScriptTwelveRun : public ScriptRun {};

TEST_F(ScriptTwelveRun, LeavingAndReturningBeforeTheCountdownEndsKeepsModeOne) {
    // Two frame lengths show that the timing follows elapsed time and not the number of frames.
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        effects.clear();
        // Negative values mean "not seen yet"; both are filled at most once per pass.
        float countdown_on_return = -1.0f, mode_dropped_at = -1.0f;
        each_frame = [&](float now) {
            // The player is near from 0.5 to 1.0 and from 1.5 to 2.0 seconds, so the absence
            // between them lasts half a second.
            const bool is_near = (now >= 0.5f && now < 1.0f) || (now >= 1.5f && now < 2.0f);
            write_float(NamedObjectData::far_distance, is_near ? near : away);
            // Sampled at 1.6 seconds, well inside the second stay, when the countdown should be
            // back at its full length.
            if (countdown_on_return < 0 && now >= 1.6f) countdown_on_return = read_float(S::countdown);
            // Records the first moment mode 1 is lost between the first arrival and shortly before
            // the expected end.
            if (now > 0.6f && now < 2.9f && read_u32(S::mode_one) != 1 && mode_dropped_at < 0) mode_dropped_at = now;
        };
        start(mission_twelve);
        const std::vector<Effect> all = drive(dt, 3.5f);
        const std::vector<Effect> modes = only(all, "sequence of siren");
        ASSERT_EQ(modes.size(), 2u) << "dt " << dt;
        EXPECT_EQ(modes[0].value, 1u);
        // The small margin allows for rounding in the summed frame times. The limits of two frames
        // are about 0.033 seconds at 60 frames a second and 0.067 at 30.
        EXPECT_GE(modes[0].at, 0.5f - 1e-4f) << "dt " << dt;
        EXPECT_LE(modes[0].at, 0.5f + 2 * dt) << "dt " << dt;
        EXPECT_EQ(modes[1].value, 0u);
        // The keep counts from 2.0, the end of the second stay. A countdown not reloaded on the
        // return would end earlier.
        EXPECT_GE(modes[1].at, 2.0f + ScriptData::watch_keep - 2 * dt) << "dt " << dt;
        EXPECT_LE(modes[1].at, 2.0f + ScriptData::watch_keep + 2 * dt) << "dt " << dt;
        EXPECT_EQ(countdown_on_return, ScriptData::watch_keep) << "reloaded, dt " << dt;
        EXPECT_LT(mode_dropped_at, 0.0f) << "mode 1 stays through the short absence, dt " << dt;
        EXPECT_EQ(all.size(), modes.size()) << "nothing else asked, dt " << dt;
        // Rebuilds the fixture for the next frame length. It also runs after the last pass, so the
        // framework's own TearDown still finds a fixture that is set up.
        TearDown();
        SetUp();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
