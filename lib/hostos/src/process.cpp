#include "hostos/process.h"

#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace hostos {

namespace {
std::atomic<void (*)()> quick_exit_hook{nullptr};

thread_local int children_end_with_thread = 0;
// The forking thread's process, read in the child before anything else.
std::atomic<pid_t> forking_process{0};

void before_fork() {
    if (children_end_with_thread > 0) {
        forking_process.store(getpid());
    }
}

// Runs in the child, on the copy of the thread that forked.
void in_forked_child() {
    if (children_end_with_thread == 0) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone between the fork and the line above.
    if (getppid() != forking_process.load()) {
        _exit(1);
    }
}

std::once_flag fork_handlers_installed;
}  // namespace

ForkedChildrenEndWithThisThread::ForkedChildrenEndWithThisThread() {
    std::call_once(fork_handlers_installed, [] { pthread_atfork(before_fork, nullptr, in_forked_child); });
    ++children_end_with_thread;
}

ForkedChildrenEndWithThisThread::~ForkedChildrenEndWithThisThread() {
    --children_end_with_thread;
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

void set_quick_exit_hook(void (*hook)()) {
    quick_exit_hook.store(hook);
}

void quick_exit(int status) {
    // Taken out first so a hook that fails fatally itself cannot run again.
    if (void (*hook)() = quick_exit_hook.exchange(nullptr)) {
        hook();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

ChildResult run_in_child(const std::function<void()>& body) {
    ChildResult result;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        result.output = "pipe failed";
        return result;
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        result.output = "fork failed";
        return result;
    }
    if (child == 0) {
        // A parent ended by a signal (a benchmark stopped with SIGTERM, a
        // test run that timed out) takes its child along: nothing is left
        // running what it was told to.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDOUT_FILENO);
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[1]);
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    close(pipe_ends[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe_ends[0], buffer, sizeof(buffer));
        if (got > 0) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::size_t capture_stack(std::uintptr_t* out, std::size_t max, std::size_t skip) {
    std::vector<void*> frames(max + skip + 1);
    int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    // Frame 0 is this function itself.
    std::size_t first = skip + 1;
    std::size_t count = 0;
    for (std::size_t i = first; i < static_cast<std::size_t>(n) && count < max; ++i) {
        out[count++] = reinterpret_cast<std::uintptr_t>(frames[i]);
    }
    return count;
}

namespace {
int first_object(dl_phdr_info* info, size_t, void* data) {
    // The first object listed is the executable itself.
    *static_cast<std::uintptr_t*>(data) = static_cast<std::uintptr_t>(info->dlpi_addr);
    return 1;
}
}  // namespace

std::uintptr_t executable_base() {
    std::uintptr_t base = 0;
    dl_iterate_phdr(first_object, &base);
    return base;
}

}  // namespace hostos
