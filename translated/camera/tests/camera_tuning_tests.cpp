// The chase cameras' per-player tuning: distances by mode, the centring ramp
// with its cap and floor, camera set 8, and the offsets drawn toward the
// watched axis by the ramp.
#include "camera/tests/camera_fixture.h"

namespace {

using namespace camera_test;

// Tests func_80047084 on preset cameras prepared by chaser. Distances d1 and d0 are the two it
// chooses between by mode, g multiplies the base speed to give the gain, and r is the amount the
// centring ramp moves in one call.
class Tuning : public CameraTest {
protected:
    static constexpr std::uint32_t watched = ObjectStateRecord::address + ObjectStateRecord::matrix;
    static constexpr float d1 = 120.0f, d0 = 80.0f, g = 1.5f, r = 0.25f;

    // In-use flag, chase kind and target are the three conditions for a camera to be tuned. The
    // offset copies are the unchanged originals from which the working offsets are computed.
    std::uint32_t chaser(std::uint32_t slot, std::uint32_t mode) {
        const std::uint32_t c = preset(slot);
        set_flags(c, CameraRecord::flag_in_use);
        set_kind(c, CameraRecord::kind_chase, mode);
        write_u32(c + CameraRecord::target, watched);
        set_field(c, CameraRecord::base_speed, 10.0f);
        set_vec(c + CameraRecord::offset_copy, {8, -4, 30});
        set_vec(c + CameraRecord::target_offset_copy, {-2, 6, 9});
        return c;
    }
    void tune() {
        set_args({0, bits(d1), bits(d0), watched});
        set_stack_arg(0, bits(g));
        set_stack_arg(1, bits(r));
        call(func_80047084);
    }
    // This only stores the buttons. They take effect at the next tune and stay held until another
    // press.
    void press(std::uint32_t buttons) { write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, static_cast<std::uint16_t>(buttons)); }
    void centring_enabled() { write_u32(CameraGlobals::option_words, option_centring); }
};

TEST_F(Tuning, DistancesFollowTheMode) {
    const std::uint32_t a = chaser(0, 2), b = chaser(1, 3), c = chaser(2, 1);
    tune();
    EXPECT_EQ(field(a, CameraRecord::distance), d0 / D::mode2_distance_divisor);
    EXPECT_EQ(field(b, CameraRecord::distance), d0);
    EXPECT_EQ(field(c, CameraRecord::distance), d1);
    // 1.5 times the base speed of 10 gives 15.
    EXPECT_EQ(field(c, CameraRecord::gain), g * 10.0f);
    EXPECT_EQ(field(a, CameraRecord::gain), 0.0f) << "only the other modes take the gain";
}

// Each camera fails one condition: a has another kind, b a target four bytes past the matrix, and
// c is not in use. The option and the button are on, so a camera wrongly accepted would also have
// its ramp changed.
TEST_F(Tuning, CamerasThatAreNotChasersOfTheMatrixKeepEveryValue) {
    const std::uint32_t a = chaser(0, 1), b = chaser(1, 1), c = chaser(2, 1);
    set_kind(a, CameraRecord::kind_offset, 1);
    write_u32(b + CameraRecord::target, watched + 4);
    set_flags(c, 0);
    const auto before = read_bytes(PresetCameraBank::address, 3 * CameraRecord::size);
    centring_enabled();
    press(D::alternate_mask);
    tune();
    EXPECT_EQ(read_bytes(PresetCameraBank::address, 3 * CameraRecord::size), before);
}

