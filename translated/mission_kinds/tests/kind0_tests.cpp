// The class-0 kind: its set-up with the nodes at rest, the configuration's
// state machine frame by frame, the speed scale over the throttle and the
// camera, the engine sound held off by the published configuration, the
// four muzzles' fire modes through the real muzzle lookup and spawner (the
// new shots' handler standing in), the all-muzzles wait against the MIPS
// reference, configuration 1's voice clip in place of fire, the search
// range by camera mode, and each shot's aim assist against GLM.
#include "mission_kinds/tests/aimed_kinds_fixture.h"

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"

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
#include "records/mission_flight.h"
#include "records/mission_player_weapons.h"
#include "records/shots.h"

#include "mission_kinds/tests/mips/kind_reference_cases.h"

namespace {

using namespace kinds_testing;
using translated::testing::CallRecorder;
using translated::testing::RecordedCall;
using K0 = Kind0Constants;
using B0 = Kind0Block;
using G = CameraGlobals;
using O = OrientationFrame;
using N = ModelTreeNode;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Shared ground for the tests below: a craft record at the origin looking along +z, a planted
// model, and game constants chosen so that each expected result can be worked out by hand. update
// drives the frame routine and step the fire routine, and both return control with the calls of
// that run recorded.
class Kind0Test : public AimedShotKindTest {
protected:
    // The routines take the frame time as a word, so the float is derived from the same bits.
    // Expected times built from dt therefore round exactly as the routine's own sums do.
    static constexpr float dt = std::bit_cast<float>(dt_bits);
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000, brake = 0x0100, throttle = 0x0004, change = 0x0800;
    // The index of the hold counter that belongs to the throttle button: 0x0004 is 1 << 2, so
    // counter 2.
    static constexpr std::uint32_t throttle_bit = 2;
    static constexpr const char* node_names[2] = {"na", "nb"};
    static constexpr float rise_top = 0.09f, node_rest = 7.5f;

    // The base set-up comes first because everything here writes into the block, record and tables
    // it provides. A failed ASSERT leaves only the function it stands in, so HasFatalFailure must
    // be asked before going on, and the derived fixtures repeat the same check.
    void SetUp() override {
        AimedShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + B0::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 0.0f);
        // Each handling constant gets a value made from its own address, so a field filled from
        // the wrong constant shows up as a wrong number instead of passing by luck.
        for (const KindStateConstant& c : K0::handling) write_float(c.constant, constant_value(c.constant));
        // This has to follow the loop above: the same constant also appears in the handling table,
        // and the loop would otherwise overwrite 7.5 with the address-derived value.
        write_float(K0::node_2_rest, node_rest);  // also the ceiling's constant
        write_float(K0::energy, 30.0f);
        write_float(K0::energy_option, 45.0f);
        write_float(K0::first_scale, 1.0f);
        for (const auto& [mask, button] : {std::pair{G::fire_mask, fire}, {G::fire_mode_mask, toggle}, {G::decelerate_mask, brake},
                                           {G::accelerate_mask, throttle}, {K0::change_mask, change}})
            write_u16(G::camera_button_bindings + mask, button);
        plant_model();
        // The configurations: the rise ends at 0.09 and settles there.
        write_float(K0::rise_top, rise_top);
        // The settled time equals the top on purpose. The rise stores the top as its time, and
        // configuration 1 counts as settled only while that stored time matches this constant.
        write_float(K0::settled_one, rise_top);
        write_float(K0::rate_one, 2.5f);
        write_float(K0::rate_zero, 1.25f);
        write_float(K0::rise_effect_rolloff, 0.35f);
        write_float(K0::scale_gain, 10.0f);
        write_float(K0::scale_base, 1.0f);
        write_float(K0::swing_gain, 20.0f);
        // Fire, the voice clip and the search.
        write_float(K0::single_rolloff, 0.1f);
        write_float(K0::pairs_rolloff, 0.2f);
        write_float(K0::all_rolloff, 0.3f);
        write_float(K0::voice_threshold, 0.05f);
        write_float(K0::aim_range, 9.0f);
        write_float(K0::aim_range_cockpit, 12.0f);
        write_float(K0::aim_cosine, 0.5f);
        write_float(K0::aim_shot_speed, 0.0f);
        // With the end mark in the first entry the target list is empty, so a search finds nothing
        // unless a test plants a target itself.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        // Shots.
        write_float(K0::shot_speed, 75.0f);
        // Twelve floats are four muzzles times three components. Muzzle m starts at byte 12 * m,
        // and its z lies 8 bytes further on.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(K0::cockpit_offsets + 4 * k, 0.0f);
        write_float(K0::assist_scale, 1.0f);
        write_float(K0::assist_cockpit, 0.5f);
        write_float(K0::assist_outside, 0.2f);
        put(record + R::position, {0, 0, 0});
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
        keep_heap_use();
    }
    // Parts 1 and 2 the nodes by name; muzzles m = 0..3 named points of the
    // hull ("lo" two occurrences, "hi" two), muzzle m at x = m + 1. The
    // muzzles' names lie four bytes apart.
    void plant_model(std::size_t named_nodes = 2) {
        // Both part names are written even when named_nodes is 1. The lookup of the second part
        // then still has a name to ask for and fails because the model lacks it, not because the
        // name is empty.
        write_cstring(K0::node_1_name, node_names[0]);
        write_cstring(K0::node_2_name, node_names[1]);
        write_cstring(K0::low_muzzles_name, "lo");
        write_cstring(K0::high_muzzles_name, "hi");
        AimedShotKindTest::plant_model({node_names[0], node_names[1]}, named_nodes, {{"lo", {1.0f, 2.0f}}, {"hi", {3.0f, 4.0f}}});
    }
    // Takes the low 12 bits of the address over 128: an address ending in 0x100 gives 256 / 128 =
    // 2.0. The division is exact in float, so results can be compared with ==. Two constants get
    // different values as long as their low 12 bits differ.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 128.0f; }
    void set_up(std::uint32_t flags) { hear(ovl0_func_800A5950, {block, 0, flags}); }
    // The recorder is cleared before the call so that the counts a test reads belong to this frame
    // alone, even when several updates run in a row.
    void update(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        stand_ins.clear();
        hear(ovl0_func_800A5C18, {block, dt_bits});
    }
    // One step; the muzzles the lookup was asked for, in order.
    std::vector<std::uint32_t> step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        keep_heap_use();
        hear(ovl0_func_800A65E4, {block, dt_bits});
        std::vector<std::uint32_t> muzzles;
        // Turns a lookup by name and occurrence back into a muzzle number: "lo" gives 0 and 1,
        // "hi" gives 2 and 3. The second "hi" is 2 + 1 = 3, whose planted point is x = 4.
        for (const RecordedCall& c : named("func_8004FBC4"))
            muzzles.push_back((c.a[1] == K0::high_muzzles_name ? 2 : 0) + c.a[2]);
        return muzzles;
    }
    // Effects are listed first and music API sounds after them, offset by 1000, so id 76 from the
    // music API reads 1076. The order between the two groups is lost, which is why callers compare
    // sorted lists or only ask for emptiness.
    std::vector<std::uint32_t> sound_ids() const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : named("func_800864BC")) out.push_back(c.words[2]);
        for (const RecordedCall& c : named("func_8008DB88")) out.push_back(1000 + c.a[0]);
        return out;
    }
};

