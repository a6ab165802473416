// The class-3 kind's set-up: its constants, energy and cleared state, the
// boost and heat ended, the lock dropped, and its two flap nodes found by
// name (or, when the model lacks one, left unposed with one line); its
// update: the throttle, the yaw multiplier, the boost's start and run and
// the flaps from the stick against GLM;
// its step:
// the twin barrels' tracers and spin, the heat and overheating with their
// clips, the refire timer's hold on the channel and the toggle; its shot:
// the barrels' spin in twin mode and the aim assist by fire mode and camera
// against GLM, through the real muzzle lookup and spawner.
#include "mission_kinds/tests/aimed_kinds_fixture.h"
#include "mission_kinds/tests/kinds_fixture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "aesk_testing/translated/call_recorder.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/math_constants.h"

namespace {

using namespace kinds_testing;
using K3 = Kind3Constants;
using B3 = Kind3Block;
using O = OrientationFrame;
using G = CameraGlobals;
using translated::testing::RecordedCall;

// Float arguments reach the routines as raw words, and comparing words also tells 0.0 from -0.0,
// which a float comparison cannot.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Plants the data the set-up routine reads: a value for each handling constant, two energies, two
// flap names and a three-part model. Part numbers count from 1 in the order of the names, so
// "flap_r" is part 2 and "flap_l" part 3. The flaps are asked for left first, so taking them in
// model order instead of by name would fail the checks.
class Kind3Test : public AimedShotKindTest {
protected:
    // Parts 2 and 3 are the flaps, named in the order the set-up asks.
    static constexpr std::uint32_t flap_parts[B3::flap_count] = {3, 2};

    // A fatal failure in the base set-up only returns from that function, so it has to be asked
    // for here before anything more is written.
    void SetUp() override {
        AimedShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        for (const KindStateConstant& c : K3::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K3::energy, 30.0f);
        write_float(K3::energy_option, 45.0f);
        write_cstring(K3::flap_names[0], "flap_l");
        write_cstring(K3::flap_names[1], "flap_r");
        name_parts({"hull", "flap_r", "flap_l"});
    }
    void name_parts(const std::vector<const char*>& parts) { plant_model(parts, parts.size(), {}); }
    // Derives a constant's value from the low 12 bits of its address: an address ending in 0x010
    // gives 16 / 8 = 2.0. Neighbouring words differ by 0.5, so a field filled from the wrong
    // constant shows up. Dividing by 8 is exact in a float, which lets the tests compare with
    // EXPECT_EQ.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 8.0f; }
    // The third argument ends up in the record's camera flags, as the test with 0x40 checks.
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800AA080);
    }
};

// Every field starts out dirty, so a cleared one is told from one that merely happened to be zero.
// The second pass sets up again over the first with the energy option on.
TEST_F(Kind3Test, TheSetUpGivesTheClassItsConstantsAndFlaps) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_float(record + R::boost_timer, 2.0f);
        write_u16(record + R::gun_alternation, 3);
        write_u32(record + R::fire_mode, 1);
        // Fills the whole block with a pattern: a word the set-up leaves alone still reads
        // 0x01010101 and a byte reads 1. The fields written after this get values of their own.
        for (std::uint32_t c = 0; c < B3::size; c += 4) write_u32(block + c, 0x01010101);
        write_u32(block + B3::object_index, 9);
        write_float(block + B3::heat, 1.5f);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 3u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 45.0f : 30.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 45.0f : 30.0f);
        for (const KindStateConstant& c : K3::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        // Read as a word, so the field must hold a true zero; -0.0 would be refused.
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u32(record + R::boost_timer), 0u) << "a re-set-up ends a boost";
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the re-set-up keeps the fire mode";
        EXPECT_EQ(read_u32(block + B3::object_index), 0u);
        EXPECT_EQ(read_u32(block + B3::heat), 0u);
        EXPECT_EQ(read_u8(block + B3::overheated), 0u);
        EXPECT_EQ(read_u8(block + B3::fire_blocked), 0u);
        EXPECT_EQ(read_u16(block + B3::target), B3::no_target);
        // The spin and the shot counter are the block's own: kept.
        EXPECT_EQ(read_u32(block + B3::spin), 0x01010101u);
        EXPECT_EQ(read_u8(block + B3::shot_counter), 1u);
        EXPECT_EQ(read_u32(block + B3::aim), 0x01010101u);
        for (std::uint32_t f = 0; f < B3::flap_count; ++f) {
            // The node comes from the live model instance and the rest pose from the separate rest
            // tree, both by the same part number. For flap 0 that is part 3 in each.
            EXPECT_EQ(read_u32(block + B3::flap_node + 4 * f), instance + ModelInstance::part(flap_parts[f])) << "flap " << f;
            EXPECT_EQ(read_u32(block + B3::flap_rest + 4 * f), rest + ModelTreeNode::size * flap_parts[f]) << "flap " << f;
        }
    }
}

// The kind's block is handed over cleared, so the first twin shot starts
// with the barrels' spin and the counter at 0.
TEST_F(Kind3Test, AClearedBlockStartsTheSpinAndCounterAtZero) {
    for (std::uint32_t c = 0; c < B3::size; c += 4) write_u32(block + c, 0);
    set_up(1);
    EXPECT_EQ(read_u32(block + B3::spin), 0u);
    EXPECT_EQ(read_u8(block + B3::shot_counter), 0u);
}

