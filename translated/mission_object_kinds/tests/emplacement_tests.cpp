// Gun emplacements made by the real spawner from placements of a planted
// level, with a registered model of the three named parts: creation by
// kind, intact or wreck, the set-up's record, the update's states, hits,
// the side change, the kind query and the end handing the placement back.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/math_constants.h"
#include "records/mission_core.h"
#include "records/mission_motion.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using P = LevelObjectRecord;
using T = GameTaskRecord;
using X = ObjectBlockPrefix;
using M = MissionObjectBlock;
using B = EmplacementBlock;
using D = EmplacementData;

// The model's values: an extent of 4 and a radius scale of 3 make the
// radius and draw scale easy to tell apart.
constexpr float model_extent = 4.0f, model_radius_scale = 3.0f, radius_scale = 2.0f;

class Emplacement : public MissionLevelTest {
protected:
    static constexpr std::uint32_t model = 0x80680000u, node_index = 0x80680100u, names = 0x80680200u,
                                   nodes = 0x80680300u, wreck = 0x80681000u;
    static constexpr std::uint32_t dt = scratch_start + 0x2000, hit_record = scratch_start + 0x2010,
                                   event_record = scratch_start + 0x2040, query = scratch_start + 0x2080;

    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            write_u16(ObjectListHeads::at(g), none);
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        }
        write_cstring(D::turning_part_name, "turn");
        write_cstring(D::elevating_part_name, "lift");
        write_cstring(0x80097B14, "recoil");
        write_cstring(0x80097B20, "rack");
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_cstring(D::intact_model[v], "gun");
        for (std::uint32_t a : {0x80097AB0u, 0x80097A8Cu, 0x80097A98u, 0x80097AA4u}) write_cstring(a, "wreck");
        write_float(D::radius_scale, radius_scale);
        write_float(D::recoil_start, 5.0f);
        write_float(D::recoil_end, 1.0f);
        for (std::uint32_t v = 0; v < B::variant_count; ++v) write_float(D::fire_speed[v], 100.0f + static_cast<float>(v));
        for (std::uint32_t k = 0; k < 6; ++k) write_u8(MissionScript::enabling_bytes + k, 1);
        // The explosions: seven random bits centred, a timer of 0.1 to 0.6,
        // smoke within a unit, debris sizes from their bases.
        write_float(D::spread_centre, 64.0f);
        write_float(D::timer_divisor, 128.0f);
        write_double(D::timer_base, 0.1);
        write_float(D::smoke_scale, 1.0f);
        for (std::uint32_t a : {D::smoke_x_divisor, D::smoke_y_divisor}) write_float(a, 64.0f);
        write_float(D::debris_centre, 64.0f);
        write_float(D::debris_radius, 1.0f);
        write_float(D::fire_scale, 1.0f);
        for (std::uint32_t a : {D::size_a, D::size_b, D::size_c, D::big_size_b}) write_float(a, 64.0f);
        for (std::uint32_t a : {D::big_size_a, D::big_size_c}) write_float(a, 1.0f / 64.0f);
        for (std::uint32_t a : {D::base_a, D::base_b, D::base_c, D::big_base_a, D::big_base_b, D::big_base_c}) write_double(a, 1.0);
        register_models({"turn", "lift", "recoil", "rack"});
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_u32(mission_number, 1);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        in_range(true);
        write_float(dt, 1.0f / 30.0f);
        end(TaskTest::create(10, 2));
        const std::uint32_t pool_page = call_v0(ovl0_func_800DDBD0, {M::size});
        call_v0(ovl0_func_800DDE48, {pool_page});
        keep_heap_use();
    }

    // The registry with "gun" (a root and the named parts) and "wreck" (a
    // root only).
    void register_models(const std::vector<std::string>& parts) {
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        add_model(0, "gun", model, static_cast<std::uint32_t>(parts.size()) + 1);
        add_model(1, "wreck", wreck, 1);
        for (std::uint32_t i = 0; i < parts.size(); ++i) {
            write_cstring(names + PartNameEntry::size * i, parts[i]);
            write_u8(names + PartNameEntry::size * i + PartNameEntry::part, static_cast<std::uint8_t>(i + 1));
        }
        write_u8(names + PartNameEntry::size * parts.size(), 0);
        write_u32(model + ModelRecord::part_names, names);
    }

    void add_model(std::uint32_t entry, const std::string& name, std::uint32_t at, std::uint32_t parts) {
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        const std::uint32_t bucket = ModelRegistry::bucket(sum % ModelRegistry::bucket_count);
        write_u16(ModelRegistry::entry(entry) + ModelRegistry::next, read_u16(bucket));
        write_u16(bucket, static_cast<std::uint16_t>(entry));
        write_u32(ModelRegistry::entry(entry) + ModelRegistry::record, at);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(at + a, 0);
        write_cstring(at + ModelRecord::name, name);
        const std::uint32_t index = at + 0x80, tree = at + 0x100;
        write_u32(at + ModelRecord::node_index, index);
        write_float(at + ModelRecord::extent, model_extent);
        write_float(at + ModelRecord::radius_scale, model_radius_scale);
        write_u16(index + NodeIndexBlock::part_count, static_cast<std::uint16_t>(parts));
        write_u16(index + NodeIndexBlock::mesh_count, 0);
        for (std::uint32_t i = 0; i < parts; ++i) {
            const std::uint32_t node = tree + ModelTreeNode::size * i;
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::links, 0);
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::node, node);
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(node + a, 0);
            for (std::uint32_t k : {0u, 4u, 8u}) write_float(node + ModelNode::matrix + 4 * k, 1.0f);
        }
    }

    void in_range(bool near) {
        write_float(ActivationPoint::address + ActivationPoint::x, near ? 10.0f : 160.0f);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 30.0f);
    }

    // A placement of the kind at (10, 20, 30), 50 hit points, side 0.
    std::uint32_t plant(std::uint16_t kind, std::uint32_t hp = 50, std::uint32_t side = 0, std::uint32_t third = 0) {
        PlannedRecord unit = named_object("gun", kind);
        unit.size = P::emplacement_record_size;
        unit.floats[P::x] = 10.0f;
        unit.floats[P::y] = 20.0f;
        unit.floats[P::z] = 30.0f;
        for (std::uint32_t c = 0; c < 3; ++c) unit.floats[P::scale + 4 * c] = 1.5f;
        const std::uint32_t p = plant_level({{unit}, {}}).named.at("gun");
        write_u16(p + P::live_handle, none);
        write_u32(p + P::spawn_hp_max, P::named_word_value);
        write_u32(p + P::hit_points_per_setting, hp);
        write_u32(p + P::emplacement_side, side);
        write_u32(p + P::emplacement_third_list, third);
        write_float(p + P::emplacement_turn_rate, 7.0f);
        for (std::uint32_t k = 0; k < 6; ++k) write_u32(p + P::destroy_effects + 4 * k, 0);
        return p;
    }

    std::uint32_t spawn(std::uint32_t placement) {
        set_args({placement});
        call_game(func_80059DD4);
        return mips::lo32(ctx.r[mips::v0]) & 0xFFFF;
    }

    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + T::data); }
    std::uint32_t combat_of(std::uint32_t h) const { return read_u32(record_of(h) + T::mission_block); }
    bool in_list(std::uint32_t group, std::uint32_t h) const {
        const std::vector<std::uint32_t> m = tasks_along(read_u16(ObjectListHeads::at(group)));
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    std::vector<std::uint32_t> lists_of(std::uint32_t h) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g)
            if (in_list(g, h)) out.push_back(g);
        return out;
    }
    void message(std::uint32_t h, std::uint32_t m, std::uint32_t argument) {
        set_args({record_of(h), m, argument});
        call_game(ovl0_func_800BA850);
        EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 1u) << "message " << m;
    }
    void step(std::uint32_t h) { message(h, task_msg_step, dt); }
    // A draw during a cutscene: the model is queued only when seen before,
    // which it never was, so no view is needed beyond its record.
    void draw(std::uint32_t h) {
        constexpr std::uint32_t draw_record = scratch_start + 0x2100, view = scratch_start + 0x2200;
        for (std::uint32_t a = 0; a < 0x100; a += 4) write_u32(view + a, 0);
        write_u32(draw_record, view);
        write_u8(game_cutscene_active, 1);
        message(h, 4, draw_record);
        write_u8(game_cutscene_active, 0);
    }
    bool alive(std::uint32_t h) { return call_v0(func_8003750C, {h}) != 0; }
    std::uint32_t hit_by_shot(std::uint32_t h, std::uint32_t amount) {
        const std::uint32_t shot = write_shot_hit(hit_record, amount);
        message(h, task_msg_hit, hit_record);
        return shot;
    }
    std::int16_t state(std::uint32_t h) const { return static_cast<std::int16_t>(read_u16(block_of(h) + B::state)); }
};

