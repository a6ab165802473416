// The class-5 kind's set-up: its constants, the four turret nodes found by
// name, the products of the yaw nodes' parent chains against GLM (the walk
// ending at the root entry or a zero link, and stopping on a cycle), the
// pivots; its throttle with the cruise test scaled; its step: the paired
// shots from both occurrences of the side's muzzle through the real lookup
// and spawner, the side flip, the sound and clip, the weapon mode; its
// turrets: the goals in each turret's space against GLM, the pitch by side,
// the approach with wrap-around and snap, the four nodes posed.
#include "mission_kinds/tests/aimed_kinds_fixture.h"
#include "mission_kinds/tests/kinds_fixture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "aesk_testing/translated/call_recorder.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/model_mesh.h"

#include "mission_kinds/tests/mips/kind_reference_cases.h"

namespace {

using namespace kinds_testing;
using K5 = Kind5Constants;
using B5 = Kind5Block;
using G = CameraGlobals;
using translated::testing::RecordedCall;
using translated::testing::StandInRegisters;
using translated::testing::StandIns;

constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Parts 1 and 2 carry the turrets (a1 the hull's child, a2 a1's), parts 3..6
// the four turret nodes in the set-up's order.
class Kind5Test : public AimedShotKindTest {
protected:
    static constexpr std::uint32_t side_name_text = scratch_start + 0x5800;
    static constexpr std::uint32_t a1 = 1, a2 = 2, ventral_yaw = 3, ventral_pitch = 4, dorsal_yaw = 5, dorsal_pitch = 6;
    static constexpr float dt = 1.0f / 30.0f;

    void SetUp() override {
        AimedShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        for (const KindStateConstant& c : K5::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K5::energy, 30.0f);
        write_float(K5::energy_option, 45.0f);
        write_float(K5::throttle.first_scale, 0.75f);
        const char* names[B5::node_count] = {"vyaw", "vpitch", "dyaw", "dpitch"};
        for (std::uint32_t j = 0; j < B5::node_count; ++j) write_cstring(K5::node_names[j], names[j]);
        for (std::uint32_t s = 0; s < K5::side_count; ++s) {
            write_cstring(side_name_text + 8 * s, s == 0 ? "ma" : "mb");
            write_u32(K5::side_names + 4 * s, side_name_text + 8 * s);
        }
        name_parts({"a1", "a2", "vyaw", "vpitch", "dyaw", "dpitch"});
    }
    void name_parts(const std::vector<const char*>& parts) {
        plant_model(parts, parts.size(), {{"ma", {-1.0f, -2.0f}}, {"mb", {1.0f, 2.0f}}});
        // The chains: the ventral yaw node under a2 under a1 under the hull
        // (the root entry), the dorsal one under a1; the pitch nodes under
        // their yaw nodes.
        parent(a1, 0);
        parent(a2, a1);
        parent(ventral_yaw, a2);
        parent(ventral_pitch, ventral_yaw);
        parent(dorsal_yaw, a1);
        parent(dorsal_pitch, dorsal_yaw);
    }
    std::uint32_t part(std::uint32_t p) const { return instance + ModelInstance::part(p); }
    void parent(std::uint32_t child, std::uint32_t of) { write_u32(part(child) + ModelNode::parent, part(of)); }
    void set_matrix(std::uint32_t at, const glm::dmat4& m) {
        const std::array<double, 12> g = game_layout(m);
        for (int k = 0; k < 12; ++k) write_float(at + 4 * k, static_cast<float>(g[k]));
    }
    std::array<float, 12> matrix_at(std::uint32_t at) const {
        std::array<float, 12> m;
        for (int k = 0; k < 12; ++k) m[k] = read_float(at + 4 * k);
        return m;
    }
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 8.0f; }
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800ABA80);
    }
    static glm::dmat4 turn(double degrees, glm::dvec3 axis, glm::dvec3 by = {0, 0, 0}) {
        return glm::rotate(glm::translate(glm::dmat4(1.0), by), glm::radians(degrees), axis);
    }
    // The hull (the root entry), a1 and a2 each turned and moved.
    std::array<glm::dmat4, 3> turned_chain() {
        const std::array<glm::dmat4, 3> m = {turn(30, {0, 1, 0}, {5, 6, 7}), turn(40, glm::normalize(glm::dvec3(1, 2, 0.5)), {1, -2, 0.5}),
                                             turn(-25, {1, 0, 0}, {0.25, 0.5, 3})};
        for (std::uint32_t p = 0; p < 3; ++p) set_matrix(part(p) + ModelNode::matrix, m[p]);
        return m;
    }
};

