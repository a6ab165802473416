// The slots' stores of a float into a byte or a 16-bit field against the
// same expressions built for the console's processor and run under qemu:
// the lock-on gauge while arming, aiming mark A's alpha before its scale
// and after, and the charge sound's pitch value, in range and past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "mission_player_weapons/tests/mips/weapon_bytes_cases.h"
#include "mission_player_weapons/tests/modes_fixture.h"
#include "records/math_records.h"

namespace {

using namespace weapons_testing;

class Bytes : public aesk_testing::MipsReferenceTest<ModeTest> {
protected:
    Bytes() : MipsReferenceTest(QEMU_MIPS, WEAPON_BYTES_ELF, "the weapon slots' byte stores") {}
    static constexpr std::uint32_t view = scratch_start + 0x5000, draw = scratch_start + 0x5100, camera = scratch_start + 0x5200;
};

TEST_F(Bytes, TheLockOnGaugeWhileArming) {
    for (std::uint32_t i = 0; i < GAUGE_CASE_COUNT; ++i) {
        arm(0, R::mode_lock_on, 255);
        const std::uint32_t r = slot_at(0);
        write_u8(r + R::state, 1);
        write_u32(r + R::state_timer, gauge_cases[i][0]);
        write_u32(WeaponModeData::lock_arm_gauge, gauge_cases[i][1]);
        frame(true, 0, 0.0f);  // no time passes: the time left is the case's
        EXPECT_EQ(read_u8(r + R::gauge), ref("gauge" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Bytes, TheAimingMarksAlphaAndItsScale) {
    write_u32(view + view_record::selector1_objects, 0);
    write_u32(view + view_record::aspect_numerator, 320);
    write_u32(view + view_record::aspect_denominator, 240);
    write_float(view + view_record::field_of_view, 60.0f);
    for (std::uint32_t k = 0; k < 12; ++k) write_float(view + view_record::matrix + 4 * k, (k % 4 == 0 && k < 9) ? 1.0f : 0.0f);
    write_u32(draw, view);
    write_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
    write_u16(camera + CameraRecord::mode, 0);
    for (std::uint32_t a = MarkerData::width_units; a <= MarkerData::impact_height; a += 4) write_float(a, 1.0f);
    set_vector(motion, {0, 0, 10});
    for (std::uint32_t i = 0; i < ALPHA_CASE_COUNT; ++i) {
        const std::uint32_t r = slot_at(0);
        write_u8(r + R::mode, R::mode_single);
        write_u8(r + R::state, 1);
        write_u8(r + R::marks_shown, 1);
        write_u8(r + R::gauge, static_cast<std::uint8_t>(alpha_cases[i][3]));
        write_u32(MarkerData::a_base, alpha_cases[i][0]);
        write_u32(MarkerData::a_divisor, alpha_cases[i][1]);
        write_u32(MarkerData::a_scale, alpha_cases[i][2]);
        write_u32(r + R::alpha_scale, alpha_cases[i][4]);
        write_u32(view + view_record::selector1_objects, 0);
        set_args({0, draw, motion});
        call_game(ovl0_func_800EEEDC);
        EXPECT_EQ(read_u8(r + R::mark_a + N::colour + 3), ref("scaled" + std::to_string(i))) << "case " << i;
        // With the scale at 1 the byte is the alpha before its scale.
        write_float(r + R::alpha_scale, 1.0f);
        write_u32(view + view_record::selector1_objects, 0);
        set_args({0, draw, motion});
        call_game(ovl0_func_800EEEDC);
        EXPECT_EQ(read_u8(r + R::mark_a + N::colour + 3), ref("alpha" + std::to_string(i))) << "case " << i;
    }
}

TEST_F(Bytes, TheChargeSoundsPitchValue) {
    // The charge time adds nothing the pitch can hold, and the top is out of reach.
    write_float(WeaponModeData::pitch_time, 1e30f);
    write_float(WeaponModeData::pitch_top, 1e30f);
    for (std::uint32_t i = 0; i < PITCH_CASE_COUNT; ++i) {
        arm(0, R::mode_charge, 255);
        write_u8(slot_at(0) + R::state, 1);
        write_float(slot_at(0) + R::charge_time, 0.0f);
        write_u32(WeaponModeData::pitch_base, pitch_cases[i][0]);
        write_u32(WeaponModeData::pitch_scale, pitch_cases[i][1]);
        entered.clear();
        frame(true);
        const std::vector<Entered> set = calls("func_8008DD50");
        ASSERT_EQ(set.size(), 1u) << "case " << i;
        EXPECT_EQ(set[0].a[1], ref("pitch" + std::to_string(i))) << "case " << i;
    }
}

}  // namespace
