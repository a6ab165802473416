#pragma once
// Runs part of a test in a forked child, for what must not happen to the
// test program itself: a crash, a signal handler left installed, a process
// that never returns from where it went.
#include <functional>
#include <string>

namespace aesk_testing {

struct ChildResult {
    // The child's exit code, or -1 when a signal ended it.
    int exit_code = -1;
    // The signal that ended it, or 0.
    int signal = 0;
    // Everything it wrote to standard output and standard error, interleaved.
    std::string output;
};

// Runs `body` in a forked child whose standard output and error go to a pipe
// the parent reads until the child ends; the child exits with 0 when `body`
// returns. Only the calling thread lives on in the child.
ChildResult run_in_child(const std::function<void()>& body);

}  // namespace aesk_testing