TEST_F(Kind5Test, TheSetUpGivesTheClassItsConstantsNodesAndStillTurrets) {
    constexpr std::uint32_t accelerate = 0x0010;  // bit 4
    for (bool bound : {true, false}) {
        for (std::uint32_t c = 0; c < B5::size; c += 4) write_u32(block + c, 0x01010101);
        write_u16(G::camera_button_bindings + G::accelerate_mask, bound ? accelerate : 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        write_u32(record + R::fire_mode, 3);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 5u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), 30.0f);
        for (const KindStateConstant& c : K5::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u32(record + R::fire_mode), 3u) << "the weapon mode is kept";
        EXPECT_EQ(read_u32(block + B5::object_index), 0u);
        EXPECT_EQ(read_float(block + B5::speed_scale), 0.75f);
        // Bit 4's analog entry cleared only when the action is bound (entry 0
        // is another button's).
        EXPECT_EQ(read_float(ButtonHoldCounters::at(0, 4)), bound ? 0.0f : 1.0f);
        EXPECT_EQ(read_float(ButtonHoldCounters::at(0, 0)), 1.0f);
        for (std::uint32_t j = 0; j < B5::node_count; ++j) {
            EXPECT_EQ(read_u32(block + B5::node + 4 * j), part(ventral_yaw + j)) << "node " << j;
            EXPECT_EQ(read_u32(block + B5::rest + 4 * j), rest + ModelTreeNode::size * (ventral_yaw + j)) << "node " << j;
        }
        for (std::uint32_t t = 0; t < B5::turret_count; ++t) EXPECT_EQ(read_u16(block + B5::target + 2 * t), B5::no_target);
        for (std::uint32_t c = B5::yaw_goal; c < B5::size; c += 4) EXPECT_EQ(read_u32(block + c), 0u) << "+" << c;
    }
}

// The product of each yaw node's parents, its parent first: the hull's own
// matrix (the root entry's) never joins it, and a zero link ends it too.
TEST_F(Kind5Test, TheAncestorProductIsTheParentChainBelowTheRoot) {
    const auto [hull, m1, m2] = turned_chain();
    struct Case {
        const char* what;
        bool zero_link;
    };
    for (const Case& c : {Case{"ended at the root entry", false}, Case{"ended at a zero link", true}}) {
        write_u32(part(a1) + ModelNode::parent, c.zero_link ? 0 : part(0));
        set_up(1);
        const std::array<double, 12> ventral = game_layout(m1 * m2), dorsal = game_layout(m1);
        const std::array<float, 12> got_ventral = matrix_at(block + B5::ancestors), got_dorsal = matrix_at(block + B5::ancestors + 48);
        for (int k = 0; k < 12; ++k) {
            EXPECT_NEAR(got_ventral[k], ventral[k], 1e-5) << c.what << " m[" << k << "]";
            EXPECT_NEAR(got_dorsal[k], dorsal[k], 1e-5) << c.what << " m[" << k << "]";
        }
    }
}

