// A mission event that damages and asks after a named destructible object,
// in the mission's own frames: the object is a named entry of a planted
// level spawned by the kind spawner into the frame's object groups, the
// event's callback is armed in the mission's event table, a request handler
// meets its condition in the third frame, and the frame's own walk of the
// table runs the callback, which reaches the object by name through the
// script primitives; the object's handler, updated and drawn by the same
// frames, takes the damage and answers the query.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/mission_level.h"
#include "effect_tasks/tests/effect_tasks_fixture.h"
#include "effects/effects.h"
#include "effects/tests/effects_fixture.h"
#include "kind20/tests/kind20_fixture.h"
#include "kind20/tests/named_crate_level.h"
#include "level_objects/level_objects.h"
#include "lit_objects/tests/lit_object_fixture.h"
#include "lit_objects/tests/lit_objects_fixture.h"
#include "mission_core/mission_core.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_world.h"
#include "records/effects.h"
#include "records/kind20.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_core.h"
#include "records/shots.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;

constexpr std::uint32_t callback_vram = 0x807A0000u;
constexpr std::uint32_t name_text = kind20_test::crate_name_text;
constexpr std::uint32_t event_variable = 5;

// What the event's callback saw, each time it ran, and in which frame.
struct Seen {
    std::uint32_t frame, after_damage, queried;
};
std::vector<Seen> seen;
const std::uint32_t* frame_now = nullptr;

// The mission's callback: 30 damage to "crate", then its counter asked.
void event_callback(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("test event callback");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    Seen s{};
    s.frame = frame_now != nullptr ? *frame_now : 0;
    s.after_damage = mips::lo32(translated::support::call(rdram, ctx, ovl0_func_800B8C60, {mips::addr(name_text), 30}));
    s.queried = mips::lo32(translated::support::call(rdram, ctx, ovl0_func_800B942C, {mips::addr(name_text)}));
    seen.push_back(s);
}

class NamedKind20InFrames : public kind20_test::NamedCrateLevel<lit_objects_test::LitPlacedModel<MissionWorld>> {
protected:
    using P = LevelObjectRecord;
    using L = Kind20Lists;
    static constexpr std::uint32_t switch_handler = 0x800F7040u;
    static constexpr std::uint32_t switch_bit = 6;
    static constexpr std::uint32_t switch_frame = 3;
    static constexpr std::uint32_t description = 0x80598800u, viewer_record = 0x80598900u, tables = 0x80598A00u;

    void add_world_stand_ins() override {
        // The mission's condition comes in the third frame: a request
        // handler sets the event's variable then, and is done.
        stand_ins.add({"SWITCH", switch_handler, translated::section_overlay0, 0, {}, {0, 0, 1}, {},
                       [this](std::uint8_t*, translated::testing::StandInRegisters& r) {
                           (void)r.a(0);
                           (void)r.a(1);
                           if (++switch_calls == switch_frame) write_u8(MissionVariables::byte_at(event_variable), 1);
                       }},
                      switch_contract_);
    }

    void SetUp() override {
        MissionWorld::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::bind_test_routine(callback_vram, event_callback);
        seen.clear();
        frame_now = &frames_seen;
        plain_frames();
        requests({{cap_bit, cap_handler}, {switch_bit, switch_handler}});
        write_u32(CameraGlobals::mission_event_flags, (1u << cap_bit) | (1u << switch_bit));
        plant_object_world();
        if (HasFatalFailure()) return;
        // The level's named entry "crate": a kind-20 placement with the
        // model "lamp", 100 points, side 2, ahead of the activation point.
        plant_crate_level();
        if (HasFatalFailure()) return;
        write_u16(crate + P::task, none);
        write_float(crate + P::x, 0.0f);
        write_float(crate + P::y, 0.0f);
        write_float(crate + P::z, 50.0f);
        for (std::uint32_t c = 0; c < 3; ++c) write_float(crate + P::scale + 4 * c, 1.0f);
        write_u32(crate + P::model_name, LitObjectData::model_name);
        write_u32(crate + P::hit_points_per_setting, 100);
        write_u32(crate + P::kind20_side, 2);
        write_u32(mission_setting_index, 0);
    }
    void TearDown() override {
        frame_now = nullptr;
        NamedCrateLevel::TearDown();
    }

