// Phase 7, the letterboxed scripted view, in the cameras' world: its start
// places the scripted camera and narrows the picture to its share of the
// lines, centred; its end goes back to play, to a result, or to the
// re-entry with the weapon's uses refilled.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

class Letterbox : public MissionWorld {};

// The state in which the start is let through: play is on and the level holds the camera that the
// scripted view names. Tests of a refusal or of another camera change one of these values first.
class LetterboxOn : public Letterbox {
protected:
    void SetUp() override {
        Letterbox::SetUp();
        if (HasFatalFailure()) return;
        plant_level({{.name = "CAM1", .kind = CameraEntry::kind_camera, .position = {50, 400, -60}, .duration = 3.5f},
                     {.name = "START", .position = {-20, 300, 75}}});
        write_u32(CameraGlobals::scripted_camera_name, at["CAM1.name"]);
        // The fallback is the scripted camera itself, the case in which the sweep stays where it
        // is.
        write_u32(CameraGlobals::fallback_camera_name, at["CAM1.name"]);
        write_u32(CameraGlobals::mission_end_code, M::phase_play);
        // A recognisable value: the start clears it and a refused start leaves it, so it tells
        // whether the start ran.
        write_u32(M::hud_opacity, 0x12345678u);
        write_u32(M::blank_frames, 0);
        // -1 is none of CAM1's coordinates, so a sweep that was not moved can be told from one
        // placed on the camera.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, -1.0f);
    }
};

TEST_F(LetterboxOn, NarrowsThePictureToItsShareOfTheLinesCentred) {
    CallRecorder recorder(rdram, ctx);
    // Tracing covers just the one call, so the set-up's own calls cannot get into the list.
    recorder.trace(true);
    call(ovl0_func_800ECEB8);
    recorder.trace(false);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(CameraViewRecord::address + CameraViewRecord::height), 182u) << "240 * 170 / 224";
    const std::vector<RecordedCall> border = recorder.named({"func_800129F4"});
    ASSERT_EQ(border.size(), 1u);
    // The rectangle from line 29 (half of the 58 lines left) to line 210.
    EXPECT_EQ(border[0], (RecordedCall{"func_800129F4", {0, 0, 29, 320}, {210, 0}}));
    EXPECT_EQ(read_float(CameraViewRecord::address + CameraViewRecord::field_of_view), 40.0f);
    EXPECT_EQ(current(), special(SpecialCameraBank::scripted_slot)) << "the scripted camera placed";
}

TEST_F(LetterboxOn, EntersPhaseSevenWithTheMarkersHiddenAndThreeBlankFrames) {
    call(ovl0_func_800ECEB8);
    EXPECT_EQ(phase(), M::phase_letterbox);
    EXPECT_EQ(read_u8(M::phase_step), 0u);
    EXPECT_EQ(read_float(M::phase_timer), 0.0f);
    EXPECT_EQ(read_u32(M::blank_frames), M::first_blank_frames);
    // Compared as a whole word, so the flag for the sweep must be clear here, unlike in the next
    // test.
    EXPECT_EQ(read_u32(mission_flags), mission_flag_no_markers | mission_flag_letterbox);
    EXPECT_EQ(read_u32(M::hud_opacity), 0u);
    EXPECT_EQ(read_float(ActivationPoint::address), -1.0f) << "the fallback camera moves no sweep";
}

TEST_F(LetterboxOn, AnotherCameraCentresTheSweepOnItsEntry) {
    // Now the fallback and scripted cameras differ. The sweep must land on the scripted one, CAM1
    // at (50, 400, -60), and not on START at (-20, 300, 75).
    write_u32(CameraGlobals::fallback_camera_name, at["START.name"]);
    call(ovl0_func_800ECEB8);
    EXPECT_EQ(read_float(ActivationPoint::address + ActivationPoint::x), 50.0f);
    EXPECT_EQ(read_float(ActivationPoint::address + ActivationPoint::y), 400.0f);
    EXPECT_EQ(read_float(ActivationPoint::address + ActivationPoint::z), -60.0f);
    // Only this bit is tested, since the letterbox and marker flags are raised as well.
    EXPECT_NE(read_u32(mission_flags) & mission_flag_activation_point, 0u);
}

