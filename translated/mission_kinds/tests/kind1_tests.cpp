// The class-1 kind's set-up: its constants, energy and cleared state, the
// turret's block, and its turret node found by name (or, when the model has
// none, left unposed with one line); its update's throttle; its step's
// gates, refire timer, fire-mode toggle and the view model's hold on a
// secondary launch in the cockpit view; the turret's aim against GLM and
// its return without a target.
#include "mission_kinds/tests/kinds_fixture.h"
#include "mission_kinds/tests/kind_geometry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_kinds/mission_kinds.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "records/camera.h"
#include "records/craft_effect_set.h"
#include "records/mission_core.h"
#include "records/mission_flight.h"
#include "records/mission_player_weapons.h"

namespace {

using namespace kinds_testing;
using K1 = Kind1Constants;

// Base fixture for the set-up, step, turret and shot tests. Its SetUp plants the constants and a
// small model in scratch memory but doesn't run the class's set-up. Each test or derived fixture
// calls set_up itself, so it can change the model or the constants first.
class Kind1Test : public CommonSetUpTest {
protected:
    // The scratch areas are fixed offsets that must not overlap. The names have 0x100 bytes before
    // the index block begins. Kind1Turret and Kind1Shots put their own areas from 0x4000 on, so a
    // new area here has to stay below that.
    static constexpr std::uint32_t block = scratch_start + 0x2000;
    static constexpr std::uint32_t instance = scratch_start + 0x3000, model = scratch_start + 0x3800;
    static constexpr std::uint32_t names = scratch_start + 0x3900, index = scratch_start + 0x3A00;
    static constexpr std::uint32_t rest = scratch_start + 0x3B00;
    // Part 0 has no name entry. name_parts numbers from 1, so "hull" is part 1 and "turret" is
    // part 2, within the count of 3.
    static constexpr std::uint32_t turret_part = 2, part_count = 3;

    void SetUp() override {
        CommonSetUpTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the writes below would go on with a fixture that isn't ready.
        if (HasFatalFailure()) return;
        for (const KindStateConstant& c : K1::handling) write_float(c.constant, constant_value(c.constant));
        // The two energies differ so that the test can tell which one the option bit chose.
        write_float(K1::energy, 30.0f);
        write_float(K1::energy_option, 45.0f);
        write_cstring(K1::turret_name, "turret");
        // A three-part instance whose part 2 is named "turret"; the node
        // index block gives each part its rest record.
        write_u32(record + R::model_instance, instance);
        write_u32(instance + ModelInstance::model, model);
        write_u16(instance + ModelInstance::flags, 0);
        write_u32(model + ModelRecord::node_index, index);
        write_u16(index + NodeIndexBlock::part_count, part_count);
        for (std::uint32_t p = 0; p < part_count; ++p)
            write_u32(index + NodeIndexBlock::entry(p) + NodeIndexBlock::node, rest + ModelTreeNode::size * p);
        write_u32(model + ModelRecord::part_names, names);
        name_parts({"hull", "turret"});
    }
    // Writes one entry after another, numbering the parts from 1. It may be called again to
    // replace the list, as the test without a turret does. Each entry is zeroed first so that no
    // letters of a longer earlier name are left behind a shorter one.
    void name_parts(const std::vector<std::string>& parts) {
        std::uint32_t e = names;
        std::uint32_t p = 1;
        for (const std::string& n : parts) {
            for (std::uint32_t c = 0; c < PartNameEntry::size; ++c) write_u8(e + c, 0);
            write_cstring(e + PartNameEntry::name, n);
            write_u8(e + PartNameEntry::part, p++);
            e += PartNameEntry::size;
        }
        // The zero byte stands where the next entry would begin and closes the list, which also
        // cuts off entries left from an earlier, longer list.
        write_u8(e, 0);
    }
    // Derives a test value from the constant's own address, so a field filled from the wrong
    // constant shows up. An address ending in 0x124 gives 292 / 8 = 36.5. The largest result is
    // 4095 / 8 = 511.875, which a float holds exactly, so the tests can compare with EXPECT_EQ.
    static float constant_value(std::uint32_t at) { return static_cast<float>(at & 0xFFF) / 8.0f; }
    // The flags end up in the record's camera_flags, as the first test checks. Kind1Step passes 1,
    // which leaves the step under player control until a test writes 0 there.
    void set_up(std::uint32_t flags) {
        set_args({block, 0, flags});
        call_game(ovl0_func_800A8C50);
    }
};

// Runs the set-up twice over a record and block filled with other values, once with the energy
// option's bit clear and once with it set. The second pass dirties the fields again, so it doesn't
// rest on the first.
TEST_F(Kind1Test, TheSetUpGivesTheClassItsConstantsAndTurret) {
    for (bool option : {false, true}) {
        write_u32(GameProgress::address + GameProgress::second_flags, option ? KindFrameConstants::option_energy_bit : 0);
        for (std::uint32_t z : kind_cleared_floats) write_float(record + z, 5.0f);
        write_u16(record + R::gun_alternation, 3);
        // Fills the block with stale words, among them the bit patterns of 1.0f and 2.0f, so that
        // the zeros and the no-target mark expected below must have been written by the set-up.
        write_words(block, {9, 0x00120000, 0x3F800000, 0x40000000, 0, 0});
        write_u32(record + R::fire_mode, 1);
        set_up(0x40);
        EXPECT_EQ(read_u16(record + R::camera_set), 1u);
        EXPECT_EQ(read_u16(record + R::camera_flags), 0x40u);
        EXPECT_EQ(read_float(record + R::energy), option ? 45.0f : 30.0f);
        EXPECT_EQ(read_float(record + R::energy_maximum), option ? 45.0f : 30.0f);
        for (const KindStateConstant& c : K1::handling)
            EXPECT_EQ(read_float(record + c.field), constant_value(c.constant)) << "field " << c.field;
        // Compares the raw bits rather than the float, so a negative zero would fail as well.
        for (std::uint32_t z : kind_cleared_floats) EXPECT_EQ(read_u32(record + z), 0u) << "field " << z;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u);
        EXPECT_EQ(read_u32(record + R::fire_mode), 1u) << "the re-set-up keeps the fire mode";
        EXPECT_EQ(read_u32(block + Kind1Block::object_index), 0u);
        EXPECT_EQ(read_u16(block + Kind1Block::target), Kind1Block::no_target);
        EXPECT_EQ(read_u32(block + Kind1Block::yaw_goal), 0u);
        EXPECT_EQ(read_u32(block + Kind1Block::yaw), 0u);
        // The node comes from the instance and the rest record from the model's index block. Both
        // must be those of part 2, so the rest address is two ModelTreeNode sizes past the start.
        EXPECT_EQ(read_u32(block + Kind1Block::turret_node), instance + ModelInstance::part(turret_part));
        EXPECT_EQ(read_u32(block + Kind1Block::turret_rest), rest + ModelTreeNode::size * turret_part);
    }
}

