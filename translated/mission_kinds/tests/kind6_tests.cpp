// The class-6 kind: its set-up, its scaled throttle without the engine
// sound, its three fire modes over four guns through the real muzzle lookup
// and shot spawner (the new shots' handler standing in), the toggle, the
// target selection every frame, and in the cockpit camera each shot's
// offset and its turn toward the held target, against GLM.
#include "mission_kinds/tests/kinds_fixture.h"

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/math_game_data.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/craft_effect_set.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/shots.h"

#include "mission_kinds/tests/mips/kind_reference_cases.h"

namespace {

using namespace kinds_testing;
using translated::testing::RecordedCall;
using translated::testing::StandIns;
using K6 = Kind6Constants;
using B6 = Kind6Block;
using G = CameraGlobals;

// Recorded call arguments are raw words, so a float argument is compared through its bit pattern;
// 8.0f, for example, is 0x41000000.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Builds one object of the kind in scratch memory with a model of four muzzles, then drives the
// translated functions by address. Constants are planted before set_up runs, because set_up copies
// them into the record and the block. Tests that need a special fire mode, timer or target write
// it after set_up.
class Kind6Test : public ShotKindTest {
protected:
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f;
    // The planted structures share one scratch area at fixed distances: the instance has 0x400
    // bytes before the model and the model 0x100 before the points. A structure that outgrows its
    // gap would overwrite the next one.
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3400;
    static constexpr std::uint32_t points = scratch_start + 0x3500;
    // Two separate bits, so one button word can press both at once; SetUp binds them to the fire
    // and fire-mode actions.
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000;

    void SetUp() override {
        ShotKindTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // writes below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        write_u32(block + B6::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        // The analog entries start at a nonzero value, which makes it visible when the set-up
        // clears one of them.
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        for (const KindStateConstant& c : K6::handling) write_float(c.constant, constant_value(c.constant));
        // The two energies differ so that a test can tell which one the option bit selected.
        write_float(K6::energy, 50.0f);
        write_float(K6::energy_option, 70.0f);
        write_float(K6::throttle.first_scale, 0.625f);
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_u16(G::camera_button_bindings + G::fire_mode_mask, toggle);
        // The target selection finds nothing: no group to aim at.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        write_float(K6::aim_cosine, 0.5f);
        write_float(K6::aim_shot_speed, 40.0f);
        // Four muzzles: two named points of two occurrences each, gun g at
        // (g + 1, 0, 0) facing +z with +y up.
        // The names lie four bytes apart.
        write_cstring(K6::low_guns_name, "glo");
        // Three letters and the terminator fill the four bytes exactly; a longer first name would
        // run into the second.
        write_cstring(K6::high_guns_name, "ghi");
        plant_guns();
        write_u32(record + R::model_instance, instance);
        // The shots' constants.
        write_float(K6::shot_speed, 90.0f);
        write_float(K6::shot_sound_rolloff, 0.3f);
        // Twelve floats are three components for each of four guns. At zero, the offsets leave a
        // cockpit shot at its muzzle until a test plants others.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(K6::cockpit_offsets + 4 * k, 0.0f);
        write_float(K6::turn_share, 0.5f);
        write_float(K6::turn_gain, 0.5f);
        // The object's frame: at the origin, facing +z with +y up.
        for (std::uint32_t k = 0; k < 9; ++k) write_float(record + R::position + 4 * k, 0.0f);
        // Position, forward and up are three floats each, nine in all and all zeroed above, so +8
        // from forward is its z and +4 from up is its y.
        write_float(record + R::position + OrientationFrame::forward + 8, 1.0f);
        write_float(record + R::position + OrientationFrame::up + 4, 1.0f);
        keep_heap_use();
    }
    // Gives the model a single node and two named-point entries laid end to end. The entry's name
    // picks the pair and the variant picks the gun within it, so gun 3 is variant 1 of "ghi".
    void plant_guns() {
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, ModelInstance::caller_memory);
        write_u32(instance + ModelInstance::part(0) + ModelNode::parent, 0);
        const std::uint32_t m = instance + ModelInstance::part(0) + ModelNode::matrix;
        // Elements 0, 4 and 8 become 1 and the rest 0: an identity rotation followed by a zero
        // translation. With the object at the origin too, a muzzle's position in the model is also
        // its position in the world.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(m + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
        write_u32(model + ModelRecord::node_index, 0);
        write_u32(model + ModelRecord::named_points, points);
        std::uint32_t e = points;
        for (const char* name : {"glo", "ghi"}) {
            for (std::uint32_t c = 0; c < NamedPointEntry::size(2); ++c) write_u8(e + c, 0);
            write_cstring(e + NamedPointEntry::name, name);
            write_u8(e + NamedPointEntry::count, 2);
            for (std::uint32_t v = 0; v < 2; ++v) {
                const std::uint32_t p = e + NamedPointEntry::variant(v);
                // The first entry gives x = 1 and 2, the second 3 and 4, so a shot's x names the
                // gun it left.
                write_float(p + OrientationFrame::position, static_cast<float>((e == points ? 0 : 2) + v + 1));
                write_float(p + OrientationFrame::forward + 8, 1.0f);
                write_float(p + OrientationFrame::up + 4, 1.0f);
            }
            e += NamedPointEntry::size(2);
        }
        // The zero stands where a third entry would begin and ends the list.
        write_u8(e, 0);
    }
    // Derives the value from the constant's own address, so a field filled from the wrong constant
    // shows up. An address ending in 0x123 gives 291 / 16 = 18.1875, which a float holds exactly;
    // values repeat only for addresses a multiple of 0x1000 apart.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 16.0f; }
    // The flags end up in the record's camera flags: 1 gives an object that obeys the buttons, 0
    // one that ignores them. Calling it again resets the gun counter and the target but keeps the
    // fire mode.
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800AD3D0);
    }
    // One step; the guns the muzzle lookup was asked for, in order.
    std::vector<std::uint32_t> step(std::uint32_t buttons) {
        write_u16(G::player_buttons_table, buttons);
        run(ovl0_func_800ADB98, {block, dt_bits});
        std::vector<std::uint32_t> guns;
        for (const RecordedCall& c : named("func_8004FBC4"))
            guns.push_back((c.a[1] == K6::high_guns_name ? 2 : 0) + c.a[2]);
        return guns;
    }
};