TEST_F(Kind0Test, TheSetUpGivesItsConstantsAndPutsBothNodesAtRest) {
    // Every field is dirtied before each set-up, so a field the routine fails to write keeps a
    // wrong value and is caught. The second pass also runs over a block that has already been set
    // up once.
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 3);
        write_u32(record + R::fire_mode, 2);
        write_float(block + B0::transition, 0.5f);
        write_u32(block + B0::configuration, 1);
        write_u8(block + B0::fire_latch, 1);
        write_u8(block + B0::launch_side, 1);
        write_u16(block + B0::target, 4);
        write_u32(KindChannels::modes, 1);
        write_float(KindChannels::values, 0.5f);
        // The set-up prints a line when a part is missing, so empty output confirms that both
        // nodes were found.
        testing::internal::CaptureStdout();
        set_up(0x40);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(read_u16(record + R::camera_set), 0u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 45.0f : 30.0f);
        for (const KindStateConstant& c : K0::handling)
            EXPECT_EQ(read_float(record + c.field), c.constant == K0::node_2_rest ? node_rest : constant_value(c.constant)) << "field " << c.field;
        // The cleared floats are read as words, so the test demands the bits of +0.0; a -0.0 would
        // fail here although it equals zero as a float.
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 2u) << "a re-set-up keeps the fire mode";
        EXPECT_EQ(read_u32(block + B0::transition), 0u);
        EXPECT_EQ(read_u32(block + B0::configuration), 0u);
        EXPECT_EQ(read_u32(KindChannels::modes), 0u);
        EXPECT_EQ(read_u32(KindChannels::values), 0u);
        EXPECT_EQ(read_float(block + B0::speed_scale), 1.0f);
        EXPECT_EQ(read_u8(block + B0::fire_latch), 0u);
        EXPECT_EQ(read_u8(block + B0::launch_side), 0u);
        EXPECT_EQ(read_u16(block + B0::target), B0::no_target);
        EXPECT_EQ(read_u32(block + B0::node_1), node(0));
        EXPECT_EQ(read_u32(block + B0::node_2), node(1));
        const std::vector<RecordedCall> posed = named("ovl0_func_8009B700");
        ASSERT_EQ(posed.size(), 2u);
        EXPECT_EQ(posed[0].a[0], node(0) + ModelNode::matrix);
        EXPECT_EQ(posed[0].a[3], K0::node_1_rest_bits);
        EXPECT_EQ(posed[1].a[0], node(1) + ModelNode::matrix);
        EXPECT_EQ(posed[1].a[3], bits(node_rest));
        // The recorded argument shows what was asked for; this shows that the node's matrix really
        // was written. The cosine is about 0.985 for a turn of 10 degrees either way, so the sign
        // rests on the recorded bits checked above.
        EXPECT_NEAR(read_float(node(0) + ModelNode::matrix), std::cos(glm::radians(10.0f)), 1e-5f) << "turned about z";
    }
}

