// The set-up and the tear-down over the game's files, with the file job
// running: the set-up's steps in their order, with the text file, the
// message box, the level, the sky, the player's craft, the speech file, the
// sound and music banks and the terrain's textures really loaded; the
// tear-down's releases in their order, the speech stream's close waiting on
// the file job; and a mission of 300 frames between them, with the display
// thread serving the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/heap_probe.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_world.h"
#include "records/assets.h"
#include "records/menu_text.h"
#include "records/camera.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "records/speech_queue.h"
#include "records/terrain.h"
#include "records/text.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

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
    "ovl0_func_800ED280", "ovl0_func_800B57FC", "func_8005B4E0", "func_8005AF08", "ovl0_func_800E0B08", "ovl0_func_800E1654",
    "func_8008D91C", "ovl0_func_800B5878", "func_8003EED8", "ovl0_func_800B8B80", "func_8006E5C0", "func_8003F4D4"};

TEST_F(SetUpOverFiles, ItsStepsRunInOrderAndLeaveTheMissionReady) {
    std::vector<std::string> steps;
    run([&] {
        start_mission_world();
        steps = own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
    });
    EXPECT_EQ(steps, set_up_steps);
    // The mission's own set-up routine has not landed: it is heard among
    // the stand-ins; the HUD is made with its radar.
    const std::vector<std::string> heard = stand_ins_heard();
    std::vector<std::string> order;
    for (const std::string& n : heard) {
        if (n == "mission routine") order.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"mission routine"}));
    EXPECT_NE(read_u16(HudGlobals::task_handle), no_task) << "the HUD's task made";
    EXPECT_NE(read_u32(RadarRecord::pointer), 0u) << "with its radar";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "player"), heard.end()) << "the player's task made";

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
    EXPECT_NE(record_of(assets_test::manifest()["parts"]["model"]["records"][0]["name"].get<std::string>()), 0u)
        << "the craft's model";
    // The craft's task is the real view model's: its block published, its
    // instance of the craft's model.
    const std::uint32_t craft = read_u16(player + ObjectStateRecord::craft_task);
    const std::uint32_t view_block = read_u32(ViewModelData::current_block);
    ASSERT_NE(view_block, 0u);
    EXPECT_EQ(read_u32(call_v0(func_8003750C, {craft}) + GameTaskRecord::handler), MissionSetUp::craft_handler);
    EXPECT_EQ(read_u32(call_v0(func_8003750C, {craft}) + GameTaskRecord::data), view_block);
    EXPECT_EQ(read_u32(read_u32(view_block + ViewModelBlock::instance) + ModelInstance::model), record_of("parts"));
    EXPECT_NE(read_u32(SpeechState::address + SpeechState::stream_handle), 0u) << "the speech file streamed";
}