TEST_F(Kind5Test, EachPivotIsItsRestRecordsWhenItHasOne) {
    for (std::uint32_t y : {ventral_yaw, dorsal_yaw}) put(rest + ModelTreeNode::size * y + ModelTreeNode::pivot, {0.5f, -0.25f, 2.0f});
    write_u32(rest + ModelTreeNode::size * ventral_yaw + ModelTreeNode::transform_flags, ModelTreeNode::has_pivot);
    write_u32(rest + ModelTreeNode::size * dorsal_yaw + ModelTreeNode::transform_flags, ModelTreeNode::has_rotation);
    for (std::uint32_t c = 0; c < B5::size; c += 4) write_u32(block + c, 0x01010101);
    set_up(1);
    const float want[2][3] = {{0.5f, -0.25f, 2.0f}, {0.0f, 0.0f, 0.0f}};  // the second: no pivot bit
    for (std::uint32_t t = 0; t < 2; ++t)
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_float(block + B5::pivot + 12 * t + 4 * c), want[t][c]) << t << " " << c;
}

// Parent links that loop never reach the root: the walk stops after as many
// steps as the model has nodes, with one line naming the node.
TEST_F(Kind5Test, AParentCycleStopsTheWalkWithOneLine) {
    parent(a1, a2);  // a2 -> a1 -> a2 -> ...
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    char node[16];
    std::snprintf(node, sizeof node, "0x%08X", part(ventral_yaw));
    EXPECT_NE(out.find(std::string("[aesk] ovl0_func_800AC200: the parents of node ") + node), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one line for each turret, both under the loop: " << out;
    EXPECT_EQ(read_u16(block + B5::target), B5::no_target) << "the set-up went on";
}

TEST_F(Kind5Test, AModelWithoutATurretNodeLeavesItStillWithOneLine) {
    name_parts({"a1", "a2", "vyaw", "vpitch", "xyaw", "dpitch"});
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] ovl0_func_800AC200: the model lacks a turret part"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(read_u32(block + B5::node + 8), 0u);
    EXPECT_EQ(read_u32(block + B5::node + 12), part(dorsal_pitch));
    const std::array<double, 12> identity = game_layout(glm::dmat4(1.0));
    const std::array<float, 12> got = matrix_at(block + B5::ancestors + 48);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(got[k], identity[k]) << "m[" << k << "]";
}

// ---- The throttle ---------------------------------------------------------
class Kind5Update : public ScaledThrottleTest {
protected:
    void SetUp() override {
        ScaledThrottleTest::SetUp();
        if (HasFatalFailure()) return;
        plant(K5::throttle, 2.0f);
    }
};

// The floor (2K) before the analog term, the cap (10K) after it; the cruise
// only below 6K, its top 6K.
TEST_F(Kind5Update, TheAnalogTermLandsBetweenTheLimitsAndTheCruiseTestScales) {
    struct Case {
        const char* what;
        std::uint32_t buttons;
        float analog, k, target, speed, want_target;
    };
    const Case cases[] = {
        {"the floor, then the analog term", decelerate, 0.25f, 1.0f, 1.0f, 5.0f, 3.0f},
        {"the analog term, then the cap", accelerate, 1.0f, 0.5f, 4.0f, 5.0f, 5.0f},
        {"no cruise at 6K though below 6", 0, 0.0f, 0.5f, 2.5f, 3.0f, 2.5f},
        {"the cruise below 6K", 0, 0.0f, 2.0f, 7.0f, 8.0f, 7.25f},
        {"the cruise capped at 6K", 0, 0.0f, 2.0f, 11.9f, 8.0f, 12.0f},
    };
    for (const Case& c : cases) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_u16(G::player_buttons_table, c.buttons);
        write_float(ButtonHoldCounters::at(0, 4), c.analog);
        write_float(block + B5::speed_scale, c.k);
        write_float(record + R::target_speed, c.target);
        write_float(record + R::speed, c.speed);
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({block, dt_bits});
        call_game(ovl0_func_800ABCB0);
        recorder.trace(false);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << c.what;
        EXPECT_EQ(read_float(block + B5::speed_scale), 1.25f) << c.what;
        // The camera's value from the speed and the new K.
        const std::vector<RecordedCall> camera = recorder.named({"func_80047084"});
        ASSERT_EQ(camera.size(), 1u);
        EXPECT_EQ(camera[0].a[1], bits(3.0f));
        const float speed = read_float(record + R::speed);
        EXPECT_EQ(camera[0].stack[0], bits(0.5f + (speed - 1.0f * 1.25f) / (2.0f * 1.25f))) << c.what;
    }
}

