// The switches of a view's camera: a blend's start, the camera buttons
// with their order and their exceptions, the return from the first-person
// camera, and the loading of a camera set into the preset cameras.
#include <gtest/gtest.h>

#include "camera/tests/camera_fixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace {

using namespace camera_test;

constexpr std::uint32_t player = ObjectStateRecord::address;

// Base for the switching tests. SetUp gives the player and each preset slot values that can be
// told apart, press runs the button handler once, and expect_blend checks the whole state of a
// blend that has just started.
class Switching : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        write_u8(player + ObjectStateRecord::active, 1);
        // The handler needs both: the Ignore cases show that an inactive player, or flags without
        // the allowed bit, make it drop the press.
        write_u16(player + ObjectStateRecord::camera_flags, ObjectStateRecord::camera_buttons_allowed);
        player_matrix = glm::translate(glm::dmat4(1), glm::dvec3(300.5, -42.25, 1250)) * glm::eulerAngleYXZ(0.6, -0.2, 0.1);
        set_matrix(player + ObjectStateRecord::matrix, glm::dmat3(player_matrix), glm::dvec3(player_matrix[3]));
        // Each camera its own matrix and speeds, so that a copy shows.
        for (std::uint32_t k = 0; k < PresetCameraBank::count; ++k) {
            // Slot 3, for example, sits at (30, -15, 103), turned by 0.3 radians.
            const glm::dmat4 m = glm::translate(glm::dmat4(1), glm::dvec3(10.0 * k, -5.0 * k, 100 + k)) * glm::eulerAngleY(0.1 * k);
            set_matrix(preset(k) + CameraRecord::matrix, glm::dmat3(m), glm::dvec3(m[3]));
            // The position is one unit off the matrix's translation on each axis, so a test can
            // tell which of the two was copied.
            set_vec(preset(k) + CameraRecord::position, glm::dvec3(m[3]) + glm::dvec3(1));
            set_vec(preset(k) + CameraRecord::angles, glm::dvec3(0.1 * k, 0.2, 0.3));
            // Slot k gets base speed 2 + k, which is where the 6.0 expected of slot 4 in the blend
            // test comes from.
            set_field(preset(k), CameraRecord::base_speed, 2.0f + float(k));
        }
        write_u32(CameraGlobals::mission_event_flags, 0);
        // The extra bit 0x1 shows whether clearing the first-person choice leaves the other
        // mission flags alone.
        write_u32(mission_flags, 0x1);
        stand_ins.clear();
    }

    // The buttons stay in the table after the call, and one press is one run of the handler. Tests
    // that press twice set up the current camera again where they need a particular one.
    void press(std::uint32_t buttons) {
        write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, buttons);
        set_args({});
        call(func_800475C0);
    }
    std::uint32_t choice() const { return read_u32(player + ObjectStateRecord::camera_choice); }
    void choose(std::uint32_t slot) { write_u32(player + ObjectStateRecord::camera_choice, slot); }
    bool first_person_bit() const { return (read_u32(mission_flags) & CameraGlobals::first_person_chosen) != 0; }

    // A blend runs on view 0's blend camera from `from` to `to`.
    void expect_blend(std::uint32_t from, std::uint32_t to, std::uint32_t target, float duration, float delay) {
        // During a blend the view's current camera is special slot 0, not the destination. The two
        // ends are held in it by address.
        const std::uint32_t b = special(0);
        EXPECT_EQ(current(), b);
        EXPECT_EQ(read_u16(b + CameraRecord::kind), CameraRecord::kind_blend);
        EXPECT_EQ(read_u32(b + CameraRecord::blend_source), from);
        EXPECT_EQ(read_u32(b + CameraRecord::blend_destination), to);
        EXPECT_EQ(read_u32(b + CameraRecord::target), target);
        EXPECT_EQ(field(b, CameraRecord::blend_duration), duration);
        EXPECT_EQ(field(b, CameraRecord::blend_delay), delay);
    }

    glm::dmat4 player_matrix;
};

// ---- the blend ----