TEST_F(Kind6Test, TheSetUpGivesTheClassItsConstantsAndNoTarget) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        // The fields start out dirty, here and in the three writes below, so the checks can pass
        // only if the set-up really writes them.
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 3);
        write_u16(block + B6::target, 4);
        write_u32(record + R::fire_mode, 2);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 6u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(block + B6::speed_scale), 0.625f);
        EXPECT_EQ(read_u16(block + B6::target), B6::no_target);
        EXPECT_EQ(read_float(record + R::energy), option ? 70.0f : 50.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 70.0f : 50.0f);
        for (const KindStateConstant& c : K6::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        // Compared as a word, so the field must hold plain zero bits; a negative zero would pass a
        // float comparison but fails here.
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 2u) << "the re-set-up keeps the fire mode";
    }
}

TEST_F(Kind6Test, TheSetUpClearsTheAccelerateButtonsAnalogEntryOnlyWhenBound) {
    // 0x0020 is bit 5, so entry 5 alone must become 0; with a mask of 0 all sixteen entries must
    // stay at 1.
    for (std::uint32_t mask : {0x0020u, 0u}) {
        // Refilled on each pass, since the first pass leaves entry 5 cleared.
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        write_u16(G::camera_button_bindings + G::accelerate_mask, mask);
        set_up(1);
        for (std::uint32_t b = 0; b < 16; ++b)
            EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), mask != 0 && b == 5 ? 0.0f : 1.0f) << "mask " << mask << " bit " << b;
    }
}

struct FireCase {
    std::uint32_t mode;
    std::vector<std::vector<std::uint32_t>> triggers;  // the guns of each trigger
    std::vector<std::uint32_t> counters;               // the gun counter after each
};

