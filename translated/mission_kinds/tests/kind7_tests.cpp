// The class-7 kind: its set-up's constants, energy and the accelerate
// button's analog entry (none while the action is unbound); its update's
// throttle with the speed scale K, the boost and the camera's speed value;
// the step's gates, cool-down, selector and shots from alternating parts,
// and the spare shot.
#include "mission_kinds/tests/kinds_fixture.h"

#include <bit>
#include <string>
#include <vector>

#include "mission_kinds/mission_kinds.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/shots.h"

namespace {

using namespace kinds_testing;
using translated::testing::StandIns;
using K7 = Kind7Constants;
using G = CameraGlobals;

// Each test plants its inputs as words in the emulated memory, runs a game routine through
// call_game and reads the result back from the block, the flight record or the recorded calls. The
// fixture plants values that set_up() reads, so a test changing one of them must write it before
// calling set_up(). The update and shot fixtures below build on this one and add their own
// constants after its SetUp().
class Kind7Test : public CommonSetUpTest {
protected:
    // The routines take the time step as a raw word, so dt_bits must stay the bit pattern of dt.
    // The cool-down tests subtract dt themselves and compare for exact equality.
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f;

    // A fatal failure in the base set-up ends only that function, hence the check before going on.
    // The sixteen counters start at 1 rather than 0, so that an entry cleared to 0 and an entry
    // left alone can be told apart.
    void SetUp() override {
        CommonSetUpTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + Kind7Block::object_index, 0);
        write_u32(record + R::object_index, 0);
        write_u16(G::player_buttons_table, 0);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), 1.0f);
        // The value is the low twelve bits of the address over 16, so an address ending in 0x120
        // gives 288 / 16 = 18. It is exact in a float, and a field filled from the wrong constant
        // shows up unless the two addresses share those bits.
        for (const KindStateConstant& c : K7::handling) write_float(c.constant, constant_value(c.constant));
        write_float(K7::energy, 40.0f);
        write_float(K7::energy_option, 60.0f);
        write_float(K7::first_scale, 0.75f);
    }
    // A value of its own for each image float, from its address.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 16.0f; }
    // The flags argument ends up in the record's camera_flags. The tests pass 1 for an object that
    // takes the player's input and 0 for one that does not.
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800AE2E0);
    }
    // Buttons, timer and selector are read from memory, so a test writes them first. They stay as
    // written, so a button set once counts as pressed in each later step too.
    void step() {
        set_args({block, dt_bits});
        call_game(ovl0_func_800AE8F4);
    }
    std::vector<std::string> calls() const { return stand_ins.trace(2); }
};

// Both passes reuse the same memory, so whatever the set-up should reset is made non-zero first.
// Otherwise a field that was already zero would pass without being written.
TEST_F(Kind7Test, TheSetUpGivesTheClassItsConstantsAndFlags) {
    for (bool option : {false, true}) {
        // This bit chooses between the two planted energies: 60 with it set and 40 with it clear.
        // The energy and its maximum get the same value, so the object starts full.
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 1);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 7u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_u32(block + Kind7Block::object_index), 0u);
        EXPECT_EQ(read_float(block + Kind7Block::speed_scale), 0.75f);
        EXPECT_EQ(read_float(record + R::energy), option ? 60.0f : 40.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 60.0f : 40.0f);
        for (const KindStateConstant& c : K7::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        // Reading the field as an integer demands all bits zero, which a negative zero would fail
        // although it equals 0.0f as a float.
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
    }
}

// The binding is a mask and the analog entries are numbered by bit. The mask 0x0010 is 1 << 4, so
// entry 4 goes to zero and the other fifteen keep their 1.
TEST_F(Kind7Test, TheSetUpClearsOnlyTheAccelerateButtonsAnalogEntry) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0x0010);
    set_up(1);
    for (std::uint32_t b = 0; b < 16; ++b) EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), b == 4 ? 0.0f : 1.0f) << b;
}

// A mask of zero has no set bit and so names no entry. Treating it as bit 0 would wrongly clear
// the first counter, which this loop would catch.
TEST_F(Kind7Test, AnUnboundAccelerateActionClearsNoAnalogEntry) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0);
    set_up(1);
    for (std::uint32_t b = 0; b < 16; ++b) EXPECT_EQ(read_float(ButtonHoldCounters::at(0, b)), 1.0f) << b;
}

