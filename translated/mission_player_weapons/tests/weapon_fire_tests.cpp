// The craft's fire per weapon mode, through the real spawner with the new
// shots' handlers logging their messages: the type, shape and parameters
// each mode spawns (the upgrade picking the second table entries), the
// order a homing shot is given, the charge shot's size, the impact shot's
// velocity, the sound, and the modes that fire nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "mission_player_weapons/tests/weapons_fixture.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/shots.h"
#include "tasks/tasks.h"

namespace {

using namespace weapons_testing;
using F = WeaponFireData;
using L = LaunchRecord;
using O = LockOrder;

// Recorded arguments are raw 32-bit words, so an expected float is turned into its bit pattern
// before it is compared with one. The comparison is then exact, without any tolerance.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Each table entry planted in game memory gets a number no other entry has, so a shot that reads
// the wrong table or the wrong upgrade entry fails by value.
struct FireValues {
    static constexpr float table[13][2] = {{1.5f, 2.5f},   {3.5f, 4.5f},   {5.5f, 6.5f},   {7.5f, 8.5f},  {9.5f, 10.5f},
                                           {11.5f, 12.5f}, {13.5f, 14.5f}, {15.5f, 16.5f}, {17.5f, 18.5f}, {19.5f, 20.5f},
                                           {21.5f, 22.5f}, {23.5f, 24.5f}, {25.5f, 26.5f}};
    // Addresses paired by position with the rows of `table`: row 6, {13.5, 14.5}, belongs to
    // F::lock_power. Reordering one array without the other would plant and expect values under
    // the wrong address.
    static constexpr std::uint32_t tables[13] = {F::single_speed, F::single_power, F::quick_speed,  F::quick_power,
                                                 F::lock_first,   F::lock_second,  F::lock_power,   F::heavy_first,
                                                 F::heavy_second, F::heavy_power,  F::spread_speed, F::spread_power,
                                                 F::impact_power};
    // `up` must be 0 or 1, since it indexes a row of two without a check. For example,
    // of(F::quick_speed, 1) finds index 2 and gives 6.5.
    static float of(std::uint32_t table, std::uint32_t up) {
        for (int i = 0; i < 13; ++i)
            if (tables[i] == table) return FireValues::table[i][up];
        // No planted entry is 0, so an address that is not in the list yields an expectation that
        // no table read can meet by accident.
        return 0.0f;
    }
};

class Fire : public WeaponTest {
protected:
    // The planted records sit at fixed distances in the scratch area, so one that grows must not
    // run into the next. The model's points, for instance, have 0x400 bytes before the power table
    // starts.
    static constexpr std::uint32_t motion = scratch_start + 0x1000;
    static constexpr std::uint32_t instance = scratch_start + 0x1200, model_record = scratch_start + 0x1300,
                                   points = scratch_start + 0x1400, power_table = scratch_start + 0x1800;
    static constexpr std::uint32_t owner = 0x21, target = 0x37;
    // Not zero, so a launch position that was never filled in cannot pass for the planted one.
    static constexpr float height = -6.0f;

    // `handler` holds the first argument the handler was called with, not the handler's address.
    // `block` is a copy of the message's record as it stood during the call.
    struct Message {
        std::uint32_t handler, message;
        std::vector<std::uint8_t> block;
    };

