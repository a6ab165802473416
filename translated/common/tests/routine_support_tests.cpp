// How a routine's stop ends the program, whatever thread it runs on.
#include <gtest/gtest.h>

#include <thread>

#include "aesk_testing/child_process.h"
#include "common/routine_support.h"

namespace {

// A game thread stops while the program still holds it, as the runtime
// holds its threads: the process ends with the message and status 1, where
// exit() on that thread used to abort on the still-joinable thread.
TEST(RoutineStop, OnAGameThreadEndsTheProcessWithItsStatusNeverAnAbort) {
    const aesk_testing::ChildResult child = aesk_testing::run_in_child([] {
        static std::thread game([] { translated::support::stop("func_80012345", "record outside RDRAM at", 0x10u); });
        game.join();
    });
    EXPECT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exit_code, 1);
    EXPECT_EQ(child.output, "[aesk] func_80012345: record outside RDRAM at 0x00000010\n");
}

}  // namespace
