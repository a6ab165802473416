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
    // below the game's (a job at priority 5) their turn each frame; given
    // `turns_from` below its own priority as well, it steps down to that
    // priority for the yield, so that jobs from there up have theirs too.
    void start_display(bool time_before_retrace = false, std::uint32_t turns_from = display_priority) {
        time_before_retrace_ = time_before_retrace;
        turns_from_ = turns_from;
        using namespace records;
        create_queue(ring_lock_queue, ring_lock_buffer, 1);
        this->set_args({ring_lock_queue, 0, 0});
        this->call(osSendMesg_vantor);
        create_queue(retrace_notify_queue, retrace_notify_buffer, 1);
        create_queue(scheduler_queue, scheduler_buffer, 8);
        create_queue(gfx_done_queue, gfx_done_buffer, 1);
        create_queue(dp_done_queue, dp_done_buffer, 1);
        this->start(this->make(2, display_priority, [this] { serve(); }));
    }

    static constexpr std::uint32_t display_priority = 5;

private:
    bool time_before_retrace_ = false;
    std::uint32_t turns_from_ = display_priority;

    void set_priority(std::uint32_t priority) {
        this->set_args({0, priority});
        this->call(osSetThreadPri_vantor);
    }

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
            if (time_before_retrace_) {
                if (turns_from_ < display_priority) set_priority(turns_from_);
                this->call(yield_to_peers_vantor);
                if (turns_from_ < display_priority) set_priority(display_priority);
            }
            // As the console's retrace does, a full queue drops the message:
            // waiting there while a screen waits for its last task would
            // stop both.
            this->set_args({retrace_notify_queue, 0, 0});
            this->call(osSendMesg_vantor);
        }
    }
};

}  // namespace translated::testing