TEST_F(Kind1Test, AModelWithoutATurretLeavesItUnposedWithOneLine) {
    // Part 2 stays in the model under another name, so the search fails on the name and not on a
    // missing part.
    name_parts({"hull", "gun"});
    testing::internal::CaptureStdout();
    set_up(1);
    const std::string out = testing::internal::GetCapturedStdout();
    // A zero node address is how the block marks a turret that isn't posed.
    EXPECT_EQ(read_u32(block + Kind1Block::turret_node), 0u);
    EXPECT_NE(out.find("[aesk] ovl0_func_800A8C50: the model has no turret part"), std::string::npos) << out;
    // Counting line ends makes sure that the message is the whole output and isn't repeated for
    // each part searched.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// The update's throttle, with the flight control held by a frozen mission
// end and the cameras held still, so that only the kind's own work shows.
class Kind1Update : public KindTest {
protected:
    using G = CameraGlobals;
    // The time step is kept as the bits of the float because the call's argument registers are
    // filled with integer words.
    static constexpr std::uint32_t block = scratch_start + 0x2000, dt_bits = 0x3D088889;  // 1/30
    static constexpr std::uint32_t decelerate = 0x0100, accelerate = 0x0004, both = decelerate | accelerate;
    static constexpr std::uint32_t entry = CraftEffectSet::at(0);

    void SetUp() override {
        KindTest::SetUp();
        if (HasFatalFailure()) return;
        write_u32(block + Kind1Block::object_index, 0);
        write_u32(CameraGlobals::mission_end_code, mission_end_frozen);
        write_u8(G::camera_hold_flag, 1);
        // The button masks are read from the binding table, so the test plants its own bits there
        // and then holds the same bits in the buttons table.
        write_u16(G::camera_button_bindings + G::decelerate_mask, decelerate);
        write_u16(G::camera_button_bindings + G::accelerate_mask, accelerate);
        // These values are exact binary fractions, which lets the cases below compare with
        // EXPECT_EQ. The rise of 0.25 is smaller than the accelerate step and the fall of 1.5 is
        // larger than the decelerate step, so the cases can show the speed both lagging behind the
        // target and reaching it.
        write_float(K1::decelerate_step, 0.5f);
        write_float(K1::lowest_target, 2.0f);
        write_float(K1::accelerate_step, 0.75f);
        write_float(K1::highest_target, 10.0f);
        write_float(record + R::speed_rise, 0.25f);
        write_float(record + R::speed_fall, 1.5f);
    }
    // Writes the whole starting state before the call, including the effect set's mode and an
    // empty call log, so that a case doesn't inherit the target, speed or mode left by the one
    // before.
    void update(std::uint32_t buttons, float target, float speed) {
        write_u16(G::player_buttons_table, buttons);
        write_float(record + R::target_speed, target);
        write_float(record + R::speed, speed);
        write_u8(entry + CraftEffectSet::current_mode, 0);
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(ovl0_func_800A8E50);
    }
    std::vector<std::string> requests() const { return mode_requests(rdram); }
};

TEST_F(Kind1Update, TheButtonsMoveTheTargetWithinItsLimitsAndTheSpeedFollows) {
    struct Case {
        std::uint32_t buttons;
        float target, speed, want_target, want_speed;
    };
    // The steps and the speed limits count per update and aren't scaled by the time step. In the
    // fourth case 2.25 - 0.5 = 1.75 is raised to the lowest target 2.0, while the speed can drop
    // by 1.5 at most, from 4.0 to 2.5. In the last, 9.5 + 0.75 = 10.25 is cut to 10.0.
    const Case cases[] = {
        {0, 5.0f, 5.0f, 5.0f, 5.0f},               // nothing held: kept
        {decelerate, 5.0f, 5.0f, 4.5f, 4.5f},      // within the fall
        {both, 5.0f, 5.0f, 5.75f, 5.25f},          // accelerate wins; the rise limits the speed
        {decelerate, 2.25f, 4.0f, 2.0f, 2.5f},     // the lowest target; the fall limits the speed
        {0, 1.0f, 2.0f, 2.0f, 2.0f},               // below the lowest with nothing held
        {accelerate, 1.0f, 2.75f, 2.75f, 2.75f},   // raised to the lowest, then the step
        {accelerate, 9.5f, 10.0f, 10.0f, 10.0f},   // the highest target
    };
    for (const Case& c : cases) {
        write_u16(record + R::camera_flags, KindFrameConstants::active_flag);
        update(c.buttons, c.target, c.speed);
        EXPECT_EQ(read_float(record + R::target_speed), c.want_target) << "buttons " << c.buttons << " target " << c.target;
        EXPECT_EQ(read_float(record + R::speed), c.want_speed) << "buttons " << c.buttons << " target " << c.target;
        // A held accelerate button asks for mode 1 even when decelerate is held too or the target
        // is already at its highest.
        const std::vector<std::string> want = (c.buttons & accelerate) != 0 ? std::vector<std::string>{"request(0x0, 0x1, 0x0)"}
                                                                            : std::vector<std::string>{};
        EXPECT_EQ(requests(), want) << "buttons " << c.buttons;
    }
}

TEST_F(Kind1Update, WithoutPlayerControlTheThrottleIsLeftAlone) {
    write_u16(record + R::camera_flags, 0);
    // The target of 1.0 lies below the lowest target of 2.0, so even the clamp alone would change
    // it. The speed of 7.0 would fall toward the target if the throttle ran.
    update(both, 1.0f, 7.0f);
    EXPECT_EQ(read_float(record + R::target_speed), 1.0f);
    EXPECT_EQ(read_float(record + R::speed), 7.0f);
    EXPECT_TRUE(requests().empty());
}

TEST_F(Kind1Update, TheCameraUpdateRunsEveryFrameWithTheKindsDistanceAndGain) {
    write_float(K1::camera_distance, 14.0f);
    write_float(K1::camera_gain, 0.125f);
    // Runs once without and once with player control, because the camera and the flight control
    // must not depend on that flag.
    for (std::uint32_t flags : {0u, std::uint32_t{KindFrameConstants::active_flag}}) {
        write_u16(record + R::camera_flags, static_cast<std::uint16_t>(flags));
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        update(0, 5.0f, 5.0f);
        recorder.trace(false);
        const std::vector<translated::testing::RecordedCall> camera = recorder.named({"func_80047084"});
        // Asserted rather than expected, since the checks below index the first call.
        ASSERT_EQ(camera.size(), 1u) << flags;
        EXPECT_EQ(camera[0].a[0], 0u);
        EXPECT_EQ(camera[0].a[1], std::bit_cast<std::uint32_t>(14.0f));
        EXPECT_EQ(camera[0].a[2], std::bit_cast<std::uint32_t>(14.0f));
        // R's offsets count from the start of the record, so start_block is taken off to get the
        // same field as an offset from S.
        EXPECT_EQ(camera[0].a[3], S + R::matrix - R::start_block);
        // The first four arguments are in registers. The gain and the time step follow as the
        // words beyond them.
        EXPECT_EQ(camera[0].words[0], std::bit_cast<std::uint32_t>(0.125f));
        EXPECT_EQ(camera[0].words[1], dt_bits);
        EXPECT_EQ(recorder.named({"ovl0_func_800A31E0"}).size(), 1u) << "the flight control, every frame";
    }
}

// The step with no target for the turret and secondary channel 0 armed
// for one single launch; the launch word names no weapon, so the launch
// itself does nothing.
class Kind1Step : public Kind1Test {
protected:
    using G = CameraGlobals;
    using W = WeaponAimRecord;
    static constexpr std::uint32_t dt_bits = 0x3D088889;  // 1/30
    // The untouched value can't be mistaken for the hold of 0.625, so a countdown that still reads
    // -3.0 shows that nothing wrote to it.
    static constexpr float dt = 1.0f / 30.0f, hold = 0.625f, untouched = -3.0f;
    // The three actions have separate bits, so a test can hold them in any mix.
    static constexpr std::uint32_t fire = 0x8000, toggle = 0x4000, channel = 0x0010;
    std::uint32_t camera = 0, view_block = 0;

    void SetUp() override {
        Kind1Test::SetUp();
        if (HasFatalFailure()) return;
        set_up(1);
        // An end mark in the first place leaves the target search no group to look through.
        write_u16(AimTargetGroups::address, AimTargetGroups::end_mark);
        write_u16(G::camera_button_bindings + G::fire_mask, fire);
        write_u16(G::camera_button_bindings + G::fire_mode_mask, toggle);
        write_u16(G::camera_button_bindings + G::channel_zero_mask, channel);
        write_u16(G::player_buttons_table, 0);
        write_float(K1::cockpit_launch_hold, hold);
        // Channel 0 starts idle with its state at 0. A launch moves the state to 1, which is what
        // the tests read as proof that the channel ran.
        write_u32(record + R::launch_channel, W::mode_idle);
        write_u8(W::at(0) + W::mode, W::mode_single);
        write_u8(W::at(0) + W::state, 0);
        write_u8(W::at(0) + W::uses, W::uses_unlimited);
        // Keeps the address of the current camera record so that a test can switch views by
        // writing its mode. The cockpit view is the starting point because the hold on the view
        // model applies there.
        camera = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
        write_u16(camera + CameraRecord::mode, CameraRecord::mode_cockpit);
        // No view model task by default. A test that wants one stores the handle from
        // view_model_task here.
        write_u16(record + R::craft_task, none);
    }
    void step() {
        stand_ins.clear();
        set_args({block, dt_bits});
        call_game(ovl0_func_800A947C);
    }
    // The step's effect set frames.
    std::vector<std::string> stepped_advances() {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        step();
        recorder.trace(false);
        return advances(recorder.named({"ovl0_func_800F2510"}));
    }
    // A live task whose data block stands for the view model's.
    std::uint32_t view_model_task() {
        // Makes a real task so that the step finds a live record behind the handle. The data
        // block's address is kept in view_block, and the countdown gets its marker value. The
        // caller still has to store the handle in craft_task.
        const std::uint32_t h = create(5, 2);
        view_block = read_u32(record_of(h) + GameTaskRecord::data);
        write_float(view_block + ViewModelBlock::countdown, untouched);
        keep_heap_use();
        return h;
    }
    std::vector<std::string> calls() const { return stand_ins.trace(2); }
};

TEST_F(Kind1Step, WithoutPlayerControlOnlyTheTurretAndTheEngineSoundRun) {
    write_u16(record + R::camera_flags, 0);
    // Holds all three buttons, so a gate that failed to check for player control would fire, flip
    // the mode or launch.
    write_u16(G::player_buttons_table, fire | toggle | channel);
    write_float(record + R::refire_timer, 0.5f);
    write_u32(record + R::fire_mode, 1);
    write_u16(block + Kind1Block::target, 0);
    // With no target the yaw goes back toward 0 at the fall rate: 30 per second over 1/30 second
    // is 1, so 4.0 becomes 3.0.
    write_float(block + Kind1Block::yaw, 4.0f);
    write_float(K1::yaw_fall, 30.0f);
    write_u16(record + R::craft_task, static_cast<std::uint16_t>(view_model_task()));
    const std::vector<std::string> advanced = stepped_advances();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(advanced, (std::vector<std::string>{"advance(0x0, 0x3D088889)"}));
    EXPECT_EQ(read_float(record + R::refire_timer), 0.5f);
    EXPECT_EQ(read_u32(record + R::fire_mode), 1u);
    EXPECT_EQ(read_u8(W::at(0) + W::state), 0u) << "no channel ran";
    EXPECT_EQ(read_float(view_block + ViewModelBlock::countdown), untouched);
    EXPECT_EQ(read_float(block + Kind1Block::yaw), 3.0f) << "the turret turns back toward no target";
}

TEST_F(Kind1Step, ARunningRefireTimerLetsTheToggleFlipTheModeEveryHeldFrame) {
    write_u16(G::player_buttons_table, fire | toggle);
    write_u16(record + R::gun_alternation, 3);
    // The expected timer is counted down in float with the same subtraction as the step, so the
    // rounding matches and the comparison can be exact. After four frames about 4.87 is left, so
    // the held fire button shoots nothing.
    float timer = 5.0f;
    write_float(record + R::refire_timer, timer);
    for (std::uint32_t frame = 1; frame <= 4; ++frame) {
        const std::vector<std::string> advanced = stepped_advances();
        timer = timer - dt;
        EXPECT_EQ(read_float(record + R::refire_timer), timer) << frame;
        // The toggle acts on the button being held and not on a fresh press: the mode reads 1, 0,
        // 1, 0 over the four frames.
        EXPECT_EQ(read_u32(record + R::fire_mode), frame % 2) << frame;
        // The toggle also clears the gun alternation, which was 3 before the first frame.
        EXPECT_EQ(read_u16(record + R::gun_alternation), 0u) << frame;
        EXPECT_TRUE(calls().empty()) << frame;
        EXPECT_EQ(advanced, (std::vector<std::string>{"advance(0x0, 0x3D088889)"})) << frame;
    }
}

TEST_F(Kind1Step, AChannelZeroLaunchInTheCockpitHoldsTheViewModelBack) {
    write_u16(record + R::craft_task, static_cast<std::uint16_t>(view_model_task()));
    write_u16(G::player_buttons_table, channel);
    step();
    EXPECT_EQ(read_u8(W::at(0) + W::state), 1u) << "the channel launched";
    EXPECT_EQ(read_float(view_block + ViewModelBlock::countdown), hold);

    // Outside the cockpit view the view model is not drawn: nothing held.
    write_float(view_block + ViewModelBlock::countdown, untouched);
    // The state goes back to 0 so that the second launch can be seen on its own. Without this, the
    // 1 left by the first step would satisfy the check.
    write_u8(W::at(0) + W::state, 0);
    write_u16(camera + CameraRecord::mode, 0);
    step();
    EXPECT_EQ(read_u8(W::at(0) + W::state), 1u);
    EXPECT_EQ(read_float(view_block + ViewModelBlock::countdown), untouched);
}

// The craft's view model task handle as the step may find it: never made,
// ended (its slot free again), or past the slot table. Each launch runs,
// and nothing is read or written through the handle.
TEST_F(Kind1Step, AViewModelHandleNamingNoLiveTaskIsLeftAlone) {
    const std::uint32_t ended = view_model_task();
    end(ended);
    // The ended task's block stays in its page for the test to read.
    ASSERT_EQ(record_of(ended), 0u);
    // The view is still the cockpit, so the step gets as far as looking up the handle in each
    // pass. A write through the ended one would turn the countdown from -3.0 into the hold.
    for (std::uint32_t handle : {std::uint32_t{none}, ended, GameTaskSlotTable::slot_count + 5}) {
        write_u16(record + R::craft_task, static_cast<std::uint16_t>(handle));
        write_u8(W::at(0) + W::state, 0);
        write_u16(G::player_buttons_table, channel);
        const std::vector<std::string> advanced = stepped_advances();
        EXPECT_EQ(read_u8(W::at(0) + W::state), 1u) << "handle " << handle;
        EXPECT_EQ(read_float(view_block + ViewModelBlock::countdown), untouched) << "handle " << handle;
        EXPECT_TRUE(calls().empty()) << "handle " << handle;
        EXPECT_EQ(advanced, (std::vector<std::string>{"advance(0x0, 0x3D088889)"})) << "handle " << handle;
    }
}

// The turret over one candidate group: the object's frame, the turret's
// muzzle a named point on the hull (whose part matrix is the identity), the
// angles in degrees.
class Kind1Turret : public Kind1Test {
protected:
    static constexpr std::uint32_t points = scratch_start + 0x4000;
    static constexpr std::uint32_t dt_bits = 0x3D088889;  // 1/30
    static constexpr float dt = 1.0f / 30.0f, pitch_limit = 40.0f;
    static constexpr std::uint32_t hull = 1, group = 3;
    static constexpr std::uint32_t S_ = S;
    // The same muzzle point and axis are planted for the routine in SetUp. They are kept here in
    // double for the reference calculation, so the two places must change together.
    const glm::dvec3 muzzle{0.0, 0.5, 0.25}, reference_axis{1.0, 0.0, 0.0};

    void SetUp() override {
        Kind1Test::SetUp();
        if (HasFatalFailure()) return;
        plant_geometry_game_data(rdram);
        for (std::uint32_t p = 0; p < part_count; ++p) write_u32(rest + ModelTreeNode::size * p + ModelTreeNode::transform_flags, 0);
        set_up(1);
        candidate_blocks = scratch_start + 0x5000;
        // Empties each group's list, so the candidates a test adds to its one group are the ones
        // the search can find.
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) write_u16(ObjectListHeads::at(g), none);
        groups({group});
        write_float(AimTargetGroups::near_scale, 0.5f);
        write_float(AimTargetGroups::far_scale, 4.0f);
        write_float(AimTargetGroups::score_base, 1.0f);
        write_float(AimTargetGroups::score_weight, 2.0f);
        write_float(K1::turret_cosine, 0.0f);
        write_float(K1::turret_shot_speed, 1.0f);
        // Turns radians into degrees, the unit of the pitch limit, the yaw and its rates.
        write_float(K1::angle_scale, static_cast<float>(180.0 / M_PI));
        write_float(K1::pitch_limit, pitch_limit);
        // The rates up and down differ so that a test can tell which one was used.
        write_float(K1::yaw_rise, 60.0f);
        write_float(K1::yaw_fall, 30.0f);
        put(K1::yaw_reference, {1, 0, 0});
        write_cstring(K1::turret_muzzle_name, "tmz");
        plant_named_point(instance, model, points, hull, "tmz", {{0.0f, 0.5f, 0.25f}});
        const std::uint32_t camera = read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera);
        write_u16(camera + CameraRecord::mode, 0);
        frame({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    }
    void frame(V p, V f, V u) {
        put(record + R::position, p);
        put(record + R::forward, f);
        put(record + R::up, u);
    }
    // Calls the aim directly instead of through the step, so the gates for fire and launches play
    // no part.
    void turret() {
        keep_heap_use();  // the candidates' task pages
        set_args({S_, block, dt_bits});
        call_game(ovl0_func_800A90CC);
    }
    // Reads the twelve floats of the matrix through the node address in the block, so it relies on
    // the set-up having found the turret.
    std::array<float, 12> turret_matrix() const {
        std::array<float, 12> m;
        const std::uint32_t at = read_u32(block + Kind1Block::turret_node) + ModelNode::matrix;
        for (int i = 0; i < 12; ++i) m[i] = read_float(at + 4 * i);
        return m;
    }
    // The rightmost factor acts first: the turret is pitched about its x axis and then turned
    // about y. Swapping the two would tilt the pitch axis out of place whenever the yaw isn't 0.
    static glm::dmat4 turns(double pitch, double yaw) {
        const glm::dmat4 one(1.0);
        return glm::rotate(one, glm::radians(yaw), {0, 1, 0}) * glm::rotate(one, glm::radians(pitch), {1, 0, 0});
    }
};

struct Aimed {
    V position, forward, up, target;
};

TEST_F(Kind1Turret, TheYawGoalAndPitchFollowTheTargetInTheObjectsAxes) {
    // With these rates a frame may turn the turret by more than 33,000 degrees, so the yaw reaches
    // its goal at once and both can be held against the same reference.
    write_float(K1::yaw_rise, 1.0e6f);
    write_float(K1::yaw_fall, 1.0e6f);
    const float c30 = static_cast<float>(std::cos(M_PI / 6)), s30 = 0.5f;
    // In the first case the line from the muzzle is (3, -2.5, 9.75), which gives a yaw of about
    // 17.1 degrees and a pitch of about 13.8. In the fourth the pitch would be about 81.7 degrees
    // and is cut to 40.
    const Aimed cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {3, -2, 10}},        // ahead, right and below
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-4, -1, 9}},        // to the left
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 3, 10}},         // above: no pitch
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0.5f, -12, 2}},     // steep below: the pitch limit
        {{2, 1, 3}, {s30, 0, c30}, {0, 1, 0}, {6, -1, 12}},    // a turned object away from the origin
        {{-1, 4, 2}, {0, 0, 1}, {0, c30, -s30}, {1, 1, 11}},   // a pitched object
    };
    for (const Aimed& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << ", " << c.target.y << ", " << c.target.z);
        // Drops the candidate of the case before, which could otherwise win the search.
        write_u16(ObjectListHeads::at(group), none);
        frame(c.position, c.forward, c.up);
        const std::uint32_t h = candidate(group, c.target);
        write_float(block + Kind1Block::yaw, 0.0f);
        turret();
        ASSERT_EQ(read_u16(block + Kind1Block::target), h);

        // The reference: both points in the object's axes, from the muzzle.
        const glm::dvec3 f(c.forward.x, c.forward.y, c.forward.z), u(c.up.x, c.up.y, c.up.z);
        const glm::dmat4 M(glm::dvec4(glm::cross(u, f), 0), glm::dvec4(u, 0), glm::dvec4(f, 0),
                           glm::dvec4(c.position.x, c.position.y, c.position.z, 1));
        const glm::dvec3 local = glm::dvec3(glm::inverse(M) * glm::dvec4(c.target.x, c.target.y, c.target.z, 1));
        // The hull's matrix is the identity, so the planted muzzle is already a world point and
        // doesn't move with the object. It has to be brought into the object's axes just as the
        // target is.
        const glm::dvec3 from = glm::dvec3(glm::inverse(M) * glm::dvec4(muzzle, 1));
        const glm::dvec3 v = glm::normalize(local - from);
        // The direction without its height. It isn't made unit length again here, because its
        // length is the cosine of the pitch used below.
        const glm::dvec3 level(v.x, 0, v.z);
        const double yaw = glm::degrees(std::asin(glm::dot(glm::normalize(level), reference_axis)));
        // A target level with or above the muzzle gets no pitch. One below is followed down as far
        // as the limit.
        const double pitch = v.y < 0 ? std::min(glm::degrees(std::acos(glm::length(level))), double{pitch_limit}) : 0.0;
        EXPECT_NEAR(read_float(block + Kind1Block::yaw_goal), yaw, 2e-3);
        EXPECT_NEAR(read_float(block + Kind1Block::yaw), yaw, 2e-3);
        const std::array<double, 12> want = game_layout(turns(pitch, yaw));
        const std::array<float, 12> got = turret_matrix();
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "m[" << i << "]";
    }
}

