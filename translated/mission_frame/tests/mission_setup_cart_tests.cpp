// The set-up and the tear-down over the game's files, with the file job
// running: the set-up's steps in their order, with the text file, the
// message box, the level, the sky, the player's craft, the speech file, the
// sound and music banks and the terrain's textures really loaded; the
// tear-down's releases in their order, the speech stream's close waiting on
// the file job; and a mission of 300 frames between them, with the display
// thread serving the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/heap_probe.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_world.h"
#include "records/assets.h"
#include "records/menu_text.h"
#include "records/camera.h"
#include "records/level.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "records/speech_queue.h"
#include "records/terrain.h"
#include "records/text.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;

class SetUpOverFiles : public translated::testing::DisplayThreadOn<MissionCartWorld> {
protected:
    // The routine's own calls, those made from its frame of `frame_size`
    // bytes, in their order; on the test's game thread.
    std::vector<std::string> own_calls(GeneratedFunction* fn, std::string_view name, std::uint32_t frame_size) {
        std::vector<std::string> calls;
        std::uint32_t frame = 0;
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [&](std::string_view entered) {
            plant_first_light(entered);
            const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
            if (entered == name) frame = sp - frame_size;
            if (sp == frame) calls.emplace_back(entered);
        };
        recorder.trace(true);
        call(fn);
        recorder.trace(false);
        return calls;
    }
    // The frame loop for `frames` frames: a request handler ends it.
    void run_frames(std::uint32_t frames) {
        frame_cap = frames;
        arm_frame_cap();
        start_display();
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [this](std::string_view name) { stand_for_retrace(rdram, name); };
        recorder.trace(true);
        call(ovl0_func_800EC264);
        recorder.trace(false);
    }

    std::vector<std::string> stand_ins_heard() const {
        std::vector<std::string> out;
        for (const auto& c : stand_ins.log()) out.push_back(c.name);
        return out;
    }
};

const std::vector<std::string> set_up_steps = {
    "func_80035930", "func_80037124", "func_80053E30", "func_8004DBE0", "func_80012988", "func_8004C218",
    "func_8004C454", "func_8005AE00", "ovl0_func_800EBAEC", "ovl0_func_800DDF98", "ovl0_func_800EBCF4", "func_800376E0",
    "func_800610F8", "func_80012A50", "func_8004D080", "func_8004D230", "func_8004DA40", "func_80063470",
    "func_80063884", "memset_guess", "memset_guess", "func_8004CDF0", "ovl0_func_800B054C", "func_8004AAFC",
    "func_8004745C", "func_8004A778", "func_8005604C", "func_800600B0", "func_8003C758", "func_800373BC",
    "ovl0_func_800ED280", "func_8005B4E0", "func_8005AF08", "ovl0_func_800E0B08", "ovl0_func_800E1654",
    "func_8008D91C", "func_8003EED8", "ovl0_func_800B8B80", "func_8006E5C0", "func_8003F4D4"};