// The frames update the real view model: in control, its countdown runs
// down and is published, the stick sways it, and its model follows the
// player's matrix.
TEST_F(SetUpOverFiles, TheFramesRunTheViewModelsCountdownAndSway) {
    std::uint32_t block = 0;
    float countdown = -1.0f, published = -1.0f, sway_x = 0.0f, tx = 0.0f;
    run([&] {
        start_mission_world();
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        block = read_u32(ViewModelData::current_block);
        if (block == 0) return;
        const std::uint32_t player = ObjectStateRecord::at(0);
        write_u16(player + ObjectStateRecord::camera_flags, ObjectStateRecord::camera_buttons_allowed);
        for (std::uint32_t k = 0; k < 12; ++k) write_float(player + ObjectStateRecord::matrix + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        write_float(player + ObjectStateRecord::matrix + 4 * 9, 7.0f);
        // The sway's constants: a gate of 0.1, a gain of 0.5 up to 2, a
        // slow decay.
        using C = ViewModelConstants;
        write_double(C::stick_gate, 0.1);
        write_double(C::sway_x_limit, 2.0);
        write_float(C::sway_x_gain, 0.5f);
        write_float(C::sway_x_high, 1.25f);
        write_float(C::sway_x_low, -1.25f);
        write_float(C::decay_x_down, 0.0625f);
        write_float(C::decay_x_up, 0.0625f);
        write_float(CameraGlobals::camera_stick_values, 1.0f);
        write_float(block + ViewModelBlock::countdown, 0.5f);
        run_frames(10);
        countdown = read_float(block + ViewModelBlock::countdown);
        published = read_float(ViewModelData::countdown);
        sway_x = read_float(block + ViewModelBlock::sway);
        tx = read_float(read_u32(block + ViewModelBlock::instance) + ModelInstance::matrix + 4 * 9);
        call(ovl0_func_800ED590);
    });
    ASSERT_NE(block, 0u) << "the view model's block";
    EXPECT_GT(countdown, 0.0f);
    EXPECT_LT(countdown, 0.5f) << "ten frames counted down";
    EXPECT_EQ(published, countdown);
    EXPECT_NE(sway_x, 0.0f) << "the stick swayed it";
    EXPECT_NE(tx, 0.0f) << "the model placed at the player's matrix";
}

TEST_F(SetUpOverFiles, TheTearDownReleasesInOrderWithTheFileJobRunning) {
    std::vector<std::string> steps;
    std::vector<translated::testing::HeapBlockInUse> before, after;
    std::vector<HeldBlock> held;
    run([&] {
        start_mission_world();
        before = translated::testing::heap_blocks_in_use(rdram);
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        write_float(MissionFrame::mission_elapsed, 6000.7f);
        held = held_by_name();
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
    // Every block the set-up took goes back.
    const std::vector<std::uint32_t> left = gained(before, after);
    EXPECT_TRUE(left.empty()) << holders(left, held);
}

TEST_F(SetUpOverFiles, AMissionOfThreeHundredFramesGivesItsBlocksBack) {
    std::vector<translated::testing::HeapBlockInUse> before, after;
    std::vector<HeldBlock> held;
    float clock = 0.0f;
    run([&] {
        start_mission_world();
        before = translated::testing::heap_blocks_in_use(rdram);
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        held = held_by_name();
        run_frames(300);
        clock = read_float(MissionFrame::mission_clock);
        call(ovl0_func_800ED590);
        after = translated::testing::heap_blocks_in_use(rdram);
    });
    EXPECT_EQ(frames_seen, 300u);
    EXPECT_GT(clock, 0.0f) << "the mission's clock ran";
    // The frames keep nothing past the tear-down.
    const std::vector<std::uint32_t> left = gained(before, after);
    EXPECT_TRUE(left.empty()) << holders(left, held);
}

// Fifty missions one after another as a player plays them, each with its
// file opened before the set-up and closed after the tear-down as the main
// loop does, set-up, 300 frames and tear-down, but with no display-mode
// switch between them to make the heap anew: after each the heap's free
// total and blocks in use, and the display-list blocks on the free list,
// are as after the first.
TEST_F(SetUpOverFiles, FiftyMissionsLeaveTheHeapAndTheDisplayListsAsTheFirstDid) {
    constexpr std::uint32_t missions = 50, frames = 300;
    std::vector<translated::testing::HeapTotals> totals;
    std::vector<std::uint32_t> free_blocks_after, frames_run;
    run([&] {
        start_mission_world();
        start_display();
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [this](std::string_view name) {
            plant_first_light(name);
            stand_for_retrace(rdram, name);
        };
        recorder.trace(true);
        for (std::uint32_t m = 0; m < missions; ++m) {
            if (m != 0) write_u32(game_mission_file, call_v0(func_80004F24, {text}));
            call(ovl0_func_800EBE10);
            const std::uint32_t first = frames_seen;
            frame_cap = first + frames;
            arm_frame_cap();
            call(ovl0_func_800EC264);
            frames_run.push_back(frames_seen - first);
            call(ovl0_func_800ED590);
            call_v0(func_800050C4, {read_u32(game_mission_file)});
            totals.push_back(translated::testing::heap_totals(rdram));
            free_blocks_after.push_back(translated::testing::free_block_count(rdram, display_list_blocks));
        }
        recorder.trace(false);
    }, 10, std::chrono::seconds(50));
    ASSERT_EQ(totals.size(), missions);
    for (std::uint32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        ASSERT_EQ(frames_run[m], frames);
        ASSERT_EQ(totals[m], totals[0]);
        ASSERT_EQ(free_blocks_after[m], free_blocks_after[0]);
    }
}

// The player's set-up after the mission's, for each kind of player: the
// names it loads (with how and the flags) and the tasks it makes (handler,
// flags, priority) in their order, and the player's selection word after.
struct PlayerCase {
    const char* name;
    std::uint32_t mission;
    std::uint32_t selection;
    bool code_bit;  // the second flags' bit for the other craft name
    bool active;    // the player's record in use
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> loads;
    std::vector<std::array<std::uint32_t, 3>> tasks;
    std::uint32_t selection_word;
};

void PrintTo(const PlayerCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint32_t player_task = 0x800F7100u;  // the world's player handler
constexpr std::uint32_t model_load = 1, model_flags = 0x10000;
constexpr std::uint32_t untouched = 0x55u;

// A player's two tasks, and its craft's load.
const std::vector<std::array<std::uint32_t, 3>> player_tasks = {{player_task, 4, 100}, {MissionSetUp::craft_handler, 4, 100}};
const std::tuple<std::string, std::uint32_t, std::uint32_t> craft_load = {"ships/nocraft", model_load, model_flags};

const PlayerCase player_cases[] = {
    {"the_scene_mission_puts_its_own_task_in_the_players_place", MissionSetUp::scene_mission, 6, false, true,
     {{"ships/scene", 0, 0}, {"ships/nocraft", 0, 0}},
     {{MissionSetUp::scene_handler, MissionSetUp::scene_task_flags, 100}, {MissionSetUp::craft_handler, 4, 100}}, 0},
    {"selection_6_takes_the_other_prefix", 1, 6, false, true, {{"other/empty", model_load, model_flags}, craft_load}, player_tasks, 6},
    {"selection_3_with_the_bit_takes_the_code_name", 1, 3, true, true,
     {{"ships/coded-name", model_load, model_flags}, craft_load}, player_tasks, 3},
    {"selection_3_without_the_bit_keeps_its_name", 1, 3, false, true, {{"ships/empty", model_load, model_flags}, craft_load},
     player_tasks, 3},
    {"another_selection_with_the_bit_keeps_its_name", 1, 6, true, true, {{"other/empty", model_load, model_flags}, craft_load},
     player_tasks, 6},
    {"a_player_record_not_in_use_gets_nothing", 1, 3, false, false, {}, {}, untouched},
};

class PlayerSetUp : public SetUpOverFiles, public ::testing::WithParamInterface<PlayerCase> {
protected:
    static constexpr std::uint32_t selections = 0x80568400u;
    static constexpr std::uint32_t case_names = 0x80568500u;

    void SetUp() override {
        stand_ins.add_in_place_of_landed(
            {"craft view model", MissionSetUp::craft_handler, translated::section_overlay0, 0, {}, {1}, {},
             [](std::uint8_t*, translated::testing::StandInRegisters& r) { (void)r.a(0), (void)r.a(1), (void)r.a(2); }},
            "the player set-up's tests watch which tasks it makes; their craft \"nocraft\" has no model file");
        SetUpOverFiles::SetUp();
    }
};

TEST_P(PlayerSetUp, LoadsItsNamesAndMakesItsTasks) {
    const PlayerCase& c = GetParam();
    std::vector<RecordedCall> calls;
    std::uint32_t craft_task_before = 0;
    run([&] {
        start_mission_world();
        own_calls(ovl0_func_800EBE10, "ovl0_func_800EBE10", 0x28);
        // The selection's tables: a model and a craft not loaded yet.
        write_cstring(case_names, "empty");
        write_cstring(case_names + 0x10, "nocraft");
        write_u32(MissionSetUp::model_names + 4 * c.selection, case_names);
        write_u32(MissionSetUp::craft_names + 4 * c.selection, case_names + 0x10);
        write_u32(MissionSetUp::craft_names, case_names + 0x10);
        write_u32(MissionSetUp::player_handlers + 4 * c.selection, player_task);
        translated::testing::plant_name(rdram, MissionSetUp::other_prefix, "other/");
        translated::testing::plant_name(rdram, MissionSetUp::scene_name_format, "ships/scene");
        write_bytes(MissionSetUp::code_name, {'s', 'h', 'i', 'p', 's', '/', 'c', 'o', 'd', 'e', 'd', '-', 'n', 'a', 'm', 'e', 0});
        const std::uint32_t second = GameProgress::address + GameProgress::second_flags;
        write_u32(second, c.code_bit ? read_u32(second) | code_other_craft_name : read_u32(second) & ~code_other_craft_name);
        write_u32(mission_number, c.mission);
        const std::uint32_t player = ObjectStateRecord::at(0);
        write_u8(player + ObjectStateRecord::active, c.active ? 1 : 0);
        write_u32(player + ObjectStateRecord::lookup_value, untouched);
        craft_task_before = read_u16(player + ObjectStateRecord::craft_task);
        write_u32(selections, c.selection);
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_v0(ovl0_func_800ED280, {selections});
        recorder.trace(false);
        calls = recorder.named({"func_8004DCEC", "func_800373BC"});
    });
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> loads;
    std::vector<std::array<std::uint32_t, 3>> tasks;
    for (const RecordedCall& k : calls) {
        if (k.name == "func_8004DCEC") {
            EXPECT_EQ(k.a[1], 0u) << "no colours";
            loads.emplace_back(k.text_a0, k.a[2], k.a[3]);
        } else {
            tasks.push_back({k.a[0], k.a[2], k.a[3]});
        }
    }
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(tasks, c.tasks);
    const std::uint32_t player = ObjectStateRecord::at(0);
    EXPECT_EQ(read_u32(player + ObjectStateRecord::lookup_value), c.selection_word);
    const std::uint32_t craft_task = read_u16(player + ObjectStateRecord::craft_task);
    if (c.tasks.empty()) {
        EXPECT_EQ(craft_task, craft_task_before);
    } else {
        EXPECT_NE(craft_task, craft_task_before) << "the new craft task's handle kept";
        EXPECT_NE(craft_task, no_task);
    }
}

INSTANTIATE_TEST_SUITE_P(Players, PlayerSetUp, ::testing::ValuesIn(player_cases),
                         [](const ::testing::TestParamInfo<PlayerCase>& i) { return std::string(i.param.name); });

}  // namespace
