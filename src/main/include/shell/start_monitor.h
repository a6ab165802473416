#pragma once
// The "--start" diagnostics: start the stored game without the launcher, then
// report every few seconds how many tasks ran and where each game thread is.
#include <string>

namespace tollan64 {

// One report: the task counters, then a line per live game thread. A thread
// waiting on a message queue names the queue; any other thread that has a
// host thread gets three samples of where that host thread executes.
std::string monitor_report();

// Body of the detached monitor thread: starts the game `game_id` after 2 s,
// then prints a report every 3 s until the process ends. The id is the
// thread's own copy: the thread outlives run_program, and the registration
// list it came from is destroyed when the process exits.
[[noreturn]] void start_monitor_thread_body(std::string game_id);

}  // namespace tollan64
