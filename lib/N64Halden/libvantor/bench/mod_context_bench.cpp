// The mod manager's costs the menu feels: setting an option while the save
// thread is busy on a slow disk (goal: never waits for it), the writes one
// burst of requests costs (goal: one per file), and scanning a full mods
// folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "vantor/mods/mod_context.h"

namespace {

namespace fs = std::filesystem;
using vantor::mods::ModContext;
using vantor::mods::ModContextSettings;

// The ids here are repeated as literals further down: game "aesk" in register_game, mod "m" and
// option "speed" in set_mod_config_value. Change one and the others must follow, or the calls no
// longer address this option.
const char* const option_manifest = R"({"game_id": "aesk", "id": "m", "display_name": "M", "version": "1.0.0",
    "authors": [], "minimum_vantor_version": "0.0.0",
    "config_schema": {"options": [{"id": "speed", "name": "Speed", "type": "Number"}]}})";

// An ofstream does not create missing folders, so the parents are made first. The stream is a
// temporary that closes at the end of its statement, so the file is complete on disk before the
// next call reads it.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The returned settings keep a reference to `writes`, so the counter must outlive the context
// built from them. Both callers declare it before the context, which is therefore destroyed first.
// The two durations are plain values.
ModContextSettings counting_settings(std::atomic<int>& writes, std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds write_time) {
    ModContextSettings settings;
    settings.quiet_period = quiet;
    settings.program_version = [] { return vantor::Version{1, 0, 0, {}}; };
    // Stands in for the real write of an option file: nothing reaches the disk and the result is
    // always success. The context's save thread calls it while the benchmark thread reads the
    // counter, hence the atomic.
    settings.write_mod_config = [&writes, write_time](const auto&, const auto&, const auto&, const auto&,
                                                     const auto&, const auto&) {
        std::this_thread::sleep_for(write_time);  // a slow disk
        // Counted after the sleep, so the number covers finished writes and not one still in
        // progress.
        ++writes;
        return true;
    };
    // Writes of the mods list succeed at once and stay out of the count, which is about option
    // files alone.
    settings.write_mods_config = [](const auto&, const auto&, const auto&) { return true; };
    return settings;
}

// The manifest has to be on disk before the scan, which is what finds mod "m" and its option.
void open_option_mod(ModContext& context, const aesk_testing::TempFolder& folder) {
    write_text(folder / "mods" / "m" / "mod.json", option_manifest);
    context.register_game("aesk");
    context.set_mod_config_directory(folder / "mod_config");
    context.scan_mod_folder(folder / "mods");
}

// The save thread writes for 20 ms after every 1 ms of quiet, so most calls
// land while it is inside a write.
void BM_SetOptionDuringSlowWrite(benchmark::State& state) {
    aesk_testing::TempFolder folder{"mod_bench"};
    std::atomic<int> writes{0};
    ModContext context(counting_settings(writes, std::chrono::milliseconds(1), std::chrono::milliseconds(20)));
    open_option_mod(context, folder);
    // Goes up by one per call, so no request repeats the value before it.
    double value = 0;
    std::chrono::nanoseconds worst{0};
    // A call that waited for a write would take most of its 20 ms; the
    // scheduler alone rarely holds one up that long.
    long waited_for_disk = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        context.set_mod_config_value("m", "speed", value);
        const auto took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        // Half of the 20 ms write: a call that arrives in the first half of a write and waits for
        // its end is counted, while one that arrives later and waits is not.
        if (took >= std::chrono::milliseconds(10)) ++waited_for_disk;
        value += 1;
        // True after calls 512, 1024 and so on, since `value` has already been raised. The 2 ms
        // gap is longer than the 1 ms quiet period. It lies outside both the benchmark's timer and
        // the `start` to `took` span, so neither the mean nor the worst case includes it.
        if (static_cast<long>(value) % 512 == 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let a write begin
            state.ResumeTiming();
        }
    }
    state.counters["worst_ns"] = static_cast<double>(worst.count());
    state.counters["calls_over_10ms"] = static_cast<double>(waited_for_disk);
    state.counters["writes"] = writes.load();
}
BENCHMARK(BM_SetOptionDuringSlowWrite);

