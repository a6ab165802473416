#pragma once
// The front end's screens on a game thread over the real frame cycle: the
// graphics records as their set-up leaves them with no frame submitted yet,
// the frame cycle's image figures, the frame step's limits, the front-end
// harness for the stand-ins, and controller 0's pad scripted frame by frame.
#include <functional>
#include <vector>

#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/frontend_harness.h"
#include "display_list/tests/display_list_support.h"
#include "records/addresses.h"
#include "records/frame_cycle.h"
#include "records/framebuffer_ring.h"
#include "records/frontend.h"
#include "vantor/os_routines.h"

namespace frontend_test {

using translated::testing::step_fraction;
using translated::testing::step_lower;
using translated::testing::step_upper;

class FrontendFrameTest
    : public translated::testing::FrontendHarnessOn<translated::testing::DisplayThreadOn<display_list_test::DisplayListTest>> {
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
        script_pads({0});
    }

    // Runs body on a game thread and waits for it; once per test; the
    // display and the scheduler answer below it.
    void run(const std::function<void()>& body) {
        start(make(1, 10, [this, &body] {
            start_display();
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }
};

}  // namespace frontend_test