TEST_F(Kind1Turret, WithoutATargetTheYawReturnsAtItsRatesAndThePitchIsNone) {
    struct Case {
        float yaw, want;
    };
    // One frame allows a fall of 1 degree or a rise of 2, so 5.0 becomes 4.0 and -5.0 becomes
    // -3.0. From 0.5 or -0.5 the full step would overshoot, so the yaw stops at 0.
    const Case cases[] = {
        {5.0f, 5.0f - dt * 30.0f},   // down at the fall rate
        {0.5f, 0.0f},                // not past the goal
        {-5.0f, -5.0f + dt * 60.0f}, // up at the rise rate
        {-0.5f, 0.0f},
        {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        write_u16(block + Kind1Block::target, 7);
        // A stale goal, which the call must replace with 0 when it finds no target.
        write_float(block + Kind1Block::yaw_goal, 9.0f);
        write_float(block + Kind1Block::yaw, c.yaw);
        turret();
        EXPECT_EQ(read_float(block + Kind1Block::yaw), c.want) << "yaw " << c.yaw;
        EXPECT_EQ(read_u32(block + Kind1Block::yaw_goal), 0u) << "yaw " << c.yaw;
        EXPECT_EQ(read_u16(block + Kind1Block::target), 7u) << "the held target stays for the next search";
        const std::array<double, 12> want = game_layout(turns(0.0, c.want));
        const std::array<float, 12> got = turret_matrix();
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "yaw " << c.yaw << " m[" << i << "]";
    }
}

// The cannon's shots through the real spawner: two muzzle points on the
// hull (whose part matrix is the identity), the shots' handler logging
// their creation.
class Kind1Shots : public Kind1Step {
protected:
    static constexpr std::uint32_t points = scratch_start + 0x4400, power_table = scratch_start + 0x4800;
    static constexpr std::uint32_t out = scratch_start + 0x4900;
    static constexpr std::uint32_t hull = 1, owner = 0x21;
    // The three speeds are all different, so a shot's speed tells which path fired it.
    static constexpr float twin_speed = 6.5f, single_speed = 5.5f, spare_speed = 7.5f, rolloff = 0.375f;
    static constexpr float twin_interval = 0.75f, single_interval = 0.25f;
    // The index is the side: side 0 is at x = -1 and side 1 at x = 1. The heights and depths
    // match, so x alone separates the two outside the cockpit.
    const V muzzles[2] = {{-1.0f, 0.25f, 2.0f}, {1.0f, 0.25f, 2.0f}};
    const V offsets[2] = {{0.0f, 0.5f, 0.25f}, {0.0f, -0.5f, 1.0f}};  // up and forward: in the object's axes
    ShotBench bench;

    void add_stand_ins(translated::testing::StandIns& s) override {
        Kind1Step::add_stand_ins(s);
        bench.add(s);
    }
    void SetUp() override {
        Kind1Step::SetUp();
        if (HasFatalFailure()) return;
        ShotBench::plant(rdram, power_table);
        write_cstring(K1::cannon_name, "cn");
        plant_named_point(instance, model, points, hull, "cn", {muzzles[0], muzzles[1]});
        for (std::uint32_t v = 0; v < 2; ++v) put(K1::cannon_offsets + K1::cannon_offset_size * v, offsets[v]);
        // The object sits at the origin with its axes along the world's, so an offset up and
        // forward is a plain addition to y and z.
        put(record + R::position, {0, 0, 0});
        put(record + R::forward, {0, 0, 1});
        put(record + R::up, {0, 1, 0});
        write_u16(record + R::owner_task, owner);
        write_float(record + R::shot_parameter, 1.0f);
        write_float(record + R::refire_interval, single_interval);
        write_float(record + R::twin_refire_interval, twin_interval);
        write_float(K1::twin_shot_speed, twin_speed);
        write_float(K1::single_shot_speed, single_speed);
        write_float(K1::spare_shot_speed, spare_speed);
        write_float(K1::shot_sound_rolloff, rolloff);
        // Kind1Step leaves the camera in the cockpit. These tests start outside it and switch
        // where the muzzle offset matters.
        write_u16(camera + CameraRecord::mode, 0);
        // The task system's first records come from the heap and stay.
        end(create(35, 2));
        keep_heap_use();
    }
    void TearDown() override {
        // Ends the tasks of the shots before the base fixture is torn down.
        bench.end_all([this](std::uint32_t h) { end(h); });
        Kind1Step::TearDown();
    }
    void expect_shot(const SpawnedShot& s, V from, float speed, const std::string& what) const {
        EXPECT_EQ(s.type_code, K1::shot_type) << what;
        EXPECT_EQ(s.owner, owner) << what;
        EXPECT_EQ(s.light, K1::shot_light) << what;
        EXPECT_EQ(s.power, 100u) << what;
        EXPECT_EQ(s.speed, speed) << what;
        EXPECT_EQ(s.from.x, from.x) << what;
        EXPECT_EQ(s.from.y, from.y) << what;
        EXPECT_EQ(s.from.z, from.z) << what;
    }
    // Adds the up and forward parts and leaves x alone, which holds for the unturned object of
    // this fixture. Side 0 goes from (-1, 0.25, 2) to (-1, 0.75, 2.25).
    static V moved(V p, V o) { return {p.x, p.y + o.y, p.z + o.z}; }
    void spare(std::uint32_t gun) {
        // No muzzle lies at -9, so an output the routine left unwritten would be noticed.
        put(out, {-9, -9, -9});
        set_args({block, gun, out});
        call_game(ovl0_func_800A9F48);
    }
};

TEST_F(Kind1Shots, TheSpareShotTakesItsPartFromBitZeroOfTheGunNumber) {
    for (bool cockpit : {false, true}) {
        write_u16(camera + CameraRecord::mode, cockpit ? CameraRecord::mode_cockpit : 0);
        for (std::uint32_t gun : {0u, 1u, 2u, 3u}) {
            const std::string what = std::string(cockpit ? "cockpit" : "outside") + " gun " + std::to_string(gun);
            bench.shots.clear();
            spare(gun);
            // Guns 2 and 3 must match 0 and 1. The side's offset is added in the cockpit view
            // alone.
            const V want = cockpit ? moved(muzzles[gun & 1], offsets[gun & 1]) : muzzles[gun & 1];
            ASSERT_EQ(bench.shots.size(), 1u) << what;
            expect_shot(bench.shots[0], want, spare_speed, what);
            const V got = get(out);
            EXPECT_EQ(got.x, want.x) << what;
            EXPECT_EQ(got.y, want.y) << what;
            EXPECT_EQ(got.z, want.z) << what;
        }
    }
}

TEST_F(Kind1Shots, TheSpareShotIsFoundByItsAddress) {
    put(out, {-9, -9, -9});
    set_args({block, 1, out});
    // Reaches the routine through its game address instead of its C++ name, so its entry in the
    // address lookup is tested too. Gun 1 must give x = 1.
    call_game_at(0x800A9F48);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(get(out).x, muzzles[1].x);
}

// One step's starting state and what it should fire. In sides, bit 0 is the side that shoots first
// and bit 1 is the twin bit.
struct Volley {
    std::uint32_t mode, sides;
    bool cockpit;
    std::vector<std::uint32_t> fired;  // the sides, in order
    std::uint32_t sides_after;
};

TEST_F(Kind1Shots, AZeroRefireTimerFiresTheModesVolleyAndItsSound) {
    // A single shot uses side bit 0, flips it and clears the twin bit: 2 fires side 0 and leaves
    // 1. A twin volley fires the side in bit 0, then the other, and flips bit 1 alone: 1 becomes
    // 3, and 2 becomes 0.
    const Volley cases[] = {
        {0, 1, false, {1}, 0},     // single shots alternate
        {0, 2, false, {0}, 1},     // the twin bit goes with a single shot
        {0, 0, true, {0}, 1},
        {1, 1, false, {1, 0}, 3},  // both sides, the twin bit flipped and the side kept
        {1, 2, true, {0, 1}, 0},
    };
    for (const Volley& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " sides " + std::to_string(c.sides) + (c.cockpit ? " cockpit" : "");
        write_u16(camera + CameraRecord::mode, c.cockpit ? CameraRecord::mode_cockpit : 0);
        write_u32(record + R::fire_mode, c.mode);
        write_u16(record + R::gun_alternation, c.sides);
        write_float(record + R::refire_timer, 0.0f);
        write_u16(G::player_buttons_table, fire);
        bench.shots.clear();
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        step();
        recorder.trace(false);
        ASSERT_EQ(bench.shots.size(), c.fired.size()) << what;
        for (std::size_t k = 0; k < c.fired.size(); ++k) {
            const std::uint32_t side = c.fired[k];
            const V want = c.cockpit ? moved(muzzles[side], offsets[side]) : muzzles[side];
            expect_shot(bench.shots[k], want, c.mode == 1 ? twin_speed : single_speed, what + " shot " + std::to_string(k));
        }
        EXPECT_EQ(read_u16(record + R::gun_alternation), c.sides_after) << what;
        // The timer holds the full interval after the step, so the time step isn't taken off in
        // the frame that fires.
        EXPECT_EQ(read_float(record + R::refire_timer), c.mode == 1 ? twin_interval : single_interval) << what;
        const std::vector<translated::testing::RecordedCall> sounds = recorder.named({"func_800864BC"});
        // A twin volley makes one sound and not one per shot.
        ASSERT_EQ(sounds.size(), 1u) << what;
        const translated::testing::RecordedCall& sound = sounds[0];
        // The sound is placed where the last shot of the volley left, which for a twin volley is
        // the second side.
        const std::uint32_t last = c.fired.back();
        const V heard = c.cockpit ? moved(muzzles[last], offsets[last]) : muzzles[last];
        EXPECT_EQ(sound.at_a1[0], heard.x) << what;
        EXPECT_EQ(sound.at_a1[1], heard.y) << what;
        EXPECT_EQ(sound.at_a1[2], heard.z) << what;
        EXPECT_EQ(sound.a[0], 0u) << what;
        EXPECT_EQ(sound.a[2], S + R::velocity - R::start_block) << what;
        EXPECT_EQ(sound.a[3], K1::sound_distance_bits) << what;
        const std::uint32_t words[] = {std::bit_cast<std::uint32_t>(rolloff), 0, K1::sound, K1::sound_volume, K1::sound_pan};
        for (int w = 0; w < 5; ++w) EXPECT_EQ(sound.words[w], words[w]) << what << " word " << w;
    }
}

TEST_F(Kind1Shots, NothingFiresWithoutTheFireButtonOrWithTimeLeft) {
    // Each pass closes one gate: a timer of 0 with no button held, then the button held with 0.001
    // left.
    for (float timer : {0.0f, 0.001f}) {
        write_float(record + R::refire_timer, timer);
        write_u16(G::player_buttons_table, timer == 0.0f ? 0 : fire);
        write_u16(record + R::gun_alternation, 1);
        bench.shots.clear();
        step();
        EXPECT_TRUE(bench.shots.empty()) << timer;
        EXPECT_EQ(read_u16(record + R::gun_alternation), 1u) << timer;
        // The timer isn't stopped at 0. From 0.001 it goes to about -0.032, and the frame that
        // takes it below 0 doesn't shoot yet. A timer already at 0 isn't counted down.
        EXPECT_EQ(read_float(record + R::refire_timer), timer == 0.0f ? 0.0f : timer - dt) << timer;
    }
}

// A NaN gives what the comparisons give: a NaN refire timer is not above
// 0, so the held fire shoots and the timer stays NaN; a NaN yaw stays NaN.
TEST_F(Kind1Shots, NaNTimersAndAnglesGiveWhatTheComparisonsGive) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    write_float(record + R::refire_timer, nan);
    write_float(block + Kind1Block::yaw, nan);
    write_u16(G::player_buttons_table, fire);
    step();
    EXPECT_EQ(bench.shots.size(), 1u);
    EXPECT_TRUE(std::isnan(read_float(record + R::refire_timer)));
    EXPECT_TRUE(std::isnan(read_float(block + Kind1Block::yaw)));
}