// One burst of 1,000 requests for one mod, then the quiet period.
void BM_WritesPerBurst(benchmark::State& state) {
    aesk_testing::TempFolder folder{"mod_bench"};
    std::atomic<int> writes{0};
    // With a write time of zero, an iteration costs the burst and the 20 ms quiet period, not a
    // simulated disk.
    ModContext context(counting_settings(writes, std::chrono::milliseconds(20), std::chrono::milliseconds(0)));
    open_option_mod(context, folder);
    int bursts = 0;
    for (auto _ : state) {
        // Read before the burst, so a write that finishes while requests are still being made also
        // satisfies the wait below.
        const int before = writes.load();
        for (int i = 0; i < 1000; ++i) context.set_mod_config_value("m", "speed", static_cast<double>(i));
        aesk_testing::wait_until([&] { return writes.load() > before; });
        ++bursts;
    }
    // The save thread is ended before the total is read, so the count cannot change under the
    // division. Ten bursts with 10 writes give 1.0; 12 writes would give 1.2.
    context.end_config_save_thread();
    state.counters["writes_per_burst"] = static_cast<double>(writes.load()) / bursts;
}
// Real time, because this thread mostly waits for the save thread and its CPU time would leave
// that wait out.
BENCHMARK(BM_WritesPerBurst)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// 100 folder mods and 100 packed ones.
void BM_Scan200Mods(benchmark::State& state) {
    aesk_testing::TempFolder folder{"mod_bench"};
    const fs::path mods = folder / "mods";
    // Makes packed000.vtm to packed099.vtm in the folder given as first argument. File names are
    // padded to three digits but mod ids are not: packed007.vtm holds the id "packed7".
    std::string script = "import zipfile,sys\nfor i in range(100):\n"
                         "  with zipfile.ZipFile(sys.argv[1] + '/packed%03d.vtm' % i, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    z.writestr('mod.json', '{\"game_id\": \"aesk\", \"id\": \"packed%d\", \"display_name\": "
                         "\"P\", \"version\": \"1.0.0\", \"authors\": [], \"minimum_vantor_version\": \"0.0.0\"}' % i)\n"
                         "    z.writestr('thumb.png', b'x' * 4096)\n";
    write_text(folder / "make.py", script);
    // Runs before the script because write_text also creates the mods folder, which the script
    // expects to exist.
    for (int i = 0; i < 100; ++i) {
        write_text(mods / ("loose" + std::to_string(i)) / "mod.json",
                   R"({"game_id": "aesk", "id": "loose)" + std::to_string(i) +
                       R"(", "display_name": "L", "version": "1.0.0", "authors": [], "minimum_vantor_version": "0.0.0"})");
    }
    // The single quotes make the shell pass each path as one argument, even with spaces in it.
    const std::string command = "python3 '" + (folder / "make.py").string() + "' '" + mods.string() + "'";
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("python3 could not make the packed mods");
        return;
    }
    // One context serves all iterations, so every scan after the first runs on a context that has
    // scanned this folder before.
    ModContext context;
    context.register_game("aesk");
    context.set_mods_config_path(folder / "mods.json");
    context.set_mod_config_directory(folder / "mod_config");
    std::size_t opened = 0;
    for (auto _ : state) {
        context.scan_mod_folder(mods);
        context.load_mods_config();
        opened = context.opened_mod_count();
    }
    // The count after the last pass: 200 when each loose and packed mod opened. A lower number
    // means the time covers less work than the name says.
    state.counters["mods"] = static_cast<double>(opened);
}
BENCHMARK(BM_Scan200Mods)->Unit(benchmark::kMillisecond);

}  // namespace