// The cases lack the right flap, the left flap and then both. The flap that is present must still
// be found, so one missing name may not end the search for the other.
TEST_F(Kind3Test, AModelWithoutAFlapLeavesItUnposedWithOneLine) {
    struct Case {
        std::vector<const char*> parts;
        std::uint32_t first, second;
    };
    const Case cases[] = {{{"hull", "gun", "flap_l"}, instance + ModelInstance::part(3), 0},
                          {{"hull", "flap_r", "gun"}, 0, instance + ModelInstance::part(2)},
                          {{"hull", "gun", "tail"}, 0, 0}};
    for (const Case& c : cases) {
        name_parts(c.parts);
        testing::internal::CaptureStdout();
        set_up(1);
        const std::string out = testing::internal::GetCapturedStdout();
        // The first case leaves part 3's node in this slot and the second wants 0 there, so the
        // set-up has to write the null itself; a stale pointer would be seen here.
        EXPECT_EQ(read_u32(block + B3::flap_node), c.first);
        EXPECT_EQ(read_u32(block + B3::flap_node + 4), c.second);
        EXPECT_NE(out.find("[aesk] ovl0_func_800AA080: the model lacks a flap part"), std::string::npos) << out;
        // One line even in the last case, where both flaps are lacking: the message is for the
        // model, not for each flap.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

// One shot: the muzzle of the barrel, the cockpit view's offset, the spin
// of twin mode and the aim assist by fire mode and camera.
class Kind3Shot : public AimedShotKindTest {
protected:
    // Scratch memory where the shot routine writes the muzzle's place, as three floats.
    static constexpr std::uint32_t out = scratch_start + 0x6000;
    // The three assist factors differ from each other, so a factor chosen for the wrong mode or
    // camera gives a wrong angle. A share of 1 leaves the factor as the whole fraction.
    static constexpr float radius = 0.5f, share = 1.0f, outside = 0.25f, cockpit_twin = 0.5f, cockpit_single = 0.75f;

    // The block starts without a lock; a test that wants the aim assist calls aim_at first.
    void SetUp() override {
        AimedShotKindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + B3::object_index, 0);
        write_u16(block + B3::target, B3::no_target);
        write_float(translated::records::unit_axis_half_angle, 0.5f);
        write_cstring(K3::muzzle_name, "mz");
        // The two muzzles lie at x = -1 for barrel 0 and x = 1 for barrel 1, so a shot's x tells
        // which barrel fired.
        plant_model({"flap_l", "flap_r"}, 2, {{"mz", {-1.0f, 1.0f}}});
        // Barrel b's offset in the cockpit view: b + 1 forward, which is +z.
        for (std::uint32_t b = 0; b < 2; ++b) {
            for (std::uint32_t c = 0; c < 3; ++c) write_float(K3::cockpit_offsets + K3::cockpit_offset_size * b + 4 * c, 0.0f);
            write_float(K3::cockpit_offsets + K3::cockpit_offset_size * b + 8, static_cast<float>(b + 1));
        }
        write_float(K3::spin_radius, radius);
        write_float(K3::assist_share, share);
        write_float(K3::assist_outside, outside);
        write_float(K3::assist_cockpit_twin, cockpit_twin);
        write_float(K3::assist_cockpit_single, cockpit_single);
        write_float(K3::shot_speed, 85.0f);
        // The craft at the origin, facing +z with +y up.
        put(record + R::position, {0, 0, 0});
        // With this frame the craft adds no turn of its own, and expected places can be written
        // directly in model coordinates.
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
        keep_heap_use();
    }
    // Runs one shot and records the calls and spawned projectiles it leads to. The angle travels
    // as a raw word, and the fifth argument is the address that receives the muzzle's place.
    void shoot(std::uint32_t barrel, float angle, std::uint32_t tracer) {
        keep_heap_use();
        hear(ovl0_func_800AAC60, {block, barrel, bits(angle), tracer, out});
    }
    // Gives the block a lock and a point to aim at. The index 5 only has to differ from no_target;
    // without it the aim point is ignored.
    void aim_at(glm::vec3 a) {
        write_u16(block + B3::target, 5);
        for (int c = 0; c < 3; ++c) write_float(block + B3::aim + 4 * c, a[c]);
    }
};

// Rebuilds each expected shot with GLM in the order place, spin, assist. The spin must come first,
// because the direction to the target is measured from the barrel's spun place.
TEST_F(Kind3Shot, TheSpinAndTheAimAssistFollowTheFireModeAndCamera) {
    struct Case {
        std::uint32_t fire_mode, camera;
        float assist;  // 0: none
    };
    // Twin mode seen from outside is the one case with no assist. Mode 2 must act like mode 0, so
    // the twin test is for mode 1 exactly and not for any nonzero mode.
    const Case cases[] = {{0, 0, outside},
                          {0, CameraRecord::mode_cockpit, cockpit_single},
                          {1, 0, 0.0f},
                          {1, CameraRecord::mode_cockpit, cockpit_twin},
                          {2, 0, outside}};
    // Off the craft's axis, so the angle to the target is not zero and the cross product below has
    // a length to normalize.
    const glm::vec3 aim(5.0f, 3.0f, 10.0f);
    const float angle = 0.6f;
    for (const Case& c : cases) {
        write_u32(record + R::fire_mode, c.fire_mode);
        set_camera_mode(c.camera);
        aim_at(aim);
        // Both arguments carry extra bits on purpose: barrel 3 must act as barrel 1, and of the
        // tracer word 0x101 only the low byte may reach the projectile call.
        shoot(3, angle, 0x101);  // barrel 1, tracer byte 1
        ASSERT_EQ(spawned.size(), 1u) << "mode " << c.fire_mode;
        const bool cockpit = c.camera == CameraRecord::mode_cockpit, twin = c.fire_mode == 1;
        const glm::vec3 f0(0.0f, 0.0f, 1.0f), u0(0.0f, 1.0f, 0.0f);
        // Barrel 1 gives x = 1, and in the cockpit view its planted offset of b + 1 = 2 moves it
        // forward along z.
        glm::vec3 p(1.0f, 0.0f, cockpit ? 2.0f : 0.0f);
        // The up vector, turned about forward by 0.6 radians and scaled by the radius 0.5, adds
        // about (-0.282, 0.413, 0). Outside the cockpit the shot thus starts near (0.718, 0.413,
        // 0).
        if (twin) p += (glm::angleAxis(angle, f0) * u0) * radius;
        glm::vec3 f = f0, u = u0;
        if (c.assist != 0.0f) {
            // The shot turns only part of the way to the target. In mode 0 from outside, the
            // target lies (4, 3, 10) from the muzzle, about 0.464 radians off forward, and the
            // factor 0.25 turns the shot by about 0.116.
            const glm::vec3 d = glm::normalize(aim - p);
            const glm::quat q = glm::angleAxis(c.assist * share * std::acos(glm::dot(f0, d)), glm::normalize(glm::cross(f0, d)));
            f = q * f0;
            // Up turns with the same quaternion as forward, which keeps the two at right angles.
            u = q * u0;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(spawned[0].position[k], p[k], 1e-5f) << "mode " << c.fire_mode << " camera " << c.camera << " component " << k;
            EXPECT_NEAR(spawned[0].forward[k], f[k], 2e-4f) << "mode " << c.fire_mode << " camera " << c.camera << " component " << k;
            EXPECT_NEAR(spawned[0].up[k], u[k], 2e-4f) << "mode " << c.fire_mode << " camera " << c.camera << " component " << k;
            EXPECT_NEAR(read_float(out + 4 * k), p[k], 1e-5f) << "the muzzle's place is given back";
        }
        const auto shots = named("func_80055C10");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].a[0], K3::shot_type);
        EXPECT_EQ(shots[0].a[3], K3::shot_descriptor);
        EXPECT_EQ(shots[0].stack[0], 1u) << "the tracer's low byte";
        EXPECT_EQ(shots[0].stack[1], bits(85.0f));
        // This routine is called once per shot in the cockpit view and not at all from outside.
        EXPECT_EQ(named("ovl0_func_800B8A04").size(), cockpit ? 1u : 0u);
    }
}