    // Puts one logging handler in place of three real ones. The spawner still creates the shots
    // and sends them their messages, but the shots themselves do nothing that could disturb the
    // values under test.
    void more_stand_ins(StandIns& s) override {
        const std::string why = "the fire's tests see what the new shots are told, not what they do";
        for (std::uint32_t vram : {shot_handler, ProjectileData::handler, third_spawn_handler}) {
            s.add_in_place_of_landed({"handler", vram, translated::section_main, 0, {}, {1}, {},
                                      [this](std::uint8_t* rdram, StandInRegisters& r) {
                                          const std::uint32_t message = mips::lo32(r.a(1));
                                          // A creation is noted only as a handle to end later. It
                                          // returns before the logging below, so `sent` holds just
                                          // what a shot is told after it exists.
                                          if (message == task_msg_create) {
                                              made.push_back(own_of(mips::lo32(r.a(0))));
                                              return;
                                          }
                                          // Other messages are ignored, as is everything that
                                          // arrives while TearDown ends the shots.
                                          if (message != O::message || ending) return;
                                          std::vector<std::uint8_t> block;
                                          const mips::gpr b = r.record(2, O::size);
                                          // The bytes are copied now, so later writes to that
                                          // memory cannot change what the test sees. A null record
                                          // leaves the block empty but still logs the message, and
                                          // a test that checks the block's size then fails.
                                          for (std::uint32_t k = 0; b != 0 && k < O::size; ++k)
                                              block.push_back(static_cast<std::uint8_t>(mips::lbu(rdram, b + k)));
                                          sent.push_back({mips::lo32(r.a(0)), message, block});
                                      }},
                                     why);
        }
    }
    void SetUp() override {
        WeaponTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the writes below would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        // The second entry of each table lies one float, 4 bytes, after the first. An upgraded
        // weapon is expected to read that one.
        for (int i = 0; i < 13; ++i)
            for (std::uint32_t up = 0; up < 2; ++up) write_float(FireValues::tables[i] + 4 * up, FireValues::table[i][up]);
        // Values that exist once, without an upgrade entry. The sounds run from 41 to 47 so that
        // each mode's can be told apart, and the charge numbers are exact in binary, which lets
        // the charge tests compare without a tolerance.
        const std::pair<std::uint32_t, float> values[] = {
            {F::lock_speed, 31}, {F::heavy_speed, 32}, {F::order_value, 33}, {F::lock_sound, 41}, {F::heavy_sound, 42},
            {F::impact_sound, 43}, {F::single_sound, 44}, {F::quick_sound, 45}, {F::spread_sound, 46},
            {F::charge_sound, 47}, {F::impact_forward, 3}, {F::impact_lift, 0.5f}, {F::charge_one, 1},
            {F::charge_unit, 2}, {F::charge_least, 0.25f}, {F::charge_depth, 3}, {F::charge_power_base, 0.5f},
            {F::charge_power_scale, 8}, {F::charge_speed, 9}};
        for (const auto& [a, v] : values) write_float(a, v);
        for (std::uint32_t k = 0; k < 3; ++k) write_float(F::shot_shape + 4 * k, 0.25f * (k + 1));
        // The charge offset is (0, 0, 2), a shift along one axis only, so the cockpit test can
        // read it straight from the launch position.
        for (std::uint32_t k = 0; k < 3; ++k) write_float(F::charge_offset + 4 * k, k == 2 ? 2.0f : 0.0f);
        write_cstring(F::launch_part, "gun");
        write_cstring(F::impact_part, "bomb");
        plant_model(instance, model_record, points, height, {"gun", "bomb"});
        // The zeroing comes before the fields below are set. After it the craft's forward is (0,
        // 0, 1) and its velocity (4, 0, 10).
        for (std::uint32_t k = 0; k < 12; ++k) write_float(motion + 4 * k, 0.0f);
        write_float(motion + CraftMotion::forward + 8, 1.0f);   // forward
        write_float(motion + CraftMotion::velocity + 0, 4.0f);   // velocity
        write_float(motion + CraftMotion::velocity + 8, 10.0f);
        // What the spawner reads.
        write_u32(ShotGlobals::power_table, power_table);
        // Fills 32 halfwords with the same 100, so the result does not depend on which of these
        // entries the spawner picks.
        for (std::uint32_t k = 0; k < 64; k += 2) write_u16(power_table + k, 100);
        write_u32(mission_setting_index, 0);
        write_u8(game_cutscene_active, 0);
        // Both slots start without an upgrade, a quick release or a charge, and each test sets
        // only what it is about.
        for (std::uint32_t s = 0; s < 2; ++s) {
            write_u8(slot_at(s) + R::weapon_upgraded, 0);
            write_u8(slot_at(s) + R::quick_release, 0);
            write_float(slot_at(s) + R::charge_time, 0.0f);
        }
        // The view looks through a camera that is not the cockpit's.
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::object_index, 0);
        write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        write_u16(camera + CameraRecord::mode, 0);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 0);
        // The task system's first records come from the heap and stay: a
        // task made and ended first counts them to the set-up.
        end(create(35, 2));
        // Whatever the warm-up task logged is dropped. The first entry of `made` is then the
        // test's own shot, and TearDown does not end a task that has already ended.
        made.clear();
        sent.clear();
        keep_heap_use();
    }
    // `ending` has to be set before the loop, since ending a shot can send it messages, and the
    // shots have to go before the base class tears down what they live in.
    void TearDown() override {
        // The shots made are ended, their heap data with them.
        ending = true;
        for (std::uint32_t h : made) end(h);
        WeaponTest::TearDown();
    }

    // Calls the game's function with slot, owner, motion and instance in registers and mode, part
    // and target on the stack. Calls pile up in `entered`, so a test that fires twice clears it in
    // between if it indexes from 0.
    void fire(std::uint32_t slot, std::uint32_t mode, std::uint32_t part = 0) {
        // What earlier calls left below the stack pointer.
        const std::uint32_t sp = mips::lo32(ctx.r[mips::sp]);
        // Covers 0x400 bytes, 256 words, below the stack pointer. A field the game forgets to fill
        // in a stack record then shows the poison instead of a lucky zero.
        for (std::uint32_t a = sp - 0x400; a < sp; a += 4) write_u32(a, poison_word);
        set_args({slot, owner, motion, instance});
        set_stack_arg(0, mode);
        set_stack_arg(1, part);
        // The upper half is filled with ones to show that only the low 16 bits count: 0xFFFF0037
        // goes in, and the order is expected to hold 0x0037.
        set_stack_arg(2, 0xFFFF0000u | target);
        call_game(ovl0_func_800F00CC);
    }
    // The messages the new shots were sent after their creation.
    std::vector<Message> orders() const { return sent; }
    // Fields of a copied block, in the console's byte order.
    static std::uint32_t word_of(const std::vector<std::uint8_t>& b, std::uint32_t o) {
        // The bytes are widened before the shift, since a byte of 0x80 or more moved up by 24
        // would not fit a signed int. Bytes 42 04 00 00 give 0x42040000, which is 33.0f. Nothing
        // checks the range, so the block's size must be asserted first.
        return (std::uint32_t(b[o]) << 24) | (std::uint32_t(b[o + 1]) << 16) | (std::uint32_t(b[o + 2]) << 8) | b[o + 3];
    }
    static std::uint32_t half_of(const std::vector<std::uint8_t>& b, std::uint32_t o) {
        return (std::uint32_t(b[o]) << 8) | b[o + 1];
    }

    static constexpr std::uint32_t camera = scratch_start + 0x4000;
    std::vector<std::uint32_t> made;
    std::vector<Message> sent;
    bool ending = false;
};

