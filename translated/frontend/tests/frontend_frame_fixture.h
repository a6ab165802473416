#pragma once
// The front end's screens on a game thread over the real frame cycle: the
// graphics records as their set-up leaves them with no frame submitted yet,
// the frame cycle's image figures, the frame step's limits, and the
// front-end harness for the stand-ins and scripted controller words.
#include <functional>
#include <vector>

#include "aesk_testing/translated/frontend_harness.h"
#include "display_list/tests/display_list_support.h"
#include "records/addresses.h"
#include "records/frame_cycle.h"
#include "records/framebuffer_ring.h"
#include "records/frontend.h"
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
            set_args({retrace_notify_queue, 0, 1});
            call(osSendMesg_vantor);
        }
    }
};

}  // namespace frontend_test
