// The mission's frames over the cameras' world: the update and draw
// messages go to the object groups in their orders, a held update leaves
// the clocks and all groups but one alone while the draws go on, a request
// handler that is not done is asked again, the phase's step is called by
// the phase, and the first three frames are drawn black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/game_progress.h"
#include "records/model_mesh.h"
#include "records/math_records.h"
#include "records/sky.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;

constexpr translated::testing::RegisterUse mission_reads[] = {{translated::testing::reg_a1, "the update's message"},
                                                              {translated::testing::reg_f12, "the frame step"}};

// A test plants its state, calls run() with a number of frames and the routines to record, and
// checks the recorded calls in order along with the memory left behind. The set-up gives clocks
// and counters known values, so a test can tell a field that moved from one that was left alone.
class Frames : public MissionWorld {
protected:
    static constexpr std::uint32_t once_handler = 0x800F7040u;
    // The bit in the event flags that asks for once_handler.
    static constexpr std::uint32_t once_bit = 6;
    static constexpr std::uint32_t mission_routine = 0x800F7080u;
    void add_world_stand_ins() override {
        // The mission's own per-frame routine (its table's fourth), told of
        // the update with a1 3.
        stand_ins.add({"MISSION", mission_routine, translated::section_overlay0, 0, {}, {}, {},
                       [this](std::uint8_t*, translated::testing::StandInRegisters& r) { mission_calls.push_back(mips::lo32(r.a(1))); }},
                      mission_contract_);
        // Not done on its first call, done on its second.
        stand_ins.add({"ONCE", once_handler, translated::section_overlay0, 0, {}, {0, 1}, {},
                       [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                           // Takes down the number on each call, so a test sees both how often the
                           // handler was asked and which number it was handed.
                           once_numbers.push_back(mips::lo32(r.a(0)));
                           (void)r.a(1);
                       }},
                      once_contract_);
    }
    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        plain_frames();
        write_float(M::mission_clock, 0.0f);
        write_float(M::mission_elapsed, 0.0f);
        // Each timer starts at its own value, slot 3 at 30.0 for example, so a timer that is
        // skipped or written to the wrong slot shows.
        for (std::uint32_t i = 0; i < MissionScript::flag_count; ++i) write_float(MissionScript::float_slots + 4 * i, 10.0f * i);
        write_u32(M::update_frame_counter, 0);
        write_u32(game_frame_counter, 0);
    }
    // The groups, by index, that a message went to in the calls' order.
    std::vector<std::uint32_t> groups_sent(const std::vector<RecordedCall>& calls, std::uint32_t message) const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : calls) {
            // The call's first argument is a group's list head and its second the message; calls
            // with another message are passed over.
            if (c.name != "func_80035CAC" || c.a[1] != message) continue;
            // Turns the head's address back into the group's index by trying each one. An address
            // that is no group's head adds nothing to the list.
            for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
                if (group(g) == c.a[0]) out.push_back(g);
            }
        }
        return out;
    }
    std::vector<std::uint32_t> once_numbers, mission_calls;
    translated::testing::StandInContract mission_contract_{mission_routine, "a mission's per-frame routine", translated::section_overlay0,
                                                           mission_reads, 0, {}};
    translated::testing::StandInContract once_contract_{once_handler, "a request handler done on its second call",
                                                        translated::section_overlay0, request_reads, 0, request_sets};
    // Lets a braced list stand inside an EXPECT_EQ: the parentheses of the call keep its commas
    // from splitting the macro's arguments.
    static std::vector<std::uint32_t> listed(std::initializer_list<std::uint32_t> a, std::initializer_list<std::uint32_t> b = {}) {
        std::vector<std::uint32_t> out(a);
        out.insert(out.end(), b);
        return out;
    }
};

// The groups by their offsets in the heads' table, as the orders are given.
std::vector<std::uint32_t> by_offset(std::initializer_list<std::uint32_t> offsets) {
    std::vector<std::uint32_t> out;
    // The heads are two bytes apart, so offset 0x06 is group 3 and 0x3E is group 31.
    for (std::uint32_t o : offsets) out.push_back(o / 2);
    return out;
}

