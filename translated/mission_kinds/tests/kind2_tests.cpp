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
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/mission_flight.h"
#include "records/mission_player_weapons.h"
#include "records/shots.h"

namespace {

using namespace kinds_testing;
using translated::testing::RecordedCall;
using translated::testing::StandIns;
using K2 = Kind2Constants;
using B2 = Kind2Block;
using G = CameraGlobals;
using O = OrientationFrame;

// Recorded call arguments are raw 32-bit words, so an expected float is compared through its bit
// pattern. The match is exact and even tells 0.0 from -0.0.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class Kind2Test : public ShotKindTest {
protected:
    // The frame time exists twice: dt_bits is the word handed to the routines, dt the float the
    // expectations compute with. Both must stay the same value, because the timer and elevation
    // checks compare floats exactly.
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f;
    // These regions share one scratch area and must not overlap. The rest records start at +0x3B00
    // and the muzzle points at +0x4000, so a larger part_count has 0x500 bytes for its rest
    // records before it would run into the points.
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00, points = scratch_start + 0x4000;
    static constexpr std::uint32_t candidates = scratch_start + 0x4600;
    static constexpr std::uint32_t part_count = 7;  // the hull and the six moving parts
    // Each mask is a different single bit, so a test can hold several buttons by OR-ing them, as
    // brake | throttle does. A new mask must not reuse a bit, or two actions would fire together.
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000, brake = 0x0100, throttle = 0x0004;
    static constexpr std::uint32_t look = 0x0200, alternate = 0x0400;
    // Entry k names the part k + 1, because part 0 is the hull. The first four are the control
    // surfaces and the last two the gun nodes, which the tests reach as node(4) and node(5).
    static constexpr const char* node_names[6] = {"sfa", "sfc", "sfb", "sfd", "gna", "gnb"};  // K2::nodes' order