// A scripted view the level does not name: the lookup finds no entry,
// where the game would read the position at address 0x10.
TEST_F(LetterboxOn, AScriptedNameTheLevelLacksStops) {
    // Neither of the level's two entries has this name, so the lookup gives 0, the address in the
    // expected message.
    constexpr std::uint32_t lacking = 0x80570000u;
    write_cstring(lacking, "NONE");
    write_u32(CameraGlobals::scripted_camera_name, lacking);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call(ovl0_func_800ECEB8);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800ECEB8: record outside RDRAM at 0x00000000");
}

TEST_F(LetterboxOn, OtherPhasesWaitWithNothingChanged) {
    for (std::uint32_t p : {M::phase_re_entry, M::phase_paused, M::phase_closing}) {
        write_u32(CameraGlobals::mission_end_code, p);
        call(ovl0_func_800ECEB8);
        // A result of 0 tells the caller that the view has not begun, so the request can be made
        // again.
        EXPECT_EQ(v0(), 0u) << p;
        EXPECT_EQ(phase(), p);
        EXPECT_EQ(read_u32(M::hud_opacity), 0x12345678u);
        EXPECT_EQ(read_u32(CameraViewRecord::address + CameraViewRecord::height), 224u) << "the views as they began";
    }
}

TEST_F(LetterboxOn, APhaseSevenAlreadyOnStartsAgain) {
    write_u32(CameraGlobals::mission_end_code, M::phase_letterbox);
    call(ovl0_func_800ECEB8);
    EXPECT_EQ(v0(), 1u);
    // The phase was 7 already and cannot show that the start ran; the cleared opacity can.
    EXPECT_EQ(read_u32(M::hud_opacity), 0u);
}

// The end's two early ways out, before the normal view comes back.
class LetterboxOff : public Letterbox {
protected:
    void SetUp() override {
        Letterbox::SetUp();
        if (HasFatalFailure()) return;
        // The letterbox is on, with no requests and no control flags, so each test raises just
        // what decides its way out.
        write_u32(CameraGlobals::mission_end_code, M::phase_letterbox);
        write_u32(CameraGlobals::mission_event_flags, 0);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, 0);
        write_u32(mission_flags, mission_flag_no_markers | mission_flag_letterbox);
    }
};

TEST_F(LetterboxOff, TheLastTryLostHandsOverNoTriesLeft) {
    // One try left and a wreck bring the count to 0, which is what turns this loss into a result
    // for the whole mission.
    write_u8(GamePlayState::address + GamePlayState::tries_left, 1);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::control_wrecked);
    call(ovl0_func_800ED070);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::tries_left), 0u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_result), M::result_no_tries);
    // The whole word is compared: the result is announced and no other request appears.
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), M::request_result_ready);
    EXPECT_EQ(phase(), M::phase_letterbox) << "the phase is left to the result";
}

struct LossCase {
    std::uint32_t requests, phase;
};

TEST_F(LetterboxOff, ALossRequestGoesToItsResultPhase) {
    // 0x4 leads to the second result phase and 0x8 to the first. With both raised, 0xC, 0x4 wins.
    for (const LossCase c : {LossCase{0x4, M::phase_result_second}, LossCase{0x8, M::phase_result_first},
                             LossCase{0xC, M::phase_result_second}}) {
        // 0x30 stands for requests that are not losses: 0xC | 0x30 goes in as 0x3C and must come
        // out as 0x30.
        write_u32(CameraGlobals::mission_event_flags, c.requests | 0x30);
        // The case before has moved the phase on, so it is put back, and the step is made non-zero
        // to show that it is reset.
        write_u32(CameraGlobals::mission_end_code, M::phase_letterbox);
        write_u8(M::phase_step, 5);
        call(ovl0_func_800ED070);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(phase(), c.phase) << c.requests;
        EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x30u) << "only the loss bits dropped";
        EXPECT_EQ(read_u8(M::phase_step), 0u);
        EXPECT_EQ(read_float(M::phase_timer), 0.0f);
        EXPECT_EQ(read_u32(mission_flags), mission_flag_no_markers | mission_flag_letterbox) << "still letterboxed";
    }
}