TEST_F(Kind0Test, TheSetUpClearsTheThrottlesAnalogValueOnlyWhenBound) {
    // With the throttle bound to 0x0004 only counter 2 drops to 0 and the other fifteen keep 1.0.
    // With an empty mask there is no bit to look up, and all sixteen must stay as they were.
    for (std::uint32_t mask : {throttle, 0u}) {
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        write_u16(G::camera_button_bindings + G::accelerate_mask, mask);
        set_up(1);
        for (std::uint32_t b = 0; b < 16; ++b)
            EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), mask != 0 && b == throttle_bit ? 0.0f : 1.0f) << "mask " << mask << " bit " << b;
    }
}

TEST_F(Kind0Test, AModelWithoutANodeLeavesItUnposedWithOneLine) {
    // Only the first part is named, so the set-up stores 0 as the second node. That 0 is the mark
    // the later update has to respect.
    plant_model(1);
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_u32(block + B0::node_2), 0u);
    EXPECT_NE(out.find("[aesk] ovl0_func_800A5950: the class-0 model lacks its moving part at 0x8009687C"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(named("ovl0_func_8009B700").size(), 1u);
    // The three writes let one update reach the node swing: the flight control is held, the
    // cameras stand still, and the active flag is set, without which the nodes are not swung at
    // all.
    write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
    write_u8(G::camera_hold_flag, 1);
    write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
    update(0);
    const std::vector<RecordedCall> swung = named("ovl0_func_8009B700");
    ASSERT_EQ(swung.size(), 1u) << "only the node the model has";
    EXPECT_EQ(swung[0].a[0], node(0) + ModelNode::matrix);
}

// The update with the flight control held by a frozen mission end and the
// cameras held still.
class Kind0Update : public Kind0Test {
protected:
    void SetUp() override {
        Kind0Test::SetUp();
        if (HasFatalFailure()) return;
        // The set-up runs before the record is filled in because it writes the flags and many of
        // the record's fields itself. Speeds or flags written earlier could be replaced.
        set_up(1);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_float(K0::brake_step, 0.5f);
        write_float(K0::controlled_bank_limit, 44.0f);
        write_float(K0::lowest_factor, 2.0f);
        write_float(K0::analog_gain, 4.0f);
        write_float(K0::engine_threshold, 0.5f);
        write_float(K0::cruise_top, 6.0f);
        write_float(K0::cruise_step, 0.25f);
        write_float(K0::transition_target, 3.0f);
        write_float(K0::highest_factor, 10.0f);
        write_float(K0::camera_distance, 3.0f);
        write_float(record + R::speed_rise, 100.0f);
        write_float(record + R::speed_fall, 100.0f);
        // Speed 5 lies under the cruise threshold of 6, and the target speed starts level with it.
        // Tests that care about the target speed write their own values.
        write_float(record + R::speed, 5.0f);
        write_float(record + R::target_speed, 5.0f);
    }
};

// One frame of the configuration table: what is held, the camera mode,
// and after it the configuration, the time (in frames of dt, or the top),
// the sounds asked for (1000 + id through the music API), whether the
// vibration and the mode request came, and the rate multiplier.
struct ConfigurationFrame {
    std::uint32_t buttons, camera;
    std::uint32_t configuration;
    float time;
    std::vector<std::uint32_t> sounds;
    bool started;
    float rate;
};

// The frames form one run: each starts from the configuration and time the previous one left, so
// rows cannot be reordered or dropped. With the top at 0.09, two steps of dt stay below it and the
// third passes it. On the way down two steps stay above 0 and the third goes below.
TEST_F(Kind0Update, TheConfigurationsStateMachineFrameByFrame) {
    // The multiplier as the set-up left it. It holds through the whole first rise and changes only
    // when a configuration is reached, to 2.5 at the top and to 1.25 on landing back at 0.
    const float rate0 = read_float(record + R::rate_multiplier);
    const float one = dt, two = dt + dt, top = rise_top;
    // Subtracted one step at a time, as the routine does across two frames. top - 2 * dt could
    // round differently, and the times are compared exactly.
    const float down1 = top - dt, down2 = down1 - dt;
    const ConfigurationFrame frames[] = {
        {0, 0, 0, 0.0f, {}, false, rate0},                        // settled 0, nothing held
        {change, 0, 0, one, {31, 36}, true, rate0},               // the change begins
        {change, 0, 0, two, {}, false, rate0},                    // a second press while rising changes nothing
        {0, 0, 1, top, {}, false, 2.5f},                          // past the top: configuration 1
        {0, 0, 1, top, {}, false, 2.5f},                          // settled
        {brake, 0, 1, down1, {30}, false, 2.5f},                  // left by the brake
        {change, 0, 1, down2, {}, false, 2.5f},                   // falling: a press changes nothing
        {0, 0, 0, 0.0f, {}, false, 1.25f},                        // below 0: configuration 0 settled
        {change, CameraRecord::mode_cockpit, 0, one, {36, 1076}, true, 1.25f},  // the cockpit's change sound
    };
    std::uint32_t n = 0;
    for (const ConfigurationFrame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << n++);
        set_camera_mode(f.camera);
        update(f.buttons);
        EXPECT_EQ(read_u32(block + B0::configuration), f.configuration);
        EXPECT_EQ(read_float(block + B0::transition), f.time);
        std::vector<std::uint32_t> got = sound_ids(), want = f.sounds;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        const std::vector<std::string> requests = mode_requests(rdram);
        // Only this one request is counted, so other mode requests in the same frame do not
        // disturb the check. It must come exactly once, in the frame the change begins, and not
        // again while the button stays down.
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "request(0x0, 0x2, 0x3FC00000)"), f.started ? 1 : 0);
        const std::vector<RecordedCall> vibration = named("ovl0_func_800A54D8");
        ASSERT_EQ(vibration.size(), f.started ? 1u : 0u);
        if (f.started) {
            EXPECT_EQ(std::vector<std::uint32_t>(vibration[0].a, vibration[0].a + 2), (std::vector<std::uint32_t>{S, 8}));
        }
        EXPECT_EQ(read_float(record + R::rate_multiplier), f.rate);
        // The scale follows the time already moved in this frame: 1.0 at rest and 10 x 0.09 + 1 =
        // 1.9 at the top.
        EXPECT_EQ(read_float(block + B0::speed_scale), 10.0f * f.time + 1.0f);
    }
}

