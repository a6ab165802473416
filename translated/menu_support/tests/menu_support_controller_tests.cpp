// The held and pressed button words over the pad copies the controller
// reading leaves: presses counted once, the stick's four direction bits at
// their thresholds, input switched off and on, consumed bits, the release
// wait through the game's controller reading, and indexes past controller 3.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "frame/frame_controllers.h"
#include "menu_support/menu_support.h"
#include "menu_support/tests/menu_support_fixture.h"
#include "records/addresses.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "vantor/os_routines.h"

namespace {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;
using translated::testing::RdramSnapshot;
using W = PadButtonWords;

constexpr float k_left = -50.0f, k_right = 60.0f, k_down = -70.0f, k_up = 80.0f;
constexpr std::uint32_t input_off = ProgressRecord::address + ProgressRecord::input_off;

class Buttons : public menu_support_test::MenuSupportTest {
protected:
    // Each case starts with four answering, idle pads and input on; func_8006EA00 then clears the
    // held and pressed words, so no press from an earlier state can count.
    void SetUp() override {
        MenuSupportTest::SetUp();
        plant_scales(1.0, 1.0);
        write_u8(input_off, 0);
        for (std::uint32_t i = 0; i < port_count; ++i) set_pad(i, 0, 0, 0, 1);
        call(func_8006EA00);
    }

    // Plants the thresholds along with the scales, so a case can call it again and change nothing
    // but the scales.
    void plant_scales(double x, double y) {
        translated::testing::plant(
            rdram, {float_datum(PadStickData::left, k_left, "a stick x below it steers left"),
                    float_datum(PadStickData::right, k_right, "apart from the others, to tell them apart"),
                    float_datum(PadStickData::down, k_down, "a stick y below it steers down"),
                    float_datum(PadStickData::up, k_up, "apart from the others, to tell them apart"),
                    double_datum(PadStickData::scale_x, x, "the stick byte as it is, unless a case says"),
                    double_datum(PadStickData::scale_y, y, "the stick byte as it is, unless a case says")});
    }