TEST_F(Frames, UpdateAndDrawGoToTheGroupsInTheirOrders) {
    const std::vector<RecordedCall> calls = run(1, {"func_80035CAC"});
    // As indices: 3, 4, 1, 10, 5, 0, 6, 8, 7, 9, 31, 27, 28, 30, 11. Group 11, the one that a held
    // update still reaches, comes last.
    const std::vector<std::uint32_t> update =
        by_offset({0x06, 0x08, 0x02, 0x14, 0x0A, 0x00, 0x0C, 0x10, 0x0E, 0x12, 0x3E, 0x36, 0x38, 0x3C, 0x16});
    EXPECT_EQ(groups_sent(calls, M::update_message), update);
    // Not the update's order with gaps: group 10 moves from fourth place to after group 9, group
    // 26 is drawn without being updated, and groups 27, 28, 30 and 31 are updated without being
    // drawn.
    const std::vector<std::uint32_t> draw = by_offset({0x06, 0x08, 0x02, 0x0A, 0x00, 0x0C, 0x10, 0x0E, 0x12, 0x14, 0x34, 0x16});
    EXPECT_EQ(groups_sent(calls, M::draw_message), draw);
}

TEST_F(Frames, TheViewTaskIsDrawnLastWithOneView) {
    const std::uint32_t task = group(20);  // a list head stands for the view's task
    write_u16(M::view_task, task);
    write_u32(CameraGlobals::view_count, 1);
    const std::vector<RecordedCall> calls = run(1, {"func_80035CAC"});
    // Stops the test before back() is used on an empty list, which would be undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().a[0], task);
    EXPECT_EQ(calls.back().a[1], M::draw_message);
}

TEST_F(Frames, AHeldUpdateLeavesTheClocksAndAllButOneGroupAloneAndStillDraws) {
    write_u32(mission_flags, mission_flag_hold_update);
    // One recording covers the messages, the scene state's step and the event walk, so all three
    // are judged on the same two frames.
    const std::vector<RecordedCall> calls = run(2, {"func_80035CAC", "func_8003CEF0", "ovl0_func_800EBB90"});
    // One entry for each frame: group 11 is the only one to hear the update.
    EXPECT_EQ(groups_sent(calls, M::update_message), listed({11, 11}));
    // Only the number is checked, each drawn group once in each of two frames; the order has its
    // own test.
    EXPECT_EQ(groups_sent(calls, M::draw_message).size(), 2 * std::size(M::drawn_groups));
    EXPECT_EQ(read_float(M::mission_clock), 0.0f);
    EXPECT_EQ(read_float(M::mission_elapsed), 0.0f);
    for (std::uint32_t i = 0; i < MissionScript::flag_count; ++i) EXPECT_EQ(read_float(MissionScript::float_slots + 4 * i), 10.0f * i);
    EXPECT_EQ(read_u32(M::update_frame_counter), 2u) << "the always-updated part still counts";
    std::uint32_t walks = 0, scene_steps = 0;
    for (const RecordedCall& c : calls) {
        walks += c.name == "ovl0_func_800EBB90" ? 1 : 0;
        // The scene state's routine is still called in a held frame, so its step has to be looked
        // at and not just its calls counted.
        if (c.name != "func_8003CEF0") continue;
        ++scene_steps;
        EXPECT_EQ(c.f12, 0.0f) << "the scene state steps by nothing";
    }
    EXPECT_EQ(walks, 0u) << "no events walked";
    EXPECT_EQ(scene_steps, 2u);
}

TEST_F(Frames, TheClocksAndTimersGrowByTheStepOfEachFrame) {
    const std::vector<RecordedCall> scene = run(3, {"func_8003CEF0"});
    // Both lists must hold three entries before they are indexed below.
    ASSERT_EQ(steps.size(), 3u);
    ASSERT_EQ(scene.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(scene[i].f12, steps[i]) << "the scene state's step, frame " << i;
    EXPECT_EQ(steps[0], 1.0f / 60) << "one period measured";
    // Float addition is not associative, so the steps are added in the order of the frames.
    // Another grouping could differ in the last bit and fail the exact comparison.
    const float total = (steps[0] + steps[1]) + steps[2];
    EXPECT_EQ(read_float(M::mission_clock), total);
    EXPECT_EQ(read_float(M::mission_elapsed), total);
    for (std::uint32_t i = 0; i < MissionScript::flag_count; ++i) {
        // Added one step at a time for the same reason: 10 * i + total may round differently from
        // a timer that grew frame by frame.
        EXPECT_EQ(read_float(MissionScript::float_slots + 4 * i), ((10.0f * i + steps[0]) + steps[1]) + steps[2]) << i;
    }
    EXPECT_EQ(read_u32(M::update_frame_counter), 3u);
    EXPECT_EQ(read_u32(game_frame_counter), 3u);
}

TEST_F(Frames, AHandlerNotDoneKeepsItsBitAndIsAskedAgain) {
    requests({{once_bit, once_handler}, {cap_bit, cap_handler}});
    // Three bits are raised: 6 for the handler that finishes on its second call, the cap
    // handler's, and 31, which has no entry in the table.
    write_u32(CameraGlobals::mission_event_flags, (1u << once_bit) | (1u << cap_bit) | 0x80000000u);
    run(3, {});
    // The first frame gets 0 and keeps the bit, the second gets 1 and clears it, and the third
    // finds nothing to ask for.
    EXPECT_EQ(once_numbers, listed({once_bit, once_bit})) << "asked in the first two frames, not in the third";
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), (1u << cap_bit) | 0x80000000u)
        << "only the done handler's bit cleared; a bit without an entry stays";
}