TEST_F(Kind0Update, WhenTheTopAndTheSettledTimeDifferConfigurationOneFallsBackAtOnce) {
    // The rise still ends at 0.09, but configuration 1 now counts as settled only at 0.2. The
    // stored time never equals that, so the next frame is treated as falling even though no brake
    // is pressed.
    write_float(K0::settled_one, 0.2f);
    update(change);
    update(0);
    update(0);
    ASSERT_EQ(read_u32(block + B0::configuration), 1u);
    ASSERT_EQ(read_float(block + B0::transition), rise_top);
    update(0);
    EXPECT_EQ(read_float(block + B0::transition), rise_top - dt) << "the game data decides: no settled state";
    // The sound of leaving configuration 1 belongs to the brake press, so a fall that starts by
    // itself stays silent.
    EXPECT_TRUE(sound_ids().empty());
}

TEST_F(Kind0Update, ATransitionThatNeverReachesItsTopKeepsRising) {
    // No time can pass an infinite top, so the rise never completes and configuration 0 stays in
    // force.
    write_float(K0::rise_top, std::numeric_limits<float>::infinity());
    update(change);
    for (int f = 0; f < 50; ++f) update(0);
    EXPECT_EQ(read_u32(block + B0::configuration), 0u);
    // The time after 51 frames is a sum of rounded steps, so the bound is 1 percent under 50
    // frames instead of an exact value.
    EXPECT_GT(read_float(block + B0::transition), 50 * dt * 0.99f);
}

TEST_F(Kind0Update, ANaNTransitionTimeStaysInItsRiseAndFixesNoNumber) {
    // Every ordered comparison with NaN is false and NaN is not equal to 0. The time is therefore
    // neither settled nor past the top, so a press starts nothing, and adding dt leaves it NaN.
    // The scale worked out from it is NaN as well.
    write_float(block + B0::transition, std::nanf(""));
    for (int f = 0; f < 3; ++f) update(change);
    EXPECT_EQ(read_u32(block + B0::configuration), 0u);
    EXPECT_TRUE(std::isnan(read_float(block + B0::transition)));
    EXPECT_TRUE(std::isnan(read_float(block + B0::speed_scale)));
    EXPECT_TRUE(sound_ids().empty()) << "no change begins";
}

TEST_F(Kind0Update, TheSpeedScaleScalesTheLimitsAndTheTransitionFixesTheTarget) {
    struct Case {
        std::uint32_t buttons;
        float q, analog, transition, target, speed, want;
    };
    // Worked rows: the brake takes 5 to 4.5, while 4.2 - 0.5 = 3.7 is raised to the floor 2 x 2 =
    // 4. Cruise takes 2.9 + 0.25 = 3.15, cut to 6 x 0.5 = 3. The throttle takes 4.5 + 4 = 8.5, cut
    // to 10 x 0.5 = 5.
    const Case cases[] = {
        {brake, 1.0f, 0.0f, 0.0f, 5.0f, 7.0f, 4.5f},              // the brake step
        {brake, 2.0f, 0.0f, 0.0f, 4.2f, 7.0f, 4.0f},              // the floor 2q
        {brake | throttle, 1.0f, 0.25f, 0.0f, 5.0f, 7.0f, 6.0f},  // no brake step under the throttle; 4 x 0.25
        {0, 0.5f, 0.0f, 0.0f, 2.9f, 5.0f, 3.0f},                  // the cruise's top 6q, its test unscaled
        {0, 1.0f, 0.0f, 0.0f, 5.0f, 6.0f, 5.0f},                  // no cruise at its threshold
        {throttle, 0.5f, 1.0f, 0.0f, 4.5f, 7.0f, 5.0f},           // the cap 10q
        {throttle, 2.0f, 1.0f, 0.05f, 8.0f, 7.0f, 6.0f},          // a transition: 3q whatever the throttle
        {0, 2.0f, 0.0f, -0.0f, 8.0f, 7.0f, 8.0f},                 // -0.0 counts as no transition
        {0, std::nanf(""), 0.0f, 0.0f, 5.0f, 7.0f, 5.0f},         // a NaN scale: no floor and no cap hold
    };
    for (const Case& c : cases) {
        // The limits use the scale already stored in the block, not the one this update works out.
        // At transition 0 the new scale is 1, yet the second row still gets its floor from q = 2.
        write_float(block + B0::speed_scale, c.q);
        write_float(block + B0::transition, c.transition);
        // What counts as settled depends on the configuration: time 0 is at rest in configuration
        // 0 but not in configuration 1. Writing both for each case keeps one row's transition from
        // leaking into the next.
        write_u32(block + B0::configuration, 0);
        write_float(ButtonHoldCounters::at(0, throttle_bit), c.analog);
        write_float(record + R::target_speed, c.target);
        write_float(record + R::speed, c.speed);
        // Set to a wrong value first, so that 44 afterwards shows the update writes the limit on
        // every frame, whatever buttons are held.
        write_float(record + R::bank_limit, 1.0f);
        update(c.buttons);
        EXPECT_EQ(read_float(record + R::target_speed), c.want) << "buttons " << c.buttons << " q " << c.q << " target " << c.target;
        EXPECT_EQ(read_float(record + R::bank_limit), 44.0f);
    }
}

