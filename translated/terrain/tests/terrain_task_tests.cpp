// The terrain task on the game's task system: what its creation builds and
// whom it creates, and per frame the pass or none by mission, the distance
// shading, the view-turn test's option words and render words, the part
// linked into the draw list and the draw handed on to the sky.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/translated/task_fixture.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level_objects.h"
#include "records/marker_chain.h"
#include "records/model_mesh.h"
#include "records/render_state.h"
#include "records/sky.h"
#include "tasks/tasks.h"
#include "terrain/tests/terrain_pass_fixture.h"

namespace terrain_visibility_test {
namespace {

using namespace translated::records;
using translated::testing::StandInRegisters;
using translated::testing::StandInSpec;

constexpr std::uint32_t context = 0x80771600u;   // the view's draw context
constexpr std::uint32_t list_head = 0x80771700u;  // the terrain's draw-list head word
constexpr std::uint32_t other_part = 0x80771800u;  // a part already in that list
// Bit 28 is set here, so that the clearing of bits 28 and 29 on a turning view shows in the render
// words.
constexpr std::uint32_t mission_render_word = 0x1300A5C3u;
constexpr std::uint32_t mission = 3;
// Neither word holds a bit of 0x11, the two bits the view-turn test moves between them, so a
// change stands out: 0x200 becomes 0x211.
constexpr std::uint32_t option_a_start = 0x00000100u, option_b_start = 0x00000200u;

struct SkyCall {
    std::uint32_t message, argument;
    bool operator==(const SkyCall&) const = default;
};

class TerrainTask : public PassFixture<translated::testing::TaskTest> {
protected:
    void SetUp() override {
        stand_ins_.add_in_place_of_landed(
            StandInSpec{"sky", sky_task_handler, translated::section_main, 0, {}, {}, {},
                        [this](std::uint8_t*, StandInRegisters& r) {
                            sky_calls.push_back({mips::lo32(r.a(1)), mips::lo32(r.a(2))});
                            r.set_v0(1);
                        }},
            "the terrain task's tests watch what the sky task is sent, not the sky it builds");
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins_.entries());
        binder_->install();
        binder_->bind_overlay(missions_overlay);
        PassFixture::SetUp();
        start_tasks();
        const translated::testing::GameDatum data[] = {
            translated::testing::float_datum(TerrainPassData::created_scale, 2.0f, "two"),
            translated::testing::float_datum(TerrainPassData::created_height, 0.75f, "over the scale 2: 1.5"),
            translated::testing::float_datum(TerrainPassData::drawn_scale, 3.0f, "three"),
            translated::testing::float_datum(TerrainPassData::drawn_height, 0.25f, "over the scale 2: 0.5"),
            translated::testing::float_datum(TerrainPassData::bare_distance, 11.0f, "eleven"),
            translated::testing::float_datum(TerrainPassData::shading_span, 6.0f, "six"),
            translated::testing::float_datum(TerrainPassData::steady_view, 0.99f, "about eight degrees"),
            translated::testing::float_datum(RenderStateData::fog_distance_scale, 3.0f, "three"),
        };
        translated::testing::plant(rdram, data);
        // Two separate words choose by mission: the index picks the descriptor whose render word
        // the creation takes, the number decides in each frame whether and how the terrain is
        // drawn.
        write_u8(game_mission_index, mission);
        write_u32(mission_number, mission);
        write_u32(MissionDescriptor::at(mission) + MissionDescriptor::render_word, mission_render_word);
        write_u8(level_colour + 0, 0x21);
        write_u8(level_colour + 1, 0x43);
        write_u8(level_colour + 2, 0x65);
        write_float(TerrainView::altitude_upper, 100.0f);
        write_float(TerrainView::altitude_lower, 0.0f);
        write_float(TerrainView::distance_upper, 24.0f);
        write_float(TerrainView::distance_lower, 24.0f);
        write_u32(context + ViewDrawContext::view, PassPlan::view);
        write_u32(context + ViewDrawContext::terrain_list, list_head);
        // The list starts with one part already in it, so that a draw has to link in front of it
        // and set its back link.
        write_u32(list_head, other_part);
        write_u32(other_part + ModelNode::previous, 0);
        write_u32(video_option_flags_a, option_a_start);
        write_u32(video_option_flags_b, option_b_start);
        // Handler, argument, flags and priority, in that order. The creation sends the sky its own
        // create message, so sky_calls already holds one call when a test body begins.
        handle = call_v0(func_800373BC, {TerrainPassData::task_handler, 0, task_flag_heap_data, 50});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // handle of no task.
        ASSERT_NE(handle, none);
        task = record_of(handle);
        data_block = read_u32(task + GameTaskRecord::data);
        ASSERT_NE(data_block, 0u);
    }

