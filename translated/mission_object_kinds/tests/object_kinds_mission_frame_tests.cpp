// A kind-14 object and a kind-36 route object in the mission's own
// frames: placements of a planted level made by the kind spawner, updated
// and drawn by the frame loop, struck, broken up and ended by their own
// updates, their placements handed back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/fighting_game_data.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "effects/tests/effects_fixture.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "lit_objects/tests/lit_object_fixture.h"
#include "lit_objects/tests/lit_objects_fixture.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/effect_tasks.h"
#include "records/effects.h"
#include "records/level.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "records/sky.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using P = LevelObjectRecord;

// Runs both kinds through the frame loop instead of calling their handlers directly. SetUp plants
// data and model but no level: each test calls plant_objects itself and then spawns from orb_at
// and rover_at.
class ObjectKindsInFrames : public lit_objects_test::LitPlacedModel<MissionWorld> {
protected:
    // Fixed addresses in emulated memory, outside the heap that the pool and the level file are
    // allocated from.
    static constexpr std::uint32_t description = 0x80598800u, viewer_record = 0x80598900u, tables = 0x80598A00u,
                                   light = 0x80598C00u, hit = 0x80598D00u;

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        plain_frames();
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::asin_game_data());
        translated::testing::plant_fighting_game_data(rdram);
        translated::testing::plant(rdram, lit_objects_test::light_game_data());
        translated::testing::plant(rdram, lit_objects_test::object_game_data());
        translated::testing::plant(rdram, effects_test::effects_game_data());
        // The model is built before it is registered, and its description is attached afterwards;
        // zero features means the model asks for none.
        build(model_commands(), model_vertices());
        register_model();
        write_u32(model + EffectSceneData::description, description);
        write_u32(description + EffectSceneData::features, 0);
        // Both kinds name the same model. Only the first route name is planted, because kind 36 is
        // variant 0 and does not use the names of the other variants.
        write_cstring(Kind14Data::model_name, "lamp");
        write_cstring(RouteObjectData::model_name[0], "lamp");
        write_cstring(RouteObjectData::first_part_name, "flap1");
        write_cstring(RouteObjectData::second_part_name, "flap2");
        for (std::uint32_t a : {Kind14Data::lone_home_radius, Kind14Data::drawable_half, Kind14Data::start_pulse,
                                RouteObjectData::draw_scale, Kind14Data::arrival})
            write_float(a, 1.0f);
        // A centre of 64 is the middle of a seven-bit draw, which runs from 0 to 127. With the
        // base at 0 the wait comes to 0, so the orb can be travelling within the first test's few
        // frames.
        write_float(Kind14Data::setup_wait_centre, 64.0f);
        write_double(Kind14Data::setup_wait_base, 0.0);
        write_float(Kind14Data::spread_centre, 64.0f);
        write_double(Kind14Data::speed_base, 2.0);
        // 57.29578 is 180 divided by pi, so it turns radians into degrees, the unit of the limits
        // of 90 either way: a quarter turn of 1.5708 radians gives 90.
        write_float(Kind14Data::turn_scale, 57.29578f);
        write_float(Kind14Data::turn_limit, 90.0f);
        write_float(Kind14Data::turn_limit_negative, -90.0f);
        for (std::uint32_t a : {Kind14Data::hit_axis_centre, Kind14Data::hit_rate_centre, Kind14Data::hit_rate_divisor})
            write_float(a, 64.0f);
        write_float(Kind14Data::hit_axis_scale, 1.0f);
        write_float(RouteObjectData::axis_centre, 64.0f);
        write_float(RouteObjectData::axis_scale, 1.0f);
        // The effects' pool, every record free, and the tables its sparks read.
        const std::uint32_t pool = call_v0(func_800020C0, {ParticleGlobals::pool_size, 0});
        ASSERT_NE(pool, 0u);
        write_u32(ParticleGlobals::pool, pool);
        // Chains the records by index into a doubly linked free list: record 0 has no previous,
        // record 1 has previous 0 and next 2, and the last has no next. The free head must then be
        // 0, or the records before it could not be reached by following next.
        for (std::uint32_t i = 0; i < ParticleGlobals::count; ++i) {
            const std::uint32_t r = pool + ParticleRecord::size * i;
            write_u16(r + ParticleRecord::previous, i == 0 ? ParticleGlobals::none : i - 1);
            write_u16(r + ParticleRecord::next, i + 1 == ParticleGlobals::count ? ParticleGlobals::none : i + 1);
        }
        write_u16(ParticleGlobals::free_head, 0);
        write_u32(AimPointData::current_viewer, viewer_record);
        // Elements 0, 4 and 8 become 1 and the others 0, including the position in 9 to 11: an
        // unturned viewer at the origin.
        for (int k = 0; k < 12; ++k)
            write_float(viewer_record + AimPointData::viewer_matrix + mtx43::element(k), k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        write_u32(ParticleGlobals::effect_texture_indexes, tables);
        write_u32(ParticleGlobals::effect_colour_table, tables + 0x100);
        write_cstring(tables + 0x200, "blast");
        for (std::uint32_t t = 0; t < 4; ++t) write_u32(EffectSpawnerData::model_table + 4 * t, tables + 0x200);
        for (std::uint32_t a = 0; a < 0x20; a += 4) write_u32(light + a, 0);
        write_u32(terrain_first_light, light);
        write_u32(mission_flags, mission_flag_activation_point);
        // The point sits at the origin with a range of 1000. The objects stand at z = 50, and 50
        // squared is 2500 against a limit of 1000000, so the rover's range end, which its
        // placement asks for, does not come into play.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, 0.0f);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 1000.0f * 1000.0f);
        write_u32(mission_setting_index, 0);
        one_cell_grid();
        const std::uint32_t page = call_v0(ovl0_func_800DDBD0, {MissionObjectBlock::size});
        call_v0(ovl0_func_800DDE48, {page});
    }
    void TearDown() override {
        // Set-up may have failed before memory existed, and level_file stays 0 until a level is
        // planted, so both are checked. The file is given back before the base tears down, while
        // the game's heap can still be called.
        if (rdram != nullptr && level_file != 0) call_v0(func_8000227C, {level_file});
        LitPlacedModel::TearDown();
    }

    // The level: a kind-14 object and a kind-36 route object ahead of the
    // activation point, 50 hit points each.
    void plant_objects() {
        translated::testing::PlannedRecord orb = translated::testing::named_object("orb", 14);
        // The record grows to the size of its kind's placement, so that the fields after the
        // common ones, written below, lie inside it.
        orb.size = Kind14Placement::size;
        orb.texts[Kind14Placement::home_name] = "-";
        translated::testing::PlannedRecord rover = translated::testing::named_object("rover", 36);
        rover.size = RouteObjectPlacement::size;
        rover.texts[RouteObjectPlacement::route_name] = "-";
        for (auto* r : {&orb, &rover}) {
            r->floats[P::z] = 50.0f;
            for (std::uint32_t c = 0; c < 3; ++c) r->floats[P::scale + 4 * c] = 1.0f;
            // With mission_setting_index at 0, the first per-setting word applies, which is the 50
            // written here.
            r->words[P::spawn_hp_max] = P::named_word_value;
            r->words[P::hit_points_per_setting] = 50;
        }
        orb.words[Kind14Placement::acquisition] = TargetLink::no_mode;
        orb.words[Kind14Placement::fallback] = TargetLink::no_mode;
        rover.words[RouteObjectPlacement::acquisition] = TargetLink::no_mode;
        // Asks for the range end, as placements of this kind do in the route object tests, where
        // an object out of range ends at its 21st update.
        rover.words[RouteObjectPlacement::range_end] = 1;
        const translated::testing::LevelPlan plan{{orb, rover}, {}};
        // The size is computed from the finished plan, so records and fields have to be settled
        // before this call. The memory comes from the game's heap and is released in TearDown.
        level_file = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        // A failed assertion leaves only this helper, not the test that called it, which is why
        // the tests check HasFatalFailure right after.
        ASSERT_NE(level_file, 0u);
        const auto planted = translated::testing::write_mission_level(rdram, level_file, plan);
        orb_at = planted.named.at("orb");
        rover_at = planted.named.at("rover");
        // No task stands for either placement yet; spawning and ending change this handle, and the
        // tests expect none again at the end.
        for (std::uint32_t p : {orb_at, rover_at}) write_u16(p + P::task, none);
    }
    // Compares the record's own handle too, so a slot that has passed to another task does not
    // make an old handle look alive.
    bool alive(std::uint32_t h) const { return record_of(h) != 0 && own_of(record_of(h)) == h; }
    // The messages the task record was sent, in order.
    static std::vector<std::uint32_t> heard(const std::vector<translated::testing::RecordedCall>& calls, std::uint32_t record) {
        std::vector<std::uint32_t> out;
        // The first argument of a handler call is the task's record and the second the message.
        // Filtering by record separates the two objects, whose calls arrive mixed in one
        // recording.
        for (const auto& c : calls)
            if (c.a[0] == record) out.push_back(c.a[1]);
        return out;
    }
    void strike(std::uint32_t h) {
        write_u16(hit + HitRecord::sender, none);
        write_u16(hit + HitRecord::owner, none);
        // Kind 7 breaks the rover up; the fall belongs to another cause. The amount of 60 exceeds
        // the 50 hit points, so one strike is enough.
        write_u16(hit + HitRecord::kind, 7);
        write_u16(hit + HitRecord::amount, 60);
        write_u32(hit + HitRecord::detail, 0);
        // Goes through the game's own message call, so the task's real handler answers. The tests
        // read the new state straight afterwards, and the next strike reuses the same record.
        call_v0(func_80035CAC, {h, task_msg_hit, hit});
    }

    // Zero until plant_objects has run; TearDown relies on that for the level file.
    std::uint32_t level_file = 0, orb_at = 0, rover_at = 0;
};