    // Writes straight into the state block, as if a reading had just left it there, so poll and
    // word need no controller reading. A stick of -100 is stored as the byte 0x9C.
    void set_pad(std::uint32_t i, std::uint16_t buttons, std::int8_t x, std::int8_t y, std::uint8_t valid) {
        const std::uint32_t at = controller_state_block + PadCopy::size * i;
        write_u16(at + PadCopy::buttons, buttons);
        write_u8(at + PadCopy::stick_x, static_cast<std::uint8_t>(x));
        write_u8(at + PadCopy::stick_y, static_cast<std::uint8_t>(y));
        write_u8(at + PadCopy::valid, valid);
    }
    std::uint32_t held(std::uint32_t i) const { return read_u32(W::held + 4 * i); }
    std::uint32_t pressed(std::uint32_t i) const { return read_u32(W::pressed + 4 * i); }
    void poll() { call(func_8006E830); }
    // Works the button word out from the pad copy as it is now, with no poll before it.
    std::uint32_t word(std::uint32_t i) { return call_v0(func_8006E8A4, {i}); }
};

TEST_F(Buttons, AButtonHeldOverSeveralPollsIsPressedOnTheFirstOnly) {
    run([&] {
        set_pad(2, 0x8000, 0, 0, 1);
        poll();
        EXPECT_EQ(held(2), 0x8000u);
        EXPECT_EQ(pressed(2), 0x8000u);
        EXPECT_EQ(call_v0(func_8006EAA0, {2}), 0x8000u);
        poll();
        EXPECT_EQ(pressed(2), 0u);
        // The new word is 0x8010 and the one before it 0x8000, so 0x0010 is the one bit that was
        // not down before, and the only one that counts as pressed.
        set_pad(2, 0x8010, 0, 0, 1);
        poll();
        EXPECT_EQ(held(2), 0x8010u);
        EXPECT_EQ(pressed(2), 0x0010u);
        // Letting go of 0x8000 changes the held word but is no press.
        set_pad(2, 0x0010, 0, 0, 1);
        poll();
        EXPECT_EQ(held(2), 0x0010u);
        EXPECT_EQ(pressed(2), 0u);
        for (std::uint32_t i : {0u, 1u, 3u}) EXPECT_EQ(held(i) | pressed(i), 0u) << i;
    });
}

TEST_F(Buttons, AControllerThatDidNotAnswerStillSteersWithItsStick) {
    run([&] {
        // All button bits are set, yet status 0 drops them. The stick still counts: -100 is below
        // -50 and 100 is above 80.
        set_pad(1, 0xFFFF, -100, 100, 0);
        EXPECT_EQ(word(1), W::stick_left | W::stick_up);
        EXPECT_EQ(call_v0(func_8006EA44, {1}), 0u);
        // Status 2 shows that the test is for the value 1, not for any value other than 0.
        set_pad(1, 0xFFFF, 0, 0, 2);
        EXPECT_EQ(word(1), 0u) << "only status 1 gives buttons";
        set_pad(1, 0xFFFF, 0, 0, 1);
        EXPECT_EQ(word(1), 0xFFFFu);
        EXPECT_EQ(call_v0(func_8006EA44, {1}), 1u);
    });
}

// bits holds the direction bits expected on top of the button the test keeps down.
struct StickCase {
    std::int8_t x, y;
    std::uint32_t bits;
};

TEST_F(Buttons, StickBitsAtAndBeyondEachThreshold) {
    // A stick exactly at a threshold gives no bit and one step beyond it does: 60 is still
    // centred, 61 steers right. The last two cases take the byte's extremes, where two directions
    // come together.
    const StickCase cases[] = {
        {-50, 0, 0}, {-51, 0, W::stick_left}, {60, 0, 0}, {61, 0, W::stick_right},
        {0, -70, 0}, {0, -71, W::stick_down}, {0, 80, 0}, {0, 81, W::stick_up},
        {-128, -128, W::stick_left | W::stick_down}, {127, 127, W::stick_right | W::stick_up},
    };
    run([&] {
        for (const StickCase& c : cases) {
            set_pad(3, 0x0001, c.x, c.y, 1);
            EXPECT_EQ(word(3), 0x0001u | c.bits) << int(c.x) << ", " << int(c.y);
        }
        // NaN scales make both products NaN. With no button down the whole word has to be 0, even
        // for sticks at the extremes.
        plant_scales(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
        for (const StickCase& c : cases) {
            set_pad(3, 0, c.x, c.y, 1);
            EXPECT_EQ(word(3), 0u) << "a NaN stick compares false: " << int(c.x) << ", " << int(c.y);
        }
    });
}

TEST_F(Buttons, StickScalesInDoubleRoundedToFloat) {
    plant_scales(1.0 / 3.0, -0.7);
    run([&] {
        // The counter is an int because the loop ends at 128, a value std::int8_t cannot hold.
        for (int s = -128; s < 128; ++s) {
            // Both axes get the same byte but have different scales, so an exchange of x and y
            // would show in the results.
            set_pad(0, 0, static_cast<std::int8_t>(s), static_cast<std::int8_t>(s), 1);
            call_v0(func_8006EBB8, {0});
            // The product is formed in double and rounded to float once. The routine's result is
            // read from floating-point register 0.
            EXPECT_EQ(mips::fpr_s(&ctx, 0), static_cast<float>(s * (1.0 / 3.0))) << s;
            call_v0(func_8006EBF8, {0});
            EXPECT_EQ(mips::fpr_s(&ctx, 0), static_cast<float>(s * -0.7)) << s;
        }
    });
}

TEST_F(Buttons, InputOffReadsNothingAndEveryButtonStillDownCountsOnClearing) {
    run([&] {
        set_pad(0, 0x9000, -100, 0, 1);
        poll();
        EXPECT_EQ(held(0), 0x9000u | W::stick_left);
        write_u8(input_off, 1);
        poll();
        EXPECT_EQ(held(0), 0u);
        EXPECT_EQ(pressed(0), 0u);
        EXPECT_EQ(call_v0(func_8006EA70, {0}), 0u);
        EXPECT_EQ(word(0), 0x9000u) << "buttons still read, the stick as centred";
        // Polling with input off left the held word at 0. The next poll therefore finds 0x9000 and
        // the stick bit new, though the button never came up.
        write_u8(input_off, 0);
        poll();
        EXPECT_EQ(pressed(0), 0x9000u | W::stick_left);
    });
}

TEST_F(Buttons, ConsumingBitsChangesOnlyThePressedWord) {
    run([&] {
        set_pad(1, 0x8010, 0, 0, 1);
        poll();
        const RdramSnapshot before(rdram);
        // The bits of the mask that are not in the pressed word have no effect: 0x8010 without
        // 0xFFFF0010 leaves 0x8000.
        set_args({1, 0xFFFF0010u});
        call(func_8006EB28);
        EXPECT_EQ(pressed(1), 0x8000u);
        EXPECT_EQ(held(1), 0x8010u);
        // The one word allowed to change is controller 1's pressed word, 4 bytes into the array.
        EXPECT_EQ(before.changed_outside(rdram, {{W::pressed + 4, 4}}), std::vector<std::uint32_t>{});
        call_v0(func_8006EA00, {});
        for (std::uint32_t i = 0; i < port_count; ++i) EXPECT_EQ(held(i) | pressed(i), 0u) << i;
    });
}

TEST_F(Buttons, TheIndexIsTheLowByteAndOnePastThreeIsNoController) {
    run([&] {
        set_pad(1, 0x0020, 0, 0, 1);
        // 0x7701 has the low byte 1, so it reads controller 1.
        EXPECT_EQ(word(0x7701), 0x0020u);
        poll();
        const RdramSnapshot before(rdram);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(word(4), 0u);
        // 0x104 has the low byte 4. With every mask bit set, a write through that index would
        // clear the word behind the four pressed words.
        set_args({0x104, 0xFFFFFFFFu});
        call(func_8006EB28);
        EXPECT_EQ(call_v0(func_8006EAA0, {5}), 0u);
        EXPECT_EQ(call_v0(func_8006EAC0, {4}), 0u);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(before.changed_outside(rdram, {stack}), std::vector<std::uint32_t>{});
        // Four calls with a bad index, one line of output each.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
        EXPECT_NE(out.find("[aesk] func_8006EB28: no controller 4"), std::string::npos) << out;
        EXPECT_EQ(pressed(1), 0x0020u);
    });
}

// ---- the release wait, through the game's controller reading ---------------------

class ReleaseWait : public Buttons {
protected:
    void SetUp() override {
        Buttons::SetUp();
        // The controller reading copies port 0's pad into the state block.
        write_u32(pad_copy_area, controller_state_block);
        write_u16(ControllerStatus::table + ControllerStatus::type, 0x0005);
        write_u8(ControllerStatus::table + ControllerStatus::error, 0);
        write_u8(PadRecord::table + PadRecord::error, 0);
        // The pad itself reports no button, so the first reading clears whatever a case put into
        // the copy. The stick stays at -100 to show that it does not hold up the wait.
        write_u16(PadRecord::table + PadRecord::buttons, 0);
        write_u8(PadRecord::table + PadRecord::stick_x, static_cast<std::uint8_t>(-100));
        write_u8(PadRecord::table + PadRecord::stick_y, 0);
    }
    // The lock is a message queue with room for one message, and tokens is the number it holds: 1
    // leaves the lock free, 0 makes a reader wait until someone sends.
    void lock(std::uint32_t tokens) { write_words(controller_lock, {0, 0, tokens, 0, 1, controller_lock_buffer}); }
};

TEST_F(ReleaseWait, EndsOnceTheButtonsAreUpWhateverTheStick) {
    lock(1);
    run([&] {
        // The copy says down while the pad record says up, so the wait can end only by reading the
        // pads again.
        set_pad(0, 0x4000, -100, 0, 1);
        EXPECT_EQ(call_v0(func_8006EAC0, {0}), 0u);
        EXPECT_EQ(read_u16(controller_state_block + PadCopy::buttons), 0u) << "the pads were read again";
        EXPECT_EQ(word(0), W::stick_left);
        set_pad(0, 0x4000, 0, 0, 1);
        // With input off the wait returns at once though the copy still shows 0x4000, which also
        // proves that nothing was read over it.
        write_u8(input_off, 1);
        EXPECT_EQ(call_v0(func_8006EAC0, {0}), 0u);
        EXPECT_EQ(read_u16(controller_state_block + PadCopy::buttons), 0x4000u) << "no read while input is off";
    });
}

// The reading waits for the controller lock; the thread that holds it
// switches input off before it gives the lock back, and the wait ends
// though the button is still down.
TEST_F(ReleaseWait, EndsWhenInputGoesOffDuringTheRead) {
    lock(0);
    // The pad record keeps the button down too, so a finished reading cannot end the wait by a
    // release.
    write_u16(PadRecord::table + PadRecord::buttons, 0x4000);
    const std::int32_t holder = make(2, 5, [this] {
        // Input goes off before the message is sent: the waiting thread can go on as soon as the
        // lock has its message, and must find the switch already set.
        write_u8(input_off, 1);
        RegisterContext c{};
        c.r[mips::a0] = mips::addr(controller_lock);
        osSendMesg_vantor(rdram, &c);
        end_or_finish();
    });
    run([&] {
        set_pad(0, 0x4000, 0, 0, 1);
        RegisterContext c{};
        c.r[mips::a0] = holder;
        osStartThread_vantor(rdram, &c);
        EXPECT_EQ(call_v0(func_8006EAC0, {0}), 0u);
        EXPECT_EQ(read_u8(input_off), 1u);
        // The button is still down in the copy, so it was the input switch that ended the wait.
        EXPECT_EQ(read_u16(controller_state_block + PadCopy::buttons), 0x4000u);
    });
}

}  // namespace
