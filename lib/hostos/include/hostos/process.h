#pragma once
// Ending the process, forked children of it, and where its code is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostos {

// Flushes standard output and standard error and ends the process at once
// with `status`, without running static destructors or exit handlers. The
// quick-exit hook, when set, runs first, once.
[[noreturn]] void quick_exit(int status);

// The one routine quick_exit runs before ending the process (data that must
// reach the disk even on a fatal error); null clears it.
void set_quick_exit_hook(void (*hook)());

// A write to a peer that went away (the X server, a program on a pipe) fails
// with EPIPE where it is made instead of ending the process: a lost display
// must still let the quit write the saves and settings.
void ignore_broken_pipes();

// While one lives on a thread, a process that a library forks from that
// thread (SDL's X11 message box is one) is killed when the thread ends, as
// it does when the program ends: no window of it outlives the program.
class ForkedChildrenEndWithThisThread {
public:
    ForkedChildrenEndWithThisThread();
    ~ForkedChildrenEndWithThisThread();
    ForkedChildrenEndWithThisThread(const ForkedChildrenEndWithThisThread&) = delete;
    ForkedChildrenEndWithThisThread& operator=(const ForkedChildrenEndWithThisThread&) = delete;
};

// What a forked child (run_in_child) did.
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
// returns. Only the calling thread lives on in the child, so `body` must not
// wait for what another thread holds (a lock, a queue). The child is killed
// when the parent ends first.
ChildResult run_in_child(const std::function<void()>& body);

// Fills `out` with up to `max` return addresses of the calling thread, the
// innermost first, leaving out `skip` innermost frames. Returns the count.
std::size_t capture_stack(std::uintptr_t* out, std::size_t max, std::size_t skip);

// Address at which the program's own executable image is loaded.
std::uintptr_t executable_base();

}  // namespace hostos
