#pragma once
// Parts of a test that need a process of their own, so that the program's
// other tests and any number of repetitions still run in the one process:
//
// - expect_passes_in_child: the body runs in a forked child with the test's
//   own expectations (a once-per-process count, a service that starts once
//   and runs on, the whole program started). The child is a copy of this
//   process, so what the parent already did (a switch it read, SDL started)
//   it has too.
// - AESK_ALONE_WITH(name, value): a switch read once per process, which a
//   fork cannot set afresh: the test runs itself alone in a fresh copy of
//   the program with the variable set, and passes when that run passes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/child_process.h"
#include "hostos/environment.h"

namespace aesk_testing {

inline void expect_passes_in_child(const std::function<void()>& body) {
    const ChildResult result = run_in_child([&] {
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(result.exit_code, 0) << "the child "
                                   << (result.signal != 0 ? "was ended by signal " + std::to_string(result.signal)
                                                          : std::string("failed"))
                                   << ":\n"
                                   << result.output;
}

struct AloneRun {
    bool passed = false;
    bool skipped = false;
    // What went wrong (the run's own output included), or the skip's reason.
    std::string report;
};

// Runs the test `full_name` ("Suite.Name") of this program alone in a fresh
// copy of it, with `changes` ("NAME=value") in its environment, killed with
// all it started after `limit`; `when_stuck` adds to the report of a run
// that had to be killed (what it had on screen, say).
AloneRun run_test_alone(const std::string& full_name, const std::vector<std::string>& changes,
                        std::chrono::milliseconds limit = std::chrono::seconds(50),
                        const std::function<std::string()>& when_stuck = nullptr);

// The running test alone, with the variable `name` set to `value`.
inline AloneRun run_current_test_alone_with(const char* name, const std::string& value) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string full_name = test->test_suite_name();
    full_name += '.';
    full_name += test->name();
    std::string change = name;
    change += '=';
    change += value;
    return run_test_alone(full_name, {change});
}

}  // namespace aesk_testing

// Use at the start of a test body: in a process where the variable `name`
// (of the environment table) is unset, runs the test alone with it set to
// `value` and returns with that run's outcome; where it is set, the body
// goes on.
#define AESK_ALONE_WITH(name, value)                                                                        \
    do {                                                                                                    \
        if (!::hostos::environment_value(name)) {                                                           \
            const ::aesk_testing::AloneRun aesk_run_ = ::aesk_testing::run_current_test_alone_with(name, value); \
            if (aesk_run_.skipped) {                                                                        \
                GTEST_SKIP() << aesk_run_.report;                                                           \
            }                                                                                               \
            EXPECT_TRUE(aesk_run_.passed) << aesk_run_.report;                                              \
            return;                                                                                         \
        }                                                                                                   \
    } while (false)
