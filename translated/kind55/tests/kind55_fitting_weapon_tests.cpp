// A fitting's weapon set-up by type: the block's fields, the aiming limits
// capped for every type but 4, and the fire routine installed, as the
// overlay's routines receive them.
#include <bit>

#include "aesk_testing/translated/call_recorder.h"
#include "kind55/tests/kind55_fixture.h"
#include "records/game_progress.h"
#include "records/level.h"

namespace {

using namespace kind55_test;
using P = LevelObjectRecord;
using F = FittingBlock;
using W = FittingWeaponData;

// One row of the suite: the weapon type written to the block, and the address of the fire routine
// that the set-up must pass on for that type.
struct TypeCase {
    std::uint32_t type;
    std::uint32_t routine;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.type; }

class Kind55FittingSetUp : public Kind55Test, public ::testing::WithParamInterface<TypeCase> {
protected:
    static constexpr std::uint32_t fitting = 0x80601000u, entry = 0x80601200u, mo = 0x80601400u, row_speed = 0x1234u;

    void SetUp() override {
        // The base set-up has to come first, since creating a task and writing the blocks below
        // both need its memory and task tables.
        Kind55Test::SetUp();
        self = create(40, 4);
        for (std::uint32_t a = 0; a < 0xC0; a += 4) write_u32(fitting + a, 0);
        for (std::uint32_t a = 0; a < P::fitting_entry_size; a += 4) write_u32(entry + a, 0);
        for (std::uint32_t a = 0; a < MissionObjectBlock::size; a += 4) write_u32(mo + a, 0);
        write_u32(record_of(self) + GameTaskRecord::data, fitting);
        write_u32(fitting + F::entry, entry);
        write_u32(fitting + F::body, mo);
        write_u16(mo + MissionObjectBlock::own_handle, self);
        // Index 1 selects the second word of each per-setting pair in the entry, so the loop below
        // puts the values to be found at offset 4 and the decoys at offset 0.
        write_u32(mission_setting_index, 1);
        // Setting 1's values, above the caps; setting 0's small, to show the index.
        for (std::uint32_t s = 0; s < 2; ++s) {
            write_float(entry + P::fitting_aim_a + 4 * s, s == 1 ? 50.0f : 1.0f);
            // Doubled by the planted turn scale, setting 1's rate gives the 6.0 the test expects;
            // reading setting 0 by mistake would give 2.0.
            write_float(entry + P::fitting_turn_rate + 4 * s, s == 1 ? 3.0f : 1.0f);
            write_float(entry + P::fitting_aim_b + 4 * s, s == 1 ? 60.0f : 1.0f);
            write_float(entry + P::fitting_aim_c + 4 * s, s == 1 ? 5.0f : 1.0f);
            write_float(entry + P::fitting_aim_d + 4 * s, s == 1 ? 70.0f : 1.0f);
            write_u32(entry + P::fitting_shots + 4 * s, s == 1 ? 7u : 1u);
            write_u32(entry + P::fitting_hit_points + 4 * s, s == 1 ? 90u : 10u);
        }
        write_u32(FittingTypeTable::row(GetParam().type) + FittingTypeTable::speed, row_speed);
        translated::testing::plant(rdram, {float_datum(W::turn_scale, 2.0f, "twice the entry's rate"),
                                           float_datum(W::pop, 0.75f, "the pop's start"),
                                           float_datum(W::cap_bd, 40.0f, "ranges capped at forty"),
                                           float_datum(W::cap_ac, 10.0f, "angles capped at ten"),
                                           float_datum(W::rate, 0.5f, "the weapons' rate"),
                                           float_datum(W::rate_type_4, 0.25f, "the launchers' rate")});
    }
    std::uint32_t self = 0;
};

TEST_P(Kind55FittingSetUp, FillsTheBlockAndInstallsTheTypesRoutine) {
    const TypeCase c = GetParam();
    write_u16(fitting + F::type, c.type);
    // SetUp cleared the block, so state and muzzle get nonzero values here; otherwise the zero
    // checks below would pass even if the routine stored nothing.
    write_u16(fitting + F::state, 9);
    write_u16(fitting + F::muzzle, 3);
    translated::testing::CallRecorder calls(rdram, ctx);
    calls.trace(true);
    call_v0(func_80070DF0, {record_of(self)});
    calls.trace(false);
    EXPECT_EQ(read_u16(fitting + F::state), 0u);
    EXPECT_EQ(read_u16(fitting + F::muzzle), 0u);
    EXPECT_EQ(read_float(fitting + F::turn_rate), 6.0f);
    EXPECT_EQ(read_float(fitting + F::pop), 0.75f);
    EXPECT_EQ(read_float(fitting + F::recoil), 0.0f);
    EXPECT_EQ(read_u8(mo + MissionObjectBlock::hp_is_local), 1u);
    const auto limits = calls.named({"ovl0_func_800E4374"});
    ASSERT_EQ(limits.size(), 1u);
    const bool capped = c.type != 4;
    // The first aiming limit starts at 50 and is cut to the cap of 10, except for type 4, which
    // keeps the entry's own value.
    EXPECT_EQ(std::bit_cast<float>(limits[0].a[1]), capped ? 10.0f : 50.0f);
    EXPECT_EQ(std::bit_cast<float>(limits[0].a[2]), capped ? 40.0f : 60.0f);
    // This limit shares the cap of 10 but starts at 5, below it, so it comes through unchanged for
    // every type: the cap lowers values and never raises them.
    EXPECT_EQ(std::bit_cast<float>(limits[0].a[3]), 5.0f);
    // Four arguments travel in registers, so the fourth limit, the call's fifth argument, is found
    // in the first stack slot; 70 becomes 40 when capped.
    EXPECT_EQ(std::bit_cast<float>(limits[0].stack[0]), capped ? 40.0f : 70.0f);
    const auto weapon = calls.named({"ovl0_func_800E4674"});
    ASSERT_EQ(weapon.size(), 1u);
    EXPECT_EQ(weapon[0].a[0], mo);
    // The second stack slot is the sixth argument, which carries the fire routine's address.
    EXPECT_EQ(weapon[0].stack[1], c.routine);
    // The shot count is checked for type 4 alone; 7 is setting 1's value, where setting 0 would
    // have left 1.
    if (c.type == 4) {
        EXPECT_EQ(read_u32(fitting + F::shots_left), 7u);
    }
    const auto side = calls.named({"ovl0_func_800E431C"});
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0].a[1], 1u);
}

// Type 4 is both the uncapped case and the one with a shot count, so dropping it would leave those
// branches of the test unrun.
INSTANTIATE_TEST_SUITE_P(Types, Kind55FittingSetUp,
                         ::testing::Values(TypeCase{0, 0x80071040}, TypeCase{1, 0x80071500}, TypeCase{2, 0x80071204},
                                           TypeCase{3, 0x800713C8}, TypeCase{4, 0x80071638}));

}  // namespace