// Everything else is ready for a shot and a toggle: both buttons are down (0x8000 | 0x4000 =
// 0xC000) and the timer is at 0. Timer, selector and side must still come out unchanged, so the
// missing active flag alone holds them back, while the mode request advances by the time step.
TEST_F(Kind7Test, AnInactiveObjectOnlyAdvancesTheModeRequest) {
    set_up(0);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::camera_button_bindings + G::fire_mode_mask, 0x4000);
    write_u16(G::player_buttons_table, 0xC000);
    write_float(record + R::refire_timer, 0.0f);
    write_u32(record + R::fire_mode, 2);
    // Drops the calls set_up() made, so that an empty list speaks for the step alone.
    stand_ins.clear();
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    step();
    recorder.trace(false);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(advances(recorder.named({"ovl0_func_800F2510"})), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
    EXPECT_EQ(read_float(record + R::refire_timer), 0.0f);
    EXPECT_EQ(read_u32(record + R::fire_mode), 2u);
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
}

// The toggle button stays down for six steps and the selector moves in each of them: 1, 2, 3, 0,
// 1, 2. Each move puts the side back to 0, so the 1 written beforehand is gone after the first
// step. Fire is held as well, but 5 s less six steps leaves about 4.8 s, so the cool-down never
// ends here.
TEST_F(Kind7Test, ACoolDownRunsWhileTheToggleStepsTheSelector) {
    set_up(1);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::camera_button_bindings + G::fire_mode_mask, 0x4000);
    write_u16(G::player_buttons_table, 0xC000);
    write_u16(record + R::gun_alternation, 1);
    float cool = 5.0f;
    write_float(record + R::refire_timer, cool);
    for (std::uint32_t frame = 1; frame <= 6; ++frame) {
        step();
        // Subtracts step by step as the routine does, so both sides round alike. Computing 5 -
        // frame * dt in one go could differ in the last bit and fail the exact comparison.
        cool = cool - dt;
        EXPECT_EQ(read_float(record + R::refire_timer), cool) << frame;
        EXPECT_EQ(read_u32(record + R::fire_mode), frame % 4) << frame;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u) << frame;
    }
}