struct KindRow {
    std::uint16_t kind;
    std::uint32_t variant, fire_routine;
    bool third;
};
constexpr KindRow kind_rows[] = {
    {13, 0, 0x800B98B8, false}, {30, 1, 0x800B9A38, true}, {40, 2, 0x800B98B8, false},
    {65, 3, 0x800BBA70, true},  {66, 4, 0x800B9DC4, false},
};

TEST_F(Emplacement, EachKindIsMadeWithItsVariantListsAndWeapon) {
    for (const KindRow& row : kind_rows) {
        SCOPED_TRACE(row.kind);
        const std::uint32_t p = plant(row.kind, 50, 0, row.third ? 1 : 0);
        const std::uint32_t h = spawn(p);
        ASSERT_NE(h, none);
        const std::uint32_t b = block_of(h);
        EXPECT_EQ(read_u16(b + B::variant), row.variant);
        EXPECT_EQ(state(h), 1) << "the spawner's first update acquires";
        const std::uint32_t instance = read_u32(b + X::model);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_u32(instance + ModelInstance::model), model);
        EXPECT_EQ(read_u32(record_of(h) + T::instance), instance);
        EXPECT_FLOAT_EQ(read_float(b + B::radius), 1.5f * radius_scale / model_extent);
        EXPECT_FLOAT_EQ(read_float(b + B::draw_scale), 1.5f * radius_scale / model_extent * model_radius_scale);
        // The model matrix: a scale of 1.5, no turn, at the position.
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix), 1.5f);
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix + 4 * 9), 10.0f);
        EXPECT_FLOAT_EQ(read_float(instance + ModelInstance::matrix + 4 * 11), 30.0f);
        std::vector<std::uint32_t> want = {8, ObjectListHeads::blockers, side_list_first.other};
        if (row.third) want.push_back(side_list_third.other);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(lists_of(h), want);
        EXPECT_EQ(read_u16(b + B::third_link) == none, !row.third);
        // Parts 1-4 of the model are "turn", "lift", "recoil" and "rack".
        const bool rack = row.variant == 1 || row.variant == 2;
        EXPECT_EQ(read_u32(b + B::turning_part), instance + ModelInstance::part(1));
        EXPECT_EQ(read_u32(b + B::elevating_part), instance + ModelInstance::part(2));
        EXPECT_EQ(read_u32(b + B::recoiling_part), instance + ModelInstance::part(rack ? 4 : 3));
        EXPECT_EQ(read_u32(b + B::recoiling_node), model + 0x100 + ModelTreeNode::size * (rack ? 4 : 3));
        const std::uint32_t r = combat_of(h);
        EXPECT_EQ(read_u32(r + M::weapon(0) + WeaponRecord::fire_handler), row.fire_routine);
        EXPECT_FLOAT_EQ(read_float(b + B::turn_rate), 7.0f);
        EXPECT_FLOAT_EQ(read_float(b + B::recoil_clock), 5.0f);
        end(h);
        EXPECT_EQ(read_u16(p + P::live_handle), none) << "the end hands the placement back";
    }
}