// One row of the expected results. A table address of 0 means that the argument is 0, `sound` is
// the number itself, and `sound_second` is the address of a float whose value is passed.
struct FireCase {
    std::uint32_t mode, up;
    std::uint32_t type;
    bool shaped;  // the shots' shape vector, else none
    std::uint32_t light;
    std::uint32_t speed_table, power_table;  // tables picked by the upgrade, or a single float
    std::uint32_t sound, sound_second;
};

// googletest prints the parameter through this operator, so a failure names the mode and upgrade
// instead of dumping bytes.
std::ostream& operator<<(std::ostream& out, const FireCase& c) { return out << "mode " << c.mode << " upgraded " << c.up; }

class FireModes : public Fire, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireModes, SpawnTheModesShotWithItsTableEntriesAndSound) {
    const FireCase& c = GetParam();
    write_u8(slot_at(0) + R::weapon_upgraded, static_cast<std::uint8_t>(c.up));
    fire(0, c.mode, 0);
    const std::vector<Entered> spawns = calls("func_80055C10");
    // Fatal, because the lines below index the first call. An empty list would otherwise be read
    // out of bounds.
    ASSERT_EQ(spawns.size(), 1u);
    const Entered& s = spawns[0];
    EXPECT_EQ(s.a[0], c.type);
    EXPECT_EQ(s.a[1], owner);
    EXPECT_EQ(s.a[3], c.shaped ? F::shot_shape : 0u);
    EXPECT_EQ(s.stack[0], c.light);
    // Lock and heavy speeds are single floats, so their word is read back whatever the upgrade is.
    // All else goes through the table: mode 3 upgraded expects a speed of 31 and a power of 14.5.
    const auto value = [&](std::uint32_t table) {
        if (table == F::lock_speed || table == F::heavy_speed) return read_u32(table);
        return table == 0 ? 0u : bits(FireValues::of(table, c.up));
    };
    EXPECT_EQ(s.stack[1], value(c.speed_table));
    EXPECT_EQ(s.stack[2], value(c.power_table));
    // The launch record holds the launch part's world position.
    EXPECT_EQ(read_float(s.a[2] + L::position + 4), height);
    const std::vector<Entered> sounds = calls("func_800864BC");
    ASSERT_EQ(sounds.size(), 1u);
    const Entered& n = sounds[0];
    EXPECT_EQ(n.a[0], 0u);
    EXPECT_EQ(n.a[1], motion);
    // The position and velocity are passed as addresses inside the motion record, so the sound
    // call is checked for pointers here and not for copied numbers.
    EXPECT_EQ(n.a[2], motion + CraftMotion::velocity);
    EXPECT_EQ(n.a[3], bits(18.0f));
    EXPECT_EQ(n.stack[0], read_u32(c.sound_second));
    EXPECT_EQ(n.stack[1], 0u);
    EXPECT_EQ(n.stack[2], c.sound);
    EXPECT_EQ(n.stack[3], 120u);
    EXPECT_EQ(n.stack[4], 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FireModes,
    ::testing::Values(FireCase{2, 0, 10, true, 1, F::single_speed, F::single_power, 69, F::single_sound},
                      FireCase{2, 1, 10, true, 1, F::single_speed, F::single_power, 69, F::single_sound},
                      FireCase{5, 0, 13, true, 1, F::quick_speed, F::quick_power, 69, F::quick_sound},
                      FireCase{5, 1, 13, true, 1, F::quick_speed, F::quick_power, 69, F::quick_sound},
                      FireCase{3, 1, 10, true, 1, F::lock_speed, F::lock_power, 69, F::lock_sound},
                      FireCase{8, 0, 13, true, 1, F::heavy_speed, F::heavy_power, 69, F::heavy_sound},
                      FireCase{8, 1, 13, true, 1, F::heavy_speed, F::heavy_power, 69, F::heavy_sound},
                      FireCase{7, 1, 14, true, 1, F::spread_speed, F::spread_power, 69, F::spread_sound},
                      FireCase{9, 0, 14, true, 1, F::spread_speed, F::spread_power, 69, F::spread_sound},
                      FireCase{4, 0, 8, false, 0, 0, F::impact_power, 70, F::impact_sound},
                      FireCase{4, 1, 8, false, 0, 0, F::impact_power, 70, F::impact_sound}));

// 0x103 has 3, a mode that fires, in its low byte, so it shows that the whole word is compared.
// The call log is not cleared between modes because it has to stay empty throughout; one failing
// mode therefore makes the later ones fail too.
TEST_F(Fire, ModesWithoutAShotSpawnAndSoundNothing) {
    for (std::uint32_t mode : {6u, 0u, 10u, 255u, 0x103u}) {
        fire(0, mode);
        EXPECT_TRUE(calls("func_80055C10").empty()) << mode;
        EXPECT_TRUE(calls("func_800864BC").empty()) << mode;
        EXPECT_TRUE(calls("func_8004FBC4").empty()) << mode;
    }
}

TEST_F(Fire, ALockedShotIsToldItsTarget) {
    write_u8(slot_at(0) + R::weapon_upgraded, 1);
    fire(0, R::mode_lock_on, 0);
    const std::vector<Message> m = orders();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, O::message);
    ASSERT_EQ(m[0].block.size(), O::size);
    EXPECT_EQ(half_of(m[0].block, O::kind), 0u);
    EXPECT_EQ(half_of(m[0].block, O::target), target);
    EXPECT_EQ(word_of(m[0].block, O::word), 0u);
    EXPECT_EQ(word_of(m[0].block, O::value), bits(33.0f));
    EXPECT_EQ(word_of(m[0].block, O::first), bits(FireValues::of(F::lock_first, 1)));
    EXPECT_EQ(word_of(m[0].block, O::second), bits(FireValues::of(F::lock_second, 1)));
    EXPECT_EQ(m[0].block[O::flag], 0u);
    std::vector<Entered> told;
    // The same function can carry other messages, so only calls with the order's number are
    // counted.
    for (const Entered& e : calls("func_80035CAC"))
        if (e.a[1] == O::message) told.push_back(e);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].a[0], made.at(0)) << "the new shot is told";
}