TEST_F(Kind0Update, TheCameraTakesTheNewSpeedScaleAndTheNodesSwingWithTheTime) {
    write_float(block + B0::transition, 0.05f);
    update(0);
    // A time other than 0 in configuration 0 is a rise under way, so this one update moves it on
    // by dt without any button. The camera and the swing must both see the moved time.
    const float t = 0.05f + dt;
    const float q = 10.0f * t + 1.0f;
    const std::vector<RecordedCall> camera = named("func_80047084");
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0].a[1], bits(3.0f));
    EXPECT_EQ(camera[0].a[3], record + R::matrix);
    EXPECT_EQ(camera[0].stack[0], bits(q));
    EXPECT_EQ(camera[0].stack[1], dt_bits);
    const std::vector<RecordedCall> swung = named("ovl0_func_8009B700");
    ASSERT_EQ(swung.size(), 2u);
    // The two nodes turn by equal and opposite angles that shrink as the time grows: 20 at time 0
    // and 20 x (1 - 0.09) = 18.2 at the top.
    const float a = 20.0f * (1.0f - t);
    EXPECT_EQ(swung[0].a[0], node(0) + ModelNode::matrix);
    EXPECT_EQ(swung[0].a[3], bits(-a));
    EXPECT_EQ(swung[1].a[0], node(1) + ModelNode::matrix);
    EXPECT_EQ(swung[1].a[3], bits(a));
    // Without control: nothing of the kind's own but the flight and the camera.
    write_u16(record + R::camera_flags, 0);
    update(change | throttle);
    // The time stands still without the active flag, even with the change button down. It is
    // frozen, not reset, so the transition stays where it stopped.
    EXPECT_EQ(read_float(block + B0::transition), t);
    EXPECT_TRUE(named("ovl0_func_8009B700").empty());
    EXPECT_EQ(named("ovl0_func_800A31E0").size(), 1u);
    EXPECT_EQ(named("func_80047084").size(), 1u);
}

TEST_F(Kind0Update, ThePublishedConfigurationHoldsTheEngineSoundOff) {
    struct Case {
        std::uint32_t mode;
        float value;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {0, 0.9f, {"request(0x0, 0x1, 0x0)"}},
        {1, 0.4f, {"request(0x0, 0x1, 0x0)"}},
        {1, 0.6f, {}},  // as if let go: the running sound is not asked to start
    };
    for (const Case& c : cases) {
        // The effect set is put back to mode 0 before each case; otherwise the mode a previous
        // request left behind could decide whether a new one is made.
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
        // The update reads these channel words as they stand, which lets a test set them by hand.
        // The value counts only in mode 1: 0.9 in mode 0 holds nothing off, while in mode 1 the
        // sound is held off at 0.6 but not at 0.4, against a threshold of 0.5.
        write_u32(KindChannels::modes, c.mode);
        write_float(KindChannels::values, c.value);
        update(throttle);
        EXPECT_EQ(mode_requests(rdram), c.want) << "mode " << c.mode << " value " << c.value;
    }
    // Held off while it runs with its parameter run down: asked to ease off.
    write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 1);
    write_float(CraftEffectSet::at(0) + CraftEffectSet::parameter, 0.0f);
    update(throttle);
    EXPECT_EQ(mode_requests(rdram), (std::vector<std::string>{"request(0x0, 0x1, 0x3F000000)"}));
}

// The step's publication, fire, toggle and search.
class Kind0Step : public Kind0Test {
protected:
    void SetUp() override {
        Kind0Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        // The two intervals differ so that a wait taken from the wrong one would be visible. They
        // are written after the set-up so that its constants cannot replace them.
        write_float(record + R::refire_interval, 0.25f);
        write_float(record + R::twin_refire_interval, 0.5f);
    }
    std::uint32_t counter() const { return read_u16(record + R::gun_alternation); }
};

TEST_F(Kind0Step, ThePublishedWordsReadBackThroughTheChannelTest) {
    // The step copies the block's configuration and time into the channels unchanged. The channel
    // test answers 0, meaning held, only for configuration 1 at 0.75; an early time or
    // configuration 0 leaves the channel free.
    for (auto [configuration, time, free] : {std::tuple{1u, 0.75f, 0u}, {1u, 0.25f, 1u}, {0u, 0.75f, 1u}}) {
        write_u32(block + B0::configuration, configuration);
        write_float(block + B0::transition, time);
        write_float(record + R::refire_timer, 1.0f);
        step(0);
        EXPECT_EQ(read_u32(KindChannels::modes), configuration);
        EXPECT_EQ(read_float(KindChannels::values), time);
        EXPECT_EQ(call_v0(ovl0_func_800A6EEC, {0}), free) << configuration << " " << time;
    }
}