TEST_F(Emplacement, APlacementWithoutHitPointsIsAWreckInTheParticleListOnly) {
    const std::uint32_t h = spawn(plant(40, 0));
    ASSERT_NE(h, none);
    EXPECT_EQ(state(h), 3);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_EQ(read_u32(read_u32(block_of(h) + X::model) + ModelInstance::model), wreck);
    end(h);
}

TEST_F(Emplacement, SideOneTakesTheSideOneLists) {
    const std::uint32_t h = spawn(plant(13, 50, 1, 1));
    std::vector<std::uint32_t> want = {6, side_list_third.side1, ObjectListHeads::blockers, side_list_first.side1};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lists_of(h), want);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    end(h);
}

TEST_F(Emplacement, AModelWithoutAPartSaysSoAndIsNotMovedThere) {
    register_models({"turn", "lift"});
    ::testing::internal::CaptureStderr();
    const std::uint32_t h = spawn(plant(13));
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[aesk] ovl0_func_800BA850: kind 13's model has no recoiling part"), std::string::npos) << out;
    EXPECT_EQ(read_u32(block_of(h) + B::recoiling_part), 0u);
    // The draw rebuilds the two parts it has; nothing lands near address 0.
    for (std::uint32_t a = 0; a < 0x60; a += 4) write_u32(0x80000000u + a, 0xA5A5A5A5u);
    draw(h);
    for (std::uint32_t a = 0; a < 0x60; a += 4) EXPECT_EQ(read_u32(0x80000000u + a), 0xA5A5A5A5u) << a;
    end(h);
}

