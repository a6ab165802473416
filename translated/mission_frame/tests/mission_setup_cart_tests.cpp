// The set-up over the game's files: its steps in their order, from the
// task system to the speech player's start, with the text file, the
// message box, the level, the sky, the player's craft and the speech file
// really loaded, up to the sound effects' set-up, whose banks the world
// does not hold yet (the test ends there, in a child process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "mission_frame/tests/mission_cart_world.h"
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

class SetUpOverFiles : public MissionCartWorld {
protected:
    void SetUp() override {
        stand_ins.add({"WORD RESET", mission_word_reset_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
        MissionCartWorld::SetUp();
    }
    // What the set-up has left when it reaches the sound effects' set-up:
    // empty when all is as it should be.
    std::string left_wrong() {
        std::string wrong;
        const auto expect = [&](bool ok, const char* what) {
            if (!ok) wrong += std::string(" ") + what + ";";
        };
        expect(read_u32(string_block) != 0, "the text file's strings");
        expect(read_u32(message_box) != 0, "the message box");
        expect(read_u32(ObjectGrid::at(ObjectGrid::level)) != 0, "the level");
        expect(read_u16(MissionFrame::view_task) != no_task, "the view task");
        expect(read_u32(mission_number) == 1, "the mission number");
        expect(read_u32(mission_setting_index) == 1, "the setting");
        expect(read_u32(CameraGlobals::mission_end_code) == MissionFrame::phase_play, "the phase");
        expect(read_u32(CameraGlobals::mission_event_flags) == 0, "no request");
        const std::uint32_t player = ObjectStateRecord::at(0);
        expect(read_u16(player + ObjectStateRecord::craft_task) != no_task, "the craft's task");
        expect(read_u32(player + ObjectStateRecord::lookup_value) == 0, "the player's selection");
        const auto centre = [&](std::uint32_t min, std::uint32_t max) {
            return read_float(TerrainMap::at(min)) + (read_float(TerrainMap::at(max)) - read_float(TerrainMap::at(min))) * 0.5f;
        };
        expect(read_float(PlayAreaCentre::x) == centre(TerrainMap::min_x, TerrainMap::max_x), "the map's centre x");
        expect(read_float(PlayAreaCentre::z) == centre(TerrainMap::min_z, TerrainMap::max_z), "the map's centre z");
        expect(record_of(assets_test::manifest()["small"]["model"]["records"][0]["name"].get<std::string>()) != 0,
               "the craft's model");
        bool player_made = false, craft_made = false;
        for (const auto& c : stand_ins.log()) {
            player_made = player_made || c.name == "player";
            craft_made = craft_made || c.name == "craft view model";
        }
        expect(player_made && craft_made, "the player's and the craft's tasks heard");
        expect(read_u32(SpeechState::address + SpeechState::stream_handle) != 0, "the speech file streamed");
        return wrong;
    }
};

TEST_F(SetUpOverFiles, ItsStepsRunInOrderUpToTheSoundEffects) {
    const std::string expected =
        "func_80035930 func_80037124 func_80053E30 func_8004DBE0 func_80012988 func_8004C218 func_8004C454 func_8005AE00 "
        "ovl0_func_800EBAEC ovl0_func_800DDF98 ovl0_func_800EBCF4 func_800376E0 func_800610F8 func_80012A50 func_8004D080 "
        "func_8004D230 func_8004DA40 func_80063470 func_80063884 memset_guess memset_guess func_8004CDF0 ovl0_func_800B054C "
        "func_8004AAFC func_8004745C func_8004A778 func_8005604C func_800600B0 func_8003C758 func_800373BC ovl0_func_800ED280 func_8005B4E0 func_8005AF08";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        run([&] {
            start_mission_world();
            std::string steps;
            std::uint32_t frame = 0;
            CallRecorder recorder(rdram, ctx);
            recorder.entered = [&](std::string_view name) {
                plant_first_light(name);
                const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
                // The set-up's own calls: those made from its frame.
                if (name == "ovl0_func_800EBE10") frame = sp - 0x28;
                if (sp == frame) steps += (steps.empty() ? "" : " ") + std::string(name);
                if (name != "func_8005AF08") return;
                const std::string wrong = left_wrong();
                std::fprintf(stderr, "steps: %s\nwrong:%s\n", steps.c_str(), wrong.empty() ? " nothing" : wrong.c_str());
                std::_Exit(0);
            };
            recorder.trace(true);
            call(ovl0_func_800EBE10);
        }),
        ::testing::ExitedWithCode(0), "steps: " + expected + "\nwrong: nothing");
}

}  // namespace