TEST_F(Fire, AQuickReleaseFiresTheQuickShotAndClearsItsFlag) {
    write_u8(slot_at(0) + R::quick_release, 1);
    fire(0, R::mode_lock_on, 0);
    ASSERT_EQ(calls("func_80055C10").size(), 1u);
    EXPECT_EQ(calls("func_80055C10")[0].a[0], 13u);
    EXPECT_EQ(calls("func_80055C10")[0].stack[1], bits(FireValues::of(F::quick_speed, 0)));
    EXPECT_EQ(read_u8(slot_at(0) + R::quick_release), 0u);
    EXPECT_TRUE(orders().empty());
    EXPECT_EQ(calls("func_800864BC")[0].stack[0], read_u32(F::quick_sound));
}

// The stack was poisoned before the call, so an order with all bytes 0 must have been cleared on
// purpose, including bytes that carry no field.
TEST_F(Fire, TheHomingShotsOrderIsZeroed) {
    fire(0, R::mode_homing, 0);
    const std::vector<Message> m = orders();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].block, std::vector<std::uint8_t>(O::size, 0));
}

TEST_F(Fire, SlotOneFilledIsNeverUpgraded) {
    write_u8(GamePlayState::address + GamePlayState::weapon_mode, R::mode_single);
    write_u8(GamePlayState::address + GamePlayState::weapon_uses, 5);
    // Every unlock bit is set, so a missing unlock cannot be the reason for the plain shot. Slot 1
    // still has to use the first entry, 1.5, after the fill.
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0xFFFFFFFFu);
    set_args({1});
    call_game(ovl0_func_800F0864);
    // Drops the calls made by the fill, so the counts below belong to the shot alone.
    entered.clear();
    fire(1, R::mode_single, 0);
    ASSERT_EQ(calls("func_80055C10").size(), 1u);
    EXPECT_EQ(calls("func_80055C10")[0].stack[1], bits(FireValues::of(F::single_speed, 0)));
}