// A point is planted in the aim field while the target stays no_target, so the lock decides and
// not the aim's contents. No rotation is applied, hence the exact comparisons.
TEST_F(Kind3Shot, WithoutALockTheShotFliesStraight) {
    write_u32(record + R::fire_mode, 0);
    put(block + B3::aim, {5, 5, 5});
    shoot(0, 0.0f, 0);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].position, glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(spawned[0].forward, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(named("func_80055C10")[0].stack[0], 0u);
}

// The model has only "mz", so the lookup of "mx" fails. The output must still be written: the
// caller gets the craft's own position instead of whatever the scratch memory held.
TEST_F(Kind3Shot, AModelWithoutTheMuzzleFiresNothingAndGivesTheCraftsPlace) {
    write_cstring(K3::muzzle_name, "mx");
    put(record + R::position, {7, 8, 9});
    shoot(1, 0.0f, 1);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(get(out).x, 7.0f);
    EXPECT_EQ(get(out).y, 8.0f);
    EXPECT_EQ(get(out).z, 9.0f);
}

// The address 0x807FFFF8 lies 8 bytes before the end of 8 MB of RDRAM. Two of the place's three
// floats fit there and the third would fall past the end.
TEST_F(Kind3Shot, AnOutputOutsideRdramStopsNamingTheRoutine) {
    // This style starts the test program anew for the child process instead of only forking it.
    // The exit check matches its pattern against stderr, so the child sends its stdout there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({block, 0, 0, 0, 0x807FFFF8u});
            call_game(ovl0_func_800AAC60);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800AAC60");
}

// The step's fire, heat, toggle and lock; the shots through the real shot
// routine, muzzle lookup and spawner.
class Kind3Step : public Kind3Shot {
protected:
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000;
    static constexpr float dt = 1.0f / 30.0f;
    // In twin mode, fire stopped by overheating returns only below the twin threshold, well under
    // the overheating heat. The overheating heat also sets the rate of heating: a firing step of
    // twin mode adds dt times this value.
    static constexpr float twin_threshold = 1.0f, single_threshold = 1.5f, overheat = 2.0f;
    // Three different rates, so a step shows which one it used: at 1/30 second, 0.1 for twin mode
    // with fire held and 0.4 with the button let go.
    static constexpr float twin_cooling = 3.0f, single_cooling = 6.0f, release_cooling = 12.0f;