// One fire mode: the muzzles expected at each trigger, the alternation counter after each trigger,
// and the sound shared by all of them. The outer lists run in parallel, one entry per trigger.
struct FireCase {
    std::uint32_t mode;
    std::vector<std::vector<std::uint32_t>> triggers;
    std::vector<std::uint32_t> counters;
    std::uint32_t sound;
};

TEST_F(Kind0Step, EachFireModeFiresItsMuzzlesWithItsSound) {
    // The counter moves on by the number of muzzles fired and wraps at four. Single shots go 0, 1,
    // 2, 3 and back to 0, pairs go 0, 2, 0, and a volley of four returns to 0 each time.
    const FireCase cases[] = {
        {0, {{0}, {1}, {2}, {3}, {0}}, {1, 2, 3, 0, 1}, K0::single_sound},
        {1, {{0, 1}, {2, 3}, {0, 1}}, {2, 0, 2}, K0::pairs_sound},
        {2, {{0, 1, 2, 3}, {0, 1, 2, 3}}, {0, 0}, K0::all_sound},
    };
    for (const FireCase& c : cases) {
        // A fresh set-up clears the counter left by the previous mode. It also overwrites the
        // flags and leaves the fire mode alone, so both are written after it.
        set_up(1);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_u32(record + R::fire_mode, c.mode);
        for (std::size_t t = 0; t < c.triggers.size(); ++t) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " trigger " << t);
            // Each trigger leaves a wait in the timer. Zeroing it lets the next step fire at once
            // without running frames in between.
            write_float(record + R::refire_timer, 0.0f);
            EXPECT_EQ(step(fire), c.triggers[t]);
            ASSERT_EQ(spawned.size(), c.triggers[t].size());
            // The lookup's answer is followed through to the shot itself: muzzle m was planted at
            // x = m + 1, so muzzle 3 must spawn its shot at x = 4.
            for (std::size_t k = 0; k < spawned.size(); ++k) EXPECT_EQ(spawned[k].position.x, static_cast<float>(c.triggers[t][k] + 1));
            EXPECT_EQ(counter(), c.counters[t]);
            const std::vector<RecordedCall> sounds = named("func_800864BC");
            ASSERT_EQ(sounds.size(), 1u) << "one sound a trigger";
            EXPECT_EQ(sounds[0].words[2], c.sound);
            EXPECT_EQ(sounds[0].a[3], K0::sound_distance_bits);
            EXPECT_EQ(sounded[0], c.mode == 0 ? glm::vec3(static_cast<float>(c.triggers[t][0] + 1), 0, 0) : glm::vec3(0, 0, 0))
                << "single shots sound at the muzzle, the others at the craft";
            EXPECT_EQ(named("func_80055C10")[0].a[0], K0::shot_type);
        }
    }
}

TEST_F(Kind0Step, EnteringThePairsModeAlwaysStartsWithThePairZeroOne) {
    write_u32(record + R::fire_mode, 0);
    // Starting from 3, a mode change that kept the counter would not begin with muzzles 0 and 1.
    // The expected first pair therefore shows that the toggle resets it.
    write_u16(record + R::gun_alternation, 3);
    write_float(record + R::refire_timer, 1.0f);
    step(toggle);
    EXPECT_EQ(read_u32(record + R::fire_mode), 1u);
    write_float(record + R::refire_timer, 0.0f);
    EXPECT_EQ(step(fire), (std::vector<std::uint32_t>{0, 1}));
    write_float(record + R::refire_timer, 0.0f);
    EXPECT_EQ(step(fire), (std::vector<std::uint32_t>{2, 3}));
    write_float(record + R::refire_timer, 1.0f);
    // Two steps with the same button word move the mode twice, 1 to 2 and then 2 to 0. The step
    // keeps no latch of its own for this button.
    step(toggle);
    step(toggle);
    EXPECT_EQ(read_u32(record + R::fire_mode), 0u) << "the cycle 1, 2, 0";
}

TEST_F(Kind0Step, AllFourMuzzlesWaitTheIntervalScaledInDouble) {
    write_u32(record + R::fire_mode, K0::mode_all);
    // The timer starts slightly below zero because the wait is added to what is left, not stored
    // over it: -0.013 + 1.3 x 0.37 = 0.468. The step itself takes no dt off the timer.
    const float timer = -0.013f, interval = 0.37f;
    const double scale = 1.3;
    const std::uint64_t scale_bits = std::bit_cast<std::uint64_t>(scale);
    // The double is stored in big-endian word order, with the high half at the lower address.
    write_u32(K0::all_muzzles_interval_scale, static_cast<std::uint32_t>(scale_bits >> 32));
    write_u32(K0::all_muzzles_interval_scale + 4, static_cast<std::uint32_t>(scale_bits));
    write_float(record + R::refire_timer, timer);
    write_float(record + R::twin_refire_interval, interval);
    step(fire);
    // The product and the sum are both done in double and rounded to float once at the end.
    // Rounding the scale to float first gives other bits for these numbers, and the next line
    // makes sure of that.
    const float want = static_cast<float>(static_cast<double>(timer) + scale * static_cast<double>(interval));
    ASSERT_NE(want, timer + interval * static_cast<float>(scale)) << "the case tells double from float";
    EXPECT_EQ(read_u32(record + R::refire_timer), bits(want));
}