TEST_F(Fire, TheLaunchPartsNameAndIndex) {
    fire(0, R::mode_single, 3);
    ASSERT_EQ(calls("func_8004FBC4").size(), 1u);
    const Entered p = calls("func_8004FBC4")[0];
    EXPECT_EQ(p.a[0], instance);
    EXPECT_EQ(p.a[1], F::launch_part);
    EXPECT_EQ(p.a[2], 3u);
    EXPECT_EQ(p.stack[0], p.a[3] + L::direction);
    EXPECT_EQ(p.stack[1], 0u);
    entered.clear();
    fire(0, R::mode_impact, 3);
    EXPECT_EQ(calls("func_8004FBC4")[0].a[1], F::impact_part);
    EXPECT_EQ(calls("func_8004FBC4")[0].a[2], 0u) << "the impact shot's part is always the first";
}

// From a craft velocity of (4, 0, 10) the throw adds 0.5 to y and 3 along the forward axis z,
// giving (4, 0.5, 13).
TEST_F(Fire, TheImpactShotGetsTheCraftsVelocityAndAThrow) {
    fire(0, R::mode_impact, 0);
    const std::uint32_t launch = calls("func_80055C10")[0].a[2];
    EXPECT_EQ(read_float(launch + L::velocity + 0), 4.0f);
    EXPECT_EQ(read_float(launch + L::velocity + 4), 0.5f);
    EXPECT_EQ(read_float(launch + L::velocity + 8), 10.0f + 3.0f);
}

struct ChargeCase {
    float charge_time;
    float size, depth, power;  // c674 x O, c67C x O, min(c680 + t, 1) x c684
};

class Charge : public Fire, public ::testing::WithParamInterface<ChargeCase> {};