// ---- The step and the paired shots -----------------------------------------
class Kind5Step : public Kind5Test {
protected:
    static constexpr std::uint32_t fire = 0x8000, weapon = 0x4000;

    void SetUp() override {
        Kind5Test::SetUp();
        if (HasFatalFailure()) return;
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_u16(G::camera_button_bindings + G::fire_mode_mask, weapon);
        write_float(K5::shot_speed, 85.0f);
        write_float(K5::sound_rolloff, 0.4f);
        // No turret target: the search finds nothing.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        put(record + R::position, {0, 0, 0});
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
        set_up(1);
        write_u32(record + R::fire_mode, 0);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_float(record + R::refire_interval, 0.25f);
        keep_heap_use();
    }
    void step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        keep_heap_use();
        hear(ovl0_func_800ACCA0, {block, bits(dt)});
    }
};

TEST_F(Kind5Step, EachPairedShotFiresBothOccurrencesThenTheSideFlips) {
    struct Case {
        std::uint32_t mission, clip;
    };
    for (const Case& c : {Case{0, 307}, Case{mission_second_voices, 652}}) {
        write_u8(game_mission_index, c.mission);
        for (std::uint32_t side : {0u, 1u}) {
            write_float(record + R::refire_timer, 0.0f);
            write_u16(record + R::gun_alternation, static_cast<std::uint16_t>(side));
            step(fire);
            const float x = side == 0 ? -1.0f : 1.0f;
            ASSERT_EQ(spawned.size(), 2u) << "side " << side;
            EXPECT_EQ(spawned[0].position, glm::vec3(x, 0, 0)) << "occurrence 0";
            EXPECT_EQ(spawned[1].position, glm::vec3(2 * x, 0, 0)) << "occurrence 1";
            EXPECT_EQ(read_u16(record + R::gun_alternation), side ^ 1u);
            EXPECT_EQ(read_float(record + R::refire_timer), 0.25f);
            const std::vector<RecordedCall> found = named("func_8004FBC4");
            ASSERT_EQ(found.size(), 2u);
            for (std::uint32_t o = 0; o < 2; ++o) {
                EXPECT_EQ(found[o].a[2], o);
                EXPECT_EQ(found[o].stack[1], o) << "the second reuses the part's matrix the first left";
            }
            EXPECT_EQ(found[1].stack[0], found[0].stack[0]) << "one cache";
            for (const RecordedCall& s : named("func_80055C10")) {
                EXPECT_EQ(s.a[0], K5::shot_type);
                EXPECT_EQ(s.a[3], K5::shot_descriptor);
                EXPECT_EQ(s.stack[0], K5::shot_light);
                EXPECT_EQ(s.stack[1], bits(85.0f));
            }
            const std::vector<RecordedCall> sound = named("func_800864BC");
            ASSERT_EQ(sound.size(), 1u);
            EXPECT_EQ(sounded[0], glm::vec3(2 * x, 0, 0)) << "at the second muzzle";
            EXPECT_EQ(sound[0].a[3], K5::sound_distance_bits);
            const std::vector<RecordedCall> clip = named("ovl0_func_800A5640");
            ASSERT_EQ(clip.size(), 1u);
            EXPECT_EQ(clip[0].a[0], c.clip);
            EXPECT_EQ(clip[0].a[1], K5::shot_voice_flags);
        }
    }
}

TEST_F(Kind5Step, TheRefireTimerHoldsOnlyTheFire) {
    write_float(record + R::refire_timer, 0.5f);
    write_u16(record + R::gun_alternation, 1);
    step(fire | weapon);
    EXPECT_TRUE(spawned.empty());
    EXPECT_FLOAT_EQ(read_float(record + R::refire_timer), 0.5f - dt);
    EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the weapon mode advances all the same";
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
}