    void SetUp() override {
        Kind3Shot::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [mask, button] : {std::pair{G::fire_mask, fire}, {G::fire_mode_mask, toggle}})
            write_u16(G::camera_button_bindings + mask, button);
        write_u16(G::player_buttons_table, 0);
        write_float(K3::twin_threshold, twin_threshold);
        write_float(K3::single_threshold, single_threshold);
        write_float(K3::overheat_heat, overheat);
        write_float(K3::twin_cooling, twin_cooling);
        write_float(K3::single_cooling, single_cooling);
        write_float(K3::release_cooling, release_cooling);
        write_float(K3::spin_rate, 90.0f);
        write_float(K3::spin_wrap, 360.0f);
        write_float(K3::twin_sound_rolloff, 0.4f);
        write_float(K3::single_sound_rolloff, 0.6f);
        write_u8(game_mission_index, 0);
        // Nothing to lock onto; the flaps named so the set-up finds them.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        // Empty lists make the lock search come back with nothing, so a target planted by a test
        // must turn into no_target.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        write_cstring(K3::flap_names[0], "flap_l");
        write_cstring(K3::flap_names[1], "flap_r");
        // The real set-up prepares the block, so these tests start with the heat, the flags and
        // the barrel alternation as that routine leaves them.
        set_args({block, 0, 1});
        call_game(ovl0_func_800AA080);
        // Has to follow the set-up, which stores its own flags argument in this field. Without the
        // active flag the step would neither fire nor toggle.
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        // The two intervals differ, so the timer left after a shot tells which mode's interval was
        // loaded.
        write_float(record + R::refire_interval, 0.25f);
        write_float(record + R::twin_refire_interval, 0.5f);
    }
    // Writes the button word and runs one step of 1/30 second. The word is what the step sees as
    // held, with nothing kept here about the step before.
    void step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        keep_heap_use();
        hear(ovl0_func_800AAFD0, {block, bits(dt)});
    }
    // The first argument of each recorded call to a routine, in call order; for the voice routines
    // this is the clip's number.
    std::vector<std::uint32_t> clips(std::string_view routine) const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : named(routine)) out.push_back(c.a[0]);
        return out;
    }
    float heat() const { return read_float(block + B3::heat); }
    // Upper-case digits without a prefix, to match how a float argument is printed in the recorded
    // request text.
    static std::string hex_bits(float f) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", bits(f));
        return text;
    }
};

// Each barrel takes one count, and the shot is a tracer when that count is a multiple of six. From
// 5, barrel 0 takes 5 and gets none, while barrel 1 takes 6 and gets one.
TEST_F(Kind3Step, TwinFireShootsBothBarrelsWithTracersEverySixthCount) {
    struct Case {
        std::uint32_t counter;
        float spin, spin_after;
        std::uint32_t tracers[2];
    };
    // The last two rows cover the counter's wrap as a byte. From 255, barrel 1 takes 0 and gets a
    // tracer; an unwrapped 256 is no multiple of six and would give none. The spin moves 90 / 30 =
    // 3 a step, so 359 goes to 362 and wraps to 2.
    const Case cases[] = {{0, 0.0f, 3.0f, {1, 0}},     {5, 10.0f, 13.0f, {0, 1}},  {6, 10.0f, 13.0f, {1, 0}},
                          {11, 10.0f, 13.0f, {0, 1}},  {12, 10.0f, 13.0f, {1, 0}}, {254, 10.0f, 13.0f, {0, 0}},
                          {255, 359.0f, 2.0f, {0, 1}}};
    write_u32(record + R::fire_mode, K3::twin_mode);
    for (const Case& c : cases) {
        write_float(record + R::refire_timer, 0.0f);
        write_u8(block + B3::shot_counter, c.counter);
        write_float(block + B3::spin, c.spin);
        write_float(block + B3::heat, 0.0f);
        step(fire);
        const std::vector<RecordedCall> shots = named("ovl0_func_800AAC60");
        ASSERT_EQ(shots.size(), 2u) << c.counter;
        EXPECT_EQ(spawned.size(), 2u);
        for (std::uint32_t b = 0; b < 2; ++b) {
            EXPECT_EQ(shots[b].a[1], b);
            // The barrels get opposite angles, and both get the spin from before this step's
            // advance. With the spin at 0 the second angle is -0.0, whose word has the sign bit
            // set.
            EXPECT_EQ(shots[b].a[2], bits(b == 0 ? c.spin : -c.spin)) << c.counter;
            EXPECT_EQ(shots[b].a[3], c.tracers[b]) << "counter " << c.counter << " barrel " << b;
        }
        EXPECT_EQ(read_u8(block + B3::shot_counter), (c.counter + 2) & 0xFF);
        EXPECT_NEAR(read_float(block + B3::spin), c.spin_after, 1e-4f) << c.counter;
        EXPECT_NEAR(heat(), dt * overheat, 1e-6f) << "twin fire heats";
        EXPECT_EQ(read_float(record + R::refire_timer), 0.5f);
        const std::vector<RecordedCall> sounds = named("func_800864BC");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].a[2], record + R::velocity);
        EXPECT_EQ(sounds[0].stack[0], bits(0.4f));
    }
}