// Puts the MIPS reference on top of the step fixture, so the same set-up runs here and ref(name)
// gives the word the reference program produced under that name.
class Kind0Reference : public aesk_testing::MipsReferenceTest<Kind0Step> {
protected:
    Kind0Reference() : MipsReferenceTest(QEMU_MIPS, KIND_REFERENCE_ELF, "the kinds'") {}
};

TEST_F(Kind0Reference, TheAllMuzzlesWaitGivesTheCompiledCodesBits) {
    write_u32(record + R::fire_mode, K0::mode_all);
    for (int i = 0; i < WAIT_CASE_COUNT; ++i) {
        // Each case holds raw words: the timer, the interval, then the high and low halves of the
        // double scale. Passing bits instead of decimal values keeps the inputs identical on both
        // sides.
        const unsigned int* c = wait_cases[i];
        write_u32(record + R::refire_timer, c[0]);
        write_u32(record + R::twin_refire_interval, c[1]);
        write_u32(K0::all_muzzles_interval_scale, c[2]);
        write_u32(K0::all_muzzles_interval_scale + 4, c[3]);
        step(fire);
        EXPECT_EQ(read_u32(record + R::refire_timer), ref("wait" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Kind0Step, InConfigurationOneFireGivesOneClipAPressAndNoShot) {
    // Configuration 1 turns the fire button from shots to a voice clip. The frames below run in
    // order, because the latch left by one decides whether the next press may speak.
    write_u32(block + B0::configuration, 1);
    struct Frame {
        std::uint32_t buttons;
        float timer, time;
        std::uint32_t mission;
        std::vector<Spoken> want;
        // latch is the byte after the step. asked differs from want because a clip can be asked
        // for without ending up in the speech queue, as in the last frame.
        std::uint32_t latch, asked;  // the clip asked for, 0 none
    };
    const std::uint32_t level = kind_voice_level;
    // The time must be past 0.05 for a clip: 0.06 speaks and 0.04 does not. The early press still
    // sets the latch, so holding the button past the threshold would not speak later. The latch
    // clears only when the button is up and the timer is not running.
    const Frame frames[] = {
        {fire, 0.0f, 0.06f, 0, {{K0::voice_clip, level, K0::voice_flags}}, 1, K0::voice_clip},  // the first press speaks
        {fire, 0.0f, 0.06f, 0, {}, 1, 0},                                                        // held: once a press
        {0, 0.5f, 0.06f, 0, {}, 1, 0},                       // let go while the timer runs: kept
        {0, 0.0f, 0.06f, 0, {}, 0, 0},                       // let go, no timer: cleared
        {fire, 0.0f, 0.04f, 0, {}, 1, 0},                    // too early in it: no clip
        {0, 0.0f, 0.06f, 0, {}, 0, 0},
        // The other voice set's clip is the one the voice routines never speak.
        {fire, 0.0f, 0.06f, mission_second_voices, {}, 1, K0::voice_clip_second_set},
    };
    std::uint32_t n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << n++);
        write_u8(game_mission_index, f.mission);
        write_float(record + R::refire_timer, f.timer);
        write_float(block + B0::transition, f.time);
        // The pause timer, the last clip and the played marks could each keep a clip from being
        // spoken. Resetting them every frame leaves the latch, the time and the mission to decide
        // the result.
        write_float(FlightGlobals::voice_pause_timer, 0.0f);
        write_u32(FlightGlobals::last_voice_clip, 0xFFFFFFFFu);
        for (std::uint32_t k = 0; k < VoiceLineTable::count; ++k) write_u8(VoiceLineTable::played + k, 0);
        const std::vector<Spoken> before = spoken();
        EXPECT_TRUE(step(f.buttons).empty()) << "never a shot";
        const std::vector<Spoken> after = spoken();
        // Only entries added by this step are compared, by skipping as many as were there before
        // it.
        EXPECT_EQ(std::vector<Spoken>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), f.want);
        EXPECT_EQ(read_u8(block + B0::fire_latch), f.latch);
        const std::vector<RecordedCall> asked = named("ovl0_func_800A5640");
        ASSERT_EQ(asked.size(), f.asked != 0 ? 1u : 0u);
        if (f.asked != 0) {
            EXPECT_EQ(std::vector<std::uint32_t>(asked[0].a, asked[0].a + 2), (std::vector<std::uint32_t>{f.asked, K0::voice_flags}));
        }
        // Empty the queue for the next frame.
        write_u8(SpeechState::field(SpeechState::read_index), 0);
        write_u8(SpeechState::field(SpeechState::write_index), 0);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
    }
}

TEST_F(Kind0Step, TheSearchRangeFollowsTheCameraModeAtOnce) {
    // A stale target is planted first. The target list is empty, so the search must replace it
    // with no_target and not leave the old index in place.
    write_u16(block + B0::target, 6);
    for (auto [mode, range] : {std::pair{0u, 9.0f}, {CameraRecord::mode_cockpit, 12.0f}, {2u, 9.0f}}) {
        set_camera_mode(mode);
        // The search runs with the flags at 0 as well, so the target stays current even when the
        // craft is not under control. Only the cockpit mode gets the longer range; mode 2 uses 9
        // like mode 0.
        for (std::uint32_t active : {1u, 0u}) {
            write_u16(record + R::camera_flags, active);
            step(0);
            const std::vector<RecordedCall> searched = named("ovl0_func_800A8C18");
            ASSERT_EQ(searched.size(), 1u);
            EXPECT_EQ(searched[0].a[0], record + R::position);
            EXPECT_EQ(searched[0].a[1], block + B0::aim_point);
            EXPECT_EQ(searched[0].a[3], bits(range)) << "mode " << mode;
            EXPECT_EQ(searched[0].stack[0], bits(0.5f));
            EXPECT_EQ(read_u16(block + B0::target), B0::no_target);
        }
    }
}

