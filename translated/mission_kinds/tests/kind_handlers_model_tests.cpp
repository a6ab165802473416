// The kind handlers' create with the asset writer's model loaded as a
// mission loads it: the writer's "abc" files read from a fixture cartridge
// through the file system and its loader job, the model registered by the
// load, the task system made by its inits. Each member's create then makes
// the object's instance from the loaded record, its parts at the file's
// rest matrices, and the end gives every heap block back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/translated/stand_ins.h"
#include "assets/tests/assets_fixture.h"
#include "mission_kinds/tests/kinds_fixture.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/code_segments.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_kinds.h"
#include "records/mission_player_weapons.h"
#include "records/model_effects.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

namespace {

using namespace translated::records;
using translated::testing::StandInRegisters;
using translated::testing::StandInSpec;
using KH = KindHandlerConstants;
using R = ObjectStateRecord;

// Whether the missions overlay's table holds a game routine at the address.
bool landed(std::uint32_t vram) {
    for (const auto& f : translated::testing::game_section_table().functions(translated::section_overlay0))
        if (overlay_area + f.offset == vram && f.size != 0) return true;
    return false;
}

class KindHandlerLoadedModel : public assets_test::AssetTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    static constexpr std::uint32_t record = R::at(0);
    static constexpr std::uint32_t spawn = 0x80660000u, camera = 0x80660100u, image_names_at = 0x80660200u;
    static constexpr std::uint32_t camera_sets = 0x80661000u, step_word = 0x80661800u;

    const KindHandlerMember& m() const { return kind_handler_members[GetParam()]; }

    void SetUp() override {
        // The stand-ins' table first: installing it starts the runtime's
        // tables over.
        add_stand_ins();
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder_->install();
        binder_->bind_overlay(missions_overlay);
        AssetTest::SetUp();
        translated::testing::plant_mission_angle_game_data(rdram);
        translated::testing::plant(rdram, translated::testing::placement_game_data());
    }
    void TearDown() override {
        AssetTest::TearDown();
        binder_.reset();
    }

    // The kind routines the template calls that are not written yet (or
    // are tested apart) record their calls.
    void add_stand_ins() {
        using translated::section_overlay0;
        for (const KindHandlerMember& k : kind_handler_members) {
            const std::uint32_t code = k.class_code;
            // A kind's set-up keeps the object index in its block and gives
            // the class code.
            const auto set_up = [code](std::uint8_t* rdram, StandInRegisters& r) {
                const mips::gpr block = r.record(0, 4);
                const std::uint32_t i = mips::lo32(r.a(1));
                mips::sw(rdram, block, i);
                mips::sh(rdram, mips::addr(ObjectStateRecord::at(i)) + ObjectStateRecord::camera_set, code);
            };
            const StandInSpec routines[] = {{"set_up", k.set_up, section_overlay0, 0, {}, {}, {}, set_up},
                                            {"update", k.update, section_overlay0, 0, {}, {}, {}, {}},
                                            {"step", k.step, section_overlay0, 0, {}, {}, {}, {}}};
            // The landed kinds' own routines run.
            for (const StandInSpec& one : routines)
                if (!landed(one.vram)) stand_ins.add(one);
        }
    }

    // On the game thread, after the model's load: the task system, the
    // level with its default entry, the object's record and lists, and
    // every member's model name the writer's "abc".
    void world() {
        call(func_80035930);
        call(func_80037124);
        // The controllers' lock with its token: a set-up stops the rumble
        // under it.
        call_v0(osCreateMesgQueue_vantor, {controller_lock, controller_lock_buffer, 1});
        call_v0(osSendMesg_vantor, {controller_lock, 0, 0});
        using translated::testing::LevelPlan;
        const LevelPlan plan{{translated::testing::default_entry(10, -50, 20, 0, 0, 0, -250, -40, 16)}, {}};
        level_file = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_file, 0u);
        translated::testing::write_mission_level(rdram, level_file, plan);
        // The weapon channels' images: names of files the cartridge does not
        // have, so that their set-up loads nothing.
        for (std::uint32_t i = 0; i < WeaponAimRecord::image_count; ++i) {
            const std::uint32_t name = image_names_at + 16 * i;
            write_cstring(name, "none" + std::to_string(i));
            write_u32(WeaponSlotData::image_names + 4 * i, name);
        }
        write_u32(record + R::vibration_handle, 0xFFFFFFFFu);
        write_u16(record + R::child_group, no_task);
        write_u8(record + R::looping_sound_linked, 0);
        write_u32(record + R::model_instance, 0);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), no_task);
        for (std::uint32_t g : {KH::run_group, KH::blocker_group, ModelShineData::effect_list, ObjectListHeads::looping_sounds})
            write_u16(ObjectListHeads::at(g), call_v0(func_800359C8, {0}));
        write_u32(mission_flags, 0);
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        // What the landed kinds' set-ups read: every class's camera set plain.
        for (std::uint32_t k = 0; k < CameraSetDescription::table_entries; ++k)
            write_u32(CameraGlobals::camera_set_table + 4 * k, camera_sets);
        for (std::uint32_t a = camera_sets; a < camera_sets + CameraSetDescription::size; a += 4) write_u32(a, 0);
        for (const KindHandlerMember& k : kind_handler_members) write_cstring(k.model_name, "abc");
        write_float(spawn, 0.0f);
    }

    // The frame's step of the looping sounds' list, as the frame loop sends
    // it after the objects' updates: a sound whose member is gone ends.
    void step_sounds() {
        write_float(step_word, 1.0f / 30);
        call_v0(func_80035CAC, {read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds)), task_msg_step, step_word});
    }
    std::uint32_t first_sound() const {
        const std::uint32_t head = read_u16(ObjectListHeads::at(ObjectListHeads::looping_sounds));
        return read_u16(read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * head + GameTaskSlot::next);
    }
    std::uint32_t task_record(std::uint32_t h) const {
        return read_u32(read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h + GameTaskSlot::record);
    }

    translated::testing::StandIns stand_ins;
    std::unique_ptr<translated::testing::CodeBinder> binder_;
    std::uint32_t level_file = 0;
};