// The loop zeroes the refire timer before each step, so every step fires. The alternation starts
// at 0 from the set-up and flips with each shot, giving barrels 0, 1, 0.
TEST_F(Kind3Step, SingleShotsAlternateBarrelsAndAddNoHeat) {
    write_u32(record + R::fire_mode, 0);
    // Above zero but below the single threshold, so a step that heated or cooled while firing
    // would show.
    write_float(block + B3::heat, 0.75f);
    for (std::uint32_t barrel : {0u, 1u, 0u}) {
        write_float(record + R::refire_timer, 0.0f);
        step(fire);
        const std::vector<RecordedCall> shots = named("ovl0_func_800AAC60");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].a[1], barrel);
        EXPECT_EQ(shots[0].a[2], 0u);
        EXPECT_EQ(shots[0].a[3], 1u);
        EXPECT_EQ(read_u16(record + R::gun_alternation), barrel ^ 1);
        EXPECT_EQ(heat(), 0.75f);
        EXPECT_EQ(read_float(record + R::refire_timer), 0.25f);
        ASSERT_EQ(named("func_800864BC").size(), 1u);
        EXPECT_EQ(named("func_800864BC")[0].stack[0], bits(0.6f));
    }
}

// Firing and toggling wait on the same timer. In the first step both buttons are held and neither
// acts, while the timer still loses one dt.
TEST_F(Kind3Step, ARunningRefireTimerHoldsTheChannelAndTheToggleToo) {
    write_float(record + R::refire_timer, 0.5f);
    step(fire | toggle);
    EXPECT_TRUE(named("ovl0_func_800AAC60").empty());
    EXPECT_TRUE(named("ovl0_func_800EE2E0").empty());
    EXPECT_EQ(read_u32(record + R::fire_mode), 0u);
    EXPECT_EQ(read_float(record + R::refire_timer), 0.5f - dt);
    EXPECT_EQ(named("ovl0_func_800A8C18").size(), 1u) << "the lock runs every frame";
    write_float(record + R::refire_timer, 0.0f);
    step(toggle);
    EXPECT_EQ(named("ovl0_func_800EE2E0").size(), 1u);
    EXPECT_EQ(read_u32(record + R::fire_mode), 1u);
}

// Follows the heat through a whole cycle in twin mode. It starts at 1.98 and one firing step adds
// 2 / 30, giving about 2.047, past the limit of 2; the pair of shots that crosses the limit is
// still fired.
TEST_F(Kind3Step, OverheatingBlocksFireUntilReleasedAndCooledBelowTheThreshold) {
    // The mission index picks between two sets of voice clips. Each clip checked here has its
    // counterpart 228 higher, as 302 and 530.
    for (std::uint32_t mission : {0u, mission_second_voices}) {
        write_u8(game_mission_index, mission);
        const bool second = mission == mission_second_voices;
        write_u32(record + R::fire_mode, K3::twin_mode);
        write_u8(block + B3::overheated, 0);
        write_u8(block + B3::fire_blocked, 0);
        write_float(block + B3::heat, overheat - 0.02f);
        write_float(record + R::refire_timer, 0.0f);
        step(fire);
        EXPECT_EQ(named("ovl0_func_800AAC60").size(), 2u);
        EXPECT_EQ(read_u8(block + B3::overheated), 1u);
        EXPECT_EQ(clips("ovl0_func_800A5640"), (second ? std::vector<std::uint32_t>{530, 531} : std::vector<std::uint32_t>{302, 303}));
        // Held while overheated: no shots, cooling, blocked, one clip.
        const float hot = heat();
        // The firing step loaded the refire timer. It is cleared so that the heat, and not the
        // timer, is what stops the shots.
        write_float(record + R::refire_timer, 0.0f);
        step(fire);
        EXPECT_TRUE(named("ovl0_func_800AAC60").empty());
        // With the button held the heat falls at the twin rate, from about 2.047 to 1.947.
        EXPECT_NEAR(heat(), hot - dt * twin_cooling, 1e-6f);
        EXPECT_EQ(read_u8(block + B3::fire_blocked), 1u);
        EXPECT_EQ(clips("ovl0_func_800A5640"), std::vector<std::uint32_t>{second ? 529u : 301u});
        // Let go: unblocked at once, though still hot.
        const float held = heat();
        step(0);
        EXPECT_EQ(read_u8(block + B3::fire_blocked), 0u);
        // Letting go cools four times as fast: 12 / 30 = 0.4 takes the heat to about 1.547, still
        // above the twin threshold of 1.
        EXPECT_NEAR(heat(), held - dt * release_cooling, 1e-6f);
        EXPECT_EQ(read_u8(block + B3::overheated), 1u);
        // Still above the threshold: held again, blocked again.
        step(fire);
        EXPECT_TRUE(named("ovl0_func_800AAC60").empty());
        // The button has to be let go once more to lift the block; after that only the heat stands
        // between the button and a shot.
        step(0);
        // Below the twin threshold fire is allowed again and the flag clears.
        write_float(block + B3::heat, twin_threshold - 0.01f);
        step(fire);
        EXPECT_EQ(named("ovl0_func_800AAC60").size(), 2u);
        EXPECT_EQ(read_u8(block + B3::overheated), 0u);
    }
}

// One released step would take 0.4 from a heat of 0.1, so the result must be clamped to 0. A heat
// already below zero is left as it is, which shows that the clamp belongs to the cooling and does
// not run by itself.
TEST_F(Kind3Step, CoolingStopsAtZero) {
    write_float(block + B3::heat, 0.1f);
    step(0);
    EXPECT_EQ(read_u32(block + B3::heat), 0u);
    write_float(block + B3::heat, -1.0f);
    step(0);
    EXPECT_EQ(heat(), -1.0f) << "no heat, no change";
}

