#pragma once
// The display and the scheduler as the game's frame cycle and display
// set-up meet them, for fixtures that run those on game threads: a thread
// below the caller's priority that does each graphics task posted at once,
// takes every shown framebuffer off the screen and sends a retrace each
// time round.
#include <cstdint>

#include "records/addresses.h"
#include "records/framebuffer_ring.h"
#include "vantor/os_routines.h"

namespace translated::testing {

template <class Base>
class DisplayThreadOn : public Base {
protected:
    // From a game thread, once per test: the queues made as the game's
    // start-up makes them, and the display thread (index 2, priority 5).
    // Given `time_before_retrace`, the display yields to its peers before
    // each retrace, as the console's wait for the retrace gives threads
    // below the game's (a job at priority 5) their turn each frame.
    void start_display(bool time_before_retrace = false) {
        time_before_retrace_ = time_before_retrace;
        using namespace records;
        create_queue(ring_lock_queue, ring_lock_buffer, 1);
        this->set_args({ring_lock_queue, 0, 0});
        this->call(osSendMesg_vantor);
        create_queue(retrace_notify_queue, retrace_notify_buffer, 1);
        create_queue(scheduler_queue, scheduler_buffer, 8);
        create_queue(gfx_done_queue, gfx_done_buffer, 1);
        create_queue(dp_done_queue, dp_done_buffer, 1);
        this->start(this->make(2, 5, [this] { serve(); }));
    }

private:
    bool time_before_retrace_ = false;

    void create_queue(std::uint32_t queue, std::uint32_t buffer, std::uint32_t capacity) {
        this->set_args({queue, buffer, capacity});
        this->call(osCreateMesgQueue_vantor);
    }

    [[noreturn]] void serve() {
        using namespace records;
        for (;;) {
            this->set_args({scheduler_queue, 0, 0});
            this->call(osRecvMesg_vantor);
            if (this->v0() == 0) {
                this->set_args({gfx_done_queue, 0, 0});
                this->call(osSendMesg_vantor);
                this->set_args({dp_done_queue, 0, 0});
                this->call(osSendMesg_vantor);
            }
            for (std::uint32_t i = 0; i < FramebufferRing::slots; ++i) {
                this->write_u8(FramebufferRing::at(FramebufferRing::states) + i, 0);
            }
            if (time_before_retrace_) this->call(yield_to_peers_vantor);
            // As the console's retrace does, a full queue drops the message:
            // waiting there while a screen waits for its last task would
            // stop both.
            this->set_args({retrace_notify_queue, 0, 0});
            this->call(osSendMesg_vantor);
        }
    }
};

}  // namespace translated::testing
