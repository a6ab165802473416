// A ground mark's light in the mission's frames: made by its real creator
// as an explosion makes it, stepped by the frame loop through its colours
// until its one animation ends it, its link nodes all back on the level's
// free list.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "records/level.h"
#include "records/shots.h"
#include "records/terrain.h"
#include "shots/shots.h"
#include "terrain/terrain.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::float_datum;

class LightInFrames : public MissionWorld {
protected:
    static constexpr std::uint32_t colours = 0x80690000u, position = 0x80690100u;
    // Two table entries a frame at sixty frames a second, exact in floats.
    static constexpr float entries_per_second = 120.0f;

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        plain_frames();
        using C = ProjectileBlockConstants;
        translated::testing::plant(rdram, {float_datum(C::mark_drop, 2.0f, "the mark's drop below the point"),
                                           float_datum(C::mark_radius, 8.0f, "the mark's radius"),
                                           float_datum(C::mark_speed, entries_per_second, "the mark's colour speed"),
                                           float_datum(TerrainLightingData::light_grid, 0.5f, "grid units a world unit"),
                                           float_datum(TerrainLightingData::light_height, 1.0f, "the lights' height"),
                                           float_datum(TerrainLightingData::light_half, 0.5f, "half"),
                                           float_datum(TerrainLightingData::light_one, 1.0f, "one")});
        for (std::uint32_t i = 0; i < 16; ++i) write_u32(colours + LightTaskData::table_entry * i, (i << 24) | (2 * i << 16) | (3 * i << 8));
        write_u32(ShotGlobals::light_colour_table, colours);
    }

    std::uint32_t free_nodes() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = read_u16(GridLinkTable::free_head); i != GridLinkNode::none && n <= link_nodes; ++n)
            i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * i + GridLinkNode::next);
        return n;
    }
};

TEST_F(LightInFrames, AGroundMarksLightRunsItsColoursToItsEndAndGivesItsNodesBack) {
    for (std::uint32_t c = 0; c < 3; ++c) write_float(position + 4 * c, 10.0f * (c + 1));
    const std::uint32_t light = call_v0(func_80056438, {position});
    ASSERT_NE(light, no_task);
    const std::uint32_t record = record_of(light);
    ASSERT_EQ(read_u32(record + GameTaskRecord::handler), LightTaskData::handler);

    const auto calls = run(20, {"func_80043A9C"});
    std::uint32_t step_messages = 0, end_messages = 0;
    for (const auto& c : calls) {
        if (c.a[0] != record) continue;
        step_messages += c.a[1] == task_msg_step;
        end_messages += c.a[1] == task_msg_end;
    }
    // The loop's first step is the frame's sixtieth of a second, the rest
    // the rule's least, a hundred and twentieth: two entries, then one a
    // frame, and the fifteenth step runs out of the sixteen.
    ASSERT_EQ(steps.front(), 1.0f / 60);
    EXPECT_EQ(step_messages, 15u);
    EXPECT_EQ(end_messages, 1u) << "its animation's end ended it";
    EXPECT_EQ(tasks_along(group(LightTaskData::list_index)), std::vector<std::uint32_t>{no_task})
        << "and took it off the lights' group, its head left";
    EXPECT_EQ(free_nodes(), link_nodes) << "every node of the level's table is free again";
}

}  // namespace