// The same button word flips the mode in three steps running, so the step does not ask for a
// release between toggles. The timer is not reset in the loop either, so a toggle does not start
// the refire delay.
TEST_F(Kind3Step, TheToggleRestartsTheBarrelsWithAClipOnlyIntoTwinMode) {
    for (std::uint32_t want : {1u, 0u, 1u}) {
        // These three are dirtied before every toggle, because the restart must happen on leaving
        // twin mode as well as on entering it.
        write_u16(record + R::gun_alternation, 1);
        write_float(block + B3::spin, 40.0f);
        write_u8(block + B3::shot_counter, 9);
        step(toggle);
        EXPECT_EQ(read_u32(record + R::fire_mode), want);
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(block + B3::spin), 0u);
        EXPECT_EQ(read_u8(block + B3::shot_counter), 0u);
        EXPECT_EQ(clips("ovl0_func_800A55DC"), want == 1 ? std::vector<std::uint32_t>{300} : std::vector<std::uint32_t>{});
    }
}

// With the active flag gone, both buttons do nothing and the refire timer stands still.
TEST_F(Kind3Step, WithoutControlOnlyTheLockAndTheRequestsRun) {
    write_u16(record + R::camera_flags, 0);
    write_float(record + R::refire_timer, 0.5f);
    write_u16(block + B3::target, 7);
    stand_ins.clear();
    step(fire | toggle);
    EXPECT_TRUE(named("ovl0_func_800AAC60").empty());
    EXPECT_EQ(read_float(record + R::refire_timer), 0.5f);
    const std::vector<RecordedCall> lock = named("ovl0_func_800A8C18");
    ASSERT_EQ(lock.size(), 1u);
    EXPECT_EQ(lock[0].a[0], record + R::position);
    EXPECT_EQ(lock[0].a[1], block + B3::aim);
    // The lock routine is handed the current target, 7, and the block then takes the new result,
    // here no_target.
    EXPECT_EQ(lock[0].a[2], 7u);
    EXPECT_EQ(lock[0].a[3], K3::aim_range_bits);
    EXPECT_EQ(read_u16(block + B3::target), B3::no_target) << "nothing to lock onto";
    EXPECT_TRUE(stand_ins.trace(2).empty());
    EXPECT_EQ(advances(named("ovl0_func_800F2510")), (std::vector<std::string>{"advance(0x0, 0x" + hex_bits(dt) + ")"}));
}

// The update with the flight control held by a frozen mission end and the
// cameras held still, so that only the kind's own work shows.
class Kind3Update : public KindTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000;
    // The accelerate and decelerate bits together, for the case in which the two cancel out.
    static constexpr std::uint32_t decelerate = 0x0100, accelerate = 0x0004, boost = 0x0020, both = decelerate | accelerate;
    static constexpr std::uint32_t entry = CraftEffectSet::at(0);
    static constexpr float dt = 1.0f / 30.0f;
    // Three distinct multipliers, so the value left in the record names the branch that was taken.
    static constexpr float braking_yaw = 0.5f, plain_yaw = 1.0f, boost_yaw = 2.0f;
    static constexpr float boost_speed = 6.0f, boost_limit = 5.0f, boost_time = 8.0f;
    std::vector<RecordedCall> calls;

    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        // The kind's block as the set-up leaves it for a model without flaps.
        for (std::uint32_t c = 0; c < B3::size; c += 4) write_u32(block + c, 0);
        // Set after the block was zeroed, since a zero here would be an object's index and not the
        // absence of a lock. The flap nodes stay null, so no flap is posed unless a test plants
        // them.
        write_u16(block + B3::target, B3::no_target);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_u16(G::camera_button_bindings + G::decelerate_mask, decelerate);
        write_u16(G::camera_button_bindings + G::accelerate_mask, accelerate);
        write_u16(G::camera_button_bindings + G::channel_one_mask, boost);
        write_u8(game_mission_index, 0);
        write_float(K3::decelerate_step, 0.5f);
        write_float(K3::lowest_target, 2.0f);
        write_float(K3::accelerate_step, 0.75f);
        write_float(K3::cruise_top, 4.0f);
        write_float(K3::cruise_step, 0.25f);
        write_float(K3::highest_target, 10.0f);
        write_float(K3::braking_yaw, braking_yaw);
        write_float(K3::plain_yaw, plain_yaw);
        write_float(K3::boost_yaw, boost_yaw);
        write_float(K3::boost_speed, boost_speed);
        write_float(K3::boost_limit, boost_limit);
        write_float(K3::boost_time, boost_time);
        write_float(K3::boost_sound_ahead, 5.0f);
        write_float(K3::boost_sound_distance, 30.0f);
        write_float(record + R::speed_rise, 0.25f);
        write_float(record + R::speed_fall, 1.5f);
        // The craft's matrix: no turn, at (1, 2, 3).
        for (std::uint32_t k = 0; k < 12; ++k) write_float(record + R::matrix + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        put(record + R::translation, {1, 2, 3});
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
    }
    // Runs one update from a fully given state, so a case does not depend on the one before it. A
    // timer of 0, the default, means no boost is running.
    void update(std::uint32_t buttons, float target, float speed, float timer = 0.0f) {
        write_u16(G::player_buttons_table, buttons);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        write_float(record + R::boost_timer, timer);
        write_u8(entry + CraftEffectSet::current_mode, 0);
        stand_ins.clear();
        // The recorder lives only for this call, so its list is copied into the fixture before it
        // goes. Tracing covers the update alone.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({block, bits(dt)});
        call_game(ovl0_func_800AA2B0);
        recorder.trace(false);
        calls = recorder.calls;
    }
    std::vector<RecordedCall> named(std::string_view name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    std::vector<std::string> requests() const { return mode_requests(rdram); }
};