TEST_F(Kind0Step, EachSecondaryLaunchTakesTheSideByteAndFlipsIt) {
    using W = WeaponAimRecord;
    constexpr std::uint32_t channel = 0x0010;
    write_u16(G::camera_button_bindings + G::channel_zero_mask, channel);
    write_u32(record + R::launch_channel, W::mode_idle);
    write_u8(W::at(0) + W::mode, W::mode_single);
    write_u8(W::at(0) + W::uses, W::uses_unlimited);
    // The gun's wait is running here, which shows that it does not hold back a launch from the
    // secondary channel.
    write_float(record + R::refire_timer, 1.0f);
    for (std::uint32_t side : {0u, 1u, 0u}) {
        // A launch leaves the state at 1. It is set back to 0 so that each pass can launch again,
        // and the check after the step then sees a fresh change.
        write_u8(W::at(0) + W::state, 0);
        step(channel);
        EXPECT_EQ(read_u8(W::at(0) + W::state), 1u) << "the channel launched";
        const std::vector<RecordedCall> launched = named("ovl0_func_800F00CC");
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].words[1], side);
        // The launch receives the side as it was, and the byte flips afterwards: 0 leaves 1, 1
        // leaves 0. After three launches it stands at 1, and a step without a trigger must leave
        // it there.
        EXPECT_EQ(read_u8(block + B0::launch_side), side ^ 1);
    }
    step(0);
    EXPECT_TRUE(named("ovl0_func_800F00CC").empty()) << "no trigger, no launch";
    EXPECT_EQ(read_u8(block + B0::launch_side), 1u);
}

// One shot: the muzzle by number, the cockpit camera's offset, the aim
// assist by camera mode.
class Kind0Shot : public Kind0Test {
protected:
    // Scratch memory where the shot routine writes the muzzle position it worked out.
    static constexpr std::uint32_t out = scratch_start + 0x6000;
    void SetUp() override {
        Kind0Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        // Only the z of each muzzle's offset is set, to m + 1. An offset taken from another muzzle
        // or another component would then give a visibly different position.
        for (std::uint32_t m = 0; m < 4; ++m) write_float(K0::cockpit_offsets + 12 * m + 8, static_cast<float>(m + 1));
    }
};

TEST_F(Kind0Shot, EachMuzzleTakesItsOwnOffsetAndTheAssistItsFactor) {
    // The aim point keeps y = 2 so that it is never straight ahead of a muzzle. For muzzle 3 the x
    // difference is 0, and without y the cross product used for the rotation axis would vanish and
    // could not be normalised.
    const glm::vec3 aim(4.0f, 2.0f, 12.0f);
    for (std::uint32_t mode : {0u, CameraRecord::mode_cockpit}) {
        set_camera_mode(mode);
        const bool cockpit = mode == CameraRecord::mode_cockpit;
        for (std::uint32_t m = 0; m < 4; ++m) {
            // Written again for each shot, since the assist applies only when the block holds a
            // target. The set-up left no_target there.
            write_u16(block + B0::target, 2);
            put(block + B0::aim_point, {aim.x, aim.y, aim.z});
            hear(ovl0_func_800A6350, {block, m, out});
            ASSERT_EQ(spawned.size(), 1u);
            // Outside the cockpit the offset is ignored and the shot leaves the muzzle point
            // itself. In the cockpit the z offset is added, so muzzle 2 goes from (3, 0, 0) to (3,
            // 0, 3).
            const glm::vec3 p(static_cast<float>(m + 1), 0.0f, cockpit ? static_cast<float>(m + 1) : 0.0f);
            EXPECT_EQ(spawned[0].position, p) << "mode " << mode << " muzzle " << m;
            EXPECT_EQ(get(out).x, p.x);
            const glm::vec3 f0(0, 0, 1), d = glm::normalize(aim - p);
            // The shot turns only part of the way to the target: half the angle in the cockpit, a
            // fifth outside. For muzzle 0 outside, the direction (3, 2, 12) lies about 16.7
            // degrees off the nose, so the shot turns about 3.3 degrees.
            const glm::quat q = glm::angleAxis((cockpit ? 0.5f : 0.2f) * std::acos(glm::dot(f0, d)), glm::normalize(glm::cross(f0, d)));
            const glm::vec3 f = q * f0;
            // The expected direction comes from GLM's own quaternion route, so it is compared
            // within a tolerance and not bit for bit.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(spawned[0].forward[c], f[c], 2e-4f) << "mode " << mode << " muzzle " << m;
            const std::vector<RecordedCall> shots = named("func_80055C10");
            EXPECT_EQ(shots[0].a[3], K0::shot_descriptor);
            EXPECT_EQ(shots[0].stack[1], bits(75.0f));
        }
    }
}

}  // namespace