TEST_F(Frames, TheBitNumberIsTakenModuloThirtyTwo) {
    // The entry lists 38, and 38 mod 32 is 6, so it answers to bit 6. A MIPS variable shift takes
    // the low five bits of its amount, while a C++ shift of a 32-bit word by 38 is undefined, so
    // the number must be masked before shifting.
    requests({{once_bit + 32, once_handler}, {cap_bit, cap_handler}});
    write_u32(CameraGlobals::mission_event_flags, (1u << once_bit) | (1u << cap_bit));
    run(2, {});
    EXPECT_EQ(once_numbers, listed({once_bit + 32, once_bit + 32})) << "the handler gets the number as listed";
    EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 1u << cap_bit);
}

TEST_F(Frames, TheFirstThreeFramesAreDrawnBlack) {
    // Three different values, so that swapped colour channels would show.
    write_u8(level_colour, 0x11);
    write_u8(level_colour + 1, 0x22);
    write_u8(level_colour + 2, 0x33);
    const std::vector<RecordedCall> calls = run(5, {"func_80012998", "func_8004A484"});
    std::vector<std::vector<std::uint32_t>> colours;
    std::uint32_t scene_draws = 0;
    for (const RecordedCall& c : calls) {
        if (c.name == "func_80012998") colours.push_back({c.a[0], c.a[1], c.a[2]});
        if (c.name == "func_8004A484") ++scene_draws;
    }
    const std::vector<std::uint32_t> black = {0, 0, 0}, level = {0x11, 0x22, 0x33};
    EXPECT_EQ(colours, (std::vector<std::vector<std::uint32_t>>{black, black, black, level, level}));
    EXPECT_EQ(scene_draws, 2u) << "the views' scenes drawn after the black frames only";
    // The count runs 3, 2, 1, 0 over the first three frames and must then stay at 0. Reading it as
    // signed would show a count that ran on as a negative number.
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(M::blank_frames)), 0);
}

struct PhaseCase {
    std::uint32_t phase;
    const char* step;  // none: no step routine
};

TEST_F(Frames, ABlackFrameLeavesTheViewWithNothingInIt) {
    constexpr std::uint32_t view = CameraViewRecord::address;
    // Leftover addresses are planted in the fields the frame must empty, so a zero read afterwards
    // was written by the frame.
    for (std::uint32_t i = 0; i < CameraViewRecord::more_layer_count; ++i) write_u32(view + CameraViewRecord::more_layers + 4 * i, 0x80612340u);
    write_u32(view + CameraViewRecord::render_record, 0x80612344u);
    write_u32(view + CameraViewRecord::pass_words, 0x80612348u);
    write_u32(view + CameraViewRecord::pass_words + 4, 0x8061234Cu);
    run(1, {});
    for (std::uint32_t i = 0; i < CameraViewRecord::more_layer_count; ++i) EXPECT_EQ(read_u32(view + CameraViewRecord::more_layers + 4 * i), 0u) << i;
    EXPECT_EQ(read_u32(view + CameraViewRecord::render_record), 0u);
    // The cursor is back at the start of its room: no space was taken for a list.
    EXPECT_EQ(read_u32(view + CameraViewRecord::list_cursor), view + CameraViewRecord::list_room);
    EXPECT_EQ(read_u32(view + CameraViewRecord::scene + view_record::root), 0u) << "not even the frame's own node";
    EXPECT_EQ(read_u32(view + CameraViewRecord::pass_words), 0u);
    EXPECT_EQ(read_u32(view + CameraViewRecord::pass_words + 4), 0u);
    // One blank frame has been used up, which leaves 2 of 3.
    EXPECT_EQ(read_u32(M::blank_frames), M::first_blank_frames - 1);
}

