// What a quit leaves to the process's end: kept, never destroyed, and its
// threads joined when the process ends through exit(). Each case runs in a
// child process, since it changes how that process ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "aesk_testing/child_process.h"
#include "tarq/application.h"
#include "tarq/left_at_quit.h"

namespace {

TEST(TarqLeftAtQuit, AKeptObjectIsNeverDestroyedAndItsThreadsAreJoinedAtExit) {
    const aesk_testing::ChildResult result = aesk_testing::run_in_child([] {
        std::printf("left before: %d\n", Tarq::rendererThreadsLeftAtQuit() ? 1 : 0);
        Tarq::keepUntilProcessEnd(std::shared_ptr<int>(new int(1), [](int *value) {
            std::puts("destroyed");
            delete value;
        }));
        std::printf("left after an object alone: %d\n", Tarq::rendererThreadsLeftAtQuit() ? 1 : 0);
        Tarq::keepUntilProcessEnd(std::make_shared<int>(2), [] { std::puts("joined"); });
        std::printf("left after one with threads: %d\n", Tarq::rendererThreadsLeftAtQuit() ? 1 : 0);
        std::fflush(stdout);
        std::exit(0);
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output,
              "left before: 0\nleft after an object alone: 0\nleft after one with threads: 1\njoined\n");
}

}  // namespace