TEST_F(Kind3Update, TheButtonsMoveTheTargetAndTheYawMultiplier) {
    struct Case {
        std::uint32_t buttons;
        float target, speed, want_target, yaw;
    };
    // Worked by hand from the planted steps: braking from 2.25 would give 1.75 and stops at 2,
    // accelerating from 9.5 would give 10.25 and stops at 10, and the cruise from 3.9 would give
    // 4.15 and stops at 4.
    const Case cases[] = {
        {0, 5.0f, 5.0f, 5.0f, plain_yaw},             // at or above the cruise's top: kept
        {0, 3.0f, 3.0f, 3.25f, plain_yaw},            // the cruise
        {0, 3.9f, 3.0f, 4.0f, plain_yaw},             // the cruise up to its top
        {decelerate, 5.0f, 5.0f, 4.5f, braking_yaw},  // the brake and its yaw
        {both, 5.0f, 5.0f, 5.0f, plain_yaw},          // both held: neither
        {decelerate, 2.25f, 4.0f, 2.0f, braking_yaw}, // the lowest target
        {accelerate, 9.5f, 10.0f, 10.0f, plain_yaw},  // the highest target
    };
    for (const Case& c : cases) {
        update(c.buttons, c.target, c.speed);
        EXPECT_FLOAT_EQ(read_float(record + R::target_speed), c.want_target) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::yaw_rate), c.yaw) << "buttons " << c.buttons;
        // The engine request depends on the accelerate button alone, so it is also made when both
        // buttons are held and the target does not move.
        const std::vector<std::string> want = (c.buttons & accelerate) != 0 ? std::vector<std::string>{"request(0x0, 0x1, 0x0)"}
                                                                            : std::vector<std::string>{};
        EXPECT_EQ(requests(), want) << "buttons " << c.buttons;
        EXPECT_EQ(read_u32(record + R::boost_timer), 0u);
    }
}

// The second pass can start a boost again because update puts the timer back to 0. The timer must
// read the full boost time afterwards, so the starting frame takes no dt off it.
TEST_F(Kind3Update, TheBoostStartsWithItsSoundsClipVibrationAndRequest) {
    for (std::uint32_t mission : {0u, mission_second_voices}) {
        write_u8(game_mission_index, mission);
        update(boost, 3.0f, 3.0f);
        EXPECT_EQ(read_float(record + R::boost_timer), boost_time);
        const std::vector<RecordedCall> sounds = named("func_800864BC");
        ASSERT_EQ(sounds.size(), 2u);
        for (const RecordedCall& c : sounds) {
            // The place is checked from the copy made at the time of the call. The craft is at (1,
            // 2, 3) facing +z, so 5 ahead is z = 8.
            EXPECT_EQ(c.at_a1[0], 1.0f);
            EXPECT_EQ(c.at_a1[1], 2.0f);
            EXPECT_EQ(c.at_a1[2], 8.0f) << "5 ahead of the craft";
            EXPECT_EQ(c.a[3], bits(30.0f));
            EXPECT_EQ(std::vector<std::uint32_t>(c.words, c.words + 5), (std::vector<std::uint32_t>{0, 0, K3::boost_sound, 120, 0}));
        }
        const std::vector<RecordedCall> clips = named("ovl0_func_800A5640");
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].a[0], mission == mission_second_voices ? 527u : 299u);
        EXPECT_EQ(clips[0].a[1], 9u);
        const std::vector<RecordedCall> shake = named("ovl0_func_800A54D8");
        ASSERT_EQ(shake.size(), 1u);
        EXPECT_EQ(shake[0].a[1], 8u);
        EXPECT_EQ(requests(), std::vector<std::string>{"request(0x0, 0x2, 0x412CCCCC)"});
        // The nearest float to 10.8 is 0x412CCCCD, one step above the word the game passes.
        // Writing the constant as 10.8f would therefore change the request.
        EXPECT_EQ(std::bit_cast<float>(K3::boost_request_bits), std::nextafter(10.8f, 0.0f));
    }
}

// During a boost the buttons do not steer the target speed: it is set to the boost speed early on
// and is later only held down to the limit.
TEST_F(Kind3Update, ARunningBoostSetsTheSpeedAndCannotRestart) {
    struct Case {
        std::uint32_t buttons;
        float timer, target, want_target, want_timer;
    };
    // In the second row the target 9 is cut to 5. In the third, 3 stays 3, where the brake would
    // give 2.5 and the cruise 3.25. In the last, half a frame is left: the timer stops at 0
    // instead of going negative, and the held button does not start a new boost in that frame.
    const Case cases[] = {
        {accelerate | boost, 7.0f, 3.0f, boost_speed, 7.0f - dt},  // above the threshold: the boost speed
        {0, 4.0f, 9.0f, boost_limit, 4.0f - dt},                    // below it: at most the limit, no cruise
        {decelerate, 4.0f, 3.0f, 3.0f, 4.0f - dt},                  // no brake during a boost
        {boost, dt / 2, 3.0f, 3.0f, 0.0f},                          // the timer ends at 0
    };
    for (const Case& c : cases) {
        update(c.buttons, c.target, c.target, c.timer);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << "timer " << c.timer;
        EXPECT_EQ(read_float(record + R::boost_timer), c.want_timer) << "timer " << c.timer;
        EXPECT_EQ(read_float(record + R::yaw_rate), boost_yaw);
        EXPECT_TRUE(requests().empty()) << "the engine sound rests";
        EXPECT_TRUE(named("func_800864BC").empty()) << "no new start";
        const std::vector<RecordedCall> clips = named("ovl0_func_800A5640");
        ASSERT_EQ(clips.size(), (c.buttons & boost) != 0 ? 1u : 0u);
        if (!clips.empty()) { EXPECT_EQ(clips[0].a[0], 304u) << "held in every frame of a boost"; }
    }
}

