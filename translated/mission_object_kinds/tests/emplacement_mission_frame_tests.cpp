// Emplacements in the mission's own frames: two placements of a planted
// level made by the real spawner, then updated and drawn frame after frame
// by the frame loop over the cameras' world. A gun of kind 13 turns to a
// target linked to it and fires through weapon slot 0; one of kind 40, hit,
// explodes, puff by puff to its ground mark, becomes its wreck and, ended,
// hands its placement back. Only the shots' own handlers are stood in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_object_kinds/tests/emplacement_fixture.h"

namespace {

using namespace translated::records;
using namespace emplacement_test;
using mission_frame_test::MissionWorld;
using L = TargetLink;

class EmplacementsInFrames : public EmplacementWorld<MissionWorld> {
protected:
    static constexpr std::uint32_t target_body = 0x80690000u, hit_record = 0x80690100u;

    void add_world_stand_ins() override { stand_in_shots(stand_ins); }

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        plain_frames();
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::placement_game_data());
        plant_handler_data();
        plant_aim_world();
        plant_muzzles();
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_number, 1);
        write_u32(mission_flags, mission_flag_activation_point);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 1000.0f * 1000.0f);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, 0.0f);
        // The objects' blocks from a page of their own, as the mission's
        // set-up leaves it.
        const std::uint32_t pool_page = call_v0(ovl0_func_800DDBD0, {M::size});
        call_v0(ovl0_func_800DDE48, {pool_page});
        // The level: a gun of kind 13 and one of kind 40 beside it.
        translated::testing::LevelPlan plan;
        for (const auto& [name, kind, x] : {std::tuple{"gun", 13, 10.0f}, std::tuple{"big", 40, -30.0f}}) {
            translated::testing::PlannedRecord unit = translated::testing::named_object(name, static_cast<std::uint16_t>(kind));
            unit.size = P::emplacement_record_size;
            unit.floats[P::x] = x;
            unit.floats[P::y] = 20.0f;
            unit.floats[P::z] = 30.0f;
            for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 1.5f;
            unit.words[P::hit_points_per_setting] = 50;
            unit.floats[P::emplacement_turn_rate] = 7.0f;
            // One shot a burst, a second between bursts: the frames' shots
            // stay a few.
            unit.floats[P::emplacement_weapon_burst] = 0.1f;
            unit.floats[P::emplacement_weapon_pause] = 1.0f;
            unit.floats[P::emplacement_weapon_count] = 1.0f;
            plan.entries.push_back(unit);
        }
        level_ = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_, 0u);
        const translated::testing::PlantedLevel planted = translated::testing::write_mission_level(rdram, level_, plan);
        for (const char* name : {"gun", "big"}) {
            const std::uint32_t p = planted.named.at(name);
            write_u16(p + P::live_handle, none);
            write_u32(p + P::spawn_hp_max, P::named_word_value);
            for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        }
        gun_ = planted.named.at("gun");
        big_ = planted.named.at("big");
    }
    void TearDown() override {
        for (const Shot& s : shots_) end(s.handle);
        if (level_ != 0) call_v0(func_8000227C, {level_});
        MissionWorld::TearDown();
    }
    bool alive(std::uint32_t h) const { return record_of(h) != 0 && own_of(record_of(h)) == h; }

    std::uint32_t level_ = 0, gun_ = 0, big_ = 0;
};

TEST_F(EmplacementsInFrames, OneTurnsToItsTargetAndFiresTheOtherExplodesToItsWreck) {
    const std::uint32_t gun = call_v0(func_80059DD4, {gun_});
    const std::uint32_t big = call_v0(func_80059DD4, {big_});
    ASSERT_NE(gun, none);
    ASSERT_NE(big, none);
    EXPECT_EQ(read_u32(record_of(gun) + T::handler), 0x800BA850u);
    EXPECT_EQ(state(gun), 1);
    // The gun's target: up and to its right, held by its link in both
    // cones, and no new choice for the frames' acquisitions to make.
    const std::uint32_t target = create(60, 0);
    const float at[3] = {20.0f, 25.0f, 50.0f};
    link_target(gun, target, target_body, at);
    const std::uint32_t link = combat_of(gun) + M::target_link;
    write_float(link + L::keep_cos, -1.0f);
    write_float(link + L::keep_range, 1000.0f);
    write_float(link + L::retarget_timer, 1e30f);
    // The big one takes its last hit before the frames.
    write_u32(hit_record, 0);
    write_shot_hit(hit_record, 100);
    set_args({record_of(big), task_msg_hit, hit_record});
    call(ovl0_func_800BA850);
    ASSERT_EQ(state(big), 2);
    const std::uint32_t explosions = read_u32(block_of(big) + B::explosions_left);
    ASSERT_GE(explosions, 3u);

    const auto calls = run(120, {"ovl0_func_800BA238", "ovl0_func_800E4AB8", "ovl0_func_800BA750", "func_80058B64",
                                 "func_80056438"});
    std::uint32_t aims = 0, launches = 0, swaps = 0, smokes = 0, marks = 0;
    for (const auto& c : calls) {
        if (c.name == "ovl0_func_800BA238") aims += c.a[0] == block_of(gun);
        if (c.name == "ovl0_func_800E4AB8") launches += c.a[0] == combat_of(gun);
        if (c.name == "ovl0_func_800BA750") swaps += c.a[0] == block_of(big);
        if (c.name == "func_80058B64") ++smokes;
        if (c.name == "func_80056438") marks += c.a[0] == block_of(big);
    }
    EXPECT_EQ(aims, 120u) << "the gun aimed in every frame";
    EXPECT_GT(read_float(block_of(gun) + B::yaw), 20.0f) << "turned toward the target on its right";
    EXPECT_LT(read_float(block_of(gun) + B::pitch), 0.0f) << "and up";
    EXPECT_GT(launches, 0u) << "weapon slot 0 fired";
    EXPECT_FALSE(shots_.empty());
    EXPECT_EQ(smokes, explosions) << "a puff of smoke each explosion";
    EXPECT_EQ(marks, 1u) << "the last one's ground mark, its light then run by the frames";
    EXPECT_EQ(swaps, 1u) << "the wreck swapped once";
    EXPECT_EQ(state(big), 3);
    EXPECT_EQ(lists_of(big), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_EQ(read_u32(read_u32(block_of(big) + X::model) + ModelInstance::model), wreck);
    ASSERT_TRUE(alive(big)) << "a wreck stays";
    end(big);
    EXPECT_EQ(read_u16(big_ + P::live_handle), none) << "its end hands the placement back";
    end(gun);
    EXPECT_EQ(read_u16(gun_ + P::live_handle), none);
    end(target);
}

}  // namespace