TEST_F(LetterboxOff, ATryLostWithTriesLeftStillHandsTheLossOver) {
    // Two tries become one, so the way out with no tries left is not taken and the loss request
    // 0x8 still decides the phase.
    write_u8(GamePlayState::address + GamePlayState::tries_left, 2);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::control_falling);
    write_u32(CameraGlobals::mission_event_flags, 0x8);
    call(ovl0_func_800ED070);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::tries_left), 1u);
    EXPECT_EQ(phase(), M::phase_result_first);
}

// The normal view back: the player placed again, the picture full height.
class LetterboxBack : public LetterboxOff {
protected:
    void SetUp() override {
        LetterboxOff::SetUp();
        if (HasFatalFailure()) return;
        // These tests get past both early ways out to the part that places the player, so object 0
        // is given a task as its owner. The height of 182 and the blank count of 0 are values that
        // the way back to play must change.
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::owner_task, create(10));
        write_u32(CameraViewRecord::address + CameraViewRecord::height, 182);
        write_u32(M::blank_frames, 0);
    }
    // Runs the end itself and gives the named calls in the order they were made. The result and
    // the phase can be read only after it.
    std::vector<std::string> called(std::initializer_list<std::string_view> names) {
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call(ovl0_func_800ED070);
        recorder.trace(false);
        std::vector<std::string> out;
        for (const RecordedCall& c : recorder.named(names)) out.push_back(c.name);
        return out;
    }
};

TEST_F(LetterboxBack, WithTheControlsHeldOffTheEndGoesToTheReEntryWithTheUsesRefilled) {
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, ObjectStateRecord::control_respawn_wait);
    // 0x2 is used up on this way out, while 0x10 has no part in it and stays.
    write_u32(CameraGlobals::mission_event_flags, 0x2 | 0x10);
    // The expected order is the order of the calls, not of the names asked for: 0x800A12A0 comes
    // before 0x800F09F4.
    EXPECT_EQ(called({"ovl0_func_800F09F4", "ovl0_func_800A12A0"}), (std::vector<std::string>{"ovl0_func_800A12A0", "ovl0_func_800F09F4"}));
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(phase(), M::phase_re_entry);
    EXPECT_EQ(read_u8(M::phase_step), 1u) << "the re-entry's wait already over";
    EXPECT_EQ(read_float(M::phase_timer), 0.0f);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x10u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::tries_left), 3u) << "held off is no try lost";
}

TEST_F(LetterboxBack, OtherwiseTheEndGoesBackToPlayWithTheFullPicture) {
    // The same request as above but with no control flag set: here it is left standing, and the
    // routine of the re-entry is not called.
    write_u32(CameraGlobals::mission_event_flags, 0x2);
    EXPECT_EQ(called({"ovl0_func_800F09F4"}), std::vector<std::string>{});
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(phase(), M::phase_play);
    EXPECT_EQ(read_u8(M::phase_step), 0u);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x2u);
    // The full picture is 240 lines, not the 224 that the views begin with.
    EXPECT_EQ(read_u32(CameraViewRecord::address + CameraViewRecord::height), 240u);
    EXPECT_EQ(read_float(CameraViewRecord::address + CameraViewRecord::field_of_view), 60.0f);
    // The view changes here as it does at the start, so the return is also covered by blank
    // frames.
    EXPECT_EQ(read_u32(M::blank_frames), M::first_blank_frames);
    EXPECT_EQ(read_u32(mission_flags), 0u) << "the markers shown again, the letterbox and the sweep off";
}

}  // namespace
