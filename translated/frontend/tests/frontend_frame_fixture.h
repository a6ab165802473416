#pragma once
// The front end's screens on a game thread over the real frame cycle: the
// graphics records as their set-up leaves them with no frame submitted yet,
// the frame cycle's image figures, the frame step's limits, the front-end
// harness for the stand-ins, and controller 0's pad scripted frame by frame.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "aesk_testing/translated/frontend_harness.h"
#include "display_list/tests/display_list_support.h"
#include "aesk_testing/translated/game_data.h"
#include "common/game_hooks.h"
#include "records/addresses.h"
#include "records/controller.h"
#include "records/frame_cycle.h"
#include "records/framebuffer_ring.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/menu_support.h"
#include "vantor/os_routines.h"

namespace frontend_test {

inline constexpr float step_fraction = 0.25f, step_lower = 1.0f / 120.0f, step_upper = 4.0f / 120.0f;

class FrontendFrameTest : public translated::testing::FrontendHarnessOn<display_list_test::DisplayListTest> {
protected:
    // The stand-ins the test's screens need, added before the set-up binds.
    virtual void add_stand_ins() {}

    void SetUp() override {
        using namespace translated::records;
        add_stand_ins();
        install_binder(1);
        FrontendHarnessOn::SetUp();
        write_u32(current_overlay, 1);
        plant_frame_cycle();
        write_float(FrameStepLimits::rounding_fraction, step_fraction);
        write_float(FrameStepLimits::lower, step_lower);
        write_float(FrameStepLimits::upper, step_upper);
        // The stick bytes as they are, a direction past 60 of them.
        translated::testing::plant(
            rdram, {translated::testing::float_datum(PadStickData::left, -60.0f, "a stick well left"),
                    translated::testing::float_datum(PadStickData::right, 60.0f, "a stick well right"),
                    translated::testing::float_datum(PadStickData::down, -60.0f, "a stick well down"),
                    translated::testing::float_datum(PadStickData::up, 60.0f, "a stick well up"),
                    translated::testing::double_datum(PadStickData::scale_x, 1.0, "the stick byte as it is"),
                    translated::testing::double_datum(PadStickData::scale_y, 1.0, "the stick byte as it is")});
        write_u8(ProgressRecord::address + ProgressRecord::input_off, 0);
        script_pads({0});
    }

    void TearDown() override {
        translated::support::game_hooks().rdp_sample = translated::support::zero_rdp_sample;
        scripted_ = nullptr;
        FrontendHarnessOn::TearDown();
    }

    // Controller 0 as the screen's polls find it, one input word (buttons
    // and stick bits) per poll in turn, the last repeating. Each frame the
    // screen submits counts as one, and the next word is in place for the
    // poll after it: the submission's counter sample is where it changes.
    void script_pads(std::vector<std::uint32_t> words) {
        pads_ = std::move(words);
        if (pads_.empty()) pads_.push_back(0);
        put_pad(pads_.front());
        scripted_ = this;
        translated::support::game_hooks().rdp_sample = [](std::uint8_t* rdram, RegisterContext* ctx) {
            translated::support::zero_rdp_sample(rdram, ctx);
            scripted_->count_frame();
            scripted_->put_pad(scripted_->pads_[std::min<std::size_t>(scripted_->frames(), scripted_->pads_.size() - 1)]);
        };
    }

    // Runs body on a game thread and waits for it; once per test. Below it
    // the display and the scheduler as the frame cycle meets them: each
    // retrace takes every framebuffer off the screen, and each graphics task
    // posted is done at once.
    void run(const std::function<void()>& body) {
        start(make(1, 10, [this, &body] {
            set_args({static_cast<std::uint32_t>(make(2, 5, [this] { display_and_scheduler(); }))});
            call(osStartThread_vantor);
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

private:
    void put_pad(std::uint32_t word) {
        using namespace translated::records;
        using W = PadButtonWords;
        const auto stick = [&](std::uint32_t plus, std::uint32_t minus) {
            return static_cast<std::uint8_t>((word & plus) != 0 ? 100 : (word & minus) != 0 ? -100 : 0);
        };
        write_u16(controller_state_block + PadCopy::buttons, static_cast<std::uint16_t>(word & W::buttons));
        write_u8(controller_state_block + PadCopy::stick_x, stick(W::stick_right, W::stick_left));
        write_u8(controller_state_block + PadCopy::stick_y, stick(W::stick_up, W::stick_down));
        write_u8(controller_state_block + PadCopy::valid, 1);
    }

    std::vector<std::uint32_t> pads_;
    static inline FrontendFrameTest* scripted_ = nullptr;

    [[noreturn]] void display_and_scheduler() {
        using namespace translated::records;
        for (;;) {
            set_args({scheduler_queue, 0, 0});
            call(osRecvMesg_vantor);
            if (v0() == 0) {
                set_args({gfx_done_queue, 0, 0});
                call(osSendMesg_vantor);
                set_args({dp_done_queue, 0, 0});
                call(osSendMesg_vantor);
            }
            for (std::uint32_t i = 0; i < FramebufferRing::slots; ++i) write_u8(FramebufferRing::at(FramebufferRing::states) + i, 0);
            // As the console's retrace does, a full queue drops the message:
            // waiting there while the screen waits for its last task would
            // stop both.
            set_args({retrace_notify_queue, 0, 0});
            call(osSendMesg_vantor);
        }
    }
};

}  // namespace frontend_test