// The draw moves the recoiling part back by the offset times the travel.
TEST_F(Emplacement, TheDrawMovesTheRecoilingPart) {
    write_float(D::recoil_travel, 1.5f);
    write_float(identity43_one, 1.0f);
    const std::uint32_t h = spawn(plant(13));
    const std::uint32_t b = block_of(h);
    write_float(b + B::recoil_offset, 2.0f);
    draw(h);
    const std::uint32_t part = read_u32(b + B::recoiling_part);
    EXPECT_FLOAT_EQ(read_float(part + ModelNode::matrix + 4 * 11), 3.0f);
    EXPECT_FLOAT_EQ(read_float(part + ModelNode::matrix), 1.0f);
    end(h);
}

TEST_F(Emplacement, WithItsEnablingByteOffItStaysIdleButCountsItsRange) {
    const std::uint32_t h = spawn(plant(30));
    write_u8(MissionScript::enabling_bytes + 1, 0);
    in_range(false);
    for (int i = 0; i < 20; ++i) step(h);
    ASSERT_TRUE(alive(h)) << "the 20th update out of range stays";
    EXPECT_EQ(state(h), 1);
    EXPECT_EQ(read_u32(block_of(h) + B::out_of_range), 20u);
    EXPECT_EQ(read_u8(block_of(h) + B::turning_plays), 0u);
    step(h);
    EXPECT_FALSE(alive(h)) << "the 21st ends it";
}

TEST_F(Emplacement, TheLastHitStartsTheExplosionsAndLeavesTheSideLists) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t p = plant(13);
    const std::uint32_t h = spawn(p);
    const std::uint32_t first = hit_by_shot(h, 10);
    EXPECT_FALSE(alive(first));
    EXPECT_EQ(state(h), 1);
    const std::uint32_t shot = hit_by_shot(h, 60);
    EXPECT_FALSE(alive(shot));
    EXPECT_EQ(state(h), 2);
    const std::int32_t n = static_cast<std::int32_t>(read_u32(block_of(h) + B::explosions_left));
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 5);
    std::vector<std::uint32_t> want = {ObjectListHeads::particles, ObjectListHeads::blockers};
    EXPECT_EQ(lists_of(h), want) << "list 14 is left only after the last explosion";
    EXPECT_NE(read_u16(record_of(h) + T::flags) & task_flag_destroyed, 0u);
    // Hits on an exploding emplacement only end the shot.
    const std::uint32_t late = hit_by_shot(h, 5);
    EXPECT_FALSE(alive(late));
    EXPECT_EQ(state(h), 2);
    end(h);
}