    // A fatal assertion in the base set-up returns only from that function, so each derived SetUp
    // checks HasFatalFailure before it writes anything further. The constants are planted before
    // any test calls set_up, which copies several of them into the record.
    void SetUp() override {
        ShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        translated::testing::plant_trig_game_data(rdram);
        translated::testing::plant_mission_ground_game_data(rdram);
        write_float(unit_axis_half_angle, 0.5f);
        // The matrix routines' own constants: rotations take degrees.
        std::vector<translated::testing::GameDatum> d{
            translated::testing::float_datum(identity43_one, 1.0f, "the identity's one"),
            translated::testing::float_datum(inverse_numerator, 1.0f, "the inverse's one over the determinant"),
        };
        // Each entry names its own pair of addresses, so the degree factor and the diagonal one
        // are planted for every entry rather than once.
        for (const auto& k : apply_rotation_constants) {
            d.push_back(translated::testing::float_datum(k.degrees_to_radians, static_cast<float>(M_PI / 180), "degrees"));
            d.push_back(translated::testing::float_datum(k.diagonal_one, 1.0f, "the rotation's one on its axis"));
        }
        translated::testing::plant(rdram, d);
        // The block and the record both name object 0, and the buttons are written for player 0 as
        // well. The bad-input test later replaces the block's index to take it out of the table.
        write_u32(block + B2::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        // Every handling constant gets a value derived from its own address, so a field filled
        // from the wrong constant shows up in the set-up test.
        for (const KindStateConstant& c : K2::handling) write_float(c.constant, constant_value(c.constant));
        // The two energies differ so that the set-up test can tell which one was chosen by the
        // option bit.
        write_float(K2::energy, 20.0f);
        write_float(K2::energy_option, 35.0f);
        // The bindings are written as 16-bit masks at each action's offset. The routines look up
        // their buttons here, so the tests are free to choose the masks above.
        for (const auto& [mask, button] : {std::pair{G::fire_mask, fire}, {G::fire_mode_mask, toggle}, {G::decelerate_mask, brake},
                                           {G::accelerate_mask, throttle}, {G::look_around_mask, look}, {G::alternate_mask, alternate}})
            write_u16(G::camera_button_bindings + mask, button);
        plant_model();
        // The shots' and sounds' constants.
        write_float(K2::shot_speed, 80.0f);
        // The twin and single sounds get different rolloffs, 0.4 and 0.6, so a sound played with
        // the other mode's values fails its test.
        write_float(K2::twin_sound_distance, 12.0f);
        write_float(K2::twin_sound_rolloff, 0.4f);
        write_float(K2::single_sound_rolloff, 0.6f);
        // The cockpit camera: the muzzles 1 and 2 forward (+z), the side
        // guns' deflection.
        for (std::uint32_t k = 0; k < 6; ++k) write_float(K2::cockpit_offsets + 4 * k, 0.0f);
        // Each muzzle has an offset of three floats, 12 bytes in all, and byte 8 of it is z. The
        // even muzzle moves 1 forward and the odd one 2, so a swapped offset is visible in the
        // shot's position.
        write_float(K2::cockpit_offsets + 8, 1.0f);
        write_float(K2::cockpit_offsets + 12 + 8, 2.0f);
        // The limits have opposite signs because the two guns deflect to opposite sides. With the
        // gain of 0.5, an odd angle of 0.25 turns the shot by 0.125 radians.
        write_float(K2::odd_deflection_limit, 0.75f);
        write_float(K2::even_deflection_limit, -0.75f);
        write_float(K2::deflection_gain, 0.5f);
        // The aim: nothing to aim at until a test places a candidate.
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        write_float(AimTargetGroups::score_base, 1.0f);
        write_float(AimTargetGroups::score_weight, 2.0f);
        // A lone end mark makes the group list empty, and the loop below marks every object list
        // as absent. A step therefore finds no target until candidate() fills in group 1.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_float(K2::aim_cosine, 0.5f);
        write_float(K2::aim_shot_speed, 0.0f);
        // The offsets are added to the aim point's x in object space. The even gun sits at -0.5
        // and so adds 0.5, the odd gun the reverse.
        write_float(K2::even_gun_offset, 0.5f);
        write_float(K2::odd_gun_offset, -0.5f);
        write_float(K2::angle_scale, 57.29578f);
        // The side angle is measured against +x and the elevation against +y, so each reference
        // vector has a one in a single component.
        for (std::uint32_t k = 0; k < 3; ++k) {
            write_float(K2::side_reference + 4 * k, k == 0 ? 1.0f : 0.0f);
            write_float(K2::elevation_reference + 4 * k, k == 1 ? 1.0f : 0.0f);
        }
        // Rise and fall differ so that the elevation test can tell which rate was used. At 1/30 of
        // a second they allow a change of 1.0 upwards and 0.5 downwards.
        write_float(K2::elevation_rise, 30.0f);
        write_float(K2::elevation_fall, 15.0f);
        place({0, 0, 0}, {0, 0, 1});
        keep_heap_use();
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
            // The matrix is twelve floats, three to a row. Indices 0, 4 and 8 become 1 and the
            // rest 0, which gives an identity rotation with a zero translation in the last three.
            for (std::uint32_t k = 0; k < 12; ++k) write_float(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
            write_u32(rest + ModelTreeNode::size * p + ModelTreeNode::transform_flags, 0);
        }
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, part_count);
        // Each part's index entry points at its own rest record, so the set-up can find both the
        // live node and the rest pose from one part number.
        for (std::uint32_t p = 0; p < part_count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        // All six names are planted where the routine looks them up, even when the model is to
        // lack one. The missing part is then a name that is searched for and not found.
        for (std::uint32_t k = 0; k < 6; ++k) write_cstring(K2::nodes[k].name, node_names[k]);
        std::uint32_t e = names;
        // Without with_all the list stops after five entries, which leaves out "gnb", the second
        // gun node. The part itself still exists in the instance; only its name is gone.
        for (std::uint32_t k = 0; k < (with_all ? 6u : 5u); ++k) {
            // The entry is zeroed first so that the short name is terminated and no bytes of an
            // earlier planting remain.
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            write_cstring(e + PartNameEntry::name, node_names[k]);
            write_u8(e + PartNameEntry::part, k + 1);
            e += PartNameEntry::size;
        }
        // A zero byte where the next name would start ends the list. When a test plants five names
        // over the six from SetUp, this byte falls on the old sixth entry and removes it.
        write_u8(e, 0);
        write_u32(model + ModelRecord::part_names, names);
        write_cstring(K2::even_muzzle_name, "me");
        write_cstring(K2::odd_muzzle_name, "mo");
        plant_points_on_x(rdram, model, points, {{"me", -1.0f}, {"mo", 1.0f}});
    }
    // Takes the zero-based position in K2::nodes and skips the hull, so node(0) is part 1.
    std::uint32_t node(std::uint32_t k) const { return instance + ModelInstance::part(k + 1); }
    // The object's frame: at p, facing f with +y up.
    void place(glm::vec3 p, glm::vec3 f) {
        // Only position, forward and up are written. Up is fixed at +y, so a caller must pass a
        // horizontal unit vector as f for the frame to stay orthonormal.
        for (int c = 0; c < 3; ++c) {
            write_float(record + R::position + 4 * c, p[c]);
            write_float(record + R::position + O::forward + 4 * c, f[c]);
            write_float(record + R::position + O::up + 4 * c, c == 1 ? 1.0f : 0.0f);
        }
    }
    // A candidate target of group 1 at p, its task's handle.
    std::uint32_t candidate(glm::vec3 p) {
        // The group list becomes the single entry 1 followed by the end mark, two bytes each.
        write_u16(AimTargetGroups::address, 1);
        write_u16(AimTargetGroups::address + 2, AimTargetGroups::end_mark);
        // The list is made only if group 1 has none yet, so a second candidate joins the same
        // list. A test that wants a fresh list first writes none to the head.
        if (read_u16(ObjectListHeads::at(1)) == none)
            write_u16(ObjectListHeads::at(1), static_cast<std::uint16_t>(call_v0(func_800359C8, {0})));
        const std::uint32_t h = create(5);
        const std::uint32_t rec = record_of(h);
        // The position and a zero velocity go into one shared block. A second live candidate would
        // overwrite the first one's position, so a test ends its candidate before placing the
        // next. The zero velocity makes the aim point equal to the position.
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
    // Takes the low twelve bits of the address and divides by 32. An address ending in 0x140 gives
    // 320 / 32 = 10.0. The largest result is 4095 / 32, and every result is exact in a float, so
    // the tests may compare with equality.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 32.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800A6F50);
    }
    // Runs one frame of the fire and aim step with just these buttons held by player 0. The shot
    // list is emptied first, so spawned describes this frame alone.
    void step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        spawned.clear();
        run(ovl0_func_800A8020, {block, dt_bits});
    }
    // Runs the kind's whole update rather than the step alone. Earlier recorded calls are dropped
    // so that named() returns only what this update did.
    void update(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        stand_ins.clear();
        run(ovl0_func_800A71DC, {block, dt_bits});
    }
};