TEST_F(Kind6Test, EachFireModeFiresItsGunsInItsOrder) {
    // The counter names the next gun and wraps at four. Mode 0 advances it by one, so the fourth
    // trigger fires gun 3 and returns it to 0. Mode 1 advances it by two, from 0 to 2 and back to
    // 0. Mode 2 fires all four and leaves it at 0.
    const FireCase cases[] = {
        {0, {{0}, {1}, {2}, {3}, {0}}, {1, 2, 3, 0, 1}},
        {1, {{0, 1}, {2, 3}, {0, 1}}, {2, 0, 2}},
        {2, {{0, 1, 2, 3}, {0, 1, 2, 3}}, {0, 0}},
    };
    for (const FireCase& c : cases) {
        // Setting up again zeroes the gun counter, so each mode's row starts at gun 0 whatever the
        // row before left behind.
        set_up(1);
        write_u32(record + R::fire_mode, c.mode);
        for (std::size_t t = 0; t < c.triggers.size(); ++t) {
            // Each trigger recharges the timer, which would hold back the next one, so it is put
            // back to zero before the step.
            write_float(record + R::refire_timer, 0.0f);
            spawned.clear();
            EXPECT_EQ(step(fire), c.triggers[t]) << "mode " << c.mode << " trigger " << t;
            EXPECT_EQ(spawned.size(), c.triggers[t].size()) << "mode " << c.mode << " trigger " << t;
            EXPECT_EQ(read_u16(record + R::gun_alternation), c.counters[t]) << "mode " << c.mode << " trigger " << t;
            EXPECT_EQ(named("func_800864BC").size(), c.triggers[t].size()) << "one sound per shot";
            // Gun g's muzzle lies at x = g + 1, so the position proves which muzzle was used,
            // beyond which one was asked for.
            for (std::size_t k = 0; k < spawned.size(); ++k)
                EXPECT_EQ(spawned[k].position.x, static_cast<float>(c.triggers[t][k] + 1)) << "the shot leaves its own gun";
        }
    }
}

TEST_F(Kind6Test, AShotSpawnsTheKindsShotWithItsSound) {
    set_up(1);
    write_u16(record + R::owner_task, 0x2A);
    write_float(record + R::refire_timer, 0.0f);
    step(fire);
    const std::vector<RecordedCall> shots = named("func_80055C10");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].a[0], K6::shot_type);
    EXPECT_EQ(shots[0].a[1], 0x2Au);
    EXPECT_EQ(shots[0].a[3], K6::shot_descriptor);
    EXPECT_EQ(shots[0].stack[0], K6::shot_light);
    EXPECT_EQ(shots[0].stack[1], bits(90.0f));
    EXPECT_EQ(shots[0].words[2], read_u32(record + R::shot_parameter));
    const std::vector<RecordedCall> sounds = named("func_800864BC");
    ASSERT_EQ(sounds.size(), 1u);
    // Both calls receive the same address, so the sound starts exactly where the shot does.
    EXPECT_EQ(sounds[0].a[1], shots[0].a[2]) << "the sound at the muzzle";
    EXPECT_EQ(sounds[0].a[2], record + R::velocity);
    EXPECT_EQ(sounds[0].a[3], K6::sound_distance_bits);
    EXPECT_EQ(sounds[0].stack[0], bits(0.3f));
    EXPECT_EQ(std::vector<std::uint32_t>(sounds[0].words + 1, sounds[0].words + 5),
              (std::vector<std::uint32_t>{0, K6::sound, K6::sound_volume, K6::sound_pan}));
    // The wait is added to the timer, which was 0 here, so the sum equals the interval itself.
    EXPECT_EQ(read_float(record + R::refire_timer), read_float(record + R::refire_interval));
}

TEST_F(Kind6Test, AGunWhoseMuzzleTheModelLacksFiresNothing) {
    set_up(1);
    // The model still calls its second entry "ghi", so the lookups of guns 2 and 3 now fail while
    // those of guns 0 and 1 succeed.
    write_cstring(K6::high_guns_name, "gx");
    write_u32(record + R::fire_mode, K6::mode_all);
    write_float(record + R::refire_timer, 0.0f);
    // All four are still asked for, because step tells the names apart by address and not by text:
    // a failed lookup skips its own gun and does not end the volley.
    EXPECT_EQ(step(fire), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].position.x, 1.0f);
    EXPECT_EQ(spawned[1].position.x, 2.0f);
    EXPECT_EQ(named("func_800864BC").size(), 2u);
}

