/*
 * Builds in emulated memory the game state an object's task needs, so that a test can spawn an
 * object, send it messages and read back what changed. SetUp plants the shared state, and
 * add_model then links a model into the registry buckets that SetUp emptied, before an object
 * naming that model is spawned. spawn returns a 16-bit handle, which the block, list and life
 * helpers take to look at the game's state afresh on each call. Messages carry the address of a
 * fixed scratch record, so a test fills the record first and sends it afterwards.
 */
#pragma once
// A mission with a planted level for the object kinds' tests: the object
// lists made, a model registry, a flat ground grid, the active range around
// a point, and the calls a test makes on an object's task (its messages,
// its block, its lists, whether it lives).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/fighting_game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_level.h"
#include "level/level.h"
#include "level_objects/level_objects.h"
#include "mission_objects/mission_objects.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_core.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"

namespace translated::testing {

// A derived SetUp calls this one first, returns if it failed fatally, and only then adds its
// models and constants.
class ObjectKindTest : public MissionLevelTest {
protected:
    // Each record has room only up to the next one: 0x30 bytes for the hit, 0x40 for the event,
    // 0x100 for the view. Derived fixtures place their own scratch data from 0x3000 on.
    static constexpr std::uint32_t dt = scratch_start + 0x2000, hit_record = scratch_start + 0x2010,
                                   event_record = scratch_start + 0x2040, touch = scratch_start + 0x2080,
                                   draw_record = scratch_start + 0x2100, view = scratch_start + 0x2200,
                                   viewer = scratch_start + 0x2300;
    // The flat ground: 16 x 16 units from the origin at this height.
    static constexpr float ground_height = 40.0f;

    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        using namespace translated::records;
        // A head holds none while its list is being made, then takes the low 16 bits of the call's
        // result.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            write_u16(ObjectListHeads::at(g), none);
            write_u16(ObjectListHeads::at(g), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        }
        for (std::uint32_t b = 0; b < ModelRegistry::bucket_count; ++b) write_u16(ModelRegistry::bucket(b), ModelRegistry::none);
        plant_ground_game_data(rdram);
        plant_trig_game_data(rdram);
        plant(rdram, asin_game_data());
        plant_fighting_game_data(rdram);
        // The viewer the effects aim from: at the origin, its frame empty.
        for (std::uint32_t a = 0; a < 0x60; a += 4) write_u32(viewer + a, 0);
        write_u32(AimPointData::current_viewer, viewer);
        GroundGrid g = GroundGrid::distinct(8, 8);
        g.height_base = ground_height;
        plant_ground_grid(rdram, g);
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_u32(mission_flags, mission_flag_activation_point);
        write_u32(mission_number, 1);
        write_float(LevelData::range_scale, 1.0f);
        write_float(LevelData::range_squared, 100.0f * 100.0f);
        in_range(true);
        write_float(dt, 1.0f / 30.0f);
        end(TaskTest::create(10, 2));
        const std::uint32_t pool_page = call_v0(ovl0_func_800DDBD0, {records::MissionObjectBlock::size});
        call_v0(ovl0_func_800DDE48, {pool_page});
        // Comes last, so that the lists, the first task and the pool page made above are part of
        // the use it keeps.
        keep_heap_use();
    }