TEST_F(Kind5Step, TheWeaponModeCyclesThroughFourValuesEveryHeldFrame) {
    write_float(record + R::refire_timer, 10.0f);
    std::vector<std::uint32_t> modes;
    for (int f = 0; f < 5; ++f) {
        write_u16(record + R::gun_alternation, 1);
        step(weapon);
        modes.push_back(read_u32(record + R::fire_mode));
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    }
    EXPECT_EQ(modes, (std::vector<std::uint32_t>{1, 2, 3, 0, 1}));
}

TEST_F(Kind5Step, WithoutControlOnlyTheTurretsAndTheEngineFrameRun) {
    write_u16(record + R::camera_flags, 0);
    write_float(record + R::refire_timer, 0.0f);
    step(fire | weapon);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(read_u32(record + R::fire_mode), 0u);
    EXPECT_EQ(named("ovl0_func_800AC45C").size(), 1u);
    EXPECT_EQ(read_u32(record + R::refire_timer), 0u);
}

TEST_F(Kind5Step, ASideNameThatIsNoAddressStopsNamingTheShot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_u32(K5::side_names + 4, 0x00001234u);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({block, 1});
            call_game(ovl0_func_800AC090);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800AC090: record outside RDRAM");
}

TEST_F(Kind5Step, AMuzzleTheModelLacksFiresNothingAndTheSoundSitsAtTheCraft) {
    write_cstring(side_name_text, "mx");
    put(record + R::position, {7, 8, 9});
    write_float(record + R::refire_timer, 0.0f);
    write_u16(record + R::gun_alternation, 0);
    step(fire);
    EXPECT_TRUE(spawned.empty());
    ASSERT_EQ(sounded.size(), 1u);
    EXPECT_EQ(sounded[0], glm::vec3(7, 8, 9));
    const std::vector<RecordedCall> found = named("func_8004FBC4");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].stack[1], 0u) << "no matrix left to reuse";
}

// ---- The turrets ------------------------------------------------------------
// The real target search over one group: the craft at the origin facing +z
// (the search's frame), any cone, no lead, its side by the craft's up.
class Kind5Turrets : public Kind5Test {
protected:
    static constexpr std::uint32_t group = 3;

    void SetUp() override {
        Kind5Test::SetUp();
        if (HasFatalFailure()) return;
        write_float(K5::yaw_scale, static_cast<float>(180.0 / M_PI));
        write_float(K5::pitch_scale, static_cast<float>(180.0 / M_PI));
        write_float(K5::wrap, 360.0f);
        write_float(K5::rising_rate, 90.0f);
        write_float(K5::yaw_other_rate, -90.0f);
        write_float(K5::pitch_other_rate, -60.0f);
        for (std::uint32_t at : {K5::yaw_rise_within, K5::yaw_fall_beyond, K5::pitch_rise_within, K5::pitch_fall_beyond})
            write_float(at, 180.0f);
        snap(1000.0, 1000.0);  // the angles take their goals at once
        candidate_blocks = scratch_start + 0x5000;
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        groups({group});
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        write_float(AimTargetGroups::score_base, 1.0f);
        write_float(AimTargetGroups::score_weight, 2.0f);
        write_float(K5::turret_cosine, -1.5f);
        write_float(K5::turret_shot_speed, 0.0f);
        craft_up(1.0f);
    }
    void craft_up(float y) {
        put(record + R::position, {0, 0, 0});
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, y, 0});
    }
    void snap(double yaw, double pitch) {
        write_double(K5::yaw_snap, yaw);
        write_double(K5::pitch_snap, pitch);
    }
    // The turrets' frame with candidates at the given places; the handles.
    std::vector<std::uint32_t> turrets(const std::vector<glm::dvec3>& targets) {
        write_u16(ObjectListHeads::at(group), none);
        candidates_ = 0;
        std::vector<std::uint32_t> handles;
        for (const glm::dvec3& p : targets)
            handles.push_back(candidate(group, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}));
        keep_heap_use();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({S, block, bits(dt)});
        call_game(ovl0_func_800AC45C);
        recorder.trace(false);
        searches = recorder.named({"ovl0_func_800A7A58"});
        return handles;
    }
    float f(std::uint32_t at, std::uint32_t t) const { return read_float(block + at + 4 * t); }
    std::vector<RecordedCall> searches;
};