TEST_F(Kind6Test, AllFourGunsWaitTheIntervalScaledInDouble) {
    set_up(1);
    write_u32(record + R::fire_mode, K6::mode_all);
    // A timer slightly below zero is carried into the next wait: -0.013 + 0.37 x 1.3 = 0.468. The
    // sum has no dt term, so this function does not count the timer down itself.
    const float timer = -0.013f, interval = 0.37f;
    const double scale = 1.3;
    const std::uint64_t scale_bits = std::bit_cast<std::uint64_t>(scale);
    write_u32(K6::all_guns_interval_scale, static_cast<std::uint32_t>(scale_bits >> 32));  // high word first
    write_u32(K6::all_guns_interval_scale + 4, static_cast<std::uint32_t>(scale_bits));
    write_float(record + R::refire_timer, timer);
    write_float(record + R::twin_refire_interval, interval);
    step(fire);
    // Product and sum are both formed in double and rounded to float once, at the end; rounding in
    // between can change the last bit.
    const float want = static_cast<float>(static_cast<double>(timer) + static_cast<double>(interval) * scale);
    // Guards the chosen numbers: if both ways of computing gave the same float, the check below
    // would prove nothing about the precision.
    ASSERT_NE(want, timer + interval * static_cast<float>(scale)) << "the case tells double from float";
    EXPECT_EQ(read_u32(record + R::refire_timer), bits(want));
}

// Adds expected values taken from a MIPS program run under QEMU, so the result is held against
// that machine's arithmetic and not the host's.
class Kind6Reference : public aesk_testing::MipsReferenceTest<Kind6Test> {
protected:
    Kind6Reference() : MipsReferenceTest(QEMU_MIPS, KIND_REFERENCE_ELF, "the kinds'") {}
};