TEST_F(Kind2Test, TheSetUpGivesItsConstantsAndFindsTheSixParts) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        // The cleared fields, like the block's fields below, first get values other than the
        // expected ones. A set-up that skipped a write would leave them visible. The fire mode and
        // the two side angles are the opposite check: they must survive.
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
        // A complete model prints nothing; the one-line report belongs to a missing part.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read_u16(record + R::camera_set), 2u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 35.0f : 20.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 35.0f : 20.0f);
        for (const KindStateConstant& c : K2::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        // The floats are read as words, so a cleared field has to be exactly zero in all its bits.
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

// Checks that a missing gun node costs only itself: its pointer stays 0, one line is printed with
// the count of missing parts, and the next step still raises the other gun node instead of using
// the null pointer.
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

// The update with the flight control held by a frozen mission end and the
// cameras held still, so that only the kind's own work shows.
class Kind2Update : public Kind2Test {
protected:
    // The set-up runs before the speeds and limits are written. It fills record fields from the
    // handling constants, so a later set_up call could replace the values the cases rely on.
    void SetUp() override {
        Kind2Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_float(K2::brake_step, 0.5f);
        write_float(K2::lowest_target, 2.0f);
        write_float(K2::throttle_step, 0.75f);
        write_float(K2::cruise_top, 6.0f);
        write_float(K2::cruise_step, 0.25f);
        write_float(K2::highest_target, 10.0f);
        write_float(K2::camera_offset, 1.0f);
        write_float(K2::camera_span, 2.0f);
        write_float(K2::camera_base, 0.5f);
        write_float(K2::camera_distance, 3.0f);
        write_float(record + R::speed_rise, 1.0f);
        write_float(record + R::speed_fall, 1.5f);
        write_float(G::camera_stick_values, 0.5f);
        // Every surface gets its own pair of factors. With the stick at 0.5 the angles are 10, 30,
        // 60 and 100 degrees, so surfaces turned in the wrong order cannot pass.
        for (std::uint32_t k = 0; k < 4; ++k) {
            write_float(K2::surfaces[k].outer, 2.0f + static_cast<float>(k));
            write_float(K2::surfaces[k].inner, 10.0f * static_cast<float>(k + 1));
        }
    }
    // Everything an earlier case may have changed is written again, the flags and the effect mode
    // included, so the cases do not depend on their order.
    void throttle_case(std::uint32_t buttons, float target, float speed) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
        update(buttons);
    }
};

TEST_F(Kind2Update, TheBrakeWorksWhileTheThrottleIsHeldAndTheSpeedFollows) {
    struct Case {
        std::uint32_t buttons;
        float target, speed, want_target, want_speed;
    };
    // The target changes in the order brake, floor, throttle or cruise, cap. In the first case 5.0
    // - 0.5 + 0.75 gives 5.25. In the third the floor lifts 1.0 to 2.0 before the cruise adds
    // 0.25. The speed then moves towards the new target by at most 1.0 up or 1.5 down per update,
    // so the second case goes from 4.0 to 2.5. The sixth shows that the cruise depends on the
    // speed: the target is 5.0, yet a speed of 6.0 stops it.
    const Case cases[] = {
        {brake | throttle, 5.0f, 5.0f, 5.25f, 5.25f},  // both steps, no cruise
        {brake, 2.2f, 4.0f, 2.0f, 2.5f},               // the floor; the fall limits the speed
        {0, 1.0f, 2.0f, 2.25f, 2.25f},                 // the floor holds without the brake, then the cruise
        {0, 5.0f, 5.0f, 5.25f, 5.25f},                 // the cruise step
        {0, 5.9f, 5.0f, 6.0f, 6.0f},                   // the cruise's top
        {0, 5.0f, 6.0f, 5.0f, 5.0f},                   // no cruise at its top
        {throttle, 9.5f, 9.5f, 10.0f, 10.0f},          // the cap
        {throttle, 3.0f, 3.0f, 3.75f, 3.75f},
    };
    for (const Case& c : cases) {
        throttle_case(c.buttons, c.target, c.speed);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::speed), c.want_speed) << "buttons " << c.buttons << " target " << c.target;
        // A held throttle asks for effect mode 1 once in the update, and the brake or no button
        // asks for nothing.
        const std::vector<std::string> want = (c.buttons & throttle) != 0 ? std::vector<std::string>{"request(0x0, 0x1, 0x0)"}
                                                                          : std::vector<std::string>{};
        EXPECT_EQ(mode_requests(rdram), want) << "buttons " << c.buttons;
    }
}