// The timer is tested before it is reduced. At 0.001 it is still positive, so this step fires
// nothing, although the subtraction leaves it at about -0.032.
TEST_F(Kind7Test, AJustPositiveCoolDownFiresNothing) {
    set_up(1);
    write_u16(G::camera_button_bindings + G::fire_mask, 0x8000);
    write_u16(G::player_buttons_table, 0x8000);
    write_float(record + R::refire_timer, 0.001f);
    stand_ins.clear();
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    step();
    recorder.trace(false);
    EXPECT_EQ(read_float(record + R::refire_timer), 0.001f - dt);
    EXPECT_EQ(read_u16(record + R::gun_alternation), 0u) << "no shot: the side is kept";
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(advances(recorder.named({"ovl0_func_800F2510"})), (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
}

// The update's throttle, with the flight control held by a frozen mission
// end and the cameras held still; K and the analog value set per case.
class Kind7Update : public Kind7Test {
protected:
    // The accelerate mask 0x0004 is bit 2, so the boost comes from analog entry 2. The cases below
    // use these masks both alone and together.
    static constexpr std::uint32_t decelerate = 0x0100, accelerate = 0x0004, both = decelerate | accelerate;
    // The two values differ, so the camera test can tell whether the speed value was computed from
    // the K found in the block or from the one stored during the update.
    static constexpr float first_k = 0.75f, active_k = 1.5f;

    void SetUp() override {
        Kind7Test::SetUp();
        if (HasFatalFailure()) return;
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        write_u16(G::camera_button_bindings + G::decelerate_mask, decelerate);
        write_u16(G::camera_button_bindings + G::accelerate_mask, accelerate);
        // The factors are multiplied by K and the steps are not. With K = 2 the lowest target is 1
        // x 2 = 2, the cruise stops at 3 x 2 = 6 and the highest target is 10 x 2 = 20, while the
        // decelerate step stays 0.5.
        const std::pair<std::uint32_t, float> constants[] = {
            {K7::decelerate_step, 0.5f}, {K7::lowest_factor, 1.0f}, {K7::analog_gain, 2.0f}, {K7::cruise_factor, 3.0f},
            {K7::cruise_step, 0.25f},    {K7::highest_factor, 10.0f}, {K7::active_scale, active_k},
            {K7::camera_base, 0.5f},     {K7::camera_offset, 1.0f},   {K7::camera_span, 4.0f}, {K7::camera_distance, 12.0f}};
        for (const auto& [at, v] : constants) write_float(at, v);
        // These limit how far the speed follows its target in one update, without a factor for the
        // time step: up by at most 0.25 and down by at most 1.5.
        write_float(record + R::speed_rise, 0.25f);
        write_float(record + R::speed_fall, 1.5f);
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
    }
    // All sixteen analog entries get the same value, so the boost arrives whichever button is
    // bound, and an unbound action that read any entry would be noticed. The effect mode goes back
    // to 0 so that each call starts from the same mode.
    void update(std::uint32_t buttons, float k, float analog, float target, float speed) {
        write_u16(G::player_buttons_table, buttons);
        write_float(block + Kind7Block::speed_scale, k);
        for (std::uint32_t b = 0; b < 16; ++b) write_float(ButtonHoldCounters::at(0, b), analog);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        write_u8(CraftEffectSet::at(0) + CraftEffectSet::current_mode, 0);
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(ovl0_func_800AE514);
    }
};

struct Throttle {
    std::uint32_t buttons;
    float k, analog, target, speed, want_target, want_speed;
};

TEST_F(Kind7Update, TheThrottleScalesItsLimitsByKAndTakesTheBoost) {
    // The cruise has two different bounds. It starts on the current speed against a plain 3, so a
    // speed of 5 gets none even at K = 2. It ends on the target against 3 K, so 5.9 + 0.25 stops
    // at 6.
    const Throttle cases[] = {
        {0, 2.0f, 0.0f, 5.0f, 5.0f, 5.0f, 5.0f},                  // kept: no cruise at or above 3
        {both, 2.0f, 0.5f, 5.0f, 5.0f, 6.0f, 5.25f},             // no decelerate step; the boost; the rise
        {decelerate, 2.0f, 0.0f, 2.25f, 4.0f, 2.0f, 2.5f},       // the lowest, 1 K; the fall
        {0, 2.0f, 0.0f, 2.0f, 1.0f, 2.25f, 1.25f},               // the cruise below 3
        {0, 2.0f, 0.0f, 5.9f, 2.9f, 6.0f, 3.15f},                // the cruise's top, 3 K
        {accelerate, 2.0f, 1.0f, 19.5f, 20.0f, 20.0f, 20.0f},    // the highest, 10 K
        {decelerate, 0.5f, 0.25f, 0.25f, 0.25f, 1.0f, 0.5f},     // the boost after the lowest, 1 K
        {0, 1.0f, 0.0f, 0.5f, 0.5f, 1.25f, 0.75f},               // the lowest, then the cruise
    };
    for (const Throttle& c : cases) {
        const std::string what = "buttons " + std::to_string(c.buttons) + " K " + std::to_string(c.k) + " target " +
                                 std::to_string(c.target) + " speed " + std::to_string(c.speed);
        update(c.buttons, c.k, c.analog, c.target, c.speed);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << what;
        EXPECT_EQ(read_float(record + R::speed), c.want_speed) << what;
        // The limits used the K given by the case, and the update then stores the active scale for
        // the next one. That is why update() writes K anew before each call.
        EXPECT_EQ(read_float(block + Kind7Block::speed_scale), active_k) << what;
        // The request depends on the button and not on the boost. The case at K = 0.5 gets a boost
        // from its analog value with accelerate up, and makes no request.
        const std::vector<std::string> want = (c.buttons & accelerate) != 0 ? std::vector<std::string>{"request(0x0, 0x1, 0x0)"}
                                                                            : std::vector<std::string>{};
        EXPECT_EQ(mode_requests(rdram), want) << what;
    }
}

// An analog value of 1 would add 2 x 1 and raise the target to 7 if any entry were read. The speed
// of 5 also keeps the cruise out, so the target must stay at exactly 5.
TEST_F(Kind7Update, AnUnboundAccelerateActionAddsNoBoost) {
    write_u16(G::camera_button_bindings + G::accelerate_mask, 0);
    update(0, 2.0f, 1.0f, 5.0f, 5.0f);
    EXPECT_EQ(read_float(record + R::target_speed), 5.0f);
    EXPECT_EQ(read_float(record + R::speed), 5.0f);
}

TEST_F(Kind7Update, TheCameraTakesTheSpeedValueOfTheNewK) {
    for (bool active : {true, false}) {
        write_u16(record + R::camera_flags, active ? KindFrameConstants::active_flag : 0);
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        update(0, first_k, 0.0f, 5.0f, 5.0f);
        recorder.trace(false);
        const float k = active ? active_k : first_k;
        EXPECT_EQ(read_float(block + Kind7Block::speed_scale), k) << active;
        const std::vector<translated::testing::RecordedCall> camera = recorder.named({"func_80047084"});
        ASSERT_EQ(camera.size(), 1u) << active;
        EXPECT_EQ(camera[0].a[0], 0u);
        EXPECT_EQ(camera[0].a[1], std::bit_cast<std::uint32_t>(12.0f));
        EXPECT_EQ(camera[0].a[2], std::bit_cast<std::uint32_t>(12.0f));
        EXPECT_EQ(camera[0].a[3], S + R::matrix - R::start_block);
        // For the active pass this is 0.5 + (5 - 1.5) / 6, about 1.083. The K from before the
        // update would give 0.5 + 4.25 / 3, about 1.917, so a camera call made too early fails.
        EXPECT_EQ(std::bit_cast<float>(camera[0].words[0]), 0.5f + (5.0f - 1.0f * k) / (4.0f * k)) << active;
        EXPECT_EQ(camera[0].words[1], dt_bits);
        if (!active) {
            EXPECT_EQ(read_float(record + R::target_speed), 5.0f);
            EXPECT_TRUE(mode_requests(rdram).empty());
        }
    }
}

// The step's shots and the spare shot through the real spawner, from the
// two muzzle parts of the model's one part.
class Kind7Shots : public Kind7Test {
protected:
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t points = scratch_start + 0x3900, power_table = scratch_start + 0x3C00;
    static constexpr std::uint32_t fire = 0x8000, owner = 0x23;
    // The step's shot and the spare shot have no speed, strength or roll-off in common, so taking
    // a constant from the wrong set fails the comparison.
    static constexpr float speed = 8.5f, strength = 3.25f, rolloff = 0.625f;
    static constexpr float spare_speed = 9.5f, spare_strength = 4.25f, spare_rolloff = 0.875f;
    // The index is the side: 0 is at x = -2 and 1 at x = 2. The x value alone therefore tells
    // which muzzle a shot came from.
    const V muzzles[2] = {{-2.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}};
    ShotBench bench;

    void add_stand_ins(StandIns& s) override {
        Kind7Test::add_stand_ins(s);
        bench.add(s);
    }
    void SetUp() override {
        Kind7Test::SetUp();
        if (HasFatalFailure()) return;
        ShotBench::plant(rdram, power_table);
        // The set-up runs before the shot values are written, so nothing it stores in the record
        // can replace them.
        set_up(1);
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        write_u32(model + ModelRecord::node_index, 0);
        // The name planted in the image must match the one given to the model's point, since the
        // muzzles are looked up by name. The one name has two places, and the side picks between
        // them.
        write_cstring(K7::part_name, "mz");
        plant_named_point(instance, model, points, 0, "mz", {muzzles[0], muzzles[1]});
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_u16(record + R::owner_task, owner);
        write_float(record + R::shot_parameter, 1.0f);
        write_float(record + R::refire_interval, 0.5f);
        const std::pair<std::uint32_t, float> constants[] = {
            {K7::shot_speed, speed},             {K7::shot_strength, strength},             {K7::shot_sound_rolloff, rolloff},
            {K7::spare_shot_speed, spare_speed}, {K7::spare_shot_strength, spare_strength}, {K7::spare_shot_rolloff, spare_rolloff}};
        for (const auto& [at, v] : constants) write_float(at, v);
        end(create(35, 2));
        keep_heap_use();
    }
    // The shots' tasks are ended through the fixture's end() while the base fixture is still up,
    // so this must come before the base TearDown().
    void TearDown() override {
        bench.end_all([this](std::uint32_t h) { end(h); });
        Kind7Test::TearDown();
    }
    // One shot as the spawner and its message left it, and its sound.
    void expect_shot(const SpawnedShot& s, const translated::testing::RecordedCall& sound, std::uint32_t side, float shot_speed,
                     float shot_strength, float sound_rolloff, const std::string& what) const {
        EXPECT_EQ(s.type_code, K7::shot_type) << what;
        EXPECT_EQ(s.owner, owner) << what;
        EXPECT_EQ(s.light, K7::shot_light) << what;
        EXPECT_EQ(s.speed, shot_speed) << what;
        EXPECT_EQ(s.from.x, muzzles[side].x) << what;
        EXPECT_EQ(s.from.z, muzzles[side].z) << what;
        // A shot's strength does not travel with the spawn but in one message sent after it. The
        // assertion leaves this helper if there is none, before messages[0] is read.
        ASSERT_EQ(s.messages.size(), 1u) << what;
        EXPECT_EQ(s.messages[0].first, K7::shot_message) << what;
        EXPECT_EQ(record_u16(s.messages[0].second, ProjectileCommand::sub_code), ProjectileCommand::strength) << what;
        EXPECT_EQ(record_float(s.messages[0].second, ProjectileCommand::value), shot_strength) << what;
        EXPECT_EQ(sound.at_a1[0], muzzles[side].x) << what;
        EXPECT_EQ(sound.a[2], S + R::velocity - R::start_block) << what;
        EXPECT_EQ(sound.a[3], K7::sound_distance_bits) << what;
        const std::uint32_t words[] = {std::bit_cast<std::uint32_t>(sound_rolloff), 0, K7::sound, K7::sound_volume, K7::sound_pan};
        for (int w = 0; w < 5; ++w) EXPECT_EQ(sound.words[w], words[w]) << what << " word " << w;
    }
};

// The counter picks the side and flips after the shot, so frames 0 to 3 fire from sides 0, 1, 0, 1
// and leave 1, 0, 1, 0 behind.
TEST_F(Kind7Shots, AZeroCoolDownFiresFromThePartsInTurn) {
    write_u16(G::player_buttons_table, fire);
    for (std::uint32_t frame = 0; frame < 4; ++frame) {
        const std::string what = "frame " + std::to_string(frame);
        // The shot before set the timer to 0.5, which would hold back the next one, so it is put
        // back to 0 for each frame.
        write_float(record + R::refire_timer, 0.0f);
        bench.shots.clear();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        step();
        recorder.trace(false);
        const std::vector<translated::testing::RecordedCall> sounds = recorder.named({"func_800864BC"});
        ASSERT_EQ(bench.shots.size(), 1u) << what;
        ASSERT_EQ(sounds.size(), 1u) << what;
        expect_shot(bench.shots[0], sounds[0], frame & 1, speed, strength, rolloff, what);
        EXPECT_EQ(read_float(record + R::refire_timer), 0.5f) << what;
        EXPECT_EQ(read_u16(record + R::gun_alternation), (frame + 1) & 1) << what;
    }
}

// Guns 2 and 3 fire from the same muzzles as 0 and 1. No button is down and the timer is not
// touched here, so this shot depends on neither of the step's gates.
TEST_F(Kind7Shots, TheSpareShotUsesBitZeroOfTheGunNumberAndItsOwnConstants) {
    for (std::uint32_t gun : {0u, 1u, 2u, 3u}) {
        const std::string what = "gun " + std::to_string(gun);
        bench.shots.clear();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        set_args({block, gun});
        call_game_at(0x800AEFF8);
        recorder.trace(false);
        const std::vector<translated::testing::RecordedCall> sounds = recorder.named({"func_800864BC"});
        ASSERT_EQ(bench.shots.size(), 1u) << what;
        ASSERT_EQ(sounds.size(), 1u) << what;
        expect_shot(bench.shots[0], sounds[0], gun & 1, spare_speed, spare_strength, spare_rolloff, what);
    }
}

}  // namespace
