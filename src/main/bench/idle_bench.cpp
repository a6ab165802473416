// The program left idle with no game image: how much of a core it takes
// once started. Two runs, of 5 s and of 25 s, each ended by SIGTERM as a
// user's quit; the difference of their CPU times over the 20 s between
// them leaves start-up and quit out. Needs a display (DISPLAY).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "aesk_testing/temp_folder.h"
#include "hostos/environment.h"
#include "hostos/spawn.h"

namespace {

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds the program used in a run of `seconds`, or a negative value
// when it did not run until the timeout ended it.
double cpu_of_a_run(int seconds) {
    const double before = children_cpu_seconds();
    const hostos::ProgramResult r =
        hostos::run_program({"timeout", "--signal=TERM", std::to_string(seconds), AESK_PROGRAM});
    // timeout's own status when it had to end the program.
    if (r.exit_status != 124) {
        return -1.0;
    }
    return children_cpu_seconds() - before;
}

void BM_IdleProgramShareOfACore(benchmark::State& state) {
    aesk_testing::TempFolder data_home("idle_bench");
    hostos::set_environment("XDG_DATA_HOME", data_home.path().string());
    hostos::set_environment("SDL_AUDIODRIVER", std::string("dummy"));
    for (auto _ : state) {
        const double short_run = cpu_of_a_run(5);
        const double long_run = cpu_of_a_run(25);
        if (short_run < 0 || long_run < 0) {
            state.SkipWithError("the program did not run until it was ended (no display?)");
            return;
        }
        state.counters["percent_of_a_core"] = 100.0 * (long_run - short_run) / 20.0;
    }
}
BENCHMARK(BM_IdleProgramShareOfACore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