// After the last explosion the emplacement is a wreck: its wreck model,
// out of list 14, no instance in its task record; it then does nothing
// until its end hands the placement back.
TEST_F(Emplacement, TheExplosionsEndInTheWreck) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t p = plant(13);
    const std::uint32_t h = spawn(p);
    hit_by_shot(h, 100);
    int updates = 0;
    while (state(h) == 2 && updates < 200) {
        step(h);
        ++updates;
    }
    ASSERT_EQ(state(h), 3) << "after " << updates << " updates";
    const std::uint32_t b = block_of(h);
    EXPECT_EQ(read_u32(read_u32(b + X::model) + ModelInstance::model), wreck);
    EXPECT_EQ(read_u32(record_of(h) + T::instance), 0u);
    EXPECT_EQ(lists_of(h), std::vector<std::uint32_t>{ObjectListHeads::particles});
    EXPECT_LE(static_cast<std::int32_t>(read_u32(b + B::explosions_left)), 0);
    step(h);
    EXPECT_EQ(state(h), 3);
    end(h);
    EXPECT_EQ(read_u16(p + P::live_handle), none);
    keep_heap_use();
}

// The blast is an effect task with a heap block of its own; mission 17 has
// none.
TEST_F(Emplacement, TheBlastComesInEveryMissionButSeventeen) {
    for (std::uint32_t mission : {1u, D::no_blast_mission}) {
        SCOPED_TRACE(mission);
        write_u32(mission_number, mission);
        const std::uint32_t h = spawn(plant(40));
        const HeapUse before = heap_use(rdram);
        hit_by_shot(h, 100);
        EXPECT_EQ(state(h), 2);
        EXPECT_EQ(heap_use(rdram).blocks, before.blocks + (mission == 1 ? 1u : 0u));
        end(h);
        keep_heap_use();
    }
}

TEST_F(Emplacement, TheKindQueryAnswersTheKindCodeOnly) {
    const std::uint32_t h = spawn(plant(65));
    write_u32(query, 0x11112222u);
    write_u32(query + 4, 0x33334444u);
    message(h, 11, query);
    EXPECT_EQ(read_u16(query + 2), 65u);
    EXPECT_EQ(read_u16(query), 0x1111u);
    EXPECT_EQ(read_u32(query + 4), 0x33334444u);
    for (std::uint32_t m : {6u, 8u, 10u, 12u, 40u}) message(h, m, 0);
    end(h);
}

TEST_F(Emplacement, ASideChangeMovesAllThreeListsWhileIntact) {
    const std::uint32_t h = spawn(plant(13, 50, 0, 1));
    for (std::uint32_t i = 0; i < MotionReport::size; i += 4) write_u32(event_record + i, 0);
    write_u32(event_record + MotionReport::side_mode, 1);
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    std::vector<std::uint32_t> want = {side_list_second.side1, side_list_third.side1, ObjectListHeads::blockers,
                                       side_list_first.side1};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lists_of(h), want);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 1u);
    end(h);
}

TEST_F(Emplacement, ASideChangeWithACounterOfZeroChangesNoList) {
    write_u32(mission_number, D::no_blast_mission);
    const std::uint32_t h = spawn(plant(13));
    hit_by_shot(h, 100);
    const std::vector<std::uint32_t> before = lists_of(h);
    for (std::uint32_t i = 0; i < MotionReport::size; i += 4) write_u32(event_record + i, 0);
    write_u32(event_record + MotionReport::side_mode, 1);
    write_u8(event_record + MotionReport::kind, MotionReport::side_change);
    message(h, task_msg_motion_report, event_record);
    EXPECT_EQ(lists_of(h), before);
    EXPECT_EQ(read_u16(combat_of(h) + M::side), 0u);
    end(h);
}

}  // namespace

