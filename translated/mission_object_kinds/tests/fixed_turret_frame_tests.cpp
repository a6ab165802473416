// Fixed turrets in the mission's own frames: planted in a level, made by
// the real spawner, then updated and drawn by the frame loop. One spins,
// one tracks a planted target; a hit between frames destroys the tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_object_kinds/tests/fixed_turret_fixture.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using namespace fixed_turret_test;
using translated::testing::LevelPlan;
using translated::testing::PlantedLevel;
using translated::testing::RecordedCall;
using B = FixedTurretBlock;
using T = GameTaskRecord;

class FixedTurretInFrames : public TurretData<MissionWorld> {
protected:
    static constexpr std::uint32_t hit_record = 0x80684000u;

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        // The frames as the loop's own tests run them: phase 2, at sixty
        // frames a second.
        write_u32(CameraGlobals::mission_end_code, 2);
        frame_time(1, 60, 1.0f / 60);
        step_rule(0.25f, 1.0f / 120, 4.0f / 60);
        plant_turret_data();
        lay_terrain_light();
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, 0.0f);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        flag(1);
    }
    void TearDown() override {
        if (level_file_ != 0) call_v0(func_8000227C, {level_file_});
        MissionWorld::TearDown();
    }

    PlantedLevel plant(const LevelPlan& plan) {
        level_file_ = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 1});
        EXPECT_NE(level_file_, 0u);
        return translated::testing::write_mission_level(rdram, level_file_, plan);
    }
    bool alive(std::uint32_t h) const { return record_of(h) != 0 && own_of(record_of(h)) == h; }
    bool in_group(std::uint32_t g, std::uint32_t h) const {
        for (std::uint32_t t : tasks_along(group(g)))
            if (t == h) return true;
        return false;
    }
    float heading(std::uint32_t h) const { return read_float(read_u32(record_of(h) + T::data) + B::heading); }

    std::uint32_t level_file_ = 0;
};

TEST_F(FixedTurretInFrames, TheFramesSpinOneTrackAnotherAndBurstTheDestroyed) {
    Placed spinner, tracker, mark;
    spinner.continuous = 1;
    spinner.z = 20.0f;
    tracker.z = 30.0f;
    mark.side = 1;
    mark.x = 20.0f;  // 10 to the side, at the pivot's height
    mark.y = 21.0f;
    mark.z = 30.0f;
    const PlantedLevel level = plant({{unit("spinner", spinner), unit("turret", tracker), unit("mark", mark)}, {}});
    if (HasFailure()) return;
    for (const auto& [name, p] : {std::pair{"spinner", spinner}, std::pair{"turret", tracker}, std::pair{"mark", mark}})
        fill(level.named.at(name), p);
    // Made while the enabling byte is off: the target then holds still, and
    // the tracker's first selection waits for the frames, when it is told
    // its target's name.
    flag(0);
    const std::uint32_t target = call_v0(func_80059DD4, {level.named.at("mark")});
    const std::uint32_t s = call_v0(func_80059DD4, {level.named.at("spinner")});
    const std::uint32_t h = call_v0(func_80059DD4, {level.named.at("turret")});
    ASSERT_TRUE(alive(s) && alive(h) && alive(target));
    write_u32(read_u32(record_of(h) + T::mission_block) + MissionObjectBlock::target_link + TargetLink::target_name, target_name);

    flag(1);
    write_u8(read_u32(record_of(target) + T::data) + B::state, 0);  // a state that never turns
    const std::vector<RecordedCall> calls = run(6, {"ovl0_func_800CE100"});
    std::vector<std::uint32_t> heard;
    for (const RecordedCall& c : calls)
        if (c.a[0] == record_of(h)) heard.push_back(c.a[1]);
    const std::vector<std::uint32_t> frames = {3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
    EXPECT_EQ(heard, frames) << "each frame updates the turret, then draws it";
    EXPECT_NE(heading(s), 0.0f) << "the spinner turned";
    // The frames' steps at 30 degrees a second, as far as the spinner went.
    EXPECT_NEAR(std::fabs(heading(h)), heading(s), 1e-3f) << "the tracker turned toward its target";
    EXPECT_NE(read_u8(read_u32(record_of(h) + T::data) + B::turning_plays), 0u) << "with its turning sound";
    EXPECT_EQ(read_u16(read_u32(record_of(h) + T::mission_block) + MissionObjectBlock::target_link + TargetLink::target_handle),
              target);

    // A shot's hit between frames leaves no hit points: the tracker leaves
    // its lists for the destroyed objects' and stops its sound; its burst
    // (the effects the frames would then run) is its own test's.
    const std::uint32_t shot = write_shot_hit(hit_record, 100);
    send(h, task_msg_hit, hit_record);
    EXPECT_FALSE(alive(shot));
    const std::uint32_t b = read_u32(record_of(h) + T::data);
    EXPECT_EQ(read_u8(b + B::state), B::state_destroyed);
    EXPECT_EQ(read_u8(b + B::turning_plays), 0u);
    EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
    for (std::uint32_t list : {14u, 20u, 9u}) EXPECT_FALSE(in_group(list, h)) << list;
    EXPECT_TRUE(in_group(ObjectListHeads::particles, h));
    end(h);
    end(s);
    end(target);
    EXPECT_EQ(read_u16(level.named.at("turret") + LevelObjectRecord::live_handle), no_task);
}

}  // namespace