TEST_F(Kind2Update, TheSurfacesFollowTheStickInTheirOrder) {
    throttle_case(0, 5.0f, 5.0f);
    const std::vector<RecordedCall> turned = named("func_80017F78");
    ASSERT_EQ(turned.size(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(turned[k].a[0], read_u32(block + K2::surfaces[k].node) + ModelNode::matrix) << k;
        // The stick scales the inner factor and the outer factor multiplies the result. For the
        // first surface this is 2 * (10 * 0.5) = 10 degrees, the angle whose cosine the matrix
        // check below expects.
        const float angle = (2.0f + static_cast<float>(k)) * (10.0f * static_cast<float>(k + 1) * 0.5f);
        EXPECT_EQ(turned[k].a[1], bits(angle)) << k;
    }
    const std::uint32_t m = read_u32(block + K2::surfaces[0].node) + ModelNode::matrix;
    EXPECT_NEAR(read_float(m), std::cos(glm::radians(10.0f)), 1e-5f) << "the rest pose turned about y";
}

// Either button is enough to stop the surfaces, and so are both together, whatever the control
// flag says. The update with no button at the end of each round shows that the buttons caused the
// stillness.
TEST_F(Kind2Update, TheSurfacesKeepTheirPoseWhileLookingAroundOrSteeringTheOtherWay) {
    for (bool control : {true, false}) {
        for (std::uint32_t held : {look, alternate, look | alternate}) {
            write_u16(record + R::camera_flags, control ? KindFrameConstants::active_flag : 0);
            update(held);
            EXPECT_TRUE(named("func_80017F78").empty()) << "held " << held << " control " << control;
        }
        write_u16(record + R::camera_flags, control ? KindFrameConstants::active_flag : 0);
        update(0);
        EXPECT_EQ(named("func_80017F78").size(), 4u) << "control " << control;
    }
}

// The step's fire and aim.
class Kind2Step : public Kind2Test {
protected:
    void SetUp() override {
        Kind2Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
    }
    // Lists the x of each sound's position, read through the call's second argument, in call
    // order. The muzzles differ only in x, so this tells which gun each sound came from.
    std::vector<float> sound_x() const {
        std::vector<float> out;
        for (const RecordedCall& c : named("func_800864BC")) out.push_back(c.at_a1[0]);
        return out;
    }
};

// A shot is fired when the timer is zero or below, and the interval is added to what is left
// instead of replacing it. Starting at -0.01 the next wait is therefore 0.01 shorter. A timer of
// 0.001 is still positive, so that step fires nothing and only subtracts the frame time, leaving a
// negative remainder for the next frame.
TEST_F(Kind2Step, SingleShotsAlternateAndARemainderShortensTheNextWait) {
    const float interval = read_float(record + R::refire_interval);
    write_float(record + R::refire_timer, 0.0f);
    step(fire);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].position, glm::vec3(-1.0f, 0.0f, 0.0f)) << "side 0 from the even muzzle";
    EXPECT_EQ(read_u16(record + R::gun_alternation), 1u);
    EXPECT_EQ(read_float(record + R::refire_timer), interval);
    const std::vector<RecordedCall> sounds = named("func_800864BC");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].at_a1[0], -1.0f) << "at the muzzle";
    EXPECT_EQ(sounds[0].a[2], record + R::velocity);
    EXPECT_EQ(sounds[0].a[3], K2::single_sound_distance_bits);
    EXPECT_EQ(std::vector<std::uint32_t>(sounds[0].words, sounds[0].words + 5),
              (std::vector<std::uint32_t>{bits(0.6f), 0, K2::sound, K2::sound_volume, K2::sound_pan}));
    const std::vector<RecordedCall> shots = named("func_80055C10");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].a[0], K2::shot_type);
    EXPECT_EQ(shots[0].a[3], K2::shot_descriptor);
    EXPECT_EQ(std::vector<std::uint32_t>(shots[0].words, shots[0].words + 3),
              (std::vector<std::uint32_t>{K2::shot_light, bits(80.0f), read_u32(record + R::shot_parameter)}));
    write_float(record + R::refire_timer, -0.01f);
    step(fire);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].position, glm::vec3(1.0f, 0.0f, 0.0f)) << "side 1 from the odd muzzle";
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    EXPECT_EQ(read_float(record + R::refire_timer), -0.01f + interval);
    write_float(record + R::refire_timer, 0.001f);
    step(fire);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(read_float(record + R::refire_timer), 0.001f - dt);
}