TEST_F(Switching, ABlendFromACameraToItselfChangesNothing) {
    // The snapshot runs from the first preset up to SpecialCameraBank::at(1, 0), so a stray write
    // to any record in between is noticed.
    const std::vector<std::uint8_t> banks = read_bytes(PresetCameraBank::address, SpecialCameraBank::at(1, 0) - PresetCameraBank::address);
    const std::vector<std::uint8_t> views = read_bytes(view, CameraViewRecord::size);
    set_args({0, preset(3), preset(3), player + ObjectStateRecord::matrix});
    // The first four arguments take the registers, so duration and delay travel on the stack, in
    // that order.
    set_stack_arg(0, bits(1.0f));
    set_stack_arg(1, bits(0.5f));
    call(func_8004A8C4);
    EXPECT_EQ(read_bytes(PresetCameraBank::address, banks.size()), banks);
    EXPECT_EQ(read_bytes(view, CameraViewRecord::size), views);
    EXPECT_FALSE(published());
}

TEST_F(Switching, ABlendStartsOnTheBlendCameraFromTheSourcesPlace) {
    // The target is deliberately not the player's matrix, so the check shows that the argument
    // itself is stored.
    set_args({0, preset(1), preset(4), 0x80601000u});
    set_stack_arg(0, bits(1.25f));
    set_stack_arg(1, bits(0.5f));
    call(func_8004A8C4);
    expect_blend(preset(1), preset(4), 0x80601000u, 1.25f, 0.5f);
    const std::uint32_t b = special(0);
    EXPECT_EQ(field(b, CameraRecord::blend_elapsed), 0.0f);
    EXPECT_NE(read_u16(b + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    // 48 bytes are the twelve floats of a matrix: nine for the rotation and three for the
    // translation.
    EXPECT_EQ(read_bytes(b + CameraRecord::matrix, 48), read_bytes(preset(1) + CameraRecord::matrix, 48));
    EXPECT_EQ(vec(b + CameraRecord::position), vec(preset(1) + CameraRecord::position));
    EXPECT_EQ(vec(b + CameraRecord::angles), vec(preset(1) + CameraRecord::angles));
    for (std::uint32_t c : {preset(1), preset(4)}) EXPECT_NE(read_u16(c + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    // The destination starts where the source is, at its base speed.
    EXPECT_EQ(read_bytes(preset(4) + CameraRecord::matrix, 48), read_bytes(preset(1) + CameraRecord::matrix, 48));
    // The destination takes the source's translation (10, -5, 101) and not its position (11, -4,
    // 102), while the blend camera above takes the position.
    EXPECT_EQ(vec(preset(4) + CameraRecord::position), vec(preset(1) + CameraRecord::translation));
    EXPECT_EQ(field(preset(4), CameraRecord::speed), 6.0f);
    EXPECT_EQ(field(preset(4), CameraRecord::gain), 6.0f);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(published());
}

// ---- the buttons ----

struct CycleCase {
    const char* name;
    std::uint32_t mission, from;
    bool blends;        // else a direct switch
    std::uint32_t to;   // preset slot
    // Zero for a direct switch, where it is not compared.
    float duration;
};
// GoogleTest finds this overload through the argument's type and prints the case's name in a
// failure instead of its raw bytes.
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class Cycle : public Switching, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(Cycle, MovesToTheNextSlotOrBackToTheFirst) {
    const CycleCase& k = GetParam();
    write_u32(CameraGlobals::game_mission_number, k.mission);
    make_current(preset(k.from));
    // The choice is 4 whichever camera is current. The case slot0 still ends at 1, so the next
    // slot is counted from the current camera and not from the recorded choice.
    choose(4);
    // Slot 0 is examined as it stands when func_80046230 is called, which shows that the player's
    // place is already in it by then.
    watch("func_80046230", preset(0));
    press(D::cycle_mask);
    EXPECT_EQ(choice(), k.to);
    if (k.blends) {
        expect_blend(preset(k.from), preset(k.to), player + ObjectStateRecord::matrix, k.duration, 0.0f);
    } else {
        EXPECT_EQ(current(), preset(k.to));
        // Slot 0 starts at the player, with the player's matrix.
        ASSERT_TRUE(watched.seen);
        // The player's matrix is kept in doubles here but in floats in the game's memory.
        // Narrowing and widening it again gives exactly the stored value, so plain equality works.
        EXPECT_EQ(watched.vec(CameraRecord::position), glm::dvec3(glm::vec3(player_matrix[3])));
        // This k counts the matrix's words and hides the case of the same name. The words are
        // compared as bits.
        for (std::uint32_t k = 0; k < 12; ++k) {
            EXPECT_EQ(watched.word(CameraRecord::matrix + 4 * k), read_u32(player + ObjectStateRecord::matrix + 4 * k)) << k;
        }
    }
}

// Slots 4 and 5 both end the round. Normally that is a direct switch to slot 0, but in mission 20
// it is a blend to slot 2 with a duration of its own. Slot 3 goes on to 4 in either mission, so
// only the end of the round depends on the mission number.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cycle,
    ::testing::Values(CycleCase{"slot0", 0, 0, true, 1, D::cycle_blend}, CycleCase{"slot2", 0, 2, true, 3, D::cycle_blend},
                      CycleCase{"slot3_to_4", 0, 3, true, 4, D::cycle_blend}, CycleCase{"slot4_to_0", 0, 4, false, 0, 0},
                      CycleCase{"slot5_to_0", 0, 5, false, 0, 0},
                      CycleCase{"mission20_slot3_to_4", 20, 3, true, 4, D::cycle_blend},
                      CycleCase{"mission20_slot4_to_2", 20, 4, true, 2, D::cycle_blend_mission20},
                      CycleCase{"mission20_slot5_to_2", 20, 5, true, 2, D::cycle_blend_mission20}),
    [](const auto& info) { return info.param.name; });

TEST_F(Switching, CycleFromTheFreeCameraModeForgetsTheFirstPersonChoice) {
    write_u32(mission_flags, 0x1 | CameraGlobals::first_person_chosen);
    write_u16(preset(1) + CameraRecord::mode, CameraRecord::mode_turn_toward);
    make_current(preset(1));
    press(D::cycle_mask);
    EXPECT_TRUE(first_person_bit()) << "mode 1 keeps it";
    write_u16(preset(2) + CameraRecord::mode, CameraRecord::mode_snap);
    // The first press has replaced the current camera, so preset 2 must be made current before the
    // second one.
    make_current(preset(2));
    press(D::cycle_mask);
    EXPECT_FALSE(first_person_bit());
    EXPECT_EQ(read_u32(mission_flags), 0x1u);
}

TEST_F(Switching, PresetThreeRecordsOneAndTheReturnFromFirstPersonBlendsToPresetOne) {
    make_current(preset(0));
    write_u32(mission_flags, 0x1 | CameraGlobals::first_person_chosen);
    press(D::preset3_mask);
    expect_blend(preset(0), preset(3), player + ObjectStateRecord::matrix, D::preset3_blend, 0.0f);
    // The blend goes to slot 3 but the recorded choice is 1. The return below reads the choice,
    // which is why it ends at slot 1 and not at the camera last shown.
    EXPECT_EQ(choice(), 1u);
    EXPECT_FALSE(first_person_bit());
    stand_ins.clear();
    set_args({0});
    call(func_800482DC);
    EXPECT_NE(read_u16(preset(5) + CameraRecord::flags) & CameraRecord::flag_left_first_person, 0u);
    // The same constant serves as duration and as delay, and the blend starts from slot 5 although
    // the view was on another camera before the call.
    expect_blend(preset(5), preset(1), player + ObjectStateRecord::matrix, D::first_person_return_blend, D::first_person_return_blend);
}

TEST_F(Switching, ReturningToTheFirstPersonCameraItselfStartsNoBlend) {
    // Slot 5 is the first-person camera itself, so source and destination of the return would be
    // the same. The view goes straight to it, and the blend camera's kind stays 0.
    choose(5);
    set_args({0});
    call(func_800482DC);
    EXPECT_EQ(current(), preset(5));
    EXPECT_EQ(read_u16(special(0) + CameraRecord::kind), 0u);
    EXPECT_FALSE(published());
}

TEST_F(Switching, TheFirstPersonButtonSwitchesOnceAndThenOnlyRefreshes) {
    // The mask lies in the high byte: its counter is that of bit 11.
    const std::uint32_t counter = ButtonHoldCounters::at(0, 11);
    make_current(preset(2));
    // Planted so that the switch can be seen to clear it: the flag is set on leaving the
    // first-person camera and removed on entering it.
    write_u16(preset(5) + CameraRecord::flags, CameraRecord::flag_left_first_person);
    press(D::first_person_mask);
    EXPECT_EQ(current(), preset(5));
    EXPECT_TRUE(first_person_bit());
    EXPECT_EQ(read_u16(preset(5) + CameraRecord::flags) & CameraRecord::flag_left_first_person, 0u);
    EXPECT_EQ(read_u32(counter), 0u);
    // Bit 10 belongs to the mask as well, since 0x0400 alone brings up this camera in the Order
    // cases, yet its counter keeps its value. One press clears one counter, not one for each bit
    // of the mask.
    EXPECT_EQ(read_u32(ButtonHoldCounters::at(0, 10)), 20u) << "only the mask's bit number";

    // Pressed again in the first-person camera: position and matrix follow
    // the player, the counter clears, and nothing else happens.
    write_u32(mission_flags, 0x1);
    write_u32(counter, 7);
    // The player moves between the presses. Without that, a refresh could not be told from values
    // left by the first press.
    const glm::dmat4 moved = glm::translate(glm::dmat4(1), glm::dvec3(-80, 15, 640)) * glm::eulerAngleY(1.1);
    set_matrix(player + ObjectStateRecord::matrix, glm::dmat3(moved), glm::dvec3(moved[3]));
    stand_ins.clear();
    // The first switch has already published the view, so the mark is removed to let the last
    // check speak for the second press alone.
    unpublish();
    press(D::first_person_mask);
    EXPECT_EQ(current(), preset(5));
    EXPECT_FALSE(first_person_bit());
    EXPECT_EQ(read_u32(counter), 0u);
    EXPECT_EQ(vec(preset(5) + CameraRecord::position), glm::dvec3(glm::vec3(moved[3])));
    EXPECT_EQ(read_bytes(preset(5) + CameraRecord::matrix, 48), read_bytes(player + ObjectStateRecord::matrix, 48));
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(published());
}

// A case expects either a direct switch, named by current_after, or a blend to blend_to. The
// unused one of the two is 0.
struct OrderCase {
    const char* name;
    std::uint32_t buttons;
    std::uint32_t current_after;  // 0: the blend camera
    std::uint32_t blend_to;
    std::uint32_t choice;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class Order : public Switching, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, TheFirstMaskThatSharesABitDecides) {
    const OrderCase& k = GetParam();
    make_current(preset(1));
    // 4 is the starting choice, so a case that expects 4 expects the press to leave the choice
    // untouched. That holds for the first-person button and for a press that matches no mask.
    choose(4);
    press(k.buttons);
    EXPECT_EQ(choice(), k.choice);
    if (k.current_after == 0) {
        // The duration is read back from the blend camera and so matches itself. This test is
        // about which button wins, and the check covers the two ends, the target and the zero
        // delay.
        expect_blend(preset(1), k.blend_to, player + ObjectStateRecord::matrix, read_float(special(0) + CameraRecord::blend_duration), 0.0f);
    } else {
        EXPECT_EQ(current(), k.current_after);
    }
}

// The order is first person, cycle, preset 0, preset 3, preset 2. In cycle_before_presets the
// camera moves from slot 1 to slot 2 by a blend, where the preset 0 button would have switched
// directly to slot 0. A mask matches when any of its bits is pressed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Order,
    ::testing::Values(OrderCase{"first_person_before_all", D::first_person_mask | D::cycle_mask | D::preset0_mask, CameraTest::preset(5), 0, 4},
                      OrderCase{"cycle_before_presets", D::cycle_mask | D::preset0_mask | D::preset2_mask, 0, CameraTest::preset(2), 2},
                      OrderCase{"preset0_before_3_and_2", D::preset0_mask | D::preset3_mask | D::preset2_mask, CameraTest::preset(0), 0, 0},
                      OrderCase{"preset3_before_2", D::preset3_mask | D::preset2_mask, 0, CameraTest::preset(3), 1},
                      OrderCase{"preset2", D::preset2_mask, 0, CameraTest::preset(2), 2},
                      OrderCase{"one_bit_of_a_two_bit_mask", 0x0400, CameraTest::preset(5), 0, 4},
                      OrderCase{"no_mask", 0x8000, CameraTest::preset(1), 0, 4}),
    [](const auto& info) { return info.param.name; });

struct IgnoreCase {
    const char* name;
    // Changes one condition after the common setup. An empty function leaves the setup as it is,
    // which is the case where the press is handled.
    std::function<void(Switching&)> plant;
    bool ignored;
};
void PrintTo(const IgnoreCase& c, std::ostream* os) { *os << c.name; }

// The plant functions are lambdas outside the class, so the members they call have to be made
// public here.
class Ignore : public Switching, public ::testing::WithParamInterface<IgnoreCase> {
public:
    using CameraTest::make_current;
    using CameraTest::set_flags;
    using CameraTest::write_u16;
    using CameraTest::write_u8;
};
// The cast holds because the plants run only from the Ignore test below, which passes itself. A
// plant called with another Switching fixture would break it.
Ignore& as(Switching& t) { return static_cast<Ignore&>(t); }

TEST_P(Ignore, TheButtonsAreHandledOnlyWhenTheCameraAndPlayerAllow) {
    const IgnoreCase& k = GetParam();
    make_current(preset(1));
    choose(3);
    if (k.plant) k.plant(*this);
    // Read after the plant, which may itself have changed the current camera.
    const std::uint32_t before = current();
    press(D::cycle_mask);
    if (k.ignored) {
        EXPECT_EQ(current(), before);
        EXPECT_EQ(choice(), 3u);
        EXPECT_TRUE(stand_ins.log().empty());
    } else {
        EXPECT_NE(current(), before);
    }
}

// Among the special cameras, slots 1 and 2 block the buttons outright, and slot 3 does so only
// with the timed-switch flag. The remaining cases keep preset 1 current and block the press
// through the player's state or a global flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ignore,
    ::testing::Values(
        IgnoreCase{"a_preset", nullptr, false},
        IgnoreCase{"orbit_slot", [](Switching& t) { as(t).make_current(CameraTest::special(1)); }, true},
        IgnoreCase{"scripted_slot", [](Switching& t) { as(t).make_current(CameraTest::special(2)); }, true},
        IgnoreCase{"tracking_slot", [](Switching& t) { as(t).make_current(CameraTest::special(3)); }, false},
        IgnoreCase{"tracking_slot_timed",
                   [](Switching& t) {
                       as(t).make_current(CameraTest::special(3));
                       as(t).set_flags(CameraTest::special(3), CameraRecord::flag_special | CameraRecord::flag_timed_switch);
                   },
                   true},
        IgnoreCase{"player_inactive", [](Switching& t) { as(t).write_u8(player + ObjectStateRecord::active, 0); }, true},
        IgnoreCase{"held_off",
                   [](Switching& t) {
                       // Both bits are set together to show that holding off overrules the
                       // permission.
                       as(t).write_u16(player + ObjectStateRecord::camera_flags,
                                       ObjectStateRecord::camera_buttons_allowed | ObjectStateRecord::camera_buttons_held_off);
                   },
                   true},
        IgnoreCase{"not_allowed", [](Switching& t) { as(t).write_u16(player + ObjectStateRecord::camera_flags, 0); }, true},
        IgnoreCase{"camera_hold", [](Switching& t) { as(t).write_u8(CameraGlobals::camera_hold_flag, 1); }, true},
        IgnoreCase{"free_camera", [](Switching& t) { as(t).write_u8(CameraGlobals::free_camera_flag, 1); }, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(Switching, CycleOnTheTrackingCameraSwitchesToTheChosenPresetWithItsPlace) {
    const glm::dmat4 m = glm::translate(glm::dmat4(1), glm::dvec3(-7, 8, 9)) * glm::eulerAngleY(0.4);
    set_matrix(special(3) + CameraRecord::matrix, glm::dmat3(m), glm::dvec3(m[3]));
    make_current(special(3));
    // On the tracking camera the button does not advance. It goes to the chosen slot, so the
    // result is 3, whereas the same press on preset 3 would give 4.
    choose(3);
    press(D::cycle_mask);
    EXPECT_EQ(current(), preset(3));
    EXPECT_EQ(choice(), 3u);
    EXPECT_EQ(vec(preset(3) + CameraRecord::position), glm::dvec3(glm::vec3(m[3]))) << "the switch copies the tracking camera's place";
}

// ---- camera sets ----

class CameraSets : public Switching {
protected:
    // 3/64, which a float holds exactly: a description value of 64 becomes 3.
    static constexpr float scale = 0.046875f;
    // Description entry k of set n, field f (0..11 over the four vectors).
    static float value(std::uint32_t n, std::uint32_t k, std::uint32_t f) { return D::set_value(n, k, f); }
    glm::dvec3 scaled(std::uint32_t n, std::uint32_t k, std::uint32_t first) const {
        // Each product is rounded to single precision before it is widened, as the stored fields
        // are, so the results can be compared for equality.
        return glm::dvec3(glm::vec3(value(n, k, first) * scale, value(n, k, first + 1) * scale, value(n, k, first + 2) * scale));
    }
    // The player's matrix applied to p, as the game's rows do it.
    glm::dvec3 through_player(glm::dvec3 p) const { return glm::dvec3(player_matrix * glm::dvec4(p, 1)); }
    void expect_near(glm::dvec3 got, glm::dvec3 want, const char* what, std::uint32_t k) {
        // The tolerance grows with the expected value: 0.001 at zero and about 0.1 at 100.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-3 * (1 + std::abs(want[i]))) << what << " slot " << k << " [" << i << "]";
    }
};

TEST_F(CameraSets, ADescriptionLoadedWithTheSetScaleGivesEveryField) {
    constexpr std::uint32_t n = 1;
    choose(5);  // back to the first-person camera: no blend moves another slot
    // The player's set is 2 while description 1 is loaded. The two numbers differ so that the
    // checks show which one each field follows: the slots use the argument, the cockpit limits the
    // player's set.
    write_u16(player + ObjectStateRecord::camera_set, 2);
    write_u8(CameraGlobals::camera_tracking_flag, 1);
    write_u16(CameraGlobals::camera_target_handle, 9);
    set_args({0, n});
    call(func_8004A6AC);
    const std::uint32_t M = player + ObjectStateRecord::matrix;
    // Slots 0 to 4 come from the description. Slot 5 is filled separately and checked after the
    // loop.
    for (std::uint32_t k = 0; k < 5; ++k) {
        const std::uint32_t c = preset(k);
        EXPECT_EQ(read_u16(c + CameraRecord::mode), D::set_mode(n, k)) << k;
        EXPECT_EQ(read_u16(c + CameraRecord::kind), D::set_kind(n, k)) << k;
        EXPECT_EQ(read_u16(c + CameraRecord::flags), D::set_flags(n, k)) << k;
        for (std::uint32_t f : {CameraRecord::gain, CameraRecord::base_speed, CameraRecord::speed}) {
            EXPECT_EQ(field(c, f), D::set_speed(n, k)) << k;
        }
        // A description's twelve values are four vectors: 0 to 2 the place, 3 to 5 the angles, 6
        // to 8 the offset and 9 to 11 the target offset.
        EXPECT_EQ(vec(c + CameraRecord::angles), scaled(n, k, 3)) << k;
        EXPECT_EQ(vec(c + CameraRecord::offset), scaled(n, k, 6)) << k;
        EXPECT_EQ(vec(c + CameraRecord::offset_copy), scaled(n, k, 6)) << k;
        EXPECT_EQ(vec(c + CameraRecord::target_offset), scaled(n, k, 9)) << k;
        EXPECT_EQ(vec(c + CameraRecord::target_offset_copy), scaled(n, k, 9)) << k;
        EXPECT_EQ(field(c, CameraRecord::roll_weight), D::roll_weight_other) << k;
        // The kind decides what the place means. Kind 0 stands at the scaled place itself, kind 1
        // at the offset carried through the player's matrix, and the others at the place carried
        // through that matrix.
        switch (D::set_kind(n, k)) {
        case 0:
            EXPECT_EQ(read_u32(c + CameraRecord::target), CameraGlobals::default_camera_target) << k;
            EXPECT_EQ(vec(c + CameraRecord::position), scaled(n, k, 0)) << k;
            EXPECT_EQ(vec(c + CameraRecord::translation), scaled(n, k, 0)) << k;
            break;
        case 1:
            EXPECT_EQ(read_u32(c + CameraRecord::anchor), M) << k;
            EXPECT_EQ(read_u32(c + CameraRecord::target), M) << k;
            EXPECT_EQ(read_u32(c + CameraRecord::angle_source), player + ObjectStateRecord::angles) << k;
            expect_near(vec(c + CameraRecord::position), through_player(scaled(n, k, 6)), "kind 1 position", k);
            break;
        default: {
            EXPECT_EQ(read_u32(c + CameraRecord::anchor), M) << k;
            EXPECT_EQ(read_u32(c + CameraRecord::target), M) << k;
            // Only mode 2 follows the player's angles here; in the other modes the pointer must be
            // zero.
            EXPECT_EQ(read_u32(c + CameraRecord::angle_source), D::set_mode(n, k) == 2 ? player + ObjectStateRecord::angles : 0u) << k;
            // These kinds scale the place by a quarter and not by the set scale, so a value of 8
            // gives 2 and not 0.375.
            const glm::dvec3 quarter(glm::vec3(value(n, k, 0) * 0.25f, value(n, k, 1) * 0.25f, value(n, k, 2) * 0.25f));
            expect_near(vec(c + CameraRecord::position), through_player(quarter), "kind 2/3 position", k);
            expect_near(vec(c + CameraRecord::translation), through_player(quarter), "kind 2/3 translation", k);
            break;
        }
        }
    }
    // Slot 5: kind 1 mode 3, the cockpit, with its limits from the table
    // row of the player's camera set.
    const std::uint32_t c5 = preset(5);
    EXPECT_EQ(read_u32(c5 + CameraRecord::target), 0u);
    // The table row is that of set 2, so the yaw limit is the base plus 0.25 and the pitch limit
    // below is the base minus 0.125.
    EXPECT_EQ(field(c5, CameraRecord::yaw_limit), D::cockpit_limits[0] + 0.125f * 2);
    EXPECT_EQ(field(c5, CameraRecord::pitch_limit), D::cockpit_limits[1] - 0.0625f * 2);
    EXPECT_EQ(field(c5, CameraRecord::pitch_maximum), D::cockpit_pitch_maximum);
    EXPECT_EQ(current(), c5);
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), 0u);
    EXPECT_EQ(read_u16(CameraGlobals::camera_target_handle), 0xFFFFu);
    EXPECT_EQ(rotation(CameraGlobals::shared_camera_matrix), glm::dmat3(1.0));
}

TEST_F(CameraSets, TheRollWeightFollowsThePlayersCameraSet) {
    const std::pair<std::uint32_t, float> cases[] = {{3, D::roll_weight_set3}, {4, D::roll_weight_set4}, {0, D::roll_weight_other},
                                                     {8, D::roll_weight_other}};
    for (const auto& [set, weight] : cases) {
        write_u16(player + ObjectStateRecord::camera_set, set);
        // The description number stays 0 throughout, so a change of weight can come only from the
        // player's set.
        set_args({0, 0});
        call(func_8004A6AC);
        for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(field(preset(k), CameraRecord::roll_weight), weight) << set << " " << k;
    }
}

TEST_F(CameraSets, TheReloadTakesThePlayersSetAndDropsTheCurrentWatchList) {
    write_u16(player + ObjectStateRecord::camera_set, 7);
    choose(2);
    make_current(preset(3));
    write_u16(preset(3) + CameraRecord::flags, CameraRecord::flag_in_use);
    // A real list is made and its number stored in the current camera, so that the reload has
    // something to release.
    const std::uint32_t list = call_v0(func_80037558, {none, create(3)});
    write_u16(preset(3) + CameraRecord::watch_list, list);
    // Taken after the list was made. Releasing the list then has to move the head of the free
    // list.
    const std::uint32_t head = free_head();
    // Only the view is passed. The set number, 7, must come from the player's state.
    set_args({0});
    call(func_8004A3B0);
    EXPECT_NE(free_head(), head) << "the list's slot is free again";
    EXPECT_EQ(read_u16(preset(0) + CameraRecord::flags), D::set_flags(7, 0));
    EXPECT_EQ(vec(preset(0) + CameraRecord::angles), scaled(7, 0, 3));
    // Chosen slot 2: the view blends from the first-person camera to it.
    EXPECT_EQ(read_u32(special(0) + CameraRecord::blend_destination), preset(2));
}

}  // namespace
