// The program left idle with no game image: how much of a core it takes
// once started. The program is started, and the measurement begins only
// once its start-up is over (its pipeline compiler threads have come and
// gone, and half a second of it used less than half a core), so however
// long start-up takes under load, none of it counts; then its own CPU
// seconds over the next 20 s of wall time, and SIGTERM ends it as a user's
// quit. Needs a display (DISPLAY).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "aesk_testing/child_process.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "hostos/environment.h"

namespace {

using Clock = std::chrono::steady_clock;

bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits until the start-up of `pid` is over; false when it ended or never
// settled within the bounds.
bool wait_for_start_up(pid_t pid) {
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    bool compiled = false;
    // The compiler threads may come and go between two looks: a while with
    // none seen counts as done too.
    const auto none_seen_by = Clock::now() + std::chrono::seconds(15);
    while (running(pid) && Clock::now() < give_up) {
        const bool compiling = aesk_testing::thread_count_named(pid, "Tarq Pipeline") != 0;
        if (compiling) compiled = true;
        if (!compiling && (compiled || Clock::now() > none_seen_by)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (running(pid) && Clock::now() < give_up) {
        const double before = aesk_testing::process_cpu_seconds(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double after = aesk_testing::process_cpu_seconds(pid);
        if (before >= 0 && after >= 0 && after - before < 0.25) return true;
    }
    return false;
}

void BM_IdleProgramShareOfACore(benchmark::State& state) {
    aesk_testing::TempFolder data_home("idle_bench");
    hostos::set_environment("XDG_DATA_HOME", data_home.path().string());
    hostos::set_environment("SDL_AUDIODRIVER", std::string("dummy"));
    const auto window = std::chrono::seconds(20);
    for (auto _ : state) {
        const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {});
        if (pid < 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        if (!wait_for_start_up(pid)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            state.SkipWithError("the program ended or never settled after its start (no display?)");
            break;
        }
        const double cpu_before = aesk_testing::process_cpu_seconds(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(window);
        const double cpu_after = aesk_testing::process_cpu_seconds(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (cpu_before < 0 || cpu_after < 0 || !WIFEXITED(status)) {
            state.SkipWithError("the program did not stay up until it was ended");
            break;
        }
        state.counters["percent_of_a_core"] = 100.0 * (cpu_after - cpu_before) / seconds;
    }
}
BENCHMARK(BM_IdleProgramShareOfACore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