// The target of 1 lies below the lowest allowed 2 and still stays, so without control not even the
// limits are applied. The boost timer does not run down either, while the camera call is still
// made.
TEST_F(Kind3Update, WithoutControlTheThrottleAndBoostRest) {
    write_u16(record + R::camera_flags, 0);
    update(boost | accelerate, 1.0f, 7.0f, 3.0f);
    EXPECT_EQ(read_float(record + R::target_speed), 1.0f);
    EXPECT_EQ(read_float(record + R::boost_timer), 3.0f);
    EXPECT_TRUE(requests().empty());
    const std::vector<RecordedCall> camera = named("func_80047084");
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0].a[1], K3::camera_distance_bits);
    EXPECT_EQ(camera[0].a[2], K3::camera_distance_bits);
    EXPECT_EQ(named("ovl0_func_800A31E0").size(), 1u);
}

TEST_F(Kind3Update, TheFlapsTurnAboutXAfterTheirRestRotationByTheStick) {
    using N = ModelTreeNode;
    plant_geometry_game_data(rdram);
    constexpr std::uint32_t nodes = scratch_start + 0x3000, rests = scratch_start + 0x3800;
    // A pivot and an offset that are both nonzero, so leaving out either translation moves the
    // result.
    const glm::dvec3 pivot{0.5, -1.0, 2.0}, offset{1.0, 0.25, -0.5};
    // The rest rotation is about a slanted axis. About x it would commute with the flap's turn,
    // and the order of the two could not be tested.
    const glm::dquat rotation = glm::angleAxis(glm::radians(50.0), glm::normalize(glm::dvec3(1, 2, 3)));
    // Degrees of turn at full stick, different in size and sign for each flap. At a stick of 0.5
    // the flaps turn by 15 and -20 degrees, at -0.8 by -24 and 32.
    const float factors[B3::flap_count] = {30.0f, -40.0f};
    for (std::uint32_t f = 0; f < B3::flap_count; ++f) {
        const std::uint32_t r = rests + N::size * f;
        for (std::uint32_t c = 0; c < N::size; c += 4) write_u32(r + c, 0);
        write_u32(r + N::transform_flags, N::has_pivot | N::has_rotation | N::has_translation);
        for (int c = 0; c < 3; ++c) {
            write_float(r + N::pivot + 4 * c, static_cast<float>(pivot[c]));
            write_float(r + N::translation + 4 * c, static_cast<float>(offset[c]));
        }
        namespace q = translated::records::quat;
        write_float(r + N::rotation + q::w, static_cast<float>(rotation.w));
        write_float(r + N::rotation + q::x, static_cast<float>(rotation.x));
        write_float(r + N::rotation + q::y, static_cast<float>(rotation.y));
        write_float(r + N::rotation + q::z, static_cast<float>(rotation.z));
        // Stands in for what the set-up finds by name: the update reads the rest pose from one
        // address and writes the finished matrix to the other.
        write_u32(block + B3::flap_rest + 4 * f, r);
        write_u32(block + B3::flap_node + 4 * f, nodes + ModelNode::size * f);
        write_float(K3::flap_factors[f], factors[f]);
    }
    for (float x : {0.5f, -0.8f}) {
        write_float(G::camera_stick_values, x);
        update(0, 5.0f, 5.0f);
        for (std::uint32_t f = 0; f < B3::flap_count; ++f) {
            const double angle = static_cast<double>(factors[f] * x);
            const glm::dmat4 one(1.0);
            const glm::dmat4 turn = glm::rotate(one, glm::radians(angle), {1, 0, 0});
            // Read from right to left: the pivot goes to the origin, the flap turns about x, the
            // rest rotation follows, and the result moves to the pivot plus the offset.
            const glm::dmat4 after = glm::translate(one, pivot + offset) * turn * glm::dmat4(glm::mat3_cast(rotation)) * glm::translate(one, -pivot);
            const glm::dmat4 before = glm::translate(one, pivot + offset) * glm::dmat4(glm::mat3_cast(rotation)) * turn * glm::translate(one, -pivot);
            const std::array<double, 12> want = game_layout(after), other = game_layout(before);
            double apart = 0.0;
            for (int i = 0; i < 12; ++i) {
                const float got = read_float(nodes + ModelNode::size * f + ModelNode::matrix + 4 * i);
                // The tolerance is absolute for entries up to 1 and grows with larger ones, which
                // the translation can contain.
                EXPECT_NEAR(got, want[i], 2e-5 * std::max(1.0, std::fabs(want[i]))) << "flap " << f << " x " << x << " m[" << i << "]";
                apart = std::max(apart, std::fabs(want[i] - other[i]));
            }
            // Guards the test itself: if the two orders gave nearly the same matrix, the
            // comparison above would pass for either.
            EXPECT_GT(apart, 0.1) << "the case tells the two orders apart";
        }
    }
}

}  // namespace