    // A registered model of `parts` named parts (part i + 1 named
    // parts[i]), its size unit `extent` and its radius scale.
    void add_model(std::uint32_t entry, const std::string& name, std::uint32_t at, const std::vector<std::string>& parts,
                   float extent, float radius_scale) {
        using namespace translated::records;
        // The bucket is the sum of the name's bytes modulo the bucket count: "rover" sums to 114 +
        // 111 + 118 + 101 + 114 = 558. The entry goes in at the chain's head, so its next link
        // must take the old head before the bucket is overwritten. Adding an entry that is already
        // the head would link it to itself.
        std::uint32_t sum = 0;
        for (unsigned char c : name) sum += c;
        const std::uint32_t bucket = ModelRegistry::bucket(sum % ModelRegistry::bucket_count);
        write_u16(ModelRegistry::entry(entry) + ModelRegistry::next, read_u16(bucket));
        write_u16(bucket, static_cast<std::uint16_t>(entry));
        write_u32(ModelRegistry::entry(entry) + ModelRegistry::record, at);
        for (std::uint32_t a = 0; a < ModelRecord::size; a += 4) write_u32(at + a, 0);
        write_cstring(at + ModelRecord::name, name);
        // Fixed offsets inside the model's memory: the index has 0x80 bytes, and the tree has
        // 0x680 before it reaches the description at 0x780. Nothing checks this, so a long part
        // list would run over.
        const std::uint32_t index = at + 0x80, tree = at + 0x100, names = at + 0x800;
        // One more than the named parts, because node 0 is the unnamed root: two names give three
        // nodes.
        const std::uint32_t count = static_cast<std::uint32_t>(parts.size()) + 1;
        write_u32(at + ModelRecord::node_index, index);
        write_float(at + ModelRecord::extent, extent);
        write_float(at + ModelRecord::radius_scale, radius_scale);
        write_u16(index + NodeIndexBlock::part_count, static_cast<std::uint16_t>(count));
        write_u16(index + NodeIndexBlock::mesh_count, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t node = tree + ModelTreeNode::size * i;
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::links, 0);
            write_u32(index + NodeIndexBlock::entry(i) + NodeIndexBlock::node, node);
            for (std::uint32_t a = 0; a < ModelTreeNode::size; a += 4) write_u32(node + a, 0);
            // Floats 0, 4 and 8 are the diagonal of a matrix with three floats to a row; with the
            // rest zeroed above, each node starts as the identity without an offset.
            for (std::uint32_t k : {0u, 4u, 8u}) write_float(node + ModelNode::matrix + 4 * k, 1.0f);
        }
        for (std::uint32_t i = 0; i < parts.size(); ++i) {
            write_cstring(names + PartNameEntry::size * i, parts[i]);
            write_u8(names + PartNameEntry::size * i + PartNameEntry::part, static_cast<std::uint8_t>(i + 1));
        }
        // A zero first byte after the last entry closes the name table.
        write_u8(names + PartNameEntry::size * parts.size(), 0);
        write_u32(at + ModelRecord::part_names, names);
        // A description without features: the model carries no lights.
        write_u32(at + EffectSceneData::description, at + 0x780);
        write_u32(at + 0x780 + EffectSceneData::features, 0);
    }
    static std::uint32_t tree_node(std::uint32_t model, std::uint32_t part) {
        // The 0x100 must stay equal to the tree offset in add_model; part 0 is the root.
        return model + 0x100 + records::ModelTreeNode::size * part;
    }

    // The activation point near the objects, or far from them all.
    void in_range(bool near) {
        using records::ActivationPoint;
        // The range is 100 units. For an object at x = 4 the near point is 6 units away along x,
        // and the far one 396, which is out of range whatever the other axes add.
        write_float(ActivationPoint::address + ActivationPoint::x, near ? 10.0f : 400.0f);
        write_float(ActivationPoint::address + ActivationPoint::y, 0.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 10.0f);
    }

    std::uint32_t spawn(std::uint32_t placement) {
        set_args({placement});
        call_game(func_80059DD4);
        return mips::lo32(ctx.r[mips::v0]) & 0xFFFF;
    }

    std::uint32_t block_of(std::uint32_t h) const { return read_u32(record_of(h) + records::GameTaskRecord::data); }
    std::uint32_t combat_of(std::uint32_t h) const { return read_u32(record_of(h) + records::GameTaskRecord::mission_block); }
    // Read as signed, so a count below zero would show as negative and not as a huge number.
    std::int32_t hit_points(std::uint32_t h) {
        return static_cast<std::int32_t>(call_v0(ovl0_func_800E3BD8, {combat_of(h)}));
    }
    bool in_list(std::uint32_t group, std::uint32_t h) const {
        const std::vector<std::uint32_t> m = tasks_along(read_u16(records::ObjectListHeads::at(group)));
        return std::find(m.begin(), m.end(), h) != m.end();
    }
    std::vector<std::uint32_t> lists_of(std::uint32_t h) const {
        std::vector<std::uint32_t> out;
        // Groups are walked in ascending order, so tests can compare with a sorted list such as
        // {0, 14, 24}.
        for (std::uint32_t g = 0; g < records::ObjectListHeads::count; ++g)
            if (in_list(g, h)) out.push_back(g);
        return out;
    }
    bool alive(std::uint32_t h) { return call_v0(func_8003750C, {h}) != 0; }

    // Message m to the task of h through the handler.
    void message_to(GeneratedFunction* handler, std::uint32_t h, std::uint32_t m, std::uint32_t argument) {
        // The handler is called directly with the record's address, not the handle, so it need not
        // be the one the task was made with. An answer other than 1 fails the test but lets it run
        // on.
        set_args({record_of(h), m, argument});
        call_game(handler);
        EXPECT_EQ(mips::lo32(ctx.r[mips::v0]), 1u) << "message " << m;
    }
    // A hit of `kind` and `amount` from no task.
    void write_hit(std::uint32_t kind, std::uint32_t amount, std::uint32_t line = 0) {
        using records::HitRecord;
        // This only fills the record; the test sends it with task_msg_hit. Kind and amount are cut
        // to 16 bits.
        write_u16(hit_record + HitRecord::sender, none);
        write_u16(hit_record + HitRecord::owner, none);
        write_u16(hit_record + HitRecord::kind, static_cast<std::uint16_t>(kind));
        write_u16(hit_record + HitRecord::amount, static_cast<std::uint16_t>(amount));
        write_u32(hit_record + HitRecord::detail, line);
    }
    // A draw during a cutscene: no view beyond its record is needed.
    void write_draw_record() {
        // The 0x100 bytes cleared end exactly where the viewer begins, so a longer clear would
        // wipe the viewer's frame.
        for (std::uint32_t a = 0; a < 0x100; a += 4) write_u32(view + a, 0);
        write_u32(draw_record, view);
        write_u32(draw_record + 4, 0);
        write_u32(draw_record + 8, 0);
    }
};

}  // namespace translated::testing