TEST_F(Kind6Reference, TheAllGunsWaitGivesTheCompiledCodesBits) {
    set_up(1);
    write_u32(record + R::fire_mode, K6::mode_all);
    for (int i = 0; i < WAIT_CASE_COUNT; ++i) {
        // A case is four words: the timer, the interval, then the scale's high and low halves. The
        // timer must let the guns fire, as the wait is added only on a shot. The index also forms
        // the result's label, so the order of the cases matters.
        const unsigned int* c = wait_cases[i];
        write_u32(record + R::refire_timer, c[0]);
        write_u32(record + R::twin_refire_interval, c[1]);
        write_u32(K6::all_guns_interval_scale, c[2]);
        write_u32(K6::all_guns_interval_scale + 4, c[3]);
        step(fire);
        EXPECT_EQ(read_u32(record + R::refire_timer), ref("wait" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Kind6Test, TheToggleCyclesTheModesAndRestartsTheCounter) {
    set_up(1);
    write_u32(record + R::fire_mode, 0);
    // With 5 left on the timer the held fire button shoots nothing, so a counter of 0 afterwards
    // can come only from the toggle.
    write_float(record + R::refire_timer, 5.0f);
    // From mode 0 the steps lead to 1, 2, back to 0, then 1. The button word is the same on each
    // step and the mode still advances, so no release is needed in between.
    for (std::uint32_t want : {1u, 2u, 0u, 1u}) {
        write_u16(record + R::gun_alternation, 3);
        EXPECT_TRUE(step(fire | toggle).empty()) << "the refire timer runs";
        EXPECT_EQ(read_u32(record + R::fire_mode), want);
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    }
}

TEST_F(Kind6Test, AnInactiveObjectStillChoosesItsTargetAndAdvancesTheRequests) {
    set_up(0);
    write_u32(record + R::fire_mode, 1);
    // The timer is ready and both buttons are pressed, which leaves the inactive flag as the one
    // thing that holds back the shot and the toggle.
    write_float(record + R::refire_timer, 0.0f);
    // A held target of 7 must reach the selection as its third argument and then be replaced by
    // the selection's answer.
    write_u16(block + B6::target, 7);
    // Drops the calls recorded during set_up, so the checks see this step alone.
    stand_ins.clear();
    EXPECT_TRUE(step(fire | toggle).empty());
    EXPECT_EQ(read_u32(record + R::fire_mode), 1u);
    EXPECT_EQ(read_float(record + R::refire_timer), 0.0f);
    const std::vector<RecordedCall> chosen = named("ovl0_func_800A8C18");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].a[0], record + R::position);
    EXPECT_EQ(chosen[0].a[1], block + B6::aim_point);
    EXPECT_EQ(chosen[0].a[2], 7u);
    EXPECT_EQ(chosen[0].a[3], bits(8.0f));
    EXPECT_EQ(chosen[0].stack[0], bits(0.5f));
    EXPECT_EQ(chosen[0].stack[1], bits(40.0f));
    EXPECT_EQ(read_u16(block + B6::target), B6::no_target) << "nothing to aim at drops the target";
    EXPECT_TRUE(stand_ins.trace(2).empty());
    EXPECT_EQ(advances(named("ovl0_func_800F2510")), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
}

// The cockpit camera's shot: gun n's offset, then, with a target held, the
// frame turned by a share of the angle to the aim point.
class Kind6Shot : public Kind6Test {
protected:
    void SetUp() override {
        Kind6Test::SetUp();
        if (HasFatalFailure()) return;
        // The arcsine's and sine's tables, the arccosine's and the axis
        // quaternion's constants.
        translated::testing::plant_trig_game_data(rdram);
        // Planted before any shot, because the turn toward a target reads these tables and
        // constants.
        translated::testing::plant_mission_ground_game_data(rdram);
        set_up(1);
        // Gun n's offset: n + 1 forward, which is +z.
        for (std::uint32_t n = 0; n < 4; ++n) write_float(K6::cockpit_offsets + 12 * n + 8, static_cast<float>(n + 1));
    }
    // Calls the shot function directly with a gun number, past the buttons, the timer and the fire
    // mode. A failed EXPECT does not stop the test, so an empty list yields a default Spawned and
    // is never indexed.
    Spawned shoot(std::uint32_t gun) {
        spawned.clear();
        run(ovl0_func_800AD930, {block, gun});
        EXPECT_EQ(spawned.size(), 1u);
        return spawned.empty() ? Spawned{} : spawned[0];
    }
    // Writes the target and the aim point by hand. This holds because shoot does not run the
    // target selection; a full step would, and with no groups planted it would drop the target
    // again.
    void aim_at(glm::vec3 a) {
        write_u16(block + B6::target, 5);
        for (int c = 0; c < 3; ++c) write_float(block + B6::aim_point + 4 * c, a[c]);
    }
};

TEST_F(Kind6Shot, OutsideTheCockpitNoOffsetAndNoTurnWhateverTheTarget) {
    for (std::uint32_t mode : {0u, 2u, 4u}) {
        set_camera_mode(mode);
        // The point lies well off the shot's line, so a turn made by mistake would show in forward
        // and up; an offset would show as z = 2.
        aim_at({5.0f, 3.0f, 10.0f});
        const Spawned s = shoot(1);
        EXPECT_TRUE(named("ovl0_func_800B8A04").empty()) << mode;
        EXPECT_EQ(s.position, glm::vec3(2.0f, 0.0f, 0.0f)) << mode;
        EXPECT_EQ(s.forward, glm::vec3(0.0f, 0.0f, 1.0f)) << mode;
        EXPECT_EQ(s.up, glm::vec3(0.0f, 1.0f, 0.0f)) << mode;
    }
}

TEST_F(Kind6Shot, InTheCockpitEachGunTakesItsOwnOffset) {
    set_camera_mode(CameraRecord::mode_cockpit);
    for (std::uint32_t n = 0; n < 4; ++n) {
        const Spawned s = shoot(n);
        const std::vector<RecordedCall> moved = named("ovl0_func_800B8A04");
        ASSERT_EQ(moved.size(), 1u) << n;
        // An offset is three floats, so gun n's begins 12 x n bytes in; gun 3 reads from byte 36.
        EXPECT_EQ(moved[0].a[1], K6::cockpit_offsets + 12 * n);
        EXPECT_EQ(moved[0].a[2], record + R::start_block);
        // x comes from the muzzle and z from the offset, so gun 3 ends at (4, 0, 4).
        EXPECT_EQ(s.position, glm::vec3(static_cast<float>(n + 1), 0.0f, static_cast<float>(n + 1))) << n;
        EXPECT_EQ(s.forward, glm::vec3(0.0f, 0.0f, 1.0f)) << "no target, no turn";
    }
}

TEST_F(Kind6Shot, WithATargetTheShotTurnsByItsShareOfTheAngle) {
    set_camera_mode(CameraRecord::mode_cockpit);
    // The points lie to both sides, above, below and behind the shot, so the angles run from small
    // to well beyond a right angle.
    const glm::vec3 aims[] = {{5.0f, 3.0f, 10.0f}, {-4.0f, 0.5f, 2.0f}, {1.0f, -6.0f, -3.0f}, {0.0f, 9.0f, 1.0f}};
    for (const glm::vec3& a : aims) {
        aim_at(a);
        const Spawned s = shoot(2);
        // Gun 2's muzzle at x = 3 plus its offset of 3 forward. The angle is measured from this
        // moved position, not from the muzzle or the object.
        const glm::vec3 p(3.0f, 0.0f, 3.0f), f0(0.0f, 0.0f, 1.0f), u0(0.0f, 1.0f, 0.0f);
        EXPECT_EQ(s.position, p);
        const glm::vec3 d = glm::normalize(a - p);
        // The two halves stand for the planted turn share and turn gain, so the shot makes a
        // quarter of the full turn; a change to either constant in SetUp must be repeated here.
        // For the aim (0, 9, 1) the direction is (-3, 9, -2) / 9.70, the full angle about 101.9
        // degrees and the turn about 25.5.
        const float angle = 0.5f * (0.5f * std::acos(glm::dot(f0, d)));
        // The axis is perpendicular to forward and the aim direction, and up is turned by the same
        // rotation to keep the frame square. The cross product vanishes when the two are parallel,
        // so none of these aims lies on the shot's line.
        const glm::quat q = glm::angleAxis(angle, glm::normalize(glm::cross(f0, d)));
        const glm::vec3 f = q * f0, u = q * u0;
        for (int c = 0; c < 3; ++c) {
            // A tolerance is needed because the translated code takes its sines and arcsines from
            // tables, while GLM computes them directly.
            EXPECT_NEAR(s.forward[c], f[c], 2e-4f) << "aim " << a.x << "," << a.y << "," << a.z << " component " << c;
            EXPECT_NEAR(s.up[c], u[c], 2e-4f) << "aim " << a.x << "," << a.y << "," << a.z << " component " << c;
        }
    }
}

TEST_F(Kind6Shot, AnAimPointOnTheShotsLineOrAtTheMuzzleLeavesTheFrame) {
    set_camera_mode(CameraRecord::mode_cockpit);
    // Ahead (no axis), and the muzzle itself (no direction at all).
    for (const glm::vec3& a : {glm::vec3(3.0f, 0.0f, 20.0f), glm::vec3(3.0f, 0.0f, 3.0f)}) {
        // From the shot's position (3, 0, 3) the two points differ by (0, 0, 17) and (0, 0, 0).
        // The first gives a zero axis, the second a zero length to divide by; the exact
        // comparisons below would also fail on a NaN.
        aim_at(a);
        const Spawned s = shoot(2);
        EXPECT_EQ(s.forward, glm::vec3(0.0f, 0.0f, 1.0f)) << a.z;
        EXPECT_EQ(s.up, glm::vec3(0.0f, 1.0f, 0.0f)) << a.z;
    }
}

// The update: the scaled throttle with the class's constants, no engine
// sound, the flight control held by a frozen mission end and the cameras
// held still.
class Kind6Update : public ScaledThrottleTest {
protected:
    void SetUp() override {
        ScaledThrottleTest::SetUp();
        if (HasFatalFailure()) return;
        // The throttle reads its steps, limits and caps from game memory, so the class's set must
        // be planted before the update runs.
        plant(K6::throttle);
    }
};

TEST_F(Kind6Update, TheThrottleScalesWithKAndAsksForNoEngineSound) {
    struct Case {
        std::uint32_t buttons;
        float analog, k, target, speed, want_target, want_speed;
    };
    // In the first row 6K is 3, so the target drops from 5 to 3, but the speed may fall by just
    // 1.5, to 3.5. In the fifth, 4.2 - 0.5 = 3.7 is raised to the floor 2 x 2 = 4. In the sixth,
    // both buttons cancel the step, 0.5 of analog adds 2, and the speed rises by 0.75.
    const Case cases[] = {
        {0, 0.0f, 0.5f, 5.0f, 5.0f, 3.0f, 3.5f},                // the cruise capped at 6K; the fall limits the speed
        {0, 0.0f, 1.0f, 5.0f, 5.0f, 5.25f, 5.25f},              // the cruise step
        {0, 0.0f, 1.0f, 5.0f, 6.0f, 5.0f, 5.0f},                // no cruise at its threshold
        {decelerate, 0.0f, 1.0f, 5.0f, 5.0f, 4.5f, 4.5f},       // the decelerate step
        {decelerate, 0.0f, 2.0f, 4.2f, 5.0f, 4.0f, 4.0f},       // the floor 2K
        {decelerate | accelerate, 0.5f, 1.0f, 5.0f, 5.0f, 7.0f, 5.75f},  // no step; the analog boost, the rise
        {accelerate, 1.0f, 0.5f, 4.0f, 5.0f, 5.0f, 5.0f},       // the cap 10K
    };
    for (const Case& c : cases) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_u16(G::player_buttons_table, c.buttons);
        // Entry 4 holds the analog value of the button that the fixture binds to accelerate.
        write_float(ButtonHoldCounters::at(0, 4), c.analog);
        write_float(block + B6::speed_scale, c.k);
        write_float(record + R::target_speed, c.target);
        write_float(record + R::speed, c.speed);
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(ovl0_func_800AD60C);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << "buttons " << c.buttons << " k " << c.k << " target " << c.target;
        EXPECT_EQ(read_float(record + R::speed), c.want_speed) << "buttons " << c.buttons << " k " << c.k << " target " << c.target;
        // The step works with the scale it finds and leaves 1.25 behind for the next one, whatever
        // K it began with, so K must be written again for each case.
        EXPECT_EQ(read_float(block + B6::speed_scale), 1.25f);
        EXPECT_TRUE(mode_requests(rdram).empty());
    }
}

TEST_F(Kind6Update, AnUnboundAccelerateActionAddsNoAnalogValue) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0);
    write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
    write_u16(G::player_buttons_table, decelerate);
    // All entries are at full, so reading any of them by mistake would push the target above 4.5.
    for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
    write_float(block + B6::speed_scale, 1.0f);
    write_float(record + R::target_speed, 5.0f);
    write_float(record + R::speed, 5.0f);
    set_args({block, dt_bits});
    call_game(ovl0_func_800AD60C);
    EXPECT_EQ(read_float(record + R::target_speed), 4.5f) << "the decelerate step alone";
}