TEST_F(Tuning, HeldTheRampStopsAtTheCapReleasedItFallsToExactlyZero) {
    const std::uint32_t c = chaser(1, 1);
    centring_enabled();
    press(D::alternate_mask);
    // Five steps of 0.25 would reach 1.25 without the cap.
    for (int k = 0; k < 5; ++k) tune();
    EXPECT_EQ(field(c, CameraRecord::centring_ramp), D::ramp_cap);
    const float keep = 1.0f - D::ramp_cap;
    // x and y shrink by the ramp and z is kept; at a ramp of 0.5, an x of 8 would become 4. The
    // result is the same after five calls as after one at that ramp, because it starts from the
    // copy and not from the last offset.
    EXPECT_FLOAT_EQ(field(c, CameraRecord::offset), 8 * keep);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::offset + 4), -4 * keep);
    EXPECT_EQ(field(c, CameraRecord::offset + 8), 30.0f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::target_offset), -2 * keep);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::target_offset + 4), 6 * keep);
    EXPECT_EQ(field(c, CameraRecord::target_offset + 8), 9.0f);
    press(0);
    tune();
    EXPECT_EQ(field(c, CameraRecord::centring_ramp), D::ramp_cap - r);
    // Two more steps are enough to pass zero, so the floor has to hold the ramp there. At exactly
    // zero the offsets equal their copies again.
    tune();
    tune();
    EXPECT_EQ(field(c, CameraRecord::centring_ramp), 0.0f);
    EXPECT_EQ(vec(c + CameraRecord::offset), glm::dvec3(8, -4, 30));
    EXPECT_EQ(vec(c + CameraRecord::target_offset), glm::dvec3(-2, 6, 9));
}

// Each round removes one condition: the option, then the player's flag, then an ordinary current
// camera. The button is held, yet the ramp falls from 0.5 to 0.25, so a missing condition acts
// like a release.
TEST_F(Tuning, TheRampDoesNotGrowWithoutTheOptionTheFlagOrWithASpecialCamera) {
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t c = chaser(1, 1);
        set_field(c, CameraRecord::centring_ramp, 0.5f);
        write_u32(CameraGlobals::option_words, k == 0 ? 0 : option_centring);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, k == 1 ? ObjectStateRecord::camera_buttons_held_off : 0);
        // The current camera may be c itself. Its in-use flag must then survive, or c would be
        // skipped and its ramp would stay at 0.5.
        set_flags(current(), (k == 2 ? CameraRecord::flag_special : 0) | (current() == c ? CameraRecord::flag_in_use : 0));
        press(D::alternate_mask);
        tune();
        EXPECT_EQ(field(c, CameraRecord::centring_ramp), 0.25f) << k;
    }
}

TEST_F(Tuning, CameraSetEightShortensTheFirstTwoSlotsWhileCentring) {
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 8);
    const std::uint32_t a = chaser(0, 3), b = chaser(1, 1), c = chaser(2, 3);
    press(D::alternate_mask);
    tune();
    EXPECT_EQ(field(a, CameraRecord::distance), d0 * D::set8_distance_scale);
    // b is in mode 1 and would normally get d1. While centring it is shortened from d0, like slot
    // 0.
    EXPECT_EQ(field(b, CameraRecord::distance), d0 * D::set8_distance_scale);
    EXPECT_EQ(field(c, CameraRecord::distance), d0) << "slot 2 is not shortened";
    // Either of these buttons held as well cancels the shortening but not the choice of d0, so
    // both slots return to 80. Only letting go of everything gives b its 120 back.
    for (std::uint32_t other : {D::distance_mask_a, D::distance_mask_b}) {
        press(D::alternate_mask | other);
        tune();
        EXPECT_EQ(field(a, CameraRecord::distance), d0);
        EXPECT_EQ(field(b, CameraRecord::distance), d0);
    }
    press(0);
    tune();
    EXPECT_EQ(field(b, CameraRecord::distance), d1);
}

TEST_F(Tuning, NothingHappensWhileHeldOrWhileEitherFreeCameraByteIsSet) {
    const std::uint32_t c = chaser(1, 1);
    // The three bytes are set one at a time and cleared again, so that each is shown to stop the
    // tuning by itself. A call that went ahead would give this camera distance 120 and gain 15.
    for (std::uint32_t a : {CameraGlobals::camera_hold_flag, CameraGlobals::free_camera_bytes, CameraGlobals::free_camera_bytes + 1}) {
        write_u8(a, 1);
        const auto before = read_bytes(c, CameraRecord::size);
        tune();
        EXPECT_EQ(read_bytes(c, CameraRecord::size), before) << std::hex << a;
        write_u8(a, 0);
    }
}

}  // namespace