// A turret's goals: the aim point in its space (the instance's matrix times
// its parents) from its pivot; the yaw about +z, past 180 for aim points to
// the left; the ventral turret takes a target below the craft, the dorsal
// one above.
TEST_F(Kind5Turrets, TheGoalsLieInEachTurretsSpaceFromItsPivot) {
    const auto [hull, m1, m2] = turned_chain();
    const glm::dvec3 pivots[2] = {{0.5, -0.25, 1.0}, {-0.5, 0.75, 0.0}};
    for (std::uint32_t t = 0; t < 2; ++t) {
        const std::uint32_t r = rest + ModelTreeNode::size * (t == 0 ? ventral_yaw : dorsal_yaw);
        put(r + ModelTreeNode::pivot, {static_cast<float>(pivots[t].x), static_cast<float>(pivots[t].y), static_cast<float>(pivots[t].z)});
        write_u32(r + ModelTreeNode::transform_flags, ModelTreeNode::has_pivot);
    }
    set_up(1);
    const glm::dmat4 space[2] = {hull * m1 * m2, hull * m1};
    struct Case {
        glm::dvec3 below, above;  // in the world
    };
    const Case cases[] = {{{3, -12, 20}, {-4, 15, 25}}, {{-10, -3, 30}, {12, 4, 18}}, {{0.5, -20, 5}, {-2, 30, -3}}};
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> h = turrets({c.below, c.above});
        ASSERT_EQ(searches.size(), 2u);
        for (std::uint32_t t = 0; t < 2; ++t) {
            const glm::dvec3 w = t == 0 ? c.below : c.above;
            SCOPED_TRACE(testing::Message() << "turret " << t << " target " << w.x << ", " << w.y << ", " << w.z);
            EXPECT_EQ(searches[t].words[2], t + 1) << "the side mode";
            EXPECT_EQ(searches[t].a[3], K5::turret_range_bits);
            const glm::dvec3 local = glm::dvec3(glm::inverse(space[t]) * glm::dvec4(w, 1.0)) - pivots[t];
            const glm::dvec3 d = glm::normalize(local);
            const glm::dvec3 level(d.x, 0, d.z);
            double yaw = glm::degrees(std::acos(glm::normalize(level).z));
            if (d.x < 0) yaw = 360.0 - yaw;
            const bool pitches = t == 0 ? d.y < 0 : d.y > 0;
            const double pitch = pitches ? glm::degrees(std::acos(glm::length(level))) : 0.0;
            EXPECT_EQ(read_u16(block + B5::target + 2 * t), h[t]);
            EXPECT_NEAR(f(B5::yaw_goal, t), yaw, 5e-3);
            EXPECT_NEAR(f(B5::pitch_goal, t), pitch, 5e-3);
            EXPECT_NEAR(f(B5::yaw, t), yaw, 5e-3) << "snapped";
            EXPECT_NEAR(f(B5::pitch, t), pitch, 5e-3) << "snapped";
        }
    }
}