TEST_F(Kind6Update, ClassSevenRunsTheSameThrottleAndAsksForTheEngineSound) {
    plant(Kind7Constants::throttle);
    // Holds one class's update function and what it produced, so the two can be compared after
    // both have run.
    struct Run {
        GeneratedFunction* update;
        float target, speed, k;
        std::vector<std::string> requests;
    };
    Run runs[] = {{ovl0_func_800AD60C, 0, 0, 0, {}}, {ovl0_func_800AE514, 0, 0, 0, {}}};
    for (Run& r : runs) {
        // Both updates work on the same record and block, so each pass restores the inputs first;
        // otherwise the second would start from the first one's results.
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        write_u16(G::player_buttons_table, accelerate);
        write_float(ButtonHoldCounters::at(0, 4), 0.25f);
        write_float(block + B6::speed_scale, 1.0f);
        write_float(record + R::target_speed, 4.0f);
        write_float(record + R::speed, 5.0f);
        // The effect mode is put back to 0 so that an engine sound request depends on this update
        // alone.
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(r.update);
        r.target = read_float(record + R::target_speed);
        r.speed = read_float(record + R::speed);
        r.k = read_float(block + B6::speed_scale);
        r.requests = mode_requests(rdram);
    }
    EXPECT_EQ(runs[0].target, 5.0f) << "the floor 2K, the boost of 4 x 0.25";
    EXPECT_EQ(runs[1].target, runs[0].target);
    EXPECT_EQ(runs[1].speed, runs[0].speed);
    EXPECT_EQ(runs[1].k, 1.25f);
    EXPECT_TRUE(runs[0].requests.empty());
    EXPECT_EQ(runs[1].requests, (std::vector<std::string>{"request(0x0, 0x1, 0x0)"}));
}

TEST_F(Kind6Update, WithoutPlayerControlTheThrottleAndKAreLeftAlone) {
    // The remaining values would all move if the throttle ran: a speed of 7 is far above the
    // target of 1, the target is below the cruise range, and K would become 1.25.
    write_u16(record + R::camera_flags, 0);
    write_u16(G::player_buttons_table, decelerate | accelerate);
    write_float(block + B6::speed_scale, 0.5f);
    write_float(record + R::target_speed, 1.0f);
    write_float(record + R::speed, 7.0f);
    set_args({block, dt_bits});
    call_game(ovl0_func_800AD60C);
    EXPECT_EQ(read_float(record + R::target_speed), 1.0f);
    EXPECT_EQ(read_float(record + R::speed), 7.0f);
    EXPECT_EQ(read_float(block + B6::speed_scale), 0.5f);
}

}  // namespace