    // What the object's handler reads beside the frame's world: its
    // constants and the lit objects' (the range among them), the model
    // "lamp" registered with no glow features, the viewer and emitter
    // tables its hits use, a one-cell object grid its placement goes back
    // to, and the activation point at the origin.
    void plant_object_world() {
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant(rdram, lit_objects_test::light_game_data());
        translated::testing::plant(rdram, lit_objects_test::object_game_data());
        translated::testing::plant(rdram, kind20_test::kind20_game_data());
        translated::testing::plant(rdram, effects_test::effects_game_data());
        translated::testing::plant(rdram, effect_tasks_test::sprite_game_data());
        translated::testing::plant(rdram, effect_tasks_test::aim_game_data());
        for (std::uint32_t s = 0; s < 4; ++s) write_cstring(Kind20Data::wreck_names[s], "lamp");
        build(model_commands(), model_vertices());
        register_model();
        write_u32(model + EffectSceneData::description, description);
        write_u32(description + EffectSceneData::features, 0);
        // The effects' pool as their set-up leaves it, every record free;
        // the hit's sparks take from it and the frames draw them.
        const std::uint32_t pool = call_v0(func_800020C0, {ParticleGlobals::pool_size, 0});
        ASSERT_NE(pool, 0u);
        write_u32(ParticleGlobals::pool, pool);
        for (std::uint32_t i = 0; i < ParticleGlobals::count; ++i) {
            const std::uint32_t r = pool + ParticleRecord::size * i;
            write_u16(r + ParticleRecord::previous, i == 0 ? ParticleGlobals::none : i - 1);
            write_u16(r + ParticleRecord::next, i + 1 == ParticleGlobals::count ? ParticleGlobals::none : i + 1);
        }
        write_u16(ParticleGlobals::free_head, 0);
        write_u32(AimPointData::current_viewer, viewer_record);
        for (int k = 0; k < 12; ++k) write_float(viewer_record + AimPointData::viewer_matrix + mtx43::element(k), k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
        write_u32(ParticleGlobals::effect_texture_indexes, tables);
        write_u32(ParticleGlobals::effect_colour_table, tables + 0x100);
        write_cstring(tables + 0x200, "blast");
        for (std::uint32_t t = 0; t < 4; ++t) write_u32(EffectSpawnerData::model_table + 4 * t, tables + 0x200);
        write_u32(mission_flags, mission_flag_activation_point);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(ActivationPoint::address + 4 * k, 0.0f);
        one_cell_grid();
    }

    bool in_list(std::uint32_t list, std::uint32_t h) const {
        for (std::uint32_t t : tasks_along(read_u16(list))) {
            if (t == h) return true;
        }
        return false;
    }
    bool alive(std::uint32_t h) const { return record_of(h) != 0 && own_of(record_of(h)) == h; }

    std::uint32_t switch_calls = 0;

private:
    translated::testing::StandInContract switch_contract_{switch_handler, "a request handler done on its third call",
                                                          translated::section_overlay0, request_reads, 0, request_sets};
};

TEST_F(NamedKind20InFrames, TheFramesWalkFiresTheCallbackWhoseDamageAndQueryTheNamedObjectAnswers) {
    const std::uint32_t h = call_v0(func_80059DD4, {crate});
    ASSERT_NE(h, none);
    ASSERT_TRUE(alive(h));
    ASSERT_EQ(read_u16(crate + P::task), h);
    ASSERT_TRUE(in_list(L::group, h)) << "the object stands in the frame's groups";
    // No combat record: both counters come from the handler's answer.
    ASSERT_EQ(read_u32(record_of(h) + GameTaskRecord::mission_block), 0u);
    // Armed on byte variable 5 reaching 1.
    set_stack_arg(0, 0);
    set_args({callback_vram, event_variable, 1, 0});
    call(ovl0_func_800B90FC);
    ASSERT_EQ(mips::lo32(ctx.r[mips::v0]), 1u);

    const std::vector<translated::testing::RecordedCall> calls = run(6, {"func_800615E0"});
    std::vector<std::uint32_t> heard;
    for (const auto& c : calls) {
        if (c.a[0] == record_of(h)) heard.push_back(c.a[1]);
    }
    // Each frame updates the object, then walks the table, then draws it:
    // the callback's hit and the two questions (the damage's own answer
    // and the query) come between the third frame's update and its draw.
    constexpr std::uint32_t step = task_msg_step, draw = task_msg_draw, ask = task_msg_query;
    const std::vector<std::uint32_t> frames = {step, draw, step, draw, step, task_msg_hit, ask, ask, draw,
                                               step, draw, step, draw, step, draw};
    EXPECT_EQ(heard, frames);

    ASSERT_EQ(seen.size(), 1u) << "fired once, and not again in the later frames";
    EXPECT_EQ(seen[0].frame, switch_frame) << "in the frame whose requests met its condition";
    EXPECT_EQ(seen[0].after_damage, 70u) << "the handler took the hit";
    EXPECT_EQ(seen[0].queried, 70u) << "and answered the query";
    EXPECT_EQ(static_cast<std::int32_t>(read_u32(crate + P::hit_points_per_setting)), 70);
    EXPECT_EQ(switch_calls, switch_frame) << "the request handler, done, was not asked again";
    // The object lived through the frames' updates and draws, in range.
    ASSERT_TRUE(alive(h));
    EXPECT_TRUE(in_list(L::group, h));
    EXPECT_EQ(read_u16(crate + P::task), h);
    end(h);
    EXPECT_EQ(read_u16(crate + P::task), none);
}

}  // namespace