// Nothing strikes the objects here, so the expected messages are exactly one step and one draw per
// frame, eight over four frames, with nothing between them.
TEST_F(ObjectKindsInFrames, TheFramesUpdateAndDrawThemAndTheOrbTravels) {
    plant_objects();
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t orb = call_v0(func_80059DD4, {orb_at}) & 0xFFFF;
    const std::uint32_t rover = call_v0(func_80059DD4, {rover_at}) & 0xFFFF;
    ASSERT_NE(orb, none);
    ASSERT_NE(rover, none);
    const std::uint32_t orb_block = read_u32(record_of(orb) + GameTaskRecord::data);
    // Taken before the first frame, as the start that the later position is compared with.
    const float z0 = read_float(orb_block + ObjectBody::position + 8);
    const std::vector<translated::testing::RecordedCall> calls = run(4, {"ovl0_func_800BC4D8", "ovl0_func_800C5220"});
    const std::vector<std::uint32_t> frames = {task_msg_step, task_msg_draw, task_msg_step, task_msg_draw,
                                               task_msg_step, task_msg_draw, task_msg_step, task_msg_draw};
    EXPECT_EQ(heard(calls, record_of(orb)), frames);
    EXPECT_EQ(heard(calls, record_of(rover)), frames);
    EXPECT_TRUE(alive(orb));
    EXPECT_TRUE(alive(rover));
    EXPECT_EQ(read_u16(orb_block + Kind14Block::state), Kind14Block::state_travelling) << "a wait of 0 ends at once";
    EXPECT_NE(read_float(orb_block + ObjectBody::position + 8), z0) << "the orb travels from its first update on";
    // Ended by the test and not by their own updates; the placements must be handed back on this
    // path too.
    end(orb);
    end(rover);
    EXPECT_EQ(read_u16(orb_at + P::task), none);
    EXPECT_EQ(read_u16(rover_at + P::task), none);
}