// One volley fires both muzzles, even first, and costs a single interval. The side counter goes
// from 0 to 2 and back to 0. It stays even, so the second volley also begins at the even muzzle.
TEST_F(Kind2Step, TwinFirePlaysTheSoundTwiceEachAtItsMuzzle) {
    write_u32(record + R::fire_mode, K2::twin_mode);
    const float interval = read_float(record + R::twin_refire_interval);
    for (std::uint32_t want : {2u, 0u}) {
        write_float(record + R::refire_timer, 0.0f);
        step(fire);
        ASSERT_EQ(spawned.size(), 2u);
        EXPECT_EQ(spawned[0].position.x, -1.0f);
        EXPECT_EQ(spawned[1].position.x, 1.0f);
        EXPECT_EQ(sound_x(), (std::vector<float>{-1.0f, 1.0f}));
        for (const RecordedCall& c : named("func_800864BC")) {
            EXPECT_EQ(c.a[3], bits(12.0f));
            EXPECT_EQ(c.words[0], bits(0.4f));
        }
        EXPECT_EQ(read_u16(record + R::gun_alternation), want);
        EXPECT_EQ(read_float(record + R::refire_timer), interval);
    }
}

TEST_F(Kind2Step, TheToggleSwitchesTheModeAndRestartsTheSide) {
    write_u32(record + R::fire_mode, 0);
    // A wait of 5 seconds keeps the guns silent, so no shot can change the alternation under test.
    write_float(record + R::refire_timer, 5.0f);
    for (std::uint32_t want : {1u, 0u, 1u}) {
        write_u16(record + R::gun_alternation, 1);
        step(toggle);
        EXPECT_EQ(read_u32(record + R::fire_mode), want);
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    }
}

// Secondary channel 0 armed for one single launch each frame, the launch
// word naming no weapon: the launch is told the block's side byte, which
// flips after each launch and stays while nothing launches.
TEST_F(Kind2Step, ASecondaryLaunchIsToldTheSideByteWhichThenFlips) {
    using W = WeaponAimRecord;
    // This bit is used by none of the fixture's other buttons, so pressing it launches without
    // also firing, toggling or braking.
    constexpr std::uint32_t channel = 0x0010;
    write_u16(G::camera_button_bindings + G::channel_zero_mask, channel);
    write_u32(record + R::launch_channel, W::mode_idle);
    write_u8(W::at(0) + W::mode, W::mode_single);
    // Unlimited uses let the same channel launch in all three frames. The refire timer below is
    // again long enough to keep the guns out of the test.
    write_u8(W::at(0) + W::uses, W::uses_unlimited);
    write_float(record + R::refire_timer, 5.0f);
    ASSERT_EQ(read_u8(block + B2::launch_side), 0u) << "the set-up's side";
    for (std::uint32_t side : {0u, 1u, 0u}) {
        // The state is put back to 0 before each frame. The value 1 read after the step then
        // proves a launch in this frame and not in the one before.
        write_u8(W::at(0) + W::state, 0);
        step(channel);
        EXPECT_EQ(read_u8(W::at(0) + W::state), 1u) << "the channel launched";
        const std::vector<RecordedCall> launches = named("ovl0_func_800F00CC");
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].a[0], 0u) << "channel 0";
        EXPECT_EQ(launches[0].words[0], W::mode_idle) << "the launch word";
        EXPECT_EQ(launches[0].words[1], side);
        // The launch gets the byte as it was before the flip, so the sides told are 0, 1, 0 and
        // the byte ends at 1. That last value is what the frame without a launch must keep.
        EXPECT_EQ(read_u8(block + B2::launch_side), side ^ 1u);
    }
    write_u8(W::at(0) + W::state, 0);
    step(0);
    EXPECT_TRUE(named("ovl0_func_800F00CC").empty());
    EXPECT_EQ(read_u8(block + B2::launch_side), 1u) << "kept without a launch";
}

// Handle 7 is planted with no candidate to find. The goal and the side angles fall to exactly
// zero, while the handle remains and is offered again as the preferred target in the second frame.
// That is why the loop runs twice.
TEST_F(Kind2Step, WithoutATargetTheAnglesDropButTheHandleStays) {
    write_u16(block + B2::target, 7);
    for (std::uint32_t at : {B2::elevation_goal, B2::even_side_angle, B2::odd_side_angle}) write_float(block + at, 3.0f);
    for (int frame = 0; frame < 2; ++frame) {
        step(0);
        const std::vector<RecordedCall> aims = named("ovl0_func_800A7A58");
        ASSERT_EQ(aims.size(), 1u);
        EXPECT_EQ(aims[0].a[0], record + R::position);
        EXPECT_EQ(aims[0].a[2], 7u) << "the last handle is the preferred target";
        EXPECT_EQ(aims[0].a[3], K2::aim_range_bits);
        EXPECT_EQ(aims[0].words[2], K2::aim_side_mode);
        EXPECT_EQ(read_u16(block + B2::target), 7u);
        for (std::uint32_t at : {B2::elevation_goal, B2::even_side_angle, B2::odd_side_angle}) EXPECT_EQ(read_u32(block + at), 0u);
    }
}

