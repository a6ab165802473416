#pragma once
// The test process's own threads as the kernel reports them: their names
// (cut to 15 characters, as the host keeps them) and whether they are
// asleep in a wait; and of other processes, their state and children.
#include <sys/types.h>

#include <string>
#include <vector>

namespace aesk_testing {

struct ProcessThread {
    pid_t id = 0;
    std::string name;
    // The kernel's one-letter state: 'R' running or ready, 'S' asleep in a
    // wait (a futex, a timer, a read), 'D' in the disk, 'Z'/'X' leaving.
    char state = '?';
};

// Every thread of this process, oldest first (thread ids grow).
std::vector<ProcessThread> process_threads();

// The ids of the threads called exactly `name`, oldest first.
std::vector<pid_t> threads_named(const std::string& name);

// How many threads of process `pid` are called exactly `name`; 0 once it is
// gone.
std::size_t thread_count_named(pid_t pid, const std::string& name);

// Whether thread `id` of this process is asleep in a wait now; false when
// it runs, is ready to, or has gone.
bool thread_is_waiting(pid_t id);

// Waits (bounded) until thread `id` is asleep in a wait: after a thread
// was seen to head for a blocking call, this tells that it is inside it.
bool wait_until_waiting(pid_t id);

// The kernel's state letter of process `pid` ('Z' once it has ended and
// waits to be reaped), or 0 when it is gone.
char process_state(pid_t pid);

// The processes whose parent is `parent` now.
std::vector<pid_t> child_processes(pid_t parent);

// Waits (bounded by `seconds`) until process `pid` has ended: gone, or a
// zombie nobody has reaped yet.
bool wait_until_process_ended(pid_t pid, int seconds);

// The CPU seconds (user and system, every thread's) that process `pid` has
// used so far, in the kernel's clock ticks; negative once it is gone.
double process_cpu_seconds(pid_t pid);

}  // namespace aesk_testing