TEST_F(Frames, EachPhaseCallsItsStepAndTwoAndSevenNone) {
    // Phase 8 lies past the ones that have a step and must call none either.
    const PhaseCase cases[] = {{0, "ovl0_func_800EC9AC"}, {1, "ovl0_func_800ED810"}, {2, nullptr},
                               {3, "ovl0_func_800ED708"}, {4, "ovl0_func_800ED6AC"}, {5, "ovl0_func_800ED764"},
                               {6, "ovl0_func_800ED76C"}, {7, nullptr},           {8, nullptr}};
    write_u32(mission_number, 0);
    // With mission number 0, entry 3 of row 0 is the routine called during play.
    write_u32(MissionRoutineTable::at(0, 3), mission_routine);
    write_float(M::closing_fade_at, 1.0f);
    for (const PhaseCase& c : cases) {
        // The phase, its step, its timer and the flags are set anew in each round, so that nothing
        // a frame changed reaches the next case.
        write_u32(CameraGlobals::mission_end_code, c.phase);
        write_u8(M::phase_step, 5);  // past every phase's own steps
        write_float(M::phase_timer, 9.0f);
        write_u32(mission_flags, 0);
        frames_seen = 0;
        // Without this the call made in phase 0 would still be listed in the later phases, which
        // expect none.
        mission_calls.clear();
        const std::vector<RecordedCall> calls =
            run(1, {"ovl0_func_800EC9AC", "ovl0_func_800ED810", "ovl0_func_800ED708", "ovl0_func_800ED6AC", "ovl0_func_800ED764",
                    "ovl0_func_800ED76C"});
        std::vector<std::string> names;
        for (const RecordedCall& call : calls) names.push_back(call.name);
        // The null has to be tested first, since building a std::string from a null pointer is
        // undefined.
        EXPECT_EQ(names, c.step ? std::vector<std::string>{c.step} : std::vector<std::string>{}) << "phase " << c.phase;
        // Only play runs the mission's own routine.
        EXPECT_EQ(mission_calls, c.phase == 0 ? listed({M::update_message}) : listed({})) << "phase " << c.phase;
    }
}

}  // namespace

namespace {

// A request table without its end stops the walk after the most a table
// holds; a handler address with no routine is the lookup's own failure.
TEST_F(Frames, ARequestTableWithoutItsEndStops) {
    // Each entry names bit 7, which is not raised, so its handler is not called and the walk goes
    // on to the next entry until it meets its bound.
    for (std::uint32_t i = 0; i < MissionRequestTable::most_entries; ++i) {
        write_u8(MissionRequestTable::at(i) + MissionRequestTable::bit_number, 7);
        write_u32(MissionRequestTable::at(i) + MissionRequestTable::handler, 0x800F7F00u);
    }
    // An end marker just past the most entries: a walk that ran one entry too far would end
    // normally there, and the test would fail for want of the exit.
    write_u8(MissionRequestTable::at(MissionRequestTable::most_entries) + MissionRequestTable::bit_number, MissionRequestTable::end_marker);
    write_u32(CameraGlobals::mission_event_flags, 0);
    // In this style the death statement runs in a new process that starts the test from its
    // beginning, so the set-up above is done again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(1, {});
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800EC264: a request table without its end: 0x800FCF40");
}

// The view's camera word is data a bad level can leave anywhere: the
// frame stops with the message of the first routine to read it (the
// camera step, before the draw's own check), never a host fault.
TEST_F(Frames, AViewCameraOutsideRdramStopsTheFrame) {
    // The first address past 8 MiB of RDRAM: 0x80000000 + 0x800000.
    write_u32(CameraViewRecord::address + CameraViewRecord::current_camera, 0x80800000u);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(1, {});
        },
        ::testing::ExitedWithCode(1), "func_800475C0: record outside RDRAM at 0x80800000");
}

