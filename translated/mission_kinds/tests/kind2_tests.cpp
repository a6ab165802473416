// The class-2 kind over a model of six moving parts and two muzzles: its
// set-up, its digital throttle, the control surfaces that follow the stick,
// single and twin fire through the real muzzle lookup and spawner (the new
// shots' handler standing in), the toggle, the aim's three angles against
// GLM, the elevation approach and the gun nodes, and the cockpit camera's
// muzzle offsets and side-gun deflection.
#include "mission_kinds/tests/kinds_fixture.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_flight.h"
#include "records/shots.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using translated::testing::StandInRegisters;
using translated::testing::StandIns;
using K2 = Kind2Constants;
using B2 = Kind2Block;
using G = CameraGlobals;
using O = OrientationFrame;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Kind2Test : public CommonSetUpTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f;
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00, points = scratch_start + 0x4000;
    static constexpr std::uint32_t power = scratch_start + 0x4200, camera = scratch_start + 0x4400;
    static constexpr std::uint32_t candidates = scratch_start + 0x4600;
    static constexpr std::uint32_t part_count = 7;  // the hull and the six moving parts
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000, brake = 0x0100, throttle = 0x0004;
    static constexpr std::uint32_t look = 0x0200, alternate = 0x0400;
    static constexpr const char* node_names[6] = {"sfa", "sfc", "sfb", "sfd", "gna", "gnb"};  // K2::nodes' order

    struct Spawned {
        glm::vec3 position, forward, up;
    };
    std::vector<std::uint32_t> made;
    std::vector<Spawned> spawned;
    std::vector<RecordedCall> last_calls;
    bool ending = false;

    void add_stand_ins(StandIns& s) override {
        CommonSetUpTest::add_stand_ins(s);
        add_mode_request_stand_ins(s);
        s.add({"advance", mode_request_advance_entry, translated::section_overlay0, 0, {}, {}, {}, {}});
        s.add_in_place_of_landed({"shot", shot_handler, translated::section_main, 0, {}, {1}, {},
                                  [this](std::uint8_t*, StandInRegisters& r) {
                                      r.set_v0(1);
                                      if (ending || (mips::lo32(r.a(1)) & 0xFFFF) != task_msg_create) return;
                                      made.push_back(own_of(mips::lo32(r.a(0))));
                                  }},
                                 "the kind's tests see the shots it spawns, not what the shots do");
    }
    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        write_float(unit_axis_half_angle, 0.5f);
        write_u32(block + B2::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        for (const KindStateConstant& c : K2::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K2::energy, 20.0f);
        write_float(K2::energy_option, 35.0f);
        for (const auto& [mask, button] : {std::pair{G::fire_mask, fire}, {G::fire_mode_mask, toggle}, {G::decelerate_mask, brake},
                                           {G::accelerate_mask, throttle}, {G::look_around_mask, look}, {G::alternate_mask, alternate}})
            write_u16(G::camera_button_bindings + mask, button);
        plant_model();
        // The spawner's table and flags, the shots' and sounds' constants.
        write_u32(ShotGlobals::power_table, power);
        for (std::uint32_t k = 0; k < 64; k += 2) write_u16(power + k, 100);
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        write_float(K2::shot_speed, 80.0f);
        write_float(K2::twin_sound_distance, 12.0f);
        write_float(K2::twin_sound_rolloff, 0.4f);
        write_float(K2::single_sound_rolloff, 0.6f);
        // The cockpit camera: the muzzles 1 and 2 forward (+z), the side
        // guns' deflection.
        for (std::uint32_t k = 0; k < 6; ++k) write_float(K2::cockpit_offsets + 4 * k, 0.0f);
        write_float(K2::cockpit_offsets + 8, 1.0f);
        write_float(K2::cockpit_offsets + 12 + 8, 2.0f);
        write_float(K2::odd_deflection_limit, 0.75f);
        write_float(K2::even_deflection_limit, -0.75f);
        write_float(K2::deflection_gain, 0.5f);
        // The aim: nothing to aim at until a test places a candidate.
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        write_float(AimTargetGroups::score_base, 1.0f);
        write_float(AimTargetGroups::score_weight, 2.0f);
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_float(K2::aim_cosine, 0.5f);
        write_float(K2::aim_shot_speed, 0.0f);
        write_float(K2::even_gun_offset, 0.5f);
        write_float(K2::odd_gun_offset, -0.5f);
        write_float(K2::angle_scale, 57.29578f);
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_float(K2::side_reference + 4 * k, k == 0 ? 1.0f : 0.0f);
            write_float(K2::elevation_reference + 4 * k, k == 1 ? 1.0f : 0.0f);
        }
        write_float(K2::elevation_rise, 30.0f);
        write_float(K2::elevation_fall, 15.0f);
        place({0, 0, 0}, {0, 0, 1});
        set_camera_mode(0);
        end(create(35, 2));
        keep_heap_use();
    }
    void TearDown() override {
        ending = true;
        for (std::uint32_t h : made) end(h);
        CommonSetUpTest::TearDown();
    }
    // Parts 1..6 the moving parts by name, each with a rest record of no
    // transform; the muzzles two named points of the hull, the even one at
    // x = -1, the odd one at x = 1, both facing +z with +y up.
    void plant_model(bool with_all = true) {
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        for (std::uint32_t p = 0; p < part_count; ++p) {
            write_u32(instance + ModelInstance::part(p) + ModelNode::parent, 0);
            const std::uint32_t m = instance + ModelInstance::part(p) + ModelNode::matrix;
            for (std::uint32_t k = 0; k < 12; ++k) write_float(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
            write_u32(rest + ModelTreeNode::size * p + ModelTreeNode::transform_flags, 0);
        }
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, part_count);
        for (std::uint32_t p = 0; p < part_count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        for (std::uint32_t k = 0; k < 6; ++k) write_cstring(K2::nodes[k].name, node_names[k]);
        std::uint32_t e = names;
        for (std::uint32_t k = 0; k < (with_all ? 6u : 5u); ++k) {
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            write_cstring(e + PartNameEntry::name, node_names[k]);
            write_u8(e + PartNameEntry::part, k + 1);
            e += PartNameEntry::size;
        }
        write_u8(e, 0);
        write_u32(model + ModelRecord::part_names, names);
        write_cstring(K2::even_muzzle_name, "me");
        write_cstring(K2::odd_muzzle_name, "mo");
        write_u32(model + ModelRecord::named_points, points);
        e = points;
        for (const char* name : {"me", "mo"}) {
            for (std::uint32_t c = 0; c < NamedPointEntry::size(1); ++c) write_u8(e + c, 0);
            write_cstring(e + NamedPointEntry::name, name);
            write_u8(e + NamedPointEntry::count, 1);
            write_float(e + NamedPointEntry::variant(0) + O::position, e == points ? -1.0f : 1.0f);
            write_float(e + NamedPointEntry::variant(0) + O::forward + 8, 1.0f);
            write_float(e + NamedPointEntry::variant(0) + O::up + 4, 1.0f);
            e += NamedPointEntry::size(1);
        }
        write_u8(e, 0);
    }
    std::uint32_t node(std::uint32_t k) const { return instance + ModelInstance::part(k + 1); }
    // The object's frame: at p, facing f with +y up.
    void place(glm::vec3 p, glm::vec3 f) {
        for (int c = 0; c < 3; ++c) {
            write_float(record + R::position + 4 * c, p[c]);
            write_float(record + R::position + O::forward + 4 * c, f[c]);
            write_float(record + R::position + O::up + 4 * c, c == 1 ? 1.0f : 0.0f);
        }
    }
    void set_camera_mode(std::uint32_t mode) {
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, mode);
    }
    // A candidate target of group 1 at p, its task's handle.
    std::uint32_t candidate(glm::vec3 p) {
        write_u16(AimTargetGroups::address, 1);
        write_u16(AimTargetGroups::address + 2, AimTargetGroups::end_mark);
        if (read_u16(ObjectListHeads::at(1)) == none)
            write_u16(ObjectListHeads::at(1), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        const std::uint32_t h = create(5);
        const std::uint32_t rec = record_of(h);
        for (int c = 0; c < 3; ++c) {
            write_float(candidates + 4 * c, p[c]);
            write_float(candidates + AimTargetGroups::block_velocity + 4 * c, 0.0f);
        }
        write_u32(rec + GameTaskRecord::object, candidates);
        write_u32(rec + GameTaskRecord::instance, 0);
        call_v0(func_80035A54, {read_u16(ObjectListHeads::at(1)), rec});
        keep_heap_use();
        return h;
    }
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 32.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800A6F50);
    }
    void run(GeneratedFunction* routine, std::initializer_list<std::uint32_t> args) {
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [this](std::string_view name) {
            if (name != "func_80055C10") return;
            const std::uint32_t f = mips::lo32(ctx.r[mips::a2]);
            const auto v = [&](std::uint32_t o) { return glm::vec3(read_float(f + o), read_float(f + o + 4), read_float(f + o + 8)); };
            spawned.push_back({v(O::position), v(O::forward), v(O::up)});
        };
        recorder.trace(true);
        set_args(args);
        call_game(routine);
        recorder.trace(false);
        last_calls = recorder.calls;
    }
    void step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        spawned.clear();
        run(ovl0_func_800A8020, {block, dt_bits});
    }
    void update(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        stand_ins.clear();
        run(ovl0_func_800A71DC, {block, dt_bits});
    }
    std::vector<RecordedCall> named(std::string_view name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : last_calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
};