// A target level with a turret gives no pitch to either; a turret pitches
// only toward its own side in its space, whatever side the search saw the
// target on (the craft's up turned over tells the two apart).
TEST_F(Kind5Turrets, EachTurretPitchesOnlyToItsOwnSide) {
    set_up(1);
    struct Case {
        float up, y;
        bool ventral_found, dorsal_found;
        float ventral, dorsal;
    };
    const Case cases[] = {{1.0f, 0.0f, true, true, 0.0f, 0.0f},     {1.0f, -10.0f, true, false, 45.0f, 0.0f},
                          {1.0f, 10.0f, false, true, 0.0f, 45.0f},  {-1.0f, -10.0f, false, true, 0.0f, 0.0f},
                          {-1.0f, 10.0f, true, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        craft_up(c.up);
        for (std::uint32_t t = 0; t < 2; ++t) write_u16(block + B5::target + 2 * t, B5::no_target);
        turrets({{0, c.y, 10}});
        EXPECT_EQ(read_u16(block + B5::target) != B5::no_target, c.ventral_found) << c.up << " " << c.y;
        EXPECT_EQ(read_u16(block + B5::target + 2) != B5::no_target, c.dorsal_found) << c.up << " " << c.y;
        EXPECT_NEAR(f(B5::pitch_goal, 0), c.ventral, 1e-3) << c.up << " " << c.y;
        EXPECT_NEAR(f(B5::pitch_goal, 1), c.dorsal, 1e-3) << c.up << " " << c.y;
        EXPECT_NEAR(f(B5::yaw_goal, 0), 0.0f, 1e-3) << c.up << " " << c.y;
    }
}

TEST_F(Kind5Turrets, WithoutATargetTheGoalsAreZeroAndTheHeldTargetStays) {
    set_up(1);
    for (std::uint32_t t = 0; t < 2; ++t) {
        write_u16(block + B5::target + 2 * t, static_cast<std::uint16_t>(20 + t));
        write_float(block + B5::yaw_goal + 4 * t, 50.0f);
        write_float(block + B5::pitch_goal + 4 * t, 20.0f);
    }
    turrets({});
    ASSERT_EQ(searches.size(), 2u);
    for (std::uint32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(searches[t].a[0], S + R::in_state(R::position));
        EXPECT_EQ(searches[t].a[2], 20 + t) << "the held target handed back";
        EXPECT_EQ(read_u16(block + B5::target + 2 * t), 20 + t);
        EXPECT_EQ(read_u32(block + B5::yaw_goal + 4 * t), 0u);
        EXPECT_EQ(read_u32(block + B5::pitch_goal + 4 * t), 0u);
    }
}

// The approach: a step of 90 dt (3) rising the short way or falling the long
// way, of -90 dt (-3) otherwise, kept inside [0, 360]; within the double
// threshold 0.1 the goal at once.
TEST_F(Kind5Turrets, TheYawTakesTheShorterWayRoundAndSnapsWithinTheThreshold) {
    set_up(1);
    snap(0.1, 0.1);
    struct Case {
        float yaw, goal, want;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 13.0f},    {20.0f, 10.0f, 17.0f},    {10.0f, 350.0f, 7.0f},  {350.0f, 10.0f, 353.0f},
        {358.5f, 5.0f, 1.5f},     {1.0f, 300.0f, 358.0f},   {359.0f, 0.25f, 2.0f},  {10.0f, 10.05f, 10.05f},
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The goal from a target straight along it, level: no pitch.
        const double a = glm::radians(static_cast<double>(c.goal));
        write_float(block + B5::yaw, c.yaw);
        turrets({{20 * std::sin(a), 0.0, 20 * std::cos(a)}});
        const float goal = f(B5::yaw_goal, 0);
        ASSERT_NEAR(goal, c.goal, 0.05) << c.goal;  // the arccosine near 1 is coarse
        // The goal as computed stands in for the table's in the snap case.
        const float want = c.want == c.goal ? goal : c.want;
        EXPECT_NEAR(f(B5::yaw, 0), want, 2e-4) << c.yaw << " -> " << c.goal;
    }
}

