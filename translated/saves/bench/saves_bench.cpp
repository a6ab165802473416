// A synchronous save of both copies of the save image through the runtime's
// save storage, as the game thread makes one when no save writer runs: its
// time must stay well inside a frame (16 ms).
#include <benchmark/benchmark.h>

#include "saves/saves.h"
#include "saves/tests/saves_fixture.h"
#include "system/bench/system_bench_session.h"

namespace {

class SaveSession : public system_bench::SessionOn<saves_test::SaveDataTest> {
public:
    static SaveSession& get() {
        return the_session<SaveSession>([] { return new SaveSession; }, [](SaveSession& s) { s.prepare(); });
    }
    void save() { call(func_80063C64); }

private:
    // The device set up and new data made, as after a first boot.
    void prepare() {
        start_controller_thread();
        start_game();
        device();
        call(func_80063758);
    }
};

void BM_SaveBothCopies(benchmark::State& state) {
    SaveSession& s = SaveSession::get();
    for (auto _ : state) s.on_game_thread([&] { s.save(); });
}

// The work runs on a game thread, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_SaveBothCopies)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