namespace {

// Without a live target the aim step turns nothing, leaves a playing
// turning sound playing and gives the frame its own forward back.
TEST_F(Emplacement, TheAimStepWithoutATargetTurnsNothingAndKeepsTheSound) {
    const std::uint32_t h = spawn(plant(13));
    const std::uint32_t b = block_of(h);
    write_float(b + B::yaw, 12.0f);
    write_float(b + B::pitch, 3.0f);
    write_u8(b + B::turning_plays, 1);
    const std::vector<std::uint8_t> forward = read_bytes(b + ObjectBody::forward, 12);
    set_args({b, std::bit_cast<std::uint32_t>(1.0f / 30.0f)});
    call_game(ovl0_func_800BA238);
    EXPECT_EQ(read_float(b + B::yaw), 12.0f);
    EXPECT_EQ(read_float(b + B::pitch), 3.0f);
    EXPECT_EQ(read_u8(b + B::turning_plays), 1u);
    EXPECT_EQ(read_bytes(b + ObjectBody::forward, 12), forward);
    write_u8(b + B::turning_plays, 0);
    end(h);
}

// The recoil: out at twice the clock up to the peak, back after it, at
// rest past the end; kind 30 has none.
TEST_F(Emplacement, TheRecoilRunsForEveryKindButThirty) {
    write_float(D::recoil_rate, 3.0f);
    write_float(D::recoil_peak, 0.5f);
    write_float(D::recoil_out, 2.0f);
    write_float(D::recoil_back, 2.0f);
    write_float(dt, 0.1f);
    struct Row {
        float clock, offset;
    };
    // Clock after the step, offset.
    const Row rows[] = {{0.3f, 0.6f}, {0.6f, 1.0f - 2.0f * 0.1f}, {0.9f, 1.0f - 2.0f * 0.4f}, {1.0f, 0.0f}};
    for (std::uint16_t kind : {13, 30}) {
        SCOPED_TRACE(kind);
        const std::uint32_t h = spawn(plant(kind));
        const std::uint32_t b = block_of(h);
        write_float(b + B::recoil_clock, 0.0f);
        write_float(b + B::recoil_offset, 0.0f);
        for (const Row& r : rows) {
            step(h);
            if (kind == 30) {
                EXPECT_EQ(read_float(b + B::recoil_clock), 0.0f);
                EXPECT_EQ(read_float(b + B::recoil_offset), 0.0f);
            } else {
                EXPECT_NEAR(read_float(b + B::recoil_clock), r.clock, 1e-5f);
                EXPECT_NEAR(read_float(b + B::recoil_offset), r.offset, 1e-5f);
            }
        }
        end(h);
    }
}

}  // namespace

namespace {

// Placements are level data that mods can change: each bad one stops with
// one line naming the handler.
struct BadPlacement {
    const char* name;
    void (*run)(Emplacement& t);
    const char* message;
};

class EmplacementBadInput : public Emplacement, public ::testing::WithParamInterface<BadPlacement> {
public:
    void spawn_kind(std::uint16_t kind) { spawn(plant(kind)); }
    void unnamed_model() {
        write_cstring(D::intact_model[0], "none");
        spawn(plant(13));
    }
    void create_with(std::uint32_t placement) {
        const std::uint32_t h = TaskTest::create(80, 2);
        set_args({record_of(h), task_msg_create, placement});
        call_game(ovl0_func_800BA850);
    }
};

TEST_P(EmplacementBadInput, StopsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadPlacement& b = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            b.run(*this);
        },
        ::testing::ExitedWithCode(1), b.message);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, EmplacementBadInput,
    ::testing::Values(
        BadPlacement{"placement_past_rdram",
                     [](Emplacement& t) { static_cast<EmplacementBadInput&>(t).create_with(0x80800000u - 0x10); },
                     "\\[aesk\\] ovl0_func_800BA850: record outside RDRAM at 0x807FFFF0"},
        BadPlacement{"model_not_registered", [](Emplacement& t) { static_cast<EmplacementBadInput&>(t).unnamed_model(); },
                     "\\[aesk\\] ovl0_func_800BA850: no registered model of the emplacement's name at 0x80097AC0"}),
    [](const ::testing::TestParamInfo<BadPlacement>& i) { return std::string(i.param.name); });

}  // namespace