    std::uint32_t draw() { return message(task_msg_draw, context); }
    // Calls the handler itself with the task's record, so no scheduling comes between and the
    // handler's answer can be checked.
    std::uint32_t message(std::uint32_t m, std::uint32_t argument) {
        return call_v0(func_8003BAB4, {task, m, argument});
    }
    std::uint32_t far_mesh() const { return data_block + TerrainTaskData::far_mesh; }
    std::uint32_t near_mesh() const { return data_block + TerrainTaskData::near_mesh; }
    std::uint32_t far_render() const { return read_u32(far_mesh() + TerrainTaskData::mesh_render); }
    std::uint32_t near_render() const { return read_u32(near_mesh() + TerrainTaskData::mesh_render); }
    std::uint32_t option_a() const { return read_u32(video_option_flags_a); }
    std::uint32_t option_b() const { return read_u32(video_option_flags_b); }
    // Position and the last angle stay fixed, so only the heading can change the view's direction
    // between frames.
    void turn_to(double heading) { place_camera(glm::dvec3(48.3 - 96.0, 6.0, 47.6 - 64.0), heading, -35.0); }
    std::uint32_t frames() const { return read_u32(data_block + TerrainTaskData::frames); }

    std::vector<SkyCall> sky_calls;
    std::uint32_t handle = none, task = 0, data_block = 0;

private:
    translated::testing::StandIns stand_ins_;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

TEST_F(TerrainTask, CreationBuildsTheDrawableAndTheSkyTask) {
    const std::uint32_t d = data_block;
    // The two meshes form a doubly linked list with the far one at its head and the near one
    // ending it.
    EXPECT_EQ(read_u32(far_mesh() + ModelMesh::next), near_mesh());
    EXPECT_EQ(read_u32(far_mesh() + ModelMesh::previous), 0u);
    EXPECT_EQ(read_u32(near_mesh() + ModelMesh::next), 0u);
    EXPECT_EQ(read_u32(near_mesh() + ModelMesh::previous), far_mesh());
    // With mission word 0x1300A5C3 the far mesh gets 0x9304A5C3 and the near one 0x9305A5C3; they
    // differ in bit 16 alone.
    EXPECT_EQ(far_render(), mission_render_word | 0x80040000u);
    EXPECT_EQ(near_render(), mission_render_word | 0x80050000u);
    for (std::uint32_t mesh : {far_mesh(), near_mesh()}) {
        for (std::uint32_t at : {0x08u, 0x10u, 0x14u, 0x18u, 0x20u, 0x24u, 0x28u, 0x2Cu, 0x30u}) {
            EXPECT_EQ(read_u32(mesh + at), 0u) << std::hex << mesh << " +" << at;
        }
    }
    for (std::uint32_t at : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x14u}) EXPECT_EQ(read_u32(d + at), 0u) << "part +" << at;
    EXPECT_EQ(read_u32(d + ModelNode::meshes), far_mesh());
    // Scaled by (2, 0.75 x vertical scale 2, 2), at the origin.
    const float expected[12] = {2.0f, 0, 0, 0, 1.5f, 0, 0, 0, 2.0f, 0, 0, 0};
    // The first nine floats are the scaling rows and the last three the position; 1.5 on the
    // diagonal is 0.75 times the vertical scale 2.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(read_float(d + TerrainTaskData::part_matrix + 4 * k), expected[k]) << k;
    EXPECT_EQ(frames(), 0u);
    // The sky task: its handler, created with argument 0, flags 4, priority 100.
    const std::uint32_t sky = read_u16(d + TerrainTaskData::sky_task);
    ASSERT_NE(sky, none);
    const std::uint32_t sky_record = record_of(sky);
    EXPECT_EQ(read_u32(sky_record + GameTaskRecord::handler), sky_task_handler);
    EXPECT_EQ(flags_of(sky_record) & 0xFFu, 4u);
    EXPECT_EQ(read_u8(sky_record + GameTaskRecord::priority), 100u);
    // Exactly one call with the create message shows that the sky's handler ran once and was not
    // yet asked to draw.
    EXPECT_EQ(sky_calls, (std::vector<SkyCall>{{task_msg_create, 0}}));
}

TEST_F(TerrainTask, EachMeshTakesItsOwnRenderWord) {
    // In high resolution mission 7's first word is 0, its second the
    // descriptor's.
    write_u8(game_mission_index, 7);
    write_u32(MissionDescriptor::at(7) + MissionDescriptor::render_word, 0x0000B00Bu);
    write_u32(GameProgress::address + GameProgress::flags, progress_hires);
    // A second task is created because the render words are taken at creation; the one from SetUp
    // was built with mission 3's word.
    const std::uint32_t h = call_v0(func_800373BC, {TerrainPassData::task_handler, 0, task_flag_heap_data, 50});
    const std::uint32_t d = read_u32(record_of(h) + GameTaskRecord::data);
    EXPECT_EQ(read_u32(d + TerrainTaskData::far_mesh + TerrainTaskData::mesh_render), 0x80040000u);
    EXPECT_EQ(read_u32(d + TerrainTaskData::near_mesh + TerrainTaskData::mesh_render), 0x8005B00Bu);
}

TEST_F(TerrainTask, OtherMessagesDoNothing) {
    // The whole data block is kept as bytes, so a write to any of its fields by an ignored message
    // would show.
    const std::vector<std::uint8_t> before = read_bytes(data_block, TerrainTaskData::size);
    for (std::uint32_t m : {0u, 2u, 3u, 5u, 8u, 0x1000u, 0x10004u}) {
        sky_calls.clear();
        if (m == 0x10004u) continue;  // the low 16 bits are 4: a draw
        EXPECT_EQ(message(m, context), 1u) << m;
        EXPECT_EQ(read_bytes(data_block, TerrainTaskData::size), before) << m;
        EXPECT_TRUE(sky_calls.empty()) << m;
    }
    // Only the low 16 bits name the message.
    EXPECT_EQ(message(0x10004u, context), 1u);
    // The sky gets the plain draw message, without the high bits that came in with 0x10004. The
    // loop's last pass cleared the list before skipping, so this is its only call.
    EXPECT_EQ(sky_calls, (std::vector<SkyCall>{{task_msg_draw, context}}));
}

TEST_F(TerrainTask, AFrameDrawsTheTerrainAndHandsTheDrawToTheSky) {
    // Drops the create message left by SetUp, so that the comparison below sees only what this
    // draw sends.
    sky_calls.clear();
    EXPECT_EQ(draw(), 1u);
    const std::uint32_t d = data_block;
    const std::uint32_t first = read_u32(far_mesh() + TerrainTaskData::mesh_entries);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(read_u32(first + TerrainDrawEntry::previous), 0u);
    EXPECT_NE(read_u32(near_mesh() + TerrainTaskData::mesh_entries), 0u) << "a split at the view's reach";
    // The part's matrix: the pure scale (3, 0.5, 3) moved to the origin.
    const float ox = read_float(TerrainFootprint::view_points), oz = read_float(TerrainFootprint::view_points + 8);
    // The sum is cut to a whole number towards zero before it is doubled, so the origin moves in
    // steps of 2: a view point of 24.9 gives -48 + 24.9 = -23.1, then -23, then -46.
    const float origin_x = 2.0f * static_cast<float>(static_cast<int>(0.5f * -96.0f + ox));
    const float origin_z = 2.0f * static_cast<float>(static_cast<int>(0.5f * -64.0f + oz));
    const float expected[12] = {3.0f, 0, 0, 0, 0.5f, 0, 0, 0, 3.0f, origin_x, -4.0f, origin_z};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(read_float(d + TerrainTaskData::part_matrix + 4 * k), expected[k]) << k;
    // At the head of the draw list, before the part that was there.
    EXPECT_EQ(read_u32(list_head), d + TerrainTaskData::part);
    EXPECT_EQ(read_u32(d + ModelNode::next), other_part);
    EXPECT_EQ(read_u32(d + ModelNode::previous), 0u);
    // The old head must point back to the new part, or the list would be broken when walked
    // backwards.
    EXPECT_EQ(read_u32(other_part + ModelNode::previous), d + TerrainTaskData::part);
    // The distance shading: near at half the far limit 2 x (2 + 18) = 40.
    const float f = read_float(PassPlan::view + view_record::far_limit);
    EXPECT_EQ(f, 40.0f);
    EXPECT_EQ(read_bytes(RenderState::at(RenderState::fog_colour), 3), (std::vector<std::uint8_t>{0x21, 0x43, 0x65}));
    EXPECT_EQ(read_float(RenderState::at(RenderState::fog_near)), 20.0f);
    // The span 6 over the near distance 20 is 0.3, and 3 / 0.3 adds 10, so the far distance is
    // about 30. The expected value repeats the divisions in float to round the same way.
    EXPECT_EQ(read_float(RenderState::at(RenderState::fog_far)), 20.0f + 3.0f / (6.0f / 20.0f));
    EXPECT_EQ(read_u8(RenderState::at(RenderState::mesh_mode)), 1u);
    EXPECT_EQ(sky_calls, (std::vector<SkyCall>{{task_msg_draw, context}}));
    // The option words go out every draw.
    EXPECT_EQ(read_u32(vi_option_set), option_a_start);
    EXPECT_EQ(read_u32(vi_option_clear), option_b_start);

    // Into an empty list the part goes alone.
    write_u32(list_head, 0);
    // This second draw must also reset the part's next link, which still names the other part from
    // the draw before.
    draw();
    EXPECT_EQ(read_u32(list_head), d + TerrainTaskData::part);
    EXPECT_EQ(read_u32(d + ModelNode::next), 0u);
}

TEST_F(TerrainTask, MissionsDrawTheirTerrainOrNoneAndTheSkyByTheCutscene) {
    // For one mission and cutscene byte: whether the pass runs and links its part, whether the
    // near mesh gets entries, and whether the sky is sent the draw.
    struct Case {
        std::uint32_t mission;
        std::uint8_t cutscene;
        bool terrain, near_chain, sky;
    };
    // Missions 2 and 19 draw without a near chain and mission 10 draws no terrain at all. The sky
    // is left out only for mission 19 with the byte exactly 1; with 2 it is drawn again, and
    // mission 3 keeps it even at 1.
    const Case cases[] = {
        {3, 0, true, true, true},   {2, 0, true, false, true},   {19, 0, true, false, true},
        {19, 1, true, false, false}, {3, 1, true, true, true},    {19, 2, true, false, true},
        {10, 0, false, false, true}, {10, 1, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string name = "mission " + std::to_string(c.mission) + " cutscene " + std::to_string(c.cutscene);
        write_u32(mission_number, c.mission);
        write_u8(game_cutscene_active, c.cutscene);
        // The near split a pass uses is the one the frame before worked
        // out: a first frame settles it.
        draw();
        for (int k = 0; k < 3; ++k) age();
        // The planted value tells clearing from leaving alone: where no near chain is expected,
        // the draw has to write 0 here, even in mission 10 where no pass runs.
        write_u32(near_mesh() + TerrainTaskData::mesh_entries, 0x5A5A5A5Au);
        write_u32(far_mesh() + TerrainTaskData::mesh_entries, 0);
        write_u32(list_head, 0);
        // A value that the pass overwrites, so finding -1 after the draw means that the pass did
        // not run.
        write_float(TerrainFootprint::view_points, -1.0f);
        sky_calls.clear();
        draw();
        EXPECT_EQ(read_u32(far_mesh() + TerrainTaskData::mesh_entries) != 0, c.terrain) << name;
        EXPECT_EQ(read_u32(list_head) != 0, c.terrain) << name;
        EXPECT_EQ(read_float(TerrainFootprint::view_points) != -1.0f, c.terrain) << name << ": the pass ran";
        EXPECT_EQ(read_u32(near_mesh() + TerrainTaskData::mesh_entries) != 0, c.near_chain) << name;
        EXPECT_EQ(sky_calls.size(), c.sky ? 1u : 0u) << name;
        if (c.mission == 10) {
            EXPECT_EQ(read_float(TerrainView::distance), 7.0f) << name << ": the bare far distance";
        }
        for (int k = 0; k < 3; ++k) age();
    }
}

TEST_F(TerrainTask, TheViewTurnTestWaitsFourFramesAndItsBlockers) {
    // One condition that holds the test back: the word or byte to write and its value. Address 0
    // stands for no blocker.
    struct Blocker {
        std::string name;
        std::uint32_t address;
        std::uint32_t value;
        bool byte;
    };
    const Blocker blockers[] = {
        {"none", 0, 0, false},
        {"high resolution", GameProgress::address + GameProgress::flags, progress_hires, false},
        {"mission flag bit 0", mission_flags, 1, false},
        {"free camera", CameraGlobals::free_camera_flag, 1, true},
    };
    for (const Blocker& b : blockers) {
        write_u32(data_block + TerrainTaskData::frames, 0);
        write_u32(video_option_flags_a, option_a_start);
        write_u32(video_option_flags_b, option_b_start);
        // Each round clears the blockers of the rounds before, so only its own can hold the test
        // back.
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u32(mission_flags, 0);
        write_u8(CameraGlobals::free_camera_flag, 0);
        if (b.address != 0) {
            if (b.byte) {
                write_u8(b.address, static_cast<std::uint8_t>(b.value));
            } else {
                write_u32(b.address, b.value);
            }
        }
        // A view that turns a quarter every frame.
        for (int frame = 1; frame <= 6; ++frame) {
            turn_to(90.0 * frame);
            draw();
            // Frames 1 to 4 only count up; the fifth is the first to find four frames behind it.
            // With a quarter turn each time the test then sees a turning view, so option b goes
            // from 0x200 to 0x211, while a has no bit of 0x11 to lose.
            const bool tested = b.address == 0 && frame >= 5;
            const std::string name = b.name + " frame " + std::to_string(frame);
            // The count goes on even when a blocker holds the test back.
            EXPECT_EQ(frames(), static_cast<std::uint32_t>(frame)) << name;
            EXPECT_EQ(option_a(), tested ? option_a_start & ~0x11u : option_a_start) << name;
            EXPECT_EQ(option_b(), tested ? option_b_start | 0x11u : option_b_start) << name;
            EXPECT_EQ(read_u32(vi_option_set), option_a()) << name;
            EXPECT_EQ(read_u32(vi_option_clear), option_b()) << name;
            // The last direction follows the camera whether or not tested.
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(read_float(data_block + TerrainTaskData::last_direction + 4 * i), rotation[2][i], 1e-6) << name;
            }
            for (int k = 0; k < 3; ++k) age();
        }
    }
}

TEST_F(TerrainTask, CutsceneFramesAreNotCounted) {
    write_u8(game_cutscene_active, 1);
    // Six turning frames would be enough to pass the wait of four if they counted; the unchanged
    // option words show that the test did not begin.
    for (int frame = 0; frame < 6; ++frame) {
        turn_to(90.0 * frame);
        draw();
    }
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(option_a(), option_a_start);
    EXPECT_EQ(option_b(), option_b_start);
}

TEST_F(TerrainTask, ASteadyViewCopiesTheFarRenderWordAndATurnClearsBoth) {
    struct Case {
        std::string name;
        double second_heading;  // the fifth frame's, after four at 0
        std::uint32_t chain_state;  // the overlay's marker chain: idle (0) or laying (2)
        std::uint32_t a, b, far, near;
    };
    const std::uint32_t far0 = mission_render_word | 0x80040000u, near0 = mission_render_word | 0x80050000u;
    // A steady view sets bits 28 and 29 in the far word and gives the near mesh the same word:
    // both become 0xB304A5C3, so the near one loses its bit 16.
    const std::uint32_t steady = (far0 & 0xCFFFFFFFu) | 0x30000000u;
    // A heading change of 5 degrees turns the view by at most that, and its cosine, about 0.996,
    // is above the limit 0.99. In the last case a busy chain gives the option words of a steady
    // view, yet the render words are cleared as for a turn, to 0x8304A5C3 and 0x8305A5C3.
    const Case cases[] = {
        {"steady", 0.0, MarkerChain::idle, option_a_start | 0x11u, option_b_start & ~0x11u, steady, steady},
        {"a small turn is steady", 5.0, MarkerChain::idle, option_a_start | 0x11u, option_b_start & ~0x11u, steady, steady},
        {"turning", 45.0, MarkerChain::idle, option_a_start & ~0x11u, option_b_start | 0x11u, far0 & 0xCFFFFFFFu, near0 & 0xCFFFFFFFu},
        {"turning while the chain is busy", 45.0, MarkerChain::laying, option_a_start | 0x11u, option_b_start & ~0x11u, far0 & 0xCFFFFFFFu,
         near0 & 0xCFFFFFFFu},
    };
    for (const Case& c : cases) {
        write_u32(data_block + TerrainTaskData::frames, 0);
        // Each option word starts with one of the two bits, a at 0x110 and b at 0x201, so a case
        // must both set and clear: steady gives 0x111 and 0x200, turning 0x100 and 0x211.
        write_u32(video_option_flags_a, option_a_start | 0x10u);
        write_u32(video_option_flags_b, option_b_start | 0x01u);
        // The case before has rewritten both render words, so they are put back before the next
        // one.
        write_u32(far_mesh() + TerrainTaskData::mesh_render, far0);
        write_u32(near_mesh() + TerrainTaskData::mesh_render, near0);
        write_u8(MarkerChain::at(MarkerChain::state), c.chain_state);
        for (int frame = 1; frame <= 4; ++frame) {
            turn_to(0.0);
            draw();
        }
        ASSERT_EQ(far_render(), far0) << c.name << ": untouched while the test waits";
        turn_to(c.second_heading);
        // The recorder is made after the four waiting frames, so that it counts only the calls of
        // the fifth draw, the one that tests the view.
        translated::testing::CallRecorder calls(rdram, ctx);
        calls.trace(true);
        draw();
        const std::size_t chain_queries = calls.named({"ovl0_func_8009F69C"}).size();
        EXPECT_EQ(option_a(), c.a) << c.name;
        EXPECT_EQ(option_b(), c.b) << c.name;
        EXPECT_EQ(far_render(), c.far) << c.name;
        EXPECT_EQ(near_render(), c.near) << c.name;
        EXPECT_EQ(chain_queries, c.second_heading >= 45.0 ? 1u : 0u) << c.name << ": asked only when the view turns";
        for (int k = 0; k < 3; ++k) age();
    }
}

TEST_F(TerrainTask, ASkyHandleOfNoTaskTakesNoDraw) {
    // The handle is kept in 16 bits, so the value for no task is cut to that width. The draw still
    // answers 1 and sends the sky nothing.
    write_u16(data_block + TerrainTaskData::sky_task, static_cast<std::uint16_t>(none));
    sky_calls.clear();
    EXPECT_EQ(draw(), 1u);
    EXPECT_TRUE(sky_calls.empty());
}

TEST_F(TerrainTask, ABadDrawContextStopsNamingTheTask) {
    // This style runs the dying statement in a newly started process rather than a bare fork,
    // which would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The context starts 4 bytes before the end of the 8 MB RDRAM, too little for its record. The
    // message is sent to stderr because a death test matches its pattern against that stream
    // alone.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            message(task_msg_draw, 0x80800000u - 4);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003BAB4: record outside RDRAM");
    // Here the context is sound, but the view it points to starts 16 bytes below 0x80000000, so
    // the check has to cover the inner record as well.
    write_u32(context + ViewDrawContext::view, 0x7FFFFFF0u);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            draw();
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003BAB4: record outside RDRAM");
}

}  // namespace
}  // namespace terrain_visibility_test