// Struck before the frames (the orb with a seed whose variant draw breaks
// it up at once): the first frame's update spawns the pieces and ends
// both tasks, which hand their placements back and are drawn no more.
TEST_F(ObjectKindsInFrames, StruckTheyBreakUpInTheNextFrameAndHandTheirPlacementsBack) {
    plant_objects();
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t orb = call_v0(func_80059DD4, {orb_at}) & 0xFFFF;
    const std::uint32_t rover = call_v0(func_80059DD4, {rover_at}) & 0xFFFF;
    ASSERT_NE(orb, none);
    ASSERT_NE(rover, none);
    const std::uint32_t orb_block = read_u32(record_of(orb) + GameTaskRecord::data);
    // Tries the odd seeds 1, 3, 5 and so on until the low two bits of draw 5 are zero, the variant
    // that breaks the orb up at once.
    std::uint32_t seed = 1;
    while ((translated::testing::RandomDraws::draw(seed, 5) & 3) != 0) seed += 2;
    write_u32(random_seed, seed);
    // The orb is struck directly after the seed is written, since any draw made in between would
    // shift the one the seed was chosen for.
    strike(orb);
    strike(rover);
    EXPECT_EQ(read_u16(orb_block + Kind14Block::state), Kind14Block::state_break_up);
    EXPECT_EQ(read_u16(read_u32(record_of(rover) + GameTaskRecord::data) + RouteObjectBlock::state), RouteObjectBlock::state_broken);
    // The addresses are taken while both tasks live: once a task has ended, its handle no longer
    // leads to its record, yet the recorded calls are matched by that address.
    const std::uint32_t orb_record = record_of(orb), rover_record = record_of(rover);
    // The objects end in the first frame; the second would show up as extra messages if either
    // were still updated or drawn.
    const std::vector<translated::testing::RecordedCall> calls = run(2, {"ovl0_func_800BC4D8", "ovl0_func_800C5220"});
    // The update that ends them, then the task system's end message.
    const std::vector<std::uint32_t> last = {task_msg_step, task_msg_end};
    EXPECT_EQ(heard(calls, orb_record), last);
    EXPECT_EQ(heard(calls, rover_record), last);
    EXPECT_FALSE(alive(orb));
    EXPECT_FALSE(alive(rover));
    EXPECT_EQ(read_u16(orb_at + P::task), none) << "the placements are handed back";
    EXPECT_EQ(read_u16(rover_at + P::task), none);
}

}  // namespace