// One pose and target for the angle test. The forward vector must be horizontal and of unit
// length, since the expected matrix is built from it with +y as up.
struct AimCase {
    glm::vec3 position, forward, target;
    bool cockpit;
};

// Compares the routine's angles with the same geometry worked out in GLM. In the first case the
// point is (3, 2, 20) in object space, so the even gun sees (3.5, 20), about 9.93 degrees, the odd
// gun (2.5, 20), about 7.13 degrees, and the elevation is that of (2, 20), about 5.71 degrees.
TEST_F(Kind2Step, TheAnglesFollowTheAimPointInObjectSpace) {
    const AimCase cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {3, 2, 20}, false},
        {{1, 2, 3}, glm::normalize(glm::vec3(1, 0, 1)), {14, -1, 17}, false},
        {{1, 2, 3}, glm::normalize(glm::vec3(1, 0, 1)), {14, -1, 17}, true},
        {{-4, 1, 2}, glm::normalize(glm::vec3(-1, 0, 2)), {-12, 5, 16}, false},
    };
    write_float(K2::gun_forward_shift, 1.5f);
    for (const AimCase& c : cases) {
        // Clearing the head makes candidate() build a new list, so no entry of the previous case
        // is left to be chosen.
        write_u16(ObjectListHeads::at(1), none);
        place(c.position, c.forward);
        set_camera_mode(c.cockpit ? CameraRecord::mode_cockpit : 0);
        const std::uint32_t h = candidate(c.target);
        step(0);
        ASSERT_EQ(read_u16(block + B2::target), h);
        const std::vector<RecordedCall> aims = named("ovl0_func_800A7A58");
        ASSERT_EQ(aims.size(), 1u);
        const glm::vec3 g(read_float(aims[0].a[1]), read_float(aims[0].a[1] + 4), read_float(aims[0].a[1] + 8));
        EXPECT_EQ(g, c.target) << "a still target's aim point is its position";
        const glm::vec3 up(0, 1, 0), side = glm::cross(up, c.forward);
        glm::mat4 world(glm::vec4(side, 0), glm::vec4(up, 0), glm::vec4(c.forward, 0), glm::vec4(c.position, 1));
        // In the cockpit the origin moves 1.5 along the nose before the inverse is taken. The
        // second and third cases share a pose and target, and the point's distance ahead drops
        // from about 19.09 to 17.59, which widens the angles.
        if (c.cockpit) world[3] += glm::vec4(1.5f * c.forward, 0);
        const glm::vec3 p = glm::vec3(glm::inverse(world) * glm::vec4(g, 1));
        const auto angle = [](glm::vec3 u, glm::vec3 reference) {
            return std::asin(glm::dot(glm::normalize(u), reference)) * 57.29578f;
        };
        const std::string what = "target " + std::to_string(c.target.x) + " cockpit " + std::to_string(c.cockpit);
        // The side angles ignore the height and the elevation ignores the sideways distance: the
        // unused component is set to 0 before the vector is normalised.
        EXPECT_NEAR(read_float(block + B2::even_side_angle), angle({p.x + 0.5f, 0, p.z}, {1, 0, 0}), 0.02f) << what;
        EXPECT_NEAR(read_float(block + B2::odd_side_angle), angle({p.x - 0.5f, 0, p.z}, {1, 0, 0}), 0.02f) << what;
        EXPECT_NEAR(read_float(block + B2::elevation_goal), angle({0, p.y, p.z}, {0, 1, 0}), 0.02f) << what;
        end(h);
    }
}

// The point's x of -0.5 plus the even gun's 0.5 leaves a zero vector, which has no direction to
// normalise, so the angle must be plain zero. The odd gun gets (-1, 0, 0) and hence -90 degrees,
// and the elevation sees (0, 3, 0) and hence 90.
TEST_F(Kind2Step, AnAimPointOnAGunsOwnAxisGivesThatGunNoAngle) {
    // Any direction may be chosen; the point lies level with the even gun's
    // axis, beside the craft.
    write_float(K2::aim_cosine, -1.0f);
    const std::uint32_t h = candidate({-0.5f, 3.0f, 0.0f});
    step(0);
    ASSERT_EQ(read_u16(block + B2::target), h);
    EXPECT_EQ(read_u32(block + B2::even_side_angle), 0u);
    EXPECT_NEAR(read_float(block + B2::odd_side_angle), -90.0f, 0.02f);
    EXPECT_NEAR(read_float(block + B2::elevation_goal), 90.0f, 0.02f);
    end(h);
}