TEST_F(SetUpOverFiles, ItsStepsRunInOrderAndLeaveTheMissionReady) {
    std::vector<std::string> steps;
    run([&] {
        start_mission_world();
        steps = own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
    });
    EXPECT_EQ(steps, set_up_steps);
    // The HUD's creation and restart and the mission's own set-up routine
    // have not landed; they are heard in their places among the stand-ins.
    const std::vector<std::string> heard = stand_ins_heard();
    std::vector<std::string> order;
    for (const std::string& n : heard) {
        if (n == "hud create" || n == "hud restart" || n == "mission routine") order.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"hud create", "hud restart", "mission routine"}));
    EXPECT_NE(std::find(heard.begin(), heard.end(), "player"), heard.end()) << "the player's task made";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "craft view model"), heard.end()) << "the craft's task made";

    EXPECT_NE(read_u32(string_block), 0u) << "the text file's strings";
    EXPECT_NE(read_u32(message_box), 0u);
    EXPECT_NE(read_u32(ObjectGrid::at(ObjectGrid::level)), 0u) << "the level";
    EXPECT_NE(read_u16(MissionFrame::view_task), no_task);
    EXPECT_EQ(read_u32(mission_number), 1u);
    EXPECT_EQ(read_u32(mission_setting_index), 1u);
    EXPECT_EQ(read_u32(CameraGlobals::mission_end_code), MissionFrame::phase_play);
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0u);
    EXPECT_EQ(read_float(MissionFrame::mission_elapsed), 0.0f);
    EXPECT_EQ(read_float(MissionFrame::mission_clock), 0.0f);
    const std::uint32_t player = ObjectStateRecord::at(0);
    EXPECT_NE(read_u16(player + ObjectStateRecord::craft_task), no_task);
    EXPECT_EQ(read_u32(player + ObjectStateRecord::lookup_value), 0u) << "the player's selection";
    const auto centre = [&](std::uint32_t min, std::uint32_t max) {
        return read_float(TerrainMap::at(min)) + (read_float(TerrainMap::at(max)) - read_float(TerrainMap::at(min))) * 0.5f;
    };
    EXPECT_EQ(read_float(PlayAreaCentre::x), centre(TerrainMap::min_x, TerrainMap::max_x));
    EXPECT_EQ(read_float(PlayAreaCentre::z), centre(TerrainMap::min_z, TerrainMap::max_z));
    EXPECT_NE(record_of(assets_test::manifest()["small"]["model"]["records"][0]["name"].get<std::string>()), 0u)
        << "the craft's model";
    EXPECT_NE(read_u32(SpeechState::address + SpeechState::stream_handle), 0u) << "the speech file streamed";
}

TEST_F(SetUpOverFiles, TheTearDownReleasesInOrderWithTheFileJobRunning) {
    std::vector<std::string> steps;
    std::vector<translated::testing::HeapBlockInUse> before, after;
    std::vector<KeptBlock> kept;
    run([&] {
        start_mission_world();
        before = translated::testing::heap_blocks_in_use(rdram);
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        write_float(MissionFrame::mission_elapsed, 6000.7f);
        kept = kept_by_design();
        steps = own_calls(ovl0_func_800ED590, "ovl0_func_800ED590", 0x18);
        after = translated::testing::heap_blocks_in_use(rdram);
    });
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "ovl0_func_800E0C70", "func_8005C270", "func_8005C334", "func_8004DB40", "func_80056404",
                         "func_8005A32C", "func_8004D0D4", "func_800371A8", "func_80038F18", "func_8005B2E0",
                         "func_8005B300", "func_8004C27C", "func_80050A38", "func_80036FC8", "func_8003EE88",
                         "func_8003CA98", "ovl0_func_800E1600", "ovl0_func_800EBB2C", "ovl0_func_800B8BF0",
                         "ovl0_func_800DDFD4"}));
    EXPECT_EQ(read_u32(MissionFrame::mission_elapsed_whole), MissionFrame::elapsed_most);
    // Every block the set-up took goes back but those the game keeps on
    // purpose; the main loop's next display-mode switch makes the heap anew.
    EXPECT_EQ(gained(before, after), bodies(kept)) << holders(kept);
}

TEST_F(SetUpOverFiles, AMissionOfThreeHundredFramesGivesItsBlocksBack) {
    std::vector<translated::testing::HeapBlockInUse> before, after;
    std::vector<KeptBlock> kept;
    float clock = 0.0f;
    run([&] {
        start_mission_world();
        before = translated::testing::heap_blocks_in_use(rdram);
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        kept = kept_by_design();
        run_frames(300);
        clock = read_float(MissionFrame::mission_clock);
        call(ovl0_func_800ED590);
        after = translated::testing::heap_blocks_in_use(rdram);
    });
    EXPECT_EQ(frames_seen, 300u);
    EXPECT_GT(clock, 0.0f) << "the mission's clock ran";
    // The frames keep nothing more than the set-up did.
    EXPECT_EQ(gained(before, after), bodies(kept)) << holders(kept);
}

}  // namespace

