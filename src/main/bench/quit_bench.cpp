// How long the program takes to quit on Ctrl-C (SIGINT) or SIGTERM that
// comes while the renderer still compiles its pipelines: the signal goes 1 s
// after the start, when the window is up and the compiler threads are busy,
// and 3 s after it, when they are usually done; and, in the second
// benchmark, as soon as the uber pipelines' threads are seen compiling. The
// time of an iteration is from the signal to the program's end; a quit must
// stay within 2 s. An iteration whose program did not end in order (status
// 0) stops the run with an error. Needs a display (DISPLAY).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <thread>

#include "aesk_testing/child_process.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "hostos/clock.h"
#include "hostos/environment.h"
#include "hostos/spawn.h"

namespace {

void BM_QuitWhilePipelinesCompile(benchmark::State& state) {
    const int signal_number = int(state.range(0));
    const double delay_seconds = double(state.range(1)) / 1000.0;
    aesk_testing::TempFolder data_home("quit_bench");
    hostos::set_environment("XDG_DATA_HOME", data_home.path().string());
    hostos::set_environment("SDL_AUDIODRIVER", std::string("dummy"));
    // A benchmark started in the background inherits SIGINT ignored, and so
    // would the program, which then never sees Ctrl-C.
    std::signal(SIGINT, SIG_DFL);
    const std::string signal_name = signal_number == SIGINT ? "INT" : "TERM";
    for (auto _ : state) {
        const std::uint64_t start = hostos::perf_counter();
        // The program's own status once the signal ended it; a program that
        // ignores the signal is killed 30 s later.
        const hostos::ProgramResult r =
            hostos::run_program({"timeout", "--preserve-status", "--kill-after=30", "--signal=" + signal_name,
                                 std::to_string(delay_seconds), AESK_PROGRAM});
        const double elapsed = double(hostos::perf_counter() - start) / double(hostos::perf_frequency());
        if (r.exit_status != 0) {
            state.SkipWithError(("the program ended with status " + std::to_string(r.exit_status) +
                                 " (no display, or not an orderly quit)")
                                    .c_str());
            return;
        }
        state.SetIterationTime(elapsed - delay_seconds);
    }
    state.SetLabel(std::string("SIG") + signal_name + " after " + std::to_string(state.range(1)) + " ms");
}
BENCHMARK(BM_QuitWhilePipelinesCompile)
    ->Args({SIGINT, 1000})
    ->Args({SIGTERM, 1000})
    ->Args({SIGINT, 3000})
    ->Args({SIGTERM, 3000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_QuitOnceThePipelinesCompile(benchmark::State& state) {
    const int signal_number = int(state.range(0));
    aesk_testing::TempFolder data_home("quit_bench");
    hostos::set_environment("XDG_DATA_HOME", data_home.path().string());
    hostos::set_environment("SDL_AUDIODRIVER", std::string("dummy"));
    for (auto _ : state) {
        const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {});
        if (pid < 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        // The threads live for a second or so; a program that ends first
        // (no display) is caught by its status below.
        const std::uint64_t give_up = hostos::perf_counter() + 30 * hostos::perf_frequency();
        while (aesk_testing::thread_count_named(pid, "Tarq Pipeline") == 0 && waitpid(pid, nullptr, WNOHANG) == 0 &&
               hostos::perf_counter() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::uint64_t start = hostos::perf_counter();
        kill(pid, signal_number);
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        const double elapsed = double(hostos::perf_counter() - start) / double(hostos::perf_frequency());
        if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
            state.SkipWithError("the program did not end in order (no display, or not an orderly quit)");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    state.SetLabel(signal_number == SIGINT ? "SIGINT" : "SIGTERM");
}
BENCHMARK(BM_QuitOnceThePipelinesCompile)
    ->Arg(SIGINT)
    ->Arg(SIGTERM)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
