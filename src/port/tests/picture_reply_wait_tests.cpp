// The port's wait after the picture job's reply, over the real job on game
// threads: a requester that never polls holds the job 2 s at most.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/game_hooks.h"
#include "pictures/pictures.h"
#include "pictures/tests/pictures_job_fixture.h"
#include "port/game_hooks.h"

namespace {

using pictures_test::Job;

// With the port's wait installed, a requester that never polls holds the
// job 2 s at most: the wait's own clock here, 100 ms a pass.
std::int64_t fake_now = 0;
int wait_passes = 0;

TEST_F(Job, ARequesterThatNeverPollsHoldsTheJobTwoSecondsAtMost) {
    fake_now = 0;
    wait_passes = 0;
    translated::support::game_hooks().picture_reply_sent = [](std::uint8_t* rdram, RegisterContext* ctx) {
        static const tollan64::StackMessageWait wait{[] { return fake_now; },
                                                     [](std::uint8_t*) {
                                                         fake_now += 100'000'000;
                                                         ++wait_passes;
                                                     }};
        tollan64::wait_stack_message_taken(rdram, ctx, wait);
    };
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = tileless();
        const auto before = heap();
        start_job();
        const auto with_job = heap();
        const std::uint32_t ticket = post(d);
        for (int i = 0; i < 100 && wait_passes == 0; ++i) yield();
        yield();
        EXPECT_EQ(wait_passes, 20) << "2 s of 100 ms passes, the reply never taken";
        EXPECT_EQ(heap(), with_job) << "then the request went back";
        EXPECT_EQ(poll(), static_cast<int>(ticket)) << "the reply still waits to be read";
        call_v0(ovl1_func_800A5030, {});
        EXPECT_EQ(heap(), before);
    });
}

}  // namespace