// For a charge time of 0.25, t is 0.125 and the factor is held at 0.25, so the size is 0.5 and the
// depth 0.75. The power does not use that lower limit: (0.5 + 0.125) x 8 is 5.
TEST_P(Charge, TheChargeTimeSizesTheShotWithinItsLimits) {
    const ChargeCase& c = GetParam();
    write_float(slot_at(0) + R::charge_time, c.charge_time);
    fire(0, R::mode_charge, 0);
    ASSERT_EQ(calls("func_80055C10").size(), 1u);
    const Entered s = calls("func_80055C10")[0];
    EXPECT_EQ(s.a[0], 12u);
    EXPECT_EQ(read_float(s.a[3] + 0), c.size);
    EXPECT_EQ(read_float(s.a[3] + 4), c.size);
    EXPECT_EQ(read_float(s.a[3] + 8), c.depth);
    EXPECT_EQ(s.stack[0], 1u);
    EXPECT_EQ(s.stack[1], bits(9.0f));
    EXPECT_EQ(s.stack[2], bits(c.power));
    const std::vector<Entered> matrix = calls("func_800513B0");
    ASSERT_EQ(matrix.size(), 1u);
    EXPECT_EQ(matrix[0].a[0], s.a[2] + L::matrix);
    EXPECT_EQ(matrix[0].a[1], s.a[2]);
    EXPECT_EQ(matrix[0].a[2], bits(1.0f));
    // The frame the matrix is built from is the launch part's, as the named
    // point gives it (forward -z, up +y), never what the stack held before.
    const float frame[6] = {0, 0, -1, 0, 1, 0};
    // Six floats in a row are read from L::forward on, the first three being the forward vector
    // and the next three the up vector.
    for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(read_float(s.a[2] + L::forward + 4 * k), frame[k]) << k;
    const Entered n = calls("func_800864BC").at(0);
    EXPECT_EQ(n.a[3], bits(20.0f));
    EXPECT_EQ(n.stack[0], bits(47.0f));
    EXPECT_EQ(n.stack[2], 51u);
    EXPECT_EQ(n.stack[4], 60u);
}

// t = charge / 2 at most 1; O = max(0.25, t); size 2 O, depth 3 O; power (0.5 + t, at most 1) x 8.
INSTANTIATE_TEST_SUITE_P(Times, Charge,
                         ::testing::Values(ChargeCase{0.0f, 0.5f, 0.75f, 4.0f}, ChargeCase{0.25f, 0.5f, 0.75f, 5.0f},
                                           ChargeCase{1.0f, 1.0f, 1.5f, 8.0f}, ChargeCase{5.0f, 2.0f, 3.0f, 8.0f}));

// The offset needs both the cockpit camera mode and a camera set of 1. The first shot has only the
// mode and must leave from the part itself; the second has both.
TEST_F(Fire, TheCockpitsChargeShotLeavesFromTheOffsetPoint) {
    write_u16(camera + CameraRecord::mode, CameraRecord::mode_cockpit);
    fire(0, R::mode_charge, 0);
    const std::uint32_t launch = calls("func_80055C10")[0].a[2];
    EXPECT_EQ(read_float(launch + L::position + 4), height) << "no offset yet: the camera set is not 1";
    EXPECT_TRUE(calls("ovl0_func_800B8A04").empty());
    // The first shot's record has been checked by now, which matters because the second call may
    // reuse the same stack memory. Clearing the log makes index 0 the second shot.
    entered.clear();
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 1);
    // The player's frame: forward along z, up along y.
    const std::uint32_t p = ObjectStateRecord::at(0);
    // With forward on z and up on y, the offset (0, 0, 2) moves the launch point by 2 in z and
    // leaves its height alone.
    for (std::uint32_t k = 0; k < 3; ++k) {
        write_float(p + ObjectStateRecord::forward + 4 * k, k == 2 ? 1.0f : 0.0f);
        write_float(p + ObjectStateRecord::up + 4 * k, k == 1 ? 1.0f : 0.0f);
    }
    fire(0, R::mode_charge, 0);
    const std::uint32_t moved = calls("func_80055C10")[0].a[2];
    ASSERT_EQ(calls("ovl0_func_800B8A04").size(), 1u);
    EXPECT_EQ(calls("ovl0_func_800B8A04")[0].a[0], moved + L::position);
    EXPECT_EQ(calls("ovl0_func_800B8A04")[0].a[1], F::charge_offset);
    EXPECT_EQ(calls("ovl0_func_800B8A04")[0].a[2], p + ObjectStateRecord::start_block);
    EXPECT_EQ(read_float(moved + L::position + 8), 2.0f) << "two along forward";
    EXPECT_EQ(read_float(moved + L::position + 4), height);
}

}  // namespace