// One case of bad input: its name, the change it makes to the fixture, the routine to call and the
// pattern its output must match. The fixture class is named inside the function type because it is
// defined further down.
struct BadKind1 {
    const char* name;
    std::function<void(class Kind1BadInput&)> set_up;
    GeneratedFunction* function;
    const char* message;
};
// GoogleTest prints a failing parameter through this function, so the report shows the case's name
// instead of raw bytes.
void PrintTo(const BadKind1& c, std::ostream* os) { *os << c.name; }

// This address is 16 bytes before 0x80800000, the end of 8 MB of RDRAM. A record placed here
// starts inside memory and runs over the end, so a check of the first byte alone would miss it.
constexpr std::uint32_t past_rdram_end = 0x807FFFF0u;

// What the bad cases change; the step runs with the fire held and a zero
// refire timer, the spare shot for gun 0.
class Kind1BadInput : public Kind1Shots, public ::testing::WithParamInterface<BadKind1> {
public:
    // Public, like the helpers below, because the cases' lambdas change the fixture from outside
    // the class.
    std::uint32_t spare_out = out;

    void view_model_block_at(std::uint32_t at) {
        // The task is live and its data address alone is bad, so the handle passes its lookup and
        // the check on the block itself is what has to stop the step.
        const std::uint32_t h = view_model_task();
        write_u32(record_of(h) + GameTaskRecord::data, at);
        write_u16(record + R::craft_task, static_cast<std::uint16_t>(h));
    }
    void turret_node_at(std::uint32_t at) { write_u32(block + Kind1Block::turret_node, at); }
    void camera_at(std::uint32_t at) { write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, at); }
    std::vector<std::uint32_t> args(GeneratedFunction* f) const {
        if (f == ovl0_func_800A9F48) return {block, 0, spare_out};
        return {block, dt_bits};
    }
};

