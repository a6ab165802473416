// The menus' button words end to end: SDL's virtual controller through the
// shell's input, the console-OS controller service, the game's controller
// thread and its pad copy, then the held and pressed words of a poll.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "frame/frame_controllers.h"
#include "input_fakes.h"
#include "menu_support/menu_support.h"
#include "records/addresses.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "shell/config_files.h"
#include "shell/controller_state.h"
#include "shell/graphics_host.h"
#include "ui/settings.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "virtual_controller.h"

namespace {

using namespace translated::records;
using translated::testing::double_datum;
using translated::testing::float_datum;
using W = PadButtonWords;

// Drives a virtual SDL pad through the input path and checks the two words that a menu poll leaves
// in game memory. SetUp connects the shell's input functions to the console-OS callbacks and
// plants the game data the translated code reads; the test then makes the controller thread and
// runs frame() from a game thread. A value set on pad_ reaches held() and pressed() only through a
// frame(), since each stage works on what the one before it left. TearDown undoes the wiring
// before SDL quits.
class MenuButtons : public veskor::testing::GameThreadTest {
protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        translated::testing::bind_main_segment();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        tollan64::reset_controller_bindings_to_defaults();
        tollan64::set_joystick_deadzone(5);
        input_testing::fake_ui = {};
        input_testing::install_recording_ui();
        // The game side reaches the shell only through these callbacks, so they must be in place
        // before the first frame; rumble has none here.
        veskor::store_input_callbacks({.refresh_input = tollan64::poll_input,
                                       .read_controller = tollan64::get_n64_input,
                                       .drive_rumble = nullptr,
                                       .describe_port = tollan64::get_connected_device_info});
        translated::testing::plant(
            rdram, {float_datum(PadStickData::left, -60.0f, "a stick well left"),
                    float_datum(PadStickData::right, 60.0f, "a stick well right"),
                    float_datum(PadStickData::down, -60.0f, "a stick well down"),
                    float_datum(PadStickData::up, 60.0f, "a stick well up"),
                    double_datum(PadStickData::scale_x, 1.0, "the stick byte as it is"),
                    double_datum(PadStickData::scale_y, 1.0, "the stick byte as it is")});
        write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        // The controller lock with its token.
        write_words(controller_lock, {0, 0, 1, 0, 1, controller_lock_buffer});
        // The test makes its thread with this same entry address, so the binding has to exist
        // before that thread is launched.
        vantor::bind_function_address(controller_thread_entry, func_80003540);
        // Every port answers as a controller; the rumble step counts frames.
        write_u8(tv_index, 0);
        translated::testing::plant(
            rdram, {float_datum(frame_time_other, 1.0f, "one step a frame"),
                    float_datum(blend_constant, 1.0f, "lengths blend as a pattern has them")});
        for (std::uint32_t port = 0; port < port_count; ++port) {
            // The table holds one record per port: port 2's type lies at table + 2 * size + type.
            write_u16(ControllerStatus::table + ControllerStatus::size * port + ControllerStatus::type, 0x0005);
            write_u8(ControllerStatus::table + ControllerStatus::size * port + ControllerStatus::error, 0);
        }
    }
    void TearDown() override {
        // pad_ is destroyed only after TearDown, and so after SDL_Quit; it is detached here while
        // SDL still runs, and the pump and poll then let the shell take in the removal.
        pad_.detach();
        tollan64::pump_sdl_events_impl();
        tollan64::poll_input();
        veskor::store_input_callbacks({});
        SDL_Quit();
        GameThreadTest::TearDown();
    }

    // One frame: SDL's new values land, the controller thread reads the
    // pads at its tick, the copy reaches the state block and the menus poll.
    void frame() {
        // The pump comes first: after the controller thread's read, a new value would show one
        // frame late.
        tollan64::pump_sdl_events_impl();
        call(func_80003980);
        call(func_80003724);
        call(func_8006E830);
    }
    std::uint32_t held() const { return read_u32(W::held); }
    std::uint32_t pressed() const { return read_u32(W::pressed); }

    input_testing::VirtualController pad_;
};

TEST_F(MenuButtons, PressHoldReleaseAndTheStickPastEachThreshold) {
    ASSERT_TRUE(pad_.attached()) << SDL_GetError();
    // Takes in the pad's arrival before the first frame.
    tollan64::pump_sdl_events_impl();
    tollan64::poll_input();
    // The checks inside are EXPECT, which carry on after a failure, so finish() is still reached.
    start(make(1, 10, [this] {
        veskor::make_thread(rdram, mips::addr(controller_thread), 0, controller_thread_entry, 0,
                            controller_thread + 0x5B0, translated::frame::controller_thread_priority);
        veskor::launch_thread(rdram, mips::addr(controller_thread));
        set_args({1, controller_state_block});
        call(func_80003834);
        call(func_8006EA00);
        // Gives the next poll an empty one to compare with.
        frame();
        EXPECT_EQ(held(), 0u) << "at rest";
        EXPECT_EQ(read_u8(controller_state_block + PadCopy::valid), 1u);

        // Held and pressed go 0x1000 and 0x1000, then 0x1000 and 0, then 0 and 0 after the
        // release.
        pad_.set_button(SDL_CONTROLLER_BUTTON_START, true);
        frame();
        const std::uint32_t start_bit = held();
        EXPECT_EQ(start_bit, 0x1000u) << "the console's Start";
        EXPECT_EQ(start_bit & ~W::buttons, 0u) << "a button, no stick";
        EXPECT_EQ(pressed(), start_bit) << "pressed at the first poll";
        frame();
        EXPECT_EQ(held(), start_bit);
        EXPECT_EQ(pressed(), 0u) << "held, not pressed again";
        pad_.set_button(SDL_CONTROLLER_BUTTON_START, false);
        frame();
        EXPECT_EQ(held(), 0u);
        EXPECT_EQ(pressed(), 0u);

        // SDL's vertical axis is negative upwards, while the planted threshold for up is +60, so
        // these rows also check that the sign is turned over.
        const struct {
            int axis;
            Sint16 value;
            std::uint32_t bit;
        } sticks[] = {
            {SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX, W::stick_right},
            {SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN, W::stick_left},
            {SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN, W::stick_up},
            {SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX, W::stick_down},
        };
        for (const auto& s : sticks) {
            SCOPED_TRACE(::testing::Message() << "axis " << s.axis << " at " << s.value);
            pad_.set_axis(s.axis, s.value);
            frame();
            EXPECT_EQ(held(), s.bit);
            EXPECT_EQ(pressed(), s.bit);
            // A third of the way is short of the thresholds (60 of 127).
            pad_.set_axis(s.axis, static_cast<Sint16>(s.value / 3));
            // Division truncates towards zero, so both ends give 10922 in size, about 42 of 127.
            frame();
            EXPECT_EQ(held(), 0u);
            // Back to rest, so that the next row's bit counts as newly pressed.
            pad_.set_axis(s.axis, 0);
            frame();
            EXPECT_EQ(held(), 0u);
        }
        finish();
    }));
    // Holds off TearDown until the game thread is done with the pad and the callbacks.
    ASSERT_TRUE(wait_finished());
}

}  // namespace