// Only finiteness is demanded, not particular angles. The handle is asserted first, so the check
// cannot pass merely because no target was chosen.
TEST_F(Kind2Step, ASingularObjectMatrixLeavesTheAnglesFiniteOrZero) {
    // A frame of no directions: the matrix has no inverse.
    write_float(K2::aim_cosine, -1.0f);
    for (std::uint32_t k = 0; k < 6; ++k) write_float(record + R::position + O::forward + 4 * k, 0.0f);
    const std::uint32_t h = candidate({3.0f, 2.0f, 20.0f});
    step(0);
    ASSERT_EQ(read_u16(block + B2::target), h);
    for (std::uint32_t at : {B2::elevation_goal, B2::even_side_angle, B2::odd_side_angle, B2::elevation})
        EXPECT_TRUE(std::isfinite(read_float(block + at))) << at;
    end(h);
}

// A value above the goal uses the fall rate and one below it the rise rate. 3.0 goes to 2.5 and
// -2.0 to -1.0, while 0.2 and -0.7 are closer than one step and stop at exactly 0. Both gun nodes
// must get the new elevation, not the one from before the approach.
TEST_F(Kind2Step, TheElevationApproachesItsGoalWithoutPassingIt) {
    struct Case {
        float elevation, want;
    };
    // No target: the goal is 0; the rise is 30 a second, the fall 15.
    const Case cases[] = {{3.0f, 3.0f - dt * 15.0f}, {0.2f, 0.0f}, {-0.7f, 0.0f}, {-2.0f, -2.0f + dt * 30.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        write_float(block + B2::elevation, c.elevation);
        step(0);
        EXPECT_EQ(read_float(block + B2::elevation), c.want) << c.elevation;
        const std::vector<RecordedCall> raised = named("func_80017EDC");
        ASSERT_EQ(raised.size(), 2u);
        EXPECT_EQ(raised[0].a[0], node(4) + ModelNode::matrix);
        EXPECT_EQ(raised[1].a[0], node(5) + ModelNode::matrix);
        EXPECT_EQ(raised[0].a[1], bits(c.want));
        EXPECT_EQ(raised[1].a[1], bits(c.want));
    }
}

// The shot routine on its own: a0 block, a1 side counter, a2 the position out.
class Kind2Shot : public Kind2Test {
protected:
    static constexpr std::uint32_t out = scratch_start + 0x100;
    void SetUp() override {
        Kind2Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
    }
    // Fires one shot and hands back what was spawned. The function returns a value, so it cannot
    // use a fatal assertion; the early return keeps it from reading an empty list. Each call also
    // checks that the position written to out is the shot's own.
    Spawned shoot(std::uint32_t n) {
        spawned.clear();
        run(ovl0_func_800A7E30, {block, n, out});
        EXPECT_EQ(spawned.size(), 1u);
        if (spawned.empty()) return {};
        EXPECT_EQ(glm::vec3(read_float(out), read_float(out + 4), read_float(out + 8)), spawned[0].position) << "the position given back";
        return spawned[0];
    }
};

// The parity of the counter picks the muzzle, so 2 and 3 behave as 0 and 1. This matters because
// twin fire leaves the counter at 2. Outside the cockpit the routine that moves the position is
// not called at all.
TEST_F(Kind2Shot, OnlyTheCockpitCameraMovesTheMuzzle) {
    for (std::uint32_t n : {0u, 1u, 2u, 3u}) {
        set_camera_mode(0);
        EXPECT_EQ(shoot(n).position, glm::vec3(n % 2 == 0 ? -1.0f : 1.0f, 0.0f, 0.0f)) << n;
        EXPECT_TRUE(named("ovl0_func_800B8A04").empty());
        set_camera_mode(CameraRecord::mode_cockpit);
        EXPECT_EQ(shoot(n).position, glm::vec3(n % 2 == 0 ? -1.0f : 1.0f, 0.0f, n % 2 == 0 ? 1.0f : 2.0f)) << n;
        const std::vector<RecordedCall> moved = named("ovl0_func_800B8A04");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].a[1], K2::cockpit_offsets + 12 * (n % 2));
    }
}

TEST_F(Kind2Shot, ASideGunDeflectsOnlyStrictlyInsideItsRange) {
    struct Case {
        std::uint32_t side;
        float angle;
        bool deflects;
    };
    // The odd gun deflects for angles between 0 and 0.75, the even gun between -0.75 and 0, and
    // both ends are excluded. An angle on the other gun's side is ignored too.
    const Case cases[] = {{1, 0.0f, false},  {1, 0.25f, true},   {1, 0.75f, false}, {1, 1.0f, false},  {1, -0.25f, false},
                          {0, 0.0f, false},  {0, -0.25f, true},  {0, -0.75f, false}, {0, -1.0f, false}, {0, 0.25f, false}};
    set_camera_mode(CameraRecord::mode_cockpit);
    for (const Case& c : cases) {
        // The gun not under test gets an angle that lies inside the tested gun's range. A routine
        // that read the wrong field would deflect by 0.25 radians and fail.
        write_float(block + B2::even_side_angle, c.side == 0 ? c.angle : 0.5f);
        write_float(block + B2::odd_side_angle, c.side == 1 ? c.angle : -0.5f);
        const Spawned s = shoot(c.side);
        const glm::vec3 f0(0, 0, 1), up(0, 1, 0);
        // The turn is the negated angle times the gain, about +y. For 0.25 on the odd gun that is
        // -0.125 radians, giving a forward of about (-0.125, 0, 0.992).
        const glm::vec3 want = c.deflects ? glm::angleAxis(0.5f * -c.angle, up) * f0 : f0;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.forward[k], want[k], 1e-5f) << "side " << c.side << " angle " << c.angle;
        // Without a deflection the forward vector must come through exactly, with no rounding from
        // a turn by zero.
        if (!c.deflects) { EXPECT_EQ(s.forward, f0) << "side " << c.side << " angle " << c.angle; }
        EXPECT_EQ(s.up, up);
    }
}