TEST_F(Frames, AHandlerAddressWithoutARoutineIsTheLookupsFailure) {
    requests({{9, 0x800F7F00u}, {cap_bit, cap_handler}});
    write_u32(CameraGlobals::mission_event_flags, 1u << 9);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_DEATH takes any abnormal end, where the tests above ask for exit code 1. The lookup's
    // message needs no redirecting to be matched.
    EXPECT_DEATH(run(1, {}), "Failed to find function at 0x800F7F00");
}

}  // namespace

namespace {

// Objects in the groups, as the game's tasks: what they are handed.
class GroupObjects : public Frames {
protected:
    // A task of the test handler in the list of group g.
    std::uint32_t object_in(std::uint32_t g) {
        // The handle is what a delivery names as its task, so it is returned for matching, while
        // the list routine is given the record's address.
        const std::uint32_t h = create(10);
        call_v0(func_80035A54, {group(g), record_of(h)});
        return h;
    }
};

TEST_F(GroupObjects, TheDrawMessageCarriesTheViewsDescription) {
    // Group 3 hears both messages, so one object is enough to catch the step and the description.
    object_in(3);
    std::vector<std::uint32_t> description;
    float step_seen = 0.0f;
    // The argument is an address, so what it points to is copied while the message is being
    // handled and not looked up after the frame.
    on_message = [&](std::uint32_t, std::uint32_t message, std::uint32_t argument) -> std::uint32_t {
        if (message == M::update_message) step_seen = read_float(argument);
        // Only the first draw message is copied; a second would append to the list and break the
        // size check.
        if (message == M::draw_message && description.empty()) {
            for (std::uint32_t i = 0; i < ViewDrawContext::size; i += 4) description.push_back(read_u32(argument + i));
        }
        return 1;
    };
    run(1, {});
    // Without a draw message the list is empty, and the indexing below would run past its end.
    ASSERT_EQ(description.size(), ViewDrawContext::size / 4);
    constexpr std::uint32_t view = CameraViewRecord::address;
    // Record offsets are in bytes and the copy is in words, hence the division by 4.
    EXPECT_EQ(description[ViewDrawContext::view / 4], view + CameraViewRecord::scene);
    for (std::uint32_t i = 0; i < CameraViewRecord::more_layer_count; ++i) {
        EXPECT_EQ(description[ViewDrawContext::sky_list / 4 + i], view + CameraViewRecord::more_layers + 4 * i) << i;
    }
    EXPECT_EQ(description[ViewDrawContext::rect_list / 4], view + CameraViewRecord::render_record);
    EXPECT_EQ(description[ViewDrawContext::point_sprites / 4], view + CameraViewRecord::frame_mesh);
    EXPECT_EQ(step_seen, steps.at(0)) << "the update's argument holds the frame step";
    // The frame has to set up the view's own mesh and hang it on the view's node, or the mesh
    // handed out for point sprites would not be part of the scene.
    EXPECT_EQ(read_u32(view + CameraViewRecord::frame_mesh + ModelMesh::flags), M::view_mesh_flags);
    EXPECT_EQ(read_u32(view + CameraViewRecord::frame_node + ModelNode::meshes), view + CameraViewRecord::frame_mesh);
}

TEST_F(GroupObjects, AnObjectInEveryGroupHearsWhatItsGroupIsSent) {
    // One object for each group, with its handle at the group's index, so a delivery leads back to
    // its group.
    std::vector<std::uint32_t> objects(ObjectListHeads::count);
    for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) objects[g] = object_in(g);
    run(2, {});
    for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
        std::uint32_t updates = 0, draws = 0;
        for (const Delivery& d : deliveries) {
            if (d.task != objects[g]) continue;
            updates += d.message == M::update_message ? 1 : 0;
            draws += d.message == M::draw_message ? 1 : 0;
        }
        // The group updated even while the update is held is named apart from the list, so both
        // are asked.
        const bool updated = std::find(std::begin(M::updated_groups), std::end(M::updated_groups), g) != std::end(M::updated_groups) ||
                             g == M::always_updated_group;
        const bool drawn = std::find(std::begin(M::drawn_groups), std::end(M::drawn_groups), g) != std::end(M::drawn_groups);
        // Two frames give 2 or nothing. A group in neither order, such as group 2, must hear
        // neither message.
        EXPECT_EQ(updates, updated ? 2u : 0u) << "group " << g;
        EXPECT_EQ(draws, drawn ? 2u : 0u) << "group " << g;
    }
}

}  // namespace