TEST_P(KindHandlerLoadedModel, TheCreateMakesTheInstanceOfTheLoadedModel) {
    run([&] {
        start();
        load("ships/abc");
        const std::uint32_t model = record_of("abc");
        ASSERT_NE(model, 0u) << "the load registered the writer's model";
        world();
        if (HasFatalFailure()) return;
        // The first task takes the task pools' pages, theirs to keep.
        call_v0(func_80036144, {call_v0(func_800373BC, {m().handler, spawn, task_flag_heap_data, 50})});
        step_sounds();
        write_u32(record + R::model_instance, 0);
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        // Made as the game makes the object's task: its data is the heap
        // block the create allocates, which the task system frees at the end.
        const std::uint32_t task = call_v0(func_800373BC, {m().handler, spawn, task_flag_heap_data, 50});
        ASSERT_NE(task, no_task);
        const std::uint32_t instance = read_u32(record + R::model_instance);
        ASSERT_NE(instance, 0u) << "the loaded model's instance";
        EXPECT_EQ(read_u32(instance + ModelInstance::model), model);
        EXPECT_EQ(read_u32(task_record(task) + GameTaskRecord::instance), instance);
        // One node for each of the file's parts, each at its part's rest
        // matrix as the file holds it.
        const assets_test::Json& file_record = assets_test::manifest()["abc"]["model"]["records"][0];
        ASSERT_EQ(file_record["name"].get<std::string>(), "abc");
        const std::uint32_t block = block_of("abc");
        const auto& nodes = file_record["nodes"];
        ASSERT_EQ(nodes.size(), file_record["parts"].get<std::size_t>());
        for (std::uint32_t p = 0; p < nodes.size(); ++p) {
            const std::uint32_t node = block + nodes[p].get<std::uint32_t>();
            for (std::uint32_t k = 0; k < 12; ++k) {
                EXPECT_EQ(read_u32(instance + ModelInstance::part(p) + ModelNode::matrix + 4 * k), read_u32(node + ModelNode::matrix + 4 * k))
                    << "part " << p << " element " << k;
            }
        }
        // The model child attached to it, as to a registered model's.
        EXPECT_EQ(read_u32(instance + ModelInstance::lod_distances), ModelShineData::effect_lod_distances);
        // The end gives the instance, its copy of the parts and the kind's
        // block back.
        const translated::testing::HeapUse made = translated::testing::heap_use(rdram);
        EXPECT_GT(made.bytes, before.bytes);
        call_v0(func_80036144, {task});
        EXPECT_EQ(task_record(task), 0u);
        // Its looping sound, the one task in the sounds' list, outlives it
        // until the list's next step, and ends there.
        const std::uint32_t sound = first_sound();
        ASSERT_NE(sound, no_task);
        EXPECT_EQ(read_u32(task_record(sound) + GameTaskRecord::handler), looping_sound_handler);
        step_sounds();
        EXPECT_EQ(first_sound(), no_task);
        EXPECT_EQ(task_record(sound), 0u);
        const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
        EXPECT_EQ(std::make_pair(after.blocks, after.bytes), std::make_pair(before.blocks, before.bytes));
        call_v0(func_8000227C, {level_file});
    });
}

std::string member_name(const ::testing::TestParamInfo<std::uint32_t>& info) {
    char name[16];
    std::snprintf(name, sizeof name, "h%08X", kind_handler_members[info.param].handler);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Members, KindHandlerLoadedModel, ::testing::Range(0u, kind_member_count), member_name);

}  // namespace