TEST_F(Kind2Shot, TheFirstCockpitShotOfAClearedBlockDoesNotDeflect) {
    // The handler hands the set-up a cleared block: the side angles read 0
    // before the first aim step, on every run.
    for (std::uint32_t k = 0; k < B2::size; k += 4) write_u32(block + k, 0);
    set_up(1);
    set_camera_mode(CameraRecord::mode_cockpit);
    // The target is written after the set-up, which resets it. With a target in the block, the
    // straight shots can only be due to the zero side angles.
    write_u16(block + B2::target, 3);
    EXPECT_EQ(shoot(1).forward, glm::vec3(0, 0, 1));
    EXPECT_EQ(shoot(0).forward, glm::vec3(0, 0, 1));
}

TEST_F(Kind2Shot, AModelWithoutTheMuzzleFiresNothing) {
    write_cstring(K2::odd_muzzle_name, "mx");
    // The craft is moved off the origin so that its position in the output cannot be mistaken for
    // zeroed memory.
    place({2, 3, 4}, {0, 0, 1});
    spawned.clear();
    run(ovl0_func_800A7E30, {block, 1, out});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(glm::vec3(read_float(out), read_float(out + 4), read_float(out + 8)), glm::vec3(2, 3, 4)) << "the craft's own position";
}

// Records outside RDRAM, or a block naming an object past the state table,
// stop with the routine's name; never a host fault.
struct BadInputCase {
    const char* routine;
    GeneratedFunction* function;
};

// Lets GoogleTest print a failing parameter by its routine name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const BadInputCase& c) { return o << c.routine; }

class KindBadInput : public Kind2Test, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(KindBadInput, ABlockOutsideRdramOrPastTheTableStopsNamingTheRoutine) {
    // In this style the child process starts the test program again and runs the test from its
    // beginning, so the fixture's memory is rebuilt there instead of being inherited from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadInputCase& c = GetParam();
    const std::uint32_t out = scratch_start + 0x100;
    // The block starts 16 bytes below 0x80800000, where 8 MB of RDRAM end, so its later fields lie
    // outside. The death test matches only the child's stderr, hence the redirection of stdout
    // inside the statement.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x807FFFF0u, 0, out});
            call_game(c.function);
        },
        ::testing::ExitedWithCode(1), c.routine);
    // Index 5 is written to the block's first word. The block itself is now readable, so the stop
    // has to come from the check against the object state table.
    write_u32(block, 5);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({block, 5, out});
            call_game(c.function);
        },
        ::testing::ExitedWithCode(1), std::string(c.routine) + ".*outside the object state table");
}

// The same three arguments serve every routine in the list, with the block as the first one. A
// routine added here must take its block there and must name itself when it stops.
INSTANTIATE_TEST_SUITE_P(Routines, KindBadInput,
                         ::testing::Values(BadInputCase{"ovl0_func_800A6F50", ovl0_func_800A6F50},
                                           BadInputCase{"ovl0_func_800A71DC", ovl0_func_800A71DC},
                                           BadInputCase{"ovl0_func_800A8020", ovl0_func_800A8020},
                                           BadInputCase{"ovl0_func_800A7E30", ovl0_func_800A7E30},
                                           BadInputCase{"ovl0_func_800AD3D0", ovl0_func_800AD3D0},
                                           BadInputCase{"ovl0_func_800AD60C", ovl0_func_800AD60C},
                                           BadInputCase{"ovl0_func_800ADB98", ovl0_func_800ADB98},
                                           BadInputCase{"ovl0_func_800AD930", ovl0_func_800AD930},
                                           BadInputCase{"ovl0_func_800AF0F0", ovl0_func_800AF0F0},
                                           BadInputCase{"ovl0_func_800AF33C", ovl0_func_800AF33C},
                                           BadInputCase{"ovl0_func_800AFB48", ovl0_func_800AFB48},
                                           BadInputCase{"ovl0_func_800AF8C8", ovl0_func_800AF8C8},
                                           BadInputCase{"ovl0_func_800A5950", ovl0_func_800A5950},
                                           BadInputCase{"ovl0_func_800A5C18", ovl0_func_800A5C18},
                                           BadInputCase{"ovl0_func_800A65E4", ovl0_func_800A65E4},
                                           BadInputCase{"ovl0_func_800A6350", ovl0_func_800A6350}),
                         [](const ::testing::TestParamInfo<BadInputCase>& i) { return std::string(i.param.routine); });

}  // namespace