// The threshold is a double: 0.1f lies just above 0.1 and steps, where a
// float threshold would snap it.
TEST_F(Kind5Turrets, TheSnapThresholdIsCompiledAsADouble) {
    set_up(1);
    snap(0.1, 0.1);
    struct Case {
        float yaw, want;  // toward the goal 0 of no target
    };
    for (const Case& c : {Case{0.1f, 0.1f - 3.0f + 360.0f}, Case{0.0999f, 0.0f}, Case{-0.1f, -0.1f + 3.0f}}) {
        write_float(block + B5::yaw, c.yaw);
        turrets({});
        EXPECT_NEAR(f(B5::yaw, 0), c.want, 1e-5) << c.yaw;
    }
}

class Kind5Reference : public aesk_testing::MipsReferenceTest<Kind5Turrets> {
protected:
    Kind5Reference() : MipsReferenceTest(QEMU_MIPS, KIND_REFERENCE_ELF, "the kinds'") {}
};

// The yaw's step toward the goal 0 of no target against the compiled
// code's bits, about the double threshold and across the wrap.
TEST_F(Kind5Reference, TheYawStepGivesTheCompiledCodesBits) {
    set_up(1);
    for (int i = 0; i < YAW_CASE_COUNT; ++i) {
        const unsigned int* c = yaw_cases[i];
        ASSERT_EQ(c[2], bits(dt));
        write_u32(block + B5::yaw, c[0]);
        write_u32(K5::yaw_snap, c[3]);
        write_u32(K5::yaw_snap + 4, c[4]);
        const std::uint32_t constants[] = {K5::yaw_rise_within, K5::yaw_fall_beyond, K5::rising_rate, K5::yaw_other_rate, K5::wrap};
        for (int k = 0; k < 5; ++k) write_u32(constants[k], c[5 + k]);
        turrets({});
        EXPECT_EQ(read_u32(block + B5::yaw), ref("yaw" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Kind5Turrets, ThePitchApproachesAtItsOwnRates) {
    set_up(1);
    snap(1000.0, 0.1);
    struct Case {
        float pitch, y, want;  // a target at (0, y, 10) for the ventral turret
    };
    const Case cases[] = {{0.0f, -10.0f, 3.0f}, {50.0f, -10.0f, 48.0f}, {45.05f, -10.0f, 45.0f}, {2.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        write_float(block + B5::pitch, c.pitch);
        turrets({{0, c.y, 10}});
        EXPECT_NEAR(f(B5::pitch, 0), c.want, 1e-3) << c.pitch << " toward " << f(B5::pitch_goal, 0);
    }
}

// The four nodes each take one turn after their rest rotation: the yaws
// about y, the ventral pitch about x, the dorsal pitch about -x.
TEST_F(Kind5Turrets, TheFourNodesArePosedFromTheAngles) {
    set_up(1);
    const float yaw[2] = {30.0f, 300.0f}, pitch[2] = {20.0f, 35.0f};
    for (std::uint32_t t = 0; t < 2; ++t) {
        write_float(block + B5::yaw + 4 * t, yaw[t]);
        write_float(block + B5::pitch + 4 * t, pitch[t]);
    }
    snap(0.0, 0.0);
    write_float(K5::rising_rate, 0.0f);
    write_float(K5::yaw_other_rate, 0.0f);
    write_float(K5::pitch_other_rate, 0.0f);
    turrets({});  // goals 0, the rates 0: the angles stay
    const glm::dmat4 want[4] = {turn(yaw[0], {0, 1, 0}), turn(pitch[0], {1, 0, 0}), turn(yaw[1], {0, 1, 0}),
                                turn(-pitch[1], {1, 0, 0})};
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::array<double, 12> w = game_layout(want[j]);
        const std::array<float, 12> got = matrix_at(part(ventral_yaw + j) + ModelNode::matrix);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], w[k], 1e-5) << "node " << j << " m[" << k << "]";
    }
}

TEST_F(Kind5Turrets, ABlockOutsideRdramStopsNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({S, 0x807FFFF0u, bits(dt)});
            call_game(ovl0_func_800AC45C);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800AC45C: record outside RDRAM");
}

}  // namespace