TEST_P(Kind1BadInput, StopsWithOneLineNamingTheRoutine) {
    // In this style the child process starts the test program again and repeats the test up to the
    // exit statement, rather than carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadKind1& c = GetParam();
    write_float(record + R::refire_timer, 0.0f);
    write_u16(G::player_buttons_table, fire);
    c.set_up(*this);
    const std::vector<std::uint32_t> a = args(c.function);
    // An exit test matches its pattern against stderr, while the message goes to stdout. The child
    // therefore redirects its output before making the call.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            for (std::size_t i = 0; i < a.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(a[i]);
            call_game(c.function);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// The line must name the routine that met the bad record, which for the turret node is the aim
// called by the step. The last case leaves 8 bytes for a 12-byte point, so x and y would fit but z
// would not. The case names become part of the test names, so they may hold letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Routines, Kind1BadInput,
    ::testing::Values(
        BadKind1{"a_view_model_block_outside_rdram", [](Kind1BadInput& t) { t.view_model_block_at(past_rdram_end); },
                 ovl0_func_800A947C, "\\[aesk\\] ovl0_func_800A947C: record outside RDRAM at 0x807FFFF0"},
        BadKind1{"a_turret_node_outside_rdram", [](Kind1BadInput& t) { t.turret_node_at(past_rdram_end); }, ovl0_func_800A947C,
                 "\\[aesk\\] ovl0_func_800A90CC: record outside RDRAM at 0x807FFFF0"},
        BadKind1{"a_camera_record_outside_rdram", [](Kind1BadInput& t) { t.camera_at(past_rdram_end + 12); }, ovl0_func_800A947C,
                 "\\[aesk\\] ovl0_func_800A947C: record outside RDRAM at 0x807FFFFC"},
        BadKind1{"a_muzzle_output_past_rdram", [](Kind1BadInput& t) { t.spare_out = past_rdram_end + 8; }, ovl0_func_800A9F48,
                 "\\[aesk\\] ovl0_func_800A9F48: record outside RDRAM at 0x807FFFF8"}),
    [](const ::testing::TestParamInfo<BadKind1>& i) { return std::string(i.param.name); });

}  // namespace