TEST_F(Kind2Test, TheSetUpGivesItsConstantsAndFindsTheSixParts) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 3);
        write_u32(record + R::fire_mode, 1);
        write_u16(block + B2::target, 9);
        write_float(block + B2::elevation, 4.0f);
        write_float(block + B2::elevation_goal, 5.0f);
        write_float(block + B2::even_side_angle, 1.5f);
        write_float(block + B2::odd_side_angle, -1.5f);
        write_u8(block + B2::launch_side, 1);
        testing::internal::CaptureStdout();
        set_up(0x40);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read_u16(record + R::camera_set), 2u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 35.0f : 20.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 35.0f : 20.0f);
        for (const KindStateConstant& c : K2::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the fire mode is kept";
        for (std::uint32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(read_u32(block + K2::nodes[k].node), node(k)) << node_names[k];
            EXPECT_EQ(read_u32(block + K2::nodes[k].rest), rest + ModelTreeNode::size * (k + 1)) << node_names[k];
        }
        EXPECT_EQ(read_u16(block + B2::target), B2::no_target);
        EXPECT_EQ(read_u32(block + B2::elevation), 0u);
        EXPECT_EQ(read_u32(block + B2::elevation_goal), 0u);
        EXPECT_EQ(read_float(block + B2::even_side_angle), 1.5f) << "the side angles are not the set-up's";
        EXPECT_EQ(read_float(block + B2::odd_side_angle), -1.5f);
        EXPECT_EQ(read_u8(block + B2::launch_side), 0u);
    }
}

TEST_F(Kind2Test, AModelWithoutAPartLeavesItUnposedWithOneLine) {
    plant_model(false);
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(block + K2::nodes[5].node), 0u);
    EXPECT_NE(out.find("[aesk] ovl0_func_800A6F50: the model lacks 1 of its six moving parts"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    write_u16(record + R::camera_flags, 0);
    step(0);
    const std::vector<RecordedCall> raised = named("func_80017EDC");
    ASSERT_EQ(raised.size(), 1u) << "only the gun node the model has";
    EXPECT_EQ(raised[0].a[0], node(4) + ModelNode::matrix);
}

}  // namespace
